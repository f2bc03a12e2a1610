#!/usr/bin/env bash
# Installs the missing Debian packages of a set; quiet and quick when
# everything is already there.
#   bootstrap.sh run    what building and running QV-Quorvane need
#   bootstrap.sh test   that, and what the tests need besides
set -euo pipefail

SET=${1:-run}

RUN_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  libgl-dev
  libpugixml-dev libzip-dev zlib1g-dev
  libhunspell-dev hunspell-en-us
  libxlsxwriter-dev
  libxcb1-dev libxcb-keysyms1-dev
  fonts-dejavu-core
  breeze-icon-theme
)

# The test suites and benchmarks (Google Test, Google Benchmark), the fuzzing
# harnesses (clang), the end-to-end flows (Xvfb, the accessibility bus and
# bindings, xdotool, X tools, screenshots), the tools that read what the
# program wrote (LibreOffice's word processor and spreadsheet, zip, PDF), a
# FAT file system made and mounted in user space (a memory stick).
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth imagemagick
  at-spi2-core python3-pyatspi dbus dbus-x11 xdotool x11-utils
  zip unzip poppler-utils
  dosfstools fusefat
  libreoffice-writer-nogui libreoffice-calc-nogui
)

case "$SET" in
  run) PACKAGES=("${RUN_PACKAGES[@]}") ;;
  test) PACKAGES=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${PACKAGES[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
