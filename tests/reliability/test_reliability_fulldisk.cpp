// Saving onto a full disk: a small file system of fixed size (a tmpfs in
// the test's own mount namespace; without the right to mount, a file-size
// limit of the process makes the writes fail the way a full disk does). A save that
// does not fit reports the error, keeps the old file and every backup copy
// as they were, leaves no temporary file behind and keeps the change in
// memory; once there is room again the same save goes through.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

#include "../mainwindow/noteroad_support.h"
#include "QVGrid.h"
#include "mynote.h"
#include "testsupport.h"
#include "qvAnsiIniFiles.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "reliability_support.h"
#include "uTodo.h"

namespace {

using testsupport::FileSizeLimit;

using reliability::FileBytesOrMissing;


// A file and its backup copies: each name with its size and a hash of its
// bytes, in a form a failure prints readably.
std::map<std::string, std::string> withBackups(const QString& path)
{
    std::map<std::string, std::string> files;
    for (const char* suffix : {"", "_bak", "_bak2", "_bak3"}) {
        const QByteArray bytes = FileBytesOrMissing(path + QLatin1String(suffix));
        files[QFileInfo(path).fileName().toStdString() + suffix] = std::to_string(bytes.size()) + " bytes "
            + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(12).toStdString();
    }
    return files;
}

std::string fileSummary(const QString& path)
{
    const QByteArray bytes = FileBytesOrMissing(path);
    return std::to_string(bytes.size()) + " bytes "
        + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().left(12).toStdString();
}

std::string entry(const QString& path, const char* suffix)
{
    return QFileInfo(path).fileName().toStdString() + suffix;
}

QStringList temporaryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".qvsave-*")}, QDir::Files | QDir::Hidden);
}

// Frees bytes of the filler file (which took every free byte).
void freeSpace(const QString& filler, qint64 bytes)
{
    const qint64 size = QFileInfo(filler).size();
    ASSERT_EQ(::truncate(QFile::encodeName(filler).constData(), off_t(std::max<qint64>(0, size - bytes))), 0);
}

class FullDisk : public ::testing::Test
{
protected:
    noteroad::Environment env;
    TNoteTabSheet tab;
    reliability::SmallFileSystem disk{2 * 1024 * 1024};

    void SetUp() override
    {
        // Every save moves all backup copies on.
        const QDateTime ahead = QDateTime::currentDateTime().addDays(2);
        qvdt::SetClock([ahead] { return ahead; });
        if (disk.Mounted()) {
            AAA.NotesDir = disk.Path() + QStringLiteral("/notes");
            AAA.NotesRootDir = AAA.NotesDir;
            AAA.ConfigDir = disk.Path() + QStringLiteral("/config");
            AAA.ClipsDir = AAA.ConfigDir + QStringLiteral("/clips");
            ASSERT_TRUE(QDir().mkpath(AAA.NotesDir));
            ASSERT_TRUE(QDir().mkpath(AAA.ClipsDir));
        }
    }
    void TearDown() override { qvdt::SetClock({}); }
};

// One kind of note: its file, its first content, and how a test changes it
// (a larger size gives a larger file).
struct NoteKindCase
{
    const char* fileName;
    std::function<QByteArray()> initialBytes;
    std::function<void(TMyNote&, int version, int size)> change;
    std::function<bool(TMyNote&, const QString& path, int version)> fileHolds;
};

QString versionText(int version, int size)
{
    return QStringLiteral("version %1 ").arg(version) + QString(size, QLatin1Char('n'));
}

std::vector<NoteKindCase> noteKinds()
{
    return {
        {"Diary.rvf", [] { return QByteArray(); },
         [](TMyNote& note, int version, int size) {
             qvrichtext::SetPlainText(note.RichEdit->document(), versionText(version, size));
             note.RichEdit->document()->setModified(true);
         },
         [](TMyNote&, const QString& path, int version) {
             RichTextDocument doc;
             return qvrichtext::ReadRvfFile(path, &doc)
                 && qvrichtext::ToPlainText(doc).startsWith(QStringLiteral("version %1 ").arg(version));
         }},
        {"Budget.tbl",
         [] { return testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Spreadsheet.tbl"); },
         [](TMyNote& note, int version, int size) {
             note.Grid->setCurrentCell(1, 1);
             note.Grid->SetCurrentCellText(versionText(version, size));
         },
         [](TMyNote&, const QString& path, int version) {
             TQVGrid grid;
             return grid.LoadFromFile(path) == TableLoadResult::Loaded
                 && grid.sheet().editText(1, 1).startsWith(QStringLiteral("version %1 ").arg(version));
         }},
    };
}

TEST_F(FullDisk, NoteSaveThatDoesNotFitKeepsFileBackupsAndChange)
{
    for (const NoteKindCase& kind : noteKinds()) {
        SCOPED_TRACE(kind.fileName);
        env.dialogs.clear();
        const QString path = env.notes(QLatin1String(kind.fileName));
        env.write(path, kind.initialBytes());
        TMyNote note(&tab, NoteKindRichText);
        ASSERT_TRUE(note.LoadFromFile(path));
        for (int version = 1; version <= 3; ++version) {
            kind.change(note, version, 2000);
            ASSERT_TRUE(note.Save());
        }
        ASSERT_TRUE(QFileInfo::exists(path + "_bak3"));
        const auto before = withBackups(path);

        // The disk is full to the last byte.
        kind.change(note, 4, 70000);
        ASSERT_TRUE(note.IsModified());
        if (disk.Mounted()) {
            const QString filler = disk.Fill();
            ASSERT_LT(disk.FreeBytes(), 4096);
            EXPECT_FALSE(note.Save());
            EXPECT_EQ(withBackups(path), before);
            EXPECT_TRUE(temporaryFiles(env.notes()).isEmpty()) << temporaryFiles(env.notes()).join(' ').toStdString();
            EXPECT_TRUE(note.IsModified());
            ASSERT_FALSE(env.dialogs.messages().isEmpty());
            EXPECT_TRUE(env.dialogs.messages().last().text.contains(path));

            // Room for the backup copies, not for the larger note: still
            // nothing may change, the oldest copy included.
            freeSpace(filler, 64 * 1024);
            EXPECT_FALSE(note.Save());
            EXPECT_EQ(withBackups(path), before);
            EXPECT_TRUE(temporaryFiles(env.notes()).isEmpty());
            EXPECT_TRUE(note.IsModified());

            // Room again: the same change is saved, the copies move on.
            ASSERT_TRUE(QFile::remove(filler));
        } else {
            // No file system of our own: a write limit of one byte fails
            // every write the way a full disk does.
            {
                FileSizeLimit limit(1);
                EXPECT_FALSE(note.Save());
            }
            EXPECT_EQ(withBackups(path), before);
            EXPECT_TRUE(temporaryFiles(env.notes()).isEmpty());
            EXPECT_TRUE(note.IsModified());
            ASSERT_FALSE(env.dialogs.messages().isEmpty());
            EXPECT_TRUE(env.dialogs.messages().last().text.contains(path));

            // A limit the backup copies fit under, the larger note not:
            // still nothing may change, the oldest copy included.
            {
                FileSizeLimit limit(16 * 1024);
                EXPECT_FALSE(note.Save());
            }
            EXPECT_EQ(withBackups(path), before);
            EXPECT_TRUE(temporaryFiles(env.notes()).isEmpty());
            EXPECT_TRUE(note.IsModified());
        }
        ASSERT_TRUE(note.Save());
        EXPECT_FALSE(note.IsModified());
        EXPECT_TRUE(kind.fileHolds(note, path, 4));
        EXPECT_EQ(fileSummary(path + "_bak"), before.at(entry(path, "")));
        EXPECT_EQ(fileSummary(path + "_bak2"), before.at(entry(path, "_bak")));
        EXPECT_EQ(fileSummary(path + "_bak3"), before.at(entry(path, "_bak2")));
        note.Close();
    }
}

TEST_F(FullDisk, ListAndSettingsThatDoNotFitKeepTheirFiles)
{
    TTodoList todo;
    todo.Add()->Subject = QStringLiteral("first");
    ASSERT_TRUE(todo.SaveToFile());
    todo.Add()->Subject = QStringLiteral("second");
    ASSERT_TRUE(todo.SaveToFile());
    const QString iniPath = env.config(QStringLiteral("quorvane.ini"));
    {
        TAnsiIniFile ini(iniPath);
        ini.WriteString("General", "language", QStringLiteral("english.lng"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    const auto listBefore = withBackups(todo.FileName());
    const QByteArray iniBefore = FileBytesOrMissing(iniPath);

    // A full file system of our own, or else a file-size limit far below
    // what the saves need.
    const QString filler = disk.Mounted() ? disk.Fill() : QString();
    std::optional<FileSizeLimit> limit;
    if (!disk.Mounted())
        limit.emplace(4096);
    todo.Add()->Subject = QString(200000, QLatin1Char('t'));
    EXPECT_FALSE(todo.SaveToFile());
    EXPECT_EQ(withBackups(todo.FileName()), listBefore);
    ASSERT_FALSE(env.dialogs.messages().isEmpty());
    EXPECT_TRUE(env.dialogs.messages().last().text.contains(QStringLiteral("Could not save file")));
    {
        TAnsiIniFile ini(iniPath);
        ini.WriteString("General", "language", QString(200000, QLatin1Char('g')));
        EXPECT_FALSE(ini.UpdateFile());
        EXPECT_TRUE(ini.Modified());
        EXPECT_EQ(FileBytesOrMissing(iniPath), iniBefore);
        ini.Clear();
        ini.Lines().SetTextStr(iniBefore); // nothing left to write at the end
    }
    EXPECT_EQ(FileBytesOrMissing(iniPath), iniBefore);
    EXPECT_TRUE(temporaryFiles(AAA.ConfigDir).isEmpty());

    limit.reset();
    if (disk.Mounted()) {
        ASSERT_TRUE(QFile::remove(filler));
    }
    EXPECT_TRUE(todo.SaveToFile());
    EXPECT_EQ(fileSummary(todo.FileName() + "_bak2"), listBefore.at(entry(todo.FileName(), "_bak")));
}

} // namespace
