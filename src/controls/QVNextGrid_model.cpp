// The grid's columns, cells and model: values, their texts, sorting.
#include "QVNextGrid_p.h"

#include <QHeaderView>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>

#include "QVIconImage.h"

// ---------------------------------------------------------------------------
// Date and time texts
// ---------------------------------------------------------------------------

QString NxDateFormat()
{
    // The short format of the locale with a four-digit year, so a date
    // typed or read back never lands in another century.
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // The test is needed because "yyyy" contains "yy" twice and would grow to eight letters.
    // "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// The value 0 stands for an empty date and gives an empty text; NxParseDate turns an empty text
// back into 0.
QString NxDateText(TDateTime value)
{
    if (value == 0)
        return QString();
    return qvdt::ToDate(value).toString(NxDateFormat());
}

// Unlike in NxDateText, 0 is not treated as empty here, so every value gives a text. Seconds are
// left out.
QString NxTimeText(TDateTime value)
{
    return qvdt::ToTime(value).toString(QStringLiteral("hh:mm"));
}

TDateTime NxParseDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    // The format that NxDateText writes is tried first, so a displayed date reads back as itself.
    // The ISO form, such as 2024-03-05, is accepted in any locale. A text that matches neither
    // gives 0, the empty date.
    QDate date = QDate::fromString(trimmed, NxDateFormat());
    if (!date.isValid())
        date = QDate::fromString(trimmed, Qt::ISODate);
    return date.isValid() ? qvdt::FromDate(date) : 0;
}

TDateTime NxParseTime(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Seconds are optional: "7:05" matches the first format, "7:05:30" only the second. A text
    // that matches neither gives 0.
    QTime time = QTime::fromString(trimmed, QStringLiteral("h:mm"));
    if (!time.isValid())
        time = QTime::fromString(trimmed, QStringLiteral("h:mm:ss"));
    return time.isValid() ? qvdt::FromTime(time) : 0;
}

namespace {

// True for the word "true" in any case and for any whole number but 0, so "-1" is true. Other
// texts, such as "yes" or "1.5", are false.
bool textToBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n != 0;
}

// The user's locale is tried before the C locale: under German settings "1,5" is read at once as
// 1.5. A text that neither can read gives 0.
double textToDouble(const QString& text)
{
    bool ok = false;
    double d = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        d = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? d : 0.0;
}

int variantToInt(const QVariant& value)
{
    // Text goes through textToDouble, so that "3.7" gives 3; QVariant's own conversion would fail
    // on such a text and give 0.
    if (value.typeId() == QMetaType::QString)
        return int(textToDouble(value.toString()));
    return value.toInt();
}

} // namespace

// ---------------------------------------------------------------------------
// TNxColumn
// ---------------------------------------------------------------------------

TNxColumn::TNxColumn(TQVNextGrid* grid, int index, TNxColumnKind kind, const QString& name, const QString& caption,
                     int width)
    : FGrid(grid), FIndex(index), FKind(kind), FName(name), FCaption(caption), FWidth(width), FDefaultWidth(width),
      FFont(grid->font())
{
    // Kinds not named here keep the default alignment of the member.
    if (kind == nckNumber || kind == nckProgress)
        FAlignment = Qt::AlignRight | Qt::AlignVCenter;
    if (kind == nckCheckBox || kind == nckImage)
        FAlignment = Qt::AlignCenter;
}

void TNxColumn::SetCaption(const QString& caption)
{
    FCaption = caption;
    FGrid->GridModel()->NotifyHeaderChanged(FIndex);
}

// The grid's header holds the visible state; the column keeps no copy that could drift from it.
bool TNxColumn::Visible() const
{
    return !FGrid->isColumnHidden(FIndex);
}

void TNxColumn::SetVisible(bool visible)
{
    if (visible == Visible())
        return;
    FGrid->setColumnHidden(FIndex, !visible);
    // SetWidth only stores the width while the column is hidden, so the stored width has to be
    // applied when the column appears.
    if (visible)
        FGrid->horizontalHeader()->resizeSection(FIndex, FWidth);
    FGrid->applyAutoSizeColumns();
}

int TNxColumn::Position() const
{
    return FGrid->horizontalHeader()->visualIndex(FIndex);
}

// Moves the column on screen only. FIndex, the column number used by the model and by cells, stays
// the same. A position outside the grid is ignored.
void TNxColumn::SetPosition(int position)
{
    if (position < 0 || position >= FGrid->ColumnCount())
        return;
    QHeaderView* header = FGrid->horizontalHeader();
    const int from = header->visualIndex(FIndex);
    if (from != position)
        header->moveSection(from, position);
}

// Negative widths count as 0. A width of 0, or one set on a hidden column, is stored without
// resizing the header section.
void TNxColumn::SetWidth(int width)
{
    FWidth = qMax(0, width);
    if (Visible() && FWidth > 0)
        FGrid->horizontalHeader()->resizeSection(FIndex, FWidth);
    FGrid->applyAutoSizeColumns();
}

void TNxColumn::SetMinWidth(int width)
{
    FMinWidth = qMax(0, width);
    // A column that is too narrow grows at once: with a width of 50, a minimum of 80 calls
    // SetWidth(80). A wider column is left alone.
    if (FWidth < FMinWidth)
        SetWidth(FMinWidth);
}

bool TNxColumn::Sorted() const
{
    return FGrid->FSortedColumn == FIndex;
}

// Only marks the column and updates the indicator; no rows move. The grid has a single
// FSortedColumn, so marking one column unmarks the previous one, and switching off a column that
// is not the sorted one leaves the mark where it is.
void TNxColumn::SetSorted(bool sorted)
{
    if (sorted)
        FGrid->FSortedColumn = FIndex;
    else if (Sorted())
        FGrid->FSortedColumn = -1;
    FGrid->updateSortIndicator();
}

// Resolves stAuto by the kind of the column; an explicit sort type wins. Number, image, list and
// progress columns end in the numeric default, since their cells store numbers.
TNxSortType TNxColumn::EffectiveSortType() const
{
    if (FSortType != stAuto)
        return FSortType;
    switch (FKind) {
    case nckText:
    case nckComboBox:
        return stCaseInsensitive;
    case nckCheckBox:
        return stBoolean;
    case nckDate:
    case nckTime:
        return stDate;
    default:
        return stNumeric;
    }
}

// Replaces the whole set of options. The header's resize mode follows coFixedSize, and the header
// is told to redraw because options such as coHeaderImageOnly change what headerData returns.
void TNxColumn::SetOptions(int options)
{
    FOptions = options;
    FGrid->horizontalHeader()->setSectionResizeMode(
        FIndex, (options & coFixedSize) ? QHeaderView::Fixed : QHeaderView::Interactive);
    FGrid->GridModel()->NotifyHeaderChanged(FIndex);
    FGrid->applyAutoSizeColumns();
}

// Changes one option and keeps the others, then goes through SetOptions so that the header
// follows.
void TNxColumn::SetOption(TNxColumnOption option, bool on)
{
    SetOptions(on ? (FOptions | option) : (FOptions & ~option));
}

void TNxColumn::SetPadding(int padding)
{
    FPadding = qMax(0, padding);
    FGrid->viewport()->update();
}

void TNxColumn::SetFont(const QFont& font)
{
    FFont = font;
    FGrid->viewport()->update();
}

void TNxColumn::SetAlignment(Qt::Alignment alignment)
{
    FAlignment = alignment;
    FGrid->viewport()->update();
}

void TNxColumn::SetImages(TQVImageList* images)
{
    FImages = images;
    FGrid->viewport()->update();
}

void TNxColumn::SetHeaderImageIndex(int index)
{
    FHeaderImageIndex = index;
    FGrid->GridModel()->NotifyHeaderChanged(FIndex);
}

// Forces a usable range: a maximum below the minimum is raised to it, and the step is at least 1.
// Thus (10, 5, 0) becomes the range 10 to 10 with step 1.
void TNxColumn::SetEditRange(int minimum, int maximum, int step)
{
    FEditMinimum = minimum;
    FEditMaximum = qMax(minimum, maximum);
    FEditStep = qMax(1, step);
}

// A list column counts as drawing no text only while it has an image list; without one it is a
// text column in this respect.
bool TNxColumn::DrawsNoText() const
{
    return FKind == nckCheckBox || FKind == nckImage || (FKind == nckList && FImages);
}

// ---------------------------------------------------------------------------
// TNxCell
// ---------------------------------------------------------------------------

bool TNxCell::IsValid() const
{
    // The cell holds only the grid and two numbers, so it has to be checked again at each use:
    // rows may have been removed since it was made. The getters return an empty or zero value for
    // an invalid cell, and the setters do nothing.
    return FGrid && FGrid->IsValidCell(FColumn, FRow);
}

bool TNxCell::AsBoolean() const
{
    if (!IsValid())
        return false;
    // Text and combo box cells hold strings, which need textToBool; the other kinds are true when
    // their number is not 0.
    const QVariant v = FGrid->CellValue(FColumn, FRow);
    if (v.typeId() == QMetaType::QString)
        return textToBool(v.toString());
    return v.toDouble() != 0;
}

void TNxCell::SetAsBoolean(bool value)
{
    if (IsValid())
        FGrid->SetCellValue(FColumn, FRow, value);
}

int TNxCell::AsInteger() const
{
    return IsValid() ? variantToInt(FGrid->CellValue(FColumn, FRow)) : 0;
}

void TNxCell::SetAsInteger(int value)
{
    // The value is handed over as it is. The model converts it to the type the column's kind
    // stores, so any setter can be used on any kind of column.
    if (IsValid())
        FGrid->SetCellValue(FColumn, FRow, value);
}

double TNxCell::AsFloat() const
{
    if (!IsValid())
        return 0;
    const QVariant v = FGrid->CellValue(FColumn, FRow);
    if (v.typeId() == QMetaType::QString)
        return textToDouble(v.toString());
    return v.toDouble();
}

void TNxCell::SetAsFloat(double value)
{
    if (IsValid())
        FGrid->SetCellValue(FColumn, FRow, value);
}

TDateTime TNxCell::AsDateTime() const
{
    if (!IsValid())
        return 0;
    const QVariant v = FGrid->CellValue(FColumn, FRow);
    // A string can only be read as a date here; a text holding just a time gives 0.
    if (v.typeId() == QMetaType::QString)
        return NxParseDate(v.toString());
    return v.toDouble();
}

void TNxCell::SetAsDateTime(TDateTime value)
{
    if (IsValid())
        FGrid->SetCellValue(FColumn, FRow, value);
}

QString TNxCell::AsString() const
{
    if (!IsValid())
        return QString();
    const TNxColumn* column = FGrid->Column(FColumn);
    const QVariant v = FGrid->CellValue(FColumn, FRow);
    // IsValid has already confirmed the column, so the pointer is used without a test. The text
    // follows the kind of the column: an image or list cell gives its number, not a caption. The
    // "True" and "False" of a check box are read back by textToBool.
    switch (column->Kind()) {
    case nckCheckBox:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case nckImage:
    case nckList:
    case nckProgress:
        return QString::number(v.toInt());
    case nckNumber:
        return QString::number(v.toDouble());
    case nckDate:
        return NxDateText(v.toDouble());
    case nckTime:
        return NxTimeText(v.toDouble());
    default:
        return v.toString();
    }
}

void TNxCell::SetAsString(const QString& value)
{
    if (IsValid())
        FGrid->SetCellValue(FColumn, FRow, value);
}

// ---------------------------------------------------------------------------
// TNxGridModel
// ---------------------------------------------------------------------------

TNxGridModel::TNxGridModel(TQVNextGrid* grid) : QAbstractTableModel(grid), FGrid(grid)
{
    FCaseInsensitive.setCaseSensitivity(Qt::CaseInsensitive);
    FCaseSensitive.setCaseSensitivity(Qt::CaseSensitive);
}

int TNxGridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so any valid parent reports 0; columnCount does the same.
    return parent.isValid() ? 0 : int(FRows.size());
}

int TNxGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FKinds.size());
}

// The first value of a new cell, already in the type that storedType names for the kind. Images
// and lists start at -1, so that index 0 is not selected by accident.
QVariant TNxGridModel::DefaultValue(TNxColumnKind kind)
{
    switch (kind) {
    case nckText:
    case nckComboBox:
        return QString();
    case nckCheckBox:
        return false;
    case nckImage:
    case nckList:
        return -1;
    case nckProgress:
        return 0;
    default:
        return 0.0;
    }
}

// Brings any incoming value to the one type a column of this kind stores. Sorting and the cell
// getters rely on that. The types must agree with storedType and DefaultValue.
QVariant TNxGridModel::ConvertValue(TNxColumnKind kind, const QVariant& value, const QStringList& items)
{
    const bool isText = value.typeId() == QMetaType::QString;
    switch (kind) {
    case nckText:
    case nckComboBox:
        return value.toString();
    case nckCheckBox:
        return isText ? textToBool(value.toString()) : value.toDouble() != 0;
    case nckImage:
    case nckProgress:
        return variantToInt(value);
    case nckList:
        // The item texts come before the numeric reading: with the items "Low" and "High", the
        // text "High" gives 1. A text that is not an item is read as a number, so "7" gives 7.
        if (isText) {
            const int at = items.indexOf(value.toString());
            if (at >= 0)
                return at;
        }
        return variantToInt(value);
    case nckNumber:
        return isText ? textToDouble(value.toString()) : value.toDouble();
    case nckDate:
        return isText ? NxParseDate(value.toString()) : value.toDouble();
    case nckTime:
        return isText ? NxParseTime(value.toString()) : value.toDouble();
    }
    return value;
}

QVariant TNxGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !IsValidRow(index.row()) || index.column() >= FKinds.size())
        return QVariant();
    switch (role) {
    // Display gives the grid's formatted text, while editing gets the raw stored value. Other
    // roles are not answered here.
    case Qt::DisplayRole:
        return FGrid->CellText(index.column(), index.row());
    case Qt::EditRole:
        return Value(index.column(), index.row());
    default:
        return QVariant();
    }
}

QVariant TNxGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    const TNxColumn* column = FGrid->Column(section);
    if (!column)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        // With coHeaderImageOnly the caption disappears from the header and is offered as the tool
        // tip instead.
        return column->HasOption(coHeaderImageOnly) ? QString() : column->Caption();
    case Qt::DecorationRole:
        if (column->Images() && column->HeaderImageIndex() >= 0)
            return column->Images()->Icon(column->HeaderImageIndex());
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ToolTipRole:
        return column->HasOption(coHeaderImageOnly) ? column->Caption() : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags TNxGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TNxColumn* column = FGrid->Column(index.column());
    // Check box and image cells never open an editor, even in a column that allows editing.
    if (column && column->Editing() && column->Kind() != nckCheckBox && column->Kind() != nckImage)
        result |= Qt::ItemIsEditable;
    return result;
}

void TNxGridModel::AppendColumn(TNxColumnKind kind)
{
    const int at = int(FKinds.size());
    beginInsertColumns(QModelIndex(), at, at);
    // The new kind and the new cells must both be in place before endInsertColumns, because views
    // may read the column as soon as they are told of it. Rows with cells of their own keep
    // exactly one cell for each entry of FKinds.
    FKinds.append(kind);
    // Rows of a cell source ask it for the new column too.
    for (TNxRow& row : FRows) {
        if (row.Source < 0)
            row.Cells.append(DefaultValue(kind));
    }
    endInsertColumns();
}

void TNxGridModel::reserveRows(size_t count)
{
    // Grows by at least half, so that rows added one at a time stay cheap.
    const size_t needed = FRows.size() + count;
    // With 100 rows in a full vector of capacity 100, adding one row reserves 150. Reserving
    // exactly 101 would copy all rows again at the next addition.
    if (FRows.capacity() < needed)
        FRows.reserve(std::max(needed, FRows.capacity() + FRows.capacity() / 2));
}

// Returns the index of the first new row. For a count of 0 or less it adds nothing and returns the
// current number of rows.
int TNxGridModel::AppendRows(int count)
{
    const int first = int(FRows.size());
    if (count <= 0)
        return first;
    // Every new row starts with a shared copy of the default cells; a row
    // gets cells of its own at its first write.
    QVector<QVariant> defaults;
    defaults.reserve(FKinds.size());
    for (TNxColumnKind kind : FKinds)
        defaults.append(DefaultValue(kind));
    beginInsertRows(QModelIndex(), first, first + count - 1);
    reserveRows(size_t(count));
    for (int i = 0; i < count; ++i) {
        TNxRow row;
        row.Serial = FNextSerial++;
        row.Cells = defaults;
        FRows.push_back(std::move(row));
    }
    endInsertRows();
    return first;
}

// Adds rows that hold no cells. Each one remembers its source and its place in it, and cellValue
// asks the source whenever a cell is read. An empty list of ids adds nothing and does not keep the
// source.
int TNxGridModel::AppendSourceRows(const QVector<quint64>& itemIds, TNxCellSource source)
{
    const int first = int(FRows.size());
    if (itemIds.isEmpty())
        return first;
    const int sourceNumber = int(FSources.size());
    FSources.push_back(std::move(source));
    const int count = int(itemIds.size());
    beginInsertRows(QModelIndex(), first, first + count - 1);
    reserveRows(size_t(count));
    for (int i = 0; i < count; ++i) {
        TNxRow row;
        row.Serial = FNextSerial++;
        row.ItemId = itemIds.at(i);
        row.Source = sourceNumber;
        // The place in the source is fixed here, so sorting or removing rows does not change which
        // item a row asks for.
        row.SourceIndex = i;
        FRows.push_back(std::move(row));
    }
    endInsertRows();
    return first;
}

void TNxGridModel::RemoveRow(int row)
{
    if (!IsValidRow(row))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    // The row's source stays in FSources even if no row uses it any more: rows refer to sources by
    // number, and taking one out would shift the others.
    FRows.erase(FRows.begin() + row);
    endRemoveRows();
}

void TNxGridModel::RemoveRows(int first, int count)
{
    // The range is removed as a whole or not at all; one that reaches past the last row is
    // ignored.
    if (count <= 0 || !IsValidRow(first) || !IsValidRow(first + count - 1))
        return;
    beginRemoveRows(QModelIndex(), first, first + count - 1);
    FRows.erase(FRows.begin() + first, FRows.begin() + first + count);
    endRemoveRows();
}

void TNxGridModel::Clear()
{
    beginResetModel();
    FRows.clear();
    // The sources can go only together with all rows that refer to them by number. The columns
    // stay, and FNextSerial goes on counting, so serials from before are not given out again.
    FSources.clear();
    ++FGeneration;
    endResetModel();
}

namespace {

// The type a cell of the kind stores (see ConvertValue).
QMetaType storedType(TNxColumnKind kind)
{
    switch (kind) {
    case nckText:
    case nckComboBox:
        return QMetaType::fromType<QString>();
    case nckCheckBox:
        return QMetaType::fromType<bool>();
    case nckImage:
    case nckList:
    case nckProgress:
        return QMetaType::fromType<int>();
    default:
        return QMetaType::fromType<double>();
    }
}

} // namespace

// Converts a value for storing or reading. Only list columns need the item texts, so the column is
// looked up just for them. If the grid does not know the column, the list of items is empty and a
// text is read as a number.
QVariant TNxGridModel::cellOf(int column, QVariant value) const
{
    const TNxColumnKind kind = FKinds[column];
    // A value of the stored type converts to itself.
    if (value.metaType() == storedType(kind))
        return value;
    const TNxColumn* col = kind == nckList ? FGrid->Column(column) : nullptr;
    return ConvertValue(kind, value, col ? col->Items() : QStringList());
}

// The single way to read a cell, whether the row owns its cells or has a source. Source values are
// not cached, so each read calls the source. An invalid answer becomes the default value of the
// kind.
QVariant TNxGridModel::cellValue(const TNxRow& row, int column) const
{
    if (row.Source < 0)
        return row.Cells.value(column);
    QVariant value = FSources[size_t(row.Source)](column, row.SourceIndex);
    return value.isValid() ? cellOf(column, std::move(value)) : DefaultValue(FKinds[column]);
}

// Turns a source row into one with cells of its own by reading every column once. From then on the
// row no longer follows its source.
void TNxGridModel::ownCells(TNxRow& row)
{
    if (row.Source < 0)
        return;
    QVector<QVariant> cells;
    cells.reserve(FKinds.size());
    for (int column = 0; column < FKinds.size(); ++column)
        cells.append(cellValue(row, column));
    row.Cells = std::move(cells);
    // This has to come after the loop, because cellValue uses Source to decide where to read.
    // Reset earlier, it would read the row's own cells, which are not filled yet.
    row.Source = -1;
}

QVariant TNxGridModel::Value(int column, int row) const
{
    if (!IsValidRow(row) || column < 0 || column >= FKinds.size())
        return QVariant();
    return cellValue(Row(row), column);
}

void TNxGridModel::SetValue(int column, int row, const QVariant& value)
{
    if (!IsValidRow(row) || column < 0 || column >= FKinds.size())
        return;
    TNxRow& target = Row(row);
    // A source row has no cells to write to, so it takes over all its values before one of them
    // changes.
    ownCells(target);
    target.Cells[column] = cellOf(column, value);
    // While signals are held, the value is stored at once and only the notification waits for
    // HoldCellSignals(false).
    if (FHoldCellSignals) {
        FHeldCellChanges = true;
        return;
    }
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at);
}

// Holding does not nest: the first call with false ends it, however many calls with true came
// before. If any cell changed meanwhile, one dataChanged covers the whole table, since the changed
// cells are not recorded one by one.
void TNxGridModel::HoldCellSignals(bool hold)
{
    FHoldCellSignals = hold;
    if (hold || !FHeldCellChanges)
        return;
    FHeldCellChanges = false;
    if (!FRows.empty() && !FKinds.isEmpty())
        emit dataChanged(index(0, 0), index(int(FRows.size()) - 1, int(FKinds.size()) - 1));
}

void TNxGridModel::NotifyRowChanged(int row)
{
    // Without columns there is no last cell to name, so nothing is sent. NotifyColumnChanged has
    // the same guard for an empty grid.
    if (IsValidRow(row) && !FKinds.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(FKinds.size()) - 1));
}

void TNxGridModel::NotifyColumnChanged(int column)
{
    if (!FRows.empty() && column >= 0 && column < FKinds.size())
        emit dataChanged(index(0, column), index(int(FRows.size()) - 1, column));
}

void TNxGridModel::NotifyHeaderChanged(int column)
{
    if (column >= 0 && column < FKinds.size())
        emit headerDataChanged(Qt::Horizontal, column, column);
}

namespace {

// The stable order of the rows by their keys, as std::stable_sort gives it;
// empty when the rows stand in that order already.
template <class Key, class Less>
std::vector<int> stableOrder(const std::vector<Key>& keys, Less less)
{
    bool inOrder = true;
    for (size_t i = 1; i < keys.size() && inOrder; ++i)
        inOrder = !less(keys[i], keys[i - 1]);
    if (inOrder)
        return {};
    // Position i of the result names the old row that belongs there: the keys B, A, C give 1, 0,
    // 2.
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int left, int right) { return less(keys[size_t(left)], keys[size_t(right)]); });
    return order;
}

} // namespace

// Returns true only if rows have moved. An unknown column, fewer than two rows and rows already in
// order all give false without a signal.
bool TNxGridModel::SortRows(int column, bool descending, TNxSortType type)
{
    if (column < 0 || column >= FKinds.size() || FRows.size() < 2)
        return false;
    // Each cell is read once into a key of the comparison's type; the
    // comparisons then work on the keys.
    std::vector<int> order;
    if (type == stCaseInsensitive || type == stAlphabetic) {
        const QCollator& collator = type == stCaseInsensitive ? FCaseInsensitive : FCaseSensitive;
        if (collator.locale().language() == QLocale::C) {
            // The C locale compares the texts themselves (case-folded when
            // the case does not count): fold each text once.
            std::vector<QString> keys;
            keys.reserve(FRows.size());
            for (const TNxRow& row : FRows) {
                const QString text = cellValue(row, column).toString();
                keys.push_back(type == stCaseInsensitive ? text.toCaseFolded() : text);
            }
            order = stableOrder(keys, [&](const QString& left, const QString& right) {
                const int c = QString::compare(left, right, Qt::CaseSensitive);
                // Descending order swaps the comparison instead of reversing the result, so rows
                // with equal keys keep their relative order in both directions.
                return descending ? c > 0 : c < 0;
            });
        } else {
            // Sort keys of the locale's collation order compare as the
            // collator does, at a fraction of its cost per comparison.
            std::vector<QCollatorSortKey> keys;
            keys.reserve(FRows.size());
            for (const TNxRow& row : FRows)
                keys.push_back(collator.sortKey(cellValue(row, column).toString()));
            order = stableOrder(keys, [&](const QCollatorSortKey& left, const QCollatorSortKey& right) {
                const int c = left.compare(right);
                return descending ? c > 0 : c < 0;
            });
        }
    } else {
        // An empty date cell (0) comes before every date, also before the
        // dates before 1899-12-30, whose values lie below 0.
        const bool emptyDatesFirst = type == stDate && FKinds[column] == nckDate;
        std::vector<double> keys;
        keys.reserve(FRows.size());
        for (const TNxRow& row : FRows) {
            const QVariant cell = cellValue(row, column);
            double key = type == stBoolean ? (cell.toBool() ? 1.0 : 0.0) : cell.toDouble();
            if (emptyDatesFirst && key == 0)
                key = -std::numeric_limits<double>::infinity();
            keys.push_back(key);
        }
        order = stableOrder(keys, [&](double x, double y) {
            const int c = x < y ? -1 : (x > y ? 1 : 0);
            return descending ? c > 0 : c < 0;
        });
    }
    // Rows already in order stay where they are, and the views keep their
    // layout.
    if (order.empty())
        return false;
    // This signal must go out before any row moves, so that views can save their positions while
    // the old indexes still hold.
    emit layoutAboutToBeChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
    std::vector<TNxRow> sorted;
    sorted.reserve(FRows.size());
    std::vector<int> newPosition(FRows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // The reverse of order, from old row to new. With order 1, 0, 2, old row 1 lands at 0 and
        // old row 0 at 1. The persistent indexes below need this direction.
        newPosition[size_t(order[i])] = int(i);
        // Rows are moved, not copied, so FRows holds emptied rows until the next assignment;
        // nothing may read the model in between.
        sorted.push_back(std::move(FRows[size_t(order[i])]));
    }
    FRows = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& at : from)
        to.append(index(newPosition[size_t(at.row())], at.column()));
    // Selections and the current cell are kept as persistent indexes. Remapped before
    // layoutChanged, they stay with their rows; otherwise they would point at whatever row now
    // stands in the old place.
    changePersistentIndexList(from, to);
    emit layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
    return true;
}
