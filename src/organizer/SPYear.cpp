// TSPYearPlanner: the month rows, the day columns, the row lists, the
// geometry of the bars, hit testing, cell periods and the growth of the
// view. Painting and printing are in SPYearPaint.cpp.
#include "SPYear.h"

#include "SPViewSupport.h"
#include "myglobal.h"

#include <QFontMetrics>
#include <QScrollArea>
#include <QWheelEvent>

#include <algorithm>

// While FLayingOut is set, FillLists and UpdateGrowth return at once, so whatever the setters
// trigger cannot fill or measure half-built rows. The lists are filled once at the end, when the
// filter and cursor are in place.
TSPYearPlanner::TSPYearPlanner(QWidget* parent) : TSPBasePlanner(parent)
{
    FFirstMonth = 1;
    resize(160, 120);
    SetTabStop(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FAutoGrow = AutoSizeMonthYearCalendar;
    FGrowTimer.setSingleShot(true);
    connect(&FGrowTimer, &QTimer::timeout, this, [this] { ApplyGrowth(); });

    FLayingOut = true;
    Columns().SetCount(ColumnCount);
    FYear = qvdt::ToDate(qvdt::Today()).year();
    // Needs the 37 columns and FYear from the lines above, and must precede MoveCursor(ckHome),
    // because IsValidCell reads the month rows set here.
    LayoutRows();
    SetSelectByColumns(false);
    SetRowCount(12);
    SetFitRows(true);
    SetHeaderLines(1);
    SetAllDayLines(0);
    SetFooterLines(0);
    MeasureSmallFont();
    SetGroupBy(grNone);
    FLayingOut = false;
    SetFilter(TSPFilter(flAllDay) | flPrivate);
    MoveCursor(ckHome, false);
    FillLists();
}

TSPYearPlanner::~TSPYearPlanner()
{
    FGrowTimer.stop();
}

// ---- Year and rows ----------------------------------------------------------

void TSPYearPlanner::SetYear(int value)
{
    if (value == FYear)
        return;
    if (value < 1900 || value > 2100)
        throw ESPPlannerError("Invalid year value");
    FYear = value;
    // Growth made for the old year is undone first; FillLists then measures the new entries and
    // may start the growth timer again. RequestYear comes last, so the page already shows what the
    // source holds for the new period.
    ResetGrowth();
    LayoutRows();
    FillLists();
    RequestYear();
}

void TSPYearPlanner::SetFirstMonth(int value)
{
    if (value == FFirstMonth)
        return;
    if (value < 1 || value > 12)
        throw ESPPlannerError("Invalid month value");
    FFirstMonth = value;
    ResetGrowth();
    LayoutRows();
    FillLists();
    RequestYear();
}

TDateTime TSPYearPlanner::PeriodStart() const
{
    return qvdt::Encode(FYear, FFirstMonth, 1);
}

TDateTime TSPYearPlanner::PeriodEnd() const
{
    // The end is exclusive: for FYear 2024 and FFirstMonth 7 the period runs from 1 July 2024 up
    // to, but not including, 1 July 2025.
    return qvdt::Encode(FYear + 1, FFirstMonth, 1);
}

void TSPYearPlanner::RequestYear()
{
    RequestItems(PeriodStart(), PeriodEnd());
}

int TSPYearPlanner::RowDays(int row) const
{
    return row >= 0 && row < 12 ? FRows[size_t(row)].Days : 0;
}

int TSPYearPlanner::RowFirstColumn(int row) const
{
    return row >= 0 && row < 12 ? FRows[size_t(row)].FirstColumn : 0;
}

TDateTime TSPYearPlanner::RowFirstDay(int row) const
{
    return row >= 0 && row < 12 ? FRows[size_t(row)].FirstDay : 0;
}

const TSPDisplayItems* TSPYearPlanner::RowList(int row) const
{
    return row >= 0 && row < 12 ? FRows[size_t(row)].Items.get() : nullptr;
}

TDateTime TSPYearPlanner::CellDate(int col, int row) const
{
    if (!IsValidCell(col, row))
        return 0;
    const MonthRow& month = FRows[size_t(row)];
    // With weeks starting on Sunday, July 2024 has FirstColumn 1, so column 15 gives 1 July + 14 =
    // 15 July.
    return month.FirstDay + (col - month.FirstColumn);
}

QString TSPYearPlanner::CornerCaption() const
{
    if (FFirstMonth == 1)
        return QString::number(FYear);
    return QStringLiteral("%1-%2").arg(FYear).arg(FYear + 1);
}

QString TSPYearPlanner::RowCaption(int row) const
{
    if (row < 0 || row > 11)
        return QString();
    // With FFirstMonth 7, row 6 gives (6 + 6) % 12 + 1 = 1, which is January and so gets FYear + 1
    // below.
    const int month = (FFirstMonth - 1 + row) % 12 + 1;
    QString caption = SPMonthName(month, QLocale::LongFormat);
    if (FFirstMonth != 1) {
        if (row == 0)
            caption += QLatin1Char(' ') + QString::number(FYear);
        else if (month == 1)
            caption += QLatin1Char(' ') + QString::number(FYear + 1);
    }
    return caption;
}

// The column's back colour is the weekend mark itself: LayoutRows sets it to clBtnShadow for
// Saturday and Sunday and to clNone otherwise. Giving a weekday column a colour would make it a
// weekend here.
bool TSPYearPlanner::IsWeekendColumn(int col) const
{
    return Columns().Count() > col && col >= 0 && Columns()[col]->BackColor() != clNone;
}

// Recomputes rows, headers and ruler width from FYear, FFirstMonth and the week start. It does not
// refill the lists, so a caller that changes the period must call FillLists afterwards.
void TSPYearPlanner::LayoutRows()
{
    // The earlier value is restored at the end rather than cleared, because the constructor calls
    // this with the flag already set and still has setters to run.
    const bool wasLayingOut = FLayingOut;
    FLayingOut = true;
    for (int r = 0; r < 12; ++r) {
        int month = FFirstMonth + r;
        int year = FYear;
        if (month > 12) {
            month -= 12;
            ++year;
        }
        const QDate first(year, month, 1);
        MonthRow& row = FRows[size_t(r)];
        row.Days = first.daysInMonth();
        // Qt counts Monday 1 to Sunday 7. 1 September 2024 is a Sunday: 7 % 7 gives column 0, and
        // with weeks starting on Monday column 6. A 31-day month from column 6 fills 6 + 31 = 37
        // columns, hence ColumnCount.
        int column = first.dayOfWeek() % 7; // Sunday = 0
        if (WeekStart() == wsMonday)
            column = column == 0 ? 6 : column - 1;
        row.FirstColumn = column;
        row.FirstDay = qvdt::FromDate(first);
        // With the first of the month as origin and slots of one day, slot numbers are days
        // counted from 0 within the month. BarColumns relies on this.
        row.Items->SetOrigin(row.FirstDay);
        row.Items->SetSlotSize(1.0);
    }

    Columns().BeginUpdate();
    for (int c = 0; c < Columns().Count(); ++c) {
        int day = c % 7 + 1; // Sunday = 1
        if (WeekStart() == wsMonday) {
            // With weeks starting on Monday, column 0 gives 2 (Monday) and column 6 gives 8, which
            // wraps to 1 (Sunday).
            day = c % 7 + 2;
            if (day > 7)
                day -= 7;
        }
        Columns()[c]->SetHeader(SPWeekdayName(day, QLocale::ShortFormat).left(1));
        Columns()[c]->SetBackColor(day == 1 || day == 7 ? clBtnShadow : clNone);
    }
    Columns().EndUpdate();

    int chars = 8;
    for (int month = 1; month <= 12; ++month) {
        int length = int(SPMonthName(month, QLocale::LongFormat).size());
        // These are the two months whose caption RowCaption extends with a year. A space and four
        // digits take five characters, so 7 leaves two to spare.
        if (FFirstMonth != 1 && (month == 1 || month == FFirstMonth))
            length += 7;
        chars = std::max(chars, length);
    }
    SetRulerChars(chars + 4);
    // A changed year, first month or week start can leave the focused cell before the first or
    // after the last day of its row.
    if (!IsValidCell(CurrentCell().Col, CurrentCell().Row))
        MoveCursor(ckHome, false);
    FLayingOut = wasLayingOut;
    viewport()->update();
}

void TSPYearPlanner::MeasureSmallFont()
{
    FSmallFontHeight = QFontMetrics(SmallFont()).height();
}

QFont TSPYearPlanner::SmallFont() const
{
    QFont small = font();
    // Whole-number division rounds down: 10 points become 8, and 9 become 7. pointSize() is -1 for
    // a font set in pixels, which the second branch handles. Smaller fonts keep their size.
    if (small.pointSize() >= 8)
        small.setPointSize(small.pointSize() * 80 / 100);
    else if (small.pointSize() < 0 && small.pixelSize() >= 11)
        small.setPixelSize(small.pixelSize() * 80 / 100);
    return small;
}

QFont TSPYearPlanner::DayNumberFont(const QFont& small, int cellWidth)
{
    // The widest number of a month, in bold as today's is written.
    QFont bold = small;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    QString widest = QStringLiteral("10");
    for (int day = 11; day <= 31; ++day) {
        const QString number = QString::number(day);
        if (metrics.horizontalAdvance(number) > metrics.horizontalAdvance(widest))
            widest = number;
    }
    QFont fitted = SPFitTextFont(bold, widest, cellWidth - 2);
    // Bold served for measuring; the caller gets its own weight back and can set bold for today
    // without the number outgrowing the cell.
    fitted.setBold(small.bold());
    return fitted;
}

void TSPYearPlanner::UpdateLayout()
{
    // Measured before the base layout, so that a growth check made during it works with the new
    // font height.
    MeasureSmallFont();
    TSPBasePlanner::UpdateLayout();
}

void TSPYearPlanner::UpdateView()
{
    TSPBasePlanner::UpdateView();
    FillLists();
}

void TSPYearPlanner::SourceChanged()
{
    TSPBasePlanner::SourceChanged();
    FillLists();
    RequestYear();
}

void TSPYearPlanner::AppearanceChanged()
{
    TSPBasePlanner::AppearanceChanged();
    LayoutRows();
}

void TSPYearPlanner::WeekStartChanged()
{
    // Columns and headers are moved before the base class reacts. The lists need no refill, since
    // their origins are dates and not columns.
    LayoutRows();
    TSPBasePlanner::WeekStartChanged();
}

void TSPYearPlanner::LayoutChanged()
{
    TSPBasePlanner::LayoutChanged();
    UpdateGrowth();
}

void TSPYearPlanner::DoInsertItem(TSPPlanItem* item)
{
    if (item) {
        // The year view works in whole days, so a new entry is made all-day before its backup is
        // stored and before the base class inserts it.
        item->SetAllDay(true);
        item->StoreBackup();
    }
    TSPBasePlanner::DoInsertItem(item);
}

bool TSPYearPlanner::KeyDown(QKeyEvent* event)
{
    // The view grows past its scroll area.
    return KeyDownKeepingFocusInSight(event);
}

void TSPYearPlanner::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (IsEditing())
        return;
    // One wheel notch is 120, and finer devices send less. Three events of 50 page once and leave
    // 30 for the next; a negative remainder is kept in the same way.
    FWheelRemainder += event->angleDelta().y();
    bool scrolled = false;
    while (FWheelRemainder >= 120) {
        FWheelRemainder -= 120;
        // The call stands before the || so that an earlier success does not skip the paging of a
        // further notch.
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

// ---- Row lists --------------------------------------------------------------

void TSPYearPlanner::FillLists()
{
    if (FLayingOut)
        return;
    for (MonthRow& row : FRows) {
        row.Items->BeginUpdate();
        row.Items->Clear();
    }
    const TDateTime start = PeriodStart();
    const TDateTime end = PeriodEnd();
    TSPBasePlanner* dragger = DragSourcePlanner();
    if (TSPCustomSource* source = Source()) {
        const bool sameSource = dragger && dragger->Source() == source;
        for (TSPPlanItem* item : source->ItemsInPeriod(start, end)) {
            // A dragged entry from the same source is left to the second pass, otherwise it would
            // show at both its old and its new place.
            if (sameSource && dragger->IsSelected(item))
                continue;
            AddItem(item, 0);
        }
    }
    if (dragger) {
        for (TSPPlanItem* item : dragger->SelectedItemList()) {
            const TDateTime offset = item->AllDay() && MoveAllDayByDays() ? DropDayDelta() : DropTimeDelta();
            // The selection was not fetched by period, so each shifted entry is tested here; one
            // dragged out of the year disappears from the view.
            if (SPShowsInPeriod(item->StartTime() + offset, item->EndTime() + offset, start, end))
                AddItem(item, offset);
        }
    }
    for (MonthRow& row : FRows)
        row.Items->EndUpdate();
    // Must follow EndUpdate on the rows, as RowNeeds reads the lanes of the finished lists.
    UpdateGrowth();
    viewport()->update();
}

void TSPYearPlanner::AddItem(TSPPlanItem* item, TDateTime offset)
{
    if (!IsItemVisible(item))
        return;
    const TDateTime start = item->StartTime() + offset;
    const TDateTime end = item->EndTime() + offset;
    // An entry from 30 January to the midnight that ends 2 February goes into both rows. One that
    // ends at the midnight before 1 February stays out of the February row, because it must end
    // after the row's start.
    for (MonthRow& row : FRows) {
        if (SPShowsInPeriod(start, end, row.FirstDay, row.FirstDay + row.Days))
            row.Items->Add(item, offset);
    }
}

// ---- Growth -----------------------------------------------------------------

void TSPYearPlanner::SetAutoGrow(bool value)
{
    if (value == FAutoGrow)
        return;
    FAutoGrow = value;
    if (FAutoGrow)
        UpdateGrowth();
    else
        ResetGrowth();
    viewport()->update();
}

QList<int> TSPYearPlanner::RowNeeds() const
{
    const int th = TextHeight();
    QList<int> needs(12, 0);
    for (int r = 0; r < 12; ++r) {
        const TSPDisplayItems& list = *FRows[size_t(r)].Items;
        // The bottom of the lowest bar, by the same sums as GetDisplayItemRect; change both
        // together. With a small font height of 12, th 15 and lane 2 this is 12 + 2 * 20 + 15 + 4
        // = 71 pixels. A row without entries needs 0.
        for (int i = 0; i < list.Count(); ++i)
            needs[r] = std::max(needs[r], FSmallFontHeight + list.Items(i)->Lane * (th + 5) + th + 4);
    }
    return needs;
}

int TSPYearPlanner::GrowthFor(int controlHeight) const
{
    return SPGrowthFor(*this, controlHeight, RowNeeds(), GrowStep);
}

void TSPYearPlanner::UpdateGrowth()
{
    if (!FAutoGrow || FLayingOut)
        return;
    if (GrowthFor(height()) > 0)
        FGrowTimer.start(0);
}

void TSPYearPlanner::ApplyGrowth()
{
    if (!FAutoGrow)
        return;
    // The growth is measured again here, since the height or the lists may have changed after the
    // timer was started.
    SPGrowKeepingFocusInSight(*this, GrowthFor(height()), FGrown, FNaturalHeight);
}

void TSPYearPlanner::ResetGrowth()
{
    SPResetGrowth(*this, FGrowTimer, FGrown, FNaturalHeight);
}

// ---- Geometry ---------------------------------------------------------------

bool TSPYearPlanner::IsValidCell(int col, int row) const
{
    if (!TSPBasePlanner::IsValidCell(col, row) || row < 0 || row > 11)
        return false;
    const MonthRow& month = FRows[size_t(row)];
    // Cells before the first and after the last day of the month are invalid, which keeps the
    // cursor check, CellDate and ItemAt off them.
    return col >= month.FirstColumn && col < month.FirstColumn + month.Days;
}

void TSPYearPlanner::CellToTime(int col, int row, TDateTime& startTime, TDateTime& endTime) const
{
    // The base class's times stand for a blank cell; a day cell gets midnight to the next
    // midnight.
    TSPBasePlanner::CellToTime(col, row, startTime, endTime);
    if (!IsValidCell(col, row))
        return;
    startTime = CellDate(col, row);
    endTime = startTime + 1;
}

TSPDisplayItem* TSPYearPlanner::FindDisplayItem(const TSPPlanItem* item, int /*col*/, int row) const
{
    if (row < 0 || row > 11)
        return nullptr;
    // An entry crossing a month end has a display item in each row it touches, so the row decides
    // which one is returned.
    return FRows[size_t(row)].Items->Find(item);
}

// Turns day slots into grid columns, cut to the month; both ends are inclusive. Callers must have
// checked row. For 30 January to 2 February in the row of February 2024, FirstColumn 3 with weeks
// starting on Monday, slots -2 and 1 become columns 3 and 4 with extendsBefore set.
void TSPYearPlanner::BarColumns(const TSPDisplayItem* displayItem, int row, int& firstCol, int& lastCol,
                                bool& extendsBefore, bool& extendsAfter) const
{
    const MonthRow& month = FRows[size_t(row)];
    firstCol = displayItem->StartSlot;
    lastCol = displayItem->EndSlot;
    extendsBefore = firstCol < 0;
    extendsAfter = lastCol >= month.Days;
    firstCol = std::clamp(firstCol, 0, month.Days - 1) + month.FirstColumn;
    lastCol = std::clamp(lastCol, 0, month.Days - 1) + month.FirstColumn;
}

void TSPYearPlanner::GetDisplayItemRect(const TSPDisplayItem* displayItem, int col, int row, TSPRect& rect,
                                        bool& extendsBefore, bool& extendsAfter) const
{
    TSPBasePlanner::GetDisplayItemRect(displayItem, col, row, rect, extendsBefore, extendsAfter);
    // Column indexes up to 36 are used below, so the base class's result stands until all columns
    // exist.
    if (!displayItem || row < 0 || row > 11 || Columns().Count() < ColumnCount)
        return;
    int firstCol = 0;
    int lastCol = 0;
    BarColumns(displayItem, row, firstCol, lastCol, extendsBefore, extendsAfter);
    const TSPPlannerColumn* first = Columns()[firstCol];
    const TSPPlannerColumn* last = Columns()[lastCol];
    // The bar spans its columns whatever col is passed. In a mirrored view the first day lies on
    // the right, and the pixel left free at the last day moves to the left side.
    if (IsRightToLeft()) {
        rect.Right = first->Right();
        rect.Left = last->Left() + 1;
    } else {
        rect.Left = first->Left();
        rect.Right = last->Right() - 1;
    }
    // Bars start below the day numbers. Each is TextHeight() + 4 high and lanes are TextHeight() +
    // 5 apart, leaving one pixel between them.
    rect.Top = CellsRect().Top + GetRowTops(row) + FSmallFontHeight + displayItem->Lane * (TextHeight() + 5);
    rect.Bottom = rect.Top + TextHeight() + 4;
}

void TSPYearPlanner::GetDisplayItemPrintRect(const TSPDisplayItem* displayItem, int col, int row,
                                             TSPRect& rect, bool& extendsBefore, bool& extendsAfter) const
{
    TSPBasePlanner::GetDisplayItemPrintRect(displayItem, col, row, rect, extendsBefore, extendsAfter);
    if (!displayItem || row < 0 || row > 11)
        return;
    const TSPPrintLayout& print = PrintLayout();
    const int th = print.TextHeight;
    const int p = print.Spacing;
    const int width = print.ColumnWidth;
    const int halfPen = std::max(1, print.PenWidth) / 2;
    const TSPRect& grid = print.Cells;
    int firstCol = 0;
    int lastCol = 0;
    BarColumns(displayItem, row, firstCol, lastCol, extendsBefore, extendsAfter);
    // The printed counterpart of the lane sums: bars are th + 2 * p high and th + 4 * p apart, so
    // 2 * p stays free between lanes.
    rect.Top =
        grid.Top + row * print.RowHeight + FPrintSmallTextHeight + 2 * p + displayItem->Lane * (th + 4 * p);
    rect.Bottom = rect.Top + th + 2 * p;
    if (IsRightToLeft()) {
        rect.Right = grid.Right - firstCol * width - (extendsBefore ? 0 : 2 * p) - halfPen;
        rect.Left = grid.Right - (lastCol + 1) * width + (extendsAfter ? 0 : 2 * p) + halfPen;
    } else {
        // A real end is set in by 2 * p, while an end that continues in another month runs up to
        // the grid line. With grid.Left 100, width 30, p 1, a pen of 1 and columns 3 to 4
        // continuing from before, the bar goes from 190 to 248.
        rect.Left = grid.Left + firstCol * width + (extendsBefore ? 0 : 2 * p) + halfPen;
        rect.Right = grid.Left + (lastCol + 1) * width - (extendsAfter ? 0 : 2 * p) - halfPen;
    }
}

int TSPYearPlanner::HitTestItemPart(const TSPPlanItem* item, const QPoint& point) const
{
    const int base = TSPBasePlanner::HitTestItemPart(item, point);
    int col = -1;
    int row = -2;
    CellAt(point.x(), point.y(), col, row);
    if (col < 0 || row < 0 || row > 11)
        return base;
    TSPRect bar;
    bool extendsBefore = false;
    bool extendsAfter = false;
    GetItemRect(item, col, row, bar, extendsBefore, extendsAfter);
    if (bar.IsEmpty() || !bar.Contains(point.x(), point.y()))
        return base;
    const bool mirrored = IsRightToLeft();
    // extendsBefore and extendsAfter follow time, the edges follow the screen, so they swap in a
    // mirrored view.
    const bool continuesLeft = mirrored ? extendsAfter : extendsBefore;
    const bool continuesRight = mirrored ? extendsBefore : extendsAfter;
    // An end that continues in another month counts as body, as the entry does not start or end
    // there. For a bar from 100 to 160, x 100 to 102 is the left edge and 157 onwards the right;
    // on a very narrow bar the left edge wins.
    if (point.x() < bar.Left + 3 && !continuesLeft)
        return hpLeftEdge;
    if (point.x() >= bar.Right - 3 && !continuesRight)
        return hpRightEdge;
    return hpBody;
}

void TSPYearPlanner::GetEditRect(const TSPPlanItem* item, int col, int row, TSPRect& rect) const
{
    rect = {};
    TSPRect bar;
    bool extendsBefore = false;
    bool extendsAfter = false;
    GetItemRect(item, col, row, bar, extendsBefore, extendsAfter);
    if (bar.IsEmpty())
        return;
    rect = bar.Inflated(-2, -2);
    // Taking 2 pixels off each side can turn a tiny bar inside out; the caller then gets a zero
    // rectangle.
    if (rect.IsEmpty())
        rect = {};
}

TSPPlanItem* TSPYearPlanner::ItemAt(int x, int y) const
{
    int col = -1;
    int row = -2;
    CellAt(x, y, col, row);
    if (!IsValidCell(col, row))
        return nullptr;
    const TSPDisplayItems& list = *FRows[size_t(row)].Items;
    // Bars in different lanes share columns, so each bar of the row is tested against the point
    // itself. The day numbers and the gaps between bars give nullptr.
    for (int i = 0; i < list.Count(); ++i) {
        TSPRect bar;
        bool extendsBefore = false;
        bool extendsAfter = false;
        GetDisplayItemRect(list.Items(i), col, row, bar, extendsBefore, extendsAfter);
        if (bar.Contains(x, y))
            return list.Items(i)->Item;
    }
    return nullptr;
}
