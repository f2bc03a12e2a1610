#pragma once
// TQVPageControl: the program's own page control. A custom-drawn strip of
// tabs above or below a stack of TQVTabSheet pages, with eight tab styles,
// hot tracking, an optional list-of-tabs button at the end of the strip, an
// optional close button on the active tab, tab widths that shrink so that
// all tabs fit, and a mode in which it is only a tab strip.
//
// Pages join the control through their constructor or SetPageControl; a
// page that is destroyed or given another parent leaves it. The control
// removes no page itself: its close button only raises OnPageClose (queued,
// after the mouse handling has finished).
//
// Lengths are designed at 96 DPI and scaled with ScaleToDpi; colours are
// TColor values ($00BBGGRR or system colours).
#include <QFlags>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include "qvcolor.h"

class QMenu;
class QPainter;
class TQVImageList;
class TQVPageControl;

// Inserting something other than a page into a page control.
class EInvalidOperation : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

enum TTabStyle { tsClassic, tsSkinSilver, tsSkinBlue, tsContrast, tsWin, tsWinXP, tsWinBlue, tsSystem };
enum TTabPosition { tpTop, tpBottom };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TPageOption {
    pgBoldActiveTab = 0x01,   // the active tab's caption is bold
    pgCustomTabsPopup = 0x02, // the list-of-tabs button raises OnCustomTabsPopup
    pgHideBorder = 0x04,      // no frame around the pages
    pgTabsPopup = 0x08,       // a list-of-tabs button at the end of the strip
    pgTabCloseButton = 0x10,  // a close button on the active tab
    pgTopBorder = 0x20        // a line along the outer edge of the strip
};
Q_DECLARE_FLAGS(TPageOptions, TPageOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPageOptions)

// Per channel X × P/100 + Y × (100 − P)/100, rounded to the nearest value;
// P below 3 gives Y, above 98 gives X. System colours are resolved first.
TColor BlendPercent(TColor X, TColor Y, int P);

// The four colours of a tab and the fill of a hot (inactive, under the
// mouse) tab; HasHot is false where hot tabs look like the others.
struct TQVTabColors
{
    TColor Active;
    TColor Inactive;
    TColor ActiveOutline;
    TColor InactiveOutline;
    TColor Hot;
    bool HasHot;
};

// The line between strip and pages: its colour, its colour under the
// active tab, and its colour when the active tab is not drawn.
struct TQVEdgeLineColors
{
    TColor Line;
    TColor UnderActive;
    TColor NoActiveTab;
};

class TQVTabSheet : public QWidget
{
    Q_OBJECT
public:
    // Joins pageControl when one is given.
    explicit TQVTabSheet(TQVPageControl* pageControl = nullptr);
    ~TQVTabSheet() override;

    TQVPageControl* PageControl() const { return FPageControl; }
    // Leaves the old page control and joins the new one (nullptr: none).
    void SetPageControl(TQVPageControl* pageControl);

    // The tab's text; an "&" marks the accelerator (Alt+letter).
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    // The page's colour; follows the page control's while ParentColor.
    TColor Color() const;
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    // The position in the page list; -1 without page control.
    int PageIndex() const;
    void SetPageIndex(int value);
    bool PageVisible() const { return FPageVisible; }
    void SetPageVisible(bool value);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    // 0 = the width follows the caption.
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int value);

signals:
    void OnShow(TQVTabSheet* Sender);
    void OnHide(TQVTabSheet* Sender);
    // After the page has painted its background.
    void OnPaint(TQVTabSheet* Sender, QPainter& painter);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TQVPageControl;

    QString FCaption;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    int FImageIndex = -1;
    bool FPageVisible = true;
    bool FTabVisible = true;
    int FTabWidth = 0;
    TQVPageControl* FPageControl = nullptr;
    // Set until the page control first activates the page: until then a
    // change of the page's stacking order makes nothing active.
    bool FZOrderGuard = true;
    // The accelerator's shortcut id at the page control (0 none).
    int FShortcutId = 0;
};

class TQVPageControl : public QWidget
{
    Q_OBJECT
public:
    explicit TQVPageControl(QWidget* parent = nullptr);
    ~TQVPageControl() override;

    // Pages.
    int GetPageCount() const { return int(FPages.size()); }
    // nullptr outside 0 .. count - 1.
    TQVTabSheet* GetPages(int Index) const;
    // Puts a page into the control; anything else raises EInvalidOperation
    // ("Cannot insert QPushButton into TQVPageControl") and is not inserted.
    void InsertControl(QWidget* control);

    TQVTabSheet* ActivePage() const { return FActivePage; }
    // nullptr or one of the control's own pages (others are ignored);
    // OnChanging may refuse the change, OnChange follows it.
    void SetActivePage(TQVTabSheet* page);
    int ActivePageIndex() const;
    // An index outside 0 .. count - 1 changes nothing.
    void SetActivePageIndex(int value);
    // The page that Loaded activates.
    TQVTabSheet* ActivePageDefault() const { return FActivePageDefault; }
    void SetActivePageDefault(TQVTabSheet* page);
    // Called by the owner once the control and its pages are set up:
    // activates ActivePageDefault and fits the tabs at the next paint.
    void Loaded();

    // Appearance.
    bool aaa_ThemeUser() const { return FThemeUser; }
    void Setaaa_ThemeUser(bool value);
    bool aaa_ThemeWindows() const { return FThemeWindows; }
    void Setaaa_ThemeWindows(bool value);
    bool myBackgroundWinColor() const { return FBackgroundWinColor; }
    void SetmyBackgroundWinColor(bool value);
    bool myAutoFitTabs() const { return FAutoFitTabs; }
    void SetmyAutoFitTabs(bool value);
    bool myIsTabControl() const { return FIsTabControl; }
    void SetmyIsTabControl(bool value);
    TColor myTabListColor() const { return FTabListColor; }
    void SetmyTabListColor(TColor value);
    bool myTabListThemed() const { return FTabListThemed; }
    void SetmyTabListThemed(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TQVImageList* Images() const { return FImages; }
    void SetImages(TQVImageList* value);
    int Indent() const { return FIndent; }
    void SetIndent(int value);
    TPageOptions Options() const { return FOptions; }
    void SetOptions(TPageOptions value);
    bool ShowTabs() const { return FShowTabs; }
    void SetShowTabs(bool value);
    TAlignment TabAlignment() const { return FTabAlignment; }
    void SetTabAlignment(TAlignment value);
    int TabHeight() const { return FTabHeight; }
    void SetTabHeight(int value);
    TTabPosition TabPosition() const { return FTabPosition; }
    void SetTabPosition(TTabPosition value);
    TTabStyle TabStyle() const { return FTabStyle; }
    void SetTabStyle(TTabStyle value);
    int TopIndent() const { return FTopIndent; }
    void SetTopIndent(int value);

    // Whether the desktop draws with visual styles (the theme flags and the
    // themed colours need them). On by default; tests switch it.
    static bool VisualStylesEnabled();
    static void SetVisualStylesEnabled(bool value);

    // Geometry (control coordinates).
    // The width of a page's tab: TabWidth, or the caption's width in bold
    // plus room for the image.
    int GetTabWidth(const TQVTabSheet* page) const;
    // The tab of a page as drawn when active (empty when the tab is not
    // drawn: hidden, or beyond the end of the strip).
    QRect TabRect(int pageIndex) const;
    // The page whose tab lies under the point; -1 for none.
    int TabAt(const QPoint& point) const;
    QRect CloseButtonRect() const;
    // Whether the active tab carries a close button.
    bool CloseButtonVisible() const;
    QRect TabsPopupButtonRect() const;
    // The area the pages fill.
    QRect PageAreaRect() const;
    // The end of the strip: tabs must end before it.
    int StripLimit() const;

    // Colours of the current style and flags.
    TQVTabColors TabColors() const;
    TQVEdgeLineColors EdgeLineColors() const;
    // The border around the pages.
    TColor BorderLineColor() const;
    // A page's background.
    TColor GetSheetBackColor(const TQVTabSheet* page) const;

    // Shrinks the tab widths so that all tabs fit into the strip (paint does
    // this when the layout changed and myAutoFitTabs is on).
    void AutoFitTabs();
    bool LayoutDirty() const { return FLayoutDirty; }
    // Opens the list of tabs below the list-of-tabs button.
    void ShowTabsPopup();
    // The built-in list of tabs (filled by ShowTabsPopup).
    QMenu* TabsPopupMenu() const { return FTabsPopup.get(); }

signals:
    void OnChange(TQVPageControl* Sender);
    void OnChanging(TQVPageControl* Sender, int PageIndex, bool& AllowChange);
    void OnTabClick(TQVPageControl* Sender, int PageIndex);
    void OnPageClose(TQVPageControl* Sender, int PageIndex);
    // Replaces the built-in list of tabs (pgCustomTabsPopup); X and Y in
    // screen coordinates.
    void OnCustomTabsPopup(TQVPageControl* Sender, int X, int Y);

protected:
    // Called at the first paint, after each fitting of the tabs and when
    // ShowTabs changes. Nothing here; for subclasses.
    virtual void TabsLayoutChanged() {}

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    friend class TQVTabSheet;

    struct TabPlace
    {
        int pageIndex;
        int left;
        int width;
    };

    int S(int value) const;
    // The tabs drawn, left to right.
    QList<TabPlace> TabPlaces() const;
    int TabsTop() const;
    QRect StripRect() const;
    QFont TabFont(bool bold) const;

    void AddPage(TQVTabSheet* page);
    void RemovePage(TQVTabSheet* page);
    void MovePage(TQVTabSheet* page, int index);
    void PageZOrderChanged(TQVTabSheet* page);
    void UpdatePageShortcut(TQVTabSheet* page);
    void RealignPages();
    void ApplyTabControlHeight();
    void MarkLayoutDirty() { FLayoutDirty = true; }
    void PressDown(QMouseEvent* event, bool doubleClick);
    void WMPageClose(int pageIndex);

    void DrawTab(QPainter& painter, const TabPlace& place, bool active);
    void DrawTabContent(QPainter& painter, const TQVTabSheet* page, QRect tab, bool active);
    void DrawCloseButton(QPainter& painter);
    void DrawTabsPopupButton(QPainter& painter);

    QList<TQVTabSheet*> FPages;
    TQVTabSheet* FActivePage = nullptr;
    QPointer<TQVTabSheet> FActivePageDefault;
    QPointer<TQVImageList> FImages;

    bool FThemeUser = true;
    bool FThemeWindows = false;
    bool FBackgroundWinColor = false;
    bool FAutoFitTabs = true;
    bool FIsTabControl = false;
    TColor FTabListColor = clBtnFace;
    bool FTabListThemed = false;
    TColor FColor = clBtnFace;
    int FIndent = 0;
    TPageOptions FOptions;
    bool FShowTabs = true;
    TAlignment FTabAlignment = taCenter;
    int FTabHeight = 25;
    TTabPosition FTabPosition = tpTop;
    TTabStyle FTabStyle = tsSystem;
    int FTopIndent = 3;

    // The border colour B, computed once.
    TColor FBorderColor;
    TQVTabSheet* FHotPage = nullptr;
    TQVTabSheet* FPressedPage = nullptr;
    int FHotButton = 0;     // 1: the list-of-tabs button
    int FPressedButton = 0; // 1: the list-of-tabs button
    int FCloseState = 0;    // CloseHot | ClosePressed
    bool FLayoutDirty = true;
    bool FFirstPaint = true;
    bool FDestroying = false;
    std::unique_ptr<QMenu> FTabsPopup;
};

// The UI font for the control and each of its pages (form preparation).
void ApplyUIFontToPages(TQVPageControl* pages);
