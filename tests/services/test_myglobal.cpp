// Where the data lives, the expert settings, the move of an old
// installation's data and the unit's profiler report.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "myglobal.h"
#include "mytool.h"
#include "mytool_start.h"
#include "qvdialogs.h"
#include "testsupport.h"
#include "uProfiler.h"

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Runs InitGlobals and its neighbours on a throwaway program folder and XDG tree, then checks the
// process-wide globals, the folders on disk and the dialogs that were shown. SetUp points the
// environment, the program folder override and the hard exit handler at the test, and TearDown
// puts them back, since they outlive the fixture. A test writes vedevore.ini or old data first and
// calls InitGlobals afterwards, because that call reads them and fills AAA. Dialogs land in a
// scripted provider, where the test reads their texts in order.
class GlobalsTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString programDir;
    QString xdgDir;
    ScriptedDialogProvider dialogs;
    // Must stay below dialogs: members are destroyed in reverse order, so the registration ends
    // while the provider it points to still exists.
    ScopedDialogProvider installed{&dialogs};
    QByteArray savedXdg;
    QByteArray savedUser;

    void SetUp() override
    {
        programDir = root.path() + "/prog";
        xdgDir = root.path() + "/xdg";
        QDir().mkpath(programDir + "/lang");
        QDir().mkpath(xdgDir);
        savedXdg = qgetenv("XDG_DATA_HOME");
        savedUser = qgetenv("USER");
        qputenv("XDG_DATA_HOME", xdgDir.toUtf8());
        qputenv("USER", "tester");
        SetProgramFolderOverride(programDir, "quorvane");
        // A hard exit would end the whole test run. Throwing leaves InitGlobals at the same point
        // and carries the exit code to the test.
        SetHardExitHandler([](int code) { throw HardExitRequest{code}; });
        // Scales the waits between file retries down to nothing, so that a retried file operation
        // does not slow the tests. TearDown sets the full 100 percent again.
        SetFileRetryWaitPercent(0);
    }
    void TearDown() override
    {
        SetHardExitHandler(nullptr);
        SetProgramFolderOverride(QString());
        SetFileRetryWaitPercent(100);
        FreeGlobals();
        // The globals belong to the process, not to the fixture. Without this reset the next test
        // would start with the folders and switches of this one.
        AAA = AAA_STRUCT{};
        Portable = false;
        DebugMode = false;
        qputenv("XDG_DATA_HOME", savedXdg);
        qputenv("USER", savedUser);
    }

    // Replaces the whole file, so a setting from an earlier call does not linger. With empty lines
    // just the section header remains, which means no setting is given.
    void writeVedevore(const QByteArray& lines)
    {
        writeBytes(programDir + "/vedevore.ini", "[general]\r\n" + lines);
    }
    // Gives an empty text when no dialog was shown, so that a comparison fails cleanly instead of
    // last() being called on an empty list.
    QString lastMessage() const
    {
        return dialogs.messages().isEmpty() ? QString() : dialogs.messages().last().text;
    }
};

} // namespace

// Checks the precedence of the settings: Portable beats CustomDataDir, CustomDataDir beats
// MultiUser=0, and with none of them the data goes to the per-user XDG folder.
TEST_F(GlobalsTest, DataFolderFollowsVedevoreSettings)
{
    const QString custom = root.path() + "/custom dir";
    QDir().mkpath(custom);
    const QString perUser = xdgDir + "/tulvek/QV-Quorvane";
    // Quotes of either kind and a closing slash are stripped from CustomDataDir, so '<custom>/'
    // still gives <custom>/tester/QV-Quorvane. The user name comes from USER.
    // CustomDataDirAddUser=0 leaves it out, while "no" is not a number and keeps the default of
    // adding it.
    const struct {
        QByteArray vedevore;
        QString base;
        bool portable;
    } cases[] = {
        {"", perUser, false},
        {"MultiUser=1\r\n", perUser, false},
        {"MultiUser=0\r\n", programDir, false},
        {"Portable=1\r\n", programDir, true},
        {"Portable=1\r\nCustomDataDir=" + custom.toUtf8() + "\r\n", programDir, true},
        {"CustomDataDir=" + custom.toUtf8() + "\r\n", custom + "/tester/QV-Quorvane", false},
        {"CustomDataDir=\"" + custom.toUtf8() + "\"\r\n", custom + "/tester/QV-Quorvane", false},
        {"CustomDataDir='" + custom.toUtf8() + "/'\r\n", custom + "/tester/QV-Quorvane", false},
        {"CustomDataDir=" + custom.toUtf8() + "\r\nCustomDataDirAddUser=0\r\n", custom + "/QV-Quorvane", false},
        {"CustomDataDir=" + custom.toUtf8() + "\r\nCustomDataDirAddUser=no\r\n", custom + "/tester/QV-Quorvane",
         false},
        {"CustomDataDir=" + custom.toUtf8() + "\r\nMultiUser=0\r\n", custom + "/tester/QV-Quorvane", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vedevore.constData());
        writeVedevore(c.vedevore);
        // Runs again for each row on top of the state left by the row before, so a value that was
        // not worked out afresh would show up here as a wrong folder or a stale Portable.
        InitGlobals();
        EXPECT_EQ(AAA.ProgramDir, programDir);
        EXPECT_EQ(Portable, c.portable);
        EXPECT_EQ(AAA.ConfigDir, c.base + "/config");
        EXPECT_EQ(AAA.NotesDir, c.base + "/notes");
        EXPECT_EQ(AAA.TrashDir, c.base + "/trash");
        EXPECT_EQ(AAA.TempDir, c.base + "/temp");
        EXPECT_EQ(AAA.NotesRootDir, AAA.NotesDir);
        EXPECT_EQ(AAA.ClipsDir, c.base + "/config/clips");
        EXPECT_EQ(AAA.GroupsDir, c.base + "/config/groups");
        for (const QString& folder : {AAA.ConfigDir, AAA.NotesDir, AAA.TrashDir, AAA.TempDir, AAA.ClipsDir,
                                      AAA.GroupsDir})
            EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    }
    // Neither a default nor a custom folder that exists may ask the user anything, in any of the
    // rows.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(GlobalsTest, DefaultsBeforeTheSettingsAreRead)
{
    writeVedevore("debug_qv=1\r\n");
    // Planted so that the check below proves InitGlobals clears what an earlier run left in AAA.
    AAA.FavNote1 = "left over";
    InitGlobals();
    EXPECT_TRUE(DebugMode);
    EXPECT_TRUE(AAA.FirstStart);
    EXPECT_TRUE(AAA.FavNote1.isEmpty());
    EXPECT_EQ(AAA.Language, QStringLiteral("english.lng"));
    EXPECT_TRUE(AAA.Tray);
    EXPECT_TRUE(AAA.MinimizeOnClose);
    EXPECT_FALSE(AAA.TrayOnMinimize);
    EXPECT_EQ(AAA.DateFormat, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(AAA.TimeFormat, QStringLiteral("hh:mm"));
    EXPECT_FALSE(AAA.StartupComplete);

    // Possible only now, because the first InitGlobals worked out ConfigDir and created it. The
    // presence of this file is what turns FirstStart off.
    writeBytes(AAA.ConfigDir + "/quorvane.ini", "[General]\r\n");
    // The switch is read as a number: 1 turned debugging on above, "yes" does not count and leaves
    // it off.
    writeVedevore("debug_qv=yes\r\n");
    InitGlobals();
    EXPECT_FALSE(AAA.FirstStart);
    EXPECT_FALSE(DebugMode);
}

// A custom folder that does not exist is not created. The start shows one message and exits with a
// non-zero code.
TEST_F(GlobalsTest, MissingCustomDataFolderEndsTheStart)
{
    const QString missing = root.path() + "/nowhere";
    writeVedevore("CustomDataDir=\"" + missing.toUtf8() + "\"\r\n");
    try {
        InitGlobals();
        // Reached only if InitGlobals returns, since the exit handler throws past it.
        FAIL() << "the start went on";
    } catch (const HardExitRequest& request) {
        EXPECT_NE(request.exitCode, 0);
    }
    // ASSERT rather than EXPECT, so the test stops here instead of indexing into an empty list.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Error: \"CustomDataDir\" not found!\n\n") + missing);
    EXPECT_TRUE(dialogs.messages()[0].systemModal);
}

TEST_F(GlobalsTest, TweakSettingsAreReadLenientlyAndClamped)
{
    // Supplies the configuration folder that tweak.ini is written to, and the defaults that hold
    // without such a file.
    InitGlobals();
    EXPECT_EQ(BakFiles, 3);
    EXPECT_TRUE(AutoSizeMonthYearCalendar);

    // BakFiles stays within 0 to 3, so 7 gives 3 and -2 gives 0. Leading digits are enough ("1
    // copy" gives 1, "15 min" gives 15), and text without digits falls back to the default.
    // DefaultRemindAgainIn is not clamped and keeps -5, while a week start of 7 ends as 0. Keys
    // match in any case.
    const struct {
        QByteArray note;
        QByteArray misc;
        int bakFiles, remindAgain;
        bool blind, autoSize;
        int weekStart;
    } cases[] = {
        {"BakFiles=7", "", 3, 0, false, true, 0},
        {"BakFiles=-2", "DefaultRemindAgainIn=15 min", 0, 15, false, true, 0},
        {"BakFiles=none", "BlindUser=1\r\nAutoSizeMonthYearCalendar=0", 3, 0, true, false, 0},
        {"BakFiles=1 copy", "BlindUser=yes\r\nCalendarWeekStartDay=1\r\nDefaultRemindAgainIn=-5", 1, -5, false,
         true, 1},
        {"bakfiles=0", "calendarweekstartday=7 days\r\nAutoSizeMonthYearCalendar=maybe", 0, 0, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note.constData());
        writeBytes(AAA.ConfigDir + "/tweak.ini", "[Note]\r\n" + c.note + "\r\n[Misc]\r\n" + c.misc + "\r\n");
        // Each read has to reset settings the file no longer names: DefaultRemindAgainIn is 15 in
        // the second row and must be 0 again in the third.
        ReadTweakSettings();
        EXPECT_EQ(BakFiles, c.bakFiles);
        EXPECT_EQ(DefaultRemindAgainIn, c.remindAgain);
        EXPECT_EQ(BlindUser, c.blind);
        EXPECT_EQ(AutoSizeMonthYearCalendar, c.autoSize);
        EXPECT_EQ(CalendarWeekStartDay, c.weekStart);
    }
}

TEST_F(GlobalsTest, OldInstallationIsMovedIntoTheDataFolders)
{
    // Portable, so the data folders lie inside the program folder.
    writeVedevore("Portable=1\r\n");
    // Far enough in the past that a file stamped with the time of the move cannot pass the check
    // on Top.rtf.
    const QDateTime old = QDateTime::currentDateTime().addDays(-30);
    // Writes the bytes first and sets the time afterwards, because writing would refresh it.
    // setFileTime needs an open file, and ReadWrite opens it without cutting its content.
    auto oldFile = [&](const QString& relative, const QByteArray& bytes) {
        const QString file = programDir + "/" + relative;
        writeBytes(file, bytes);
        QFile f(file);
        f.open(QIODevice::ReadWrite);
        f.setFileTime(old, QFileDevice::FileModificationTime);
    };
    // Its arrival in the configuration folder is also why FirstStart is false at the end.
    oldFile("quorvane.ini", "[General]\r\nLanguage=german.lng\r\n");
    oldFile("quorvane.ini_bak", "old ini");
    oldFile("quorvane.clo", "<todo/>");
    oldFile("quorvane.clo_bak2", "<todo old/>");
    oldFile("quorvane.tool", "tool");
    oldFile("german.lng", "1001,x");
    oldFile("quorvane.idx", "index");
    oldFile("Top.rtf", "{\\rtf top}");
    oldFile("Work/Plan.RTF", "{\\rtf plan}");
    oldFile("Work/Plan.RTF_bak", "{\\rtf plan old}");
    // Notes already in the notes folder stay where they are.
    oldFile("notes/Kept.rtf", "{\\rtf kept}");
    // A note whose name is taken in the notes folder is neither replaced
    // nor lost.
    oldFile("Clash.rtf", "{\\rtf old clash}");
    oldFile("notes/Clash.rtf", "{\\rtf new clash}");

    InitGlobals();

    const QString notes = programDir + "/notes";
    const QString config = programDir + "/config";
    EXPECT_EQ(readBytes(notes + "/Top.rtf"), QByteArray("{\\rtf top}"));
    EXPECT_EQ(readBytes(notes + "/Work/Plan.RTF"), QByteArray("{\\rtf plan}"));
    EXPECT_EQ(readBytes(notes + "/Work/Plan.RTF_bak"), QByteArray("{\\rtf plan old}"));
    EXPECT_EQ(readBytes(notes + "/Kept.rtf"), QByteArray("{\\rtf kept}"));
    // The notes folder lies inside the folder being searched. If the search did not leave it out,
    // its notes would be moved one level deeper, to notes/notes.
    EXPECT_FALSE(QFileInfo::exists(notes + "/notes"));
    EXPECT_EQ(readBytes(notes + "/Clash.rtf"), QByteArray("{\\rtf new clash}"));
    EXPECT_EQ(readBytes(programDir + "/Clash.rtf"), QByteArray("{\\rtf old clash}"));
    EXPECT_EQ(readBytes(config + "/quorvane.clo"), QByteArray("<todo/>"));
    EXPECT_EQ(readBytes(config + "/quorvane.clo_bak2"), QByteArray("<todo old/>"));
    EXPECT_EQ(readBytes(config + "/quorvane.tool"), QByteArray("tool"));
    EXPECT_EQ(readBytes(config + "/quorvane.ini"), QByteArray("[General]\r\nLanguage=german.lng\r\n"));
    // The move must keep the modification time. Halving compares in two-second steps, so 100 and
    // 101 seconds count as equal, both giving 50.
    EXPECT_EQ(QFileInfo(notes + "/Top.rtf").lastModified().toSecsSinceEpoch() / 2,
              old.toSecsSinceEpoch() / 2);
    // Clash.rtf is missing from this list on purpose, as it has to stay. quorvane.tmp was never
    // written here, so its check shows that the move leaves no such file behind.
    for (const char* gone : {"Top.rtf", "Work/Plan.RTF", "Work/Plan.RTF_bak", "quorvane.clo", "quorvane.clo_bak2",
                             "quorvane.tool", "quorvane.ini", "quorvane.ini_bak", "german.lng", "quorvane.idx",
                             "quorvane.tmp"})
        EXPECT_FALSE(QFileInfo::exists(programDir + "/" + gone)) << gone;

    // One message announces the move before it happens, the other reports the result and names the
    // note that could not be moved.
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith("Notes will be moved to: \n" + notes
                                                      + "\n\nConfiguration files will be moved to: \n" + config));
    EXPECT_TRUE(dialogs.messages()[1].text.startsWith("Done. Press OK to start QV-Quorvane..."));
    EXPECT_TRUE(dialogs.messages()[1].text.contains(programDir + "/Clash.rtf"));
    EXPECT_FALSE(AAA.FirstStart);

    // A second start finds nothing to move.
    dialogs.clear();
    InitGlobals();
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_TRUE(AAA.FirstStart == false);
}

// With a configuration in both places neither may overwrite the other, so the start stops with an
// error and leaves the old file where it was.
TEST_F(GlobalsTest, OldDataBesideExistingConfigurationEndsTheStart)
{
    // Creates the configuration folder while the program folder holds no old data yet, so this
    // first start goes through.
    InitGlobals();
    writeBytes(AAA.ConfigDir + "/quorvane.ini", "[General]\r\n");
    writeBytes(programDir + "/quorvane.ini", "[General]\r\n");
    dialogs.clear();
    try {
        InitGlobals();
        FAIL() << "the start went on";
    } catch (const HardExitRequest& request) {
        EXPECT_NE(request.exitCode, 0);
    }
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(lastMessage().startsWith("ERROR\n\nCannot move notes to: \n" + AAA.NotesDir));
    EXPECT_TRUE(lastMessage().endsWith("then restart QV-Quorvane"));
    EXPECT_TRUE(QFileInfo::exists(programDir + "/quorvane.ini"));
}

TEST_F(GlobalsTest, ProfilerReportIsWrittenInDebugModeOnly)
{
    const QString report = programDir + "/quorvane.prof.txt";
    // The pass without debugging has to come first. After the other pass the report would already
    // exist and the check for its absence would fail.
    for (const bool debug : {false, true}) {
        InitMyGlobal();
        InitGlobals();
        // Set after InitGlobals, which takes DebugMode from vedevore.ini and would overwrite it.
        DebugMode = debug;
        ProfileStart("Fill tree");
        ProfileStop("Fill tree");
        // The same name in other letter case: both runs are counted under the first spelling,
        // which makes the 2 hits in the report.
        ProfileStart("fill TREE");
        ProfileStop("fill TREE");
        // Must come before DoneMyGlobal, which leaves Profiler null.
        Profiler->AutoOutputDebug = false;
        DoneMyGlobal();
        EXPECT_EQ(QFileInfo::exists(report), debug);
        EXPECT_EQ(Profiler, nullptr);
    }
    const QString text = QString::fromUtf8(readBytes(report));
    EXPECT_TRUE(text.startsWith("[.Fill tree] 2 hits total ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\n"));
    // Together with the check above this means exactly one line, so the second spelling got no
    // entry of its own.
    EXPECT_EQ(text.count("\r\n"), 1);
}

TEST_F(GlobalsTest, LanguageChoicesOfTheEditorLayers)
{
    // The speller finds the language anywhere in the file name, the editor actions only at its
    // start: mypolish.lng gives Polish for one and English (US) for the other. An unknown name
    // falls back to a different English in each.
    const struct {
        const char* file;
        const char* speller;
        const char* actions;
    } cases[] = {
        {"german.lng", "German", "German"},
        {"Polish2.lng", "Polish", "Polish"},
        {"mypolish.lng", "Polish", "English (US)"},
        {"norwegian.lng", "English", "Norsk (Bokmål)"},
        {"klingon.lng", "English", "English (US)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpellCheckerLanguageFor(c.file), QString::fromUtf8(c.speller)) << c.file;
        EXPECT_EQ(EditorActionsLanguageFor(c.file), QString::fromUtf8(c.actions)) << c.file;
    }
    InitGlobals();
    // Assigned after InitGlobals, which would put english.lng back. The two calls below read the
    // language from here.
    AAA.Language = "German.lng";
    SetupSpellChecker();
    SetEditorActionsLanguage();
    EXPECT_EQ(SpellCheckerSettings.InterfaceLanguage, QStringLiteral("German"));
    EXPECT_EQ(SpellCheckerSettings.DictionaryFolders.first(), AAA.ConfigDir);
    EXPECT_EQ(EditorActionsLanguage, QStringLiteral("German"));
    // Only the exact name switches the German-only texts.
    EXPECT_EQ(EnglishOrGerman("Table", "Tabelle"), QStringLiteral("Table"));
    AAA.Language = "german.lng";
    EXPECT_EQ(EnglishOrGerman("Table", "Tabelle"), QStringLiteral("Tabelle"));
}
