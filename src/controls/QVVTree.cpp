/*
 * Implements a multi-column tree or list view on QTreeView whose rows are handled as item objects
 * instead of model indexes. The model owns a hierarchy of nodes, and each row's node owns the item
 * holding its texts, colours and flags. Item setters report to TQVVTree::ItemChanged, which
 * re-sorts if the sort column is affected and then has the model signal the view. Painting runs
 * the other way: the delegate asks CellLook for colour and boldness, and drawRow adds the lines.
 * Row selection from mouse, keyboard or code ends in DoChange, which drops repeated reports of one
 * row.
 */
#include "QVVTree.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

#include "mytool_forms.h"
#include "myvtutils.h"

// ---------------------------------------------------------------------------
// Nodes and the model
// ---------------------------------------------------------------------------

struct TQVVTreeNode
{
    // Not owning; null for the root alone. Ownership runs downwards through Children.
    TQVVTreeNode* Parent = nullptr;
    // The node's place among its parent's children.
    int Row = 0;
    // Nodes are held by pointer so their addresses survive growth and sorting of the vector; model
    // indexes and items keep raw node pointers.
    std::vector<std::unique_ptr<TQVVTreeNode>> Children;
    // Null in the root and, for a new row, until AddChildItem has created the item.
    std::unique_ptr<TQVVTreeItem> Item;
    bool CheckBox = false;
    Qt::CheckState CheckState = Qt::Unchecked;
};

namespace {

// Row must equal the position in Children, since indexes are built from it. Only the children from
// "from" on are touched: after row 2 of 5 is erased, the old rows 3 and 4 become 2 and 3.
void renumberChildren(TQVVTreeNode* node, size_t from = 0)
{
    for (size_t i = from; i < node->Children.size(); ++i)
        node->Children[i]->Row = int(i);
}

// Visits a parent before its children, leaving out the starting node. The visitor is copied at
// each level, so results must be kept through a reference, as ItemCount does, and it must not add
// or remove nodes during the walk.
template <typename Visit> void forEachNode(TQVVTreeNode* node, Visit visit)
{
    for (const auto& child : node->Children) {
        visit(child.get());
        forEachNode(child.get(), visit);
    }
}

// The cell text on one line: CR shows as ";", LF is dropped.
QString oneLineText(const QString& cell)
{
    QString text = ShownCellText(cell);
    // A Windows line break thus becomes one separator: "a", CR, LF, "b" gives "a;b". A lone LF
    // leaves no mark, so "a", LF, "b" gives "ab".
    text.replace(QLatin1Char('\r'), QLatin1Char(';'));
    text.remove(QLatin1Char('\n'));
    return text;
}

} // namespace

// Presents the node hierarchy to Qt. The internal pointer of an index is its node, and the invalid
// index stands for the hidden root, so top-level rows need no special case.
class TQVVTreeModel : public QAbstractItemModel
{
public:
    explicit TQVVTreeModel(TQVVTree* tree) : QAbstractItemModel(tree), FTree(tree) {}

    TQVVTreeNode* Root() { return &FRoot; }
    const TQVVTreeNode* Root() const { return &FRoot; }

    TQVVTreeNode* NodeOf(const QModelIndex& index) const
    {
        return index.isValid() ? static_cast<TQVVTreeNode*>(index.internalPointer())
                               : const_cast<TQVVTreeNode*>(&FRoot);
    }

    QModelIndex IndexOfNode(const TQVVTreeNode* node, int column) const
    {
        // The root must map to the invalid index, which is how Qt names the parent of top-level
        // rows.
        if (!node || node == &FRoot)
            return QModelIndex();
        return createIndex(node->Row, column, const_cast<TQVVTreeNode*>(node));
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        const TQVVTreeNode* node = NodeOf(parent);
        if (row < 0 || row >= int(node->Children.size()) || column < 0 || column >= FColumns)
            return QModelIndex();
        return createIndex(row, column, node->Children[size_t(row)].get());
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid())
            return QModelIndex();
        // Qt expects a parent index in column 0; together with rowCount this hangs children on the
        // first column only.
        return IndexOfNode(NodeOf(child)->Parent, 0);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        if (parent.isValid() && parent.column() != 0)
            return 0;
        return int(NodeOf(parent)->Children.size());
    }

    int columnCount(const QModelIndex&) const override { return FColumns; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        const TQVVTreeNode* node = NodeOf(index);
        const TQVVTreeItem* item = node->Item.get();
        const int column = index.column();
        switch (role) {
        case Qt::DisplayRole:
            // The text of a cell of another type is a value, such as the number read by
            // GetCellImage, and is not shown as text.
            if (item->GetCellType(column) != ctText)
                return QString();
            return oneLineText(item->GetCellText(column));
        case Qt::DecorationRole:
            if (column == 0 && FTree->Images() && item->ImageIndex() >= 0)
                return FTree->Images()->Icon(item->ImageIndex());
            return QVariant();
        case Qt::CheckStateRole:
            if (column == 0 && node->CheckBox)
                return int(node->CheckState);
            return QVariant();
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::CheckStateRole)
            return false;
        TQVVTreeNode* node = NodeOf(index);
        // Rows without a check box refuse the change, so CheckState can only become Checked while
        // CheckBox is set.
        if (!node->CheckBox)
            return false;
        // The box has two states here: a partially checked value is stored as unchecked.
        node->CheckState = value.toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0 && NodeOf(index)->CheckBox)
            result |= Qt::ItemIsUserCheckable;
        return result;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return FTree->ColumnText(section);
        return QVariant();
    }

    void AppendColumn()
    {
        // An insertion is announced for one parent only, while columnCount gives the same number
        // for all levels. With rows present the model is therefore reset, which also drops the
        // selection and the expanded state; adding columns before rows avoids that.
        if (FRoot.Children.empty()) {
            beginInsertColumns(QModelIndex(), FColumns, FColumns);
            ++FColumns;
            endInsertColumns();
        } else {
            beginResetModel();
            ++FColumns;
            endResetModel();
        }
    }

    TQVVTreeNode* AddNode(TQVVTreeNode* parent)
    {
        const int row = int(parent->Children.size());
        // The row number must be the one the node will really get, and the vector may change only
        // between the begin and end calls, or the view's own records no longer match the model.
        beginInsertRows(IndexOfNode(parent, 0), row, row);
        auto node = std::make_unique<TQVVTreeNode>();
        node->Parent = parent;
        node->Row = row;
        TQVVTreeNode* raw = node.get();
        parent->Children.push_back(std::move(node));
        endInsertRows();
        return raw;
    }

    void RemoveNode(TQVVTreeNode* node)
    {
        TQVVTreeNode* parent = node->Parent;
        // Row and parent are read first because the erase destroys the node, its item and its
        // whole subtree.
        const int row = node->Row;
        beginRemoveRows(IndexOfNode(parent, 0), row, row);
        parent->Children.erase(parent->Children.begin() + row);
        // Has to happen before endRemoveRows, because the view may ask for indexes of the
        // following rows as soon as it is told.
        renumberChildren(parent, size_t(row));
        endRemoveRows();
    }

    void Clear()
    {
        beginResetModel();
        FRoot.Children.clear();
        endResetModel();
    }

    void NotifyNodeChanged(const TQVVTreeNode* node)
    {
        // Without columns the last index would be asked for column -1.
        if (node && node != &FRoot && FColumns > 0)
            emit dataChanged(IndexOfNode(node, 0), IndexOfNode(node, FColumns - 1));
    }

    void NotifyAllChanged()
    {
        // One signal per node, since a dataChanged range may only span rows with the same parent.
        forEachNode(&FRoot, [this](TQVVTreeNode* node) { NotifyNodeChanged(node); });
    }

    void NotifyHeaderChanged(int column)
    {
        if (column >= 0 && column < FColumns)
            emit headerDataChanged(Qt::Horizontal, column, column);
    }

    // Every level, stable, by the texts of one column with letter case
    // ignored.
    void SortAll(int column, bool descending)
    {
        // Persistent indexes, which the view uses for the current row, selection and expanded
        // rows, hold row numbers. The sort remembers node and column of each one, reorders, and
        // then builds its new index from the new Row. Without this they would point at whatever
        // row moved into the old place.
        emit layoutAboutToBeChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QList<TQVVTreeNode*> nodes;
        QList<int> columns;
        for (const QModelIndex& index : before) {
            nodes << NodeOf(index);
            columns << index.column();
        }
        sortLevel(&FRoot, column, descending);
        QModelIndexList after;
        for (int i = 0; i < nodes.size(); ++i)
            after << IndexOfNode(nodes.at(i), columns.at(i));
        changePersistentIndexList(before, after);
        emit layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
    }

private:
    void sortLevel(TQVVTreeNode* node, int column, bool descending)
    {
        // Equal keys compare false in both directions, so they keep their previous order, also
        // when descending. Reversing an ascending result instead would turn them round.
        std::stable_sort(node->Children.begin(), node->Children.end(),
                         [&](const std::unique_ptr<TQVVTreeNode>& a, const std::unique_ptr<TQVVTreeNode>& b) {
                             const int c =
                                 QString::compare(a->Item->CellSortKey(column), b->Item->CellSortKey(column),
                                                  Qt::CaseInsensitive);
                             return descending ? c > 0 : c < 0;
                         });
        // Must run before SortAll rebuilds the indexes, which take their row from here.
        renumberChildren(node);
        for (const auto& child : node->Children)
            sortLevel(child.get(), column, descending);
    }

    TQVVTree* FTree;
    TQVVTreeNode FRoot;
    int FColumns = 0;
};

// Text colour and boldness of the cells as the tree computes them.
class TQVVTreeDelegate : public TVtItemDelegate
{
public:
    explicit TQVVTreeDelegate(TQVVTree* tree) : TVtItemDelegate(tree), FOwner(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        TVtItemDelegate::initStyleOption(option, index);
        TQVVTreeItem* item = FOwner->ItemAt(index);
        // Colour and boldness apply to text cells only; other cell types keep the option as the
        // base class filled it.
        if (!item || item->GetCellType(index.column()) != ctText)
            return;
        const bool selectedFocused = (option->state & QStyle::State_Selected) && FOwner->hasFocus();
        TColor color = clWindowText;
        bool bold = false;
        FOwner->CellLook(item, index.column(), selectedFocused, color, bold);
        if (bold)
            option->font.setBold(true);
        // HighlightedText is set too, so a selected row keeps its colour while the tree has no
        // focus. In a focused selection the palette's own text colour stays, to remain readable on
        // the highlight.
        if (!selectedFocused && color != clWindowText) {
            const QColor text = qvcolor::ToQColor(color);
            option->palette.setColor(QPalette::Text, text);
            option->palette.setColor(QPalette::HighlightedText, text);
        }
    }

private:
    TQVVTree* FOwner;
};

// ---------------------------------------------------------------------------
// TQVVTreeItem
// ---------------------------------------------------------------------------

TQVVTreeItem::TQVVTreeItem(TQVVTree* tree, TQVVTreeNode* node, int columnCount)
    : FTree(tree), FNode(node), FCellTypes(columnCount, ctText), FCellColors(columnCount, clWindowText)
{
    for (int i = 0; i < columnCount; ++i)
        FTexts << QString();
}

QString TQVVTreeItem::GetCellText(int Column) const
{
    // The second test covers columns added after the item was created: its lists are shorter until
    // SetCellText extends them, and such cells read as empty.
    if (!FTree->IsValidColumn(Column) || Column >= FTexts.size())
        return QString();
    return FTexts.at(Column);
}

void TQVVTreeItem::SetCellText(int Column, const QString& Text)
{
    if (!FTree->IsValidColumn(Column))
        return;
    // The three lists grow together so that one index fits all. An item created with 2 columns
    // gets entries 2 and 3 when column 3 is set.
    while (FTexts.size() <= Column) {
        FTexts << QString();
        FCellTypes << ctText;
        FCellColors << clWindowText;
    }
    FCellTypes[Column] = ctText;
    FTexts[Column] = Text;
    // New text drops the sort key of the cell, so SetCellSortKey has to be called after
    // SetCellText.
    FSortKeys.remove(Column);
    FTree->ItemChanged(this, Column);
}

QString TQVVTreeItem::CellSortKey(int Column) const
{
    const auto key = FSortKeys.constFind(Column);
    // Cells without a key of their own sort by their text.
    return key != FSortKeys.constEnd() ? *key : GetCellText(Column);
}

// Keys are compared as text, so "10" sorts before "9". Giving the second cell the key "09" puts it
// first while it still shows "9".
void TQVVTreeItem::SetCellSortKey(int Column, const QString& Key)
{
    if (!FTree->IsValidColumn(Column))
        return;
    FSortKeys.insert(Column, Key);
    FTree->ItemChanged(this, Column);
}

TColor TQVVTreeItem::GetCellColor(int Column) const
{
    if (!FTree->IsValidColumn(Column) || Column >= FCellColors.size())
        return clWindowText;
    return FCellColors.at(Column);
}

TQVVTreeCellType TQVVTreeItem::GetCellType(int Column) const
{
    return Column >= 0 && Column < FCellTypes.size() ? FCellTypes.at(Column) : ctText;
}

// Reads the cell text as a number: "12" gives 12, while empty or non-numeric text gives -1.
int TQVVTreeItem::GetCellImage(int Column) const
{
    bool ok = false;
    const int value = GetCellText(Column).toInt(&ok);
    return ok ? value : -1;
}

int TQVVTreeItem::GetCellProgress(int Column) const
{
    bool ok = false;
    const int value = GetCellText(Column).toInt(&ok);
    // Text that is no number counts as no progress; the value is not limited to any range here.
    return ok ? value : 0;
}

void TQVVTreeItem::SetImageIndex(int Index)
{
    if (FImageIndex == Index)
        return;
    FImageIndex = Index;
    // The icon belongs to column 0, so this re-sorts only when that is the sort column.
    FTree->ItemChanged(this, 0);
}

void TQVVTreeItem::SetTextColor(TColor Color)
{
    if (FTextColor == Color)
        return;
    FTextColor = Color;
    // Column -1 means the whole row changed; ItemChanged then re-sorts whatever the sort column
    // is.
    FTree->ItemChanged(this, -1);
}

void TQVVTreeItem::SetBold(bool Flag)
{
    if (FBold == Flag)
        return;
    FBold = Flag;
    FTree->ItemChanged(this, -1);
}

void TQVVTreeItem::SetBottomLine(bool Flag)
{
    if (FBottomLine == Flag)
        return;
    FBottomLine = Flag;
    FTree->ItemChanged(this, -1);
}

bool TQVVTreeItem::Checked() const
{
    return FNode->CheckBox && FNode->CheckState == Qt::Checked;
}

void TQVVTreeItem::SetChecked(bool Checked)
{
    if (!FNode->CheckBox)
        return;
    // Goes through the model so that dataChanged is sent and the box repainted; writing
    // FNode->CheckState directly would leave the old picture.
    FTree->model()->setData(FTree->IndexOf(this), int(Checked ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
}

TQVVTreeItem* TQVVTreeItem::Parent() const
{
    // The root carries no item, so a top-level row has a null parent.
    return FNode->Parent && FNode->Parent->Item ? FNode->Parent->Item.get() : nullptr;
}

int TQVVTreeItem::ChildCount() const
{
    return int(FNode->Children.size());
}

TQVVTreeItem* TQVVTreeItem::Child(int Index) const
{
    if (Index < 0 || Index >= ChildCount())
        return nullptr;
    return FNode->Children[size_t(Index)]->Item.get();
}

// ---------------------------------------------------------------------------
// TQVVTree
// ---------------------------------------------------------------------------

TQVVTree::TQVVTree(QWidget* parent) : QTreeView(parent)
{
    // The model and the delegate get the tree as QObject parent and are deleted with it. The model
    // has to be set before the header and selection calls below, which work on it.
    FModel = new TQVVTreeModel(this);
    setModel(FModel);
    setItemDelegate(new TQVVTreeDelegate(this));
    // Qt then measures one row and uses its height for all of them, which keeps large trees quick
    // but rules out rows of different height.
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView* columns = header();
    columns->setStretchLastSection(false);
    columns->setSectionsMovable(true);
    columns->setMinimumSectionSize(4);
    connect(columns, &QHeaderView::sectionClicked, this, &TQVVTree::headerClicked);
    SetDefaultNodeHeight(18);
    ApplyStyleOptions();
}

TQVVTree::~TQVVTree() = default;

int TQVVTree::AddColumn(const QString& Caption, int Width)
{
    const int index = int(FColumnTexts.size());
    // The caption is stored before the model announces the column, because headerData asks for it
    // while the view takes the column in.
    FColumnTexts << Caption;
    FModel->AppendColumn();
    header()->setSectionResizeMode(index, QHeaderView::Interactive);
    header()->resizeSection(index, Width);
    // An empty cache makes the next MyInitColumnIndex call build it again with the new caption.
    FColumnCaptions.clear();
    return index;
}

int TQVVTree::ColumnCount() const
{
    return int(FColumnTexts.size());
}

QString TQVVTree::ColumnText(int Column) const
{
    return FColumnTexts.value(Column);
}

void TQVVTree::SetColumnText(int Column, const QString& Caption)
{
    if (!IsValidColumn(Column))
        return;
    FColumnTexts[Column] = Caption;
    FColumnCaptions.clear();
    FModel->NotifyHeaderChanged(Column);
}

int TQVVTree::ColumnWidth(int Column) const
{
    return IsValidColumn(Column) ? header()->sectionSize(Column) : 0;
}

void TQVVTree::SetColumnWidth(int Column, int Width)
{
    if (IsValidColumn(Column))
        header()->resizeSection(Column, qMax(0, Width));
}

bool TQVVTree::ColumnVisible(int Column) const
{
    return IsValidColumn(Column) && !header()->isSectionHidden(Column);
}

void TQVVTree::SetColumnVisible(int Column, bool Visible)
{
    if (IsValidColumn(Column))
        header()->setSectionHidden(Column, !Visible);
    // Hiding or showing a column can change which one is the first visible, and with it the one
    // that fills the width.
    DoResize();
}

void TQVVTree::CacheColumnCaptions()
{
    FColumnCaptions.clear();
    for (const QString& caption : FColumnTexts)
        FColumnCaptions << caption.toLower();
}

// Leaves ColIndex as it is when no caption matches, so the caller's starting value serves as the
// "not found" result. Letter case is ignored, and of equal captions the first wins.
void TQVVTree::MyInitColumnIndex(int& ColIndex, const QString& Caption)
{
    if (FColumnCaptions.isEmpty())
        CacheColumnCaptions();
    for (int i = 0; i < FColumnCaptions.size(); ++i) {
        if (QString::compare(FColumnCaptions.at(i), Caption, Qt::CaseInsensitive) == 0) {
            ColIndex = i;
            return;
        }
    }
}

void TQVVTree::Loaded()
{
    // Runs once, because ApplyFontAndSizes passes the current column widths through ScaleToDpi,
    // and a second run would scale widths that are already scaled.
    if (FLoaded)
        return;
    FLoaded = true;
    CacheColumnCaptions();
    ApplyStyleOptions();
    ApplyFontAndSizes();
    // Comes last so that the handler finds the caption cache, style and sizes in place when it
    // looks up its columns.
    if (aaa_OnInitColIndex)
        aaa_OnInitColIndex(this);
}

// Passes the stored settings through their setters again so that header and selection mode agree
// with the fields. The list style shows grid lines and no expand marks on top-level rows; the tree
// style does the reverse.
void TQVVTree::ApplyStyleOptions()
{
    const bool wasMultiSelect = FMultiSelect;
    if (!FTreeViewStyle) {
        setRootIsDecorated(false);
        setAllColumnsShowFocus(true);
        FGridLines = true;
    } else {
        setRootIsDecorated(true);
        setAllColumnsShowFocus(false);
        FGridLines = false;
    }
    header()->setSectionsMovable(true);
    viewport()->setAttribute(Qt::WA_Hover, FHottrack);
    setMouseTracking(FHottrack);
    Setaaa_ShowHeader(FShowHeader);
    Setaaa_AllowSort(FAllowSort);
    Setaaa_MultiSelect(FMultiSelect || wasMultiSelect);
    viewport()->update();
}

void TQVVTree::ApplyFontAndSizes()
{
    FixUnfocusedSelectionColor();
    QFont uiFont = font();
    uiFont.setFamily(GetUIFontName());
    uiFont.setPointSize(GetUIFontSize());
    setFont(uiFont);
    const QFontMetrics metrics(uiFont);
    // The height only grows from its present value. Without scaling, a height of 18, a 9 point
    // font (17), a font height of 14 (16 with margin) and 16 pixel images (20 with margin) give
    // 20.
    int height = DefaultNodeHeight();
    height = qMax(height, ScaleToDpi(GetUIFontSize() == 8 ? 16 : 17));
    height = qMax(height, metrics.height() + ScaleToDpi(2));
    if (FImages)
        height = qMax(height, FImages->Height() + ScaleToDpi(4));
    SetDefaultNodeHeight(height);
    header()->setFont(uiFont);
    header()->setFixedHeight(qMax(metrics.height() + ScaleToDpi(2), ScaleToDpi(18)));
    for (int column = 0; column < ColumnCount(); ++column)
        header()->resizeSection(column, ScaleToDpi(header()->sectionSize(column)));
}

void TQVVTree::FixUnfocusedSelectionColor()
{
    VtFixUnfocusedSelectionColor(this);
}

int TQVVTree::DefaultNodeHeight() const
{
    return VtNodeHeight(this);
}

void TQVVTree::SetDefaultNodeHeight(int Height)
{
    VtSetNodeHeight(this, Height);
}

void TQVVTree::SetImages(TQVImageList* Images)
{
    FImages = Images;
    // The pointer is stored first, since the view asks data() for the icons as it repaints.
    FModel->NotifyAllChanged();
}

// ---- rows ------------------------------------------------------------------

TQVVTreeItem* TQVVTree::AddItem()
{
    return AddChildItem(nullptr);
}

// A null parent adds a top-level row. New rows go to the end of their level and are not sorted in
// until a change of the sort column reaches ItemChanged, or Sort is called.
TQVVTreeItem* TQVVTree::AddChildItem(TQVVTreeItem* Parent)
{
    // The node enters the model before its item exists, and data() reads the item without a check,
    // so the viewport must not paint until the item is set.
    BeginUpdate();
    TQVVTreeNode* parentNode = Parent ? Parent->FNode : FModel->Root();
    TQVVTreeNode* node = FModel->AddNode(parentNode);
    // Rows take over the check box setting at creation; Setaaa_Checkbox updates those already
    // present.
    node->CheckBox = FCheckbox;
    node->Item.reset(new TQVVTreeItem(this, node, ColumnCount()));
    EndUpdate();
    return node->Item.get();
}

void TQVVTree::forgetNode(TQVVTreeNode* node)
{
    if (!FLastChangeNode)
        return;
    // Climbs from the last reported row to the root, because deleting a row also destroys its
    // descendants. With C reported under B under A, deleting A walks C, B, A and matches. A
    // pointer left behind would dangle, and a new node at the same address would pass for already
    // reported.
    for (const TQVVTreeNode* at = FLastChangeNode; at; at = at->Parent) {
        if (at == node) {
            FLastChangeNode = nullptr;
            return;
        }
    }
}

void TQVVTree::DeleteItem(TQVVTreeItem* Item)
{
    if (!Item)
        return;
    // The argument is only compared until it turns up in the tree, so a pointer that is not in it
    // is ignored without being read.
    for (TQVVTreeItem* at = FirstItem(); at; at = NextItem(at)) {
        if (at == Item) {
            // Must precede the removal, since it follows Parent links of nodes that are about to
            // be destroyed.
            forgetNode(at->FNode);
            FModel->RemoveNode(at->FNode);
            viewport()->update();
            return;
        }
    }
}

void TQVVTree::Clear()
{
    // The reported node is destroyed with the others, so the next selected row counts as new.
    FLastChangeNode = nullptr;
    FModel->Clear();
}

int TQVVTree::ItemCount() const
{
    int count = 0;
    forEachNode(FModel->Root(), [&](TQVVTreeNode*) { ++count; });
    return count;
}

TQVVTreeItem* TQVVTree::FirstItem() const
{
    const TQVVTreeNode* root = FModel->Root();
    return root->Children.empty() ? nullptr : root->Children.front()->Item.get();
}

// Walks depth first, regardless of which rows are expanded: first child, else next sibling, else
// the next sibling of the nearest ancestor that has one. With A holding A1 and A2, followed by B,
// the order is A, A1, A2, B. After A2 there is no row 2 under A, so the loop climbs to A and finds
// B.
TQVVTreeItem* TQVVTree::NextItem(TQVVTreeItem* Item) const
{
    if (!Item)
        return nullptr;
    const TQVVTreeNode* node = Item->FNode;
    if (!node->Children.empty())
        return node->Children.front()->Item.get();
    while (node->Parent) {
        const TQVVTreeNode* parent = node->Parent;
        if (size_t(node->Row + 1) < parent->Children.size())
            return parent->Children[size_t(node->Row + 1)]->Item.get();
        node = parent;
    }
    return nullptr;
}

// Gives the first selected row in tree order, which need not be the current one when several are
// selected. The walk covers the rows one by one until it finds it.
TQVVTreeItem* TQVVTree::GetSelectedItem() const
{
    for (TQVVTreeItem* item = FirstItem(); item; item = NextItem(item))
        if (selectionModel()->isSelected(IndexOf(item)))
            return item;
    return nullptr;
}

void TQVVTree::SelectItem(TQVVTreeItem* Item)
{
    const QModelIndex index = IndexOf(Item);
    if (!index.isValid())
        return;
    // With multiple selection the row is added to those already selected; otherwise it replaces
    // them.
    QItemSelectionModel::SelectionFlags flags = FMultiSelect ? QItemSelectionModel::Select
                                                             : QItemSelectionModel::ClearAndSelect;
    selectionModel()->setCurrentIndex(index, flags | QItemSelectionModel::Rows);
    scrollTo(index);
    // Has no effect if the selection signals have already reported this row.
    DoChange(Item->FNode);
}

void TQVVTree::Expand(TQVVTreeItem* Item, bool Expanded)
{
    const QModelIndex index = IndexOf(Item);
    if (index.isValid())
        setExpanded(index, Expanded);
}

TQVVTreeItem* TQVVTree::ItemAt(const QModelIndex& index) const
{
    // Indexes of another model are refused because their internal pointer is not one of these
    // nodes.
    if (!index.isValid() || index.model() != FModel)
        return nullptr;
    return FModel->NodeOf(index)->Item.get();
}

QModelIndex TQVVTree::IndexOf(const TQVVTreeItem* Item, int Column) const
{
    return Item ? FModel->IndexOfNode(Item->FNode, Column) : QModelIndex();
}

void TQVVTree::BeginUpdate()
{
    // Calls may nest; only the outermost pair switches painting off and on. AddChildItem can
    // therefore run inside a caller's batch without a repaint per row.
    if (FUpdateCount++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void TQVVTree::EndUpdate()
{
    // An EndUpdate without its BeginUpdate is ignored, so the counter cannot go below zero.
    if (FUpdateCount == 0)
        return;
    if (--FUpdateCount == 0) {
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

void TQVVTree::ItemChanged(TQVVTreeItem* Item, int Column)
{
    // Within BeginUpdate and EndUpdate no change sorts, which spares a full sort per cell while
    // filling. EndUpdate only repaints, so a batch that touches the sort column needs a Sort call
    // afterwards.
    if (FUpdateCount == 0 && FAllowSort && FSortColumn != -1 && (Column == FSortColumn || Column == -1)) {
        Sort();
        if (Item)
            scrollTo(IndexOf(Item));
    }
    // The view is told in any case, so it never shows a stale text.
    if (Item)
        FModel->NotifyNodeChanged(Item->FNode);
    else
        FModel->NotifyAllChanged();
}

// clWindowText means "no colour set". The handler's colour beats the cell's, which beats the
// row's: a red cell in a blue row is red unless the handler names a colour. In a focused selection
// all three are passed over, while boldness still counts from either the item or the handler.
void TQVVTree::CellLook(TQVVTreeItem* Item, int Column, bool selectedFocused, TColor& color, bool& bold)
{
    TColor eventColor = clWindowText;
    bool eventBold = false;
    if (aaa_OnFormatCell)
        aaa_OnFormatCell(this, Item, selectedFocused, eventColor, eventBold);
    color = clWindowText;
    if (!selectedFocused) {
        if (Item->GetCellColor(Column) != clWindowText)
            color = Item->GetCellColor(Column);
        else if (Item->TextColor() != clWindowText)
            color = Item->TextColor();
        if (eventColor != clWindowText)
            color = eventColor;
    }
    bold = Item->Bold() || eventBold;
}

// ---- sorting ---------------------------------------------------------------

void TQVVTree::SetSortColumn(int Column)
{
    // An unknown column switches sorting off. This only sets column and arrow; the rows move at
    // the next Sort.
    FSortColumn = IsValidColumn(Column) ? Column : -1;
    updateSortIndicator();
}

void TQVVTree::SetSortDirection(TQVVTreeSortDirection Direction)
{
    FSortDirection = Direction;
    updateSortIndicator();
}

void TQVVTree::Sort()
{
    if (!FAllowSort || !IsValidColumn(FSortColumn))
        return;
    FModel->SortAll(FSortColumn, FSortDirection == sdDescending);
}

void TQVVTree::headerClicked(int column)
{
    if (FAllowSort) {
        // The first click on a column sorts ascending, the second descending, the third ascending
        // again. A click on another column starts with ascending.
        FSortDirection = (column == FSortColumn && FSortDirection == sdAscending) ? sdDescending : sdAscending;
        FSortColumn = column;
        Sort();
        // Sorting may have carried the selected row out of sight.
        if (TQVVTreeItem* selected = GetSelectedItem())
            scrollTo(IndexOf(selected));
    }
    updateSortIndicator();
}

void TQVVTree::updateSortIndicator()
{
    const bool shown = FAllowSort && FSortColumn >= 0;
    header()->setSortIndicatorShown(shown);
    if (shown)
        header()->setSortIndicator(FSortColumn,
                                   FSortDirection == sdAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// ---- properties ------------------------------------------------------------

void TQVVTree::Setaaa_AllowSort(bool Value)
{
    FAllowSort = Value;
    header()->setSectionsClickable(Value);
    // Turning sorting off forgets column and direction but leaves the rows in their present order.
    if (!Value) {
        FSortColumn = -1;
        FSortDirection = sdAscending;
    }
    updateSortIndicator();
}

void TQVVTree::Setaaa_Checkbox(bool Value)
{
    if (FCheckbox == Value)
        return;
    FCheckbox = Value;
    forEachNode(FModel->Root(), [Value](TQVVTreeNode* node) {
        node->CheckBox = Value;
        // Ticks are cleared with the boxes, so boxes switched on again later start unchecked.
        if (!Value)
            node->CheckState = Qt::Unchecked;
    });
    FModel->NotifyAllChanged();
}

void TQVVTree::Setaaa_MultiSelect(bool Value)
{
    FMultiSelect = Value;
    setSelectionMode(Value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TQVVTree::Setaaa_HighlightAlpha(bool Value)
{
    FHighlightAlpha = Value;
    // Only the Active colour group is changed; the look of a selection without focus stays as it
    // was. On the pale highlight the normal text colour is used, and switching off takes both
    // colours back from the application palette.
    QPalette pal = palette();
    if (Value) {
        pal.setColor(QPalette::Active, QPalette::Highlight, QColor(0xD7, 0xE4, 0xF2));
        pal.setColor(QPalette::Active, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
    } else {
        const QPalette standard = QApplication::palette(this);
        pal.setColor(QPalette::Active, QPalette::Highlight, standard.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Active, QPalette::HighlightedText,
                     standard.color(QPalette::Active, QPalette::HighlightedText));
    }
    setPalette(pal);
}

void TQVVTree::Setaaa_ShowHeader(bool Value)
{
    FShowHeader = Value;
    header()->setVisible(Value);
}

void TQVVTree::Setaaa_IncrementalSearch(int Value)
{
    // The value is the column to search; any negative number means off and is stored as -1. Search
    // text typed so far belonged to the old column and is dropped.
    FIncrementalSearch = Value < 0 ? -1 : Value;
    FSearchText.clear();
}

void TQVVTree::Setaaa_AutoSizeSingleColumn(bool Value)
{
    FAutoSizeSingleColumn = Value;
    DoResize();
}

void TQVVTree::Setaaa_TreeViewStyle(bool Value)
{
    if (FTreeViewStyle == Value)
        return;
    FTreeViewStyle = Value;
    ApplyStyleOptions();
}

// ---- events ----------------------------------------------------------------

void TQVVTree::DoChange(TQVVTreeNode* node)
{
    if (!node || node == FModel->Root())
        return;
    const bool changed = node != FLastChangeNode;
    // Stored before the handler runs, so a handler that selects the same row again does not
    // trigger itself.
    FLastChangeNode = node;
    if (changed && aaa_OnSelectRow)
        aaa_OnSelectRow(this, node->Item.get());
}

void TQVVTree::DoResize()
{
    if (!FAutoSizeSingleColumn || ColumnCount() == 0)
        return;
    int column = 0;
    // Takes the first visible column by its index, not by its place on screen, which the user may
    // have changed by dragging.
    for (int i = 0; i < ColumnCount(); ++i) {
        if (ColumnVisible(i)) {
            column = i;
            break;
        }
    }
    header()->resizeSection(column, viewport()->width());
}

// A row is reported once it is current and selected; Qt moves the current
// row without selecting it (after a deletion, at the first focus), which is
// no change of the selected row.
void TQVVTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Qt selects the new row before making it current, so on an ordinary click this handler
    // already finds it selected and reports it.
    QTreeView::currentChanged(current, previous);
    if (current.isValid() && selectionModel()->isSelected(current))
        DoChange(FModel->NodeOf(current));
}

void TQVVTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    const QModelIndex current = currentIndex();
    // Covers the case where the current row stays the same but becomes selected, for which Qt
    // sends no currentChanged.
    if (current.isValid() && selectionModel()->isSelected(current))
        DoChange(FModel->NodeOf(current));
}

void TQVVTree::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first row current when a tree without one gets the
    // focus; no row is reported until one is really picked.
    const bool hadCurrent = currentIndex().isValid();
    QTreeView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid() && !selectionModel()->isSelected(currentIndex()))
        selectionModel()->clearCurrentIndex();
}

void TQVVTree::showEvent(QShowEvent* event)
{
    QTreeView::showEvent(event);
    // Before the first show the viewport need not have its final width; later changes of size
    // arrive as Resize events in viewportEvent.
    if (FFirstShow) {
        FFirstShow = false;
        DoResize();
    }
}

void TQVVTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (aaa_OnDblClick)
        if (TQVVTreeItem* item = GetSelectedItem())
            aaa_OnDblClick(this, item);
}

bool TQVVTree::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // Below the last row this index is invalid, so ItemAt gives null, the hint stays empty and
        // a hint still showing is hidden.
        const QModelIndex at = indexAt(help->pos());
        QString hint;
        if (FShowHint && aaa_OnGetHint)
            if (TQVVTreeItem* item = ItemAt(at))
                aaa_OnGetHint(this, item, at.column(), hint);
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(at));
        // Tooltip events end here, so the text comes from the handler alone and Qt's own tooltip
        // handling does not run.
        return true;
    }
    const bool result = QTreeView::viewportEvent(event);
    if (event->type() == QEvent::Resize)
        DoResize();
    return result;
}

void TQVVTree::keyPressEvent(QKeyEvent* event)
{
    // Space flips the check box of the current row whichever of its cells
    // is current (the box sits in the first column; Qt would only look at
    // the current cell). With Ctrl it stays Qt's selection key.
    const bool space = event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
    // The keypad flag only tells where the key sits, so it must not keep Space from counting as
    // pressed alone.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (FCheckbox && space && modifiers == Qt::NoModifier && state() != EditingState) {
        if (TQVVTreeItem* item = ItemAt(currentIndex())) {
            if (item->FNode->CheckBox) {
                item->SetChecked(!item->Checked());
                event->accept();
                return;
            }
        }
    }
    QTreeView::keyPressEvent(event);
}

void TQVVTree::keyboardSearch(const QString& search)
{
    if (FIncrementalSearch < 0 || search.isEmpty())
        return;
    // One clock serves all trees, while the time of the last key is kept per tree, so typing in
    // one does not prolong the search in another.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    const qint64 now = clock.elapsed();
    if (now - FLastSearchKey > IncrementalSearchTimeout)
        FSearchText.clear();
    FLastSearchKey = now;
    // Keys within the timeout add up: "a" then "b" looks for "ab", whereas "b" after a longer
    // pause starts afresh. A key without a match leaves the selection alone but stays in the
    // search text.
    FSearchText += search;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Always from the first row; a row matches when its text starts with
    // the search text.
    for (TQVVTreeItem* item = FirstItem(); item; item = NextItem(item)) {
        const QString text = item->GetCellText(FIncrementalSearch);
        // The size test keeps a shorter cell from matching; the comparison then covers just as
        // many characters as were typed.
        if (text.size() >= FSearchText.size() && collator.compare(text.left(FSearchText.size()), FSearchText) == 0) {
            // The found row becomes the only selected one, also where several
            // rows can be selected: a command afterwards acts on it alone.
            const QModelIndex index = IndexOf(item);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
            scrollTo(index);
            DoChange(item->FNode);
            return;
        }
    }
}

void TQVVTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cells are painted first, so the lines below lie on top of their backgrounds.
    QTreeView::drawRow(painter, option, index);
    const QRect row = option.rect;
    painter->save();
    if (FGridLines) {
        painter->setPen(palette().color(QPalette::Midlight));
        painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
        for (int column = 0; column < ColumnCount(); ++column) {
            if (header()->isSectionHidden(column))
                continue;
            // The last pixel column of the section: one at position 0 with width 100 gets its line
            // at x = 99. The position includes moved columns and horizontal scrolling.
            const int x = header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
            painter->drawLine(x, row.top(), x, row.bottom());
        }
    }
    const TQVVTreeItem* item = ItemAt(index);
    if (item && item->BottomLine()) {
        // Drawn after the grid so that it covers the grey line. It is two pixels thick inside the
        // row: with the bottom at 17 it fills 16 and 17.
        painter->setPen(qvcolor::ToQColor(item->LineColor));
        painter->drawLine(row.left() + 1, row.bottom() - 1, row.right(), row.bottom() - 1);
        painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
    }
    // Gives the painter its old pen back, as Qt goes on to draw the next rows with it.
    painter->restore();
}
