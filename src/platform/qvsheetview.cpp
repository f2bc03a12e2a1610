/*
 * Paints the cells of a cell model, shows them in an editable table view and carries them to and
 * from the clipboard. The cell model counts data cells from 1 and keeps row 0 and column 0 for the
 * headers, while Qt's indexes count from 0, so crossing between the two adds or takes away one. An
 * edit runs from the delegate's editor through setModelData and the table model into the cell
 * model, whose signals come back as dataChanged or as a model reset. A structure change is
 * announced before and after: the first signal saves the cursor, the second rebuilds spans and
 * sizes and restores it.
 */
#include "qvsheetview.h"

#include <QApplication>
#include <QClipboard>
#include <QGlyphRun>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace {

// CRLF is replaced before lone CR; the other way round "a\r\nb" would become "a\n\nb", with an
// empty line in between.
QString textForPainting(const QString& s)
{
    QString t = s;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// General alignment depends on the value: numbers go right, everything else left. The result joins
// one horizontal and one vertical flag with the wrap flag, in the form QPainter::drawText takes.
int alignmentFlags(const SheetCell& c)
{
    int flags = 0;
    switch (c.hAlign) {
    case SheetHAlign::General: flags = c.value.isNumber() ? Qt::AlignRight : Qt::AlignLeft; break;
    case SheetHAlign::Left: flags = Qt::AlignLeft; break;
    case SheetHAlign::Center: flags = Qt::AlignHCenter; break;
    case SheetHAlign::Right: flags = Qt::AlignRight; break;
    }
    switch (c.vAlign) {
    case SheetVAlign::Center: flags |= Qt::AlignVCenter; break;
    case SheetVAlign::Top: flags |= Qt::AlignTop; break;
    case SheetVAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    if (c.wrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

// Goes through whole code points rather than QChars, so that right-to-left letters stored as
// surrogate pairs are seen too. The first right-to-left letter, embedding, override or isolate
// settles the answer.
bool hasRightToLeft(const QString& text)
{
    for (const char32_t c : QStringView(text).toUcs4()) {
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

// Plain drawText serves unless right-to-left text is recorded into a QPicture. In that case the
// text is laid out here and drawn as glyphs already in place, so wrapping, alignment and direction
// must be worked out from the flags by hand.
void DrawSheetText(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Picture || !hasRightToLeft(text)) {
        painter.drawText(rect, flags, text);
        return;
    }
    // QTextLayout handles a single paragraph and breaks its lines at the line separator, not at a
    // newline character.
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // The paragraph's direction comes from its text, and left stays left
    // for a right-to-left paragraph, as drawText has them.
    QTextOption option(Qt::Alignment(flags & Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute);
    option.setTextDirection(painter.layoutDirection());
    // ManualWrap still breaks at the line separators put in above, but nowhere else.
    option.setWrapMode((flags & Qt::TextWordWrap) ? QTextOption::WordWrap : QTextOption::ManualWrap);
    QTextLayout layout(laid, painter.font(), device);
    layout.setTextOption(option);
    qreal height = 0;
    layout.beginLayout();
    // Each line is set directly below the one before, starting from 0. The summed height is needed
    // afterwards for the vertical alignment, so nothing can be drawn before the layout is
    // finished.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // With a rectangle 40 high and two lines of 15, the text is 30 high: centred it starts 5 below
    // the top, at the bottom 10 below. Text taller than the rectangle gives a negative shift and
    // sticks out above it. Top alignment needs no shift.
    qreal top = rect.top();
    if (flags & Qt::AlignVCenter)
        top += (rect.height() - height) / 2;
    else if (flags & Qt::AlignBottom)
        top += rect.height() - height;
    for (const QGlyphRun& run : layout.glyphRuns())
        painter.drawGlyphRun(QPointF(rect.left(), top), run);
}

// An empty name or a size of 0 or less means the cell has none of its own and takes that of the
// base font. The four styles come from the cell alone, so a bold base font does not make the cells
// bold.
QFont SheetCellFont(const SheetFont& font, const QFont& base)
{
    QFont f = base;
    if (!font.name.isEmpty())
        f.setFamily(font.name);
    if (font.size > 0)
        f.setPointSize(font.size);
    f.setBold(font.style & SheetBold);
    f.setItalic(font.style & SheetItalic);
    f.setUnderline(font.style & SheetUnderline);
    f.setStrikeOut(font.style & SheetStrikeOut);
    return f;
}

// Paints in layers, each over the one before: background, selection tint, text, borders. Changing
// the order would tint the text or let the background cover the borders. Font, pen and clip are
// put back at the end, so the caller's painter is left as it was.
void PaintSheetCell(QPainter& painter, const QRect& rect, const SheetModel& sheet, int col, int row,
                    const SheetPaintOptions& options)
{
    const SheetCell& c = sheet.cell(col, row);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip); // within the caller's clip
    QColor background = options.background.isValid() ? options.background : QColor(Qt::white);
    // clNone stands for a cell without a colour of its own. A colour that does not convert to a
    // valid one also leaves the background given in the options.
    if (options.useCellColors && c.color != clNone) {
        const QColor own = qvcolor::ToQColor(c.color);
        if (own.isValid())
            background = own;
    }
    painter.fillRect(rect, background);
    if (options.selected && options.highlight.isValid()) {
        QColor h = options.highlight;
        // An alpha of 80 out of 255 covers about a third, so the cell's own colour still shows
        // through the selection.
        h.setAlpha(80);
        painter.fillRect(rect, h);
    }
    const QString text = sheet.displayText(col, row);
    if (!text.isEmpty()) {
        painter.setFont(SheetCellFont(c.font, options.baseFont));
        QColor pen = options.useFontColors ? qvcolor::ToQColor(c.font.color) : QColor(Qt::black);
        if (!pen.isValid())
            pen = Qt::black;
        painter.setPen(pen);
        // The text is laid out in the cell less its margins, while the clip set above is the whole
        // cell; text too long for the inner rectangle may run into the margins but not into the
        // neighbour.
        DrawSheetText(painter, rect.marginsRemoved(options.margins), alignmentFlags(c),
                      textForPainting(text));
    }
    for (int side = 0; side < 4; ++side) {
        const SheetBorderSide& b = c.border[side];
        if (b.width <= 0)
            continue;
        // Without cell colours a border that has a colour is drawn black, so it stays visible on a
        // plain printout.
        QColor color = options.useCellColors || b.color == clNone ? qvcolor::ToQColor(b.color) : QColor(Qt::black);
        if (!color.isValid())
            color = Qt::black;
        // A border is held to the shorter side of the cell: a width of 5 in a cell of 80 by 3
        // becomes 3. The inner max keeps the limit at 1 for an empty rectangle.
        const int w = std::min(b.width, std::max(1, std::min(rect.width(), rect.height())));
        QRect strip;
        switch (side) {
        case SheetSideLeft: strip = QRect(rect.left(), rect.top(), w, rect.height()); break;
        case SheetSideTop: strip = QRect(rect.left(), rect.top(), rect.width(), w); break;
        // QRect::right() is the last pixel inside, left + width - 1, hence the + 1. A cell from 10
        // with width 20 ends at 29; a border of 2 starts at 28 and covers 28 and 29. The bottom
        // side works the same way.
        case SheetSideRight: strip = QRect(rect.right() - w + 1, rect.top(), w, rect.height()); break;
        default: strip = QRect(rect.left(), rect.bottom() - w + 1, rect.width(), w); break;
        }
        painter.fillRect(strip, color);
    }
    painter.restore();
}

// The room a cell's text needs, margins included, measured with the font and line breaks
// PaintSheetCell uses, so the two must change together. wrapWidth is the full width of the cell; 0
// measures the text without wrapping, even in a cell that wraps. An empty text is 0 wide but one
// line high.
QSize SheetCellTextSize(const SheetModel& sheet, int col, int row, const QFont& base, const QMargins& margins,
                        int wrapWidth)
{
    const SheetCell& c = sheet.cell(col, row);
    const QFontMetrics fm(SheetCellFont(c.font, base));
    const QString text = textForPainting(sheet.displayText(col, row));
    QSize size;
    if (text.isEmpty()) {
        size = QSize(0, fm.height());
    } else if (c.wrap && wrapWidth > 0) {
        // A column narrower than its margins would give a width of 0 or less to wrap in; 1 is the
        // least. The height of the box is made very large so that only the width shapes the
        // result.
        const int inner = std::max(1, wrapWidth - margins.left() - margins.right());
        size = fm.boundingRect(QRect(0, 0, inner, 1 << 20), Qt::TextWordWrap, text).size();
    } else {
        size = fm.size(0, text);
    }
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

// ---- table-view model ------------------------------------------------------

SheetTableModel::SheetTableModel(SheetModel* sheet, QObject* parent) : QAbstractTableModel(parent), sheet_(sheet)
{
    // Changed cells are passed on as dataChanged. The two structure signals open and close a model
    // reset, so the one has to be followed by the other before the view can be used again.
    connect(sheet_, &SheetModel::cellsChanged, this, &SheetTableModel::onCellsChanged);
    connect(sheet_, &SheetModel::structureAboutToChange, this, &SheetTableModel::onAboutToChange);
    connect(sheet_, &SheetModel::structureChanged, this, &SheetTableModel::onChanged);
}

// The sheet's count includes header row 0, so 101 rows there are 100 here; the max covers a sheet
// with no rows at all. A valid parent has no children, since a table is flat.
int SheetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, sheet_->rowCount() - 1);
}

int SheetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, sheet_->colCount() - 1);
}

// Serves texts only. Fonts, colours, alignment and borders do not pass through the roles: the
// delegate reads them from the sheet itself.
QVariant SheetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int col = index.column() + 1;
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole: return sheet_->displayText(col, row);
    case Qt::EditRole: return sheet_->editText(col, row);
    default: return {};
    }
}

// No dataChanged is sent from here; it follows from onCellsChanged when the sheet reports the
// change, which may cover more cells than the one edited.
bool SheetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    sheet_->setCellInput(index.column() + 1, index.row() + 1, value.toString());
    return true;
}

Qt::ItemFlags SheetTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant SheetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole)
        return orientation == Qt::Horizontal ? SheetModel::columnName(section + 1) : QString::number(section + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // Sizes are given as hints only while SheetGrid::applySectionSizes asks for them; at other
    // times the header works out its own. The 0 leaves the other direction without a demand.
    if (role == Qt::SizeHintRole && sizesAsHints_) {
        return orientation == Qt::Horizontal
                   ? QSize(sheet_->colWidth(section + 1), 0)
                   : QSize(0, std::max(1, sheet_->rowHeight(section + 1) + hintRowIncrease_));
    }
    return {};
}

// Meant to be on only for the length of one resizeSections call, with the same row increase the
// grid shows its rows with.
void SheetTableModel::setSizesAsHints(bool on, int rowIncrease)
{
    sizesAsHints_ = on;
    hintRowIncrease_ = rowIncrease;
}

void SheetTableModel::onCellsChanged(const SheetRect& rect)
{
    // During a reset the view is going to read everything anew, and a dataChanged with indexes of
    // the old or half-changed table would not fit the model.
    if (resetting_)
        return;
    // A merged area is drawn over all its cells but holds its text in the
    // top-left one: the range grows over the areas it touches, so that the
    // view draws each of them anew as a whole.
    SheetRect changed = rect;
    for (const SheetRect& area : sheet_->mergeAreas())
        if (area.intersects(changed))
            changed = changed.united(area);
    // Header cells and cells past the end have no index in this model. A change of rows 0 to 3 is
    // cut to 1 to 3 and reported as index rows 0 to 2; a change of headers alone is dropped.
    const int left = std::max(changed.left, 1);
    const int top = std::max(changed.top, 1);
    const int right = std::min(changed.right, sheet_->colCount() - 1);
    const int bottom = std::min(changed.bottom, sheet_->rowCount() - 1);
    if (left > right || top > bottom)
        return;
    emit dataChanged(index(top - 1, left - 1), index(bottom - 1, right - 1));
}

// A second announcement within a running reset is passed over, since beginResetModel must be
// matched by exactly one endResetModel.
void SheetTableModel::onAboutToChange()
{
    if (resetting_)
        return;
    resetting_ = true;
    beginResetModel();
}

// The first report of a finished change closes the reset; one that comes without a reset under way
// does nothing.
void SheetTableModel::onChanged()
{
    if (!resetting_)
        return;
    resetting_ = false;
    endResetModel();
}

// ---- delegate --------------------------------------------------------------

SheetCellDelegate::SheetCellDelegate(SheetModel* sheet, QObject* parent) : QStyledItemDelegate(parent), sheet_(sheet)
{
}

// Replaces the style's drawing entirely, so selection and focus must be drawn here. The background
// set on the delegate goes before the palette's, and the option's font serves cells without a font
// of their own.
void SheetCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    SheetPaintOptions o;
    o.baseFont = option.font;
    o.background = background_.isValid() ? background_ : option.palette.color(QPalette::Base);
    o.margins = margins_;
    o.selected = option.state & QStyle::State_Selected;
    o.highlight = option.palette.color(QPalette::Highlight);
    PaintSheetCell(*painter, option.rect, *sheet_, index.column() + 1, index.row() + 1, o);
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        QPen pen(option.palette.color(QPalette::Highlight).darker(130));
        pen.setWidth(2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the line, so drawing one pixel further in keeps the
        // whole frame inside the cell, where the neighbours' painting does not cut it.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
}

// Builds an editor that looks like the painted cell: same font, same wrapping, no frame or scroll
// bars. It is still empty here; setEditorData fills it.
QWidget* SheetCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    auto* editor = new QPlainTextEdit(parent);
    const SheetCell& c = sheet_->cell(index.column() + 1, index.row() + 1);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setLineWrapMode(c.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    editor->setFont(SheetCellFont(c.font, option.font));
    editor->document()->setDocumentMargin(1);
    // The document margin of 1 set above already moves the text by one pixel, so one is taken off
    // the cell's left margin and the text stays where it was painted.
    editor->setContentsMargins(margins_.left() - 1, 0, 0, 0);
    editor->setProperty("sheetEditorFilled", false);
    // Remembered so that commitAndClose, cancelEdit and the grid can reach the open editor.
    editor_ = editor;
    return editor;
}

void SheetCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const
{
    // Only the remembered editor is forgotten: when an older one is destroyed after a new one has
    // opened, the new one must stay reachable.
    if (editor == editor_)
        editor_ = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void SheetCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* ed = qobject_cast<QPlainTextEdit*>(editor);
    if (!ed)
        return;
    // A change elsewhere in the grid (a recalculation) must not reset what is
    // being typed: the editor is filled once.
    if (ed->property("sheetEditorFilled").toBool())
        return;
    ed->setProperty("sheetEditorFilled", true);
    ed->setPlainText(textForPainting(sheet_->editText(index.column() + 1, index.row() + 1)));
    // When a typed key opened the editor, that key reaches it after this and replaces the selected
    // text, so typing overwrites the cell. Opened in another way, the editor keeps the text and
    // puts the cursor at its end.
    if (openedByTyping_)
        ed->selectAll();
    else
        ed->moveCursor(QTextCursor::End);
}

// The editor has bare newlines, the sheet stores CRLF, so the text is converted on its way back.
void SheetCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* ed = qobject_cast<QPlainTextEdit*>(editor);
    if (!ed)
        return;
    QString text = ed->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // Both sides are compared with bare newlines; otherwise any cell with a CRLF in it would count
    // as changed. Writing an unchanged text back would have the sheet read it as fresh input.
    const QString before = textForPainting(sheet_->editText(index.column() + 1, index.row() + 1));
    if (ed->toPlainText() == before)
        return; // unchanged: the cell keeps its value exactly
    model->setData(index, text, Qt::EditRole);
}

void SheetCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex& index) const
{
    (void)index;
    editor->setGeometry(option.rect);
}

// Committing has to come before closing, as closing lets the view destroy the editor with the text
// in it. Without an open editor nothing happens.
void SheetCellDelegate::commitAndClose()
{
    if (QPlainTextEdit* ed = editor_.data()) {
        emit commitData(ed);
        emit closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
}

// Closes without commitData, so the typed text is dropped and the cell stays as it was.
void SheetCellDelegate::cancelEdit()
{
    if (QPlainTextEdit* ed = editor_.data())
        emit closeEditor(ed, QAbstractItemDelegate::RevertModelCache);
}

// Sees the editor's keys before the editor does; returning true keeps a key from it. Each key that
// leaves the cell commits, closes and then tells the grid, in this order, so that the grid moves
// its cursor with the new value stored and the editor closed.
bool SheetCellDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* ed = qobject_cast<QPlainTextEdit*>(object);
    if (ed && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter with Shift or Alt breaks the line inside the cell, since Enter alone is taken
            // for leaving it.
            if (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
                ed->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            emit commitData(ed);
            emit closeEditor(ed, QAbstractItemDelegate::NoHint);
            emit committedWithEnter();
            return true;
        }
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        // Shift is let through, as Shift+Tab is the way back; the modifiers go along so that the
        // grid moves in the right direction.
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            emit commitData(ed);
            emit closeEditor(ed, QAbstractItemDelegate::NoHint);
            emit committedWithKey(key->key(), key->modifiers());
            return true;
        }
        // Up or Down with nowhere to go within the text leaves the cell,
        // as in other spreadsheets: what was typed is not run on into the
        // same cell by what is typed next.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::NoModifier) {
            // The move is tried on a copy of the text cursor. The editor's own cursor stays put,
            // and if the move is possible the key goes on to the editor, which makes it there.
            QTextCursor probe = ed->textCursor();
            probe.clearSelection();
            const QTextCursor::MoveOperation move =
                key->key() == Qt::Key_Up ? QTextCursor::Up : QTextCursor::Down;
            if (!probe.movePosition(move)) {
                emit commitData(ed);
                emit closeEditor(ed, QAbstractItemDelegate::NoHint);
                emit committedWithKey(key->key(), key->modifiers());
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- grid ------------------------------------------------------------------

SheetGrid::SheetGrid(QWidget* parent) : QTableView(parent), sheet_(new SheetModel(this))
{
    // Connected before the table model so the cursor is noted before a reset.
    connect(sheet_, &SheetModel::structureAboutToChange, this, &SheetGrid::onAboutToChangeStructure);
    tableModel_ = new SheetTableModel(sheet_, this);
    delegate_ = new SheetCellDelegate(sheet_, this);
    setModel(tableModel_);
    setItemDelegate(delegate_);
    // Connected after the table model, whose own slot ends the reset: slots run in the order of
    // connection, and spans, sizes and cursor can only be set on a model that has its new shape.
    connect(sheet_, &SheetModel::structureChanged, this, &SheetGrid::applyStructure);
    connect(sheet_, &SheetModel::sizesChanged, this, &SheetGrid::applySizes);
    // Enter moves to the row below the cell, below a merged area as a whole.
    connect(delegate_, &SheetCellDelegate::committedWithEnter, this, [this] {
        // From a cell merged over rows 3 to 5 the cursor goes to row 6. In the last row it stays
        // where it is.
        const SheetRect area = sheet_->mergeAreaAt(col(), row());
        const int below = (area.isValid() ? area.bottom : row()) + 1;
        if (below < sheet_->rowCount())
            setCurrentCell(col(), below);
    });
    // The key that closed the editor moves on as the key pressed on the grid.
    connect(delegate_, &SheetCellDelegate::committedWithKey, this,
            [this](int key, Qt::KeyboardModifiers modifiers) {
                // Sent as a real key press, so it passes through keyPressEvent with its signals
                // and through the view's own Tab and arrow handling.
                QKeyEvent press(QEvent::KeyPress, key, modifiers);
                QCoreApplication::sendEvent(this, &press);
            });

    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setSortingEnabled(false);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        // Lets a column or row be as narrow as the sheet says, down to 0; the style's minimum
        // would otherwise widen it and the header would no longer agree with the sheet.
        header->setMinimumSectionSize(0);
        header->setSectionResizeMode(QHeaderView::Interactive);
        header->setDefaultAlignment(Qt::AlignCenter);
        header->setHighlightSections(true);
    }
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { onSectionResized(true, logical, newSize); });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int newSize) { onSectionResized(false, logical, newSize); });
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, &SheetGrid::onHeaderDoubleClicked);
    setGridColor(clWindow);
    // The sheet was created before the signals were connected, so its first structure is taken
    // over by hand.
    applyStructure();
}

SheetGrid::~SheetGrid() = default;

// The cursor's column in the sheet's counting. Without a current cell it is 1, so callers that
// need to know whether there is one must ask currentIndex.
int SheetGrid::col() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() + 1 : 1;
}

int SheetGrid::row() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : 1;
}

// Takes sheet coordinates and returns false, with the cursor unmoved, for a header cell or one
// outside the table. The selection shrinks to the new current cell.
bool SheetGrid::setCurrentCell(int c, int r)
{
    if (!sheet_->isDataCell(c, r))
        return false;
    // A cell hidden under a merged area is never current: what is typed
    // there would not show. The area's visible cell is current instead.
    const SheetRect area = sheet_->mergeAreaAt(c, r);
    if (area.isValid()) {
        c = area.left;
        r = area.top;
    }
    selectionModel()->setCurrentIndex(tableModel_->index(r - 1, c - 1), QItemSelectionModel::ClearAndSelect);
    return true;
}

// The smallest rectangle around all selected ranges, in sheet coordinates: index columns 0 to 2
// become 1 to 3. With nothing selected it is the current cell, so copying and pasting have a cell
// to work on.
SheetRect SheetGrid::selectionRect() const
{
    SheetRect rect;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        rect = rect.united({range.left() + 1, range.top() + 1, range.right() + 1, range.bottom() + 1});
    if (!rect.isValid())
        rect = SheetRect::cell(col(), row());
    return rect;
}

// Cuts the rectangle to the data cells and leaves the selection alone if nothing remains. The
// current cell does not move; extendSelectionTo relies on that.
void SheetGrid::setSelectionRect(const SheetRect& rect)
{
    const int left = std::max(rect.left, 1);
    const int top = std::max(rect.top, 1);
    const int right = std::min(rect.right, sheet_->colCount() - 1);
    const int bottom = std::min(rect.bottom, sheet_->rowCount() - 1);
    if (left > right || top > bottom)
        return;
    const QItemSelection selection(tableModel_->index(top - 1, left - 1), tableModel_->index(bottom - 1, right - 1));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void SheetGrid::selectAllCells()
{
    selectAll();
}

// A position asked for but not yet applied is reported as if it were in force, so a caller reads
// back what it set even before the grid is shown. Otherwise the scroll bar tells: scrolling goes
// by items, so its value is a row counted from 0.
int SheetGrid::topRow() const
{
    return pendingTopRow_ >= 0 ? pendingTopRow_ : verticalScrollBar()->value() + 1;
}

int SheetGrid::leftCol() const
{
    return pendingLeftCol_ >= 0 ? pendingLeftCol_ : horizontalScrollBar()->value() + 1;
}

// The row is only noted while the grid is not shown, since the scroll bars have no proper range
// until it is laid out; event and updateGeometries apply it later.
void SheetGrid::setTopRow(int r)
{
    pendingTopRow_ = std::clamp(r, 1, std::max(1, sheet_->rowCount() - 1));
    if (shown_ && isVisible()) {
        // Runs a layout still waiting, so that the scroll bar knows the present number of rows;
        // with an old range it would cut the value short.
        executeDelayedItemsLayout();
        applyPendingScroll();
    }
}

void SheetGrid::setLeftCol(int c)
{
    pendingLeftCol_ = std::clamp(c, 1, std::max(1, sheet_->colCount() - 1));
    if (shown_ && isVisible()) {
        executeDelayedItemsLayout();
        applyPendingScroll();
    }
}

void SheetGrid::applyPendingScroll()
{
    // The positions are copied for the signal because the members are set back to -1 as they are
    // applied. A direction that was not asked for is reported as -1.
    const int askedTop = pendingTopRow_;
    const int askedLeft = pendingLeftCol_;
    if (askedTop < 0 && askedLeft < 0)
        return;
    if (pendingTopRow_ >= 0) {
        verticalScrollBar()->setValue(pendingTopRow_ - 1);
        pendingTopRow_ = -1;
    }
    if (pendingLeftCol_ >= 0) {
        horizontalScrollBar()->setValue(pendingLeftCol_ - 1);
        pendingLeftCol_ = -1;
    }
    emit pendingScrollApplied(askedTop, askedLeft);
}

// The base class sets the ranges of the scroll bars here, so a waiting position can be applied
// only after it.
void SheetGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (shown_ && isVisible())
        applyPendingScroll();
}

void SheetGrid::setEditingEnabled(bool on)
{
    // What has been typed is stored before editing goes off, rather than left in an editor that
    // should no longer be open.
    if (!on)
        commitEditor();
    editingEnabled_ = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

bool SheetGrid::isEditing() const
{
    return delegate_->openEditor() != nullptr;
}

// The text as it would be stored, with CRLF line breaks, while it is still being typed. Empty both
// for an empty editor and for none; isEditing tells them apart.
QString SheetGrid::editorText() const
{
    QPlainTextEdit* ed = delegate_->openEditor();
    if (!ed)
        return {};
    QString text = ed->toPlainText();
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

void SheetGrid::commitEditor()
{
    delegate_->commitAndClose();
}

void SheetGrid::cancelEditor()
{
    delegate_->cancelEdit();
}

// Sets the background, not the colour of the lines. The delegate paints it behind the cells and
// the palette carries it to the area beyond the last cell, so both must get the same colour. White
// stands in for one that does not convert.
void SheetGrid::setGridColor(TColor color)
{
    gridColor_ = color;
    QColor c = qvcolor::ToQColor(color);
    if (!c.isValid())
        c = Qt::white;
    delegate_->setBackground(c);
    QPalette pal = palette();
    qvcolor::SetBaseKeepingTextLegible(pal, c);
    setPalette(pal);
    viewport()->update();
}

QMargins SheetGrid::cellMargins() const
{
    return delegate_->margins();
}

void SheetGrid::setCellMargins(const QMargins& margins)
{
    delegate_->setMargins(margins);
    viewport()->update();
}

void SheetGrid::autoSizeColumn(int c)
{
    if (c < 0 || c >= sheet_->colCount())
        return;
    const QMargins m = cellMargins();
    int width = 0;
    // Column 0 holds the row numbers, so the last one, having the most digits, decides: with 1000
    // data rows the width is that of "1000" plus margins and 8 pixels.
    if (c == 0) {
        const QFontMetrics fm(horizontalHeader()->font());
        width = fm.horizontalAdvance(QString::number(std::max(1, sheet_->rowCount() - 1))) + m.left() + m.right() + 8;
    } else {
        for (int r = 1; r < sheet_->rowCount(); ++r) {
            if (sheet_->cell(c, r).value.isEmpty())
                continue;
            // A text spread over several columns says nothing about how wide this one has to be.
            const SheetRect area = sheet_->mergeAreaAt(c, r);
            if (area.isValid() && area.width() > 1)
                continue;
            // Measured without wrapping (0), so a wrapping cell asks for the full length of its
            // lines.
            width = std::max(width, SheetCellTextSize(*sheet_, c, r, font(), m, 0).width());
        }
    }
    // A column without any text to measure keeps its width.
    if (width > 0)
        sheet_->setColWidth(c, width + 1);
}

// Wrapped text is measured at the present column widths, so columns are to be sized before rows.
// The height starts at one line of the grid's font, which is what an empty row gets; header row 0
// gets just that.
void SheetGrid::autoSizeRow(int r)
{
    if (r < 0 || r >= sheet_->rowCount())
        return;
    const QMargins m = cellMargins();
    int height = QFontMetrics(font()).height() + m.top() + m.bottom();
    if (r > 0) {
        for (int c = 1; c < sheet_->colCount(); ++c) {
            if (sheet_->cell(c, r).value.isEmpty())
                continue;
            const SheetRect area = sheet_->mergeAreaAt(c, r);
            if (area.isValid() && area.height() > 1)
                continue;
            int wrapWidth = sheet_->colWidth(c);
            // A cell merged over several columns wraps at their joint width: columns of 60, 40 and
            // 50 give 150. Areas over several rows were passed over above.
            if (area.isValid()) {
                wrapWidth = 0;
                for (int k = area.left; k <= area.right; ++k)
                    wrapWidth += sheet_->colWidth(k);
            }
            height = std::max(height, SheetCellTextSize(*sheet_, c, r, font(), m, wrapWidth).height());
        }
    }
    sheet_->setRowHeight(r, height + 1);
}

namespace {

// The cells of a copy within the program, beside the shown texts that
// other programs take.
const QString kCellsMimeType = QStringLiteral("application/x-quorvane-sheet-cells");

// The shown texts of a rectangle as an HTML table, so a rich-text note or
// a word processor takes the cells as a table: a merged area is one cell
// spanning its columns and rows (as far as the rectangle reaches).
QString rectToHtmlTable(const SheetModel& sheet, const SheetRect& rect)
{
    // Keeps header cells and anything past the end out of the table; a rectangle with no data
    // cells gives an empty string.
    const SheetRect r{std::max(rect.left, 1), std::max(rect.top, 1),
                      std::min(rect.right, sheet.colCount() - 1),
                      std::min(rect.bottom, sheet.rowCount() - 1)};
    if (!r.isValid())
        return {};
    QString html = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
    for (int row = r.top; row <= r.bottom; ++row) {
        html += QLatin1String("<tr>");
        for (int col = r.left; col <= r.right; ++col) {
            QString attributes;
            const SheetRect area = sheet.mergeAreaAt(col, row);
            if (area.isValid()) {
                // Only the part of a merged area inside the rectangle is written, by its first
                // cell; the others add no cell of their own. An area over columns 2 to 4 in a copy
                // of columns 3 to 5 is shown as 3 to 4, with a colspan of 2 at column 3.
                const SheetRect shown{std::max(area.left, r.left), std::max(area.top, r.top),
                                      std::min(area.right, r.right), std::min(area.bottom, r.bottom)};
                if (col != shown.left || row != shown.top)
                    continue;
                if (shown.width() > 1)
                    attributes += QStringLiteral(" colspan=\"%1\"").arg(shown.width());
                if (shown.height() > 1)
                    attributes += QStringLiteral(" rowspan=\"%1\"").arg(shown.height());
            }
            if (sheet.cell(col, row).value.isNumber())
                attributes += QLatin1String(" align=\"right\"");
            // Escaping comes first, or the <br> tags put in for line breaks would be escaped
            // themselves. CRLF goes before its single characters so that it yields one break.
            QString text = sheet.displayText(col, row).toHtmlEscaped();
            text.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
            text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
            text.replace(QLatin1Char('\r'), QLatin1String("<br>"));
            html += QLatin1String("<td") + attributes + QLatin1Char('>') + text + QLatin1String("</td>");
        }
        html += QLatin1String("</tr>");
    }
    return html + QLatin1String("</table>");
}

// Puts the same cells on the clipboard in three forms: tab-separated text, an HTML table and the
// sheet's own format, which also carries the cut mark. The clipboard takes ownership of the
// QMimeData.
void putCellsOnClipboard(const SheetModel& sheet, const SheetRect& rect, bool cut)
{
    auto* mime = new QMimeData;
    mime->setText(sheet.rectToTabText(rect));
    mime->setHtml(rectToHtmlTable(sheet, rect));
    mime->setData(kCellsMimeType, sheet.rectToCellsText(rect, cut).toUtf8());
    QApplication::clipboard()->setMimeData(mime);
}

// The cells of a table that is all a copied piece of HTML holds (the cells
// of a table copied from a rich-text note, whose plain text has each cell
// on a line of its own), as tab-separated text; empty when it holds no
// table, or more than one, or text beside it. spans tells whether a cell
// of the table spans several columns or rows.
QString htmlTableAsTabText(const QString& html, bool* spans = nullptr)
{
    // Set before the first return, so the caller has a defined answer even when no table is found.
    if (spans)
        *spans = false;
    // A cheap look at the string spares building a document for HTML that cannot hold a table.
    if (!html.contains(QLatin1String("<table"), Qt::CaseInsensitive))
        return {};
    QTextDocument document;
    document.setHtml(html);
    QTextTable* table = nullptr;
    // Goes through the top level only: child frames and the blocks between them. Blank blocks
    // around the table are passed over; a second table, another kind of frame or any visible text
    // ends the search with an empty result.
    for (QTextFrame::iterator it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            auto* found = qobject_cast<QTextTable*>(frame);
            if (!found || table)
                return {};
            table = found;
        } else if (!it.currentBlock().text().trimmed().isEmpty()) {
            return {};
        }
    }
    if (!table)
        return {};
    // The blanks and line breaks that lay out the HTML of a web page are
    // left at the ends of a cell's lines (a web page does not show them),
    // so "<td>\n  12\n</td>" is the number 12; the HTML of a rich-text
    // note keeps the blanks its cells were written with.
    const bool trimLines = !html.contains(QLatin1String("qrichtext"), Qt::CaseInsensitive);
    // Every field is put in quotes with its own quotes doubled, so that say "hi" becomes "say
    // ""hi""". Tabs and line breaks within a cell then do not count as borders between fields.
    const auto quoted = [trimLines](QString text) {
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        // Marks of a table nested in the cell and of pictures show nothing.
        text.remove(QChar(0xfdd0));
        text.remove(QChar(0xfdd1));
        text.remove(QChar::ObjectReplacementCharacter);
        // Paragraphs and line breaks in a cell both end a line; with one separator for the two, a
        // single split finds every line.
        text.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
        if (trimLines) {
            QStringList parts = text.split(QChar::LineSeparator);
            for (QString& part : parts)
                part = part.trimmed();
            // Nor is a line break that ends the cell (a spreadsheet writes
            // an empty cell as a line break alone).
            text = parts.join(QChar::LineSeparator).trimmed();
        }
        // Line breaks as a cell editor stores them.
        text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
        text.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + text + QLatin1Char('"');
    };
    QStringList lines;
    for (int r = 0; r < table->rows(); ++r) {
        QStringList fields;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            QString text;
            // A cell spanning several columns or rows: its text in its first one.
            if (cell.isValid() && cell.row() == r && cell.column() == c) {
                if (spans && (cell.columnSpan() > 1 || cell.rowSpan() > 1))
                    *spans = true;
                QTextCursor cursor = cell.firstCursorPosition();
                cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                text = cursor.selectedText();
            }
            // A place covered by a spanning cell still adds an empty field. A row with "A" over
            // two columns and then "B" gives three fields, with B in the third, where it stood in
            // the table.
            fields << quoted(text);
        }
        lines << fields.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void SheetGrid::copySelection()
{
    putCellsOnClipboard(*sheet_, selectionRect(), false);
}

// The cells are emptied at once, not when they are pasted, so the clipboard must have been filled
// first.
void SheetGrid::cutSelection()
{
    putCellsOnClipboard(*sheet_, selectionRect(), true);
    clearSelectedCells();
}

// Tries the sheet's own format first, then text. The text comes from the HTML table where the
// plain text has lost the columns, otherwise from the plain text. Returns true only when cells
// went in.
bool SheetGrid::pasteFromClipboard()
{
    if (!editingEnabled_)
        return false;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    QString text = QApplication::clipboard()->text();
    if (mime && !mime->hasFormat(kCellsMimeType) && mime->hasHtml()) {
        // The plain text of a table copied from a web page has one field
        // for a cell spanning several columns, so the cells after it would
        // land too far left; the HTML puts each cell in its column.
        const QString html = mime->html();
        const bool tabs = text.contains(QLatin1Char('\t'));
        // Just a look for the words, to avoid parsing needlessly; whether a cell really spans is
        // found out by htmlTableAsTabText.
        const bool mayHaveSpans = html.contains(QLatin1String("colspan"), Qt::CaseInsensitive) ||
                                  html.contains(QLatin1String("rowspan"), Qt::CaseInsensitive);
        if (!tabs || mayHaveSpans) {
            bool spans = false;
            const QString cells = htmlTableAsTabText(html, &spans);
            // Plain text with tabs is kept unless a spanning cell was found, as its columns are
            // then already right. Text without tabs gives way to any table read from the HTML.
            if (!cells.isEmpty() && (!tabs || spans))
                text = cells;
        }
    }
    // The cells go in from the top-left corner of the selection: the cursor
    // ends wherever a drag or Shift+arrows ended, and a column or row picked
    // by its header has the cursor in its first visible cell.
    const SheetRect target = selectionRect();
    if (mime && mime->hasFormat(kCellsMimeType)) {
        // An editor still open would write its old text over the pasted cells when it closes
        // later.
        commitEditor();
        // Formulas and formats come along; the shown texts only when the
        // copy cannot be read.
        if (sheet_->pasteCellsText(target.left, target.top, QString::fromUtf8(mime->data(kCellsMimeType))))
            return true;
    }
    if (text.isEmpty())
        return false;
    commitEditor();
    bool tooLarge = false;
    if (sheet_->pasteTabText(target.left, target.top, text, &tooLarge))
        return true;
    // Tells a paste refused for its size from one that failed otherwise, so that the user can be
    // given the reason.
    if (tooLarge)
        emit pasteTooLarge();
    return false;
}

void SheetGrid::clearSelectedCells()
{
    if (!editingEnabled_)
        return;
    sheet_->clearContents(selectionRect());
}

// c and r go in as the place to search from and come back as the place found. If nothing is found,
// neither cursor nor selection changes.
bool SheetGrid::findNext(const QString& text, const SheetFindOptions& options, bool fromStart)
{
    int c = fromStart ? 1 : col();
    int r = fromStart ? 1 : row();
    if (!sheet_->findText(text, options, c, r, fromStart))
        return false;
    setCurrentCell(c, r);
    return true;
}

// With all set, goes through every visible data cell and returns the sum of the replacements.
// Otherwise it replaces in the current cell if that matches and moves on to the next match, so a
// first call on a cell that does not match merely finds one and returns 0.
int SheetGrid::replace(const QString& text, const QString& replacement, const SheetFindOptions& options, bool all)
{
    if (!editingEnabled_ || text.isEmpty())
        return 0;
    // Text still in the editor is stored first, so that it is searched too and does not later undo
    // a replacement.
    commitEditor();
    int count = 0;
    if (all) {
        // Brackets the whole run as one update; no return may come between this and endUpdate.
        sheet_->beginUpdate();
        for (int r = 1; r < sheet_->rowCount(); ++r) {
            for (int c = 1; c < sheet_->colCount(); ++c) {
                // A cell hidden under a merged area is not shown: its text
                // stays as it is, as the search passes over it too.
                if (!sheet_->cell(c, r).value.isEmpty() && !sheet_->isHiddenUnderMerge(c, r))
                    count += sheet_->replaceInCell(c, r, text, replacement, options);
            }
        }
        sheet_->endUpdate();
        return count;
    }
    if (sheet_->cellMatches(col(), row(), text, options))
        count = sheet_->replaceInCell(col(), row(), text, replacement, options);
    findNext(text, options);
    return count;
}

// The signals go out before the key is handled, so listeners also hear the keys that are used up
// here. Copying works with editing off; cutting is then ignored here, while pasting and deleting
// check it in their own methods.
void SheetGrid::keyPressEvent(QKeyEvent* event)
{
    emit inputReceived();
    emit keyDown(event->key(), event->modifiers());
    if (event == QKeySequence::Copy) {
        copySelection();
        return;
    }
    if (event == QKeySequence::Cut) {
        if (editingEnabled_)
            cutSelection();
        return;
    }
    if (event == QKeySequence::Paste) {
        pasteFromClipboard();
        return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        clearSelectedCells();
        return;
    }
    // Has to come before the base class, whose own way of extending does not know the anchor kept
    // here.
    if (extendSelectionByKey(event))
        return;
    QTableView::keyPressEvent(event);
}

// Turns Shift with a movement key into a cursor action and lets moveCursor find the target, so
// paging and merged areas behave as without Shift. False leaves the key to the base class; true
// means it is used up, even if the cursor had nowhere to go.
bool SheetGrid::extendSelectionByKey(QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::ShiftModifier) || selectionMode() == SingleSelection)
        return false;
    CursorAction action;
    switch (event->key()) {
    case Qt::Key_Up:
        action = MoveUp;
        break;
    case Qt::Key_Down:
        action = MoveDown;
        break;
    case Qt::Key_Left:
        action = MoveLeft;
        break;
    case Qt::Key_Right:
        action = MoveRight;
        break;
    case Qt::Key_Home:
        action = MoveHome;
        break;
    case Qt::Key_End:
        action = MoveEnd;
        break;
    case Qt::Key_PageUp:
        action = MovePageUp;
        break;
    case Qt::Key_PageDown:
        action = MovePageDown;
        break;
    default:
        return false;
    }
    if (!currentIndex().isValid())
        return false;
    const QModelIndex to = moveCursor(action, event->modifiers());
    if (to.isValid())
        extendSelectionTo(to);
    event->accept();
    return true;
}

// Selects the rectangle from the anchor to the cell, grown over the merged
// areas it cuts into; the cell becomes current and the anchor stays.
void SheetGrid::extendSelectionTo(const QModelIndex& to)
{
    // The anchor is a persistent index and becomes invalid with a model reset; the current cell
    // then takes its place.
    if (!anchor_.isValid())
        anchor_ =
            currentIndex().isValid() ? QPersistentModelIndex(currentIndex()) : QPersistentModelIndex(to);
    SheetRect rect = SheetRect::cell(anchor_.column() + 1, anchor_.row() + 1)
                         .united(SheetRect::cell(to.column() + 1, to.row() + 1));
    // Growing over one area may reach another, so the search repeats until a pass adds nothing.
    // A1:B2 with an area B2:C3 grows to A1:C3, which now touches an area A3:A5 and grows to A1:C5.
    for (bool grown = true; grown;) {
        grown = false;
        for (const SheetRect& m : sheet_->mergeAreas()) {
            if (m.intersects(rect) && !(rect.united(m) == rect)) {
                rect = rect.united(m);
                grown = true;
            }
        }
    }
    // The flag keeps currentChanged from moving the anchor to the new cell. NoUpdate moves the
    // cursor without touching the selection, which is then set as a whole.
    extending_ = true;
    selectionModel()->setCurrentIndex(to, QItemSelectionModel::NoUpdate);
    setSelectionRect(rect);
    extending_ = false;
    scrollTo(to);
}

void SheetGrid::mousePressEvent(QMouseEvent* event)
{
    const bool shiftClick = event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier) &&
                            selectionMode() != SingleSelection;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (shiftClick && at.isValid() && anchor_.isValid()) {
        // The view extends from the cell clicked before; the anchor may
        // have moved since (Enter, a key, the program).
        extending_ = true;
        QTableView::mousePressEvent(event);
        extending_ = false;
        extendSelectionTo(at);
        return;
    }
    QTableView::mousePressEvent(event);
    // currentChanged leaves the anchor alone while the left button is down, so a plain click has
    // to set it here. The drag that may follow then extends from the pressed cell.
    if (event->button() == Qt::LeftButton && currentIndex().isValid())
        anchor_ = currentIndex();
}

void SheetGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    emit gridEntered();
}

void SheetGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // A drag moves the cursor along with the pointer, from the cell pressed.
    if (!extending_ && !(QApplication::mouseButtons() & Qt::LeftButton))
        anchor_ = current;
    if (current.isValid())
        emit cellSelected(current.column() + 1, current.row() + 1);
}

bool SheetGrid::event(QEvent* event)
{
    // Once hidden, the grid only notes new scroll positions until it is shown again.
    if (event->type() == QEvent::Hide)
        shown_ = false;
    if (event->type() != QEvent::Show)
        return QTableView::event(event);
    // Showing scrolls the current cell into view; the first visible row and
    // column asked for before are applied after that.
    const bool result = QTableView::event(event);
    shown_ = true;
    applyPendingScroll();
    return result;
}

// A scroll area gets its mouse and wheel events through the viewport, so input by mouse is
// reported here and input by key in keyPressEvent.
bool SheetGrid::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        emit inputReceived();
        break;
    default: break;
    }
    return QTableView::viewportEvent(event);
}

bool SheetGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Must be noted before the base class opens the editor, as setEditorData reads it to choose
    // between selecting the text and going to its end.
    delegate_->setOpenedByTyping(trigger == QAbstractItemView::AnyKeyPressed);
    return QTableView::edit(index, trigger, event);
}

QModelIndex SheetGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Page keys can land inside a merged area: its visible cell is the one,
    // and a page down from that cell goes on below the area.
    const QModelIndex to = QTableView::moveCursor(cursorAction, modifiers);
    if (!to.isValid())
        return to;
    const SheetRect area = sheet_->mergeAreaAt(to.column() + 1, to.row() + 1);
    if (!area.isValid())
        return to;
    // area.bottom counts from 1, so used as an index from 0 it is the row below the area: for rows
    // 3 to 5 it is index 5, sheet row 6. An area that reaches the last row has none, and the
    // cursor goes to its visible cell.
    if (area.contains(col(), row()) && (cursorAction == MovePageDown || cursorAction == MoveDown) &&
        area.bottom + 1 < sheet_->rowCount())
        return tableModel_->index(area.bottom, to.column());
    return tableModel_->index(area.top - 1, area.left - 1);
}

// Notes the cursor while its index is still valid; the reset that follows loses it, and
// applyStructure puts it back.
void SheetGrid::onAboutToChangeStructure()
{
    savedCol_ = col();
    savedRow_ = row();
}

void SheetGrid::applyStructure()
{
    // The earlier value is put back at the end instead of false, so that a call from within
    // another size change does not lift its guard.
    const bool was = applyingSizes_;
    applyingSizes_ = true;
    // Spans of the old structure would stay in force, so all are dropped and set again from the
    // sheet. setSpan takes the row before the column, and the height before the width.
    clearSpans();
    for (const SheetRect& m : sheet_->mergeAreas())
        setSpan(m.top - 1, m.left - 1, m.height(), m.width());
    applySizes();
    applyingSizes_ = was;
    // The saved cursor is held to the new size: row 10 becomes 5 in a table cut to 5 data rows.
    // Without data cells there is nothing to make current.
    if (sheet_->colCount() > 1 && sheet_->rowCount() > 1)
        setCurrentCell(std::clamp(savedCol_, 1, sheet_->colCount() - 1), std::clamp(savedRow_, 1, sheet_->rowCount() - 1));
}

// Carries the sheet's sizes over to the headers, with applyingSizes_ set so that the resulting
// sectionResized signals are not written back into the sheet.
void SheetGrid::applySizes()
{
    const bool was = applyingSizes_;
    applyingSizes_ = true;
    QHeaderView* h = horizontalHeader();
    QHeaderView* v = verticalHeader();
    // The defaults go in before the single sizes, as a new default can also resize sections that
    // exist already. It is set only when it differs, to save that work.
    if (h->defaultSectionSize() != sheet_->defaultColWidth())
        h->setDefaultSectionSize(sheet_->defaultColWidth());
    // The increase is added for showing only: a row of 18 with an increase of 4 is shown 22 high.
    // The least is 1, also for a negative increase.
    const auto shownHeight = [this](int row) { return std::max(1, sheet_->rowHeight(row) + rowHeightIncrease_); };
    const int shownDefault = std::max(1, sheet_->defaultRowHeight() + rowHeightIncrease_);
    if (v->defaultSectionSize() != shownDefault)
        v->setDefaultSectionSize(shownDefault);
    applySectionSizes(h, sheet_->colCount(), [this](int c) { return sheet_->colWidth(c); });
    applySectionSizes(v, sheet_->rowCount(), shownHeight);
    v->setVisible(sheet_->fixedCols() > 0);
    h->setVisible(sheet_->fixedRows() > 0);
    // Column 0 and row 0 of the sheet are the headers themselves: the width of the one and the
    // height of the other size the header views.
    if (sheet_->colCount() > 0)
        v->setFixedWidth(sheet_->colWidth(0));
    if (sheet_->rowCount() > 0)
        h->setFixedHeight(shownHeight(0));
    applyingSizes_ = was;
}

// A header works out the places of all its sections anew after each
// section resized alone: sizing the rows of a long table one by one (after
// auto-sizing, on opening a table of many row heights) took a time that
// grew with the square of the rows. Many sizes go in through the headers'
// size hints in one pass.
void SheetGrid::applySectionSizes(QHeaderView* header, int count, const std::function<int(int)>& size)
{
    constexpr int kSizesOneByOne = 64;
    int differing = 0;
    // Counts only until the limit is passed; how many more differ does not matter for the choice.
    for (int i = 1; i < count && differing <= kSizesOneByOne; ++i)
        differing += header->sectionSize(i - 1) != size(i);
    if (differing > kSizesOneByOne) {
        // For ResizeToContents a header asks both the view's size hints and the model's header
        // hints and takes the larger. Both are therefore switched to the wanted sizes, and only
        // for this one call.
        sizesAsHints_ = true;
        tableModel_->setSizesAsHints(true, rowHeightIncrease_);
        header->resizeSections(QHeaderView::ResizeToContents);
        tableModel_->setSizesAsHints(false, 0);
        sizesAsHints_ = false;
    }
    // Sets what is left: all differing sections when they are few, otherwise those the hints did
    // not bring to the exact size.
    for (int i = 1; i < count; ++i) {
        if (header->sectionSize(i - 1) != size(i))
            header->resizeSection(i - 1, size(i));
    }
}

// While the flag is set, gives the wanted height instead of measuring the cells; this must be the
// same height applySizes works with.
int SheetGrid::sizeHintForRow(int row) const
{
    if (sizesAsHints_)
        return std::max(1, sheet_->rowHeight(row + 1) + rowHeightIncrease_);
    return QTableView::sizeHintForRow(row);
}

int SheetGrid::sizeHintForColumn(int column) const
{
    if (sizesAsHints_)
        return sheet_->colWidth(column + 1);
    return QTableView::sizeHintForColumn(column);
}

void SheetGrid::setRowHeightIncrease(int pixels)
{
    if (pixels == rowHeightIncrease_)
        return;
    rowHeightIncrease_ = pixels;
    applySizes();
}

// Takes a section the user has dragged back into the sheet. A resize made by applySizes is turned
// away by the flag, and setting the flag here does the same for any resize the sheet's own signal
// brings about.
void SheetGrid::onSectionResized(bool horizontal, int logical, int newSize)
{
    if (applyingSizes_)
        return;
    applyingSizes_ = true;
    if (horizontal)
        sheet_->setColWidth(logical + 1, newSize);
    else
        sheet_->setRowHeight(logical + 1, std::max(1, newSize - rowHeightIncrease_));
    applyingSizes_ = false;
    if (horizontal)
        emit columnResized(logical + 1);
    else
        emit rowResized(logical + 1);
}

void SheetGrid::onHeaderDoubleClicked(int section)
{
    if (!sortOnDoubleClick_ || !editingEnabled_)
        return;
    const int c = section + 1;
    if (!sheet_->canSortRows()) {
        emit sortRefused(c);
        return;
    }
    // The handler is optional and can call the sort off by returning false, before the editor is
    // committed or a row moved.
    if (startSortHandler && !startSortHandler(c))
        return;
    // Double-clicking the column sorted last turns the direction round; another column starts
    // ascending.
    const bool ascending = lastSortCol_ == c ? !lastSortAscending_ : true;
    // The open editor belongs to a cell by its place, so its text must be stored before the rows
    // move.
    commitEditor();
    // The column and direction are noted only after a sort that worked; a failed one does not turn
    // the direction round for the next try.
    if (sheet_->sortRows(c, ascending)) {
        lastSortCol_ = c;
        lastSortAscending_ = ascending;
    }
}
