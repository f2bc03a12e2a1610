// Going to the tray or the task bar instead of closing and minimizing, what
// is saved and closed on the way, and what comes back on restore.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QListWidget>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include "QVHotKey.h"
#include "mytool_forms.h"
#include "tray_support.h"

namespace {

using traytest::noteText;

class TrayTest : public traytest::WindowTest
{
protected:
    QString alpha = env.notes(QStringLiteral("Alpha.rvf"));
    QString beta = env.notes(QStringLiteral("Beta.rvf"));
    QString secret = env.notes(QStringLiteral("Private/Secret.rvf"));

    // Alpha (typed into), the note of the marked folder and Beta standing in
    // for an open encrypted note; Alpha is active.
    void openThreeNotes()
    {
        markFolder(QStringLiteral("Private"));
        window->OpenNote(alpha, false);
        type(current(), QStringLiteral(" typed"));
        window->OpenNote(secret, true);
        window->OpenNote(beta, true);
        current()->Password = QStringLiteral("pw");
        window->QVPageControl1->setCurrentIndex(0);
        ASSERT_EQ(tabFiles(), (QStringList{alpha, secret, beta}));
    }
    bool hidden() const { return !window->isVisible(); }
};

TEST_F(TrayTest, TitleBarCloseWithMinimizeOnCloseGoesToTheTrayAndRestoreBringsTheTabsBack)
{
    AAA.Tray = false; // the icon shows only while the window is away
    openThreeNotes();

    // The window's close command (the title bar's button, Alt+F4): the
    // window manager's close event hands it to WMSysCommand.
    EXPECT_TRUE(window->WMSysCommand(SC_CLOSE));

    EXPECT_TRUE(hidden());
    EXPECT_TRUE(window->TrayIcon1->isVisible());
    EXPECT_FALSE(window->StartupTrace().contains(QStringLiteral("FormCloseQuery")));
    // Everything was saved; the encrypted note and the marked folder's note
    // are closed, the others stay.
    EXPECT_EQ(noteText(alpha), QStringLiteral("Alpha.rvf typed"));
    EXPECT_EQ(tabFiles(), QStringList{alpha});
    EXPECT_FALSE(QFileInfo::exists(secret + ".tmp"));
    EXPECT_FALSE(QFileInfo::exists(beta + ".tmp"));
    // "tabs.grp" names the tabs as they were, without the encrypted note.
    const QString group = QString::fromUtf8(testsupport::readBytes(env.config(QStringLiteral("tabs.grp"))));
    EXPECT_TRUE(group.contains(QStringLiteral("File=") + PathToPortable(secret)));
    EXPECT_FALSE(group.contains(QStringLiteral("Beta")));

    // The tray icon's click brings the window and the closed tab back; the
    // encrypted note stays closed.
    window->TrayIcon1Click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->TrayIcon1->isVisible());
    EXPECT_EQ(tabFiles(), (QStringList{alpha, secret}));
    EXPECT_EQ(window->CurrentNote()->FileName, alpha);
}

TEST_F(TrayTest, CloseAndMinimizeGoToTheTrayOnlyWhenTheSettingsAndTheDesktopAllowIt)
{
    struct Case
    {
        bool minimizeOnClose;
        bool trayOnMinimize;
        bool trayAvailable;
        bool closeHandled; // false: the close closes the program
        bool minimizeHides;
    };
    const Case cases[] = {
        {true, true, true, true, true},
        {false, false, true, false, false},
        {true, true, false, false, false}, // no tray: close closes, minimize minimizes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimizeOnClose << c.trayOnMinimize << c.trayAvailable);
        AAA.MinimizeOnClose = c.minimizeOnClose;
        AAA.TrayOnMinimize = c.trayOnMinimize;
        trayAvailable = c.trayAvailable;
        if (c.closeHandled) {
            EXPECT_TRUE(window->WMSysCommand(SC_CLOSE));
            EXPECT_TRUE(hidden());
            window->RestoreFromTray();
        } else {
            EXPECT_FALSE(window->WMSysCommand(SC_CLOSE));
            EXPECT_FALSE(hidden());
        }

        // The window manager's minimize button.
        window->showMinimized();
        runPosted();
        EXPECT_EQ(hidden(), c.minimizeHides);
        EXPECT_TRUE(window->isMinimized());
        window->RestoreFromTray();
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
    }
}

TEST_F(TrayTest, MinimizeToTheTaskBarSavesAndClosesEncryptedNotesButKeepsMarkedFolderNotes)
{
    openThreeNotes();
    window->showMinimized();
    runPosted();

    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(noteText(alpha), QStringLiteral("Alpha.rvf typed"));
    EXPECT_EQ(tabFiles(), (QStringList{alpha, secret}));

    // Back from the task bar: nothing to reopen.
    window->showNormal();
    runPosted();
    EXPECT_EQ(tabFiles(), (QStringList{alpha, secret}));
}

TEST_F(TrayTest, RestoreReopensTheTabGroupOnlyWhenTheLatestFullSaveClosedMarkedFolderNotes)
{
    struct Case
    {
        const char* name;
        bool closeAllNotes;
        bool fullSaveWhileAway;
        QStringList expectedAway;
        QStringList expectedBack;
    };
    const Case cases[] = {
        {"default", false, false, {alpha}, {alpha, secret}},
        {"close all notes", true, false, {QString()}, {QString()}},
        {"full save while away", false, true, {alpha}, {alpha}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openThreeNotes();
        AAA.CloseAllNotesOnMinimize = c.closeAllNotes;
        window->ActionToTraybarExecute();
        EXPECT_EQ(tabFiles(), c.expectedAway);
        // A reminder's full save while the window is away.
        if (c.fullSaveWhileAway)
            window->SaveAll(false, false);
        window->mnuTrayRestoreClick();
        EXPECT_EQ(tabFiles(), c.expectedBack);
        EXPECT_FALSE(window->FFolderNotesClosed);

        AAA.CloseAllNotesOnMinimize = false;
        window->CloseAllTabs();
        window->ClearCurrentTab();
    }
}

TEST_F(TrayTest, RestoreReopensTheClosedTabsInTheirPlacesAndLeavesTheOpenNotesAsTheyAre)
{
    markFolder(QStringLiteral("Private"));
    struct Case
    {
        const char* name;
        int activeTab;
        bool locked;
    };
    for (const Case& c : {Case{"the last tab active", 2, false}, Case{"a locked tab active", 1, true}}) {
        SCOPED_TRACE(c.name);
        window->OpenNote(secret, false);
        window->OpenNote(alpha, true);
        window->OpenNote(beta, true);
        ASSERT_EQ(tabFiles(), (QStringList{secret, alpha, beta}));
        window->QVPageControl1->setCurrentIndex(c.activeTab);
        TMyNote* const active = current();
        type(active, QStringLiteral(" typed"));
        if (c.locked)
            window->SetTabLocked(window->TabSheet(c.activeTab), true);

        window->ActionToTraybarExecute();
        ASSERT_EQ(tabFiles(), (QStringList{alpha, beta}));
        window->mnuTrayRestoreClick();

        // The closed note is back at its place; the note in view is the
        // same open note, with its undo steps, in its (locked) tab.
        EXPECT_EQ(tabFiles(), (QStringList{secret, alpha, beta}));
        EXPECT_EQ(current(), active);
        EXPECT_TRUE(active->RichEdit->document()->isUndoAvailable());
        EXPECT_EQ(active->TabLocked, c.locked);
        EXPECT_EQ(noteText(active->FileName), active->FileName.mid(env.notes().size() + 1) + " typed");

        window->SetTabLocked(window->TabSheet(c.activeTab), false);
        window->CloseAllTabs();
        window->ClearCurrentTab();
    }

    // All notes were in marked folders: the one left empty tab takes the
    // first note again, no second tab is added.
    window->OpenNote(secret, false);
    window->ActionToTraybarExecute();
    ASSERT_EQ(tabFiles(), QStringList{QString()});
    window->mnuTrayRestoreClick();
    EXPECT_EQ(tabFiles(), QStringList{secret});
}

TEST_F(TrayTest, TheNotesOfAMarkedFolderCloseHoweverItsPathIsWritten)
{
    const QString notes = env.notes();
    const QString link = env.dir.path() + QStringLiteral("/Private link");
    ASSERT_TRUE(QFile::link(env.notes(QStringLiteral("Private")), link));
    struct Case
    {
        QString listed;
        bool closesSecret;
    };
    const Case cases[] = {
        {notes + QStringLiteral("/Private//"), true},
        {notes + QStringLiteral("/./Private"), true},
        {notes + QStringLiteral("/Work/../Private/"), true},
        {link, true},
        {notes + QStringLiteral("/Priv"), false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed.toStdString());
        env.write(env.config(QStringLiteral("quorvane.paths")),
                  ("Private\t" + c.listed + "\t1\r\n").toUtf8());
        window->OpenNote(alpha, false);
        window->OpenNote(secret, true);
        window->ActionToTraybarExecute();
        EXPECT_EQ(tabFiles(), c.closesSecret ? QStringList{alpha} : (QStringList{alpha, secret}));
        window->RestoreFromTray();
        window->CloseAllTabs();
        window->ClearCurrentTab();
    }
}

TEST_F(TrayTest, ALaterStartWhileTheWindowGoesAwayLeavesItsNotesOpen)
{
    openThreeNotes();
    // The restore request of a later start waits in the queue as the
    // window vanishes.
    window->PostMainMessage(WM_USER_RestoreWindow);
    window->ActionToTraybarExecute();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(tabFiles(), (QStringList{alpha, secret, beta}));
    EXPECT_FALSE(window->FFolderNotesClosed);
}

TEST_F(TrayTest, GoingAwayNeverClosesANoteWhoseSaveFailed)
{
    env.write(env.notes(QStringLiteral("Work/Gamma.rvf")), traytest::rvf(QStringLiteral("Gamma")));
    const QString gamma = env.notes(QStringLiteral("Work/Gamma.rvf"));
    markFolder(QStringLiteral("Work"));
    AAA.CloseAllNotesOnMinimize = true;
    window->OpenNote(gamma, false);
    type(current(), QStringLiteral(" unsaved"));
    ASSERT_TRUE(QDir(env.notes(QStringLiteral("Work"))).removeRecursively());

    window->ActionToTraybarExecute();

    EXPECT_TRUE(hidden());
    EXPECT_EQ(tabFiles(), QStringList{gamma});
    ASSERT_TRUE(current());
    EXPECT_TRUE(current()->IsModified());
    EXPECT_EQ(current()->RichEdit->plainText(), QStringLiteral("Gamma unsaved"));
}

TEST_F(TrayTest, NoWayBackWorksWhileAnOrganizerDialogIsOpen)
{
    openThreeNotes();
    window->ActionToTraybarExecute();
    ASSERT_TRUE(hidden());

    OrganizerDialogOpen = true;
    window->TrayIcon1Click();
    window->mnuTrayRestoreClick();
    emit window->QVHotKey1->OnHotKey(window->QVHotKey1);
    window->WMRestoreWindow("token");
    window->PostMainMessage(WM_USER_RestoreWindow);
    runPosted();
    window->RestoreFromTray();
    EXPECT_TRUE(hidden());
    EXPECT_EQ(tabFiles(), QStringList{alpha});

    // The task bar's restore still shows the window, without the restore's
    // other steps.
    EXPECT_TRUE(window->WMSysCommand(SC_RESTORE));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(tabFiles(), QStringList{alpha});

    // Once the dialog is closed the hot key works again.
    window->hide();
    OrganizerDialogOpen = false;
    emit window->QVHotKey1->OnHotKey(window->QVHotKey1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(tabFiles(), (QStringList{alpha, secret}));
}

TEST_F(TrayTest, AWindowMinimizedFromMaximizedComesBackMaximized)
{
    struct Case
    {
        const char* way;
        bool trayOnMinimize;
        std::function<void(TfrmMain&)> restore;
    };
    const Case cases[] = {
        {"tray icon", true, [](TfrmMain& w) { w.TrayIcon1Click(); }},
        {"later start", true, [](TfrmMain& w) { w.WMRestoreWindow(QByteArray()); }},
        {"later start to the task bar", false, [](TfrmMain& w) { w.WMRestoreWindow(QByteArray()); }},
        {"hot key from the task bar", false, [](TfrmMain& w) { emit w.QVHotKey1->OnHotKey(w.QVHotKey1); }},
        {"restore command", false, [](TfrmMain& w) { EXPECT_TRUE(w.WMSysCommand(SC_RESTORE)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        AAA.TrayOnMinimize = c.trayOnMinimize;
        window->showMaximized();
        window->showMinimized();
        runPosted();
        ASSERT_EQ(hidden(), c.trayOnMinimize);
        c.restore(*window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isMaximized());
    }
    // A normal window stays normal; the restore command on a maximized one
    // makes it normal.
    window->showNormal();
    window->showMinimized();
    runPosted();
    window->WMRestoreWindow(QByteArray());
    EXPECT_FALSE(window->isMaximized());
    window->showMaximized();
    EXPECT_TRUE(window->WMSysCommand(SC_RESTORE));
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(TrayTest, TrayMenuOffersPasteOnlyWhenTheCurrentEditorCanPaste)
{
    window->OpenNote(alpha, false);
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    window->mnuTrayPopup();
    EXPECT_TRUE(window->mnuTrayPasteIntoNewNote->isEnabled());
    QApplication::clipboard()->clear();
    window->mnuTrayPopup();
    EXPECT_FALSE(window->mnuTrayPasteIntoNewNote->isEnabled());
}

TEST_F(TrayTest, DpiChangeSwitchesTheIconSizeOfTheNoteViews)
{
    for (const auto& [dpi, size] : {std::pair{96, 16}, std::pair{144, 24}, std::pair{192, 32}}) {
        SetScreenDpiOverride(dpi);
        window->WMDpiChanged();
        EXPECT_EQ(window->vtNotes->iconSize(), QSize(size, size)) << dpi;
        EXPECT_EQ(window->QVPageControl1->iconSize(), QSize(size, size)) << dpi;
        EXPECT_EQ(window->ListViewClip->iconSize(), QSize(size, size)) << dpi;
    }
    SetScreenDpiOverride(0);
}

} // namespace

TEST_F(TrayTest, TheTraysExitWhileAModalDialogIsOpenBringsTheDialogForwardAndClosesNothing)
{
    // The tray's menu can still be used while a dialog (the backup wizard,
    // say) is open over the hidden window.
    openThreeNotes();
    window->ActionToTraybarExecute();
    ASSERT_TRUE(hidden());
    QDialog dialog(window.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == &dialog; }, 10000));
    window->mnuTrayExit->trigger();
    EXPECT_FALSE(AAA.Closing);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 10000));

    // Once the dialog is done, the same item closes the program.
    dialog.hide();
    window->mnuTrayExit->trigger();
    EXPECT_TRUE(AAA.Closing);
}

TEST_F(TrayTest, TheHotKeyBringsBackAnOpenModalDialogInFrontOfTheWindow)
{
    // The window is out of sight (in the tray or behind another program)
    // while one of its modal dialogs is open.
    window->show();
    QDialog dialog(window.get());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 10000));
    emit window->QVHotKey1->OnHotKey(window->QVHotKey1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }, 10000));
    EXPECT_TRUE(window->isVisible());

    dialog.hide();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }, 10000));
    window->TrayIcon1Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 10000));
}
