#pragma once
// Shared helpers of the backup, restore and clean-up tests: a data set in a
// temporary folder made from tests/data/backup, a recording stand-in for the
// main window, folder snapshots and hand-made ZIP files.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>

#include "dlg_backup_engine.h"
#include "myglobal.h"
#include "mytool.h"
#include "testsupport.h"

namespace backuptest {

class RecordingHost : public BackupHost
{
public:
    QStringList calls;
    bool closeSucceeds = true;
    QString caption;
    // Run at CloseAllNoteTabs (a test looks at the folders at that moment).
    std::function<void()> onClose;
    // Run at SaveSettings, while a backup is under way.
    std::function<void()> onSaveSettings;

    // The calls made while the clock was held, and whether it is held now.
    QStringList callsWhileClockHeld;
    bool clockHeld = false;

    void record(const QString& call)
    {
        calls << call;
        if (clockHeld)
            callsWhileClockHeld << call;
    }
    void SaveAll() override { record(QStringLiteral("SaveAll")); }
    void SaveSettings() override
    {
        record(QStringLiteral("SaveSettings"));
        if (onSaveSettings)
            onSaveSettings();
    }
    bool CloseAllNoteTabs() override
    {
        record(QStringLiteral("CloseAllNoteTabs"));
        if (onClose)
            onClose();
        return closeSucceeds;
    }
    void ReopenNoteTabs() override { record(QStringLiteral("ReopenNoteTabs")); }
    void RefreshNoteList() override { record(QStringLiteral("RefreshNoteList")); }
    void HideTrayIcon() override { record(QStringLiteral("HideTrayIcon")); }
    void KeepUnsavedNotes() override { record(QStringLiteral("KeepUnsavedNotes")); }
    void HoldClock(bool hold) override { clockHeld = hold; }
    QString NoteLocationCaption() const override { return caption; }
};

inline void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

// Every file (with its bytes) and folder (with a trailing "/") below folder,
// in a form GoogleTest prints readably.
using Snapshot = std::map<std::string, std::string>;
inline Snapshot snapshot(const QString& folder)
{
    Snapshot result;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(folder.size() + 1);
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
            result[(relative + QLatin1Char('/')).toStdString()] = std::string();
        else
            result[relative.toStdString()] = testsupport::readBytes(path).toStdString();
    }
    return result;
}

inline QStringList zipEntryNames(const QString& zipFile)
{
    QStringList names;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names << QString::fromUtf8(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS));
    zip_discard(archive);
    return names;
}

struct HandMadeEntry
{
    QByteArray name; // raw, as stored
    QByteArray data;
    bool symlink = false;
    bool madeOnWindows = false; // "\" separates the parts of its name
};

// A ZIP file written directly with libzip, names exactly as given.
inline bool makeZip(const QString& zipFile, const QList<HandMadeEntry>& entries)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const HandMadeEntry& entry : entries) {
        void* copy = std::malloc(static_cast<size_t>(entry.data.size()) + 1);
        std::memcpy(copy, entry.data.constData(), static_cast<size_t>(entry.data.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(entry.data.size()), 1);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_RAW);
        if (index < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
        if (entry.symlink)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        if (entry.madeOnWindows)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_DOS, 0);
    }
    return zip_close(archive) == 0;
}

// Flips one byte in the middle of the stored data of the entry whose bytes
// contain marker (entries are stored, so the bytes are in the file as is).
inline bool damageStoredEntry(const QString& zipFile, const QByteArray& marker)
{
    QByteArray bytes = testsupport::readBytes(zipFile);
    const qsizetype at = bytes.indexOf(marker);
    if (at < 0)
        return false;
    bytes[at + marker.size() / 2] = static_cast<char>(bytes[at + marker.size() / 2] ^ 0x55);
    return testsupport::writeBytes(zipFile, bytes);
}

// A data set below a temporary folder, with the settings record pointing
// at it for the test's life.
class DataSetTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString notesDir;
    QString configDir;
    QString programDir;
    QString backupDir;
    AAA_STRUCT savedSettings;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        savedSettings = AAA;
        notesDir = root.path() + QStringLiteral("/data/notes");
        configDir = root.path() + QStringLiteral("/data/config");
        programDir = root.path() + QStringLiteral("/program");
        backupDir = root.path() + QStringLiteral("/backups");
        copyTree(testsupport::dataPath(QStringLiteral("backup/notes")), notesDir);
        copyTree(testsupport::dataPath(QStringLiteral("backup/config")), configDir);
        // What a fixture in git cannot hold: an empty folder and binary bytes.
        QDir().mkpath(notesDir + QStringLiteral("/Leerer Ordner"));
        QByteArray binary;
        for (int i = 0; i < 4096; ++i)
            binary.append(static_cast<char>((i * 7919) & 0xFF));
        testsupport::writeBytes(notesDir + QStringLiteral("/sub/picture.png"), binary);
        QDir().mkpath(programDir);
        AAA.NotesDir = notesDir;
        AAA.NotesRootDir = notesDir;
        AAA.ConfigDir = configDir;
        AAA.ProgramDir = programDir;
        AAA.DefaultBackupDir = backupDir + QLatin1Char('/');
        AAA.BackupAddDate = false;
    }

    void TearDown() override
    {
        AAA = savedSettings;
        // Empties the folder by the bytes of its names: the temporary
        // folder's own removal leaves names that are not UTF-8 behind.
        DeleteDirectoryTree(root.path(), false);
    }

    TBackupRequest request(const QString& zipFile) const
    {
        TBackupRequest r;
        r.ZipFile = zipFile;
        r.NotesDir = notesDir;
        r.ConfigDir = configDir;
        return r;
    }
};

} // namespace backuptest
