// The components of the calendar module of the main window: the page with
// the four views and the table, the toolbar that moves into the dock of the
// active page, the side list below the month calendar, the commands and
// their captions.
#include "main.h"

#include "QVDateEditKeys.h"
#include "QVIconImage.h"
#include "QVNextGrid.h"
#include "QVPageBook.h"
#include "QVVTree.h"
#include "SPDay.h"
#include "SPMonth.h"
#include "SPSource.h"
#include "SPViewSupport.h"
#include "SPYear.h"
#include "uPlanner.h"

#include "myglobal.h"
#include "mytool.h"
#include "mytranstext.h"

#include <QAction>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Hands back the pointer it was given, so a widget can be created, named and stored in its member
// in one expression. An empty accessibleName leaves that property untouched. The object names
// matter beyond debugging: ApplyPlannerCaptions finds two of the widgets by name.
template <class Widget>
Widget* named(Widget* widget, const char* objectName, const QString& accessibleName = QString())
{
    widget->setObjectName(QLatin1String(objectName));
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

// Passing the widget to the constructor installs the layout on it at once, so the widget must not
// have a layout yet. The margin applies to all four sides; the spacing between rows is fixed at 2
// pixels.
QVBoxLayout* columnLayout(QWidget* widget, int margin = 0)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(2);
    return layout;
}

QIcon organizerIcon(const QString& name)
{
    return QIcon(IncludeTrailingBackslash(AAA.ProgramDir) + QStringLiteral("icons/organizer/") + name);
}

} // namespace

// Builds the whole page in one pass. It relies on mnuRightPlanner, mnuBlindUser, ActionList1,
// QVPageBookRight, tsLeftCalendar and RzCalendarLeft existing already, since the helpers
// dereference them without a check.
void TfrmMain::createCalendarPage()
{
    tsRightCalendar = named(new QWidget(QVPageBookRight), "tsRightCalendar", QStringLiteral("Calendar"));
    QVBoxLayout* layout = columnLayout(tsRightCalendar, 2);
    PageControlPlanner =
        named(new QTabWidget(tsRightCalendar), "PageControlPlanner", QStringLiteral("Calendar views"));
    layout->addWidget(PageControlPlanner, 1);

    // Made empty here and filled by loadOrganizerImages. It has to exist before
    // createPlannerTable, which passes it to the image column.
    ImageListOrganizer = new TQVImageList(16, 16, this);
    ImageListOrganizer->setObjectName(QStringLiteral("ImageListOrganizer"));

    // The order counts. The toolbar buttons connect to the command actions, so the commands come
    // first, and the views come before the table because the order in which tabs are added fixes
    // their indexes.
    createPlannerCommands();
    createPlannerToolbar();
    createPlannerViews();
    createPlannerTable();
    createPlannerSideList();

    // The handlers are attached before any view gets the source, so a request for entries made
    // while a view is being connected already finds them.
    SPPlannerSource1 = new TSPPlannerSource();
    SPPlannerSource1->OnRequestItems = [this](TSPCustomSource*, TDateTime startTime, TDateTime endTime) {
        SPPlannerSource1RequestItems(startTime, endTime);
    };
    SPPlannerSource1->OnItemSave = [this](TSPCustomSource*, TSPPlanItem* item) {
        SPPlannerSource1ItemSave(item);
    };
    SPPlannerSource1->OnItemDelete = [this](TSPCustomSource*, TSPPlanItem* item) {
        SPPlannerSource1ItemDelete(item);
    };
    // A change of the entries goes through schedulePlannerDayFormats instead of calling
    // UpdatePlannerDayFormats directly for one calendar.
    SPPlannerSource1->OnChange = [this](TSPCustomSource*) { schedulePlannerDayFormats(); };
    // The four views share this one source, so they all draw on the same entries. The table is not
    // among them and gets no source here.
    for (TSPBasePlanner* view : std::initializer_list<TSPBasePlanner*>{SPDayPlanner1, SPWeekPlanner1,
                                                                       SPMonthPlanner1, SPYearPlanner1})
        view->SetSource(SPPlannerSource1);

    QVPageBookRight->addTab(tsRightCalendar, QString());
    // Connected last on purpose: QTabWidget emits currentChanged when its first tab is added, and
    // PageControlPlannerChange would then run while the page is only half built.
    connect(PageControlPlanner, &QTabWidget::currentChanged, this, [this] { PageControlPlannerChange(); });
}

// Fills the list at most once. While ProgramDir is still empty it returns without adding anything,
// so a later call, once the directory is known, can still load the icons.
void TfrmMain::loadOrganizerImages()
{
    if (ImageListOrganizer->Count() > 0 || AAA.ProgramDir.isEmpty())
        return;
    // The order of the names decides the position of each image in the list: entry first, then
    // series, contact and memo. Put a new icon at the end to keep the existing positions.
    for (const char* icon : {"entry.svg", "series.svg", "contact.svg", "memo.svg"})
        ImageListOrganizer->Add(organizerIcon(QLatin1String(icon)));
}

void TfrmMain::createPlannerCommands()
{
    // Takes the member by reference and creates the action only if the member is still null. An
    // action that exists already is kept, so pointers to it stay valid, and it just receives its
    // name, shortcut and handler.
    auto command = [this](QAction*& action, const char* name, const QKeySequence& shortcut,
                          void (TfrmMain::*handler)()) {
        if (!action)
            action = new QAction(ActionList1);
        action->setObjectName(QLatin1String(name));
        // A shortcut works only when its action belongs to a widget. Being a child of ActionList1
        // is not enough, so the action is also added to the main window.
        if (!shortcut.isEmpty()) {
            action->setShortcut(shortcut);
            addAction(action);
        }
        connect(action, &QAction::triggered, this, handler);
    };
    command(ActionPlannerNew, "ActionPlannerNew", QKeySequence(), &TfrmMain::ActionPlannerNewExecute);
    command(ActionPlannerEdit, "ActionPlannerEdit", QKeySequence(), &TfrmMain::ActionPlannerEditExecute);
    command(ActionPlannerDelete, "ActionPlannerDelete", QKeySequence(),
            &TfrmMain::ActionPlannerDeleteExecute);
    // The digits of Alt+1 to Alt+5 follow the tab order and are repeated in the tab texts set by
    // ApplyPlannerCaptions. Moving a tab means changing all three places.
    command(ActionSelectDay, "ActionSelectDay", QKeySequence(QStringLiteral("Alt+1")),
            &TfrmMain::ActionSelectDayExecute);
    command(ActionSelectWeek, "ActionSelectWeek", QKeySequence(QStringLiteral("Alt+2")),
            &TfrmMain::ActionSelectWeekExecute);
    command(ActionSelectMonth, "ActionSelectMonth", QKeySequence(QStringLiteral("Alt+3")),
            &TfrmMain::ActionSelectMonthExecute);
    command(ActionSelectYear, "ActionSelectYear", QKeySequence(QStringLiteral("Alt+4")),
            &TfrmMain::ActionSelectYearExecute);
    command(ActionSelectTable, "ActionSelectTable", QKeySequence(QStringLiteral("Alt+5")),
            &TfrmMain::ActionSelectTableExecute);

    // The popup menu of the views and the table, and the blind-user menu.
    auto item = [](QMenu* menu, const char* name, QAction* action) {
        auto* result = new QAction(menu);
        result->setObjectName(QLatin1String(name));
        connect(result, &QAction::triggered, action, &QAction::trigger);
        menu->addAction(result);
        return result;
    };
    pbRightPlannerNew = item(mnuRightPlanner, "pbRightPlannerNew", ActionPlannerNew);
    pbRightPlannerEdit = item(mnuRightPlanner, "pbRightPlannerEdit", ActionPlannerEdit);
    pbRightPlannerDelete = item(mnuRightPlanner, "pbRightPlannerDelete", ActionPlannerDelete);
    mnuBlindUser->addSeparator();
    mnuBlindPlannerNew = item(mnuBlindUser, "mnuBlindPlannerNew", ActionPlannerNew);
    mnuBlindPlannerEdit = item(mnuBlindUser, "mnuBlindPlannerEdit", ActionPlannerEdit);
    mnuBlindPlannerDelete = item(mnuBlindUser, "mnuBlindPlannerDelete", ActionPlannerDelete);
    // Today, previous and next have no command action, so these entries call the handler directly.
    // The toolbar buttons of the same purpose use the same three handlers, which keeps both ways
    // in step.
    auto blind = [this](const char* name, void (TfrmMain::*handler)()) {
        auto* result = new QAction(mnuBlindUser);
        result->setObjectName(QLatin1String(name));
        connect(result, &QAction::triggered, this, handler);
        mnuBlindUser->addAction(result);
        return result;
    };
    mnuBlindPlannerToday = blind("mnuBlindPlannerToday", &TfrmMain::pbPlannerTodayClick);
    mnuBlindPlannerPrev = blind("mnuBlindPlannerPrev", &TfrmMain::pbPlannerPrevClick);
    mnuBlindPlannerNext = blind("mnuBlindPlannerNext", &TfrmMain::pbPlannerNextClick);
}

// The toolbar starts as a child of the page and is put into no layout here, because the docks are
// only made afterwards by createPlannerViews and createPlannerTable.
void TfrmMain::createPlannerToolbar()
{
    TBXToolbarPlanner = named(new QToolBar(tsRightCalendar), "TBXToolbarPlanner");
    TBXToolbarPlanner->setMovable(false);
    TBXToolbarPlanner->setFloatable(false);
    TBXToolbarPlanner->setIconSize(QSize(16, 16));
    // With text-only buttons the action's text is what the user sees. The buttons added with an
    // empty text stay blank until ApplyPlannerCaptions has run.
    TBXToolbarPlanner->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // Each button is a separate action that triggers its command, so the work stays in the
    // command's handler and a click takes the same path as the menu entries.
    auto button = [this](QAction*& action, const char* name, QAction* command) {
        action = TBXToolbarPlanner->addAction(QString());
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, command, &QAction::trigger);
    };
    button(pbPlannerNew, "pbPlannerNew", ActionPlannerNew);
    button(pbPlannerEdit, "pbPlannerEdit", ActionPlannerEdit);
    button(pbPlannerDelete, "pbPlannerDelete", ActionPlannerDelete);
    TBXToolbarPlanner->addSeparator();

    RzDateTimeEditPlanner =
        named(new QDateEdit(TBXToolbarPlanner), "RzDateTimeEditPlanner", QStringLiteral("Date"));
    // Must come before the calls of calendarWidget() below: QDateEdit returns null from it as long
    // as the calendar popup is switched off.
    RzDateTimeEditPlanner->setCalendarPopup(true);
    // The locale's short form with a four-digit year, so that a date typed
    // there lands in the century typed.
    RzDateTimeEditPlanner->setDisplayFormat(qvdt::DateEditFormat());
    RzDateTimeEditPlanner->calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    TypeDatesWithTheirSeparators(RzDateTimeEditPlanner);
    // A toolbar wraps a widget in an action, and showing or hiding the widget has to go through
    // that action. Its object name makes it possible to find it later.
    QAction* dateBox = TBXToolbarPlanner->addWidget(RzDateTimeEditPlanner);
    dateBox->setObjectName(QStringLiteral("RzDateTimeEditPlannerItem"));
    // dateChanged is emitted for dates set by code as well as for typed or picked ones, so the
    // handler also runs when the program moves the date.
    connect(RzDateTimeEditPlanner, &QDateEdit::dateChanged, this,
            [this] { RzDateTimeEditPlannerDateTimeChange(); });
    // While GotoPlannerDate turns the page, it makes the day formats itself
    // once the entries of the new period are made.
    connect(RzDateTimeEditPlanner->calendarWidget(), &QCalendarWidget::currentPageChanged, this, [this] {
        if (FPlannerDateSync)
            UpdatePlannerDayFormats(RzDateTimeEditPlanner->calendarWidget());
    });

    pbPlannerToday = TBXToolbarPlanner->addAction(QString());
    pbPlannerToday->setObjectName(QStringLiteral("pbPlannerToday"));
    connect(pbPlannerToday, &QAction::triggered, this, &TfrmMain::pbPlannerTodayClick);
    // The arrows are the visible text in every language. ApplyPlannerCaptions therefore puts the
    // translated words into the tooltip and leaves the text alone.
    pbPlannerPrev = TBXToolbarPlanner->addAction(QStringLiteral("<"));
    pbPlannerPrev->setObjectName(QStringLiteral("pbPlannerPrev"));
    connect(pbPlannerPrev, &QAction::triggered, this, &TfrmMain::pbPlannerPrevClick);
    pbPlannerNext = TBXToolbarPlanner->addAction(QStringLiteral(">"));
    pbPlannerNext->setObjectName(QStringLiteral("pbPlannerNext"));
    connect(pbPlannerNext, &QAction::triggered, this, &TfrmMain::pbPlannerNextClick);
    TBXToolbarPlanner->addSeparator();
    // Optional: without the action the toolbar simply ends its first part at the separator. Unlike
    // the buttons above, the action itself is added, so its text and state are shared with
    // wherever else it is used.
    if (mnuPlannerYearly)
        TBXToolbarPlanner->addAction(mnuPlannerYearly);

    LabelPlannerFind = named(new QLabel(TBXToolbarPlanner), "LabelPlannerFind");
    TBXToolbarPlanner->addWidget(LabelPlannerFind)->setObjectName(QStringLiteral("LabelPlannerFindItem"));
    dfPlannerFind = named(new QLineEdit(TBXToolbarPlanner), "dfPlannerFind", QStringLiteral("Find entry"));
    dfPlannerFind->setClearButtonEnabled(true);
    dfPlannerFind->setMinimumWidth(160);
    LabelPlannerFind->setBuddy(dfPlannerFind);
    TBXToolbarPlanner->addWidget(dfPlannerFind)->setObjectName(QStringLiteral("dfPlannerFindItem"));
    // textChanged is emitted for typing, for the clear button and for setText alike, so each of
    // these ways of changing the text reaches dfPlannerFindChange.
    connect(dfPlannerFind, &QLineEdit::textChanged, this, [this] { dfPlannerFindChange(); });
    // Escape is handled by an action limited to the field itself. With the default window-wide
    // context it would take the key from the rest of the window, even when the focus is elsewhere.
    auto* clearFind = new QAction(dfPlannerFind);
    clearFind->setShortcut(QKeySequence(Qt::Key_Escape));
    clearFind->setShortcutContext(Qt::WidgetShortcut);
    connect(clearFind, &QAction::triggered, this, [this] { dfPlannerFindKeyDown(Qt::Key_Escape); });
    dfPlannerFind->addAction(clearFind);
}

// Adds the day, week, month and year pages in that order. The two lambdas hold what the pages and
// the views have in common; what follows them is only what differs from view to view.
void TfrmMain::createPlannerViews()
{
    // A page: its dock for the toolbar, the header line, the view.
    auto addPage = [this](const char* sheetName, const char* dockName, const char* panelName,
                          const QString& role, QWidget*& sheet, QWidget*& dock, QLabel*& panel) {
        sheet = named(new QWidget(PageControlPlanner), sheetName, role);
        QVBoxLayout* sheetLayout = columnLayout(sheet);
        dock = named(new QWidget(sheet), dockName);
        auto* dockLayout = new QHBoxLayout(dock);
        dockLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->addWidget(dock);
        panel = named(new QLabel(sheet), panelName, role);
        QFont font = panel->font();
        font.setBold(true);
        panel->setFont(font);
        panel->setContentsMargins(4, 2, 4, 2);
        sheetLayout->addWidget(panel);
        // The index of a tab results from the order of the calls: day 0, week 1, month 2 and year
        // 3. ApplyPlannerCaptions addresses the tabs by these numbers.
        PageControlPlanner->addTab(sheet, QString());
        return sheetLayout;
    };
    auto setUpView = [this](TSPBasePlanner* view, const char* name, const QString& role) {
        named(view, name, role);
        // Entries are not edited inside the view; a double click runs ActionPlannerEditExecute
        // instead, the same handler the edit command uses.
        view->SetAllowInplaceEdit(false);
        view->SetTabStop(false);
        view->SetShowHint(true);
        view->SetGroupBy(grNone);
        // Only the shown page follows every change of the entries at once.
        view->SetRefillOnlyWhenShown(true);
        view->Resources().Add(QStringLiteral("resource1"));
        view->SetWeekStart(SPCalendarWeekStart());
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the coordinates of the view that was clicked, so the lambda
        // captures that view and maps through it. All four views open the same popup menu.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& position) {
            mnuRightPlanner->popup(view->mapToGlobal(position));
        });
        view->OnDblClick = [this](TSPBasePlanner*) { ActionPlannerEditExecute(); };
        view->OnKeyDown = [this](TSPBasePlanner* sender, QKeyEvent* event) {
            SPPlannerViewKeyDown(sender, event);
        };
        view->OnMouseUp = [this](TSPBasePlanner* sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            SPPlannerViewMouseUp(sender);
        };
        view->OnEndDrag = [this](TSPBasePlanner*, QObject*, int, int) { SPPlannerViewEndDrag(); };
    };

    QVBoxLayout* dayLayout =
        addPage("tsPlannerDay", "TBXPlannerDockDay", "NxPanelPlannerDay", QStringLiteral("Day view"),
                tsPlannerDay, TBXPlannerDockDay, NxPanelPlannerDay);
    // The day page is the only one whose header line is hidden. The label still exists, so code
    // that sets its text needs no special case for this page.
    NxPanelPlannerDay->hide();
    SPDayPlanner1 = new TSPDayPlanner(tsPlannerDay);
    setUpView(SPDayPlanner1, "SPDayPlanner1", QStringLiteral("Day view"));
    SPDayPlanner1->SetViewMode(vmOneDay);
    dayLayout->addWidget(SPDayPlanner1, 1);

    QVBoxLayout* weekLayout =
        addPage("tsPlannerWeek", "TBXPlannerDockWeek", "NxPanelPlannerWeek", QStringLiteral("Week view"),
                tsPlannerWeek, TBXPlannerDockWeek, NxPanelPlannerWeek);
    // The week page uses the same class as the day page; only the view mode tells them apart. They
    // are separate objects, so settings made on one do not reach the other.
    SPWeekPlanner1 = new TSPDayPlanner(tsPlannerWeek);
    setUpView(SPWeekPlanner1, "SPWeekPlanner1", QStringLiteral("Week view"));
    SPWeekPlanner1->SetViewMode(vmWeek);
    weekLayout->addWidget(SPWeekPlanner1, 1);

    // The month and year views grow with their entries inside a scroll box.
    auto scrollBox = [](QWidget* parent, const char* name) {
        auto* area = named(new QScrollArea(parent), name);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        return area;
    };
    QVBoxLayout* monthLayout =
        addPage("tsPlannerMonth", "TBXPlannerDockMonth", "NxPanelPlannerMonth", QStringLiteral("Month view"),
                tsPlannerMonth, TBXPlannerDockMonth, NxPanelPlannerMonth);
    ScrollBox1 = scrollBox(tsPlannerMonth, "ScrollBox1");
    // Created without a parent because setWidget below makes it a child of the scroll area, which
    // then owns and deletes it. The same holds for the year view.
    SPMonthPlanner1 = new TSPMonthPlanner();
    setUpView(SPMonthPlanner1, "SPMonthPlanner1", QStringLiteral("Month view"));
    ScrollBox1->setWidget(SPMonthPlanner1);
    monthLayout->addWidget(ScrollBox1, 1);

    QVBoxLayout* yearLayout =
        addPage("tsPlannerYear", "TBXPlannerDockYear", "NxPanelPlannerYear", QStringLiteral("Year view"),
                tsPlannerYear, TBXPlannerDockYear, NxPanelPlannerYear);
    ScrollBox2 = scrollBox(tsPlannerYear, "ScrollBox2");
    SPYearPlanner1 = new TSPYearPlanner();
    setUpView(SPYearPlanner1, "SPYearPlanner1", QStringLiteral("Year view"));
    // Only the year view gets a filter of its own here; the other three keep the one they were
    // created with.
    SPYearPlanner1->SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);
    // The print font is set for the month and year views alone. The day and week views keep
    // theirs.
    for (TSPBasePlanner* view : std::initializer_list<TSPBasePlanner*>{SPMonthPlanner1, SPYearPlanner1}) {
        QFont printFont(QStringLiteral("Tahoma"));
        printFont.setPointSize(8);
        view->SetPrintFont(printFont);
    }
    ScrollBox2->setWidget(SPYearPlanner1);
    yearLayout->addWidget(ScrollBox2, 1);
}

// Builds the fifth page by hand, not with addPage, which is local to createPlannerViews. It has a
// dock like the others but no header line.
void TfrmMain::createPlannerTable()
{
    tsPlannerTable =
        named(new QWidget(PageControlPlanner), "tsPlannerTable", QStringLiteral("Calendar table"));
    QVBoxLayout* layout = columnLayout(tsPlannerTable);
    TBXPlannerDockTable = named(new QWidget(tsPlannerTable), "TBXPlannerDockTable");
    auto* dockLayout = new QHBoxLayout(TBXPlannerDockTable);
    dockLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TBXPlannerDockTable);

    NextGridPlanner1 =
        named(new TQVNextGrid(tsPlannerTable), "NextGridPlanner1", QStringLiteral("Calendar entries"));
    NextGridPlanner1->SetAccessibleName(QStringLiteral("Calendar entries"));
    NextGridPlanner1->SetOptions(goGrid | goHeader | goSelectFullRow | goMultiSelect);
    NextGridPlanner1->Setaaa_Hottrack(true);
    NextGridPlanner1->Setaaa_ShowHint(true);
    // Columns are addressed by the order in which they are added: 0 image, 1 subject, 2 start
    // date, 3 start time, 4 end date, 5 end time. ApplyPlannerCaptions depends on these numbers,
    // so a column inserted in between would shift the captions after it.
    TNxColumn* image =
        NextGridPlanner1->AddColumn(nckImage, QStringLiteral("colPlannerImage"), QString(), 22);
    image->SetImages(ImageListOrganizer);
    image->SetOptions(coFixedSize);
    TNxColumn* subject =
        NextGridPlanner1->AddColumn(nckText, QStringLiteral("colPlannerSubject"), QString(), 250);
    subject->SetOptions(coCanSort | coAutoSize);
    subject->SetSortType(stCaseInsensitive);
    TNxColumn* startDate =
        NextGridPlanner1->AddColumn(nckDate, QStringLiteral("colPlannerStartDate"), QString(), 90);
    // The times as "hh:mm" texts: all-day entries leave them empty.
    NextGridPlanner1->AddColumn(nckText, QStringLiteral("colPlannerStartTime"), QString(), 60);
    NextGridPlanner1->AddColumn(nckDate, QStringLiteral("colPlannerEndDate"), QString(), 90);
    NextGridPlanner1->AddColumn(nckText, QStringLiteral("colPlannerEndTime"), QString(), 60);
    // The table starts out sorted by the start date, while the subject column allows sorting by
    // the user and ignores case.
    startDate->SetSorted(true);
    NextGridPlanner1->Loaded();
    NextGridPlanner1->OnCellDblClick = [this](int column, int row) {
        NextGridPlanner1CellDblClick(column, row);
    };
    NextGridPlanner1->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
        NextGridPlanner1KeyDown(key, shift);
    };
    NextGridPlanner1->OnColumnResize = [this](int column) { NextGridPlanner1ColumnResize(column); };
    NextGridPlanner1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position relative to its viewport, not to its outer frame.
    // Mapping through the grid itself would shift the menu by the height of the header.
    connect(NextGridPlanner1, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        mnuRightPlanner->popup(NextGridPlanner1->viewport()->mapToGlobal(position));
    });
    layout->addWidget(NextGridPlanner1, 1);
    // Becomes tab 4, provided that createPlannerViews has added its four pages before.
    PageControlPlanner->addTab(tsPlannerTable, QString());
}

// Extends the existing left page with a today button, a header line and the list of due entries.
// If that page has no QVBoxLayout, the widgets are still created as its children but are not
// placed in any layout.
void TfrmMain::createPlannerSideList()
{
    // Below the month calendar of tsLeftCalendar, in place of its filler.
    auto* leftLayout = qobject_cast<QVBoxLayout*>(tsLeftCalendar->layout());
    // The last item goes only if it is a spacer; left in place, it would compete with the list for
    // the free height. takeAt hands the item over to the caller, hence the delete.
    if (leftLayout && leftLayout->count() > 0 && leftLayout->itemAt(leftLayout->count() - 1)->spacerItem())
        delete leftLayout->takeAt(leftLayout->count() - 1);
    // The calendar's today button.
    auto* today = named(new QPushButton(tsLeftCalendar), "RzCalendarLeftToday");
    // The day is worked out at each click, so the button stays right after midnight. Selecting a
    // different day makes the calendar emit selectionChanged, which leads on to
    // RzCalendarLeftChange; if today is selected already, nothing happens.
    connect(today, &QPushButton::clicked, this,
            [this] { RzCalendarLeft->setSelectedDate(qvdt::ToDate(qvdt::Today())); });
    if (leftLayout)
        leftLayout->addWidget(today, 0, Qt::AlignHCenter);
    auto* header = named(new QLabel(tsLeftCalendar), "PanelHeaderPlanner");
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setContentsMargins(4, 6, 4, 2);
    if (leftLayout)
        leftLayout->addWidget(header);
    qvtPlanner = named(new TQVVTree(tsLeftCalendar), "qvtPlanner", QStringLiteral("Due today and tomorrow"));
    qvtPlanner->AddColumn(QString(), 200);
    qvtPlanner->Setaaa_ShowHeader(false);
    qvtPlanner->Setaaa_AutoSizeSingleColumn(true);
    qvtPlanner->Setaaa_Hottrack(true);
    qvtPlanner->Setaaa_TreeViewStyle(true);
    qvtPlanner->setSelectionBehavior(QAbstractItemView::SelectRows);
    qvtPlanner->aaa_OnDblClick = [this](TQVVTree*, TQVVTreeItem* item) { qvtPlanneraaa_OnDblClick(item); };
    qvtPlanner->Loaded();
    if (leftLayout)
        leftLayout->addWidget(qvtPlanner, 1);
    // A single-shot timer fires once for each start, so it has to be started again for every
    // further check of the day.
    TimerPlannerDay = new QTimer(this);
    TimerPlannerDay->setObjectName(QStringLiteral("TimerPlannerDay"));
    TimerPlannerDay->setSingleShot(true);
    connect(TimerPlannerDay, &QTimer::timeout, this, [this] { plannerListDayCheck(); });
    // The first check runs at once and needs the timer and the list made above. createCalendarPage
    // creates SPPlannerSource1 only after this method, so the check must not count on it at this
    // point.
    plannerListDayCheck();

    connect(RzCalendarLeft, &QCalendarWidget::selectionChanged, this, [this] { RzCalendarLeftChange(); });
    connect(RzCalendarLeft, &QCalendarWidget::currentPageChanged, this, [this] {
        // The same rule as for the popup calendar of the date box: while the flag is false,
        // turning the page leaves the day formats alone.
        if (FPlannerDateSync)
            UpdatePlannerDayFormats(RzCalendarLeft);
    });
}

// Only sets texts, so it can be run again at any time, but not before createCalendarPage has built
// the widgets, most of which are used here without a null check.
void TfrmMain::ApplyPlannerCaptions()
{
    // The number shown is the tab index plus one and names the Alt key of the page: index 0 shows
    // "1:" and is reached with Alt+1.
    PageControlPlanner->setTabText(0, QStringLiteral("  1: ") + GetText(2473) + QStringLiteral("  "));
    PageControlPlanner->setTabText(1, QStringLiteral("  2: ") + GetText(2474) + QStringLiteral("  "));
    PageControlPlanner->setTabText(2, QStringLiteral("  3: ") + GetText(2138) + QStringLiteral("  "));
    PageControlPlanner->setTabText(3, QStringLiteral("  4: ") + GetText(2139) + QStringLiteral("  "));
    PageControlPlanner->setTabText(4, QStringLiteral("  5: ") + GetText(2228) + QStringLiteral("  "));
    // The command, its toolbar button and its entry in the blind-user menu are three separate
    // actions, so none of them takes over the text of another.
    for (QAction* action : {ActionPlannerNew, pbPlannerNew, mnuBlindPlannerNew})
        action->setText(GetText(1002));
    for (QAction* action : {ActionPlannerEdit, pbPlannerEdit, mnuBlindPlannerEdit})
        action->setText(GetText(1008));
    for (QAction* action : {ActionPlannerDelete, pbPlannerDelete, mnuBlindPlannerDelete})
        action->setText(GetText(1009));
    // A menu draws the part after the tab in its shortcut column. It is plain text and registers
    // no key, so it has to be kept in line with the key handling by hand.
    pbRightPlannerNew->setText(GetText(1002) + QStringLiteral("...\tCtrl+N"));
    pbRightPlannerEdit->setText(GetText(1008) + QStringLiteral("...\tEnter"));
    pbRightPlannerDelete->setText(GetText(1009) + QStringLiteral("\tDel"));
    // The header and the button have no members, so they are looked up by name, and a failed
    // search just skips the text.
    if (auto* header = findChild<QLabel*>(QStringLiteral("PanelHeaderPlanner")))
        header->setText(GetText(2357) + QStringLiteral(" / ") + GetText(2475));
    if (auto* today = findChild<QPushButton*>(QStringLiteral("RzCalendarLeftToday")))
        today->setText(GetText(2357));
    pbPlannerToday->setText(GetText(2357));
    mnuBlindPlannerToday->setText(GetText(2357));
    pbPlannerPrev->setToolTip(GetText(2905));
    mnuBlindPlannerPrev->setText(GetText(2905));
    pbPlannerNext->setToolTip(GetText(2204));
    mnuBlindPlannerNext->setText(GetText(2204));
    LabelPlannerFind->setText(GetText(2043) + QStringLiteral(" "));
    // Column 0 holds the images and stays without a caption. The two time columns, 3 and 5, share
    // one text.
    NextGridPlanner1->Column(1)->SetCaption(GetText(2424));
    NextGridPlanner1->Column(2)->SetCaption(GetText(2476));
    NextGridPlanner1->Column(3)->SetCaption(GetText(2022));
    NextGridPlanner1->Column(4)->SetCaption(GetText(2477));
    NextGridPlanner1->Column(5)->SetCaption(GetText(2022));
}
