#pragma once
// TSPYearPlanner: the year page of the calendar.
//
// Twelve consecutive months, one per row, from FirstMonth of Year; each row
// is a strip of day cells under 37 day columns aligned by weekday, so all
// Mondays (or Sundays) stand in the same columns and the weekend columns
// are shaded. Entries are bars across the days they cover within a month,
// one per line under the small day numbers; an entry over a month end is a
// bar on each row.
//
// One display-item list per row, rebuilt whenever the year or the source
// changes and while entries are dragged over the view, never while
// painting. Growth works as in the month view (SPMonth.h) in steps of 240
// pixels. Painting and printing are in SPYearPaint.cpp.
#include "SPPlannerPaint.h"
#include "SPPlanners.h"
#include "SPViewSupport.h"

#include <QTimer>

#include <array>
#include <memory>

class TSPYearPlanner : public TSPBasePlanner
{
    Q_OBJECT
public:
    static constexpr int GrowStep = 240;
    static constexpr int ColumnCount = 37;

    explicit TSPYearPlanner(QWidget* parent = nullptr);
    ~TSPYearPlanner() override;

    int Year() const { return FYear; }
    // Throws ESPPlannerError("Invalid year value") outside 1900..2100.
    void SetYear(int value);
    int FirstMonth() const { return FFirstMonth; }
    // Throws ESPPlannerError("Invalid month value") outside 1..12.
    void SetFirstMonth(int value);

    // Month row r: its number of days, the column of its first day, its
    // first day and its list of entries.
    int RowDays(int row) const;
    int RowFirstColumn(int row) const;
    TDateTime RowFirstDay(int row) const;
    const TSPDisplayItems* RowList(int row) const;
    // The date of a day cell, 0 for an empty cell.
    TDateTime CellDate(int col, int row) const;
    // The period shown: the first day of FirstMonth of Year to a year later.
    TDateTime PeriodStart() const;
    TDateTime PeriodEnd() const;
    // The caption of the corner and of a row ("2024", "2024-2025";
    // "January", "July 2024").
    QString CornerCaption() const;
    QString RowCaption(int row) const;
    int SmallFontHeight() const { return FSmallFontHeight; }
    QFont SmallFont() const;
    // The small font as the day numbers use it in cells of this width: made
    // smaller, down to 6 pixels, until the widest number of a month (in
    // bold, as today's is written) fits the cell with a pixel to spare on
    // each side, so neighbouring numbers never run into each other.
    static QFont DayNumberFont(const QFont& small, int cellWidth);

    bool AutoGrow() const { return FAutoGrow; }
    void SetAutoGrow(bool value);
    int GrowthFor(int controlHeight) const;
    void ResetGrowth();

    void CellToTime(int col, int row, TDateTime& startTime, TDateTime& endTime) const override;
    TSPPlanItem* ItemAt(int x, int y) const override;
    bool IsValidCell(int col, int row) const override;
    TSPDisplayItem* FindDisplayItem(const TSPPlanItem* item, int col, int row) const override;
    void GetDisplayItemRect(const TSPDisplayItem* displayItem, int col, int row, TSPRect& rect,
                            bool& extendsBefore, bool& extendsAfter) const override;
    void GetDisplayItemPrintRect(const TSPDisplayItem* displayItem, int col, int row, TSPRect& rect,
                                 bool& extendsBefore, bool& extendsAfter) const override;
    int HitTestItemPart(const TSPPlanItem* item, const QPoint& point) const override;
    void GetEditRect(const TSPPlanItem* item, int col, int row, TSPRect& rect) const override;
    void UpdateView() override;
    void UpdateLayout() override;
    void SourceChanged() override;

protected:
    void DrawCorner(QPainter& canvas, const TSPRect& rect) override;
    void DrawRuler(QPainter& canvas, const TSPRect& rect) override;
    void DrawCells(QPainter& canvas, const TSPRect& rect) override;

    void LayoutChanged() override;
    void AppearanceChanged() override;
    void WeekStartChanged() override;
    void DoInsertItem(TSPPlanItem* item) override;
    void wheelEvent(QWheelEvent* event) override;
    bool KeyDown(QKeyEvent* event) override;

    void PrepareFitPrint(QPainter& canvas, const TSPRect& pageRect) override;
    void CalcPrintLayout(QPainter& canvas, const TSPRect& pageRect, bool fitRows) override;
    void PrintRuler(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                    TColor lineColor, int page) override;
    void PrintCells(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                    TColor lineColor, int page) override;

private:
    struct MonthRow
    {
        int Days = 0;
        int FirstColumn = 0;
        TDateTime FirstDay = 0;
        std::unique_ptr<TSPDisplayItems> Items = std::make_unique<TSPDisplayItems>();
    };

    int FYear = 0;
    int FFirstMonth = 1;
    std::array<MonthRow, 12> FRows;
    int FSmallFontHeight = 0;
    bool FAutoGrow = true;
    int FNaturalHeight = 0;
    bool FGrown = false;
    bool FLayingOut = false;
    QTimer FGrowTimer;
    int FWheelRemainder = 0;
    // Today's mark moves on at midnight.
    SPTodayWatch FTodayWatch{this};
    // The printed day numbers: 70 % of the print font, and its text height.
    int FPrintSmallTextHeight = 0;

    void LayoutRows();
    void FillLists();
    void AddItem(TSPPlanItem* item, TDateTime offset);
    void RequestYear();
    void MeasureSmallFont();
    void UpdateGrowth();
    void ApplyGrowth();
    QList<int> RowNeeds() const;
    void BarColumns(const TSPDisplayItem* displayItem, int row, int& firstCol, int& lastCol,
                    bool& extendsBefore, bool& extendsAfter) const;
    bool IsWeekendColumn(int col) const;
    QFont PrintSmallFont() const;
    void PaintBar(QPainter& canvas, const TSPDisplayItem* displayItem, const TSPRect& bar, bool extendsBefore,
                  bool extendsAfter, bool selected, bool hot);
};
