// The restore of a backup ZIP file: its markers, the entry test, and the
// restore of both parts into a data folder. Whatever the file holds, nothing
// is written outside the two target folders, no link is made, and a restore
// that fails leaves the folders as they were.
#include "fuzz_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <map>

#include "dlg_backup_engine.h"
#include "myzip.h"

namespace {

// Serves RestoreNotesFromBackup without a user interface: no tab is open here, so CloseAllNoteTabs
// can report success at once and the other calls have nothing to do.
class QuietHost : public BackupHost
{
public:
    void SaveAll() override {}
    void SaveSettings() override {}
    bool CloseAllNoteTabs() override { return true; }
    void ReopenNoteTabs() override {}
    void RefreshNoteList() override {}
    void HideTrayIcon() override {}
    QString NoteLocationCaption() const override { return QString(); }
};

// Every entry below folder: files with "F" and their bytes, folders with
// "/" appended to the name, links with "L" and their target.
std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> result;
    // Hidden and System bring in dot files and broken links, which the listing would otherwise
    // leave out. Links are listed but not followed, as FollowSymlinks is not set.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The name keeps its leading slash: below root, the notes folder becomes "/data/notes/".
        const QString name = path.mid(folder.size());
        // Tested first, because isDir follows a link and would report a link to a folder as a
        // folder.
        if (info.isSymLink()) {
            result[name] = "L" + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            result[name + QLatin1Char('/')] = "D";
        } else {
            QFile file(path);
            // The prefix keeps a file whose content begins with "L" from looking like a link to
            // the caller.
            result[name] = "F" + (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
        }
    }
    return result;
}

QByteArray describe(const std::map<QString, QByteArray>& entries)
{
    QByteArray text;
    for (const auto& [name, bytes] : entries)
        text += name.toUtf8() + " (" + QByteArray::number(bytes.size()) + ")\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::FuzzSetUp();
    const QByteArray bytes = fuzzsupport::InputBytes(data, size);
    const QString root = fuzzsupport::ScratchFolder();
    const QString zipFile = root + QStringLiteral("/backup.zip");
    const QString data_ = root + QStringLiteral("/data");
    const QString notesDir = data_ + QStringLiteral("/notes");
    const QString configDir = data_ + QStringLiteral("/config");
    const QString programDir = root + QStringLiteral("/program");
    fuzzsupport::WriteScratchFile(zipFile, bytes);
    // Old content in both targets gives a failed restore something to lose, so the comparisons
    // below can notice it.
    fuzzsupport::WriteScratchFile(notesDir + QStringLiteral("/Old note.rvf"), "old note");
    fuzzsupport::WriteScratchFile(configDir + QStringLiteral("/todo.xml"), "old list");
    fuzzsupport::WriteScratchFile(programDir + QStringLiteral("/lang/english.lng"), "1000,Text");
    // A target for entry names that climb: "../../outside/keep.txt" taken from the notes folder
    // would land on this file.
    fuzzsupport::WriteScratchFile(root + QStringLiteral("/outside/keep.txt"), "outside");

    const auto outsideBefore = snapshot(root + QStringLiteral("/outside"));
    const auto programBefore = snapshot(programDir);
    // The results of these calls are not used; they only have to get through any input without
    // crashing.
    ReadBackupMarkers(zipFile);
    IsSameNotesBackup(zipFile, notesDir);
    LoadTextFromZip(zipFile, BackupNotesMarker, QByteArray());
    QString failedFile;
    TestBackupZip(zipFile, {}, BackupProgress(), failedFile);
    const auto yes = [](const QStringList&) { return true; };

    const auto configBefore = snapshot(configDir);
    const TRestoreResult config = RestoreConfigFromBackup(zipFile, configDir, BackupProgress(), yes);
    if (!config.Ok)
        FUZZ_CHECK(snapshot(configDir) == configBefore, describe(snapshot(configDir)));

    QuietHost host;
    // Taken after the config restore, so a difference found below comes from the notes restore
    // alone.
    const auto notesBefore = snapshot(notesDir);
    const TRestoreResult notes
        = RestoreNotesFromBackup(zipFile, notesDir, configDir, programDir, host, BackupProgress(), yes);
    if (!notes.Ok)
        FUZZ_CHECK(snapshot(notesDir) == notesBefore, describe(snapshot(notesDir)));

    // Only the two target folders changed; nothing anywhere is a link.
    FUZZ_CHECK(snapshot(root + QStringLiteral("/outside")) == outsideBefore, QByteArray("outside changed"));
    FUZZ_CHECK(snapshot(programDir) == programBefore, QByteArray("program folder changed"));
    // Starts at root, so that an entry written beside the known folders is found too.
    const auto everything = snapshot(root);
    for (const auto& [name, content] : everything) {
        FUZZ_CHECK(!content.startsWith("L"), name.toUtf8());
        // A stray "/data/x.txt" matches none of these and fails, while "/data/" is the entry of
        // the folder itself, with the slash that snapshot appends.
        const bool known = name == QLatin1String("/backup.zip") || name.startsWith(QLatin1String("/data/notes"))
            || name.startsWith(QLatin1String("/data/config")) || name == QLatin1String("/data/")
            || name.startsWith(QLatin1String("/outside")) || name.startsWith(QLatin1String("/program"));
        FUZZ_CHECK(known, describe(everything));
    }
    return 0;
}
