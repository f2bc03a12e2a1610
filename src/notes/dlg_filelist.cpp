// The list of notes by modification date.
#include "dlg_filelist.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <sys/stat.h>

#include "main.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "noteobject.h"
#include "notetree.h"

namespace {

// Data role of column 0 that holds the full path of a row's file. The caption lacks the extension,
// so the path could not be rebuilt from it.
constexpr int ItemRole = Qt::UserRole + 1;

// Walks the folder tree and appends each note file to the one list shared by the recursion. Hidden
// entries are read too; the order does not matter here, as SortNewestFirst sorts later.
void scanFolder(const QString& folder, QList<TFileItem1>& items)
{
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (entry.isDir()) {
            // A linked folder is not entered: a link to a parent folder would make the recursion
            // go round in circles. A link to a note file is still listed.
            if (!entry.isSymLink())
                scanFolder(IncludeTrailingBackslash(folder) + name, items);
            continue;
        }
        // Pipes, sockets, devices and links to nothing are no notes, as
        // in the note tree.
        if (!entry.isFile())
            continue;
        const int kind = NoteKindOfFile(name);
        if (kind == 0)
            continue;
        TFileItem1 item;
        item.Name = name;
        item.Folder = folder;
        const QDateTime modified = entry.lastModified();
        // Date is what the list displays, Moment the whole seconds it is sorted by.
        item.Date = qvdt::FromDateTime(modified);
        item.Moment = modified.toSecsSinceEpoch();
        item.Kind = kind;
        items.append(item);
    }
}

// Left, Right and typed characters are not in this set, so they keep working in the find box.
bool isListKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End ||
           key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

QList<TFileItem1> ScanNoteFiles(const QString& folder)
{
    QList<TFileItem1> items;
    // An empty path would make QDir read the current working folder.
    if (!folder.isEmpty())
        scanFolder(ExcludeTrailingBackslashes(folder), items);
    return items;
}

// Items that come without a Moment get it from their Date first, so that one unit is compared
// throughout. The sort is stable: moments 100, 300, 100 become 300, 100, 100 with the two equal
// ones in their former order.
void SortNewestFirst(QList<TFileItem1>& items)
{
    // Compared to the second, as the dates are listed.
    for (TFileItem1& item : items) {
        if (item.Moment == TFileItem1::UnknownMoment)
            item.Moment = qvdt::ToDateTime(item.Date).toSecsSinceEpoch();
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const TFileItem1& a, const TFileItem1& b) { return a.Moment > b.Moment; });
}

// Each word has to occur somewhere in the text, in any order and also inside a longer word: "plan
// work" matches "work/planning.txt". Only the words are put into lower case here, so the caller
// passes text already lowered. Without words the result is true.
bool MatchAllWords(const QString& words, const QString& text)
{
    const QStringList list = CollapseSpaces(words.toLower()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& word : list) {
        if (!text.contains(word))
            return false;
    }
    return true;
}

// Both paths get a trailing separator before they are compared, so "/notes2" does not count as
// inside "/notes". With the root "/notes", "/notes/work" gives "work/", "/notes" itself gives an
// empty string, and a folder elsewhere keeps its full path.
QString RelativeNoteFolder(const TFileItem1& item, const QString& notesFolder)
{
    const QString folder = IncludeTrailingBackslash(item.Folder);
    const QString root = IncludeTrailingBackslash(notesFolder);
    return folder.startsWith(root) ? folder.mid(root.size()) : folder;
}

// A note "plan" in the subfolder "work" shows as "/work/plan", one directly in the notes folder as
// "plan".
QString NoteListCaption(const TFileItem1& item, const QString& notesFolder)
{
    const QString name = ExtractFileNameWithoutExt(item.Name);
    const QString relative = RelativeNoteFolder(item, notesFolder);
    return relative.isEmpty() ? name : QStringLiteral("/") + relative + name;
}

QString NoteListDateText(TDateTime date, TDateTime now)
{
    const QDateTime moment = qvdt::ToDateTime(date);
    const QString time = moment.time().toString(QStringLiteral("HH:mm:ss"));
    // TDateTime counts days, with the time as the fraction, and DateOf drops the fraction. If now
    // is 50.6, today is 50: 50.2 is listed as today, 49.9 as yesterday, and 51.1 falls through to
    // the full date.
    const TDateTime today = qvdt::DateOf(now);
    // A date after today (a clock set wrong, a file from elsewhere) is shown
    // in full, not as today.
    if (date >= today && date < today + 1)
        return GetText(2357) + QStringLiteral(", ") + time;
    if (date >= today - 1 && date < today)
        return GetText(2358) + QStringLiteral(", ") + time;
    const QDate day = moment.date();
    return QStringLiteral("%1-%2-%3   ")
               .arg(day.day(), 2, 10, QLatin1Char('0'))
               .arg(QLocale().monthName(day.month(), QLocale::ShortFormat))
               .arg(day.year(), 4, 10, QLatin1Char('0')) +
           time;
}

// The result points into items, so it is valid only while that list lives unchanged. The words are
// looked for in the relative folder plus the file name with its extension, and the order of items
// is kept.
QList<const TFileItem1*> FilterNoteItems(const QList<TFileItem1>& items, const QString& findText,
                                         const QString& notesFolder)
{
    const QString find = findText.toLower().trimmed();
    QList<const TFileItem1*> shown;
    for (const TFileItem1& item : items) {
        if (find.isEmpty() ||
            MatchAllWords(find, (RelativeNoteFolder(item, notesFolder) + item.Name).toLower()))
            shown.append(&item);
    }
    return shown;
}

TdlgLastModifiedNotes::TdlgLastModifiedNotes(TfrmMain* owner) : QDialog(owner), mainWindow(owner)
{
    setObjectName(QStringLiteral("dlgLastModifiedNotes"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    PrepareForm(this);
    setMinimumSize(500, 400);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(ScaleToDpi(37));
    auto* findRow = new QHBoxLayout(Panel3);
    QVLabelFind = new QLabel(Panel3);
    QVLabelFind->setObjectName(QStringLiteral("QVLabelFind"));
    dfFind = new QLineEdit(Panel3);
    dfFind->setObjectName(QStringLiteral("dfFind"));
    QVLabelFind->setBuddy(dfFind);
    findRow->addWidget(QVLabelFind);
    findRow->addWidget(dfFind, 1);
    column->addWidget(Panel3);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnCount(2);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setAllColumnsShowFocus(true);
    ListView1->setUniformRowHeights(true);
    ListView1->header()->resizeSection(0, ScaleToDpi(300));
    ListView1->header()->resizeSection(1, ScaleToDpi(150));
    column->addWidget(ListView1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(ScaleToDpi(41));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->addStretch(1);
    pbOK = new QPushButton(Panel1);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setDefault(true);
    pbCancel = new QPushButton(Panel1);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    column->addWidget(Panel1);

    connect(dfFind, &QLineEdit::textChanged, this, &TdlgLastModifiedNotes::dfFindChange);
    // The filter sees the keys before dfFind does, which lets the arrow keys go to the list.
    dfFind->installEventFilter(this);
    connect(pbOK, &QPushButton::clicked, this, &TdlgLastModifiedNotes::pbOKClick);
    connect(pbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TdlgLastModifiedNotes::pbOKClick);

    setWindowTitle(GetText(2359));
    // A screen reader names the list of notes by the dialog.
    ListView1->setAccessibleName(windowTitle());
    QVLabelFind->setText(GetText(2043));
    ListView1->setHeaderLabels({GetText(2143), GetText(2360)});
    pbOK->setText(GetText(2361));
    pbCancel->setText(GetText(1010));
    // The size has to be set before the move, which centres the dialog on the owner by rect().
    resize(ScaleToDpi(560), ScaleToDpi(480));
    if (owner)
        move(owner->geometry().center() - rect().center());
    Ready = true;
}

TdlgLastModifiedNotes::~TdlgLastModifiedNotes()
{
    ClearItems();
}

// Each activation of the window reads the folder again, so files changed while another window was
// in front show up. The list is rebuilt by this, and the selection goes back to the first row.
bool TdlgLastModifiedNotes::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

bool TdlgLastModifiedNotes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dfFind && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Ctrl or Alt stay with the find box. Only Shift is passed on, so a key
        // of the number pad reaches the list without its keypad flag.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier ||
            key->modifiers() == Qt::ShiftModifier) {
            if (dfFindKeyDown(key->key(), key->modifiers() & Qt::ShiftModifier))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgLastModifiedNotes::FormActivate()
{
    ReadNoteFiles(AAA.NotesDir);
    FillList();
}

void TdlgLastModifiedNotes::ClearItems()
{
    if (ListView1)
        ListView1->clear();
    Items.clear();
}

// Leaves the view empty; FillList has to follow to show the new items.
void TdlgLastModifiedNotes::ReadNoteFiles(const QString& folder)
{
    ClearItems();
    Items = ScanNoteFiles(folder);
    SortNewestFirst(Items);
}

void TdlgLastModifiedNotes::FillList()
{
    if (!Ready)
        return;
    SetBusyCursor(1);
    ListView1->setUpdatesEnabled(false);
    ListView1->clear();
    // Taken once, so that the rows agree on what today is even if midnight passes during the fill.
    const TDateTime now = qvdt::Now();
    const QString notesFolder = AAA.NotesDir;
    QList<QTreeWidgetItem*> rows;
    // These pointers lead into Items, which must not change before the loop ends.
    const QList<const TFileItem1*> shown = FilterNoteItems(Items, dfFind->text(), notesFolder);
    for (const TFileItem1* item : shown) {
        auto* row =
            new QTreeWidgetItem({NoteListCaption(*item, notesFolder), NoteListDateText(item->Date, now)});
        row->setData(0, ItemRole, IncludeTrailingBackslash(item->Folder) + item->Name);
        if (mainWindow)
            row->setIcon(0, NoteImageIcon(mainWindow->NoteImageIndex(item->Kind, QString(), false)));
        rows.append(row);
    }
    ListView1->addTopLevelItems(rows);
    ListView1->setUpdatesEnabled(true);
    SetBusyCursor(0);
    // With the newest match selected, Enter in the find box opens it through the default button.
    if (!rows.isEmpty()) {
        ListView1->setCurrentItem(rows.first());
        rows.first()->setSelected(true);
    }
}

// Filters the items already read; the disk is not scanned again while typing.
void TdlgLastModifiedNotes::dfFindChange()
{
    FillList();
}

bool TdlgLastModifiedNotes::dfFindKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (!isListKey(key))
        return false;
    // The selection moves while typing goes on in the find box; with Shift
    // held it grows, as in the list itself, so several notes can be chosen
    // without leaving the find box.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(ListView1, &press);
    QApplication::sendEvent(ListView1, &release);
    return true;
}

// Walks the rows from top to bottom, so the files come newest first whatever order they were
// selected in.
QStringList TdlgLastModifiedNotes::SelectedFiles() const
{
    QStringList files;
    for (int index = 0; index < ListView1->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* row = ListView1->topLevelItem(index);
        if (row->isSelected())
            files.append(row->data(0, ItemRole).toString());
    }
    return files;
}

void TdlgLastModifiedNotes::pbOKClick()
{
    if (mainWindow) {
        // Copied as paths up front, so a refill of the list while notes are being opened cannot
        // change what gets opened.
        const QStringList files = SelectedFiles();
        if (!mainWindow->IsNotesModule())
            mainWindow->ShowModule(mainWindow->tsRightNotes);
        // A tab shows the file also under another name of it (a link in the
        // notes folder): opening it only activates that tab.
        const auto tabShows = [this](const QString& file) {
            for (int index = 0; index < mainWindow->QVPageControl1->count(); ++index) {
                const TNoteObject* note = mainWindow->NoteOfTab(mainWindow->TabSheet(index));
                if (note && !note->FileName.isEmpty() &&
                    (note->FileName == file || SameFile(note->FileName, file)))
                    return true;
            }
            return false;
        };
        for (const QString& file : files) {
            // The loop stops only when three things hold: the file had no tab before, the count is
            // unchanged, and no tab shows it now. With 8 tabs before and after, a note that was
            // already open lets the loop go on, while one that got no tab ends it.
            const int tabs = mainWindow->QVPageControl1->count();
            const bool wasOpen = tabShows(file);
            mainWindow->OpenNote(file, true);
            // No room for one more tab (said once): the other notes stay
            // closed rather than asking the same for each of them.
            if (!wasOpen && mainWindow->QVPageControl1->count() == tabs && !tabShows(file))
                break;
        }
        mainWindow->FocusNoteEditor();
    }
    // Also reached without a main window or a selection; the dialog then closes having opened
    // nothing.
    accept();
}
