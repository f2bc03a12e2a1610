// The print preview of table notes.
#include "dlg_SpreadSheetPrintPreview.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "QVCheckBox.h"
#include "QVGrid.h"
#include "dlg_Preview.h"
#include "main_print.h"
#include "myWebBrowser.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvsheetprint.h"

namespace {

// How long typing in the title may pause before the pages are drawn anew.
constexpr int kTitleTypingPause = 400; // milliseconds

// Holds the replaceable printer check in a function static, made on first use. It is returned by
// reference so that the setter and printerInstalled work on the same object.
std::function<bool()>& printerInstalledCheck()
{
    static std::function<bool()> check;
    return check;
}

bool printerInstalled()
{
    // The first call only tests whether a check is set; the second pair of brackets runs it. With
    // an empty function the printers known to Qt are counted instead.
    return printerInstalledCheck() ? printerInstalledCheck()() : !QPrinterInfo::availablePrinters().isEmpty();
}

// Gives the logical dots per inch of the widget's screen in one direction, cut to a whole number,
// or 96 when the widget has no screen.
int screenDpi(const QWidget* widget, bool horizontal)
{
    const QScreen* screen = widget->screen();
    if (!screen)
        return 96;
    return int(horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY());
}

} // namespace

// One printer serves every preview of the running program, so paper chosen in one preview is still
// set in the next. It is made on first use, which must come after the application object exists,
// and it outlives the dialogs whose PrintPreview1 holds its address.
QPrinter& TdlgSpreadSheetPrintPreview::Printer()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

// Replaces the printer check for the whole program, not for one dialog. An empty function brings
// back the question to Qt.
void TdlgSpreadSheetPrintPreview::SetPrinterInstalledCheck(std::function<bool()> check)
{
    printerInstalledCheck() = std::move(check);
}

// Builds the widgets and connections only. No page is laid out here, because the grid gets its
// table after construction; FormActivate does the first layout once the dialog is shown.
TdlgSpreadSheetPrintPreview::TdlgSpreadSheetPrintPreview(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("dlgSpreadSheetPrintPreview"));
    setWindowTitle(GetText(2235));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(600, 400);

    // This grid is never shown. It holds the table, font and title from which makePrintout builds
    // the pages.
    QVGridPreview = new TQVGrid(this);
    QVGridPreview->hide();
    Image1 = new QLabel(this);
    Image1->hide();

    ToolBar = new QToolBar(this);
    pbPrevPage = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("go-previous")), QStringLiteral("<"));
    pbNextPage = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("go-next")), QStringLiteral(">"));
    ToolBar->addSeparator();
    pbFitToPage = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("zoom-fit-best")), QStringLiteral("[ ]"));
    pbFitToWidth = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("zoom-fit-width")), QStringLiteral("<->"));
    pb100 = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("zoom-original")), QStringLiteral("100%"));
    ToolBar->addSeparator();
    pbPrint = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("document-print")), GetText(2029));
    pbClose = ToolBar->addAction(GetText(1010));
    ActionESC = new QAction(this);
    ActionESC->setShortcut(QKeySequence(Qt::Key_Escape));
    ActionPrint = new QAction(this);
    ActionPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    ActionUpdatePreview = new QAction(this);
    // The shortcuts of these actions work only because the actions are added to the dialog itself.
    addActions({ActionESC, ActionPrint, ActionUpdatePreview});

    PrintPreview1 = new TPrintPreview(&Printer(), this);

    auto* settings = new QGroupBox(GetText(2029), this);
    cbPrintPageTitle = new QCheckBox(GetText(2510), settings);
    dfPageTitle = new QLineEdit(settings);
    cbGridLines = new QCheckBox(GetText(2511), settings);
    cbPrintColRowHeader = new QCheckBox(GetText(2512), settings);
    cbPrintColors = new QCheckBox(GetText(2513), settings);
    cbPrintPageNumber = new QCheckBox(GetText(2514), settings);
    cbPrintPageTitle->setChecked(true);
    cbGridLines->setChecked(true);
    cbPrintPageNumber->setChecked(true);
    auto* settingsLayout = new QVBoxLayout(settings);
    for (QWidget* w : std::initializer_list<QWidget*>{cbPrintPageTitle, dfPageTitle, cbGridLines, cbPrintColRowHeader,
                                                      cbPrintColors, cbPrintPageNumber})
        settingsLayout->addWidget(w);

    auto* orientation = new QGroupBox(GetText(2515), this);
    rbPortrait = new QRadioButton(GetText(2516), orientation);
    rbLandscape = new QRadioButton(GetText(2517), orientation);
    rbPortrait->setChecked(true);
    auto* orientationLayout = new QVBoxLayout(orientation);
    orientationLayout->addWidget(rbPortrait);
    orientationLayout->addWidget(rbLandscape);

    auto* pageSize = new QGroupBox(GetText(2518), this);
    cbShrinkToWidth = new TQVCheckBox(GetText(2519), pageSize);
    cbShrinkToHeight = new TQVCheckBox(GetText(2520), pageSize);
    auto* pageSizeLayout = new QVBoxLayout(pageSize);
    pageSizeLayout->addWidget(cbShrinkToWidth);
    pageSizeLayout->addWidget(cbShrinkToHeight);

    auto* side = new QVBoxLayout;
    side->addWidget(settings);
    side->addWidget(orientation);
    side->addWidget(pageSize);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addLayout(side);
    body->addWidget(PrintPreview1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar);
    layout->addLayout(body, 1);
    resize(900, 650);

    connect(ActionESC, &QAction::triggered, this, &QDialog::reject);
    connect(pbClose, &QAction::triggered, this, &QDialog::reject);
    connect(ActionPrint, &QAction::triggered, this, &TdlgSpreadSheetPrintPreview::ActionPrintExecute);
    connect(pbPrint, &QAction::triggered, this, &TdlgSpreadSheetPrintPreview::ActionPrintExecute);
    connect(ActionUpdatePreview, &QAction::triggered, this, &TdlgSpreadSheetPrintPreview::ActionUpdatePreviewExecute);
    connect(pbPrevPage, &QAction::triggered, this, &TdlgSpreadSheetPrintPreview::pbPrevPageClick);
    connect(pbNextPage, &QAction::triggered, this, &TdlgSpreadSheetPrintPreview::pbNextPageClick);
    connect(pbFitToPage, &QAction::triggered, PrintPreview1, &QPrintPreviewWidget::fitInView);
    connect(pbFitToWidth, &QAction::triggered, PrintPreview1, &QPrintPreviewWidget::fitToWidth);
    connect(pb100, &QAction::triggered, this, [this] { PrintPreview1->setZoomFactor(1.0); });
    // The clicked signal comes from the user's clicks and not from setChecked, so setting a box in
    // code draws nothing; code that does so must ask for the update itself.
    for (QCheckBox* box : {cbGridLines, cbPrintPageTitle, cbPrintPageNumber, cbPrintColRowHeader, cbPrintColors,
                           static_cast<QCheckBox*>(cbShrinkToWidth), static_cast<QCheckBox*>(cbShrinkToHeight)})
        connect(box, &QCheckBox::clicked, this, &TdlgSpreadSheetPrintPreview::ActionUpdatePreviewExecute);
    // Typing the title draws the pages again once the typing pauses, not at
    // every key (a long table has hundreds of pages to draw).
    FTitleTimer = new QTimer(this);
    FTitleTimer->setSingleShot(true);
    FTitleTimer->setInterval(kTitleTypingPause);
    connect(FTitleTimer, &QTimer::timeout, this, &TdlgSpreadSheetPrintPreview::ActionUpdatePreviewExecute);
    // Every key starts the pause again: keys at 0, 300 and 600 ms lead to one drawing at 1000 ms.
    // The textEdited signal ignores setText, so filling in the title in FormActivate does not
    // start the timer.
    connect(dfPageTitle, &QLineEdit::textEdited, FTitleTimer, qOverload<>(&QTimer::start));
    connect(rbPortrait, &QRadioButton::clicked, this, &TdlgSpreadSheetPrintPreview::OrientationClick);
    connect(rbLandscape, &QRadioButton::clicked, this, &TdlgSpreadSheetPrintPreview::OrientationClick);
    MakeToolbarButtonsTabStops(ToolBar);
    PrintPreview1->setFocus();

    PrepareForm(this);
}

TdlgSpreadSheetPrintPreview::~TdlgSpreadSheetPrintPreview() = default;

// Sets up the look at each show and leaves the first layout of the pages to FormActivate.
void TdlgSpreadSheetPrintPreview::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const int icons = ScaledIconSize(16);
    // Only these two sizes are applied; at any other result the toolbar keeps its own icon size.
    if (icons == 24 || icons == 32)
        ToolBar->setIconSize(QSize(icons, icons));
    QVGridPreview->hide();
    QVGridPreview->setGridColor(clWhite);
    // Run from the event loop, after this show event has ended, since FormActivate may open the
    // modal print dialog. Two shows in a row can queue it twice, which its own test of Activated
    // catches.
    if (!Activated)
        QTimer::singleShot(0, this, &TdlgSpreadSheetPrintPreview::FormActivate);
}

// Makes Image1 a white sheet as large as the printer's page on this screen. It reads the layout of
// the shared printer, so it has to run again after each change of paper or orientation, as
// OrientationClick and ActionPrintExecute do.
void TdlgSpreadSheetPrintPreview::sizeImage()
{
    QPrinter& printer = Printer();
    const QRect page = printer.pageLayout().fullRectPixels(printer.resolution());
    const QSize size = PageSizeOnScreen(page.size(), printer.logicalDpiX(), printer.logicalDpiY(),
                                        screenDpi(this, true), screenDpi(this, false));
    QPixmap pixmap(size);
    pixmap.fill(Qt::white);
    Image1->setPixmap(pixmap);
    Image1->resize(size);
    if (size.width() > 1000 || size.height() > 1500)
        Image1->setScaledContents(true); // aligned to the client area
}

// Runs once per dialog: takes the title from the grid and the orientation from the shared printer,
// then lays out the first pages. The grid must have been loaded by then.
void TdlgSpreadSheetPrintPreview::FormActivate()
{
    if (Activated)
        return;
    sizeImage();
    cbPrintPageTitle->setChecked(true);
    dfPageTitle->setText(QVGridPreview->TitleText);
    // Remembered so that done() can put the shared printer back to the orientation found here.
    FOrientation = int(Printer().pageLayout().orientation());
    rbPortrait->setChecked(FOrientation == int(QPageLayout::Portrait));
    rbLandscape->setChecked(FOrientation == int(QPageLayout::Landscape));
    // Has to be set before the update, which returns at once while this is false.
    Activated = true;
    ActionUpdatePreviewExecute();
    // Comes after the update because printing uses the layout that the update has just made.
    if (PrintAndClose)
        ActionPrintExecute();
}

// Turns the current state of the controls and the grid into a new page layout. Nothing is stored
// in the dialog, so the caller decides when the old layout is replaced.
std::unique_ptr<SheetPrintout> TdlgSpreadSheetPrintPreview::makePrintout() const
{
    const TQVGrid& grid = *QVGridPreview;
    SheetPrintSettings s;
    s.baseFont = grid.font();
    s.gridLines = cbGridLines->isChecked();
    // With the grid lines off, their colour is set to white as well.
    s.gridLineColor = cbGridLines->isChecked() ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white);
    s.printHeaders = cbPrintColRowHeader->isChecked();
    s.useColors = cbPrintColors->isChecked();
    s.shrinkToWidth = cbShrinkToWidth->Checked();
    s.shrinkToHeight = cbShrinkToHeight->Checked();
    s.rowHeightIncrease = grid.rowHeightIncrease();
    if (cbPrintPageTitle->isChecked()) {
        SheetPrintLine title;
        title.font = QFont(grid.font().family());
        // A font sized in pixels reports a point size of -1; the lower bound makes that 1 + 3 = 4
        // points instead of 2. A 10 point table font gives a 13 point title.
        title.font.setPointSizeF(std::max(1.0, grid.font().pointSizeF()) + 3);
        title.font.setBold(grid.TitleBold);
        title.font.setItalic(grid.TitleItalic);
        title.font.setUnderline(grid.TitleUnderlined);
        title.font.setStrikeOut(grid.TitleStrikeOut);
        title.color = qvcolor::ToQColor(qvcolor::ResolveForData(grid.TitleColor));
        // A title colour that does not resolve to a valid colour is drawn in black.
        if (!title.color.isValid())
            title.color = Qt::black;
        title.text = dfPageTitle->text();
        s.header.push_back(title);
        // A second header line in the same font holds only a tab, which keeps an empty line
        // between the title and the table.
        title.text = QStringLiteral("\t");
        s.header.push_back(title);
    }
    s.footer.font = QFont(grid.font().family());
    s.footer.font.setPointSize(8);
    s.footer.color = Qt::black;
    s.footer.alignment = Qt::AlignRight;
    // The pages are laid out in the units of the view's page rectangle, not in printer dots;
    // printPages relies on this when it records a page and plays it on the printer.
    return std::make_unique<SheetPrintout>(grid.sheet(), s, PrintPreview1->PageRect().size());
}

int TdlgSpreadSheetPrintPreview::PageCount() const
{
    return FPageCount;
}

// Builds the footer of a page counted from 1, or an empty text when page numbers are off. With the
// notes folder "/n/" and the note "/n/a/b", page 3 gives "a/b", twenty spaces and "Page 3".
QString TdlgSpreadSheetPrintPreview::PageFooterText(int page) const
{
    if (!cbPrintPageNumber->isChecked())
        return {};
    QString name = NoteFileName;
    const QString folder = AAA.NotesDir;
    if (!folder.isEmpty()) {
        // The folder is looked for without regard to case, and its first occurrence is cut out; a
        // note outside the folder keeps its full name.
        const qsizetype at = name.indexOf(folder, 0, Qt::CaseInsensitive);
        if (at >= 0)
            name.remove(at, folder.size());
    }
    return name + QString(20, QLatin1Char(' ')) + QStringLiteral("Page ") + QString::number(page);
}

// Lays out the table anew with the current settings and shows a page of it. Every change of a
// setting, the title or the page layout ends here, while turning pages goes straight to showPage.
void TdlgSpreadSheetPrintPreview::ActionUpdatePreviewExecute()
{
    if (FTitleTimer)
        FTitleTimer->stop(); // a title typed is drawn now
    // Before FormActivate has run, the title and orientation are not read yet, so there is nothing
    // to lay out.
    if (!Activated)
        return;
    FPrintout = makePrintout();
    FPageCount = FPrintout->pageCount();
    // New settings can leave fewer pages: page 9 becomes page 4 when only four remain. The inner
    // maximum keeps the upper bound at 1 for a table without pages, as clamp needs a range that is
    // not reversed.
    PageNumber = std::clamp(PageNumber, 1, std::max(1, FPageCount));
    showPage();
}

// Draws page PageNumber of the layout at hand and sets the two page buttons to match. FPrintout,
// FPageCount and PageNumber must already fit together.
void TdlgSpreadSheetPrintPreview::showPage()
{
    pbPrevPage->setEnabled(PageNumber >= 2);
    pbNextPage->setEnabled(FPageCount > PageNumber);
    // The view holds the page shown alone: a long table has thousands of
    // pages, and drawing all of them at every change of the settings took
    // half a minute.
    PrintPreview1->BeginDoc();
    // PageNumber and the footer count from 1, but paintPage counts from 0.
    if (FPrintout)
        FPrintout->paintPage(*PrintPreview1->Canvas(), PageNumber - 1, PageFooterText(PageNumber));
    PrintPreview1->EndDoc();
    // The view's document has this single page, so its current page is 1 whatever PageNumber is.
    PrintPreview1->setCurrentPage(1);
}

// Turning pages draws the page turned to; the layout of the pages is made
// again only when the settings change.
void TdlgSpreadSheetPrintPreview::pbPrevPageClick()
{
    if (PageNumber > 1) {
        --PageNumber;
        showPage();
    }
}

// The shortened document in the view cannot tell how many pages there are, so the limit comes from
// FPageCount.
void TdlgSpreadSheetPrintPreview::pbNextPageClick()
{
    if (PageNumber < FPageCount) {
        ++PageNumber;
        showPage();
    }
}

// Writes the chosen orientation to the shared printer first, because the sheet image and the new
// layout both follow from it. The change lasts until done() sets the old orientation again.
void TdlgSpreadSheetPrintPreview::OrientationClick()
{
    if (!Activated)
        return;
    Printer().setPageOrientation(rbLandscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
    sizeImage();
    ActionUpdatePreviewExecute();
}

// Asks for the print settings, brings the preview in line with them and prints. The order counts:
// printPages draws FPrintout as it stands, so a pending title or new paper must be laid out before
// it.
void TdlgSpreadSheetPrintPreview::ActionPrintExecute()
{
    // A printer of its own for each print keeps the document name, the PDF output and the page
    // range away from the shared one. It starts with the layout of the preview, and only the copy
    // count and a changed page layout are carried back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(Printer().pageLayout());
    printer.setDocName(QStringLiteral("QV-Quorvane"));
    // Without a printer the table goes into a PDF file, as every other
    // print of the program does (the print dialog may still change it).
    if (!printerInstalled())
        SetPdfOutput(printer, ExtractFileNameWithoutExt(NoteFileName));
    if (RunPrintDialog(printer, this)) {
        Printer().setCopyCount(printer.copyCount());
        if (FTitleTimer->isActive())
            ActionUpdatePreviewExecute(); // the title typed last
        // Paper or orientation chosen in the print dialog: the pages are laid
        // out for it first (pages of another shape would be cut on paper).
        if (!printer.pageLayout().isEquivalentTo(Printer().pageLayout())) {
            Printer().setPageLayout(printer.pageLayout());
            const bool landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
            // Setting the buttons in code sends no clicked signal, so OrientationClick does not
            // run and the pages are laid out once, by the call below.
            rbLandscape->setChecked(landscape);
            rbPortrait->setChecked(!landscape);
            sizeImage();
            ActionUpdatePreviewExecute();
        }
        if (!printPages(printer))
            ReportFailedPrint(printer);
        // The closing waits for the event loop, so this method, which may have been called from
        // FormActivate, returns first. It also follows a failed print, once that has been
        // reported.
        if (PrintAndClose)
            QTimer::singleShot(0, this, [this] { reject(); });
    }
    // Also reached when the print dialog is cancelled: the preview then stays open, and a later
    // print from it does not close it.
    PrintAndClose = false;
}

// Draws the wanted pages of FPrintout on the printer and returns false when there is nothing to
// draw, or when the painter or a new sheet fails. Sheets already sent before a failure are not
// taken back.
bool TdlgSpreadSheetPrintPreview::printPages(QPrinter& printer) const
{
    // The pages the print dialog asked for, and the copies when the printer
    // does not make them itself. The pages are drawn in screen units and
    // scaled to the printer by its resolution, so the margins come out the
    // same on paper.
    int first = 1;
    int last = FPageCount;
    // A range counts only with a first page above 0. In a table of ten pages, 3 to 99 prints 3 to
    // 10, and 3 with no last page also runs to 10.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = std::min(FPageCount, printer.toPage() > 0 ? printer.toPage() : FPageCount);
    }
    // A range that starts behind the last page ends here, before the painter starts a print job.
    if (!FPrintout || first > last || FPrintout->pageCount() < last)
        return false;
    // A printer that makes the copies itself gets each page once; otherwise the copies are drawn
    // here, at least one.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    // Collated copies repeat the whole run, others repeat each page. Three copies of two pages
    // come out as 1 2 1 2 1 2 with outer = 3, or as 1 1 1 2 2 2 with inner = 3.
    const int outer = collate ? copies : 1;
    const int inner = collate ? 1 : copies;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    bool firstSheet = true;
    for (int round = 0; round < outer; ++round) {
        for (int page = first; page <= last; ++page) {
            for (int copy = 0; copy < inner; ++copy) {
                // Beginning the painter has already opened the first sheet, so a new one is asked
                // for only from the second on; doing it earlier would put a blank sheet in front.
                if (!firstSheet && !printer.newPage()) {
                    painter.end();
                    return false;
                }
                firstSheet = false;
                // Drawn as the view draws it: recorded in the view's units,
                // then played at the printer's resolution.
                QPicture picture;
                QPainter recorder(&picture);
                // The footer gets the page's number in the whole table, so a range from 3 on
                // starts with "Page 3", as in the preview.
                FPrintout->paintPage(recorder, page - 1, PageFooterText(page));
                // The recording must be ended before it is played, or the picture is not complete.
                recorder.end();
                // Saving and restoring keeps the painter's state the same for the next page,
                // whatever playing the picture does to it.
                painter.save();
                painter.drawPicture(0, 0, picture);
                painter.restore();
            }
        }
    }
    // Ending the painter finishes the print job, so its result is part of the answer.
    return painter.end();
}

// Accepting, rejecting and closing the window all come through here, so the shared printer gets
// its old orientation back on each of these ways out. Paper size and margins stay as chosen.
void TdlgSpreadSheetPrintPreview::done(int result)
{
    // Without FormActivate no orientation was remembered, and FOrientation must not be written to
    // the printer.
    if (Activated)
        Printer().setPageOrientation(QPageLayout::Orientation(FOrientation));
    QDialog::done(result);
}

// Shows the preview for a note's table and returns the result of its window. It works on a second
// grid filled from the note's XML, so nothing done in the preview reaches noteGrid. All fields are
// set before the window runs, because FormActivate reads them on the first show.
int OpenSpreadSheetPrintPreview(QWidget* owner, TQVGrid& noteGrid, const QString& noteFileName, bool printAndClose)
{
    TdlgSpreadSheetPrintPreview dialog(owner);
    dialog.QVGridPreview->LoadFromXml(noteGrid.GetXml());
    // The table prints as the note shows it: in the table font of the
    // settings and with its rows made taller for it.
    dialog.QVGridPreview->setFont(noteGrid.font());
    dialog.QVGridPreview->setRowHeightIncrease(noteGrid.rowHeightIncrease());
    dialog.NoteFileName = noteFileName;
    dialog.PrintAndClose = printAndClose;
    return ExecPreviewWindow(dialog);
}
