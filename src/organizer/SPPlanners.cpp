// TSPBasePlanner: properties, layout, rows and scrolling, the cell
// selection and its keys, selected entries, hints and the entry filter.
// Mouse, editing and dragging are in SPPlannerMouse.cpp, painting and
// printing in SPPlannerPaint.cpp.
#include "SPPlanners.h"

#include "mytool.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// ---- Columns ----------------------------------------------------------------

void TSPPlannerColumn::SetHeader(const QString& value)
{
    if (value == FHeader)
        return;
    FHeader = value;
    // The owning collection decides when listeners hear of this: inside BeginUpdate and EndUpdate
    // the notice is only noted down and sent once at the end.
    FOwner->Changed();
}

void TSPPlannerColumn::SetBackColor(TColor value)
{
    if (value == FBackColor)
        return;
    FBackColor = value;
    FOwner->Changed();
}

void TSPPlannerColumn::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    FOwner->Changed();
}

// The collection owns the new column. Each one sits in its own unique_ptr, so the returned pointer
// survives later additions but dies when the column is deleted or SetCount shrinks the list.
TSPPlannerColumn* TSPPlannerColumns::Add()
{
    FItems.push_back(std::unique_ptr<TSPPlannerColumn>(new TSPPlannerColumn(this)));
    Changed();
    return FItems.back().get();
}

void TSPPlannerColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    FItems.erase(FItems.begin() + index);
    Changed();
}

// Adds or removes columns at the end, so the remaining ones keep their settings. Going from 3 to 5
// columns calls Add twice, yet the listener gets one notice, from EndUpdate. A negative count is
// taken as 0.
void TSPPlannerColumns::SetCount(int count)
{
    count = std::max(0, count);
    if (count == Count())
        return;
    BeginUpdate();
    while (Count() < count)
        Add();
    while (Count() > count)
        Delete(Count() - 1);
    EndUpdate();
}

// Updates can nest: only the call that brings the counter back to 0 sends the notice, and only
// when something changed in between. A call without a matching BeginUpdate is ignored, which keeps
// the counter from going negative.
void TSPPlannerColumns::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (--FUpdateCount == 0 && FPending)
        Changed();
}

void TSPPlannerColumns::Changed()
{
    if (FUpdateCount > 0) {
        FPending = true;
        return;
    }
    // Cleared before the callback runs, so a change made by the listener within an update of its
    // own is noted afresh instead of being wiped out afterwards.
    FPending = false;
    if (FOnChange)
        FOnChange();
}

// ---- Resources --------------------------------------------------------------

void TSPPlannerResource::SetName(const QString& value)
{
    if (value == FName)
        return;
    FName = value;
    FOwner->Changed();
}

void TSPPlannerResource::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    FOwner->Changed();
}

void TSPPlannerResource::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    FOwner->Changed();
}

// Writes the fields directly instead of through the setters, so listeners get one notice with all
// three values in place rather than up to three with a half-copied resource.
void TSPPlannerResource::Assign(const TSPPlannerResource& other)
{
    FName = other.FName;
    FImageIndex = other.FImageIndex;
    FColor = other.FColor;
    FOwner->Changed();
}

TSPPlannerResource* TSPPlannerResources::Add(const QString& name)
{
    auto resource = std::unique_ptr<TSPPlannerResource>(new TSPPlannerResource(this));
    // Set on the field before the resource joins the list, so the single notice from Changed
    // already finds it under its name.
    resource->FName = name;
    FItems.push_back(std::move(resource));
    Changed();
    return FItems.back().get();
}

void TSPPlannerResources::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    FItems.erase(FItems.begin() + index);
    Changed();
}

void TSPPlannerResources::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

// Replaces all resources with fresh copies owned by this collection. Pointers to the earlier
// resources are invalid afterwards, even where a name stays the same.
void TSPPlannerResources::Assign(const TSPPlannerResources& other)
{
    // Clearing the list below would otherwise empty the very list that is to be copied.
    if (&other == this)
        return;
    FAssigning = true;
    FItems.clear();
    for (const auto& resource : other.FItems) {
        auto copy = std::unique_ptr<TSPPlannerResource>(new TSPPlannerResource(this));
        copy->FName = resource->FName;
        copy->FImageIndex = resource->FImageIndex;
        copy->FColor = resource->FColor;
        FItems.push_back(std::move(copy));
    }
    // Has to be reset before Changed, which stays silent as long as the flag is set.
    FAssigning = false;
    Changed();
}

// Exact, case-sensitive comparison. With duplicate names the first one wins; -1 means the name is
// not there.
int TSPPlannerResources::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FItems[static_cast<size_t>(i)]->FName == name)
            return i;
    }
    return -1;
}

QStringList TSPPlannerResources::Names() const
{
    QStringList names;
    names.reserve(Count());
    for (const auto& resource : FItems)
        names.append(resource->FName);
    return names;
}

void TSPPlannerResources::Changed()
{
    if (!FAssigning && FOnChange)
        FOnChange();
}

// ---- Construction -----------------------------------------------------------

namespace {

// A font whose size is in points (printing scales it to the printer).
QFont withPointSize(QFont font)
{
    // A font set in pixels reports a point size of -1. The conversion takes 96 pixels and 72
    // points to the inch, so 16 pixels become 12 points.
    if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    return font;
}

} // namespace

// The two collections get callbacks into this control, which is how a change to a single column or
// resource ends up in a new layout or a refreshed view.
TSPBasePlanner::TSPBasePlanner(QWidget* parent)
    : QAbstractScrollArea(parent),
      FResources([this] { ResourcesChanged(); }),
      FColumns([this] { ColumnsChanged(); })
{
    FLink.OnChange = [this](TSPCustomSource*) {
        // A hidden view that refills only when shown just remembers that it is out of date;
        // showEvent then catches up with a single SourceChanged, however many changes came in
        // meanwhile.
        if (FRefillOnlyWhenShown && !isVisible()) {
            FSourceStale = true;
            return;
        }
        SourceChanged();
    };
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a paint event, so the painting code has to cover
    // every pixel of the area it is asked to repaint.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // The scroll bar counts in rows, not pixels: its value is the top row, so one step moves by
    // one row.
    verticalScrollBar()->setSingleStep(1);

    FPrintFont = withPointSize(font());
    FEffectiveClockFormat = SPEffectiveClockFormat(FClockFormat, SPLocaleUses24Hours());

    FEditTimer.setSingleShot(true);
    connect(&FEditTimer, &QTimer::timeout, this, [this] { EditTimerFired(); });
    FScrollTimer.setInterval(200);
    connect(&FScrollTimer, &QTimer::timeout, this, [this] { ScrollTimerFired(); });

    // During construction a virtual call runs this class's version, not that of a derived view, so
    // these two calls set up the base geometry only.
    UpdateView();
    UpdateLayout();
}

TSPBasePlanner::~TSPBasePlanner()
{
    // Nothing of this control runs from here on: no edit commits from the
    // editor's focus loss, no end-of-drag event.
    FEndingEdit = true;
    OnEndDrag = nullptr;
    if (FDragActive)
        CancelDragging();
    FEditTimer.stop();
    FScrollTimer.stop();
    // The link is a member and outlives this body for a moment. Without the handler, a change sent
    // by the source meanwhile cannot call into a control that is being taken apart.
    FLink.OnChange = nullptr;
}

// ---- Properties -------------------------------------------------------------

void TSPBasePlanner::SetSource(TSPCustomSource* value)
{
    if (value == FLink.Source())
        return;
    if (TSPCustomSource* old = FLink.Source())
        old->RemoveLink(&FLink);
    if (value)
        value->AddLink(&FLink);
    // Kept beside the link so that CheckSourceAlive can tell a source that went away from one that
    // was never set. It serves only as a marker and is not dereferenced there, since the object
    // may be gone.
    FKnownSource = value;
    SourceChanged();
}

void TSPBasePlanner::CheckSourceAlive()
{
    // The source clears the link when it is destroyed; the views then
    // drop what they showed of it.
    if (FKnownSource && !FLink.Source()) {
        // Reset before SourceChanged, so that events arriving during the refresh do not start it a
        // second time.
        FKnownSource = nullptr;
        SourceChanged();
    }
}

void TSPBasePlanner::SetBorderStyle(TSPBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    setFrameStyle(value == bsSingle ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    update();
}

void TSPBasePlanner::SetBackgroundColor(TColor value)
{
    if (value == FBackgroundColor)
        return;
    FBackgroundColor = value;
    viewport()->update();
}

void TSPBasePlanner::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    viewport()->update();
}

void TSPBasePlanner::SetWeekStart(TSPWeekStart value)
{
    if (value == FWeekStart)
        return;
    FWeekStart = value;
    WeekStartChanged();
}

void TSPBasePlanner::SetGroupBy(TSPGroupBy value)
{
    if (value == FGroupBy)
        return;
    FGroupBy = value;
    UpdateView();
}

void TSPBasePlanner::SetFilter(TSPFilter value)
{
    if (value == FFilter)
        return;
    FFilter = value;
    FilterChanged();
}

void TSPBasePlanner::SetThemeStyle(TSPThemeStyle value)
{
    if (value == FThemeStyle)
        return;
    FThemeStyle = value;
    update();
    viewport()->update();
}

void TSPBasePlanner::SetClockFormat(TSPClockFormat value)
{
    if (value == FClockFormat)
        return;
    FClockFormat = value;
    FEffectiveClockFormat = SPEffectiveClockFormat(FClockFormat, SPLocaleUses24Hours());
    ClockFormatChanged();
}

// Converts a pixel-sized font to points, because LowerPrintFontSize works in whole points.
void TSPBasePlanner::SetPrintFont(const QFont& value)
{
    FPrintFont = withPointSize(value);
}

// Makes the print font one point smaller and tells whether that was possible, so a caller can
// repeat it until the page fits. From 2 points it goes to 1 and returns true; the next call
// returns false and changes nothing.
bool TSPBasePlanner::LowerPrintFontSize()
{
    const int size = FPrintFont.pointSize();
    if (size <= 1)
        return false;
    FPrintFont.setPointSize(size - 1);
    return true;
}

void TSPBasePlanner::SetTabStop(bool value)
{
    // Without the tab stop the control still takes the focus by a mouse click; only the Tab key
    // passes it by.
    setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
}

// Shared by the four band setters, each of which passes its own field by reference. The range
// check comes before the assignment, so a rejected value leaves the field and the layout as they
// were.
void TSPBasePlanner::SetBandLines(int& field, int value)
{
    if (value < 0)
        throw ESPPlannerError("Value must be 0 or larger");
    if (value == field)
        return;
    field = value;
    UpdateLayout();
}

void TSPBasePlanner::SetHeaderLines(int value)
{
    SetBandLines(FHeaderLines, value);
}

void TSPBasePlanner::SetAllDayLines(int value)
{
    SetBandLines(FAllDayLines, value);
}

void TSPBasePlanner::SetFooterLines(int value)
{
    SetBandLines(FFooterLines, value);
}

void TSPBasePlanner::SetRulerChars(int value)
{
    SetBandLines(FRulerChars, value);
}

void TSPBasePlanner::ColumnsChanged()
{
    UpdateLayout();
}

void TSPBasePlanner::ResourcesChanged()
{
    // IsItemVisible filters by this cached list of names, so it has to be renewed before the view
    // is rebuilt.
    FResourceNames = FResources.Names();
    UpdateView();
}

// ---- Layout and rows --------------------------------------------------------

TSPRect TSPBasePlanner::ClientRect() const
{
    return TSPRect::FromQRect(viewport()->rect());
}

void TSPBasePlanner::MeasureFont()
{
    const QFontMetrics metrics(font());
    FTextHeight = metrics.height();
    FAverageCharWidth = metrics.averageCharWidth();
}

// Works out the whole geometry in order of dependence: the font gives the text sizes, these give
// the bands, the cells band gives the columns and then the row heights. Only after that is
// LayoutChanged told, so it can rely on finished values. Needed after a change of size, font,
// reading direction, band lines or columns.
void TSPBasePlanner::UpdateLayout()
{
    MeasureFont();
    TSPBandMetrics metrics;
    metrics.TextHeight = FTextHeight;
    metrics.AverageCharWidth = FAverageCharWidth;
    metrics.HeaderLines = FHeaderLines;
    metrics.AllDayLines = FAllDayLines;
    metrics.FooterLines = FFooterLines;
    metrics.RulerChars = FRulerChars;
    const bool mirrored = IsRightToLeft();
    FGeometry.Bands = SPLayoutBands(ClientRect(), metrics, mirrored);
    FGeometry.AllDayLines = FAllDayLines;
    FGeometry.Columns = SPLayoutColumns(FGeometry.Bands.Cells, FColumns.Count(), mirrored);
    // Each column carries a copy of its own edges, which is valid only until the next layout.
    for (int i = 0; i < FColumns.Count(); ++i) {
        FColumns[i]->FLeft = FGeometry.Columns[i].Left;
        FColumns[i]->FRight = FGeometry.Columns[i].Right;
    }
    UpdateRows();
    LayoutChanged();
    viewport()->update();
}

void TSPBasePlanner::UpdateRows()
{
    FGeometry.FitRows = FFitRows;
    FGeometry.SetRows(
        SPRowHeights(FRowCount, FFitRows, FGeometry.Bands.Cells.Height(), FDefaultRowHeight, FTextHeight));
    // Sends the current top row through the setter again, since fewer rows or a taller cells band
    // can put it out of range. This also brings the scroll bar up to date and repaints the cells.
    SetTopRow(FGeometry.TopRow);
}

void TSPBasePlanner::SetRowCount(int value)
{
    value = std::max(0, value);
    if (value == FRowCount)
        return;
    FRowCount = value;
    UpdateRows();
}

void TSPBasePlanner::SetFitRows(bool value)
{
    if (value == FFitRows)
        return;
    FFitRows = value;
    UpdateRows();
}

void TSPBasePlanner::SetDefaultRowHeight(int value)
{
    if (value == FDefaultRowHeight)
        return;
    FDefaultRowHeight = value;
    UpdateRows();
}

// The one place where the top row changes while scrolling. Callers may pass a row out of range, as
// it is clamped before it is stored. Only the cells and the ruler are repainted, because the other
// bands do not move with the rows.
void TSPBasePlanner::SetTopRow(int row)
{
    FGeometry.TopRow = FGeometry.ClampTopRow(row);
    UpdateScrollBar();
    viewport()->update(FGeometry.Bands.Cells.ToQRect());
    viewport()->update(FGeometry.Bands.Ruler.ToQRect());
}

void TSPBasePlanner::UpdateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    // Setting the range or value makes Qt call scrollContentsBy. The flag tells it that the change
    // came from here; otherwise it would end an open edit and call SetTopRow again.
    FSettingScrollBar = true;
    const int visible = FGeometry.VisibleRows();
    if (FFitRows) {
        bar->setRange(0, 0);
        bar->setPageStep(0);
        bar->setValue(0);
        bar->setEnabled(false);
    } else {
        // The last useful top row is the one that puts the final row at the bottom: 48 rows with
        // 20 visible give 28. When everything fits, the result is 0 and the bar is disabled.
        const int last = std::max(0, FRowCount - visible);
        bar->setRange(0, last);
        bar->setPageStep(std::max(1, visible));
        bar->setValue(FGeometry.TopRow);
        bar->setEnabled(last > 0);
    }
    FSettingScrollBar = false;
}

void TSPBasePlanner::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    if (FSettingScrollBar)
        return;
    // An open editor is closed before the rows move under it. An error raised by that is shown as
    // a message, and the scrolling still goes ahead.
    Guarded([this] { EndEdit(true); });
    SetTopRow(verticalScrollBar()->value());
}

void TSPBasePlanner::wheelEvent(QWheelEvent* event)
{
    // Accepted even when nothing scrolls, so that the wheel does not move a surrounding scroll
    // area while an entry is being edited.
    event->accept();
    if (IsEditing())
        return;
    const int oldTopRow = TopRow();
    // One wheel notch is 120 units, but touchpads and fine wheels send smaller steps, so the rest
    // is carried over. Three steps of 50 add up to 150: one row up, with 30 left for the next
    // event.
    FWheelRemainder += event->angleDelta().y();
    while (FWheelRemainder >= 120) {
        FWheelRemainder -= 120;
        if (TopRow() >= 1)
            SetTopRow(TopRow() - 1);
    }
    while (FWheelRemainder <= -120) {
        FWheelRemainder += 120;
        SetTopRow(TopRow() + 1);
    }
    // The pointer may now be over another row although the mouse did not move, so a drag in
    // progress is told of the new position.
    if (TopRow() != oldTopRow)
        FollowDragAfterScroll(event->globalPosition().toPoint());
}

// Gathers the requests made until the event loop runs again and grows the control once by the
// largest of them: requests for 30 and 50 pixels give 50, not 80. The timer is bound to this
// control, so nothing happens if it is destroyed first.
void TSPBasePlanner::RequestGrow(int extraHeight)
{
    if (extraHeight <= 0)
        return;
    FGrowBy = std::max(FGrowBy, extraHeight);
    if (FGrowPending)
        return;
    FGrowPending = true;
    QTimer::singleShot(0, this, [this] {
        // Both fields are reset before the resize, because the resize causes a new layout that may
        // ask for more height; that request must count as a new one.
        FGrowPending = false;
        const int extra = FGrowBy;
        FGrowBy = 0;
        const int height = this->height() + extra;
        setMinimumHeight(height);
        resize(width(), height);
    });
}

void TSPBasePlanner::ResetGrow(int height)
{
    // The minimum set by RequestGrow has to go first, or the resize below could not make the
    // control any smaller.
    setMinimumHeight(0);
    if (height > 0)
        resize(width(), height);
}

// ---- Cells and the cell selection -------------------------------------------

void TSPBasePlanner::CellAt(int x, int y, int& col, int& row, TSPRect& rect) const
{
    FGeometry.CellAt(x, y, col, row, rect);
}

void TSPBasePlanner::CellAt(int x, int y, int& col, int& row) const
{
    TSPRect rect;
    FGeometry.CellAt(x, y, col, row, rect);
}

// Row -1 stands for the all-day band, which counts as a cell only when the band has lines.
// Ordinary rows start at 0.
bool TSPBasePlanner::IsValidCell(int col, int row) const
{
    if (col < 0 || col >= FColumns.Count())
        return false;
    if (row < -1 || row >= FRowCount)
        return false;
    return row >= 0 || FAllDayLines > 0;
}

bool TSPBasePlanner::IsCellSelected(int col, int row) const
{
    return SPIsCellInSelection(FSelection, col, row, FSelectByColumns, FRowCount, FColumns.Count());
}

void TSPBasePlanner::SetSelection(const TSPCellRect& cells)
{
    // Compared in normalized form, so the same cells given from the opposite corner cause no
    // repaint.
    const TSPCellRect normalized = SPNormalizeSelection(cells, FSelectByColumns);
    if (normalized == FSelection)
        return;
    FSelection = normalized;
    InvalidateSelection();
}

// Anchor and cursor both move here, so a later extension with Shift starts from this cell.
void TSPBasePlanner::SelectCell(const TSPCell& cell)
{
    FCurrentCell = cell;
    FAnchorCell = cell;
    SetSelection(TSPCellRect::FromCells(cell, cell));
}

// Keeps anchor and cursor within a grid that has become smaller. The selection itself is left
// alone, so the caller has to set it anew.
void TSPBasePlanner::ClampCursorCells(int lastCol, int lastRow)
{
    for (TSPCell* cell : {&FAnchorCell, &FCurrentCell}) {
        cell->Col = std::min(cell->Col, lastCol);
        cell->Row = std::min(cell->Row, lastRow);
    }
}

void TSPBasePlanner::InvalidateSelection()
{
    viewport()->update(FGeometry.Bands.Cells.ToQRect());
    viewport()->update(FGeometry.Bands.AllDay.ToQRect());
}

// Looks first for a cell that starts exactly at the given time, then for the first cell on the
// same day. For 45000.375, nine o'clock on day 45000, a grid of whole days finds nothing in the
// first pass and the cell starting at 45000 in the second. Cells without a time start at -1 and
// are passed over in the second pass. Without a match the selection stays.
void TSPBasePlanner::SelectDate(TDateTime dateTime)
{
    const int columns = FColumns.Count();
    for (int pass = 0; pass < 2; ++pass) {
        for (int col = 0; col < columns; ++col) {
            for (int row = 0; row < FRowCount; ++row) {
                TDateTime start = -1;
                TDateTime end = -1;
                CellToTime(col, row, start, end);
                const bool match = pass == 0 ? start == dateTime
                                             : start >= 0 && std::trunc(start) == std::trunc(dateTime);
                if (match) {
                    SelectCell({col, row});
                    return;
                }
            }
        }
    }
}

TDateTime TSPBasePlanner::SelectionStart() const
{
    TDateTime start = -1;
    TDateTime end = -1;
    CellToTime(FSelection.FirstCol, FSelection.FirstRow, start, end);
    return start;
}

// Gives the time span and resource for a new entry on the selected cells. Cells from 9:00-9:30 to
// 10:00-10:30 give 9:00 to 10:30. The outputs count only when the result is true; after false they
// may hold -1 from a cell without a time.
bool TSPBasePlanner::GetSelectionTimes(QString& resource, TDateTime& startTime, TDateTime& endTime) const
{
    resource.clear();
    startTime = 0;
    endTime = 0;
    if (!CanModify())
        return false;
    TDateTime firstStart = -1;
    TDateTime firstEnd = -1;
    TDateTime lastStart = -1;
    TDateTime lastEnd = -1;
    CellToTime(FSelection.FirstCol, FSelection.FirstRow, firstStart, firstEnd);
    CellToTime(FSelection.LastCol, FSelection.LastRow, lastStart, lastEnd);
    startTime = firstStart;
    endTime = lastEnd;
    const TSPPlannerResource* first = ResourceAtCell(FSelection.FirstCol, FSelection.FirstRow);
    const TSPPlannerResource* last = ResourceAtCell(FSelection.LastCol, FSelection.LastRow);
    // An entry cannot span two resources here, so such a selection shrinks to its first cell: 9:00
    // to 9:30 in the example above, under the first cell's resource.
    if (first != last)
        endTime = firstEnd;
    if (first)
        resource = first->Name();
    return startTime >= 0 && endTime >= 0 && startTime < endTime;
}

// ---- Keyboard ---------------------------------------------------------------

void TSPBasePlanner::keyPressEvent(QKeyEvent* event)
{
    // While an entry is dragged, Escape is the only key that does anything; the others are
    // swallowed so that they cannot move the cursor or start an entry.
    if (FDragActive) {
        if (event->key() == Qt::Key_Escape)
            CancelDragging();
        event->accept();
        return;
    }
    bool handled = false;
    Guarded([&] { handled = KeyDown(event); });
    if (OnKeyDown)
        OnKeyDown(this, event);
    // A character typed on the selected cells starts a new entry.
    if (!handled && !event->text().isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        Guarded([&] { handled = KeyPress(event->text()); });
    // With an OnKeyDown handler set, the event counts as used even if nothing here handled it, and
    // is not passed on to the parent.
    if (handled || OnKeyDown)
        event->accept();
    else
        event->ignore();
}

bool TSPBasePlanner::KeyDown(QKeyEvent* event)
{
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    TSPCursorKey cursorKey;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (IsEditing())
            EndEdit(false);
        if (FResizeMode != 0)
            EndResize(true);
        // Reported as handled even when there was nothing to cancel; otherwise the control
        // character that Escape carries as its text would go on to KeyPress.
        return true;
    case Qt::Key_Left:
        cursorKey = ckLeft;
        break;
    case Qt::Key_Right:
        cursorKey = ckRight;
        break;
    case Qt::Key_Up:
        cursorKey = ckUp;
        break;
    case Qt::Key_Down:
        cursorKey = ckDown;
        break;
    case Qt::Key_PageUp:
        cursorKey = ckPageUp;
        break;
    case Qt::Key_PageDown:
        cursorKey = ckPageDown;
        break;
    case Qt::Key_Home:
        cursorKey = ckHome;
        break;
    case Qt::Key_End:
        cursorKey = ckEnd;
        break;
    default:
        return false;
    }
    // Moving the cell cursor gives up the selected entries; the cell selection is a separate thing
    // and is set by MoveCursor.
    ClearSelection();
    MoveCursor(cursorKey, shift);
    return true;
}

void TSPBasePlanner::MoveCursor(TSPCursorKey key, bool extend)
{
    TSPCursorGrid grid;
    grid.ColCount = FColumns.Count();
    grid.RowCount = FRowCount;
    grid.AllDayLines = FAllDayLines;
    grid.SelectByColumns = FSelectByColumns;
    grid.Mirrored = IsRightToLeft();
    // When all rows are fitted into the band a page is the whole grid. At least 1, so that the
    // page keys still move in a very low window.
    grid.PageRows = std::max(1, FFitRows ? FRowCount : FGeometry.VisibleRows());
    grid.IsValidCell = [this](int col, int row) { return IsValidCell(col, row); };
    const TSPCell cell = SPMoveCursor(key, FCurrentCell, grid);
    if (!IsValidCell(cell.Col, cell.Row) || cell == FCurrentCell)
        return;
    FCurrentCell = cell;
    // Without Shift the anchor follows the cursor and the selection is a single cell; with Shift
    // it stays and the selection reaches from it to the cursor.
    if (!extend)
        FAnchorCell = cell;
    SetSelection(TSPCellRect::FromCells(FAnchorCell, FCurrentCell));
    if (cell.Row < TopRow())
        SetTopRow(cell.Row);
    else if (!FFitRows && cell.Row - TopRow() >= FGeometry.VisibleRows())
        SetTopRow(cell.Row - FGeometry.VisibleRows() + 1);
}

// ---- Selected entries -------------------------------------------------------

TSPPlanItem* TSPBasePlanner::ItemById(TItemId id) const
{
    if (id == 0)
        return nullptr;
    TSPCustomSource* source = FLink.Source();
    return source ? source->FindById(id) : nullptr;
}

int TSPBasePlanner::SelectedCount() const
{
    int count = 0;
    for (const TItemId id : FSelectedItems) {
        if (ItemById(id))
            ++count;
    }
    return count;
}

// The index counts only entries that still exist, in step with SelectedCount, so ids of deleted
// entries leave no gaps. Returns nullptr when the index is out of range.
TSPPlanItem* TSPBasePlanner::SelectedItems(int index) const
{
    if (index < 0)
        return nullptr;
    for (const TItemId id : FSelectedItems) {
        if (TSPPlanItem* item = ItemById(id)) {
            if (index-- == 0)
                return item;
        }
    }
    return nullptr;
}

QList<TSPPlanItem*> TSPBasePlanner::SelectedItemList() const
{
    QList<TSPPlanItem*> items;
    for (const TItemId id : FSelectedItems) {
        if (TSPPlanItem* item = ItemById(id))
            items.append(item);
    }
    return items;
}

bool TSPBasePlanner::IsSelected(const TSPPlanItem* item) const
{
    // The source is compared as well, because an entry of another source could carry the same id.
    return item && item->Source() == FLink.Source() && FSelectedItems.contains(item->Id());
}

void TSPBasePlanner::SelectItem(TSPPlanItem* item)
{
    if (!item || item->Source() != FLink.Source() || FSelectedItems.contains(item->Id()))
        return;
    FSelectedItems.append(item->Id());
    InvalidateSelection();
}

void TSPBasePlanner::UnselectItem(TSPPlanItem* item)
{
    if (item && FSelectedItems.removeOne(item->Id()))
        InvalidateSelection();
}

void TSPBasePlanner::ClearSelection()
{
    if (FSelectedItems.isEmpty())
        return;
    FSelectedItems.clear();
    InvalidateSelection();
}

void TSPBasePlanner::PruneSelection()
{
    FSelectedItems.removeIf([this](TItemId id) { return !ItemById(id); });
}

TSPPlanItem* TSPBasePlanner::HotItem() const
{
    return ItemById(FHotItem);
}

void TSPBasePlanner::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (FSourceStale) {
        FSourceStale = false;
        SourceChanged();
    }
}

void TSPBasePlanner::SourceChanged()
{
    FSourceStale = false;
    // Drops the ids that the current source no longer knows, such as those of deleted entries or
    // of a source that has been replaced.
    PruneSelection();
    viewport()->update();
}

void TSPBasePlanner::RequestItems(TDateTime startTime, TDateTime endTime)
{
    TSPCustomSource* source = FLink.Source();
    if (!source)
        return;
    // The update bracket has to be closed on the error path too, or the source would stay in its
    // update state. The exception itself goes on to the caller.
    source->BeginUpdate();
    try {
        source->RequestItems(startTime, endTime);
    } catch (...) {
        source->EndUpdate();
        throw;
    }
    source->EndUpdate();
}

// ---- Virtual operations: the base behaviour ---------------------------------

bool TSPBasePlanner::CanModify() const
{
    const TSPCustomSource* source = FLink.Source();
    return source && source->CanModify() && !FReadOnly;
}

void TSPBasePlanner::CellToTime(int /*col*/, int /*row*/, TDateTime& startTime, TDateTime& endTime) const
{
    // A time of -1 means that the cell has none; SelectDate and GetSelectionTimes test for it.
    startTime = -1;
    endTime = -1;
}

TSPPlannerResource* TSPBasePlanner::ResourceAtCell(int /*col*/, int /*row*/) const
{
    return nullptr;
}

TSPPlanItem* TSPBasePlanner::ItemAt(int /*x*/, int /*y*/) const
{
    return nullptr;
}

bool TSPBasePlanner::IsItemVisible(const TSPPlanItem* item) const
{
    return SPItemPassesFilter(item, FFilter, FResourceNames);
}

TSPDisplayItem* TSPBasePlanner::FindDisplayItem(const TSPPlanItem* /*item*/, int /*col*/, int /*row*/) const
{
    return nullptr;
}

void TSPBasePlanner::GetDisplayItemRect(const TSPDisplayItem* /*displayItem*/, int /*col*/, int /*row*/,
                                        TSPRect& rect, bool& extendsBefore, bool& extendsAfter) const
{
    rect = {-1, -1, -1, -1};
    extendsBefore = false;
    extendsAfter = false;
}

void TSPBasePlanner::GetItemRect(const TSPPlanItem* item, int col, int row, TSPRect& rect, bool& extendsBefore,
                                 bool& extendsAfter) const
{
    // FindDisplayItem may return nullptr, as the base version does, and the result is passed on
    // unchecked, so an override of GetDisplayItemRect has to accept nullptr.
    GetDisplayItemRect(FindDisplayItem(item, col, row), col, row, rect, extendsBefore, extendsAfter);
}

void TSPBasePlanner::GetDisplayItemPrintRect(const TSPDisplayItem* /*displayItem*/, int /*col*/, int /*row*/,
                                             TSPRect& rect, bool& extendsBefore, bool& extendsAfter) const
{
    rect = {-1, -1, -1, -1};
    extendsBefore = false;
    extendsAfter = false;
}

void TSPBasePlanner::GetItemPrintRect(const TSPPlanItem* item, int col, int row, TSPRect& rect, bool& extendsBefore,
                                      bool& extendsAfter) const
{
    GetDisplayItemPrintRect(FindDisplayItem(item, col, row), col, row, rect, extendsBefore, extendsAfter);
}

int TSPBasePlanner::HitTestItemPart(const TSPPlanItem* /*item*/, const QPoint& /*point*/) const
{
    return hpNone;
}

void TSPBasePlanner::GetEditRect(const TSPPlanItem* /*item*/, int /*col*/, int /*row*/, TSPRect& rect) const
{
    rect = {};
}

void TSPBasePlanner::UpdateView()
{
    // The editor belongs to an entry at a place in the old view, so it is closed before the view
    // changes.
    CancelEdit();
    viewport()->update();
}

void TSPBasePlanner::AppearanceChanged()
{
    viewport()->update();
}

void TSPBasePlanner::WeekStartChanged()
{
    viewport()->update();
}

bool TSPBasePlanner::DoDrawItem(TSPPlanItem* item, QPainter& canvas, const TSPRect& itemRect, bool extendsBefore,
                                bool extendsAfter, bool selected, bool highlighted, const TSPRect& clipRect)
{
    if (!OnDrawItem)
        return false;
    // A handler counts as having done the drawing unless it sets this to false, which asks the
    // caller for the standard drawing.
    bool drawn = true;
    OnDrawItem(this, item, canvas, itemRect, extendsBefore, extendsAfter, selected, highlighted, clipRect, drawn);
    return drawn;
}

bool TSPBasePlanner::DoDrawCell(QPainter& canvas, int col, int row, const TSPRect& cellRect, bool selected)
{
    if (!OnDrawCell)
        return false;
    bool drawn = true;
    OnDrawCell(this, canvas, col, row, cellRect, selected, drawn);
    return drawn;
}

void TSPBasePlanner::DoItemHint(TSPPlanItem* item, QString& hint)
{
    if (OnItemHint)
        OnItemHint(this, item, hint);
}

void TSPBasePlanner::DoInsertItem(TSPPlanItem* item)
{
    if (OnInsertItem)
        OnInsertItem(this, item);
}

// ---- Qt events --------------------------------------------------------------

bool TSPBasePlanner::viewportEvent(QEvent* event)
{
    // Checked before every event of the viewport, painting and mouse included, so that none of
    // them works with what was kept of a destroyed source.
    CheckSourceAlive();
    switch (event->type()) {
    case QEvent::Resize:
        UpdateLayout();
        break;
    case QEvent::ToolTip:
        UpdateHint(static_cast<QHelpEvent*>(event)->pos());
        // Stops Qt from going on to its own tooltip handling, which would replace or hide the hint
        // just shown.
        return true;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool TSPBasePlanner::event(QEvent* event)
{
    CheckSourceAlive();
    return QAbstractScrollArea::event(event);
}

void TSPBasePlanner::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TSPBasePlanner::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TSPBasePlanner::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    // Font and reading direction change the geometry and need a new layout; palette and style
    // changes below only need a repaint.
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
        UpdateLayout();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

void TSPBasePlanner::UpdateHint(const QPoint& pos)
{
    TSPPlanItem* item = (FShowHint && FResizeMode == 0 && !FDragActive) ? ItemAt(pos.x(), pos.y()) : nullptr;
    if (!item) {
        QToolTip::hideText();
        return;
    }
    QString text = SPItemHintText(*item);
    // The handler may replace the text or empty it, and an empty result suppresses the hint.
    DoItemHint(item, text);
    text = SPShownHintText(text);
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    int col = -1;
    // Starts at -2 because -1 already denotes the all-day band.
    int row = -2;
    CellAt(pos.x(), pos.y(), col, row);
    TSPRect rect;
    bool extendsBefore = false;
    bool extendsAfter = false;
    GetItemRect(item, col, row, rect, extendsBefore, extendsAfter);
    // Given an area, Qt hides the hint once the pointer leaves it, so the hint stays while the
    // mouse moves within the entry. Without a known rectangle no area is set.
    const QRect area = rect.IsEmpty() ? QRect() : rect.ToQRect();
    QToolTip::showText(viewport()->mapToGlobal(pos), text, viewport(), area);
}

// Runs an action from an event handler and turns its exception into a message, since exceptions
// must not travel through Qt's event loop. The caller carries on afterwards, so whatever the
// action was to set keeps its earlier value.
void TSPBasePlanner::Guarded(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        ShowInfoMessage(QString::fromUtf8(error.what()));
    }
}
