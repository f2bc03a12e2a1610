/*
 * Sets fonts and row heights on trees and grids for the main window. The two font routines change
 * a copy of the widget's font, so bold and the like survive. The colour and column routines do
 * nothing, so no column layout is loaded or saved.
 */
#include "main_standins.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace mainwindow_standins {

void VtSetUnfocusedSelectionColor(QTreeView*, const QString&) {}

void VtApplyFont(QWidget*, QTreeView* tree, const QString& fontName, int fontSize, int)
{
    if (!tree || fontName.isEmpty() || fontSize <= 0)
        return;
    QFont font = tree->font();
    font.setFamily(fontName);
    font.setPointSize(fontSize);
    tree->setFont(font);
}

void NxGridApplyFont(QAbstractItemView* grid, const QString& fontName, int fontSize, int minRowHeight)
{
    if (!grid || fontName.isEmpty() || fontSize <= 0)
        return;
    QFont font = grid->font();
    font.setFamily(fontName);
    font.setPointSize(fontSize);
    grid->setFont(font);
    if (auto* table = qobject_cast<QTableView*>(grid)) {
        // Four pixels of air around the text: a metrics height of 19 with minRowHeight 20 gives
        // max(20, 23) = 23.
        const int fontHeight = QFontMetrics(font).height() + 4;
        table->verticalHeader()->setDefaultSectionSize(qMax(minRowHeight, fontHeight));
    }
}

int NxGridDefaultRowHeight(QAbstractItemView* grid)
{
    if (auto* table = qobject_cast<QTableView*>(grid))
        return table->verticalHeader()->defaultSectionSize();
    // A view without a vertical header, such as a tree, reports this fixed height.
    return 20;
}

void NxGridLoadColumns(QAbstractItemView*, const QString&, const QString&) {}

void NxGridSaveColumns(QAbstractItemView*, const QString&, const QString&) {}

} // namespace mainwindow_standins
