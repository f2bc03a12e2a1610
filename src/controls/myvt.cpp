/*
 * Sets row heights, fonts, the unfocused selection colour and column widths on a tree view. The
 * row height travels through a dynamic property of the tree: the setter stores it and forces a new
 * layout, during which the delegate reads it back for its size hints. The font procedure derives
 * that height from the text heights and then goes through the same setter. Column widths pass as
 * one text between the header and an ini value.
 */
#include "myvt.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeView>

#include "mytool.h"
#include "mytool_forms.h"
#include "qvAnsiIniFiles.h"
#include "qvcolor.h"

namespace {

const char* const NodeHeightProperty = "qvNodeHeight";

int textHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

} // namespace

TVtItemDelegate::TVtItemDelegate(QTreeView* tree) : QStyledItemDelegate(tree), FTree(tree) {}

QSize TVtItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Read on every call, so a later height change needs no new delegate. The width stays the base
    // class's.
    const int height = VtNodeHeight(FTree);
    if (height > 0)
        size.setHeight(height);
    return size;
}

int VtNodeHeight(const QTreeView* tree)
{
    return tree ? tree->property(NodeHeightProperty).toInt() : 0;
}

void VtSetNodeHeight(QTreeView* tree, int height)
{
    if (!tree)
        return;
    // At least 1, because 0 is what a tree without a set height reports.
    tree->setProperty(NodeHeightProperty, qMax(1, height));
    QAbstractItemDelegate* delegate = tree->itemDelegate();
    // The exact class is compared, so a derived delegate with its own meta-object stays in place.
    // The tree owns the new delegate as its parent.
    if (!delegate || delegate->metaObject() == &QStyledItemDelegate::staticMetaObject)
        tree->setItemDelegate(new TVtItemDelegate(tree));
    tree->doItemsLayout();
}

void VtApplyFont(QWidget* Form, QTreeView* Tree, const QString& FontName, int FontSize, int MinHeight)
{
    if (!Tree)
        return;
    try {
        QFont font = Tree->font();
        if (!FontName.isEmpty())
            font.setFamily(FontName);
        if (FontSize > 0)
            font.setPointSize(FontSize);
        Tree->setFont(font);
        Tree->header()->setFont(font);
        // Unscaled, a text height of 15 and a MinHeight of 17 give max(16, 17) = 17; a form font
        // 18 high raises that to 19, and the header gets 21.
        int height = qMax(textHeight(font) + ScaleToDpi(1), ScaleToDpi(MinHeight));
        if (Form)
            height = qMax(height, textHeight(Form->font()) + ScaleToDpi(1));
        VtSetNodeHeight(Tree, height);
        Tree->header()->setFixedHeight(height + ScaleToDpi(2));
    } catch (...) {
    }
}

void VtApplyDefaultFont(QWidget* Form, QTreeView* Tree)
{
    VtApplyFont(Form, Tree, GetUIFontName(), GetUIFontSize(), 17);
}

void VtFixUnfocusedSelectionColor(QTreeView* Tree)
{
    if (!Tree)
        return;
    QPalette palette = Tree->palette();
    const QColor background = palette.color(QPalette::Base);
    if (palette.color(QPalette::Inactive, QPalette::Highlight) == background)
        palette.setColor(QPalette::Inactive, QPalette::Highlight, qvcolor::ToQColor(clBtnShadow));
    // Tested again because the shadow colour just set may itself equal the background.
    if (palette.color(QPalette::Inactive, QPalette::Highlight) == background)
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    Tree->setPalette(palette);
}

void VtSetUnfocusedSelectionColor(QTreeView* Tree, const QString& ColorText)
{
    if (!Tree)
        return;
    try {
        if (ColorText.isEmpty()) {
            VtFixUnfocusedSelectionColor(Tree);
            return;
        }
        QPalette palette = Tree->palette();
        // A given colour is used as it is, without the comparison against the background. If the
        // conversion throws, the tree keeps its old palette.
        palette.setColor(QPalette::Inactive, QPalette::Highlight, qvcolor::ToQColor(HexToColor(ColorText)));
        Tree->setPalette(palette);
    } catch (...) {
    }
}

QString VtColumnWidthsText(const QTreeView* Tree)
{
    if (!Tree)
        return QString();
    QHeaderView* header = Tree->header();
    QStringList widths;
    const int count = header->count();
    for (int column = 0; column < count; ++column) {
        int width = header->sectionSize(column);
        if (header->isSectionHidden(column)) {
            // A hidden section reports 0; its own width comes back when
            // it is shown again.
            const bool blocked = header->blockSignals(true);
            // Shown only long enough to read the width; the header's signals are blocked so that
            // its listeners do not react to the brief change.
            header->showSection(column);
            width = header->sectionSize(column);
            header->hideSection(column);
            header->blockSignals(blocked);
        }
        widths << QString::number(width);
    }
    return widths.join(QLatin1Char('\t'));
}

void VtApplyColumnWidthsText(QTreeView* Tree, const QString& Text)
{
    if (!Tree)
        return;
    QHeaderView* header = Tree->header();
    QString rest = Text;
    for (int column = 0; column < header->count(); ++column) {
        // Each call takes the next field off rest. With "120", TAB, "80" and three columns, the
        // third finds no number, gets -1 and ends the loop with its width unchanged.
        const int width = StrToIntDefEx(ExtractFirstField(rest), -1);
        if (width < 0)
            break;
        header->resizeSection(column, width);
    }
}

bool VtSaveColumnWidths(const QTreeView* Tree, const QString& FileName, const QString& Section, const QString& Key)
{
    if (!Tree)
        return false;
    return IniWriteString(FileName, Section, Key, VtColumnWidthsText(Tree));
}

void VtLoadColumnWidths(QTreeView* Tree, const QString& FileName, const QString& Section, const QString& Key)
{
    if (!Tree)
        return;
    QString value;
    if (IniReadString(FileName, Section, Key, QString(), value))
        VtApplyColumnWidthsText(Tree, value);
}
