#pragma once
// Stand-ins for routines of the controls layer that the main window calls
// but that are still being written elsewhere: the tree and grid helpers.
//
// They live in their own namespace and are brought in with using-
// declarations, so the calls read exactly like the real ones. When the real
// routine arrives (qvProgress, QVVTree, QVNextGrid ...), including its
// header next to this one makes the names clash at compile time; the
// stand-in is then deleted here, and the call sites stay as they are.
#include <QString>

class QAbstractItemView;
class QTreeView;
class QWidget;

namespace mainwindow_standins {

// ---- tree and grid helpers ----------------------------------------------------
void VtSetUnfocusedSelectionColor(QTreeView* tree, const QString& colorText);
void VtApplyFont(QWidget* form, QTreeView* tree, const QString& fontName, int fontSize, int minHeight);
void NxGridApplyFont(QAbstractItemView* grid, const QString& fontName, int fontSize, int minRowHeight);
// The default row height of a grid (before a font's row increase).
int NxGridDefaultRowHeight(QAbstractItemView* grid);
void NxGridLoadColumns(QAbstractItemView* grid, const QString& fileName, const QString& prefix);
void NxGridSaveColumns(QAbstractItemView* grid, const QString& fileName, const QString& prefix);

} // namespace mainwindow_standins

using mainwindow_standins::NxGridApplyFont;
using mainwindow_standins::NxGridDefaultRowHeight;
using mainwindow_standins::NxGridLoadColumns;
using mainwindow_standins::NxGridSaveColumns;
using mainwindow_standins::VtApplyFont;
using mainwindow_standins::VtSetUnfocusedSelectionColor;
