// Form preparation, the DPI arithmetic, saved form sizes and the position
// check of forms against screen layouts.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "mytool.h"
#include "mytool_forms.h"
#include "testsupport.h"

namespace {

// Puts the DPI, the main window and the screen layout back after each test.
class FormsTest : public ::testing::Test
{
protected:
    // Zero and null take each setting back. The widget and the list that a test hands over are
    // locals of its body and already destroyed when this runs, so they must not stay registered
    // for the next test.
    void TearDown() override
    {
        SetScreenDpiOverride(0);
        SetMainFormWidget(nullptr);
        SetScreenLayoutProvider(nullptr);
        SetFormPreparationExtension(nullptr);
    }

    // Replaces the real monitors with the given rectangles. The list is captured by value because
    // callers pass temporaries, while the provider is called later.
    static void useScreens(const QList<QRect>& screens)
    {
        SetScreenLayoutProvider([screens]() { return screens; });
    }
};

} // namespace

TEST_F(FormsTest, ScaleToDpiAndIconSizesFollowTheDpi)
{
    struct Case
    {
        int dpi;
        int scaled630;
        int scaledMinus5;
        int icon16;
        int icon24;
        int icon32;
    };
    // Lengths scale by dpi / 96 and drop the fraction towards zero: 630 * 120 / 96 = 787.5 gives
    // 787, and -5 * 144 / 96 = -7.5 gives -7. Icons do not scale in proportion but move to the
    // next drawn size: at 144 a 24 becomes 32, not 36, and at 120 they stay as they are.
    const Case cases[] = {
        {96, 630, -5, 16, 24, 32},
        {120, 787, -6, 16, 24, 32},
        {144, 945, -7, 24, 32, 48},
        {192, 1260, -10, 32, 48, 64},
    };
    for (const Case& c : cases) {
        SetScreenDpiOverride(c.dpi);
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(GetScreenDpi(), c.dpi);
        EXPECT_EQ(ScaleToDpi(630), c.scaled630);
        EXPECT_EQ(ScaleToDpi(-5), c.scaledMinus5);
        EXPECT_EQ(ScaledIconSize(16), c.icon16);
        EXPECT_EQ(ScaledIconSize(24), c.icon24);
        EXPECT_EQ(ScaledIconSize(32), c.icon32);
        // 20 is not one of the stepped sizes and comes back unchanged at each DPI in the table.
        EXPECT_EQ(ScaledIconSize(20), 20);
    }
    SetScreenDpiOverride(191);
    // The steps are thresholds: 191 still uses the sizes of 144, and 143 below still those of 96.
    EXPECT_EQ(ScaledIconSize(16), 24);
    SetScreenDpiOverride(143);
    EXPECT_EQ(ScaledIconSize(16), 16);
}

TEST_F(FormsTest, TheStandardScreenIsTheIdentityAndTheMainFormLeads)
{
    // The offscreen screen has the standard logical DPI.
    EXPECT_EQ(GetScreenDpi(), 96);
    EXPECT_EQ(ScaleToDpi(123), 123);
    // Without a main form the answer is 0, which cannot be mistaken for a real DPI.
    EXPECT_EQ(MainFormDpi(), 0);
    QWidget main;
    SetMainFormWidget(&main);
    EXPECT_EQ(MainFormDpi(), main.logicalDpiY());
    SetScreenDpiOverride(144);
    // The override also wins over the widget's own logical DPI, and 20 * 144 / 96 gives the 30
    // below.
    EXPECT_EQ(MainFormDpi(), 144);
    EXPECT_EQ(ScaleToDpi(20), 30);
}

TEST_F(FormsTest, LoadFormSizeTakesGoodValuesAndDefaultsForBadOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("quorvane2.ini");
    // One screen of known size, because saved sizes are limited by the screen.
    useScreens({QRect(0, 0, 1920, 1080)});
    struct Case
    {
        const char* content;
        QSize expected;
    };
    // A key that is present but unusable gives the default, 630 by 450, while a missing key leaves
    // that side of the form as it was. So "Height=" yields 450, but a section with only Height=333
    // yields 321 by 333. Values above the screen are cut to it: 90000 becomes 1920.
    const Case cases[] = {
        {"[Dlg]\r\nWidth=700\r\nHeight=500\r\n", QSize(700, 500)},
        {"[Dlg]\r\nWidth=abc\r\nHeight=\r\n", QSize(630, 450)},
        {"[Dlg]\r\nWidth=-20\r\nHeight=0\r\n", QSize(630, 450)},
        {"[Dlg]\r\nWidth=90000\r\nHeight=2000\r\n", QSize(1920, 1080)},
        {"[Dlg]\r\nHeight=333\r\n", QSize(321, 333)},
        {"[Other]\r\nWidth=700\r\n", QSize(321, 123)},
        {"", QSize(321, 123)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        ASSERT_TRUE(testsupport::writeBytes(ini, c.content));
        QWidget form;
        // Neither number is a default or a value from the table's files, so the result shows which
        // sides were left alone.
        form.resize(321, 123);
        LoadFormSize(&form, ini, "Dlg");
        EXPECT_EQ(form.size(), c.expected);
    }
}

TEST_F(FormsTest, SaveFormSizeWritesOnlyANormalForm)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath("quorvane2.ini");
    QWidget form;
    form.resize(640, 480);
    // A maximized size must not be stored, or it would return as the normal size. Skipping it
    // counts as success and does not even create the file.
    form.setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(SaveFormSize(&form, ini, "Dlg"));
    EXPECT_FALSE(QFile::exists(ini));

    form.setWindowState(Qt::WindowNoState);
    // Set again, so that the saved numbers do not depend on what the maximized state did to the
    // size.
    form.resize(640, 480);
    // The section name goes beyond ASCII to check the encoding in both directions: the raw bytes
    // must hold it as UTF-8, and the load below must find it again.
    ASSERT_TRUE(SaveFormSize(&form, ini, QString::fromUtf8("Dlg ä")));
    const QByteArray text = testsupport::readBytes(ini);
    EXPECT_TRUE(text.contains("Width=640"));
    EXPECT_TRUE(text.contains("Height=480"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("[Dlg ä]").toUtf8()));

    // A new widget that was given no size, so 640 by 480 can only come from the file.
    QWidget restored;
    LoadFormSize(&restored, ini, QString::fromUtf8("Dlg ä"));
    EXPECT_EQ(restored.size(), QSize(640, 480));
    // A folder that does not exist cannot take the file.
    SetFileRetryWaitPercent(0);
    // With the waits at 0 percent the failing save returns without delay.
    EXPECT_FALSE(SaveFormSize(&form, dir.filePath("missing/quorvane2.ini"), "Dlg"));
    // Put back by hand, since this fixture's TearDown does not cover the wait percentage.
    SetFileRetryWaitPercent(100);
}

TEST_F(FormsTest, EnsureFormOnScreenUsesTheWholeVirtualDesktop)
{
    struct Case
    {
        const char* name;
        QList<QRect> screens;
        QPoint position;
        QPoint expected;
    };
    const QRect primary(0, 0, 1920, 1080);
    // A position may lie up to 50 pixels from the right and bottom edges of the whole desktop:
    // 1920 - 50 = 1870 stays, 1871 does not. A left monitor moves the limit, so x = -1500 stays
    // and -2000 is off. A rejected form goes to 10, 10 from the desktop's corner, which for a
    // screen starting at 2000 is 2010, 10.
    const Case cases[] = {
        {"on the primary screen", {primary}, QPoint(100, 100), QPoint(100, 100)},
        {"right at the desktop edge minus 50", {primary}, QPoint(1870, 1030), QPoint(1870, 1030)},
        {"past the right edge", {primary}, QPoint(1871, 100), QPoint(10, 10)},
        {"on a monitor that was removed", {primary}, QPoint(-1500, 200), QPoint(10, 10)},
        {"on a monitor left of the primary", {QRect(-1920, 0, 1920, 1080), primary}, QPoint(-1500, 200),
         QPoint(-1500, 200)},
        {"on a monitor above the primary", {QRect(0, -1080, 1920, 1080), primary}, QPoint(300, -900),
         QPoint(300, -900)},
        {"off a left monitor's far edge", {QRect(-1920, 0, 1920, 1080), primary}, QPoint(-2000, 200),
         QPoint(10, 10)},
        {"a desktop that does not hold the home point", {QRect(2000, 0, 1280, 1024)}, QPoint(0, 0),
         QPoint(2010, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useScreens(c.screens);
        QWidget form;
        form.resize(400, 300);
        form.move(c.position);
        EnsureFormOnScreen(&form);
        EXPECT_EQ(form.pos(), c.expected);
        // Only the position is corrected; the size is left to FitFormToScreen.
        EXPECT_EQ(form.size(), QSize(400, 300));
    }
}

// Sizes are kept in logical pixels: a window saved on a large screen at one
// scale comes back on a smaller one, or at a larger scale, that holds fewer.
TEST_F(FormsTest, FitFormToScreenBringsBackAWindowSavedOnALargerScreen)
{
    struct Case
    {
        const char* name;
        QRect window;
        QRect expected;
    };
    // A laptop at twice the scale (1920 x 1080 pixels) beside a 4K screen at
    // the normal scale.
    const QRect laptop(0, 0, 960, 540);
    // Starts at x = 960, the laptop's logical width, so the two screens touch and a window can
    // span them without a gap.
    const QRect large(960, 0, 3840, 2160);
    // A window that the screens cover completely stays, even across both. Otherwise it is cut to
    // one screen and pushed back inside: 960 - 700 = 260 and 540 - 450 = 90. In the last row the
    // top left corner lies on the laptop but the centre, 1000, 500, on the large screen, and the
    // laptop is used: width 1000 becomes 960 and y becomes 540 - 400 = 140.
    const Case cases[] = {
        {"fits and stays", QRect(100, 50, 700, 450), QRect(100, 50, 700, 450)},
        {"as large as the screen", QRect(0, 0, 960, 540), QRect(0, 0, 960, 540)},
        {"too wide and too high", QRect(100, 50, 1800, 1200), QRect(0, 0, 960, 540)},
        {"reaches past the right and bottom edges", QRect(500, 300, 700, 450), QRect(260, 90, 700, 450)},
        {"on the large screen, fits there", QRect(1200, 100, 3000, 2000), QRect(1200, 100, 3000, 2000)},
        {"on the large screen, too large for it", QRect(1000, 100, 5000, 2500), QRect(960, 0, 3840, 2160)},
        {"past the large screen's bottom edge", QRect(2000, 1800, 800, 600), QRect(2000, 1560, 800, 600)},
        {"spanning both screens", QRect(500, 100, 1000, 400), QRect(500, 100, 1000, 400)},
        {"spanning both, past the laptop's bottom", QRect(500, 300, 1000, 400), QRect(0, 140, 960, 400)},
    };
    useScreens({laptop, large});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        form.setGeometry(c.window);
        // The result tells whether the geometry was changed. The form is not shown, so it has no
        // frame and frameGeometry equals the geometry set above.
        EXPECT_EQ(FitFormToScreen(&form), c.window != c.expected);
        EXPECT_EQ(form.frameGeometry(), c.expected);
    }
    EXPECT_EQ(FitRectToArea(QRect(100, 50, 1800, 1200), laptop), laptop);
    // A point on no screen belongs to the first one; without screens nothing
    // is cut.
    EXPECT_EQ(ScreenAreaAt(QPoint(-500, 3000)), laptop);
    EXPECT_EQ(FitRectToArea(QRect(5, 5, 4000, 3000), QRect()), QRect(5, 5, 4000, 3000));
}

TEST_F(FormsTest, PrepareFormGivesTheUIFontAndKeepsFixedPitchFonts)
{
    QWidget form;
    auto* handPlaced = new QLabel("Wg", &form);
    // 10 pixels is less than the UI font height, checked below to be at least 13, so the growth
    // can be seen. The fixed-pitch label gets the same height and must keep it.
    handPlaced->setGeometry(5, 5, 80, 10);
    auto* courierLabel = new QLabel("code", &form);
    courierLabel->setFont(QFont("Courier New", 14));
    courierLabel->setGeometry(5, 40, 80, 10);
    auto* button = new QPushButton("OK", &form);
    QFont boldSerif("DejaVu Serif", 15);
    // Family and size are replaced, but the bold style has to survive.
    boldSerif.setBold(true);
    button->setFont(boldSerif);
    auto* memo = new QPlainTextEdit(&form);
    memo->setFont(QFont("Courier New", 11));
    auto* tree = new QTreeView(&form);
    tree->setFont(QFont("DejaVu Serif", 13));
    auto* inLayout = new QWidget(&form);
    auto* layout = new QVBoxLayout(inLayout);
    auto* layoutLabel = new QLabel("laid out", inLayout);
    layout->addWidget(layoutLabel);
    // A label treated as placed by hand would be raised to the UI font height, so 8 shows that the
    // layout case was recognised.
    layoutLabel->setFixedHeight(8);

    QList<QWidget*> extended;
    // Records the calls. The check at the end proves that the extension runs once per form, with
    // the form itself and not with its children.
    SetFormPreparationExtension([&extended](QWidget* f) { extended.append(f); });
    PrepareForm(&form);

    EXPECT_EQ(form.font().family(), GetUIFontName());
    EXPECT_EQ(form.font().pointSize(), GetUIFontSize());
    EXPECT_GE(GetUIFontHeight(), 13);
    EXPECT_EQ(handPlaced->height(), GetUIFontHeight());
    // A fixed-pitch label is left entirely alone.
    EXPECT_EQ(courierLabel->font().family(), "Courier New");
    EXPECT_EQ(courierLabel->height(), 10);
    // A layout gives its labels their height.
    EXPECT_EQ(layoutLabel->height(), 8);
    EXPECT_EQ(button->font().family(), GetUIFontName());
    EXPECT_EQ(button->font().pointSize(), GetUIFontSize());
    EXPECT_TRUE(button->font().bold());
    // A fixed-pitch memo gets the system's fixed font at the UI size.
    EXPECT_EQ(memo->font().family(), UIFixedFont().family());
    EXPECT_EQ(memo->font().pointSize(), GetUIFontSize());
    EXPECT_TRUE(IsFixedPitchFont(memo->font()));
    // Trees and grids keep the fonts their own settings give them.
    EXPECT_EQ(tree->font().family(), "DejaVu Serif");
    EXPECT_EQ(extended, QList<QWidget*>{&form});
}

TEST_F(FormsTest, FixedPitchRule)
{
    // Family names are compared without regard to case, and the short name "courier" counts as
    // well.
    EXPECT_TRUE(IsFixedPitchFont(QFont("Courier New")));
    EXPECT_TRUE(IsFixedPitchFont(QFont("courier")));
    EXPECT_TRUE(IsFixedPitchFont(QFont("DejaVu Sans Mono")));
    EXPECT_TRUE(IsFixedPitchFont(UIFixedFont()));
    EXPECT_FALSE(IsFixedPitchFont(QFont("DejaVu Serif")));
}

TEST_F(FormsTest, DisableControlsReachesEveryDepthAndTopMostKeepsTheGeometry)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    auto* inner = new QCheckBox("x", panel);
    auto* direct = new QPushButton("y", &form);
    DisableControls(&form);
    EXPECT_TRUE(form.isEnabled());
    // isEnabledTo ignores the state of the named ancestor. Asking inner about panel therefore
    // proves that inner itself was disabled and did not merely inherit it from panel.
    EXPECT_FALSE(panel->isEnabledTo(&form));
    EXPECT_FALSE(inner->isEnabledTo(panel));
    EXPECT_FALSE(direct->isEnabledTo(&form));

    form.setGeometry(50, 60, 300, 200);
    // Shown first because Qt hides a visible window when its flags change. SetFormTopMost
    // therefore has to show it again and keep its place, in both directions.
    form.show();
    // Read after show(), which may adjust the geometry set before.
    const QRect geometry = form.geometry();
    SetFormTopMost(&form, true);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.geometry(), geometry);
    SetFormTopMost(&form, false);
    EXPECT_FALSE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.geometry(), geometry);
}
