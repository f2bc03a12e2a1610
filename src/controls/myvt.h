#pragma once
// Procedures for any tree view of the program (the note tree, the column
// lists, the lists of the tools and note-folder dialogs): font and row
// height, the colour of a selection while the tree has no focus, and the
// column widths kept in one ini value.
//
// Row heights: QTreeView takes the height of a row from its delegate. The
// height set here is kept on the tree and answered by TVtItemDelegate; a
// tree that still has Qt's default delegate gets one, a tree with a
// delegate of its own should derive it from TVtItemDelegate.
#include <QString>
#include <QStyledItemDelegate>

class QTreeView;
class QWidget;

class TVtItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TVtItemDelegate(QTreeView* tree);
    // The base size with the tree's node height (when one is set).
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    QTreeView* FTree;
};

// The node height of a tree: the one set with VtSetNodeHeight, 0 when none.
int VtNodeHeight(const QTreeView* tree);
// Every row of the tree gets that height.
void VtSetNodeHeight(QTreeView* tree, int height);

// Font name and size of the tree and its header; the node height becomes
// max(text height of the form's font + ScaleToDpi(1), the same of the
// tree's font, ScaleToDpi(MinHeight)), the header that + ScaleToDpi(2).
// Form may be null. Errors are swallowed.
void VtApplyFont(QWidget* Form, QTreeView* Tree, const QString& FontName, int FontSize, int MinHeight);
// VtApplyFont with the UI font and a minimum of 17.
void VtApplyDefaultFont(QWidget* Form, QTreeView* Tree);

// A non-empty RRGGBB text becomes the selection colour of the tree while
// it has no focus; an empty text applies VtFixUnfocusedSelectionColor.
void VtSetUnfocusedSelectionColor(QTreeView* Tree, const QString& ColorText);
// When that colour equals the tree's background it becomes the button
// shadow colour, and when that still equals it, the highlight colour.
void VtFixUnfocusedSelectionColor(QTreeView* Tree);

// The widths of all columns in column order (hidden ones too), decimal,
// joined by TAB.
QString VtColumnWidthsText(const QTreeView* Tree);
// Applies widths in column order, field by field (TAB, LF or CR end a
// field), stopping at the first field that is no non-negative number; the
// remaining columns keep their widths.
void VtApplyColumnWidthsText(QTreeView* Tree, const QString& Text);
// The same through one ini value (IniWriteString/IniReadString, under the
// file lock). Saving tells whether the file holds the value afterwards.
bool VtSaveColumnWidths(const QTreeView* Tree, const QString& FileName, const QString& Section, const QString& Key);
void VtLoadColumnWidths(QTreeView* Tree, const QString& FileName, const QString& Section, const QString& Key);
