// Type-to-find, the font and row height, and the column layout in an ini
// file.
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "QVNextGrid.h"
#include "myNextGrid.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "qvdialogs.h"
#include "testsupport.h"

namespace {

// A grid of one text column with the given rows.
std::unique_ptr<TQVNextGrid> textGrid(const QStringList& rows)
{
    auto grid = std::make_unique<TQVNextGrid>();
    // Multi-select is on, so a search that added to the selection instead of replacing it would
    // show up as a SelectedCount above 1.
    grid->SetOptions(goGrid | goHeader | goSelectFullRow | goMultiSelect);
    grid->AddColumn(nckText, QStringLiteral("colSubject"), QStringLiteral("Subject"), 120);
    for (const QString& text : rows)
        grid->Cell(0, grid->AddRow()).SetAsString(text);
    return grid;
}

// The search text and the clock belong to the grid module and not to a grid, so one test could
// leak into the next. The fixture replaces the clock with a counter, which makes pauses exact
// without real waiting.
class TypeToFind : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NxGridResetSearch();
        // The lambda reads the member at each call, so a change of now takes effect at once.
        NxGridSetClock([this] { return now; });
    }
    void TearDown() override
    {
        // The clock function holds a pointer to this fixture and has to go before the fixture
        // does.
        NxGridSetClock(nullptr);
        NxGridResetSearch();
    }
    // A key typed after a pause of pauseMs.
    void type(TQVNextGrid* grid, const QString& key, qint64 pauseMs)
    {
        // Time moves on before the key is handled, so pauseMs lies between the previous key and
        // this one.
        now += pauseMs;
        NxGridIncrementalSearch(grid, key, 0);
    }

    qint64 now = 100000;
    ScriptedDialogProvider dialogs;
    // Declared after dialogs, so it is destroyed first and does not outlive the provider whose
    // address it holds.
    ScopedDialogProvider scope{&dialogs};
};

} // namespace

// The steps depend on one another: each starts from the selection and the search text that the
// step before it left. The pauses of 100 and 600 ms lie on either side of the limit at which a new
// search begins.
TEST_F(TypeToFind, JoinsQuickKeysAndStartsAfterTheSelectedRowAfterAPause)
{
    auto grid = textGrid({"apple", "Banana", "avocado", "ab", "cherry", "Abacus"});
    struct Step
    {
        const char* key;
        qint64 pause;
        // Expected row after the key. For "AB" the search passes apple, Banana and avocado and
        // stops at "ab", row 3; the next "A" starts at row 4, passes cherry and finds Abacus, row
        // 5.
        int selected;
        const char* searchText;
    };
    const Step steps[] = {
        {"a", 1000, 0, "A"},  // nothing selected: a new search starts at row 0
        {"b", 100, 3, "AB"},  // joined: from the selected row on, any letter case
        {"a", 600, 5, "A"},   // after the pause: from the row after the selected one
        {"a", 600, 0, "A"},   // wraps to the top
        {"B", 600, 1, "B"},   // upper-case key, lower-case row
        {"7", 600, 1, "7"},   // a digit searches like a letter (no match: stays)
    };
    for (const Step& step : steps) {
        type(grid.get(), QString::fromLatin1(step.key), step.pause);
        EXPECT_EQ(grid->SelectedRow(), step.selected) << step.key;
        EXPECT_EQ(grid->SelectedCount(), 1) << step.key;
        EXPECT_EQ(NxGridSearchText(), QString::fromLatin1(step.searchText)) << step.key;
    }
    // The one beep comes from "7", which matches no row; wrapping to the top does not beep.
    EXPECT_EQ(dialogs.beeps(), 1);
}

// A new search starts after the selected row, so "c" passes banana, apple and 2nd without a match.
// Cherry itself, already selected, does not count as a find, hence the beep.
TEST_F(TypeToFind, BeepsWhenOnlyTheSelectedRowMatchesAndIgnoresOtherKeys)
{
    auto grid = textGrid({"apple", "cherry", "2nd", "banana"});
    grid->SetSelectedRow(1);
    type(grid.get(), "c", 1000);
    EXPECT_EQ(grid->SelectedRow(), 1);
    EXPECT_EQ(dialogs.beeps(), 1);
    // The unmatched text stays joined until the pause ends it.
    type(grid.get(), "h", 100);
    EXPECT_EQ(NxGridSearchText(), "CH");
    // A joined search includes the selected row, so "CH" is satisfied by cherry and the selection
    // stays.
    EXPECT_EQ(grid->SelectedRow(), 1);
    type(grid.get(), "2", 600);
    EXPECT_EQ(grid->SelectedRow(), 2);

    // Taken as a base value because the keys above may have added beeps that are not checked
    // there.
    const int beeps = dialogs.beeps();
    // Punctuation, blank, tab and the empty text start no search. Neither do é (0xE9) and the
    // Cyrillic letter 0x416: although they are letters, they lie outside ASCII. Ignored keys are
    // silent, unlike a digit without a match.
    for (const QString& key : {QStringLiteral("-"), QStringLiteral(" "), QString(QChar(0xE9)), QString(),
                               QStringLiteral("\t"), QString(QChar(0x416))}) {
        type(grid.get(), key, 600);
        EXPECT_EQ(grid->SelectedRow(), 2);
    }
    EXPECT_EQ(dialogs.beeps(), beeps);
}

TEST_F(TypeToFind, SearchesHiddenRowsAndContinuesAcrossGrids)
{
    auto first = textGrid({"alpha", "beta"});
    auto second = textGrid({"bx", "by", "abc"});
    // The row that matches "AB" is hidden, and the search is still expected to select it.
    second->SetRowVisible(2, false);
    type(first.get(), "a", 1000);
    EXPECT_EQ(first->SelectedRow(), 0);
    // Within the pause the other grid continues the same search text.
    type(second.get(), "b", 100);
    EXPECT_EQ(NxGridSearchText(), "AB");
    // A search for "B" alone would have stopped at "bx", row 0. Row 2 shows that the text typed in
    // the first grid was used.
    EXPECT_EQ(second->SelectedRow(), 2);
}

// Sizes are checked as lower bounds against the metrics of the font in use, because the pixel
// height of a 30 point font differs between systems.
TEST(NxGridFont, RowHeightFollowsTheFontAndAnAppliedFontSurvivesTheFirstShow)
{
    TQVNextGrid grid;
    grid.AddColumn(nckText, "colA", "A", 80);
    // Starts far below what the large font needs, so the heights checked later must come from
    // applying the font.
    grid.SetRowSize(10);
    grid.SetHeaderSize(10);
    NxGridApplyFont(&grid, GetUIFontName(), 30, 12);
    const int textHeight = QFontMetrics(grid.font()).height() + ScaleToDpi(1);
    EXPECT_EQ(grid.font().pointSize(), 30);
    EXPECT_EQ(grid.Column(0)->Font().pointSize(), 30);
    EXPECT_GE(grid.RowSize(), textHeight);
    // The vertical header sets the height of rows added later, so it has to agree with RowSize.
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), grid.RowSize());
    EXPECT_GE(grid.HeaderSize(), textHeight + ScaleToDpi(1));
    EXPECT_GE(grid.InputSize(), textHeight + ScaleToDpi(1));

    // A minimum above the text height wins.
    NxGridSetRowHeight(&grid, 200);
    EXPECT_EQ(grid.RowSize(), 200);

    // The run-time set-up keeps the font the owner applied.
    grid.show();
    // Showing the grid runs its set-up, which gives a grid without an applied font the UI font
    // size, as the plain grid below shows.
    EXPECT_TRUE(grid.IsSetUp());
    EXPECT_EQ(grid.font().pointSize(), 30);

    TQVNextGrid plain;
    plain.show();
    EXPECT_EQ(plain.font().pointSize(), GetUIFontSize());
    EXPECT_GE(plain.RowSize(), 16);
}

// ---------------------------------------------------------------------------
// Column layout
// ---------------------------------------------------------------------------

namespace {

// The tests below rely on these column indexes and start widths: an unchanged Count column, for
// example, is index 2, position 2, width 60, visible and unsorted.
std::unique_ptr<TQVNextGrid> layoutGrid()
{
    auto grid = std::make_unique<TQVNextGrid>();
    grid->AddColumn(nckCheckBox, "colDone", "Done", 20);
    grid->AddColumn(nckText, "colSubject", "Subject", 200);
    grid->AddColumn(nckNumber, "colCount", "Count", 60);
    grid->AddColumn(nckDate, "colDue", "Due", 90);
    grid->AddColumn(nckText, "colGroup", "Group", 100);
    return grid;
}

// Column names from left to right. An index stays with its column while the position changes, so
// the order has to be read through ColumnAtPosition.
QStringList positions(const TQVNextGrid& grid)
{
    QStringList names;
    for (int p = 0; p < grid.ColumnCount(); ++p)
        names << grid.Column(grid.ColumnAtPosition(p))->Name();
    return names;
}

} // namespace

TEST(NxGridColumns, SaveAndLoadKeepOrderWidthsVisibilityAndSort)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("quorvane2.ini");

    auto saved = layoutGrid();
    for (int count : {3, 1, 2})
        saved->Cell(2, saved->AddRow()).SetAsInteger(count);
    // Moving a column shifts the others. Group to 0 gives Group, Done, Subject, Count, Due; then
    // Subject to 4 gives Group, Done, Count, Due, Subject.
    saved->Column(4)->SetPosition(0);
    saved->Column(1)->SetPosition(4);
    saved->Column(3)->SetVisible(false);
    saved->Column(2)->SetWidth(77);
    saved->SortByColumn(2, skDescending);
    ASSERT_TRUE(NxGridSaveColumns(saved.get(), file, "Todo"));

    const QByteArray text = testsupport::readBytes(file);
    EXPECT_TRUE(text.contains("[TodoColumns]")) << text.constData();
    // A value holds visibility, position, width and two sort flags. Count is visible at position
    // 2, 77 wide and sorted descending; Due below is hidden but keeps its position 3 and width 90.
    EXPECT_TRUE(text.contains("colCount=1,2,77,1,1")) << text.constData();
    EXPECT_TRUE(text.contains("colDue=0,3,90,0,0")) << text.constData();

    auto loaded = layoutGrid();
    // The rows go in as 1, 3, 2, which is not descending, so the order 3, 2, 1 checked below can
    // only come from loading the sort column.
    for (int count : {1, 3, 2})
        loaded->Cell(2, loaded->AddRow()).SetAsInteger(count);
    NxGridLoadColumns(loaded.get(), file, "Todo");
    EXPECT_EQ(positions(*loaded), positions(*saved));
    EXPECT_EQ(positions(*loaded), QStringList({"colGroup", "colDone", "colCount", "colDue", "colSubject"}));
    for (int i = 0; i < loaded->ColumnCount(); ++i) {
        EXPECT_EQ(loaded->Column(i)->Width(), saved->Column(i)->Width()) << i;
        EXPECT_EQ(loaded->Column(i)->Visible(), saved->Column(i)->Visible()) << i;
    }
    EXPECT_EQ(loaded->SortedColumn(), 2);
    EXPECT_EQ(loaded->Column(2)->SortKind(), skDescending);
    // The rows are sorted by the loaded sort column.
    EXPECT_EQ(loaded->Cell(2, 0).AsInteger(), 3);
    EXPECT_EQ(loaded->Cell(2, 2).AsInteger(), 1);

    // Saving the same layout again leaves the file as it is.
    EXPECT_TRUE(NxGridSaveColumns(loaded.get(), file, "Todo"));
    // Byte equality also shows that the loaded grid took over the full layout, since a lost field
    // would change the text.
    EXPECT_EQ(testsupport::readBytes(file), text);
}

// A value needs exactly five items, otherwise none of it is applied. A position out of range is
// the milder case: it is skipped while the other four fields still take effect.
TEST(NxGridColumns, ReadsBothSeparatorsAndIgnoresMalformedValues)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.ini");
    struct Case
    {
        const char* value;
        bool applied;        // visible 0, width 55, descending, sorted
        bool positionMoved;  // to position 0
    };
    const Case cases[] = {
        {"0;0;55;1;1", true, true},
        {"0,0,55,1,1", true, true},
        {"0, 0, 55, 1, 1", true, true},
        {"0 0 55 1 1", true, true}, // blanks separate items as well
        {"\"0\";\"0\";55;1;1", true, true},
        {"0;99;55;1;1", true, false}, // a position outside the columns is not applied
        {"0;0;55;1", false, false},
        {"0;0;55;1;1;7", false, false},
        {"0;0;55;1;1;", false, false}, // a separator at the end adds an empty sixth item
        {"", false, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::writeBytes(file, QByteArray("[AdrColumns]\r\ncolCount=") + c.value + "\r\n"));
        // A fresh grid for each case, so that a value applied earlier cannot pass for the result
        // of this one.
        auto grid = layoutGrid();
        NxGridLoadColumns(grid.get(), file, "Adr");
        const TNxColumn* column = grid->Column(2);
        EXPECT_EQ(!column->Visible(), c.applied) << c.value;
        EXPECT_EQ(column->Width() == 55, c.applied) << c.value;
        EXPECT_EQ(column->Sorted(), c.applied) << c.value;
        EXPECT_EQ(column->SortKind() == skDescending, c.applied) << c.value;
        EXPECT_EQ(column->Position() == 0, c.positionMoved) << c.value;
    }
}

// Loading goes through the columns in order and ends at the "x" in the width of colSubject. What
// was read before stays, so a damaged file can leave a layout that is partly applied.
TEST(NxGridColumns, StopsAtAFieldThatIsNoNumberAndSurvivesMissingFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("layout.ini");
    ASSERT_TRUE(testsupport::writeBytes(file, "[PlannerColumns]\r\n"
                                              "colDone=1,0,33,0,0\r\n"
                                              "colSubject=1,1,x,0,0\r\n"
                                              "colCount=1,2,44,0,0\r\n"));
    auto grid = layoutGrid();
    NxGridLoadColumns(grid.get(), file, "Planner");
    EXPECT_EQ(grid->Column(0)->Width(), 33);  // read before the bad field
    EXPECT_EQ(grid->Column(1)->Width(), 200); // its own bad field
    EXPECT_EQ(grid->Column(2)->Width(), 60);  // after it: unchanged

    auto untouched = layoutGrid();
    NxGridLoadColumns(untouched.get(), dir.filePath("missing.ini"), "Todo");
    EXPECT_EQ(positions(*untouched), positions(*layoutGrid()));
    EXPECT_EQ(untouched->Column(1)->Width(), 200);

    // A layout that cannot be written is reported, not thrown.
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider scope(&dialogs);
    // This setting is global. It is zero while the write is bound to fail and goes back to 100
    // afterwards, so later tests do not run with it.
    SetFileRetryWaitPercent(0);
    EXPECT_FALSE(NxGridSaveColumns(grid.get(), dir.filePath("no/such/folder/layout.ini"), "Todo"));
    SetFileRetryWaitPercent(100);
}

TEST(NxGridColumns, DelimitedTextRules)
{
    const QString delimiters = QStringLiteral(",;");
    EXPECT_EQ(NxSplitDelimitedText("1,2;3", delimiters), QStringList({"1", "2", "3"}));
    // Blanks separate items too, but a run of them, or blanks at the ends, adds no empty item.
    EXPECT_EQ(NxSplitDelimitedText("  a  b ", delimiters), QStringList({"a", "b"}));
    EXPECT_EQ(NxSplitDelimitedText("a,,b", delimiters), QStringList({"a", "", "b"}));
    // Inside quotes the comma and the blank are plain text, and a doubled quote stands for one
    // quote.
    EXPECT_EQ(NxSplitDelimitedText("\"x, \"\"y\"\"\",z", delimiters), QStringList({"x, \"y\"", "z"}));
    EXPECT_EQ(NxSplitDelimitedText("a,", delimiters), QStringList({"a", ""}));
    // Empty text gives no items at all, not one empty item, whereas a separator at the end does
    // add one.
    EXPECT_TRUE(NxSplitDelimitedText("", delimiters).isEmpty());
}
