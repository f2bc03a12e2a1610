#pragma once
// TQVVTree: the program's multi-column list and tree (the calendar's list
// of what is due, the alarm list). Every row is a TQVVTreeItem owned by the
// tree, holding the texts of all columns and the row's look (image, text
// colour, bold, a line under the row); callers work with items only. The
// tree adds sorting by a header click, optional check boxes, type-ahead
// search on one column, hot tracking, hints per row, a list style and a
// tree-view style, the UI font with DPI-scaled heights and widths, and a
// lookup of column indexes by caption.
//
// A row refers to the caller's own object by its id (Data), never by a
// pointer. The form builds the tree (columns, properties), then calls
// Loaded() once, which applies style, font and sizes (column widths given
// to AddColumn are 96-DPI values) and raises aaa_OnInitColIndex.
#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTreeView>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

#include "QVIconImage.h"
#include "myvt.h"
#include "qvcolor.h"

class TQVVTree;
class TQVVTreeModel;
struct TQVVTreeNode;

enum TQVVTreeCellType { ctText, ctHtml, ctProgress, ctImage };
enum TQVVTreeSortDirection { sdAscending, sdDescending };

class TQVVTreeItem
{
public:
    TQVVTreeItem(const TQVVTreeItem&) = delete;
    TQVVTreeItem& operator=(const TQVVTreeItem&) = delete;

    TQVVTree* Tree() const { return FTree; }

    // Texts: ignored for an invalid column; every write is reported as a
    // change (a write to the sort column sorts again).
    QString GetCellText(int Column) const;
    void SetCellText(int Column, const QString& Text);
    QString CellText(int Column) const { return GetCellText(Column); }
    // What a column sorts by where its text does not sort in the order a
    // person expects (a time of day shown as "9:00 AM"); the text itself
    // when none is given. A new text drops the key of its column.
    QString CellSortKey(int Column) const;
    void SetCellSortKey(int Column, const QString& Key);
    TColor GetCellColor(int Column) const;
    TColor CellColor(int Column) const { return GetCellColor(Column); }
    TQVVTreeCellType GetCellType(int Column) const;
    // The text read as a number, for image and progress cells.
    int GetCellImage(int Column) const;
    int GetCellProgress(int Column) const;

    // Image of column 0 (-1 none).
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Index);
    // Colour of the whole row; clWindowText means none.
    TColor TextColor() const { return FTextColor; }
    void SetTextColor(TColor Color);
    bool Bold() const { return FBold; }
    void SetBold(bool Flag);
    // Two lines in LineColor along the bottom of the row.
    bool BottomLine() const { return FBottomLine; }
    void SetBottomLine(bool Flag);
    TColor LineColor = TColor(0xDE8A6B);

    // The check box of the row (with aaa_Checkbox).
    bool Checked() const;
    void SetChecked(bool Checked);

    // The parent row, nullptr at the root; the child rows.
    TQVVTreeItem* Parent() const;
    int ChildCount() const;
    TQVVTreeItem* Child(int Index) const;

    // The id of the caller's own object (0 none); the tree does not own it.
    quint64 Data = 0;

private:
    friend class TQVVTree;
    friend class TQVVTreeModel;
    TQVVTreeItem(TQVVTree* tree, TQVVTreeNode* node, int columnCount);

    TQVVTree* FTree;
    TQVVTreeNode* FNode;
    QStringList FTexts;
    QHash<int, QString> FSortKeys;
    QVector<TQVVTreeCellType> FCellTypes;
    QVector<TColor> FCellColors;
    int FImageIndex = -1;
    TColor FTextColor = clWindowText;
    bool FBold = false;
    bool FBottomLine = false;
};

using TAAA_OnTreeSelectRow = std::function<void(TQVVTree* Sender, TQVVTreeItem* e)>;
using TAAA_OnTreeDblClick = std::function<void(TQVVTree* Sender, TQVVTreeItem* e)>;
using TAAA_OnTreeGetHint = std::function<void(TQVVTree* Sender, TQVVTreeItem* e, int nColumn, QString& sprHint)>;
using TAAA_OnFormatCell =
    std::function<void(TQVVTree* Sender, TQVVTreeItem* e, bool bIsRowSelected, TColor& cTextColor, bool& bBold)>;
using TMySystemDefaultEvent = std::function<void(TQVVTree* Sender)>;

class TQVVTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TQVVTree(QWidget* parent = nullptr);
    ~TQVVTree() override;

    // ---- columns ---------------------------------------------------------
    // Width in 96-DPI pixels (Loaded scales it). Returns the index.
    int AddColumn(const QString& Caption, int Width = 100);
    int ColumnCount() const;
    bool IsValidColumn(int Column) const { return Column >= 0 && Column < ColumnCount(); }
    QString ColumnText(int Column) const;
    void SetColumnText(int Column, const QString& Caption);
    int ColumnWidth(int Column) const;
    void SetColumnWidth(int Column, int Width);
    bool ColumnVisible(int Column) const;
    void SetColumnVisible(int Column, bool Visible);
    // ColIndex := the first column whose caption equals Caption ignoring
    // case; unchanged when none does.
    void MyInitColumnIndex(int& ColIndex, const QString& Caption);

    // The form has built the tree: style, font, sizes, then
    // aaa_OnInitColIndex. Runs once.
    void Loaded();

    // ---- rows ------------------------------------------------------------
    TQVVTreeItem* AddItem();
    // A row under Parent (at the root when nullptr).
    TQVVTreeItem* AddChildItem(TQVVTreeItem* Parent);
    // Removes the row that holds Item with its children; nothing when no
    // row holds it.
    void DeleteItem(TQVVTreeItem* Item);
    void Clear();
    int ItemCount() const;
    // The whole tree in display order.
    TQVVTreeItem* FirstItem() const;
    TQVVTreeItem* NextItem(TQVVTreeItem* Item) const;
    // The first selected row in tree order, nullptr when none.
    TQVVTreeItem* GetSelectedItem() const;
    // Focuses and selects the row, scrolls it into view and reports it
    // through aaa_OnSelectRow when it is not the row reported last.
    void SelectItem(TQVVTreeItem* Item);
    void Expand(TQVVTreeItem* Item, bool Expanded = true);
    TQVVTreeItem* ItemAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const TQVVTreeItem* Item, int Column = 0) const;

    // Nested; while updating no row change sorts.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // ---- sorting ---------------------------------------------------------
    int SortColumn() const { return FSortColumn; }
    void SetSortColumn(int Column);
    TQVVTreeSortDirection SortDirection() const { return FSortDirection; }
    void SetSortDirection(TQVVTreeSortDirection Direction);
    // Sorts every level by the sort column (with aaa_AllowSort), letter
    // case ignored.
    void Sort();

    // ---- look ------------------------------------------------------------
    TQVImageList* Images() const { return FImages; }
    void SetImages(TQVImageList* Images);
    int DefaultNodeHeight() const;
    void SetDefaultNodeHeight(int Height);
    // The unfocused selection colour fix (see VtFixUnfocusedSelectionColor).
    void FixUnfocusedSelectionColor();
    bool GridLines() const { return FGridLines; }

    // ---- properties ------------------------------------------------------
    bool aaa_AllowSort() const { return FAllowSort; }
    void Setaaa_AllowSort(bool Value);
    bool aaa_Checkbox() const { return FCheckbox; }
    void Setaaa_Checkbox(bool Value);
    bool aaa_Hottrack() const { return FHottrack; }
    void Setaaa_Hottrack(bool Value) { FHottrack = Value; }
    bool aaa_MultiSelect() const { return FMultiSelect; }
    void Setaaa_MultiSelect(bool Value);
    bool aaa_ShowHint() const { return FShowHint; }
    void Setaaa_ShowHint(bool Value) { FShowHint = Value; }
    // Focused selection in a light colour with the normal text colour.
    bool aaa_HighlightAlpha() const { return FHighlightAlpha; }
    void Setaaa_HighlightAlpha(bool Value);
    bool aaa_ShowHeader() const { return FShowHeader; }
    void Setaaa_ShowHeader(bool Value);
    // Column of the type-ahead search; -1 off.
    int aaa_IncrementalSearch() const { return FIncrementalSearch; }
    void Setaaa_IncrementalSearch(int Value);
    // The first visible column always fills the client width.
    bool aaa_AutoSizeSingleColumn() const { return FAutoSizeSingleColumn; }
    void Setaaa_AutoSizeSingleColumn(bool Value);
    bool aaa_TreeViewStyle() const { return FTreeViewStyle; }
    void Setaaa_TreeViewStyle(bool Value);

    TAAA_OnTreeSelectRow aaa_OnSelectRow;
    TAAA_OnTreeDblClick aaa_OnDblClick;
    TAAA_OnTreeGetHint aaa_OnGetHint;
    TAAA_OnFormatCell aaa_OnFormatCell;
    TMySystemDefaultEvent aaa_OnInitColIndex;

    // Time in which typed keys join into one search text (milliseconds).
    int IncrementalSearchTimeout = 1000;

    // Reported by the items: re-sorts (not while updating) when Column is
    // the sort column or -1, then repaints the row (all rows for nullptr).
    void ItemChanged(TQVVTreeItem* Item, int Column);
    // Text colour and boldness of a cell as painted.
    void CellLook(TQVVTreeItem* Item, int Column, bool selectedFocused, TColor& color, bool& bold);

    void keyboardSearch(const QString& search) override;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    friend class TQVVTreeItem;
    void ApplyStyleOptions();
    void ApplyFontAndSizes();
    void CacheColumnCaptions();
    void DoChange(TQVVTreeNode* node);
    void DoResize();
    void headerClicked(int column);
    void updateSortIndicator();
    void forgetNode(TQVVTreeNode* node);

    TQVVTreeModel* FModel = nullptr;
    QPointer<TQVImageList> FImages;
    TQVVTreeNode* FLastChangeNode = nullptr;
    QStringList FColumnTexts;
    // The captions in lower case (MyInitColumnIndex).
    QStringList FColumnCaptions;
    int FUpdateCount = 0;
    int FSortColumn = -1;
    TQVVTreeSortDirection FSortDirection = sdAscending;
    bool FAllowSort = false;
    bool FCheckbox = false;
    bool FHottrack = true;
    bool FMultiSelect = false;
    bool FShowHint = false;
    bool FHighlightAlpha = false;
    bool FShowHeader = true;
    int FIncrementalSearch = -1;
    bool FAutoSizeSingleColumn = false;
    bool FTreeViewStyle = false;
    bool FGridLines = false;
    bool FLoaded = false;
    bool FFirstShow = true;
    QString FSearchText;
    qint64 FLastSearchKey = 0;
};
