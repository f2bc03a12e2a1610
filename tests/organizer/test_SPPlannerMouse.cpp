// Selecting, resizing and dragging entries with the mouse, typing a new
// entry and editing in place.
#include "test_SPGridView.h"

#include "qvdialogs.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A point in target given in the coordinates of source's viewport, so a
// move sent to the dragging view lands over the other one.
QPoint over(const TSPBasePlanner& source, const TSPBasePlanner& target, const QPoint& targetPoint)
{
    // The view that was pressed goes on receiving the moves of a drag, so a point over another
    // view has to be expressed in the source's viewport. Going through global coordinates keeps
    // this right wherever the two windows stand.
    return source.viewport()->mapFromGlobal(target.viewport()->mapToGlobal(targetPoint));
}

// Routes the drag to the view the test names.
struct DragTargets
{
    // Not owned. It has to be set before the move that should land on that view, since the locator
    // reads it when it is called and ignores the point passed in.
    TSPBasePlanner* hovered = nullptr;
    DragTargets()
    {
        // The locator keeps a pointer to this object, so the destructor must clear it. The tests
        // declare DragTargets before their views, which makes it outlive them.
        TSPBasePlanner::SetDropTargetLocator([this](const QPoint&) { return hovered; });
    }
    ~DragTargets() { TSPBasePlanner::SetDropTargetLocator(nullptr); }
};

// Aims at the middle of the column and of the band's first text line, where a single all-day entry
// is drawn.
QPoint allDayPoint(const GridView& view, int col)
{
    const TSPPlannerColumn* column = view.Columns()[col];
    return QPoint((column->Left() + column->Right()) / 2, view.AllDayRect().Top + 2 + view.TextHeight() / 2);
}

// Presses on an entry of source and drags it to the cell of target.
void dragEntry(GridView& source, const QPoint& from, GridView& target, const QPoint& to, DragTargets& targets)
{
    // The source is the hovered view while the drag starts, and the target replaces it just before
    // the last move. The first move of one pixel stays below the system's drag distance and the
    // second goes past it, which is what turns the press into a drag. The button is still down on
    // return, so the caller decides between a drop and Esc.
    targets.hovered = &source;
    pressAt(source, from);
    moveTo(source, from + QPoint(0, 1));
    moveTo(source, from + QPoint(0, QApplication::startDragDistance() + 4));
    // A fatal failure leaves this helper but not the calling test, which then runs on and reports
    // its own failures as well.
    ASSERT_TRUE(source.IsDragging());
    targets.hovered = &target;
    moveTo(source, over(source, target, to));
}

} // namespace

TEST(PlannerMouse, ClicksSelectEntriesAndCells)
{
    ShownView v;
    GridView& view = v.view;
    TSPPlanItem* a = addEntry(v.source, at(0, 9), at(0, 10), "a");
    TSPPlanItem* b = addEntry(v.source, at(1, 9), at(1, 10), "b");
    TSPPlanItem* c = addEntry(v.source, at(2, 9), at(2, 10), "c");
    for (TSPPlanItem* item : {a, b, c})
        view.SelectItem(item);

    // Row 18 is 9:00, so this point lies on b, one of the three selected entries. A popup menu
    // opened here can therefore act on the whole selection.
    clickAt(view, view.CellPoint(1, 18), Qt::RightButton);
    EXPECT_EQ(view.SelectedCount(), 3) << "a right-click on a selected entry keeps the selection";
    clickAt(view, view.CellPoint(0, 18));
    EXPECT_EQ(view.SelectedItemList(), QList<TSPPlanItem*>{a});
    clickAt(view, view.CellPoint(2, 18), Qt::RightButton);
    EXPECT_EQ(view.SelectedItemList(), QList<TSPPlanItem*>{c}) << "a right-click elsewhere selects that alone";
    clickAt(view, view.CellPoint(2, 18), Qt::RightButton, Qt::ControlModifier);
    EXPECT_TRUE(view.IsSelected(c)) << "Ctrl+right-click keeps a selected entry";
    clickAt(view, view.CellPoint(2, 18), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(view.IsSelected(c)) << "Ctrl+click toggles";
    clickAt(view, view.CellPoint(0, 18));
    // Row 19 is the second half hour of b. Shift adds the entry to the selection, and the current
    // cell becomes the one clicked, not the row where the entry starts.
    clickAt(view, view.CellPoint(1, 19), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view.SelectedCount(), 2);
    EXPECT_EQ(view.CurrentCell(), (TSPCell{1, 19}));

    clickAt(view, view.CellPoint(0, 25));
    EXPECT_EQ(view.SelectedCount(), 0) << "a click on no entry drops the entries";
    // The plain click before this one left its cell as the anchor, so Shift extends from row 25 to
    // row 27.
    clickAt(view, view.CellPoint(0, 27), Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(view.Selection(), (TSPCellRect{0, 25, 0, 27}));
    pressAt(view, view.CellPoint(1, 2));
    moveTo(view, view.CellPoint(1, 5));
    releaseAt(view, view.CellPoint(1, 5));
    EXPECT_EQ(view.Selection(), (TSPCellRect{1, 2, 1, 5})) << "dragging over cells selects them";
}

TEST(PlannerMouse, ResizingMovesOneEdgeByWholeRows)
{
    ShownView v;
    GridView& view = v.view;
    int saves = 0;
    v.source.OnItemSave = [&](TSPCustomSource*, TSPPlanItem*) { ++saves; };
    TSPPlanItem* entry = addEntry(v.source, at(0, 9), at(0, 10));

    // The bottom of row 19 is 10:00, the end of the entry, so the press takes hold of the end
    // (mode 2). The press alone changes no time; the moves do.
    pressAt(view, view.CellBottom(0, 19));
    EXPECT_EQ(view.ResizeMode(), 2);
    moveTo(view, view.CellPoint(0, 18));
    EXPECT_NEAR(entry->EndTime(), at(0, 9, 30), 1e-9);
    // Row 17 ends at 9:00, which is the start of the entry. The step is refused and the end keeps
    // its last allowed value instead of going back to 10:00.
    moveTo(view, view.CellPoint(0, 17));
    EXPECT_NEAR(entry->EndTime(), at(0, 9, 30), 1e-9) << "that cell's end is not after the start";
    releaseAt(view, view.CellPoint(0, 17));
    // The moves change the entry live but do not save it; the single save comes with the release
    // and clears the modified mark.
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(entry->Modified());

    TSPPlanItem* other = addEntry(v.source, at(1, 9), at(1, 10));
    pressAt(view, view.CellTop(1, 18));
    EXPECT_EQ(view.ResizeMode(), 1);
    // Row 19 moves the start to 9:30. Rows 20 and 26 begin at or after the end, 10:00, so those
    // steps change nothing.
    for (int row : {19, 20, 26}) {
        moveTo(view, view.CellPoint(1, row));
        EXPECT_NEAR(other->StartTime(), at(1, 9, 30), 1e-9) << row;
        EXPECT_NEAR(other->EndTime(), at(1, 10), 1e-9) << "the end stays after the start";
    }
    releaseAt(view, view.CellPoint(1, 26));

    // Esc restores the entry and ends the resize for the rest of the press.
    pressAt(view, view.CellBottom(1, 19));
    moveTo(view, view.CellPoint(1, 23));
    // Row 23 ends at 12:00, so the end has really moved before Esc is pressed; otherwise the check
    // after it would prove nothing.
    EXPECT_NEAR(other->EndTime(), at(1, 12), 1e-9);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_NEAR(other->EndTime(), at(1, 10), 1e-9);
    EXPECT_EQ(view.ResizeMode(), 0);
    // The button still counts as held here. Without a lasting end to the resize this move would
    // stretch the entry again and the release would save it.
    moveTo(view, view.CellPoint(1, 25));
    releaseAt(view, view.CellPoint(1, 25));
    EXPECT_NEAR(other->EndTime(), at(1, 10), 1e-9);
    // One save for each of the two finished resizes, and none for the cancelled one.
    EXPECT_EQ(saves, 2);

    // Another button, or the view going out of sight, ends a resize as Esc
    // does: nothing stays changed without being saved.
    pressAt(view, view.CellBottom(1, 19));
    moveTo(view, view.CellPoint(1, 23));
    EXPECT_NEAR(other->EndTime(), at(1, 12), 1e-9);
    pressAt(view, view.CellPoint(1, 23), Qt::RightButton);
    EXPECT_NEAR(other->EndTime(), at(1, 10), 1e-9) << "the right button";
    EXPECT_EQ(view.ResizeMode(), 0);
    moveTo(view, view.CellPoint(1, 25));
    releaseAt(view, view.CellPoint(1, 25), Qt::RightButton);
    releaseAt(view, view.CellPoint(1, 25));
    EXPECT_NEAR(other->EndTime(), at(1, 10), 1e-9);
    pressAt(view, view.CellBottom(1, 19));
    moveTo(view, view.CellPoint(1, 23));
    // A hidden view may not get the release of the button, so hiding has to end the resize and
    // restore the entry. Showing it again with the button held must not resume it.
    view.hide();
    EXPECT_NEAR(other->EndTime(), at(1, 10), 1e-9) << "hidden";
    EXPECT_EQ(view.ResizeMode(), 0);
    view.show();
    moveTo(view, view.CellPoint(1, 25));
    releaseAt(view, view.CellPoint(1, 25));
    EXPECT_NEAR(other->EndTime(), at(1, 10), 1e-9);
    EXPECT_FALSE(other->Modified());
    EXPECT_EQ(saves, 2);

    // A read-only view only selects.
    view.SetReadOnly(true);
    // The entry now ends at 9:30, so its lower edge is the bottom of row 18. The same press would
    // start a resize if the view were not read-only.
    pressAt(view, view.CellBottom(0, 18));
    moveTo(view, view.CellPoint(0, 22));
    releaseAt(view, view.CellPoint(0, 22));
    EXPECT_NEAR(entry->EndTime(), at(0, 9, 30), 1e-9);
}

TEST(PlannerMouse, ADoubleClickOnAnEdgeOpensTheEntryAndLeavesNoResizeBehind)
{
    ShownView v;
    GridView& view = v.view;
    TSPPlanItem* entry = addEntry(v.source, at(0, 9), at(0, 10));
    // The handler changes the entry as the entry dialog does, without a
    // save of the view's own; the dialog takes the release of the button.
    view.OnDblClick = [&](TSPBasePlanner*) {
        entry->SetStartTime(at(0, 8));
        entry->SetSubject(QStringLiteral("edited"));
    };
    const QPoint edge = view.CellBottom(0, 19);
    clickAt(view, edge);
    // No release follows this event. Had the second press begun a resize, the view would still
    // hold the entry's old times and could write them back over what the handler changed.
    sendMouse(view.viewport(), QEvent::MouseButtonDblClick, edge, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(view.ResizeMode(), 0);

    // Esc, another page of the calendar, the right button and moves of the
    // mouse keep what the dialog changed.
    QTest::keyClick(&view, Qt::Key_Escape);
    // Esc and hiding are the two ways that restore an entry during a resize, so both are tried
    // after the double click. The right-click that follows covers the third.
    view.hide();
    view.show();
    moveTo(view, view.CellPoint(0, 24), Qt::NoButton);
    clickAt(view, view.CellPoint(0, 24), Qt::RightButton);
    EXPECT_NEAR(entry->StartTime(), at(0, 8), 1e-9);
    EXPECT_NEAR(entry->EndTime(), at(0, 10), 1e-9);
    EXPECT_EQ(entry->Subject(), QStringLiteral("edited"));
}

TEST(PlannerMouse, ARightClickOnAnEdgeSelectsTheEntryAndLeavesNoResizeBehind)
{
    ShownView v;
    GridView& view = v.view;
    TSPPlanItem* entry = addEntry(v.source, at(0, 9), at(0, 10));
    TSPPlanItem* other = addEntry(v.source, at(1, 9), at(1, 10));
    // Both entries are selected first, so the right press has a selection to reduce. On the body
    // of a selected entry a right press would keep both, as the first test shows.
    clickAt(view, view.CellPoint(1, 18));
    clickAt(view, view.CellPoint(0, 18), Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(view.SelectedCount(), 2);

    // The popup menu takes the release of the right button; its edit
    // command changes the entry as the entry dialog does.
    pressAt(view, view.CellBottom(0, 19), Qt::RightButton);
    EXPECT_EQ(view.SelectedCount(), 1) << "on an edge the entry alone is selected";
    EXPECT_TRUE(view.IsSelected(entry));
    EXPECT_EQ(view.ResizeMode(), 0);
    // These changes stand in for the edit command of the menu. They are made while the release of
    // the right button is still outstanding, when a leftover resize would do harm.
    entry->SetStartTime(at(0, 8));
    entry->SetSubject(QStringLiteral("edited"));

    QTest::keyClick(&view, Qt::Key_Escape);
    view.hide();
    view.show();
    clickAt(view, view.CellPoint(2, 24), Qt::RightButton);
    EXPECT_NEAR(entry->StartTime(), at(0, 8), 1e-9);
    EXPECT_NEAR(entry->EndTime(), at(0, 10), 1e-9);
    EXPECT_EQ(entry->Subject(), QStringLiteral("edited"));
    EXPECT_NEAR(other->EndTime(), at(1, 10), 1e-9);
}

TEST(PlannerMouse, DraggingMovesBetweenViewsWithALivePreview)
{
    DragTargets targets;
    ShownView a;
    GridView b(GridMonday, 3);
    // Both views show one source, so a drop between them is a move. b is declared after a and so
    // destroyed first, while the source still exists.
    b.SetSource(&a.source);
    b.show();
    int saves = 0;
    a.source.OnItemSave = [&](TSPCustomSource*, TSPPlanItem*) { ++saves; };
    // A marker that is compared but never dereferenced: it tells a handler that was not called
    // from one called with a null target.
    QObject* endTarget = reinterpret_cast<QObject*>(1);
    a.view.OnEndDrag = [&](TSPBasePlanner*, QObject* target, int, int) { endTarget = target; };
    TSPPlanItem* entry = addEntry(a.source, at(0, 9), at(0, 10));

    dragEntry(a.view, a.view.CellPoint(0, 18), b, b.CellPoint(1, 20), targets);
    EXPECT_EQ(b.DragSourcePlanner(), &a.view);
    // From column 0, row 18 to column 1, row 20 is one day and two half hours, or 1 + 1/24 days.
    EXPECT_NEAR(b.DropTimeDelta(), 1 + 1.0 / 24, 1e-9);
    // The preview lives in the column lists of the hovered view alone; the entry in the source
    // keeps its times until the release.
    EXPECT_EQ(b.ColumnList(0).Count(), 0) << "the preview leaves the entry's old place";
    ASSERT_EQ(b.ColumnList(1).Count(), 1);
    EXPECT_EQ(b.ColumnList(1).Items(0)->StartSlot, 20) << "and shows it where it would land";
    EXPECT_NEAR(entry->StartTime(), at(0, 9), 1e-9) << "nothing moves before the drop";

    releaseAt(a.view, over(a.view, b, b.CellPoint(1, 20)));
    EXPECT_FALSE(a.view.IsDragging());
    EXPECT_NEAR(entry->StartTime(), at(1, 10), 1e-9);
    EXPECT_NEAR(entry->EndTime(), at(1, 11), 1e-9);
    EXPECT_EQ(a.source.Count(), 1) << "same source: moved, not copied";
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(endTarget, &b);
    EXPECT_EQ(b.DragSourcePlanner(), nullptr);
    ASSERT_EQ(b.ColumnList(1).Count(), 1);
    // The preview's shift has to be gone once the entry itself has moved, or it would be drawn
    // displaced a second time.
    EXPECT_EQ(b.ColumnList(1).Items(0)->Offset, 0.0);

    // Esc ends a drag without a drop.
    dragEntry(a.view, a.view.CellPoint(1, 20), b, b.CellPoint(2, 30), targets);
    QTest::keyClick(&a.view, Qt::Key_Escape);
    EXPECT_FALSE(a.view.IsDragging());
    // The end-drag handler runs after Esc too, with a null target to say that nothing was dropped.
    EXPECT_EQ(endTarget, nullptr);
    EXPECT_NEAR(entry->StartTime(), at(1, 10), 1e-9);
    EXPECT_EQ(b.ColumnList(2).Count(), 0);
    releaseAt(a.view, a.view.CellPoint(1, 20));

    // Esc while the mouse is still over the entry: moving on with the
    // button held starts no new drag, and letting go drops nothing.
    const int savesBefore = saves;
    int clicks = 0;
    a.view.OnClick = [&](TSPBasePlanner*) { ++clicks; };
    dragEntry(a.view, a.view.CellPoint(1, 20), a.view, a.view.CellPoint(1, 22), targets);
    QTest::keyClick(&a.view, Qt::Key_Escape);
    // The moves begin over the entry and go well past the drag distance, which would start a drag
    // from a fresh press.
    moveTo(a.view, a.view.CellPoint(1, 20));
    moveTo(a.view, a.view.CellPoint(1, 21));
    moveTo(a.view, a.view.CellPoint(2, 30));
    EXPECT_FALSE(a.view.IsDragging()) << "Esc ends the drag for the rest of this press";
    releaseAt(a.view, a.view.CellPoint(2, 30));
    EXPECT_NEAR(entry->StartTime(), at(1, 10), 1e-9);
    EXPECT_EQ(saves, savesBefore);
    EXPECT_EQ(clicks, 0) << "the release after Esc is no click";
    a.view.OnClick = nullptr;

    // A locked entry in the selection keeps the drag from starting.
    entry->SetLocked(true);
    pressAt(a.view, a.view.CellPoint(1, 20));
    moveTo(a.view, a.view.CellPoint(1, 25));
    moveTo(a.view, a.view.CellPoint(1, 30));
    // CanDrag is already false before the drag distance matters, so the two long moves cannot
    // start a drag.
    EXPECT_FALSE(a.view.CanDrag());
    EXPECT_FALSE(a.view.IsDragging());
    releaseAt(a.view, a.view.CellPoint(1, 30));
}

TEST(PlannerMouse, ADragFromAnEntryJustUnselectedMovesNoOtherEntry)
{
    // Ctrl+click takes an entry out of the selection; holding the button
    // and moving on from it must not carry off the entries still selected.
    DragTargets targets;
    ShownView v;
    GridView& view = v.view;
    int saves = 0;
    v.source.OnItemSave = [&](TSPCustomSource*, TSPPlanItem*) { ++saves; };
    TSPPlanItem* a = addEntry(v.source, at(0, 9), at(0, 10), "a");
    TSPPlanItem* b = addEntry(v.source, at(1, 9), at(1, 10), "b");
    clickAt(view, view.CellPoint(0, 18));
    clickAt(view, view.CellPoint(1, 18), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(view.SelectedCount(), 2);

    targets.hovered = &view;
    // Ctrl toggles on the press, not on the release, so the entry under the mouse is already out
    // of the selection when the moves begin. The asserts make sure of this state, since the rest
    // of the test depends on it.
    pressAt(view, view.CellPoint(0, 18), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_FALSE(view.IsSelected(a));
    ASSERT_TRUE(view.IsSelected(b));
    moveTo(view, view.CellPoint(0, 19));
    moveTo(view, view.CellPoint(2, 24));
    EXPECT_FALSE(view.IsDragging());
    releaseAt(view, view.CellPoint(2, 24));
    EXPECT_NEAR(a->StartTime(), at(0, 9), 1e-9);
    EXPECT_NEAR(b->StartTime(), at(1, 9), 1e-9) << "the entry not pressed stays where it was";
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(view.IsSelected(b));

    // Pressed with Ctrl into the selection, the entry drags the others
    // along.
    clickAt(view, view.CellPoint(0, 18));
    // dragEntry cannot be used here: it presses without Ctrl, which would leave b selected alone.
    // The same two moves, one pixel and then past the drag distance, are made by hand.
    pressAt(view, view.CellPoint(1, 18), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(view.SelectedCount(), 2);
    moveTo(view, view.CellPoint(1, 18, 1));
    moveTo(view, view.CellPoint(1, 18, QApplication::startDragDistance() + 4));
    ASSERT_TRUE(view.IsDragging());
    moveTo(view, view.CellPoint(1, 20));
    releaseAt(view, view.CellPoint(1, 20));
    // Both entries move by the two rows between the press at row 18 and the drop at row 20,
    // although only b was under the mouse.
    EXPECT_NEAR(a->StartTime(), at(0, 10), 1e-9);
    EXPECT_NEAR(b->StartTime(), at(1, 10), 1e-9);
}

TEST(PlannerMouse, AClickOnAnEdgeOrADropInPlaceChangesAndSavesNothing)
{
    // A save tells the owner the entry changed, and the calendar then rings
    // its reminders again: an entry only touched is not saved.
    DragTargets targets;
    ShownView v;
    GridView& view = v.view;
    int saves = 0;
    v.source.OnItemSave = [&](TSPCustomSource*, TSPPlanItem*) { ++saves; };
    TSPPlanItem* entry = addEntry(v.source, at(0, 9), at(0, 10));

    // Each press does start a resize, as the nonzero mode shows. The release must then notice that
    // the times are unchanged and skip the save.
    for (const QPoint& edge : {view.CellBottom(0, 19), view.CellTop(0, 18)}) {
        pressAt(view, edge);
        EXPECT_NE(view.ResizeMode(), 0);
        releaseAt(view, edge);
    }
    // The helper really starts a drag and then returns to the first cell, so the drop happens with
    // a time difference of zero.
    dragEntry(view, view.CellPoint(0, 18), view, view.CellPoint(0, 18), targets);
    releaseAt(view, view.CellPoint(0, 18));
    EXPECT_EQ(saves, 0);
    EXPECT_NEAR(entry->StartTime(), at(0, 9), 1e-9);
    EXPECT_NEAR(entry->EndTime(), at(0, 10), 1e-9);

    // Changes are saved as ever.
    dragEntry(view, view.CellPoint(0, 18), view, view.CellPoint(0, 20), targets);
    releaseAt(view, view.CellPoint(0, 20));
    EXPECT_EQ(saves, 1);
    EXPECT_NEAR(entry->StartTime(), at(0, 10), 1e-9);
    // After the drop the entry runs from 10:00 to 11:00, so its lower edge is the bottom of row
    // 21. Row 22 ends at 11:30.
    pressAt(view, view.CellBottom(0, 21));
    moveTo(view, view.CellPoint(0, 22));
    releaseAt(view, view.CellPoint(0, 22));
    EXPECT_EQ(saves, 2);
    EXPECT_NEAR(entry->EndTime(), at(0, 11, 30), 1e-9);
}

TEST(PlannerMouse, DropsCopyAcrossSourcesAndMoveAllDayEntriesByDays)
{
    DragTargets targets;
    ShownView a;
    ShownView other;
    TSPPlanItem* entry = addEntry(a.source, at(0, 9), at(0, 10), "copied");
    // Each ShownView has a source of its own, so this drop crosses sources and copies. Row 30 is
    // 15:00.
    dragEntry(a.view, a.view.CellPoint(0, 18), other.view, other.view.CellPoint(2, 30), targets);
    releaseAt(a.view, over(a.view, other.view, other.view.CellPoint(2, 30)));
    EXPECT_NEAR(entry->StartTime(), at(0, 9), 1e-9) << "the original stays";
    ASSERT_EQ(other.source.Count(), 1);
    EXPECT_EQ(other.source.Items(0)->Subject(), QStringLiteral("copied"));
    EXPECT_NEAR(other.source.Items(0)->StartTime(), at(2, 15), 1e-9);

    // An all-day entry moves by the days between the cells, or by the whole
    // time difference where days are not enforced.
    const TDateTime first = GridMonday + 1.0 / 86400000;
    // The entry runs from one millisecond after midnight to 23:59:59.001 on the same day. The odd
    // milliseconds must survive the move, and the tolerance of 1e-9 days, under a tenth of a
    // millisecond, is fine enough to show it.
    const TDateTime last = GridMonday + (86399.0 + 0.001) / 86400;
    for (const bool byDays : {true, false}) {
        ShownView s;
        GridView target(GridMonday, 3);
        target.SetSource(&s.source);
        target.SetMoveAllDayByDays(byDays);
        target.show();
        TSPPlanItem* trip = addEntry(s.source, first, last, "trip", true);
        dragEntry(s.view, allDayPoint(s.view, 0), target, target.CellPoint(2, 20), targets);
        releaseAt(s.view, over(s.view, target, target.CellPoint(2, 20)));
        // The target cell is two days on, at row 20, which is 10:00. By days, only the 2 counts;
        // otherwise the all-day band counts as midnight and the 10 hours are added too.
        const TDateTime shift = byDays ? 2.0 : 2.0 + 10.0 / 24;
        EXPECT_NEAR(trip->StartTime(), first + shift, 1e-9) << byDays;
        EXPECT_NEAR(trip->EndTime(), last + shift, 1e-9) << byDays;
    }
}

TEST(PlannerMouse, TypingOnSelectedCellsCreatesAnEntryEditedInPlace)
{
    ScriptedDialogProvider dialogs;
    // Declared after the provider it installs, so it is destroyed first and the provider is still
    // there until then.
    ScopedDialogProvider installed(&dialogs);
    ShownView v;
    GridView& view = v.view;
    view.SetAllowInplaceEdit(true);
    int saves = 0;
    int inserts = 0;
    v.source.OnItemSave = [&](TSPCustomSource*, TSPPlanItem*) { ++saves; };
    view.OnInsertItem = [&](TSPBasePlanner*, TSPPlanItem*) { ++inserts; };
    view.OnKeyDown = [](TSPBasePlanner*, QKeyEvent*) {}; // the owner's key handler does not swallow typing

    // The new entry takes its times from the selected cells: row 20 starts at 10:00 and row 21
    // ends at 11:00.
    view.SetSelection({0, 20, 0, 21});
    QTest::keyClick(&view, 'a');
    ASSERT_EQ(v.source.Count(), 1);
    TSPPlanItem* entry = v.source.Items(0);
    EXPECT_NEAR(entry->StartTime(), at(0, 10), 1e-9);
    EXPECT_NEAR(entry->EndTime(), at(0, 11), 1e-9);
    EXPECT_EQ(inserts, 1);
    ASSERT_TRUE(view.IsEditing());
    // The 'a' that created the entry is already in the editor, so the text goes on from it.
    // Shift+Return breaks the line, which is stored as CR LF, and Return alone commits.
    QTest::keyClicks(view.Editor(), "bc");
    QTest::keyClick(view.Editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(view.Editor(), "d");
    QTest::keyClick(view.Editor(), Qt::Key_Return);
    EXPECT_FALSE(view.IsEditing());
    EXPECT_EQ(entry->Subject(), QStringLiteral("abc\r\nd"));
    EXPECT_EQ(saves, 1);

    QTest::keyClick(&view, 'x');
    EXPECT_EQ(v.source.Count(), 1) << "typing while an entry is selected creates nothing";

    // The finished entry is still selected, and typing creates nothing in that state, so it has to
    // be dropped before cells are selected again.
    view.ClearSelection();
    view.SetSelection({1, 20, 1, 20});
    QTest::keyClick(&view, 'x');
    ASSERT_EQ(v.source.Count(), 2);
    // Esc differs for a new entry: it takes away the entry itself, not just the typed text.
    QTest::keyClick(view.Editor(), Qt::Key_Escape);
    EXPECT_EQ(v.source.Count(), 1) << "a cancelled new entry is removed";

    // A failing save frees the new entry, closes the editor and says why.
    v.source.OnItemSave = [](TSPCustomSource*, TSPPlanItem*) { throw std::runtime_error("disk full"); };
    view.ClearSelection();
    view.SetSelection({2, 20, 2, 20});
    QTest::keyClick(&view, 'y');
    // The exception must not travel out through Qt's event handling, so it has to end inside the
    // view. Its text reaches the user through the dialog provider, and the entry that could not be
    // saved is taken out of the source.
    QTest::keyClick(view.Editor(), Qt::Key_Return);
    EXPECT_EQ(v.source.Count(), 1);
    EXPECT_FALSE(view.IsEditing());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("disk full"));
    v.source.OnItemSave = nullptr;

    // A new entry that the filter would hide is dropped at once.
    view.ClearSelection();
    // Typing makes a timed entry, which needs flNormal. With flAllDay alone it would be edited
    // without being visible.
    view.SetFilter(TSPFilter(flAllDay));
    QTest::keyClick(&view, 'z');
    EXPECT_EQ(v.source.Count(), 1);
    EXPECT_FALSE(view.IsEditing());
    view.SetFilter(TSPFilter(flNormal) | flAllDay | flPrivate);

    view.SetAllowInplaceEdit(false);
    QTest::keyClick(&view, 'q');
    EXPECT_EQ(v.source.Count(), 1);
}

TEST(PlannerMouse, AClickOpensTheEditorAfterTheDoubleClickTime)
{
    ShownView v;
    GridView& view = v.view;
    view.SetAllowInplaceEdit(true);
    TSPPlanItem* entry = addEntry(v.source, at(0, 9), at(0, 10), "talk");
    int doubleClicks = 0;
    view.OnDblClick = [&](TSPBasePlanner*) { ++doubleClicks; };

    clickAt(view, view.CellPoint(0, 18));
    // The click merely marks the entry for editing, because a second click may still turn it into
    // a double click.
    EXPECT_EQ(view.PendingEditItem(), entry);
    EXPECT_FALSE(view.IsEditing());
    // The 30 seconds are an upper limit for slow machines; the wait ends as soon as the editor
    // opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.IsEditing(); }, 30000));
    EXPECT_EQ(view.Editor()->toPlainText(), QStringLiteral("talk"));
    clickAt(view, view.CellPoint(1, 30)); // a click elsewhere commits
    EXPECT_FALSE(view.IsEditing());

    clickAt(view, view.CellPoint(0, 18));
    // The click before this has set a pending edit again, so the double click has something to
    // cancel.
    sendMouse(view.viewport(), QEvent::MouseButtonDblClick, view.CellPoint(0, 18), Qt::LeftButton, Qt::LeftButton);
    releaseAt(view, view.CellPoint(0, 18));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(view.PendingEditItem(), nullptr) << "a double click never starts an edit";
    // Waits beyond the moment at which the pending edit would have opened; checking at once would
    // miss a timer still running.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_FALSE(view.IsEditing());
}
