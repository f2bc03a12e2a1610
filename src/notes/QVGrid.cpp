// TQVGrid: snapshots for undo and redo, the modified and read-only state,
// and the operations of the table commands. The table file is in
// QVGrid_file.cpp.
#include "QVGrid.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

#include <algorithm>

#include "mytool.h"
#include "qvformula.h"

namespace {

TableFormatControlsHandler& formatControlsHandler()
{
    static TableFormatControlsHandler handler;
    return handler;
}

constexpr TColor kFormulaBackground = 0xAAFFFF; // RGB FFFFAA, light yellow
constexpr TColor kLinkColor = 0xFE0101;         // RGB 0101FE, blue
constexpr int kMinSectionSize = 15;
constexpr int kMaxSectionSize = 50000;
// How often a snapshot is asked for again while a mouse button is held (ms).
constexpr int kDragPollInterval = 50;

} // namespace

void SetUpdateTableFormatControlsHandler(TableFormatControlsHandler handler)
{
    formatControlsHandler() = std::move(handler);
}

void UpdateTableFormatControls(int Col, int Row)
{
    if (formatControlsHandler())
        formatControlsHandler()(Col, Row);
}

TQVGrid::TQVGrid(QWidget* owner) : SheetGrid(owner)
{
    SheetFormulaEngine* engine = InstallSheetSupport();
    if (!sheet().formulaEngine())
        sheet().setFormulaEngine(engine);
    DecimalSeparator = QLocale().toString(0.5, 'f', 6).contains(QLatin1Char('.')) ? QStringLiteral(".")
                                                                                  : QStringLiteral(",");
    // Snapshots are taken when the event loop goes idle after a change: a
    // zero timer, restarted by every change and every input.
    idleTimer_ = new QTimer(this);
    idleTimer_->setSingleShot(true);
    idleTimer_->setInterval(0);
    connect(idleTimer_, &QTimer::timeout, this, &TQVGrid::SaveUndoState);
    connect(&sheet(), &SheetModel::cellsChanged, this, &TQVGrid::restartIdleTimer);
    connect(&sheet(), &SheetModel::sizesChanged, this, &TQVGrid::restartIdleTimer);
    connect(&sheet(), &SheetModel::structureChanged, this, &TQVGrid::restartIdleTimer);
    connect(this, &SheetGrid::inputReceived, this, &TQVGrid::restartIdleTimer);
    connect(this, &SheetGrid::pendingScrollApplied, this, &TQVGrid::keepUnmodifiedWhenScrollWasKept);
}

TQVGrid::~TQVGrid() = default;

void TQVGrid::restartIdleTimer()
{
    idleTimer_->start(0);
}

// ---- modified and read-only -----------------------------------------------

bool TQVGrid::MyModified() const
{
    if (SavedChecksum.isEmpty())
        return true;
    // Typing in an open cell editor counts, without closing the editor.
    if (isEditing()) {
        QString shown = sheet().editText(col(), row());
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        QString typed = editorText();
        typed.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (typed != shown)
            return true;
    }
    return currentChecksum() != SavedChecksum;
}

void TQVGrid::SetMyModified(bool value)
{
    if (value) {
        SavedChecksum.clear();
    } else {
        commitEditor();
        SavedChecksum = currentChecksum();
    }
}

TQVGrid::ChecksumKey TQVGrid::checksumKey() const
{
    return {sheet().revision(), TitleText, TitleBold, TitleItalic, TitleUnderlined, TitleStrikeOut, TitleColor,
            topRow(), leftCol(), col(), row()};
}

QByteArray TQVGrid::currentChecksum() const
{
    // The file text of a large table takes a while to build: its checksum is
    // kept until the grid or a field of the file changes.
    const ChecksumKey key = checksumKey();
    if (!(cachedKey_ == key) || cachedChecksum_.isEmpty()) {
        cachedChecksum_ = StrChecksum(xmlBytes());
        cachedKey_ = key;
    }
    return cachedChecksum_;
}

// A table opened in a hidden tab shows its stored first row and column only
// when it is first shown; a window of another size than the one it was saved
// in may not scroll that far. The person moved nothing, so a table that was
// unmodified stays so (it is not saved again just for being looked at).
void TQVGrid::keepUnmodifiedWhenScrollWasKept(int askedTopRow, int askedLeftCol)
{
    if (SavedChecksum.isEmpty())
        return;
    TableFileContent asked = fileContent();
    if (askedTopRow >= 0)
        asked.TopRow = askedTopRow;
    if (askedLeftCol >= 0)
        asked.LeftCol = askedLeftCol;
    if (asked.TopRow == topRow() && asked.LeftCol == leftCol())
        return;
    if (StrChecksum(BuildTableXml(asked)) == SavedChecksum)
        SavedChecksum = currentChecksum();
}

void TQVGrid::SetMyReadOnly(bool value)
{
    myReadOnly_ = value;
    setEditingEnabled(!value);
}

// ---- whole table ------------------------------------------------------------

void TQVGrid::NewTable(int Cols, int Rows)
{
    commitEditor();
    sheet().beginUpdate();
    sheet().setSize(0, 0);
    sheet().setSize(Cols, Rows);
    sheet().endUpdate();
    Normalize();
    ClampSizes();
    setCurrentCell(1, 1);
    SetMyModified(false);
}

void TQVGrid::Clear()
{
    NewTable(0, 0);
}

void TQVGrid::Normalize()
{
    setCellMargins(QMargins(4, 3, 4, 3));
    sheet().beginUpdate();
    sheet().setFixed(1, 1);
    setGridLineWidth(1);
    sheet().updateStoredCells([](int, int, SheetCell& c) {
        bool changed = false;
        for (SheetBorderSide& side : c.border) {
            if (side.width > 1) {
                side.width = 1;
                changed = true;
            }
        }
        return changed;
    });
    ClampSizes();
    sheet().endUpdate();
}

void TQVGrid::ClampSizes()
{
    SheetModel& m = sheet();
    m.beginUpdate();
    for (int c = 1; c < m.colCount(); ++c) {
        const int w = m.colWidth(c);
        if (w < kMinSectionSize || w > kMaxSectionSize)
            m.setColWidth(c, kMinSectionSize);
    }
    for (int r = 1; r < m.rowCount(); ++r) {
        const int h = m.rowHeight(r);
        if (h < kMinSectionSize || h > kMaxSectionSize)
            m.setRowHeight(r, kMinSectionSize);
    }
    m.endUpdate();
}

// ---- undo and redo ------------------------------------------------------------

void TQVGrid::trimSnapshots()
{
    while (UndoSnapshots.size() > MaxUndoSnapshots)
        UndoSnapshots.removeFirst();
    while (RedoSnapshots.size() > MaxUndoSnapshots)
        RedoSnapshots.removeFirst();
}

void TQVGrid::SaveUndoState()
{
    // Nothing while a snapshot is restored, and nothing while a cell (or a
    // formula) is being typed: the edit becomes a step once committed.
    if (InUndoRedo || isEditing())
        return;
    // Nor while a mouse button is held: dragging a column or row border
    // changes the size at every move, and the drag is one step once the
    // button is let go. Asked again until then.
    if (QApplication::mouseButtons() != Qt::NoButton) {
        idleTimer_->start(kDragPollInterval);
        return;
    }
    takeUndoSnapshot();
}

void TQVGrid::takeUndoSnapshot()
{
    if (InUndoRedo || isEditing())
        return;
    if (UndoSnapshots.isEmpty()) {
        UndoSnapshots.append(GetSnapshot());
        if (HighlightFormulas)
            HighlightCells();
        return;
    }
    const QString snapshot = GetSnapshot();
    if (snapshot == UndoSnapshots.last())
        return;
    // The snapshot is taken again with the highlighting, when it changed anything.
    if (HighlightFormulas && HighlightCells())
        UndoSnapshots.append(GetSnapshot());
    else
        UndoSnapshots.append(snapshot);
    trimSnapshots();
}

void TQVGrid::Undo()
{
    commitEditor();
    // A change made since the last idle moment becomes the newest step
    // first, so undo neither skips it nor loses it.
    takeUndoSnapshot();
    if (UndoSnapshots.size() < 2)
        return;
    InUndoRedo = true;
    const int c = col();
    const int r = row();
    SetSnapshot(UndoSnapshots.at(UndoSnapshots.size() - 2));
    setCurrentCell(c, r);
    RedoSnapshots.append(UndoSnapshots.last());
    UndoSnapshots.removeLast();
    UndoSnapshots.removeLast();
    trimSnapshots();
    InUndoRedo = false;
}

void TQVGrid::Redo()
{
    commitEditor();
    takeUndoSnapshot();
    if (RedoSnapshots.isEmpty())
        return;
    InUndoRedo = true;
    const int c = col();
    const int r = row();
    SetSnapshot(RedoSnapshots.last());
    setCurrentCell(c, r);
    RedoSnapshots.removeLast();
    trimSnapshots();
    InUndoRedo = false;
}

void TQVGrid::ClearUndo()
{
    InUndoRedo = true;
    UndoSnapshots.clear();
    RedoSnapshots.clear();
    InUndoRedo = false;
}

QString TQVGrid::GetSnapshot() const
{
    const SheetModel& m = sheet();
    if (snapshotSheet_ != &m || snapshotRevision_ != m.revision()) {
        snapshotText_ = m.propertyText();
        snapshotSheet_ = &m;
        snapshotRevision_ = m.revision();
    }
    return snapshotText_;
}

bool TQVGrid::SetSnapshot(const QString& text)
{
    commitEditor();
    SheetModel& m = sheet();
    const bool known = snapshotSheet_ == &m && snapshotRevision_ == m.revision();
    bool exact = false;
    const bool ok = known ? m.loadPropertyTextFrom(text, snapshotText_, &exact) : m.loadPropertyText(text);
    if (ok && exact) {
        snapshotText_ = text;
        snapshotRevision_ = m.revision();
    } else {
        snapshotSheet_ = nullptr;
        snapshotText_.clear();
    }
    return ok;
}

// ---- operations on the selection ------------------------------------------------

void TQVGrid::SetCurrentCellText(const QString& text)
{
    sheet().setCellText(col(), row(), text);
}

void TQVGrid::ToggleSelectionFontStyle(int style)
{
    commitEditor();
    const bool add = !(sheet().cell(col(), row()).font.style & style);
    sheet().updateCells(selectionRect(), [&](SheetCell& c) {
        if (add)
            c.font.style |= style;
        else
            c.font.style &= ~style;
    });
}

void TQVGrid::SetSelectionFontName(const QString& name)
{
    commitEditor();
    sheet().updateCells(selectionRect(), [&](SheetCell& c) { c.font.name = name; });
}

void TQVGrid::SetSelectionFontSize(int size)
{
    commitEditor();
    sheet().updateCells(selectionRect(), [&](SheetCell& c) { c.font.size = std::clamp(size, 0, 1000); });
}

void TQVGrid::SetSelectionFontColor(TColor color)
{
    commitEditor();
    sheet().updateCells(selectionRect(), [&](SheetCell& c) { c.font.color = color; });
}

void TQVGrid::SetSelectionColor(TColor color)
{
    commitEditor();
    sheet().updateCells(selectionRect(), [&](SheetCell& c) { c.color = color; });
}

void TQVGrid::setSideOnSelection(int side, bool on)
{
    sheet().updateCells(selectionRect(), [&](SheetCell& c) {
        c.border[side] = on ? SheetBorderSide{1, clBlack} : SheetBorderSide{0, clNone};
    });
}

void TQVGrid::toggleBorder(int side, bool force, bool value)
{
    commitEditor();
    bool on = sheet().cell(col(), row()).border[side].width == 0;
    if (force)
        on = value;
    setSideOnSelection(side, on);
}

void TQVGrid::ToggleBorderLeft(bool Force, bool Value) { toggleBorder(SheetSideLeft, Force, Value); }
void TQVGrid::ToggleBorderTop(bool Force, bool Value) { toggleBorder(SheetSideTop, Force, Value); }
void TQVGrid::ToggleBorderRight(bool Force, bool Value) { toggleBorder(SheetSideRight, Force, Value); }
void TQVGrid::ToggleBorderBottom(bool Force, bool Value) { toggleBorder(SheetSideBottom, Force, Value); }

void TQVGrid::SetAllBorders(bool On)
{
    commitEditor();
    sheet().beginUpdate();
    if (On) {
        ToggleBorderTop(true, true);
        ToggleBorderLeft(true, true);
        ToggleBorderRight(true, true);
        ToggleBorderBottom(true, true);
    } else {
        sheet().updateCells(selectionRect(), [](SheetCell& c) {
            for (SheetBorderSide& side : c.border)
                side = SheetBorderSide();
        });
    }
    sheet().endUpdate();
}

void TQVGrid::DrawOuterBorder()
{
    commitEditor();
    const SheetRect s = selectionRect();
    const SheetBorderSide black{1, clBlack};
    SheetModel& m = sheet();
    m.beginUpdate();
    for (int c = s.left; c <= s.right; ++c) {
        m.updateCell(c, s.top, [&](SheetCell& cell) { cell.border[SheetSideTop] = black; });
        m.updateCell(c, s.bottom, [&](SheetCell& cell) { cell.border[SheetSideBottom] = black; });
    }
    for (int r = s.top; r <= s.bottom; ++r) {
        m.updateCell(s.left, r, [&](SheetCell& cell) { cell.border[SheetSideLeft] = black; });
        m.updateCell(s.right, r, [&](SheetCell& cell) { cell.border[SheetSideRight] = black; });
    }
    m.endUpdate();
}

// ---- rows, columns and sizes ----------------------------------------------------

void TQVGrid::InsertRowAbove()
{
    commitEditor();
    const int at = row();
    const int c = col();
    if (sheet().insertRow(at))
        setCurrentCell(c, at); // the cursor is in the new row
}

void TQVGrid::InsertRowBelow()
{
    commitEditor();
    const int r = row();
    const int c = col();
    // The empty row ends below the current row (below a merged area at the
    // cursor as a whole, not inside it); the cursor stays.
    const SheetRect area = sheet().mergeAreaAt(c, r);
    if (sheet().insertRow((area.isValid() ? area.bottom : r) + 1))
        setCurrentCell(c, r);
}

void TQVGrid::InsertColLeft()
{
    commitEditor();
    const int at = col();
    const int r = row();
    if (sheet().insertCol(at))
        setCurrentCell(at, r);
}

void TQVGrid::DeleteCurrentRow()
{
    if (row() < 1 || sheet().rowCount() < 3)
        return;
    commitEditor();
    sheet().deleteRow(row());
}

void TQVGrid::DeleteCurrentCol()
{
    if (col() < 1 || sheet().colCount() < 3)
        return;
    commitEditor();
    sheet().deleteCol(col());
}

void TQVGrid::AutoSizeAll()
{
    commitEditor();
    SheetModel& m = sheet();
    m.beginUpdate();
    for (int c = 0; c < m.colCount(); ++c)
        autoSizeColumn(c);
    for (int r = 0; r < m.rowCount(); ++r)
        autoSizeRow(r);
    m.setColWidth(0, m.defaultColWidth());
    m.setRowHeight(0, m.defaultRowHeight());
    m.endUpdate();
}

void TQVGrid::DefaultSizeAll()
{
    commitEditor();
    SheetModel& m = sheet();
    m.beginUpdate();
    for (int c = 0; c < m.colCount(); ++c)
        m.setColWidth(c, m.defaultColWidth());
    for (int r = 0; r < m.rowCount(); ++r) {
        autoSizeRow(r);
        if (m.rowHeight(r) < m.defaultRowHeight())
            m.setRowHeight(r, m.defaultRowHeight());
    }
    m.endUpdate();
}

// ---- text tests and highlighting --------------------------------------------------

bool TQVGrid::IsNumber(const QString& text) const
{
    QString s = text.trimmed();
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+')))
        s.remove(0, 1);
    if (s.contains(QLatin1Char('-')) || s.contains(QLatin1Char('+')))
        return false;
    const QChar separator = DecimalSeparator.isEmpty() ? QLatin1Char('.') : DecimalSeparator.at(0);
    if (s.count(separator) > 1)
        return false;
    s.remove(separator);
    if (s.isEmpty())
        return false;
    return std::all_of(s.cbegin(), s.cend(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool TQVGrid::IsLink(const QString& text)
{
    // Every prefix starts with h, f, m or w: other texts can only be addresses.
    const char16_t first = text.isEmpty() ? 0 : text.at(0).toLower().unicode();
    if (first == u'h' || first == u'f' || first == u'm') {
        for (const char* prefix : {"http://", "https://", "ftp://", "file://", "mailto:"}) {
            if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
                return true;
        }
    }
    if (first == u'w' && text.startsWith(QLatin1String("www."), Qt::CaseInsensitive) && text.count(QLatin1Char('.')) >= 2)
        return true;
    return IsEmailAddress(text);
}

bool TQVGrid::IsEmailAddress(const QString& text)
{
    // Blanks, points and the "@" are the same in every letter case.
    const QString& s = text;
    return !s.contains(QLatin1Char(' ')) && !s.startsWith(QLatin1Char('.')) && !s.endsWith(QLatin1Char('.'))
        && s.count(QLatin1Char('@')) == 1 && s.contains(QLatin1Char('.'));
}

bool TQVGrid::HighlightCells()
{
    const TColor gridBackground = gridColor();
    SheetModel& m = sheet();
    return m.updateStoredCells([&](int c, int r, SheetCell& cell) {
        if (c < 1 || r < 1)
            return false; // the header row and column keep their look
        bool changed = false;
        if (cell.hasFormula()) {
            if (cell.color != kFormulaBackground) {
                cell.color = kFormulaBackground;
                changed = true;
            }
        } else if (cell.color == kFormulaBackground && cell.color != gridBackground) {
            cell.color = clNone; // the grid colour again
            changed = true;
        }
        // A number shown without a format is digits and signs only, never a link.
        const bool plainNumber = cell.value.isNumber() && cell.numberFormat.isEmpty();
        const bool link = !cell.value.isEmpty() && !plainNumber && IsLink(m.displayText(c, r));
        if (link) {
            if (cell.font.color != kLinkColor || !(cell.font.style & SheetUnderline)) {
                cell.font.color = kLinkColor;
                cell.font.style |= SheetUnderline;
                changed = true;
            }
        } else if (cell.font.color == kLinkColor) {
            cell.font.color = clWindowText;
            cell.font.style &= ~SheetUnderline;
            changed = true;
        }
        return changed;
    });
}
