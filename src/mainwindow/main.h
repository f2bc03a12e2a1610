#pragma once
// TfrmMain: the program's main window and the hub on which every part of
// the program hangs its commands, views and handlers.
//
// How the class is organised
// --------------------------
// The members are grouped in commented blocks by area (start-up and
// shutdown, settings, module switch, note tree, note tabs, ...). Code that
// builds an area adds its members inside that area's block only, and defines
// them in a .cpp file of its own area:
//   src/mainwindow/main.cpp            start-up and shutdown
//   src/mainwindow/main_components.cpp creation of the components by role
//   src/mainwindow/main2.cpp           the main settings file (main2.h)
//   src/mainwindow/main_modules.cpp    module switch and panels
//   src/mainwindow/main_utils.cpp      small routines shared by the areas
//   src/mainwindow/main_<area>.cpp     the other main-window areas
//   src/notes/main_<area>.cpp          note, table and diagram commands
//   src/organizer/main_<area>.cpp      to-do, calendar, contacts, alarms
//
// Components are created in main_components.cpp with the object names the
// rest of the program uses (findChild works with them) and an accessible
// name; members point at them. Handlers of menu items and actions are
// connected there as well.
//
// Messages the window posts to itself are custom events numbered like the
// private window messages WM_USER + n (MainWindowMessage below);
// PostMainMessage posts one, customEvent dispatches them.
//
// The open-note object behind a tab is a TNoteObject (noteobject.h); the
// notes subsystem's TMyNote derives from it.
#include <QByteArray>
#include <QEvent>
#include <QMetaObject>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "myMouseWheelHandler.h"
#include "qvcolor.h"
#include "qvdatetime.h"
#include "qvdiagramdata.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDropEvent;
class QCalendarWidget;
class QPushButton;
class QRadioButton;
class QTextCharFormat;
class QTextDocument;
class QTreeWidgetItem;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMimeData;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QTableView;
class QTableWidget;
class TQVGrid;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;
class QTreeWidget;
class QVRichEdit;

class DiagramElementBar;
class QToolButton;
class TAdrItem;
class TAdrList;
struct TExportAllRun;
class TAlarmList;
class TFindDialog;
class TMyNote;
class TNavigationBar;
class GlobalSearchRunner;
struct GlobalSearchHit;
struct GlobalSearchOptions;
class TNoteObject;
class TNoteTabSheet;
class TNoteTreeModel;
class QModelIndex;
class QPoint;
class TPlanner;
class TPlannerDayIndex;
struct TPlannerGeneratedStamp;
class TDgrColorSelector;
class TQVColorPalette;
class TDgrListSelector;
class TDiagramAction;
class QDateEdit;
class QKeyEvent;
class QScrollArea;
class TQVDiagram;
class TQVHotKey;
class TQVImageList;
class TQVNextGrid;
class TQVPageBook;
class TQVRadioButton;
class TQVVTree;
class TQVVTreeItem;
class TSPBasePlanner;
class TSPDayPlanner;
class TSPMonthPlanner;
class TSPPlanItem;
class TdlgTodoEdit;
struct TTodoFilter;
class TSPPlannerSource;
class TSPYearPlanner;
class TTodoList;
class TTodoListItem;
struct WordCountTotals;

// ---------------------------------------------------------------------------
// Window messages of the main window: custom event types numbered
// QEvent::User + n for the private window message WM_USER + n.
// ---------------------------------------------------------------------------
enum MainWindowMessage : int {
    WM_USER_RestoreWindow = QEvent::User + 128,   // WMRestoreWindow
    WM_USER_DeferredStartup = QEvent::User + 129, // WMDeferredStartup
    WM_USER_OpenLinkAtCaret = QEvent::User + 130, // WMOpenLinkAtCaret
    WM_USER_CloseTab = QEvent::User + 132,        // WMCloseTab
    WM_USER_FocusEditor = QEvent::User + 134,     // WMFocusEditor
};

// System commands of WMSysCommand (the window's title-bar and task-bar
// commands).
constexpr int SC_MINIMIZE = 0xF020;
constexpr int SC_CLOSE = 0xF060;
constexpr int SC_RESTORE = 0xF120;

// ---------------------------------------------------------------------------
// The note tree's node record and node (built with the note tree).
// ---------------------------------------------------------------------------
constexpr int nkFolder = 1;
constexpr int nkRichText = 2;  // ".rvf"
constexpr int nkEncrypted = 3; // ".rvfenc"
constexpr int nkTable = 4;     // ".tbl"
constexpr int nkDiagram = 5;   // ".dgr"

struct TNoteNodeData
{
    QString Name;  // file name without extension
    int Kind = 0;  // nkFolder .. nkDiagram
    QString Color; // RRGGBB; empty for the default colour
};

// A node of the note tree vtNotes; defined with the tree's model.
struct TNoteNode;

// ---------------------------------------------------------------------------
// The command line of the program.
// ---------------------------------------------------------------------------
struct TCommandLine
{
    bool Minimize = false;  // "/minimize"
    bool Uninstall = false; // "/uninstall" or "-uninstall"
    QString StartNote;      // "/note=<file>"
    QString NoteDir;        // "/notedir=<folder>", with a trailing "/"
};

// Switch names compare ignoring letter case; the values of "/note=" and
// "/notedir=" keep theirs. A value may be written in double quotes
// ("/note=\"/a b.rvf\""); a quoted value without its closing quote, or an
// empty one, is ignored. Relative paths are taken from the working folder.
// arguments[0] is the program and is not looked at.
TCommandLine ParseCommandLine(const QStringList& arguments);

class TfrmMain : public TForm
{
    Q_OBJECT
    friend class TfrmMainTestAccess;

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    // =======================================================================
    // Start-up and shutdown (main.cpp)
    // =======================================================================
public:
    // The form events. The program block calls FormCreate right after the
    // window is constructed; FormShow runs on every show, FormCloseQuery on
    // every close (closing is never refused), FormDestroy with the window.
    void FormCreate();
    void FormShow();
    void FormCloseQuery();
    void FormDestroy();
    // Each idle moment of the event loop (installed by FormCreate).
    void ApplicationIdle(bool& done);
    // The part of start-up that runs after the first show has been painted.
    void WMDeferredStartup();
    // The exit command (mnuExit, mnuTrayExit): closes the program.
    void mnuExitClick();
    void mnuTrayExitClick();
    // SIGTERM, SIGINT or SIGHUP: everything is saved without asking, the
    // program ends with exit code 0 (also while a modal dialog is open).
    void CloseBySignal(int signalNumber);
    // The connection to the display broke and Qt is about to end the
    // process: everything is saved as the close saves it, without a window
    // or the event loop, and the process ends with code 1.
    void CloseOnDisplayLoss();

    // The steps of start-up and shutdown in the order they ran (tests and
    // diagnostics).
    const QStringList& StartupTrace() const { return FStartupTrace; }

    // The organizer lists the main window owns (created by FormCreate,
    // loaded at the first show, written by SaveAll, freed by FormDestroy).
    TTodoList* FTodoList = nullptr;
    TPlanner* FPlanner = nullptr;
    TAdrList* FAdrList = nullptr;
    TAlarmList* FAlarmList = nullptr;
    // Writes the four lists in the order to-dos, contacts, calendar, alarms.
    // A list that has not been read yet is not written, so a close before
    // the first show never replaces a list file with an empty list.
    void SaveOrganizerLists();
    // Text of "templates/today.htm" (the today page builds on it).
    QString FTodayTemplate;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void trace(const QString& step);
    // Saves as the close does, frees the notes (their lock files go) and
    // ends the process with the code given.
    [[noreturn]] void CloseWithoutEventLoop(int exitCode);
    void applyCommandLine(const TCommandLine& commandLine);
    void copyExampleNotes();
    void readWindowPlacement();
    void loadTodayTemplate();
    void applyWeekStart();
    void loadOrganizerListsAtFirstShow();
    void freeOpenNotes(bool deleteTabSheets);
    void freeOrganizerLists();

    bool FImageListsSaved = false;
    bool FStartMaximized = false;
    bool FFormShown = false;
    bool FFirstShowRunning = false;
    QString FStartNote;       // file named by "/note="; empty for none
    QString FStartNoteDir;    // folder named by "/notedir="; empty for none
    bool FStartMinimized = false;
    bool FStartupPosted = false;
    bool FInActivate = false;
    bool FFormCreated = false;
    bool FFormDestroyed = false;
    bool FCloseHandled = false;
    bool FCloseQueryDone = false;
    bool FExitRequested = false;
    bool FClosingBySignal = false;
    // Lists whose file has been read (or found missing) at the first show.
    bool FTodoListRead = false;
    bool FAdrListRead = false;
    // The contacts grid waits for its first show: it is filled then (or
    // before anything reads its rows), not at start.
    bool FAdrGridPending = false;
    bool FPlannerRead = false;
    bool FAlarmListRead = false;
    // The window last put on top by the idle handler (always-on-top mode).
    QPointer<QWidget> FTopMostWindow;
    QStringList FStartupTrace;
    // Notes of open commands that came before the deferred start.
    QStringList FPendingOpenCommands;
    // Notes of open commands that came while a dialog or a menu was open,
    // and whether a look for its end is due.
    QStringList FOpenCommandsAfterDialog;
    bool FOpenCommandRetryDue = false;
    void openCommandsAfterDialog();
    // The width of PanelNotes read before the first show, applied there.
    int FPendingNotesPanelWidth = 0;
    bool FPanelResizePending = false;

    // =======================================================================
    // Settings (main2.cpp; LoadSettings and SaveSettings in main2.h)
    // =======================================================================
public:
    // Window placement from [Window] and the view keys of [General] of
    // "quorvane.ini" (step of FormCreate).
    void ReadWindowSettings(const QString& iniFileName);

    // =======================================================================
    // Module switch and panels (main_modules.cpp)
    // =======================================================================
public:
    QSplitter* Splitter1 = nullptr;
    QWidget* PanelNotes = nullptr;
    TNavigationBar* NxOutlookBar1 = nullptr;
    // Page books.
    TQVPageBook* QVPageBookLeft = nullptr;
    QWidget* tsLeftNotes = nullptr;
    QWidget* tsLeftTodo = nullptr;
    QWidget* tsLeftCalendar = nullptr;
    QWidget* tsLeftAdr = nullptr;
    TQVPageBook* QVPageBookRight = nullptr;
    QWidget* tsRightNotes = nullptr;
    QWidget* tsRightTodo = nullptr;
    QWidget* tsRightCalendar = nullptr;
    QWidget* tsRightAdr = nullptr;
    QAction* mnuModuleNotes = nullptr;
    QAction* mnuModuleTodo = nullptr;
    QAction* mnuModuleCalendar = nullptr;
    QAction* mnuModuleContacts = nullptr;
    QAction* mnuShowNavigationBar = nullptr;
    QAction* mnuShowReminder = nullptr;

    // Switches to the module of a right page; any page other than the to-do,
    // calendar and contacts pages means the notes module.
    void ShowModule(QWidget* page);
    // What the calendar makes from the lists (birthdays, yearly entries,
    // due to-dos, the side list) made again where they or the language
    // texts have changed; runs as the calendar is shown.
    void RefreshCalendarFromLists();
    bool IsNotesModule() const;
    bool IsTodoModule() const;
    bool IsCalendarModule() const;
    bool IsContactsModule() const;
    void NxOutlookBar1Select();
    void mnuModuleNotesClick();
    void mnuModuleTodoClick();
    void mnuModuleCalendarClick();
    void mnuModuleContactsClick();
    void ShowOutlookBar(bool show);
    void mnuShowNavigationBarClick();
    void mnuShowReminderClick();
    void ApplyPlannerTimeScale();
    void EnsureNotesPanelWidth();
    void PanelNotesResize();
    void FormResize();
    // The width of PanelNotes (the left part of Splitter1).
    int NotesPanelWidth() const;
    void SetNotesPanelWidth(int width);

    // =======================================================================
    // Note tree and folder index (note tree helper)
    // =======================================================================
public:
    QWidget* PanelNoteLocation = nullptr;
    QTabWidget* QVPageControlLeft = nullptr; // TQVPageControl later
    QWidget* TabSheetNotes = nullptr;
    QWidget* TabSheetSearch = nullptr;
    QWidget* TabSheetGroups = nullptr;
    QWidget* TabSheetClips = nullptr;
    QTreeView* vtNotes = nullptr;
    QLabel* LabelNoteLocation = nullptr;
    TNoteNode* FRootNode = nullptr;

    void FillNoteTree();
    TNoteNode* AddTreeNode(TNoteNode* parent, const QString& name, int kind);
    // The record of a node; none for no node.
    TNoteNodeData* NodeData(TNoteNode* node) const;
    QString NodePath(TNoteNode* node) const;
    TNoteNode* SelectedFolderNode() const;
    QString NoteFileExt(int kind) const;
    int NoteImageIndex(int kind, const QString& path, bool locked) const;
    TNoteNode* SelectFirstExistingNote();
    void SaveFolderIndex();

    // The model behind vtNotes (notetree.h).
    TNoteTreeModel* FNoteTreeModel = nullptr;
    // "_folder.cfg" in the notes folder, and its reader.
    QString FolderIndexPath() const;
    void LoadFolderIndex();
    // The name under which "quorvane.paths" lists a folder; empty for none.
    QString NoteFolderCaption(const QString& folder) const;
    // The first selected node; none when nothing is selected.
    TNoteNode* FirstSelectedNode() const;
    // The file of a note node (NodePath + Name + extension); empty for no
    // node and for folders.
    QString NodeFileName(TNoteNode* node) const;
    // Makes the node the focused and selected one and scrolls to it.
    void SelectTreeNode(TNoteNode* node);
    // The reload command's new scan: keeps the colours and expanded folders
    // set since "_folder.cfg" was last read or written, unless another
    // program changed that file meanwhile.
    void ReloadNoteTree();

private:
    void createNoteTreeCommands();
    // "_folder.cfg" as this tree last read or wrote it.
    QString FFolderIndexSeenPath;
    QByteArray FFolderIndexSeen;
    bool FFolderIndexSeenExists = false;
    // The folder index of FFolderIndexSeenPath could not be read or was
    // damaged when the tree was filled: it is not written over.
    bool FFolderIndexKept = false;
    void rememberFolderIndexOnDisk();
    bool folderIndexUnchangedOnDisk() const;

public:

    // =======================================================================
    // Note tabs (note tabs helper)
    // =======================================================================
public:
    QWidget* PanelNote = nullptr;
    QTabWidget* QVPageControl1 = nullptr; // TQVPageControl later
    int FPopupTab = -1;
    bool FCreatingTab = false;

    TNoteObject* OpenNewTab();
    void CloseTab(TNoteTabSheet* tab);
    void CloseAllTabs();
    bool IsTabLocked(TNoteTabSheet* tab) const;
    void UpdateTabWidth();
    void QVPageControl1Change();
    void ActionNewTabExecute();
    void WMCloseTab();
    // The tab sheet at a page index of QVPageControl1 and its note.
    TNoteTabSheet* TabSheet(int index) const;
    TNoteObject* NoteOfTab(TNoteTabSheet* tab) const;

    QAction* ActionCloseTab = nullptr;
    QAction* ActionCloseAllTabs = nullptr;
    QAction* ActionNextTab = nullptr;
    QAction* ActionPrevTab = nullptr;
    QAction* mnuRightTabNew = nullptr;
    QAction* mnuRightTabClose = nullptr;
    QAction* mnuRightTabCloseAll = nullptr;
    QAction* mnuLockTab = nullptr;
    QAction* mnuRightTabSelectNoteInFolderPane = nullptr;
    // The width every tab gets (UpdateTabWidth) and the overlap of
    // neighbouring tabs that the rule adds to it.
    int FTabWidth = 0;
    int FTabRowOverlap = 0;

    // Toggles the lock of a tab, or sets it with force.
    void SetTabLocked(TNoteTabSheet* tab, bool force);
    // The close button shows on the active tab unless it is locked or the
    // only one.
    void ShowTabCloseButton();
    // The close button of a tab: posts WM_USER+132.
    void QVPageControl1Close(int index);
    // The tab popup at a position of the tab bar.
    void mnuRightTabPopup(const QPoint& position);
    void ActionCloseTabExecute();
    void ActionCloseAllTabsExecute();
    void ActionNextTabExecute();
    void ActionPrevTabExecute();
    void mnuRightTabCloseClick();
    void mnuLockTabClick();
    void mnuRightTabSelectNoteInFolderPaneClick();
    void mnuRightOpenInNewTabClick();

private:
    void createNoteTabCommands();

public:

    // =======================================================================
    // Tab groups and clips (tab groups helper)
    // =======================================================================
public:
    QListWidget* ListViewGroup = nullptr;
    QListWidget* ListViewClip = nullptr;
    QString FClipFolder;

    bool SaveTabGroup(const QString& path);
    bool OpenTabGroup(const QString& path, bool inNewTabs);
    // Lists the "*.grp" files of the groups folder (names without the
    // extension) in ListViewGroup.
    void FillGroupList();
    // Shows folder in ListViewClip: ".." below the clips folder, then the
    // sub-folders, then the ".rvf" clips (each row's ClipKindRole holds
    // "level_up", "folder" or "clip").
    void FillClipList(const QString& folder);

    // Named tab groups: the files "<name>.grp" in the folder "groups" of
    // the configuration folder.
    QToolBar* TBGroups = nullptr;
    QAction* pbGroupSave = nullptr;
    QAction* pbGroupOpen = nullptr;
    QAction* pbGroupDelete = nullptr;
    QAction* mnuRightGroupOpen = nullptr;
    QAction* mnuRightGroupDelete = nullptr;
    QAction* mnuRightGroupRename = nullptr;

    QString TabGroupFolder() const;
    QString TabGroupFile(const QString& name) const;
    // The name of the selected row of ListViewGroup; empty for none.
    QString SelectedTabGroup() const;
    // The commands behind the buttons, without their name questions. Each
    // reports a refused name (language texts 1005, 2331) and returns false;
    // an existing group is never replaced.
    bool SaveNamedTabGroup(const QString& name);
    bool OpenNamedTabGroup(const QString& name);
    bool DeleteNamedTabGroup(const QString& name);
    bool RenameNamedTabGroup(const QString& oldName, const QString& newName);
    // The buttons and menu items of the groups page.
    void pbGroupSaveClick();
    void pbGroupOpenClick();
    void pbGroupDeleteClick();
    void mnuRightGroupRenameClick();
    void mnuRightGroupPopup(const QPoint& position);

private:
    void createTabGroupCommands();
    void applyTabGroupCaptions();

public:

    // =======================================================================
    // Current note and save-all (note tabs helper)
    // =======================================================================
public:
    bool FFolderNotesClosed = false;

    // The note of the active tab; none when no tab is active or the tab has
    // no note.
    TNoteObject* CurrentNote() const;
    void SaveCurrentNoteIfModified();
    // Before start-up is complete only the organizer lists, the folder index
    // and the grid layouts are written.
    void SaveAll(bool closeEncrypted, bool closeFolderNotes);
    // True while a modal dialog other than this window is open (a command
    // waits for it).
    bool ModalDialogOpen() const;
    // At the close: every note still modified (its save failed) is written
    // as a copy where it can be (the configuration folder's "unsaved notes",
    // else a private folder of the temporary folder), and the person is told
    // where; notes of which no copy could be written are named too.
    void KeepUnsavedNotes();
    bool LoadNoteIntoActiveTab(const QString& path);
    bool FindTabByFile(const QString& path);
    void ClearCurrentTab();
    void FocusNoteEditor();
    void ApplyEditorColors();
    void ResetEditorForNewNote();
    void WMFocusEditor();
    // Full saves that ran their note part (tests and the debug log).
    int FNoteSaveAllCount = 0;

    // =======================================================================
    // Clock timer and reminders (clock helper)
    // =======================================================================
public:
    QTimer* TimerClock = nullptr; // 10 s, enabled by the deferred start
    bool FInClockTimer = false;
    TDateTime FLastSmartAlert = 0;
    TDateTime FLastTodayPage = 0;
    TDateTime FLastTodayShown = 0;

    void TimerClockTimer();

    // =======================================================================
    // Daily clean-up and automatic backup (backup helper)
    // =======================================================================
public:
    TDateTime FLastCleanup = 0;
    // The backup wizard (menu item mnuBackup, toolbar button pbBackup).
    QAction* ActionBackup = nullptr;

    void AutoBackup();
    void DailyCleanup(bool force);
    void ActionBackupExecute();

    // =======================================================================
    // Tray, minimize and restore (tray helper)
    // =======================================================================
public:
    QSystemTrayIcon* TrayIcon1 = nullptr;
    QMenu* mnuTray = nullptr;
    QAction* mnuTrayRestore = nullptr;
    QAction* mnuTrayAlarmNew = nullptr;
    QAction* mnuTrayAlarm = nullptr;
    QAction* mnuTrayShowToday = nullptr;
    QMenu* mnuTrayTools = nullptr;
    QAction* mnuTrayPasteIntoNewNote = nullptr;
    QAction* mnuTrayExit = nullptr;
    QAction* ActionToTraybar = nullptr;
    QAction* mnuMoveToTray = nullptr;
    TQVHotKey* QVHotKey1 = nullptr;
    // The launcher's activation token of the latest restore request.
    QByteArray FActivationToken;

    // A title-bar or task-bar command; true when it was handled here (the
    // default handling then does not run).
    bool WMSysCommand(int command);
    // A later start of the program asks for the window (activation token of
    // the launcher, may be empty).
    void WMRestoreWindow(const QByteArray& activationToken);
    void ActionToTraybarExecute();
    void CloseNotesOnMinimize(bool closeFolderNotes);
    void RestoreFromTray();
    void TrayIcon1Click();
    void mnuTrayRestoreClick();
    void QVHotKey1HotKey();
    void mnuTrayPopup();

protected:
    // Minimizing by the window manager runs the minimize command; coming
    // back from the task bar runs the restore.
    void changeEvent(QEvent* event) override;

private:
    void goToTrayOrMinimize(bool minimizeDone);
    void showTrayIcon();
    void showUnminimized();
    void reopenClosedTabs(const QString& groupFile);
    // Set while the window's own code changes its state (no second run of
    // the minimize or restore from changeEvent).
    bool FChangingWindowState = false;

public:

    // =======================================================================
    // Window messages (window messages helper)
    // =======================================================================
public:
    // Posts one of the MainWindowMessage events to the window.
    void PostMainMessage(MainWindowMessage message);
    // The open command of other programs: a checked note file to open in a
    // new tab (the window is not restored for it).
    void WMCopyData(const QString& fileName);
    void WMDpiChanged();
    void UpdateDpiImages();
    // The left panel is at least as wide as the widest of its pages needs
    // (captions of another language or font included).
    void FitNotesPanelToItsPages();
    // The search text and options at the top of the search page show whole
    // when the screen the window opens on holds the window with them whole;
    // on a lower screen they scroll.
    void FitSearchOptionsToScreen();
    // The icon size of the views that show the note images (16, 24 or 32
    // by the DPI), as set by the latest UpdateDpiImages.
    int FDpiIconSize = 0;

private:
    // Follows the screen of the window and that screen's DPI (installed by
    // the first UpdateDpiImages).
    void watchScreenDpi();
    QMetaObject::Connection FScreenDpiConnection;
    bool FScreenWatched = false;
    int FLastDpi = 0;

public:

    // =======================================================================
    // Options and small commands (options, language, toolbar, tools,
    // note-folder and small-command helpers)
    // =======================================================================
public:
    QMenuBar* TBToolbar2 = nullptr; // the main menu bar
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuStyle = nullptr;
    QMenu* mnuInsert = nullptr;
    QMenu* mnuTable = nullptr;
    QMenu* mnuView = nullptr;
    QMenu* mnuTools = nullptr;
    QMenu* mnuOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QMenu* mnuBlindUser = nullptr;
    QAction* mnuExit = nullptr;
    QAction* mnuViewRuler = nullptr;
    QAction* mnuOptionGeneral = nullptr;
    QAction* mnuOptionsEnableDragDrop = nullptr;
    QAction* mnuAlwaysOnTop = nullptr;
    QAction* mnuLockToolbar = nullptr;
    QAction* mnuCustomizeToolbar = nullptr;
    QMenu* mnuIcons = nullptr;
    QAction* mnuIconAutostart = nullptr;
    QAction* mnuIconDesktop = nullptr;
    QAction* mnuIconStartMenu = nullptr;
    QAction* mnuHelpContents = nullptr;
    QMenu* mnuErrorLog = nullptr;
    QAction* mnuBugReport = nullptr;
    QAction* mnuDeleteVEDEVORE_INI = nullptr;
    QMenu* mnuDebug1 = nullptr;
    QAction* mnuDebugTestImageListDPI = nullptr;
    QAction* mnuDebugNew = nullptr;
    QAction* mnuDEBUGACT = nullptr;
    QAction* ActionDEBUG = nullptr;
    QAction* mnuAbout = nullptr;
    // Popup menus (filled by the areas that use them).
    QMenu* mnuRight = nullptr;
    QMenu* mnuRightFile = nullptr;
    QMenu* mnuRightGrid = nullptr;
    QMenu* mnuRightTab = nullptr;
    QMenu* mnuRightToolbar = nullptr;
    QMenu* mnuRightGroup = nullptr;
    QMenu* mnuRightClip = nullptr;
    QMenu* mnuRightTodo = nullptr;
    QMenu* mnuRightPlanner = nullptr;
    QMenu* mnuRightAdr = nullptr;
    QMenu* mnuRightGraph = nullptr;
    QMenu* pbRightGlobalSearch = nullptr;
    // Docks and the note toolbars.
    QWidget* TBDock1 = nullptr;
    QWidget* TBDock2 = nullptr;
    QToolBar* TBFile = nullptr;
    QToolBar* TBEdit = nullptr;
    QToolBar* TBStyle = nullptr;
    QToolBar* TBFont = nullptr;
    QToolBar* TBTools = nullptr;
    QToolBar* TBColor = nullptr;
    QToolBar* TBTable = nullptr;
    // The owner of the command actions (ActionSaveAll, ActionToTraybar ...).
    QObject* ActionList1 = nullptr;
    QAction* ActionSaveAll = nullptr;
    QAction* ActionRefreshNotelist = nullptr;
    QAction* ActionPrint = nullptr;
    QAction* ActionNewTab = nullptr;
    QAction* ActionPaste = nullptr;
    QAction* ActionSelectFolderPanel = nullptr;

    // The options dialog (dlg_options.cpp): page "styles" opens the styles
    // page; afterwards, whatever the dialog's result, the settings are saved
    // and the fonts, user-text items, time scale and tray icon applied.
    void ShowOptions(const QString& page);
    // Every caption, hint, column header and shortcut text of the window
    // from the language texts (main_captions.cpp).
    void ApplyLanguage();
    // The organizer grids' columns that still have a width the program gave
    // them grow to show their whole header (main_captions.cpp).
    void FitOrganizerColumnsToHeaders();
    // The five user-text items of the Insert menu from UserdefText1 .. 5.
    void UpdateUserTextMenu();
    // The toolbar layout (dlg_tbcustomize.cpp): the lock toggles dragging
    // (and packs the rows when it locks); both lock items show the state.
    QMenu* mnuOptionToolbar = nullptr;
    QAction* mnuOptionToolbarCustomize = nullptr;
    QAction* mnuOptionToolbarLock = nullptr;
    void mnuOptionToolbarLockClick();
    void mnuOptionToolbarCustomizeClick();
    void mnuAlwaysOnTopClick();
    void mnuOptionGeneralClick();
    void mnuIconAutostartClick();
    void mnuIconDesktopClick();
    void mnuIconStartMenuClick();
    void mnuHelpContentsClick();
    void mnuAboutClick();
    void mnuBugReportClick();
    void mnuDeleteVEDEVORE_INIClick();
    // The hidden debug menu: the image-list check windows (one per set of
    // the window's pictures, each at 96 DPI and two larger sizes), and two
    // commands that do nothing.
    void mnuDebugTestImageListDPIClick();
    void mnuDebugNewClick();
    void ActionDEBUGExecute();
    void mnuOptionsPopup();
    void ShowUninstallDialog();

    // Language choice, external tools, note folders and the small commands
    // of the options, help and view menus (main_smallcmds.cpp,
    // main_tools.cpp, main_notefolders.cpp).
    QAction* ActionHilfe = nullptr;
    QAction* ActionMaximize = nullptr;
    QMenu* mnuNotesLocations = nullptr;
    QAction* mnuDefaultNoteFolder = nullptr;
    QAction* pbNoteLocation = nullptr;
    QMenu* pbNoteLocationMenu = nullptr;
    QAction* pbDefaultNoteFolder = nullptr;
    QAction* mnuBlindTodoNew = nullptr;
    QAction* mnuBlindTodoEdit = nullptr;
    QAction* mnuBlindTodoDelete = nullptr;
    // Runs the language dialog, then loads the chosen language and applies
    // it to the window; a language that fails to load keeps the texts in use.
    void mnuLanguageClick();
    void mnuToolsEditClick();
    // The tool entries of mnuTools (after its last separator) and
    // mnuTrayTools from "quorvane.tool".
    void FillToolsMenu();
    // Starts tool number tag (the tag of its menu entries, from 1).
    void RunToolClick(int tag);
    void mnuOptionFolderPathsClick();
    void pbNoteLocationPopup();
    void mnuNotesLocationsPopup();
    // Switch the note tree to listed folder number tag (from 1).
    void pbSelectNotePathClick(int tag);
    void mnuSelectNotesLocationClick(int tag);
    void pbDefaultNoteFolderClick();
    void mnuDefaultNoteFolderClick();
    void ActionHilfeExecute();
    void ActionMaximizeExecute();
    void mnuBlindUserPopup();
    // The help topic of the context help for the module and note in view.
    int ContextHelpTopic() const;

private:
    // The menus, items and toolbar buttons of the captions that no area has
    // created (main_captions_items.cpp; the last step of createComponents).
    // Such an item runs the existing command of its purpose; without one it
    // carries the property "PendingCommand" and stays disabled until the
    // area that connects a command to it sets that property to false.
    void createCaptionedItems();
    // Connects the language, tools, note-folder and small commands to their
    // items (after createCaptionedItems).
    void createSmallCommands();
    void fillLocationMenu(QMenu* menu, QAction* defaultItem, bool mainMenu);
    void switchToListedFolder(int tag, bool mainMenu);
    void switchToDefaultFolder(bool mainMenu);
    void rebuildTreeForFolder();

public:

    // =======================================================================
    // Notes commands (src/notes)
    // =======================================================================
public:
    // Template editors whose settings every note's editors copy; they sit
    // on the hidden page tsDummy.
    QWidget* tsDummy = nullptr;
    QVRichEdit* RichViewEdit1 = nullptr;
    QTableWidget* QVGrid1 = nullptr;     // TQVGrid later
    TQVDiagram* QVDiagram1 = nullptr;
    bool FUpdatingControls = false;
    bool FTableInserted = false;

    void UpdateNoteCommands();
    void mnuOptionsEnableDragDropClick();
    void OpenNoteOfNode(bool newTab);
    bool SelectNoteNodeByPath(const QString& path);
    void ActionSelectFolderPanelExecute();
    void ActionSaveAllExecute();
    void ActionRefreshNotelistExecute();
    void mnuTrayPasteIntoNewNoteClick();
    void mnuHelpPopup();
    void WMOpenLinkAtCaret();
    void RichViewEdit1CurParaStyleChanged();

    // Opens a note file: the tab that shows it already, else the current
    // tab (after saving its note), else a new tab.
    void OpenNote(const QString& path, bool inNewTab);
    // The tree's click on a node, with Shift for a new tab.
    void vtNotesClick(const QModelIndex& index);
    // Enter on the tree opens the selected note.
    void vtNotesKeyDown(int key);
    // The favourite notes FavNote1 .. FavNote3 (number 1 to 3).
    void ActionSelectFavNoteExecute(int number);
    void ActionNextFileExecute();
    void ActionPrevFileExecute();

    // ---- Rich-text editing commands (src/notes/main_rtcmds*.cpp) -----------
    // Actions with their shortcuts; the menu items and toolbar buttons of
    // the same name without "Action" run them.
    QAction* ActionBold = nullptr;
    QAction* ActionItalic = nullptr;
    QAction* ActionUnderline = nullptr;
    QAction* ActionStrikeout = nullptr;
    QAction* ActionRed = nullptr;
    QAction* ActionGreen = nullptr;
    QAction* ActionBlue = nullptr;
    QAction* ActionBlack = nullptr;
    QAction* ActionJustifyLeft = nullptr;
    QAction* ActionJustifyRight = nullptr;
    QAction* ActionJustifyCenter = nullptr;
    QAction* ActionJustifyBlock = nullptr;
    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;
    QAction* ActionFont = nullptr;
    QAction* ActionList = nullptr;
    QAction* ActionNumberedList = nullptr;
    QAction* ActionBulletsAndNumbering = nullptr;
    QAction* ActionIncLeftIndent = nullptr;
    QAction* ActionDecLeftIndent = nullptr;
    QAction* ActionParagraphDlg = nullptr;
    QAction* ActionCopy = nullptr;
    QAction* ActionCut = nullptr;
    QAction* ActionSelectAll = nullptr;
    QAction* ActionInsertDate = nullptr;
    QAction* ActionInsertTime = nullptr;
    QAction* ActionInsertUserText[5] = {};
    QAction* ActionReorganize = nullptr;
    QAction* ActionSpellCheck = nullptr;
    QAction* ActionLiveSpelling = nullptr;
    // Menu items and toolbar buttons that follow the caret.
    QAction* mnuBold = nullptr;
    QAction* mnuItalic = nullptr;
    QAction* mnuUnderlined = nullptr;
    QAction* mnuStrikeout = nullptr;
    QAction* mnuBlack = nullptr;
    QAction* mnuRed = nullptr;
    QAction* mnuGreen = nullptr;
    QAction* mnuBlue = nullptr;
    QAction* mnuJustifyLeft = nullptr;
    QAction* mnuJustifyCenter = nullptr;
    QAction* mnuJustifyRight = nullptr;
    QAction* mnuJustifyBlock = nullptr;
    QAction* mnuList = nullptr;
    QAction* mnuNumberedList = nullptr;
    QAction* mnuWordWrap = nullptr;
    QAction* mnuLiveSpelling = nullptr;
    QAction* mnuLineBreakOnWindow = nullptr;
    QAction* mnuLineBreakOnPrinterMargin = nullptr;
    QAction* mnuViewSpecialCharacters = nullptr;
    QAction* mnuTextUserDef[5] = {};
    QMenu* mnuApplyStyle = nullptr;
    QMenu* mnuFontStyles = nullptr;
    QMenu* mnuRightApplyStyle = nullptr;
    QAction* pbBold = nullptr;
    QAction* pbItalic = nullptr;
    QAction* pbUnderlined = nullptr;
    QAction* pbStrikeout = nullptr;
    QAction* pbBlack = nullptr;
    QAction* pbRed = nullptr;
    QAction* pbGreen = nullptr;
    QAction* pbBlue = nullptr;
    QAction* pbJustifyLeft = nullptr;
    QAction* pbJustifyCenter = nullptr;
    QAction* pbJustifyRight = nullptr;
    QAction* pbJustifyBlock = nullptr;
    QAction* pbPunkte = nullptr;
    QAction* pbNumberedList = nullptr;
    QAction* pbLiveSpelling = nullptr;
    QFontComboBox* dfFontName = nullptr;
    QComboBox* dfFontSize = nullptr;

    // The rich-text editor of the current note in the notes module (also a
    // read-only one); none otherwise.
    QVRichEdit* CurrentRichEdit() const;
    // The same, only for an editable rich-text note.
    QVRichEdit* EditableRichEdit() const;
    bool IsPictureSelected() const;
    bool IsCaretOnLink() const;
    bool IsCaretInRichTable() const;
    // Connects a note's rich-text editor to the handlers below (keys, caret,
    // context menu, line-break mode); runs once per editor.
    void BindRichEditEvents(QVRichEdit* editor);
    // The editor's key handler; true when the key was used up here.
    bool RichViewEdit1KeyDown(QVRichEdit* editor, QKeyEvent* event);
    void RichViewEdit1CurTextStyleChanged();
    void UpdateListCommands();
    // A word the live spelling marks: not accepted by the checker.
    bool RichViewEdit1SpellingCheck(const QString& word);

    void ActionBoldExecute();
    void ActionItalicExecute();
    void ActionUnderlineExecute();
    void ActionStrikeoutExecute();
    void ActionRedExecute();
    void ActionGreenExecute();
    void ActionBlueExecute();
    void ActionBlackExecute();
    void ActionJustifyLeftExecute();
    void ActionJustifyRightExecute();
    void ActionJustifyCenterExecute();
    void ActionJustifyBlockExecute();
    void ActionUndoExecute();
    void ActionRedoExecute();
    void mnuAutomaticClick();
    void ActionFontExecute();
    void ActionListExecute();
    void mnuNumberedListClick();
    void ActionBulletsAndNumberingExecute();
    void ActionIncLeftIndentExecute();
    void ActionDecLeftIndentExecute();
    void ActionParagraphDlgExecute();
    void mnuParagraphBorderAndBackgroundClick();
    void mnuEditPasteSpecialClick();
    void mnuInsertSymbolClick();
    void mnuInsertHorizontalLineClick();
    void mnuInsertPageBreakClick();
    void mnuEditItemPropertiesClick();
    void mnuInsertImageClick();
    // Inserts the content of a chosen file (note, RTF, HTML or text) at the
    // caret of the current rich-text note.
    void mnuInsertFileClick();
    void mnuTextColorClick();
    void mnuTextBackgroundClick();
    void ActionCopyExecute();
    void ActionPasteExecute();
    void ActionCutExecute();
    void ActionSelectAllExecute();
    void ActionInsertDateExecute();
    void ActionInsertTimeExecute();
    void mnuInsertSpecifiedDateClick();
    // User text 1 to 5 (ActionInsertUserText1Execute .. 5).
    void ActionInsertUserTextExecute(int number);
    void ActionReorganizeExecute();
    void mnuEditSortAscClick();
    void mnuEditSortDescClick();
    // Style 1 to 9 (mnuApplyStyle1Click .. 9).
    void mnuApplyStyleClick(int number);
    void mnuEditStylesClick();
    // The nine style items of a style submenu before it opens.
    void mnuApplyStylePopup(QMenu* menu);
    // The style names as the captions of the style lists' items.
    void UpdateStyleMenu(QMenu* menu);
    void UpdateStyleMenus();
    void dfFontNameSelectFontName();
    void dfFontSizeChange();
    void dfFontNameCloseUp();
    void mnuLineBreakOnWindowClick();
    void mnuLineBreakOnPrinterMarginClick();
    void ApplyLineBreakMode();
    void mnuWordWrapClick();
    void mnuViewSpecialCharactersClick();
    void mnuViewRulerClick();
    void ActionSpellCheckExecute();
    void ActionLiveSpellingExecute();
    void CheckSpelling();
    void mnuRightAddWordClick();
    void mnuRightIgnoreAllWordsClick();
    void mnuRightSuggestedWordClick(QAction* item);
    void mnuRightSpellOptionsClick();
    void mnuOptionSpellingCheckClick();
    // The spelling items of the editor menu mnuRight before it opens.
    void mnuRightSpellingPopup();
    // The clipboard, table and picture items of mnuRight before it opens.
    void mnuRightPopup();
    void mnuEditPopup();
    void mnuInsertPopup();
    void mnuStylePopup();
    void mnuViewPopup();
    // The captions of the note commands' items from the language texts.
    void ApplyNoteCommandCaptions();
    void ApplyNoteFileCommandCaptions();

    // ---- Note file commands (src/notes/main_filecmds*.cpp) ------------------
    void pbNewClick();
    void mnuNewTableClick();
    void mnuNewGraphClick();
    void mnuFolderCreateClick();
    void mnuEditPasteIntoNewNoteClick();
    void mnuCloseWithoutSavingClick();
    void mnuSetReadOnlyClick();
    void ActionSaveExecute();
    QAction* ActionSave = nullptr;
    QAction* mnuSetReadOnly = nullptr;
    // The file name of the next pasted note in a folder ("clipboard-001.rvf").
    static QString NextClipboardNoteName(const QString& folder);

private:
    void createRichTextCommands();
    void createNoteFileCommands();
    // A new note of a node kind (nkRichText, nkTable, nkDiagram).
    void createNewNote(int kind);
    // Pastes into a new note in a folder under a parent node.
    void pasteIntoNewNote(TNoteNode* parent, const QString& folder);

public:
    // Encrypted notes (src/notes/main_cryptcmds.cpp): the note tree's menu
    // items mnuEncrypt and mnuDecrypt work on the selected node when it is
    // the note of the active tab; the File menu's twins on the current note.
    QAction* mnuEncrypt = nullptr;
    QAction* mnuDecrypt = nullptr;
    QAction* mnuFileEncrypt = nullptr;
    QAction* mnuFileDecrypt = nullptr;
    void createCryptCommands();
    void ApplyCryptCommandCaptions();
    // Enables and shows the four items for the current note and tree node.
    void UpdateCryptCommands();
    // The show and enable rules of the File menu and the note-tree menu.
    void mnuFilePopup();
    void mnuRightFilePopup();
    void mnuEncryptClick();
    void mnuDecryptClick();
    void mnuFileEncryptClick();
    void mnuFileDecryptClick();

    // ---- Renaming, deleting and moving notes (src/notes/main_notemoves*.cpp)
    // A note keeps its tab, its unsaved state and its lock file (of the new
    // path) through a rename or a move. Before a folder (or the note itself)
    // changes, the tabs whose files lie in it are saved and closed; a lock
    // file inside held by another program instance refuses the command.
    QAction* mnuRename = nullptr;          // File menu
    QAction* mnuDelete = nullptr;          // File menu
    QAction* mnuRightFileRename = nullptr; // note tree menu
    QAction* mnuRightFileDelete = nullptr; // note tree menu
    QAction* ActionRenameNote = nullptr;   // Alt+F2
    void createNoteMoveCommands();
    void ApplyNoteMoveCommandCaptions();
    // The current note's node, then the rename of the note tree's menu.
    void mnuRenameClick();
    // Name and colour dialog for the selected node, then RenameNote or
    // RenameNoteFolder.
    void mnuRightFileRenameClick();
    // The question, then DeleteNote or DeleteNoteFolder.
    void mnuDeleteClick();
    // The work of the commands without their dialogs and questions; each
    // shows its own messages and is true when the disk and the tree changed.
    // RenameNote expects the node's note in the active tab.
    bool RenameNote(TNoteNode* node, const QString& newName);
    bool RenameNoteFolder(TNoteNode* node, const QString& newName);
    bool DeleteNote(TNoteNode* node);
    bool DeleteNoteFolder(TNoteNode* node);
    // A drop of source on target (a folder, or a note standing for its
    // folder): the note or folder moves into that folder.
    bool MoveNoteNode(TNoteNode* source, TNoteNode* target);
    // The note's file is no longer under its name but at path (another
    // program renamed or moved it, or its folder): the note takes the new
    // name as the program's own rename does, keeping its tab and unsaved
    // text; the lock moves along. False when that is not the case.
    bool NoteFollowsMovedFile(TNoteObject* note, const QString& path);
    // Every open note whose file went from its name and is one of the
    // tree's notes now follows it there.
    void FollowMovedNoteFiles();
    // Before a note is written: when its file went from its name and is
    // somewhere in the notes folder now (the tree not reloaded since), the
    // note follows it there, so the save does not make the old name again.
    void FollowMovedNoteFile(TNoteObject* note);
    // Drag and drop inside the note tree: the drag starts from the focused
    // node; the drop is a move (true) or nothing.
    void vtNotesStartDrag();
    bool vtNotesDragOver(const QObject* source, TNoteNode* target) const;
    bool vtNotesDragDrop(const QObject* source, TNoteNode* target);
    // Drags start with the mouse (mnuOptionsEnableDragDrop checked).
    bool FNoteTreeDragAutomatic = false;

    // =======================================================================
    // Table commands (src/notes)
    // =======================================================================
public:
    // The table menu, the table toolbar and the grid's popup (all created by
    // createTableCommands); the commands run through TableCommand.
    enum class TableCmd {
        Insert, InsertRow, InsertRowBelow, InsertCol, InsertColRight, DeleteRow, DeleteCol, DeleteTable,
        SelectTable, MergeCells, SplitCells, AutoSizeAll, DefaultSizeAll, CopyWholeTable, PasteWholeTable,
        BorderLeft, BorderRight, BorderTop, BorderBottom, BorderNone, BorderAll, BorderOuter, InsertSum,
        InsertAvg, InsertCount, InsertMax, InsertMin, RemoveFormula, FormatCells, OpenLink, Properties,
        GridCopy, GridCut, GridPaste
    };
    QMenu* mnuTableBorder = nullptr;
    QMenu* mnuTableInsertFormula = nullptr;
    QMenu* mnuRightTableBorder = nullptr;
    QMenu* mnuRightTableInsert = nullptr;
    // The colour drop-downs of table notes on the colour toolbar: the font
    // and background colour of the selected cells; "Automatic" gives the
    // cells the notes' background colour.
    QAction* pbGridTextColor = nullptr;
    QAction* pbGridBackColor = nullptr;
    TQVColorPalette* pbGridTextColorPalette = nullptr;
    TQVColorPalette* pbGridBackColorPalette = nullptr;
    QAction* mnuGridBackColorAutomatic = nullptr;

    void createTableCommands();
    void createGridColorDropDowns();
    void pbGridTextColorPaletteChange(TColor color);
    void pbGridBackColorPaletteChange(TColor color);
    void mnuGridBackColorAutomaticClick();
    void TableCommand(TableCmd command);
    void UpdateTableFormatControls(int col, int row);
    void mnuTablePopup();
    void mnuRightGridPopup();
    // Connects a note grid's events to the handlers below (every note grid
    // shares them with the template grid).
    void BindTableGridEvents(TQVGrid* grid);
    void QVGrid1Enter(TQVGrid* grid);
    void QVGrid1SelectCell(TQVGrid* grid, int col, int row);
    void QVGrid1KeyDown(TQVGrid* grid, int key);
    bool QVGrid1StartSort();
    void QVGrid1ColumnResized(TQVGrid* grid, int col);
    void QVGrid1RowResized(TQVGrid* grid, int row);
    // IsCaretInRichTable, IsPictureSelected and IsCaretOnLink: see the
    // rich-text editing commands.

    // =======================================================================
    // Diagram commands (src/notes)
    // =======================================================================
public:
    QWidget* SpTBXDockGraph = nullptr;
    QToolBar* TBGraph = nullptr;
    QWidget* PanelDiagramButtons1 = nullptr;

    // Binds the diagram actions and selectors (and the diagram events) to
    // one diagram; none unbinds them, returns the insert tool to idle and
    // hides the element-button panel.
    void BindDiagramActions(TQVDiagram* diagram);
    void UpdateDiagramToolbar();

    // src/notes/main_diagramcmds*.cpp; the action and selector classes are
    // declared in main_diagramcmds.h.
    // Insert tools (one checked at a time) and the automatic end arrow.
    QAction* mnuGraphIdle = nullptr;
    QAction* mnuGraphRect = nullptr;
    QAction* mnuGraphLine = nullptr;
    QAction* mnuGraphLineEcke = nullptr;
    QAction* mnuGraphKurve = nullptr;
    QAction* mnuDiagramAutoPaintArrow = nullptr;
    // Alignment and same size.
    QAction* mnuDgrAligLeft = nullptr;
    QAction* mnuDgrAlignRight = nullptr;
    QAction* mnuDgrAlignTop = nullptr;
    QAction* mnuDgrAlignBottom = nullptr;
    QAction* mnuDgrAlignHCenter = nullptr;
    QAction* mnuDgrAlignVCenter = nullptr;
    QAction* mnuDgrSameWidth = nullptr;
    QAction* mnuDgrSameHeight = nullptr;
    QAction* mnuDgrSameSize = nullptr;
    QMenu* mnuDgrAlign = nullptr;
    // Arrow heads: the start and end submenus.
    QMenu* mnuDiagramStartArrow = nullptr;
    QMenu* mnuDiagramEndArrow = nullptr;
    // The diagram's popup menu mnuRightGraph.
    QAction* mnuRightGraphEdit = nullptr;
    QAction* mnuRightGraphCut = nullptr;
    QAction* mnuRightGraphCopy = nullptr;
    QAction* mnuRightGraphPaste = nullptr;
    QAction* mnuRightGraphDelete = nullptr;
    QAction* mnuRightGraphPicture = nullptr;
    QAction* mnuRightGraphBringToFront = nullptr;
    QAction* mnuRightGraphBringToBack = nullptr;
    // The element-button panel.
    QAction* mnuDiagramElements = nullptr;
    DiagramElementBar* DiagramButtons1 = nullptr;
    QLabel* labelDiagramControls = nullptr;
    QToolButton* pbCloseDiagramControls = nullptr;
    // The diagram actions and selectors bound to the current diagram.
    TDiagramAction* DiagramSendToBack1 = nullptr;
    TDiagramAction* DiagramBringToFront1 = nullptr;
    TDiagramAction* DiagramAlign1 = nullptr;
    TDiagramAction* DiagramArrowShape1 = nullptr;
    TDiagramAction* DiagramBlockPicture1 = nullptr;
    TDgrListSelector* DgrPenWidthSelector1 = nullptr;
    TDgrListSelector* DgrPenStyleSelector1 = nullptr;
    TDgrListSelector* DgrGradientDirectionSelector1 = nullptr;
    TDgrListSelector* DgrShadowSelector1 = nullptr;
    TDgrColorSelector* DgrColorSelector1 = nullptr;
    TDgrColorSelector* DgrTextColorSelector1 = nullptr;
    TDgrColorSelector* DgrPenColorSelector1 = nullptr;

    void createDiagramCommands();
    void ApplyDiagramCommandCaptions();
    // The current note's diagram in the notes module (also a read-only
    // one); none otherwise.
    TQVDiagram* CurrentDiagram() const;
    void mnuGraphIdleClick();
    void mnuGraphKurveClick();
    void mnuGraphLineClick();
    void mnuGraphLineEckeClick();
    void mnuGraphRectClick();
    // mnuDgrAligLeft .. mnuDgrSameSize.
    void DiagramAlignClick(TBlockAlignment mode);
    // The arrow items: source 0 the end (target) arrow, 1 the start arrow.
    void DiagramArrowClick(int source, TArrowShape shape);
    void mnuRightGraphBringToFrontClick();
    void mnuRightGraphBringToBackClick();
    void mnuRightGraphPictureClick();
    // In-place text editing (also F2 and a double click on an element).
    void mnuRightGraphEditClick();
    void mnuDiagramElementsClick();
    void mnuRightGraphPopup();
    // The events of the bound diagram.
    void QVDiagram1InsertDControl(TQVDiagram* diagram, int id);
    void QVDiagram1LinkAdded(TQVDiagram* diagram, int id);
    void QVDiagram1SelectDControl(TQVDiagram* diagram);
    void QVDiagram1KeyDown(int key, Qt::KeyboardModifiers modifiers);

private:
    // The diagram the actions are bound to, and its event connections.
    QPointer<TQVDiagram> FBoundDiagram;
    QList<QMetaObject::Connection> FDiagramConnections;

public:

    // =======================================================================
    // Links and search (src/notes)
    // =======================================================================
public:
    // ---- links and bookmarks (src/notes/main_links*.cpp) -------------------
    QAction* ActionInsertHyperlink = nullptr;    // Ctrl+Shift+F7
    QAction* ActionAddReferenceToNote = nullptr; // Ctrl+F7
    QAction* ActionHighlightAllUrls = nullptr;   // Ctrl+Shift+H
    QAction* ActionBookmarkSet = nullptr;        // Ctrl+Shift+M
    QAction* ActionBookmarkGoto = nullptr;       // Ctrl+M
    QMenu* mnuBookmarks = nullptr;
    QMenu* mnuRightBookmarks = nullptr;

    // Follows a link: notes of the notes folder open in a new tab, other
    // files and web links go to the desktop's handler (QDesktopServices),
    // never to a shell. Interactive: a user command asked for it (questions
    // and messages are shown); the double-click path passes false. Local
    // programs and links other than http, https and mailto are always asked
    // about first.
    void OpenLink(const QString& link, bool interactive);
    // The click on a link of a note editor.
    void RichViewEdit1Jump(const QString& target);
    // The target of the link at the caret of the current rich-text note
    // (editable or read-only); empty when the caret is on no link.
    QString LinkTargetAtCaret() const;
    void mnuRightOpenLinkClick();
    // A double click in a note editor: with DblClickOpensNote posts
    // WM_USER+130, whose handler (WMOpenLinkAtCaret) follows the link at the
    // caret without questions.
    void RichViewEdit1DblClick();
    void OpenLinkAtCaretMessage();
    // Connects a note's rich-text editor to the link handlers (once).
    void BindLinkEvents(QVRichEdit* editor);

    void ActionInsertHyperlinkExecute();
    void mnuEditLinkClick();
    void ActionAddReferenceToNoteExecute();
    void AddReferenceToNote();
    void mnuRemoveAllLinksClick();
    void RemoveAllLinks();
    void mnuHighlightAllUrlsClick();
    void HighlightAllUrls();

    // The "file://" target of a note reference: the path below the notes
    // folder (or the whole path of a file elsewhere) in portable form, with
    // "/" as separator.
    static QString NoteReferenceTarget(const QString& path, const QString& notesFolder);
    // The file a note link names ("file://sub/x.rvf", "sub/x.rvf",
    // "file:///home/u/x.rvf", "$:/notes/x.rvf"); a relative path lies in the
    // notes folder. Empty when the link is no note link (see IsNoteLink).
    static QString NoteLinkPath(const QString& link, const QString& notesFolder);
    // A file link or a link without a scheme whose extension is one of the
    // note extensions (".rvf", ".rvfenc", ".tbl", ".tblenc", ".dgr").
    static bool IsNoteLink(const QString& link);
    // The link style of a text style: MakeLink sets the link with its
    // target, underline and blue (0xFF0000); otherwise the link goes, with
    // underline, and the text takes the window-text colour. Bookmarks of the
    // text stay.
    static QTextCharFormat LinkStyleConversion(const QTextCharFormat& style, bool makeLink,
                                               const QString& target = QString());
    // Every link of the document made plain (one undo step); the number of
    // links changed.
    static int RemoveAllLinksFrom(QTextDocument* document);
    // Every web address, "mailto:" and "file://" link written as text that is
    // not a link yet becomes one (one undo step); the number made.
    static int HighlightUrlsIn(QTextDocument* document);

    // Bookmarks of the current rich-text note.
    void ActionBookmarkSetExecute();
    void SetNamedBookmark(TMyNote* note, const QString& name);
    void GotoNamedBookmark(TMyNote* note, const QString& name);
    void mnuSetBookmark0Click();
    void mnuSetBookmark8Click();
    void mnuSetBookmark9Click();
    void mnuGotoBookmark0Click();
    void mnuGotoBookmark8Click();
    void mnuGotoBookmark9Click();
    void ActionBookmarkGotoExecute();
    void mnuBookmarkDeleteAllClick();

    // ---- global search and find (src/notes/main_search*.cpp) ---------------
    QComboBox* cmbGlobalSearch = nullptr;
    QTreeWidget* ListViewSearchResult = nullptr;
    QWidget* RzGroupGlobalSearch = nullptr;
    QWidget* RzGroupGlobalSearchOptions = nullptr;
    QRadioButton* rbAllWords = nullptr;
    QRadioButton* rbOneWord = nullptr;
    QRadioButton* rbGlobalSearchAllFolders = nullptr;
    QRadioButton* rbGlobalSearchCurrentFolderSubFolder = nullptr;
    QRadioButton* rbGlobalSearchCurrentFolder = nullptr;
    QCheckBox* cbGlobalSearchWholeWords = nullptr;
    QCheckBox* cbGlobalSearchMatchCase = nullptr;
    QPushButton* pbGlobalSearch = nullptr;
    QLabel* PanelGlobalSearchResults = nullptr;
    QAction* pbRightGlobalSearchOpen = nullptr;
    QAction* ActionGlobalSearch = nullptr; // Shift+F3
    QAction* ActionFind = nullptr;         // Ctrl+F
    QAction* ActionFindNext = nullptr;     // F3
    QAction* ActionReplace = nullptr;      // Ctrl+H
    // The find and replace dialogs of table notes.
    TFindDialog* FindDialog1 = nullptr;
    TFindDialog* ReplaceDialog1 = nullptr;

    void ActionGlobalSearchExecute();
    void QVPageControlLeftChange();
    void RzGroupGlobalSearchResize();
    // Enter starts the search, Esc goes back to the note tree; true when the
    // key was used.
    bool cmbGlobalSearchKeyDown(int key);
    // Starts a global search with the search page's text and options. The
    // notes are read on other threads; the rows arrive when it is done (busy
    // cursor meanwhile).
    void pbGlobalSearchClick();
    // Waits for the running global search and shows its rows (tests); false
    // on time-out.
    bool WaitForGlobalSearch(int milliseconds = 60000);
    bool IsGlobalSearchRunning() const;
    // The file of a result row.
    QString SearchResultPath(QTreeWidgetItem* item) const;
    void ListViewSearchResultClick(QTreeWidgetItem* item);
    void pbRightGlobalSearchOpenClick();

    void ActionFindExecute();
    void ActionFindNextExecute();
    void ActionReplaceExecute();
    void FindDialog1Find();
    void ReplaceDialog1Find();
    void ReplaceDialog1Replace(bool all);

private:
    void createLinkAndSearchCommands();
    void createSearchPage();
    void ApplyLinkAndSearchCaptions();
    void applySearchCaptions();
    void mnuRightLinkPopup();
    void globalSearchFinished(quint64 number, const QList<GlobalSearchHit>& hits);
    // The words and options of the search page.
    GlobalSearchOptions globalSearchOptions() const;
    // Searches the table of the older text form with a hidden table editor.
    bool legacyTableMatches(const QString& path, const GlobalSearchOptions& options);
    bool searchGrid(TQVGrid* grid, const QString& text, bool matchCase, bool wholeWords, bool down,
                    bool reportMissing = true, bool fromFirstCell = false);
    // Find next; a table just loaded from a search result is searched from
    // its first cell on, that cell included. roundTheEnd: a search result
    // opened in the tab that shows it goes on from the start when nothing
    // follows the caret or the cell cursor.
    void findNextInNote(bool fromFirstCell, bool roundTheEnd = false);
    // Whether a tab shows the note of this file.
    bool isNoteShownInTab(const QString& path) const;
    // The rich-text find and replace dialogs and the repeated search.
    void ShowRichFindDialog(QVRichEdit* editor, bool replace);
    void RichFindNextAgain(QVRichEdit* editor);
    GlobalSearchRunner* FGlobalSearchRunner = nullptr;
    quint64 FGlobalSearchNumber = 0;
    // The words and options of the running search.
    QStringList FGlobalSearchWords;
    bool FGlobalSearchAllWords = true;
    bool FGlobalSearchMatchCase = false;
    bool FGlobalSearchWholeWords = false;
    QString FGlobalSearchNotesDir;

public:

    // =======================================================================
    // Export and print (src/notes/main_export*.cpp, main_print*.cpp,
    // main_mail*.cpp; src/organizer/main_listprint*.cpp)
    // =======================================================================
public:
    // Ctrl+P and Ctrl+Shift+P; the File menu's items (export, export of
    // all notes and mail, page set-up only in the notes module).
    QAction* ActionPrintPreview = nullptr;
    QAction* mnuPrint = nullptr;
    QAction* mnuPrintPreview = nullptr;
    QAction* mnuPrintSettings = nullptr;
    QAction* mnuExport = nullptr;
    QAction* mnuExportAllNotes = nullptr;
    QAction* mnuSendByMail = nullptr;

    // Creates the items above (step of createComponents), their captions
    // (step of ApplyComponentCaptions) and their visibility by module.
    void createExportPrintCommands();
    void ApplyExportPrintCaptions();
    void UpdateExportPrintCommands();

    // Print and print preview of the current note, the to-do list, the
    // calendar page or the contacts; the page set-up of rich-text prints
    // (header, footer, margins; diagrams: their printer's page).
    void ActionPrintExecute();
    void ActionPrintPreviewExecute();
    // The to-do list, the contacts and the calendar's table page print
    // through their list templates; true when the current page is one of them.
    bool PrintOrganizerList(bool preview);
    void mnuPrintSettingsClick();

    // The current note as HTML, RTF or text (rich text), HTML, XLS or XLSX
    // (table) or PNG (diagram), after the save dialog.
    void mnuExportClick();
    // Every note of the notes folder into a chosen folder (TdlgExportAll).
    void mnuExportAllNotesClick();
    // The walk of the export of all notes below Node; notes that could not
    // be read or written are added to run.Failed.
    void ExportNote(TNoteNode* Node, TExportAllRun& run);

    // The current note as the attachment of a new mail.
    void mnuSendByMailClick();

    // The HTML prints of the lists: the rows their grids show, filled into
    // the list's template, written to the temporary folder and shown in
    // the HTML preview, from which the user prints. Preview makes no
    // difference. False (after a message) when the template cannot be read
    // or the page cannot be written; no preview opens then.
    bool PrintTodoList(bool Preview);
    bool PrintPlanner(bool Preview);
    bool PrintAddresses(bool Preview);
    // The HTML preview window for a file, modally (PreviewMaximized).
    void ShowHtmlPreview(const QString& FileName);

    // =======================================================================
    // Note panels (src/notes): the groups and clips pages of the left page
    // control (main_clips.cpp, main_clips_folders.cpp), the restore from
    // backup copies (main_restorebak.cpp), the notes by date
    // (main_filelist.cpp) and the word count (main_wordcount.cpp)
    // =======================================================================
public:
    // View menu: show the groups or the clips page in the notes module.
    QAction* mnuGroups = nullptr;
    QAction* mnuClips = nullptr;
    // The clips page's toolbar and popup items.
    QToolBar* TBClips = nullptr;
    QAction* pbClipNew = nullptr; // with the menu of the two items below
    QAction* pbClipNewClip = nullptr;
    QAction* pbClipNewFolder = nullptr;
    QAction* pbClipEdit = nullptr;
    QAction* pbClipDelete = nullptr;
    QAction* pbClipSaveFromSelection = nullptr;
    QAction* pbClipUse = nullptr;
    QAction* mnuRightClipEdit = nullptr;
    QAction* mnuRightClipDelete = nullptr;
    QAction* mnuRightClipUse = nullptr;
    QAction* mnuRightClipRename = nullptr;
    // The note tree's restore item, the File menu's notes by date and the
    // Tools menu's word count.
    QAction* mnuRightRestoreBAK = nullptr;
    QAction* mnuNotesByDate = nullptr;
    QAction* mnuWordCount = nullptr;

    // Creates the items above and connects them (step of createComponents);
    // their captions (step of ApplyComponentCaptions).
    void createNotePanelCommands();
    void ApplyNotePanelCaptions();
    void mnuGroupsClick();
    void mnuClipsClick();

    // The folder ListViewClip shows (the clips folder until another one is
    // shown) and the file of a clip caption in it.
    QString ShownClipFolder() const;
    QString ClipFile(const QString& caption) const;
    // The selected row of ListViewClip and the kind of a row ("level_up",
    // "folder", "clip"; empty for none).
    QListWidgetItem* SelectedClipRow() const;
    static QString ClipRowKind(const QListWidgetItem* row);
    // The clip commands without their name questions. Each reports a
    // refused name (texts 1005, 2331, 2324) and returns false.
    bool NewClip(const QString& name);
    bool NewClipFolder(const QString& name);
    bool SaveClipFromSelection(const QString& name);
    bool RenameClipRow(QListWidgetItem* row, const QString& newName);
    // Opens a clip in its tab or a new one.
    bool EditClip(const QString& caption);
    bool ClipIsGone(const QString& file);
    // "..": the parent folder with the folder just left selected; a folder:
    // that folder; a clip: inserted at the caret of an editable rich-text
    // note. True when something was done.
    bool UseClipRow(QListWidgetItem* row);
    // Inserts a clip file at the cursor of an editor (one undo step).
    bool InsertClipFile(QVRichEdit* editor, const QString& fileName);
    // Deletes the row's clip or folder after the question (Yes only).
    bool DeleteClipRow(QListWidgetItem* row);
    // Moves the dragged clip or folder into the target folder row or "..".
    bool MoveClipRow(QListWidgetItem* dragged, QListWidgetItem* target);
    // What a drag of a row carries: the clip as rich text (which the note
    // editors take on a drop) and the row's caption.
    QMimeData* ClipDragData(const QListWidgetItem* row) const;
    // After a drop of a clip in a note editor: the colours again, the focus.
    void ClipDroppedOnEditor(QWidget* target);
    // Lets a note editor take clips dropped from the list at the drop point.
    void BindClipDrops(QVRichEdit* editor);
    // A clip dropped on an editor: inserted where it was dropped. False
    // when the drop is no clip of the list or the editor takes none.
    bool DropClipOnEditor(QVRichEdit* editor, QDropEvent* drop);
    // Before a clip folder is deleted, renamed or moved: the clips of it
    // open in tabs are saved and closed; refused with text 2335 when one is
    // in a locked tab or cannot be saved. A clip of it that another program
    // holds refuses with failureText. True when the folder may go.
    bool ReleaseClipFolder(const QString& folder, int failureText);

    void pbClipNewClipClick();
    void pbClipNewFolderClick();
    void pbClipSaveFromSelectionClick();
    void pbClipEditClick();
    void pbClipUseClick();
    void pbClipDeleteClick();
    void mnuRightClipRenameClick();
    void mnuRightClipPopup(const QPoint& position);

    // Restore from a backup copy: the item is enabled for the note of the
    // active tab when one of its copies exists.
    void UpdateRestoreBakCommand();
    void mnuRightRestoreBAKClick();
    void mnuNotesByDateClick();
    // The word count: enabled in the notes module for a rich-text note.
    void UpdateWordCountCommand();
    void mnuWordCountClick();
    // The counts of the current note's selection (laid out at the editor's
    // width) and the message text; empty without a rich-text note.
    WordCountTotals CountSelection(const QVRichEdit& editor) const;
    QString WordCountText() const;

private:
    void createClipCommands();
    void createClipDragAndDrop();
    void createRestoreBakCommand();
    void createNotesByDateCommand();
    void createWordCountCommand();

public:

    // =======================================================================
    // To-do view (src/organizer)
    // =======================================================================
public:
    // Components (created by createTodoPage and createTodoFilterPage; the
    // settings loader and writer read and set some of them directly).
    QToolBar* TBXToolbar1 = nullptr;
    QAction* pbTodoNew = nullptr;
    QAction* pbTodoEdit = nullptr;
    QAction* pbTodoDelete = nullptr;
    QLabel* LabelFind = nullptr;
    QLineEdit* dfTodoFind = nullptr;
    QWidget* PanelTodoInputLine = nullptr;
    QComboBox* cmbTodoInputLinePriority = nullptr;
    QLineEdit* dfTodoInputLine = nullptr;
    QComboBox* cmbTodoInputLineGroup = nullptr;
    // The grid, the splitter and the note field share PanelTodo; the note
    // field sits at the bottom, the splitter directly above it.
    QWidget* PanelTodo = nullptr;
    TQVNextGrid* NextGridTodo1 = nullptr;
    QWidget* NxSplitterTodo = nullptr;
    QWidget* PanelTodoMemo = nullptr;
    QLabel* Label1TodoNote = nullptr;
    QToolButton* pbTodoMemoClose = nullptr;
    QPlainTextEdit* PlusMemoTodo = nullptr; // a TUrlMemo
    // The filter page tsLeftTodo.
    QLabel* PanelHeaderTodoFolder = nullptr;
    TQVRadioButton* rbTodoShowAll = nullptr;
    TQVRadioButton* rbTodoShowCompleted = nullptr;
    TQVRadioButton* rbTodoShowTrash = nullptr;
    QLabel* PanelHeaderTodoFilter = nullptr;
    QLabel* LabelTodoGroup = nullptr;
    QComboBox* cmbTodoGroups = nullptr;
    QCheckBox* cbTodoHideCompleted = nullptr; // a TQVCheckBox
    // The grid's popup menu mnuRightTodo.
    QAction* pbRightTodoNew = nullptr;
    QAction* pbRightTodoEdit = nullptr;
    QAction* mnuRightTodoQuickEdit = nullptr;
    QAction* pbRightTodoDelete = nullptr;
    QAction* pbRightTodoRestoreFromTrash = nullptr;
    QMenu* mnuRightTodoGroup = nullptr;
    QMenu* mnuRightTodoPriority = nullptr;
    QAction* mnuRightTodoPriorityUrgent = nullptr;
    QAction* mnuRightTodoPriorityHigh = nullptr;
    QAction* mnuRightTodoPriorityNormal = nullptr;
    QAction* mnuRightTodoPriorityLow = nullptr;
    QMenu* mnuRightTodoCompletion = nullptr;
    QAction* pbRightTodoCompletionIncrease = nullptr;
    QAction* pbRightTodoCompletionDecrease = nullptr;
    QAction* mnuRightTodoCompletion0 = nullptr;
    QAction* mnuRightTodoCompletion25 = nullptr;
    QAction* mnuRightTodoCompletion50 = nullptr;
    QAction* mnuRightTodoCompletion75 = nullptr;
    QAction* mnuRightTodoCompletion100 = nullptr;
    QAction* pbRightTodoShowGroup = nullptr;
    QAction* pbRightTodoRemoveGroupFilter = nullptr;
    // The to-do items of the View menu.
    QAction* mnuTodoShowInputLine = nullptr;
    QAction* mnuTodoShowNoteField = nullptr;
    QMenu* mnuTodoColumns = nullptr;
    QAction* mnuTodoShowColumnPriority = nullptr;
    QAction* mnuTodoShowColumnGroup = nullptr;
    QAction* mnuTodoShowColumnDueDate = nullptr;
    QAction* mnuTodoShowColumnCompletion = nullptr;
    QAction* mnuTodoShowColumnFinished = nullptr;
    QAction* mnuTodoShowColumnMemo = nullptr;
    // In the rich-text editor's popup menu: the selected text as a new to-do.
    QAction* mnuRightAddTodo = nullptr;
    QAction* ActionTodoNew = nullptr;
    QAction* ActionTodoEdit = nullptr;
    QAction* ActionTodoDelete = nullptr;
    QAction* ActionTodoFill = nullptr;
    // The images of the priority column and box (urgent, high, normal, low)
    // and of the note column (one image: the entry has a note).
    TQVImageList* ImageListTodoPriority = nullptr;
    TQVImageList* ImageListTodoNote = nullptr;

    // A cell is being edited in place by quick edit.
    bool FTodoQuickEdit = false;
    // The entry whose note PlusMemoTodo shows (none when null); trusted only
    // while the list still holds an entry of that id (CurrentTodo).
    TTodoListItem* FCurrentTodo = nullptr;
    quint64 FCurrentTodoId = 0;
    // An entry to select again after the next fill (0 none).
    quint64 FTodoToSelect = 0;

    void FillTodoGrid();
    // The column layout of the to-do grid in the layout file; the finish-date
    // column is written as the View menu has it, not as the completed view
    // shows it for itself, and read back into that menu item.
    void SaveTodoColumns(const QString& fileName);
    void LoadTodoColumns(const QString& fileName);
    void FillTodoGroupLists();
    // Writes the entry into its row (nothing when no row shows it), then the
    // group list, the group boxes and the view counts.
    void UpdateTodoRow(TTodoListItem* item);
    // UpdateTodoRow for several entries, with the group list, the group
    // boxes and the view counts brought up to date once at the end.
    void UpdateTodoRows(const QList<TTodoListItem*>& items);
    // Reads the row's cells back into its entry.
    void StoreTodoRow(int row);
    void UpdateTodoFilterCaptions();
    // The entry of the selected row when that row is selected; else none.
    TTodoListItem* SelectedTodo() const;
    // The entry FCurrentTodo names when the list still holds it.
    TTodoListItem* CurrentTodo() const;
    // The filter the view controls set.
    TTodoFilter CurrentTodoFilter() const;
    void NewTodo(const QString& subject);
    // The entry dialog for an existing entry; also the reminder window's
    // edit command.
    void EditTodo(TTodoListItem* item);
    // A kept reminder is written instead of the dialog's.
    void ApplyTodoDialog(TTodoListItem* item, const TdlgTodoEdit& dialog,
                         std::optional<TDateTime> keptReminder = std::nullopt);
    void SetSelectedTodosCompletion(int percent);
    void ChangeSelectedTodosCompletion(int step);
    void SetSelectedTodosPriority(const QString& name);
    void SetSelectedTodosGroup(const QString& name);
    bool IsQuickEditTodoColumn(int column) const;
    void StartTodoQuickEdit();
    void EndTodoQuickEdit();
    void ShowTodoNote();
    void LayoutTodoNoteField();

    // Handlers.
    void ActionTodoNewExecute();
    void ActionTodoEditExecute();
    void ActionTodoDeleteExecute();
    void ActionTodoFillExecute();
    void pbRightTodoRestoreFromTrashClick();
    void pbRightTodoShowGroupClick();
    void mnuRightTodoQuickEditClick();
    void pbRightTodoCompletionIncreaseClick();
    void pbRightTodoCompletionDecreaseClick();
    void mnuRightTodoGroupPopup();
    void mnuRightTodoPopup();
    void mnuTodoShowInputLineClick();
    void mnuTodoShowNoteFieldClick();
    void mnuTodoColumnsPopup();
    void mnuTodoShowColumnPriorityClick();
    void cmbTodoGroupsChange();
    void cmbTodoGroupsCloseUp();
    void cbTodoHideCompletedClick();
    void dfTodoFindChange();
    void dfTodoFindKeyDown(int key);
    // The keys of the quick-entry line (all three of its controls); true
    // when the key was used.
    bool dfTodoInputLineKeyDown(int key);
    void PanelTodoInputLineEnter();
    void PanelTodoInputLineExit();
    void NextGridTodo1AfterEdit(int column, int row);
    void NextGridTodo1ApplyEditText(int column, int row, QString& value);
    void NextGridTodo1BeforeEdit(int column, int row, bool& accept);
    void NextGridTodo1CellDblClick(int column, int row);
    void NextGridTodo1Click();
    void NextGridTodo1ColumnResize(int column);
    void NextGridTodo1DeselectCell(int column, int row);
    void NextGridTodo1KeyDown(int& key, Qt::KeyboardModifiers shift);
    void NextGridTodo1KeyPress(QChar& key);
    void NextGridTodo1CellFormating(int column, int row, TColor& textColor, int& fontStyle);
    void NextGridTodo1AAA_OnBeforeQVHint(int column, int row, QString& hint, bool& showDelayed);
    void NextGridTodo1AAA_OnSelectRow(int row);
    void PlusMemoTodoChange();
    void PlusMemoTodoKeyDown(int key);
    void pbTodoMemoCloseClick();
    void NxSplitterTodoMoved();
    void mnuRightAddTodoClick();

private:
    void createTodoFilterPage();
    void createTodoCommands();
    void createTodoGrid();
    void ApplyTodoCaptions();
    // The grid's column by name.
    int todoColumn(const char* name) const;
    // Writes the cells of a row from its entry.
    void writeTodoCells(int row, const TTodoListItem* item);
    // Appends a row for the entry; its index.
    int appendTodoRow(TTodoListItem* item);
    // The entries of the selected rows, in row order.
    QList<TTodoListItem*> selectedTodos() const;
    // The row of the entry, looked up through the selected row first.
    int todoRowOf(const TTodoListItem* item) const;
    void selectFirstTodoRow();
    void resetTodoInputLine();
    void setTodoHighlight(QWidget* box, bool highlighted);
    void layoutTodoPanel();
    bool FTodoInputHintShown = true;
    bool FTodoInputLineFocused = false;
    bool FInFillTodoGroupLists = false;

    // =======================================================================
    // Calendar view (src/organizer)
    // =======================================================================
public:
    // Components (createCalendarPage, main_planner_components.cpp).
    TSPPlannerSource* SPPlannerSource1 = nullptr;
    QTabWidget* PageControlPlanner = nullptr;
    QWidget* tsPlannerDay = nullptr;
    QWidget* tsPlannerWeek = nullptr;
    QWidget* tsPlannerMonth = nullptr;
    QWidget* tsPlannerYear = nullptr;
    QWidget* tsPlannerTable = nullptr;
    // The toolbar moves into the dock of the active page.
    QToolBar* TBXToolbarPlanner = nullptr;
    QWidget* TBXPlannerDockDay = nullptr;
    QWidget* TBXPlannerDockWeek = nullptr;
    QWidget* TBXPlannerDockMonth = nullptr;
    QWidget* TBXPlannerDockYear = nullptr;
    QWidget* TBXPlannerDockTable = nullptr;
    QAction* pbPlannerNew = nullptr;
    QAction* pbPlannerEdit = nullptr;
    QAction* pbPlannerDelete = nullptr;
    QDateEdit* RzDateTimeEditPlanner = nullptr;
    QAction* pbPlannerToday = nullptr;
    QAction* pbPlannerPrev = nullptr;
    QAction* pbPlannerNext = nullptr;
    QLabel* LabelPlannerFind = nullptr;
    QLineEdit* dfPlannerFind = nullptr;
    // The header lines above the views (the day's is hidden).
    QLabel* NxPanelPlannerDay = nullptr;
    QLabel* NxPanelPlannerWeek = nullptr;
    QLabel* NxPanelPlannerMonth = nullptr;
    QLabel* NxPanelPlannerYear = nullptr;
    TSPDayPlanner* SPDayPlanner1 = nullptr;
    TSPDayPlanner* SPWeekPlanner1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    TSPMonthPlanner* SPMonthPlanner1 = nullptr;
    QScrollArea* ScrollBox2 = nullptr;
    TSPYearPlanner* SPYearPlanner1 = nullptr;
    TQVNextGrid* NextGridPlanner1 = nullptr;
    // The side list of what is due (on tsLeftCalendar, below the calendar).
    TQVVTree* qvtPlanner = nullptr;
    QCalendarWidget* RzCalendarLeft = nullptr;
    QAction* pbRightPlannerNew = nullptr;
    QAction* pbRightPlannerEdit = nullptr;
    QAction* pbRightPlannerDelete = nullptr;
    QAction* mnuBlindPlannerNew = nullptr;
    QAction* mnuBlindPlannerEdit = nullptr;
    QAction* mnuBlindPlannerDelete = nullptr;
    QAction* mnuBlindPlannerToday = nullptr;
    QAction* mnuBlindPlannerPrev = nullptr;
    QAction* mnuBlindPlannerNext = nullptr;
    QAction* ActionPlannerNew = nullptr;
    QAction* ActionPlannerEdit = nullptr;
    QAction* ActionPlannerDelete = nullptr;
    // Alt+1 .. Alt+5: the day, week, month, year and table pages.
    QAction* ActionSelectDay = nullptr;
    QAction* ActionSelectWeek = nullptr;
    QAction* ActionSelectMonth = nullptr;
    QAction* ActionSelectYear = nullptr;
    QAction* ActionSelectTable = nullptr;
    // The images of the organizer grids: 0 a calendar entry, 1 an entry of
    // a series, 2 a contact, 3 a note.
    TQVImageList* ImageListOrganizer = nullptr;
    // The view of the active page; none on the table page.
    TSPBasePlanner* FPlannerView = nullptr;
    // False while GotoPlannerDate sets the date box and the side calendar.
    bool FPlannerDateSync = true;
    // The to-dos and birthdays by day for the generated entries and the
    // side list. While FPlannerIndexFresh is above 0 a step runs that has
    // brought it up to date and changes no to-do or contact.
    std::shared_ptr<TPlannerDayIndex> FPlannerDayIndex;
    int FPlannerIndexFresh = 0;
    // What the generated entries were last brought up to date from when
    // the module was shown, and the source's change count after the table
    // was last filled with that find text.
    std::shared_ptr<TPlannerGeneratedStamp> FPlannerGeneratedStamp;
    // Set by the first generated period.
    bool FPlannerGeneratedAny = false;
    quint64 FPlannerTableChanges = 0;
    QString FPlannerTableFind;
    bool FPlannerTableFilled = false;
    // Set while the table's own edit command runs: it updates its rows in
    // place.
    bool FPlannerTableEditing = false;
    // The day the side list was last filled for, and the timer that fills
    // it again once the day has changed.
    TDateTime FPlannerListDay = 0;
    QTimer* TimerPlannerDay = nullptr;
    void plannerListDayCheck();
    // The index, brought up to date unless a step holds it fresh.
    TPlannerDayIndex& plannerDayIndex();
    // Brings the index up to date and holds it so while the returned guard
    // lives: for a step that changes no to-do or contact but generates many
    // periods (the views each ask for their own).
    std::shared_ptr<void> holdPlannerIndexFresh();

    // Generated entries of a period the source asks for (OnRequestItems).
    void SPPlannerSource1RequestItems(TDateTime startTime, TDateTime endTime);
    // The 60 days before to the 60 days after the side calendar's date.
    void RequestPlannerItems();
    void GotoPlannerDate(TDateTime date, bool sync);
    void SyncPlannerViews();
    void UpdatePlannerHeaders();
    void FillPlannerList();
    void FillPlannerTable();
    void FocusPlannerView();
    // 1 the whole series, 2 only this entry, below 1 cancel.
    int AskDeleteSeries(const QString& subject);
    void ActionPlannerNewExecute();
    void ActionPlannerEditExecute();
    void ActionPlannerDeleteExecute();
    void pbPlannerTodayClick();
    void pbPlannerPrevClick();
    void pbPlannerNextClick();
    void ActionSelectDayExecute();
    void ActionSelectWeekExecute();
    void ActionSelectMonthExecute();
    void ActionSelectYearExecute();
    void ActionSelectTableExecute();
    void PageControlPlannerChange();
    void SPPlannerSource1ItemSave(TSPPlanItem* item);
    void SPPlannerSource1ItemDelete(TSPPlanItem* item);
    void RzCalendarLeftChange();
    // The day formats of the side calendar and of the date box's calendar:
    // days with entries yellow and bold, Saturdays and Sundays red.
    void UpdatePlannerDayFormats(QCalendarWidget* calendar);
    void RzDateTimeEditPlannerDateTimeChange();
    void dfPlannerFindChange();
    void dfPlannerFindKeyDown(int key);
    void qvtPlanneraaa_OnDblClick(TQVVTreeItem* item);
    void NextGridPlanner1CellDblClick(int column, int row);
    void NextGridPlanner1KeyDown(int& key, Qt::KeyboardModifiers shift);
    void NextGridPlanner1ColumnResize(int column);
    // The handlers of the four views (mouse-up, key-down, end of a drag).
    void SPPlannerViewMouseUp(TSPBasePlanner* view);
    void SPPlannerViewKeyDown(TSPBasePlanner* view, QKeyEvent* event);
    void SPPlannerViewEndDrag();

private:
    void createPlannerToolbar();
    void createPlannerViews();
    void createPlannerTable();
    void createPlannerSideList();
    void createPlannerCommands();
    void ApplyPlannerCaptions();
    // Fills ImageListOrganizer from the program folder once it is known.
    void loadOrganizerImages();
    void selectPlannerPage(QWidget* page);
    // The entry a row of the table shows; none when it is gone.
    TSPPlanItem* plannerRowItem(int row) const;
    // On the table page, fills the table again when entries changed since
    // it was filled, keeping the selected entries selected.
    void refreshShownPlannerTable();
    void fillPlannerRow(int row, const TSPPlanItem* item);
    // The table's columns, looked up by name once for a whole fill.
    struct PlannerTableColumns
    {
        explicit PlannerTableColumns(const TQVNextGrid* grid);
        int Image, Subject, StartDate, EndDate, StartTime, EndTime;
    };
    void fillPlannerRow(int row, const TSPPlanItem* item, const PlannerTableColumns& columns);
    // Follows the user's click or key in the week, month and year views.
    void followPlannerViewDate(TSPBasePlanner* view);
    // Brings the focused cell of the month or year view into its scroll box.
    void scrollPlannerViewToFocus();
    // The day formats again once the current change of the source is done.
    void schedulePlannerDayFormats();
    bool FPlannerDayFormatsPending = false;
    // What a calendar's day formats were last made from: the page it shows
    // and the source's change count. While both stay, they are current.
    struct PlannerDayFormatsStamp
    {
        const QCalendarWidget* Calendar = nullptr;
        int Year = 0;
        int Month = 0;
        quint64 Changes = 0;
    };
    QList<PlannerDayFormatsStamp> FPlannerDayFormatsMade;
    // The busy days last found (from their first day), for the next calendar
    // that shows the same days.
    QDate FPlannerBusyFirst;
    quint64 FPlannerBusyChanges = 0;
    QList<bool> FPlannerBusyDays;

public:

    // =======================================================================
    // Contacts view (src/organizer)
    // =======================================================================
public:
    // Components (createContactsPage, main_adr_components.cpp).
    QToolBar* TBXToolbar4 = nullptr;
    QAction* pbAdrNew = nullptr;
    QAction* pbAdrEdit = nullptr;
    QAction* pbAdrDelete = nullptr;
    QLabel* LabelAdrFind = nullptr;
    QLineEdit* dfAdrFind = nullptr;
    TQVNextGrid* NextGridAdr1 = nullptr;
    QAction* mnuRightAdrNew = nullptr;
    QAction* mnuRightAdrEdit = nullptr;
    QAction* mnuRightAdrDelete = nullptr;
    QAction* mnuBlindAdrNew = nullptr;
    QAction* mnuBlindAdrEdit = nullptr;
    QAction* mnuBlindAdrDelete = nullptr;
    // The column items of the View menu, named mnuAdrShowColumn + the part
    // of the column name after "colAdr" (Address for colAdrPostAddress).
    QMenu* mnuAdrColumns = nullptr;
    QAction* ActionAdrNew = nullptr;
    QAction* ActionAdrEdit = nullptr;
    QAction* ActionAdrDelete = nullptr;
    // The next contact dialog opens on its notes page.
    bool FOpenContactAtNotes = false;

    void FillAdrGrid();
    // Fills the contacts grid when its fill is still pending.
    void EnsureAdrGridFilled();
    void FillAdrRow(int row, const TAdrItem* item);
    // The contact dialog for an existing contact; true after OK (also the
    // reminder window's edit command).
    bool EditContact(TAdrItem* item);
    void ActionAdrNewExecute();
    void ActionAdrEditExecute();
    void ActionAdrDeleteExecute();
    void dfAdrFindChange();
    void dfAdrFindKeyDown(int key);
    void NextGridAdr1KeyDown(int& key, Qt::KeyboardModifiers shift);
    void NextGridAdr1KeyPress(QChar& key);
    void NextGridAdr1CellDblClick(int column, int row);
    void NextGridAdr1ColumnResize(int column);
    void NextGridAdr1AAA_OnBeforeQVHint(int column, int row, QString& hint, bool& showDelayed);
    void mnuAdrColumnsPopup();
    void mnuAdrShowColumnNameClick();

private:
    void createAdrCommands();
    void createAdrGrid();
    void ApplyAdrCaptions();
    // The contact of the selected row when that row is selected; else none.
    TAdrItem* selectedContact() const;

public:

    // =======================================================================
    // Alarms and today page (src/organizer)
    // =======================================================================
public:
    // The commands (shortcuts Shift+Ctrl+T and Shift+Ctrl+A for the today
    // page and a new alarm), their Tools menu items and the buttons of
    // TBTools (src/organizer/main_today.cpp).
    QAction* ActionShowToday = nullptr;
    QAction* ActionAlarmOpenList = nullptr;
    QAction* ActionAlarmNew = nullptr;
    QAction* mnuShowToday = nullptr;
    QAction* mnuWeckerNeu = nullptr;
    QAction* mnuWeckerEinstellungen = nullptr;
    QAction* mnuPlannerYearly = nullptr;
    QAction* pbAlarm = nullptr;
    QAction* pbAlarmNew = nullptr;

    // Creates the menu items and buttons above and connects the commands
    // (step of createComponents); their captions (step of
    // ApplyComponentCaptions).
    void CreateAlarmAndTodayCommands();
    void ApplyAlarmAndTodayCaptions();
    // The today page from FTodayTemplate and the organizer lists; empty
    // until start-up is complete.
    void BuildTodayHtml(QString& Html);
    // The today page, modally; nothing while an organizer dialog is open.
    // Sets FLastTodayPage (which the clock tick reads) and FLastTodayShown
    // to the moment of opening.
    void ActionShowTodayExecute();
    // The alarm list, modally, with the clock timer stopped; nothing while
    // the reminder window is visible or an organizer dialog is open.
    void ActionAlarmOpenListExecute();
    // The editor for a new alarm (added to FAlarmList on OK); nothing while
    // the reminder window is visible.
    void ActionAlarmNewExecute();
    // The tray items: nothing while an organizer dialog is open.
    void mnuTrayAlarmClick();
    void mnuTrayAlarmNewClick();
    void mnuTrayShowTodayClick();
    // The yearly entries dialog; afterwards the generated calendar entries
    // are made again.
    void mnuPlannerYearlyClick();
    // True while the reminder window is shown.
    bool IsReminderWindowVisible() const;

    // =======================================================================
    // Utility routines (main_utils.cpp)
    // =======================================================================
public:
    // Makes a text safe between HTML tags of the organizer prints: blank →
    // "&nbsp;"; "<" → "&lt;", ">" → "&gt;", CR LF → "<br>" ("&" stays).
    static void HtmlEscape(QString& text);
    // True when another holder has the note's lock file (path + ".tmp").
    bool IsFileInUse(const QString& path) const;
    // The note-name dialog with a title and a proposed name; the trimmed
    // name on OK, empty otherwise.
    QString AskNoteName(const QString& caption, const QString& name);

private:
    // Creation of the components by role (main_components.cpp).
    void createComponents();
    // The captions of the components created here, from the language texts
    // (run by ApplyLanguage).
    void ApplyComponentCaptions();
    void createActions();
    void createMenus();
    void createToolbars();
    void createLeftSide();
    void createNotesPage();
    void createTodoPage();
    void createCalendarPage();
    void createContactsPage();
    void createServices();
};

// The main window while it exists (the program has one).
extern TfrmMain* frmMain;

// Whether the desktop shows tray icons (QSystemTrayIcon::isSystemTrayAvailable
// unless a check is set). Without a tray, closing and minimizing behave as
// with the tray options off: a close really closes, a minimize minimizes.
bool IsTrayAvailable();
// Replaces the check (tests); an empty function goes back to the real one.
void SetTrayAvailableCheck(std::function<bool()> check);

// The role of ListViewClip's rows that holds their kind: "level_up",
// "folder" or "clip".
constexpr int ClipKindRole = Qt::UserRole + 1;
// The order of ListViewClip: ".." and the folders before the clips, each
// by caption ignoring letter case in the user's locale.
bool ClipListLess(bool aIsClip, const QString& aCaption, bool bIsClip, const QString& bCaption);

// Set by the program block when the program was started minimized.
extern bool StartedMinimized;
// Set while the alarm list or the today page is shown modally; the tray,
// the hot key and every restore do nothing then.
extern bool OrganizerDialogOpen;

// The caption "QV-Quorvane  7.1" (" Portable" appended in portable mode).
QString MainCaption();
void SetMainCaption();

// The reminder window (TdlgReminder, the program's second form) and the
// smart-alert pop-up that the clock tick drives: created by the program
// block after the main window, with the main window's lists and routines
// as their hooks, and freed after it. ShowReminderWindow is the reminder
// window's MyShow.
class TClockTimerWindows;
extern TClockTimerWindows* ReminderWindows;
void CreateReminderWindow();
void ShowReminderWindow();
void FreeReminderWindow();

// Moves every file of folder and its sub-folders that matches mask into
// the trash folder (under free names, dated now); true when all were moved.
bool MoveFolderToTrash(const QString& folder, const QString& mask);
// Moves exactly this file (its name is no mask) into the trash folder under
// a free name, dated now; it stays where it is when the copy fails.
bool MoveFileToTrash(const QString& file);

// The default bounds of the main window when "quorvane.ini" has no
// [Window] values: the size depends on the screen width, the position
// centres the form's current size on the screen.
QRect DefaultWindowRect(const QSize& screenSize, const QSize& currentSize);

// The first-start copy of the example notes from the program folder's
// "templates/examples" into the notes folder: each note is copied only when
// the notes folder has none of that name.
void CopyExampleNotes(const QString& programDir, const QString& notesDir);

// The module chosen at a show: StartWithModule 1 notes, 2 to-do,
// 3 calendar, 4 contacts; otherwise LastModule 1 to-do, 2 calendar,
// 3 contacts, else notes. The result is the navigation bar's item index
// (0 notes, 1 to-do, 2 calendar, 3 contacts).
int StartModuleIndex(int startWithModule, int lastModule);

// The planner time-scale index of a TimeScale in minutes: 5 → 0, 10 → 1,
// 15 → 2, 60 → 5, anything else → 4 (thirty minutes).
int PlannerTimeScaleIndex(int minutes);
