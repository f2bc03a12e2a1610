// The planner base control: properties, the source link, keys, scrolling,
// painting helpers and printing. Mouse, editing and dragging are in
// test_SPPlannerMouse.cpp.
#include "test_SPGridView.h"

#include "qvdialogs.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Start day for the views built here; at(day, hour) in the tests counts its days so that day 0
// falls in column 0.
const TDateTime Monday = GridMonday;

// Sends a press and a release and returns once the widget has handled both, so the state can be
// checked on the next line.
void key(QWidget* widget, int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(widget, Qt::Key(keyCode), modifiers);
}

} // namespace

TEST(BasePlanner, BandLinesRejectNegativeValues)
{
    // One column is enough here, as the band sizes don't depend on the days shown.
    GridView view(Monday, 1);
    const int before = view.HeaderLines();
    // EXPECT_THROW checks only the type, so the message is read in a catch block. FAIL returns
    // from the test and isn't caught by it.
    try {
        view.SetHeaderLines(-1);
        FAIL() << "no exception";
    } catch (const ESPPlannerError& error) {
        EXPECT_STREQ(error.what(), "Value must be 0 or larger");
    }
    // A refused value must leave the old one in place, so the setter has to check before it
    // assigns.
    EXPECT_EQ(view.HeaderLines(), before);
    EXPECT_THROW(view.SetRulerChars(-2), ESPPlannerError);
    EXPECT_THROW(view.SetFooterLines(-1), ESPPlannerError);
    EXPECT_THROW(view.SetAllDayLines(-1), ESPPlannerError);
    view.SetRulerChars(3);
    // The ruler is as wide as its characters plus 6 pixels: with an average width of 7 pixels, 3
    // characters give 27.
    EXPECT_EQ(view.RulerRect().Width(), view.AverageCharWidth() * 3 + 6);
}

// Walks one view through the life of a source: attaching, deleting a selected entry, narrowing by
// resource and filter, and at last the destruction of the source while the view lives on.
TEST(BasePlanner, FollowsItsSourceAndDropsWhatItLost)
{
    // Held by pointer so that the test can destroy it before the view; as a plain local declared
    // first it would outlive the view.
    auto source = std::make_unique<TSPCustomSource>();
    GridView view(Monday, 3);
    TSPPlanItem* kept = addEntry(*source, at(0, 9), at(0, 10), "kept");
    TSPPlanItem* doomed = addEntry(*source, at(1, 9), at(1, 10), "doomed");
    view.SetSource(source.get());
    EXPECT_EQ(view.ColumnList(0).Count(), 1) << "attaching fills the view";
    view.SelectItem(kept);
    // Selecting a second entry adds to the selection, so two are selected before the deletion.
    view.SelectItem(doomed);
    source->DeleteItem(doomed);
    // Deleting an entry must also take it out of the selection, or the view would keep a pointer
    // to a freed object. The other selected entry stays.
    EXPECT_EQ(view.SelectedCount(), 1);
    EXPECT_EQ(view.SelectedItems(0), kept);
    EXPECT_EQ(view.ColumnList(1).Count(), 0);

    // Resources and filter: only listed resources and the filtered kinds.
    addEntry(*source, at(0, 12), at(0, 13), "other")->SetResource("resource2");
    // With an empty resource list the view shows every resource, so the entry given resource2
    // counts as well: 2 in column 0.
    EXPECT_EQ(view.ColumnList(0).Count(), 2);
    view.Resources().Add("resource1");
    // The view is refilled by hand after the list has changed; the entry of resource2 then drops
    // out and 1 is left.
    view.Refill();
    EXPECT_EQ(view.ColumnList(0).Count(), 1);
    view.SetFilter(TSPFilter(flAllDay));
    // The entry still shown has a start and end hour and is not all-day, so the filter leaves
    // nothing. Unlike above, no Refill is called.
    EXPECT_EQ(view.ColumnList(0).Count(), 0) << "a filter change rebuilds the view";

    // A destroyed source leaves the view with nothing of it.
    source.reset();
    // Makes the view run its event handling with the source already gone. sendEvent returns only
    // after the event has been handled, so the checks below see the result.
    QEvent poke(QEvent::User);
    QApplication::sendEvent(&view, &poke);
    EXPECT_EQ(view.Source(), nullptr);
    EXPECT_EQ(view.SelectedCount(), 0);
    EXPECT_EQ(view.ColumnList(0).Count(), 0);
}

// A request handler may add many entries, yet the listeners are to hear of them once, after the
// last one. Otherwise the view would rebuild itself for each entry.
TEST(BasePlanner, RequestsPeriodsInOneUpdate)
{
    TSPCustomSource source;
    GridView view(Monday, 3);
    view.RequestItems(Monday, Monday + 3); // no source: nothing happens
    view.SetSource(&source);
    // The counter is hooked up after SetSource, so attaching the view can't add to it.
    int notifications = 0;
    source.OnChange = [&](TSPCustomSource*) { ++notifications; };
    // Answers the request with one entry a day, at s, s + 1 and s + 2, each 0.1 day or 2 hours 24
    // minutes long. The end of the period isn't needed.
    source.OnRequestItems = [&](TSPCustomSource*, TDateTime s, TDateTime) {
        for (int i = 0; i < 3; ++i)
            addEntry(source, s + i, s + i + 0.1);
    };
    view.RequestItems(Monday, Monday + 3);
    EXPECT_EQ(source.Count(), 3);
    EXPECT_EQ(notifications, 1);
    // The entry for Monday + 2 has reached the third column, so the single notification was enough
    // to fill the view.
    EXPECT_EQ(view.ColumnList(2).Count(), 1);
}

TEST(BasePlanner, KeysMoveAndExtendTheCellSelectionAndScrollIntoView)
{
    ShownView v;
    GridView& view = v.view;
    TSPPlanItem* entry = addEntry(v.source, at(0, 9), at(0, 10));
    view.SelectItem(entry);
    // Cells are given as column, then row: column 1, row 5.
    view.SelectCell({1, 5});
    key(&view, Qt::Key_Down);
    EXPECT_EQ(view.SelectedCount(), 0) << "cursor keys drop the entry selection";
    EXPECT_EQ(view.CurrentCell(), (TSPCell{1, 6}));
    key(&view, Qt::Key_Down, Qt::ShiftModifier);
    key(&view, Qt::Key_Down, Qt::ShiftModifier);
    // The first Down without Shift set the fixed corner at row 6; the two with Shift moved only
    // the other end, to row 8. The rectangle includes both ends.
    EXPECT_EQ(view.Selection(), (TSPCellRect{1, 6, 1, 8}));
    EXPECT_TRUE(view.IsCellSelected(1, 7));
    key(&view, Qt::Key_Home);
    // Home and End go to the first and last cell of the whole grid, not of the current column, and
    // without Shift they reduce the selection to that cell.
    EXPECT_EQ(view.CurrentCell(), (TSPCell{0, 0}));
    key(&view, Qt::Key_End);
    EXPECT_EQ(view.CurrentCell(), (TSPCell{2, 47}));
    // Row 47 is the last of 48, so it becomes the bottom visible row: with 20 rows visible the top
    // row would be 28.
    EXPECT_EQ(view.TopRow(), 48 - view.VisibleRowCount()) << "the cursor cell is scrolled into view";
    key(&view, Qt::Key_Home);
    EXPECT_EQ(view.TopRow(), 0);

    int seen = 0;
    view.OnKeyDown = [&](TSPBasePlanner*, QKeyEvent* event) { seen = event->key(); };
    key(&view, Qt::Key_Return);
    EXPECT_EQ(seen, Qt::Key_Return) << "every key is passed on to the owner";
}

// The top row can be set in code, by scroll bar, by wheel and by dragging near an edge. Each way
// must keep it between 0 and 48 minus the visible rows, and keep the scroll bar in step.
TEST(BasePlanner, ScrollsWithinItsRows)
{
    ShownView v;
    GridView& view = v.view;
    // Sized so that some but not all of the 48 rows fit; the two ASSERTs below check this, because
    // without hidden rows there would be nothing to scroll.
    view.resize(420, 400);
    const int visible = view.VisibleRowCount();
    ASSERT_GT(visible, 0);
    ASSERT_LT(visible, 48);
    view.SetTopRow(1000);
    // Too large a value is cut down to the last position that still fills the view, not refused.
    EXPECT_EQ(view.TopRow(), 48 - visible);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.TopRow());
    EXPECT_TRUE(view.verticalScrollBar()->isEnabled());
    view.verticalScrollBar()->setValue(3);
    EXPECT_EQ(view.TopRow(), 3) << "the scroll bar moves the rows";
    // An angle of -240 is two wheel notches of 120 each, turned towards the user. The top row goes
    // from 3 to 5, one row a notch.
    QWheelEvent wheel(QPointF(10, 100), QPointF(10, 100), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Goes to the viewport, because that is the child widget over which a scroll area receives its
    // wheel events.
    QApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_EQ(view.TopRow(), 5);

    // Dragging near the top or bottom of the cells scrolls a row at a time.
    const TSPRect cells = view.CellsRect();
    // Two pixels inside the upper edge: one step up, from 5 to 4. The two calls near the lower
    // edge then lead to 6, and a point in the middle leaves it there.
    view.AutoScrollStep(QPoint(cells.Left + 20, cells.Top + 2));
    EXPECT_EQ(view.TopRow(), 4);
    view.AutoScrollStep(QPoint(cells.Left + 20, cells.Bottom - 2));
    view.AutoScrollStep(QPoint(cells.Left + 20, cells.Bottom - 2));
    EXPECT_EQ(view.TopRow(), 6);
    view.AutoScrollStep(QPoint(cells.Left + 20, (cells.Top + cells.Bottom) / 2));
    EXPECT_EQ(view.TopRow(), 6);

    // With fitted rows all 48 are visible, so 0 is the only valid top row; the old position is
    // dropped and a later SetTopRow(7) has no effect.
    view.SetFitRows(true);
    EXPECT_EQ(view.TopRow(), 0);
    view.SetTopRow(7);
    EXPECT_EQ(view.TopRow(), 0);
    EXPECT_FALSE(view.verticalScrollBar()->isEnabled());
    EXPECT_TRUE(view.verticalScrollBar()->isVisible()) << "kept visible, disabled";
}

TEST(BasePlanner, SelectsDatesAndReportsTheSelectedPeriod)
{
    ShownView v;
    GridView& view = v.view;
    view.SelectDate(at(1, 10));
    // Rows are half hours, so 10:00 is row 10 * 2 = 20.
    EXPECT_EQ(view.CurrentCell(), (TSPCell{1, 20}));
    // 10:10 lies between the rows that start at 10:00 and 10:30, so no row starts at exactly this
    // time.
    view.SelectDate(at(2, 10, 10));
    EXPECT_EQ(view.CurrentCell(), (TSPCell{2, 0})) << "no exact cell: the first cell of that day";
    view.SelectDate(at(9, 10));
    EXPECT_EQ(view.CurrentCell(), (TSPCell{2, 0})) << "a day not shown changes nothing";
    EXPECT_DOUBLE_EQ(view.SelectionStart(), at(2, 0));

    // Rows 20 to 23 start at 10:00 and 11:30. The period ends where the last row ends, at 12:00,
    // not where it starts.
    view.SetSelection({0, 20, 0, 23});
    // Filled beforehand so that the check for an empty resource proves that the call has written
    // to it.
    QString resource = "x";
    TDateTime start = 0;
    TDateTime end = 0;
    EXPECT_TRUE(view.GetSelectionTimes(resource, start, end));
    EXPECT_TRUE(resource.isEmpty());
    // Times are fractions of a day in floating point; 1e-9 of a day is less than a tenth of a
    // millisecond.
    EXPECT_NEAR(start, at(0, 10), 1e-9);
    EXPECT_NEAR(end, at(0, 12), 1e-9);
    view.SetReadOnly(true);
    // A read-only view reports no period, even though cells are still selected.
    EXPECT_FALSE(view.GetSelectionTimes(resource, start, end));
}

TEST(PlannerPaint, ColoursBarsAndPictures)
{
    // Each channel is the mean of both colours, rounded down: (255 + 192) / 2 gives 223 or 0xDF,
    // and (0 + 255) / 2 gives 127 or 0x7F.
    EXPECT_EQ(BlendColors(clWhite, clSilver), 0xDFDFDF);
    EXPECT_EQ(BlendColors(clBlack, clWhite), 0x7F7F7F);

    QImage image(40, 10, QImage::Format_RGB32);
    QPainter canvas(&image);
    // Paints the bar on the same spot each time and reads a pixel from its inside, so every call
    // covers what the last one left.
    const auto kindColor = [&](int kind) {
        DrawKindBar(canvas, TSPRect(0, 0, 8, 8), kind);
        return QColor(image.pixel(3, 3));
    };
    EXPECT_EQ(kindColor(0), QColor(Qt::white));
    EXPECT_EQ(kindColor(2), QColor(0, 0, 255)) << "the default kind is blue";
    EXPECT_EQ(kindColor(5), QColor(0, 0, 255));
    EXPECT_EQ(kindColor(3), QColor(128, 0, 128));
    // A single pixel can't tell a pattern from a plain colour, so the top row of the bar is
    // searched for both of its colours.
    kindColor(1);
    bool purple = false;
    bool white = false;
    for (int x = 0; x < 8; ++x) {
        purple |= QColor(image.pixel(x, 0)) == QColor(128, 0, 128);
        white |= QColor(image.pixel(x, 0)) == QColor(Qt::white);
    }
    EXPECT_TRUE(purple && white) << "kind 1 is the out-of-office pattern";

    DrawLightCell(canvas, TSPRect(10, 0, 12, 2), clBlack, false);
    EXPECT_EQ(QColor(image.pixel(10, 0)), QColor(0xBE, 0xBE, 0xBE));
    DrawLightCell(canvas, TSPRect(10, 0, 12, 2), clBlack, true);
    // The flag gives the lighter shade: 0xDE lies halfway between 0xBE and white, (190 + 255) / 2
    // rounded down to 222.
    EXPECT_EQ(QColor(image.pixel(10, 0)), QColor(0xDE, 0xDE, 0xDE));
    DrawGreyCell(canvas, TSPRect(12, 0, 14, 2), clGray, true);
    EXPECT_EQ(QColor(image.pixel(12, 0)), QColor(0xB7, 0xB7, 0xB7));
    canvas.end();

    // Callers place these pictures by their size, so a missing or wrongly sized one shows up here
    // under its name. An unknown name gives a null picture rather than an error.
    const std::pair<const char*, QSize> pictures[] = {
        {"SPGLOW", {4, 3}},         {"SPOUTOFOFFICE", {8, 8}},  {"SPMORELTR", {15, 7}},
        {"SPMORERTL", {15, 7}},     {"SPBARUPLEFT", {20, 8}},   {"SPBARUPRIGHT", {20, 8}},
        {"SPBARDOWNLEFT", {20, 8}}, {"SPBARDOWNRIGHT", {20, 8}},
    };
    for (const auto& [name, size] : pictures)
        EXPECT_EQ(SPBitmap(QString::fromLatin1(name)).size(), size) << name;
    EXPECT_TRUE(SPBitmap("SPUNKNOWN").isNull());
}

TEST(PlannerPaint, ShadowIconsAndEdges)
{
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter canvas(&image);
    DrawShadow(canvas, TSPRect(10, 10, 30, 30));
    canvas.end();
    // Right and bottom edges are exclusive: the box covers pixels 10 to 29, so 30 is the first
    // pixel of the shadow and 33 the last.
    EXPECT_LT(qGray(image.pixel(30, 20)), 255) << "shadow right of the box";
    EXPECT_LT(qGray(image.pixel(20, 30)), 255) << "shadow below the box";
    EXPECT_EQ(qGray(image.pixel(20, 20)), 255) << "nothing inside";
    EXPECT_EQ(qGray(image.pixel(35, 20)), 255) << "four pixels wide";

    TSPImageList images(QSize(8, 8));
    QPixmap red(8, 8);
    red.fill(Qt::red);
    images.Add(red);
    TSPCustomSource source;
    TSPPlanItem* entry = addEntry(source, at(0, 9), at(0, 10));
    // The list holds one picture, so only index 0 is valid and 5 must be passed over. Three icons
    // remain to be drawn.
    for (int index : {0, 5, 0, 0})
        entry->Icons().Add(index);
    QImage target(60, 60, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter p(&target);
    TSPRect rect(10, 10, 50, 28); // two icons fit in a column of 18 pixels
    DrawItemIcons(p, rect, &images, &entry->Icons(), false);
    p.end();
    EXPECT_EQ(QColor(target.pixel(12, 12)), QColor(Qt::red));
    EXPECT_EQ(QColor(target.pixel(20, 12)), QColor(Qt::red)) << "the third icon opens a second column";
    // DrawItemIcons moves the left edge past what it drew, so that text can follow: two columns of
    // 8 pixels and a gap of 2 give 28.
    EXPECT_EQ(rect.Left, 10 + 16 + 2);
    EXPECT_EQ(QColor(target.pixel(12, 27)), QColor(Qt::white)) << "the index outside the list is skipped";

    // Without an image list nothing is drawn, and the rectangle must stay as it was so that no
    // room is lost.
    TSPRect none(10, 10, 50, 28);
    DrawItemIcons(p, none, nullptr, &entry->Icons(), false);
    EXPECT_EQ(none.Left, 10);
}

TEST(PlannerPaint, PaintsAViewAndItsThemeSurfaces)
{
    ShownView v;
    GridView& view = v.view;
    addEntry(v.source, at(0, 9), at(0, 11), "first")->SetColor(clRed);
    addEntry(v.source, at(0, 10), at(1, 2), "over midnight");
    addEntry(v.source, at(1, 0), at(2, 23, 59), "days", true);
    view.Columns()[1]->SetHeader("Tue");
    view.Columns()[1]->SetBackColor(clAqua);
    int drawn = 0;
    // Only counts the calls. It sets done to false and draws nothing itself.
    view.OnDrawItem = [&](TSPBasePlanner*, TSPPlanItem*, QPainter&, const TSPRect&, bool, bool, bool, bool,
                          const TSPRect&, bool& done) {
        ++drawn;
        done = false;
    };
    QImage image(view.size(), QImage::Format_RGB32);
    view.render(&image);
    // The first entry counts once and the one over midnight twice, for day 0 and day 1, which
    // makes 3. The all-day entry is not announced here.
    EXPECT_EQ(drawn, 3) << "each timed box once per column it shows in";

    view.SetThemeStyle(tsRebar);
    EXPECT_EQ(view.BackgroundSurface(), view.ClientRect()) << "background and frame elements differ";
    view.SetThemeStyle(tsTreeView);
    const TSPRect whole = view.BackgroundSurface();
    // Coordinates start at the client area, inside the frame, so a surface that includes the frame
    // begins at a negative position.
    EXPECT_LT(whole.Left, 0) << "one surface over the whole window, frame included";
    EXPECT_EQ(whole.Width(), view.width());
    view.SetThemeStyle(tsTabSheet);
    EXPECT_EQ(view.GetThemeElement(), view.GetThemeFrameElement()) << "a bordered tab sheet is its pane";
    view.SetBorderStyle(bsNone);
    EXPECT_NE(view.GetThemeElement(), view.GetThemeFrameElement()) << "without a border it shows the tab body";
    // The switch is static and holds for all planners, so it is turned back on after the render,
    // or later tests would run without styles.
    TSPBasePlanner::SetUseVisualStyles(false);
    view.render(&image);
    TSPBasePlanner::SetUseVisualStyles(true);
}

// ---- Printing -----------------------------------------------------------------

namespace {

// A view whose fit-print step shrinks the print font, as the views do.
class ShrinkingView : public GridView
{
public:
    using GridView::GridView;
    // Adds up over all prints of this view and is never reset.
    int Shrinks = 0;

protected:
    void PrepareFitPrint(QPainter&, const TSPRect&) override
    {
        // Three steps at most, fewer if the font can't get smaller; only steps that succeeded are
        // counted.
        for (int i = 0; i < 3 && LowerPrintFontSize(); ++i)
            ++Shrinks;
    }
};

} // namespace

TEST(PlannerPrint, PrintsPagesToPdfAndRestoresItsFont)
{
    TSPCustomSource source;
    ShrinkingView view(Monday, 3);
    view.SetSource(&source);
    addEntry(source, at(0, 9), at(0, 11));
    QFont font = view.PrintFont();
    // A known size to compare with after each print, since a fitted print changes the font while
    // it runs.
    font.setPointSize(12);
    view.SetPrintFont(font);
    PrintTitle = "Week";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("week.pdf"));
    QPainter canvas;
    ASSERT_TRUE(canvas.begin(&printer));
    // The painter's origin is the corner of the printable area, so the page starts at 0, 0 and
    // takes only its size from the layout, in pixels at the printer's resolution.
    const TSPRect page = TSPRect::FromQRect(QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()));
    const int pages = view.PageCount(&canvas, page);
    EXPECT_GE(pages, 1);
    // Pages count from 1. Opening the painter has already started the first sheet, so newPage is
    // called only from page 2 on.
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            printer.newPage();
        view.Print(&canvas, page, clWhite, clSilver, clBlack, clBlack, p, false, false);
    }
    EXPECT_EQ(view.PrintFont().pointSize(), 12);

    view.Print(&canvas, page, clWhite, clSilver, clBlack, clBlack, 1, false, true);
    // The last argument of Print asks for a fitted print. Only that one ran the fit step; the
    // plain prints before it added nothing.
    EXPECT_EQ(view.Shrinks, 3);
    EXPECT_EQ(view.PrintFont().pointSize(), 12) << "the fitted size lasts one print";
    const QFont painterFont = canvas.font();
    try {
        // A fitted print puts everything on one page, so page 2 doesn't exist. The exception comes
        // while fonts may be changed, which is why both are compared afterwards.
        view.Print(&canvas, page, clWhite, clSilver, clBlack, clBlack, 2, false, true);
        FAIL() << "page 2 of a fitted print";
    } catch (const ESPPlannerError& error) {
        EXPECT_STREQ(error.what(), "The requested page is out of range");
    }
    EXPECT_EQ(view.PrintFont().pointSize(), 12) << "restored after the exception too";
    EXPECT_EQ(canvas.font(), painterFont);
    canvas.end();
    // Checked after canvas.end(), because the PDF is complete only once the painter has finished.
    EXPECT_GT(QFileInfo(dir.filePath("week.pdf")).size(), 0);
    // PrintTitle is global, so it is emptied again for the tests that follow.
    PrintTitle.clear();

    QImage image(200, 200, QImage::Format_RGB32);
    QPainter p(&image);
    // Returns the text of the exception, or an empty string if the print went through, so each bad
    // argument takes one line below.
    const auto message = [&](QPainter* c, const TSPRect& r, int pageNumber) {
        try {
            view.Print(c, r, clWhite, clSilver, clBlack, clBlack, pageNumber, false, false);
        } catch (const ESPPlannerError& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(message(nullptr, {0, 0, 100, 100}, 1), "A Canvas is required for printing");
    // Left and right are both 10, so the area has no width.
    EXPECT_EQ(message(&p, {10, 0, 10, 100}, 1), "An invalid printing area has been specified");
    EXPECT_EQ(message(&p, {0, 0, 100, 100}, 0), "The requested page is out of range");
    EXPECT_EQ(message(&p, {0, 0, 100, 100}, 10000), "The requested page is out of range");
    EXPECT_EQ(message(&p, {0, 0, 100, 100}, 1), "");
    // A page too small for one row still has a page count, one row each.
    EXPECT_EQ(view.PageCount(&p, {0, 0, 100, 3}), 48);
}
