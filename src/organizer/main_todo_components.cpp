// The components of the to-do view: the filter page on the left, the page
// with its toolbar, quick-entry line, grid, splitter and note field, the
// grid's popup menu, the view-menu items, and their captions.
#include "main.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <limits>

#include "QVCheckBox.h"
#include "QVIconImage.h"
#include "QVNextGrid.h"
#include "QVPageBook.h"
#include "QVRadioButton.h"
#include "main_todo.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "urlmemo.h"

namespace {

// Returns the pointer it was given, in its own type, so that a widget can be created, named and
// stored in one expression. An empty accessible name leaves the widget's own untouched.
template <class Widget>
Widget* named(Widget* widget, const char* objectName, const QString& accessibleName = QString())
{
    widget->setObjectName(QLatin1String(objectName));
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
    return widget;
}

// The owner only owns the action in the object tree; the action shows up nowhere until the caller
// adds it to a menu or toolbar. Its text stays empty until ApplyTodoCaptions runs.
QAction* newItem(QObject* owner, const char* objectName)
{
    auto* action = new QAction(owner);
    action->setObjectName(QLatin1String(objectName));
    return action;
}

// The menu and the action that stands for it in the parent menu get separate names:
// "mnuTodoColumns" gives its action "mnuTodoColumnsItem". The caller still has to add the submenu
// with addMenu.
QMenu* newSubmenu(QWidget* owner, const char* objectName)
{
    auto* menu = new QMenu(owner);
    menu->setObjectName(QLatin1String(objectName));
    menu->menuAction()->setObjectName(QLatin1String(objectName) + QLatin1String("Item"));
    return menu;
}

// The panel that holds the grid, the splitter and the note field; they are
// placed by hand (LayoutTodoNoteField) whenever it changes its size.
class TodoPanel : public QWidget
{
public:
    using QWidget::QWidget;
    // Empty until createTodoPage has built all the children, so both event handlers test it before
    // the call.
    std::function<void()> OnResize;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (OnResize)
            OnResize();
    }
    // A panel can be shown again without a change of size, so the children are placed here too.
    // Both events may come one after the other, so the handler has to bear being run twice.
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (OnResize)
            OnResize();
    }
};

// The splitter between the grid and the note field: dragging it sets the
// top it is dragged to; OnMoved runs when the drag ends.
class TodoSplitter : public QWidget
{
public:
    explicit TodoSplitter(QWidget* parent) : QWidget(parent)
    {
        setCursor(Qt::SplitVCursor);
        // Only the height is fixed; the drag handler reads it back through height(), and the width
        // is left to the code that places the panel's children.
        setFixedHeight(ScaleToDpi(5));
    }
    // The top is in the parent's coordinates and is not limited here: a drag beyond the panel
    // gives a negative or too large value, which the receiver has to deal with.
    std::function<void(int top)> OnDrag;
    std::function<void()> OnMoved;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // Remembers how far below its top edge the splitter was grabbed. Without this offset the
        // top edge would jump to the pointer at the first move.
        FGrip = event->position().toPoint().y();
        FDragging = true;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        // The event position is relative to the splitter, which itself moves during the drag, so
        // it is mapped to the parent first. With the splitter at 200, a grip of 3 and the pointer
        // at 13 inside it, the new top is 213 - 3 = 210.
        if (FDragging && OnDrag)
            OnDrag(mapToParent(event->position().toPoint()).y() - FGrip);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Releasing another button during a drag does not end it. A plain click without any
        // movement does reach OnMoved, so that handler must cope with an unchanged position.
        if (!FDragging || event->button() != Qt::LeftButton)
            return;
        FDragging = false;
        if (OnMoved)
            OnMoved();
    }

private:
    // Meaningful only while FDragging is true; each press with the left button sets it anew.
    int FGrip = 0;
    bool FDragging = false;
};

// Hands the key presses of a control to a handler; a key the handler used
// goes no further.
class KeyDownFilter : public QObject
{
public:
    // The owner becomes the QObject parent, so the filter is deleted along with the control it
    // serves. Creating it is not enough: the caller has to pass it to installEventFilter.
    KeyDownFilter(QObject* owner, std::function<bool(int key)> handler)
        : QObject(owner), FHandler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type test has to stay on the left of the &&, since the cast to QKeyEvent is valid
        // only for key events. The handler gets the key code without the modifiers, and key
        // releases are never offered to it.
        if (event->type() == QEvent::KeyPress && FHandler(static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int key)> FHandler;
};

// An image of "icons/todo" in the program folder; none when it is missing.
QIcon todoIcon(const QString& name)
{
    // The path depends on AAA.ProgramDir, so this must not be called before the settings are
    // known; ApplyTodoCaptions is the caller that sees to that.
    const QString file = IncludeTrailingBackslash(AAA.ProgramDir) + QStringLiteral("icons/todo/") + name +
                         QStringLiteral(".svg");
    return FileExistsEx(file) ? QIcon(file) : QIcon();
}

} // namespace

// ---------------------------------------------------------------------------
// The filter page
// ---------------------------------------------------------------------------

void TfrmMain::createTodoFilterPage()
{
    // The labels, radio buttons and check box are created without text; ApplyTodoCaptions needs
    // them to exist before it can set the captions.
    tsLeftTodo = named(new QWidget(QVPageBookLeft), "tsLeftTodo", QStringLiteral("To-do filters"));
    auto* layout = new QVBoxLayout(tsLeftTodo);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    QFont headerFont = font();
    headerFont.setBold(true);

    PanelHeaderTodoFolder = named(new QLabel(tsLeftTodo), "PanelHeaderTodoFolder");
    PanelHeaderTodoFolder->setFont(headerFont);
    layout->addWidget(PanelHeaderTodoFolder);
    rbTodoShowAll = named(new TQVRadioButton(tsLeftTodo), "rbTodoShowAll");
    rbTodoShowCompleted = named(new TQVRadioButton(tsLeftTodo), "rbTodoShowCompleted");
    rbTodoShowTrash = named(new TQVRadioButton(tsLeftTodo), "rbTodoShowTrash");
    // Selecting the default by code does not emit clicked, so no fill starts while the page is
    // still being built.
    rbTodoShowAll->setChecked(true);
    for (TQVRadioButton* button : {rbTodoShowAll, rbTodoShowCompleted, rbTodoShowTrash}) {
        layout->addWidget(button);
        // The signal is clicked, not toggled: a choice fills the list once, instead of once for
        // the button that goes off and once for the one that goes on.
        connect(button, &QAbstractButton::clicked, this, [this] { ActionTodoFillExecute(); });
    }
    layout->addSpacing(ScaleToDpi(8));

    PanelHeaderTodoFilter = named(new QLabel(tsLeftTodo), "PanelHeaderTodoFilter");
    PanelHeaderTodoFilter->setFont(headerFont);
    layout->addWidget(PanelHeaderTodoFilter);
    auto* groupRow = new QHBoxLayout;
    cmbTodoGroups = named(new QComboBox(tsLeftTodo), "cmbTodoGroups");
    cmbTodoGroups->setMaxVisibleItems(20);
    // All groups, then the entries without a group (FillTodoGroupLists adds
    // the names).
    cmbTodoGroups->addItems({QStringLiteral("*"), QString()});
    LabelTodoGroup = named(new QLabel(tsLeftTodo), "LabelTodoGroup");
    LabelTodoGroup->setBuddy(cmbTodoGroups);
    groupRow->addWidget(LabelTodoGroup);
    groupRow->addWidget(cmbTodoGroups, 1);
    layout->addLayout(groupRow);
    // Connected after the two fixed entries are added, because the first entry put into an empty
    // combo box becomes current and would already send this signal. While the group lists are
    // being refilled the index also changes by code; the flag keeps those changes from acting as a
    // choice by the user.
    connect(cmbTodoGroups, &QComboBox::currentIndexChanged, this, [this] {
        if (!FInFillTodoGroupLists)
            cmbTodoGroupsChange();
    });
    // Unlike currentIndexChanged, activated is also sent when the user picks the entry that is
    // already current, and never for changes made by code.
    connect(cmbTodoGroups, &QComboBox::activated, this, [this] { cmbTodoGroupsCloseUp(); });
    cbTodoHideCompleted = named(new TQVCheckBox(tsLeftTodo), "cbTodoHideCompleted");
    // Completed entries are hidden from the start; as with the radio buttons, setChecked does not
    // emit clicked.
    cbTodoHideCompleted->setChecked(true);
    connect(cbTodoHideCompleted, &QAbstractButton::clicked, this, [this] { cbTodoHideCompletedClick(); });
    layout->addWidget(cbTodoHideCompleted);
    layout->addStretch(1);
    QVPageBookLeft->addTab(tsLeftTodo, QString());
}

// ---------------------------------------------------------------------------
// The page
// ---------------------------------------------------------------------------

void TfrmMain::createTodoPage()
{
    // Both lists are created before createTodoGrid, which hands them to its columns. They stay
    // empty until ApplyTodoCaptions loads the icons.
    ImageListTodoPriority = new TQVImageList(16, 16, this);
    ImageListTodoNote = new TQVImageList(16, 16, this);

    tsRightTodo = named(new QWidget(QVPageBookRight), "tsRightTodo", QStringLiteral("To-do list"));
    auto* layout = new QVBoxLayout(tsRightTodo);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    // The toolbar with the find box.
    TBXToolbar1 = named(new QToolBar(tsRightTodo), "TBXToolbar1");
    TBXToolbar1->setMovable(false);
    TBXToolbar1->setFloatable(false);
    TBXToolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // These three have no handler of their own here; createTodoCommands links each to the action
    // of the same purpose, and so has to run after them.
    pbTodoNew = newItem(TBXToolbar1, "pbTodoNew");
    pbTodoEdit = newItem(TBXToolbar1, "pbTodoEdit");
    pbTodoDelete = newItem(TBXToolbar1, "pbTodoDelete");
    TBXToolbar1->addActions({pbTodoNew, pbTodoEdit, pbTodoDelete});
    TBXToolbar1->addSeparator();
    LabelFind = named(new QLabel(TBXToolbar1), "LabelFind");
    dfTodoFind = named(new QLineEdit(TBXToolbar1), "dfTodoFind");
    dfTodoFind->setMaximumWidth(ScaleToDpi(220));
    LabelFind->setBuddy(dfTodoFind);
    TBXToolbar1->addWidget(LabelFind);
    TBXToolbar1->addWidget(dfTodoFind);
    connect(dfTodoFind, &QLineEdit::textChanged, this, [this] { dfTodoFindChange(); });
    // The handler returns false for every key, so dfTodoFindKeyDown sees the key first and the
    // edit field still processes it as usual.
    dfTodoFind->installEventFilter(new KeyDownFilter(dfTodoFind, [this](int key) {
        dfTodoFindKeyDown(key);
        return false;
    }));
    layout->addWidget(TBXToolbar1);

    // The quick-entry line.
    PanelTodoInputLine = named(new QWidget(tsRightTodo), "PanelTodoInputLine");
    auto* inputRow = new QHBoxLayout(PanelTodoInputLine);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(2);
    cmbTodoInputLinePriority =
        named(new QComboBox(PanelTodoInputLine), "cmbTodoInputLinePriority", QStringLiteral("Priority"));
    cmbTodoInputLinePriority->setFixedWidth(ScaleToDpi(41));
    cmbTodoInputLinePriority->setIconSize(QSize(16, 16));
    // Four entries without text, in the order urgent, high, normal, low. They are told apart by
    // icon, tooltip and accessible text, all of which ApplyTodoCaptions sets by index.
    for (int i = 0; i < 4; ++i)
        cmbTodoInputLinePriority->addItem(QString());
    // Index 2 is the normal priority in that order.
    cmbTodoInputLinePriority->setCurrentIndex(2);
    dfTodoInputLine =
        named(new QLineEdit(PanelTodoInputLine), "dfTodoInputLine", QStringLiteral("New to-do"));
    cmbTodoInputLineGroup =
        named(new QComboBox(PanelTodoInputLine), "cmbTodoInputLineGroup", QStringLiteral("Group"));
    // Must come before the calls to lineEdit() below, which returns null while the combo box is
    // not editable.
    cmbTodoInputLineGroup->setEditable(true);
    // Line edits cut at 32,767 characters by default; pasted text is kept whole.
    dfTodoInputLine->setMaxLength(std::numeric_limits<int>::max());
    cmbTodoInputLineGroup->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    // A typed group name is not added to the list by the combo box itself when Enter is pressed.
    cmbTodoInputLineGroup->setInsertPolicy(QComboBox::NoInsert);
    cmbTodoInputLineGroup->setMaxVisibleItems(20);
    cmbTodoInputLineGroup->setFixedWidth(ScaleToDpi(121));
    inputRow->addWidget(cmbTodoInputLinePriority);
    inputRow->addWidget(dfTodoInputLine, 1);
    inputRow->addWidget(cmbTodoInputLineGroup);
    // The casts give the list a single element type. The combo box's inner line edit is a widget
    // of its own and gets its own filter; a key is swallowed only when dfTodoInputLineKeyDown
    // returns true.
    for (QWidget* control :
         {static_cast<QWidget*>(cmbTodoInputLinePriority), static_cast<QWidget*>(dfTodoInputLine),
          static_cast<QWidget*>(cmbTodoInputLineGroup),
          static_cast<QWidget*>(cmbTodoInputLineGroup->lineEdit())})
        control->installEventFilter(
            new KeyDownFilter(control, [this](int key) { return dfTodoInputLineKeyDown(key); }));
    // The line is entered and left as a whole.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        const bool inside = now && PanelTodoInputLine->isAncestorOf(now);
        // Moving from the priority to the text field keeps inside true and ends here, so the enter
        // and exit handlers strictly alternate.
        if (inside == FTodoInputLineFocused)
            return;
        // Stored before the handlers run, so that a focus change caused by one of them is compared
        // with the new state and not the old one.
        FTodoInputLineFocused = inside;
        if (inside)
            PanelTodoInputLineEnter();
        else
            PanelTodoInputLineExit();
    });
    layout->addWidget(PanelTodoInputLine);

    // Grid, splitter and note field.
    auto* panel = named(new TodoPanel(tsRightTodo), "PanelTodo");
    PanelTodo = panel;
    layout->addWidget(PanelTodo, 1);
    createTodoGrid();
    auto* splitter = named(new TodoSplitter(PanelTodo), "NxSplitterTodo");
    NxSplitterTodo = splitter;
    // A drag does not move the splitter itself: it turns the wanted top into a height for the note
    // field, and layoutTodoPanel then arranges the panel from that height. PanelTodoMemo is
    // created only below, which is fine because the lambda first runs during a drag.
    splitter->OnDrag = [this](int top) {
        PanelTodoMemo->setFixedHeight(
            TodoNoteFieldHeightForSplitter(PanelTodo->height(), top, NxSplitterTodo->height(), 50));
        layoutTodoPanel();
    };
    splitter->OnMoved = [this] { NxSplitterTodoMoved(); };
    // Splitter and note field both start hidden, in step with the unchecked mnuTodoShowNoteField;
    // otherwise they would appear together with the panel.
    NxSplitterTodo->hide();

    PanelTodoMemo = named(new QWidget(PanelTodo), "PanelTodoMemo", QStringLiteral("To-do note"));
    auto* memoLayout = new QVBoxLayout(PanelTodoMemo);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->setSpacing(1);
    auto* titleRow = new QHBoxLayout;
    Label1TodoNote = named(new QLabel(PanelTodoMemo), "Label1TodoNote");
    pbTodoMemoClose = named(new QToolButton(PanelTodoMemo), "pbTodoMemoClose");
    pbTodoMemoClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    pbTodoMemoClose->setAutoRaise(true);
    connect(pbTodoMemoClose, &QToolButton::clicked, this, [this] { pbTodoMemoCloseClick(); });
    titleRow->addWidget(Label1TodoNote, 1);
    titleRow->addWidget(pbTodoMemoClose);
    memoLayout->addLayout(titleRow);
    auto* memo = named(new TUrlMemo(PanelTodoMemo), "PlusMemoTodo", QStringLiteral("To-do note"));
    PlusMemoTodo = memo;
    Label1TodoNote->setBuddy(PlusMemoTodo);
    memoLayout->addWidget(PlusMemoTodo, 1);
    // This also fires when code replaces the text, for example on showing another note, so
    // PlusMemoTodoChange cannot take each call for typing.
    connect(PlusMemoTodo, &QPlainTextEdit::textChanged, this, [this] { PlusMemoTodoChange(); });
    // Only Escape is taken away from the memo; every other key returns false and reaches the
    // editor unchanged.
    PlusMemoTodo->installEventFilter(new KeyDownFilter(PlusMemoTodo, [this](int key) {
        if (key != Qt::Key_Escape)
            return false;
        PlusMemoTodoKeyDown(key);
        return true;
    }));
    // The starting height; dragging the splitter replaces it with another fixed height.
    PanelTodoMemo->setFixedHeight(150);
    PanelTodoMemo->hide();
    // Assigned only now that grid, splitter and note field exist. A resize event during the
    // construction above finds no handler and cannot reach children that are not there yet.
    panel->OnResize = [this] { LayoutTodoNoteField(); };

    // Needs the toolbar items from above, whose signals it connects.
    createTodoCommands();
    QVPageBookRight->addTab(tsRightTodo, QString());
}

void TfrmMain::createTodoGrid()
{
    NextGridTodo1 = named(new TQVNextGrid(PanelTodo), "NextGridTodo1", QStringLiteral("To-do list"));
    TQVNextGrid* grid = NextGridTodo1;
    grid->SetOptions(goGrid | goHeader | goMultiSelect | goSelectFullRow);
    grid->SetRowSize(19);
    grid->Setaaa_Hottrack(true);
    grid->Setaaa_ShowHint(true);
    grid->Setaaa_GlobalCellPadding(3);

    TNxColumn* done = grid->AddColumn(nckCheckBox, QLatin1String(todocol::Done), QString(), 20);
    done->SetOptions(coCanSort | coEditing | coFixedSize);
    done->SetSortType(stBoolean);
    TNxColumn* memo = grid->AddColumn(nckImage, QLatin1String(todocol::Memo), QString(), 22);
    memo->SetOptions(coCanSort | coHeaderImageOnly);
    memo->SetSortType(stNumeric);
    memo->SetImages(ImageListTodoNote);
    // Index 0 is the note icon, the only image ApplyTodoCaptions puts into this list.
    memo->SetHeaderImageIndex(0);
    memo->SetAlignment(Qt::AlignCenter);
    TNxColumn* priority = grid->AddColumn(nckList, QLatin1String(todocol::Priority), QString(), 22);
    // The order has to match the images in ImageListTodoPriority and the entries of the
    // quick-entry combo box: 0 urgent, 1 high, 2 normal, 3 low. Reordering one of them alone would
    // pair names with the wrong icons.
    priority->SetItems(
        {QStringLiteral("Urgent"), QStringLiteral("High"), QStringLiteral("Normal"), QStringLiteral("Low")});
    priority->SetImages(ImageListTodoPriority);
    // Its header is a priority image (set with the DPI's images); the
    // caption stays the header's tooltip and accessible name.
    priority->SetOptions(priority->Options() | coHeaderImageOnly);
    priority->SetSortType(stNumeric);
    TNxColumn* subject = grid->AddColumn(nckText, QLatin1String(todocol::Subject), QString(), 381);
    subject->SetOptions(coCanSort | coAutoSize);
    subject->SetSortType(stCaseInsensitive);
    // The grid starts out sorted by subject, ascending.
    subject->SetSortKind(skAscending);
    subject->SetSorted(true);
    TNxColumn* group = grid->AddColumn(nckComboBox, QLatin1String(todocol::Group), QString(), 100);
    group->SetSortType(stAlphabetic);
    TNxColumn* due = grid->AddColumn(nckDate, QLatin1String(todocol::DueDate), QString(), 80);
    due->SetSortType(stDate);
    TNxColumn* completion = grid->AddColumn(nckProgress, QLatin1String(todocol::Completion), QString(), 80);
    completion->SetMinWidth(40);
    completion->SetSortType(stNumeric);
    // The in-place editor of the completion: 0 to 100 in steps of 25.
    completion->SetEditRange(0, 100, 25);
    TNxColumn* finish = grid->AddColumn(nckDate, QLatin1String(todocol::FinishDate), QString(), 80);
    finish->SetSortType(stDate);
    // The finish date is the one column hidden at the start; mnuTodoShowColumnFinished is its item
    // in the columns submenu.
    finish->SetVisible(false);
    // Called when all columns are defined and before any handler is attached, so nothing the grid
    // does while it is being set up can reach the form's handlers.
    grid->Loaded();

    // The grid knows nothing of the form and reports through these callbacks. Arguments taken by
    // reference, such as value, accept, key, textColor and hint, carry the handler's answer back
    // to the grid, so the lambdas must keep the references.
    grid->OnAfterEdit = [this](int column, int row) { NextGridTodo1AfterEdit(column, row); };
    grid->OnApplyEditText = [this](int column, int row, QString& value) {
        NextGridTodo1ApplyEditText(column, row, value);
    };
    grid->OnBeforeEdit = [this](int column, int row, bool& accept) {
        NextGridTodo1BeforeEdit(column, row, accept);
    };
    grid->OnCellDblClick = [this](int column, int row) { NextGridTodo1CellDblClick(column, row); };
    grid->OnClick = [this] { NextGridTodo1Click(); };
    grid->OnColumnResize = [this](int column) { NextGridTodo1ColumnResize(column); };
    grid->OnDeselectCell = [this](int column, int row) { NextGridTodo1DeselectCell(column, row); };
    grid->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { NextGridTodo1KeyDown(key, shift); };
    grid->OnKeyPress = [this](QChar& key) { NextGridTodo1KeyPress(key); };
    grid->OnCellFormating = [this](int column, int row, TColor& textColor, int& fontStyle) {
        NextGridTodo1CellFormating(column, row, textColor, fontStyle);
    };
    grid->AAA_OnBeforeQVHint = [this](int column, int row, QString& hint, bool& delayed) {
        NextGridTodo1AAA_OnBeforeQVHint(column, row, hint, delayed);
    };
    grid->AAA_OnSelectRow = [this](TQVNextGrid*, int row) { NextGridTodo1AAA_OnSelectRow(row); };
    // Enter and Escape inside a cell editor close it without reaching the
    // grid's keys: a quick edit ends with its editor.
    connect(grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (FTodoQuickEdit)
            EndTodoQuickEdit();
    });
    // With this policy the grid sends a signal for a context menu request instead of handling it
    // itself.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Item views report the position in the coordinates of their viewport, not of the whole
    // widget. Mapping it from the grid itself would shift the menu by the height of the header.
    connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        mnuRightTodo->popup(NextGridTodo1->viewport()->mapToGlobal(position));
    });
}

// ---------------------------------------------------------------------------
// Commands and menus
// ---------------------------------------------------------------------------

void TfrmMain::createTodoCommands()
{
    // ActionTodoNew is used below but not created here, and the same goes for ActionList1,
    // mnuRightTodo, mnuView and mnuRight; all of them must exist before this runs.
    ActionTodoEdit = newItem(ActionList1, "ActionTodoEdit");
    ActionTodoDelete = newItem(ActionList1, "ActionTodoDelete");
    ActionTodoFill = newItem(ActionList1, "ActionTodoFill");
    connect(ActionTodoNew, &QAction::triggered, this, &TfrmMain::ActionTodoNewExecute);
    connect(ActionTodoEdit, &QAction::triggered, this, &TfrmMain::ActionTodoEditExecute);
    connect(ActionTodoDelete, &QAction::triggered, this, &TfrmMain::ActionTodoDeleteExecute);
    connect(ActionTodoFill, &QAction::triggered, this, &TfrmMain::ActionTodoFillExecute);
    // Toolbar and popup items trigger the action instead of calling its handler. There is one path
    // for each command, and disabling the action also stops the items that lead to it.
    connect(pbTodoNew, &QAction::triggered, ActionTodoNew, &QAction::trigger);
    connect(pbTodoEdit, &QAction::triggered, ActionTodoEdit, &QAction::trigger);
    connect(pbTodoDelete, &QAction::triggered, ActionTodoDelete, &QAction::trigger);

    // The grid's popup menu.
    QMenu* menu = mnuRightTodo;
    // Runs just before each opening of the menu, the last moment at which its items can be adapted
    // to the selection.
    connect(menu, &QMenu::aboutToShow, this, &TfrmMain::mnuRightTodoPopup);
    // The handler is a template parameter, so both lambdas and member function pointers fit. Items
    // appear in the order of the calls, which makes the sequence below the layout of the menu.
    auto add = [this](QMenu* owner, const char* name, auto handler) {
        QAction* item = newItem(owner, name);
        connect(item, &QAction::triggered, this, handler);
        owner->addAction(item);
        return item;
    };
    pbRightTodoNew = add(menu, "pbRightTodoNew", [this] { ActionTodoNew->trigger(); });
    pbRightTodoEdit = add(menu, "pbRightTodoEdit", [this] { ActionTodoEdit->trigger(); });
    mnuRightTodoQuickEdit = add(menu, "mnuRightTodoQuickEdit", &TfrmMain::mnuRightTodoQuickEditClick);
    pbRightTodoDelete = add(menu, "pbRightTodoDelete", [this] { ActionTodoDelete->trigger(); });
    pbRightTodoRestoreFromTrash =
        add(menu, "pbRightTodoRestoreFromTrash", &TfrmMain::pbRightTodoRestoreFromTrashClick);
    menu->addSeparator();
    mnuRightTodoGroup = newSubmenu(menu, "mnuRightTodoGroup");
    // No entries are added to this submenu here; its popup handler runs each time, just before it
    // opens.
    connect(mnuRightTodoGroup, &QMenu::aboutToShow, this, &TfrmMain::mnuRightTodoGroupPopup);
    menu->addMenu(mnuRightTodoGroup);
    mnuRightTodoPriority = newSubmenu(menu, "mnuRightTodoPriority");
    // The four priority items pass fixed English words that do not depend on the language; the
    // visible captions come from GetText. The same words are the file names of the priority icons.
    mnuRightTodoPriorityUrgent = add(mnuRightTodoPriority, "mnuRightTodoPriorityUrgent",
                                     [this] { SetSelectedTodosPriority(QStringLiteral("urgent")); });
    mnuRightTodoPriorityHigh = add(mnuRightTodoPriority, "mnuRightTodoPriorityHigh",
                                   [this] { SetSelectedTodosPriority(QStringLiteral("high")); });
    mnuRightTodoPriorityNormal = add(mnuRightTodoPriority, "mnuRightTodoPriorityNormal",
                                     [this] { SetSelectedTodosPriority(QStringLiteral("normal")); });
    mnuRightTodoPriorityLow = add(mnuRightTodoPriority, "mnuRightTodoPriorityLow",
                                  [this] { SetSelectedTodosPriority(QStringLiteral("low")); });
    menu->addMenu(mnuRightTodoPriority);
    mnuRightTodoCompletion = newSubmenu(menu, "mnuRightTodoCompletion");
    pbRightTodoCompletionIncrease = add(mnuRightTodoCompletion, "pbRightTodoCompletionIncrease",
                                        &TfrmMain::pbRightTodoCompletionIncreaseClick);
    pbRightTodoCompletionDecrease = add(mnuRightTodoCompletion, "pbRightTodoCompletionDecrease",
                                        &TfrmMain::pbRightTodoCompletionDecreaseClick);
    mnuRightTodoCompletion->addSeparator();
    // The five fixed values are those the grid's completion editor can reach in its steps of 25
    // from 0 to 100.
    mnuRightTodoCompletion0 =
        add(mnuRightTodoCompletion, "mnuRightTodoCompletion0", [this] { SetSelectedTodosCompletion(0); });
    mnuRightTodoCompletion25 =
        add(mnuRightTodoCompletion, "mnuRightTodoCompletion25", [this] { SetSelectedTodosCompletion(25); });
    mnuRightTodoCompletion50 =
        add(mnuRightTodoCompletion, "mnuRightTodoCompletion50", [this] { SetSelectedTodosCompletion(50); });
    mnuRightTodoCompletion75 =
        add(mnuRightTodoCompletion, "mnuRightTodoCompletion75", [this] { SetSelectedTodosCompletion(75); });
    mnuRightTodoCompletion100 =
        add(mnuRightTodoCompletion, "mnuRightTodoCompletion100", [this] { SetSelectedTodosCompletion(100); });
    menu->addMenu(mnuRightTodoCompletion);
    menu->addSeparator();
    pbRightTodoShowGroup = add(menu, "pbRightTodoShowGroup", &TfrmMain::pbRightTodoShowGroupClick);
    // Shares its handler with pbRightTodoShowGroup, and both captions name the same keys, so a
    // change to that handler affects both items.
    pbRightTodoRemoveGroupFilter =
        add(menu, "pbRightTodoRemoveGroupFilter", &TfrmMain::pbRightTodoShowGroupClick);

    // The to-do items of the View menu, shown in the to-do module.
    mnuView->addSeparator();
    mnuTodoShowInputLine = newItem(mnuView, "mnuTodoShowInputLine");
    mnuTodoShowInputLine->setCheckable(true);
    // Checked by code before the connection, and triggered is not emitted by setChecked anyway, so
    // the click handler does not run here.
    mnuTodoShowInputLine->setChecked(true);
    connect(mnuTodoShowInputLine, &QAction::triggered, this, &TfrmMain::mnuTodoShowInputLineClick);
    mnuTodoShowNoteField = newItem(mnuView, "mnuTodoShowNoteField");
    mnuTodoShowNoteField->setCheckable(true);
    connect(mnuTodoShowNoteField, &QAction::triggered, this, &TfrmMain::mnuTodoShowNoteFieldClick);
    mnuView->addActions({mnuTodoShowInputLine, mnuTodoShowNoteField});
    mnuTodoColumns = newSubmenu(mnuView, "mnuTodoColumns");
    connect(mnuTodoColumns, &QMenu::aboutToShow, this, &TfrmMain::mnuTodoColumnsPopup);
    // All column items share one handler, despite its name, which mentions only the priority
    // column. They are created unchecked, and mnuTodoColumnsPopup runs before the submenu is
    // shown.
    auto columnItem = [this](const char* name) {
        QAction* item = newItem(mnuTodoColumns, name);
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, &TfrmMain::mnuTodoShowColumnPriorityClick);
        mnuTodoColumns->addAction(item);
        return item;
    };
    mnuTodoShowColumnPriority = columnItem("mnuTodoShowColumnPriority");
    mnuTodoShowColumnGroup = columnItem("mnuTodoShowColumnGroup");
    mnuTodoShowColumnDueDate = columnItem("mnuTodoShowColumnDueDate");
    mnuTodoShowColumnCompletion = columnItem("mnuTodoShowColumnCompletion");
    mnuTodoShowColumnFinished = columnItem("mnuTodoShowColumnFinished");
    mnuTodoShowColumnMemo = columnItem("mnuTodoShowColumnMemo");
    mnuView->addMenu(mnuTodoColumns);
    // The View menu also serves the other modules, so the visibility is worked out anew each time
    // it opens instead of on every change of module.
    connect(mnuView, &QMenu::aboutToShow, this, [this] {
        const bool todo = IsTodoModule();
        mnuTodoShowInputLine->setVisible(todo);
        mnuTodoShowNoteField->setVisible(todo);
        // A submenu's entry is hidden through its menuAction; the visibility of the QMenu itself
        // is that of the opened popup window.
        mnuTodoColumns->menuAction()->setVisible(todo);
    });

    // The rich-text editor's popup: the selected text as a new to-do.
    mnuRightAddTodo = newItem(mnuRight, "mnuRightAddTodo");
    connect(mnuRightAddTodo, &QAction::triggered, this, &TfrmMain::mnuRightAddTodoClick);
    mnuRight->addAction(mnuRightAddTodo);
}

void TfrmMain::ApplyTodoCaptions()
{
    // The images come from the program folder, known once the settings are.
    if (ImageListTodoPriority->Count() == 0) {
        // The test for an empty list lets this block run only on the first call. Later calls would
        // otherwise append the images again and put a second find icon into the search field. The
        // order of the names fixes the image index of each priority.
        for (const char* name : {"urgent", "high", "normal", "low"})
            ImageListTodoPriority->Add(todoIcon(QLatin1String(name)));
        ImageListTodoNote->Add(todoIcon(QStringLiteral("note")));
        dfTodoFind->addAction(todoIcon(QStringLiteral("find")), QLineEdit::LeadingPosition);
        // Entry and image share the index, so entry 0 gets the urgent icon and entry 3 the low
        // one.
        for (int i = 0; i < cmbTodoInputLinePriority->count(); ++i)
            cmbTodoInputLinePriority->setItemIcon(i, ImageListTodoPriority->Icon(i));
        // The columns already refer to the image lists; the repaint makes the newly loaded images
        // visible.
        NextGridTodo1->Refresh();
    }
    const QStringList priorities{GetText(2466), GetText(2467), GetText(2468), GetText(2469)};
    // The entries have no text of their own, so the priority's name goes into the tooltip and into
    // the text for screen readers.
    for (int i = 0; i < cmbTodoInputLinePriority->count(); ++i) {
        cmbTodoInputLinePriority->setItemData(i, priorities.value(i), Qt::ToolTipRole);
        cmbTodoInputLinePriority->setItemData(i, priorities.value(i), Qt::AccessibleTextRole);
    }

    const QString input = GetText(2454) + QStringLiteral(" (Ctrl+I)...");
    mnuRightAddTodo->setText(GetText(2450));
    PanelHeaderTodoFolder->setText(GetText(2397));
    PanelHeaderTodoFilter->setText(GetText(2452));
    LabelTodoGroup->setText(GetText(2443));
    // The hint is real content of the edit field, not a placeholder, so it is replaced only while
    // the flag says it is showing. Without the test, a change of captions would overwrite what the
    // user has typed.
    if (FTodoInputHintShown)
        dfTodoInputLine->setText(input);
    dfTodoInputLine->setAccessibleName(GetText(2454));
    cmbTodoInputLinePriority->setAccessibleName(GetText(2444));
    cmbTodoInputLineGroup->setAccessibleName(GetText(2443));
    pbTodoNew->setText(GetText(1002));
    pbTodoEdit->setText(GetText(1008));
    pbTodoDelete->setText(GetText(1009));
    LabelFind->setText(QStringLiteral("     ") + GetText(2043) + QStringLiteral(" "));
    cbTodoHideCompleted->setText(GetText(2455));
    // Qt menus show the part after the tab in the shortcut column. It is display only and
    // registers no shortcut, so a change of key has to be made both here and where the key is
    // handled.
    pbRightTodoNew->setText(GetText(1002) + QStringLiteral("...\tCtrl+N"));
    pbRightTodoEdit->setText(GetText(1008) + QStringLiteral("...\tEnter"));
    mnuRightTodoQuickEdit->setText(GetText(2456) + QStringLiteral("\tF2"));
    pbRightTodoDelete->setText(GetText(1009) + QStringLiteral("\tDel"));
    pbRightTodoRestoreFromTrash->setText(GetText(2457));
    mnuTodoShowInputLine->setText(GetText(2458));
    mnuTodoShowNoteField->setText(GetText(2459));
    mnuTodoColumns->setTitle(GetText(2460));
    mnuTodoShowColumnPriority->setText(GetText(2444));
    mnuTodoShowColumnGroup->setText(GetText(2443));
    mnuTodoShowColumnDueDate->setText(GetText(2446));
    mnuTodoShowColumnCompletion->setText(GetText(2445));
    mnuTodoShowColumnFinished->setText(GetText(2453));
    mnuTodoShowColumnMemo->setText(GetText(2143));
    pbRightTodoShowGroup->setText(GetText(2464) + QStringLiteral("\tCtrl+Enter / Alt+Click"));
    pbRightTodoRemoveGroupFilter->setText(GetText(2465) + QStringLiteral("\tCtrl+Enter / Alt+Click"));
    mnuRightTodoCompletion->setTitle(GetText(2445));
    mnuRightTodoPriority->setTitle(GetText(2444));
    mnuRightTodoPriorityUrgent->setText(GetText(2466));
    mnuRightTodoPriorityHigh->setText(GetText(2467));
    mnuRightTodoPriorityNormal->setText(GetText(2468));
    mnuRightTodoPriorityLow->setText(GetText(2469));
    mnuRightTodoGroup->setTitle(GetText(2443));
    pbRightTodoCompletionIncrease->setText(GetText(2470) + QStringLiteral("\tNum +"));
    pbRightTodoCompletionDecrease->setText(GetText(2471) + QStringLiteral("\tNum -"));
    // Only %1 is a placeholder and the second percent sign stays as it is: 25 becomes "25%".
    for (const auto& [item, percent] :
         {std::pair{mnuRightTodoCompletion0, 0}, std::pair{mnuRightTodoCompletion25, 25},
          std::pair{mnuRightTodoCompletion50, 50}, std::pair{mnuRightTodoCompletion75, 75},
          std::pair{mnuRightTodoCompletion100, 100}})
        item->setText(QStringLiteral("%1%").arg(percent));
    Label1TodoNote->setText(GetText(2472));
    // The button shows only an icon, so its caption serves as tooltip and accessible name.
    pbTodoMemoClose->setToolTip(GetText(1010));
    pbTodoMemoClose->setAccessibleName(GetText(1010));

    TQVNextGrid* grid = NextGridTodo1;
    grid->SetAccessibleName(GetText(2409));
    // The result is used without a null test, so each name here must belong to a column added in
    // createTodoGrid.
    grid->ColumnByName(QLatin1String(todocol::Memo))->SetCaption(GetText(2143));
    grid->ColumnByName(QLatin1String(todocol::Subject))->SetCaption(GetText(2424));
    grid->ColumnByName(QLatin1String(todocol::Group))->SetCaption(GetText(2443));
    grid->ColumnByName(QLatin1String(todocol::Priority))->SetCaption(GetText(2444));
    grid->ColumnByName(QLatin1String(todocol::Completion))->SetCaption(GetText(2445));
    grid->ColumnByName(QLatin1String(todocol::DueDate))->SetCaption(GetText(2446));
    grid->ColumnByName(QLatin1String(todocol::FinishDate))->SetCaption(GetText(2453));
    // Up to this point the three radio buttons of the filter page have been given no text.
    UpdateTodoFilterCaptions();
}
