// The own page control: the page list and the page change, the geometry of
// the strip, fitting the tabs, the colour styles as painted, the close
// button, the list of tabs and the accelerators (offscreen).
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "QVIconImage.h"
#include "QVPageControl.h"
#include "mytool_forms.h"

namespace {

// Checks a tab control through its calls, its painted pixels and simulated input. A page joins the
// control by being constructed with it as parent, and from then on the control follows its moves,
// destruction and reparenting. Most tests share a fixture that pins the DPI and the visual styles,
// two settings shared by all controls on which sizes and colours depend. Expected colours are
// written as 0xRRGGBB and turned here into TColor order with red in the low byte, so 0x0078D7
// becomes 0xD77800.
TColor rgb(quint32 value)
{
    return TColor(((value >> 16) & 0xFF) | (value & 0xFF00) | ((value & 0xFF) << 16));
}

// Resolves a system colour by a round trip through QColor, so that a constant such as clBtnFace
// compares equal to the painted pixel or blend it stands for.
TColor solid(TColor color)
{
    return qvcolor::FromQColor(qvcolor::ToQColor(color));
}

// Each test gets a new window with one control in it. The window is laid out only once it is
// shown, so tests that never show it set the control's size themselves.
class PageControlTest : public ::testing::Test
{
protected:
    QWidget window;
    // A child of window and freed with it, so a test must not delete it.
    TQVPageControl* control = nullptr;

    void SetUp() override
    {
        // Set before the control exists, so that values such as a tab height of 25 are exact
        // pixels on every screen.
        SetScreenDpiOverride(96);
        TQVPageControl::SetVisualStylesEnabled(true);
        auto* layout = new QVBoxLayout(&window);
        // Without margins the control fills the window, and its size equals the window's.
        layout->setContentsMargins(0, 0, 0, 0);
        control = new TQVPageControl(&window);
        layout->addWidget(control);
        window.resize(400, 200);
    }
    void TearDown() override
    {
        // Both settings outlive the fixture. Two tests switch the visual styles off and count on
        // this call to turn them on again for the next test.
        SetScreenDpiOverride(0);
        TQVPageControl::SetVisualStylesEnabled(true);
    }

    // count pages of fixed tab width and empty captions (nothing drawn over
    // the tab colours).
    QList<TQVTabSheet*> addPages(int count, int tabWidth = 80)
    {
        // Comes first, because with fitting on the next paint would replace the widths set below.
        control->SetmyAutoFitTabs(false);
        QList<TQVTabSheet*> pages;
        for (int i = 0; i < count; ++i) {
            // The parent argument is enough to insert the page. The returned list only borrows the
            // pointers, as the control owns the pages.
            auto* page = new TQVTabSheet(control);
            page->SetTabWidth(tabWidth);
            pages.append(page);
        }
        return pages;
    }

    void showWindow()
    {
        window.show();
        // ASSERT needs a function returning void, and a failure leaves this helper only, while the
        // calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    TColor pixel(const QImage& image, int x, int y) const
    {
        // x and y count image pixels, which equal control coordinates while the grab has a device
        // pixel ratio of 1.
        return qvcolor::FromQColor(image.pixelColor(x, y));
    }
};

} // namespace

TEST(BlendPercent, BlendsPerChannelAndKeepsTheEnds)
{
    // percent is the share of x. 30 percent red over blue gives 76.5 and 178.5, rounded up to 0x4D
    // and 0xB3. Near the ends the result snaps: 2 gives y itself, while 3 gives 7.65 and so 8; 99
    // gives x itself, while 98 gives 249.9 and so 250.
    const struct
    {
        TColor x;
        TColor y;
        int percent;
        TColor result;
    } cases[] = {
        {clWhite, clBlack, 50, rgb(0x808080)}, // 127.5 rounds up
        {rgb(0xFF0000), rgb(0x0000FF), 30, rgb(0x4D00B3)},
        {clWhite, clBlack, 2, clBlack},
        {clWhite, clBlack, 3, rgb(0x080808)},
        {clWhite, clBlack, 99, clWhite},
        {clWhite, clBlack, 98, rgb(0xFAFAFA)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlendPercent(c.x, c.y, c.percent), c.result) << c.percent;
    // System colours are resolved first.
    EXPECT_EQ(BlendPercent(clBtnFace, clBlack, 100), solid(clBtnFace));
    // One percent snaps to the second colour, which must still come back resolved and not as the
    // system constant.
    EXPECT_FALSE(qvcolor::IsSystemColor(BlendPercent(clWhite, clBtnShadow, 1)));
}

TEST_F(PageControlTest, PageChangeAsksFirstAndIgnoresWhatIsNotItsOwn)
{
    const QList<TQVTabSheet*> pages = addPages(3);
    EXPECT_EQ(control->GetPageCount(), 3);
    EXPECT_EQ(control->GetPages(3), nullptr);
    EXPECT_EQ(control->GetPages(-1), nullptr);
    // Adding pages activates none of them, so the first change below starts from no active page.
    EXPECT_EQ(control->ActivePageIndex(), -1);

    QStringList events;
    bool allow = true;
    // Connected without a context object, the lambda runs directly inside the emit. That is why
    // its write to allowChange is seen by the control before it goes on.
    QObject::connect(control, &TQVPageControl::OnChanging,
                     [&](TQVPageControl*, int index, bool& allowChange) {
                         events << QStringLiteral("changing %1").arg(index);
                         allowChange = allow;
                     });
    QObject::connect(control, &TQVPageControl::OnChange, [&](TQVPageControl*) { events << "change"; });
    for (int i = 0; i < 3; ++i) {
        // i is captured by value because the signals arrive after the loop variable is gone.
        QObject::connect(pages[i], &TQVTabSheet::OnShow,
                         [&events, i] { events << QStringLiteral("show %1").arg(i); });
        QObject::connect(pages[i], &TQVTabSheet::OnHide,
                         [&events, i] { events << QStringLiteral("hide %1").arg(i); });
    }

    control->SetActivePageIndex(1);
    control->SetActivePageIndex(2);
    // The question comes first, then the old page hides, the new one shows, and OnChange closes
    // the sequence. The first change has no hide, as no page was active before it.
    EXPECT_EQ(events,
              QStringList({"changing 1", "show 1", "change", "changing 2", "hide 1", "show 2", "change"}));
    // isVisibleTo() is used because the window was never shown, so isVisible() would be false for
    // both pages.
    EXPECT_TRUE(pages[2]->isVisibleTo(control));
    EXPECT_FALSE(pages[1]->isVisibleTo(control));

    events.clear();
    control->SetActivePageIndex(-1);
    control->SetActivePageIndex(3);
    control->SetActivePage(pages[2]); // already active
    TQVPageControl other;
    // Declared after its parent and so destroyed before it; the parent never gets to delete an
    // object on the stack.
    TQVTabSheet foreign(&other);
    control->SetActivePage(&foreign);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(control->ActivePage(), pages[2]);

    allow = false;
    // A refusal stops the change before any page is hidden or shown, so the question is the only
    // event.
    control->SetActivePageIndex(0);
    EXPECT_EQ(events, QStringList({"changing 0"}));
    EXPECT_EQ(control->ActivePage(), pages[2]);
}

TEST_F(PageControlTest, PageListFollowsMovesRemovalsAndReparenting)
{
    QList<TQVTabSheet*> pages = addPages(4);
    // The moved page goes to the front and the others shift back by one. The local list keeps the
    // order of creation, so its indices no longer match those of the control.
    pages[3]->SetPageIndex(0);
    EXPECT_EQ(control->GetPages(0), pages[3]);
    EXPECT_EQ(pages[0]->PageIndex(), 1);
    // An index past the end is cut to the last one, here 3.
    pages[3]->SetPageIndex(99);
    EXPECT_EQ(pages[3]->PageIndex(), 3);

    // The active page destroyed: the first page becomes active.
    control->SetActivePage(pages[2]);
    delete pages.takeAt(2);
    EXPECT_EQ(control->GetPageCount(), 3);
    EXPECT_EQ(control->ActivePage(), pages[0]);

    // A page given another parent leaves the control.
    QWidget elsewhere;
    // An ordinary Qt reparenting is enough; the control notices it, drops the page and clears the
    // page's link back to it.
    pages[1]->setParent(&elsewhere);
    EXPECT_EQ(control->GetPageCount(), 2);
    EXPECT_EQ(pages[1]->PageControl(), nullptr);
    EXPECT_EQ(pages[1]->PageIndex(), -1);

    // Only pages can be inserted.
    QPushButton button;
    try {
        control->InsertControl(&button);
        ADD_FAILURE() << "no exception";
    } catch (const EInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "Cannot insert QPushButton into TQVPageControl");
    }
    // The exception must come before any reparenting. Otherwise the control would own a button
    // that lives on the stack.
    EXPECT_NE(button.parentWidget(), control);
    // Takes the page back from its other parent and appends it behind the two remaining pages,
    // hence index 2.
    control->InsertControl(pages[1]);
    EXPECT_EQ(control->GetPages(2), pages[1]);

    delete pages[0];
    delete pages[1];
    delete pages[3];
    EXPECT_EQ(control->GetPageCount(), 0);
    EXPECT_EQ(control->ActivePage(), nullptr);
}

// Setting one theme clears the other, so the two are never on together here. With visual styles
// off, passing true leaves a flag false.
TEST_F(PageControlTest, ThemeFlagsExcludeEachOtherAndNeedVisualStyles)
{
    EXPECT_TRUE(control->aaa_ThemeUser());
    control->Setaaa_ThemeWindows(true);
    EXPECT_TRUE(control->aaa_ThemeWindows());
    EXPECT_FALSE(control->aaa_ThemeUser());
    control->Setaaa_ThemeUser(true);
    EXPECT_FALSE(control->aaa_ThemeWindows());

    TQVPageControl::SetVisualStylesEnabled(false);
    TQVPageControl plain;
    EXPECT_TRUE(plain.aaa_ThemeUser()); // the start value, styles or not
    // This call even clears the flag that was just read as true.
    plain.Setaaa_ThemeUser(true);
    plain.Setaaa_ThemeWindows(true);
    plain.SetmyBackgroundWinColor(true);
    EXPECT_FALSE(plain.aaa_ThemeUser());
    EXPECT_FALSE(plain.aaa_ThemeWindows());
    EXPECT_FALSE(plain.myBackgroundWinColor());
}

TEST_F(PageControlTest, ColourTableOfTheStyles)
{
    // The first colour has the smaller share: 30 percent face and 70 percent shadow.
    const TColor B = BlendPercent(clBtnFace, clBtnShadow, 30);
    const TColor whiteBlend = BlendPercent(clWhite, clBtnFace, 55);
    const TColor light = rgb(0xF8F8F8);
    const TColor silver = rgb(0xD0D4DD);
    const struct
    {
        const char* name;
        TTabStyle style;
        // A theme flag overrides the style. The "windows" row names the blue skin but expects the
        // same colours as the "win" row.
        bool themeUser;
        bool themeWindows;
        // The position matters for some styles: the contrast style's hot colour takes 65 percent
        // silver at the top and 60 at the bottom.
        TTabPosition position;
        TQVTabColors tab;
        TQVEdgeLineColors edge;
    } cases[] = {
        {"user top",
         tsClassic,
         true,
         false,
         tpTop,
         {light, clBtnFace, B, B, BlendPercent(clBtnFace, light, 50), true},
         {B, light, BlendPercent(clBtnFace, clBtnShadow, 50)}},
        {"user bottom",
         tsClassic,
         true,
         false,
         tpBottom,
         {light, silver, B, B, BlendPercent(silver, light, 60), true},
         {B, light, BlendPercent(clBtnFace, clBtnShadow, 50)}},
        {"windows",
         tsSkinBlue,
         false,
         true,
         tpTop,
         {light, clBtnFace, B, B, rgb(0xD8EAF9), true},
         {B, light, light}},
        {"classic",
         tsClassic,
         false,
         false,
         tpTop,
         {clBtnFace, clBtnFace, clBtnShadow, clBtnShadow, clBtnFace, true},
         {clBtnShadow, clBtnFace, clBtnShadow}},
        {"silver",
         tsSkinSilver,
         false,
         false,
         tpTop,
         {silver, whiteBlend, silver, B, BlendPercent(whiteBlend, silver, 50), true},
         {B, silver, BlendPercent(clBtnFace, clBtnShadow, 50)}},
        {"blue",
         tsSkinBlue,
         false,
         false,
         tpTop,
         {rgb(0xD5E1F2), whiteBlend, rgb(0xD5E1F2), B, BlendPercent(whiteBlend, rgb(0xD5E1F2), 50), true},
         {B, rgb(0xD5E1F2), BlendPercent(clBtnFace, clBtnShadow, 50)}},
        {"contrast top",
         tsContrast,
         false,
         false,
         tpTop,
         {light, silver, B, B, BlendPercent(silver, light, 65), true},
         {clBtnShadow, light, light}},
        {"contrast bottom",
         tsContrast,
         false,
         false,
         tpBottom,
         {light, silver, B, B, BlendPercent(silver, light, 60), true},
         {clBtnShadow, light, light}},
        {"win", tsWin, false, false, tpTop, {light, clBtnFace, B, B, rgb(0xD8EAF9), true}, {B, light, light}},
        {"win xp",
         tsWinXP,
         false,
         false,
         tpTop,
         {rgb(0xFAFAFA), clBtnFace, B, B, BlendPercent(clBtnFace, rgb(0xFAFAFA), 50), true},
         {B, light, light}},
        {"win blue",
         tsWinBlue,
         false,
         false,
         tpTop,
         {light, clBtnFace, B, B, BlendPercent(clBtnFace, light, 50), true},
         {B, light, light}},
        {"system",
         tsSystem,
         false,
         false,
         tpTop,
         {clBtnFace, BlendPercent(clWindow, clBtnFace, 30), B, B, rgb(0xD8EAF9), true},
         {B, clBtnFace, B}},
    };
    for (const auto& c : cases) {
        // A new control for each row, so nothing carries over from the row before.
        TQVPageControl pc;
        pc.SetTabStyle(c.style);
        // The user theme is on from the start, so rows without a theme need the explicit false.
        // The false passed to the next setter leaves this flag alone, which the user rows depend
        // on.
        pc.Setaaa_ThemeUser(c.themeUser);
        pc.Setaaa_ThemeWindows(c.themeWindows);
        pc.SetTabPosition(c.position);
        const TQVTabColors tab = pc.TabColors();
        // Both sides are resolved, so it does not matter whether the control returns a system
        // constant or the colour behind it.
        EXPECT_EQ(solid(tab.Active), solid(c.tab.Active)) << c.name;
        EXPECT_EQ(solid(tab.Inactive), solid(c.tab.Inactive)) << c.name;
        EXPECT_EQ(solid(tab.ActiveOutline), solid(c.tab.ActiveOutline)) << c.name;
        EXPECT_EQ(solid(tab.InactiveOutline), solid(c.tab.InactiveOutline)) << c.name;
        EXPECT_EQ(solid(tab.Hot), solid(c.tab.Hot)) << c.name;
        const TQVEdgeLineColors edge = pc.EdgeLineColors();
        EXPECT_EQ(solid(edge.Line), solid(c.edge.Line)) << c.name;
        EXPECT_EQ(solid(edge.UnderActive), solid(c.edge.UnderActive)) << c.name;
        EXPECT_EQ(solid(edge.NoActiveTab), solid(c.edge.NoActiveTab)) << c.name;
    }

    // Without visual styles every style is flat and hot tabs look the same.
    TQVPageControl::SetVisualStylesEnabled(false);
    TQVPageControl pc;
    // Neither this skin nor the user theme that a new control starts with has an effect now. The
    // checks below compare without solid(), so the system constants themselves must come back.
    pc.SetTabStyle(tsSkinBlue);
    EXPECT_EQ(pc.TabColors().Active, clBtnFace);
    EXPECT_EQ(pc.TabColors().ActiveOutline, clBtnShadow);
    EXPECT_FALSE(pc.TabColors().HasHot);
    EXPECT_EQ(pc.BorderLineColor(), clBtnShadow);
}

TEST_F(PageControlTest, PaintingFollowsTheStyleAndThePosition)
{
    const QList<TQVTabSheet*> pages = addPages(3);
    control->SetActivePageIndex(1);
    showWindow();
    // Tab 1 spans x 78..157 (tabs overlap by two pixels), tab 0 x 0..79.
    const int activeX = 118;
    // Lies well inside tab 0, clear of the overlap at x 78.
    const int inactiveX = 20;
    for (TTabStyle style : {tsSkinBlue, tsSkinSilver, tsClassic, tsSystem}) {
        // The user theme has to be off, or it would hide the style under test.
        control->Setaaa_ThemeUser(false);
        control->SetTabStyle(style);
        const QImage image = control->grab().toImage();
        const TQVTabColors colors = control->TabColors();
        const TQVEdgeLineColors edge = control->EdgeLineColors();
        // Row 15 crosses the tabs, which cover rows 3 to 27, and row 28 is the line between strip
        // and pages. The third tab ends at 236, so x 300 meets no tab.
        EXPECT_EQ(pixel(image, activeX, 15), solid(colors.Active)) << style;
        EXPECT_EQ(pixel(image, inactiveX, 15), solid(colors.Inactive)) << style;
        // Under the active tab the line takes a colour of its own, which joins the tab to its
        // page; elsewhere it has the line colour.
        EXPECT_EQ(pixel(image, activeX, 28), solid(edge.UnderActive)) << style;
        EXPECT_EQ(pixel(image, 300, 28), solid(edge.Line)) << style;
        EXPECT_EQ(pixel(image, 300, 10), solid(clBtnFace)) << style; // the band
    }

    // A tab under the mouse takes the hot fill. The mouse first goes to the
    // band beside the tabs: a move to where the cursor already is (an
    // earlier test may have left it there) sends no event.
    control->SetTabStyle(tsSkinBlue);
    QTest::mouseMove(control, QPoint(300, 10));
    QTest::mouseMove(control, QPoint(inactiveX, 15));
    EXPECT_EQ(pixel(control->grab().toImage(), inactiveX, 15), solid(control->TabColors().Hot));

    // The user theme's accent bar along the active tab's top.
    control->Setaaa_ThemeUser(true);
    // Row 4 is the second row of the tab, within the bar.
    EXPECT_EQ(pixel(control->grab().toImage(), activeX, 4), rgb(0x0078D7));

    // Tabs at the bottom: the active tab's fill near the lower edge.
    control->SetTabPosition(tpBottom);
    const QImage bottom = control->grab().toImage();
    // Read after the position change, as the strip has moved to the lower edge.
    const QRect tab = control->TabRect(1);
    EXPECT_GT(tab.top(), control->height() / 2);
    EXPECT_EQ(pixel(bottom, activeX, tab.center().y()), solid(control->TabColors().Active));
    EXPECT_EQ(control->TabAt(QPoint(activeX, tab.center().y())), 1);
    // The place where the tab was before the change must no longer react.
    EXPECT_EQ(control->TabAt(QPoint(activeX, 15)), -1);
}

TEST_F(PageControlTest, StripGeometryAndHitTest)
{
    const QList<TQVTabSheet*> pages = addPages(5);
    // The window is not shown, so its layout has not yet given the control this size.
    control->resize(400, 200);
    control->SetActivePageIndex(2);

    // Each tab starts two pixels before the end of the one before it.
    EXPECT_EQ(control->TabRect(0), QRect(0, 3, 80, 25));
    EXPECT_EQ(control->TabRect(1), QRect(78, 3, 80, 25));
    // Three steps of 78 pixels, the tab width of 80 less the overlap of two.
    EXPECT_EQ(control->TabRect(3), QRect(234, 3, 80, 25));
    // The fifth tab would end at 392, not before the strip's end at 384.
    EXPECT_EQ(control->StripLimit(), 384);
    EXPECT_TRUE(control->TabRect(4).isEmpty());
    // A tab that does not fit has no rectangle and takes no click, although this point lies where
    // it would have been.
    EXPECT_EQ(control->TabAt(QPoint(350, 15)), -1);

    EXPECT_EQ(control->TabAt(QPoint(10, 15)), 0);
    EXPECT_EQ(control->TabAt(QPoint(10, 2)), -1); // above the strip
    // In the overlap after tab 0 (not active) the earlier tab wins.
    EXPECT_EQ(control->TabAt(QPoint(79, 15)), 0);
    // In front of the active tab 2 (x 156..157): near the pages the diagonal
    // gives the point to the active tab, near the outer edge to tab 1.
    EXPECT_EQ(control->TabAt(QPoint(157, 26)), 2);
    EXPECT_EQ(control->TabAt(QPoint(156, 4)), 1);
    // Behind the active tab, over tab 3's start, the active tab is on top.
    EXPECT_EQ(control->TabAt(QPoint(235, 15)), 2);

    // A hidden tab takes no room; the page area lies inside the border.
    pages[1]->SetTabVisible(false);
    EXPECT_TRUE(control->TabRect(1).isEmpty());
    EXPECT_EQ(control->TabRect(2).left(), 78);
    // The top is 3 pixels above the tabs, 25 of tab and 1 of line, so 29. The border takes one
    // pixel on each remaining side: 400 - 2 wide and 200 - 29 - 1 high.
    EXPECT_EQ(control->PageAreaRect(), QRect(1, 29, 398, 170));
    control->SetOptions(pgHideBorder);
    // Without the border the page gains the columns at both sides and the bottom row.
    EXPECT_EQ(control->PageAreaRect(), QRect(0, 29, 400, 171));
    control->SetShowTabs(false);
    EXPECT_EQ(control->TabAt(QPoint(10, 15)), -1);
    EXPECT_EQ(control->PageAreaRect(), QRect(0, 0, 400, 200));
}

TEST_F(PageControlTest, LongCaptionsAreFittedAtTheNextPaint)
{
    window.resize(800, 200);
    // Both sizes are set because the layout of a window not yet shown does not pass its size on.
    control->resize(800, 200);
    QList<TQVTabSheet*> pages;
    for (int i = 0; i < 10; ++i) {
        auto* page = new TQVTabSheet(control);
        page->SetCaption(QStringLiteral("A rather long caption of note number %1").arg(i));
        pages.append(page);
    }
    control->SetActivePageIndex(0);
    const int natural = control->GetTabWidth(pages[0]);
    // Ten tabs of at least 151 pixels need 1492 even with nine overlaps, so they cannot fit in 800
    // without being narrowed.
    ASSERT_GT(natural, 150);
    EXPECT_TRUE(control->TabRect(9).isEmpty());

    (void)control->grab();
    // Fitting happens inside the paint, which also clears the flag.
    EXPECT_FALSE(control->LayoutDirty());
    int total = 0;
    for (TQVTabSheet* page : pages) {
        EXPECT_LT(page->TabWidth(), natural);
        EXPECT_GE(page->TabWidth(), 40);
        total += page->TabWidth();
    }
    // The plain sum ignores the overlaps, so the tabs really end 18 pixels earlier than this bound
    // asks.
    EXPECT_LE(total, control->StripLimit());
    EXPECT_FALSE(control->TabRect(9).isEmpty());

    // A caption change fits again; without fitting the widths stay.
    pages[0]->SetCaption("Short");
    EXPECT_TRUE(control->LayoutDirty());
    control->SetmyAutoFitTabs(false);
    // The width is the fitted one from the paint above. Since fitting is now off, the next paint
    // must leave it, although the layout is marked dirty.
    const int before = pages[3]->TabWidth();
    (void)control->grab();
    EXPECT_EQ(pages[3]->TabWidth(), before);

    // A control without pages paints and fits nothing.
    TQVPageControl empty;
    // Called directly as well as through the paint, since there is no page to share the width
    // among.
    empty.AutoFitTabs();
    (void)empty.grab();
    EXPECT_FALSE(empty.LayoutDirty());
}

TEST_F(PageControlTest, ClicksChangePagesAndTheCloseButtonAsksTheOwner)
{
    const QList<TQVTabSheet*> pages = addPages(3);
    control->SetOptions(pgTabCloseButton);
    control->SetActivePageIndex(0);
    showWindow();
    // The spies start after the first activation, so their counts begin at zero.
    QSignalSpy changed(control, &TQVPageControl::OnChange);
    QSignalSpy clicked(control, &TQVPageControl::OnTabClick);
    QSignalSpy closed(control, &TQVPageControl::OnPageClose);

    // The first page never has a close button.
    EXPECT_FALSE(control->CloseButtonVisible());
    // x 100 lies in tab 1, which covers 78 to 157; x 170 further down lies in tab 2, which starts
    // at 156.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(100, 15));
    EXPECT_EQ(control->ActivePageIndex(), 1);
    EXPECT_EQ(changed.size(), 1);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][1].toInt(), 1);
    // The active tab again: a click, no change.
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(100, 15));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(clicked.size(), 2);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(170, 15));
    EXPECT_EQ(control->ActivePageIndex(), 2);
    EXPECT_EQ(changed.size(), 2);
    // The second press of a double click on another tab does not switch.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(10, 15),
                            control->mapToGlobal(QPointF(10, 15)), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    // Sent by hand, because QTest's double click also sends a normal first press, and that would
    // switch the page.
    QCoreApplication::sendEvent(control, &doubleClick);
    EXPECT_EQ(control->ActivePageIndex(), 2);

    ASSERT_TRUE(control->CloseButtonVisible());
    // Asked for only now, because the button sits in the active tab and moves with it.
    const QRect button = control->CloseButtonRect();
    EXPECT_TRUE(control->TabRect(2).contains(button));
    EXPECT_EQ(button.size(), QSize(16, 16));

    // Pressed on the button, released outside: nothing.
    QTest::mousePress(control, Qt::LeftButton, {}, button.center());
    QTest::mouseMove(control, QPoint(10, 100));
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(10, 100));
    // Lets a queued signal arrive, so that the empty spy proves that none was sent.
    QCoreApplication::processEvents();
    EXPECT_TRUE(closed.isEmpty());

    // Pressed and released on it: the owner is told afterwards, the page
    // stays until the owner removes it.
    QTest::mouseClick(control, Qt::LeftButton, {}, button.center());
    // The signal waits for the event loop. A slot may therefore delete the page when the mouse
    // handling that led to it has already ended.
    EXPECT_TRUE(closed.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][1].toInt(), 2);
    EXPECT_EQ(control->GetPageCount(), 3);
}

TEST_F(PageControlTest, ListOfTabsButtonOffersTheVisibleTabs)
{
    QList<TQVTabSheet*> pages = addPages(4);
    const char* captions[] = {"Notes", "Todo", "Hidden", "Contacts"};
    for (int i = 0; i < 4; ++i)
        pages[i]->SetCaption(captions[i]);
    pages[2]->SetTabVisible(false);
    control->SetOptions(pgTabsPopup);
    control->SetActivePageIndex(0);
    showWindow();
    // The button takes room from the strip: its limit is 32 pixels short of the width, against 16
    // without the button.
    EXPECT_EQ(control->StripLimit(), control->width() - 32);

    const QRect button = control->TabsPopupButtonRect();
    // The top is the strip's 3, plus half the tab height of 25 rounded down, less half the
    // button's 16, which gives 7.
    EXPECT_EQ(button, QRect(control->width() - 20, 3 + 12 - 8, 16, 16));
    QTest::mouseClick(control, Qt::LeftButton, {}, button.center());
    QMenu* menu = control->TabsPopupMenu();
    // The click has already returned while the menu is open, so the menu does not block the
    // caller.
    ASSERT_TRUE(menu->isVisible());
    QStringList texts;
    for (QAction* item : menu->actions())
        texts << item->text();
    EXPECT_EQ(texts, QStringList({"Notes", "Todo", "Contacts"}));
    // Entry 2 is "Contacts" on page 3. The hidden page has no entry, so a menu position cannot be
    // used as a page index.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(control->ActivePage(), pages[3]);
    // Triggering an action from code does not close the menu.
    menu->hide();

    // With the custom option the owner shows its own list.
    control->SetOptions(pgTabsPopup | pgCustomTabsPopup);
    QSignalSpy custom(control, &TQVPageControl::OnCustomTabsPopup);
    QTest::mouseClick(control, Qt::LeftButton, {}, button.center());
    ASSERT_EQ(custom.size(), 1);
    // Top plus height is the row just below the button, 23 for a top of 7; QRect::bottom() would
    // give 22.
    const QPoint corner = control->mapToGlobal(QPoint(button.left(), button.top() + button.height()));
    EXPECT_EQ(QPoint(custom[0][1].toInt(), custom[0][2].toInt()), corner);
}

TEST_F(PageControlTest, AcceleratorsStackingOrderAndTabControlMode)
{
    QList<TQVTabSheet*> pages = addPages(3);
    pages[0]->SetCaption("&Notes");
    pages[1]->SetCaption("&Calendar");
    pages[2]->SetCaption("Co&ntacts");
    control->SetActivePageIndex(0);
    showWindow();
    window.activateWindow();
    // Shortcuts work only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // C marks one caption only, whereas N is marked in both "Notes" and "Contacts" and would be
    // ambiguous.
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(control->ActivePage(), pages[1]);

    // A page raised by other means becomes active once it has been active
    // before; a page never activated does not react.
    pages[2]->raise();
    EXPECT_EQ(control->ActivePage(), pages[1]);
    pages[0]->raise();
    EXPECT_EQ(control->ActivePage(), pages[0]);
    // The active page sent to the back: the page in front takes over.
    pages[0]->lower();
    // Page 2 was raised earlier and is next in the stack, so it takes over although it had never
    // been active.
    EXPECT_EQ(control->ActivePage(), pages[2]);

    control->SetmyIsTabControl(true);
    // In this mode the control is only its strip: the tab height, 3 pixels above it and 1 for the
    // line. It follows a new tab height at once.
    EXPECT_EQ(control->height(), 25 + 3 + 1);
    control->SetTabHeight(30);
    EXPECT_EQ(control->height(), 30 + 3 + 1);
    control->SetmyIsTabControl(false);
    // The layout gives the height back only when its pending events are handled.
    QCoreApplication::processEvents();
    EXPECT_GE(control->height(), 50);
}

TEST_F(PageControlTest, SheetBackgroundAndFonts)
{
    auto* page = new TQVTabSheet(control);
    EXPECT_EQ(control->GetSheetBackColor(page), clBtnFace); // the user theme
    control->Setaaa_ThemeWindows(true);
    EXPECT_EQ(control->GetSheetBackColor(page), rgb(0xF8F8F8));
    control->Setaaa_ThemeWindows(false);
    control->Setaaa_ThemeUser(false);
    control->SetColor(clWindow);
    EXPECT_EQ(control->GetSheetBackColor(page), clWindow); // the parent's colour
    // With clNone the page falls back to the button face and no longer to the control's window
    // colour.
    page->SetColor(clNone);
    EXPECT_EQ(control->GetSheetBackColor(page), clBtnFace);
    page->SetColor(clYellow);
    EXPECT_EQ(control->GetSheetBackColor(page), clYellow);

    QFont odd("Courier", 23);
    control->setFont(odd);
    // The page gets a font of its own, so it would not inherit a change made to the control alone;
    // the call below has to reach both.
    page->setFont(odd);
    ApplyUIFontToPages(control);
    EXPECT_EQ(control->font().family(), GetUIFontName());
    EXPECT_EQ(page->font().pointSize(), GetUIFontSize());
}
