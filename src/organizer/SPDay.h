#pragma once
// TSPDayPlanner: the day and week views of the calendar.
//
// One column per day (per day and resource when grouped), a time ruler on
// the left with one row per time-scale step from 0:00 to 24:00, an all-day
// band above the rows and a header with the dates. Timed entries are boxes
// over the rows of their time span, side by side where they overlap; an
// entry over midnight shows in every day column it touches.
//
// The view keeps one display-item list per column for the timed entries
// and one per resource group for the all-day entries, rebuilt whenever the
// period, the layout or the source changes and while entries are dragged
// over the view (the preview of the drop), never while painting.
// Selection, keys, scrolling, hints, dragging, resizing, the in-place
// editor and the print driver are the base control's. Painting and
// printing are in SPDayPaint.cpp.
#include "SPPlannerPaint.h"
#include "SPPlanners.h"
#include "SPViewSupport.h"

#include <QPixmap>

#include <memory>
#include <set>
#include <utility>
#include <vector>

enum TSPDayViewMode { vmDays, vmOneDay, vmWorkWeek, vmLongWorkWeek, vmWeek };
enum TSPTimeScale { ts5Minutes, ts10Minutes, ts15Minutes, ts20Minutes, ts30Minutes, ts1Hour };

// ---- Time-grid arithmetic (widget-free) -------------------------------------

int SPMinutesPerRow(TSPTimeScale timeScale);
// The time scale of the setting in minutes: 5, 10, 15 and 60 have their
// own, any other value gives 30 minutes.
TSPTimeScale SPTimeScaleFromMinutes(int minutes);
// The number of day columns of a view mode (vmDays keeps dayCount).
int SPViewModeDayCount(TSPDayViewMode mode, int dayCount);
// The row a time of day falls in (seconds ignored).
int SPTimeToRow(TDateTime time, int minutesPerRow);
// The time of day a row starts at.
TDateTime SPRowToTime(int row, int minutesPerRow);
// The working-hours rows: the row of the start, and how many rows reach to
// the end (an end exactly on a row border does not take that row).
int SPActiveStartRow(TDateTime activeDayStart, int minutesPerRow);
int SPActiveRowCount(TDateTime activeDayStart, TDateTime activeDayEnd, int minutesPerRow);
// The row that ScrollToActiveStart makes the first visible one.
int SPScrollRowOf(TDateTime activeDayStart, int minutesPerRow);
// The small label of a ruler row whose time is minutes after midnight: the
// minutes ("00", "30") below one hour per row, the hour ("08:00" or
// "8:00") at one hour per row; on the 12-hour clock the first visible row
// and the 12:00 row carry the day-half ("am", "pm"; "8 am" at one hour per
// row).
QString SPRulerLabel(int minutes, int minutesPerRow, bool firstVisibleRow, bool twelveHour);
// The big hour number beside the rows of an hour ("08", or "8" on the
// 12-hour clock, "12" for 0 and 12).
QString SPRulerHourText(int hour, bool twelveHour);
// The day-half texts of the ruler.
QString SPAnteMeridiem();
QString SPPostMeridiem();
// The date format of a column header that is widthInChars average
// characters wide: the long date (empty format), "ddd dd MMMM", "ddd d" or
// "d".
QString SPHeaderDateFormat(int widthInChars);
// The same for the printed header, by the width in "0" characters.
QString SPPrintHeaderDateFormat(int widthInZeros);

// ---- The view ---------------------------------------------------------------

class TSPDayPlanner : public TSPBasePlanner
{
    Q_OBJECT
public:
    // The largest number of day columns (a bound for vmDays).
    static constexpr int MaxDayCount = 1000;

    explicit TSPDayPlanner(QWidget* parent = nullptr);
    ~TSPDayPlanner() override;

    TSPDayViewMode ViewMode() const { return FViewMode; }
    void SetViewMode(TSPDayViewMode value);

    // The format of the date captions: on screen by the header width
    // (headerWidth pixels) of one column in average characters, in print by
    // the print column width in widths of "0" (zeroWidth pixels). Under
    // date grouping the captions of the groups take the same format.
    QString HeaderDateFormat(int headerWidth) const;
    QString PrintHeaderDateFormat(int zeroWidth) const;
    int DayCount() const { return FDayCount; }
    // Switches to vmDays; kept within 1 .. MaxDayCount.
    void SetDayCount(int value);
    // The first shown day (only its whole day counts); week modes move it
    // back to the week start.
    TDateTime Date() const { return FDate; }
    void SetDate(TDateTime value);
    TSPTimeScale TimeScale() const { return FTimeScale; }
    void SetTimeScale(TSPTimeScale value);
    TDateTime ActiveDayStart() const { return FActiveDayStart; }
    // A start later in the day than the end moves the end along.
    void SetActiveDayStart(TDateTime value);
    TDateTime ActiveDayEnd() const { return FActiveDayEnd; }
    // Throws ESPPlannerError for an end earlier in the day than the start.
    void SetActiveDayEnd(TDateTime value);
    bool ShowActiveTimeOnly() const { return FShowActiveTimeOnly; }
    void SetShowActiveTimeOnly(bool value);

    int MinutesPerRow() const { return SPMinutesPerRow(FTimeScale); }
    int ActiveStartRow() const { return FActiveStartRow; }
    int ActiveRowCount() const { return FActiveRowCount; }
    // Resource groups: the resource count when grouped with two or more
    // resources, else 1.
    int GroupCount() const;
    int DayOfColumn(int col) const;
    int GroupOfColumn(int col) const;
    int ColumnOf(int day, int group) const;
    // The display items of a column (timed entries) and of a resource group
    // (all-day entries).
    const TSPDisplayItems* ColumnList(int col) const;
    const TSPDisplayItems* DayList(int group) const;
    // The smallest last row and the largest first row of the timed entries
    // (RowCount + 1 and -1 without any).
    int EarliestLastRow() const { return FEarliestLastRow; }
    int LatestFirstRow() const { return FLatestFirstRow; }
    int PrintBarWidth() const { return FPrintBarWidth; }

    // Scrolls the working-hours start to the top.
    void ScrollToActiveStart();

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
    void DrawAllDayBand(QPainter& canvas, const TSPRect& rect) override;
    void DrawRuler(QPainter& canvas, const TSPRect& rect) override;
    void DrawCells(QPainter& canvas, const TSPRect& rect) override;

    void ClockFormatChanged() override;
    void WeekStartChanged() override;
    void DoInsertItem(TSPPlanItem* item) override;

    void LayoutChanged() override;
    void PrepareFitPrint(QPainter& canvas, const TSPRect& pageRect) override;
    void CalcPrintLayout(QPainter& canvas, const TSPRect& pageRect, bool fitRows) override;
    int PrintAllDayLines() const override;
    void PrintHeader(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                     TColor lineColor, int page) override;
    void PrintAllDayBand(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                         TColor lineColor, int page) override;
    void PrintRuler(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                    TColor lineColor, int page) override;
    void PrintCells(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                    TColor lineColor, int page) override;

private:
    // The groups of the all-day band: a day list and the column that stands
    // for it (its days are those of that column's group).
    std::vector<std::pair<int, int>> AllDayGroups() const;

    TSPDayViewMode FViewMode = vmDays;
    int FDayCount = 1;
    TDateTime FDate = 0;
    TSPTimeScale FTimeScale = ts5Minutes;
    TDateTime FActiveDayStart = 0;
    TDateTime FActiveDayEnd = 0;
    bool FShowActiveTimeOnly = false;

    int FActiveStartRow = 0;
    int FActiveRowCount = 0;
    std::vector<std::unique_ptr<TSPDisplayItems>> FColumnLists;
    std::vector<std::unique_ptr<TSPDisplayItems>> FDayLists;
    int FEarliestLastRow = 0;
    int FLatestFirstRow = -1;
    // The lines the all-day entries take; the band shows as many of them
    // as leave the time rows half of the view.
    int FNeededAllDayLines = 1;
    QPixmap FCellBitmap;
    int FPrintBarWidth = 5;
    // Today's date in the header moves on at midnight.
    SPTodayWatch FTodayWatch{this};

    void UpdatePeriod();
    void FillItemLists();
    int ShownAllDayLines() const;
    void AddItem(TSPPlanItem* item, const QString& resourceName, TDateTime offset);
    // The origin of a column's list and of its day.
    TDateTime ColumnOrigin(int col) const;
    TDateTime ColumnDay(int col) const;
    // The columns of the all-day group that col belongs to.
    void AllDayGroupColumns(int col, int& firstCol, int& lastCol) const;
    // The columns of an all-day line drawn from `col` that the band has no
    // room for, each once: those not yet in `marked`, which takes them in.
    std::vector<int> ColumnsToMarkForMore(const TSPDisplayItem* displayItem, int col,
                                          std::set<int>& marked) const;
    // The box of a timed entry in a column with given edges and row
    // geometry (screen and print share it).
    void TimedBox(const TSPDisplayItem* displayItem, int colLeft, int colRight, int rowHeight, int topRow,
                  int top, int inset, TSPRect& rect, bool& extendsBefore, bool& extendsAfter) const;
    bool AllDayBox(const TSPDisplayItem* displayItem, int col,
                   const std::function<TSPColumnSpan(int)>& columnEdges, int top, int inset, int rightInset,
                   TSPRect& rect, bool& extendsBefore, bool& extendsAfter) const;
    TSPColumnSpan PrintColumn(int col) const;
    // The day-header font size and the text and background of the date of
    // a column.
    void DrawDateCaption(QPainter& canvas, const TSPRect& rect, TDateTime day, const QString& format,
                         bool screen);
    void DrawGroupCaptions(QPainter& canvas, const TSPRect& band, const QString& dateFormat,
                           const std::function<TSPColumnSpan(int)>& columnEdges, bool screen);
    void PaintRuler(QPainter& canvas, const TSPRect& ruler, int firstRow, int lastRow, int rowHeight,
                    int charWidth, bool screen);
    void PaintColumnBackground(QPainter& canvas, const TSPRect& area, TColor color, int firstRow,
                               int rowHeight, int activeFirst, int activeLast) const;
    void PaintTimedEntry(QPainter& canvas, const TSPDisplayItem* displayItem, const TSPRect& box,
                         bool extendsBefore, bool extendsAfter, int rowHeight, bool selected, bool hot,
                         bool screen, int barWidth);
    void PaintAllDayEntry(QPainter& canvas, const TSPDisplayItem* displayItem, const TSPRect& bar,
                          bool selected, bool hot, bool screen, TColor lineColor);
};
