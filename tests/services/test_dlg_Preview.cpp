// The page preview of notes: pages drawn ahead of showing, shown modally,
// printed.
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dlg_Preview.h"
#include "myWebBrowser.h"
#include "myglobal.h"
#include "mytool_forms.h"
#include "mytool_start.h"
#include "mytranstext.h"
#include "test_printers.h"
#include "testsupport.h"

namespace {

// Swaps process-wide state for each test: the program folder, the maximized flag, the language
// texts, the print dialog handler and the print command. SetUp saves the two AAA values before it
// changes anything, so TearDown puts back the right ones even after a failed ASSERT in SetUp.
class PreviewTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString savedProgramDir;
    bool savedMaximized = false;

    void SetUp() override
    {
        savedProgramDir = AAA.ProgramDir;
        savedMaximized = AAA.PreviewMaximized;
        // A language file of our own shows that the captions are its texts.
        QByteArray texts = "1010,Close it\r\n2029,Print it\r\n2235,Preview of the pages\r\n";
        for (int i = 3001; i <= 3010; ++i)
            texts += QByteArray::number(i) + ",Filler\r\n";
        ASSERT_TRUE(testsupport::writeBytes(dir.path() + "/lang/english.lng", texts));
        // LoadLanguageFile gets a bare file name, so ProgramDir has to point at the test folder,
        // with its lang subfolder, before the load.
        AAA.ProgramDir = dir.path();
        InitLanguageTexts();
        ASSERT_TRUE(LoadLanguageFile("english.lng"));
    }
    void TearDown() override
    {
        // The form preparation started the services.
        EndServices();
        // Handler and print command outlive a test body. The command set in the print button test
        // refers to a local counter, so neither may stay installed for the next test.
        SetPrintDialogHandler(nullptr);
        TdlgPreview::SetPrintCommand(nullptr);
        AAA.ProgramDir = savedProgramDir;
        AAA.PreviewMaximized = savedMaximized;
    }

    // The print dialog is answered with a PDF file in the test folder.
    QString printToPdf(const QString& name)
    {
        const QString pdf = dir.path() + "/" + name;
        // The path is captured by value because the handler runs long after this function has
        // returned. No file is made here; it appears only when something really prints, and the
        // tests use that as evidence.
        SetPrintDialogHandler([pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        return pdf;
    }

    static int pdfPageCount(const QByteArray& pdf)
    {
        // Counts the page objects in the raw PDF bytes. The lookahead rejects "/Type /Pages", the
        // page tree node, which would otherwise add one to the count. Latin-1 turns each byte into
        // one character, so binary streams do no harm to the search.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
        return int(QString::fromLatin1(pdf).count(page));
    }

    // Draws count pages, each with a frame around its page rectangle and
    // its number.
    static void drawPages(TPrintPreview& pages, int count)
    {
        pages.BeginDoc();
        for (int i = 1; i <= count; ++i) {
            // BeginDoc already opens page 1, so three pages need only two NewPage calls; one more
            // would leave an extra page.
            if (i > 1)
                pages.NewPage();
            QPainter* canvas = pages.Canvas();
            // A failed ASSERT leaves only this helper, which must return void for that, and the
            // calling test goes on with its own checks.
            ASSERT_NE(canvas, nullptr);
            // PagesAreScaledToTheTargetResolution samples this black area near its corners, so the
            // fill has to cover the whole page rectangle.
            canvas->fillRect(pages.PageRect(), Qt::black);
            canvas->setPen(Qt::white);
            canvas->drawText(pages.PageRect(), Qt::AlignCenter, QStringLiteral("Page %1").arg(i));
        }
        pages.EndDoc();
    }
};

} // namespace

TEST_F(PreviewTest, PageDocumentFollowsBeginNewPageAndEnd)
{
    TdlgPreview preview;
    TPrintPreview& pages = *preview.PrintPreview1;
    // The canvas exists only between BeginDoc and EndDoc; before and after, the pointer is null.
    EXPECT_EQ(pages.Canvas(), nullptr);
    // Outside a document these do nothing.
    pages.NewPage();
    pages.EndDoc();
    EXPECT_EQ(pages.TotalPages(), 0);

    const QRect page = pages.PageRect();
    EXPECT_EQ(page.topLeft(), QPoint(0, 0));
    EXPECT_GT(page.width(), 300);
    EXPECT_GT(page.height(), page.width());

    drawPages(pages, 3);
    EXPECT_FALSE(pages.Printing());
    EXPECT_EQ(pages.Canvas(), nullptr);
    EXPECT_EQ(pages.TotalPages(), 3);
    EXPECT_EQ(pages.pageCount(), 3);

    // A new document replaces the old one.
    drawPages(pages, 1);
    EXPECT_EQ(pages.TotalPages(), 1);
    EXPECT_EQ(pages.pageCount(), 1);
}

// Pages from a page drawer are drawn at the resolution of the printer they
// go to, within its printable area, on the page set-up the preview was
// given; a canvas document started afterwards replaces them.
TEST_F(PreviewTest, DrawnPagesFollowTheGivenPageSetUpAndTheTargetResolution)
{
    QPrinter chosen(QPrinter::HighResolution);
    chosen.setPageSize(QPageSize(QPageSize::Letter));
    chosen.setPageOrientation(QPageLayout::Landscape);
    // Full page is switched on to show that the preview takes over page size and orientation but
    // not this setting, which is expected to be off further down.
    chosen.setFullPage(true);
    TdlgPreview preview(nullptr, &chosen);
    TPrintPreview& pages = *preview.PrintPreview1;
    const QPageLayout layout = pages.Printer()->pageLayout();
    EXPECT_EQ(layout.pageSize().id(), QPageSize::Letter);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_FALSE(pages.Printer()->fullPage());
    EXPECT_GT(pages.PageRect().width(), pages.PageRect().height());

    // The drawer keeps a reference to this list, so the list has to be alive whenever pages are
    // drawn.
    QList<QPair<int, QRect>> drawn;
    pages.SetPageDrawer(2, [&](QPainter& painter, const QRect& page, int index) {
        drawn.append({index, page});
        painter.fillRect(page, Qt::black);
    });
    EXPECT_EQ(pages.TotalPages(), 2);
    // Setting the drawer may already have drawn the pages for the screen. Clearing the list leaves
    // only the calls made by PrintPages to be counted.
    drawn.clear();

    QPrinter target(QPrinter::HighResolution);
    target.setOutputFormat(QPrinter::PdfFormat);
    target.setOutputFileName(dir.path() + "/drawn.pdf");
    target.setPageLayout(layout);
    ASSERT_TRUE(pages.PrintPages(target));
    // With full page off, the width and height of a QPrinter are those of its printable area in
    // its own dots. An equal rectangle therefore proves that the pages were laid out for this
    // target and not for the preview's printer.
    const QRect printable(0, 0, target.width(), target.height());
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_EQ(drawn[0], qMakePair(0, printable));
    EXPECT_EQ(drawn[1], qMakePair(1, printable));
    EXPECT_EQ(pdfPageCount(testsupport::readBytes(dir.path() + "/drawn.pdf")), 2);

    drawPages(pages, 1);
    drawn.clear();
    EXPECT_EQ(pages.TotalPages(), 1);
    ASSERT_TRUE(pages.PrintPages(target));
    // The canvas document has taken the drawer's place, so printing to the same target must not
    // call the drawer again.
    EXPECT_TRUE(drawn.isEmpty());
}

TEST_F(PreviewTest, PagesAreScaledToTheTargetResolution)
{
    TdlgPreview preview;
    TPrintPreview& pages = *preview.PrintPreview1;
    drawPages(pages, 1);

    // On a device of 300 DPI the black page rectangle covers the printable
    // area from corner to corner and nothing beyond it.
    const int dpi = 300;
    const QSize printable = pages.Printer()->pageLayout().paintRectPixels(dpi).size();
    // The 40 extra pixels to the right and below stay white unless the page is drawn too large;
    // two samples further down lie in them.
    QImage image(printable + QSize(40, 40), QImage::Format_RGB32);
    // QImage takes dots per metre: 300 / 0.0254 is about 11811. This is how the image presents
    // itself as a 300 DPI device.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        pages.DrawPage(0, painter);
        pages.DrawPage(5, painter); // no such page: nothing
    }
    const int w = printable.width();
    const int h = printable.height();
    // The samples stay three pixels inside each edge, which leaves room for rounding: the last
    // column is w - 1, so w - 4 is three away from it.
    for (const QPoint& p : {QPoint(3, 3), QPoint(w - 4, 3), QPoint(3, h - 4), QPoint(w - 4, h - 4)})
        EXPECT_EQ(qGray(image.pixel(p)), 0) << p.x() << "," << p.y();
    for (const QPoint& p : {QPoint(w + 10, 10), QPoint(10, h + 10)})
        EXPECT_EQ(qGray(image.pixel(p)), 255) << p.x() << "," << p.y();
}

TEST_F(PreviewTest, WindowShowsThePagesModallyAndKeepsItsMaximizedState)
{
    TdlgPreview preview;
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Preview of the pages"));
    EXPECT_EQ(preview.pbPrint->text(), QStringLiteral("Print it"));
    EXPECT_EQ(preview.pbClose->text(), QStringLiteral("Close it"));
    EXPECT_TRUE(preview.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(preview.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    drawPages(*preview.PrintPreview1, 2);

    AAA.PreviewMaximized = true;
    bool shown = false;
    // ExecPreviewWindow blocks until the window closes, so the checks are queued beforehand and
    // run inside its event loop. If they never ran, shown would stay false and the test would
    // fail.
    QTimer::singleShot(0, &preview, [&] {
        shown = preview.isVisible() && preview.isModal() && preview.isMaximized();
        preview.TBXItem2Click();
        EXPECT_EQ(preview.PrintPreview1->zoomMode(), QPrintPreviewWidget::FitToWidth);
        preview.TBXItem1->trigger();
        EXPECT_EQ(preview.PrintPreview1->zoomMode(), QPrintPreviewWidget::FitInView);
        preview.TBXItem3->trigger();
        EXPECT_EQ(preview.PrintPreview1->zoomMode(), QPrintPreviewWidget::CustomZoom);
        EXPECT_DOUBLE_EQ(preview.PrintPreview1->zoomFactor(), 1.0);
        // The user leaves the window normal-sized; Escape closes it.
        preview.showNormal();
        // Closing has to come after showNormal: the flag was true on opening, so finding it false
        // afterwards shows that the state at closing was written back.
        preview.ActionESC->trigger();
    });
    EXPECT_EQ(ExecPreviewWindow(preview), QDialog::Rejected);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(AAA.PreviewMaximized);
}

TEST_F(PreviewTest, APreviewThatDidNotSizeItselfOpensLargeEnoughToShowAPage)
{
    // Qt's print preview (notes, diagrams, HTML pages) asks for little more
    // than its tool bar; the program's own preview sizes itself. Opened
    // maximized, the preview takes that size when it is set back.
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        AAA.PreviewMaximized = maximized;
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog qtPreview(&printer);
        TdlgPreview ownPreview;
        // Taken before the window is shown, as the size that ExecPreviewWindow has to leave alone.
        const QSize ownSize = ownPreview.size();
        for (QDialog* preview : {static_cast<QDialog*>(&qtPreview), static_cast<QDialog*>(&ownPreview)}) {
            QSize shownSize;
            QTimer::singleShot(0, preview, [&] {
                // A maximized window reports the size of the screen area, so it is set back first;
                // only then does size() tell the normal size.
                if (maximized)
                    preview->showNormal();
                shownSize = preview->size();
                preview->reject();
            });
            ExecPreviewWindow(*preview);
            const QRect room = preview->screen()->availableGeometry();
            if (preview == &qtPreview) {
                // The smaller bound counts, so the test also holds on small screens: with 600
                // pixels of available height, at most 540 are demanded.
                EXPECT_GE(shownSize.height(), qMin(ScaleToDpi(720), room.height() * 9 / 10));
                EXPECT_GE(shownSize.width(), qMin(ScaleToDpi(860), room.width() * 9 / 10));
                EXPECT_LE(shownSize.height(), room.height());
                EXPECT_LE(shownSize.width(), room.width());
            } else {
                EXPECT_EQ(shownSize, ownSize);
            }
        }
    }
}

TEST_F(PreviewTest, PrintButtonRunsThePrintCommandOrPrintsTheShownPages)
{
    TdlgPreview preview;
    drawPages(*preview.PrintPreview1, 3);

    int commands = 0;
    TdlgPreview::SetPrintCommand([&] { ++commands; });
    const QString pdf = printToPdf("pages.pdf");
    preview.pbPrint->trigger();
    EXPECT_EQ(commands, 1);
    // The dialog handler would have produced this file, so its absence shows that the command
    // replaced the built-in print instead of running beside it.
    EXPECT_FALSE(QFile::exists(pdf));

    // Without a command the same button falls back to printing the three pages drawn above.
    TdlgPreview::SetPrintCommand(nullptr);
    preview.pbPrint->trigger();
    const QByteArray bytes = testsupport::readBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_EQ(pdfPageCount(bytes), 3);
}
