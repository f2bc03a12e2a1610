// The page book's tabs, theme and Ctrl+Tab routing, and the HTML label's
// vertical size and link clicks.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

#include "QVHtmLabel.h"
#include "QVPageBook.h"
#include "myDrawHtm.h"

// Drives a page book and an HTML label through their public calls and through simulated keys and
// mouse input. The Ctrl+Tab tests read the current index of the book and of any tab control around
// it, so a key handled at the wrong level shows up as a wrong index. Keys reach a control only
// while its window is active, so activation, focus and key press follow in that order. The label
// test is one long sequence in which later steps rely on the geometry, margin and text set before
// them.
TEST(PageBook, LoadingHidesTheTabsAndTheThemeColoursThePages)
{
    TQVPageBook book;
    auto* first = new QWidget;
    book.addTab(first, "one");
    EXPECT_FALSE(book.TabsHidden());
    book.Loaded();
    EXPECT_TRUE(book.TabsHidden());
    EXPECT_TRUE(book.tabBar()->isHidden());

    // Pages already in the book are coloured by the setter itself, with no further call.
    book.Setaaa_Theme(pcWhite);
    EXPECT_EQ(first->palette().color(QPalette::Window), QColor(Qt::white));
    // A page added later paints its background only once the theme is
    // applied again.
    auto* later = new QWidget;
    book.addTab(later, "two");
    EXPECT_FALSE(later->autoFillBackground());
    book.ApplyTheme();
    EXPECT_TRUE(later->autoFillBackground());
    EXPECT_EQ(later->palette().color(QPalette::Window), QColor(Qt::white));
    // This theme's grey differs slightly from white, so a page left with the previous palette
    // would fail here.
    book.Setaaa_Theme(pcWinXP);
    EXPECT_EQ(first->palette().color(QPalette::Window), QColor(0xF8, 0xF8, 0xF8));
}

namespace {

// A window with a tab control of three pages; its first page holds a page
// book of two pages, the first of which holds the control.
struct BookInTabs
{
    // Root of the widget tree. The layouts and tabs below make every other widget its descendant,
    // so the control passed in must come from new and the caller must not delete it.
    QWidget window;
    QTabWidget* outer = new QTabWidget;
    TQVPageBook* book = new TQVPageBook;

    explicit BookInTabs(QWidget* control)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(outer);
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(book);
        auto* inner = new QWidget;
        auto* innerLayout = new QVBoxLayout(inner);
        innerLayout->addWidget(control);
        book->addTab(inner, "inner 1");
        book->addTab(new QWidget, "inner 2");
        book->Loaded();
        outer->addTab(page, "outer 1");
        outer->addTab(new QWidget, "outer 2");
        // Three pages let the direction be told apart: from index 0 a step forward gives 1 and a
        // step back wraps to 2. With two pages both would give 1.
        outer->addTab(new QWidget, "outer 3");
        window.show();
        window.activateWindow();
    }
};

} // namespace

TEST(PageBook, CtrlTabSwitchesTheSurroundingPageControl)
{
    auto* edit = new QLineEdit;
    BookInTabs tabs(edit);
    QTabWidget* outer = tabs.outer;
    TQVPageBook* book = tabs.book;
    // Activation is only requested by the constructor, and the application reports a focus widget
    // only for an active window, so the wait has to come before setFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tabs.window));
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(outer->currentIndex(), 1);
    EXPECT_EQ(book->currentIndex(), 0);
    // The page must be current again before setFocus(), because a control on a hidden page cannot
    // take the focus at once.
    outer->setCurrentIndex(0);
    edit->setFocus();
    // Sent here as Key_Tab with Shift. The next test sends Key_Backtab, the form in which Qt
    // usually delivers Shift+Tab.
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(outer->currentIndex(), 2);
}

// Whatever control of the page has the focus, Ctrl+Tab steps the tabs around
// the book: a drop-down list took the key as a letter to search for.
TEST(PageBook, CtrlTabSwitchesTheSurroundingPagesFromEveryKindOfControl)
{
    // Functions rather than finished widgets, because each control is destroyed together with its
    // window at the end of its round.
    const std::function<QWidget*()> makers[] = {
        [] {
            auto* list = new QComboBox;
            // The third entry starts with a tab character, so a list that searched its entries for
            // the typed key would jump from index 0 to 2.
            list->addItems({"one", "two", "\tthree"});
            return list;
        },
        [] {
            auto* combo = new QComboBox;
            combo->setEditable(true);
            combo->addItems({"one", "two"});
            return combo;
        },
        [] { return new QSpinBox; },
        [] { return new QPlainTextEdit; },
        [] { return new QCheckBox("check"); },
    };
    for (const auto& make : makers) {
        QWidget* control = make();
        BookInTabs tabs(control);
        QTabWidget* outer = tabs.outer;
        TQVPageBook* book = tabs.book;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&tabs.window));
        control->setFocus();
        QWidget* focus = QApplication::focusWidget();
        // The focus may sit on the control or on a child inside it. The key goes to whichever has
        // it, as a real key press would.
        ASSERT_TRUE(focus && (focus == control || control->isAncestorOf(focus)));
        SCOPED_TRACE(focus->metaObject()->className());

        QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(outer->currentIndex(), 1);
        EXPECT_EQ(book->currentIndex(), 0);
        outer->setCurrentIndex(0);
        control->setFocus();
        // The focus widget is asked for again, since switching the outer page away and back has
        // moved the focus in between.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(outer->currentIndex(), 2);
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(combo->currentIndex(), 0);
        }
    }
}

// With no tab control around the book there is nothing to step. Index 1 here would mean that the
// book had turned its own page, although its tabs are hidden.
TEST(PageBook, CtrlTabOutsideAnyPageControlLeavesTheHiddenPagesAlone)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* book = new TQVPageBook;
    layout->addWidget(book);
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    auto* edit = new QLineEdit;
    innerLayout->addWidget(edit);
    book->addTab(inner, "1");
    book->addTab(new QWidget, "2");
    book->Loaded();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(book->currentIndex(), 0);
}

TEST(HtmlLabel, GrowsToItsTextAndReportsLinkClicksOnce)
{
    QWidget form;
    auto* label = new TQVHtmLabel(&form);
    label->setFont(QFont("DejaVu Sans", 10));
    EXPECT_EQ(label->height(), 17);
    label->setGeometry(0, 0, 120, 17);
    label->setText("one two three four five six seven eight nine ten eleven twelve");
    label->Setaaa_AutoSizeVertical(true);
    form.show();
    (void)label->grab();
    // Twelve words in 120 pixels need at least three lines. The height is read after grab() has
    // made the label paint itself with this text.
    const int wrapped = label->height();
    const int line = QFontMetrics(label->font()).height();
    EXPECT_GE(wrapped, 3 * line);
    label->Setaaa_WordWrap(false);
    (void)label->grab();
    // One line plus five pixels: a line height of 16, for example, gives 21.
    EXPECT_EQ(label->height(), 1 + line + 4);
    EXPECT_LT(label->height(), wrapped);

    EXPECT_EQ(label->GetMargin(), 1);
    label->Setaaa_InfoStyle(true);
    EXPECT_EQ(label->GetMargin(), 4);
    label->Setaaa_Indent(7);
    // An indent other than 0 wins over the margin of 4 that the info style gives.
    EXPECT_EQ(label->GetMargin(), 7);
    // Both settings go back, so the clicks further down meet the plain margin of 1 again.
    label->Setaaa_Indent(0);
    label->Setaaa_InfoStyle(false);
    label->Setaaa_ForceTahomaFont(true);
    EXPECT_TRUE(label->GetHtmlText().contains("size=\"8\""));
    label->Setaaa_ForceTahomaFont(false);

    label->setGeometry(0, 0, 400, 40);
    label->Setaaa_WordWrap(true);
    label->setText("See <a href=\"https://example.org/\">the site</a> now");
    (void)label->grab();
    QSignalSpy clicks(label, &TQVHtmLabel::OnLinkClick);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 8));
    EXPECT_EQ(clicks.count(), 0);
    // The width of the text before the link plus 6: one pixel of margin and five more to land
    // inside the link's first letters.
    const int linkX = QFontMetrics(label->font()).horizontalAdvance("See ") + 6;
    EXPECT_EQ(label->LinkAt(QPoint(linkX, 8)), "https://example.org/");
    QTest::mouseMove(label, QPoint(linkX, 8));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(linkX, 8));
    // Stops the test when nothing was reported, because the next line reads the first entry.
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][1].toString(), "https://example.org/");
    QTest::mouseMove(label, QPoint(3, 8));
    EXPECT_NE(label->cursor().shape(), Qt::PointingHandCursor);

    // A name inserted with EscapeMarkup is text, not a link.
    label->setText("Note " + EscapeMarkup("<a href=\"x\">evil</a>"));
    EXPECT_TRUE(label->LinkAt(QPoint(60, 8)).isEmpty());
}
