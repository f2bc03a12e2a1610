// The main window on a screen that holds fewer logical pixels than the one
// it was saved on (a laptop at twice the scale after a large screen at the
// normal scale): it opens whole on the screen, and what its pages show
// stays reachable. Beside it the captions of the note tabs, whose width is
// fixed, with a name longer than the tab holds (or a large font).
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include "QVPageBook.h"
#include "main_navigationbar.h"
#include "mytool_forms.h"
#include "test_main_support.h"

using maintest::MainWindowTest;

namespace {

class ScreenFitTest : public MainWindowTest
{
protected:
    // 1920 x 1080 pixels at a scale factor of 2.
    QRect screen{0, 0, 960, 540};

    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetScreenLayoutProvider([this]() { return QList<QRect>{screen}; });
    }
    void TearDown() override
    {
        SetScreenLayoutProvider(nullptr);
        SetUIFontSizeOverride(0);
        MainWindowTest::TearDown();
    }

    // The part of the widget that its ancestors leave visible, in its own
    // coordinates.
    static QRect shownPart(QWidget* widget)
    {
        if (!widget->isVisible())
            return QRect();
        QRect part = widget->rect();
        QPoint offset;
        for (QWidget* at = widget; !at->isWindow(); at = at->parentWidget()) {
            offset += at->pos();
            part &= at->parentWidget()->rect().translated(-offset);
        }
        return part;
    }
    static bool shownWhole(QWidget* widget) { return shownPart(widget) == widget->rect(); }
};

} // namespace

TEST_F(ScreenFitTest, AWindowSavedOnALargerScreenOpensWholeOnTheSmallerOne)
{
    struct Case
    {
        const char* name;
        const char* window;
    };
    const Case cases[] = {
        {"saved on a 4K screen",
         "[Window]\r\nstate=1\r\nleft=300\r\ntop=200\r\nwidth=3000\r\nheight=2000\r\n"},
        {"saved lower on the screen",
         "[Window]\r\nstate=1\r\nleft=400\r\ntop=300\r\nwidth=700\r\nheight=600\r\n"},
        {"first start", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(QDir().mkpath(configDir()));
        ASSERT_TRUE(testsupport::writeBytes(iniFile(), c.window));
        auto form = createWindow();
        showAndStart(*form);
        EXPECT_TRUE(screen.contains(form->frameGeometry()))
            << form->frameGeometry().x() << "," << form->frameGeometry().y() << " "
            << form->frameGeometry().width() << "x" << form->frameGeometry().height();
        // The navigation bar at the bottom of the left side can be reached.
        EXPECT_TRUE(shownWhole(form->NxOutlookBar1->ItemButton(3)));
        form->close();
        form.reset();
        FreeGlobals();
        AAA = AAA_STRUCT{};
    }
}

// The search text and options show whole where the screen holds the window
// with them; on a lower screen they scroll and the result list below them
// keeps its room.
TEST_F(ScreenFitTest, TheSearchOptionsScrollOnlyWhereTheScreenIsTooLow)
{
    struct Case
    {
        const char* name;
        QRect screen;
        bool scrolls;
    };
    const Case cases[] = {
        {"1920 x 1080 at the normal scale", QRect(0, 0, 1920, 1080), false},
        {"1920 x 1080 at twice the scale", QRect(0, 0, 960, 540), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen = c.screen;
        auto form = createWindow();
        showAndStart(*form);
        ASSERT_TRUE(screen.contains(form->frameGeometry()));
        form->QVPageControlLeft->setCurrentWidget(form->TabSheetSearch);
        QCoreApplication::processEvents();
        auto* scroller = form->TabSheetSearch->findChild<QScrollArea*>();
        ASSERT_TRUE(scroller);
        EXPECT_EQ(scroller->verticalScrollBar()->maximum() > 0, c.scrolls);
        // The last option scrolls into view; the results have room below.
        QWidget* last = form->cbGlobalSearchMatchCase;
        scroller->ensureWidgetVisible(last, 0, 0);
        EXPECT_EQ(shownPart(last).height(), last->height());
        EXPECT_GT(shownPart(form->ListViewSearchResult).height(), 0);
        form->close();
        form.reset();
        FreeGlobals();
        AAA = AAA_STRUCT{};
    }
}

// A desktop with a large font: the month calendar of the calendar module
// shows all seven columns of days in the left panel.
TEST_F(ScreenFitTest, AtALargeFontTheMonthCalendarShowsEveryDayColumn)
{
    SetUIFontSizeOverride(20);
    auto form = createWindow();
    showAndStart(*form);
    form->mnuModuleCalendarClick();
    QCoreApplication::processEvents();
    auto* days = form->RzCalendarLeft->findChild<QTableView*>();
    ASSERT_TRUE(days);
    const QRect shown = shownPart(days->viewport());
    for (int column = 0; column < days->model()->columnCount(); ++column) {
        const int middle = days->columnViewportPosition(column) + days->columnWidth(column) / 2;
        EXPECT_TRUE(shown.left() <= middle && middle <= shown.right())
            << "column " << column << " at " << middle << ", shown up to " << shown.right();
    }
}

namespace {

// The tab bar's own preparation of what a tab shows.
class TabBarAccess : public QTabBar
{
public:
    using QTabBar::initStyleOption;
};

} // namespace

TEST_F(ScreenFitTest, ANoteNameLongerThanItsTabEndsInDotsAndKeepsItsStart)
{
    auto form = createWindow();
    showAndStart(*form);
    QTabWidget* tabs = form->QVPageControl1;
    ASSERT_GE(tabs->count(), 1);
    const QString name = QStringLiteral("Spreadsheet of the yearly accounts for the whole family");
    tabs->setTabText(0, name);
    QCoreApplication::processEvents();
    QStyleOptionTab option;
    static_cast<TabBarAccess*>(tabs->tabBar())->initStyleOption(&option, 0);
    EXPECT_TRUE(option.text.startsWith(QStringLiteral("Spread"))) << option.text.toStdString();
    EXPECT_TRUE(option.text.endsWith(QChar(0x2026))) << option.text.toStdString();
    EXPECT_LE(tabs->tabBar()->fontMetrics().horizontalAdvance(option.text),
              tabs->tabBar()->tabRect(0).width());
}
