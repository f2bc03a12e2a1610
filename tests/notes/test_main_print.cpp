// Printing: the header and footer placeholders, the alignment settings,
// the page set-up, a rich-text note and a month view printed to PDF (the
// pages turned into pictures with pdftoppm when it is installed), the
// previews of notes with the PreviewMaximized setting, and diagrams and
// tables through their own printing.
#include "exporttest.h"

#include "../organizer/viewtest.h"

#include <QLabel>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include "dlg_Preview.h"
#include "dlg_SpreadSheetPrintPreview.h"
#include "main_print.h"
#include "myWebBrowser.h"
#include "mytranstext.h"
#include "qvrichedit.h"

namespace {

// Prints through the print dialog into a PDF file instead of asking.
class PdfPrintDialog
{
public:
    explicit PdfPrintDialog(const QString& file) : file(file)
    {
        SetPrintDialogHandler([this](QPrinter& printer, QWidget*) {
            ++runs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(this->file);
            return true;
        });
    }
    ~PdfPrintDialog() { SetPrintDialogHandler({}); }
    QString file;
    int runs = 0;
};

// The pages of a PDF file as pictures (pdftoppm of poppler-utils); empty
// when the tool is missing. Copies stay in /tmp/quorvane-print-pictures
// for a look at them.
QList<QImage> pdfPages(const QString& pdf, const QString& name)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (tool.isEmpty())
        return {};
    // Beside the PDF, in the test's own folder: tests run side by side.
    const QString folder = QFileInfo(pdf).absolutePath() + QStringLiteral("/pictures");
    QDir().mkpath(folder);
    for (const QString& old : QDir(folder).entryList({name + "-*.png"}))
        QFile::remove(folder + "/" + old);
    QProcess process;
    process.start(tool, {"-r", "60", "-png", pdf, folder + "/" + name});
    process.waitForFinished(60000);
    QList<QImage> pages;
    for (const QString& page : QDir(folder).entryList({name + "-*.png"}, QDir::Files, QDir::Name))
        pages << QImage(folder + "/" + page);
    return pages;
}

// The text of each page of a PDF file (pdftotext of poppler-utils), blanks
// run together; empty when the tool is missing.
QStringList pdfPageTexts(const QString& pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {"-layout", pdf, "-"});
    process.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

// How much of a band of the picture is not white (0..1).
double inkIn(const QImage& page, const QRect& band)
{
    int ink = 0;
    const QRect area = band.intersected(page.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(page.pixel(x, y)) < 160 ? 1 : 0;
    return area.isEmpty() ? 0 : double(ink) / (area.width() * area.height());
}

} // namespace

TEST(PrintHeaderFooter, PlaceholdersAreFilledInOnePass)
{
    const QString notes = QStringLiteral("/home/u/notes");
    const QString note = QStringLiteral("/home/u/notes/Work/R&p plan.rvf");
    const struct
    {
        const char* text;
        bool header;
        const char* expanded;
    } cases[] = {
        {"&fn  -  Page &p of &P", false, "Work/R&p plan.rvf  -  Page 2 of 7"},
        {"&FN | &n", false, "Work/R&p plan.rvf | &n"},
        {"&n", true, "R&p plan.rvf"},
        {"&N (&p/&P) &fn", true, "R&p plan.rvf (2/7) &fn"},
        {"Q&A &&p", true, "Q&A &2"},
        {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPrintHeaderFooter(QString::fromUtf8(c.text), c.header, note, notes, 2, 7),
                  QString::fromUtf8(c.expanded))
            << c.text;
    EXPECT_EQ(ExpandPrintHeaderFooter("&fn", false, "/elsewhere/x.rvf", notes, 1, 1), "/elsewhere/x.rvf");
}

TEST(PrintHeaderFooter, AlignmentSettingsIgnoreLetterCase)
{
    const struct
    {
        const char* setting;
        Qt::Alignment alignment;
    } cases[] = {{"right", Qt::AlignRight}, {"RIGHT", Qt::AlignRight}, {"Center", Qt::AlignHCenter},
                 {"left", Qt::AlignLeft},   {"middle", Qt::AlignLeft}, {"", Qt::AlignLeft}};
    for (const auto& c : cases)
        EXPECT_EQ(PrintAlignmentFromSetting(c.setting), c.alignment) << c.setting;
    for (const char* setting : {"left", "right", "center"})
        EXPECT_EQ(PrintAlignmentSetting(PrintAlignmentFromSetting(setting)), setting);
}

// A month with entries printed on exactly one PDF page by the calendar
// pages' print routine.
TEST_F(ViewTest, MonthViewPrintsOnePageToPdf)
{
    TSPMonthPlanner view;
    setUpView(view, 900, 700);
    view.SetDate(day(2025, 9, 15));
    fillSample(source, view.FirstShownDay(), 42);
    timed(day(2025, 9, 17, 9), day(2025, 9, 17, 10), QStringLiteral("Dentist"));
    PrintTitle = QStringLiteral("September 2025");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("month.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter painter(&printer);
        PrintPlannerViewPage(view, painter, QRect(0, 0, printer.width(), printer.height()));
    }
    PrintTitle.clear();
    ASSERT_GT(QFileInfo(pdf).size(), 1000);
    const QList<QImage> pages = pdfPages(pdf, "month");
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(pages.size(), 1);
    const QImage& page = pages[0];
    // A grid over the whole page below the title, a margin all round.
    EXPECT_GT(inkIn(page, QRect(0, page.height() / 4, page.width(), page.height() / 2)), 0.01);
    EXPECT_EQ(inkIn(page, QRect(0, 0, page.width(), 3)), 0);
}

namespace {

class PrintCommandTest : public exporttest::StartedWindowTest
{
protected:
    void writeNotes() override
    {
        RichTextDocument doc;
        QStringList lines;
        for (int i = 1; i <= 120; ++i)
            lines << QStringLiteral("Line %1 of a long note that needs more than one page.").arg(i);
        qvrichtext::SetPlainText(&doc, lines.join('\n'));
        QTextCursor cursor(&doc);
        QImage picture(200, 120, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        ASSERT_TRUE(qvrichtext::InsertImage(cursor, picture));
        writeNote("Work/Long.rvf", qvrichtext::WriteRvf(doc));
        writeNote("Table.tbl", testsupport::readBytes(testsupport::dataPath("table/shopping.tbl")));
        writeNote("Diagram.dgr",
                  testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Modules.dgr"));
    }

    // The printer of notes and calendar pages keeps what a print dialog
    // chose for the rest of the session, here the test program: a test that
    // changes its page set-up, copies or range takes them first and puts
    // them back at its end, so the tests pass in any order.
    struct NotePrinterState
    {
        QPageLayout layout;
        int copies = 1;
        bool collate = true;
        QPrinter::PrintRange range = QPrinter::AllPages;
        QPrinter::PageOrder order = QPrinter::FirstPageFirst;
        int from = 0;
        int to = 0;
        bool taken = false;

        void take(const QPrinter& printer)
        {
            if (taken)
                return;
            layout = printer.pageLayout();
            copies = printer.copyCount();
            collate = printer.collateCopies();
            range = printer.printRange();
            order = printer.pageOrder();
            from = printer.fromPage();
            to = printer.toPage();
            taken = true;
        }
        void give(QPrinter& printer) const
        {
            printer.setPageLayout(layout);
            printer.setCopyCount(copies);
            printer.setCollateCopies(collate);
            printer.setPrintRange(range);
            printer.setPageOrder(order);
            printer.setFromTo(from, to);
        }
    };
    // Through a print dialog that is cancelled: nothing prints. The current
    // module or note must print on that printer (a calendar view or a rich
    // text note).
    void giveBack(const NotePrinterState& state)
    {
        if (!state.taken)
            return;
        SetPrintDialogHandler([&state](QPrinter& printer, QWidget*) {
            state.give(printer);
            return false;
        });
        form->ActionPrintExecute();
        SetPrintDialogHandler({});
    }
};

} // namespace

TEST_F(PrintCommandTest, RichTextNoteToPdfWithHeaderFooterAndMargins)
{
    AAA.RtfPrintHeader = QStringLiteral("Header &n");
    AAA.RtfPrintFooter = QStringLiteral("&fn  -  Page &p of &P");
    AAA.RtfPrintAlignHeader = QStringLiteral("Center");
    AAA.RtfPrintAlignFooter = QStringLiteral("RIGHT");
    AAA.RtfPrintMarginLeft = 25;
    AAA.RtfPrintMarginTop = 20;
    AAA.RtfPrintMarginRight = 20;
    AAA.RtfPrintMarginBottom = 20;
    const AAA_STRUCT before = AAA;
    openNote("Work/Long.rvf");

    PdfPrintDialog dialog(root.path() + "/note.pdf");
    // Printed twice: the second print has the same header and footer.
    for (int run = 1; run <= 2; ++run) {
        form->ActionPrint->trigger();
        ASSERT_EQ(dialog.runs, run);
        ASSERT_GT(QFileInfo(dialog.file).size(), 1000);
        // The settings keep their placeholders for the next print.
        EXPECT_EQ(AAA.RtfPrintHeader, before.RtfPrintHeader);
        EXPECT_EQ(AAA.RtfPrintFooter, before.RtfPrintFooter);
        const QStringList texts = pdfPageTexts(dialog.file);
        if (texts.isEmpty())
            continue;
        ASSERT_EQ(texts.size(), 2);
        for (int page = 0; page < 2; ++page) {
            EXPECT_TRUE(texts[page].startsWith("Header Long.rvf ")) << texts[page].left(80).toStdString();
            EXPECT_TRUE(texts[page].endsWith(QStringLiteral(" Work/Long.rvf - Page %1 of 2").arg(page + 1)))
                << texts[page].right(80).toStdString();
        }
        EXPECT_TRUE(texts[0].contains("Line 1 of")) << run;
        EXPECT_TRUE(texts[1].contains("Line 120 of")) << run;
    }

    const QList<QImage> pages = pdfPages(dialog.file, "note");
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_GE(pages.size(), 2);
    const QImage& first = pages[0];
    const double mm = first.width() / 210.0;
    // No ink in the left margin (25 mm) below the header; text within it.
    EXPECT_EQ(inkIn(first, QRect(0, int(25 * mm), int(24 * mm), int(240 * mm))), 0);
    EXPECT_GT(inkIn(first, QRect(int(25 * mm), int(20 * mm), int(100 * mm), int(200 * mm))), 0.01);
    // The header sits centred in the top margin, the footer at the right in
    // the bottom margin.
    EXPECT_GT(inkIn(first, QRect(int(80 * mm), int(8 * mm), int(50 * mm), int(12 * mm))), 0);
    EXPECT_EQ(inkIn(first, QRect(0, int(8 * mm), int(60 * mm), int(12 * mm))), 0);
    const int footerTop = first.height() - int(20 * mm);
    EXPECT_GT(inkIn(first, QRect(int(130 * mm), footerTop, int(60 * mm), int(12 * mm))), 0);
    EXPECT_EQ(inkIn(first, QRect(0, footerTop, int(60 * mm), int(12 * mm))), 0);
}

// A picture much wider than the page is printed whole, within the margins.
TEST(RichTextPrint, PictureWiderThanThePageIsPrintedWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(4000, 200, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter(&picture).fillRect(3000, 0, 1000, 200, Qt::red); // its right end
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Before"));
    cursor.insertBlock();
    ASSERT_TRUE(qvrichtext::InsertImage(cursor, picture));
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_EQ(PrintRichTextDocument(doc, printer, TRichTextPrintSetup(), QString(), QString()), 1);

    const QList<QImage> pages = pdfPages(pdf, "wide");
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(pages.size(), 1);
    const QImage& page = pages[0];
    const double mm = page.width() / 210.0;
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            red += page.pixelColor(x, y).red() > 200 && page.pixelColor(x, y).green() < 80 ? 1 : 0;
    EXPECT_GT(red, 50); // the right end is on the page
    // Nothing in the right margin (20 mm).
    EXPECT_EQ(inkIn(page, QRect(page.width() - int(19 * mm), 0, int(19 * mm), page.height())), 0);
}

// The text of a PDF page within a rectangle given in millimetres from the
// page's top left corner: what is drawn there and not cut away by the clip
// of the text area (pdftotext alone also gives clipped-away text).
QString pdfTextWithin(const QString& pdf, const QRectF& mm)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    const auto points = [](qreal millimetres) { return QString::number(qRound(millimetres * 72 / 25.4)); };
    QProcess process;
    process.start(tool, {"-r", "72", "-x", points(mm.left()), "-y", points(mm.top()), "-W",
                         points(mm.width()), "-H", points(mm.height()), pdf, "-"});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput()).simplified();
}

// Tables wider than the page, from a picture in a cell or from columns of
// fixed widths (as pasted from web pages), are printed whole within the
// margins, smaller, instead of losing their right part at the margin.
TEST(RichTextPrint, ContentWiderThanThePageIsPrintedWholeWithinTheMargins)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(3000, 200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    RichTextDocument doc;
    QTextOption wrap = doc.defaultTextOption();
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere); // as the editor sets it
    doc.setDefaultTextOption(wrap);
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Before the tables"));
    QTextTable* pictureTable = cursor.insertTable(1, 3);
    cursor = pictureTable->cellAt(0, 0).firstCursorPosition();
    cursor.insertText(QStringLiteral("Leftcell"));
    cursor = pictureTable->cellAt(0, 1).firstCursorPosition();
    ASSERT_TRUE(qvrichtext::InsertImage(cursor, picture));
    cursor = pictureTable->cellAt(0, 2).firstCursorPosition();
    cursor.insertText(QStringLiteral("Rightcell"));
    cursor = pictureTable->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    QTextTableFormat fixed;
    fixed.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 900), QTextLength(QTextLength::FixedLength, 900)});
    QTextTable* fixedTable = cursor.insertTable(1, 2, fixed);
    cursor = fixedTable->cellAt(0, 0).firstCursorPosition();
    cursor.insertText(QStringLiteral("Firstcolumn"));
    cursor = fixedTable->cellAt(0, 1).firstCursorPosition();
    cursor.insertText(QStringLiteral("Secondcolumn"));

    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    TRichTextPrintSetup setup;
    setup.Footer = QStringLiteral("Page &p of &P");
    ASSERT_EQ(PrintRichTextDocument(doc, printer, setup, QString(), QString()), 1);

    // Between the left (25 mm) and right (20 mm) margins of the A4 page.
    const QString text = pdfTextWithin(pdf, QRectF(24, 0, 210 - 24 - 19, 297));
    for (const char* word :
         {"Before the tables", "Leftcell", "Rightcell", "Firstcolumn", "Secondcolumn", "Page 1 of 1"})
        EXPECT_TRUE(text.contains(QLatin1String(word))) << word << " in: " << text.toStdString();
    const QList<QImage> pages = pdfPages(pdf, "widetables");
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const double mm = pages[0].width() / 210.0;
    EXPECT_EQ(inkIn(pages[0], QRect(pages[0].width() - int(19 * mm), 0, int(19 * mm), pages[0].height())), 0);
}

// A table wider than the page, or a line that does not break (a
// preformatted paragraph, a note shown without word wrap), prints within
// the margins by itself: the rest of a long note keeps its size and so its
// number of pages. (The whole note was drawn smaller to fit the widest
// thing in it, a long note in tiny letters for one wide table.)
TEST(RichTextPrint, AWideTableOrLongLineLeavesTheRestOfTheNoteAtItsSize)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("Para%1 of the note, with words enough for a line of its own.").arg(i);
    const QString text = lines.join('\n');
    QImage picture(3000, 150, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString longLine = QStringList(QList<QString>(60, QStringLiteral("word"))).join(QLatin1Char(' ')) +
                             QStringLiteral(" Lineend");

    const auto print = [&](const QTextDocument& doc, const QString& name) {
        const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        TRichTextPrintSetup setup;
        setup.Footer = QStringLiteral("Page &p of &P");
        const int sheets = PrintRichTextDocument(doc, printer, setup, QString(), QString());
        return std::make_pair(sheets, pdf);
    };
    RichTextDocument plain;
    qvrichtext::SetPlainText(&plain, text);
    const int pages = print(plain, QStringLiteral("plain")).first;
    ASSERT_GT(pages, 4);

    const struct
    {
        const char* name;
        const char* html; // after the text
        bool picture;     // in the table's middle cell
        bool noWrap;      // as the editor without word wrap
        QStringList words;
    } cases[] = {
        {"table and columns of fixed widths",
         "<table width=\"2400\" border=\"1\"><tr><td width=\"1200\">Firstcolumn</td>"
         "<td width=\"1200\">Secondcolumn</td></tr></table>",
         false,
         false,
         {"Firstcolumn", "Secondcolumn"}},
        {"columns of fixed widths beside one without",
         "<table border=\"1\"><tr><td width=\"1500\">Firstcolumn</td><td>Middlecolumn</td>"
         "<td width=\"1500\">Lastcolumn</td></tr></table>",
         false,
         false,
         {"Firstcolumn", "Middlecolumn", "Lastcolumn"}},
        {"picture in a cell", "", true, false, {"Leftcell", "Rightcell"}},
        {"preformatted line", "", false, false, {"Lineend"}},
        {"note without word wrap", "", false, true, {"Lineend"}},
    };
    for (const auto& c : cases) {
        RichTextDocument doc;
        qvrichtext::SetPlainText(&doc, text);
        QTextCursor cursor(&doc);
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        if (c.picture) {
            QTextTable* table = cursor.insertTable(1, 3);
            QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
            cell.insertText(QStringLiteral("Leftcell"));
            cell = table->cellAt(0, 1).firstCursorPosition();
            ASSERT_TRUE(qvrichtext::InsertImage(cell, picture));
            cell = table->cellAt(0, 2).firstCursorPosition();
            cell.insertText(QStringLiteral("Rightcell"));
        } else if (c.noWrap) {
            cursor.insertText(longLine);
            QTextOption option = doc.defaultTextOption();
            option.setWrapMode(QTextOption::NoWrap);
            doc.setDefaultTextOption(option);
        } else if (*c.html) {
            cursor.insertHtml(QLatin1String(c.html));
        } else {
            QTextBlockFormat preformatted;
            preformatted.setNonBreakableLines(true); // as "white-space: pre" reads
            cursor.setBlockFormat(preformatted);
            cursor.insertText(longLine);
        }
        const auto [sheets, pdf] = print(doc, QStringLiteral("wide"));
        EXPECT_GE(sheets, pages) << c.name;
        EXPECT_LE(sheets, pages + 1) << c.name;
        // Between the left (25 mm) and right (20 mm) margins of the A4 page.
        const QString within = pdfTextWithin(pdf, QRectF(24, 0, 210 - 24 - 19, 297));
        for (const QString& word : c.words)
            EXPECT_TRUE(within.contains(word)) << c.name << ": " << word.toStdString();
        EXPECT_TRUE(within.contains(QStringLiteral("Para300 of"))) << c.name;
    }
}

// With margins too small for them, the header and footer lines still
// stand apart from the text.
TEST(RichTextPrint, HeaderAndFooterNeverCoverTheText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RichTextDocument doc;
    QStringList lines;
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Line %1 ").arg(i) + QString(300, QLatin1Char('x'));
    qvrichtext::SetPlainText(&doc, lines.join('\n'));
    TRichTextPrintSetup setup;
    setup.Header = QStringLiteral("Header");
    setup.Footer = QStringLiteral("Page &p of &P");
    setup.MarginLeft = setup.MarginTop = setup.MarginRight = setup.MarginBottom = 0;
    const QString pdf = dir.filePath(QStringLiteral("margins.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_GE(PrintRichTextDocument(doc, printer, setup, QString(), QString()), 2);

    const QList<QImage> pages = pdfPages(pdf, "margins");
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const QImage& page = pages[0];
    // The text fills the whole width; the header and footer are right-aligned,
    // so left of them nothing is drawn in their bands.
    const int band = page.height() / 80; // about a line of the band font
    EXPECT_GT(inkIn(page, QRect(page.width() * 3 / 4, 0, page.width() / 4, band)), 0);
    EXPECT_EQ(inkIn(page, QRect(0, 0, page.width() / 2, band)), 0);
    EXPECT_GT(inkIn(page, QRect(page.width() * 3 / 4, page.height() - band, page.width() / 4, band)), 0);
    EXPECT_EQ(inkIn(page, QRect(0, page.height() - band, page.width() / 2, band)), 0);
    EXPECT_GT(inkIn(page, QRect(0, page.height() / 4, page.width(), page.height() / 2)), 0.01);
}

// Margins smaller than the border the printer cannot print on (its
// minimum margins) are widened to it: the text, the header and the footer
// stay where the printer prints, as the editor's line width at the
// printer's margins counts them. (They were drawn up to the paper's edge,
// and the printer cut them off.)
TEST(RichTextPrint, NothingIsDrawnWhereThePrinterCannotPrint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RichTextDocument doc;
    QStringList words;
    for (int i = 1; i <= 3000; ++i)
        words << QStringLiteral("w%1").arg(i);
    qvrichtext::SetPlainText(&doc, words.join(' '));
    TRichTextPrintSetup setup;
    setup.Header = QStringLiteral("Header");
    setup.Footer = QStringLiteral("Page &p of &P");
    setup.MarginLeft = setup.MarginTop = setup.MarginBottom = 0;
    setup.MarginRight = 30; // wider than the printer's border: kept
    const QString pdf = dir.filePath(QStringLiteral("border.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // A printer that cannot print within 12 mm of the paper's edges.
    const QMarginsF border(12, 12, 12, 12);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, border,
                                      QPageLayout::Millimeter, border));
    ASSERT_GE(PrintRichTextDocument(doc, printer, setup, QString(), QString()), 2);

    const QList<QImage> pages = pdfPages(pdf, "border");
    if (pages.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const QImage& page = pages[0];
    const double mm = page.width() / 210.0;
    const int edge = int(11.5 * mm);
    EXPECT_EQ(inkIn(page, QRect(0, 0, edge, page.height())), 0) << "left";
    EXPECT_EQ(inkIn(page, QRect(0, 0, page.width(), edge)), 0) << "top";
    EXPECT_EQ(inkIn(page, QRect(0, page.height() - edge, page.width(), edge)), 0) << "bottom";
    EXPECT_EQ(inkIn(page, QRect(page.width() - int(29.5 * mm), 0, int(29.5 * mm), page.height())), 0)
        << "right";
    // The text begins at the printer's border, the header and footer within it.
    EXPECT_GT(inkIn(page, QRect(int(12 * mm), page.height() / 3, int(10 * mm), page.height() / 3)), 0.01);
    EXPECT_GT(inkIn(page, QRect(page.width() / 2, int(12 * mm), page.width() / 2, int(6 * mm))), 0);
    EXPECT_GT(
        inkIn(page, QRect(page.width() / 2, page.height() - int(18 * mm), page.width() / 2, int(6 * mm))), 0);
}

// A header or footer wider than the page keeps both its ends: the start of
// the note's path and the page number; it was cut off at the margin.
TEST(RichTextPrint, AHeaderOrFooterWiderThanThePageKeepsBothEnds)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RichTextDocument doc;
    qvrichtext::SetPlainText(&doc, QStringLiteral("Text"));
    const QString folders = QStringLiteral("Projects of the year/Customers far away/The last meeting of all");
    TRichTextPrintSetup setup;
    setup.Header = QStringLiteral("Start of the header, then a long way to go until its end");
    setup.Footer = QStringLiteral("&fn  -  Page &p of &P");
    setup.HeaderAlignment = Qt::AlignLeft;
    const QString pdf = dir.filePath(QStringLiteral("bands.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A6));
    ASSERT_EQ(PrintRichTextDocument(doc, printer, setup, "/notes/" + folders + "/Minutes.rvf",
                                    QStringLiteral("/notes")),
              1);
    const QString text = pdfPageTexts(pdf).join(' ');
    EXPECT_TRUE(text.contains(QStringLiteral("Start of the"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("until its end"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Projects of"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1"))) << text.toStdString();
}

// Every paragraph of a long note is on paper once, in order, on whatever
// paper and with whatever margins, and every page has its header and its
// footer with the right number. (A line at a page end was also written,
// hidden, into the page before; and after a number of pages a line could
// lie across the page end, cut in half there and printed again.)
TEST(RichTextPrint, EveryParagraphOnceInOrderWithTheBandsOnEveryPage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RichTextDocument doc;
    QStringList lines;
    for (int i = 1; i <= 3000; ++i)
        lines << QStringLiteral("Para%1 end").arg(i);
    qvrichtext::SetPlainText(&doc, lines.join('\n'));

    const struct
    {
        const char* name;
        QPageSize::PageSizeId paper;
        QPageLayout::Orientation orientation;
        int left, top, right, bottom;
    } cases[] = {
        {"A4, the default margins", QPageSize::A4, QPageLayout::Portrait, 25, 20, 20, 20},
        {"A5", QPageSize::A5, QPageLayout::Portrait, 25, 20, 20, 20},
        {"Letter, landscape", QPageSize::Letter, QPageLayout::Landscape, 25, 20, 20, 20},
        {"no margins", QPageSize::A4, QPageLayout::Portrait, 0, 0, 0, 0},
        {"margins of a third of the page", QPageSize::A4, QPageLayout::Portrait, 80, 100, 80, 100},
        {"A6, odd margins", QPageSize::A6, QPageLayout::Portrait, 3, 7, 11, 3},
    };
    for (const auto& c : cases) {
        TRichTextPrintSetup setup;
        setup.Header = QStringLiteral("Head &n");
        setup.Footer = QStringLiteral("&fn Page &p of &P");
        setup.MarginLeft = c.left;
        setup.MarginTop = c.top;
        setup.MarginRight = c.right;
        setup.MarginBottom = c.bottom;
        const QString pdf = dir.filePath(QStringLiteral("paragraphs.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(c.paper));
        printer.setPageOrientation(c.orientation);
        const int sheets = PrintRichTextDocument(doc, printer, setup, QStringLiteral("/notes/Sub/Long.rvf"),
                                                 QStringLiteral("/notes"));
        const QStringList pages = pdfPageTexts(pdf);
        ASSERT_EQ(pages.size(), sheets) << c.name;
        ASSERT_GT(sheets, 10) << c.name;
        int expected = 1;
        for (int page = 0; page < pages.size() && expected > 0; ++page) {
            const QString& text = pages[page];
            EXPECT_TRUE(text.contains(QStringLiteral("Head Long.rvf"))) << c.name << ", page " << page + 1;
            EXPECT_TRUE(text.contains(QStringLiteral("Sub/Long.rvf Page %1 of %2").arg(page + 1).arg(sheets)))
                << c.name << ", page " << page + 1;
            static const QRegularExpression paragraph(QStringLiteral("Para(\\d+) end"));
            for (auto it = paragraph.globalMatch(text); it.hasNext();) {
                const int number = it.next().captured(1).toInt();
                if (number != expected) {
                    ADD_FAILURE() << c.name << ", page " << page + 1 << ": Para" << number << " where Para"
                                  << expected << " belongs";
                    expected = -1; // the next case
                    break;
                }
                ++expected;
            }
        }
        if (expected > 0) {
            EXPECT_EQ(expected, 3001) << c.name;
        }
    }
}

// The print of a selection in or around a table holds what was selected:
// a word within a cell, the block of cells a selection spans, the whole
// table when the selection reaches into it from outside.
TEST(RichTextPrint, ASelectionInOrAroundATablePrintsWhatWasSelected)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Before words"));
    QTextTable* table = cursor.insertTable(2, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("alpha beta"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("gamma"));
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("delta"));
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("epsilon"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("After words"));
    auto startOf = [&doc](const char* word) { return doc.find(QString::fromLatin1(word)).selectionStart(); };
    auto endOf = [&doc](const char* word) { return doc.find(QString::fromLatin1(word)).selectionEnd(); };

    const struct
    {
        const char* name;
        int anchor, position;
        QStringList printed, left;
    } cases[] = {
        {"a word in a cell", startOf("beta"), endOf("beta"), {"beta"}, {"alpha", "Before", "gamma", "After"}},
        {"from one cell into another",
         startOf("gamma"),
         endOf("delta"),
         {"alpha", "gamma", "delta", "epsilon"},
         {"Before", "After"}},
        {"from the text before into a cell",
         startOf("words"),
         endOf("alpha"),
         {"words", "alpha", "epsilon"},
         {"Before", "After"}},
        {"from a cell to the text after",
         startOf("epsilon"),
         endOf("After"),
         {"alpha", "epsilon", "After"},
         {"Before", "words"}},
    };
    for (const auto& c : cases) {
        // The positions the editor hands over for such a selection.
        QTextCursor selection(&doc);
        selection.setPosition(c.anchor);
        selection.setPosition(c.position, QTextCursor::KeepAnchor);
        const QString pdf = dir.filePath(QStringLiteral("selection.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(QPrinter::Selection);
        ASSERT_EQ(PrintRichTextDocument(doc, printer, TRichTextPrintSetup(), QString(), QString(),
                                        selection.selectionStart(), selection.selectionEnd()),
                  1)
            << c.name;
        const QString text = pdfPageTexts(pdf).join(' ');
        for (const QString& word : c.printed)
            EXPECT_TRUE(text.contains(word))
                << c.name << ": " << word.toStdString() << " in " << text.toStdString();
        for (const QString& word : c.left)
            EXPECT_FALSE(text.contains(word))
                << c.name << ": " << word.toStdString() << " in " << text.toStdString();
    }
}

// The choices of the print dialog: a page range, the selection of the
// editor, copies. Pages keep their numbers of the whole note.
TEST_F(PrintCommandTest, PrintDialogRangeSelectionAndCopies)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    AAA.RtfPrintHeader.clear();
    AAA.RtfPrintFooter = QStringLiteral("Page &p of &P");
    openNote("Work/Long.rvf");
    QVRichEdit* editor = form->CurrentRichEdit();
    ASSERT_TRUE(editor);
    const QTextBlock third = editor->document()->findBlockByNumber(2);
    const QTextBlock fifth = editor->document()->findBlockByNumber(4);
    ASSERT_TRUE(third.text().startsWith("Line 3 of")) << third.text().toStdString();

    const struct
    {
        const char* name;
        bool select;
        QPrinter::PrintRange range;
        int from, to, copies;
        QStringList footers;
        const char* present;
        const char* absent;
        bool reverse = false; // the print dialog's reverse order
    } cases[] = {
        {"page 2", false, QPrinter::PageRange, 2, 2, 1, {"Page 2 of 2"}, "Line 120 of", "Line 1 of"},
        {"range past the end",
         false,
         QPrinter::PageRange,
         2,
         9,
         1,
         {"Page 2 of 2"},
         "Line 120 of",
         "Line 1 of"},
        // Not even an empty sheet.
        {"range after the end", false, QPrinter::PageRange, 5, 9, 1, {}, "", "Line"},
        {"selection", true, QPrinter::Selection, 0, 0, 1, {"Page 1 of 1"}, "Line 5 of", "Line 6 of"},
        {"reverse order",
         false,
         QPrinter::AllPages,
         0,
         0,
         1,
         {"Page 2 of 2", "Page 1 of 2"},
         "Line 1 of",
         "no such text",
         true},
        {"two copies in reverse order",
         false,
         QPrinter::AllPages,
         0,
         0,
         2,
         {"Page 2 of 2", "Page 1 of 2", "Page 2 of 2", "Page 1 of 2"},
         "Line 120 of",
         "no such text",
         true},
        {"two copies",
         false,
         QPrinter::AllPages,
         0,
         0,
         2,
         {"Page 1 of 2", "Page 2 of 2", "Page 1 of 2", "Page 2 of 2"},
         "Line 1 of",
         "no such text"},
    };
    for (const auto& c : cases) {
        QTextCursor cursor = editor->textCursor();
        if (c.select) {
            cursor.setPosition(third.position());
            cursor.setPosition(fifth.position() + fifth.length() - 1, QTextCursor::KeepAnchor);
        } else {
            cursor.clearSelection();
        }
        editor->setTextCursor(cursor);
        const QString file = root.path() + QStringLiteral("/range.pdf");
        QFile::remove(file);
        SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPrintRange(c.range);
            printer.setFromTo(c.from, c.to);
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(true);
            printer.setPageOrder(c.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
            return true;
        });
        dialogs.clear();
        form->ActionPrint->trigger();
        SetPrintDialogHandler({});
        // Pages after the note's end: nothing, and a message that says why.
        const bool toldWhy = std::any_of(
            dialogs.messages().begin(), dialogs.messages().end(), [](const MessageRequest& message) {
                return message.text.startsWith(GetText(3405)) && message.text.endsWith(QLatin1String(" 2"));
            });
        EXPECT_EQ(toldWhy, c.footers.isEmpty()) << c.name;
        if (c.footers.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(file)) << c.name;
        }
        const QStringList texts = pdfPageTexts(file);
        ASSERT_EQ(texts.size(), c.footers.size()) << c.name;
        for (int page = 0; page < texts.size(); ++page)
            EXPECT_TRUE(texts[page].endsWith(c.footers[page])) << c.name << ": " << texts[page].right(40).toStdString();
        const QString all = texts.join(' ');
        EXPECT_TRUE(all.contains(c.present)) << c.name;
        EXPECT_FALSE(all.contains(c.absent)) << c.name;
        if (c.select) {
            EXPECT_TRUE(all.contains("Line 3 of") && !all.contains("Line 2 of")) << c.name;
        }
    }
    // A print after the selection print, with nothing selected, prints the
    // whole note even when the dialog is left as it is.
    {
        editor->setTextCursor(QTextCursor(editor->document()));
        const QString file = root.path() + QStringLiteral("/whole.pdf");
        SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
            printer.setPrintRange(QPrinter::Selection);
            printer.setCopyCount(1);
            // Into the test's folder, not the default file in the home folder.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(root.path() + QStringLiteral("/selection-kept.pdf"));
            return true;
        });
        form->ActionPrint->trigger();
        PdfPrintDialog dialog(file);
        form->ActionPrint->trigger();
        EXPECT_EQ(pdfPageTexts(file).size(), 2);
    }
    // So does a print after a print of some pages: the page numbers chosen
    // for one print (of this or another note) are not those of the next;
    // pages after the end of a shorter note printed nothing at all.
    {
        SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 2);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(root.path() + QStringLiteral("/page-two.pdf"));
            return true;
        });
        form->ActionPrint->trigger();
        EXPECT_EQ(pdfPageTexts(root.path() + QStringLiteral("/page-two.pdf")).size(), 1);
        const QString file = root.path() + QStringLiteral("/after-range.pdf");
        PdfPrintDialog dialog(file);
        form->ActionPrint->trigger();
        EXPECT_EQ(pdfPageTexts(file).size(), 2);
    }
    // The preview shows the whole note again.
    int previewPages = 0;
    exporttest::closeNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
        ASSERT_TRUE(preview);
        auto* pages = preview->findChild<QPrintPreviewWidget*>();
        ASSERT_TRUE(pages);
        previewPages = pages->pageCount();
    });
    form->ActionPrintPreviewExecute();
    EXPECT_EQ(previewPages, 2);
}

TEST_F(PrintCommandTest, PreviewKeepsTheWindowStateAndPageSetUpStoresItsValues)
{
    openNote("Work/Long.rvf");
    AAA.PreviewMaximized = true;
    bool wasMaximized = false;
    exporttest::closeNextModal([&](QWidget* modal) {
        ASSERT_TRUE(qobject_cast<QPrintPreviewDialog*>(modal));
        wasMaximized = modal->isMaximized();
        modal->showNormal();
    });
    form->ActionPrintPreviewExecute();
    EXPECT_TRUE(wasMaximized);
    EXPECT_FALSE(AAA.PreviewMaximized);

    SetPageSetupDialogRunner([](TRichTextPrintSetup& setup) {
        EXPECT_EQ(setup.FooterAlignment, PrintAlignmentFromSetting(AAA.RtfPrintAlignFooter));
        setup.Header = QStringLiteral("&n");
        setup.HeaderAlignment = Qt::AlignHCenter;
        setup.FooterAlignment = Qt::AlignLeft;
        setup.MarginLeft = 11;
        setup.MarginBottom = 0;
        return true;
    });
    form->mnuPrintSettingsClick();
    SetPageSetupDialogRunner({});
    EXPECT_EQ(AAA.RtfPrintHeader, "&n");
    EXPECT_EQ(AAA.RtfPrintAlignHeader, "center");
    EXPECT_EQ(AAA.RtfPrintAlignFooter, "left");
    EXPECT_EQ(AAA.RtfPrintMarginLeft, 11);
    EXPECT_EQ(AAA.RtfPrintMarginBottom, 0);
}

TEST_F(PrintCommandTest, DiagramAndTablePrintThemselves)
{
    openNote("Diagram.dgr");
    PdfPrintDialog dialog(root.path() + "/diagram.pdf");
    form->ActionPrintExecute();
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_GT(QFileInfo(dialog.file).size(), 500);
    // Copies asked for in the print dialog, also into a PDF file.
    const QString copies = root.path() + "/copies.pdf";
    int copyCount = 3;
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(copies);
        printer.setCopyCount(copyCount);
        return true;
    });
    form->ActionPrintExecute();
    const QByteArray threeCopies = testsupport::readBytes(copies);
    // The preview after it shows the diagram once.
    int previewPages = -1;
    exporttest::closeNextModal([&](QWidget* modal) {
        auto* pages = modal->findChild<QPrintPreviewWidget*>();
        previewPages = pages ? pages->pageCount() : -2;
    });
    form->ActionPrintPreviewExecute();
    EXPECT_EQ(previewPages, 1);
    copyCount = 1; // the printer of the session as it was
    form->ActionPrintExecute();
    SetPrintDialogHandler({});
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page\\b"));
    EXPECT_EQ(QString::fromLatin1(threeCopies).count(pageObject), 3);
    EXPECT_EQ(QString::fromLatin1(testsupport::readBytes(copies)).count(pageObject), 1);

    openNote("Table.tbl");
    QString shownNote;
    exporttest::closeNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<TdlgSpreadSheetPrintPreview*>(modal);
        ASSERT_TRUE(preview);
        shownNote = preview->NoteFileName;
    });
    form->ActionPrintPreviewExecute();
    EXPECT_EQ(shownNote, notes("Table.tbl"));
}

// A note that another instance holds opens read-only and prints, and
// shows its preview, as an editable one does.
TEST_F(PrintCommandTest, NotesOpenedReadOnlyPrintLikeEditableOnes)
{
    const bool asked = AAA.MessageOpenLockedNote;
    const auto restore = qScopeGuard([asked] { AAA.MessageOpenLockedNote = asked; });
    AAA.MessageOpenLockedNote = false;
    for (const QString note : {"Work/Long.rvf", "Diagram.dgr"}) {
        exporttest::LockHolder holder(notes(note));
        ASSERT_TRUE(holder.locked) << note.toStdString();
        openNote(note);
        ASSERT_TRUE(currentNote()->ReadOnly) << note.toStdString();
        PdfPrintDialog dialog(root.path() + "/read-only.pdf");
        QFile::remove(dialog.file);
        form->ActionPrintExecute();
        EXPECT_EQ(dialog.runs, 1) << note.toStdString();
        EXPECT_GT(QFileInfo(dialog.file).size(), 500) << note.toStdString();
        bool previewed = false;
        exporttest::closeNextModal(
            [&](QWidget* modal) { previewed = qobject_cast<QPrintPreviewDialog*>(modal); });
        form->ActionPrintPreviewExecute();
        EXPECT_TRUE(previewed) << note.toStdString();
        form->ClearCurrentTab();
    }
    exporttest::LockHolder holder(notes("Table.tbl"));
    ASSERT_TRUE(holder.locked);
    openNote("Table.tbl");
    ASSERT_TRUE(currentNote()->ReadOnly);
    QString shownNote;
    exporttest::closeNextModal([&](QWidget* modal) {
        if (auto* preview = qobject_cast<TdlgSpreadSheetPrintPreview*>(modal))
            shownNote = preview->NoteFileName;
    });
    form->ActionPrintPreviewExecute();
    EXPECT_EQ(shownNote, notes("Table.tbl"));
}

// A print the printer cannot take (here a PDF file in a folder that does
// not exist) is reported with the file, for each kind of print.
TEST_F(PrintCommandTest, APrintThatCannotBeWrittenIsReported)
{
    const QString pdf = root.path() + "/no such folder/out.pdf";
    const QString report = GetText(3403) + "\r\n\r\n" + pdf;
    PdfPrintDialog dialog(pdf);
    openNote("Work/Long.rvf");
    form->ActionPrintExecute();
    openNote("Diagram.dgr");
    form->ActionPrintExecute();
    form->ShowModule(form->tsRightCalendar);
    form->ActionSelectMonthExecute();
    form->ActionPrintExecute();
    EXPECT_EQ(dialog.runs, 3);
    EXPECT_EQ(messageTexts(), QStringList(3, report));
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // A print that works says nothing.
    dialog.file = root.path() + "/month.pdf";
    form->ActionPrintExecute();
    EXPECT_GT(QFileInfo(dialog.file).size(), 1000);
    EXPECT_EQ(messageTexts().size(), 3);
}

// The print command on the calendar's month page: one page, headed by the
// caption of the month page.
// The print button of a note's preview prints through the preview's pages
// request; a printer that cannot take that print is reported as well.
TEST_F(PrintCommandTest, APrintFromThePreviewThatCannotBeWrittenIsReported)
{
    const QString pdf = root.path() + "/no such folder/out.pdf";
    const QString report = GetText(3403) + "\r\n\r\n" + pdf;
    for (const char* note : {"Work/Long.rvf", "Diagram.dgr"}) {
        openNote(note);
        exporttest::closeNextModal([&](QWidget* modal) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
            ASSERT_TRUE(preview);
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            emit preview->paintRequested(&printer);
        });
        form->ActionPrintPreviewExecute();
    }
    EXPECT_EQ(messageTexts(), QStringList(2, report));
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(PrintCommandTest, CalendarMonthPagePrintsOnePageWithItsCaption)
{
    form->ShowModule(form->tsRightCalendar);
    form->ActionSelectMonthExecute();
    ASSERT_TRUE(form->IsCalendarModule());
    ASSERT_EQ(form->PageControlPlanner->currentWidget(), form->tsPlannerMonth);
    const QString caption = form->NxPanelPlannerMonth->text();
    ASSERT_FALSE(caption.isEmpty());

    PdfPrintDialog dialog(root.path() + "/month.pdf");
    form->ActionPrint->trigger();
    ASSERT_EQ(dialog.runs, 1);
    ASSERT_GT(QFileInfo(dialog.file).size(), 1000);
    const QStringList texts = pdfPageTexts(dialog.file);
    if (texts.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(caption.simplified())) << texts[0].left(80).toStdString();

    // Copies asked for in the print dialog, also into a PDF file: the page
    // once for each.
    NotePrinterState before;
    const QString copies = root.path() + "/month-copies.pdf";
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        before.take(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(copies);
        printer.setCopyCount(2);
        return true;
    });
    form->ActionPrint->trigger();
    SetPrintDialogHandler({});
    const QStringList copyTexts = pdfPageTexts(copies);
    ASSERT_EQ(copyTexts.size(), 2);
    EXPECT_EQ(copyTexts[0], copyTexts[1]);
    EXPECT_EQ(copyTexts[0], texts[0]);
    giveBack(before);
}

// The calendar's preview shows the page the print command prints on: after
// Letter in landscape was chosen in the print dialog, the preview is not a
// default portrait page.
TEST_F(PrintCommandTest, CalendarPreviewShowsThePageSetUpLastChosenForPrinting)
{
    form->ShowModule(form->tsRightCalendar);
    form->ActionSelectMonthExecute();
    ASSERT_EQ(form->PageControlPlanner->currentWidget(), form->tsPlannerMonth);

    const QString pdf = root.path() + "/letter.pdf";
    QPageLayout printed;
    NotePrinterState before;
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        before.take(printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageOrientation(QPageLayout::Landscape);
        printed = printer.pageLayout();
        return true;
    });
    form->ActionPrint->trigger();
    SetPrintDialogHandler({});
    ASSERT_TRUE(QFileInfo(pdf).size() > 1000);

    bool inspected = false;
    exporttest::closeNextModal([&](QWidget* modal) {
        auto* preview = qobject_cast<TdlgPreview*>(modal);
        ASSERT_TRUE(preview);
        TPrintPreview* pages = preview->PrintPreview1;
        const QPageLayout shown = pages->Printer()->pageLayout();
        EXPECT_EQ(shown.pageSize().id(), QPageSize::Letter);
        EXPECT_EQ(shown.orientation(), QPageLayout::Landscape);
        // The area the view was drawn into is the printable area of that
        // page, in the pictures' units.
        const QRect area = pages->PageRect();
        const QRectF printable = printed.paintRectPoints();
        EXPECT_NEAR(double(area.width()) / area.height(), printable.width() / printable.height(), 0.02);
        EXPECT_EQ(pages->TotalPages(), 1);
        // What the preview shows is what printed: its page played on the
        // same page set-up gives the same picture.
        QPrinter again(QPrinter::HighResolution);
        again.setOutputFormat(QPrinter::PdfFormat);
        again.setOutputFileName(root.path() + "/shown.pdf");
        again.setPageLayout(shown);
        ASSERT_TRUE(pages->PrintPages(again));
        inspected = true;
    });
    form->ActionPrintPreviewExecute();
    giveBack(before);
    ASSERT_TRUE(inspected);

    const QList<QImage> printedPages = pdfPages(pdf, "printed");
    const QList<QImage> shownPages = pdfPages(root.path() + "/shown.pdf", "shown");
    if (printedPages.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(printedPages.size(), 1);
    ASSERT_EQ(shownPages.size(), 1);
    const QImage& a = printedPages[0];
    const QImage& b = shownPages[0];
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 60 ? 1 : 0;
    EXPECT_LT(differing, a.width() * a.height() / 200) << differing << " of " << a.width() * a.height();
}

// Paragraphs of many lines and table cells of several lines that go on over
// a page break print each line once, in order: the line before the break is
// not also written, hidden, at the top of the next page (a PDF's text would
// hold it twice).
TEST(RichTextPrint, LinesOfAParagraphOrCellSplitByAPageBreakPrintOnce)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RichTextDocument doc;
    QStringList paragraphs;
    int word = 0;
    for (int p = 0; p < 40; ++p) {
        QStringList words;
        for (int w = 0; w < 60; ++w)
            words << QStringLiteral("W%1").arg(++word);
        paragraphs << words.join(' ');
    }
    qvrichtext::SetPlainText(&doc, paragraphs.join('\n'));
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    QTextTable* table = cursor.insertTable(60, 2);
    for (int row = 0; row < 60; ++row) {
        QTextCursor cell = table->cellAt(row, 0).firstCursorPosition();
        cell.insertText(QStringLiteral("W%1").arg(++word));
        cell = table->cellAt(row, 1).firstCursorPosition();
        for (int line = 0; line < 5; ++line)
            cell.insertText((line ? QStringLiteral("\u2028") : QString()) +
                            QStringLiteral("W%1").arg(++word));
    }

    const QString pdf = dir.filePath(QStringLiteral("split.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const int sheets = PrintRichTextDocument(doc, printer, TRichTextPrintSetup(), QStringLiteral("/n/A.rvf"),
                                             QStringLiteral("/n"));
    ASSERT_GT(sheets, 3);
    const QString all = pdfPageTexts(pdf).join(QLatin1Char(' ')) + QLatin1Char(' ');
    static const QRegularExpression number(QStringLiteral("\\bW(\\d+) "));
    QList<int> seen;
    for (auto it = number.globalMatch(all); it.hasNext();)
        seen << it.next().captured(1).toInt();
    // Every word once (the words printed twice and those missing); a table
    // row's cells come out side by side, so only the paragraphs are
    // compared in order.
    QList<int> count(word + 1, 0);
    for (const int n : std::as_const(seen))
        if (n >= 1 && n <= word)
            ++count[n];
    QList<int> twice, missing;
    for (int n = 1; n <= word; ++n) {
        if (count[n] == 0)
            missing << n;
        else if (count[n] > 1)
            twice << n;
    }
    EXPECT_TRUE(twice.isEmpty()) << "printed twice, first W" << twice.value(0);
    EXPECT_TRUE(missing.isEmpty()) << "missing, first W" << missing.value(0);
    for (int n = 1; n <= 2400 && n <= seen.size(); ++n)
        if (seen[n - 1] != n) {
            ADD_FAILURE() << "W" << seen[n - 1] << " where W" << n << " belongs";
            break;
        }
}

// After a print of several copies, of a page range or in reverse order,
// the preview shows each page of the note once, in order.
TEST_F(PrintCommandTest, PreviewShowsEachPageOnceAfterAPrintOfCopiesOrARange)
{
    AAA.RtfPrintFooter = QStringLiteral("Page &p of &P");
    openNote("Work/Long.rvf");
    const bool readPdf = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    auto previewPages = [&] {
        int count = -1;
        QStringList footers;
        exporttest::closeNextModal([&](QWidget* modal) {
            auto* pages = modal->findChild<QPrintPreviewWidget*>();
            count = pages ? pages->pageCount() : -2;
            auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
            if (!pages || !preview || !readPdf)
                return;
            // The pages as the preview draws them, printed through it.
            QPrinter* printer = preview->printer();
            const QString kept = printer->outputFileName();
            const QPrinter::OutputFormat format = printer->outputFormat();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(root.path() + "/preview.pdf");
            pages->print();
            printer->setOutputFormat(format);
            printer->setOutputFileName(kept);
            for (const QString& text : pdfPageTexts(root.path() + "/preview.pdf"))
                footers << text.right(11);
        });
        form->ActionPrintPreviewExecute();
        if (readPdf) {
            EXPECT_EQ(footers.size(), count);
            if (!footers.isEmpty()) {
                EXPECT_EQ(footers.first().toStdString(),
                          QStringLiteral("Page 1 of %1").arg(count).toStdString());
            }
        }
        return count;
    };
    // The count on the page set-up the printer has now.
    const int pages = previewPages();
    ASSERT_GE(pages, 2);
    const struct
    {
        const char* name;
        int copies;
        bool collate;
        QPrinter::PrintRange range;
        QPrinter::PageOrder order = QPrinter::FirstPageFirst;
    } cases[] = {
        {"three copies, collated", 3, true, QPrinter::AllPages},
        {"two copies, not collated", 2, false, QPrinter::AllPages},
        {"page 2", 1, true, QPrinter::PageRange},
        {"reverse order", 1, true, QPrinter::AllPages, QPrinter::LastPageFirst},
    };
    NotePrinterState before;
    for (const auto& c : cases) {
        SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
            before.take(printer);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(root.path() + "/copies.pdf");
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(c.collate);
            printer.setPrintRange(c.range);
            printer.setFromTo(2, 2);
            printer.setPageOrder(c.order);
            return true;
        });
        form->ActionPrintExecute();
        SetPrintDialogHandler({});
        EXPECT_EQ(previewPages(), pages) << c.name;
    }
    giveBack(before);
}
