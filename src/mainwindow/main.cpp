// The main window's start-up and shutdown: creation (FormCreate), the first
// and later shows (FormShow), the idle handler with the deferred start, the
// close handling (FormCloseQuery), the destruction (FormDestroy) and the
// close by a termination signal.
#include "main.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QComboBox>
#include <QCalendarWidget>

#include <cstdio>
#include <exception>
#include <utility>

#include "MyExceptionHandler.h"
#include "QVHotKey.h"
#include "QVNextGrid.h"
#include "QVPageBook.h"
#include "SPDay.h"
#include "SPMonth.h"
#include "SPYear.h"
#include "dlg_ListFont.h"
#include "dlg_backup_engine.h"
#include "dlg_tbcustomize.h"
#include "main2.h"
#include "main_navigationbar.h"
#include "main_signals.h"
#include "myHTMLHelp.h"
#include "myNextGrid.h"
#include "myglobal.h"
#include "myshellLink.h"
#include "mysinglestart.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytool_start.h"
#include "mytool_system.h"
#include "mytranstext.h"
#include "myvt.h"
#include "noteobject.h"
#include "qvProgress.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uPlanner.h"
#include "uTodo.h"

TfrmMain* frmMain = nullptr;
bool StartedMinimized = false;
bool OrganizerDialogOpen = false;

namespace {

const QLatin1String programCaption("QV-Quorvane  7.1");

QString inConfigDir(const QString& fileName)
{
    return IncludeTrailingBackslash(AAA.ConfigDir) + fileName;
}

// The value of a switch "/name=..." (name in lower case, with "=").
// A value in double quotes ends at the next double quote; without it, or
// when it is empty, the switch counts as not given.
bool switchValue(const QString& argument, QLatin1String name, QString& value)
{
    if (!argument.startsWith(name, Qt::CaseInsensitive))
        return false;
    QString rest = argument.mid(name.size());
    if (rest.startsWith(QLatin1Char('"'))) {
        const qsizetype closing = rest.indexOf(QLatin1Char('"'), 1);
        if (closing < 0)
            return false;
        rest = rest.mid(1, closing - 1);
    }
    if (rest.isEmpty())
        return false;
    value = rest;
    return true;
}

QString absolutePath(const QString& path)
{
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

// Removes what saves interrupted in an earlier session left in the folders
// the saves write into: the configuration folder, the notes folder set up
// here and the one in use. The further note folders of the list (network
// drives among them, which may be slow or out of reach) are left alone
// until the note tree switches to one of them. Only
// the instance that keeps running gets here (a later start hands over
// before the main window exists or, on the same data, right after the data
// folders are known), so no save of a running instance is cut.
void removeInterruptedSaves()
{
    const QStringList folders{AAA.ConfigDir, AAA.NotesRootDir, AAA.NotesDir};
    QStringList done;
    for (const QString& folder : folders) {
        if (folder.trimmed().isEmpty())
            continue;
        const QString cleaned = QDir::cleanPath(folder);
        if (done.contains(cleaned))
            continue;
        done.append(cleaned);
        RemoveInterruptedSaves(cleaned);
    }
}

} // namespace

TCommandLine ParseCommandLine(const QStringList& arguments)
{
    TCommandLine result;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        QString value;
        if (argument.compare(QLatin1String("/minimize"), Qt::CaseInsensitive) == 0)
            result.Minimize = true;
        else if (argument.compare(QLatin1String("/uninstall"), Qt::CaseInsensitive) == 0
                 || argument.compare(QLatin1String("-uninstall"), Qt::CaseInsensitive) == 0)
            result.Uninstall = true;
        else if (switchValue(argument, QLatin1String("/notedir="), value)) {
            if (result.NoteDir.isEmpty())
                result.NoteDir = IncludeTrailingBackslash(absolutePath(value));
        } else if (switchValue(argument, QLatin1String("/note="), value)) {
            if (result.StartNote.isEmpty())
                result.StartNote = absolutePath(value);
        }
    }
    return result;
}

QString MainCaption()
{
    return Portable ? programCaption + QLatin1String(" Portable") : QString(programCaption);
}

void SetMainCaption()
{
    if (frmMain)
        frmMain->setWindowTitle(MainCaption());
}

QRect DefaultWindowRect(const QSize& screenSize, const QSize& currentSize)
{
    const bool smallScreen = screenSize.width() < ScaleToDpi(750);
    const int width = smallScreen ? ScaleToDpi(630) : ScaleToDpi(700);
    // The height follows the screen's width as well.
    const int height = smallScreen ? ScaleToDpi(470) : ScaleToDpi(570);
    const int top = (screenSize.height() - currentSize.height()) / 2;
    const int left = (screenSize.width() - currentSize.width()) / 2;
    return QRect(left, top, width, height);
}

void CopyExampleNotes(const QString& programDir, const QString& notesDir)
{
    const QString examples = IncludeTrailingBackslash(programDir) + QStringLiteral("templates/examples/");
    // Source name in the examples folder, name in the notes folder. A note
    // the user already has under that name is never replaced.
    const QList<QPair<QString, QString>> notes = {
        {QStringLiteral("hello.rvf"), QStringLiteral("Hello.rvf")},
        {QStringLiteral("Spreadsheet.tbl"), QStringLiteral("Spreadsheet.tbl")},
        {QStringLiteral("Modules.dgr"), QStringLiteral("Modules.dgr")},
    };
    for (const auto& [source, target] : notes) {
        const QString targetPath = IncludeTrailingBackslash(notesDir) + target;
        if (FileExistsEx(targetPath) || !FileExistsEx(examples + source))
            continue;
        CopyFileLocked(examples + source, targetPath);
    }
}

int StartModuleIndex(int startWithModule, int lastModule)
{
    switch (startWithModule) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
        return 3;
    default:
        break;
    }
    switch (lastModule) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setAccessibleName(QStringLiteral("QV-Quorvane"));
    frmMain = this;
    // The designed size; the placement read at creation replaces it.
    resize(ScaleToDpi(700), ScaleToDpi(570));
    createComponents();
}

TfrmMain::~TfrmMain()
{
    if (FFormCreated)
        FormDestroy();
    else
        freeOrganizerLists();
    // The planner list is gone; its source goes after it.
    delete SPPlannerSource1;
    SPPlannerSource1 = nullptr;
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::trace(const QString& step)
{
    FStartupTrace.append(step);
}

// ---------------------------------------------------------------------------
// FormCreate
// ---------------------------------------------------------------------------

void TfrmMain::FormCreate()
{
    trace(QStringLiteral("FormCreate"));
    FFormCreated = true;

    // 1. The user-interface font for new controls; form preparation.
    QFont uiFont = QApplication::font();
    uiFont.setFamily(GetUIFontName());
    QApplication::setFont(uiFont);
    PrepareForm(this);
    SetMainFormWidget(this);

    // 2. The private fields and the controls that start in a given state.
    FImageListsSaved = false;
    FUpdatingControls = false;
    FStartMaximized = false;
    FFormShown = false;
    FPopupTab = -1;
    FClipFolder.clear();
    FFolderNotesClosed = false;
    FStartNote.clear();
    FStartNoteDir.clear();
    FStartMinimized = false;
    FStartupPosted = false;
    FInActivate = false;
    FPlannerView = nullptr;
    FLastCleanup = qvdt::Now();
    FTodoQuickEdit = false;
    FCurrentTodo = nullptr;
    FInClockTimer = false;
    FLastSmartAlert = 0;
    FLastTodayPage = 0;
    FCreatingTab = false;
    FTableInserted = false;
    FPlannerDateSync = true;
    FRootNode = nullptr;
    PlusMemoTodo->setReadOnly(true);
    mnuDebug1->menuAction()->setVisible(false);
    mnuDEBUGACT->setVisible(false);

    // 3. The random generator.
    RandSeed = QRandomGenerator::global()->generate();

    // 4. The organizer lists: alarms, to-dos, contacts, calendar.
    trace(QStringLiteral("CreateOrganizerLists"));
    freeOrganizerLists();
    FAlarmList = new TAlarmList();
    FTodoList = new TTodoList();
    FAdrList = new TAdrList();
    FPlanner = new TPlanner();
    FPlanner->Source = SPPlannerSource1;

    // 5. The help file beside the program.
    SetApplicationHelpFile(QCoreApplication::applicationFilePath() + QStringLiteral(".chm"));

    // 6. Data folders, settings defaults, expert settings.
    trace(QStringLiteral("InitGlobals"));
    RegisterListFontFactory();
    InitGlobals();

    // A running instance on the same data that the socket check could not
    // see (another runtime folder) gets the hand-over now.
    const QStringList arguments = QCoreApplication::arguments();
    const SingleStartOutcome claim = ClaimDataFolder(AAA.ConfigDir, arguments, StartActivationToken());
    if (!claim.ContinueStart) {
        ReleaseSingleInstance();
        HardExit(claim.ExitCode);
    }

    // 7. The uninstall switch ends the process after its dialog.
    const TCommandLine commandLine = ParseCommandLine(arguments);
    if (arguments.size() > 1 && commandLine.Uninstall) {
        trace(QStringLiteral("ShowUninstallDialog"));
        try {
            ShowUninstallDialog();
        } catch (const HardExitRequest&) {
            throw;
        } catch (...) {
        }
        HardExit(0);
    }

    // 8. The crash reporter writes into the configuration folder, whatever
    // characters its path holds (file names are UTF-8 here).
    SetupCrashReport(QStringLiteral("QV-Quorvane"), inConfigDir(QStringLiteral("quorvane.err")));

    // 9. The main settings.
    trace(QStringLiteral("LoadSettings"));
    LoadSettings();

    // 10. The language (the loader has shown its message when it fails).
    trace(QStringLiteral("LoadLanguageFile"));
    if (!LoadLanguageFile(AAA.Language))
        HardExit(ExitCodeFatal);

    // 11. The command line.
    applyCommandLine(commandLine);

    // Temporary files of saves that a crash or a power cut interrupted;
    // none while another process works on the same data.
    if (!DataFolderInUseElsewhere()) {
        trace(QStringLiteral("RemoveInterruptedSaves"));
        removeInterruptedSaves();
    }

    // 12. The global hot key.
    QVHotKey1->SetKey(AAA.HotKey);
    QVHotKey1->Loaded();

    // 13. The idle handler: each time the event loop is about to wait.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            bool done = true;
            ApplicationIdle(done);
        });
    }

    // 14. The thousands separator follows the locale's decimal separator;
    // Qt's number formatting takes both from the locale itself.
    // 15. The month and year views take AutoSizeMonthYearCalendar when the
    // calendar view creates them.

    // 16. The spell checker of this installation.
    SetupSpellChecker();

    // 17.
    AAA.Closing = false;

    // 18. First start: the autostart entry and the example notes.
    if (AAA.FirstStart) {
        trace(QStringLiteral("FirstStart"));
        if (!Portable && !ShortcutExists(QStringLiteral("STARTUP")))
            CreateShortcut(QStringLiteral("STARTUP"), QStringLiteral("/minimize"));
        CopyExampleNotes(AAA.ProgramDir, AAA.NotesDir);
    }

    // 19. The look of the note tree and the organizer grids.
    VtSetUnfocusedSelectionColor(vtNotes, QString());
    if (AAA.NotelistFont)
        VtApplyFont(this, vtNotes, AAA.NotelistFont->FontName, AAA.NotelistFont->FontSize,
                    16 + AAA.NotelistFont->IncreaseRowSize);
    if (AAA.ListsFont) {
        for (TQVNextGrid* grid : {NextGridTodo1, NextGridPlanner1, NextGridAdr1})
            NxGridApplyFont(grid, AAA.ListsFont->FontName, AAA.ListsFont->FontSize,
                            grid->RowSize() + AAA.ListsFont->IncreaseRowSize);
    }

    // 20. The first, empty tab.
    trace(QStringLiteral("OpenNewTab"));
    TNoteObject* firstNote = OpenNewTab();

    // 21. Window placement and view settings.
    trace(QStringLiteral("ReadWindowSettings"));
    ReadWindowSettings(inConfigDir(QStringLiteral("quorvane.ini")));

    // 22. Toolbar layout.
    trace(QStringLiteral("LoadToolbarLayout"));
    LoadToolbarLayout(inConfigDir(QStringLiteral("toolbar.ini")), TBDock1);

    // 23. The tree starts empty (FillNoteTree builds it below); the current
    // tab is empty as well.
    ClearCurrentTab();

    // 24. "/notedir=" changes the notes folder for this run.
    if (!FStartNoteDir.isEmpty() && DirectoryExistsEx(FStartNoteDir)) {
        const QString folder = ExcludeTrailingBackslashes(FStartNoteDir);
        AAA.NotesDir = folder.isEmpty() ? QStringLiteral("/") : folder;
    }

    // 25. The note tree and the colours.
    trace(QStringLiteral("FillNoteTree"));
    FillNoteTree();
    QPalette treePalette = vtNotes->palette();
    qvcolor::SetBaseKeepingTextLegible(treePalette, qvcolor::ToQColor(AAA.NotelistBackgroundColor));
    vtNotes->setPalette(treePalette);
    if (firstNote)
        firstNote->SetEditorBackgroundColor(AAA.NoteBackgroundColor);

    // 26. Captions.
    trace(QStringLiteral("ApplyLanguage"));
    ApplyLanguage();
    UpdateUserTextMenu();
    UpdateStyleMenus();

    // 27. Check marks of the shortcut items.
    mnuIconAutostart->setChecked(ShortcutExists(QStringLiteral("STARTUP")));
    mnuIconDesktop->setChecked(ShortcutExists(QStringLiteral("DESKTOP")));
    mnuIconStartMenu->setChecked(ShortcutExists(QStringLiteral("START MENU")));

    // 28.
    mnuBlindUser->menuAction()->setVisible(BlindUser);
    cmbGlobalSearch->setEditText(QString());

    // 29. Tab groups and clips.
    FillGroupList();
    FillClipList(AAA.ClipsDir);

    // 30.
    SetMainCaption();
    const QString iconFile = IncludeTrailingBackslash(AAA.ProgramDir) + QStringLiteral("icons/quorvane.svg");
    if (FileExistsEx(iconFile)) {
        const QIcon icon(iconFile);
        setWindowIcon(icon);
        // Also the icon of every other window: dialogs, the reminder window.
        QApplication::setWindowIcon(icon);
        TrayIcon1->setIcon(icon);
    }

    // 31. The error-log menu only when there is an error log.
    mnuErrorLog->menuAction()->setVisible(FileExistsEx(inConfigDir(QStringLiteral("quorvane.err"))));

    // 32. The start pages.
    QVPageControlLeft->setCurrentWidget(TabSheetNotes);
    QVPageBookLeft->setCurrentWidget(tsLeftNotes);
    QVPageBookRight->setCurrentWidget(tsRightNotes);

    // 33. The today page's template; without it the program cannot run.
    trace(QStringLiteral("LoadTodayTemplate"));
    loadTodayTemplate();

    // 34. First day of the week.
    applyWeekStart();

    // 35. The planner panels take their colours from the style in use.
    // 36. The input line shows its hint in grey; the diagram colour
    // selectors start hidden (they are created so by the diagram commands).
    QPalette inputPalette = dfTodoInputLine->palette();
    inputPalette.setColor(QPalette::Text, qvcolor::ToQColor(clGrayText));
    dfTodoInputLine->setPalette(inputPalette);

    // 37.
    OrganizerDialogOpen = false;
    ApplyEditorColors();
    trace(QStringLiteral("FormCreateDone"));
}

void TfrmMain::applyCommandLine(const TCommandLine& commandLine)
{
    FStartMinimized = commandLine.Minimize;
    FStartNote = commandLine.StartNote;
    FStartNoteDir = commandLine.NoteDir;
}

void TfrmMain::loadTodayTemplate()
{
    const QString fileName = IncludeTrailingBackslash(AAA.ProgramDir) + QStringLiteral("templates/today.htm");
    QString text;
    if (!LoadHtmlTextFile(fileName, text) || text.trimmed().isEmpty()) {
        ShowInfoMessageSysModal(
            QStringLiteral("Could not load template \"today.htm\", please re-install QV-Quorvane"));
        HardExit(ExitCodeFatal);
    }
    FTodayTemplate = text;
}

void TfrmMain::applyWeekStart()
{
    bool monday = false;
    if (CalendarWeekStartDay == 1)
        monday = true;
    else if (CalendarWeekStartDay == 7)
        monday = false;
    else
        monday = QLocale().firstDayOfWeek() == Qt::Monday;
    RzCalendarLeft->setFirstDayOfWeek(monday ? Qt::Monday : Qt::Sunday);
    // The four planner views take it as their week start.
    for (TSPBasePlanner* view : std::initializer_list<TSPBasePlanner*>{SPDayPlanner1, SPWeekPlanner1,
                                                                       SPMonthPlanner1, SPYearPlanner1})
        view->SetWeekStart(monday ? wsMonday : wsSunday);
}

// ---------------------------------------------------------------------------
// FormShow
// ---------------------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && FFormCreated)
        FormShow();
}

void TfrmMain::FormShow()
{
    trace(QStringLiteral("FormShow"));
    // A later show (back from the tray) comes back to the calendar page the
    // window left.
    if (FFormShown && PageControlPlanner->currentIndex() >= 0)
        AAA.PlannerSelectedTab = PageControlPlanner->currentIndex();
    if (!FFormShown && !FFirstShowRunning) {
        // The first show. The deferred start waits until this block is done
        // (FFormShown is set at its end), also while a dialog of a list's
        // recovery runs inside it.
        FFirstShowRunning = true;
        try {
            UpdateDpiImages();
            NxOutlookBar1->SetItemIndex(0);
            ShowOutlookBar(mnuShowNavigationBar->isChecked());
            ApplyPlannerTimeScale();
            if (FPendingNotesPanelWidth > 0)
                SetNotesPanelWidth(FPendingNotesPanelWidth);
            EnsureFormOnScreen(this);
            FitSearchOptionsToScreen();
            FitFormToScreen(this);
            if (FStartMaximized)
                setWindowState(windowState() | Qt::WindowMaximized);
            const QString columnsFile = inConfigDir(QStringLiteral("quorvane2.ini"));
            LoadTodoColumns(columnsFile);
            NxGridLoadColumns(NextGridPlanner1, columnsFile, QStringLiteral("Planner"));
            NxGridLoadColumns(NextGridAdr1, columnsFile, QStringLiteral("Adr"));
            // A saved width that is still the program's own makes room for
            // a longer header of the language in use.
            FitOrganizerColumnsToHeaders();
            loadOrganizerListsAtFirstShow();
        } catch (const HardExitRequest&) {
            throw;
        } catch (...) {
            HandleUnexpectedException(std::current_exception());
            HardExit(ExitCodeFatal);
        }
        FFirstShowRunning = false;
        FFormShown = true;
        // The panel has its first size now; its width rule applies.
        PanelNotesResize();
    }

    // Every show chooses the module again.
    static constexpr int modulePageCount = 4;
    QWidget* const pages[modulePageCount] = {tsRightNotes, tsRightTodo, tsRightCalendar, tsRightAdr};
    ShowModule(pages[StartModuleIndex(AAA.StartWithModule, AAA.LastModule)]);

    PageControlPlanner->setCurrentIndex(AAA.PlannerSelectedTab);
    PageControlPlannerChange();
    mnuTodoShowInputLineClick();
    mnuTodoShowNoteFieldClick();
}

void TfrmMain::loadOrganizerListsAtFirstShow()
{
    trace(QStringLiteral("LoadTodoList"));
    const bool todoRead = FTodoList->LoadFromFile();
    FTodoListRead = true;
    if (todoRead) {
        FillTodoGrid();
        FillTodoGroupLists();
    }
    trace(QStringLiteral("LoadAdrList"));
    const bool adrRead = FAdrList->LoadFromFile();
    FAdrListRead = true;
    // A hidden contacts grid is filled when it is first shown.
    if (adrRead) {
        if (IsContactsModule())
            FillAdrGrid();
        else
            FAdrGridPending = true;
    }
    trace(QStringLiteral("LoadAlarmList"));
    FAlarmList->LoadFromFile();
    FAlarmListRead = true;
    trace(QStringLiteral("LoadPlanner"));
    FPlanner->LoadFromFile();
    FPlannerRead = true;
    // The views asked for their periods when they were made, before the
    // calendar existed: birthdays, yearly entries and due to-dos of those
    // periods are made now that the lists are read.
    SPPlannerSource1->ReRequest();
    GotoPlannerDate(qvdt::Today(), true);
    FillPlannerList();
}

// ---------------------------------------------------------------------------
// Idle handler and deferred start
// ---------------------------------------------------------------------------

void TfrmMain::ApplicationIdle(bool& done)
{
    done = true;
    if (FInActivate)
        return;
    FInActivate = true;
    const auto leave = qScopeGuard([this] { FInActivate = false; });

    if (FFormShown && !FStartupPosted) {
        FStartupPosted = true;
        PostMainMessage(WM_USER_DeferredStartup);
    }

    // A contacts grid left unfilled at the start is filled at the first idle
    // moment after it, so the first switch to the contacts finds it ready.
    if (AAA.StartupComplete && !AAA.Closing && FAdrGridPending)
        FillAdrGrid();

    // Diagnostic switch for timing the start (README): with
    // QV_QUIT_WHEN_READY set, the first idle moment after the deferred start
    // prints "QV-Quorvane ready" and closes the program the ordinary way.
    if (AAA.StartupComplete && !AAA.Closing) {
        static bool readyReported = false;
        if (!readyReported && qEnvironmentVariableIsSet("QV_QUIT_WHEN_READY")) {
            readyReported = true;
            std::fputs("QV-Quorvane ready\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, this, &TfrmMain::mnuExitClick);
        }
    }

    // Always on top: another window of the program that becomes active is
    // put above the other programs' windows (once per activation).
    if (mnuAlwaysOnTop->isChecked()) {
        QWidget* active = QApplication::activeWindow();
        if (active && active != this && active != FTopMostWindow) {
            SetFormTopMost(active, true);
            FTopMostWindow = active;
        }
    }

    // Table undo steps are taken at idle time.
    TNoteObject* note = CurrentNote();
    if (note && note->IsTable())
        note->SaveGridUndoState();
}

void TfrmMain::WMDeferredStartup()
{
    // A close that came first ends the start here.
    if (AAA.Closing)
        return;
    trace(QStringLiteral("WMDeferredStartup"));

    // 1. The tray icon. Asked for also while the desktop has no tray yet (a
    // start at login may come before the panel): it appears once the tray
    // does.
    if (AAA.Tray)
        showTrayIcon();
    else
        TrayIcon1->hide();

    // 2. The tabs of the last session.
    bool opened = false;
    if (AAA.ReopenLastTabs) {
        trace(QStringLiteral("OpenTabGroup"));
        opened = OpenTabGroup(inConfigDir(QStringLiteral("tabs.grp")), false);
    }

    // 3. The note of "/note=": a regular file only (a named pipe or a device
    // under a note's name is never opened).
    if (!FStartNote.isEmpty() && FileExistsEx(FStartNote) && QFileInfo(FStartNote).isFile()) {
        trace(QStringLiteral("OpenStartNote"));
        // A tab of its own beside the last session's tabs, whichever module
        // the window starts with (the new-tab command of another module
        // makes a new entry there). Without room for it, a locked tab keeps
        // its note.
        bool place = true;
        TNoteObject* newNote = nullptr;
        if (opened && !FindTabByFile(FStartNote)) {
            if ((newNote = OpenNewTab())) {
                newNote->Close();
                QVPageControl1Change();
            } else {
                place = !IsTabLocked(qobject_cast<TNoteTabSheet*>(QVPageControl1->currentWidget()));
            }
        }
        if (place && LoadNoteIntoActiveTab(FStartNote)) {
            SelectNoteNodeByPath(FStartNote);
            opened = true;
        } else if (newNote) {
            // A file that is no note leaves no empty tab behind.
            CloseTab(newNote->Tab);
        }
    }

    // 4. Else the first note at the top of the tree.
    if (!opened) {
        if (TNoteNode* node = SelectFirstExistingNote())
            LoadNoteIntoActiveTab(NodeFileName(node));
    }

    // 5.
    FocusNoteEditor();

    // 6. A minimized start.
    if (FStartMinimized || StartedMinimized) {
        trace(QStringLiteral("StartMinimized"));
        if (!AAA.Tray && !AAA.MinimizeOnClose && !AAA.TrayOnMinimize)
            QTimer::singleShot(0, this, [this] { WMSysCommand(SC_MINIMIZE); });
        else
            ActionToTraybarExecute();
    }

    // 7. The clock.
    TimerClock->start();

    // 8. From here on the full save, the clock and the minimize handling
    // work on notes as well.
    AAA.StartupComplete = true;
    trace(QStringLiteral("StartupComplete"));

    // The open commands of other programs that came during the start.
    const QStringList pending = std::exchange(FPendingOpenCommands, {});
    for (const QString& file : pending)
        WMCopyData(file);
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------

void TfrmMain::mnuExitClick()
{
    FExitRequested = true;
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    // The title bar's close may go to the tray instead (MinimizeOnClose).
    if (event->spontaneous() && !FExitRequested && !FClosingBySignal && WMSysCommand(SC_CLOSE)) {
        event->ignore();
        return;
    }
    FormCloseQuery();
    event->accept();
    QMainWindow::closeEvent(event);
    QCoreApplication::quit();
}

void TfrmMain::FormCloseQuery()
{
    if (FCloseHandled)
        return;
    FCloseHandled = true;
    trace(QStringLiteral("FormCloseQuery"));

    // 1.
    AAA.Closing = true;
    // A start from now on becomes the next instance once this one is gone.
    StopAnsweringLaterStarts();

    bool progressShown = false;
    {
        // 10. Whatever happens in the steps below: the progress window goes
        // and the busy cursor ends.
        const auto finish = qScopeGuard([&progressShown] {
            if (progressShown)
                CloseProgressWindow();
            SetBusyCursor(0);
        });

        // 2.
        SetBusyCursor(1);
        // Without a display no window can show, and the event loop it runs
        // would end the process before anything is saved.
        if (RunsFromRemovableDrive() && !DisplayConnectionLost()) {
            ShowProgressWindow(this, GetText(2532), GetText(2533) + QStringLiteral("..."));
            progressShown = true;
        }

        // 3. Old finished to-dos and old calendar entries go.
        if (FTodoList && FTodoListRead)
            FTodoList->DeleteOldFinished(AAA.DeleteTodosAfterDays);
        if (FPlanner && FPlannerRead)
            FPlanner->DeleteOldItems(AAA.DeleteTasksAfterDays);

        // 4.
        trace(QStringLiteral("DailyCleanup"));
        DailyCleanup(true);

        // 5. Everything is saved; encrypted notes are closed.
        trace(QStringLiteral("SaveAll"));
        SaveAll(true, false);
        // A note whose save failed would go with the window.
        KeepUnsavedNotes();

        // 6. The tabs still open. A close before the deferred start has not
        // reopened the last tabs yet and keeps their list as it is.
        if (AAA.StartupComplete) {
            trace(QStringLiteral("SaveTabGroup"));
            SaveTabGroup(inConfigDir(QStringLiteral("tabs.grp")));
        }

        // 7.
        trace(QStringLiteral("SaveSettings"));
        SaveSettings();

        // 8.
        trace(QStringLiteral("SaveToolbarLayout"));
        SaveToolbarLayout(inConfigDir(QStringLiteral("toolbar.ini")), TBDock1);

        // 9.
        if (mnuAlwaysOnTop->isChecked())
            mnuAlwaysOnTopClick();
    }

    // 11.
    ClearCurrentTab();

    // 12. From here on an exception ends the process silently.
    ExitOnException = true;
    FCloseQueryDone = true;
    trace(QStringLiteral("FormCloseQueryDone"));
}

void TfrmMain::CloseBySignal(int signalNumber)
{
    if (FClosingBySignal)
        return;
    FClosingBySignal = true;
    trace(QStringLiteral("CloseBySignal %1").arg(signalNumber));
    // Nobody may be there to answer: from here on questions get their
    // cautious answer and messages go to the error output.
    InstallUnattendedDialogs();

    const bool nestedLoop = QThread::currentThread()->loopLevel() > 1 || QApplication::activeModalWidget()
                            || QApplication::activePopupWidget();
    if (!nestedLoop && FFormCreated) {
        // The ordinary close; the event loop then ends with exit code 0.
        mnuExitClick();
        return;
    }

    // A modal dialog or menu is open: its caller must not go on.
    CloseWithoutEventLoop(0);
}

void TfrmMain::CloseOnDisplayLoss()
{
    trace(QStringLiteral("CloseOnDisplayLoss"));
    // An ordinary close that has saved everything needs nothing more.
    if (FCloseQueryDone)
        return;
    FClosingBySignal = true;
    InstallUnattendedDialogs();
    CloseWithoutEventLoop(1);
}

void TfrmMain::CloseWithoutEventLoop(int exitCode)
{
    // Save as the close does, release the notes' lock files, and end here.
    if (FFormCreated) {
        if (FCloseHandled && !FCloseQueryDone) {
            // The signal interrupted the close itself (a question of its
            // saves is open): the lists and the settings are written now.
            SaveOrganizerLists();
            SaveSettings();
        }
        FormCloseQuery();
        TimerClock->stop();
        freeOpenNotes(false);
        freeOrganizerLists();
        FreeGlobals();
        FFormDestroyed = true;
    }
    // A backup interrupted here leaves no half-written file behind.
    RemoveUnfinishedBackupFiles();
    EndSingleInstance();
    HardExit(exitCode);
}

// ---------------------------------------------------------------------------
// FormDestroy
// ---------------------------------------------------------------------------

void TfrmMain::FormDestroy()
{
    if (FFormDestroyed)
        return;
    FFormDestroyed = true;
    trace(QStringLiteral("FormDestroy"));
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    TimerClock->stop();
    freeOpenNotes(true);
    freeOrganizerLists();
    FreeGlobals();
}

void TfrmMain::freeOpenNotes(bool deleteTabSheets)
{
    // From the last tab to the first: the note (which releases and deletes
    // its lock file), then its sheet.
    for (int index = QVPageControl1->count() - 1; index >= 0; --index) {
        TNoteTabSheet* sheet = TabSheet(index);
        if (sheet) {
            delete sheet->Note;
            sheet->Note = nullptr;
        }
        if (deleteTabSheets) {
            QWidget* page = QVPageControl1->widget(index);
            QVPageControl1->removeTab(index);
            delete page;
        }
    }
}

void TfrmMain::freeOrganizerLists()
{
    delete FTodoList;
    FTodoList = nullptr;
    delete FAdrList;
    FAdrList = nullptr;
    delete FPlanner;
    FPlanner = nullptr;
    delete FAlarmList;
    FAlarmList = nullptr;
    FTodoListRead = FAdrListRead = FPlannerRead = FAlarmListRead = false;
}

void TfrmMain::SaveOrganizerLists()
{
    if (FTodoList && FTodoListRead)
        FTodoList->SaveToFile();
    if (FAdrList && FAdrListRead)
        FAdrList->SaveToFile();
    if (FPlanner && FPlannerRead)
        FPlanner->SaveToFile();
    if (FAlarmList && FAlarmListRead)
        FAlarmList->SaveToFile();
}
