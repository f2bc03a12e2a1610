/*
 * Draws a tabbed container from plain widgets: TQVPageControl paints the tab strip itself, and a
 * TQVTabSheet is a child widget that fills the rest of the control while it is the active page.
 * The control lists its sheets in FPages and a sheet points back through FPageControl; AddPage and
 * RemovePage keep the two in step. Activation by mouse, shortcut, menu or stacking order ends in
 * SetActivePage. Drawing and hit testing both take tab positions from TabPlaces, so they agree.
 * Setters store a value and request a repaint, and tab widths are refitted at the end of a paint
 * once FLayoutDirty is set.
 */
#include "QVPageControl.h"

#include <QChildEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QShortcutEvent>

#include <cmath>

#include "QVIconImage.h"
#include "mytool_forms.h"

namespace {

// An RRGGBB value as the colour tables write it.
constexpr TColor rgb(quint32 value)
{
    // TColor keeps red in the low byte and blue in the third, so the outer bytes swap and green
    // stays: 0xF09B14 becomes 0x149BF0.
    return TColor(((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16));
}

constexpr TColor LightFace = rgb(0xF8F8F8);
constexpr TColor SilverFace = rgb(0xD0D4DD);
constexpr TColor BlueFace = rgb(0xD5E1F2);
constexpr TColor HotBlue = rgb(0xD8EAF9);
constexpr TColor AccentBlue = rgb(0x0078D7);
constexpr TColor AccentOrange = rgb(0xF09B14);
constexpr TColor CrossGrey = rgb(0x808080);

// CloseHot and ClosePressed are separate bits of FCloseState, so hovering can change while a press
// is still held.
constexpr int CloseHot = 1;
constexpr int ClosePressed = 8;
constexpr int TabsPopupButton = 1;

// One flag shared by every control in the process.
bool visualStyles = true;

QColor qcolor(TColor color)
{
    return qvcolor::ToQColor(color);
}

// System colours are symbolic values, not RGB, so they must be turned into real channels before
// any arithmetic on them.
TColor resolved(TColor color)
{
    return qvcolor::IsSystemColor(color) ? qvcolor::FromQColor(qvcolor::ToQColor(color)) : color;
}

} // namespace

// P is the share of X in percent and the rest comes from Y. Shares below 3 return Y and shares
// above 98 return X, without mixing. For a channel with 208 in X and 248 in Y, P = 60 gives (208 *
// 60 + 248 * 40) / 100 = 224.
TColor BlendPercent(TColor X, TColor Y, int P)
{
    const TColor x = resolved(X);
    const TColor y = resolved(Y);
    if (P < 3)
        return y;
    if (P > 98)
        return x;
    TColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (x >> shift) & 0xFF;
        const int b = (y >> shift) & 0xFF;
        const int channel = int(std::lround((a * P + b * (100 - P)) / 100.0));
        result |= TColor(qBound(0, channel, 255)) << shift;
    }
    return result;
}

// ---------------------------------------------------------------------------
// TQVTabSheet
// ---------------------------------------------------------------------------

TQVTabSheet::TQVTabSheet(TQVPageControl* pageControl) : QWidget(nullptr)
{
    // Qt skips erasing the background for this attribute, so paintEvent has to cover the whole
    // sheet.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An explicit hide keeps Qt from showing the sheet together with its parent; from then on the
    // control decides when it appears.
    hide();
    if (pageControl)
        SetPageControl(pageControl);
}

TQVTabSheet::~TQVTabSheet()
{
    // Leaves the control while the sheet is still a complete object. By the time the QWidget
    // destructor detaches it from its parent, FPages no longer holds the pointer.
    if (FPageControl)
        FPageControl->RemovePage(this);
}

void TQVTabSheet::SetPageControl(TQVPageControl* pageControl)
{
    if (pageControl == FPageControl)
        return;
    // The old control must let go first, because AddPage overwrites FPageControl and the old list
    // would otherwise keep a sheet that belongs elsewhere. This may activate another page there.
    if (FPageControl)
        FPageControl->RemovePage(this);
    if (pageControl) {
        pageControl->AddPage(this);
    } else if (parentWidget()) {
        // A widget without a parent is a window of its own, so the sheet is hidden before it is
        // detached.
        hide();
        setParent(nullptr);
    }
}

void TQVTabSheet::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    if (FPageControl) {
        // The shortcut letter comes from the ampersand in the caption, so it is registered again
        // for the new text. Tab widths need refitting only when auto-fit is on, since otherwise
        // they are measured as needed.
        FPageControl->UpdatePageShortcut(this);
        if (FPageControl->FAutoFitTabs)
            FPageControl->MarkLayoutDirty();
        FPageControl->update();
    }
}

// The control's colour applies while FParentColor is set and the sheet has an owner; otherwise the
// sheet's own colour does. SetColor clears FParentColor, so an assigned colour takes effect at
// once.
TColor TQVTabSheet::Color() const
{
    return FParentColor && FPageControl ? FPageControl->Color() : FColor;
}

void TQVTabSheet::SetColor(TColor value)
{
    FColor = value;
    FParentColor = false;
    update();
}

void TQVTabSheet::SetParentColor(bool value)
{
    FParentColor = value;
    update();
}

void TQVTabSheet::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    if (FPageControl)
        FPageControl->update();
}

// Gives -1 for a sheet without a control. The index is looked up on each call, so it follows every
// move and removal.
int TQVTabSheet::PageIndex() const
{
    return FPageControl ? int(FPageControl->FPages.indexOf(const_cast<TQVTabSheet*>(this))) : -1;
}

void TQVTabSheet::SetPageIndex(int value)
{
    if (FPageControl)
        FPageControl->MovePage(this, value);
}

void TQVTabSheet::SetPageVisible(bool value)
{
    // A page with this flag off loses its tab as well, because TabPlaces skips it. It can remain
    // the active page, in which case the control paints the empty page area.
    FPageVisible = value;
    if (FPageControl) {
        setVisible(value && FPageControl->FActivePage == this);
        FPageControl->update();
    }
}

void TQVTabSheet::SetTabVisible(bool value)
{
    FTabVisible = value;
    if (FPageControl)
        FPageControl->update();
}

// Zero means the width is measured from caption and image in GetTabWidth. Other values are used as
// they are, without scaling; AutoFitTabs stores its results this way.
void TQVTabSheet::SetTabWidth(int value)
{
    FTabWidth = value;
    if (FPageControl)
        FPageControl->update();
}

void TQVTabSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The control chooses the background because its theme flags outrank the sheet's colour.
    // OnPaint is emitted after the fill, so handlers draw on top of it.
    const TColor back = FPageControl ? FPageControl->GetSheetBackColor(this) : Color();
    painter.fillRect(rect(), qcolor(back));
    emit OnPaint(this, painter);
}

bool TQVTabSheet::event(QEvent* event)
{
    // Calling raise() or lower() on a sheet from outside reaches the control here and can change
    // the active page.
    if (event->type() == QEvent::ZOrderChange && !FZOrderGuard && FPageControl)
        FPageControl->PageZOrderChanged(this);
    return QWidget::event(event);
}

// ---------------------------------------------------------------------------
// TQVPageControl: pages
// ---------------------------------------------------------------------------

TQVPageControl::TQVPageControl(QWidget* parent)
    : QWidget(parent), FBorderColor(BlendPercent(clBtnFace, clBtnShadow, 30)),
      FTabsPopup(std::make_unique<QMenu>())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and tabs and buttons would
    // not react to hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    resize(300, 150);
}

TQVPageControl::~TQVPageControl()
{
    // Set first so that SetActivePage does nothing during teardown and no change signals go out
    // from a half-destroyed control.
    FDestroying = true;
    FTabsPopup.reset();
    // The sheets are deleted here, not left to the QWidget destructor, so that their destructors
    // still find a working control. takeLast drops the pointer before the delete, so the
    // RemovePage call from the sheet's destructor finds no entry and returns.
    while (!FPages.isEmpty())
        delete FPages.takeLast();
}

TQVTabSheet* TQVPageControl::GetPages(int Index) const
{
    // Out-of-range indexes give null, which lets the mouse code pass the -1 from TabAt straight
    // in.
    return Index >= 0 && Index < FPages.size() ? FPages[Index] : nullptr;
}

// Sheets are adopted and null is ignored; any other widget raises EInvalidOperation, since FPages
// can hold nothing but sheets.
void TQVPageControl::InsertControl(QWidget* control)
{
    if (!control)
        return;
    if (auto* page = qobject_cast<TQVTabSheet*>(control)) {
        page->SetPageControl(this);
        return;
    }
    throw EInvalidOperation(QStringLiteral("Cannot insert %1 into TQVPageControl")
                                .arg(QLatin1String(control->metaObject()->className()))
                                .toStdString());
}

void TQVPageControl::AddPage(TQVTabSheet* page)
{
    if (FPages.contains(page))
        return;
    // The owner is set before the parent changes, so events sent during setParent already see the
    // sheet as belonging here.
    page->FPageControl = this;
    if (page->parentWidget() != this)
        page->setParent(this);
    FPages.append(page);
    page->setGeometry(PageAreaRect());
    // A page that has just been added is not made active, not even the first one, so it stays
    // hidden until SetActivePage picks it.
    page->setVisible(page == FActivePage && page->FPageVisible);
    UpdatePageShortcut(page);
    if (FAutoFitTabs)
        MarkLayoutDirty();
    update();
}

// Can be called repeatedly: a sheet that is not in the list is ignored. The sheet keeps its parent
// widget and is not deleted; that is up to the caller.
void TQVPageControl::RemovePage(TQVTabSheet* page)
{
    const int index = int(FPages.indexOf(page));
    if (index < 0)
        return;
    FPages.removeAt(index);
    page->FPageControl = nullptr;
    if (FDestroying)
        return;
    // The shortcut is grabbed by the control, not by the sheet, so it would outlive the page if it
    // were not released here.
    if (page->FShortcutId) {
        releaseShortcut(page->FShortcutId);
        page->FShortcutId = 0;
    }
    // The sheet may be in the middle of its destruction, so each remaining pointer to it is
    // cleared before later mouse or paint code can follow it.
    if (FHotPage == page)
        FHotPage = nullptr;
    if (FPressedPage == page)
        FPressedPage = nullptr;
    if (FActivePageDefault == page)
        FActivePageDefault = nullptr;
    if (FActivePage == page) {
        // Cleared before another page is activated, so SetActivePage has no old page and does not
        // hide the departing sheet or emit OnHide on it. The first remaining page takes over,
        // whatever the position of the removed one. An OnChanging handler can refuse, which leaves
        // no page active.
        FActivePage = nullptr;
        FCloseState = 0;
        if (!FPages.isEmpty())
            SetActivePageIndex(0);
        else
            emit OnChange(this);
    }
    if (FAutoFitTabs)
        MarkLayoutDirty();
    update();
}

void TQVPageControl::MovePage(TQVTabSheet* page, int index)
{
    const int from = int(FPages.indexOf(page));
    if (from < 0 || FPages.isEmpty())
        return;
    // The target is clamped, so with four pages an index of 9 moves the page to 3 and -5 moves it
    // to 0. The active page is held by pointer and stays active while its index changes.
    FPages.move(from, qBound(0, index, int(FPages.size()) - 1));
    update();
}

void TQVPageControl::childEvent(QChildEvent* event)
{
    // A page given another parent leaves the control. (A page being
    // destroyed has left already.)
    if (event->type() == QEvent::ChildRemoved) {
        for (TQVTabSheet* page : std::as_const(FPages)) {
            // Compares addresses only, because the removed child may already be partly destroyed
            // and must not be cast down to a sheet.
            if (static_cast<QObject*>(page) == event->child()) {
                RemovePage(page);
                // RemovePage has changed the list being walked, so the loop must end here.
                break;
            }
        }
    }
    QWidget::childEvent(event);
}

// Qt keeps child widgets in stacking order with the topmost last. A page that reached the top
// becomes active. If the active page was sent to the bottom, the widget now on top takes its
// place, provided it is one of the pages.
void TQVPageControl::PageZOrderChanged(TQVTabSheet* page)
{
    QList<QWidget*> widgets;
    for (QObject* child : children()) {
        if (child->isWidgetType() && !static_cast<QWidget*>(child)->isWindow())
            widgets.append(static_cast<QWidget*>(child));
    }
    if (widgets.isEmpty())
        return;
    if (widgets.last() == page) {
        SetActivePageIndex(int(FPages.indexOf(page)));
    } else if (widgets.first() == page && page == FActivePage) {
        auto* front = qobject_cast<TQVTabSheet*>(widgets.last());
        if (front && FPages.contains(front))
            SetActivePage(front);
    }
}

void TQVPageControl::UpdatePageShortcut(TQVTabSheet* page)
{
    // Grabbing always yields a new id, so the old one is released first or the former letter would
    // go on working. An id of 0 means the page has no shortcut.
    if (page->FShortcutId) {
        releaseShortcut(page->FShortcutId);
        page->FShortcutId = 0;
    }
    // A caption such as "&File" gives Alt+F; a caption without an ampersand gives an empty
    // sequence and nothing is grabbed.
    const QKeySequence accelerator = QKeySequence::mnemonic(page->FCaption);
    if (!accelerator.isEmpty())
        page->FShortcutId = grabShortcut(accelerator, Qt::WindowShortcut);
}

bool TQVPageControl::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        const int id = static_cast<QShortcutEvent*>(event)->shortcutId();
        // Shortcut events carry only the id from grabShortcut, so the page is found by comparing
        // ids. Unmatched ids go on to the base class.
        for (TQVTabSheet* page : std::as_const(FPages)) {
            if (page->FShortcutId == id) {
                SetActivePage(page);
                return true;
            }
        }
    }
    return QWidget::event(event);
}

int TQVPageControl::ActivePageIndex() const
{
    return FActivePage ? int(FPages.indexOf(FActivePage)) : -1;
}

// Null is accepted and leaves no page active, while a page owned by another control is ignored.
// The signals come in the order OnChanging, OnHide of the old page, OnShow of the new one,
// OnChange. OnChanging receives the new index, or -1 for null, and can stop the switch before
// anything has changed.
void TQVPageControl::SetActivePage(TQVTabSheet* page)
{
    if (FDestroying || page == FActivePage)
        return;
    if (page && page->FPageControl != this)
        return;
    bool allowChange = true;
    emit OnChanging(this, page ? int(FPages.indexOf(page)) : -1, allowChange);
    if (!allowChange)
        return;
    TQVTabSheet* old = FActivePage;
    // Stored before the signals and before raise() below. Raising sends a stacking event that
    // leads back here through PageZOrderChanged, and the comparison with FActivePage then ends
    // that second call.
    FActivePage = page;
    if (old) {
        old->hide();
        emit old->OnHide(old);
    }
    if (page) {
        page->FZOrderGuard = false;
        // An active page that is marked invisible stays hidden and emits no OnShow.
        if (page->FPageVisible) {
            page->setGeometry(PageAreaRect());
            page->show();
            emit page->OnShow(page);
            page->raise();
        }
    }
    // The close button now sits on a different tab, so the hover and press state of the old one no
    // longer applies.
    FCloseState = 0;
    update();
    emit OnChange(this);
}

void TQVPageControl::SetActivePageIndex(int value)
{
    // Indexes outside the list are ignored, so -1 does not deactivate the current page;
    // SetActivePage(nullptr) does that.
    if (value < 0 || value >= FPages.size())
        return;
    SetActivePage(FPages[value]);
}

// Only remembers the page. The switch happens in Loaded, so the default can be set before the
// control is completely set up.
void TQVPageControl::SetActivePageDefault(TQVTabSheet* page)
{
    FActivePageDefault = page;
}

void TQVPageControl::Loaded()
{
    if (FActivePageDefault && FActivePageDefault != FActivePage)
        SetActivePage(FActivePageDefault);
    MarkLayoutDirty();
    update();
}

// ---------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------

bool TQVPageControl::VisualStylesEnabled()
{
    return visualStyles;
}

// Existing controls are not repainted from here; they follow the new value at their next paint.
// The theme setters below also read it and turn a request for true into false while styles are
// off.
void TQVPageControl::SetVisualStylesEnabled(bool value)
{
    visualStyles = value;
}

void TQVPageControl::Setaaa_ThemeUser(bool value)
{
    if (!VisualStylesEnabled())
        value = false;
    if (value == FThemeUser)
        return;
    FThemeUser = value;
    // FThemeUser and FThemeWindows exclude each other: switching one on switches the other off.
    // Switching one off does not bring the other back.
    if (value)
        FThemeWindows = false;
    update();
}

void TQVPageControl::Setaaa_ThemeWindows(bool value)
{
    if (!VisualStylesEnabled())
        value = false;
    if (value == FThemeWindows)
        return;
    FThemeWindows = value;
    if (value)
        FThemeUser = false;
    update();
}

void TQVPageControl::SetmyBackgroundWinColor(bool value)
{
    if (!VisualStylesEnabled())
        value = false;
    if (value == FBackgroundWinColor)
        return;
    FBackgroundWinColor = value;
    update();
}

void TQVPageControl::SetmyAutoFitTabs(bool value)
{
    if (value == FAutoFitTabs)
        return;
    // Switching this off keeps the widths from the last fitting, because they are stored in the
    // sheets as fixed widths.
    FAutoFitTabs = value;
    if (value)
        MarkLayoutDirty();
    update();
}

void TQVPageControl::SetmyIsTabControl(bool value)
{
    if (value == FIsTabControl)
        return;
    FIsTabControl = value;
    if (value) {
        // As a bare tab strip the control gets a fixed height that leaves no room for pages.
        ApplyTabControlHeight();
    } else {
        // A fixed height sets both the minimum and the maximum, so both have to be reset before
        // the control can grow again. It is then enlarged if it would be too low to show a page.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        if (height() < S(50))
            resize(width(), S(50));
    }
    update();
}

void TQVPageControl::ApplyTabControlHeight()
{
    // Tabs, indent and one line for the edge: a tab height of 24 and an indent of 2 give 27 before
    // scaling. Does nothing outside tab-strip mode, so the size setters can call it freely.
    if (FIsTabControl)
        setFixedHeight(S(FTabHeight) + S(FTopIndent) + S(1));
}

void TQVPageControl::SetmyTabListColor(TColor value)
{
    FTabListColor = value;
    update();
}

void TQVPageControl::SetmyTabListThemed(bool value)
{
    if (value == FTabListThemed)
        return;
    FTabListThemed = value;
    update();
}

void TQVPageControl::SetColor(TColor value)
{
    FColor = value;
    update();
}

void TQVPageControl::SetImages(TQVImageList* value)
{
    // Drops every connection from the old list to this control, so changes in a list no longer
    // used cause no repaints.
    if (FImages)
        disconnect(FImages, nullptr, this, nullptr);
    FImages = value;
    if (value) {
        connect(value, &TQVImageList::OnChange, this, qOverload<>(&QWidget::update));
        // When the list goes away the tabs have to be redrawn without their images.
        connect(value, &QObject::destroyed, this, qOverload<>(&QWidget::update));
    }
    update();
}

void TQVPageControl::SetIndent(int value)
{
    FIndent = value;
    update();
}

void TQVPageControl::SetOptions(TPageOptions value)
{
    FOptions = value;
    // The frame option changes the page area.
    RealignPages();
    update();
}

void TQVPageControl::SetShowTabs(bool value)
{
    if (value == FShowTabs)
        return;
    FShowTabs = value;
    RealignPages();
    MarkLayoutDirty();
    update();
    TabsLayoutChanged();
}

void TQVPageControl::SetTabAlignment(TAlignment value)
{
    FTabAlignment = value;
    update();
}

void TQVPageControl::SetTabHeight(int value)
{
    FTabHeight = value;
    // The height is settled before the pages are realigned, because PageAreaRect works from the
    // current height.
    ApplyTabControlHeight();
    RealignPages();
    update();
}

void TQVPageControl::SetTabPosition(TTabPosition value)
{
    if (value == FTabPosition)
        return;
    FTabPosition = value;
    RealignPages();
    if (FAutoFitTabs)
        MarkLayoutDirty();
    update();
}

void TQVPageControl::SetTabStyle(TTabStyle value)
{
    FTabStyle = value;
    update();
}

void TQVPageControl::SetTopIndent(int value)
{
    FTopIndent = value;
    ApplyTabControlHeight();
    RealignPages();
    update();
}

void TQVPageControl::RealignPages()
{
    const QRect area = PageAreaRect();
    // Hidden pages are resized too, so they all share one rectangle and have the right size when
    // they are shown.
    for (TQVTabSheet* page : std::as_const(FPages))
        page->setGeometry(area);
}

void TQVPageControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    RealignPages();
    update();
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

int TQVPageControl::S(int value) const
{
    return ScaleToDpi(value);
}

QFont TQVPageControl::TabFont(bool bold) const
{
    QFont result = font();
    result.setPointSize(GetUIFontSize());
    result.setBold(bold);
    return result;
}

// Measures with the bold font even for normal tabs, so a tab does not change width when it becomes
// active and bold. A caption 50 wide with a 16-wide image gives 50 + 16 + 4 + 16 = 86 before
// scaling, and an empty caption without an image gives 24. The ampersand is not counted.
int TQVPageControl::GetTabWidth(const TQVTabSheet* page) const
{
    if (page->FTabWidth != 0)
        return page->FTabWidth;
    const QFontMetrics metrics(TabFont(true));
    int result = page->FCaption.isEmpty()
                     ? S(8)
                     : metrics.size(Qt::TextSingleLine | Qt::TextShowMnemonic, page->FCaption).width();
    result += S(16);
    if (FImages && page->FImageIndex >= 0 && page->FImageIndex < FImages->Count())
        result += S(4) + FImages->Width();
    return result;
}

int TQVPageControl::StripLimit() const
{
    // Tabs have to end before this x position. A control 300 wide gives 284, or 268 when room is
    // kept for the list button.
    return width() - S(16) - (FOptions.testFlag(pgTabsPopup) ? S(16) : 0);
}

int TQVPageControl::TabsTop() const
{
    if (FTabPosition == tpTop)
        return S(FTopIndent);
    // At the bottom this is the same row as the edge line in paintEvent, so the active tab can
    // paint over that line and join the page.
    return height() - S(FTabHeight) - S(FTopIndent) - 1;
}

QRect TQVPageControl::StripRect() const
{
    if (FTabPosition == tpTop)
        return QRect(0, S(FTopIndent), width(), S(FTabHeight));
    const int bottom = height() - S(FTopIndent) - (FOptions.testFlag(pgTopBorder) ? S(1) : 0);
    return QRect(0, bottom - S(FTabHeight), width(), S(FTabHeight));
}

// Lays out the tabs from left to right and is the single source of their positions. Neighbours
// overlap by S(2): with an indent of 4 and widths 60 and 50, the tabs start at 4 and 62. Pages
// without a tab take no space, so pageIndex refers to FPages and can differ from the position in
// the result.
QList<TQVPageControl::TabPlace> TQVPageControl::TabPlaces() const
{
    QList<TabPlace> places;
    if (!FShowTabs)
        return places;
    const int limit = StripLimit();
    int left = S(FIndent);
    for (int i = 0; i < FPages.size(); ++i) {
        const TQVTabSheet* page = FPages[i];
        if (!page->FPageVisible || !page->FTabVisible)
            continue;
        const int tabWidth = GetTabWidth(page);
        // This tab and all after it are cut off by the end of the strip.
        if (left + tabWidth >= limit)
            break;
        places.append({i, left, tabWidth});
        left += tabWidth - S(2);
    }
    return places;
}

// Empty for a page that has no tab, or whose tab did not fit in the strip. Callers use this to
// tell whether the tab is on screen.
QRect TQVPageControl::TabRect(int pageIndex) const
{
    for (const TabPlace& place : TabPlaces()) {
        if (place.pageIndex == pageIndex)
            return QRect(place.left, TabsTop(), place.width, S(FTabHeight));
    }
    return QRect();
}

// Gives an index into FPages, or -1 outside the tabs. Where two tabs overlap the left one wins,
// because the loop meets it first, unless the right one is active and the diagonal test below
// gives it the point.
int TQVPageControl::TabAt(const QPoint& point) const
{
    const QRect strip = StripRect();
    if (!FShowTabs || !strip.contains(point))
        return -1;
    const QList<TabPlace> places = TabPlaces();
    const int active = ActivePageIndex();
    for (int k = 0; k < places.size(); ++k) {
        const TabPlace& place = places[k];
        if (point.x() < place.left || point.x() >= place.left + place.width)
            continue;
        // The overlap in front of the active tab, which is drawn on top: the
        // part beyond the overlap's diagonal belongs to the active tab.
        if (k + 1 < places.size() && places[k + 1].pageIndex == active && point.x() >= places[k + 1].left) {
            const int across = point.x() - places[k + 1].left;
            const int fromPages =
                FTabPosition == tpTop ? strip.bottom() - point.y() : point.y() - strip.top();
            // Compares slopes without dividing. With a strip 24 high and an overlap of 2, the
            // second overlap column (across = 1) belongs to the active tab up to 12 rows from the
            // pages, since 1 * 24 >= 12 * 2. The first column belongs to it only in the row next
            // to them.
            if (across * strip.height() >= fromPages * S(2))
                return active;
        }
        return place.pageIndex;
    }
    return -1;
}

bool TQVPageControl::CloseButtonVisible() const
{
    // The page at index 0 has no close button, and neither does an active page whose tab is cut
    // off.
    return FOptions.testFlag(pgTabCloseButton) && FPages.size() >= 2 && ActivePageIndex() >= 1 &&
           !TabRect(ActivePageIndex()).isEmpty();
}

QRect TQVPageControl::CloseButtonRect() const
{
    const QRect tab = TabRect(ActivePageIndex());
    if (tab.isEmpty())
        return QRect();
    const int size = S(16);
    const int top = tab.top() + int(std::lround((tab.height() - size) / 2.0));
    // Leaves S(4) free at the right end of the tab. Halves round away from zero, so a tab 25 high
    // puts the 16-high button 5 below its top.
    return QRect(tab.left() + tab.width() - S(20), top, size, size);
}

QRect TQVPageControl::TabsPopupButtonRect() const
{
    const int stripTop =
        FTabPosition == tpTop ? StripRect().top() : height() - S(FTabHeight) - S(FTopIndent) + S(1);
    const int size = S(16);
    return QRect(width() - S(4) - size, stripTop + S(FTabHeight) / 2 - S(8), size, size);
}

// The space left for sheets after the strip, its edge line and the border. A control of 300 by 150
// with top tabs 24 high, an indent of 2 and a border gives left 1, top 27, width 298 and height
// 122 before scaling.
QRect TQVPageControl::PageAreaRect() const
{
    int left = 0;
    int top = 0;
    int right = width();
    int bottom = height();
    if (FShowTabs) {
        if (FTabPosition == tpTop)
            top += S(FTabHeight + FTopIndent + 1);
        else
            bottom -= S(FTabHeight + FTopIndent + 1);
    }
    if (!FOptions.testFlag(pgHideBorder)) {
        left += S(1);
        right -= S(1);
        bottom -= S(1);
        // With tabs at the top, the edge line already separates the page from the strip, so no
        // further border row is taken off there.
        if (FTabPosition != tpTop || !FShowTabs)
            top += S(1);
    }
    // A control smaller than its strip gives an empty page area instead of a negative size.
    return QRect(left, top, qMax(0, right - left), qMax(0, bottom - top));
}

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

TQVTabColors TQVPageControl::TabColors() const
{
    const TColor B = FBorderColor;
    const bool bottom = FTabPosition == tpBottom;
    // The first match wins: styles switched off, then FThemeUser, then FThemeWindows, and only
    // then FTabStyle. EdgeLineColors follows the same order, and the two must stay matched or the
    // line under the active tab stands out.
    if (!VisualStylesEnabled())
        return {clBtnFace, clBtnFace, clBtnShadow, clBtnShadow, clBtnFace, false};
    // mix p % I: the inactive fill blended into the active one.
    auto tab = [](TColor active, TColor inactive, TColor activeOutline, TColor inactiveOutline,
                  int hotPercent) {
        return TQVTabColors{
            active, inactive, activeOutline, inactiveOutline, BlendPercent(inactive, active, hotPercent),
            true};
    };
    if (FThemeUser) {
        if (bottom)
            return tab(LightFace, SilverFace, B, B, 60);
        return tab(LightFace, clBtnFace, B, B, 50);
    }
    if (FThemeWindows)
        return {LightFace, clBtnFace, B, B, HotBlue, true};
    const TColor whiteBlend = BlendPercent(clWhite, clBtnFace, 55);
    switch (FTabStyle) {
    case tsClassic:
        return {clBtnFace, clBtnFace, clBtnShadow, clBtnShadow, clBtnFace, true};
    case tsSkinSilver:
        return tab(SilverFace, whiteBlend, SilverFace, B, 50);
    case tsSkinBlue:
        return tab(BlueFace, whiteBlend, BlueFace, B, 50);
    case tsContrast:
        return tab(LightFace, SilverFace, B, B, bottom ? 60 : 65);
    case tsWin:
        return {LightFace, clBtnFace, B, B, HotBlue, true};
    case tsWinXP:
        return tab(rgb(0xFAFAFA), clBtnFace, B, B, 50);
    case tsWinBlue:
        return tab(LightFace, clBtnFace, B, B, 50);
    case tsSystem:
        break;
    }
    // Reached by tsSystem, which has no entry of its own in the switch.
    return {clBtnFace, BlendPercent(clWindow, clBtnFace, 30), B, B, HotBlue, true};
}

// Line runs under the whole strip and UnderActive replaces it below the active tab; for
// tsSkinSilver that is SilverFace, the tab's own fill, so tab and page look joined. NoActiveTab is
// used when the active page has no tab in the strip.
TQVEdgeLineColors TQVPageControl::EdgeLineColors() const
{
    const TColor B = FBorderColor;
    const TColor halfShadow = BlendPercent(clBtnFace, clBtnShadow, 50);
    if (!VisualStylesEnabled())
        return {clBtnShadow, clBtnFace, clBtnShadow};
    if (FThemeUser)
        return {B, LightFace, halfShadow};
    if (FThemeWindows)
        return {B, LightFace, LightFace};
    switch (FTabStyle) {
    case tsClassic:
        return {clBtnShadow, clBtnFace, clBtnShadow};
    case tsSkinSilver:
        return {B, SilverFace, halfShadow};
    case tsSkinBlue:
        return {B, BlueFace, halfShadow};
    case tsContrast:
        return {clBtnShadow, LightFace, LightFace};
    case tsWin:
    case tsWinXP:
    case tsWinBlue:
        return {B, LightFace, LightFace};
    case tsSystem:
        break;
    }
    return {B, clBtnFace, B};
}

TColor TQVPageControl::BorderLineColor() const
{
    // The classic style counts only while neither theme flag is set, because those flags outrank
    // FTabStyle.
    if (!VisualStylesEnabled() || (FTabStyle == tsClassic && !FThemeUser && !FThemeWindows))
        return clBtnShadow;
    return FBorderColor;
}

// Null asks for the control's own colour. FThemeUser comes before the light background options,
// and clNone and clDefault are replaced because a fill needs a real colour.
TColor TQVPageControl::GetSheetBackColor(const TQVTabSheet* page) const
{
    if (FThemeUser)
        return clBtnFace;
    if (FThemeWindows || FBackgroundWinColor)
        return LightFace;
    const TColor color = page ? page->Color() : FColor;
    return color == clNone || color == clDefault ? clBtnFace : color;
}

// ---------------------------------------------------------------------------
// Fitting the tabs
// ---------------------------------------------------------------------------

void TQVPageControl::AutoFitTabs()
{
    if (FPages.isEmpty())
        return;
    const int count = int(FPages.size());
    QList<int> widths;
    for (TQVTabSheet* page : std::as_const(FPages)) {
        // A width stored by an earlier fitting would be returned unchanged, so it is cleared to
        // get the natural width.
        page->FTabWidth = 0;
        widths.append(GetTabWidth(page));
    }
    auto sum = [&widths] {
        int total = 0;
        for (int w : std::as_const(widths))
            total += w;
        return total;
    };
    int total = sum();
    const int available = StripLimit();
    // The cap is an equal share less a small gap, and narrower tabs keep their width. With 284
    // available and natural widths 120, 60, 90 and 50, the cap is 70 and the total falls from 320
    // to 250.
    const int maximum = available / count - S(1);
    if (total > available) {
        for (int& w : widths)
            w = qMin(w, maximum);
        total = sum();
    }
    for (int round = 0; round < 100 && total > available; ++round) {
        const int cut = (total - available) / count;
        if (cut <= 0)
            break;
        for (int& w : widths)
            w = qMax(w - cut, S(40));
        const int next = sum();
        if (next == total)
            break;
        total = next;
    }
    for (int i = 0; i < count; ++i)
        FPages[i]->SetTabWidth(widths[i]);
}

// ---------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------

void TQVPageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const bool top = FTabPosition == tpTop;
    const bool styles = VisualStylesEnabled();
    auto fill = [&painter](const QRect& r, TColor color) { painter.fillRect(r, qcolor(color)); };

    fill(rect(), FColor);
    if (FFirstPaint) {
        FFirstPaint = false;
        TabsLayoutChanged();
    }

    if (FPages.isEmpty())
        fill(rect(), styles && !FThemeUser && (FThemeWindows || FBackgroundWinColor) ? LightFace : FColor);

    const int stripDepth = S(FTabHeight + FTopIndent + 1);
    // With no sheet on screen nothing else covers the page area, so the control fills it.
    if (!FActivePage || !FActivePage->FPageVisible) {
        QRect area = rect();
        if (FShowTabs) {
            if (top)
                area.setTop(stripDepth);
            else
                area.setBottom(h - stripDepth - 1);
        }
        fill(area, clBtnFace);
    }

    // The row between tabs and pages: just below the tabs when they are at the top, and their
    // first row when they are at the bottom.
    const int edgeY = top ? S(FTabHeight + FTopIndent) : h - S(FTabHeight) - S(FTopIndent) - 1;
    auto drawBorder = [&] {
        if (FIsTabControl || (FOptions.testFlag(pgHideBorder) && !FPages.isEmpty()))
            return;
        painter.setPen(qcolor(BorderLineColor()));
        painter.setBrush(Qt::NoBrush);
        if (!FShowTabs) {
            // A one-pixel pen draws a rectangle one pixel larger than its given size, so both
            // sizes are reduced to keep the right and bottom lines inside.
            painter.drawRect(0, 0, w - 1, h - 1);
        } else if (top) {
            painter.drawLine(0, edgeY, 0, h - 1);
            painter.drawLine(0, h - 1, w - 1, h - 1);
            painter.drawLine(w - 1, edgeY, w - 1, h - 1);
        } else {
            painter.drawLine(0, 0, 0, edgeY);
            painter.drawLine(0, 0, w - 1, 0);
            painter.drawLine(w - 1, 0, w - 1, edgeY);
        }
    };
    drawBorder();

    if (FShowTabs) {
        const int bandDepth = S(FTabHeight + FTopIndent);
        const QRect band =
            top ? QRect(0, 0, w, bandDepth) : QRect(0, h - bandDepth - S(1), w, bandDepth + S(1));
        fill(band, FTabListThemed ? LightFace : FTabListColor);
        if (FOptions.testFlag(pgTopBorder)) {
            painter.setPen(qcolor(clGrayText));
            const int y = top ? 0 : h - 1;
            painter.drawLine(0, y, w - 1, y);
        }
        // The strip's fill has just covered the part of the border that touches it, so the border
        // is drawn again.
        drawBorder();
        if (FActivePage) {
            const QList<TabPlace> places = TabPlaces();
            const int active = ActivePageIndex();
            // Points into the local list of places, which stays unchanged until the active tab has
            // been drawn.
            const TabPlace* activePlace = nullptr;
            for (const TabPlace& place : places) {
                if (place.pageIndex == active)
                    activePlace = &place;
                else
                    DrawTab(painter, place, false);
            }
            const TQVEdgeLineColors edge = EdgeLineColors();
            if (activePlace) {
                painter.setPen(qcolor(edge.Line));
                painter.drawLine(0, edgeY, w - 1, edgeY);
                painter.setPen(qcolor(edge.UnderActive));
                painter.drawLine(activePlace->left + S(1), edgeY,
                                 activePlace->left + activePlace->width - S(2) - 1, edgeY);
                // Drawn last so that it lies over both neighbours and over the edge line.
                DrawTab(painter, *activePlace, true);
                if (CloseButtonVisible())
                    DrawCloseButton(painter);
            } else {
                painter.setPen(qcolor(edge.NoActiveTab));
                painter.drawLine(0, edgeY, w - 1, edgeY);
            }
        }
    }

    if (FOptions.testFlag(pgTabsPopup))
        DrawTabsPopupButton(painter);

    if (FLayoutDirty) {
        // Cleared before fitting. AutoFitTabs stores the widths through SetTabWidth, which
        // requests another paint; that one draws the new widths and, with the flag cleared, does
        // not fit them again.
        FLayoutDirty = false;
        if (FAutoFitTabs)
            AutoFitTabs();
        TabsLayoutChanged();
    }
}

void TQVPageControl::DrawTab(QPainter& painter, const TabPlace& place, bool active)
{
    const TQVTabSheet* page = FPages[place.pageIndex];
    const TQVTabColors colors = TabColors();
    const bool styles = VisualStylesEnabled();
    const bool hot = !active && page == FHotPage;
    const bool hotFill = hot && styles && colors.HasHot;
    const QRect tab(place.left, TabsTop(), place.width, S(FTabHeight));
    auto fill = [&painter](const QRect& r, TColor color) { painter.fillRect(r, qcolor(color)); };

    // The accent bar of active (and some hot) top tabs.
    TColor accent = clNone;
    if (FThemeUser)
        accent = AccentBlue;
    else if (FTabStyle == tsWinXP)
        accent = AccentOrange;
    else if (FTabStyle == tsWinBlue)
        accent = AccentBlue;

    if (FTabPosition == tpTop) {
        if (active) {
            fill(tab, colors.ActiveOutline);
            // Extends S(1) below the tab to cover the edge line. A tab at row 0 with a height of
            // 24 is filled through row 24, which is where the line runs.
            fill(QRect(tab.left() + 1, tab.top() + 1, tab.width() - 2, tab.height() - 1 + S(1)),
                 colors.Active);
            if (accent != clNone)
                fill(QRect(tab.left(), tab.top(), tab.width(), S(3)), accent);
        } else {
            // Inactive tabs start S(3) lower, which makes the active one stand out above them.
            const QRect lowered = tab.adjusted(0, S(3), 0, 0);
            fill(lowered, colors.InactiveOutline);
            fill(QRect(lowered.left() + 1, lowered.top() + 1, lowered.width() - 2, lowered.height() - 1),
                 hotFill ? colors.Hot : colors.Inactive);
            if (hot && styles && accent != clNone)
                fill(QRect(lowered.left(), lowered.top(), lowered.width(), S(3)), accent);
        }
    } else {
        const int L = tab.left();
        const int T = tab.top();
        const int B = tab.top() + tab.height() - 1;
        // The shape stops short by the overlap, so bottom tabs meet at their sides instead of
        // covering each other.
        const int R = tab.left() + tab.width() - S(2);
        // Inactive bottom tabs end S(1) higher than the active one.
        const int o = active ? 0 : S(1);
        const QPolygon shape({QPoint(L, T), QPoint(L, B - S(2) - o), QPoint(L + S(2), B - o),
                              QPoint(R - S(2), B - o), QPoint(R, B - S(2) - o), QPoint(R, T)});
        painter.setPen(qcolor(active ? clBtnShadow : colors.InactiveOutline));
        painter.setBrush(qcolor(active ? colors.Active : (hotFill ? colors.Hot : colors.Inactive)));
        painter.drawPolygon(shape);
        if (active) {
            painter.setPen(qcolor(colors.Active));
            // Paints over the outline along the first row, so the active tab opens into the page
            // above it.
            painter.drawLine(L + 1, T, R, T);
        }
    }
    DrawTabContent(painter, page, tab, active);
}

void TQVPageControl::DrawTabContent(QPainter& painter, const TQVTabSheet* page, QRect tab, bool active)
{
    // A bold caption still fits because GetTabWidth measured it in bold.
    painter.setFont(TabFont(active && FOptions.testFlag(pgBoldActiveTab)));
    QRect text = tab.adjusted(S(2), 0, 0, 0);
    if (FTabAlignment == taLeftJustify)
        text.adjust(S(2), 0, 0, 0);
    else if (FTabAlignment == taRightJustify)
        text.adjust(0, 0, -S(2), 0);
    if (!active && FTabPosition == tpTop)
        text.translate(0, S(4));

    if (FImages && page->FImageIndex >= 0 && page->FImageIndex < FImages->Count()) {
        const int imageWidth = FImages->Width();
        const int imageTop =
            TabsTop() + S(FTabHeight / 2) - FImages->Height() / 2 + S(2) - (active ? S(3) : 0);
        // Taken before the text rectangle is narrowed below, since the image is placed from the
        // original left side.
        int imageLeft = text.left() + S(8);
        switch (FTabAlignment) {
        case taLeftJustify:
            text.setLeft(text.left() + S(6) + imageWidth);
            break;
        case taRightJustify: {
            const int textRight = text.left() + text.width();
            // The image goes to the right end and the text stops before it: with a right end of
            // 200 and a 16-wide image, the image starts at 186 and the text ends at 180.
            imageLeft = textRight - imageWidth + S(2);
            text.setWidth(qMax(0, textRight - imageWidth - S(4) - text.left()));
            break;
        }
        case taCenter:
            text.setLeft(text.left() + imageWidth);
            break;
        }
        painter.drawPixmap(imageLeft, imageTop, FImages->Pixmap(page->FImageIndex));
    }

    int alignment = Qt::AlignHCenter;
    if (FTabAlignment == taLeftJustify)
        alignment = Qt::AlignLeft;
    else if (FTabAlignment == taRightJustify)
        alignment = Qt::AlignRight;
    const QString caption =
        painter.fontMetrics().elidedText(page->FCaption, Qt::ElideRight, text.width(), Qt::TextShowMnemonic);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text, alignment | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, caption);
}

void TQVPageControl::DrawCloseButton(QPainter& painter)
{
    const QRect button = CloseButtonRect();
    const bool hot = FCloseState & CloseHot;
    const bool pressed = FCloseState & ClosePressed;
    if (hot) {
        painter.setPen(Qt::black);
        painter.setBrush(qcolor(pressed ? clBtnShadow : clBtnFace));
        painter.drawRect(button.adjusted(0, 0, -1, -1));
    } else {
        // Covers slightly more than the button in the tab's colour, so the end of a long caption
        // does not show behind the cross.
        painter.fillRect(button.adjusted(-2, -2, 2, 2), qcolor(TabColors().Active));
    }
    // Two diagonals, each two pixels wide, in a square centred in the button.
    const int x = button.left() + (button.width() - S(10)) / 2;
    const int y = button.top() + (button.height() - S(10)) / 2;
    const int dx = S(9);
    const int dy = S(8);
    // Without a pen only the fill is drawn; an outline would thicken the strokes.
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolor(hot ? clBlack : CrossGrey));
    painter.drawPolygon(
        QPolygon({QPoint(x, y), QPoint(x + 2, y), QPoint(x + dx, y + dy), QPoint(x + dx - 2, y + dy)}));
    painter.drawPolygon(
        QPolygon({QPoint(x + dx - 2, y), QPoint(x + dx, y), QPoint(x + 2, y + dy), QPoint(x, y + dy)}));
}

void TQVPageControl::DrawTabsPopupButton(QPainter& painter)
{
    const QRect button = TabsPopupButtonRect();
    if (FHotButton == TabsPopupButton) {
        painter.setPen(qcolor(clHighlight));
        painter.setBrush(qcolor(BlendPercent(clHighlight, clWindow, 20)));
        painter.drawRect(button.adjusted(0, 0, -1, -1));
    }
    const int l = button.left();
    const int t = button.top();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    // A small triangle pointing down, four units in from each side of the 16-unit button.
    painter.drawPolygon(QPolygon({QPoint(l + S(4), t + S(7)), QPoint(l + S(11), t + S(7)),
                                  QPoint(l + S(8), t + S(10)), QPoint(l + S(7), t + S(10))}));
}

// ---------------------------------------------------------------------------
// Mouse and the list of tabs
// ---------------------------------------------------------------------------

void TQVPageControl::PressDown(QMouseEvent* event, bool doubleClick)
{
    const QPoint point = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
    FPressedPage = GetPages(TabAt(point));
    // A tab is activated on press, by any mouse button. A double click does not activate again, as
    // its first press has already done so.
    if (!doubleClick && FPressedPage)
        SetActivePage(FPressedPage);
    // Checked after the activation, because SetActivePage clears FCloseState and the button's
    // place depends on which tab is active now.
    if (event->button() == Qt::LeftButton && CloseButtonVisible() && CloseButtonRect().contains(point))
        FCloseState |= ClosePressed;
    FPressedButton =
        FOptions.testFlag(pgTabsPopup) && TabsPopupButtonRect().contains(point) ? TabsPopupButton : 0;
    update();
}

void TQVPageControl::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    PressDown(event, false);
}

void TQVPageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Not the base class: it would treat the second press as a plain one.
    PressDown(event, true);
}

void TQVPageControl::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    const int hotButton =
        FOptions.testFlag(pgTabsPopup) && TabsPopupButtonRect().contains(point) ? TabsPopupButton : 0;
    TQVTabSheet* hotPage = GetPages(TabAt(point));
    // Only the hover bit is worked out again. The press bit stays, so dragging off the button and
    // back shows it pressed again.
    int closeState = FCloseState & ~CloseHot;
    if (CloseButtonVisible() && CloseButtonRect().contains(point))
        closeState |= CloseHot;
    // Moves that change nothing cause no repaint.
    if (hotButton != FHotButton || hotPage != FHotPage || closeState != FCloseState) {
        FHotButton = hotButton;
        FHotPage = hotPage;
        FCloseState = closeState;
        update();
    }
}

void TQVPageControl::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (FPressedButton == TabsPopupButton && TabsPopupButtonRect().contains(point)) {
        ShowTabsPopup();
        // While a menu is open it takes the mouse moves, so the hover state is checked against the
        // real cursor position.
        if (!TabsPopupButtonRect().contains(mapFromGlobal(QCursor::pos())))
            FHotButton = 0;
    }
    const int index = TabAt(point);
    // A click counts only when press and release fall on the same page. RemovePage clears
    // FPressedPage, so a page removed in between does not match.
    if (FPressedPage && index >= 0 && FPages[index] == FPressedPage)
        emit OnTabClick(this, index);
    // Press and release must both be on the close button, so dragging away cancels. The index is
    // fixed now, and with this as context Qt drops the queued call if the control is destroyed
    // first.
    if ((FCloseState & ClosePressed) && CloseButtonVisible() && CloseButtonRect().contains(point)) {
        // The owner hears of it after the mouse handling has finished.
        const int closing = ActivePageIndex();
        QMetaObject::invokeMethod(
            this, [this, closing] { WMPageClose(closing); }, Qt::QueuedConnection);
    }
    FCloseState &= ~ClosePressed;
    FPressedButton = 0;
    FPressedPage = nullptr;
    update();
    QWidget::mouseReleaseEvent(event);
}

void TQVPageControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    FHotPage = nullptr;
    FHotButton = 0;
    FCloseState = 0;
    update();
}

// Only reports the request; the page stays until a handler removes it.
void TQVPageControl::WMPageClose(int pageIndex)
{
    emit OnPageClose(this, pageIndex);
}

void TQVPageControl::ShowTabsPopup()
{
    const QRect button = TabsPopupButtonRect();
    const QPoint point = mapToGlobal(QPoint(button.left(), button.top() + button.height()));
    // The handler gets the screen position below the button and shows its own list; the built-in
    // menu is left untouched.
    if (FOptions.testFlag(pgCustomTabsPopup)) {
        emit OnCustomTabsPopup(this, point.x(), point.y());
        return;
    }
    // Clearing also deletes the old actions with their connections, so earlier page indexes cannot
    // be triggered again.
    FTabsPopup->clear();
    for (int i = 0; i < FPages.size(); ++i) {
        // Tabs that did not fit in the strip are listed too, which makes their pages reachable
        // from here.
        const TQVTabSheet* page = FPages[i];
        if (!page->FPageVisible || !page->FTabVisible)
            continue;
        QAction* item = FTabsPopup->addAction(page->FCaption);
        if (FImages && page->FImageIndex >= 0 && page->FImageIndex < FImages->Count())
            item->setIcon(FImages->Icon(page->FImageIndex));
        connect(item, &QAction::triggered, this, [this, i] { SetActivePageIndex(i); });
    }
    FTabsPopup->popup(point);
}

// Applies the font to the control and then to each page separately; null is ignored.
void ApplyUIFontToPages(TQVPageControl* pages)
{
    if (!pages)
        return;
    ApplyUIFont(pages);
    for (int i = 0; i < pages->GetPageCount(); ++i)
        ApplyUIFont(pages->GetPages(i));
}
