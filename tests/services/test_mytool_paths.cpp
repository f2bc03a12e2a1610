// Path text helpers, the portable "$" form and file links.
#include <QCoreApplication>
#include <QStorageInfo>
#include <gtest/gtest.h>

#include "test_printers.h"

#include "myglobal.h"
#include "mytool.h"

// Checks the path helpers on made-up paths, as text in and text out. In the portable form "$:"
// stands for the root of a drive: PathToPortableOn and PathFromPortableOn are given that root, so
// a stick can be tested without one, while PathToPortable and PathFromPortable find it through the
// program folder in the global AAA. Paths outside the root pass through unchanged, and the two
// directions are checked against each other by round trips.
TEST(MyToolPaths, Separators)
{
    EXPECT_EQ(IncludeTrailingBackslash(QStringLiteral("/a")), "/a/");
    EXPECT_EQ(IncludeTrailingBackslash(QStringLiteral("/a/")), "/a/");
    // An empty folder becomes "/", so a name appended to the result lands in the root, not in the
    // current folder.
    EXPECT_EQ(IncludeTrailingBackslash(QString()), "/");
    EXPECT_EQ(ExcludeTrailingBackslashes(QStringLiteral("/a///")), "/a");
    EXPECT_EQ(ExcludeLeadingBackslashes(QStringLiteral("//a/b")), "a/b");
    EXPECT_EQ(ExcludeLeadingSlashes(QStringLiteral("/x")), "x");
}

TEST(MyToolPaths, NamesAndParents)
{
    EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("/n/My.Note.rvf")), "My.Note");
    // The last dot starts the extension even at the front, so nothing is left of ".hidden". A dot
    // in a folder name, as in the next line, doesn't count.
    EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("/n/.hidden")), "");
    EXPECT_EQ(ExtractFileNameWithoutExt(QStringLiteral("/n.d/plain")), "plain");
    EXPECT_EQ(ExtractParentDir(QStringLiteral("/a/b/")), "/a");
    EXPECT_EQ(ExtractParentDir(QStringLiteral("/a/b")), "/a");
    // The parent of a top-level folder is the empty text, not "/".
    EXPECT_EQ(ExtractParentDir(QStringLiteral("/a")), "");
    EXPECT_EQ(ExtractParentDir(QStringLiteral("/")), "");
}

TEST(MyToolPaths, PortableFormOnAStick)
{
    const QString stick = QStringLiteral("/media/u/STICK");
    EXPECT_EQ(PathToPortableOn(QStringLiteral("/media/u/STICK/notes"), stick), "$:/notes");
    // The root has to match up to a separator: "STICKY" merely begins with "STICK".
    EXPECT_EQ(PathToPortableOn(QStringLiteral("/media/u/STICKY/notes"), stick), "/media/u/STICKY/notes");
    EXPECT_EQ(PathToPortableOn(QStringLiteral("/home/u/notes"), stick), "/home/u/notes");
    EXPECT_EQ(PathToPortableOn(QStringLiteral("relative/x"), stick), "relative/x");
    EXPECT_EQ(PathFromPortableOn(QStringLiteral("$:/notes"), stick), "/media/u/STICK/notes");
    // The Windows form of older settings.
    EXPECT_EQ(PathFromPortableOn(QStringLiteral("$:\\Notes\\sub"), stick), "/media/u/STICK/Notes/sub");
    EXPECT_EQ(PathFromPortableOn(QStringLiteral("/plain"), stick), "/plain");
    // Without a separator after it, "$:" is no portable path and stays as it is.
    EXPECT_EQ(PathFromPortableOn(QStringLiteral("$:"), stick), "$:");
    // The stick's root itself (a backup folder set to it) comes back as
    // that folder.
    for (const QString& root : {stick, stick + QStringLiteral("/")}) {
        EXPECT_EQ(PathToPortableOn(root, stick), "$:/");
        EXPECT_EQ(PathFromPortableOn(PathToPortableOn(root, stick), stick), stick + QStringLiteral("/"));
    }
    // When the root is itself "/", the round trip must give neither an empty text nor "//".
    EXPECT_EQ(
        PathFromPortableOn(PathToPortableOn(QStringLiteral("/"), QStringLiteral("/")), QStringLiteral("/")),
        "/");
}

TEST(MyToolPaths, PortableFormOnTheRootDisk)
{
    // Here the root is just the slash, and that slash stays behind "$:", so the way back must not
    // double it.
    EXPECT_EQ(PathToPortableOn(QStringLiteral("/home/u/notes"), QStringLiteral("/")), "$:/home/u/notes");
    EXPECT_EQ(PathFromPortableOn(QStringLiteral("$:/home/u/notes"), QStringLiteral("/")), "/home/u/notes");
    // A backslash is part of a name here, and comes back as it went.
    for (const QString& path : {QStringLiteral("/home/u/a\\b/n\\ote"), QStringLiteral("/home/u/Work\\/x")})
        EXPECT_EQ(PathFromPortableOn(PathToPortableOn(path, QStringLiteral("/")), QStringLiteral("/")), path);
}

TEST(MyToolPaths, PortableFormUsesTheProgramFolder)
{
    // AAA is shared with other tests, so the folder is put back at the end. The checks in between
    // are EXPECT, because a failed ASSERT would leave before that.
    const QString saved = AAA.ProgramDir;
    AAA.ProgramDir = QCoreApplication::applicationDirPath();
    // The mount point depends on where the tests are built, so it is asked for and not assumed.
    const QString root = QStorageInfo(AAA.ProgramDir).rootPath();
    EXPECT_EQ(ProgramDriveRoot(), root);
    const QString path = AAA.ProgramDir + QStringLiteral("/notes");
    const QString portable = PathToPortable(path);
    EXPECT_TRUE(portable.startsWith(QStringLiteral("$:/")));
    EXPECT_EQ(PathFromPortable(portable), path);
    AAA.ProgramDir = saved;
}

TEST(MyToolPaths, FileUrlToPath)
{
    struct Case {
        const char* url;
        const char* path;
    };
    // An empty result marks a file link without a usable local path: a foreign host, no path, or a
    // NUL in it. The host must be "localhost" as a whole, in any case. Other schemes and plain
    // paths return unchanged. "%C3%A4" is valid UTF-8, whereas "%E4" alone is not and is read as
    // Latin-1; both give the same letter.
    const Case cases[] = {
        {"file:///home/u/My%20Notes/a.rvf", "/home/u/My Notes/a.rvf"},
        {"FILE:///home/u/a.rvf#top", "/home/u/a.rvf"},
        {"file:///home/u/a.rvf?x=1", "/home/u/a.rvf"},
        {"file:////home//u/a", "/home/u/a"},
        {"file:///home/u/%C3%A4.txt", "/home/u/\xC3\xA4.txt"},
        {"file:///home/u/%E4.txt", "/home/u/\xC3\xA4.txt"}, // a lone Latin-1 byte
        {"file://server/share/a.rvf", ""},
        {"file://localhost/home/u/My%20Notes/a.rvf", "/home/u/My Notes/a.rvf"},
        {"FILE://LocalHost/home/u/a.png#x", "/home/u/a.png"},
        {"file://localhost.example.org/a.rvf", ""},
        {"file://localhost", ""},
        {"file:///home/u/a%00b", ""},
        {"https://example.com/a", "https://example.com/a"},
        {"/home/u/a", "/home/u/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileUrlToPath(QString::fromUtf8(c.url)), QString::fromUtf8(c.path)) << c.url;
}
