// TSPDayPlanner: period, rows, columns and item lists, geometry of the
// entry boxes, hit testing and cell periods. Painting and printing are in
// SPDayPaint.cpp.
#include "SPDay.h"

#include "SPViewSupport.h"

#include <algorithm>
#include <climits>
#include <cmath>

// ---- Time-grid arithmetic ---------------------------------------------------

int SPMinutesPerRow(TSPTimeScale timeScale)
{
    // Every scale divides the 1440 minutes of a day evenly, so a full day is a whole number of
    // rows. A value outside the enumeration falls through to 30, which keeps the result usable as
    // a divisor.
    switch (timeScale) {
    case ts5Minutes:
        return 5;
    case ts10Minutes:
        return 10;
    case ts15Minutes:
        return 15;
    case ts20Minutes:
        return 20;
    case ts30Minutes:
        return 30;
    case ts1Hour:
        return 60;
    }
    return 30;
}

TSPTimeScale SPTimeScaleFromMinutes(int minutes)
{
    switch (minutes) {
    case 5:
        return ts5Minutes;
    case 10:
        return ts10Minutes;
    case 15:
        return ts15Minutes;
    case 60:
        return ts1Hour;
    default:
        return ts30Minutes;
    }
}

int SPViewModeDayCount(TSPDayViewMode mode, int dayCount)
{
    switch (mode) {
    case vmDays:
        return dayCount;
    case vmOneDay:
        return 1;
    case vmWorkWeek:
        return 5;
    case vmLongWorkWeek:
        return 6;
    case vmWeek:
        return 7;
    }
    return 1;
}

namespace {

// Minutes since midnight of a time of day, seconds ignored.
int minutesOfDay(TDateTime time)
{
    const QTime t = qvdt::ToTime(time);
    return t.hour() * 60 + t.minute();
}

} // namespace

// The row that contains the time, rounded down: 08:40 with 30-minute rows is 520 / 30 = row 17.
// Row sizes below 1 are raised to 1 so that the division is defined.
int SPTimeToRow(TDateTime time, int minutesPerRow)
{
    return minutesOfDay(time) / std::max(1, minutesPerRow);
}

// The inverse for the start of a row, as a fraction of a day: row 17 of 30 minutes is 510 / 1440,
// or 08:30. A row count times the row size gives a length of time the same way.
TDateTime SPRowToTime(int row, int minutesPerRow)
{
    return (double(row) * minutesPerRow) / 1440.0;
}

int SPActiveStartRow(TDateTime activeDayStart, int minutesPerRow)
{
    return SPTimeToRow(activeDayStart, minutesPerRow);
}

int SPActiveRowCount(TDateTime activeDayStart, TDateTime activeDayEnd, int minutesPerRow)
{
    const int perRow = std::max(1, minutesPerRow);
    const int startRow = SPActiveStartRow(activeDayStart, perRow);
    const int endMinutes = minutesOfDay(activeDayEnd);
    int endRow = endMinutes / perRow;
    // An end exactly on a row border does not open the row that begins there. 08:00 to 17:00 in
    // half hours gives rows 16 to 33, 18 in all, while an end of 17:10 keeps row 34 and gives 19.
    // If start and end fall into the same row, the test fails and one row remains.
    if (endRow > startRow && endMinutes % perRow == 0)
        --endRow;
    return endRow + 1 - startRow;
}

int SPScrollRowOf(TDateTime activeDayStart, int minutesPerRow)
{
    // Times are binary fractions of a day, so dividing 08:00 by the row size may come out a hair
    // below 16, and truncation would then give 15. The small addition lifts such a quotient over
    // the border.
    const TDateTime time = qvdt::TimeOf(activeDayStart) + SPOneMillisecond;
    return static_cast<int>(std::trunc(time / (std::max(1, minutesPerRow) / 1440.0)));
}

QString SPAnteMeridiem()
{
    return QStringLiteral("am");
}

QString SPPostMeridiem()
{
    return QStringLiteral("pm");
}

namespace {

// Hours 0 and 12 both read 12; hour 13 reads 1.
int twelveHourOf(int hour)
{
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

} // namespace

QString SPRulerLabel(int minutes, int minutesPerRow, bool firstVisibleRow, bool twelveHour)
{
    const int hour = minutes / 60;
    const int minute = minutes % 60;
    // The half of the day is named only where it is needed: on the topmost visible row and at
    // noon. Noon reads "12 pm" with hour rows and just "pm" with shorter ones.
    if (twelveHour && (firstVisibleRow || (hour == 12 && minute == 0))) {
        const QString half = hour < 12 ? SPAnteMeridiem() : SPPostMeridiem();
        if (minutesPerRow >= 60)
            return QStringLiteral("%1 %2").arg(twelveHourOf(hour)).arg(half);
        return half;
    }
    // Rows shorter than an hour show their minutes alone, so 510 gives "30". For hour rows 480
    // gives "8:00" on the twelve-hour clock and "08:00" otherwise.
    if (minutesPerRow < 60)
        return QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
    if (twelveHour)
        return QStringLiteral("%1:00").arg(twelveHourOf(hour));
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

QString SPRulerHourText(int hour, bool twelveHour)
{
    if (twelveHour)
        return QString::number(twelveHourOf(hour));
    return QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
}

QString SPHeaderDateFormat(int widthInChars)
{
    if (widthInChars >= 37)
        return QString();
    if (widthInChars >= 25)
        return QStringLiteral("ddd dd MMMM");
    // This narrow case is tested before the general one below: a width of 7 gives the day number
    // alone, while 8 to 24 add the weekday.
    if (widthInChars < 8)
        return QStringLiteral("d");
    return QStringLiteral("ddd d");
}

QString SPPrintHeaderDateFormat(int widthInZeros)
{
    // The borders are those of SPHeaderDateFormat written with "greater than" (37, 25 and 8 are
    // the first widths of their steps), but here the widest step names its format itself.
    if (widthInZeros > 36)
        return QStringLiteral("dddd dd MMMM");
    if (widthInZeros > 24)
        return QStringLiteral("ddd dd MMMM");
    if (widthInZeros > 7)
        return QStringLiteral("ddd d");
    return QStringLiteral("d");
}

// ---- Construction -----------------------------------------------------------

TSPDayPlanner::TSPDayPlanner(QWidget* parent) : TSPBasePlanner(parent)
{
    resize(160, 120);
    SetTabStop(true);
    SetHeaderLines(1);
    SetAllDayLines(0);
    SetFooterLines(0);
    SetFitRows(false);
    // Times of day are fractions of a day: 8/24 is 08:00 and 17/24 is 17:00.
    FActiveDayStart = 8.0 / 24;
    FActiveDayEnd = 17.0 / 24;
    SetMoveAllDayByDays(true);
    // The setters' work in one pass: one day from today, half-hour rows,
    // the working-hours start at the top.
    FViewMode = vmOneDay;
    FTimeScale = ts30Minutes;
    FDate = qvdt::Now();
    UpdatePeriod();
    ScrollToActiveStart();
}

TSPDayPlanner::~TSPDayPlanner() = default;

// ---- Properties -------------------------------------------------------------

void TSPDayPlanner::SetViewMode(TSPDayViewMode value)
{
    if (value == FViewMode)
        return;
    FViewMode = value;
    UpdatePeriod();
}

// The value is compared after clamping. A count equal to the current one returns before the mode
// is touched: in vmWeek, where FDayCount is 7, setting 7 leaves vmWeek in place.
void TSPDayPlanner::SetDayCount(int value)
{
    value = std::clamp(value, 1, MaxDayCount);
    if (value == FDayCount)
        return;
    FDayCount = value;
    // The mode must become vmDays, because UpdatePeriod overwrites FDayCount with the mode's own
    // count in every other mode.
    FViewMode = vmDays;
    UpdatePeriod();
}

void TSPDayPlanner::SetDate(TDateTime value)
{
    if (value == FDate)
        return;
    FDate = value;
    UpdatePeriod();
}

void TSPDayPlanner::SetTimeScale(TSPTimeScale value)
{
    if (value == FTimeScale)
        return;
    FTimeScale = value;
    UpdatePeriod();
    // Row numbers depend on the scale, so the old top row would show another time. The scroll
    // follows UpdatePeriod, which sets the row count and FActiveStartRow that it relies on.
    ScrollToActiveStart();
}

void TSPDayPlanner::SetShowActiveTimeOnly(bool value)
{
    if (value == FShowActiveTimeOnly)
        return;
    FShowActiveTimeOnly = value;
    UpdatePeriod();
    ScrollToActiveStart();
}

void TSPDayPlanner::SetActiveDayStart(TDateTime value)
{
    if (value == FActiveDayStart)
        return;
    FActiveDayStart = value;
    // Keeps the rule that the active day does not end before it starts, judged by the time of day
    // alone. Moving the start to 18:00 with an end of 17:00 sets both to 18:00, which leaves one
    // active row.
    if (qvdt::TimeOf(value) > qvdt::TimeOf(FActiveDayEnd))
        FActiveDayEnd = value;
    UpdatePeriod();
    ScrollToActiveStart();
}

void TSPDayPlanner::SetActiveDayEnd(TDateTime value)
{
    if (value == FActiveDayEnd)
        return;
    // Unlike the start, an end that breaks the rule is refused, before anything has changed. A
    // caller that moves both should set the start first: going from 08:00-17:00 to 05:00-07:00,
    // setting the end first would throw.
    if (qvdt::TimeOf(value) < qvdt::TimeOf(FActiveDayStart))
        throw ESPPlannerError("ActiveDayEnd cannot be smaller than ActiveDayStart");
    FActiveDayEnd = value;
    UpdatePeriod();
    ScrollToActiveStart();
}

void TSPDayPlanner::ScrollToActiveStart()
{
    int row = SPScrollRowOf(FActiveDayStart, MinutesPerRow());
    // When only active time is shown, row 0 is already the first active row, so the row counted
    // from midnight is made relative to it: 16 - 16 = 0.
    if (FShowActiveTimeOnly)
        row -= FActiveStartRow;
    SetTopRow(row);
}

// ---- Columns and groups -----------------------------------------------------

int TSPDayPlanner::GroupCount() const
{
    // A single resource counts as one group, the same as no grouping. The result is at least 1, so
    // the column arithmetic can divide by it.
    const int resources = Resources().Count();
    return GroupBy() != grNone && resources > 1 ? resources : 1;
}

// Grouped by date, the resources stand side by side within each day; otherwise the days stand side
// by side within each group. With 3 days and 2 resources, column 4 is day 2 of group 0 by date,
// but day 1 of group 1 by resource. GroupOfColumn and ColumnOf follow the same layout, and the
// three must be changed together.
int TSPDayPlanner::DayOfColumn(int col) const
{
    return GroupBy() == grDate ? col / GroupCount() : col % FDayCount;
}

int TSPDayPlanner::GroupOfColumn(int col) const
{
    return GroupBy() == grDate ? col % GroupCount() : col / FDayCount;
}

int TSPDayPlanner::ColumnOf(int day, int group) const
{
    return GroupBy() == grDate ? day * GroupCount() + group : group * FDayCount + day;
}

// The planner keeps ownership of the list. The pointer ends with its column, when UpdateView
// shrinks FColumnLists.
const TSPDisplayItems* TSPDayPlanner::ColumnList(int col) const
{
    if (col < 0 || col >= int(FColumnLists.size()))
        return nullptr;
    return FColumnLists[size_t(col)].get();
}

const TSPDisplayItems* TSPDayPlanner::DayList(int group) const
{
    if (group < 0 || group >= int(FDayLists.size()))
        return nullptr;
    return FDayLists[size_t(group)].get();
}

TDateTime TSPDayPlanner::ColumnDay(int col) const
{
    return qvdt::DateOf(FDate) + DayOfColumn(col);
}

// The moment at the top of row 0 in this column: midnight, or the start of the first active row
// when only active time is shown. Slots, cell times and the day window in AddItem are all measured
// from it.
TDateTime TSPDayPlanner::ColumnOrigin(int col) const
{
    TDateTime origin = ColumnDay(col);
    if (FShowActiveTimeOnly)
        origin += SPRowToTime(FActiveStartRow, MinutesPerRow());
    return origin;
}

// ---- Period and layout ------------------------------------------------------

void TSPDayPlanner::UpdatePeriod()
{
    // The steps build on one another: the mode fixes the day count, the week modes then move the
    // date, the rows follow from the scale, and UpdateView needs all of these for its columns and
    // lists.
    if (FViewMode != vmDays)
        FDayCount = SPViewModeDayCount(FViewMode, FDayCount);
    // The week modes go back to the first day of the week, but the time of day held in FDate is
    // kept.
    if (FViewMode != vmDays && FViewMode != vmOneDay)
        FDate = SPFirstDayOfWeek(FDate, WeekStart()) + qvdt::TimeOf(FDate);
    const int perRow = MinutesPerRow();
    FActiveStartRow = SPActiveStartRow(FActiveDayStart, perRow);
    FActiveRowCount = SPActiveRowCount(FActiveDayStart, FActiveDayEnd, perRow);
    // A full day in half hours has 1440 / 30 = 48 rows.
    SetRowCount(FShowActiveTimeOnly ? FActiveRowCount : 24 * 60 / perRow);
    UpdateView();
    const TDateTime first = qvdt::DateOf(FDate);
    RequestItems(first, first + FDayCount);
}

void TSPDayPlanner::UpdateView()
{
    const int groups = GroupCount();
    const int columns = FDayCount * groups;
    // This is also true for a single resource, where GroupCount gives 1: the header then has its
    // second line although the columns are not split.
    const bool grouped = GroupBy() != grNone && Resources().Count() > 0;

    Columns().BeginUpdate();
    Columns().SetCount(columns);
    for (int col = 0; col < columns; ++col) {
        TSPPlannerColumn* column = Columns()[col];
        column->SetImageIndex(-1);
        const TSPPlannerResource* resource = groups > 1 ? Resources()[GroupOfColumn(col)] : nullptr;
        // By date, neighbouring columns belong to different resources, so each column carries its
        // resource's name and picture. By resource, a column takes only the colour, and the header
        // text is cleared in case an earlier grouping left one.
        if (GroupBy() == grDate && resource) {
            column->SetBackColor(resource->Color());
            column->SetHeader(resource->DisplayName());
            column->SetImageIndex(resource->ImageIndex());
        } else {
            column->SetBackColor(GroupBy() == grResource && resource ? resource->Color() : clNone);
            column->SetHeader(QString());
        }
    }
    Columns().EndUpdate();

    // New lists are made one by one because resize alone would add null pointers, which the loops
    // below dereference. The resize after the loop only drops surplus lists.
    while (int(FColumnLists.size()) < columns)
        FColumnLists.push_back(std::make_unique<TSPDisplayItems>());
    FColumnLists.resize(size_t(columns));
    while (int(FDayLists.size()) < groups)
        FDayLists.push_back(std::make_unique<TSPDisplayItems>());
    FDayLists.resize(size_t(groups));
    // The two kinds of list count in different units. In a column list a slot is a row from
    // ColumnOrigin; in a day list it is a whole day from the first day shown. StartSlot and
    // EndSlot are read as rows or as days accordingly.
    const TDateTime slot = SPRowToTime(1, MinutesPerRow());
    for (int col = 0; col < columns; ++col) {
        FColumnLists[size_t(col)]->SetOrigin(ColumnOrigin(col));
        FColumnLists[size_t(col)]->SetSlotSize(slot);
    }
    for (auto& list : FDayLists) {
        list->SetOrigin(qvdt::DateOf(FDate));
        list->SetSlotSize(1.0);
    }

    SetHeaderLines(grouped ? 2 : 1);
    SetRulerChars(FTimeScale == ts1Hour ? 8 : 10);

    TSPCellRect selection = Selection();
    const int lastCol = std::max(0, columns - 1);
    const int lastRow = std::max(0, RowCount() - 1);
    selection.FirstCol = std::min(selection.FirstCol, lastCol);
    selection.LastCol = std::min(selection.LastCol, lastCol);
    // LastRow is limited before FirstRow, which is then held at or above it, so the selection
    // stays in order when rows disappear. Only upper limits apply, so row -1, the all-day band, is
    // kept.
    selection.LastRow = std::min(selection.LastRow, lastRow);
    selection.FirstRow = std::min(selection.FirstRow, selection.LastRow);
    SetSelection(selection);
    ClampCursorCells(lastCol, lastRow);

    // The lists are filled after their origins and slot sizes are set, since entries are placed in
    // slots measured by them.
    FillItemLists();
    TSPBasePlanner::UpdateView();
}

void TSPDayPlanner::SourceChanged()
{
    TSPBasePlanner::SourceChanged();
    FillItemLists();
    const TDateTime first = qvdt::DateOf(FDate);
    RequestItems(first, first + FDayCount);
}

void TSPDayPlanner::ClockFormatChanged()
{
    UpdatePeriod();
}

void TSPDayPlanner::WeekStartChanged()
{
    UpdatePeriod();
    TSPBasePlanner::WeekStartChanged();
}

void TSPDayPlanner::DoInsertItem(TSPPlanItem* item)
{
    // When grouping is on, AddItem leaves out entries whose resource is not in the list. A new
    // entry therefore gets the resource of the selected column before the base class takes it
    // over.
    if (item && GroupBy() != grNone && Resources().Count() > 0) {
        const int col = Selection().FirstCol;
        const int index = GroupBy() == grDate ? col % Resources().Count() : col / FDayCount;
        if (index >= 0 && index < Resources().Count())
            item->SetResource(Resources()[index]->Name());
    }
    TSPBasePlanner::DoInsertItem(item);
}

// ---- Item lists -------------------------------------------------------------

void TSPDayPlanner::FillItemLists()
{
    // Both start values lie outside the rows, so the first entry found below replaces them.
    // Without timed entries they stay at RowCount() + 1 and -1.
    FEarliestLastRow = RowCount() + 1;
    FLatestFirstRow = -1;
    for (auto& list : FColumnLists) {
        list->BeginUpdate();
        list->Clear();
    }
    for (auto& list : FDayLists) {
        list->BeginUpdate();
        list->Clear();
    }

    const TDateTime periodStart = qvdt::DateOf(FDate);
    const TDateTime periodEnd = periodStart + FDayCount;
    TSPBasePlanner* dragger = DragSourcePlanner();
    TSPCustomSource* source = Source();
    if (source) {
        const bool sameSource = dragger && dragger->Source() == source;
        for (TSPPlanItem* item : source->ItemsInPeriod(periodStart, periodEnd)) {
            // An entry being dragged is left out at its old place, as it is added again at the
            // drop place below. When grouping is on and the drag is over another resource, the
            // entry also stays visible at its old place.
            if (sameSource && dragger->IsSelected(item) &&
                (GroupBy() == grNone || item->Resource() == DropResource()))
                continue;
            AddItem(item, item->Resource(), 0);
        }
    }
    // The dragged entries are shown where they would land, including those dragged in from a
    // planner with another source. All-day entries move by the day delta and timed ones by the
    // time delta, and the entries themselves are not changed.
    if (dragger) {
        for (TSPPlanItem* item : dragger->SelectedItemList()) {
            const TDateTime offset = item->AllDay() ? DropDayDelta() : DropTimeDelta();
            if (!SPShowsInPeriod(item->StartTime() + offset, item->EndTime() + offset, periodStart,
                                 periodEnd))
                continue;
            AddItem(item, DropResource().isEmpty() ? item->Resource() : DropResource(), offset);
        }
    }

    for (auto& list : FColumnLists)
        list->EndUpdate();
    for (auto& list : FDayLists)
        list->EndUpdate();

    // The band has at least one line even with no all-day entries. The full need is stored apart
    // from the number shown, so that a resize can work out the shown lines again and printing can
    // use them all.
    int allDayLines = 1;
    for (const auto& list : FColumnLists) {
        for (int i = 0; i < list->Count(); ++i) {
            FEarliestLastRow = std::min(FEarliestLastRow, list->Items(i)->EndSlot);
            FLatestFirstRow = std::max(FLatestFirstRow, list->Items(i)->StartSlot);
        }
    }
    for (const auto& list : FDayLists)
        allDayLines = std::max(allDayLines, list->MaxLaneCount());
    FNeededAllDayLines = allDayLines;
    SetAllDayLines(ShownAllDayLines());
    viewport()->update(CellsRect().ToQRect());
    viewport()->update(AllDayRect().ToQRect());
    viewport()->update(RulerRect().ToQRect());
}

int TSPDayPlanner::ShownAllDayLines() const
{
    // Dozens of entries on one day (to-dos due that day, birthdays) would
    // push the time rows out of the view: the band takes at most half of
    // the view below the header, and its lines beyond that stay unseen
    // (they print, and show in the other views).
    const int lineHeight = TextHeight() + 6;
    const int room = viewport()->height() - HeaderLines() * lineHeight;
    const int fitting = std::max(1, (room / 2 - 8) / std::max(1, lineHeight));
    return std::min(FNeededAllDayLines, fitting);
}

void TSPDayPlanner::LayoutChanged()
{
    TSPBasePlanner::LayoutChanged();
    // A new height gives the band room for another number of lines.
    const int lines = ShownAllDayLines();
    if (lines != AllDayLines())
        SetAllDayLines(lines);
}

int TSPDayPlanner::PrintAllDayLines() const
{
    return std::max(AllDayLines(), FNeededAllDayLines);
}

// Puts an entry into the lists its group and times call for. The offset is the drag distance, 0
// for an entry at rest, and it is passed on to the list.
void TSPDayPlanner::AddItem(TSPPlanItem* item, const QString& resourceName, TDateTime offset)
{
    if (!IsItemVisible(item))
        return;
    int group = 0;
    if (GroupBy() != grNone && Resources().Count() > 0) {
        group = Resources().IndexOfName(resourceName);
        if (group < 0)
            return;
        // One resource gives one group; its entries share the columns.
        if (GroupCount() == 1)
            group = 0;
    }
    // An all-day entry goes into its group's day list once, however many days it covers; AllDayBox
    // stretches it over the columns.
    if (item->AllDay()) {
        FDayLists[size_t(group)]->Add(item, offset);
        return;
    }
    const TDateTime start = item->StartTime() + offset;
    const TDateTime end = item->EndTime() + offset;
    const TDateTime first = qvdt::DateOf(FDate);
    // The length of time one column shows: a whole day, or for 18 active rows of 30 minutes 0.375
    // of a day.
    const TDateTime window = FShowActiveTimeOnly ? SPRowToTime(FActiveRowCount, MinutesPerRow()) : 1.0;
    const double fromDay = std::floor(start - first);
    // Days before the entry starts are skipped. The limits are applied while the value is still a
    // double, so a start far outside the period cannot overflow the conversion to int; a start
    // after the period gives FDayCount and the loop does not run.
    int day = fromDay <= 0 ? 0 : (fromDay >= FDayCount ? FDayCount : int(fromDay));
    for (; day < FDayCount; ++day) {
        const int col = ColumnOf(day, group);
        const TDateTime origin = ColumnOrigin(col);
        // A later day may still show the entry. With active hours from 08:00 to 17:00, one that
        // runs from 20:00 to 10:00 the next day misses the first column and appears in the second.
        if (start >= origin + window)
            continue;
        if (!SPShowsInPeriod(start, end, origin, origin + window)) {
            // Origins rise from day to day, so an entry that ended before this one cannot reach a
            // later column.
            if (end <= origin)
                break;
            continue;
        }
        // An entry that crosses midnight is added to each day it touches and gets a box in every
        // one of those columns.
        FColumnLists[size_t(col)]->Add(item, offset);
    }
}

// ---- Geometry ---------------------------------------------------------------

TSPDisplayItem* TSPDayPlanner::FindDisplayItem(const TSPPlanItem* item, int col, int row) const
{
    if (col < 0 || col >= int(FColumnLists.size()))
        return nullptr;
    // Rows from 0 on look in the column's own list and row -1 in the day list of the column's
    // group; other rows hold no entries.
    if (row >= 0)
        return FColumnLists[size_t(col)]->Find(item);
    if (row == -1) {
        const int group = GroupOfColumn(col);
        if (group >= 0 && group < int(FDayLists.size()))
            return FDayLists[size_t(group)]->Find(item);
    }
    return nullptr;
}

// Box arithmetic shared by the screen, the print-out and ItemAt, so that what is drawn and what is
// hit agree. The caller gives the column edges, the row height and the first row; printing passes
// row 0. Nothing is clipped: a box that starts above topRow gets a Top above the cells.
void TSPDayPlanner::TimedBox(const TSPDisplayItem* displayItem, int colLeft, int colRight, int rowHeight,
                             int topRow, int top, int inset, TSPRect& rect, bool& extendsBefore,
                             bool& extendsAfter) const
{
    const int usable = colRight - colLeft - 2 * inset;
    const int laneCount = std::max(1, displayItem->LaneCount);
    // Example: a column 100 wide with inset 1 has 98 usable pixels, so 3 lanes are 32 wide each.
    // An entry in lane 1 starts at offset 32 and is 32 - 3 = 29 wide.
    const int laneWidth = usable / laneCount;
    const int spans = displayItem->LaneEnd > displayItem->Lane ? displayItem->LaneEnd - displayItem->Lane : 1;
    // From the start side of the column: where the box starts and how wide
    // it is.
    int offset = laneWidth * displayItem->Lane;
    int width = spans * laneWidth - 3 * inset;
    if (laneWidth - 3 * inset < 1) {
        // Lanes too narrow for a box and its gap: the lanes share the
        // width exactly (no pixel left over at the end) and the gap
        // shrinks, so that every entry keeps a box of at least one pixel
        // that can be seen and clicked.
        const auto edge = [&](int lane) { return int(qint64(usable) * lane / laneCount); };
        // Example: 98 pixels for 40 lanes. Lane 1 runs from 98 * 1 / 40 = 2 to 98 * 2 / 40 = 4, so
        // it has 2 pixels: one for the box and one as gap. A lane of 1 or 0 pixels gives a box of
        // 1 without a gap.
        offset = edge(displayItem->Lane);
        const int full = edge(std::min(laneCount, displayItem->Lane + spans)) - offset;
        width = std::max(1, full >= 2 ? full - 1 : full);
    }
    if (IsRightToLeft()) {
        rect.Right = colRight - offset;
        rect.Left = rect.Right - width;
    } else {
        rect.Left = colLeft + offset;
        rect.Right = rect.Left + width;
    }
    // The slots are limited to existing rows for the box, while the two flags below use the
    // unlimited slots to tell that the entry goes on outside them.
    const int firstRow = std::max(0, displayItem->StartSlot);
    const int lastRow = std::min(RowCount() - 1, displayItem->EndSlot);
    rect.Top = (firstRow - topRow) * rowHeight + top;
    // EndSlot is included, hence the + 1, and the last pixel is left free below the box. Slots 2
    // to 3 with rows of 20 and top 50 give Top 90 and Bottom 129.
    rect.Bottom = (lastRow + 1 - topRow) * rowHeight + top - 1;
    extendsBefore = displayItem->StartSlot < 0;
    extendsAfter = displayItem->EndSlot > RowCount() - 1;
}

// The run of columns an all-day box may stretch over. Grouped by date, a resource's days are not
// neighbours, so each column gets its own box. By resource it is the block of the group: with 5
// days, column 7 gives 5 to 9. Without several groups it is every column.
void TSPDayPlanner::AllDayGroupColumns(int col, int& firstCol, int& lastCol) const
{
    if (GroupBy() == grDate && GroupCount() > 1) {
        firstCol = lastCol = col;
    } else if (GroupBy() == grResource && GroupCount() > 1) {
        firstCol = (col / FDayCount) * FDayCount;
        lastCol = firstCol + FDayCount - 1;
    } else {
        firstCol = 0;
        lastCol = Columns().Count() - 1;
    }
}

bool TSPDayPlanner::AllDayBox(const TSPDisplayItem* displayItem, int col,
                              const std::function<TSPColumnSpan(int)>& columnEdges, int top, int inset,
                              int rightInset, TSPRect& rect, bool& extendsBefore, bool& extendsAfter) const
{
    int firstCol = 0;
    int lastCol = 0;
    AllDayGroupColumns(col, firstCol, lastCol);
    const int firstDay = DayOfColumn(firstCol);
    const int lastDay = DayOfColumn(lastCol);
    // On false, rect and the flags are left untouched. On true, Bottom is still for the caller to
    // set, since screen and print use different line heights.
    if (displayItem->EndSlot < firstDay || displayItem->StartSlot > lastDay)
        return false;
    extendsBefore = displayItem->StartSlot < firstDay;
    extendsAfter = displayItem->EndSlot > lastDay;
    const int group = GroupOfColumn(col);
    const bool single = firstCol == lastCol;
    // The entry's first and last day are limited to the days of the run and turned back into
    // columns. A single column is used directly.
    const TSPColumnSpan from =
        columnEdges(single ? col : ColumnOf(std::max(firstDay, displayItem->StartSlot), group));
    const TSPColumnSpan to =
        columnEdges(single ? col : ColumnOf(std::min(lastDay, displayItem->EndSlot), group));
    // Mirrored, the first day lies on the right, so start and end swap sides. A side on which the
    // entry goes on gets no inset, and the box reaches the column's edge there.
    if (IsRightToLeft()) {
        rect.Right = from.Right - (extendsBefore ? 0 : inset);
        rect.Left = to.Left + (extendsAfter ? 0 : rightInset);
    } else {
        rect.Left = from.Left + (extendsBefore ? 0 : inset);
        rect.Right = to.Right - (extendsAfter ? 0 : rightInset);
    }
    rect.Top = top;
    return true;
}

void TSPDayPlanner::GetDisplayItemRect(const TSPDisplayItem* displayItem, int col, int row, TSPRect& rect,
                                       bool& extendsBefore, bool& extendsAfter) const
{
    TSPBasePlanner::GetDisplayItemRect(displayItem, col, row, rect, extendsBefore, extendsAfter);
    if (!displayItem || col < 0 || col >= Columns().Count())
        return;
    if (row >= 0) {
        const TSPPlannerColumn* column = Columns()[col];
        // The height of row 0 stands for all rows, here and in ItemAt.
        TimedBox(displayItem, column->Left(), column->Right(), GetRowHeights(0), TopRow(), CellsRect().Top, 1,
                 rect, extendsBefore, extendsAfter);
        return;
    }
    if (row != -1)
        return;
    // Each lane is one line of the text height plus 6, starting 2 below the top of the band: with
    // text 14 high, lane 2 starts at 2 + 40 = 42. ItemAt repeats this sum, so a change here is
    // needed there as well.
    const int top = AllDayRect().Top + 2 + (TextHeight() + 6) * displayItem->Lane;
    const auto edges = [this](int c) { return TSPColumnSpan{Columns()[c]->Left(), Columns()[c]->Right()}; };
    TSPRect box;
    if (AllDayBox(displayItem, col, edges, top, 2, 3, box, extendsBefore, extendsAfter)) {
        box.Bottom = top + TextHeight() + 4;
        rect = box;
    }
}

TSPColumnSpan TSPDayPlanner::PrintColumn(int col) const
{
    const TSPPrintLayout& print = PrintLayout();
    const int width = print.ColumnWidth;
    // Column 0 lies at the right end when mirrored, and the columns run leftwards from there.
    if (IsRightToLeft())
        return {print.Cells.Right - (col + 1) * width, print.Cells.Right - col * width};
    return {print.Cells.Left + col * width, print.Cells.Left + (col + 1) * width};
}

void TSPDayPlanner::GetDisplayItemPrintRect(const TSPDisplayItem* displayItem, int col, int row,
                                            TSPRect& rect, bool& extendsBefore, bool& extendsAfter) const
{
    TSPBasePlanner::GetDisplayItemPrintRect(displayItem, col, row, rect, extendsBefore, extendsAfter);
    if (!displayItem || col < 0 || col >= Columns().Count())
        return;
    const TSPPrintLayout& print = PrintLayout();
    // On paper this spacing replaces the fixed pixel insets of the screen. It is at least 1, so
    // gaps do not vanish.
    const int p = std::max(1, print.Spacing);
    if (row >= 0) {
        const TSPColumnSpan span = PrintColumn(col);
        TimedBox(displayItem, span.Left, span.Right, print.RowHeight, 0, print.Cells.Top, p, rect,
                 extendsBefore, extendsAfter);
        return;
    }
    if (row != -1)
        return;
    const int top = print.AllDay.Top + 2 * p + (print.TextHeight + 4 * p) * displayItem->Lane;
    TSPRect box;
    if (AllDayBox(
            displayItem, col, [this](int c) { return PrintColumn(c); }, top, p, p, box, extendsBefore,
            extendsAfter)) {
        box.Bottom = top + print.TextHeight + 2 * p;
        rect = box;
    }
}

int TSPDayPlanner::HitTestItemPart(const TSPPlanItem* item, const QPoint& point) const
{
    const int base = TSPBasePlanner::HitTestItemPart(item, point);
    int col = -1;
    int row = -2;
    CellAt(point.x(), point.y(), col, row);
    // The base class's answer stands unless the point lies in a valid cell and inside the entry's
    // box there.
    if (!IsValidCell(col, row))
        return base;
    TSPRect box;
    bool extendsBefore = false;
    bool extendsAfter = false;
    const TSPDisplayItem* displayItem = FindDisplayItem(item, col, row);
    if (!displayItem)
        return base;
    GetDisplayItemRect(displayItem, col, row, box, extendsBefore, extendsAfter);
    if (box.IsEmpty() || !box.Contains(point.x(), point.y()))
        return base;
    const int x = point.x();
    const int y = point.y();
    const bool mirrored = IsRightToLeft();
    if (row == -1) {
        // The flags speak of time, the edges of left and right, so they change places when
        // mirrored. A side on which the entry goes on beyond the shown days offers no edge, as its
        // real end is not there.
        const bool continuesLeft = mirrored ? extendsAfter : extendsBefore;
        const bool continuesRight = mirrored ? extendsBefore : extendsAfter;
        if (x < box.Left + 3 && !continuesLeft)
            return hpLeftEdge;
        if (x >= box.Right - 3 && !continuesRight)
            return hpRightEdge;
        return hpBody;
    }
    // The edges are tested before the grip, so a corner counts as an edge. For a box from 90 to
    // 129, y 90 to 93 is the top edge and y from 125 on the bottom edge; between them the 6 pixels
    // on the start side are the grip.
    if (y < box.Top + 4 && !extendsBefore)
        return hpTopEdge;
    if (y >= box.Bottom - 4 && !extendsAfter)
        return hpBottomEdge;
    if (mirrored ? x >= box.Right - 6 : x < box.Left + 6)
        return hpGrip;
    return hpBody;
}

void TSPDayPlanner::GetEditRect(const TSPPlanItem* item, int col, int row, TSPRect& rect) const
{
    rect = {};
    bool extendsBefore = false;
    bool extendsAfter = false;
    TSPRect box;
    GetItemRect(item, col, row, box, extendsBefore, extendsAfter);
    if (box.IsEmpty())
        return;
    // The box is cut to the visible area before it is shrunk, so the editor stays inside it for an
    // entry that is partly scrolled away.
    rect = box.Intersected(row >= 0 ? CellsRect() : AllDayRect()).Inflated(-2, -2);
    if (row >= 0) {
        // With the 2 pixels already taken off, 5 more on the start side make 7, which keeps the
        // editor clear of the 6-pixel grip.
        if (IsRightToLeft())
            rect.Right -= 5;
        else
            rect.Left += 5;
    }
    if (rect.IsEmpty())
        rect = {};
}

void TSPDayPlanner::CellToTime(int col, int row, TDateTime& startTime, TDateTime& endTime) const
{
    TSPBasePlanner::CellToTime(col, row, startTime, endTime);
    if (!IsValidCell(col, row))
        return;
    if (row == -1) {
        startTime = ColumnDay(col);
        endTime = startTime + 1;
        return;
    }
    // Both times are computed from the origin by the same sum, so the end of one row is exactly
    // the start of the next, without rounding differences.
    startTime = ColumnOrigin(col) + SPRowToTime(row, MinutesPerRow());
    endTime = ColumnOrigin(col) + SPRowToTime(row + 1, MinutesPerRow());
}

TSPPlannerResource* TSPDayPlanner::ResourceAtCell(int col, int row) const
{
    if (GroupBy() == grNone || Resources().Count() == 0 || col < 0 || row < -1)
        return nullptr;
    // The count of resources is used instead of GroupCount, so a single resource is found too: the
    // index is then 0 in each column.
    const int index = GroupBy() == grDate ? col % Resources().Count() : col / FDayCount;
    if (index < 0 || index >= Resources().Count())
        return nullptr;
    return Resources()[index];
}

TSPPlanItem* TSPDayPlanner::ItemAt(int x, int y) const
{
    int col = -1;
    int row = -2;
    CellAt(x, y, col, row);
    if (col < 0 || col >= int(FColumnLists.size()))
        return nullptr;
    if (row == -1) {
        const int group = GroupOfColumn(col);
        if (group < 0 || group >= int(FDayLists.size()))
            return nullptr;
        const TSPDisplayItems& list = *FDayLists[size_t(group)];
        const int day = DayOfColumn(col);
        const TSPPlannerColumn* column = Columns()[col];
        const bool mirrored = IsRightToLeft();
        for (int i = 0; i < list.Count(); ++i) {
            const TSPDisplayItem* displayItem = list.Items(i);
            // In the day list slots are days, so this keeps the entries that cover the clicked
            // column's day.
            if (displayItem->StartSlot > day || displayItem->EndSlot < day)
                continue;
            const int top = AllDayRect().Top + 2 + (TextHeight() + 6) * displayItem->Lane;
            const int bottom = top + 4 + TextHeight();
            // Only the clicked column's part of the box is tested. The insets apply just on the
            // entry's first and last day, so on the days between, the box fills the column from
            // edge to edge.
            const int startInset = displayItem->StartSlot == day ? 2 : 0;
            const int endInset = displayItem->EndSlot == day ? 3 : 0;
            const int left = column->Left() + (mirrored ? endInset : startInset);
            const int right = column->Right() - (mirrored ? startInset : endInset);
            if (TSPRect(left, top, right, bottom).Contains(x, y))
                return displayItem->Item;
        }
        return nullptr;
    }
    if (row < 0 || row >= RowCount())
        return nullptr;
    const TSPDisplayItems& list = *FColumnLists[size_t(col)];
    const TSPPlannerColumn* column = Columns()[col];
    for (int i = 0; i < list.Count(); ++i) {
        const TSPDisplayItem* displayItem = list.Items(i);
        if (displayItem->StartSlot > row || displayItem->EndSlot < row)
            continue;
        TSPRect box;
        bool extendsBefore = false;
        bool extendsAfter = false;
        TimedBox(displayItem, column->Left(), column->Right(), GetRowHeights(0), TopRow(), CellsRect().Top, 1,
                 box, extendsBefore, extendsAfter);
        // The row was matched above, so only x decides, and the free pixel below a box still hits
        // its entry. Where boxes of very narrow lanes overlap, the first in the list wins.
        if (x >= box.Left && x < box.Right)
            return displayItem->Item;
    }
    return nullptr;
}
