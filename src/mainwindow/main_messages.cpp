// The messages the main window posts to itself (custom events numbered like
// the private window messages WM_USER + n), and the DPI refresh when the
// window moves to a screen with another DPI or its screen's DPI changes.
//
// The open command of other programs (WMCopyData) lives with the note road
// in main_currentnote.cpp.
#include "main.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QFontComboBox>
#include <QLayout>
#include <QSystemTrayIcon>
#include <QToolButton>

#include "QVIconImage.h"
#include "QVNextGrid.h"
#include "dlg_ListFont.h"
#include "dlog.h"
#include "main_navigationbar.h"
#include "main_todo.h"
#include "main_diagramcmds.h"
#include "myicons.h"
#include "myglobal.h"
#include "myNextGrid.h"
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

    // 1. The form's fonts for the new DPI (the grids and trees keep theirs).
    PrepareForm(this);

    // 2-3. The icon size: 16 pixels below 144 DPI, 24 up to 191 DPI, 32 from
    // 192 DPI. The glyphs are scalable, so an image list only changes its
    // size.
    FDpiIconSize = ScaledIconSize(16);
    const int iconSize = FDpiIconSize;
    const QSize iconBox(iconSize, iconSize);
    for (TQVImageList* images : {ImageListTodoPriority, ImageListTodoNote, ImageListOrganizer}) {
        if (images)
            images->SetSize(iconSize, iconSize);
    }
    ApplyCommandIcons(this);
    for (QToolBar* toolbar : {TBFile, TBEdit, TBStyle, TBFont, TBTools, TBColor, TBTable, TBGraph, TBXToolbar1,
                              TBXToolbarPlanner, TBXToolbar4, TBGroups, TBClips})
        ShowToolbarIcons(toolbar, iconSize);
    const QList<QAbstractItemView*> views = {vtNotes,       ListViewGroup,    ListViewClip, ListViewSearchResult,
                                             NextGridTodo1, NextGridPlanner1, NextGridAdr1};
    for (QAbstractItemView* view : views) {
        if (view)
            view->setIconSize(iconBox);
    }
    for (QTabWidget* tabs : {QVPageControl1, QVPageControlLeft}) {
        if (tabs)
            tabs->setIconSize(iconBox);
    }
    // 7. The left page control's tabs are icons (their captions did not fit
    // beside each other in the panel's width).
    ApplyPageIcons(QVPageControlLeft);

    // 4. The tray icon at the new size (the window's icon is scalable).
    if (TrayIcon1 && !windowIcon().isNull())
        TrayIcon1->setIcon(windowIcon());

    // 5. The image columns of the organizer grids fit their images.
    auto column = [](TQVNextGrid* grid, const char* name) -> TNxColumn* {
        return grid ? grid->ColumnByName(QLatin1String(name)) : nullptr;
    };
    if (TNxColumn* memo = column(NextGridTodo1, todocol::Memo)) {
        FitImageColumnToImages(memo, ImageListTodoNote);
        memo->SetMinWidth(memo->Width());
    }
    if (TNxColumn* priority = column(NextGridTodo1, todocol::Priority)) {
        FitListColumnToImages(priority, ImageListTodoPriority);
        priority->SetMinWidth(priority->Width());
    }
    if (TNxColumn* done = column(NextGridTodo1, todocol::Done)) {
        done->SetMinWidth(ScaleToDpi(22));
        done->SetDefaultWidth(ScaleToDpi(22));
        done->SetWidth(ScaleToDpi(22));
    }
    FitImageColumnToImages(column(NextGridPlanner1, "colPlannerImage"), ImageListOrganizer);
    FitImageColumnToImages(column(NextGridAdr1, "colAdrImage"), ImageListOrganizer);
    FitImageColumnToImages(column(NextGridAdr1, "colAdrMemo"), ImageListOrganizer);

    // 6. Item heights that follow the images.
    if (dfFontName)
        dfFontName->setIconSize(iconBox);
    if (cmbTodoInputLinePriority) {
        cmbTodoInputLinePriority->setIconSize(iconBox);
        cmbTodoInputLinePriority->setMinimumHeight(iconSize + ScaleToDpi(6));
    }
    if (TBFont && TBFont->layout())
        TBFont->layout()->invalidate();

    // 8. The navigation bar: the images beside the captions, at the small
    // size, so that all four buttons fit below the tree at the default
    // window height.
    if (NxOutlookBar1) {
        for (int i = 0; i < NxOutlookBar1->ItemCount(); ++i)
            NxOutlookBar1->ItemButton(i)->setIconSize(iconBox);
        NxOutlookBar1->UpdateButtonStyles();
    }

    // 9. The grids' own set-up gives them the default font now; the lists
    // font of the settings then goes over it again, so that the switch to
    // the default font never undoes the font the user chose for the lists.
    for (TQVNextGrid* grid : {NextGridTodo1, NextGridPlanner1, NextGridAdr1}) {
        if (!grid)
            continue;
        grid->Setaaa_UseDefaultFont(true);
        grid->SetupAtRunTime();
        // The row height reached at the start (with the font's row increase)
        // is the least one, so a later DPI refresh does not add it again.
        if (AAA.ListsFont)
            NxGridApplyFont(grid, AAA.ListsFont->FontName, AAA.ListsFont->FontSize, grid->RowSize());
    }

    // 10. Header glyphs: the note column shows the note image, the priority
    // column the "high" priority image in place of its caption.
    if (TNxColumn* memo = column(NextGridTodo1, todocol::Memo))
        memo->SetHeaderImageIndex(0);
    if (TNxColumn* priority = column(NextGridTodo1, todocol::Priority))
        priority->SetHeaderImageIndex(1);

    // 12. The diagram toolbar's selectors draw their glyphs at the icon size.
    for (QWidget* selector : std::initializer_list<QWidget*>{DgrTextColorSelector1, DgrPenStyleSelector1,
                                                             DgrPenWidthSelector1, DgrShadowSelector1}) {
        if (auto* button = qobject_cast<QToolButton*>(selector))
            button->setIconSize(iconBox);
    }

    // 13. The tool entries with the icons of their programs.
    FillToolsMenu();

    FitNotesPanelToItsPages();
}

void TfrmMain::FitNotesPanelToItsPages()
{
    if (!PanelNotes)
        return;
    // The small month calendar asks for square day cells, wider than the
    // panel allows with its days in a large font; its seven columns may be
    // narrower than high instead, so that none is cut off. Its month and
    // year bar keeps its own width.
    if (RzCalendarLeft) {
        const int column =
            RzCalendarLeft->fontMetrics().horizontalAdvance(QStringLiteral("30")) + ScaleToDpi(6);
        int least = 7 * column + ScaleToDpi(4);
        if (const QWidget* bar =
                RzCalendarLeft->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")))
            least = qMax(least, bar->minimumSizeHint().width());
        RzCalendarLeft->setMinimumWidth(least);
        // The grid's columns, too, may be that narrow.
        if (auto* days = RzCalendarLeft->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview")))
            days->horizontalHeader()->setMinimumSectionSize(column);
    }
    // The check boxes and radio buttons of the organizer's filter pages show
    // their whole captions beside their page's margins; the other controls
    // of the panel shrink with it. The panel's own minimum would otherwise
    // hide what the captions ask for.
    int needed = ScaleToDpi(165);
    for (QWidget* page : {tsLeftTodo, tsLeftCalendar, tsLeftAdr}) {
        if (!page)
            continue;
        const QMargins margins = page->layout() ? page->layout()->contentsMargins() : QMargins();
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
                needed = qMax(needed, button->minimumSizeHint().width() + margins.left() + margins.right());
        }
    }
    // A caption of a language file, however long, takes at most half the
    // screen: the window stays on the screen with room for the notes and
    // lists beside the panel, and such a caption is cut off instead.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        needed = qMin(needed, qMax(ScaleToDpi(165), screen->availableGeometry().width() / 2));
    PanelNotes->setMinimumWidth(needed);
    if (FFormShown && NotesPanelWidth() < needed)
        SetNotesPanelWidth(needed);
    else if (!FFormShown && FPendingNotesPanelWidth > 0 && FPendingNotesPanelWidth < needed)
        FPendingNotesPanelWidth = needed;
}
