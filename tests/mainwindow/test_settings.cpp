// The main settings file "quorvane.ini": its defaults, the round trip of the
// record, the clamps and lenient reads, the value forms, the whole-file
// rewrite, the font text and the setup values beside it.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTabWidget>

#include <functional>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "dlg_ListFont.h"
#include "main2.h"
#include "main_navigationbar.h"
#include "test_backup_support.h"
#include "test_main_support.h"

using maintest::MainWindowTest;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

// Drives the load and save of the main settings through the global record AAA and compares the
// outcome with literal values and file bytes. A typical test writes an ini text or changes AAA,
// calls SaveSettings, then restart(), and reads the record again. LoadSettings fills the record
// and SaveSettings writes it out, so a test of the round trip needs a fresh record in between;
// otherwise it would see the values it set itself. Faults and notices are observed through the
// recorded dialogs, and time through a replaceable clock. The font text test at the end of this
// sequence needs neither file nor record and runs without the fixture.
class SettingsTest : public MainWindowTest
{
protected:
    // InitGlobals has to come before the last step, because AAA.ConfigDir is taken from the record
    // it fills. The folder is created here so that writeIni can put a file into it before any save
    // has happened. If an assertion fails in SetUp, the test body does not run.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        RegisterListFontFactory();
        InitGlobals();
        ASSERT_TRUE(QDir().mkpath(AAA.ConfigDir));
    }

    // An ASSERT in a helper leaves only the helper, not the test that called it. After a failed
    // write the test is marked as failed but goes on to its next line.
    void writeIni(const QByteArray& text) { ASSERT_TRUE(writeBytes(MainSettingsFileName(), text)); }
    QByteArray ini() const { return readBytes(MainSettingsFileName()); }

    // A fresh record with the folders of this installation, as at a start.
    void restart()
    {
        InitGlobals();
        LoadSettings();
    }
};

// The four flags stand in the order bold, italic, underline, strike-out, the same order as the
// digits of the stored font text: bold and underline give "1010". The colour is a member of TFont
// beside the setters.
TFont font(const QString& family, int size, bool bold, bool italic, bool underline, bool strikeOut, TColor color)
{
    TFont result;
    result.setFamily(family);
    result.setPointSize(size);
    result.setBold(bold);
    result.setItalic(italic);
    result.setUnderline(underline);
    result.setStrikeOut(strikeOut);
    result.Color = color;
    return result;
}

// The clock is fixed only around the load, since the default of the last backup is counted from
// the moment of reading: 15 March 2026 09:30 less ten days is 20260305093000. Everything else
// checked here is independent of the time.
TEST_F(SettingsTest, AMissingFileGivesEveryDefault)
{
    qvdt::SetClock([] { return QDateTime(QDate(2026, 3, 15), QTime(9, 30)); });
    LoadSettings();
    qvdt::ResetClock();

    EXPECT_EQ(AAA.Language, "english.lng");
    EXPECT_TRUE(AAA.Tray);
    EXPECT_TRUE(AAA.MinimizeOnClose);
    EXPECT_FALSE(AAA.TrayOnMinimize);
    EXPECT_TRUE(AAA.CloseEncryptedNoteOnMinimize);
    EXPECT_EQ(AAA.LastModule, 0);
    EXPECT_EQ(AAA.StartWithModule, 1);
    EXPECT_EQ(AAA.ReminderWAV, programDir + "/quorvane.wav");
    EXPECT_TRUE(AAA.ReopenLastTabs);
    EXPECT_EQ(AAA.NewTableCols, 2);
    EXPECT_EQ(AAA.DateFormat, "yyyy-mm-dd");
    EXPECT_EQ(AAA.TimeFormat, "hh:mm");
    EXPECT_EQ(AAA.UserdefText1, " - done (%date% %time%)");
    EXPECT_EQ(AAA.UserdefText5, "---------------\\n");
    // Fifteen dashes, a backslash and the letter n make 17 characters. The record thus holds the
    // line break as two plain characters, not as a real line feed, which would make 16.
    EXPECT_EQ(AAA.UserdefText5.size(), 17);
    EXPECT_EQ(AAA.NoteBackgroundColor, qvcolor::FromHexRGB("FFFFE1", 0));
    EXPECT_EQ(AAA.NotelistBackgroundColor, clWhite);
    EXPECT_EQ(AAA.SmartAlertMinutes, 60);
    EXPECT_EQ(AAA.HotKey, 0);
    EXPECT_EQ(AAA.DefFont, font("Verdana", 10, false, false, false, false, clBlack));
    EXPECT_EQ(AAA.Styles[0].Name, "Default");
    EXPECT_EQ(AAA.Styles[1].Name, "Header");
    EXPECT_EQ(AAA.Styles[1].Font, font("Verdana", 12, true, false, true, false, qvcolor::FromHexRGB("CC0000", 0)));
    EXPECT_EQ(AAA.Styles[2].Font.pointSize(), 8);
    EXPECT_EQ(AAA.Styles[3].Name, "Courier New");
    EXPECT_EQ(AAA.Styles[3].Font.family(), "Courier New");
    // A style without a preset of its own has an empty name and takes the default font, so its
    // font is compared with AAA.DefFont and not with a literal.
    EXPECT_EQ(AAA.Styles[8].Name, "");
    EXPECT_EQ(AAA.Styles[8].Font, AAA.DefFont);
    EXPECT_EQ(AAA.RtfPrintFooter, "&fn  -  Page &p of &P");
    EXPECT_EQ(AAA.RtfPrintAlignHeader, "right");
    EXPECT_EQ(AAA.RtfPrintMarginLeft, 25);
    EXPECT_TRUE(AAA.PreviewMaximized);
    EXPECT_TRUE(AAA.HighlightCellsWithFormulas);
    EXPECT_TRUE(AAA.InsertShowNameDialog);
    EXPECT_EQ(AAA.DeleteTodosAfterDays, 30);
    EXPECT_EQ(AAA.DeleteTasksAfterDays, 365);
    EXPECT_EQ(AAA.PlannerSelectedTab, 1);
    EXPECT_EQ(AAA.TimeScale, 30);
    EXPECT_TRUE(AAA.AutoBackupEnabled);
    EXPECT_EQ(AAA.AutoBackupDirectory, AAA.ConfigDir + "/autobackup");
    EXPECT_EQ(AAA.AutoBackupDelAfterDays, 7);
    EXPECT_EQ(DateTimeToCompact(AAA.AutoBackupLastExecution), "20260305093000");
    ASSERT_NE(AAA.SpreadsheetFont, nullptr);
    EXPECT_EQ(AAA.SpreadsheetFont->FontName, "Arial");
    EXPECT_FALSE(FileExistsEx(MainSettingsFileName())); // reading writes nothing
}

// Nearly every value set here differs from its default, because a key that was lost on the way
// would come back as the default and pass unseen. The edge values matter too: an empty text, a
// zero margin, negative numbers and the upper limits 9999 and 999 must all come back unchanged.
TEST_F(SettingsTest, TheRecordSurvivesASaveAndTheNextStart)
{
    LoadSettings();
    AAA.Language = "german.lng";
    AAA.Tray = false;
    AAA.CloseAllNotesOnMinimize = true;
    AAA.FavNote2 = "/home/u/notes/fav.rvf";
    AAA.LastModule = 3;
    AAA.StartWithModule = 0;
    AAA.DefFont = font("DejaVu Sans", 13, false, true, false, true, qvcolor::FromHexRGB("102030", 0));
    AAA.Styles[4].Name = "Quote";
    AAA.Styles[4].Font = font("Liberation Serif", 11, true, true, false, false, clBlue);
    AAA.NewTableBestWidth = -3;
    AAA.DateFormat = "dd.mm.yyyy";
    AAA.UserdefText3 = "  two blanks around  ";
    AAA.UserdefText4 = "";
    AAA.RtfPrintHeader = "Header = with [brackets] & more";
    AAA.RtfPrintMarginBottom = 0;
    AAA.NotelistBackgroundColor = qvcolor::FromHexRGB("ABCDEF", 0);
    AAA.NoteBackgroundColor = clSilver;
    AAA.InsertShowNameDialog = false;
    AAA.DeleteTodosAfterDays = 9999;
    AAA.PlannerSelectedTab = 4;
    AAA.TimeScale = 15;
    AAA.AutoBackupDirectory = root.path() + "/backups";
    AAA.AutoBackupDelAfterDays = 30;
    // The date value counts in days, so the added 0.5 is noon: the compact form read back is
    // 20251231120000.
    AAA.AutoBackupLastExecution = qvdt::Encode(2025, 12, 31) + 0.5;
    AAA.SmartAlertMinutes = 999;
    AAA.SmartAlertSound = programDir + "/alert.wav";
    // 0x4000 and 0x51 combine to 0x4051, which is 16384 + 81 = 16465, the decimal number looked
    // for in the file text below.
    AAA.HotKey = 0x4000 | 0x51;
    AAA.NotelistFont->UseDefaultFont = false;
    AAA.NotelistFont->FontName = "Noto Sans";
    AAA.NotelistFont->FontSize = 14;
    AAA.NotelistFont->IncreaseRowSize = -2;
    // The list font is reached through a pointer, so a copy of the record need not hold values of
    // its own for it. Its four values are therefore compared with literals after the restart, not
    // with this copy.
    const AAA_STRUCT saved = AAA;
    SaveSettings();

    restart();
    EXPECT_EQ(AAA.Language, saved.Language);
    EXPECT_EQ(AAA.Tray, saved.Tray);
    EXPECT_EQ(AAA.CloseAllNotesOnMinimize, saved.CloseAllNotesOnMinimize);
    EXPECT_EQ(AAA.FavNote2, saved.FavNote2);
    EXPECT_EQ(AAA.LastModule, 3);
    EXPECT_EQ(AAA.StartWithModule, 0);
    EXPECT_EQ(AAA.DefFont, saved.DefFont);
    EXPECT_EQ(AAA.Styles[4].Name, "Quote");
    EXPECT_EQ(AAA.Styles[4].Font, saved.Styles[4].Font);
    EXPECT_EQ(AAA.Styles[1].Font, saved.Styles[1].Font);
    EXPECT_EQ(AAA.NewTableBestWidth, -3);
    EXPECT_EQ(AAA.DateFormat, saved.DateFormat);
    EXPECT_EQ(AAA.UserdefText3, saved.UserdefText3);
    EXPECT_EQ(AAA.UserdefText4, "");
    EXPECT_EQ(AAA.RtfPrintHeader, saved.RtfPrintHeader);
    EXPECT_EQ(AAA.RtfPrintMarginBottom, 0);
    EXPECT_EQ(AAA.NotelistBackgroundColor, saved.NotelistBackgroundColor);
    EXPECT_EQ(AAA.NoteBackgroundColor, clSilver);
    EXPECT_FALSE(AAA.InsertShowNameDialog);
    EXPECT_EQ(AAA.DeleteTodosAfterDays, 9999);
    EXPECT_EQ(AAA.PlannerSelectedTab, 4);
    EXPECT_EQ(AAA.TimeScale, 15);
    EXPECT_EQ(AAA.AutoBackupDirectory, saved.AutoBackupDirectory);
    EXPECT_EQ(AAA.AutoBackupDelAfterDays, 30);
    EXPECT_EQ(DateTimeToCompact(AAA.AutoBackupLastExecution), "20251231120000");
    EXPECT_EQ(AAA.SmartAlertMinutes, 999);
    EXPECT_EQ(AAA.SmartAlertSound, saved.SmartAlertSound);
    EXPECT_EQ(AAA.HotKey, 0x4051);
    EXPECT_FALSE(AAA.NotelistFont->UseDefaultFont);
    EXPECT_EQ(AAA.NotelistFont->FontName, "Noto Sans");
    EXPECT_EQ(AAA.NotelistFont->FontSize, 14);
    EXPECT_EQ(AAA.NotelistFont->IncreaseRowSize, -2);

    // The writer's layout: sections in their order, CR LF line ends, the
    // last [General] keys at the end of that section, paths in the "$" form.
    const QByteArray text = ini();
    EXPECT_TRUE(text.startsWith("[General]\r\nLanguage=german.lng\r\nversion=7.1\r\ntray=0\r\n"));
    // Starting at -1 lets [General] pass at position 0. A missing section fails as well, since
    // indexOf then gives -1, which is not greater than any position before it.
    qsizetype last = -1;
    for (const char* section : {"[General]", "[Styles]", "[Print]", "[Notelist]", "[Spreadsheet]", "[Lists]",
                                "[Diagram]", "[Window]", "[TODO]", "[Planner]", "[AutoBackup]"}) {
        const qsizetype at = text.indexOf(section);
        EXPECT_GT(at, last) << section;
        last = at;
    }
    EXPECT_LT(text.indexOf("HotKey=16465\r\n"), text.indexOf("[Styles]"));
    // The brackets protect the blanks at both ends of a text. They also tell an empty text from a
    // missing one: "[]" reads back as empty, while a bare "TimeFormat=" reads as the default.
    EXPECT_TRUE(text.contains("UserdefText3=[  two blanks around  ]\r\n"));
    EXPECT_TRUE(text.contains("UserdefText4=[]\r\n"));
    EXPECT_TRUE(text.contains("SmartAlertSound=$:"));
    // The numbers in the file count from one and the array from zero, so Styles[1] is stored as
    // Name2 and Font2. The font fields are separated by tabs: family, size, the four flags and the
    // colour as six hex digits.
    EXPECT_TRUE(text.contains("Name2=Header\r\nFont2=Verdana\t12\t1010\tCC0000\r\n"));
}

// Numbers outside their range go to the nearer limit: LastModule 7 becomes 3, SmartAlertMinutes 5
// becomes 10, DeleteTodosAfterDays 100000 becomes 9999. Where no number can be read, as in
// NewTableCols=abc, the default 2 applies. TimeScale is not clamped to a limit: 45 gives 30,
// although 15 is accepted elsewhere.
TEST_F(SettingsTest, OutOfRangeAndMalformedValuesReadAsTheirClampOrDefault)
{
    writeIni("[General]\r\nlanguage=dutch.lng\r\nLastModule=7\r\nStartWithModule=-1\r\nSmartAlertMinutes=5\r\n"
             "tray=yes\r\nMinimizeOnClose=0\r\nNewTableCols=abc\r\nNoteBackgroundColor=zzzzzz\r\n"
             "DateFormat=[dd/mm\r\nTimeFormat=\r\nReminderWAV=\r\n"
             "[Planner]\r\nTimeScale=45\r\nSelectedTab=9\r\nDeleteTasksAfterDays=0\r\n"
             "[TODO]\r\nDeleteTodosAfterDays=100000\r\n"
             "[AutoBackup]\r\nDelAfterDays=0\r\nLastExecution=garbage\r\n");
    LoadSettings();
    EXPECT_EQ(AAA.Language, "dutch.lng"); // read whatever the key's letter case
    EXPECT_EQ(AAA.LastModule, 3);
    EXPECT_EQ(AAA.StartWithModule, 0);
    EXPECT_EQ(AAA.SmartAlertMinutes, 10);
    EXPECT_TRUE(AAA.Tray); // neither "1" nor "0": the default
    EXPECT_FALSE(AAA.MinimizeOnClose);
    EXPECT_EQ(AAA.NewTableCols, 2);
    // An unreadable colour becomes 0, not the default FFFFE1 that a missing key would give. An
    // unreadable backup time likewise becomes 0, not ten days ago.
    EXPECT_EQ(AAA.NoteBackgroundColor, 0);
    EXPECT_EQ(AAA.DateFormat, "[dd/mm"); // kept with its bracket
    EXPECT_EQ(AAA.TimeFormat, "hh:mm");
    EXPECT_EQ(AAA.ReminderWAV, programDir + "/quorvane.wav");
    EXPECT_EQ(AAA.TimeScale, 30);
    EXPECT_EQ(AAA.PlannerSelectedTab, 4);
    EXPECT_EQ(AAA.DeleteTasksAfterDays, 1);
    EXPECT_EQ(AAA.DeleteTodosAfterDays, 9999);
    EXPECT_EQ(AAA.AutoBackupDelAfterDays, 1);
    EXPECT_EQ(AAA.AutoBackupLastExecution, 0);
}

// The comparison is strict: a stored time equal to the clock is kept, and only a later one is
// replaced. With a date in 2035 left in place, the age of the last backup would stay negative for
// years. The replacement is counted from the clock, not from the stored value, so both later cases
// give the same result.
TEST_F(SettingsTest, ALastBackupAfterTheMomentOfReadingCountsAsTenDaysAgo)
{
    qvdt::SetClock([] { return QDateTime(QDate(2026, 3, 15), QTime(9, 30)); });
    const auto restoreClock = qScopeGuard([] { qvdt::ResetClock(); });
    const struct
    {
        const char* stored;
        const char* read;
    } cases[] = {
        {"20260315080000", "20260315080000"}, // earlier today: kept
        {"20260315093000", "20260315093000"}, // this very moment
        {"20260316000000", "20260305093000"}, // a clock that ran ahead
        {"20351231235959", "20260305093000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        writeIni(QByteArray("[AutoBackup]\r\nLastExecution=") + c.stored + "\r\n");
        LoadSettings();
        EXPECT_EQ(DateTimeToCompact(AAA.AutoBackupLastExecution), c.read);
    }
}

// Paths are written without the brackets that texts get, so an emptied path cannot be told from
// one that was never set. Clearing such a field therefore means going back to the default at the
// next start.
TEST_F(SettingsTest, EmptyPathsAreWrittenEmptyAndReadBackAsTheirDefault)
{
    LoadSettings();
    AAA.ReminderWAV.clear();
    AAA.AutoBackupDirectory.clear();
    SaveSettings();
    EXPECT_TRUE(ini().contains("ReminderWAV=\r\n"));
    EXPECT_TRUE(ini().contains("[AutoBackup]\r\nEnabled=1\r\nDirectory=\r\n"));
    restart();
    EXPECT_EQ(AAA.ReminderWAV, programDir + "/quorvane.wav");
    EXPECT_EQ(AAA.AutoBackupDirectory, AAA.ConfigDir + "/autobackup");
}

TEST_F(SettingsTest, SettingsRestoredIntoAnotherDataFolderTakeItsFoldersAlong)
{
    // The settings of one installation, as its backup holds them.
    LoadSettings();
    // ConfigDir lies directly inside the data folder, so its parent is the folder that is
    // exchanged when the settings move.
    const QString oldData = QFileInfo(AAA.ConfigDir).path();
    AAA.DefaultBackupDir = oldData + "/manual backups/";
    // Neither the sound nor the backup folder is created on disk. The paths are carried over by
    // their text alone, whether or not their target exists.
    AAA.SmartAlertSound = oldData + "/config/alert.wav";
    AAA.ReminderWAV = root.path() + "/sounds/bell.wav";
    SaveSettings();
    const QByteArray backedUp = ini();

    // Restored into the data folder of another account or computer.
    const QString otherHome = root.path() + "/other-home";
    ASSERT_TRUE(QDir().mkpath(otherHome));
    qputenv("XDG_DATA_HOME", otherHome.toUtf8());
    // The folders of the record are worked out anew from the changed environment variable. Without
    // this call AAA.ConfigDir would still name the old folder, and writeIni would put the backup
    // back where it came from.
    InitGlobals();
    const QString newData = QFileInfo(AAA.ConfigDir).path();
    ASSERT_NE(newData, oldData);
    writeIni(backedUp);
    LoadSettings();
    EXPECT_EQ(AAA.AutoBackupDirectory, AAA.ConfigDir + "/autobackup");
    EXPECT_EQ(AAA.DefaultBackupDir, newData + "/manual backups/");
    EXPECT_EQ(AAA.SmartAlertSound, newData + "/config/alert.wav");
    EXPECT_EQ(AAA.ReminderWAV, root.path() + "/sounds/bell.wav"); // outside the data folder

    // Saved here, the file belongs to this data folder.
    SaveSettings();
    restart();
    EXPECT_EQ(AAA.AutoBackupDirectory, AAA.ConfigDir + "/autobackup");
    EXPECT_EQ(AAA.DefaultBackupDir, newData + "/manual backups/");
}

TEST_F(SettingsTest, AConfigurationRestoredOnAnotherComputerBacksUpIntoItsOwnFolder)
{
    LoadSettings();
    const QString oldData = QFileInfo(AAA.ConfigDir).path();
    backuptest::RecordingHost host;
    // Loading writes no file and the test has saved nothing, so this hook is what gets the
    // settings onto the disk during the backup run.
    host.onSaveSettings = [] { SaveSettings(); };
    TBackupRequest request;
    request.ZipFile = root.path() + "/transfer/qvquorvane.zip";
    request.NotesDir = AAA.NotesDir;
    request.ConfigDir = AAA.ConfigDir;
    request.Notes = false;
    ASSERT_TRUE(QDir().mkpath(root.path() + "/transfer"));
    ASSERT_EQ(RunBackup(request, host, {}).Outcome, TBackupOutcome::Done);

    // The other computer: its own data folder, none of the old one.
    ASSERT_TRUE(QDir(oldData).removeRecursively());
    const QString otherHome = root.path() + "/other-computer";
    ASSERT_TRUE(QDir().mkpath(otherHome));
    qputenv("XDG_DATA_HOME", otherHome.toUtf8());
    InitGlobals();
    ASSERT_TRUE(RestoreConfigFromBackup(request.ZipFile, AAA.ConfigDir, {}, {}).Ok);
    // The restore only puts files in place; the record in memory still holds the values from
    // InitGlobals until the settings are loaded again.
    restart();
    EXPECT_EQ(AAA.AutoBackupDirectory, AAA.ConfigDir + "/autobackup");
    EXPECT_TRUE(AAA.AutoBackupDirectory.startsWith(otherHome + "/"));
}

// The origin is read from ConfigFolder, whose parent is the old data folder. A stored path moves
// only if it equals that folder or continues after it with a separator. "/old/QV-Quorvane/backups"
// moves, while "/old/QV-Quorvane-2/backups" only begins with the same letters and stays; a bare
// text prefix test would wrongly turn it into a folder beside the new one.
TEST_F(SettingsTest, ABackupFolderOfAnotherDataFolderIsOnlyTakenAlongWhenItIsInside)
{
    LoadSettings();
    const QString oldData = root.path() + "/old/QV-Quorvane";
    const QString newData = QFileInfo(AAA.ConfigDir).path();
    const struct
    {
        QString stored;
        QString read;
    } cases[] = {
        {oldData + "/config/autobackup", newData + "/config/autobackup"},
        {oldData + "/backups", newData + "/backups"},
        {oldData, newData},
        {oldData + "-2/backups", oldData + "-2/backups"}, // a folder beside it, not inside
        {root.path() + "/usb/backups", root.path() + "/usb/backups"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        writeIni(("[General]\r\nConfigFolder=" + oldData +
                  "/config\r\n[AutoBackup]\r\nDirectory=" + c.stored + "\r\n")
                     .toUtf8());
        LoadSettings();
        EXPECT_EQ(AAA.AutoBackupDirectory, c.read);
    }
}

// Without ConfigFolder the origin has to be judged from the stored path itself and from what is on
// disk. Backslashes, a drive letter, the "$:" form and a different letter case of the last folder
// must not hide the usual path. A path without the usual ending is kept even if it does not exist,
// as "/gone/backups" shows.
TEST_F(SettingsTest, AnOlderFileNamingTheUsualBackupFolderOfAnotherInstallationUsesThisOne)
{
    // Files of older versions do not tell the folder they were written in.
    LoadSettings();
    const QString own = AAA.ConfigDir + "/autobackup";
    const QString living = root.path() + "/beside/QV-Quorvane/config";
    ASSERT_TRUE(QDir().mkpath(living + "/autobackup"));
    // The settings file marks this existing folder as the configuration of another installation.
    // The folder under "usb" also exists and ends in config/autobackup, but has no such file
    // beside it and no QV-Quorvane above it, so it is kept as the user's choice.
    ASSERT_TRUE(writeBytes(living + "/quorvane.ini", "[General]\r\n"));
    const QString usb = root.path() + "/usb/config/autobackup";
    ASSERT_TRUE(QDir().mkpath(usb));
    const struct
    {
        QString stored;
        QString read;
    } cases[] = {
        {root.path() + "/gone/QV-Quorvane/config/autobackup", own}, // another computer
        {"C:\\Users\\me\\AppData\\Roaming\\tulvek\\QV-Quorvane\\config\\autobackup", own},
        {"$:\\Users\\me\\AppData\\Roaming\\tulvek\\QV-Quorvane\\config\\Autobackup", own},
        {living + "/autobackup", own}, // another installation beside this one
        {usb, usb},                    // a folder of the user's own that happens to have the name
        {root.path() + "/gone/backups", root.path() + "/gone/backups"},
        {own, own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        writeIni(("[AutoBackup]\r\nDirectory=" + c.stored + "\r\n").toUtf8());
        LoadSettings();
        EXPECT_EQ(AAA.AutoBackupDirectory, c.read);
    }
}

// Three things must come together before the path is replaced: the stored file is missing, its
// name is quorvane.wav in any letter case, and this program has that sound beside it. Each kept
// case breaks one of them: ownSound exists, bell.wav has another name, and at the end the
// program's own sound is removed.
TEST_F(SettingsTest, TheReminderSoundOfTheProgramWhereItLayBeforeIsTheOneBesideThisProgram)
{
    // Settings from another computer or an older program folder named the
    // sound that came with the program there; every reminder stayed silent.
    const QString own = programDir + "/quorvane.wav";
    ASSERT_TRUE(writeBytes(own, "RIFF"));
    const QString ownSound = root.path() + "/sounds/quorvane.wav";
    ASSERT_TRUE(writeBytes(ownSound, "RIFF"));
    const struct
    {
        QString stored;
        QString read;
    } cases[] = {
        {"C:\\Program Files\\QV-Quorvane\\quorvane.wav", own},
        {root.path() + "/old-program/QUORVANE.WAV", own},
        {ownSound, ownSound},                                             // there: kept
        {root.path() + "/gone/bell.wav", root.path() + "/gone/bell.wav"}, // a sound of the user's own
        {own, own},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        writeIni(("[General]\r\nReminderWAV=" + c.stored + "\r\n").toUtf8());
        LoadSettings();
        EXPECT_EQ(AAA.ReminderWAV, c.read);
    }

    // Without a sound beside this program the stored one stays.
    ASSERT_TRUE(QFile::remove(own));
    writeIni(("[General]\r\nReminderWAV=" + root.path() + "/old-program/quorvane.wav\r\n").toUtf8());
    LoadSettings();
    EXPECT_EQ(AAA.ReminderWAV, root.path() + "/old-program/quorvane.wav");
}

TEST_F(SettingsTest, AZeroCharacterPastedIntoATextCostsNoOtherSetting)
{
    // A text field takes a pasted zero character; the settings after it in
    // the file were lost at the next start.
    LoadSettings();
    // The zero stands between "done" and " today" and is simply dropped, so the text reads back as
    // "done today". The two other values lie in [Print] and [AutoBackup], which follow [General]
    // in the file, and would be the ones lost if reading ended at the zero.
    AAA.UserdefText1 = QStringLiteral("done") + QChar(u'\0') + QStringLiteral(" today");
    AAA.RtfPrintHeader = QStringLiteral("My header");
    AAA.AutoBackupDirectory = root.path() + "/backups";
    SaveSettings();
    restart();
    EXPECT_EQ(AAA.UserdefText1, "done today");
    EXPECT_EQ(AAA.RtfPrintHeader, "My header");
    EXPECT_EQ(AAA.AutoBackupDirectory, root.path() + "/backups");
}

TEST_F(SettingsTest, TheWriterRewritesTheWholeFileAndAnotherVersionDropsTheErrorLog)
{
    const QString errorLog = AAA.ConfigDir + "/quorvane.err";
    // The stored version 6.9 differs from the 7.1 that the writer puts in, and LoadSettings is
    // what removes the log, before anything is saved. The save then writes 7.1, so the second load
    // finds its own version and leaves the new log alone.
    writeIni("[General]\r\nversion=6.9\r\nHandAdded=1\r\n[Obsolete]\r\nkey=value\r\n");
    ASSERT_TRUE(writeBytes(errorLog, "old report"));
    LoadSettings();
    EXPECT_FALSE(FileExistsEx(errorLog));
    SaveSettings();
    EXPECT_FALSE(ini().contains("HandAdded"));
    EXPECT_FALSE(ini().contains("[Obsolete]"));
    EXPECT_TRUE(ini().contains("version=7.1\r\n"));

    // The same version keeps the log.
    ASSERT_TRUE(writeBytes(errorLog, "new report"));
    LoadSettings();
    EXPECT_TRUE(FileExistsEx(errorLog));
}

TEST_F(SettingsTest, ASettingsFileThatCannotBeWrittenIsTold)
{
    // The waits between repeated file attempts are a global setting. They are cut to nothing to
    // keep the refused write quick, and the guard puts them back even if an assertion leaves the
    // test early.
    SetFileRetryWaitPercent(0);
    const auto restoreWaits = qScopeGuard([] { SetFileRetryWaitPercent(100); });
    // A folder in the file's place refuses every write, also to the owner.
    ASSERT_TRUE(QDir().mkpath(MainSettingsFileName()));
    SaveSettings();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Error: Could not save file: " + MainSettingsFileName());

    // Written, nothing is told.
    ASSERT_TRUE(QDir(MainSettingsFileName()).removeRecursively());
    SaveSettings();
    // The count is still one, from the refused save before: a successful save adds no message.
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(ini().startsWith("[General]\r\nLanguage="));
}

// A settings file that is there but cannot be read gives the defaults for the
// run, and they are never saved in its place, not even once it can be read
// again; the next start reads it as it was.
TEST_F(SettingsTest, ASettingsFileThatCannotBeReadIsNeverWrittenOver)
{
    SetFileRetryWaitPercent(0);
    const auto restoreWaits = qScopeGuard([] { SetFileRetryWaitPercent(100); });
    // Both values differ from their defaults, english.lng and off. That is how the checks below
    // can tell a record of defaults from one that was read from this text.
    const QByteArray kept = "[General]\r\nLanguage=german.lng\r\nTrayOnMinimize=1\r\n";
    const QString file = MainSettingsFileName();
    const std::vector<std::pair<const char*, std::function<void()>>> cases{
        {"pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0); }},
        {"too large",
         [&] {
             writeIni(kept);
             QFile large(file);
             ASSERT_TRUE(large.resize(qint64(300) * 1024 * 1024)); // sparse
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        dialogs.clear();
        make();
        // This load fails and must be remembered: the save below is refused although the file is
        // readable by then. Only the next restart() lifts the block, after which saving works
        // again.
        restart();
        EXPECT_EQ(AAA.Language, "english.lng");
        EXPECT_FALSE(AAA.TrayOnMinimize);
        // Readable again (the pipe's place taken by the file it stood for).
        QFile::remove(file);
        writeIni(kept);
        SaveSettings();
        EXPECT_EQ(ini(), kept);
        ASSERT_EQ(dialogs.messages().size(), 1);
        EXPECT_EQ(dialogs.messages()[0].text, "Error: Could not save file: " + file);
        restart();
        EXPECT_EQ(AAA.Language, "german.lng");
        EXPECT_TRUE(AAA.TrayOnMinimize);
        SaveSettings();
        // Here the check is for single keys and not for equality with the kept text, since a save
        // that goes through writes out all the other settings too.
        EXPECT_TRUE(ini().contains("Language=german.lng\r\n"));
        EXPECT_TRUE(ini().contains("TrayOnMinimize=1\r\n"));
        ASSERT_TRUE(QFile::remove(file));
    }
}

// Each field falls back by itself: a size that is no number, zero or negative becomes 10, while "9
// pt" gives 9 from its leading digits. Missing flag digits count as off, so "1" is bold only and
// "0001" is strike-out only. A missing or unreadable colour is 0, and fields after the fourth are
// ignored.
TEST(FontText, FieldsAreReadLeniently)
{
    struct Case
    {
        QString text;
        TFont expected;
    };
    const Case cases[] = {
        {"Verdana\t12\t1010\tcc0000\t0", font("Verdana", 12, true, false, true, false, qvcolor::FromHexRGB("CC0000", 0))},
        {"Arial\tbig", font("Arial", 10, false, false, false, false, 0)},
        {"Arial\t0\t1", font("Arial", 10, true, false, false, false, 0)},
        {"Arial\t-4\t0001\tnothex", font("Arial", 10, false, false, false, true, 0)},
        {"Serif\t9 pt\t0100\t00FF00\textra\tfields", font("Serif", 9, false, true, false, false, clLime)},
    };
    for (const Case& c : cases) {
        // The target starts with another family, size 20, all flags on and red, so a field that
        // StringToFont left untouched would show up as a difference.
        TFont read = font("Other", 20, true, true, true, true, clRed);
        StringToFont(read, c.text);
        EXPECT_EQ(read, c.expected) << c.text.toStdString();
    }
    EXPECT_EQ(FontToString(font("Courier New", 10, false, true, true, false, clRed)),
              "Courier New\t10\t0110\tFF0000");

    TFont copy;
    CopyFont(font("Mono", 7, true, false, false, true, clNavy), copy);
    EXPECT_EQ(copy, font("Mono", 7, true, false, false, true, clNavy));
}

TEST_F(SettingsTest, TheSetupValuesAreWrittenOutsidePortableModeOnly)
{
    LoadSettings();
    const QString setupFile = configHome + "/tulvek/qvquorvane.ini";
    EXPECT_EQ(SetupValuesFileName(), setupFile);
    const QString programFolder = QCoreApplication::applicationDirPath() + "/";

    Portable = true;
    SaveSettings();
    EXPECT_FALSE(FileExistsEx(setupFile));

    Portable = false;
    // The language is stored without its ".lng" ending. With no setup file there yet, both keys
    // are written in the writer's own order, the language first.
    SaveSettings();
    EXPECT_EQ(readBytes(setupFile),
              "[qvquorvane]\r\nsetuplanguage=english\r\nsetuppath=" + programFolder.toUtf8() + "\r\n");

    // A setup folder that still holds the program is left as it is.
    const QString otherCopy = root.path() + "/installed";
    ASSERT_TRUE(QDir().mkpath(otherCopy));
    // A file with the name of the running program is enough for the folder to count as holding it;
    // the content "x" plays no part.
    ASSERT_TRUE(writeBytes(otherCopy + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName(), "x"));
    ASSERT_TRUE(writeBytes(setupFile, "[qvquorvane]\r\nsetuppath=" + otherCopy.toUtf8() + "\r\n"));
    AAA.Language = "german.lng";
    SaveSettings();
    // The existing setuppath keeps its value and its place, and the missing language key is added
    // after it. That is why the order is the reverse of the first write.
    EXPECT_EQ(readBytes(setupFile), "[qvquorvane]\r\nsetuppath=" + otherCopy.toUtf8() + "\r\nsetuplanguage=german\r\n");
}

TEST_F(SettingsTest, TheControlsOfTheMainWindowAreReadAndWritten)
{
    // The file must be there before the window is created, as the controls take their state from
    // it. Each value is checked again in the saved text, either changed by the test or, like the
    // note field height 222, passed through untouched.
    writeIni("[General]\r\nOutlookbarDisplayCount=2\r\nShowOutlookbar=0\r\n"
             "[TODO]\r\nHideCompleted=0\r\nShowInputLine=0\r\nShowNoteField=1\r\nNoteFieldHeight=222\r\n");
    {
        auto form = createWindow();
        EXPECT_EQ(form->NxOutlookBar1->DisplayCount(), 2);
        EXPECT_FALSE(form->mnuShowNavigationBar->isChecked());
        EXPECT_FALSE(form->cbTodoHideCompleted->isChecked());
        EXPECT_FALSE(form->mnuTodoShowInputLine->isChecked());
        EXPECT_TRUE(form->mnuTodoShowNoteField->isChecked());
        EXPECT_EQ(form->PanelTodoMemo->height(), 222);
        form->PageControlPlanner->setCurrentIndex(3);
        form->NxOutlookBar1->SetDisplayCount(5);
        form->cbTodoHideCompleted->setChecked(true);
        form->mnuLockToolbar->trigger();
        // The save has to happen inside this block, while the window exists, because the values
        // come from its controls.
        SaveSettings();
    }
    const QByteArray text = ini();
    EXPECT_TRUE(text.contains("OutlookbarDisplayCount=5\r\nShowOutlookbar=0\r\n"));
    EXPECT_TRUE(text.contains("[TODO]\r\nHideCompleted=1\r\nShowInputLine=0\r\nShowNoteField=1\r\nNoteFieldHeight=222\r\n"));
    EXPECT_TRUE(text.contains("SelectedTab=3\r\n"));
    EXPECT_TRUE(text.contains("LockToolbar=1\r\n"));
    // Drag and drop starts on and stays on.
    EXPECT_TRUE(text.contains("EnableDragAndDrop=1\r\n"));
}

} // namespace
