// TSPMonthPlanner: the shown month, the grid shape, the week lists, the
// geometry of the entry boxes, hit testing, cell periods and the growth of
// the view. Painting and printing are in SPMonthPaint.cpp.
#include "SPMonth.h"

#include "SPViewSupport.h"
#include "myglobal.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The setters fix a month grid of one header line, no all-day or footer lines and rows fitted to
// the height. SetDate comes last because it lays out the weeks and asks for entries, so it needs
// these settings in place.
TSPMonthPlanner::TSPMonthPlanner(QWidget* parent) : TSPBasePlanner(parent)
{
    resize(160, 120);
    SetTabStop(true);
    SetHeaderLines(1);
    SetAllDayLines(0);
    SetFooterLines(0);
    SetFitRows(true);
    SetSelectByColumns(false);
    // All six weeks are always shown: no scroll bar of its own.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Set directly, not through SetAutoGrow, which would measure week lists that do not exist yet.
    FAutoGrow = AutoSizeMonthYearCalendar;
    FGrowTimer.setSingleShot(true);
    connect(&FGrowTimer, &QTimer::timeout, this, [this] { ApplyGrowth(); });
    SetDate(qvdt::Today());
}

TSPMonthPlanner::~TSPMonthPlanner()
{
    FGrowTimer.stop();
}

// ---- Shown month ------------------------------------------------------------

void TSPMonthPlanner::SetDate(TDateTime date)
{
    // Accepts any day of the wanted month and reduces it to the 1st, so 15 March and 31 March show
    // the same view. An invalid date throws before any state changes.
    const QDate day = qvdt::ToDate(date);
    if (!day.isValid())
        throw ESPPlannerError("Invalid argument to date encode");
    const TDateTime first = qvdt::Encode(day.year(), day.month(), 1);
    // A date in the month already shown stops here, without a refill or a new request for entries.
    if (first == FFirstDayOfMonth)
        return;
    // The order matters: UpdateView derives the whole grid from FFirstDayOfMonth, and RequestItems
    // needs the FFirstShownDay that UpdateView computes. Growth made for the previous month is
    // dropped before the new one is measured.
    FFirstDayOfMonth = first;
    ResetGrowth();
    UpdateView();
    RequestItems(FFirstShownDay, FFirstDayOfMonth + 42);
}

int TSPMonthPlanner::Month() const
{
    return qvdt::ToDate(FFirstDayOfMonth).month();
}

int TSPMonthPlanner::Year() const
{
    return qvdt::ToDate(FFirstDayOfMonth).year();
}

void TSPMonthPlanner::SetMonth(int value)
{
    // Checked before encoding. The 1st is passed on because it exists in every month, whereas
    // keeping a day such as the 31st could fail.
    if (value < 1 || value > 12)
        throw ESPPlannerError("Invalid argument to date encode");
    SetDate(qvdt::Encode(Year(), value, 1));
}

void TSPMonthPlanner::SetYear(int value)
{
    if (value < 1 || value > 9999)
        throw ESPPlannerError("Invalid argument to date encode");
    SetDate(qvdt::Encode(value, Month(), 1));
}

// ---- Grid shape -------------------------------------------------------------

int TSPMonthPlanner::BlockCount() const
{
    const int resources = Resources().Count();
    // Grouping without resources counts as one block, so there are at least six week lists and
    // divisions into blocks stay valid.
    return GroupBy() != grNone && resources > 0 ? resources : 1;
}

int TSPMonthPlanner::BlockOfCell(int col, int row) const
{
    // By date the blocks lie below one another, six rows each; by resource they lie side by side,
    // seven columns each. Row 8 is in block 1 in the first case, column 9 in the second.
    switch (GroupBy()) {
    case grDate:
        return row / 6;
    case grResource:
        return col / 7;
    case grNone:
        break;
    }
    return 0;
}

int TSPMonthPlanner::BlockColumnOffset(int col) const
{
    return GroupBy() == grResource ? (col / 7) * 7 : 0;
}

int TSPMonthPlanner::WeekListIndex(int col, int row) const
{
    // Header cells have negative indexes and belong to no week; callers test for -1.
    if (col < 0 || row < 0)
        return -1;
    // Lists are stored block by block, six weeks each: block 1, week 2 is list 8. A cell beyond
    // the last block is clamped into it, so callers that need exact cells must check the grid
    // bounds themselves.
    const int block = std::min(BlockOfCell(col, row), BlockCount() - 1);
    return block * 6 + row % 6;
}

const TSPDisplayItems* TSPMonthPlanner::WeekList(int block, int week) const
{
    const int index = block * 6 + week;
    if (block < 0 || week < 0 || week > 5 || index >= int(FWeekLists.size()))
        return nullptr;
    return FWeekLists[size_t(index)].get();
}

TDateTime TSPMonthPlanner::CellDate(int col, int row) const
{
    // The remainders make every block repeat the same 42 days: with two resources side by side,
    // columns 2 and 9 of a row give the same date.
    return FFirstShownDay + (row % 6) * 7 + (col % 7);
}

QString TSPMonthPlanner::CellCaption(int col, int row) const
{
    // Position among the block's 42 days. With 2 leading days and a month of 30, indexes 0 and 1
    // belong to the previous month, 2 to 31 to the shown one, and 32 is the 1st of the next.
    const int index = (row % 6) * 7 + (col % 7);
    const QDate shown = qvdt::ToDate(FFirstDayOfMonth);
    if (index < FLeadingDays) {
        const int day = index + FFirstShownDayNumber;
        // The previous month's name appears once, in the grid's top left cell, and not again in
        // further blocks.
        if (index == 0 && col == 0 && row == 0)
            return QStringLiteral("%1 %2").arg(day).arg(
                SPMonthName(shown.addMonths(-1).month(), QLocale::ShortFormat));
        return QString::number(day);
    }
    if (index < FLeadingDays + FDaysInMonth) {
        const int day = index + 1 - FLeadingDays;
        // Tested before the 1st of the month, so when today is the 1st the longer caption with the
        // weekday wins.
        const QDate today = qvdt::ToDate(qvdt::Today());
        if (today.year() == shown.year() && today.month() == shown.month() && today.day() == day)
            return SPFormatDate(qvdt::FromDate(today), QStringLiteral("ddd, d MMM"));
        if (day == 1)
            return QStringLiteral("1 %1").arg(SPMonthName(shown.month(), QLocale::ShortFormat));
        return QString::number(day);
    }
    const int day = index + 1 - FLeadingDays - FDaysInMonth;
    if (day == 1)
        return QStringLiteral("1 %1").arg(SPMonthName(shown.addMonths(1).month(), QLocale::ShortFormat));
    return QString::number(day);
}

void TSPMonthPlanner::LayoutMonth()
{
    // While this is set UpdateGrowth does nothing, so changes to the row and column counts below
    // cannot start a measurement against half-built lists.
    FLayingOut = true;
    FFirstShownDay = SPFirstDayOfWeek(FFirstDayOfMonth, WeekStart());
    // Dates count in days, so the difference is the number of cells before the 1st; it is 0 when
    // the month begins on the first day of a week.
    FLeadingDays = static_cast<int>(FFirstDayOfMonth - FFirstShownDay);
    FDaysInMonth = qvdt::ToDate(FFirstDayOfMonth).daysInMonth();
    FFirstShownDayNumber = qvdt::ToDate(FFirstShownDay).day();
    // Counted from the 1st, not from the first shown day, so the period runs FLeadingDays past the
    // last cell. Entries lying wholly there match no week in AddItem and get no box.
    FPeriodEnd = FFirstDayOfMonth + 42;

    const bool grouped = GroupBy() != grNone && Resources().Count() > 0;
    SetHeaderLines(GroupBy() == grResource && grouped ? 2 : 1);
    SetRulerChars(GroupBy() == grDate && grouped ? 3 : 0);
    const int blocks = BlockCount();
    SetRowCount(GroupBy() == grDate ? 6 * blocks : 6);
    Columns().SetCount(GroupBy() == grResource ? 7 * blocks : 7);

    // Real lists are created first because resize would add null pointers. After this loop resize
    // can only shrink, which destroys the lists of removed blocks together with their display
    // items.
    while (int(FWeekLists.size()) < 6 * blocks)
        FWeekLists.push_back(std::make_unique<TSPDisplayItems>());
    FWeekLists.resize(size_t(6 * blocks));
    for (int i = 0; i < 6 * blocks; ++i) {
        // With the origin on the week's first day and slots of one day, a slot number is the
        // weekday column 0 to 6. Values outside that range mean the entry runs into another week.
        FWeekLists[size_t(i)]->SetOrigin(FFirstShownDay + 7 * (i % 6));
        FWeekLists[size_t(i)]->SetSlotSize(1.0);
    }
    FLayingOut = false;
    // Runs after the flag is cleared, because filling ends with the growth check that was held
    // back above.
    FillWeekLists();
}

void TSPMonthPlanner::UpdateView()
{
    LayoutMonth();
    TSPBasePlanner::UpdateView();
}

void TSPMonthPlanner::WeekStartChanged()
{
    LayoutMonth();
    TSPBasePlanner::WeekStartChanged();
}

// Display items point to entries they do not own, so the lists are rebuilt whenever the source
// changes, before new entries are requested for the shown period.
void TSPMonthPlanner::SourceChanged()
{
    TSPBasePlanner::SourceChanged();
    FillWeekLists();
    RequestItems(FFirstShownDay, FFirstDayOfMonth + 42);
}

void TSPMonthPlanner::LayoutChanged()
{
    TSPBasePlanner::LayoutChanged();
    // Row needs depend on the text height and the room on the row heights, so a new layout can
    // make boxes stop fitting.
    UpdateGrowth();
}

void TSPMonthPlanner::DoInsertItem(TSPPlanItem* item)
{
    if (item) {
        // The new entry takes the resource of the selection's first cell. This and the all-day
        // flag are set before the base class gets the item; a null item is passed on untouched.
        if (GroupBy() != grNone && Resources().Count() > 0) {
            if (const TSPPlannerResource* resource =
                    ResourceAtCell(Selection().FirstCol, Selection().FirstRow))
                item->SetResource(resource->Name());
        }
        if (Filter().testFlag(flAllDay))
            item->SetAllDay(true);
    }
    TSPBasePlanner::DoInsertItem(item);
}

bool TSPMonthPlanner::KeyDown(QKeyEvent* event)
{
    // The view grows past its scroll area.
    return KeyDownKeepingFocusInSight(event);
}

void TSPMonthPlanner::wheelEvent(QWheelEvent* event)
{
    // Accepted even while editing, so the event does not travel on to the parent and scroll the
    // view under the editor.
    event->accept();
    if (IsEditing())
        return;
    // One wheel notch is 120 units; finer devices send less, so the rest is carried over. Three
    // events of 50 give one page and leave 30 for the next.
    FWheelRemainder += event->angleDelta().y();
    bool scrolled = false;
    while (FWheelRemainder >= 120) {
        FWheelRemainder -= 120;
        // The call stands left of the || so that it runs for every notch, even after an earlier
        // one has scrolled.
        scrolled = SPScrollOwnerPage(this, false) || scrolled;
    }
    while (FWheelRemainder <= -120) {
        FWheelRemainder += 120;
        scrolled = SPScrollOwnerPage(this, true) || scrolled;
    }
    // A drag goes on over the days that came under the mouse.
    if (scrolled)
        FollowDragAfterScroll(event->globalPosition().toPoint());
}

// ---- Week lists -------------------------------------------------------------

void TSPMonthPlanner::FillWeekLists()
{
    // The update bracket holds back sorting and layout, so adding many entries costs one layout
    // per list, at the EndUpdate below.
    for (auto& list : FWeekLists) {
        list->BeginUpdate();
        list->Clear();
    }
    TSPBasePlanner* dragger = DragSourcePlanner();
    TSPCustomSource* source = Source();
    if (source) {
        const bool sameSource = dragger && dragger->Source() == source;
        for (TSPPlanItem* item : source->ItemsInPeriod(FFirstShownDay, FPeriodEnd)) {
            // Entries being dragged within the same source are left out at their old place, since
            // they are added at the drop position below. When grouped, this applies to entries of
            // the drop resource; the others stay visible in their own block.
            if (sameSource && dragger->IsSelected(item) &&
                (GroupBy() == grNone || item->Resource() == DropResource()))
                continue;
            AddItem(item, item->Resource(), 0);
        }
    }
    if (dragger) {
        for (TSPPlanItem* item : dragger->SelectedItemList()) {
            // All-day entries can move by whole days while timed ones follow the exact time
            // difference. The shifted times decide whether the entry shows in this month at all.
            const TDateTime offset = item->AllDay() && MoveAllDayByDays() ? DropDayDelta() : DropTimeDelta();
            if (!SPShowsInPeriod(item->StartTime() + offset, item->EndTime() + offset, FFirstShownDay,
                                 FPeriodEnd))
                continue;
            // Without a drop resource the entry stays in the block of its own resource.
            AddItem(item, DropResource().isEmpty() ? item->Resource() : DropResource(), offset);
        }
    }
    for (auto& list : FWeekLists)
        list->EndUpdate();
    // Must follow EndUpdate, because the row needs are read from the lanes that the layout
    // assigns.
    UpdateGrowth();
    viewport()->update();
}

void TSPMonthPlanner::AddItem(TSPPlanItem* item, const QString& resourceName, TDateTime offset)
{
    if (!IsItemVisible(item))
        return;
    int block = 0;
    // When grouped, an entry whose resource is not in the list gets no box anywhere. The index of
    // the name is also the block number.
    if (GroupBy() != grNone && Resources().Count() > 0) {
        block = Resources().IndexOfName(resourceName);
        if (block < 0)
            return;
    }
    const TDateTime start = item->StartTime() + offset;
    const TDateTime end = item->EndTime() + offset;
    // An entry crossing a week border gets one display item in each week it touches. One from the
    // sixth day to the second day of the next week has slots 5 to 8 in the first list and -2 to 1
    // in the second.
    for (int week = 0; week < 6; ++week) {
        const TDateTime weekStart = FFirstShownDay + 7 * week;
        if (SPShowsInPeriod(start, end, weekStart, weekStart + 7))
            FWeekLists[size_t(block * 6 + week)]->Add(item, offset);
    }
}

// ---- Growth -----------------------------------------------------------------

void TSPMonthPlanner::SetAutoGrow(bool value)
{
    if (value == FAutoGrow)
        return;
    FAutoGrow = value;
    // Switching on measures at once; switching off takes back the height already added.
    if (FAutoGrow)
        UpdateGrowth();
    else
        ResetGrowth();
    viewport()->update();
}

QList<int> TSPMonthPlanner::RowNeeds() const
{
    const int th = TextHeight();
    QList<int> needs(RowCount(), 0);
    for (int row = 0; row < RowCount(); ++row) {
        // Side by side blocks share a grid row, so the row must fit the fullest of their lists. In
        // the other arrangements a row has a single list. Rows without entries need 0.
        const int blocks = GroupBy() == grResource ? BlockCount() : 1;
        for (int b = 0; b < blocks; ++b) {
            const int index = WeekListIndex(b * 7, row);
            if (index < 0 || index >= int(FWeekLists.size()))
                continue;
            const TSPDisplayItems& list = *FWeekLists[size_t(index)];
            for (int i = 0; i < list.Count(); ++i) {
                // The box of lane L ends at th + L (th + 4) + th + 2 below the
                // row top and must end above the row's bottom.
                const int need = 2 * th + list.Items(i)->Lane * (th + 4) + 3;
                needs[row] = std::max(needs[row], need);
            }
        }
    }
    return needs;
}

int TSPMonthPlanner::GrowthFor(int controlHeight) const
{
    return SPGrowthFor(*this, controlHeight, RowNeeds(), GrowStep);
}

void TSPMonthPlanner::UpdateGrowth()
{
    if (!FAutoGrow || FLayingOut)
        return;
    // The resize waits for the event loop instead of happening inside the layout or fill that
    // asked for it. Starting the timer again while it runs merges several requests into one.
    if (GrowthFor(height()) > 0)
        FGrowTimer.start(0);
}

void TSPMonthPlanner::ApplyGrowth()
{
    // Checked and measured again, since the setting, the height or the entries may have changed
    // after the timer was started.
    if (!FAutoGrow)
        return;
    SPGrowKeepingFocusInSight(*this, GrowthFor(height()), FGrown, FNaturalHeight);
}

void TSPMonthPlanner::ResetGrowth()
{
    SPResetGrowth(*this, FGrowTimer, FGrown, FNaturalHeight);
}

// ---- Geometry ---------------------------------------------------------------

TSPDisplayItem* TSPMonthPlanner::FindDisplayItem(const TSPPlanItem* item, int col, int row) const
{
    // WeekListIndex clamps cells beyond the last block, so column and row are checked here too;
    // otherwise such a cell would find entries of the last block.
    const int index = WeekListIndex(col, row);
    if (index < 0 || index >= int(FWeekLists.size()) || col >= Columns().Count() || row >= RowCount())
        return nullptr;
    return FWeekLists[size_t(index)]->Find(item);
}

void TSPMonthPlanner::BoxColumns(const TSPDisplayItem* displayItem, int col, int& firstCol, int& lastCol,
                                 bool& extendsBefore, bool& extendsAfter) const
{
    // The flags are taken before clamping, which loses the information. Slots -2 to 1 become
    // columns 0 to 1 with extendsBefore set, or 7 to 8 in the second block when grouped by
    // resource.
    firstCol = displayItem->StartSlot;
    lastCol = displayItem->EndSlot;
    extendsBefore = firstCol < 0;
    extendsAfter = lastCol > 6;
    firstCol = std::clamp(firstCol, 0, 6) + BlockColumnOffset(col);
    lastCol = std::clamp(lastCol, 0, 6) + BlockColumnOffset(col);
}

bool TSPMonthPlanner::IsMultiDay(const TSPDisplayItem* displayItem) const
{
    // Counts days touched, not hours: 22:00 to 02:00 is multi-day, while an entry ending exactly
    // at midnight is not, because the layout puts that end in the day before.
    return displayItem->EndSlot > displayItem->StartSlot;
}

void TSPMonthPlanner::GetDisplayItemRect(const TSPDisplayItem* displayItem, int col, int row, TSPRect& rect,
                                         bool& extendsBefore, bool& extendsAfter) const
{
    TSPBasePlanner::GetDisplayItemRect(displayItem, col, row, rect, extendsBefore, extendsAfter);
    if (!displayItem || !IsValidCell(col, row))
        return;
    const int th = TextHeight();
    // Lanes stack downwards in this view, below the caption line. The step is the text height plus
    // 4 and the box is the text height plus 2, which leaves a gap of 2 pixels.
    const int top = Geometry().CellRect(col, row).Top + th + displayItem->Lane * (th + 4);
    int firstCol = 0;
    int lastCol = 0;
    BoxColumns(displayItem, col, firstCol, lastCol, extendsBefore, extendsAfter);
    const TSPPlannerColumn* first = Columns()[firstCol];
    const TSPPlannerColumn* last = Columns()[lastCol];
    // Mirrored, the first day lies on the right, so it sets the right edge. A real start or end is
    // inset by 3 pixels; a side that continues in another week runs to the border.
    if (IsRightToLeft()) {
        rect.Right = first->Right() - (extendsBefore ? 0 : 3);
        rect.Left = last->Left() + 1 + (extendsAfter ? 0 : 3);
    } else {
        rect.Left = first->Left() + (extendsBefore ? 0 : 3);
        rect.Right = last->Right() - 1 - (extendsAfter ? 0 : 3);
    }
    rect.Top = top;
    rect.Bottom = top + th + 2;
}

void TSPMonthPlanner::GetDisplayItemPrintRect(const TSPDisplayItem* displayItem, int col, int row,
                                              TSPRect& rect, bool& extendsBefore, bool& extendsAfter) const
{
    TSPBasePlanner::GetDisplayItemPrintRect(displayItem, col, row, rect, extendsBefore, extendsAfter);
    if (!displayItem || !IsValidCell(col, row))
        return;
    const TSPPrintLayout& print = PrintLayout();
    const int th = print.TextHeight;
    const int p = print.Spacing;
    const int width = print.ColumnWidth;
    const TSPRect& grid = print.Cells;
    int firstCol = 0;
    int lastCol = 0;
    BoxColumns(displayItem, col, firstCol, lastCol, extendsBefore, extendsAfter);
    // The same stacking as on screen, with the print spacing as the unit instead of one pixel.
    // Columns have equal width here, so the edges are computed from the grid side where the week
    // begins.
    rect.Top = grid.Top + row * print.RowHeight + th + displayItem->Lane * (th + 4 * p);
    rect.Bottom = rect.Top + th + 2 * p;
    if (IsRightToLeft()) {
        rect.Right = grid.Right - firstCol * width - (extendsBefore ? 0 : 2 * p);
        rect.Left = grid.Right - (lastCol + 1) * width + (extendsAfter ? 0 : 2 * p);
    } else {
        rect.Left = grid.Left + firstCol * width + (extendsBefore ? 0 : 2 * p);
        rect.Right = grid.Left + (lastCol + 1) * width - (extendsAfter ? 0 : 2 * p);
    }
}

int TSPMonthPlanner::HitTestItemPart(const TSPPlanItem* item, const QPoint& point) const
{
    const int base = TSPBasePlanner::HitTestItemPart(item, point);
    int col = -1;
    int row = -2;
    TSPRect cell;
    CellAt(point.x(), point.y(), col, row, cell);
    if (!IsValidCell(col, row))
        return base;
    const TSPDisplayItem* displayItem = FindDisplayItem(item, col, row);
    if (!displayItem)
        return base;
    TSPRect box;
    bool extendsBefore = false;
    bool extendsAfter = false;
    GetDisplayItemRect(displayItem, col, row, box, extendsBefore, extendsAfter);
    // A box that does not fit wholly between the row's top and bottom is not hit as an entry part;
    // the base class's answer stands.
    if (box.IsEmpty() || box.Top < cell.Top || box.Bottom > cell.Bottom ||
        !box.Contains(point.x(), point.y()))
        return base;
    const int x = point.x();
    const bool mirrored = IsRightToLeft();
    // A timed entry within one day has no edges to pull. Its first 6 character widths form the
    // grip if the box is wider than 9: with characters of 7 pixels, the first 42 pixels of a box
    // over 63.
    if (!item->AllDay() && !IsMultiDay(displayItem)) {
        const int charWidth = AverageCharWidth();
        if (box.Width() > 9 * charWidth) {
            const bool onPrefix = mirrored ? x >= box.Right - 6 * charWidth : x < box.Left + 6 * charWidth;
            if (onPrefix)
                return hpGrip;
        }
        return hpBody;
    }
    // Before and after are directions in time; mirroring swaps them into screen sides. A side cut
    // by the week border is not a real end and gives no edge.
    const bool continuesLeft = mirrored ? extendsAfter : extendsBefore;
    const bool continuesRight = mirrored ? extendsBefore : extendsAfter;
    if (x < box.Left + 3 && !continuesLeft)
        return hpLeftEdge;
    if (x >= box.Right - 3 && !continuesRight)
        return hpRightEdge;
    return hpBody;
}

void TSPMonthPlanner::GetEditRect(const TSPPlanItem* item, int col, int row, TSPRect& rect) const
{
    rect = {};
    TSPRect box;
    bool extendsBefore = false;
    bool extendsAfter = false;
    GetItemRect(item, col, row, box, extendsBefore, extendsAfter);
    if (box.IsEmpty())
        return;
    // Clipped to the visible cells and drawn in by a pixel, so the editor stays inside the box.
    // The width test below uses the unclipped box.
    rect = box.Intersected(CellsRect()).Inflated(-1, -1);
    const int charWidth = AverageCharWidth();
    if (!item->AllDay() && box.Width() > 9 * charWidth) {
        if (IsRightToLeft())
            rect.Right -= 6 * charWidth;
        else
            rect.Left += 6 * charWidth;
    }
    // Clipping and the reserved 6 characters can use up all the room; callers then get a plain
    // empty rectangle.
    if (rect.IsEmpty())
        rect = {};
}

void TSPMonthPlanner::CellToTime(int col, int row, TDateTime& startTime, TDateTime& endTime) const
{
    TSPBasePlanner::CellToTime(col, row, startTime, endTime);
    if (!IsValidCell(col, row) || row < 0)
        return;
    // A day cell stands for the whole day, up to the following midnight. For headers and invalid
    // cells the base class's values remain.
    startTime = CellDate(col, row);
    endTime = startTime + 1;
}

TSPPlannerResource* TSPMonthPlanner::ResourceAtCell(int col, int row) const
{
    if (GroupBy() == grNone || Resources().Count() == 0 || col < 0 || row < 0)
        return nullptr;
    // Not clamped, unlike WeekListIndex: a cell beyond the last resource gives nullptr. Resource
    // order equals block order, which matches the blocks AddItem fills.
    const int index = GroupBy() == grDate ? row / 6 : col / 7;
    if (index >= Resources().Count())
        return nullptr;
    return Resources()[index];
}

TSPPlanItem* TSPMonthPlanner::ItemAt(int x, int y) const
{
    int col = -1;
    int row = -2;
    CellAt(x, y, col, row);
    if (!IsValidCell(col, row) || row < 0)
        return nullptr;
    const int index = WeekListIndex(col, row);
    if (index < 0 || index >= int(FWeekLists.size()))
        return nullptr;
    const TSPDisplayItems& list = *FWeekLists[size_t(index)];
    // The list holds the whole week, and a box spanning several days is found from any cell it
    // covers. The first match in display order wins.
    for (int i = 0; i < list.Count(); ++i) {
        TSPRect box;
        bool extendsBefore = false;
        bool extendsAfter = false;
        GetDisplayItemRect(list.Items(i), col, row, box, extendsBefore, extendsAfter);
        if (box.Contains(x, y))
            return list.Items(i)->Item;
    }
    return nullptr;
}
