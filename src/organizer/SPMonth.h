#pragma once
// TSPMonthPlanner: the month page of the calendar.
//
// Six weeks of seven days: the days of the shown month with the leading
// and trailing days of its neighbours. Entries are one-line boxes in the
// day cells; entries over several days are bars across the days of a week.
// Resources stack six-week blocks (grouped by date) or place seven-day
// blocks side by side (grouped by resource).
//
// One display-item list per week and resource block holds the entries,
// rebuilt whenever the month, the layout or the source changes and while
// entries are dragged over the view, never while painting.
//
// Growth: with AutoGrow (the setting AutoSizeMonthYearCalendar) the view
// computes, whenever it lays out, how much taller it must be for every
// entry line to fit, in steps of 120 pixels, and asks for that height; its
// owner places it top-aligned in a scroll area. A change of month gives the
// view back its owner's height before growing again. Without AutoGrow the
// view keeps its height and marks the days whose lines are cut.
// Painting and printing are in SPMonthPaint.cpp.
#include "SPPlannerPaint.h"
#include "SPPlanners.h"
#include "SPViewSupport.h"

#include <QTimer>

#include <memory>
#include <vector>

class TSPMonthPlanner : public TSPBasePlanner
{
    Q_OBJECT
public:
    static constexpr int GrowStep = 120;

    explicit TSPMonthPlanner(QWidget* parent = nullptr);
    ~TSPMonthPlanner() override;

    // Shows the month that contains date; nothing when it is shown already.
    void SetDate(TDateTime date);
    int Month() const;
    int Year() const;
    // Throw ESPPlannerError for a month outside 1..12 or a year outside
    // 1..9999; the shown month stays.
    void SetMonth(int value);
    void SetYear(int value);

    // The first day of the shown month, the first day of the grid, the days
    // before day 1 and the days of the month.
    TDateTime FirstDayOfMonth() const { return FFirstDayOfMonth; }
    TDateTime FirstShownDay() const { return FFirstShownDay; }
    TDateTime PeriodEnd() const { return FPeriodEnd; }
    int LeadingDays() const { return FLeadingDays; }
    int DaysInMonth() const { return FDaysInMonth; }
    // Resource blocks: the resource count when grouped, else 1.
    int BlockCount() const;
    int BlockOfCell(int col, int row) const;
    // The list of week (0..5) of a resource block.
    const TSPDisplayItems* WeekList(int block, int week) const;
    // The date of a cell of the grid.
    TDateTime CellDate(int col, int row) const;
    // The caption of a day cell ("15", "1 Sep", today "Mon, 15 Sep").
    QString CellCaption(int col, int row) const;

    bool AutoGrow() const { return FAutoGrow; }
    void SetAutoGrow(bool value);
    // The pixels the view must grow by (a multiple of GrowStep) for every
    // entry line to fit at a given height of the control; 0 when they do.
    int GrowthFor(int controlHeight) const;
    // Gives the view back its owner's height (the scroll area's, or the
    // height it had before it grew).
    void ResetGrowth();

    void CellToTime(int col, int row, TDateTime& startTime, TDateTime& endTime) const override;
    TSPPlannerResource* ResourceAtCell(int col, int row) const override;
    TSPPlanItem* ItemAt(int x, int y) const override;
    TSPDisplayItem* FindDisplayItem(const TSPPlanItem* item, int col, int row) const override;
    void GetDisplayItemRect(const TSPDisplayItem* displayItem, int col, int row, TSPRect& rect,
                            bool& extendsBefore, bool& extendsAfter) const override;
    void GetDisplayItemPrintRect(const TSPDisplayItem* displayItem, int col, int row, TSPRect& rect,
                                 bool& extendsBefore, bool& extendsAfter) const override;
    int HitTestItemPart(const TSPPlanItem* item, const QPoint& point) const override;
    void GetEditRect(const TSPPlanItem* item, int col, int row, TSPRect& rect) const override;
    void UpdateView() override;
    void SourceChanged() override;

protected:
    void DrawHeader(QPainter& canvas, const TSPRect& rect) override;
    void DrawRuler(QPainter& canvas, const TSPRect& rect) override;
    void DrawCells(QPainter& canvas, const TSPRect& rect) override;

    void LayoutChanged() override;
    void WeekStartChanged() override;
    void DoInsertItem(TSPPlanItem* item) override;
    void wheelEvent(QWheelEvent* event) override;
    bool KeyDown(QKeyEvent* event) override;

    void PrepareFitPrint(QPainter& canvas, const TSPRect& pageRect) override;
    void PrintHeader(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                     TColor lineColor, int page) override;
    void PrintRuler(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                    TColor lineColor, int page) override;
    void PrintCells(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                    TColor lineColor, int page) override;

private:
    TDateTime FFirstDayOfMonth = 0;
    TDateTime FPeriodEnd = 0;
    TDateTime FFirstShownDay = 0;
    int FLeadingDays = 0;
    int FDaysInMonth = 0;
    int FFirstShownDayNumber = 0;
    std::vector<std::unique_ptr<TSPDisplayItems>> FWeekLists;
    bool FAutoGrow = true;
    // The height before the view grew, while it is grown.
    int FNaturalHeight = 0;
    bool FGrown = false;
    // Set while the month is laid out (the lists are not yet refilled).
    bool FLayingOut = false;
    // Grows the view after the current event, from the state at that time.
    QTimer FGrowTimer;
    int FWheelRemainder = 0;
    // Today's mark moves on at midnight.
    SPTodayWatch FTodayWatch{this};

    void LayoutMonth();
    void FillWeekLists();
    void AddItem(TSPPlanItem* item, const QString& resourceName, TDateTime offset);
    // Starts the growth step when lines do not fit (and AutoGrow is on).
    void UpdateGrowth();
    void ApplyGrowth();
    // The pixels each grid row needs for its entry lines.
    QList<int> RowNeeds() const;
    int WeekListIndex(int col, int row) const;
    // Columns of the resource block of a cell (0 unless grouped by
    // resource).
    int BlockColumnOffset(int col) const;
    void BoxColumns(const TSPDisplayItem* displayItem, int col, int& firstCol, int& lastCol,
                    bool& extendsBefore, bool& extendsAfter) const;
    bool IsMultiDay(const TSPDisplayItem* displayItem) const;
    void PaintEntry(QPainter& canvas, const TSPDisplayItem* displayItem, const TSPRect& box, bool selected,
                    bool inSelectedCell);
};
