// The form styler's rules and the tab-sheet links of a side bar, also as a
// screen reader sees them.
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "QVButton.h"
#include "QVIconImage.h"
#include "QVPageBook.h"
#include "QVPanel.h"
#include "mytool_forms.h"
#include "myRaize.h"
#include "myvtutils.h"
#include "qvFormStyler.h"
#include "qvTabsheetLink.h"

// Each check calls TabStyleFor with a look, whether themes are on, and a last flag that is false
// for a tab bar. The looks are changed step by step, so a later check depends on every field set
// before it.
TEST(FormStyler, TabRulesFollowTheCornersColourAndThemes)
{
    TTabLook plain;
    // clNone in a result means the styler leaves that colour as it is; a look with default fields
    // asks for no change.
    TTabStyling style = TabStyleFor(plain, true, true);
    EXPECT_EQ(style.Color, clNone);
    EXPECT_EQ(style.Unselected, clNone);
    EXPECT_EQ(style.HighlightBar, clNone);

    TTabLook square;
    square.Square = true;
    square.TabHeight = 20;
    style = TabStyleFor(square, true, true);
    // The look holds the unscaled height. Scaling the expected value too keeps the check
    // independent of the screen's DPI.
    EXPECT_EQ(style.TabHeight, ScaleToDpi(20));
    EXPECT_TRUE(style.Square);
    EXPECT_TRUE(style.HotTrackFromColorProperty);
    EXPECT_EQ(style.HotTrackColor, TColor(0xF0D0A0));
    EXPECT_EQ(style.HighlightBar, TColor(0x966464));
    EXPECT_EQ(style.Unselected, clNone);
    // A tab bar keeps its tab height.
    EXPECT_EQ(TabStyleFor(square, true, false).TabHeight, 0);

    // Only Colored is added; Square and the height of 20 still hold. It is this flag that turns
    // Unselected from clNone into the same colour as the tabs.
    square.Colored = true;
    style = TabStyleFor(square, true, true);
    EXPECT_EQ(style.Color, TColor(0xF8F8F8));
    EXPECT_EQ(style.FlatColor, TColor(0x9C9B91));
    EXPECT_EQ(style.Shadow, TColor(0xCCCCCC));
    EXPECT_EQ(style.Unselected, TColor(0xF8F8F8));

    // Without themes square corners become cut corners.
    style = TabStyleFor(square, false, true);
    // The look still has Square and Colored set, so these values come from the themes flag alone:
    // the unselected tabs take the system's button face instead of 0xF8F8F8.
    EXPECT_FALSE(style.Square);
    EXPECT_FALSE(style.HotTrackTab);
    EXPECT_EQ(style.HighlightBar, TColor(0xC08080));
    EXPECT_EQ(style.Unselected, clBtnFace);

    // Tabs along the bottom change only when coloured and tracking whole tabs.
    TTabLook bottom;
    bottom.Bottom = true;
    bottom.Square = true;
    EXPECT_EQ(TabStyleFor(bottom, true, true).HighlightBar, clNone);
    bottom.Colored = true;
    style = TabStyleFor(bottom, true, true);
    EXPECT_EQ(style.Shadow, TColor(0xDDD4D0));
    EXPECT_FALSE(style.HotTrackFromColorProperty);
    // Colored and Square stay set, so this one field decides: without it the shadow falls back
    // from 0xDDD4D0 to clNone.
    bottom.HotTrackTab = false;
    EXPECT_EQ(TabStyleFor(bottom, true, true).Shadow, clNone);

    EXPECT_EQ(GroupBoxFrameColor(true, false), TColor(0xB8B8B8));
    EXPECT_EQ(GroupBoxFrameColor(true, true), TColor(0xC0C0C0));
    // With the first argument false the system colour is used, even though the second is true.
    EXPECT_EQ(GroupBoxFrameColor(false, true), clBtnShadow);
    EXPECT_EQ(MemoWordSeparators().size(), 27);
}

TEST(FormStyler, RestylesTheFormButLeavesPageBooksAlone)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* pages = new QTabWidget(&form);
    pages->addTab(new QWidget, "One");
    // The styler learns the corner style from this dynamic property. A plain look yields no
    // highlight bar, so the search for 0x966464 in the style sheet below depends on it.
    pages->setProperty("TabStyle", "SquareCorners");
    auto* book = new TQVPageBook(&form);
    book->addTab(new QWidget, "Hidden");
    auto* box = new QGroupBox("Box", &form);
    auto* memo = new QPlainTextEdit(&form);
    for (QWidget* widget : {static_cast<QWidget*>(pages), static_cast<QWidget*>(book), static_cast<QWidget*>(box),
                            static_cast<QWidget*>(memo)})
        layout->addWidget(widget);
    // Taken before the styler runs, so the later comparison proves "unchanged" without assuming a
    // particular default policy.
    const Qt::FocusPolicy bookFocus = book->tabBar()->focusPolicy();

    // The form owns the styler. All children are in place before Loaded(), because nothing calls
    // the styler again for widgets added later.
    auto* styler = new TqvFormStyler(&form);
    styler->Loaded();

    EXPECT_EQ(pages->tabBar()->focusPolicy(), Qt::NoFocus);
    // Style sheets hold colours as text, so the TColor is converted to a QColor and searched for
    // by its "#rrggbb" name.
    EXPECT_TRUE(pages->tabBar()->styleSheet().contains(qvcolor::ToQColor(TColor(0x966464)).name()));
    EXPECT_EQ(book->tabBar()->focusPolicy(), bookFocus);
    EXPECT_TRUE(book->tabBar()->styleSheet().isEmpty());
    EXPECT_TRUE(box->isFlat());
    EXPECT_TRUE(box->styleSheet().contains(qvcolor::ToQColor(GroupBoxCaptionColor).name()));
    EXPECT_EQ(memo->property("WordSeparators").toString(), MemoWordSeparators());
}

TEST(FormStyler, GroupBarsTakeTheGroupControllerLookAndOwnBitmapButtonsKeepTheirs)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* bar = new TRzGroupBar(&form);
    auto* group = new TRzGroup("Notes");
    bar->AddGroup(group);
    auto* raizeButton = new QPushButton("Flat", &form);
    // Both buttons get the same property value, so only their class can explain why one is
    // restyled and the other is not.
    raizeButton->setProperty("ThemeAware", false);
    auto* bitmapButton = new TQVBitBtn(&form);
    bitmapButton->setProperty("ThemeAware", false);
    for (QWidget* widget : std::initializer_list<QWidget*>{bar, raizeButton, bitmapButton})
        layout->addWidget(widget);

    (new TqvFormStyler(&form))->Loaded();

    // This is a copy, so it has to be taken after Loaded(); an earlier one would still show the
    // old colours.
    const TRzGroupLook look = group->Look();
    EXPECT_EQ(look.CaptionColorStart, TColor(0xFDF2EA));
    EXPECT_EQ(look.CaptionColorStop, clWhite);
    EXPECT_EQ(look.CaptionFontColor, TColor(0x643C28));
    EXPECT_EQ(look.CaptionHotColor, TColor(0xAA6644));
    EXPECT_EQ(look.Color, clWhite);
    EXPECT_EQ(look.DividerColor, TColor(0xAA6644));
    EXPECT_TRUE(look.DividerVisible);
    // Qt fills a child widget's background from its palette only with this flag set; without it
    // the group's white might not show.
    EXPECT_TRUE(group->Content()->autoFillBackground());
    EXPECT_FALSE(raizeButton->styleSheet().isEmpty());
    EXPECT_TRUE(bitmapButton->styleSheet().isEmpty());
}

TEST(FormStyler, MemoWordsBreakAtTheSeparators)
{
    const QString separators = MemoWordSeparators();
    // By index: "path" 0-3, slash 4, "to" 5-6, hyphen 7, "file" 8-11, dot 12, "txt" 13-15, blanks
    // 16-17, "(" 18, "x" 19, ")" 20. The length is 21, which is also the last valid caret
    // position.
    const QString text = "path/to-file.txt  (x)";
    struct Case
    {
        int position;
        // Start and end of the word, the end exclusive. Both equal the position when the caret
        // touches no word.
        QPair<int, int> word;
        int next;
        int previous;
    };
    // Positions lie between characters, so a caret just behind a word still belongs to it. From 16
    // the next start is 19, as both blanks and the bracket are skipped; the previous one is 13,
    // the start of "txt". With no further word the results stop at the text's ends: 0 backwards,
    // 21 forwards.
    const Case cases[] = {
        {0, {0, 4}, 5, 0},     // start of "path"
        {4, {0, 4}, 5, 0},     // just after "path", on the slash
        {6, {5, 7}, 8, 5},     // inside "to"
        {16, {13, 16}, 19, 13}, // after "txt", before the blanks
        {17, {17, 17}, 19, 13}, // between the blanks: no word
        {21, {21, 21}, 21, 19}, // the end, after ")"
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemoWordAt(text, c.position, separators), c.word) << c.position;
        EXPECT_EQ(MemoNextWordStart(text, c.position, separators), c.next) << c.position;
        EXPECT_EQ(MemoPreviousWordStart(text, c.position, separators), c.previous) << c.position;
    }

    // A styled memo's word commands use them.
    QWidget form;
    auto* memo = new QPlainTextEdit(&form);
    new QVBoxLayout(&form);
    form.layout()->addWidget(memo);
    memo->setPlainText(text);
    TqvFormStyler::StyleMemo(memo);
    // The memo needs a real layout, since the double click below is aimed at a point computed from
    // cursorRect().
    form.show();
    QTextCursor cursor = memo->textCursor();
    cursor.setPosition(5);
    // textCursor() returned a copy, so moving it has no effect on the memo until it is set back.
    memo->setTextCursor(cursor);
    // From 5 the next word starts at 8, so the selection covers 5 to 8 and includes the hyphen.
    QTest::keyClick(memo, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo->textCursor().selectedText(), "to-");
    // Without Shift the caret goes from 8 back to the word start at 5 and the selection is
    // dropped.
    QTest::keyClick(memo, Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(memo->textCursor().position(), 5);
    EXPECT_FALSE(memo->textCursor().hasSelection());
    // The copy is moved only to find a point on screen; the memo's own caret stays at 5. Position
    // 14 lies inside "txt" (13 to 16), so the double click must select that word.
    cursor.setPosition(14);
    const QPoint onTxt = memo->cursorRect(cursor).center();
    QTest::mouseDClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, onTxt);
    EXPECT_EQ(memo->textCursor().selectedText(), "txt");
}

TEST(TabsheetLink, ActivatingALinkShowsItsPageAndClearsTheOtherLinks)
{
    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    auto* side = new QWidget(&form);
    auto* sideLayout = new QVBoxLayout(side);
    auto* header = new TQVPanel(&form);
    auto* book = new TQVPageBook(&form);
    QWidget* first = new QWidget;
    QWidget* second = new QWidget;
    book->addTab(first, "1");
    book->addTab(second, "2");
    layout->addWidget(side);
    layout->addWidget(header);
    layout->addWidget(book);

    auto* general = new TqvTabsheetLink("General", side);
    auto* styles = new TqvTabsheetLink("A caption much too long for the narrow side bar", side);
    for (TqvTabsheetLink* link : {general, styles}) {
        link->Setaaa_UpdateRzPanel(header);
        sideLayout->addWidget(link);
        // Here Loaded() runs before the link has its page, while the keyboard test below assigns
        // the page first; both orders have to work.
        link->Loaded();
    }
    general->Setaaa_RzTabSheet(first);
    styles->Setaaa_RzTabSheet(second);
    EXPECT_EQ(general->height(), ScaleToDpi(18));

    general->SetActive(true);
    EXPECT_TRUE(general->Active());
    EXPECT_EQ(book->currentWidget(), first);
    EXPECT_EQ(header->MyHeaderCaption(), "General");

    styles->SetActive(true);
    // Nothing deactivates the first link explicitly: activating one link clears the others under
    // the same parent.
    EXPECT_FALSE(general->Active());
    EXPECT_TRUE(styles->Active());
    EXPECT_EQ(book->currentWidget(), second);
    EXPECT_EQ(header->MyHeaderCaption(), styles->text());

    // A caption that does not fit becomes the hint.
    styles->setFixedWidth(60);
    general->setFixedWidth(200);
    form.show();
    // repaint() paints at once instead of waiting for the event loop, so the hints can be checked
    // directly afterwards.
    styles->repaint();
    general->repaint();
    EXPECT_EQ(styles->toolTip(), styles->text());
    EXPECT_TRUE(general->toolTip().isEmpty());

    // Links in the groups of one group bar clear each other too.
    TRzGroupBar bar;
    auto* groupA = new TRzGroup("A");
    auto* groupB = new TRzGroup("B");
    bar.AddGroup(groupA);
    bar.AddGroup(groupB);
    // These links have different parents, the contents of two groups, so only the common bar
    // connects them. They have no page and no header either, and SetActive() must cope with that.
    auto* linkA = new TqvTabsheetLink("a", groupA->Content());
    auto* linkB = new TqvTabsheetLink("b", groupB->Content());
    linkA->SetActive(true);
    linkB->SetActive(true);
    EXPECT_FALSE(linkA->Active());
    EXPECT_TRUE(linkB->Active());

    // The active background fades towards white at the top.
    EXPECT_EQ(TqvTabsheetLink::ActiveRowColor(0, 8), qvcolor::ToQColor(BlendColors(TColor(0x7DE2FF), clWhite, 0.8)));
}

// The links of a side bar are reached with Tab; the arrow keys step through
// them and show their pages, Space and Enter choose the link in focus.
TEST(TabsheetLink, TheKeyboardReachesTheLinksAndChoosesTheirPages)
{
    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    // Comes before the side bar in creation order, so one Tab from here leads to the first link.
    auto* before = new QLineEdit(&form);
    auto* side = new QWidget(&form);
    auto* sideLayout = new QVBoxLayout(side);
    QList<TqvTabsheetLink*> links;
    for (const char* caption : {"General", "Favourites", "Styles"}) {
        links.append(new TqvTabsheetLink(caption, side));
        sideLayout->addWidget(links.last());
    }
    auto* header = new TQVPanel(&form);
    auto* book = new TQVPageBook(&form);
    layout->addWidget(before);
    layout->addWidget(side);
    layout->addWidget(header);
    layout->addWidget(book);
    for (TqvTabsheetLink* link : links) {
        auto* page = new QWidget;
        book->addTab(page, link->text());
        link->Setaaa_UpdateRzPanel(header);
        link->Setaaa_RzTabSheet(page);
        link->Loaded();
    }
    links[0]->SetActive(true);
    form.show();
    form.activateWindow();
    // Without an active window there is no focus widget, and the key clicks below would be sent to
    // a null pointer; hence ASSERT rather than EXPECT.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    before->setFocus();

    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), links[0]);

    struct Step
    {
        Qt::Key key;
        int focused; // the link that has the focus afterwards
        int active;  // the active link, whose page shows
    };
    // Each step starts where the one before ended, so the order matters. Arrows move focus and
    // active link together and do not wrap at either end. Tab moves the focus alone: after
    // {Key_Tab, 2, 1} link 2 has the focus while page 1 still shows, until Space chooses it.
    const Step steps[] = {
        {Qt::Key_Down, 1, 1}, {Qt::Key_Down, 2, 2}, {Qt::Key_Down, 2, 2}, // the last link stays
        {Qt::Key_Up, 1, 1},   {Qt::Key_Tab, 2, 1},  {Qt::Key_Space, 2, 2}, {Qt::Key_Up, 1, 1},
        {Qt::Key_Up, 0, 0},   {Qt::Key_Up, 0, 0},   {Qt::Key_Tab, 1, 0},   {Qt::Key_Return, 1, 1},
    };
    for (const Step& step : steps) {
        // The key goes to whichever widget has the focus now, as it would for a user.
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(QApplication::focusWidget(), links[step.focused]) << "key " << step.key;
        // Checking all links, not just the expected one, proves that no second link stays active.
        for (int i = 0; i < links.size(); ++i)
            EXPECT_EQ(links[i]->Active(), i == step.active) << "key " << step.key << ", link " << i;
        // The pages were added in the order of the links, so a link's index is also its page's
        // index.
        EXPECT_EQ(book->currentIndex(), step.active);
        EXPECT_EQ(header->MyHeaderCaption(), links[step.active]->text());
    }
}

// A screen reader sees the links as the page tabs of their side bar: each
// named by its caption, the active one selected; its press action chooses a
// link as a click does.
TEST(TabsheetLink, AScreenReaderSeesPageTabsAndTheActiveOneSelected)
{
    QWidget form;
    auto* layout = new QHBoxLayout(&form);
    auto* side = new QWidget(&form);
    auto* sideLayout = new QVBoxLayout(side);
    auto* header = new TQVPanel(&form);
    auto* book = new TQVPageBook(&form);
    layout->addWidget(side);
    layout->addWidget(header);
    layout->addWidget(book);
    QList<TqvTabsheetLink*> links;
    for (const char* caption : {"General", "Favourites"}) {
        links.append(new TqvTabsheetLink(caption, side));
        sideLayout->addWidget(links.last());
        auto* page = new QWidget;
        book->addTab(page, caption);
        links.last()->Setaaa_UpdateRzPanel(header);
        links.last()->Setaaa_RzTabSheet(page);
    }
    links[0]->SetActive(true);

    QList<QAccessibleInterface*> objects;
    for (TqvTabsheetLink* link : links) {
        // Qt keeps the interface in its own cache and owns it; the test must not delete it.
        QAccessibleInterface* object = QAccessible::queryAccessibleInterface(link);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->role(), QAccessible::PageTab);
        EXPECT_EQ(object->text(QAccessible::Name), link->text());
        EXPECT_TRUE(object->state().selectable);
        ASSERT_NE(object->actionInterface(), nullptr);
        EXPECT_TRUE(
            object->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Kept for the checks below: state() is asked again after each action, so the same object
        // has to report the change.
        objects.append(object);
    }
    EXPECT_TRUE(objects[0]->state().selected);
    EXPECT_FALSE(objects[1]->state().selected);

    // Has to do all that a click does: show the page, set the header and move the selected state
    // from the first object to the second.
    objects[1]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(links[1]->Active());
    EXPECT_EQ(book->currentIndex(), 1);
    EXPECT_EQ(header->MyHeaderCaption(), "Favourites");
    EXPECT_FALSE(objects[0]->state().selected);
    EXPECT_TRUE(objects[1]->state().selected);

    // A disabled link is not chosen.
    links[0]->setEnabled(false);
    // Link 1 was active before, so the page index staying at 1 shows that the refused action
    // changed nothing.
    objects[0]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(links[0]->Active());
    EXPECT_EQ(book->currentIndex(), 1);
}
