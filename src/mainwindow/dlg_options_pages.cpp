// The pages and controls of the options dialog and their captions.
#include "dlg_options.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "QVCheckBox.h"
#include "QVEdit.h"
#include "QVPageBook.h"
#include "QVPanel.h"
#include "mytranstext.h"
#include "qvTabsheetLink.h"

namespace {

// Hands back the pointer it was given with its own type, so creating, naming and storing a widget
// fit in one assignment. With a plain QWidget* as the return type, the members of derived types
// would each need a cast.
template <class Widget>
Widget* named(Widget* widget, const char* name)
{
    // The name is read as Latin-1 and kept by the object, so a short-lived byte array, as used in
    // the numbered loops below, may supply it.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Makes a bare widget only. It becomes a page when the caller passes it to addTab, which each page
// below does after its controls are in place.
QWidget* newPage(QWidget* parent, const char* name)
{
    return named(new QWidget(parent), name);
}

// Returns the field as a QSpinBox, but the object is a TRangeSpinEdit. Since fixup is virtual, its
// handling of out-of-range input works through the base pointer too.
QSpinBox* newSpin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = named(new TRangeSpinEdit(parent), name);
    // The range has to be set before any value: a spin box starts with 0 to 99, so a value of 365
    // put in earlier would be cut to 99.
    spin->setRange(minimum, maximum);
    return spin;
}

// The text is left empty for buttons that get a translated caption in setCaptions. The "..."
// buttons pass theirs here, because setCaptions does not touch them.
QPushButton* newButton(QWidget* parent, const char* name, const QString& text = QString())
{
    return named(new QPushButton(text, parent), name);
}

// A row: a label, its field and a label after it.
QHBoxLayout* fieldRow(QLabel* before, QWidget* field, QLabel* after = nullptr)
{
    // The row has no parent yet. The caller must add it to the layout of a page or group box,
    // which then owns it.
    auto* row = new QHBoxLayout();
    row->addWidget(before);
    row->addWidget(field);
    if (after)
        row->addWidget(after);
    // The stretch takes the spare width, so the label, field and unit stay together at the left
    // instead of spreading over the page.
    row->addStretch(1);
    // As the label's buddy, the field gets the focus when the user presses the mnemonic key in the
    // label's text, if the text has one.
    before->setBuddy(field);
    return row;
}

// A side column of links beside a header panel and a page book.
QWidget* linkColumn(QWidget* page, TQVPanel*& header, TQVPageBook*& book, const char* headerName,
                    const char* bookName)
{
    // The constructor installs the layout on the page, so the page must not have a layout of its
    // own before this call.
    auto* layout = new QHBoxLayout(page);
    auto* column = new QWidget(page);
    // The column is named after its book, for example "QVPageControl1Links", which keeps the
    // columns of the two link pages apart.
    column->setObjectName(QLatin1String(bookName) + QStringLiteral("Links"));
    // The width does not follow the captions, and all extra width goes to the right-hand side,
    // which is added with stretch 1 below.
    column->setFixedWidth(150);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(1);
    layout->addWidget(column);
    auto* right = new QVBoxLayout();
    // header and book are references to the dialog's members, so both members are set when this
    // function returns. The callers rely on that when they create pages inside the book and pass
    // the header to newLink.
    header = named(new TQVPanel(page), headerName);
    header->SetMyTheme(ptHeader);
    // Taller with a large font, so that the caption is not cut.
    header->setFixedHeight(qMax(28, header->HeaderTextBandHeight()));
    right->addWidget(header);
    book = named(new TQVPageBook(page), bookName);
    right->addWidget(book, 1);
    layout->addLayout(right, 1);
    // The caller gets the column still without links. It adds them with newLink once the pages
    // exist, and closes the column with a stretch.
    return column;
}

// Ties one link to the shared header panel and to the page it stands for. The page must already
// exist, and the order of the calls is the order of the links from top to bottom. The link's text
// follows in setCaptions.
TqvTabsheetLink* newLink(QWidget* column, const char* name, TQVPanel* header, QWidget* page)
{
    auto* link = named(new TqvTabsheetLink(column), name);
    link->Setaaa_UpdateRzPanel(header);
    link->Setaaa_RzTabSheet(page);
    // The cast is not checked at run time. It holds because linkColumn gives its column a
    // QVBoxLayout; a column built in another way must have one too.
    static_cast<QVBoxLayout*>(column->layout())->addWidget(link);
    return link;
}

// The links of a side bar come before its page book in the tab order, so
// Tab goes from the page's tab to the links and on into the page shown.
void linksBeforeBook(const QList<TqvTabsheetLink*>& links, QWidget* book)
{
    // Each call places one widget directly after another, so the pairs have to run from first to
    // last. Seven links give six pairs here, and the last link is then joined to the book. With a
    // single link the loop does nothing and only that final step remains.
    for (qsizetype i = 1; i < links.size(); ++i)
        QWidget::setTabOrder(links.at(i - 1), links.at(i));
    if (!links.isEmpty())
        QWidget::setTabOrder(links.last(), book);
}

} // namespace

// Builds the whole widget tree without any translated text. setCaptions works on the members
// filled here, so it can run only after this method.
void TdlgOptions::createComponents()
{
    setObjectName(QStringLiteral("dlgOptions"));
    Panel1 = named(new QWidget(this), "Panel1");
    auto* panelLayout = new QVBoxLayout(Panel1);
    // The page methods below use PageControl1 as the parent of their pages and add their tabs to
    // it, so it has to exist before them.
    PageControl1 = named(new QTabWidget(Panel1), "PageControl1");
    panelLayout->addWidget(PageControl1);

    // The order of these four calls is the order of the tabs: general, notes, to-do, calendar,
    // miscellaneous. setCaptions looks the tabs up by page, so a new order here needs no change
    // there.
    createGeneralPage();
    createNotesPage();
    createTodoAndPlannerPages();
    createMiscPage();

    Panel2 = named(new TQVPanel(this), "Panel2");
    // The member is declared as a plain QWidget*, hence the cast to reach the panel's own method.
    // It is valid because the line above creates a TQVPanel.
    static_cast<TQVPanel*>(Panel2)->SetMyLineUpper(true);
    auto* buttons = new QHBoxLayout(Panel2);
    pbHelp = newButton(Panel2, "pbHelp");
    buttons->addWidget(pbHelp);
    buttons->addStretch(1);
    pbOK = newButton(Panel2, "pbOK");
    // Enter in a text field then presses OK. While another auto-default button has the focus,
    // Enter presses that one instead.
    pbOK->setDefault(true);
    pbCancel = newButton(Panel2, "pbCancel");
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);

    auto* layout = new QVBoxLayout(this);
    // Without margins the bottom panel reaches the edges of the dialog. The pages keep their
    // distance from the edge through the default margins of Panel1's own layout.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives all extra height to the pages, while the button panel keeps its own height.
    layout->addWidget(Panel1, 1);
    layout->addWidget(Panel2);

    ActionHelp = new QAction(this);
    ActionHelp->setObjectName(QStringLiteral("ActionHelp"));
    ActionHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // A shortcut works only while its action belongs to a widget. Added to the dialog, F1 is
    // active wherever the focus is in this window; having the dialog as the action's parent would
    // not be enough.
    addAction(ActionHelp);
    resize(640, 480);
}

void TdlgOptions::createGeneralPage()
{
    TabSheetGeneral = newPage(PageControl1, "TabSheetGeneral");
    auto* layout = new QVBoxLayout(TabSheetGeneral);

    GroupBoxTrayIcon = named(new QGroupBox(TabSheetGeneral), "GroupBoxTrayIcon");
    auto* trayLayout = new QVBoxLayout(GroupBoxTrayIcon);
    cbTrayAlways = named(new QCheckBox(GroupBoxTrayIcon), "cbTrayAlways");
    cbTrayOnClose = named(new QCheckBox(GroupBoxTrayIcon), "cbTrayOnClose");
    cbTrayOnMinimize = named(new TQVCheckBox(GroupBoxTrayIcon), "cbTrayOnMinimize");
    // The braces need elements of one type, so the TQVCheckBox pointer is cast to its base.
    // Without the cast the list would not compile.
    for (QCheckBox* box : {cbTrayAlways, cbTrayOnClose, static_cast<QCheckBox*>(cbTrayOnMinimize)})
        trayLayout->addWidget(box);
    layout->addWidget(GroupBoxTrayIcon);

    LabelHotkey = named(new QLabel(TabSheetGeneral), "LabelHotkey");
    AppHotKey1 = named(new THotKeyEdit(TabSheetGeneral), "AppHotKey1");
    // In a row made by fieldRow the stretch takes the spare width, so the entry would otherwise
    // stay at its default width.
    AppHotKey1->setMinimumWidth(160);
    layout->addLayout(fieldRow(LabelHotkey, AppHotKey1));

    GroupBoxStartWith = named(new QGroupBox(TabSheetGeneral), "GroupBoxStartWith");
    auto* startLayout = new QVBoxLayout(GroupBoxStartWith);
    // Radio buttons with the same parent exclude each other. All five must therefore be children
    // of this group box; one created on the page itself could be on together with another.
    rbStartModuleNotes = named(new QRadioButton(GroupBoxStartWith), "rbStartModuleNotes");
    rbStartModuleTodo = named(new QRadioButton(GroupBoxStartWith), "rbStartModuleTodo");
    rbStartModulePlanner = named(new QRadioButton(GroupBoxStartWith), "rbStartModulePlanner");
    rbStartModuleAdr = named(new QRadioButton(GroupBoxStartWith), "rbStartModuleAdr");
    rbStartModuleRememberLast = named(new QRadioButton(GroupBoxStartWith), "rbStartModuleRememberLast");
    for (QRadioButton* button :
         {rbStartModuleNotes, rbStartModuleTodo, rbStartModulePlanner, rbStartModuleAdr, rbStartModuleRememberLast})
        startLayout->addWidget(button);
    layout->addWidget(GroupBoxStartWith);
    layout->addStretch(1);
    // The tab starts without a caption. setCaptions finds it again through its page and fills in
    // the text.
    PageControl1->addTab(TabSheetGeneral, QString());
}

// The steps depend on each other: linkColumn creates the book, the pages are created inside the
// book, and the links come last because each one needs its finished page.
void TdlgOptions::createNotesPage()
{
    TabSheetNotes = newPage(PageControl1, "TabSheetNotes");
    // This call sets PanelNotesHeader and QVPageControl1. Every newPage below takes QVPageControl1
    // as its parent, so moving the call further down would pass a null parent.
    QWidget* links = linkColumn(TabSheetNotes, PanelNotesHeader, QVPageControl1, "PanelNotesHeader", "QVPageControl1");

    // General
    tsNotesGeneral = newPage(QVPageControl1, "tsNotesGeneral");
    auto* general = new QVBoxLayout(tsNotesGeneral);
    cbAutoUrlDetection = named(new QCheckBox(tsNotesGeneral), "cbAutoUrlDetection");
    cbAskBeforeOpeningUrl = named(new QCheckBox(tsNotesGeneral), "cbAskBeforeOpeningUrl");
    cbDblClickOpensLink = named(new QCheckBox(tsNotesGeneral), "cbDblClickOpensLink");
    for (QCheckBox* box : {cbAutoUrlDetection, cbAskBeforeOpeningUrl, cbDblClickOpensLink})
        general->addWidget(box);
    pbNoteDefaultFont = newButton(tsNotesGeneral, "pbNoteDefaultFont");
    // A row of its own with a stretch keeps the button at its natural width. Added straight to the
    // vertical layout, it would grow as wide as the page.
    auto* fontRow = new QHBoxLayout();
    fontRow->addWidget(pbNoteDefaultFont);
    fontRow->addStretch(1);
    general->addLayout(fontRow);
    auto* groups = new QHBoxLayout();
    GroupBoxRuler = named(new QGroupBox(tsNotesGeneral), "GroupBoxRuler");
    auto* ruler = new QVBoxLayout(GroupBoxRuler);
    // The ruler unit and the line break mode are separate choices, so each pair of radio buttons
    // has its own group box as parent. In one common parent, choosing a unit would switch off the
    // line break choice.
    rbRulerCm = named(new QRadioButton(GroupBoxRuler), "rbRulerCm");
    rbRulerInch = named(new QRadioButton(GroupBoxRuler), "rbRulerInch");
    ruler->addWidget(rbRulerCm);
    ruler->addWidget(rbRulerInch);
    GroupBoxRulerLineBreak = named(new QGroupBox(tsNotesGeneral), "GroupBoxRulerLineBreak");
    auto* lineBreak = new QVBoxLayout(GroupBoxRulerLineBreak);
    rbLineBreakWindow = named(new QRadioButton(GroupBoxRulerLineBreak), "rbLineBreakWindow");
    rbLineBreakPrinter = named(new QRadioButton(GroupBoxRulerLineBreak), "rbLineBreakPrinter");
    lineBreak->addWidget(rbLineBreakWindow);
    lineBreak->addWidget(rbLineBreakPrinter);
    groups->addWidget(GroupBoxRuler);
    groups->addWidget(GroupBoxRulerLineBreak);
    general->addLayout(groups);
    cbCloseEncryptedNoteOnMinimize = named(new QCheckBox(tsNotesGeneral), "cbCloseEncryptedNoteOnMinimize");
    cbReopenLastTabs = named(new QCheckBox(tsNotesGeneral), "cbReopenLastTabs");
    cbCloseAllNotesOnMinimize = named(new QCheckBox(tsNotesGeneral), "cbCloseAllNotesOnMinimize");
    cbMessageWhenOpeningLockedNote = named(new QCheckBox(tsNotesGeneral), "cbMessageWhenOpeningLockedNote");
    cbRememberExpandedStatus = named(new QCheckBox(tsNotesGeneral), "cbRememberExpandedStatus");
    cbAlwaysOpenNotesInNewTabs = named(new QCheckBox(tsNotesGeneral), "cbAlwaysOpenNotesInNewTabs");
    for (QCheckBox* box : {cbCloseEncryptedNoteOnMinimize, cbReopenLastTabs, cbCloseAllNotesOnMinimize,
                           cbMessageWhenOpeningLockedNote, cbRememberExpandedStatus, cbAlwaysOpenNotesInNewTabs})
        general->addWidget(box);
    general->addStretch(1);
    // The tabs of this book keep their empty captions, as setCaptions gives the names to the side
    // links instead. The same holds for the book on the miscellaneous page.
    QVPageControl1->addTab(tsNotesGeneral, QString());

    // Favourites
    tsNotesFavorites = newPage(QVPageControl1, "tsNotesFavorites");
    auto* favourites = new QGridLayout(tsNotesFavorites);
    // The position in this list is also the index in cmbFavNote: F12 goes with cmbFavNote[0],
    // which has the object name "cmbFavNote1", and Shift+Ctrl+F12 with cmbFavNote[2].
    const char* favouriteKeys[] = {"F12", "Ctrl+F12", "Shift+Ctrl+F12"};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(QLatin1String(favouriteKeys[i]), tsNotesFavorites);
        const QByteArray name = "cmbFavNote" + QByteArray::number(i + 1);
        cmbFavNote[i] = named(new QComboBox(tsNotesFavorites), name.constData());
        cmbFavNote[i]->setEditable(true);
        // By default an editable combo box adds the typed text to its list on Enter. NoInsert
        // leaves the list as it was filled, and the typed text stays in the edit field only.
        cmbFavNote[i]->setInsertPolicy(QComboBox::NoInsert);
        label->setBuddy(cmbFavNote[i]);
        favourites->addWidget(label, i, 0);
        favourites->addWidget(cmbFavNote[i], i, 1);
    }
    favourites->setColumnStretch(1, 1);
    // The boxes fill rows 0 to 2. The empty row 3 takes the spare height, so they stay together at
    // the top.
    favourites->setRowStretch(3, 1);
    QVPageControl1->addTab(tsNotesFavorites, QString());

    // Styles
    tsNotesStyles = newPage(QVPageControl1, "tsNotesStyles");
    auto* styles = new QGridLayout(tsNotesStyles);
    LabelStyleName = named(new QLabel(tsNotesStyles), "LabelStyleName");
    // The column title takes row 0 above the edit fields, which is why the styles below start in
    // row 1.
    styles->addWidget(LabelStyleName, 0, 1);
    // k counts from 0 as the array index, while the label, the object names, the grid row and the
    // style number use k + 1. So k = 8 is the label "9:", "dfStyle9", row 9 and style 9.
    for (int k = 0; k < 9; ++k) {
        auto* label = new QLabel(QStringLiteral("%1:").arg(k + 1), tsNotesStyles);
        const QByteArray edit = "dfStyle" + QByteArray::number(k + 1);
        const QByteArray button = "pbStyle" + QByteArray::number(k + 1);
        dfStyle[k] = named(new TQVEdit(tsNotesStyles), edit.constData());
        pbStyle[k] = newButton(tsNotesStyles, button.constData());
        label->setBuddy(dfStyle[k]);
        styles->addWidget(label, k + 1, 0);
        styles->addWidget(dfStyle[k], k + 1, 1);
        styles->addWidget(pbStyle[k], k + 1, 2);
        // k is captured by value, since the loop variable is long gone when a button is clicked.
        // pbStyleClick takes the style number, 1 to 9, not the array index. With the dialog as
        // context object, the connection ends when the dialog is destroyed.
        connect(pbStyle[k], &QPushButton::clicked, this, [this, k] { pbStyleClick(k + 1); });
    }
    styles->setColumnStretch(1, 1);
    // Row 10 is the first one after the nine styles and stays empty to take the spare height.
    styles->setRowStretch(10, 1);
    QVPageControl1->addTab(tsNotesStyles, QString());

    // Date and time
    tsNotesDateTimeFormat = newPage(QVPageControl1, "tsNotesDateTimeFormat");
    auto* dateTime = new QGridLayout(tsNotesDateTimeFormat);
    LabelDateFormat = named(new QLabel(tsNotesDateTimeFormat), "LabelDateFormat");
    dfDateFormat = named(new QLineEdit(tsNotesDateTimeFormat), "dfDateFormat");
    LabelTimeFormat = named(new QLabel(tsNotesDateTimeFormat), "LabelTimeFormat");
    dfTimeFormat = named(new QLineEdit(tsNotesDateTimeFormat), "dfTimeFormat");
    LabelDateFormat->setBuddy(dfDateFormat);
    LabelTimeFormat->setBuddy(dfTimeFormat);
    LabelExamples = named(new QLabel(tsNotesDateTimeFormat), "LabelExamples");
    dateTime->addWidget(LabelDateFormat, 0, 0);
    dateTime->addWidget(dfDateFormat, 0, 1);
    dateTime->addWidget(LabelTimeFormat, 1, 0);
    dateTime->addWidget(dfTimeFormat, 1, 1);
    dateTime->addWidget(LabelExamples, 2, 0);
    // The first example shares row 2 with its label in column 0. The six examples fill rows 2 to
    // 7, which leaves the counter at 8, the empty row that gets the stretch below. An added
    // example moves that row along by itself.
    int exampleRow = 2;
    // These are format patterns to copy into the two fields above, not dates formatted with them.
    // The labels are needed nowhere else, so only the page holds them.
    for (const char* example : {"mmm dd, yyyy", "yyyy-mm-dd", "dd.mm.yyyy", "mmmm dd, yyyy", "hh:mm", "hh:mm:ss"})
        dateTime->addWidget(new QLabel(QLatin1String(example), tsNotesDateTimeFormat), exampleRow++, 1);
    dateTime->setRowStretch(exampleRow, 1);
    QVPageControl1->addTab(tsNotesDateTimeFormat, QString());

    // Insert texts
    tsNotesInsert = newPage(QVPageControl1, "tsNotesInsert");
    auto* insert = new QGridLayout(tsNotesInsert);
    for (int k = 0; k < 5; ++k) {
        // The label names the key for the text: dfTextUser[0] belongs to Ctrl+1 and dfTextUser[4]
        // to Ctrl+5.
        auto* label = new QLabel(QStringLiteral("Ctrl+%1").arg(k + 1), tsNotesInsert);
        const QByteArray name = "dfTextUser" + QByteArray::number(k + 1);
        dfTextUser[k] = named(new QLineEdit(tsNotesInsert), name.constData());
        label->setBuddy(dfTextUser[k]);
        insert->addWidget(label, k, 0);
        insert->addWidget(dfTextUser[k], k, 1);
    }
    Label9 = named(new QLabel(tsNotesInsert), "Label9");
    LabelLineBreak = named(new QLabel(tsNotesInsert), "LabelLineBreak");
    // Rows 0 to 4 hold the five texts. The two hints follow in rows 5 and 6 under the edit column,
    // and row 7 takes the spare height, so a sixth text would have to move all three.
    insert->addWidget(Label9, 5, 1);
    insert->addWidget(LabelLineBreak, 6, 1);
    insert->setRowStretch(7, 1);
    QVPageControl1->addTab(tsNotesInsert, QString());

    tsSpreadsheets = newPage(QVPageControl1, "tsSpreadsheets");
    auto* spreadsheets = new QVBoxLayout(tsSpreadsheets);
    cbSpreadsheetHighlightCellsWithFormulas =
        named(new QCheckBox(tsSpreadsheets), "cbSpreadsheetHighlightCellsWithFormulas");
    spreadsheets->addWidget(cbSpreadsheetHighlightCellsWithFormulas);
    spreadsheets->addStretch(1);
    QVPageControl1->addTab(tsSpreadsheets, QString());

    tsNotesDiagram = newPage(QVPageControl1, "tsNotesDiagram");
    auto* diagram = new QVBoxLayout(tsNotesDiagram);
    cbDiagramInsertShowNameDialog = named(new QCheckBox(tsNotesDiagram), "cbDiagramInsertShowNameDialog");
    diagram->addWidget(cbDiagramInsertShowNameDialog);
    diagram->addStretch(1);
    QVPageControl1->addTab(tsNotesDiagram, QString());

    // The links follow the order in which the pages were added. Each passes the same header panel,
    // so the whole column shares one header.
    linkNotesGeneral = newLink(links, "linkNotesGeneral", PanelNotesHeader, tsNotesGeneral);
    linkNotesFavorites = newLink(links, "linkNotesFavorites", PanelNotesHeader, tsNotesFavorites);
    linkNotesStyles = newLink(links, "linkNotesStyles", PanelNotesHeader, tsNotesStyles);
    linkNotesDateTime = newLink(links, "linkNotesDateTime", PanelNotesHeader, tsNotesDateTimeFormat);
    linkNotesInsert = newLink(links, "linkNotesInsert", PanelNotesHeader, tsNotesInsert);
    linkSpreadsheet = newLink(links, "linkSpreadsheet", PanelNotesHeader, tsSpreadsheets);
    linkDiagram = newLink(links, "linkDiagram", PanelNotesHeader, tsNotesDiagram);
    // This list repeats the order of the links on screen. A new link has to be added here as well,
    // or the Tab key will not reach it in its place.
    linksBeforeBook({linkNotesGeneral, linkNotesFavorites, linkNotesStyles, linkNotesDateTime,
                     linkNotesInsert, linkSpreadsheet, linkDiagram},
                    QVPageControl1);
    // The stretch must come after the last link. A link added later would land below it, at the
    // bottom of the column.
    static_cast<QVBoxLayout*>(links->layout())->addStretch(1);
    PageControl1->addTab(TabSheetNotes, QString());
}

void TdlgOptions::createTodoAndPlannerPages()
{
    TabSheetTodo = newPage(PageControl1, "TabSheetTodo");
    auto* todo = new QVBoxLayout(TabSheetTodo);
    LabelDeleteTodoAfterDays = named(new QLabel(TabSheetTodo), "LabelDeleteTodoAfterDays");
    // The smallest value is 1, so 0 cannot be entered as a number of days: a typed 0 becomes 1,
    // and so does a 0 set by code.
    dfDeleteTodosAfterDays = newSpin(TabSheetTodo, "dfDeleteTodosAfterDays", 1, 9999);
    LabelDays = named(new QLabel(TabSheetTodo), "LabelDays");
    todo->addLayout(fieldRow(LabelDeleteTodoAfterDays, dfDeleteTodosAfterDays, LabelDays));
    todo->addStretch(1);
    PageControl1->addTab(TabSheetTodo, QString());

    TabSheetPlanner = newPage(PageControl1, "TabSheetPlanner");
    auto* planner = new QVBoxLayout(TabSheetPlanner);
    LabelDeletePlannerTasksAfterDays = named(new QLabel(TabSheetPlanner), "LabelDeletePlannerTasksAfterDays");
    dfDeletePlannerTasksAfterDays = newSpin(TabSheetPlanner, "dfDeletePlannerTasksAfterDays", 1, 9999);
    LabelDays2 = named(new QLabel(TabSheetPlanner), "LabelDays2");
    planner->addLayout(fieldRow(LabelDeletePlannerTasksAfterDays, dfDeletePlannerTasksAfterDays, LabelDays2));
    LabelTimeScale = named(new QLabel(TabSheetPlanner), "LabelTimeScale");
    cmbTimeScale = named(new QComboBox(TabSheetPlanner), "cmbTimeScale");
    // The box is not editable, so the user can pick only these five steps. The item texts are
    // turned back into numbers by TimeScaleOfItem, so they hold digits only and the unit stands in
    // LabelMinutes behind the box.
    cmbTimeScale->addItems({QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("30"),
                            QStringLiteral("60")});
    LabelMinutes = named(new QLabel(TabSheetPlanner), "LabelMinutes");
    planner->addLayout(fieldRow(LabelTimeScale, cmbTimeScale, LabelMinutes));
    planner->addStretch(1);
    PageControl1->addTab(TabSheetPlanner, QString());
}

// Built in the same order as the notes page: first the column and book, then the pages, and the
// links at the end.
void TdlgOptions::createMiscPage()
{
    tsMisc = newPage(PageControl1, "tsMisc");
    QWidget* links = linkColumn(tsMisc, PanelMiscHeader, QVPageControl2, "PanelMiscHeader", "QVPageControl2");

    // Reminders
    tsGeneralReminder = newPage(QVPageControl2, "tsGeneralReminder");
    auto* reminder = new QVBoxLayout(tsGeneralReminder);
    GroupBoxReminderSound = named(new QGroupBox(tsGeneralReminder), "GroupBoxReminderSound");
    auto* soundRow = new QHBoxLayout(GroupBoxReminderSound);
    dfReminderSound = named(new QLineEdit(GroupBoxReminderSound), "dfReminderSound");
    pbReminderSound = newButton(GroupBoxReminderSound, "pbReminderSound", QStringLiteral("..."));
    // Stretch 1 gives the file name all the spare width, and the "..." button keeps its own size.
    soundRow->addWidget(dfReminderSound, 1);
    soundRow->addWidget(pbReminderSound);
    reminder->addWidget(GroupBoxReminderSound);
    GroupBoxSmartAlerts = named(new QGroupBox(tsGeneralReminder), "GroupBoxSmartAlerts");
    auto* smart = new QVBoxLayout(GroupBoxSmartAlerts);
    cbShowSmartAlerts = named(new QCheckBox(GroupBoxSmartAlerts), "cbShowSmartAlerts");
    smart->addWidget(cbShowSmartAlerts);
    LabelShowEvery = named(new QLabel(GroupBoxSmartAlerts), "LabelShowEvery");
    // The range starts at 10, so a typed 5 becomes 10 when the field is left.
    dfSmartAlertsMinutes = newSpin(GroupBoxSmartAlerts, "dfSmartAlertsMinutes", 10, 999);
    LabelSmartAlertsMinutes = named(new QLabel(GroupBoxSmartAlerts), "LabelSmartAlertsMinutes");
    smart->addLayout(fieldRow(LabelShowEvery, dfSmartAlertsMinutes, LabelSmartAlertsMinutes));
    LabelSmartBackupSound = named(new QLabel(GroupBoxSmartAlerts), "LabelSmartBackupSound");
    smart->addWidget(LabelSmartBackupSound);
    auto* smartSound = new QHBoxLayout();
    dfSmartBackupSound = named(new QLineEdit(GroupBoxSmartAlerts), "dfSmartBackupSound");
    // This label stands on its own line above the field, so fieldRow is not used and the buddy has
    // to be set by hand.
    LabelSmartBackupSound->setBuddy(dfSmartBackupSound);
    pbSmartBackupSound = newButton(GroupBoxSmartAlerts, "pbSmartBackupSound", QStringLiteral("..."));
    smartSound->addWidget(dfSmartBackupSound, 1);
    smartSound->addWidget(pbSmartBackupSound);
    smart->addLayout(smartSound);
    reminder->addWidget(GroupBoxSmartAlerts);
    reminder->addStretch(1);
    QVPageControl2->addTab(tsGeneralReminder, QString());

    // Automatic backup
    tsGeneralAutoBackup = newPage(QVPageControl2, "tsGeneralAutoBackup");
    auto* backup = new QVBoxLayout(tsGeneralAutoBackup);
    GroupBox1AutoBackup = named(new QGroupBox(tsGeneralAutoBackup), "GroupBox1AutoBackup");
    auto* backupBox = new QVBoxLayout(GroupBox1AutoBackup);
    cbAutoBackup = named(new QCheckBox(GroupBox1AutoBackup), "cbAutoBackup");
    backupBox->addWidget(cbAutoBackup);
    auto* folderRow = new QHBoxLayout();
    dfAutoBackupDirectory = named(new QLineEdit(GroupBox1AutoBackup), "dfAutoBackupDirectory");
    Button1 = newButton(GroupBox1AutoBackup, "Button1", QStringLiteral("..."));
    folderRow->addWidget(dfAutoBackupDirectory, 1);
    folderRow->addWidget(Button1);
    backupBox->addLayout(folderRow);
    LabelAutoBackupKeep = named(new QLabel(GroupBox1AutoBackup), "LabelAutoBackupKeep");
    dfAutoBackupKeep = newSpin(GroupBox1AutoBackup, "dfAutoBackupKeep", 1, 30);
    LabelAutoBackupDays = named(new QLabel(GroupBox1AutoBackup), "LabelAutoBackupDays");
    backupBox->addLayout(fieldRow(LabelAutoBackupKeep, dfAutoBackupKeep, LabelAutoBackupDays));
    backup->addWidget(GroupBox1AutoBackup);
    backup->addStretch(1);
    QVPageControl2->addTab(tsGeneralAutoBackup, QString());

    // Appearance
    tsGeneralAppearance = newPage(QVPageControl2, "tsGeneralAppearance");
    auto* appearance = new QVBoxLayout(tsGeneralAppearance);
    LabelRestartInfo = named(new QLabel(tsGeneralAppearance), "LabelRestartInfo");
    // Without word wrap the label would need the full width of its text on one line, which could
    // force the dialog to be wider.
    LabelRestartInfo->setWordWrap(true);
    appearance->addWidget(LabelRestartInfo);
    GroupBoxNoteList = named(new QGroupBox(tsGeneralAppearance), "GroupBoxNoteList");
    auto* noteList = new QHBoxLayout(GroupBoxNoteList);
    LabelBackground = named(new QLabel(GroupBoxNoteList), "LabelBackground");
    rzColorNoteList = named(new TColorEdit(GroupBoxNoteList), "rzColorNoteList");
    LabelBackground->setBuddy(rzColorNoteList);
    pbFont = newButton(GroupBoxNoteList, "pbFont");
    noteList->addWidget(LabelBackground);
    noteList->addWidget(rzColorNoteList);
    noteList->addStretch(1);
    noteList->addWidget(pbFont);
    appearance->addWidget(GroupBoxNoteList);
    GroupBoxNote = named(new QGroupBox(tsGeneralAppearance), "GroupBoxNote");
    auto* note = new QHBoxLayout(GroupBoxNote);
    LabelBackground1 = named(new QLabel(GroupBoxNote), "LabelBackground1");
    rzColorNote = named(new TColorEdit(GroupBoxNote), "rzColorNote");
    LabelBackground1->setBuddy(rzColorNote);
    note->addWidget(LabelBackground1);
    note->addWidget(rzColorNote);
    note->addStretch(1);
    appearance->addWidget(GroupBoxNote);
    auto* fonts = new QHBoxLayout();
    GroupBoxSpreadsheet = named(new QGroupBox(tsGeneralAppearance), "GroupBoxSpreadsheet");
    // The layout for this button, made in the next line, installs itself on the group box. The box
    // owns it, so no pointer to it is kept.
    pbFontSpreadsheets = newButton(GroupBoxSpreadsheet, "pbFontSpreadsheets");
    (new QHBoxLayout(GroupBoxSpreadsheet))->addWidget(pbFontSpreadsheets);
    GroupBoxLists = named(new QGroupBox(tsGeneralAppearance), "GroupBoxLists");
    pbFontLists = newButton(GroupBoxLists, "pbFontLists");
    (new QHBoxLayout(GroupBoxLists))->addWidget(pbFontLists);
    fonts->addWidget(GroupBoxSpreadsheet);
    fonts->addWidget(GroupBoxLists);
    appearance->addLayout(fonts);
    pbLookFeelUseDefault = newButton(tsGeneralAppearance, "pbLookFeelUseDefault");
    auto* defaults = new QHBoxLayout();
    // Here the stretch comes first and pushes the button to the right edge.
    defaults->addStretch(1);
    defaults->addWidget(pbLookFeelUseDefault);
    appearance->addLayout(defaults);
    appearance->addStretch(1);
    QVPageControl2->addTab(tsGeneralAppearance, QString());

    // The expert settings as text.
    tsGeneralTweak = newPage(QVPageControl2, "tsGeneralTweak");
    auto* tweak = new QVBoxLayout(tsGeneralTweak);
    LabelRestartInfo2 = named(new QLabel(tsGeneralTweak), "LabelRestartInfo2");
    LabelRestartInfo2->setWordWrap(true);
    tweak->addWidget(LabelRestartInfo2);
    PlusMemoTweak = named(new QPlainTextEdit(tsGeneralTweak), "PlusMemoTweak");
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // "Courier New" is tried first and the system's fixed-width font is the fallback.
    // fixed.family() is read before setFamilies changes the font, so it still gives the system
    // font's name.
    fixed.setFamilies({QStringLiteral("Courier New"), fixed.family()});
    PlusMemoTweak->setFont(fixed);
    // Each line of the file stays one line on screen, and long ones scroll sideways.
    PlusMemoTweak->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The editor has no label as a buddy, so a screen reader gets its name from here. It is a file
    // name and is not translated.
    PlusMemoTweak->setAccessibleName(QStringLiteral("tweak.ini"));
    // The document becomes the highlighter's parent and deletes it, so the pointer need not be
    // kept. The highlighter only sets display formats; the text read from the editor stays plain.
    new TTweakHighlighter(PlusMemoTweak->document());
    tweak->addWidget(PlusMemoTweak, 1);
    QVPageControl2->addTab(tsGeneralTweak, QString());

    linkReminder = newLink(links, "linkReminder", PanelMiscHeader, tsGeneralReminder);
    linkAutoBackup = newLink(links, "linkAutoBackup", PanelMiscHeader, tsGeneralAutoBackup);
    linkAppearance = newLink(links, "linkAppearance", PanelMiscHeader, tsGeneralAppearance);
    linkTweak = newLink(links, "linkTweak", PanelMiscHeader, tsGeneralTweak);
    // As on the notes page, a new link has to be entered here too to get its place in the tab
    // order.
    linksBeforeBook({linkReminder, linkAutoBackup, linkAppearance, linkTweak}, QVPageControl2);
    static_cast<QVBoxLayout*>(links->layout())->addStretch(1);
    PageControl1->addTab(tsMisc, QString());
}

// Uses the members without null checks, so createComponents must have run. It only sets texts, so
// running it again just replaces them.
void TdlgOptions::setCaptions()
{
    const QString dots = QStringLiteral("...");
    // Text 2024 also names the first tab and the first link of the notes page, so a changed
    // translation shows in all three places.
    setWindowTitle(GetText(2024));
    pbOK->setText(GetText(1003));
    pbCancel->setText(GetText(1004));
    pbHelp->setText(GetText(2026));
    // The tab is found by its page, not by a fixed number, so the captions stay right when the
    // tabs are reordered.
    PageControl1->setTabText(PageControl1->indexOf(TabSheetGeneral), GetText(2024));
    PageControl1->setTabText(PageControl1->indexOf(TabSheetNotes), GetText(2143));
    PageControl1->setTabText(PageControl1->indexOf(TabSheetTodo), GetText(2409));
    PageControl1->setTabText(PageControl1->indexOf(TabSheetPlanner), GetText(2406));
    PageControl1->setTabText(PageControl1->indexOf(tsMisc), GetText(2571));

    // General
    GroupBoxTrayIcon->setTitle(GetText(2372));
    cbTrayAlways->setText(GetText(2373));
    cbTrayOnClose->setText(GetText(2374));
    cbTrayOnMinimize->setText(GetText(2375));
    LabelHotkey->setText(GetText(2421));
    // The label is only a buddy on screen; the accessible name gives the entry the same text for
    // screen readers.
    AppHotKey1->setAccessibleName(GetText(2421));
    GroupBoxStartWith->setTitle(GetText(2404));
    rbStartModuleNotes->setText(GetText(2173));
    rbStartModuleTodo->setText(GetText(2405));
    rbStartModulePlanner->setText(GetText(2406));
    rbStartModuleAdr->setText(GetText(2407));
    rbStartModuleRememberLast->setText(GetText(2408));

    // Notes
    linkNotesGeneral->setText(GetText(2024));
    linkNotesFavorites->setText(GetText(2183));
    linkNotesStyles->setText(GetText(2186));
    linkNotesDateTime->setText(GetText(2053));
    linkNotesInsert->setText(GetText(2054));
    linkSpreadsheet->setText(GetText(2395));
    linkDiagram->setText(GetText(2535));
    cbAutoUrlDetection->setText(GetText(2146));
    cbAskBeforeOpeningUrl->setText(GetText(2144));
    cbDblClickOpensLink->setText(GetText(2381));
    // The dots are added in code, so the translated text does not contain them. Text 2158 is used
    // in both ways: with dots on the style buttons and without them on the appearance page.
    pbNoteDefaultFont->setText(GetText(2070) + dots);
    GroupBoxRuler->setTitle(GetText(2190));
    rbRulerCm->setText(QStringLiteral("cm"));
    rbRulerInch->setText(QStringLiteral("Inch"));
    GroupBoxRulerLineBreak->setTitle(GetText(2191));
    rbLineBreakWindow->setText(GetText(2192));
    rbLineBreakPrinter->setText(GetText(2193));
    cbCloseEncryptedNoteOnMinimize->setText(GetText(2353));
    cbReopenLastTabs->setText(GetText(2189));
    cbCloseAllNotesOnMinimize->setText(GetText(2354));
    cbMessageWhenOpeningLockedNote->setText(GetText(2370));
    cbRememberExpandedStatus->setText(GetText(2410));
    cbAlwaysOpenNotesInNewTabs->setText(GetText(2499));
    LabelStyleName->setText(GetText(2187));
    for (int k = 0; k < 9; ++k) {
        pbStyle[k]->setText(GetText(2158) + dots);
        // arg works on the short literal before the strings are joined, so a percent sign in the
        // translated text is left alone. For k = 0 the name is text 2187 followed by " 1".
        dfStyle[k]->setAccessibleName(GetText(2187) + QStringLiteral(" %1").arg(k + 1));
    }
    LabelDateFormat->setText(GetText(2053));
    LabelTimeFormat->setText(GetText(2055));
    LabelExamples->setText(GetText(2056));
    // The two placeholders are added outside the translated text, so they read the same in every
    // language.
    Label9->setText(GetText(2071) + QStringLiteral("  %date%  %time%"));
    LabelLineBreak->setText(GetText(2058));
    cbSpreadsheetHighlightCellsWithFormulas->setText(GetText(2537));
    cbDiagramInsertShowNameDialog->setText(GetText(2584));

    // To-do and calendar
    LabelDeleteTodoAfterDays->setText(GetText(2411));
    LabelDays->setText(GetText(2132));
    LabelDeletePlannerTasksAfterDays->setText(GetText(2412));
    LabelDays2->setText(GetText(2132));
    LabelTimeScale->setText(GetText(2414) + QStringLiteral(":"));
    LabelMinutes->setText(GetText(2041));

    // Miscellaneous
    linkReminder->setText(GetText(2399));
    linkAutoBackup->setText(GetText(2400));
    linkAppearance->setText(GetText(2401));
    linkTweak->setText(QStringLiteral("Tweak"));
    GroupBoxReminderSound->setTitle(GetText(2413));
    // The field has no label of its own, only the title of its group box, so that title is
    // repeated as its accessible name. The backup folder below is treated the same way.
    dfReminderSound->setAccessibleName(GetText(2413));
    GroupBoxSmartAlerts->setTitle(GetText(2415));
    cbShowSmartAlerts->setText(GetText(2416));
    LabelShowEvery->setText(GetText(2417) + QStringLiteral(":"));
    LabelSmartAlertsMinutes->setText(GetText(2041));
    LabelSmartBackupSound->setText(GetText(2418));
    GroupBox1AutoBackup->setTitle(GetText(2392));
    cbAutoBackup->setText(GetText(2419));
    dfAutoBackupDirectory->setAccessibleName(GetText(2392));
    LabelAutoBackupKeep->setText(GetText(2420));
    LabelAutoBackupDays->setText(GetText(2132));
    LabelRestartInfo->setText(GetText(2403));
    GroupBoxNoteList->setTitle(GetText(2156));
    LabelBackground->setText(GetText(2157));
    pbFont->setText(GetText(2158));
    GroupBoxNote->setTitle(GetText(2143));
    LabelBackground1->setText(GetText(2157));
    GroupBoxSpreadsheet->setTitle(GetText(2395));
    pbFontSpreadsheets->setText(GetText(2158));
    GroupBoxLists->setTitle(GetText(2402));
    pbFontLists->setText(GetText(2158));
    pbLookFeelUseDefault->setText(GetText(1013));
    LabelRestartInfo2->setText(GetText(2403));
}
