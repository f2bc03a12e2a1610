#!/bin/sh
# Makes the RTF import corpus of tests/data/rtfimport: LibreOffice Writer
# (Debian's libreoffice-writer-nogui) converts each document of
# tests/data/rtfimport/sources (HTML or flat ODT, written by hand) into RTF
# ("lo-<name>.rtf") and into UTF-8 text ("lo-<name>.txt"), the text the
# import is checked against. Run it again after changing a source; the
# results are kept in the repository.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
data="$here/tests/data/rtfimport"
office=$(command -v soffice || command -v libreoffice)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Every run has a profile of its own, so it never meets a running office.
profile="file://$work/profile"
for source in "$data"/sources/*; do
    name=$(basename "$source")
    name=${name%.*}
    cp "$source" "$work/lo-$name.${source##*.}"
    # HTML is read by Writer, not by the web editor.
    filter=""
    case "$source" in *.html) filter="--infilter=HTML (StarWriter)" ;; esac
    "$office" -env:UserInstallation="$profile" --headless ${filter:+"$filter"} \
        --convert-to rtf --outdir "$work/out" "$work/lo-$name.${source##*.}" >/dev/null
    "$office" -env:UserInstallation="$profile" --headless \
        --convert-to "txt:Text (encoded):UTF8" --outdir "$work/out" "$work/out/lo-$name.rtf" >/dev/null
    cp "$work/out/lo-$name.rtf" "$work/out/lo-$name.txt" "$data/"
done
