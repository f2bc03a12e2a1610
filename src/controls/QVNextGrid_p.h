#pragma once
// The model and the delegate behind TQVNextGrid (private to the grid, its
// accessibility objects and its tests).
#include <QAbstractTableModel>
#include <QCollator>
#include <QStyledItemDelegate>
#include <QVector>

#include <vector>

#include "QVNextGrid.h"

struct TNxRow
{
    // Unique within the grid and never reused, so a new row never takes the
    // identity of a removed one.
    quint64 Serial = 0;
    quint64 ItemId = 0;
    bool Visible = true;
    // A row of a cell source (Source >= 0) stores no cells: they are read
    // from the source, as the row number SourceIndex of its block, until the
    // first write gives the row cells of its own.
    int Source = -1;
    int SourceIndex = 0;
    QVector<QVariant> Cells;
};

class TNxGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TNxGridModel(TQVNextGrid* grid);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The value a new cell of that kind starts with.
    static QVariant DefaultValue(TNxColumnKind kind);
    // A value converted to the kind's stored type.
    static QVariant ConvertValue(TNxColumnKind kind, const QVariant& value, const QStringList& items);

    void AppendColumn(TNxColumnKind kind);
    int AppendRows(int count);
    // Appends one row per item id whose cells come from source.
    int AppendSourceRows(const QVector<quint64>& itemIds, TNxCellSource source);
    void RemoveRow(int row);
    // Removes the rows first .. first + count - 1 in one removal.
    void RemoveRows(int first, int count);
    void Clear();

    bool IsValidRow(int row) const { return row >= 0 && row < int(FRows.size()); }
    const TNxRow& Row(int row) const { return FRows[size_t(row)]; }
    TNxRow& Row(int row) { return FRows[size_t(row)]; }
    QVariant Value(int column, int row) const;
    void SetValue(int column, int row, const QVariant& value);
    quint64 Generation() const { return FGeneration; }

    void NotifyRowChanged(int row);
    // While the grid is in an update, cell changes are told once, at its
    // end, as a change of the whole table (a fill of many rows would
    // otherwise send one signal per cell).
    void HoldCellSignals(bool hold);
    void NotifyColumnChanged(int column);
    void NotifyHeaderChanged(int column);
    // Stable sort of the rows by one column; selection and current cell
    // follow their rows. False when the rows stood in that order already
    // (nothing moved, the views were told nothing).
    bool SortRows(int column, bool descending, TNxSortType type);

private:
    // A value as a cell of the column keeps it: converted to the column's
    // kind.
    QVariant cellOf(int column, QVariant value) const;
    // The value of a cell, stored or read from the row's source (an invalid
    // value from the source gives the column's default).
    QVariant cellValue(const TNxRow& row, int column) const;
    // Gives a row of a cell source cells of its own.
    void ownCells(TNxRow& row);
    void reserveRows(size_t count);

    bool FHoldCellSignals = false;
    bool FHeldCellChanges = false;

    TQVNextGrid* FGrid;
    std::vector<TNxRow> FRows;
    std::vector<TNxCellSource> FSources;
    QVector<TNxColumnKind> FKinds;
    quint64 FNextSerial = 1;
    quint64 FGeneration = 1;
    QCollator FCaseInsensitive;
    QCollator FCaseSensitive;
};

class TNxGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TNxGridDelegate(TQVNextGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    TQVNextGrid* FGrid;
};

// The grid's date format: the locale's short format with a four-digit year.
QString NxDateFormat();
// Text of a date or time value as the grid shows it (empty for 0 dates).
QString NxDateText(TDateTime value);
QString NxTimeText(TDateTime value);
// A date in the grid's date format (also ISO); 0 when empty or unreadable.
TDateTime NxParseDate(const QString& text);
TDateTime NxParseTime(const QString& text);
