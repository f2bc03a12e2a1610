// The to-do view's rules without widgets: which entries each view shows,
// the view counts, the completion rule, the note hint, the subject taken
// from a note's selection and the note field's place below the grid.
#include "main_planner_logic.h"
#include "main_todo.h"

#include "qvdatetime.h"
#include "uTodo.h"

#include <QDateTime>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "testsupport.h"

namespace {

TTodoListItem makeItem(const QString& subject, const QString& group, bool done, bool deleted,
                       const QString& memo = QString())
{
    TTodoListItem item;
    item.Subject = subject;
    item.Group = group;
    item.Done = done;
    item.Deleted = deleted;
    item.Memo = memo;
    return item;
}

} // namespace

TEST(TodoFilter, ViewsGroupsAndFindText)
{
    const TTodoListItem open = makeItem("Buy Milk", "Home", false, false, "at the corner shop");
    const TTodoListItem done = makeItem("Pay rent", "Home", true, false);
    const TTodoListItem trashed = makeItem("Old idea", "Work", false, true);
    const TTodoListItem noGroup = makeItem("Call Bob", "", false, false);

    struct Case
    {
        const char* name;
        TTodoFilter filter;
        bool open, done, trashed, noGroup;
    };
    auto filter = [](TTodoView view, bool hide, const QString& find, bool all, const QString& group) {
        TTodoFilter f;
        f.View = view;
        f.HideCompleted = hide;
        f.FindText = find;
        f.AllGroups = all;
        f.Group = group;
        return f;
    };
    const Case cases[] = {
        {"all, done hidden", filter(TTodoView::All, true, "", true, ""), true, false, false, true},
        {"all, done shown", filter(TTodoView::All, false, "", true, ""), true, true, false, true},
        {"completed", filter(TTodoView::Completed, true, "", true, ""), false, true, false, false},
        // The trash ignores the group filter and the find text.
        {"trash", filter(TTodoView::Trash, true, "nothing", false, "Home"), false, false, true, false},
        // Lower-cased substring over subject, group and note.
        {"find in subject", filter(TTodoView::All, false, "MILK", true, ""), true, false, false, false},
        {"find in group", filter(TTodoView::All, false, "hom", true, ""), true, true, false, false},
        {"find in note", filter(TTodoView::All, false, "Corner", true, ""), true, false, false, false},
        {"blank find finds all", filter(TTodoView::All, false, "   ", true, ""), true, true, false, true},
        // The group must match exactly, letter case included.
        {"group", filter(TTodoView::All, false, "", false, "Home"), true, true, false, false},
        {"group case counts", filter(TTodoView::All, false, "", false, "home"), false, false, false, false},
        {"entries without group", filter(TTodoView::All, false, "", false, ""), false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoPassesFilter(open, c.filter), c.open);
        EXPECT_EQ(TodoPassesFilter(done, c.filter), c.done);
        EXPECT_EQ(TodoPassesFilter(trashed, c.filter), c.trashed);
        EXPECT_EQ(TodoPassesFilter(noGroup, c.filter), c.noGroup);
    }
}

TEST(TodoFilter, FindsLettersWhetherStoredComposedOrDecomposed)
{
    // U+00FC is u with diaeresis as one character; "u\u0308" is u followed
    // by the combining diaeresis, as some other programs store it.
    const struct
    {
        QString stored, typed;
        bool found;
    } cases[] = {
        {QStringLiteral("Mu\u0308ller anrufen"), QStringLiteral("M\u00FCLLER"), true},
        {QStringLiteral("M\u00FCller anrufen"), QStringLiteral("mu\u0308ller"), true},
        {QStringLiteral("Mu\u0308ller anrufen"), QStringLiteral("muller"), false},
        {QStringLiteral("R\u00E9sum\u00E9"), QStringLiteral("RE\u0301SUME\u0301"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TTodoFilter filter;
        filter.View = TTodoView::All;
        filter.FindText = c.typed;
        filter.AllGroups = true;
        EXPECT_EQ(TodoPassesFilter(makeItem(c.stored, "", false, false), filter), c.found);
    }
}

// The find boxes compare case-folded composed texts; the quick road over
// texts without combining marks must answer exactly as that comparison.
TEST(TodoFilter, TheQuickFindAgreesWithTheFoldedComparisonAndKeepsUpWithLongMemos)
{
    // Letters whose folding is special: sharp s, micro sign, long s, dotted
    // capital I, y with diaeresis, the DZ digraphs in three cases.
    const QString pool =
        QStringLiteral("aAbBsSkK \u00DF\u00B5\u017F\u0130i\u0131\u00FF\u0178\u01C4\u01C5\u01C6"
                       "\u00C4\u00E4\u00D6\u00F6\u00C5\u00E5\u00D8\u00F8\u00C6\u00E6");
    std::mt19937 random(7);
    const auto text = [&](int length) {
        QString result;
        for (int i = 0; i < length; ++i)
            result += pool.at(int(random() % pool.size()));
        return result;
    };
    int found = 0;
    for (int i = 0; i < 20000; ++i) {
        const QString haystack = text(1 + int(random() % 12));
        const QString needle = text(1 + int(random() % 3));
        const bool expected = OrganizerFindKey(haystack).contains(OrganizerFindKey(needle));
        ASSERT_EQ(OrganizerTextContains(haystack, needle), expected)
            << haystack.toStdString() << " / " << needle.toStdString();
        found += expected;
    }
    EXPECT_GT(found, 1000) << "the cases find something";

    // Twenty thousand entries with memos of a page each: a key typed in the
    // find box filters them without a pause.
    QString memo;
    for (int i = 0; i < 60; ++i)
        memo += QStringLiteral("Ein Satz \u00FCber das Vorhaben Nummer %1. ").arg(i);
    std::vector<TTodoListItem> items;
    for (int i = 0; i < 20000; ++i)
        items.push_back(makeItem(QStringLiteral("Aufgabe %1").arg(i), "Arbeit", false, false, memo));
    TTodoFilter filter;
    filter.FindText = QStringLiteral("NUMMER 59.");
    const testsupport::ThreadCpuTimer timer;
    int passed = 0;
    for (const TTodoListItem& item : items)
        passed += TodoPassesFilter(item, filter);
    EXPECT_EQ(passed, 20000);
    filter.FindText = QStringLiteral("nicht darin");
    for (const TTodoListItem& item : items)
        passed -= TodoPassesFilter(item, filter);
    EXPECT_EQ(passed, 20000);
    EXPECT_LT(timer.elapsedMs(), 600) << "about 1.8 s when every memo was folded first";
}

TEST(TodoFilter, CountsFollowTheGroupButNotTheFindText)
{
    TTodoList list;
    auto add = [&list](const QString& group, bool done, bool deleted) {
        TTodoListItem* item = list.Add();
        item->Group = group;
        item->Done = done;
        item->Deleted = deleted;
    };
    add("Home", false, false);
    add("Home", true, false);
    add("Home", false, true);
    add("Work", true, false);

    TTodoFilter filter;
    filter.FindText = QStringLiteral("matches nothing");
    TTodoViewCounts counts = CountTodoViews(list, filter);
    EXPECT_EQ(counts.All, 1);
    EXPECT_EQ(counts.Completed, 2);
    EXPECT_EQ(counts.Trash, 1);

    filter.HideCompleted = false;
    EXPECT_EQ(CountTodoViews(list, filter).All, 3);

    filter.AllGroups = false;
    filter.Group = QStringLiteral("Home");
    counts = CountTodoViews(list, filter);
    EXPECT_EQ(counts.All, 2);
    EXPECT_EQ(counts.Completed, 1);
    EXPECT_EQ(counts.Trash, 1);
}

TEST(TodoCompletion, DoneExactlyAtHundredWithTodaysFinishDate)
{
    qvdt::SetClock([] { return QDateTime(QDate(2024, 5, 6), QTime(14, 30)); });
    const TDateTime today = qvdt::FromDate(QDate(2024, 5, 6));
    TTodoListItem item;

    SetTodoCompletion(item, 125);
    EXPECT_EQ(item.Completion, 100);
    EXPECT_TRUE(item.Done);
    EXPECT_EQ(item.FinishDate, today);

    // A finish date already set stays.
    item.FinishDate = today - 3;
    SetTodoCompletion(item, 100);
    EXPECT_EQ(item.FinishDate, today - 3);

    SetTodoCompletion(item, 75);
    EXPECT_FALSE(item.Done);
    EXPECT_EQ(item.FinishDate, 0);
    SetTodoCompletion(item, -10);
    EXPECT_EQ(item.Completion, 0);
    qvdt::ResetClock();
}

TEST(TodoNoteHint, LongNotesAreCutAtThousandCharacters)
{
    EXPECT_EQ(TodoNoteHint(QStringLiteral("short")), QStringLiteral("short"));
    const QString exact(1000, QLatin1Char('a'));
    EXPECT_EQ(TodoNoteHint(exact), exact);
    EXPECT_EQ(TodoNoteHint(exact + QStringLiteral("bc")), exact + QStringLiteral("\r\n......."));
}

TEST(TodoNoteField, KeepsTheGridAtLeast150High)
{
    // Panel 500 high, splitter 5 high.
    struct Case
    {
        int splitterTop, fieldHeight;
        int expectedSplitterTop, expectedFieldTop, expectedFieldHeight;
    };
    const Case cases[] = {
        {345, 150, 345, 350, 150}, // the field keeps its height
        {400, 20, 425, 430, 70},   // at least 70
        {100, 395, 145, 150, 350}, // dragged to 100: the field starts at 150
        {0, 500, 145, 150, 350},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.splitterTop);
        const TTodoNoteFieldGeometry g = LayoutTodoNoteFieldGeometry(500, c.splitterTop, 5, c.fieldHeight);
        EXPECT_EQ(g.SplitterTop, c.expectedSplitterTop);
        EXPECT_EQ(g.FieldTop, c.expectedFieldTop);
        EXPECT_EQ(g.FieldHeight, c.expectedFieldHeight);
    }
    // A panel lower than 150 leaves no room for the field.
    EXPECT_EQ(LayoutTodoNoteFieldGeometry(120, 10, 5, 100).FieldHeight, 0);

    // Dragging: the field fills the panel below the splitter; both sides keep
    // the minimum.
    EXPECT_EQ(TodoNoteFieldHeightForSplitter(500, 100, 5, 50), 395);
    EXPECT_EQ(TodoNoteFieldHeightForSplitter(500, 10, 5, 50), 445);
    EXPECT_EQ(TodoNoteFieldHeightForSplitter(500, 490, 5, 50), 50);
}

TEST(TodoSubjectFromSelection, TakesTheWordsOfTheSelectionAlone)
{
    // What a rich-text note gives for a selection over a picture, a table
    // and several paragraphs: the picture leaves nothing, cells and
    // paragraphs are apart by blanks.
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>Buy <img src=\"picture.png\">milk</p>"
                                    "<table><tr><td>Monday</td><td>Bakery</td></tr></table>"
                                    "<p>and bread<br>today</p>"));
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    EXPECT_EQ(TodoSubjectFromSelection(cursor.selectedText()),
              QStringLiteral("Buy milk Monday Bakery and bread today"));

    struct Case
    {
        QString selected, subject;
    };
    const Case cases[] = {
        {QStringLiteral("  Call the bank\u2029"), QStringLiteral("Call the bank")},
        {QStringLiteral("\ufffcInvoice\ufffc"), QStringLiteral("Invoice")},
        {QStringLiteral("\ufdd0\ufdd1"), QString()},
        {QStringLiteral("R\u00e9sum\u00e9 \U0001F389 \u00fcben"),
         QStringLiteral("R\u00e9sum\u00e9 \U0001F389 \u00fcben")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TodoSubjectFromSelection(c.selected), c.subject) << c.selected.toStdString();
}
