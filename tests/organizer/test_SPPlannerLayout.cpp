/*
 * Checks the planner's layout arithmetic without showing a window: how a length is shared out,
 * where bands, columns and printed rows fall, and which cell a point or a cursor key leads to. The
 * tests hand plain values to free functions and small structs and compare the results, so a
 * changed rounding or border shows up at once. The rules for resizing, dropping, filtering and
 * hint texts are tested the same way, on times built from one Monday. One test changes the default
 * locale of the process and puts it back.
 */
#include "SPPlannerLayout.h"
#include "test_SPGridView.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

constexpr double HalfHour = 1.0 / 48;
const TDateTime Day = GridMonday;

// Times count in days, so the minutes are divided by the 1440 of a day: hm(9, 30) is Day +
// 570/1440, and hm(2) + 1 is 2:00 on the next day.
TDateTime hm(int hour, int minute = 0)
{
    return Day + (hour * 60 + minute) / 1440.0;
}

} // namespace

TEST(PlannerLayout, SharesLengthsWithHalvesToEven)
{
    // The values fit giving each part what is left divided by the parts left: 100/3 gives 33, 67/2
    // = 33.5 goes to the even 34, and 33 remain. Rounding the running edges instead would turn the
    // next case into 2, 3, 3, 2.
    EXPECT_EQ(SPShareEvenly(100, 3), (QList<int>{33, 34, 33}));
    EXPECT_EQ(SPShareEvenly(10, 4), (QList<int>{2, 3, 2, 3}));
    EXPECT_EQ(SPShareEvenly(7, 7), QList<int>(7, 1));
    // A negative length shares out as zeros but still gives one entry per part; zero parts give an
    // empty list instead of a division by zero.
    EXPECT_EQ(SPShareEvenly(-5, 2), (QList<int>{0, 0}));
    EXPECT_TRUE(SPShareEvenly(50, 0).isEmpty());
}

TEST(PlannerLayout, BandsAroundTheCells)
{
    TSPBandMetrics m;
    m.TextHeight = 10;
    m.AverageCharWidth = 5;
    m.HeaderLines = 1;
    m.AllDayLines = 1;
    m.FooterLines = 1;
    m.RulerChars = 4;
    const TSPRect client(0, 0, 300, 200);
    const TSPBands b = SPLayoutBands(client, m, false);
    // The ruler is 4 characters of 5 pixels plus 6, and a header line is 10 plus 6. The footer
    // also runs under the ruler, while the header and the all-day band start beside it.
    EXPECT_EQ(b.Header, TSPRect(26, 0, 300, 16));
    EXPECT_EQ(b.AllDay, TSPRect(26, 16, 300, 40));
    EXPECT_EQ(b.Corner, TSPRect(0, 0, 26, 40));
    EXPECT_EQ(b.Cells, TSPRect(26, 40, 300, 184));
    EXPECT_EQ(b.Ruler, TSPRect(0, 40, 26, 184));
    EXPECT_EQ(b.Footer, TSPRect(0, 184, 300, 200));

    const TSPBands mirrored = SPLayoutBands(client, m, true);
    EXPECT_EQ(mirrored.Ruler, TSPRect(274, 40, 300, 184));
    EXPECT_EQ(mirrored.Cells, TSPRect(0, 40, 274, 184));
    const auto columns = SPLayoutColumns(mirrored.Cells, 2, true);
    EXPECT_EQ(columns.first(), (TSPColumnSpan{137, 274})) << "the first column is on the right";

    // With no lines and no ruler characters the 6 pixels of padding must vanish too, or the cells
    // would not equal the client.
    m = TSPBandMetrics{10, 5, 0, 0, 0, 0};
    const TSPBands bare = SPLayoutBands(client, m, false);
    EXPECT_EQ(bare.Cells, client) << "without lines the cells fill the client";
    EXPECT_TRUE(bare.AllDay.IsEmpty());
}

TEST(PlannerLayout, CellHitTestAndScrollLimits)
{
    TSPGridGeometry g;
    g.Bands.AllDay = {0, 0, 100, 20};
    g.Bands.Cells = {0, 20, 100, 70};
    g.Columns = SPLayoutColumns(g.Bands.Cells, 3, false);
    g.SetRows(QList<int>(8, 10));
    g.AllDayLines = 1;
    g.TopRow = 1;
    EXPECT_EQ(g.Columns[1], (TSPColumnSpan{33, 67}));

    struct Case
    {
        int x, y, col, row;
    };
    // With row 1 on top, y = 44 lies 24 pixels into the cells, which passes rows 1 and 2 and ends
    // in row 3. Row -1 stands for the all-day band, -2 for a point outside.
    const Case cases[] = {
        {33, 25, 0, 1},   // the border pixel belongs to the left column
        {34, 25, 1, 1},   // rows are walked from the top row
        {99, 44, 2, 3},   // 20 + (1..3) rows
        {50, 5, 1, -1},   // the all-day band
        {50, 75, -1, -2}, // outside both bands
    };
    for (const Case& c : cases) {
        int col = 9;
        int row = 9;
        TSPRect rect(1, 2, 3, 4);
        g.CellAt(c.x, c.y, col, row, rect);
        EXPECT_EQ((std::pair{col, row}), (std::pair{c.col, c.row})) << c.x << "," << c.y;
        if (c.row == -2) {
            EXPECT_EQ(rect, TSPRect(1, 2, 3, 4)) << "the rectangle is left alone outside";
        }
    }
    int col = 0;
    int row = 0;
    TSPRect rect;
    // This is beyond the 3 that ClampTopRow allows (8 rows less the 5 visible), so 10 pixels stay
    // empty under row 7. A point there gives the row count, which is not a valid row index.
    g.TopRow = 4; // rows 4..7 fill 40 of the 50 pixels
    g.CellAt(10, 65, col, row, rect);
    EXPECT_EQ(row, 8) << "below the last row";

    EXPECT_EQ(g.VisibleRows(), 5);
    EXPECT_EQ(g.ClampTopRow(100), 3);
    EXPECT_EQ(g.ClampTopRow(-3), 0);
    g.FitRows = true;
    EXPECT_EQ(g.ClampTopRow(5), 0);
    // Fitted rows share the 100 pixels; otherwise the height is the given 21, or the text height
    // 10 plus 6 where 0 is given.
    EXPECT_EQ(SPRowHeights(3, true, 100, 0, 10), (QList<int>{33, 34, 33}));
    EXPECT_EQ(SPRowHeights(2, false, 100, 0, 10), (QList<int>{16, 16}));
    EXPECT_EQ(SPRowHeights(2, false, 100, 21, 10), (QList<int>{21, 21}));
}

TEST(PlannerLayout, SelectionRunsInReadingOrder)
{
    // From column 2 row 5 back to column 1 row 7, down the columns.
    const TSPCellRect byColumns = SPNormalizeSelection({2, 5, 1, 7}, true);
    // A selection is a first and a last cell, not a rectangle, so its first row may be the greater
    // one. With 10 rows to a column, cells count as column * 10 + row: this run goes from 17 to 25
    // and takes in (1,9) and (2,0) but not (2,6).
    EXPECT_EQ(byColumns, (TSPCellRect{1, 7, 2, 5}));
    for (const auto& [c, r, selected] : {std::tuple{1, 7, true}, {1, 9, true}, {2, 0, true}, {2, 5, true},
                                         {1, 6, false}, {2, 6, false}, {0, 9, false}})
        EXPECT_EQ(SPIsCellInSelection(byColumns, c, r, true, 10, 3), selected) << c << "," << r;

    EXPECT_EQ(SPNormalizeSelection({5, 3, 2, 3}, false), (TSPCellRect{2, 3, 5, 3}));
    EXPECT_EQ(SPNormalizeSelection({1, 4, 6, 2}, false), (TSPCellRect{6, 2, 1, 4}));
    const TSPCellRect byRows{6, 2, 1, 4};
    EXPECT_TRUE(SPIsCellInSelection(byRows, 0, 3, false, 6, 7));
    EXPECT_FALSE(SPIsCellInSelection(byRows, 5, 2, false, 6, 7));
}

TEST(PlannerLayout, CursorKeysStepOverInvalidCells)
{
    TSPCursorGrid month{7, 6, 0, false, false, 6, [](int c, int r) { return c >= 0 && c < 7 && r >= 0 && r < 6; }};
    TSPCursorGrid day{3, 48, 1, true, false, 10,
                      [](int c, int r) { return c >= 0 && c < 3 && r >= -1 && r < 48; }};
    // Two month rows of a year strip: days in columns 2..4 and 5..8.
    const auto yearValid = [](int c, int r) { return (r == 0 && c >= 2 && c < 5) || (r == 1 && c >= 5 && c < 9); };
    TSPCursorGrid year{10, 2, 0, false, false, 2, yearValid};
    TSPCursorGrid mirroredYear = year;
    mirroredYear.Mirrored = true;

    struct Case
    {
        const char* name;
        const TSPCursorGrid* grid;
        TSPCursorKey key;
        TSPCell from, to;
    };
    // The result can lie outside the grid, as (0,6) does, or on an empty cell, so the caller has
    // to check it before use. In the year grid, right from (4,0) passes columns 5 to 9 of row 0
    // and 0 to 4 of row 1 before it finds (5,1).
    const Case cases[] = {
        {"left wraps to the row above", &month, ckLeft, {0, 2}, {6, 1}},
        {"right wraps to the next row", &month, ckRight, {6, 2}, {0, 3}},
        {"right at the very end leaves the grid", &month, ckRight, {6, 5}, {0, 6}},
        {"up without by-columns takes the cell as it is", &month, ckUp, {3, 0}, {3, -1}},
        {"page down stops at the last row", &month, ckPageDown, {3, 1}, {3, 5}},
        {"home", &day, ckHome, {2, 30}, {0, 0}},
        {"end", &day, ckEnd, {0, -1}, {2, 47}},
        {"down past the last row goes to the next column's all-day row", &day, ckDown, {0, 47}, {1, -1}},
        {"up from the all-day row goes to the previous column's last row", &day, ckUp, {1, -1}, {0, 47}},
        {"page up keeps the all-day row", &day, ckPageUp, {1, -1}, {1, -1}},
        {"right steps over the empty cells to the next month", &year, ckRight, {4, 0}, {5, 1}},
        {"left steps back to the previous month", &year, ckLeft, {5, 1}, {4, 0}},
        {"mirrored right moves backward", &mirroredYear, ckRight, {5, 1}, {4, 0}},
        {"up lands on an empty cell, which the control ignores", &year, ckUp, {5, 1}, {5, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SPMoveCursor(c.key, c.from, *c.grid), c.to) << c.name;
}

TEST(PlannerLayout, ResizeStepsNeverPutTheEndBeforeTheStart)
{
    const auto row = [](int r) { return std::pair{hm(0) + r * HalfHour, hm(0) + (r + 1) * HalfHour}; };
    struct Case
    {
        const char* name;
        int mode;
        TDateTime start, end;
        std::pair<TDateTime, TDateTime> cell, anchor;
        bool allowed;
        TDateTime newStart, newEnd;
    };
    // The edge moves by the distance from the anchor to the cell, so an entry off the grid keeps
    // its offset. For 9:10-9:40, one row up would put the end at 9:10, on the start, and is
    // refused although the cell itself ends later, at 9:30. The times listed for refused cases are
    // not compared.
    const Case cases[] = {
        {"bottom edge up one row", 2, hm(9), hm(10), row(18), row(19), true, hm(9), hm(9, 30)},
        {"a cell ending at the start changes nothing", 2, hm(9), hm(9, 30), row(17), row(18), false, hm(9), hm(9, 30)},
        {"an end that would meet the start is refused", 2, hm(9, 10), hm(9, 40), row(18), row(19), false, 0, 0},
        {"top edge down one row", 1, hm(9), hm(10), row(19), row(18), true, hm(9, 30), hm(10)},
        {"a cell starting at the end changes nothing", 1, hm(9), hm(10), row(20), row(18), false, 0, 0},
        {"a start that would reach the end is refused", 1, hm(9, 10), hm(9, 40), row(19), row(18), false, 0, 0},
        {"an invalid cell", 1, hm(9), hm(10), {-1, -1}, row(18), false, 0, 0},
        {"an invalid anchor", 2, hm(9), hm(10), row(20), {-1, -1}, false, 0, 0},
        {"no resize", 0, hm(9), hm(10), row(20), row(18), false, 0, 0},
    };
    for (const Case& c : cases) {
        TDateTime newStart = 0;
        TDateTime newEnd = 0;
        const bool allowed = SPResizeStep(c.mode, c.start, c.end, c.cell.first, c.cell.second, c.anchor.first,
                                          c.anchor.second, newStart, newEnd);
        EXPECT_EQ(allowed, c.allowed) << c.name;
        // Both outputs start at 0, so this also shows that a refused step still fills in an
        // ordered pair of times.
        EXPECT_LT(newStart, newEnd) << c.name;
        if (c.allowed) {
            EXPECT_NEAR(newStart, c.newStart, 1e-9) << c.name;
            EXPECT_NEAR(newEnd, c.newEnd, 1e-9) << c.name;
        }
    }
    // Mode 1 moves the start and mode 2 the end. In a mirrored view the start is on the right, so
    // the two edges swap modes.
    EXPECT_EQ(SPResizeModeForPart(hpLeftEdge, false), 1);
    EXPECT_EQ(SPResizeModeForPart(hpLeftEdge, true), 2);
    EXPECT_EQ(SPResizeModeForPart(hpRightEdge, true), 1);
    EXPECT_EQ(SPResizeModeForPart(hpBottomEdge, false), 2);
    EXPECT_EQ(SPResizeModeForPart(hpGrip, false), 0);
}

TEST(PlannerLayout, DropCopiesOnlyAcrossSourcesOrResources)
{
    // With the first flag false a drop copies even onto the same resource. With it true, both
    // other flags must be set and the resources must differ.
    EXPECT_TRUE(SPDropCopies(false, false, false, "r1", "r1"));
    EXPECT_FALSE(SPDropCopies(true, false, true, "r1", "r2"));
    EXPECT_FALSE(SPDropCopies(true, true, false, "r1", "r2"));
    EXPECT_FALSE(SPDropCopies(true, true, true, "r1", "r1"));
    EXPECT_TRUE(SPDropCopies(true, true, true, "r1", "r2"));
}

TEST(PlannerLayout, FilterByKindPrivacyAndResource)
{
    TSPCustomSource source;
    TSPPlanItem* timed = source.AddItem("resource1", "t", hm(9), hm(10), false, false, clNone, 2);
    TSPPlanItem* allDay = source.AddItem("resource1", "a", hm(0), hm(23), true, false, clNone, 2);
    TSPPlanItem* hidden = source.AddItem("resource1", "p", hm(9), hm(10), false, true, clNone, 2);
    TSPPlanItem* other = source.AddItem("resource2", "o", hm(9), hm(10), false, false, clNone, 2);
    const TSPFilter all = TSPFilter(flNormal) | flAllDay | flPrivate;
    const QStringList one{"resource1"};
    EXPECT_TRUE(SPItemPassesFilter(timed, all, one));
    EXPECT_FALSE(SPItemPassesFilter(other, all, one));
    EXPECT_TRUE(SPItemPassesFilter(other, all, {})) << "no resources listed: every resource";
    // The timed entry needs flNormal, while the all-day one passes without it. The private entry
    // is refused for lack of flPrivate although its kind is allowed.
    EXPECT_FALSE(SPItemPassesFilter(timed, TSPFilter(flAllDay) | flPrivate, one));
    EXPECT_TRUE(SPItemPassesFilter(allDay, TSPFilter(flAllDay) | flPrivate, one));
    EXPECT_FALSE(SPItemPassesFilter(hidden, TSPFilter(flNormal) | flAllDay, one));
    EXPECT_FALSE(SPItemPassesFilter(nullptr, all, {}));
}

TEST(PlannerLayout, HintTextsAndClockFormat)
{
    // A default-constructed QLocale takes the current default, which holds for the whole process
    // and is restored below. The checks between are EXPECTs, so a failure does not leave the test
    // before that.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TSPCustomSource source;
    TSPPlanItem* allDay = source.AddItem({}, "Trip", hm(0, 0) + 1e-8, hm(23, 59) + 1 + 1e-8, true, false, clNone, 2);
    TSPPlanItem* sameDay = source.AddItem({}, "Talk", hm(9), hm(10, 30), false, false, clNone, 2);
    TSPPlanItem* longer = source.AddItem({}, "Night", hm(22), hm(2) + 1, false, false, clNone, 2);
    EXPECT_EQ(SPItemHintText(*allDay), QStringLiteral("3/4/24-3/5/24\r\nTrip"));
    EXPECT_EQ(SPItemHintText(*sameDay), QStringLiteral("9:00:00 AM-10:30:00 AM\r\nTalk"));
    EXPECT_EQ(SPItemHintText(*longer), QStringLiteral("3/4/24 10:00:00 PM-3/5/24 2:00:00 AM\r\nNight"));
    EXPECT_FALSE(SPLocaleUses24Hours());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(SPLocaleUses24Hours());
    QLocale::setDefault(saved);

    EXPECT_EQ(SPEffectiveClockFormat(cfLocaleDefault, true), cf24Hours);
    EXPECT_EQ(SPEffectiveClockFormat(cfLocaleDefault, false), cf12Hours);
    EXPECT_EQ(SPEffectiveClockFormat(cf12Hours, true), cf12Hours);
}

TEST(PlannerLayout, PrintLayoutCutsToWholeRowsAndCountsPages)
{
    TSPPrintInput in;
    in.PageRect = {0, 0, 1000, 300};
    in.TextHeight = 20; // P = 2
    in.ZeroWidth = 10;
    in.DpiX = 600;
    in.HeaderLines = 1;
    in.FooterLines = 1;
    in.RulerChars = 5;
    in.RowCount = 17;
    in.ColumnCount = 7;
    TSPPrintLayout out = SPCalcPrintLayout(in);
    EXPECT_EQ(out.PenWidth, 5);
    EXPECT_EQ(out.Spacing, 2);
    // Text height 20 plus twice the spacing of 2. The footer takes one such row, which leaves 300
    // - 24 - 64 = 212 pixels: 8 whole rows fit, and the footer moves up to 256 to follow them.
    EXPECT_EQ(out.RowHeight, 24);
    EXPECT_EQ(out.Header, TSPRect(55, 0, 1000, 64));
    EXPECT_EQ(out.Cells, TSPRect(55, 64, 1000, 64 + 8 * 24)) << "8 whole rows fit above the footer";
    EXPECT_EQ(out.Footer, TSPRect(0, 256, 1000, 280));
    EXPECT_EQ(out.ColumnWidth, 135);
    EXPECT_EQ(out.Ruler, TSPRect(0, 0, 55, 256));
    EXPECT_EQ(SPPrintPageCount(17, false, out), 3);

    in.FitRows = true;
    out = SPCalcPrintLayout(in);
    // All 17 rows now share the 212 pixels, 12 whole pixels each; the 8 left over are not handed
    // out.
    EXPECT_EQ(out.RowHeight, 12);
    EXPECT_EQ(out.Cells.Bottom, 64 + 17 * 12);

    in.Mirrored = true;
    out = SPCalcPrintLayout(in);
    EXPECT_EQ(out.Ruler.Right, 1000);
    EXPECT_EQ(out.Cells.Left, 0);

    // The control's own fitted rows: the header takes what is left.
    TSPPrintInput fit;
    fit.PageRect = {0, 0, 500, 300};
    fit.TextHeight = 20;
    fit.HeaderLines = 1;
    fit.RowCount = 6;
    fit.ColumnCount = 7;
    fit.ControlFitRows = true;
    out = SPCalcPrintLayout(fit);
    // Six rows of 39 take 234 of the 300 pixels, and the header grows to the other 66, so the
    // cells end exactly at the page edge.
    EXPECT_EQ(out.RowHeight, 39);
    EXPECT_EQ(out.Header.Bottom, 66);
    EXPECT_EQ(out.Cells, TSPRect(0, 66, 500, 300));
    EXPECT_EQ(SPPrintPageCount(6, true, out), 1);

    // A page too short for one row still counts one row per page.
    TSPPrintInput tiny = in;
    tiny.PageRect = {0, 0, 100, 10};
    tiny.FitRows = false;
    tiny.RowCount = 48;
    out = SPCalcPrintLayout(tiny);
    EXPECT_GE(out.RowHeight, 1);
    EXPECT_EQ(SPPrintPageCount(48, false, out), 48);
    // A row height of 0 must not be used as a divisor; the count falls back to one row per page.
    TSPPrintLayout broken;
    broken.RowHeight = 0;
    EXPECT_EQ(SPPrintPageCount(5, false, broken), 5);
}
