// The number-format dialog and the print preview of table notes, driven
// offscreen.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "QVCheckBox.h"
#include "QVGrid.h"
#include "dlg_Preview.h"
#include "dlg_SpreadSheetFormat.h"
#include "dlg_SpreadSheetPrintPreview.h"
#include "myWebBrowser.h"
#include "myglobal.h"
#include "qvdialogs.h"

TEST(dlgSpreadsheetFormat, ListsCodesByKindAndTakesTheChosenCode)
{
    QLocale::setDefault(QLocale::c());
    TdlgSpreadsheetFormat dialog;
    // Numbers are checked at the start; the list holds samples of -1234.12.
    EXPECT_TRUE(dialog.rbNumbers->isChecked());
    ASSERT_EQ(dialog.ListBox1->count(), 6);
    EXPECT_EQ(dialog.ListBox1->item(0)->text(), "Standard");
    EXPECT_EQ(dialog.ListBox1->item(5)->text(), "-1,234.12");

    dialog.rbCurrency->setChecked(true);
    ASSERT_EQ(dialog.FormatCodes().size(), 10);
    EXPECT_EQ(dialog.FormatCodes().first(), QStringLiteral("0 €"));
    EXPECT_EQ(dialog.FormatCodes().at(4), QStringLiteral("#,##0.00 €"));
    EXPECT_EQ(dialog.FormatCodes().at(5), QStringLiteral("0 $"));
    EXPECT_EQ(dialog.ListBox1->item(2)->text(), QStringLiteral("-1234.12 €"));
    EXPECT_TRUE(dialog.dfFormatCode->text().isEmpty());

    dialog.ListBox1->setCurrentRow(3);
    EXPECT_EQ(dialog.dfFormatCode->text(), QStringLiteral("#,##0 €"));
    dialog.ListBox1->setCurrentRow(0); // "Standard": no code
    EXPECT_TRUE(dialog.dfFormatCode->text().isEmpty());

    dialog.rbMixed->setChecked(true);
    EXPECT_EQ(dialog.ListBox1->item(1)->text(), "1300%");
    dialog.rbDate->setChecked(true);
    EXPECT_EQ(dialog.FormatCodes().size(), 19);
    dialog.rbText->setChecked(true);
    EXPECT_EQ(dialog.ListBox1->count(), 1);

    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    QLocale::setDefault(QLocale::system());
}

namespace {

class PreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TdlgSpreadSheetPrintPreview::Printer().setPageOrientation(QPageLayout::Portrait);
        source.NewTable(4, 81); // 80 rows: more than one page
        source.TitleText = QStringLiteral("Stock");
        for (int r = 1; r <= 80; ++r)
            source.sheet().setCellInput(1, r, QString::number(r));
        AAA.NotesDir = QStringLiteral("/home/u/Notes");
    }
    void TearDown() override
    {
        SetPrintDialogHandler({});
        TdlgSpreadSheetPrintPreview::SetPrinterInstalledCheck({});
        TdlgSpreadSheetPrintPreview::Printer().setPageOrientation(QPageLayout::Portrait);
    }

    void open(TdlgSpreadSheetPrintPreview& dialog, bool printAndClose = false)
    {
        dialog.QVGridPreview->LoadFromXml(source.GetXml());
        dialog.NoteFileName = QStringLiteral("/home/u/notes/Shop/stock.tbl");
        dialog.PrintAndClose = printAndClose;
        dialog.show();
        for (int i = 0; i < 5 && !dialog.Activated; ++i)
            QApplication::processEvents();
    }

    TQVGrid source;
};

} // namespace

TEST_F(PreviewTest, ActivationPagesAndSettings)
{
    TdlgSpreadSheetPrintPreview dialog;
    open(dialog);
    ASSERT_TRUE(dialog.Activated);
    EXPECT_EQ(dialog.dfPageTitle->text(), "Stock");
    EXPECT_TRUE(dialog.rbPortrait->isChecked());
    const int pages = dialog.PageCount();
    EXPECT_GE(pages, 2);
    EXPECT_EQ(dialog.PrintPreview1->TotalPages(), 1); // the page shown
    EXPECT_FALSE(dialog.pbPrevPage->isEnabled());
    EXPECT_TRUE(dialog.pbNextPage->isEnabled());
    // The notes folder is left out of the footer, whatever its letter case.
    EXPECT_EQ(dialog.PageFooterText(2), "/Shop/stock.tbl" + QString(20, ' ') + "Page 2");

    dialog.pbNextPage->trigger();
    EXPECT_EQ(dialog.PageNumber, 2);
    EXPECT_TRUE(dialog.pbPrevPage->isEnabled());

    // Shrunk to one page tall: a single page.
    dialog.cbShrinkToHeight->click();
    EXPECT_EQ(dialog.PageCount(), 1);
    EXPECT_EQ(dialog.PageNumber, 1);
    dialog.cbPrintPageNumber->click();
    EXPECT_TRUE(dialog.PageFooterText(1).isEmpty());

    // Landscape while open; the printer is portrait again after closing.
    dialog.rbLandscape->click();
    EXPECT_EQ(TdlgSpreadSheetPrintPreview::Printer().pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_GT(dialog.Image1->width(), dialog.Image1->height());
    dialog.pbClose->trigger();
    EXPECT_EQ(TdlgSpreadSheetPrintPreview::Printer().pageLayout().orientation(), QPageLayout::Portrait);
}

namespace {

// The page the preview shows, as an image.
QImage shownPage(const TdlgSpreadSheetPrintPreview& dialog)
{
    QImage image(400, 560, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    dialog.PrintPreview1->DrawPage(0, painter);
    return image;
}

} // namespace

// Turning pages draws the page turned to, alone; a change of the settings
// lays the pages out again and draws the page shown.
TEST_F(PreviewTest, TurningPagesDrawsThePageTurnedTo)
{
    TdlgSpreadSheetPrintPreview dialog;
    open(dialog);
    ASSERT_TRUE(dialog.Activated);
    const int pages = dialog.PageCount();
    ASSERT_GE(pages, 2);
    int drawn = 0;
    QObject::connect(dialog.PrintPreview1, &QPrintPreviewWidget::paintRequested, [&drawn] { ++drawn; });

    const QImage first = shownPage(dialog);
    std::vector<QImage> shown{first};
    for (int page = 2; page <= pages; ++page) {
        dialog.pbNextPage->trigger();
        EXPECT_EQ(dialog.PageNumber, page);
        EXPECT_EQ(dialog.PrintPreview1->TotalPages(), 1);
        shown.push_back(shownPage(dialog));
        EXPECT_NE(shown.back(), shown[shown.size() - 2]) << "page " << page;
    }
    EXPECT_EQ(drawn, pages - 1);
    EXPECT_FALSE(dialog.pbNextPage->isEnabled());
    dialog.pbNextPage->trigger(); // past the last page: stays
    EXPECT_EQ(dialog.PageNumber, pages);
    EXPECT_EQ(drawn, pages - 1);
    dialog.pbPrevPage->trigger();
    EXPECT_EQ(dialog.PageNumber, pages - 1);
    EXPECT_EQ(shownPage(dialog), shown[size_t(pages - 2)]);
    EXPECT_TRUE(dialog.pbNextPage->isEnabled());

    dialog.cbGridLines->click();
    EXPECT_EQ(drawn, pages + 1);
    EXPECT_EQ(dialog.PageNumber, pages - 1);
    EXPECT_NE(shownPage(dialog), shown[size_t(pages - 2)]); // without grid lines
}

// A table of 100,000 rows has thousands of pages: opening the preview and
// changing a setting draw the page shown, not all of them (which took half
// a minute each), and the pages print all the same.
TEST_F(PreviewTest, ALongTableShowsItsPagesAtOnce)
{
    QString text;
    for (int r = 1; r <= 100000; ++r)
        text += QStringLiteral("Item %1\t%2\n").arg(r).arg(r * 3);
    source.NewTable(3, 2);
    ASSERT_TRUE(source.sheet().pasteTabText(1, 1, text));
    ASSERT_EQ(source.sheet().rowCount(), 100001);
    TdlgSpreadSheetPrintPreview dialog;
    dialog.QVGridPreview->LoadFromXml(source.GetXml());
    QElapsedTimer timer;
    timer.start();
    open(dialog);
    ASSERT_TRUE(dialog.Activated);
    ASSERT_GT(dialog.PageCount(), 1000);
    dialog.cbPrintColRowHeader->click();
    dialog.cbShrinkToWidth->click();
    // Measured well under a second on a loaded machine; drawing every page
    // took 30 seconds for each of the three.
    EXPECT_LT(timer.elapsed(), 8000);

    // Turning to the last page and back.
    const int pages = dialog.PageCount();
    dialog.PageNumber = pages - 1;
    dialog.pbNextPage->trigger();
    EXPECT_EQ(dialog.PageNumber, pages);
    EXPECT_FALSE(dialog.pbNextPage->isEnabled());
    dialog.pbPrevPage->trigger();
    EXPECT_LT(timer.elapsed(), 8000);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("last.pdf"));
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(pages - 1, pages);
        return true;
    });
    dialog.ActionPrintExecute();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(file.readAll())
                  .count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))),
              2);
}

// Typing the page title draws the pages once the typing pauses, not at
// every key.
TEST_F(PreviewTest, TypingTheTitleDrawsThePagesOnceTypingPauses)
{
    TdlgSpreadSheetPrintPreview dialog;
    open(dialog);
    ASSERT_TRUE(dialog.Activated);
    int drawn = 0;
    QObject::connect(dialog.PrintPreview1, &QPrintPreviewWidget::paintRequested, [&drawn] { ++drawn; });
    dialog.dfPageTitle->clear();
    QTest::keyClicks(dialog.dfPageTitle, QStringLiteral("Stock 2026"));
    EXPECT_EQ(drawn, 0);
    QElapsedTimer waited;
    waited.start();
    while (drawn == 0 && waited.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_EQ(drawn, 1);

    // A print right after typing prints the title typed.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("title.pdf"));
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    QTest::keyClicks(dialog.dfPageTitle, QStringLiteral("X"));
    dialog.ActionPrintExecute();
    EXPECT_EQ(drawn, 2);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_GT(file.size(), 1000);
}

TEST_F(PreviewTest, PrintAndCloseThroughThePrintDialog)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    int asked = 0;
    bool confirm = false;
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return confirm;
    });

    // Cancelled: nothing printed, the preview stays open.
    {
        TdlgSpreadSheetPrintPreview dialog;
        open(dialog, true);
        QApplication::processEvents();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.PrintAndClose);
        EXPECT_FALSE(QFile::exists(pdf));
    }
    // Confirmed: printed, then the dialog closes by itself.
    confirm = true;
    TdlgSpreadSheetPrintPreview dialog;
    open(dialog, true);
    for (int i = 0; i < 5 && dialog.isVisible(); ++i)
        QApplication::processEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_GT(QFile(pdf).size(), 1000);

    // Without a printer the job goes into a PDF file named after the note,
    // through the same print dialog, and nothing is said.
    ScriptedDialogProvider messages;
    ScopedDialogProvider installed(&messages);
    TdlgSpreadSheetPrintPreview::SetPrinterInstalledCheck([] { return false; });
    QString offered;
    QPrinter::OutputFormat format = QPrinter::NativeFormat;
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        ++asked;
        offered = printer.outputFileName();
        format = printer.outputFormat();
        printer.setOutputFileName(pdf);
        return true;
    });
    QFile::remove(pdf);
    TdlgSpreadSheetPrintPreview third;
    open(third, true);
    for (int i = 0; i < 5 && third.isVisible(); ++i)
        QApplication::processEvents();
    EXPECT_TRUE(messages.messages().isEmpty());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(format, QPrinter::PdfFormat);
    EXPECT_TRUE(offered.endsWith(QStringLiteral("/stock.pdf"))) << offered.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(third.isVisible());
}

namespace {

// The pages of a PDF file written by Qt: how many, and whether the first
// is wider than high.
struct PdfPages
{
    int count = 0;
    bool landscape = false;
};
PdfPages pdfPages(const QString& file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(pdf.readAll());
    PdfPages pages;
    pages.count = int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b(?!s)"))));
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"))
            .match(text);
    pages.landscape = box.hasMatch() && box.captured(1).toDouble() > box.captured(2).toDouble();
    return pages;
}

} // namespace

// The print dialog's page range, copies, paper and orientation hold for
// the printout.
TEST_F(PreviewTest, PrintHonoursTheRangeCopiesAndOrientationOfThePrintDialog)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    std::function<void(QPrinter&)> choose;
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        choose(printer);
        return true;
    });
    source.NewTable(4, 161); // 160 rows: several pages
    for (int r = 1; r <= 160; ++r)
        source.sheet().setCellInput(1, r, QString::number(r));
    TdlgSpreadSheetPrintPreview dialog;
    open(dialog);
    ASSERT_TRUE(dialog.Activated);
    const int pages = dialog.PageCount();
    ASSERT_GE(pages, 3);

    const struct
    {
        int from, to, copies;
        bool collate;
        int sheets;
    } cases[] = {
        {0, 0, 1, false, pages},  // all pages
        {2, 3, 1, false, 2},      // a range
        {pages, 99, 1, false, 1}, // a range past the end
        {2, 2, 3, true, 3},       // copies of one page
        {1, 2, 2, false, 4},      // uncollated copies
    };
    for (const auto& c : cases) {
        choose = [&c](QPrinter& printer) {
            printer.setPrintRange(c.from > 0 ? QPrinter::PageRange : QPrinter::AllPages);
            printer.setFromTo(c.from, c.to);
            printer.setCopyCount(c.copies);
            printer.setCollateCopies(c.collate);
        };
        QFile::remove(pdf);
        dialog.ActionPrintExecute();
        EXPECT_EQ(pdfPages(pdf).count, c.sheets) << c.from << "-" << c.to << " x" << c.copies;
    }

    // Landscape chosen in the print dialog: the pages are laid out anew.
    choose = [](QPrinter& printer) {
        printer.setPrintRange(QPrinter::AllPages);
        printer.setCopyCount(1);
        printer.setPageOrientation(QPageLayout::Landscape);
    };
    QFile::remove(pdf);
    dialog.ActionPrintExecute();
    EXPECT_TRUE(dialog.rbLandscape->isChecked());
    EXPECT_GT(dialog.PageCount(), pages); // fewer rows a page
    const PdfPages printed = pdfPages(pdf);
    EXPECT_EQ(printed.count, dialog.PageCount());
    EXPECT_TRUE(printed.landscape);
}

// The print takes the table as the note shows it: in the table font of the
// settings, with the rows made taller for it, so nothing of a row is cut
// and the pages hold what the screen holds.
TEST_F(PreviewTest, TheTablePrintsInTheFontAndRowHeightsTheNoteShows)
{
    struct Shown
    {
        QFont font;
        int pages = 0;
    };
    const auto preview = [this] {
        Shown shown;
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
            auto* dialog = qobject_cast<TdlgSpreadSheetPrintPreview*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->Activated)
                return; // not shown and laid out yet
            timer->stop();
            timer->deleteLater();
            shown.font = dialog->QVGridPreview->font();
            shown.pages = dialog->PageCount();
            dialog->reject();
        });
        timer->start();
        OpenSpreadSheetPrintPreview(nullptr, source, QStringLiteral("/home/u/Notes/stock.tbl"), false);
        return shown;
    };
    const Shown plain = preview();
    ASSERT_GE(plain.pages, 2);

    QFont tableFont(QStringLiteral("DejaVu Serif"));
    tableFont.setPointSize(17);
    source.setFont(tableFont);
    source.setRowHeightIncrease(20);
    const Shown large = preview();
    EXPECT_EQ(large.font.family().toStdString(), tableFont.family().toStdString());
    EXPECT_EQ(large.font.pointSize(), 17);
    // Rows 20 pixels taller than stored: about twice the pages.
    EXPECT_GE(large.pages, plain.pages * 3 / 2) << plain.pages << " " << large.pages;
}

TEST_F(PreviewTest, TableWithoutTitlePrintsAnEmptyTitleLine)
{
    source.TitleText.clear();
    TdlgSpreadSheetPrintPreview dialog;
    open(dialog);
    EXPECT_TRUE(dialog.dfPageTitle->text().isEmpty());
    EXPECT_TRUE(dialog.cbPrintPageTitle->isChecked());
    EXPECT_GE(dialog.PageCount(), 2);
}
