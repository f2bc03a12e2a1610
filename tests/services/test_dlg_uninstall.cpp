// The uninstall on a fixture tree of data folders: what each choice removes,
// that only the program's own folders above the configuration go, and that
// a failure is told and the work goes on.
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "dlg_uninstall.h"
#include "myglobal.h"
#include "myshellLink.h"
#include "mytool_start.h"
#include "qvdialogs.h"
#include "test_filesupport.h"
#include "testsupport.h"

using testsupport::writeBytes;

namespace {

// Keeps the uninstall inside a temporary folder. RunUninstall is told only what to remove and
// finds the folders through AAA, so the fixture saves the whole structure and the tests point it
// at their own tree. Message boxes go to a scripted provider, where the tests can count and read
// them.
class UninstallTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    AAA_STRUCT savedAAA = AAA;
    bool savedPortable = Portable;
    // Index 0 is the configuration variable and index 1 the data variable; TearDown relies on this
    // order.
    QByteArray savedEnvironment[2] = {qgetenv("XDG_CONFIG_HOME"), qgetenv("XDG_DATA_HOME")};
    ScriptedDialogProvider dialogs;
    // Holds the address of the provider above, so it must be declared after it and is destroyed
    // before it.
    ScopedDialogProvider installed{&dialogs};

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // Sends the folders derived from the XDG variables into the temporary tree, so that a test
        // does not touch the shortcuts of the user who runs it.
        qputenv("XDG_CONFIG_HOME", (root.path() + "/xdgconfig").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (root.path() + "/xdgdata").toLocal8Bit());
        Portable = false;
    }
    void TearDown() override
    {
        // The dialogs' form preparation starts the services.
        EndServices();
        AAA = savedAAA;
        Portable = savedPortable;
        qputenv("XDG_CONFIG_HOME", savedEnvironment[0]);
        qputenv("XDG_DATA_HOME", savedEnvironment[1]);
    }

    // base/config, base/notes, base/trash, base/temp, each with a file.
    void makeDataFolders(const QString& base)
    {
        for (const char* folder : {"config", "notes", "trash", "temp"}) {
            // The nested folder with a file makes each data folder non-empty, so a removal that
            // handles only empty folders would be noticed. mkpath also creates the missing
            // parents.
            QDir().mkpath(base + "/" + folder + "/sub");
            writeBytes(base + "/" + folder + "/sub/file.txt", "x");
        }
        // The settings move to the new base on each call, which lets one test set up several trees
        // in turn.
        AAA.ConfigDir = base + "/config";
        AAA.NotesRootDir = base + "/notes";
        AAA.NotesDir = AAA.NotesRootDir;
        AAA.TrashDir = base + "/trash";
        AAA.TempDir = base + "/temp";
    }

    bool exists(const QString& relative) { return QFileInfo::exists(root.path() + "/" + relative); }
};

} // namespace

TEST_F(UninstallTest, EachChoiceRemovesItsFolders)
{
    // The first two columns are the choices, the others what must be gone. Trash and temp go as
    // soon as one choice is made. The program's own parent folders go only when both are, since a
    // remaining config or notes folder keeps them in use: {false, true} removes notes, trash and
    // temp but leaves "share/tulvek".
    const struct {
        bool config, notes;
        bool configGone, notesGone, trashAndTempGone, ownFoldersGone;
    } cases[] = {
        {true, true, true, true, true, true},
        {false, true, false, true, true, false},
        {true, false, true, false, true, false},
        {false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const QString base = root.path() + "/share/tulvek/QV-Quorvane";
        makeDataFolders(base);
        RunUninstall({c.config, c.notes});
        // Names the failing row: "10" is configuration yes, notes no.
        const std::string label = std::to_string(c.config) + std::to_string(c.notes);
        EXPECT_EQ(!exists("share/tulvek/QV-Quorvane/config"), c.configGone) << label;
        EXPECT_EQ(!exists("share/tulvek/QV-Quorvane/notes"), c.notesGone) << label;
        EXPECT_EQ(!exists("share/tulvek/QV-Quorvane/trash"), c.trashAndTempGone) << label;
        EXPECT_EQ(!exists("share/tulvek/QV-Quorvane/temp"), c.trashAndTempGone) << label;
        EXPECT_EQ(!exists("share/tulvek"), c.ownFoldersGone) << label;
        // Even when everything below it has gone, "share" has to stay, as it does not belong to
        // the program.
        EXPECT_TRUE(exists("share")) << label;
        EXPECT_TRUE(dialogs.messages().isEmpty()) << label;
        // Clears what a row left behind, so that the next one starts from a fresh tree.
        QDir(root.path() + "/share").removeRecursively();
    }
}

TEST_F(UninstallTest, OnlyTheProgramsOwnEmptyFoldersAboveTheConfiguration)
{
    // Another program of the same maker keeps "tulvek".
    makeDataFolders(root.path() + "/share/tulvek/QV-Quorvane");
    // Even an empty folder of another program makes "tulvek" non-empty, and that alone must keep
    // it.
    QDir().mkpath(root.path() + "/share/tulvek/OtherProgram");
    RunUninstall({true, true});
    EXPECT_FALSE(exists("share/tulvek/QV-Quorvane"));
    EXPECT_TRUE(exists("share/tulvek/OtherProgram"));

    // A custom data folder "<folder>/<user>/QV-Quorvane": the user's folder
    // is not the program's, whatever the length of its name.
    makeDataFolders(root.path() + "/custom/anna-maria/QV-Quorvane");
    RunUninstall({true, true});
    EXPECT_FALSE(exists("custom/anna-maria/QV-Quorvane"));
    EXPECT_TRUE(exists("custom/anna-maria"));

    // Portable: the folders lie in the program folder, which stays, and so
    // does everything above it; a trailing "/" changes nothing.
    Portable = true;
    makeDataFolders(root.path() + "/stick/QV-Quorvane-Portable");
    AAA.ConfigDir += "/";
    RunUninstall({true, true});
    EXPECT_FALSE(exists("stick/QV-Quorvane-Portable/config"));
    EXPECT_TRUE(exists("stick/QV-Quorvane-Portable"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(UninstallTest, FailuresAreToldAndTheWorkGoesOn)
{
    makeDataFolders(root.path() + "/share/tulvek/QV-Quorvane");
    const QString blockedFile = AAA.NotesRootDir + "/sub/file.txt";
    // The file lies in a "sub" folder of its own, so without root rights only that folder loses
    // its write permission and the rest of the tree can still be removed.
    filetest::DeleteBlocker blocker(blockedFile);
    if (!blocker.active())
        GTEST_SKIP() << "a file cannot be made undeletable here";
    QDir().mkpath(AAA.TrashDir);
    RunUninstall({true, true});
    // Released before the checks, so that a failing ASSERT leaves nothing undeletable. The
    // destructor calls release again, which then does nothing.
    blocker.release();
    ASSERT_EQ(dialogs.messages().size(), 1);
    // The message names the notes folder, not the blocked file inside it.
    EXPECT_EQ(dialogs.messages()[0].text,
              "Error removing notes from " + AAA.NotesRootDir + "\n\nPlease delete this directory manually!");
    EXPECT_FALSE(exists("share/tulvek/QV-Quorvane/config"));
    EXPECT_FALSE(exists("share/tulvek/QV-Quorvane/trash"));
    EXPECT_FALSE(exists("share/tulvek/QV-Quorvane/temp"));
    // The notes folder is still there, so nothing above it is removed.
    EXPECT_TRUE(exists("share/tulvek/QV-Quorvane"));
}

TEST_F(UninstallTest, ShortcutsGoOutsidePortableMode)
{
    makeDataFolders(root.path() + "/share/tulvek/QV-Quorvane");
    // The shell folders lie under the redirected XDG paths, where nothing exists yet, so they are
    // made before shortcuts are put into them.
    QDir().mkpath(GetShellFolder("STARTUP"));
    QDir().mkpath(GetShellFolder("START MENU"));
    // Portable comes first: its shortcuts survive the uninstall and are simply created again for
    // the second pass, which must remove them. Both choices are off, so the shortcuts are seen to
    // go independently of the data folders.
    for (const bool portable : {true, false}) {
        Portable = portable;
        ASSERT_TRUE(CreateShortcut("STARTUP", "/minimize"));
        ASSERT_TRUE(CreateShortcut("START MENU", ""));
        RunUninstall({false, false});
        EXPECT_EQ(ShortcutExists("STARTUP"), portable);
        EXPECT_EQ(ShortcutExists("START MENU"), portable);
    }
}

TEST_F(UninstallTest, DialogRunsTheChosenSteps)
{
    makeDataFolders(root.path() + "/share/tulvek/QV-Quorvane");
    TdlgUninstall dialog;
    EXPECT_EQ(dialog.windowTitle(), "Uninstall QV-Quorvane 7.1");
    EXPECT_TRUE(dialog.LabelPleaseWait->isHidden());
    // Ticked but disabled: the user sees this step and cannot deselect it.
    EXPECT_TRUE(dialog.CheckBox1->isChecked());
    EXPECT_FALSE(dialog.CheckBox1->isEnabled());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    dialog.cbDeleteBookmarks->setChecked(true);
    // Called directly, without the dialog ever being shown or run modally; the result still has to
    // be set.
    dialog.OKBtnClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // isHidden() tells whether the label itself was shown. isVisible() would be false here in
    // either case, because its dialog is not on the screen.
    EXPECT_FALSE(dialog.LabelPleaseWait->isHidden());
    EXPECT_FALSE(exists("share/tulvek/QV-Quorvane/notes"));
    EXPECT_TRUE(exists("share/tulvek/QV-Quorvane/config"));
}

TEST_F(UninstallTest, DialogShowsInTheMiddleOfTheScreen)
{
    // Owned by the main window, which is never shown for the switch.
    QWidget mainWindow;
    // A small window in the corner, centred at (149, 99), so that centring on the owner would
    // differ clearly from centring on the screen.
    mainWindow.setGeometry(0, 0, 300, 200);
    TdlgUninstall dialog(&mainWindow);
    dialog.show();
    const QPoint screenCentre = dialog.screen()->availableGeometry().center();
    const QPoint dialogCentre = dialog.frameGeometry().center();
    // One pixel of tolerance covers the halves lost in integer division when sizes are odd or
    // even.
    EXPECT_LE(std::abs(dialogCentre.x() - screenCentre.x()), 1);
    EXPECT_LE(std::abs(dialogCentre.y() - screenCentre.y()), 1);
    dialog.hide();
}
