// The components of the main window, created by role with the object names
// the rest of the program looks them up by, and their captions.
#include "main.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "QVHotKey.h"
#include "SPSource.h"
#include "main_navigationbar.h"
#include "QVPageBook.h"
#include "myicons.h"
#include "mySkin.h"
#include "myglobal.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvDiagram.h"
#include "qvFormStyler.h"
#include "qvToolbarDock.h"
#include "qvrichedit.h"

namespace {

// Gives a widget its object name and, when there is one, its accessible
// name (captions set later from the language texts replace it).
template <class Widget>
Widget* named(Widget* widget, const char* objectName, const QString& accessibleName = QString())
{
    widget->setObjectName(QLatin1String(objectName));
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

QAction* newAction(QObject* owner, const char* objectName)
{
    auto* action = new QAction(owner);
    action->setObjectName(QLatin1String(objectName));
    return action;
}

QMenu* newMenu(QWidget* owner, const char* objectName)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QLatin1String(objectName));
    menu->menuAction()->setObjectName(QLatin1String(objectName) + QLatin1String("Item"));
    return menu;
}

// A menu item that runs an action of ActionList1 (the action keeps the
// shortcut; the item follows its enabled state).
QAction* newBoundItem(QMenu* menu, const char* objectName, QAction* action)
{
    QAction* item = newAction(menu, objectName);
    item->setEnabled(action->isEnabled());
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    QObject::connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    menu->addAction(item);
    return item;
}

QWidget* newPage(QWidget* parent, const char* objectName, const QString& accessibleName)
{
    return named(new QWidget(parent), objectName, accessibleName);
}

QVBoxLayout* columnLayout(QWidget* widget, int margin = 0)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(2);
    return layout;
}

// The controls at the top of a page (a search's text and options) may
// scroll on a low window (a small screen or a large scale factor) instead
// of making the whole window that tall; the list below them keeps its room.
// Their width is the panel's, as the splitter sets it.
void scrollTopWhenTooLow(QWidget* page, const QList<QWidget*>& top)
{
    auto* pageLayout = qobject_cast<QBoxLayout*>(page->layout());
    if (!pageLayout || top.isEmpty() || pageLayout->indexOf(top.first()) < 0)
        return;
    const int at = pageLayout->indexOf(top.first());
    auto* content = new QWidget();
    content->setObjectName(page->objectName() + QStringLiteral("Top"));
    content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(pageLayout->spacing());
    for (QWidget* widget : top) {
        pageLayout->removeWidget(widget);
        contentLayout->addWidget(widget);
    }
    auto* scroller = new QScrollArea(page);
    scroller->setObjectName(page->objectName() + QStringLiteral("Scroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidgetResizable(true);
    scroller->setWidget(content);
    // As high as the controls when there is room, never higher.
    scroller->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The page's own background shows through.
    content->setAutoFillBackground(false);
    pageLayout->insertWidget(at, scroller);
}

QToolBar* newToolbar(QWidget* dock, QHBoxLayout* row, const char* objectName)
{
    auto* toolbar = named(new QToolBar(dock), objectName);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(toolbar);
    return toolbar;
}

// A toolbar of the dock TBDock1 with its design place (row, position).
QToolBar* newDockToolbar(TToolbarDock* dock, const char* objectName, int row, int position)
{
    auto* toolbar = named(new QToolBar(dock), objectName);
    toolbar->setIconSize(QSize(16, 16));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    dock->AddToolbar(toolbar, row, position);
    return toolbar;
}

} // namespace

void TfrmMain::createComponents()
{
    createActions();
    createMenus();
    createToolbars();
    CreateAlarmAndTodayCommands();

    auto* central = named(new QWidget(this), "PanelMain");
    QVBoxLayout* centralLayout = columnLayout(central);
    centralLayout->setSpacing(0);
    centralLayout->addWidget(TBDock1);

    Splitter1 = named(new QSplitter(Qt::Horizontal, central), "Splitter1", QStringLiteral("Splitter"));
    Splitter1->setChildrenCollapsible(false);
    centralLayout->addWidget(Splitter1, 1);
    centralLayout->addWidget(TBDock2);
    setCentralWidget(central);

    createLeftSide();

    QVPageBookRight = named(new TQVPageBook(Splitter1), "QVPageBookRight", QStringLiteral("Module pages"));
    Splitter1->addWidget(QVPageBookRight);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    createNotesPage();
    createNoteTreeCommands();
    createNoteTabCommands();
    createRichTextCommands();
    createNoteFileCommands();
    createTabGroupCommands();
    createCryptCommands();
    createTableCommands();
    createNoteMoveCommands();
    createDiagramCommands();
    createExportPrintCommands();
    createLinkAndSearchCommands();
    createNotePanelCommands();
    createTodoPage();
    createCalendarPage();
    createContactsPage();
    createServices();
    scrollTopWhenTooLow(TabSheetSearch, {RzGroupGlobalSearch, RzGroupGlobalSearchOptions});
    QVPageBookLeft->Loaded();
    QVPageBookRight->Loaded();
    createCaptionedItems();
    createSmallCommands();
    // The system's look of the page controls, group boxes and memos.
    (new TqvFormStyler(this))->Loaded();
}

void TfrmMain::FitSearchOptionsToScreen()
{
    auto* scroller = TabSheetSearch ? TabSheetSearch->findChild<QScrollArea*>() : nullptr;
    if (!scroller || !scroller->widget())
        return;
    scroller->setMinimumHeight(0);
    const int whole = scroller->widget()->sizeHint().height();
    const QRect frame = frameGeometry();
    const int room = ScreenAreaAt(frame.topLeft()).height() - (frame.height() - height());
    const int lowest = minimumSizeHint().height() + whole - scroller->minimumSizeHint().height();
    if (lowest <= room)
        scroller->setMinimumHeight(whole);
}

void TfrmMain::createActions()
{
    ActionList1 = new QObject(this);
    ActionList1->setObjectName(QStringLiteral("ActionList1"));

    auto addCommand = [this](const char* objectName, const QKeySequence& shortcut, auto handler) {
        QAction* action = newAction(ActionList1, objectName);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        // Shortcuts of actions work while the main window is active.
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };

    ActionSaveAll = addCommand("ActionSaveAll", QKeySequence(QStringLiteral("Ctrl+Shift+S")),
                               &TfrmMain::ActionSaveAllExecute);
    ActionRefreshNotelist = addCommand("ActionRefreshNotelist", QKeySequence(Qt::Key_F5),
                                       &TfrmMain::ActionRefreshNotelistExecute);
    ActionPrint = addCommand("ActionPrint", QKeySequence(), &TfrmMain::ActionPrintExecute);
    ActionNewTab =
        addCommand("ActionNewTab", QKeySequence(QStringLiteral("Ctrl+N")), &TfrmMain::ActionNewTabExecute);
    ActionSelectFolderPanel = addCommand("ActionSelectFolderPanel", QKeySequence(),
                                         &TfrmMain::ActionSelectFolderPanelExecute);
    ActionToTraybar = addCommand("ActionToTraybar", QKeySequence(Qt::Key_F8), &TfrmMain::ActionToTraybarExecute);
    ActionShowToday = addCommand("ActionShowToday", QKeySequence(), &TfrmMain::ActionShowTodayExecute);
    ActionAlarmOpenList = addCommand("ActionAlarmOpenList", QKeySequence(), &TfrmMain::ActionAlarmOpenListExecute);
    ActionBackup = addCommand("ActionBackup", QKeySequence(), &TfrmMain::ActionBackupExecute);
    // The commands below belong to their views; they are triggered there.
    ActionPaste = newAction(ActionList1, "ActionPaste");
    ActionAlarmNew = newAction(ActionList1, "ActionAlarmNew");
    ActionTodoNew = newAction(ActionList1, "ActionTodoNew");
    ActionPlannerNew = newAction(ActionList1, "ActionPlannerNew");
    ActionAdrNew = newAction(ActionList1, "ActionAdrNew");
}

void TfrmMain::createMenus()
{
    TBToolbar2 = named(new QMenuBar(this), "TBToolbar2", QStringLiteral("Main menu"));
    setMenuBar(TBToolbar2);

    // A checkable item whose handler sets the check itself: Qt's own toggle
    // is taken back first.
    auto connectToggle = [this](QAction* item, void (TfrmMain::*handler)()) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this, item, handler](bool checked) {
            const QSignalBlocker blocker(item);
            item->setChecked(!checked);
            (this->*handler)();
        });
    };

    // File
    mnuFile = newMenu(this, "mnuFile");
    newBoundItem(mnuFile, "mnuSaveAll", ActionSaveAll);
    mnuFile->addSeparator();
    mnuExit = newAction(mnuFile, "mnuExit");
    connect(mnuExit, &QAction::triggered, this, &TfrmMain::mnuExitClick);
    mnuFile->addAction(mnuExit);
    TBToolbar2->addMenu(mnuFile);

    // Edit, Style, Insert, Table: the note commands fill them.
    mnuEdit = newMenu(this, "mnuEdit");
    TBToolbar2->addMenu(mnuEdit);
    mnuStyle = newMenu(this, "mnuStyle");
    TBToolbar2->addMenu(mnuStyle);
    mnuInsert = newMenu(this, "mnuInsert");
    TBToolbar2->addMenu(mnuInsert);
    mnuTable = newMenu(this, "mnuTable");
    TBToolbar2->addMenu(mnuTable);

    // View: the modules and the panels.
    mnuView = newMenu(this, "mnuView");
    mnuModuleNotes = newAction(mnuView, "mnuModuleNotes");
    mnuModuleTodo = newAction(mnuView, "mnuModuleTodo");
    mnuModuleCalendar = newAction(mnuView, "mnuModuleCalendar");
    mnuModuleContacts = newAction(mnuView, "mnuModuleContacts");
    connect(mnuModuleNotes, &QAction::triggered, this, &TfrmMain::mnuModuleNotesClick);
    connect(mnuModuleTodo, &QAction::triggered, this, &TfrmMain::mnuModuleTodoClick);
    connect(mnuModuleCalendar, &QAction::triggered, this, &TfrmMain::mnuModuleCalendarClick);
    connect(mnuModuleContacts, &QAction::triggered, this, &TfrmMain::mnuModuleContactsClick);
    mnuView->addActions({mnuModuleNotes, mnuModuleTodo, mnuModuleCalendar, mnuModuleContacts});
    mnuView->addSeparator();
    mnuShowNavigationBar = newAction(mnuView, "mnuShowNavigationBar");
    connectToggle(mnuShowNavigationBar, &TfrmMain::mnuShowNavigationBarClick);
    mnuShowNavigationBar->setChecked(true);
    mnuViewRuler = newAction(mnuView, "mnuViewRuler");
    mnuViewRuler->setCheckable(true);
    mnuViewRuler->setChecked(true);
    mnuShowReminder = newAction(mnuView, "mnuShowReminder");
    connect(mnuShowReminder, &QAction::triggered, this, &TfrmMain::mnuShowReminderClick);
    mnuView->addActions({mnuShowNavigationBar, mnuViewRuler, mnuShowReminder});
    mnuView->addSeparator();
    mnuMoveToTray = newBoundItem(mnuView, "mnuMoveToTray", ActionToTraybar);
    TBToolbar2->addMenu(mnuView);

    // Tools: the external tools fill it.
    mnuTools = newMenu(this, "mnuTools");
    TBToolbar2->addMenu(mnuTools);

    // Options
    mnuOptions = newMenu(this, "mnuOptions");
    connect(mnuOptions, &QMenu::aboutToShow, this, &TfrmMain::mnuOptionsPopup);
    mnuOptionGeneral = newAction(mnuOptions, "mnuOptionGeneral");
    connect(mnuOptionGeneral, &QAction::triggered, this, &TfrmMain::mnuOptionGeneralClick);
    mnuOptions->addAction(mnuOptionGeneral);
    mnuOptions->addSeparator();
    mnuOptionsEnableDragDrop = newAction(mnuOptions, "mnuOptionsEnableDragDrop");
    connectToggle(mnuOptionsEnableDragDrop, &TfrmMain::mnuOptionsEnableDragDropClick);
    mnuAlwaysOnTop = newAction(mnuOptions, "mnuAlwaysOnTop");
    connectToggle(mnuAlwaysOnTop, &TfrmMain::mnuAlwaysOnTopClick);
    mnuOptions->addActions({mnuOptionsEnableDragDrop, mnuAlwaysOnTop});
    mnuIcons = newMenu(mnuOptions, "mnuIcons");
    mnuIconAutostart = newAction(mnuIcons, "mnuIconAutostart");
    mnuIconDesktop = newAction(mnuIcons, "mnuIconDesktop");
    mnuIconStartMenu = newAction(mnuIcons, "mnuIconStartMenu");
    connectToggle(mnuIconAutostart, &TfrmMain::mnuIconAutostartClick);
    connectToggle(mnuIconDesktop, &TfrmMain::mnuIconDesktopClick);
    connectToggle(mnuIconStartMenu, &TfrmMain::mnuIconStartMenuClick);
    mnuIcons->addActions({mnuIconAutostart, mnuIconDesktop, mnuIconStartMenu});
    mnuOptions->addMenu(mnuIcons);
    TBToolbar2->addMenu(mnuOptions);

    // Help
    mnuHelp = newMenu(this, "mnuHelp");
    connect(mnuHelp, &QMenu::aboutToShow, this, &TfrmMain::mnuHelpPopup);
    mnuHelpContents = newAction(mnuHelp, "mnuHelpContents");
    connect(mnuHelpContents, &QAction::triggered, this, &TfrmMain::mnuHelpContentsClick);
    mnuHelp->addAction(mnuHelpContents);
    mnuHelp->addSeparator();
    mnuErrorLog = newMenu(mnuHelp, "mnuErrorLog");
    mnuErrorLog->setTitle(QStringLiteral("ErrorLog"));
    mnuBugReport = newAction(mnuErrorLog, "mnuBugReport");
    mnuBugReport->setText(QStringLiteral("Show/Report error log"));
    connect(mnuBugReport, &QAction::triggered, this, &TfrmMain::mnuBugReportClick);
    mnuErrorLog->addAction(mnuBugReport);
    mnuHelp->addMenu(mnuErrorLog);
    mnuDeleteVEDEVORE_INI = newAction(mnuHelp, "mnuDeleteVEDEVORE_INI");
    mnuDeleteVEDEVORE_INI->setText(QStringLiteral("Delete vedevore.ini"));
    mnuDeleteVEDEVORE_INI->setVisible(false);
    connect(mnuDeleteVEDEVORE_INI, &QAction::triggered, this, &TfrmMain::mnuDeleteVEDEVORE_INIClick);
    mnuHelp->addAction(mnuDeleteVEDEVORE_INI);
    mnuDebug1 = newMenu(mnuHelp, "mnuDebug1");
    mnuDebug1->setTitle(QStringLiteral("Debug"));
    mnuDebugTestImageListDPI = newAction(mnuDebug1, "mnuDebugTestImageListDPI");
    mnuDebugTestImageListDPI->setText(QStringLiteral("Test ImageList DPI"));
    connect(mnuDebugTestImageListDPI, &QAction::triggered, this, &TfrmMain::mnuDebugTestImageListDPIClick);
    mnuDebug1->addAction(mnuDebugTestImageListDPI);
    mnuDebugNew = newAction(mnuDebug1, "mnuDebugNew");
    mnuDebugNew->setText(QStringLiteral("new feature"));
    connect(mnuDebugNew, &QAction::triggered, this, &TfrmMain::mnuDebugNewClick);
    mnuDebug1->addAction(mnuDebugNew);
    ActionDEBUG = newAction(this, "ActionDEBUG");
    ActionDEBUG->setShortcut(QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_D));
    connect(ActionDEBUG, &QAction::triggered, this, &TfrmMain::ActionDEBUGExecute);
    addAction(ActionDEBUG);
    mnuDEBUGACT = newAction(mnuDebug1, "mnuDEBUGACT");
    mnuDEBUGACT->setText(QStringLiteral("[DEBUG]"));
    connect(mnuDEBUGACT, &QAction::triggered, ActionDEBUG, &QAction::trigger);
    mnuDebug1->addAction(mnuDEBUGACT);
    mnuHelp->addMenu(mnuDebug1);
    mnuHelp->addSeparator();
    mnuAbout = newAction(mnuHelp, "mnuAbout");
    connect(mnuAbout, &QAction::triggered, this, &TfrmMain::mnuAboutClick);
    mnuHelp->addAction(mnuAbout);
    TBToolbar2->addMenu(mnuHelp);

    // The blind-user menu (shown only with the expert setting BlindUser).
    mnuBlindUser = newMenu(this, "mnuBlindUser");
    mnuBlindUser->setTitle(QStringLiteral("Blind User"));
    TBToolbar2->addMenu(mnuBlindUser);

    // Popup menus of the areas.
    mnuRight = newMenu(this, "mnuRight");
    mnuRightFile = newMenu(this, "mnuRightFile");
    mnuRightGrid = newMenu(this, "mnuRightGrid");
    mnuRightTab = newMenu(this, "mnuRightTab");
    mnuRightToolbar = newMenu(this, "mnuRightToolbar");
    mnuRightGroup = newMenu(this, "mnuRightGroup");
    mnuRightClip = newMenu(this, "mnuRightClip");
    mnuRightTodo = newMenu(this, "mnuRightTodo");
    mnuRightPlanner = newMenu(this, "mnuRightPlanner");
    mnuRightAdr = newMenu(this, "mnuRightAdr");
    mnuRightGraph = newMenu(this, "mnuRightGraph");
    pbRightGlobalSearch = newMenu(this, "pbRightGlobalSearch");

    mnuCustomizeToolbar = newAction(mnuRightToolbar, "mnuCustomizeToolbar");
    mnuLockToolbar = newAction(mnuRightToolbar, "mnuLockToolbar");
    connectToggle(mnuLockToolbar, &TfrmMain::mnuOptionToolbarLockClick);
    mnuRightToolbar->addActions({mnuCustomizeToolbar, mnuLockToolbar});
}

void TfrmMain::createToolbars()
{
    // The note toolbars in the dock's order, with their design rows and
    // positions ("toolbar.ini" keeps the user's layout).
    auto* dock = named(new TToolbarDock(this), "TBDock1", QStringLiteral("Note toolbars"));
    TBDock1 = dock;
    TBFile = newDockToolbar(dock, "TBFile", 0, -2);
    TBStyle = newDockToolbar(dock, "TBStyle", 1, 182);
    TBEdit = newDockToolbar(dock, "TBEdit", 0, 118);
    TBFont = newDockToolbar(dock, "TBFont", 1, 1);
    TBTools = newDockToolbar(dock, "TBTools", 0, 552);
    TBColor = newDockToolbar(dock, "TBColor", 1, 514);
    TBTable = newDockToolbar(dock, "TBTable", 0, 387);
    dock->PlaceToolbars();
    connect(dock, &QWidget::customContextMenuRequested, this,
            [this, dock](const QPoint& position) { mnuRightToolbar->popup(dock->mapToGlobal(position)); });
    for (QToolBar* toolbar : {TBFile, TBEdit, TBStyle, TBFont, TBTools, TBColor, TBTable}) {
        toolbar->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(toolbar, &QWidget::customContextMenuRequested, this,
                [this, toolbar](const QPoint& position) { mnuRightToolbar->popup(toolbar->mapToGlobal(position)); });
    }
    QAction* saveAllButton = TBFile->addAction(QString());
    saveAllButton->setObjectName(QStringLiteral("pbSaveAll"));
    connect(saveAllButton, &QAction::triggered, ActionSaveAll, &QAction::trigger);
    // A toolbar without buttons stays out of sight until its area fills it.
    for (QToolBar* toolbar : {TBEdit, TBStyle, TBFont, TBTools, TBColor, TBTable})
        toolbar->setVisible(false);

    TBDock2 = named(new QWidget(this), "TBDock2");
    auto* row2 = new QHBoxLayout(TBDock2);
    row2->setContentsMargins(0, 0, 0, 0);
}

void TfrmMain::createLeftSide()
{
    PanelNotes = named(new QWidget(Splitter1), "PanelNotes", QStringLiteral("Left panel"));
    QVBoxLayout* panelLayout = columnLayout(PanelNotes);
    PanelNotes->setMinimumWidth(ScaleToDpi(165));
    PanelNotes->installEventFilter(this);
    Splitter1->addWidget(PanelNotes);

    NxOutlookBar1 = named(new TNavigationBar(PanelNotes), "NxOutlookBar1", QStringLiteral("Navigation bar"));
    for (int i = 0; i < 4; ++i)
        NxOutlookBar1->AddItem(QString());
    NxOutlookBar1->ItemButton(0)->setObjectName(QStringLiteral("NxOutlookBar1Notes"));
    NxOutlookBar1->ItemButton(1)->setObjectName(QStringLiteral("NxOutlookBar1Todo"));
    NxOutlookBar1->ItemButton(2)->setObjectName(QStringLiteral("NxOutlookBar1Calendar"));
    NxOutlookBar1->ItemButton(3)->setObjectName(QStringLiteral("NxOutlookBar1Contacts"));
    connect(NxOutlookBar1, &TNavigationBar::Select, this, &TfrmMain::NxOutlookBar1Select);
    panelLayout->addWidget(NxOutlookBar1, 1);

    QVPageBookLeft = named(new TQVPageBook(PanelNotes), "QVPageBookLeft", QStringLiteral("Left pages"));
    // The page book starts directly on PanelNotes; ShowOutlookBar moves it
    // into the bar at the first show when the bar is in use.
    panelLayout->addWidget(QVPageBookLeft, 1);
    NxOutlookBar1->hide();

    // Notes: folder location, then the left page control.
    tsLeftNotes = newPage(QVPageBookLeft, "tsLeftNotes", QStringLiteral("Notes"));
    QVBoxLayout* notesLayout = columnLayout(tsLeftNotes);
    PanelNoteLocation = named(new QWidget(tsLeftNotes), "PanelNoteLocation", QStringLiteral("Note folder"));
    auto* locationLayout = new QHBoxLayout(PanelNoteLocation);
    locationLayout->setContentsMargins(4, 2, 4, 2);
    LabelNoteLocation = named(new QLabel(PanelNoteLocation), "LabelNoteLocation", QStringLiteral("Note folder"));
    // The folder's name shows as it stands, never as markup.
    LabelNoteLocation->setTextFormat(Qt::PlainText);
    locationLayout->addWidget(LabelNoteLocation, 1);
    notesLayout->addWidget(PanelNoteLocation);

    QVPageControlLeft = named(new QTabWidget(tsLeftNotes), "QVPageControlLeft", QStringLiteral("Note panels"));
    QVPageControlLeft->setDocumentMode(true);
    TabSheetNotes = newPage(QVPageControlLeft, "TabSheetNotes", QStringLiteral("Note tree"));
    vtNotes = named(new QTreeView(TabSheetNotes), "vtNotes", QStringLiteral("Note tree"));
    vtNotes->setHeaderHidden(true);
    DrawBranchMarksInTextColor(vtNotes);
    columnLayout(TabSheetNotes)->addWidget(vtNotes);
    TabSheetSearch = newPage(QVPageControlLeft, "TabSheetSearch", QStringLiteral("Search results"));
    QVBoxLayout* searchLayout = columnLayout(TabSheetSearch);
    cmbGlobalSearch = named(new QComboBox(TabSheetSearch), "cmbGlobalSearch", QStringLiteral("Search text"));
    cmbGlobalSearch->setEditable(true);
    searchLayout->addWidget(cmbGlobalSearch);
    ListViewSearchResult =
        named(new QTreeWidget(TabSheetSearch), "ListViewSearchResult", QStringLiteral("Search results"));
    ListViewSearchResult->setHeaderHidden(true);
    searchLayout->addWidget(ListViewSearchResult, 1);
    TabSheetGroups = newPage(QVPageControlLeft, "TabSheetGroups", QStringLiteral("Tab groups"));
    ListViewGroup = named(new QListWidget(TabSheetGroups), "ListViewGroup", QStringLiteral("Tab groups"));
    columnLayout(TabSheetGroups)->addWidget(ListViewGroup);
    TabSheetClips = newPage(QVPageControlLeft, "TabSheetClips", QStringLiteral("Text clips"));
    ListViewClip = named(new QListWidget(TabSheetClips), "ListViewClip", QStringLiteral("Text clips"));
    columnLayout(TabSheetClips)->addWidget(ListViewClip);
    for (QWidget* sheet : {TabSheetNotes, TabSheetSearch, TabSheetGroups, TabSheetClips})
        QVPageControlLeft->addTab(sheet, QString());
    notesLayout->addWidget(QVPageControlLeft, 1);
    QVPageBookLeft->addTab(tsLeftNotes, QString());

    // To-do: the filters of the list.
    createTodoFilterPage();

    // Calendar: the small month calendar.
    tsLeftCalendar = newPage(QVPageBookLeft, "tsLeftCalendar", QStringLiteral("Calendar navigation"));
    QVBoxLayout* calendarLayout = columnLayout(tsLeftCalendar, 2);
    RzCalendarLeft = named(new QCalendarWidget(tsLeftCalendar), "RzCalendarLeft", QStringLiteral("Month calendar"));
    RzCalendarLeft->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    RzCalendarLeft->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendarLayout->addWidget(RzCalendarLeft);
    calendarLayout->addStretch(1);
    QVPageBookLeft->addTab(tsLeftCalendar, QString());

    tsLeftAdr = newPage(QVPageBookLeft, "tsLeftAdr", QStringLiteral("Contact filters"));
    columnLayout(tsLeftAdr)->addStretch(1);
    QVPageBookLeft->addTab(tsLeftAdr, QString());
}

void TfrmMain::createNotesPage()
{
    tsRightNotes = newPage(QVPageBookRight, "tsRightNotes", QStringLiteral("Notes"));
    QVBoxLayout* pageLayout = columnLayout(tsRightNotes);
    PanelNote = named(new QWidget(tsRightNotes), "PanelNote", QStringLiteral("Note"));
    QVBoxLayout* noteLayout = columnLayout(PanelNote);
    pageLayout->addWidget(PanelNote);

    SpTBXDockGraph = named(new QWidget(PanelNote), "SpTBXDockGraph", QStringLiteral("Diagram toolbar"));
    auto* graphRow = new QHBoxLayout(SpTBXDockGraph);
    graphRow->setContentsMargins(0, 0, 0, 0);
    TBGraph = newToolbar(SpTBXDockGraph, graphRow, "TBGraph");
    graphRow->addStretch(1);
    SpTBXDockGraph->hide();
    noteLayout->addWidget(SpTBXDockGraph);

    QVPageControl1 = named(new QTabWidget(PanelNote), "QVPageControl1", QStringLiteral("Note tabs"));
    QVPageControl1->setDocumentMode(true);
    // Tabs may be dragged to another place in the row.
    QVPageControl1->setMovable(true);
    // The tabs have a width of their own; a longer name (or a large font)
    // ends in "..." instead of losing its start and end.
    QVPageControl1->setElideMode(Qt::ElideRight);
    connect(QVPageControl1, &QTabWidget::currentChanged, this, [this] { QVPageControl1Change(); });
    noteLayout->addWidget(QVPageControl1, 1);

    PanelDiagramButtons1 =
        named(new QWidget(PanelNote), "PanelDiagramButtons1", QStringLiteral("Diagram elements"));
    PanelDiagramButtons1->hide();
    noteLayout->addWidget(PanelDiagramButtons1);

    // The hidden page with the template editors.
    tsDummy = named(new QWidget(PanelNote), "tsDummy");
    tsDummy->hide();
    RichViewEdit1 = named(new QVRichEdit(tsDummy), "RichViewEdit1", QStringLiteral("Rich-text template"));
    QVGrid1 = named(new QTableWidget(tsDummy), "QVGrid1", QStringLiteral("Table template"));
    QVDiagram1 = named(new TQVDiagram(tsDummy), "QVDiagram1", QStringLiteral("Diagram template"));

    QVPageBookRight->addTab(tsRightNotes, QString());
}

void TfrmMain::createServices()
{
    TimerClock = new QTimer(this);
    TimerClock->setObjectName(QStringLiteral("TimerClock"));
    TimerClock->setInterval(10000);
    connect(TimerClock, &QTimer::timeout, this, &TfrmMain::TimerClockTimer);

    mnuTray = newMenu(this, "mnuTray");
    connect(mnuTray, &QMenu::aboutToShow, this, &TfrmMain::mnuTrayPopup);
    mnuTrayRestore = newAction(mnuTray, "mnuTrayRestore");
    connect(mnuTrayRestore, &QAction::triggered, this, &TfrmMain::mnuTrayRestoreClick);
    mnuTray->addAction(mnuTrayRestore);
    mnuTray->addSeparator();
    mnuTrayAlarmNew = newAction(mnuTray, "mnuTrayAlarmNew");
    connect(mnuTrayAlarmNew, &QAction::triggered, this, &TfrmMain::mnuTrayAlarmNewClick);
    mnuTrayAlarm = newAction(mnuTray, "mnuTrayAlarm");
    connect(mnuTrayAlarm, &QAction::triggered, this, &TfrmMain::mnuTrayAlarmClick);
    mnuTrayShowToday = newAction(mnuTray, "mnuTrayShowToday");
    connect(mnuTrayShowToday, &QAction::triggered, this, &TfrmMain::mnuTrayShowTodayClick);
    mnuTray->addActions({mnuTrayAlarmNew, mnuTrayAlarm, mnuTrayShowToday});
    mnuTrayTools = newMenu(mnuTray, "mnuTrayTools");
    mnuTray->addMenu(mnuTrayTools);
    mnuTray->addSeparator();
    mnuTrayPasteIntoNewNote = newAction(mnuTray, "mnuTrayPasteIntoNewNote");
    connect(mnuTrayPasteIntoNewNote, &QAction::triggered, this, &TfrmMain::mnuTrayPasteIntoNewNoteClick);
    mnuTray->addAction(mnuTrayPasteIntoNewNote);
    mnuTray->addSeparator();
    mnuTrayExit = newAction(mnuTray, "mnuTrayExit");
    connect(mnuTrayExit, &QAction::triggered, this, &TfrmMain::mnuTrayExitClick);
    mnuTray->addAction(mnuTrayExit);

    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("QV-Quorvane"));
    TrayIcon1->setContextMenu(mnuTray);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            TrayIcon1Click();
    });

    QVHotKey1 = new TQVHotKey(this);
    QVHotKey1->setObjectName(QStringLiteral("QVHotKey1"));
    connect(QVHotKey1, &TQVHotKey::OnHotKey, this, [this] { QVHotKey1HotKey(); });
}

void TfrmMain::ApplyComponentCaptions()
{
    auto setMenu = [](QMenu* menu, const QString& text) {
        menu->setTitle(text);
        menu->menuAction()->setText(text);
    };
    auto find = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };

    setMenu(mnuFile, GetText(2000));
    ApplyCryptCommandCaptions();
    ApplyNoteMoveCommandCaptions();
    ApplyDiagramCommandCaptions();
    ApplyExportPrintCaptions();
    find("mnuSaveAll")->setText(GetText(2233) + QStringLiteral("\tCtrl+Shift+S"));
    mnuExit->setText(GetText(2005));
    setMenu(mnuEdit, GetText(2006));
    setMenu(mnuStyle, GetText(2226));
    setMenu(mnuInsert, GetText(2020));
    setMenu(mnuTable, GetText(2228));
    setMenu(mnuView, GetText(2151));
    mnuModuleNotes->setText(GetText(2173));
    mnuModuleTodo->setText(GetText(2409));
    mnuModuleCalendar->setText(GetText(2406));
    mnuModuleContacts->setText(GetText(2407));
    mnuShowNavigationBar->setText(GetText(2451));
    mnuViewRuler->setText(GetText(2190));
    mnuShowReminder->setText(GetText(2399));
    mnuMoveToTray->setText(GetText(2004) + QStringLiteral("\tF8"));
    setMenu(mnuTools, GetText(2084));
    setMenu(mnuOptions, GetText(2023));
    mnuOptionGeneral->setText(GetText(2024) + QStringLiteral("..."));
    mnuOptionsEnableDragDrop->setText(GetText(2097));
    mnuAlwaysOnTop->setText(GetText(2052));
    setMenu(mnuIcons, GetText(2031));
    mnuIconAutostart->setText(GetText(2032));
    mnuIconDesktop->setText(GetText(2033));
    mnuIconStartMenu->setText(GetText(2034));
    setMenu(mnuHelp, GetText(2026));
    mnuHelpContents->setText(GetText(2064) + QStringLiteral("..."));
    mnuAbout->setText(GetText(2028) + QStringLiteral("..."));
    mnuCustomizeToolbar->setText(GetText(2294) + QStringLiteral("..."));
    mnuLockToolbar->setText(GetText(2295));
    ApplyNoteCommandCaptions();

    mnuTrayRestore->setText(GetText(2316));
    mnuTrayAlarmNew->setText(GetText(2383) + QStringLiteral("..."));
    mnuTrayAlarm->setText(GetText(2036) + QStringLiteral("..."));
    mnuTrayShowToday->setText(GetText(2449));
    setMenu(mnuTrayTools, GetText(2084));
    mnuTrayPasteIntoNewNote->setText(GetText(2091));
    mnuTrayExit->setText(GetText(2005));

    const QList<QPair<QToolBar*, int>> toolbars = {{TBFile, 2000}, {TBEdit, 2006}, {TBStyle, 2226},
                                                   {TBColor, 2227}, {TBFont, 2158}, {TBTools, 2084},
                                                   {TBTable, 2228}};
    for (const auto& [toolbar, text] : toolbars) {
        toolbar->setWindowTitle(GetText(text));
        toolbar->setAccessibleName(GetText(text));
    }
    // The note commands put their buttons before it.
    if (QAction* saveAll = TBFile->findChild<QAction*>(QStringLiteral("pbSaveAll")))
        saveAll->setText(GetText(2233));

    // The navigation bar's items: notes, to-do, calendar, contacts.
    NxOutlookBar1->SetItemCaption(0, GetText(2173));
    NxOutlookBar1->SetItemCaption(1, GetText(2409));
    NxOutlookBar1->SetItemCaption(2, GetText(2406));
    NxOutlookBar1->SetItemCaption(3, GetText(2407));

    QVPageControlLeft->setTabText(0, GetText(2173));
    QVPageControlLeft->setTabText(1, GetText(2105));
    QVPageControlLeft->setTabText(2, GetText(2305));
    QVPageControlLeft->setTabText(3, GetText(2309));
    // Icon tabs keep their captions as tooltips and names.
    ShowTabIcons(QVPageControlLeft);

    ApplyTodoCaptions();

    ApplyPlannerCaptions();
    ApplyAdrCaptions();
    applyTabGroupCaptions();
    ApplyNotePanelCaptions();
    ApplyAlarmAndTodayCaptions();
    ApplyLinkAndSearchCaptions();
    // Captions of another language may need a wider left panel.
    FitNotesPanelToItsPages();
}
