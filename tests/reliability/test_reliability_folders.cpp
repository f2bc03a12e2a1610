// Notes in awkward places: names with characters from every corner and
// names as long as the file system allows, notes behind symbolic links, and
// a notes folder that turns read-only, goes missing or is replaced by a
// file while a note is open. Nothing may be lost: a save that cannot be
// done says so, keeps the file as it was and keeps the change in memory.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <cstring>
#include <functional>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "../mainwindow/noteroad_support.h"
#include "mynote.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "reliability_support.h"

namespace {

using reliability::FileBytesOrMissing;

QByteArray noteBytes(const QString& text)
{
    RichTextDocument doc;
    qvrichtext::SetPlainText(&doc, text);
    return qvrichtext::WriteRvf(doc);
}

QString fileText(const QString& path)
{
    RichTextDocument doc;
    if (!qvrichtext::ReadRvfFile(path, &doc))
        return QStringLiteral("<unreadable>");
    return qvrichtext::ToPlainText(doc);
}

void changeNote(TMyNote& note, const QString& text)
{
    qvrichtext::SetPlainText(note.RichEdit->document(), text);
    note.RichEdit->document()->setModified(true);
}

// A name of the given length in bytes (UTF-8), ending in ".rvf".
QString nameOfBytes(int bytes)
{
    QString name;
    int used = 4;
    while (used + 2 <= bytes) {
        name += QChar(0x00E4); // two bytes each
        used += 2;
    }
    if (used < bytes)
        name += QLatin1Char('x');
    return name + QStringLiteral(".rvf");
}

class Folders : public ::testing::Test
{
protected:
    noteroad::Environment env;
    TNoteTabSheet tab;

    void SetUp() override
    {
        // Every save moves all backup copies on.
        const QDateTime ahead = QDateTime::currentDateTime().addDays(2);
        qvdt::SetClock([ahead] { return ahead; });
    }
    void TearDown() override { qvdt::SetClock({}); }

    bool askedAnything() const
    {
        for (const MessageRequest& message : env.dialogs.messages())
            if (message.buttons != MessageButtons::Ok)
                return true;
        return false;
    }
    bool lastMessageNames(const QString& path) const
    {
        return !env.dialogs.messages().isEmpty() && env.dialogs.messages().last().text.contains(path);
    }
};

TEST_F(Folders, NotesWithOddAndLongNamesSaveAndReadBack)
{
    const int nameMax = int(::pathconf(QFile::encodeName(env.notes()).constData(), _PC_NAME_MAX));
    ASSERT_GE(nameMax, 100);
    const QStringList names = {
        QStringLiteral("Ünïcødé 日本語 заметка 🦉.rvf"),
        QStringLiteral("quotes 'single' \"double\" `back` $HOME %s *?[a] \\ | < > : ; #.rvf"),
        QStringLiteral("-starts with a dash.rvf"),
        QStringLiteral(" spaces around .rvf"),
        QStringLiteral("tab\tand\rreturn.rvf"),
        nameOfBytes(nameMax - 5), // every backup copy fits ("_bak3")
        nameOfBytes(nameMax - 4), // the lock file just fits (".tmp")
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = env.notes(name);
        env.write(path, noteBytes(QStringLiteral("version 0")));
        TMyNote note(&tab, NoteKindRichText);
        ASSERT_TRUE(note.LoadFromFile(path));
        ASSERT_FALSE(note.ReadOnly);
        for (int version = 1; version <= 4; ++version) {
            changeNote(note, QStringLiteral("version %1").arg(version));
            ASSERT_TRUE(note.Save());
            EXPECT_FALSE(note.IsModified());
        }
        EXPECT_EQ(fileText(path), QStringLiteral("version 4"));
        // The copies that the name leaves room for follow the rotation.
        const QByteArray encodedName = QFile::encodeName(name);
        const char* suffixes[] = {"_bak", "_bak2", "_bak3"};
        for (int copy = 0; copy < 3; ++copy) {
            if (encodedName.size() + qsizetype(strlen(suffixes[copy])) <= nameMax) {
                EXPECT_EQ(fileText(path + QLatin1String(suffixes[copy])), QStringLiteral("version %1").arg(3 - copy))
                    << suffixes[copy];
            }
        }
        note.Close();
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".tmp")));
    }
    EXPECT_TRUE(env.dialogs.messages().isEmpty());

    // Too long for a lock file beside it: the note opens read-only and says
    // why, instead of asking again and again whether to try once more.
    const QString longest = env.notes(nameOfBytes(nameMax));
    env.write(longest, noteBytes(QStringLiteral("longest")));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(longest));
    EXPECT_TRUE(note.ReadOnly);
    EXPECT_FALSE(askedAnything());
    EXPECT_TRUE(lastMessageNames(longest));
    EXPECT_EQ(qvrichtext::ToPlainText(*note.RichEdit->document()), QStringLiteral("longest"));
    EXPECT_EQ(fileText(longest), QStringLiteral("longest"));
}

TEST_F(Folders, NoteBehindASymbolicLinkIsSavedThroughTheLink)
{
    const QString real = env.dir.path() + QStringLiteral("/elsewhere/Real.rvf");
    env.write(real, noteBytes(QStringLiteral("before")));
    const QString link = env.notes(QStringLiteral("Link.rvf"));
    ASSERT_TRUE(QFile::link(real, link));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(link));
    changeNote(note, QStringLiteral("after"));
    ASSERT_TRUE(note.Save());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileText(real), QStringLiteral("after"));
    EXPECT_EQ(fileText(link + QStringLiteral("_bak")), QStringLiteral("before"));
    note.Close();
}

// What happens to the notes folder while a note from it is open.
struct FolderChange
{
    const char* what;
    // Changes the folder; false when this system cannot do it (the test
    // then skips the case).
    std::function<bool(const QString& folder, reliability::SmallFileSystem& disk)> apply;
    std::function<void(const QString& folder, reliability::SmallFileSystem& disk)> undo;
};

TEST_F(Folders, SaveIntoAFolderThatChangedUnderTheNoteKeepsEverything)
{
    reliability::SmallFileSystem disk(1024 * 1024);
    const std::vector<FolderChange> changes = {
        {"read-only folder",
         [](const QString& folder, reliability::SmallFileSystem& small) {
             if (small.Mounted())
                 return small.SetReadOnly(true);
             // Without a file system of our own, permissions do it (they
             // do not hold for root).
             return ::geteuid() != 0 && ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
         },
         [](const QString& folder, reliability::SmallFileSystem& small) {
             if (small.Mounted())
                 small.SetReadOnly(false);
             else
                 ::chmod(QFile::encodeName(folder).constData(), 0755);
         }},
        {"missing folder",
         [](const QString& folder, reliability::SmallFileSystem&) {
             return QDir().rename(folder, folder + QStringLiteral(".away"));
         },
         [](const QString& folder, reliability::SmallFileSystem&) {
             QDir().rename(folder + QStringLiteral(".away"), folder);
         }},
        {"folder replaced by a file",
         [](const QString& folder, reliability::SmallFileSystem&) {
             return QDir().rename(folder, folder + QStringLiteral(".away"))
                 && testsupport::writeBytes(folder, "not a folder");
         },
         [](const QString& folder, reliability::SmallFileSystem&) {
             QFile::remove(folder);
             QDir().rename(folder + QStringLiteral(".away"), folder);
         }},
    };
    const QString folder = (disk.Mounted() ? disk.Path() : env.dir.path()) + QStringLiteral("/group");
    const QString path = folder + QStringLiteral("/Diary.rvf");
    for (const FolderChange& change : changes) {
        SCOPED_TRACE(change.what);
        env.dialogs.clear();
        env.write(path, noteBytes(QStringLiteral("saved")));
        TMyNote note(&tab, NoteKindRichText);
        ASSERT_TRUE(note.LoadFromFile(path));
        changeNote(note, QStringLiteral("changed"));
        if (!change.apply(folder, disk)) {
            note.Close();
            std::cout << "[ SKIPPED  ] " << change.what << ": not possible here\n";
            continue;
        }
        EXPECT_FALSE(note.Save());
        EXPECT_TRUE(note.IsModified());
        EXPECT_TRUE(lastMessageNames(path));
        EXPECT_EQ(qvrichtext::ToPlainText(*note.RichEdit->document()), QStringLiteral("changed"));
        change.undo(folder, disk);
        EXPECT_EQ(fileText(path), QStringLiteral("saved"));
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral(".qvsave-*")}, QDir::Files | QDir::Hidden).isEmpty());

        // With the folder back, the same change is saved.
        ASSERT_TRUE(note.Save());
        EXPECT_EQ(fileText(path), QStringLiteral("changed"));
        note.Close();
    }

    // A note opened from a read-only folder is shown read-only with a
    // message (its lock file cannot be made there), not as locked by
    // another program.
    env.dialogs.clear();
    if (changes[0].apply(folder, disk)) {
        TMyNote note(&tab, NoteKindRichText);
        EXPECT_TRUE(note.LoadFromFile(path));
        EXPECT_TRUE(note.ReadOnly);
        EXPECT_FALSE(askedAnything());
        EXPECT_TRUE(lastMessageNames(path));
        note.Close();
        changes[0].undo(folder, disk);
    }
}

// Whether a folder is the mount point of a file system (in /proc/self/mountinfo).
bool isMountPoint(const QString& folder)
{
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly))
        return false;
    const QByteArray wanted = ' ' + QFile::encodeName(folder) + ' ';
    return info.readAll().contains(wanted);
}

TEST_F(Folders, NotesOnAFileSystemWithoutPermissionsAreSavedWithTheirBackupCopies)
{
    // FAT on a memory stick keeps no permissions and refuses to change
    // them; every save there failed. Made with the FAT tools in user space.
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {"/usr/sbin", "/sbin"});
    const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
    if (mkfs.isEmpty() || fusefat.isEmpty() || ::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "needs mkfs.vfat, fusefat and /dev/fuse";
    const QString image = env.config(QStringLiteral("stick.img"));
    const QString stick = env.config(QStringLiteral("stick"));
    ASSERT_TRUE(QDir().mkpath(stick));
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(8 << 20));
    }
    ASSERT_EQ(QProcess::execute(mkfs, {QStringLiteral("-n"), QStringLiteral("STICK"), image}), 0);
    if (QProcess::execute(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, stick}) != 0)
        GTEST_SKIP() << "fusefat could not mount the image here";
    const auto unmount = qScopeGuard([&] {
        // umount for root, fusermount for everyone else.
        if (QProcess::execute(QStringLiteral("umount"), {stick}) != 0)
            QProcess::execute(QStringLiteral("fusermount"), {QStringLiteral("-u"), stick});
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return isMountPoint(stick); }, 10000));

    const QString path = stick + QStringLiteral("/Stick note.rvf");
    ASSERT_TRUE(SaveTextFile(stick + QStringLiteral("/new.rvf"), QStringLiteral("dummy"), false));
    ASSERT_TRUE(SaveFileBytes(path, noteBytes(QStringLiteral("first")), true));
    TMyNote note(&tab, NoteKindRichText);
    ASSERT_TRUE(note.LoadFromFile(path));
    EXPECT_FALSE(note.ReadOnly);
    changeNote(note, QStringLiteral("second"));
    EXPECT_TRUE(note.Save());
    changeNote(note, QStringLiteral("third"));
    EXPECT_TRUE(note.Save());
    EXPECT_TRUE(env.dialogs.messages().isEmpty()) << env.dialogs.messages().first().text.toStdString();
    EXPECT_EQ(fileText(path), QStringLiteral("third"));
    EXPECT_EQ(fileText(path + QStringLiteral("_bak")), QStringLiteral("second"));
    EXPECT_EQ(fileText(path + QStringLiteral("_bak2")), QStringLiteral("first"));
    note.Close();
}

} // namespace
