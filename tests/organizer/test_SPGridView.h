/*
 * Provides a planner whose rows and days are simple enough to work out expected results by hand,
 * with helpers that add entries and play mouse input. A change of the source leads to a refill,
 * which rebuilds one list of display items per day and one list for the all-day bars; item lookup
 * and painting then read those lists. Slot numbers link time to pixels: they are rows in a day's
 * list and column numbers in the all-day list. Row -1 means the all-day band throughout. The mouse
 * helpers deliver their events synchronously, so a test can check the view straight after each
 * call.
 */
#pragma once
// A small calendar view for the tests of the planner base control: one
// column per day from Date, 48 half-hour rows and an all-day row. Timed
// entries fill whole rows of their column, all-day entries are bars over
// their days in the all-day band. It fills its display items from the
// source (with the drop preview while entries are dragged over it) the way
// the real views do, so mouse, drag and paint paths run end to end.
#include "SPPlanners.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& os, const TSPRect& r)
{
    return os << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}

inline std::ostream& operator<<(std::ostream& os, const TSPCell& c)
{
    return os << "(" << c.Col << "," << c.Row << ")";
}

inline std::ostream& operator<<(std::ostream& os, const TSPCellRect& s)
{
    return os << "(" << s.FirstCol << "," << s.FirstRow << ")-(" << s.LastCol << "," << s.LastRow << ")";
}

class GridView : public TSPBasePlanner
{
public:
    // Times are counted in days, so half an hour is 1/48: 9:30 is slot 19, or 19/48 of a day. The
    // value must agree with the 48 rows set in the constructor, because slots are used directly as
    // row numbers.
    static constexpr double Slot = 1.0 / 48;

    GridView(TDateTime date, int days) : FDate(date)
    {
        SetGroupBy(grNone);
        SetHeaderLines(1);
        SetAllDayLines(1);
        SetRowCount(48);
        Columns().SetCount(days);
        // Each list counts its slots from midnight of its own day, so slot 0 is row 0 in every
        // column. An entry that began the evening before gets a negative StartSlot in the next
        // day's list.
        for (int d = 0; d < days; ++d) {
            auto list = std::make_unique<TSPDisplayItems>();
            list->SetOrigin(date + d);
            list->SetSlotSize(Slot);
            FColumnLists.push_back(std::move(list));
        }
        // The all-day list starts at the first shown day, and its slots are read as column
        // numbers: a bar on the second and third day runs from slot 1 to slot 2.
        FDayList.SetOrigin(date);
        resize(420, 1000);
    }

    TSPDisplayItems& ColumnList(int col) { return *FColumnLists.at(size_t(col)); }
    TSPDisplayItems& DayList() { return FDayList; }
    int Days() const { return int(FColumnLists.size()); }

    // A point inside a cell; dy moves it from the cell's vertical middle
    // (negative up).
    QPoint CellPoint(int col, int row, int dy = 0) const
    {
        const TSPRect r = Geometry().CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 + dy);
    }
    QPoint CellTop(int col, int row) const
    {
        // One pixel below the top lies within the four pixels that HitTestItemPart treats as the
        // top edge of an entry starting in this row.
        const TSPRect r = Geometry().CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, r.Top + 1);
    }
    QPoint CellBottom(int col, int row) const
    {
        const TSPRect r = Geometry().CellRect(col, row);
        return QPoint((r.Left + r.Right) / 2, r.Bottom - 2);
    }

    void CellToTime(int col, int row, TDateTime& startTime, TDateTime& endTime) const override
    {
        // Both times stay -1 for a cell outside the grid, so callers can tell that there is no
        // time there.
        startTime = -1;
        endTime = -1;
        if (!IsValidCell(col, row))
            return;
        const TDateTime origin = FDate + col;
        if (row == -1) {
            startTime = origin;
            endTime = origin + 1;
        } else {
            // Row 19 gives 9:30 to 10:00. The last row, 47, ends at origin + 1, which is midnight
            // of the next day.
            startTime = origin + row * Slot;
            endTime = startTime + Slot;
        }
    }

    void SourceChanged() override
    {
        TSPBasePlanner::SourceChanged();
        Refill();
    }

    void Refill()
    {
        // All lists are put into update mode and emptied before anything is added, and are
        // released together at the end. Each BeginUpdate needs its EndUpdate below, so an early
        // return between them would leave the lists locked.
        for (auto& list : FColumnLists) {
            list->BeginUpdate();
            list->Clear();
        }
        FDayList.BeginUpdate();
        FDayList.Clear();
        TSPBasePlanner* dragger = DragSourcePlanner();
        // Dragged entries that belong to this source are left out of the normal pass, because the
        // loop after it adds them again at the drop position; without the test they would show
        // twice. When the drag comes from a planner on another source, nothing is left out.
        const bool sameSource = dragger && dragger->Source() == Source();
        if (TSPCustomSource* source = Source()) {
            for (int i = 0; i < source->Count(); ++i) {
                TSPPlanItem* item = source->Items(i);
                if (sameSource && dragger->IsSelected(item))
                    continue;
                add(item, 0);
            }
        }
        if (dragger) {
            // The preview shifts all-day entries by whole days and timed ones by the time delta.
            // Only the display items get the offset; the entries keep their own times.
            for (TSPPlanItem* item : dragger->SelectedItemList())
                add(item, item->AllDay() ? DropDayDelta() : DropTimeDelta());
        }
        for (auto& list : FColumnLists)
            list->EndUpdate();
        FDayList.EndUpdate();
        viewport()->update();
    }

    TSPDisplayItem* FindDisplayItem(const TSPPlanItem* item, int col, int row) const override
    {
        if (col < 0 || col >= int(FColumnLists.size()))
            return nullptr;
        // Every row other than -1 is looked up in the day's list, so the caller needs no exact row
        // to find a timed entry.
        return row == -1 ? FDayList.Find(item) : FColumnLists[size_t(col)]->Find(item);
    }

    void GetDisplayItemRect(const TSPDisplayItem* di, int col, int row, TSPRect& rect, bool& extendsBefore,
                            bool& extendsAfter) const override
    {
        // The base call comes first and its results stand when there is no display item or the
        // column is out of range.
        TSPBasePlanner::GetDisplayItemRect(di, col, row, rect, extendsBefore, extendsAfter);
        if (!di || col < 0 || col >= Columns().Count())
            return;
        if (row == -1) {
            // The bar is clamped to the shown columns, and the flags tell where it was cut. With
            // three columns, slots -1 to 1 give a bar over columns 0 and 1 with extendsBefore set
            // and extendsAfter clear.
            const int first = std::max(0, di->StartSlot);
            const int last = std::min(Columns().Count() - 1, di->EndSlot);
            extendsBefore = di->StartSlot < 0;
            extendsAfter = di->EndSlot >= Columns().Count();
            const int top = AllDayRect().Top + 2 + (TextHeight() + 6) * di->Lane;
            rect = {Columns()[first]->Left() + 2, top, Columns()[last]->Right() - 3, top + TextHeight() + 4};
            return;
        }
        const int rowHeight = GetRowHeights(0);
        const int first = std::max(0, di->StartSlot);
        const int last = std::min(RowCount() - 1, di->EndSlot);
        extendsBefore = di->StartSlot < 0;
        extendsAfter = di->EndSlot > RowCount() - 1;
        const TSPPlannerColumn* column = Columns()[col];
        // Positions are relative to the first visible row. With TopRow 16, slots 18 to 19 begin
        // two row heights below the top of the cells and end one pixel short of four. An entry
        // scrolled off the top gets coordinates above the cells.
        rect = {column->Left(), (first - TopRow()) * rowHeight + CellsRect().Top, column->Right() - 3,
                (last + 1 - TopRow()) * rowHeight + CellsRect().Top - 1};
    }

    TSPPlanItem* ItemAt(int x, int y) const override
    {
        int col = -1;
        // Row starts at -2 because -1 already means the all-day band.
        int row = -2;
        CellAt(x, y, col, row);
        if (col < 0 || col >= Days())
            return nullptr;
        if (row == -1) {
            // Several bars share the band in lanes, so the column and row alone cannot choose one;
            // the point is tested against each bar's rectangle.
            for (int i = 0; i < FDayList.Count(); ++i) {
                TSPRect rect;
                bool before = false;
                bool after = false;
                GetDisplayItemRect(FDayList.Items(i), col, row, rect, before, after);
                if (rect.Contains(x, y))
                    return FDayList.Items(i)->Item;
            }
            return nullptr;
        }
        const TSPDisplayItems& list = *FColumnLists[size_t(col)];
        for (int i = 0; i < list.Count(); ++i) {
            // Timed entries are matched by slot, not by rectangle, so the whole width of the cell
            // counts. Where entries overlap, the first in the list wins.
            if (list.Items(i)->StartSlot <= row && row <= list.Items(i)->EndSlot)
                return list.Items(i)->Item;
        }
        return nullptr;
    }

    int HitTestItemPart(const TSPPlanItem* item, const QPoint& point) const override
    {
        int col = -1;
        int row = -2;
        CellAt(point.x(), point.y(), col, row);
        if (!IsValidCell(col, row))
            return hpNone;
        TSPRect rect;
        bool before = false;
        bool after = false;
        GetItemRect(item, col, row, rect, before, after);
        if (rect.IsEmpty() || !rect.Contains(point.x(), point.y()))
            return hpNone;
        if (row >= 0) {
            // An edge counts only where the entry really starts or ends. Where it continues past
            // the shown rows, the same four pixels belong to the body. All-day bars have no edges
            // here.
            if (point.y() < rect.Top + 4 && !before)
                return hpTopEdge;
            if (point.y() >= rect.Bottom - 4 && !after)
                return hpBottomEdge;
        }
        return hpBody;
    }

    void GetEditRect(const TSPPlanItem* item, int col, int row, TSPRect& rect) const override
    {
        bool before = false;
        bool after = false;
        GetItemRect(item, col, row, rect, before, after);
        rect = rect.Inflated(-2, -2);
    }

    void DrawCells(QPainter& canvas, const TSPRect& rect) override
    {
        TSPBasePlanner::DrawCells(canvas, rect);
        for (int col = 0; col < Days(); ++col) {
            const TSPDisplayItems& list = *FColumnLists[size_t(col)];
            for (int i = 0; i < list.Count(); ++i) {
                TSPRect box;
                bool before = false;
                bool after = false;
                GetDisplayItemRect(list.Items(i), col, 0, box, before, after);
                // A true result means that the entry needs no further painting, so the default
                // look below is skipped. This loop covers timed entries only.
                if (DoDrawItem(list.Items(i)->Item, canvas, box, before, after, IsSelected(list.Items(i)->Item),
                               HotItem() == list.Items(i)->Item, rect))
                    continue;
                GradientFill(canvas, box, list.Items(i)->Item->Color(), clWhite, false);
                DrawKindBar(canvas, TSPRect(box.Left, box.Top, box.Left + 5, box.Bottom), list.Items(i)->Item->Kind());
                DrawGlow(canvas, box);
                DrawShadow(canvas, box);
            }
        }
    }

    // Test access to the print driver's layout routine.
    using TSPBasePlanner::CalcPrintLayout;
    using TSPBasePlanner::AutoScrollStep;

private:
    TDateTime FDate;
    std::vector<std::unique_ptr<TSPDisplayItems>> FColumnLists;
    TSPDisplayItems FDayList;

    void add(TSPPlanItem* item, TDateTime offset)
    {
        if (!IsItemVisible(item))
            return;
        if (item->AllDay()) {
            FDayList.Add(item, offset);
            return;
        }
        // An entry goes into every day that it overlaps. Both comparisons are strict, so 22:00 to
        // 0:00 stays in one column, while 23:00 to 1:00 appears in two.
        for (int d = 0; d < Days(); ++d) {
            const TDateTime origin = FDate + d;
            if (item->EndTime() + offset > origin && item->StartTime() + offset < origin + 1)
                FColumnLists[size_t(d)]->Add(item, offset);
        }
    }
};

const TDateTime GridMonday = qvdt::Encode(2024, 3, 4);

// Monday 4 March 2024 + day at hour:minute.
inline TDateTime at(int day, int hour, int minute = 0)
{
    // For example, at(1, 9, 30) is GridMonday + 1 + 570 / 1440, Tuesday at 9:30.
    return GridMonday + day + (hour * 60 + minute) / 1440.0;
}

inline TSPPlanItem* addEntry(TSPCustomSource& source, TDateTime start, TDateTime end,
                             const QString& subject = QStringLiteral("entry"), bool allDay = false)
{
    return source.AddItem(QStringLiteral("resource1"), subject, start, end, allDay, false, clNone, 2);
}

// A shown three-day view on its own source.
struct ShownView
{
    // The source is declared before the view, so it is destroyed after it and outlives the view's
    // pointer to it.
    TSPCustomSource source;
    GridView view{GridMonday, 3};

    ShownView()
    {
        view.SetSource(&source);
        view.show();
    }
};

// Mouse events with explicit button state (QTest's moves carry none).
inline void sendMouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

inline void pressAt(TSPBasePlanner& view, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The pressed button appears both as the cause of the event and among the buttons held, as Qt
    // reports a real press. A move has no causing button, and a release no longer lists its button
    // as held.
    sendMouse(view.viewport(), QEvent::MouseButtonPress, pos, button, button, modifiers);
}

inline void moveTo(TSPBasePlanner& view, const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton)
{
    sendMouse(view.viewport(), QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

inline void releaseAt(TSPBasePlanner& view, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    sendMouse(view.viewport(), QEvent::MouseButtonRelease, pos, button, Qt::NoButton, modifiers);
}

inline void clickAt(TSPBasePlanner& view, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    pressAt(view, pos, button, modifiers);
    releaseAt(view, pos, button, modifiers);
}
