// TfrmMain: the global search page of the left panel. The search reads the
// note files of the chosen folders on other threads (notesearch.h) and lists
// the matching notes; a listed note is opened and the search text found in
// it.
#include "main.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "QVGrid.h"
#include "main_search_dialogs.h"
#include "myDrawHtm.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_system.h"
#include "mytranstext.h"
#include "noteobject.h"
#include "notesearch.h"
#include "notetree.h"

namespace {

// Hands the keys of the search box to the window before the box sees them.
class SearchKeyFilter : public QObject
{
public:
    // The filter is a child of the object given as parent and is deleted with it, so the handler
    // may use whatever lives at least as long as that parent.
    SearchKeyFilter(QObject* parent, std::function<bool(int key)> handler) : QObject(parent), handler_(std::move(handler))
    {
    }

protected:
    // A true return ends the event here: the watched widget never sees the key. With false from
    // the handler the key takes its normal way.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The event type is tested first, because the cast to QKeyEvent is valid just for key
        // events and the handler must not run on a key release.
        if (event->type() == QEvent::KeyPress && handler_(static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(int)> handler_;
};

// Runs a handler when the watched widget changes its size.
class ResizeFilter : public QObject
{
public:
    ResizeFilter(QObject* parent, std::function<void()> handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    // The handler runs before the widget handles the resize itself. The event is never swallowed,
    // so the widget still lays itself out.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            handler_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};

constexpr int kSearchHistoryLimit = 15;
// Item data role that holds the full path of a hit. SearchResultPath reads it back, so opening a
// note does not depend on the caption shown.
constexpr int kResultPathRole = Qt::UserRole + 1;

} // namespace

// ---- the page ---------------------------------------------------------------------------

void TfrmMain::createSearchPage()
{
    // A vertical layout already on the page is kept together with its widgets; a new one is made
    // when there is none.
    auto* pageLayout = qobject_cast<QVBoxLayout*>(TabSheetSearch->layout());
    if (!pageLayout) {
        pageLayout = new QVBoxLayout(TabSheetSearch);
        pageLayout->setContentsMargins(0, 0, 0, 0);
    }

    auto* group = new QGroupBox(TabSheetSearch);
    group->setObjectName(QStringLiteral("RzGroupGlobalSearch"));
    RzGroupGlobalSearch = group;
    auto* groupLayout = new QVBoxLayout(group);
    // The search box exists before this method runs. It is taken out of the page layout before the
    // group adopts it, so that two layouts never manage the same widget.
    pageLayout->removeWidget(cmbGlobalSearch);
    cmbGlobalSearch->setParent(group);
    // Without this the combo box would add the text to its list by itself on Return.
    // pbGlobalSearchClick keeps the history instead.
    cmbGlobalSearch->setInsertPolicy(QComboBox::NoInsert);
    groupLayout->addWidget(cmbGlobalSearch);
    pbGlobalSearch = new QPushButton(group);
    pbGlobalSearch->setObjectName(QStringLiteral("pbGlobalSearch"));
    groupLayout->addWidget(pbGlobalSearch);
    group->installEventFilter(new ResizeFilter(group, [this] { RzGroupGlobalSearchResize(); }));

    auto* options = new QGroupBox(TabSheetSearch);
    options->setObjectName(QStringLiteral("RzGroupGlobalSearchOptions"));
    RzGroupGlobalSearchOptions = options;
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->setSpacing(1);
    // Makes a named radio button and appends it to the options layout, so the order of the calls
    // below is the order on the screen.
    auto radio = [options, optionsLayout](const char* name) {
        auto* button = new QRadioButton(options);
        button->setObjectName(QLatin1String(name));
        optionsLayout->addWidget(button);
        return button;
    };
    // The five radio buttons share one parent, and Qt would treat them as a single exclusive set.
    // Two button groups keep the choice of words apart from the choice of folders, so each has its
    // own checked button.
    auto* words = new QButtonGroup(options);
    rbAllWords = radio("rbAllWords");
    rbOneWord = radio("rbOneWord");
    words->addButton(rbAllWords);
    words->addButton(rbOneWord);
    rbAllWords->setChecked(true);
    optionsLayout->addSpacing(4);
    auto* scope = new QButtonGroup(options);
    rbGlobalSearchAllFolders = radio("rbGlobalSearchAllFolders");
    rbGlobalSearchCurrentFolderSubFolder = radio("rbGlobalSearchCurrentFolderSubFolder");
    rbGlobalSearchCurrentFolder = radio("rbGlobalSearchCurrentFolder");
    for (QRadioButton* button :
         {rbGlobalSearchAllFolders, rbGlobalSearchCurrentFolderSubFolder, rbGlobalSearchCurrentFolder})
        scope->addButton(button);
    rbGlobalSearchAllFolders->setChecked(true);
    optionsLayout->addSpacing(4);
    cbGlobalSearchWholeWords = new QCheckBox(options);
    cbGlobalSearchWholeWords->setObjectName(QStringLiteral("cbGlobalSearchWholeWords"));
    cbGlobalSearchMatchCase = new QCheckBox(options);
    cbGlobalSearchMatchCase->setObjectName(QStringLiteral("cbGlobalSearchMatchCase"));
    optionsLayout->addWidget(cbGlobalSearchWholeWords);
    optionsLayout->addWidget(cbGlobalSearchMatchCase);

    PanelGlobalSearchResults = new QLabel(TabSheetSearch);
    PanelGlobalSearchResults->setObjectName(QStringLiteral("PanelGlobalSearchResults"));

    // Inserting at 0, 1 and 2 puts the new parts above whatever the layout held before; appending
    // would put them below it.
    pageLayout->insertWidget(0, group);
    pageLayout->insertWidget(1, options);
    pageLayout->insertWidget(2, PanelGlobalSearchResults);

    ListViewSearchResult->setColumnCount(1);
    ListViewSearchResult->setRootIsDecorated(false);
    ListViewSearchResult->setIconSize(QSize(16, 16));
    ListViewSearchResult->setSelectionMode(QAbstractItemView::SingleSelection);
    ListViewSearchResult->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListViewSearchResult, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ListViewSearchResultClick(item); });
    // The menu opens just over an item, since its command works on the current item. The point is
    // in viewport coordinates and is therefore mapped through the viewport, not through the tree
    // widget.
    connect(ListViewSearchResult, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        if (ListViewSearchResult->itemAt(point))
            pbRightGlobalSearch->popup(ListViewSearchResult->viewport()->mapToGlobal(point));
    });
    // The action gets its caption in applySearchCaptions, as do the menu items made below with
    // empty texts.
    pbRightGlobalSearchOpen = pbRightGlobalSearch->addAction(QString());
    pbRightGlobalSearchOpen->setObjectName(QStringLiteral("pbRightGlobalSearchOpen"));
    connect(pbRightGlobalSearchOpen, &QAction::triggered, this, &TfrmMain::pbRightGlobalSearchOpenClick);

    connect(pbGlobalSearch, &QPushButton::clicked, this, &TfrmMain::pbGlobalSearchClick);
    // The box has the focus and hands typed keys to its line on its own,
    // past the line's event filters: the keys are watched on the box and,
    // for keys sent to the line itself, there too.
    auto* keys =
        new SearchKeyFilter(cmbGlobalSearch, [this](int key) { return cmbGlobalSearchKeyDown(key); });
    cmbGlobalSearch->installEventFilter(keys);
    if (cmbGlobalSearch->lineEdit())
        cmbGlobalSearch->lineEdit()->installEventFilter(keys);
    // Listening to the tab widget covers a change of page by mouse as well as by command, so
    // resize and focus are handled in one place.
    connect(QVPageControlLeft, &QTabWidget::currentChanged, this, [this] { QVPageControlLeftChange(); });

    FGlobalSearchRunner = new GlobalSearchRunner(this);
    // The result comes back through this signal, not from the start call: pbGlobalSearchClick
    // returns while the search is still running.
    connect(FGlobalSearchRunner, &GlobalSearchRunner::finished, this, &TfrmMain::globalSearchFinished);

    // The commands.
    auto command = [this](const char* name, const QKeySequence& shortcut, auto handler) {
        // The action belongs to ActionList1, but a shortcut works just through a widget that holds
        // the action; hence the addAction on the window below.
        auto* action = new QAction(ActionList1);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Adds a menu item that triggers the command. The item is an action of its own and gets no
    // shortcut, because the same key on two actions would be ambiguous in Qt and trigger neither.
    // The key is shown as part of the caption instead.
    auto bound = [](QMenu* menu, const char* name, QAction* action) {
        QAction* item = menu->addAction(QString());
        item->setObjectName(QLatin1String(name));
        QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
        return item;
    };
    ActionGlobalSearch = command("ActionGlobalSearch", QKeySequence(QStringLiteral("Shift+F3")),
                                 &TfrmMain::ActionGlobalSearchExecute);
    ActionFind = command("ActionFind", QKeySequence(QStringLiteral("Ctrl+F")), &TfrmMain::ActionFindExecute);
    ActionFindNext = command("ActionFindNext", QKeySequence(Qt::Key_F3), &TfrmMain::ActionFindNextExecute);
    ActionReplace = command("ActionReplace", QKeySequence(QStringLiteral("Ctrl+H")), &TfrmMain::ActionReplaceExecute);
    // F4 is a default: a shortcut the action already has is left alone.
    if (ActionSelectFolderPanel && ActionSelectFolderPanel->shortcut().isEmpty())
        ActionSelectFolderPanel->setShortcut(QKeySequence(Qt::Key_F4));
    if (mnuEdit) {
        mnuEdit->addSeparator();
        bound(mnuEdit, "mnuFind1", ActionFind);
        bound(mnuEdit, "mnuFindNext", ActionFindNext);
        bound(mnuEdit, "mnuReplace", ActionReplace);
        bound(mnuEdit, "mnuEditGlobalSearch", ActionGlobalSearch);
    }
    if (mnuView) {
        mnuView->addSeparator();
        if (ActionSelectFolderPanel)
            bound(mnuView, "mnuSelectFilePanel", ActionSelectFolderPanel);
        bound(mnuView, "mnuGlobalSearchPanel", ActionGlobalSearch);
    }
}

// Sets the texts from the current language and can be repeated after a change of language.
// createSearchPage must have run before, since the buttons are used without a null check.
void TfrmMain::applySearchCaptions()
{
    // Looks the actions up by object name, so the names here must equal those given in
    // createSearchPage. A name that is not found, such as an item of a menu that does not exist,
    // is passed over without an error.
    auto set = [this](const char* name, const QString& text) {
        for (QAction* action : findChildren<QAction*>(QLatin1String(name)))
            action->setText(text);
    };
    // Qt menus show what follows the tab character in the shortcut column, so the text, a tab and
    // "F3" look like a normal shortcut without registering one.
    auto withKey = [](const QString& text, const char* key) { return text + QLatin1Char('\t') + QLatin1String(key); };
    set("mnuFind1", withKey(GetText(2043) + QStringLiteral("..."), "Ctrl+F"));
    set("mnuFindNext", withKey(GetText(2093), "F3"));
    set("mnuReplace", withKey(GetText(2072) + QStringLiteral("..."), "Ctrl+H"));
    set("mnuEditGlobalSearch", withKey(GetText(2105), "Shift+F3"));
    set("mnuGlobalSearchPanel", withKey(GetText(2105), "Shift+F3"));
    set("mnuSelectFilePanel", withKey(GetText(2298), "F4"));
    if (auto* group = qobject_cast<QGroupBox*>(RzGroupGlobalSearch))
        group->setTitle(GetText(2105));
    if (auto* group = qobject_cast<QGroupBox*>(RzGroupGlobalSearchOptions))
        group->setTitle(GetText(2301));
    pbGlobalSearch->setText(GetText(2302));
    rbAllWords->setText(GetText(2384));
    rbOneWord->setText(GetText(2385));
    rbGlobalSearchAllFolders->setText(GetText(2108));
    rbGlobalSearchCurrentFolderSubFolder->setText(GetText(2147));
    rbGlobalSearchCurrentFolder->setText(GetText(2107));
    cbGlobalSearchWholeWords->setText(GetText(2303));
    cbGlobalSearchMatchCase->setText(GetText(2122));
    pbRightGlobalSearchOpen->setText(withKey(GetText(2304), "Shift+Click"));
    // The count is read from the list again, so a change of language keeps it: three listed notes
    // give "(3)" after the new text.
    PanelGlobalSearchResults->setText(GetText(2141) + QStringLiteral("  (")
                                      + QString::number(ListViewSearchResult->topLevelItemCount())
                                      + QStringLiteral(")"));
}

// ---- page handlers -------------------------------------------------------------------------

void TfrmMain::ActionGlobalSearchExecute()
{
    if (!IsNotesModule())
        return;
    QVPageControlLeft->setCurrentWidget(TabSheetSearch);
    // When the page was already the current one, the tab widget sends no change signal and
    // QVPageControlLeftChange does not run, so the focus is set here too.
    if (cmbGlobalSearch->isVisible() && cmbGlobalSearch->isEnabled())
        cmbGlobalSearch->setFocus();
}

void TfrmMain::ActionSelectFolderPanelExecute()
{
    if (IsNotesModule() && QVPageControlLeft->currentWidget() != TabSheetNotes)
        QVPageControlLeft->setCurrentWidget(TabSheetNotes);
}

void TfrmMain::QVPageControlLeftChange()
{
    // Leaving the search page for another one needs no work; the rest is for its appearance.
    if (QVPageControlLeft->currentWidget() != TabSheetSearch)
        return;
    RzGroupGlobalSearchResize();
    if (cmbGlobalSearch->isVisible() && cmbGlobalSearch->isEnabled())
        cmbGlobalSearch->setFocus();
}

void TfrmMain::RzGroupGlobalSearchResize()
{
    // The box fills the group but for 8 pixels on either side.
    if (QLayout* layout = RzGroupGlobalSearch ? RzGroupGlobalSearch->layout() : nullptr) {
        const QMargins margins = layout->contentsMargins();
        // The margins are set just when they differ, so repeated resize events do not start a new
        // layout each time. Margins of 11, 9, 11, 9 become 8, 9, 8, 9: top and bottom stay.
        if (margins.left() != 8 || margins.right() != 8)
            layout->setContentsMargins(8, margins.top(), 8, margins.bottom());
    }
}

// Returns true for the keys it uses up. SearchKeyFilter then stops the event, so Return and Escape
// do not also reach the combo box or its line.
bool TfrmMain::cmbGlobalSearchKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Going through the button rather than calling the handler means that a disabled button
        // also blocks the Return key.
        pbGlobalSearch->click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (ActionSelectFolderPanel)
            ActionSelectFolderPanel->trigger();
        else
            ActionSelectFolderPanelExecute();
        return true;
    }
    return false;
}

// ---- the search ------------------------------------------------------------------------------

void TfrmMain::pbGlobalSearchClick()
{
    // The trimmed text serves just for the test. A text of blanks starts nothing, while other text
    // goes into the history and the search as typed.
    const QString typed = cmbGlobalSearch->currentText();
    if (typed.trimmed().isEmpty())
        return;
    // The history: newest first, each text once, at most 15.
    if (cmbGlobalSearch->findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0)
        cmbGlobalSearch->insertItem(0, typed);
    // With 15 entries a new text makes 16, and the entry at index 15, the last, is dropped.
    while (cmbGlobalSearch->count() > kSearchHistoryLimit)
        cmbGlobalSearch->removeItem(cmbGlobalSearch->count() - 1);
    // Inserting and removing items can change the current item and with it the edit line, so the
    // typed text is put back.
    cmbGlobalSearch->setEditText(typed);

    // The busy cursor stays on after this method returns; globalSearchFinished takes it off when
    // the result of this search arrives.
    SetBusyCursor(1);
    ListViewSearchResult->clear();

    GlobalSearchScope scope = GlobalSearchScope::AllFolders;
    QString folder = AAA.NotesDir;
    // For both folder choices the selected node gives the start folder. Without a selected node
    // the notes directory remains, but the scope still holds: "current folder" then reads the
    // notes directory without its subfolders.
    if (!rbGlobalSearchAllFolders->isChecked()) {
        scope = rbGlobalSearchCurrentFolder->isChecked() ? GlobalSearchScope::FolderAlone
                                                         : GlobalSearchScope::FolderWithSubfolders;
        if (TNoteNode* node = FirstSelectedNode())
            folder = NodePath(node);
    }
    GlobalSearchOptions options;
    options.words = GlobalSearchWords(typed);
    options.allWords = rbAllWords->isChecked();
    options.matchCase = cbGlobalSearchMatchCase->isChecked();
    options.wholeWords = cbGlobalSearchWholeWords->isChecked();
    // The options are kept as they were at the start, because the user can change the boxes while
    // the threads work. The table check in globalSearchFinished must use the same options as the
    // search itself.
    FGlobalSearchWords = options.words;
    FGlobalSearchAllWords = options.allWords;
    FGlobalSearchMatchCase = options.matchCase;
    FGlobalSearchWholeWords = options.wholeWords;
    // Kept for the captions, so that they are built against the directory that was current when
    // the search began.
    FGlobalSearchNotesDir = AAA.NotesDir;
    // The number names this run. A later start replaces it, which is how globalSearchFinished
    // tells an outdated result from the wanted one.
    FGlobalSearchNumber = FGlobalSearchRunner->start(folder, scope, options);
}

// Rebuilds the options from the values stored at the start of the search, not from the present
// state of the boxes.
GlobalSearchOptions TfrmMain::globalSearchOptions() const
{
    GlobalSearchOptions options;
    options.words = FGlobalSearchWords;
    options.allWords = FGlobalSearchAllWords;
    options.matchCase = FGlobalSearchMatchCase;
    options.wholeWords = FGlobalSearchWholeWords;
    return options;
}

// Decides on a hit that the search itself could not settle. It loads the table into a hidden
// temporary grid, a widget, so it must run on the GUI thread.
bool TfrmMain::legacyTableMatches(const QString& path, const GlobalSearchOptions& options)
{
    // Tables of the older text form are read by the table editor itself.
    TQVGrid grid(tsDummy);
    grid.setObjectName(UniqueTimeStamp(QStringLiteral("QVGrid")));
    grid.hide();
    grid.LoadFromFile(path);
    // The file name is tested along with the title and the cells, so a table can match by its name
    // alone. The text is taken from the grid before the grid is destroyed on return.
    return NoteSearchMatches(TableSearchText(grid.TitleText, grid.sheet()), QFileInfo(path).fileName(), options);
}

void TfrmMain::globalSearchFinished(quint64 number, const QList<GlobalSearchHit>& hits)
{
    // If a second search was started before the first one reported, say number 8 after 7, the hits
    // of 7 are dropped here and the list is left for 8.
    if (number != FGlobalSearchNumber)
        return;
    const GlobalSearchOptions options = globalSearchOptions();
    ListViewSearchResult->clear();
    for (const GlobalSearchHit& hit : hits) {
        // A hit marked needsTableEditor is just a candidate and is listed after the table itself
        // has been checked. Other hits are listed without a further test.
        if (hit.needsTableEditor && !legacyTableMatches(hit.path, options))
            continue;
        auto* item = new QTreeWidgetItem(ListViewSearchResult);
        item->setText(0, GlobalSearchCaption(hit.path, FGlobalSearchNotesDir));
        item->setData(0, kResultPathRole, hit.path);
        item->setToolTip(0, PlainToolTip(hit.path));
        item->setIcon(0, NoteImageIcon(NoteImageIndex(NoteKindOfFile(hit.path), hit.path, false)));
    }
    PanelGlobalSearchResults->setText(GetText(2141) + QStringLiteral("  (")
                                      + QString::number(ListViewSearchResult->topLevelItemCount())
                                      + QStringLiteral(")"));
    // Ends the busy state begun in pbGlobalSearchClick. It comes after the loop because loading
    // older tables can take time as well.
    SetBusyCursor(0);
}

bool TfrmMain::WaitForGlobalSearch(int milliseconds)
{
    return FGlobalSearchRunner->waitForFinished(milliseconds);
}

bool TfrmMain::IsGlobalSearchRunning() const
{
    // Allows for a runner that is null, unlike WaitForGlobalSearch, which needs createSearchPage
    // to have made it.
    return FGlobalSearchRunner && FGlobalSearchRunner->isRunning();
}

// Gives the full path of a listed note, or an empty string for a null item, which the callers use
// as "nothing to open".
QString TfrmMain::SearchResultPath(QTreeWidgetItem* item) const
{
    if (!item)
        return QString();
    const QString path = item->data(0, kResultPathRole).toString();
    if (!path.isEmpty())
        return path;
    // An item without a stored path is resolved from its caption under the notes directory.
    QString joined = IncludeTrailingBackslash(AAA.NotesDir) + item->text(0);
    // One pass is not enough for longer runs: three slashes become two in the first pass and one
    // in the second.
    while (joined.contains(QLatin1String("//")))
        joined.replace(QLatin1String("//"), QLatin1String("/"));
    return joined;
}

void TfrmMain::ListViewSearchResultClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    if (IsShiftDown()) {
        // The open command reads the current item, so the clicked one is made current first. Shift
        // and click thus does the same as the context menu.
        ListViewSearchResult->setCurrentItem(item);
        pbRightGlobalSearchOpenClick();
        return;
    }
    const QString path = SearchResultPath(item);
    // The list is a snapshot, and the file may have been deleted or moved since the search.
    if (!FileExistsEx(path))
        return;
    // A table loaded now has its cursor on the first cell, which may hold
    // the hit; a note shown already goes on from where its caret or cursor
    // is, and round the end when no hit follows.
    const bool shown = isNoteShownInTab(path);
    // The test for a shown note has to come before this call, because afterwards the note is in a
    // tab in either case.
    OpenNote(path, false);
    // A note opened just now is searched from the first cell without a second round; a note shown
    // before goes on from its cursor and may start again at the top.
    findNextInNote(!shown, shown);
}

// Compares the path with the file name of the note in each tab. The comparison is exact, so a
// different spelling of the same path counts as not shown. Tabs without a note are skipped.
bool TfrmMain::isNoteShownInTab(const QString& path) const
{
    for (int index = 0; index < QVPageControl1->count(); ++index) {
        const TNoteObject* note = NoteOfTab(TabSheet(index));
        if (note && note->FileName == path)
            return true;
    }
    return false;
}

void TfrmMain::pbRightGlobalSearchOpenClick()
{
    // Without a current item the path is empty, and the test below ends the command.
    const QString path = SearchResultPath(ListViewSearchResult->currentItem());
    if (path.isEmpty() || !FileExistsEx(path))
        return;
    const bool shown = FindTabByFile(path);
    // When no new tab can be opened, the command stops before loading, so the note in the active
    // tab is not replaced.
    if (!shown && !OpenNewTab())
        return;
    LoadNoteIntoActiveTab(path);
    findNextInNote(!shown, shown);
}
