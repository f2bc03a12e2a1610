// The messages the main window posts to itself (custom events numbered like
// the private window messages WM_USER + n), and the DPI refresh when the
// window moves to a screen with another DPI or its screen's DPI changes.
//
// The open command of other programs (WMCopyData) lives with the note road
// in main_currentnote.cpp.
#include "main.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include "QVNextGrid.h"
#include "dlog.h"
#include "mytool_forms.h"

// ---- posted messages ---------------------------------------------------------------------

void TfrmMain::PostMainMessage(MainWindowMessage message)
{
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(message)));
}

void TfrmMain::customEvent(QEvent* event)
{
    switch (static_cast<int>(event->type())) {
    case WM_USER_RestoreWindow:
        WMRestoreWindow(QByteArray());
        break;
    case WM_USER_DeferredStartup:
        WMDeferredStartup();
        break;
    case WM_USER_OpenLinkAtCaret:
        WMOpenLinkAtCaret();
        break;
    case WM_USER_CloseTab:
        WMCloseTab();
        break;
    case WM_USER_FocusEditor:
        WMFocusEditor();
        break;
    default:
        QMainWindow::customEvent(event);
        break;
    }
}

// ---- DPI ------------------------------------------------------------------------------------

void TfrmMain::WMDpiChanged()
{
    // Qt itself rescales the window's layout and fonts for the new DPI; the
    // icon sizes of the views are the window's own.
    MyAssert(false, QStringLiteral("WMDpiChanged"));
    UpdateDpiImages();
}

void TfrmMain::watchScreenDpi()
{
    QWindow* window = windowHandle();
    if (FScreenWatched || !window)
        return;
    FScreenWatched = true;
    const auto dpiMayHaveChanged = [this] {
        if (GetScreenDpi() != FLastDpi)
            WMDpiChanged();
    };
    const auto followScreen = [this, dpiMayHaveChanged](QScreen* screen) {
        disconnect(FScreenDpiConnection);
        if (screen)
            FScreenDpiConnection = connect(screen, &QScreen::logicalDotsPerInchChanged, this, dpiMayHaveChanged);
    };
    followScreen(window->screen());
    connect(window, &QWindow::screenChanged, this, [followScreen, dpiMayHaveChanged](QScreen* screen) {
        followScreen(screen);
        dpiMayHaveChanged();
    });
}

void TfrmMain::UpdateDpiImages()
{
    watchScreenDpi();
    FLastDpi = GetScreenDpi();

    // The note images of the tree, the tabs and the lists: 16 pixels below
    // 144 DPI, 24 up to 191 DPI, 32 from 192 DPI.
    FDpiIconSize = ScaledIconSize(16);
    const QSize iconSize(FDpiIconSize, FDpiIconSize);
    const QList<QAbstractItemView*> views = {vtNotes,       ListViewGroup,    ListViewClip, ListViewSearchResult,
                                             NextGridTodo1, NextGridPlanner1, NextGridAdr1};
    for (QAbstractItemView* view : views) {
        if (view)
            view->setIconSize(iconSize);
    }
    for (QTabWidget* tabs : {QVPageControl1, QVPageControlLeft}) {
        if (tabs)
            tabs->setIconSize(iconSize);
    }
    if (TBGroups)
        TBGroups->setIconSize(iconSize);
    // The tool entries with the icons of their programs.
    FillToolsMenu();
}
