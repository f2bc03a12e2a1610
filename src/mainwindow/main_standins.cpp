#include "main_standins.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QTreeView>

#include <cstdio>

namespace mainwindow_standins {

QString GetUIFontName()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

int GetUIFontSize()
{
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (font.pointSize() > 0)
        return font.pointSize();
    return 9;
}

void PrepareForm(QWidget* form)
{
    if (!form)
        return;
    QFont font = form->font();
    font.setFamily(GetUIFontName());
    font.setPointSize(GetUIFontSize());
    form->setFont(font);
}

int ScaleToDpi(int x)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return x;
    const int dpi = qRound(screen->logicalDotsPerInch());
    return dpi > 0 ? x * dpi / 96 : x;
}

bool EnsureFormOnScreen(QWidget* form)
{
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    if (!form || desktop.isEmpty())
        return false;
    const QPoint position = form->pos();
    const int margin = ScaleToDpi(50);
    const bool onDesktop = position.x() >= desktop.left() && position.x() <= desktop.left() + desktop.width() - margin
                           && position.y() >= desktop.top()
                           && position.y() <= desktop.top() + desktop.height() - margin;
    if (onDesktop)
        return false;
    form->move(desktop.topLeft() + QPoint(ScaleToDpi(10), ScaleToDpi(10)));
    return true;
}

void SetMainFormWidget(QWidget*) {}

void SetFormTopMost(QWidget*, bool) {}

void SetupCrashReport(const QString&, const QString&) {}

void ReportFatalException(const QString& what)
{
    std::fprintf(stderr, "QV-Quorvane: %s\n", what.toLocal8Bit().constData());
}

bool ShortcutExists(const QString&)
{
    return false;
}

bool CreateShortcut(const QString&, const QString&)
{
    return false;
}

bool RunsFromRemovableDrive()
{
    return false;
}

void ShowProgressWindow(QWidget*, const QString&, const QString&) {}

void CloseProgressWindow() {}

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
        const int fontHeight = QFontMetrics(font).height() + 4;
        table->verticalHeader()->setDefaultSectionSize(qMax(minRowHeight, fontHeight));
    }
}

int NxGridDefaultRowHeight(QAbstractItemView* grid)
{
    if (auto* table = qobject_cast<QTableView*>(grid))
        return table->verticalHeader()->defaultSectionSize();
    return 20;
}

void NxGridLoadColumns(QAbstractItemView*, const QString&, const QString&) {}

void NxGridSaveColumns(QAbstractItemView*, const QString&, const QString&) {}

} // namespace mainwindow_standins
