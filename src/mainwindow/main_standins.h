#pragma once
// Stand-ins for routines of the services and controls layers that the main
// window calls but that are still being written elsewhere: form preparation
// and DPI, the crash reporter, shell shortcuts, the progress window, the
// drive query and the tree and grid helpers.
//
// They live in their own namespace and are brought in with using-
// declarations, so the calls read exactly like the real ones. When the real
// routine arrives (mytool_forms.h, the crash-report unit, myshellLink ...),
// including its header next to this one makes the names clash at compile
// time; the stand-in is then deleted here, and the call sites stay as they
// are.
#include <QString>

class QAbstractItemView;
class QTreeView;
class QWidget;

namespace mainwindow_standins {

// ---- form preparation, UI font and DPI (mytool_forms) ----------------------
// The family and point size of the system's general font.
QString GetUIFontName();
int GetUIFontSize();
// Gives the form the UI font; nothing more until the controls layer exists.
void PrepareForm(QWidget* form);
// x × logical DPI / 96 (integer division); x unchanged without a screen.
int ScaleToDpi(int x);
// Moves a form whose top-left corner lies off the desktop back onto it.
bool EnsureFormOnScreen(QWidget* form);
void SetMainFormWidget(QWidget* mainForm);
// Keeps a top-level window above the others or lets it go.
void SetFormTopMost(QWidget* form, bool topMost);

// ---- crash reporter ---------------------------------------------------------
void SetupCrashReport(const QString& productName, const QString& errorLogPath);
// Hands an exception that ends the start to the crash reporter (here: the
// error output).
void ReportFatalException(const QString& what);

// ---- shell shortcuts (freedesktop .desktop files) ---------------------------
bool ShortcutExists(const QString& shellFolder);
bool CreateShortcut(const QString& shellFolder, const QString& arguments);

// ---- system queries ----------------------------------------------------------
bool RunsFromRemovableDrive();

// ---- progress window ----------------------------------------------------------
void ShowProgressWindow(QWidget* form, const QString& caption, const QString& text);
void CloseProgressWindow();

// ---- tree and grid helpers ----------------------------------------------------
void VtSetUnfocusedSelectionColor(QTreeView* tree, const QString& colorText);
void VtApplyFont(QWidget* form, QTreeView* tree, const QString& fontName, int fontSize, int minHeight);
void NxGridApplyFont(QAbstractItemView* grid, const QString& fontName, int fontSize, int minRowHeight);
// The default row height of a grid (before a font's row increase).
int NxGridDefaultRowHeight(QAbstractItemView* grid);
void NxGridLoadColumns(QAbstractItemView* grid, const QString& fileName, const QString& prefix);
void NxGridSaveColumns(QAbstractItemView* grid, const QString& fileName, const QString& prefix);

} // namespace mainwindow_standins

using mainwindow_standins::CloseProgressWindow;
using mainwindow_standins::CreateShortcut;
using mainwindow_standins::EnsureFormOnScreen;
using mainwindow_standins::GetUIFontName;
using mainwindow_standins::GetUIFontSize;
using mainwindow_standins::NxGridApplyFont;
using mainwindow_standins::NxGridDefaultRowHeight;
using mainwindow_standins::NxGridLoadColumns;
using mainwindow_standins::NxGridSaveColumns;
using mainwindow_standins::PrepareForm;
using mainwindow_standins::ReportFatalException;
using mainwindow_standins::RunsFromRemovableDrive;
using mainwindow_standins::ScaleToDpi;
using mainwindow_standins::SetFormTopMost;
using mainwindow_standins::SetMainFormWidget;
using mainwindow_standins::SetupCrashReport;
using mainwindow_standins::ShortcutExists;
using mainwindow_standins::ShowProgressWindow;
using mainwindow_standins::VtApplyFont;
using mainwindow_standins::VtSetUnfocusedSelectionColor;
