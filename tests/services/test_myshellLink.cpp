// The program's shortcut as a desktop entry in a temporary XDG tree, and the
// quoting of its Exec line.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "myBaseShellLink.h"
#include "myshellLink.h"
#include "mytool_system.h"
#include "testsupport.h"

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// HOME, XDG_CONFIG_HOME and XDG_DATA_HOME inside a temporary folder.
class ShortcutTest : public ::testing::Test
{
protected:
    QTemporaryDir home;
    QString config, data, desktop;
    QByteArray saved[3];
    const char* names[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        for (int i = 0; i < 3; ++i)
            saved[i] = qgetenv(names[i]);
        config = home.path() + "/conf";
        data = home.path() + "/share";
        desktop = home.path() + "/Schreibtisch";
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        QDir().mkpath(config);
        writeBytes(config + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    }
    void TearDown() override
    {
        for (int i = 0; i < 3; ++i)
            qputenv(names[i], saved[i]);
    }

    QString entry(const QString& folder) { return QString::fromUtf8(readBytes(folder + "/QV-Quorvane.desktop")); }
};

} // namespace

TEST_F(ShortcutTest, FoldersOfTheThreeNames)
{
    EXPECT_EQ(GetShellFolder("STARTUP"), config + "/autostart");
    EXPECT_EQ(GetShellFolder("Start Menu"), data + "/applications");
    EXPECT_EQ(GetShellFolder("desktop"), desktop);
    EXPECT_EQ(GetShellFolder("FAVORITES"), "");
    EXPECT_EQ(GetSpecialFolder(CSIDL_STARTUP), config + "/autostart");
    // Without a configured desktop folder the tool answers the home folder;
    // the shortcut never goes there.
    QFile::remove(config + "/user-dirs.dirs");
    EXPECT_EQ(GetDesktopFolder(), home.path() + "/Desktop");
}

TEST_F(ShortcutTest, CreateExistsDelete)
{
    const QString autostart = config + "/autostart";
    const QString menu = data + "/applications";
    // A fresh account: none of the folders exists. Testing and deleting
    // find nothing and create nothing; an unknown name does nothing.
    for (const char* name : {"STARTUP", "DESKTOP", "START MENU", "FAVORITES"}) {
        EXPECT_FALSE(ShortcutExists(name));
        DeleteShortcut(name);
    }
    EXPECT_FALSE(CreateShortcut("FAVORITES", ""));
    for (const QString& folder : {autostart, menu, desktop})
        EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();

    // Creating makes the missing folders (their parents included).
    EXPECT_TRUE(CreateShortcut("STARTUP", "/minimize"));
    EXPECT_TRUE(CreateShortcut("DESKTOP", ""));
    EXPECT_TRUE(CreateShortcut("START MENU", ""));
    for (const char* name : {"startup", "Desktop", "START MENU"})
        EXPECT_TRUE(ShortcutExists(name)) << name;

    // An old file in the way is replaced.
    writeBytes(autostart + "/QV-Quorvane.desktop", "old");

    EXPECT_TRUE(CreateShortcut("STARTUP", "/minimize"));
    EXPECT_TRUE(entry(autostart).startsWith("[Desktop Entry]"));

    const QString program = QCoreApplication::applicationFilePath();
    const QString startup = entry(autostart);
    EXPECT_TRUE(startup.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(startup.contains("\nName=QV-Quorvane\n"));
    EXPECT_TRUE(startup.contains("\nExec=" + EscapeDesktopValue(DesktopExecLine(program, {"/minimize"})) + "\n"))
        << startup.toStdString();
    EXPECT_TRUE(startup.contains("\nPath=" + EscapeDesktopValue(QFileInfo(program).path()) + "/\n"));
    EXPECT_TRUE(entry(desktop).contains("\nExec=" + EscapeDesktopValue(DesktopExecLine(program, {})) + "\n"));
    EXPECT_EQ(entry(menu), entry(desktop));
    // Every entry names the program's own icon by its absolute path.
    const QString icon = ProgramIconFile();
    EXPECT_TRUE(QDir::isAbsolutePath(icon));
    EXPECT_TRUE(QFileInfo::exists(icon)) << icon.toStdString();
    for (const QString& folder : {autostart, menu, desktop})
        EXPECT_TRUE(entry(folder).contains("\nIcon=" + EscapeDesktopValue(icon) + "\n")) << folder.toStdString();
    // Launchers on the desktop must be executable.
    EXPECT_TRUE(QFileInfo(desktop + "/QV-Quorvane.desktop").permissions() & QFile::ExeOwner);

    TMyBaseShellLink link;
    link.LinkFile = autostart + "/QV-Quorvane.desktop";
    ASSERT_TRUE(link.Read());
    EXPECT_EQ(link.ProgramFile, program);
    EXPECT_EQ(link.Arguments, "/minimize");
    EXPECT_EQ(link.Description, "QV-Quorvane");

    for (const char* name : {"STARTUP", "DESKTOP", "START MENU"}) {
        DeleteShortcut(name);
        EXPECT_FALSE(ShortcutExists(name));
    }
    EXPECT_TRUE(QDir(desktop).isEmpty());
}

TEST(DesktopEntry, ExecLineQuoting)
{
    const struct {
        const char* program;
        QStringList arguments;
        const char* exec; // before the string escapes of the file
    } cases[] = {
        {"/usr/bin/quorvane", {"/minimize"}, "/usr/bin/quorvane /minimize"},
        {"/opt/My Apps/quorvane", {}, "\"/opt/My Apps/quorvane\""},
        {"/opt/a\"b$c\\d`e", {}, "\"/opt/a\\\"b\\$c\\\\d\\`e\""},
        {"/opt/q", {"50%", "/note=My Note.rvf", ""}, "/opt/q 50%% \"/note=My Note.rvf\" \"\""},
        {"/opt/q", {"it's;&|<>"}, "/opt/q \"it's;&|<>\""},
    };
    for (const auto& c : cases) {
        const QString exec = DesktopExecLine(c.program, c.arguments);
        EXPECT_EQ(exec, c.exec);
        EXPECT_EQ(ParseDesktopExecLine(exec), QStringList{c.program} + c.arguments) << c.exec;
    }
    // Field codes are dropped, "%%" is a percent sign, an open quote fails.
    EXPECT_EQ(ParseDesktopExecLine("/opt/q %U --x=100%%"), (QStringList{"/opt/q", "--x=100%"}));
    EXPECT_TRUE(ParseDesktopExecLine("\"/opt/q").isEmpty());
    // In the file every backslash is doubled once more.
    EXPECT_EQ(EscapeDesktopValue("\"a\\\\b\""), "\"a\\\\\\\\b\"");
    EXPECT_EQ(UnescapeDesktopValue(EscapeDesktopValue(" x\ty\nz\\")), " x\ty\nz\\");
}

TEST(DesktopEntry, WriteAndReadBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TMyBaseShellLink link;
    link.LinkFile = folder.path() + "/QV-Quorvane.desktop";
    link.ProgramFile = "/opt/Quor vane\\bin/quorvane";
    link.Arguments = "\"/note=My Note.rvf\" /minimize 50%";
    link.Description = "QV-Quorvane";
    ASSERT_TRUE(link.Write());
    EXPECT_EQ(link.WorkingDirectory, "/opt/Quor vane\\bin/");

    TMyBaseShellLink back;
    back.LinkFile = link.LinkFile;
    ASSERT_TRUE(back.Read());
    EXPECT_EQ(back.ProgramFile, link.ProgramFile);
    EXPECT_EQ(SplitArguments(back.Arguments), (QStringList{"/note=My Note.rvf", "/minimize", "50%"}));
    EXPECT_EQ(back.WorkingDirectory, link.WorkingDirectory);
    EXPECT_EQ(back.Description, "QV-Quorvane");

    // A file that is no desktop entry is not read.
    writeBytes(folder.path() + "/other.desktop", "Exec=/bin/false\n");
    TMyBaseShellLink other;
    other.LinkFile = folder.path() + "/other.desktop";
    EXPECT_FALSE(other.Read());
    EXPECT_TRUE(other.ProgramFile.isEmpty());
}
