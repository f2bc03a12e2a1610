#pragma once
// TSPBasePlanner: the base control of the calendar views (day and week,
// month, year).
//
// It shows a grid of cells (columns x rows) under a header band, with an
// optional all-day band, a ruler on the left and a footer. A view decides
// what a column and a row mean through the virtual operations (CellToTime,
// ItemAt, GetDisplayItemRect, ...); the base owns what all views share: the
// link to the planner source, band and column geometry, rows and vertical
// scrolling, cell hit testing, the cell selection and its keyboard
// movement, the selected entries, hints, the entry filter, selecting,
// resizing and dragging entries with the mouse (also between views), the
// in-place editor, the painting frame and the paged print.
//
// Geometry is computed by the widget-free TSPGridGeometry (SPPlannerLayout.h)
// whenever the size, the font, the bands or the rows change, never while
// painting. Client coordinates are those of the viewport.
//
// Entries are kept by id (selection, hot entry, edited entry) and resolved
// through the source each time, so an entry deleted meanwhile is simply not
// found.
#include "SPDisplayItems.h"
#include "SPPlannerLayout.h"
#include "SPPlannerPaint.h"
#include "SPSource.h"

#include <QAbstractScrollArea>
#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class TSPBasePlanner;

enum TSPDragState { dsDragEnter, dsDragLeave, dsDragMove };

// ---- Columns ----------------------------------------------------------------

class TSPPlannerColumns;

class TSPPlannerColumn
{
public:
    const QString& Header() const { return FHeader; }
    void SetHeader(const QString& value);
    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    // The pixel extent computed by the control's layout.
    int Left() const { return FLeft; }
    int Right() const { return FRight; }

private:
    friend class TSPPlannerColumns;
    friend class TSPBasePlanner;
    explicit TSPPlannerColumn(TSPPlannerColumns* owner) : FOwner(owner) {}
    TSPPlannerColumns* FOwner;
    QString FHeader;
    TColor FBackColor = clNone;
    int FImageIndex = -1;
    int FLeft = 0;
    int FRight = 0;
};

class TSPPlannerColumns
{
public:
    explicit TSPPlannerColumns(std::function<void()> onChange = {}) : FOnChange(std::move(onChange)) {}
    TSPPlannerColumns(const TSPPlannerColumns&) = delete;
    TSPPlannerColumns& operator=(const TSPPlannerColumns&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TSPPlannerColumn* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    TSPPlannerColumn* operator[](int index) const { return Items(index); }
    TSPPlannerColumn* Add();
    void Delete(int index);
    // Grows (with new default columns) or shrinks to count.
    void SetCount(int count);
    void Clear() { SetCount(0); }
    // Changes between BeginUpdate and EndUpdate notify once.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Changed();

private:
    std::vector<std::unique_ptr<TSPPlannerColumn>> FItems;
    std::function<void()> FOnChange;
    int FUpdateCount = 0;
    bool FPending = false;
};

// ---- Resources --------------------------------------------------------------

class TSPPlannerResources;

class TSPPlannerResource
{
public:
    const QString& Name() const { return FName; }
    void SetName(const QString& value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    QString DisplayName() const { return FName; }
    // Copies name, image index and colour.
    void Assign(const TSPPlannerResource& other);

private:
    friend class TSPPlannerResources;
    explicit TSPPlannerResource(TSPPlannerResources* owner) : FOwner(owner) {}
    TSPPlannerResources* FOwner;
    QString FName;
    int FImageIndex = -1;
    TColor FColor = clNone;
};

class TSPPlannerResources
{
public:
    explicit TSPPlannerResources(std::function<void()> onChange = {}) : FOnChange(std::move(onChange)) {}
    TSPPlannerResources(const TSPPlannerResources&) = delete;
    TSPPlannerResources& operator=(const TSPPlannerResources&) = delete;

    int Count() const { return static_cast<int>(FItems.size()); }
    TSPPlannerResource* Items(int index) const { return FItems.at(static_cast<size_t>(index)).get(); }
    TSPPlannerResource* operator[](int index) const { return Items(index); }
    TSPPlannerResource* Add(const QString& name = QString());
    void Delete(int index);
    void Clear();
    // The same resources as other (one change notification).
    void Assign(const TSPPlannerResources& other);
    // Position of the first resource with that name (case-sensitive), -1.
    int IndexOfName(const QString& name) const;
    QStringList Names() const;
    void Changed();

private:
    std::vector<std::unique_ptr<TSPPlannerResource>> FItems;
    std::function<void()> FOnChange;
    bool FAssigning = false;
};

// ---- In-place editor --------------------------------------------------------

// The multi-line editor that edits an entry's subject in place. Enter
// commits, Shift+Enter breaks the line, Esc cancels, leaving it commits.
class TSPInplaceEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TSPInplaceEdit(TSPBasePlanner* planner, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    TSPBasePlanner* FPlanner;
};

// ---- The base control -------------------------------------------------------

class TSPBasePlanner : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit TSPBasePlanner(QWidget* parent = nullptr);
    ~TSPBasePlanner() override;

    // ---- Events (assigned by the owner) ----
    using DrawItemEvent =
        std::function<void(TSPBasePlanner* sender, TSPPlanItem* item, QPainter& canvas, const TSPRect& itemRect,
                           bool extendsBefore, bool extendsAfter, bool selected, bool highlighted,
                           const TSPRect& clipRect, bool& drawn)>;
    using DrawCellEvent = std::function<void(TSPBasePlanner* sender, QPainter& canvas, int col, int row,
                                             const TSPRect& cellRect, bool selected, bool& drawn)>;
    using ItemHintEvent = std::function<void(TSPBasePlanner* sender, TSPPlanItem* item, QString& itemHint)>;
    using PlanItemEvent = std::function<void(TSPBasePlanner* sender, TSPPlanItem* item)>;
    using MouseEvent = std::function<void(TSPBasePlanner* sender, Qt::MouseButton button,
                                          Qt::KeyboardModifiers modifiers, int x, int y)>;
    using MouseMoveEvent =
        std::function<void(TSPBasePlanner* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y)>;
    using NotifyEvent = std::function<void(TSPBasePlanner* sender)>;
    using KeyEvent = std::function<void(TSPBasePlanner* sender, QKeyEvent* event)>;
    using DragOverEvent =
        std::function<void(TSPBasePlanner* sender, QObject* source, int x, int y, TSPDragState state, bool& accept)>;
    using DragDropEvent = std::function<void(TSPBasePlanner* sender, QObject* source, int x, int y)>;
    using EndDragEvent = std::function<void(TSPBasePlanner* sender, QObject* target, int x, int y)>;

    DrawItemEvent OnDrawItem;
    DrawCellEvent OnDrawCell;
    PlanItemEvent OnInsertItem;
    ItemHintEvent OnItemHint;
    MouseEvent OnMouseDown;
    MouseMoveEvent OnMouseMove;
    MouseEvent OnMouseUp;
    NotifyEvent OnClick;
    NotifyEvent OnDblClick;
    KeyEvent OnKeyDown;
    DragOverEvent OnDragOver;
    DragDropEvent OnDragDrop;
    EndDragEvent OnEndDrag;

    // ---- Properties ----
    TSPCustomSource* Source() const { return FLink.Source(); }
    void SetSource(TSPCustomSource* value);

    TSPBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TSPBorderStyle value);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value);
    // The control's own colour (band backgrounds without themes).
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool AllowInplaceEdit() const { return FAllowInplaceEdit; }
    void SetAllowInplaceEdit(bool value) { FAllowInplaceEdit = value; }
    bool AllowResize() const { return FAllowResize; }
    void SetAllowResize(bool value) { FAllowResize = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool CopyOnDrop() const { return FCopyOnDrop; }
    void SetCopyOnDrop(bool value) { FCopyOnDrop = value; }
    TSPWeekStart WeekStart() const { return FWeekStart; }
    void SetWeekStart(TSPWeekStart value);
    TSPGroupBy GroupBy() const { return FGroupBy; }
    void SetGroupBy(TSPGroupBy value);
    TSPFilter Filter() const { return FFilter; }
    void SetFilter(TSPFilter value);
    TSPThemeStyle ThemeStyle() const { return FThemeStyle; }
    void SetThemeStyle(TSPThemeStyle value);
    TSPClockFormat ClockFormat() const { return FClockFormat; }
    void SetClockFormat(TSPClockFormat value);
    // cf24Hours or cf12Hours: the format the views write times in.
    TSPClockFormat EffectiveClockFormat() const { return FEffectiveClockFormat; }
    TSPPlannerResources& Resources() { return FResources; }
    const TSPPlannerResources& Resources() const { return FResources; }
    void SetResources(const TSPPlannerResources& value) { FResources.Assign(value); }
    // The font of printouts; its size is given in points.
    QFont& PrintFont() { return FPrintFont; }
    const QFont& PrintFont() const { return FPrintFont; }
    void SetPrintFont(const QFont& value);
    // Lowers the print font by one point; false (and nothing changed) at
    // the smallest size, 1 point.
    bool LowerPrintFontSize();
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value) { FShowHint = value; }
    // With a tab stop the control takes the focus by Tab and by click,
    // without only by click.
    void SetTabStop(bool value);
    bool IsRightToLeft() const { return layoutDirection() == Qt::RightToLeft; }

    // ---- Bands ----
    int HeaderLines() const { return FHeaderLines; }
    void SetHeaderLines(int value);
    int AllDayLines() const { return FAllDayLines; }
    void SetAllDayLines(int value);
    int FooterLines() const { return FFooterLines; }
    void SetFooterLines(int value);
    int RulerChars() const { return FRulerChars; }
    void SetRulerChars(int value);
    // Metrics of the control's font, measured by UpdateLayout.
    int TextHeight() const { return FTextHeight; }
    int AverageCharWidth() const { return FAverageCharWidth; }
    TSPRect ClientRect() const;
    const TSPRect& HeaderRect() const { return FGeometry.Bands.Header; }
    const TSPRect& AllDayRect() const { return FGeometry.Bands.AllDay; }
    const TSPRect& CornerRect() const { return FGeometry.Bands.Corner; }
    const TSPRect& RulerRect() const { return FGeometry.Bands.Ruler; }
    const TSPRect& CellsRect() const { return FGeometry.Bands.Cells; }
    const TSPRect& FooterRect() const { return FGeometry.Bands.Footer; }
    const TSPGridGeometry& Geometry() const { return FGeometry; }

    // ---- Columns and rows ----
    TSPPlannerColumns& Columns() { return FColumns; }
    const TSPPlannerColumns& Columns() const { return FColumns; }
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int GetRowHeights(int index) const { return FGeometry.RowHeights.value(index); }
    int GetRowTops(int index) const { return FGeometry.RowTops.value(index); }
    int RowHeights(int index) const { return GetRowHeights(index); }
    int RowTops(int index) const { return GetRowTops(index); }
    bool FitRows() const { return FFitRows; }
    void SetFitRows(bool value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int TopRow() const { return FGeometry.TopRow; }
    void SetTopRow(int row);
    int VisibleRowCount() const { return FGeometry.VisibleRows(); }

    // ---- Cell selection ----
    // The normalised selection: first and last cell in reading order.
    const TSPCellRect& Selection() const { return FSelection; }
    void SetSelection(const TSPCellRect& cells);
    TSPCell AnchorCell() const { return FAnchorCell; }
    TSPCell CurrentCell() const { return FCurrentCell; }
    // Makes cell the current and anchor cell and the whole selection.
    void SelectCell(const TSPCell& cell);
    // Keeps the anchor and the current cell within a grid that shrank to
    // lastCol and lastRow, so that the keys go on from the cells that are
    // still there.
    void ClampCursorCells(int lastCol, int lastRow);
    bool SelectByColumns() const { return FSelectByColumns; }
    void SetSelectByColumns(bool value) { FSelectByColumns = value; }
    bool IsCellSelected(int col, int row) const;
    // Selects the first cell that starts at dateTime exactly, else the first
    // that starts on its day; otherwise nothing changes.
    void SelectDate(TDateTime dateTime);
    // Start time of the first selected cell.
    TDateTime SelectionStart() const;
    // The period and resource of the cell selection (for a new entry).
    bool GetSelectionTimes(QString& resource, TDateTime& startTime, TDateTime& endTime) const;
    // Repaints the cells band and the all-day band.
    void InvalidateSelection();

    // ---- Selected entries ----
    int SelectedCount() const;
    // Entry index of the selection (in selection order); nullptr past the
    // end.
    TSPPlanItem* SelectedItems(int index) const;
    QList<TSPPlanItem*> SelectedItemList() const;
    bool IsSelected(const TSPPlanItem* item) const;
    void SelectItem(TSPPlanItem* item);
    void UnselectItem(TSPPlanItem* item);
    // Empties the entry selection.
    void ClearSelection();
    TSPPlanItem* HotItem() const;
    bool MoveAllDayByDays() const { return FMoveAllDayByDays; }
    void SetMoveAllDayByDays(bool value) { FMoveAllDayByDays = value; }

    // ---- Source ----
    // Asks the source for the entries of a period, in one update.
    void RequestItems(TDateTime startTime, TDateTime endTime);

    // ---- Hit testing ----
    void CellAt(int x, int y, int& col, int& row, TSPRect& rect) const;
    void CellAt(int x, int y, int& col, int& row) const;

    // ---- Editing and dragging ----
    void StartEdit(TSPPlanItem* item);
    // Commits or cancels the in-place edit; a failing save passes on.
    void EndEdit(bool commit);
    void CancelEdit() { EndEdit(false); }
    bool IsEditing() const;
    TSPInplaceEdit* Editor() const { return FEditor; }
    TSPPlanItem* EditItem() const;
    TSPPlanItem* PendingEditItem() const;
    // At least one entry selected and none of them locked.
    bool CanDrag() const;
    bool IsDragging() const { return FDragActive; }
    int ResizeMode() const { return FResizeMode; }
    TDateTime DragOriginTime() const { return FDragOriginTime; }
    // Drop feedback while entries are dragged over this control.
    TSPBasePlanner* DragSourcePlanner() const { return FDragSourcePlanner.data(); }
    TDateTime DropTimeDelta() const { return FDropTimeDelta; }
    TDateTime DropDayDelta() const { return FDropDayDelta; }
    const QString& DropResource() const { return FDropResource; }
    // The drag protocol (a target receives these from the drag in progress;
    // owners and tests may call them directly).
    virtual void DragOver(QObject* source, int x, int y, TSPDragState state, bool& accept);
    virtual void DragDrop(QObject* source, int x, int y);
    // Finds the planner under a global position during a drag (tests
    // replace it; an empty function goes back to the widget under the
    // mouse).
    using DropTargetLocator = std::function<TSPBasePlanner*(const QPoint& globalPos)>;
    static void SetDropTargetLocator(DropTargetLocator locator);

    // ---- Printing ----
    int LinesPerRow() const { return FLinesPerRow; }
    void SetLinesPerRow(int value) { FLinesPerRow = value; }
    const TSPPrintLayout& PrintLayout() const { return FPrint; }
    virtual int PageCount(QPainter* canvas, const TSPRect& pageRect);
    virtual void Print(QPainter* canvas, const TSPRect& pageRect, TColor backColor, TColor headerBackColor,
                       TColor textColor, TColor lineColor, int page, bool invertHeader, bool fitOnPage);
    // The print form of DrawItemIcons: icons side by side, each a square of
    // the print text height.
    void DrawPrintIcons(QPainter& canvas, TSPRect& rect, const TSPImageList* images, const TSPPlanIcons* icons,
                        TColor backColor);

    // ---- Virtual operations the views fill ----
    virtual bool CanModify() const;
    virtual void CellToTime(int col, int row, TDateTime& startTime, TDateTime& endTime) const;
    virtual TSPPlannerResource* ResourceAtCell(int col, int row) const;
    virtual TSPPlanItem* ItemAt(int x, int y) const;
    virtual bool IsValidCell(int col, int row) const;
    virtual bool IsItemVisible(const TSPPlanItem* item) const;
    virtual TSPDisplayItem* FindDisplayItem(const TSPPlanItem* item, int col, int row) const;
    virtual void GetDisplayItemRect(const TSPDisplayItem* displayItem, int col, int row, TSPRect& rect,
                                    bool& extendsBefore, bool& extendsAfter) const;
    void GetItemRect(const TSPPlanItem* item, int col, int row, TSPRect& rect, bool& extendsBefore,
                     bool& extendsAfter) const;
    virtual void GetDisplayItemPrintRect(const TSPDisplayItem* displayItem, int col, int row, TSPRect& rect,
                                         bool& extendsBefore, bool& extendsAfter) const;
    void GetItemPrintRect(const TSPPlanItem* item, int col, int row, TSPRect& rect, bool& extendsBefore,
                          bool& extendsAfter) const;
    virtual int HitTestItemPart(const TSPPlanItem* item, const QPoint& point) const;
    virtual void GetEditRect(const TSPPlanItem* item, int col, int row, TSPRect& rect) const;
    // Cancels an in-place edit and repaints; the views rebuild first.
    virtual void UpdateView();
    virtual void UpdateLayout();
    virtual void UpdateScrollBar();
    // Keeps the selected entries the source still holds; the views rebuild
    // their display items.
    virtual void SourceChanged();
    // When on, a change of the source while the view is hidden only marks
    // it stale; it rebuilds when it is shown. Off unless switched on.
    void SetRefillOnlyWhenShown(bool on) { FRefillOnlyWhenShown = on; }
    bool SourceStale() const { return FSourceStale; }

    // The surface the band backgrounds are drawn on: the whole window
    // (client coordinates) when the background and frame elements agree,
    // else the client rectangle.
    TSPRect BackgroundSurface() const;
    // Whether the band backgrounds are drawn in the style's look (true
    // unless switched off) or as plain fills of Color.
    static bool UseVisualStyles();
    static void SetUseVisualStyles(bool value);

    // The themed element behind the bands.
    struct ThemeElement
    {
        int Class = 0;
        int Part = 0;
        int State = 0;
        bool operator==(const ThemeElement& other) const = default;
    };
    virtual ThemeElement GetThemeElement() const;
    virtual ThemeElement GetThemeFrameElement() const;

protected:
    void showEvent(QShowEvent* event) override;
    // ---- Painting (Paint calls them in this order, cells last) ----
    virtual void FillBackground(QPainter& canvas, const TSPRect& rect);
    virtual void DrawHeader(QPainter& canvas, const TSPRect& rect);
    virtual void DrawAllDayBand(QPainter& canvas, const TSPRect& rect);
    virtual void DrawCorner(QPainter& canvas, const TSPRect& rect);
    virtual void DrawRuler(QPainter& canvas, const TSPRect& rect);
    virtual void DrawCells(QPainter& canvas, const TSPRect& rect);
    virtual void DrawFooter(QPainter& canvas, const TSPRect& rect);
    void Paint(QPainter& canvas);

    // ---- Change hooks ----
    virtual void LayoutChanged() {}
    virtual void FilterChanged() { SourceChanged(); }
    virtual void AppearanceChanged();
    virtual void ClockFormatChanged() {}
    virtual void WeekStartChanged();

    // ---- Printing (the print driver calls them) ----
    virtual void PrepareFitPrint(QPainter& /*canvas*/, const TSPRect& /*pageRect*/) {}
    virtual void CalcPrintLayout(QPainter& canvas, const TSPRect& pageRect, bool fitRows);
    // The all-day lines of the printed page (the screen's by default).
    virtual int PrintAllDayLines() const { return FAllDayLines; }
    virtual void PrintHeader(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                             TColor lineColor, int page);
    virtual void PrintAllDayBand(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                                 TColor lineColor, int page);
    virtual void PrintCorner(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                             TColor lineColor, int page);
    virtual void PrintRuler(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                            TColor lineColor, int page);
    virtual void PrintCells(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                            TColor lineColor, int page);
    virtual void PrintFooter(QPainter& canvas, TColor backColor, TColor headerBackColor, TColor textColor,
                             TColor lineColor, int page);
    // The print layout for views that extend CalcPrintLayout.
    TSPPrintLayout& PrintLayoutRef() { return FPrint; }
    // The text colour of the band being printed (the print font's colour
    // for the cells, TextColor for the others).
    TColor PrintFontColor() const { return FPrintFontColor; }

    // ---- Overridable notifications ----
    virtual bool DoDrawItem(TSPPlanItem* item, QPainter& canvas, const TSPRect& itemRect, bool extendsBefore,
                            bool extendsAfter, bool selected, bool highlighted, const TSPRect& clipRect);
    virtual bool DoDrawCell(QPainter& canvas, int col, int row, const TSPRect& cellRect, bool selected);
    virtual void DoItemHint(TSPPlanItem* item, QString& hint);
    virtual void DoInsertItem(TSPPlanItem* item);

    // Scrolls sideways during a drag (views with horizontal scrolling);
    // direction -1 left, +1 right. The base has none.
    virtual void ScrollHorizontally(int /*direction*/) {}
    // One step of the auto-scroll while entries are dragged over the
    // control, for a mouse position in client coordinates.
    void AutoScrollStep(const QPoint& clientPos);
    // Grows the control by extraHeight pixels after the current paint (for
    // views whose entries do not fit); the height is the owner's to reset.
    void RequestGrow(int extraHeight);

public:
    // Gives the control back to its owner's sizing after it grew (height
    // > 0 also sets that height).
    void ResetGrow(int height = 0);

protected:

    // ---- Qt events ----
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The mouse and click behaviour (called by the Qt events above).
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y, bool doubleClick);
    virtual void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    virtual void Click();
    virtual void DblClick();
    // A key of the base's keyboard handling; true when handled.
    virtual bool KeyDown(QKeyEvent* event);
    // The base's KeyDown for a view that grows past its scroll area: the
    // cell the keys moved to is brought into sight.
    bool KeyDownKeepingFocusInSight(QKeyEvent* event);
    // Typing a character on the selected cells (a new entry); true when
    // handled.
    virtual bool KeyPress(const QString& text);
    // Moves the current cell as the cursor key does (extend: as with
    // Shift), scrolling it into view.
    void MoveCursor(TSPCursorKey key, bool extend);
    // After the rows or the owner's area scrolled during a drag: the drop
    // feedback is taken again at the mouse position (global), so the
    // dragged entries show where the drop puts them.
    static void FollowDragAfterScroll(const QPoint& globalPos);

private:
    friend class TSPInplaceEdit;
    friend class TSPDragController;

    TSPPlannerLink FLink;
    // The source last attached, to notice when it is destroyed.
    TSPCustomSource* FKnownSource = nullptr;
    QStringList FResourceNames;
    TSPBorderStyle FBorderStyle = bsSingle;
    TColor FBackgroundColor = clYellow;
    TColor FColor = clWindow;
    bool FAllowInplaceEdit = true;
    bool FAllowResize = true;
    bool FReadOnly = false;
    bool FRefillOnlyWhenShown = false;
    bool FSourceStale = false;
    bool FCopyOnDrop = false;
    TSPWeekStart FWeekStart = wsMonday;
    TSPGroupBy FGroupBy = grResource;
    TSPFilter FFilter = TSPFilter(flNormal) | flAllDay | flPrivate;
    TSPThemeStyle FThemeStyle = tsRebar;
    TSPClockFormat FClockFormat = cfLocaleDefault;
    TSPClockFormat FEffectiveClockFormat = cf24Hours;
    TSPPlannerResources FResources;
    QFont FPrintFont;
    bool FShowHint = true;

    int FHeaderLines = 0;
    int FAllDayLines = 0;
    int FFooterLines = 0;
    int FRulerChars = 0;
    int FTextHeight = 0;
    int FAverageCharWidth = 0;
    TSPGridGeometry FGeometry;
    TSPPlannerColumns FColumns;
    int FRowCount = 1;
    bool FFitRows = false;
    int FDefaultRowHeight = 0;

    TSPCellRect FSelection;
    TSPCell FAnchorCell;
    TSPCell FCurrentCell;
    bool FSelectByColumns = true;
    QList<TItemId> FSelectedItems;
    TItemId FHotItem = 0;
    bool FMoveAllDayByDays = false;

    // Mouse, editing and dragging.
    int FHitPart = 0;
    int FResizeMode = 0;
    // The entry's times when the resize began.
    TDateTime FResizeFromStart = 0;
    TDateTime FResizeFromEnd = 0;
    TSPCell FMouseCell;
    TItemId FPendingEditItem = 0;
    TSPInplaceEdit* FEditor = nullptr;
    TItemId FEditItem = 0;
    bool FNewItemEditing = false;
    bool FEndingEdit = false;
    TDateTime FDragOriginTime = 0;
    QPointer<TSPBasePlanner> FDragSourcePlanner;
    TDateTime FDropTimeDelta = 0;
    TDateTime FDropDayDelta = 0;
    QString FDropResource;
    QTimer FEditTimer;
    QTimer FScrollTimer;
    bool FClicked = false;
    bool FIgnoreUntilRelease = false;
    bool FDragPending = false;
    QPoint FDragPendingPos;
    QPoint FPressPos;
    bool FDragActive = false;
    bool FSettingScrollBar = false;
    int FWheelRemainder = 0;
    bool FGrowPending = false;
    int FGrowBy = 0;

    // Printing.
    TSPPrintLayout FPrint;
    int FLinesPerRow = 1;
    TColor FPrintFontColor = clBlack;

    void UpdateRows();
    void MeasureFont();
    void ColumnsChanged();
    void ResourcesChanged();
    void SetBandLines(int& field, int value);
    void UpdateHint(const QPoint& pos);
    void UpdateCursorShape(const QPoint& pos);
    void EditTimerFired();
    void ScrollTimerFired();
    void EndResize(bool restore);
    void BeginDragging();
    void CancelDragging();
    void CheckSourceAlive();
    void ClearDropFeedback();
    TSPPlanItem* ItemById(TItemId id) const;
    void PruneSelection();
    // Runs an action of an event handler; an exception is shown as a
    // message instead of passing into the event loop.
    void Guarded(const std::function<void()>& action);
};
