// Start-up and shutdown of the main window in one process: the order of the
// steps, the deferred start, the fatal start-up errors, the first-start
// copy of the example notes, the window placement and the close by a
// termination signal.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

#include <csignal>
#include <thread>

#include "MyExceptionHandler.h"
#include "QVNextGrid.h"
#include "QVPageBook.h"
#include "SPSource.h"
#include "dlg_about.h"
#include "dlg_reminder.h"
#include "main2.h"
#include "main_navigationbar.h"
#include "main_signals.h"
#include "main_timer_windows.h"
#include "main_todo.h"
#include "myBaseShellLink.h"
#include "myicons.h"
#include "myshellLink.h"
#include "mysinglestart.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "myvt.h"
#include "qvAnsiIniFiles.h"
#include "qvrichtext.h"
#include "test_main_support.h"
#include "uAdr.h"
#include "uProfiler.h"

using maintest::MainWindowTest;
using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

class StartupTest : public MainWindowTest
{
protected:
    void TearDown() override
    {
        ExitOnException = false;
        MainWindowTest::TearDown();
    }

    // The positions of the steps in the trace; a missing step fails.
    static void expectInOrder(const QStringList& trace, const QStringList& steps)
    {
        qsizetype last = -1;
        for (const QString& step : steps) {
            const qsizetype at = trace.indexOf(step, last + 1);
            ASSERT_GE(at, 0) << "step " << step.toStdString() << " missing after position " << last << " in "
                             << trace.join(", ").toStdString();
            last = at;
        }
    }
};

TEST_F(StartupTest, FirstStartRunsTheStepsInOrderAndCompletesAfterTheFirstShow)
{
    auto form = createWindow();
    expectInOrder(form->StartupTrace(),
                  {"FormCreate", "CreateOrganizerLists", "InitGlobals", "LoadSettings", "LoadLanguageFile",
                   "FirstStart", "OpenNewTab", "ReadWindowSettings", "LoadToolbarLayout", "FillNoteTree",
                   "ApplyLanguage", "LoadTodayTemplate", "FormCreateDone"});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("QV-Quorvane  7.1"));
    // The first tab's note exists, is emptied with the tree, and has the
    // note background (set after the tree and again with the editor colours).
    EXPECT_EQ(noteLog, QStringList({"note created", "close", "background FFFFE1", "background FFFFE1"}));
    EXPECT_FALSE(FileExistsEx(iniFile())); // creation reads, never writes
    // The first start of a fresh account (no autostart folder yet) adds the
    // start-up shortcut, which starts the program minimized.
    ASSERT_TRUE(ShortcutExists("STARTUP"));
    TMyBaseShellLink startupLink;
    startupLink.LinkFile = ShortcutFileName("STARTUP");
    ASSERT_TRUE(startupLink.Read());
    EXPECT_EQ(startupLink.Arguments, "/minimize");

    // Before the first show the idle handler posts nothing.
    bool done = false;
    form->ApplicationIdle(done);
    EXPECT_TRUE(done);
    EXPECT_FALSE(TfrmMainTestAccess(form.get()).startupPosted());

    form->show();
    EXPECT_TRUE(TfrmMainTestAccess(form.get()).formShown());
    expectInOrder(form->StartupTrace(),
                  {"FormCreateDone", "FormShow", "LoadTodoList", "LoadAdrList", "LoadAlarmList", "LoadPlanner"});
    EXPECT_FALSE(AAA.StartupComplete);
    EXPECT_FALSE(form->TimerClock->isActive());

    // The deferred start is posted once, at the first idle moment after the
    // show, and completes the start.
    form->ApplicationIdle(done);
    form->ApplicationIdle(done);
    EXPECT_EQ(form->StartupTrace().count("WMDeferredStartup"), 0);
    QCoreApplication::sendPostedEvents(form.get());
    EXPECT_EQ(form->StartupTrace().count("WMDeferredStartup"), 1);
    expectInOrder(form->StartupTrace(), {"WMDeferredStartup", "OpenTabGroup", "StartupComplete"});
    EXPECT_TRUE(AAA.StartupComplete);
    EXPECT_TRUE(form->TimerClock->isActive());
    EXPECT_EQ(form->TimerClock->interval(), 10000);
    EXPECT_TRUE(FileExistsEx(notesDir() + "/Hello.rvf"));
}

TEST_F(StartupTest, TheStartRemovesInterruptedSavesAndKeepsAnErrorLogInAFolderOfAnyName)
{
    // Data below a folder with a Cyrillic name, and a further note folder.
    const QString data = root.path() + QString::fromUtf8("/данные");
    qputenv("XDG_DATA_HOME", data.toUtf8());
    const QString config = data + "/tulvek/QV-Quorvane/config";
    const QString notes = data + "/tulvek/QV-Quorvane/notes";
    const QString other = root.path() + "/network notes";
    ASSERT_TRUE(writeBytes(config + "/quorvane.paths", "Net\t" + PathToPortable(other).toUtf8() + "\t0\r\n"));
    const QStringList leftOver = {config + "/.qvsave-a1b2c3", notes + "/.qvsave-d4e5f6",
                                  notes + "/folder/.qvsave-G7H8I9"};
    const QString leftInOther = other + "/deep/.qvsave-jklmno";
    const QStringList saved = {notes + "/folder/kept.rvf", other + "/deep/kept.rvf"};
    for (const QString& file : leftOver + saved + QStringList{leftInOther})
        ASSERT_TRUE(writeBytes(file, "data")) << file.toStdString();

    auto form = createWindow();
    expectInOrder(form->StartupTrace(), {"LoadLanguageFile", "RemoveInterruptedSaves", "FillNoteTree"});
    for (const QString& file : leftOver)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : saved)
        EXPECT_EQ(readBytes(file), "data") << file.toStdString();
    // The further note folder (a network drive, maybe out of reach) is not
    // walked at the start, only when the tree switches to it.
    EXPECT_TRUE(QFileInfo::exists(leftInOther));
    form->pbSelectNotePathClick(1);
    ASSERT_EQ(AAA.NotesDir, other);
    EXPECT_FALSE(QFileInfo::exists(leftInOther));
    EXPECT_EQ(readBytes(other + "/deep/kept.rvf"), "data");

    ASSERT_EQ(AAA.ConfigDir, config);
    EXPECT_EQ(CrashReportLogFile(), config + "/quorvane.err");
}

TEST_F(StartupTest, TheNoteTreeIsTimedInDebugModeOnly)
{
    // Outside debug mode no timer is made, so nothing is reported at the end.
    // The services outlive a test in this process: a fresh start gives this
    // test a profiler without the timers of earlier ones.
    EndServices();
    StartServices();
    auto form = createWindow();
    ASSERT_NE(Profiler, nullptr);
    EXPECT_EQ(Profiler->Count(), 0);

    DebugMode = true;
    form->FillNoteTree();
    DebugMode = false;
    ASSERT_EQ(Profiler->Count(), 1);
    EXPECT_EQ(Profiler->Timer(0)->Name(), "FillNoteTree");
    EXPECT_EQ(Profiler->Timer(0)->Hits, 1u);
}

TEST_F(StartupTest, CloseSavesEverythingInOrderAndTheWindowFreesItsNotes)
{
    // This process as the running instance.
    const QString socket = root.path() + "/instance-socket";
    ASSERT_TRUE(StartSingleInstanceAt(socket, {"quorvane"}, {}).ContinueStart);
    const auto endInstance = qScopeGuard([] { EndSingleInstance(); });
    auto form = createWindow();
    showAndStart(*form);
    ASSERT_TRUE(QFileInfo::exists(DataFolderClaimFileName(AAA.ConfigDir)));
    form->mnuExit->trigger();
    // A start during the close would wait in vain for a hand-over: it
    // becomes the next instance, and waits for the data folder instead,
    // which this one keeps until its end.
    EXPECT_FALSE(SingleInstanceIsListening());
    EXPECT_FALSE(QFileInfo::exists(socket));
    EXPECT_TRUE(QFileInfo::exists(DataFolderClaimFileName(AAA.ConfigDir)));

    expectInOrder(form->StartupTrace(), {"StartupComplete", "FormCloseQuery", "DailyCleanup", "SaveAll",
                                         "SaveTabGroup", "SaveSettings", "SaveToolbarLayout", "FormCloseQueryDone"});
    EXPECT_TRUE(AAA.Closing);
    EXPECT_TRUE(ExitOnException);
    EXPECT_FALSE(form->isVisible());
    for (const char* list : {"/quorvane.ini", "/todo.xml", "/contacts.xml", "/planner.xml", "/alarm.xml"})
        EXPECT_TRUE(FileExistsEx(configDir() + list)) << list;
    EXPECT_TRUE(readBytes(iniFile()).contains("version=7.1\r\n"));

    // A second close request runs nothing again.
    const qsizetype steps = form->StartupTrace().size();
    form->close();
    EXPECT_EQ(form->StartupTrace().size(), steps);

    form.reset();
    EXPECT_EQ(noteLog.last(), QStringLiteral("note freed"));
}

TEST_F(StartupTest, TheStartNoteGetsATabOfItsOwnWhicheverModuleTheWindowStartsWith)
{
    ASSERT_TRUE(QDir().mkpath(configDir()));
    ASSERT_TRUE(QDir().mkpath(notes()));
    for (const char* name : {"A.rvf", "B.rvf", "Start.rvf"})
        ASSERT_TRUE(writeBytes(notes(name), "{\\rtf1 x}"));
    // A modal dialog that opens during the start is noted and closed.
    QStringList dialogsShown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&dialogsShown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            dialogsShown.append(QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        }
    });
    closer.start(20);
    for (int module : {3, 2, 4, 1}) {
        SCOPED_TRACE(module);
        ASSERT_TRUE(
            writeBytes(iniFile(), "[General]\r\nStartWithModule=" + QByteArray::number(module) + "\r\n"));
        ASSERT_TRUE(writeBytes(configDir() + "/tabs.grp",
                               "Selected=" + notes("B.rvf").toUtf8() + "\r\nFile=" + notes("A.rvf").toUtf8() +
                                   "\r\nFile=" + notes("B.rvf").toUtf8() + "\r\n"));
        auto form = createWindow();
        TfrmMainTestAccess(form.get()).setStartNote(notes("Start.rvf"));
        showAndStart(*form);
        EXPECT_TRUE(dialogsShown.isEmpty()) << dialogsShown.join(' ').toStdString();
        QStringList files;
        for (int index = 0; index < form->QVPageControl1->count(); ++index)
            files.append(form->NoteOfTab(form->TabSheet(index))->FileName);
        EXPECT_EQ(files, (QStringList{notes("A.rvf"), notes("B.rvf"), notes("Start.rvf")}));
        EXPECT_EQ(form->CurrentNote()->FileName, notes("Start.rvf"));
        dialogsShown.clear();
        form.reset();
    }
    // A start file that is no note leaves the last session's tabs as they
    // were, without an empty one beside them.
    ASSERT_TRUE(writeBytes(notes("Start.pdf"), "%PDF-1.4"));
    auto form = createWindow();
    TfrmMainTestAccess(form.get()).setStartNote(notes("Start.pdf"));
    showAndStart(*form);
    ASSERT_EQ(form->QVPageControl1->count(), 2);
    EXPECT_EQ(form->CurrentNote()->FileName, notes("B.rvf"));
}

TEST_F(StartupTest, AnOpenCommandThatComesDuringTheStartOpensItsNoteBesideTheLastSessionsTabs)
{
    ASSERT_TRUE(QDir().mkpath(configDir()));
    ASSERT_TRUE(QDir().mkpath(notes()));
    for (const char* name : {"A.rvf", "B.rvf", "Sent.rvf"})
        ASSERT_TRUE(writeBytes(notes(name), "{\\rtf1 x}"));
    ASSERT_TRUE(writeBytes(configDir() + "/tabs.grp", "Selected=" + notes("A.rvf").toUtf8() +
                                                          "\r\nFile=" + notes("A.rvf").toUtf8() +
                                                          "\r\nFile=" + notes("B.rvf").toUtf8() + "\r\n"));
    auto form = createWindow();
    form->show();
    // Another program's open command, before the deferred start.
    form->WMCopyData(notes("Sent.rvf"));
    showAndStart(*form);

    QStringList files;
    for (int index = 0; index < form->QVPageControl1->count(); ++index)
        files.append(form->NoteOfTab(form->TabSheet(index))->FileName);
    EXPECT_EQ(files, (QStringList{notes("A.rvf"), notes("B.rvf"), notes("Sent.rvf")}));
    EXPECT_EQ(form->CurrentNote()->FileName, notes("Sent.rvf"));
}

TEST_F(StartupTest, ACloseBeforeTheFirstShowLeavesTheListFilesAndTheTabGroupAlone)
{
    // Files of an earlier session.
    ASSERT_TRUE(QDir().mkpath(configDir()));
    ASSERT_TRUE(writeBytes(configDir() + "/todo.xml", "<?xml version=\"1.0\"?><root><header><version>1</version>"
                                                      "</header><todo><subject>keep me</subject></todo></root>"));
    ASSERT_TRUE(writeBytes(configDir() + "/tabs.grp", "File=/somewhere/note.rvf\r\n"));
    const QByteArray todoBefore = readBytes(configDir() + "/todo.xml");

    auto form = createWindow();
    form->close();
    EXPECT_EQ(readBytes(configDir() + "/todo.xml"), todoBefore);
    EXPECT_FALSE(FileExistsEx(configDir() + "/contacts.xml"));
    EXPECT_EQ(readBytes(configDir() + "/tabs.grp"), QByteArray("File=/somewhere/note.rvf\r\n"));
    EXPECT_TRUE(FileExistsEx(iniFile()));
}

TEST_F(StartupTest, ADeferredStartThatComesAfterTheCloseDoesNothing)
{
    auto form = createWindow();
    form->show();
    bool done = false;
    form->ApplicationIdle(done); // posts the deferred start
    form->close();
    QCoreApplication::sendPostedEvents(form.get());
    EXPECT_FALSE(form->StartupTrace().contains("WMDeferredStartup"));
    EXPECT_FALSE(AAA.StartupComplete);
    EXPECT_FALSE(form->TimerClock->isActive());
}

TEST_F(StartupTest, FatalStartupErrorsEndWithTheirMessageAndCodeOne)
{
    struct Case
    {
        const char* name;
        QString missingFile;
        QString message;
    };
    const Case cases[] = {
        {"today.htm", programDir + "/templates/today.htm",
         "Could not load template \"today.htm\", please re-install QV-Quorvane"},
        {"english.lng", programDir + "/lang/english.lng", "Error: open language file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray saved = readBytes(c.missingFile);
        ASSERT_TRUE(QFile::remove(c.missingFile));
        dialogs.clear();
        std::unique_ptr<TfrmMain> form = std::make_unique<TfrmMain>();
        EXPECT_EQ(hardExitCode([&] { form->FormCreate(); }), ExitCodeFatal);
        ASSERT_FALSE(dialogs.messages().isEmpty());
        EXPECT_TRUE(dialogs.messages().last().text.startsWith(c.message)) << dialogs.messages().last().text.toStdString();
        EXPECT_FALSE(form->isVisible());
        form.reset();
        ASSERT_TRUE(writeBytes(c.missingFile, saved));
    }

    // A template of blanks is no template either.
    ASSERT_TRUE(writeBytes(programDir + "/templates/today.htm", " \r\n\t "));
    auto form = std::make_unique<TfrmMain>();
    EXPECT_EQ(hardExitCode([&] { form->FormCreate(); }), ExitCodeFatal);
}

TEST_F(StartupTest, AMissingChosenLanguageFallsBackToEnglishAfterAMessage)
{
    ASSERT_TRUE(QDir().mkpath(configDir()));
    ASSERT_TRUE(writeBytes(iniFile(), "[General]\r\nLanguage=klingon.lng\r\nversion=7.1\r\n"));
    auto form = createWindow();
    ASSERT_FALSE(dialogs.messages().isEmpty());
    EXPECT_TRUE(dialogs.messages().first().text.startsWith("Language-file not found: "));
    EXPECT_EQ(form->mnuExit->text(), GetText(2005));
    EXPECT_NE(GetText(2005), QStringLiteral("TextNotFound"));
}

TEST_F(StartupTest, ExampleNotesAreCopiedOnlyWhereTheUserHasNoNoteOfThatName)
{
    const QString examples = programDir + "/templates/examples";
    ASSERT_TRUE(writeBytes(examples + "/Modules.dgr", "example diagram"));
    const QString notes = root.path() + "/notes";
    ASSERT_TRUE(QDir().mkpath(notes));
    ASSERT_TRUE(writeBytes(notes + "/Hello.rvf", "the user's own note"));

    CopyExampleNotes(programDir, notes);
    EXPECT_EQ(readBytes(notes + "/Hello.rvf"), QByteArray("the user's own note"));
    EXPECT_EQ(readBytes(notes + "/Modules.dgr"), QByteArray("example diagram"));
    EXPECT_FALSE(FileExistsEx(notes + "/hello.rvf"));
    EXPECT_FALSE(FileExistsEx(notes + "/Spreadsheet.tbl")); // no such example here

    ASSERT_TRUE(QFile::remove(notes + "/Hello.rvf"));
    CopyExampleNotes(programDir, notes);
    EXPECT_EQ(readBytes(notes + "/Hello.rvf"), readBytes(examples + "/hello.rvf"));
}

TEST_F(StartupTest, TheWelcomeNoteIsARichTextNoteFile)
{
    const QByteArray note = readBytes(testsupport::resourceDir() + "/templates/examples/hello.rvf");
    EXPECT_TRUE(note.startsWith("QV-Quorvane RVF 1\r\n"));
    EXPECT_TRUE(note.trimmed().endsWith("</html>"));
    EXPECT_TRUE(note.contains("Welcome to QV-Quorvane"));
    RichTextDocument document;
    ASSERT_TRUE(qvrichtext::ReadRvf(note, &document).ok);
    EXPECT_TRUE(document.toPlainText().startsWith("Welcome to QV-Quorvane"));
}

TEST(DefaultWindowRect, SizeFollowsTheScreenWidthAndThePositionCentresTheCurrentSize)
{
    struct Case
    {
        QSize screen;
        QSize current;
        QRect expected;
    };
    const Case cases[] = {
        {{640, 480}, {630, 470}, {5, 5, 630, 470}},
        {{1024, 768}, {700, 570}, {162, 99, 700, 570}},
        // Centred on the size before placement, not on the new one.
        {{1024, 768}, {400, 300}, {312, 234, 700, 570}},
        // The height follows the width of the screen, not its height.
        {{640, 1200}, {100, 101}, {270, 549, 630, 470}},
        // A form larger than the screen lies above and left of it.
        {{640, 480}, {645, 483}, {-2, -1, 630, 470}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultWindowRect(c.screen, c.current), c.expected) << c.screen.width() << "x" << c.screen.height();
}

TEST_F(StartupTest, TheListFontsGiveTheNoteTreeAndTheOrganizerGridsTheirFontAndRowHeight)
{
    ASSERT_TRUE(writeBytes(iniFile(), "[Notelist]\r\nUseDefaultFont=0\r\nFontName=DejaVu Serif\r\nFontSize=15\r\n"
                                      "IncreaseRowSize=20\r\n[Lists]\r\nUseDefaultFont=0\r\nFontName=DejaVu Sans Mono\r\n"
                                      "FontSize=13\r\nIncreaseRowSize=20\r\n"));
    auto form = createWindow();
    showAndStart(*form);

    EXPECT_EQ(form->vtNotes->font().family(), "DejaVu Serif");
    EXPECT_EQ(form->vtNotes->header()->font().pointSize(), 15);
    EXPECT_GE(VtNodeHeight(form->vtNotes), ScaleToDpi(16 + 20));
    // The first show gives grids without a font of their own the UI font;
    // the list font applied at creation stays.
    for (TQVNextGrid* grid : {form->NextGridTodo1, form->NextGridPlanner1, form->NextGridAdr1}) {
        EXPECT_EQ(grid->font().family(), "DejaVu Sans Mono") << grid->objectName().toStdString();
        EXPECT_EQ(grid->font().pointSize(), 13);
        EXPECT_GE(grid->RowSize(), 19 + 20);
    }
}

TEST_F(StartupTest, SavingEverythingWritesTheColumnLayoutsOfTheOrganizerGrids)
{
    auto form = createWindow();
    form->NextGridTodo1->Column(0)->SetWidth(123);
    // Also before start-up is complete.
    form->SaveAll(false, false);
    TAnsiIniFile layouts(configDir() + "/quorvane2.ini");
    const QString todo = layouts.ReadString("TodoColumns", form->NextGridTodo1->Column(0)->Name(), QString());
    EXPECT_EQ(todo.split(',').value(2), "123");
    EXPECT_TRUE(layouts.ValueExists("PlannerColumns", form->NextGridPlanner1->Column(0)->Name()));
    EXPECT_TRUE(layouts.ValueExists("AdrColumns", form->NextGridAdr1->Column(0)->Name()));
}

TEST_F(StartupTest, TheNextStartReadsThePlacementAndTheViewSettingsBack)
{
    {
        auto form = createWindow();
        showAndStart(*form);
        form->resize(811, 703);  // above the window's minimum height with both toolbar rows
        form->move(37, 41);
        form->SetNotesPanelWidth(230);
        form->mnuShowNavigationBar->trigger(); // hides the bar
        form->mnuViewRuler->setChecked(false);
        form->mnuModuleCalendarClick();
        form->close();
    }
    FreeGlobals();
    AAA = AAA_STRUCT{};

    auto form = createWindow();
    EXPECT_EQ(form->size(), QSize(811, 703));
    EXPECT_EQ(form->pos(), QPoint(37, 41));
    EXPECT_EQ(AAA.LastModule, 2);
    EXPECT_FALSE(form->mnuShowNavigationBar->isChecked());
    EXPECT_FALSE(form->mnuViewRuler->isChecked());
    EXPECT_FALSE(TfrmMainTestAccess(form.get()).startMaximized());
    showAndStart(*form);
    EXPECT_EQ(form->NotesPanelWidth(), 230);
    EXPECT_FALSE(form->NxOutlookBar1->isVisible());
    // StartWithModule 1 (the default) starts with the notes module anyway.
    EXPECT_TRUE(form->IsNotesModule());
}

TEST_F(StartupTest, AMaximizedWindowKeepsTheBoundsReadAtStart)
{
    ASSERT_TRUE(QDir().mkpath(configDir()));
    ASSERT_TRUE(writeBytes(iniFile(), "[Window]\r\nstate=2\r\nleft=10\r\ntop=20\r\nwidth=640\r\nheight=480\r\n"));
    auto form = createWindow();
    EXPECT_TRUE(TfrmMainTestAccess(form.get()).startMaximized());
    form->show();
    EXPECT_TRUE(form->isMaximized());
    form->close();
    const QByteArray ini = readBytes(iniFile());
    EXPECT_TRUE(ini.contains("[Window]\r\nstate=2\r\nleft=10\r\ntop=20\r\nwidth=640\r\nheight=480\r\n"))
        << ini.constData();
}

TEST_F(StartupTest, ASizeLargerThanTheDesktopIsFittedToItAtTheFirstShow)
{
    const QRect desktop(0, 0, 1024, 768);
    SetScreenLayoutProvider([desktop] { return QList<QRect>{desktop}; });
    const auto restoreScreens = qScopeGuard([] { SetScreenLayoutProvider(nullptr); });
    struct Case
    {
        QByteArray window;
        QSize size; // empty: as large as the desktop lets it be
    };
    const Case cases[] = {
        // Written by hand: far off the desktop and far too large.
        {"left=-50000\r\ntop=90000\r\nwidth=100000\r\nheight=99999999\r\n", {}},
        // Saved on a taller screen.
        {"left=20\r\ntop=30\r\nwidth=900\r\nheight=1400\r\n", {}},
        // Only partly on the desktop, but no larger than it: its size kept.
        {"left=500\r\ntop=400\r\nwidth=811\r\nheight=703\r\n", {811, 703}},
        {"left=20\r\ntop=30\r\nwidth=811\r\nheight=703\r\n", {811, 703}},
    };
    ASSERT_TRUE(QDir().mkpath(configDir()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window.constData());
        ASSERT_TRUE(writeBytes(iniFile(), "[Window]\r\nstate=1\r\n" + c.window));
        auto form = createWindow();
        showAndStart(*form);
        // The whole window, its frame too, lies on the desktop.
        EXPECT_TRUE(desktop.contains(form->frameGeometry()));
        if (c.size.isValid())
            EXPECT_EQ(form->size(), c.size);
        else
            EXPECT_TRUE(form->frameGeometry().width() == desktop.width() ||
                        form->frameGeometry().height() == desktop.height());
        form->close();
        form.reset();
        FreeGlobals();
        AAA = AAA_STRUCT{};
    }
}

TEST_F(StartupTest, AnyStoredPanelWidthLeavesBothSidesOfTheWindowInView)
{
    ASSERT_TRUE(QDir().mkpath(configDir()));
    for (const char* width : {"2147483647", "-2147483648", "100000"}) {
        SCOPED_TRACE(width);
        ASSERT_TRUE(writeBytes(iniFile(), QByteArray("[Window]\r\nsplitter1=") + width + "\r\n"));
        auto form = createWindow();
        showAndStart(*form);
        // Each side starts inside the window, with some width.
        const auto inView = [&form](QWidget* part) {
            const QPoint at = part->mapTo(form.get(), QPoint(0, 0));
            return at.x() >= 0 && at.x() < form->width() && part->width() > 0;
        };
        EXPECT_TRUE(inView(form->PanelNotes));
        EXPECT_TRUE(inView(form->QVPageBookRight));
        form->close();
        form.reset();
        FreeGlobals();
        AAA = AAA_STRUCT{};
    }
}

TEST_F(StartupTest, StartModuleIsChosenAgainOnEveryShow)
{
    struct Case
    {
        int startWithModule;
        int lastModule;
        int expected;
    };
    const Case cases[] = {{1, 3, 0}, {2, 0, 1}, {3, 0, 2}, {4, 1, 3}, {0, 1, 1},
                          {0, 2, 2}, {0, 3, 3}, {0, 0, 0}, {0, 7, 0}, {9, 2, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(StartModuleIndex(c.startWithModule, c.lastModule), c.expected)
            << c.startWithModule << "/" << c.lastModule;

    ASSERT_TRUE(QDir().mkpath(configDir()));
    ASSERT_TRUE(writeBytes(iniFile(), "[General]\r\nStartWithModule=3\r\n[Planner]\r\nSelectedTab=4\r\n"));
    auto form = createWindow();
    showAndStart(*form);
    EXPECT_TRUE(form->IsCalendarModule());
    EXPECT_EQ(form->PageControlPlanner->currentWidget(), form->tsPlannerTable);
    form->mnuModuleNotesClick();
    form->PageControlPlanner->setCurrentWidget(form->tsPlannerMonth);
    form->hide();
    form->show(); // a later show, as after the tray
    EXPECT_TRUE(form->IsCalendarModule());
    // The calendar page the window left.
    EXPECT_EQ(form->PageControlPlanner->currentWidget(), form->tsPlannerMonth);
    form.reset();

    // Started with the module shown last: a later show comes back to the
    // module left, not to the one of the last session's end.
    ASSERT_TRUE(writeBytes(iniFile(), "[General]\r\nStartWithModule=0\r\nLastModule=2\r\n"));
    form = createWindow();
    showAndStart(*form);
    EXPECT_TRUE(form->IsCalendarModule());
    for (QAction* module : {form->mnuModuleContacts, form->mnuModuleNotes, form->mnuModuleTodo}) {
        SCOPED_TRACE(module->objectName().toStdString());
        module->trigger();
        QWidget* const left = form->QVPageBookRight->currentWidget();
        form->hide();
        form->show();
        EXPECT_EQ(form->QVPageBookRight->currentWidget(), left);
    }
}

// The program's icon is the icon of every window it opens, not only of the
// main window: a dialog, the reminder window and the About box show it too.
TEST_F(StartupTest, EveryWindowOfTheProgramShowsTheProgramsIcon)
{
    ASSERT_TRUE(QDir().mkpath(programDir + "/icons"));
    ASSERT_TRUE(
        QFile::copy(testsupport::resourceDir() + "/icons/quorvane.svg", programDir + "/icons/quorvane.svg"));
    auto form = createWindow();
    showAndStart(*form);

    const QImage programIcon = form->windowIcon().pixmap(48).toImage();
    EXPECT_FALSE(programIcon.isNull());
    // A window of its own, as the reminder window is, and the About box's
    // picture.
    QDialog ownWindow;
    EXPECT_EQ(ownWindow.windowIcon().pixmap(48).toImage(), programIcon);
    TdlgAbout about(form.get());
    EXPECT_EQ(about.ProgramIcon->pixmap().toImage(), programIcon);
    QApplication::setWindowIcon(QIcon());
}

// Every command on a toolbar of the main window shows a picture from the
// program's icons: none is left as a bare caption or an empty square.
TEST_F(StartupTest, EveryToolbarCommandOfTheMainWindowHasAPicture)
{
    const QString from = testsupport::resourceDir() + "/icons";
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString to = programDir + "/icons" + file.mid(from.size());
        ASSERT_TRUE(QDir().mkpath(QFileInfo(to).path()));
        ASSERT_TRUE(QFile::copy(file, to));
    }
    InitIconTheme();
    QIcon::setThemeName(QLatin1String(FallbackIconTheme));
    auto form = createWindow();
    showAndStart(*form);

    int commands = 0;
    for (QToolBar* toolbar : form->findChildren<QToolBar*>()) {
        for (QAction* action : toolbar->actions()) {
            if (action->isSeparator() || qobject_cast<QWidgetAction*>(action) ||
                action->objectName().isEmpty())
                continue;
            ++commands;
            EXPECT_FALSE(action->icon().isNull())
                << toolbar->objectName().toStdString() << ": " << action->objectName().toStdString();
        }
    }
    EXPECT_GT(commands, 40);
}

TEST_F(StartupTest, TheFirstShowGivesTheCommandsIconsAndKeepsTheListsFontOfTheSettings)
{
    // The program folder's icon table, the icons from the fallback theme.
    ASSERT_TRUE(QDir().mkpath(programDir + "/icons/todo"));
    ASSERT_TRUE(QFile::copy(testsupport::resourceDir() + "/icons/commands.txt", programDir + "/icons/commands.txt"));
    for (const char* name : {"urgent", "high", "normal", "low", "note"})
        ASSERT_TRUE(QFile::copy(testsupport::resourceDir() + "/icons/todo/" + name + ".svg",
                                programDir + "/icons/todo/" + name + ".svg"));
    InitIconTheme();
    QIcon::setThemeName(QLatin1String(FallbackIconTheme));
    ASSERT_TRUE(QDir().mkpath(configDir()));
    ASSERT_TRUE(writeBytes(iniFile(), "[Lists]\r\nUseDefaultFont=0\r\nFontName=DejaVu Serif\r\nFontSize=13\r\n"
                                      "IncreaseRowSize=4\r\n"));
    auto form = createWindow();
    showAndStart(*form);

    // The grids' switch to the default font at the first show leaves the
    // lists font in place.
    for (TQVNextGrid* grid : {form->NextGridTodo1, form->NextGridPlanner1, form->NextGridAdr1}) {
        SCOPED_TRACE(grid->objectName().toStdString());
        EXPECT_EQ(grid->font().family(), "DejaVu Serif");
        EXPECT_EQ(grid->font().pointSize(), 13);
    }
    const int rowSize = form->NextGridTodo1->RowSize();
    form->WMDpiChanged();
    EXPECT_EQ(form->NextGridTodo1->RowSize(), rowSize) << "a DPI refresh adds the row increase again";

    // Toolbar buttons show icons; the caption stays their accessible name.
    QAction* bold = form->TBStyle->findChild<QAction*>("pbBold");
    ASSERT_TRUE(bold);
    EXPECT_FALSE(bold->icon().isNull());
    auto* button = qobject_cast<QToolButton*>(form->TBStyle->widgetForAction(bold));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(button->text().isEmpty());

    // The priority column shows an image in its header in place of a caption
    // that does not fit.
    TNxColumn* priority = form->NextGridTodo1->ColumnByName(QLatin1String(todocol::Priority));
    EXPECT_TRUE(priority->HasOption(coHeaderImageOnly));
    EXPECT_FALSE(priority->Images()->Icon(priority->HeaderImageIndex()).isNull());
}

TEST_F(StartupTest, AHiddenContactsGridIsFilledAtItsFirstShowWithTheListAsItIsThen)
{
    ASSERT_TRUE(QDir().mkpath(configDir()));
    ASSERT_TRUE(writeBytes(configDir() + "/contacts.xml",
                           "<?xml version=\"1.0\"?><root><header><version>1</version></header><contacts>"
                           "<contact><Name>Zeta</Name></contact><contact><Name>Alpha</Name></contact>"
                           "</contacts></root>"));
    auto names = [](TfrmMain& form) {
        QStringList result;
        const int column = form.NextGridAdr1->ColumnIndex(QStringLiteral("colAdrName"));
        for (int row = 0; row < form.NextGridAdr1->RowCount(); ++row)
            result << form.NextGridAdr1->CellText(column, row).trimmed();
        return result;
    };

    // Started in the notes module: the grid waits; a contact added to the
    // list meanwhile is there when the module is first shown.
    {
        auto form = createWindow();
        showAndStart(*form);
        ASSERT_TRUE(form->IsNotesModule());
        EXPECT_EQ(form->FAdrList->Items().Count(), 2);
        EXPECT_EQ(form->NextGridAdr1->RowCount(), 0);
        form->FAdrList->Add()->Name = QStringLiteral("Mid");
        form->mnuModuleContactsClick();
        EXPECT_EQ(names(*form), (QStringList{"Alpha", "Mid", "Zeta"}));
        EXPECT_EQ(form->NextGridAdr1->GetValidSelectedRow(), 0);
        // Later shows keep the rows as the module's own commands left them.
        form->mnuModuleNotesClick();
        form->mnuModuleContactsClick();
        EXPECT_EQ(form->NextGridAdr1->RowCount(), 3);
        form->FAdrList->Delete(form->FAdrList->Items()[2]);
    }

    // Started in the contacts module: filled at once.
    ASSERT_TRUE(writeBytes(iniFile(), "[General]\r\nStartWithModule=4\r\n"));
    auto form = createWindow();
    showAndStart(*form);
    ASSERT_TRUE(form->IsContactsModule());
    EXPECT_EQ(names(*form), (QStringList{"Alpha", "Zeta"}));
}

TEST_F(StartupTest, ALaterStartBringsTheWindowBackUnlessAnOrganizerDialogIsOpen)
{
    auto form = createWindow();
    showAndStart(*form);
    form->hide();
    OrganizerDialogOpen = true;
    form->WMRestoreWindow("token-1");
    EXPECT_FALSE(form->isVisible());
    OrganizerDialogOpen = false;
    form->WMRestoreWindow("token-2");
    EXPECT_TRUE(form->isVisible());
    form->showMinimized();
    form->WMRestoreWindow(QByteArray());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(StartupTest, TheTrayIconOfAStartBeforeTheDesktopHasATrayComesOnceTheTrayDoes)
{
    // A start at login, before the desktop's panel and its tray are up.
    bool trayAvailable = false;
    SetTrayAvailableCheck([&trayAvailable] { return trayAvailable; });
    const auto restoreCheck = qScopeGuard([] { SetTrayAvailableCheck({}); });
    auto form = createWindow();
    showAndStart(*form);
    ASSERT_TRUE(AAA.Tray);
    // The icon is asked for, so the tray takes it once there is one.
    EXPECT_TRUE(form->TrayIcon1->isVisible());
    // Meanwhile going to the tray minimizes to the task bar.
    form->ActionToTraybarExecute();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMinimized());
    form->RestoreFromTray();

    trayAvailable = true;
    form->ActionToTraybarExecute();
    EXPECT_FALSE(form->isVisible());
    form->RestoreFromTray();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->TrayIcon1->isVisible());
}

TEST_F(StartupTest, TheReminderWindowWorksOnTheMainWindowsLists)
{
    auto form = createWindow();
    CreateReminderWindow();
    ASSERT_NE(ReminderWindows, nullptr);
    EXPECT_EQ(ReminderWindows->Lists().Todos, form->FTodoList);
    EXPECT_EQ(ReminderWindows->Lists().Planner, form->FPlanner);
    EXPECT_EQ(ReminderWindows->Lists().PlannerSource, static_cast<TSPCustomSource*>(form->SPPlannerSource1));
    EXPECT_FALSE(ReminderWindows->dlgReminder->isVisible());
    form->mnuShowReminder->trigger();
    EXPECT_TRUE(ReminderWindows->dlgReminder->isVisible());
    // Before start-up is complete the clock does nothing.
    form->TimerClockTimer();
    EXPECT_FALSE(form->FInClockTimer);
    FreeReminderWindow();
    EXPECT_EQ(ReminderWindows, nullptr);
}

TEST_F(StartupTest, TheIdleHandlerTakesTableUndoSnapshots)
{
    auto form = createWindow();
    showAndStart(*form);
    auto* note = static_cast<maintest::FakeNote*>(form->CurrentNote());
    ASSERT_NE(note, nullptr);
    bool done = false;
    form->ApplicationIdle(done);
    EXPECT_EQ(note->gridUndoSnapshots, 0);
    note->table = true;
    form->ApplicationIdle(done);
    form->ApplicationIdle(done);
    EXPECT_EQ(note->gridUndoSnapshots, 2);
}

TEST_F(StartupTest, ASignalWithoutADialogClosesTheProgramTheOrdinaryWay)
{
    auto form = createWindow();
    showAndStart(*form);
    form->hide(); // as in the tray
    EXPECT_EQ(hardExitCode([&] { form->CloseBySignal(SIGTERM); }), -1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->StartupTrace().contains("FormCloseQueryDone"));
    EXPECT_TRUE(FileExistsEx(iniFile()));
    EXPECT_TRUE(FileExistsEx(configDir() + "/todo.xml"));
}

TEST_F(StartupTest, ASignalWhileAModalDialogIsOpenSavesAndEndsWithCodeZero)
{
    auto form = createWindow();
    showAndStart(*form);
    QDialog dialog(form.get());
    dialog.setModal(true);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);

    EXPECT_EQ(hardExitCode([&] { form->CloseBySignal(SIGTERM); }), 0);
    EXPECT_TRUE(form->StartupTrace().contains("FormCloseQueryDone"));
    EXPECT_TRUE(FileExistsEx(iniFile()));
    for (const char* list : {"/todo.xml", "/contacts.xml", "/planner.xml", "/alarm.xml"})
        EXPECT_TRUE(FileExistsEx(configDir() + list)) << list;
    // The notes are freed (their lock files go) before the process ends.
    EXPECT_EQ(noteLog.last(), QStringLiteral("note freed"));
    // Nobody is asked anything from here on.
    EXPECT_EQ(AskYesNo(QStringLiteral("Anyone there?")), IDNO);
    dialog.hide();
}

TEST_F(StartupTest, WhenTheDisplayGoesAwayEverythingIsSavedBeforeQtEndsTheProcess)
{
    auto form = createWindow();
    showAndStart(*form);
    WatchForDisplayLoss([&] { form->CloseOnDisplayLoss(); });
    const auto unwatch = qScopeGuard([] { WatchForDisplayLoss({}); });
    // The watch sits first in the chain of message handlers; it is called as
    // Qt calls it.
    const QtMessageHandler watch = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(watch);
    const QMessageLogContext context;
    const QString broke = QStringLiteral("The X11 connection broke (error 1). Did the X11 server die?");

    // Other warnings, and the same words from another thread, change nothing.
    EXPECT_EQ(
        hardExitCode([&] { watch(QtWarningMsg, context, QStringLiteral("QXcbConnection: XCB error")); }), -1);
    std::thread other([&] { watch(QtWarningMsg, context, broke); });
    other.join();
    EXPECT_EQ(hardExitCode([&] { watch(QtDebugMsg, context, broke); }), -1);
    EXPECT_FALSE(DisplayConnectionLost());
    EXPECT_FALSE(form->StartupTrace().contains("CloseOnDisplayLoss"));

    EXPECT_EQ(hardExitCode([&] { watch(QtWarningMsg, context, broke); }), 1);
    EXPECT_TRUE(DisplayConnectionLost());
    EXPECT_TRUE(form->StartupTrace().contains("FormCloseQueryDone"));
    EXPECT_TRUE(FileExistsEx(iniFile()));
    for (const char* list : {"/todo.xml", "/contacts.xml", "/planner.xml", "/alarm.xml"})
        EXPECT_TRUE(FileExistsEx(configDir() + list)) << list;
    EXPECT_EQ(noteLog.last(), QStringLiteral("note freed"));
    // Nothing may wait for an answer on a display that is gone.
    EXPECT_EQ(AskYesNo(QStringLiteral("Anyone there?")), IDNO);
    EXPECT_TRUE(IsDisplayLossMessage(
        QStringLiteral("The Wayland connection broke. Did the Wayland compositor die?")));
}

} // namespace
