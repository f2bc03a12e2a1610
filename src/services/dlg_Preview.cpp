/*
 * Shows pages on screen and prints them through one path, PrintPages, so that both come from the
 * same drawing code. Pages come either from pictures recorded between BeginDoc and EndDoc, with
 * NewPage between them, or from a drawer callback that paints a page on demand; a drawer takes
 * precedence while it is set. The dialog puts zoom, print and close actions around the preview,
 * and the functions at the end choose the size and state of a preview window before running it
 * modally.
 */
#include "dlg_Preview.h"

#include <QAction>
#include <QIcon>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include "myWebBrowser.h"
#include "myglobal.h"
#include "mytool_forms.h"
#include "mytranstext.h"

namespace {

std::function<void()>& printCommand()
{
    // One command is shared by all preview dialogs; as a local static it is constructed on first
    // use, whichever caller comes first.
    static std::function<void()> command;
    return command;
}

// The desktop theme's icon for a zoom button; without one the button shows
// its text.
QIcon zoomIcon(const char* name)
{
    return QIcon::fromTheme(QLatin1String(name));
}

// The window's frame: a title bar with a maximize button and no minimize
// button.
constexpr Qt::WindowFlags PreviewWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

} // namespace

// ---------------------------------------------------------------------------
// TPrintPreview
// ---------------------------------------------------------------------------

TPrintPreview::TPrintPreview(QPrinter* printer, QWidget* parent)
    : QPrintPreviewWidget(printer, parent), FPrinter(printer)
{
    // updatePreview leads here through the signal, with the preview's printer as the target.
    connect(this, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* target) { PrintPages(*target); });
}

TPrintPreview::~TPrintPreview()
{
    // A document left open still has a painter on its last picture, which must end before that
    // picture is destroyed.
    if (FCanvas)
        FCanvas->end();
}

void TPrintPreview::BeginDoc()
{
    // Ends the painter of an unfinished document first, since clearing FPages destroys the picture
    // it records into.
    if (FCanvas)
        FinishPage();
    FPages.clear();
    // A drawer left from before would hide the new recording, because DrawPage asks for it first.
    FDrawer = {};
    FDrawerPages = 0;
    StartPage();
}

void TPrintPreview::StartPage()
{
    FPages.push_back(std::make_unique<QPicture>());
    FCanvas = std::make_unique<QPainter>(FPages.back().get());
}

void TPrintPreview::FinishPage()
{
    FCanvas->end();
    FCanvas.reset();
}

void TPrintPreview::NewPage()
{
    // Outside BeginDoc and EndDoc the call does nothing. BeginDoc has already opened the first
    // page, so one NewPage makes two pages.
    if (!FCanvas)
        return;
    FinishPage();
    StartPage();
}

void TPrintPreview::EndDoc()
{
    if (!FCanvas)
        return;
    // The picture is complete only once its painter has ended, so this must come before the
    // refresh that plays it.
    FinishPage();
    updatePreview();
}

QRect TPrintPreview::PageRect() const
{
    // The pictures record at their own resolution and are scaled to the
    // printer's when they are played.
    const QPicture reference;
    // At 96 dpi, for example, a printable width of 7.5 inches gives a rectangle 720 units wide.
    // Its origin is 0,0 because recording starts at the corner of the printable area, not of the
    // paper.
    const int dpi = reference.logicalDpiX();
    const QRect printable = FPrinter->pageLayout().paintRectPixels(dpi);
    return QRect(QPoint(0, 0), printable.size());
}

void TPrintPreview::SetPageDrawer(int pageCount, PageDrawer drawer)
{
    FDrawer = std::move(drawer);
    // Tests the member, as the parameter has been moved from. An empty drawer gives 0 drawer pages
    // and lets DrawPage fall back to the recorded ones; a negative count becomes 0.
    FDrawerPages = FDrawer ? qMax(0, pageCount) : 0;
    updatePreview();
}

bool TPrintPreview::PrintPages(QPrinter& printer) const
{
    // Leaves before the painter begins, so an empty document starts no print job.
    if (TotalPages() == 0)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int i = 0; i < TotalPages(); ++i) {
        // Beginning the painter has already opened the first sheet: three pages need two calls,
        // and one more in front would put out a blank sheet.
        if (i > 0)
            printer.newPage();
        DrawPage(i, painter);
    }
    return painter.end();
}

void TPrintPreview::DrawPage(int index, QPainter& painter) const
{
    if (index < 0 || index >= TotalPages())
        return;
    if (FDrawer) {
        const QPaintDevice* device = painter.device();
        // Keeps the pen, font or transformation a drawer sets from reaching the next page, which
        // uses the same painter.
        painter.save();
        // The rectangle is in the target's own pixels, so a drawer must lay out by it and not by
        // fixed sizes.
        FDrawer(painter, QRect(0, 0, device->width(), device->height()), index);
        painter.restore();
        return;
    }
    // QPicture scales from its own resolution to the painter's device.
    painter.save();
    painter.drawPicture(0, 0, *FPages[std::size_t(index)]);
    painter.restore();
}

// ---------------------------------------------------------------------------
// TdlgPreview
// ---------------------------------------------------------------------------

TdlgPreview::TdlgPreview(QWidget* AOwner, const QPrinter* pageSetup)
    : QDialog(AOwner, PreviewWindowFlags), FPrinter(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    if (pageSetup) {
        FPrinter->setPageLayout(pageSetup->pageLayout());
        // The pages are drawn within the printable area, as on the printer.
        FPrinter->setFullPage(false);
    }
    ToolBar = new QToolBar(this);
    TBXItem2 = ToolBar->addAction(zoomIcon("zoom-fit-width"), QStringLiteral("Page width"));
    TBXItem1 = ToolBar->addAction(zoomIcon("zoom-fit-best"), QStringLiteral("Whole page"));
    TBXItem3 = ToolBar->addAction(QStringLiteral("100%"));
    ToolBar->addSeparator();
    pbPrint = ToolBar->addAction(QString());
    pbClose = ToolBar->addAction(QString());
    // Has no button; adding it to the dialog is what makes the Escape key work.
    ActionESC = new QAction(this);
    ActionESC->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(ActionESC);

    PrintPreview1 = new TPrintPreview(FPrinter.get(), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(PrintPreview1, 1);

    connect(TBXItem1, &QAction::triggered, this, &TdlgPreview::TBXItem1Click);
    connect(TBXItem2, &QAction::triggered, this, &TdlgPreview::TBXItem2Click);
    connect(TBXItem3, &QAction::triggered, this, &TdlgPreview::TBXItem3Click);
    connect(pbPrint, &QAction::triggered, this, &TdlgPreview::pbPrintClick);
    connect(pbClose, &QAction::triggered, this, &TdlgPreview::ActionESCExecute);
    connect(ActionESC, &QAction::triggered, this, &TdlgPreview::ActionESCExecute);

    resize(ScaleToDpi(616), ScaleToDpi(484));
    MakeToolbarButtonsTabStops(ToolBar);
    PrintPreview1->setFocus();
    FormCreate();
}

TdlgPreview::~TdlgPreview() = default;

void TdlgPreview::FormCreate()
{
    PrepareForm(this);
    setWindowTitle(GetText(2235));
    pbPrint->setText(GetText(2029));
    pbClose->setText(GetText(1010));
}

void TdlgPreview::TBXItem2Click()
{
    PrintPreview1->fitToWidth();
}

void TdlgPreview::TBXItem1Click()
{
    PrintPreview1->fitInView();
}

void TdlgPreview::TBXItem3Click()
{
    PrintPreview1->setZoomFactor(1.0);
}

void TdlgPreview::pbPrintClick()
{
    // A command that is set replaces the dialog's own printing entirely.
    if (printCommand()) {
        printCommand()();
        return;
    }
    // A separate printer with the same page layout takes the user's choices, so the preview's
    // printer keeps its settings.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(FPrinter->pageLayout());
    // When RunPrintDialog returns false, nothing is printed and no failure is reported.
    if (RunPrintDialog(printer, this) && !PrintPreview1->PrintPages(printer))
        ReportFailedPrint(printer);
}

void TdlgPreview::ActionESCExecute()
{
    reject();
}

QSize PreviewWindowSize(const QWidget& window)
{
    // Qt's own print preview asks for little more than its tool bar (about
    // 700 x 110 pixels), which shows no page. A preview that did not size
    // itself opens large enough to read a page, inside the screen's work
    // area.
    const QSize hint = window.sizeHint();
    QSize size(qMax(hint.width(), ScaleToDpi(860)), qMax(hint.height(), ScaleToDpi(720)));
    // The parent's screen is preferred, as the window itself has not been shown yet.
    const QScreen* screen = window.parentWidget() ? window.parentWidget()->screen() : window.screen();
    if (screen) {
        // Nine tenths of a 1366 x 728 work area is 1229 x 655, so a wanted 860 x 720 becomes 860 x
        // 655.
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        size = size.boundedTo(room).expandedTo(hint.boundedTo(room));
    }
    return size;
}

void TdlgPreview::SetPrintCommand(std::function<void()> command)
{
    // Read at each click, so it also affects dialogs already open; an empty function brings back
    // their own printing.
    printCommand() = std::move(command);
}

int ExecPreviewWindow(QDialog& window)
{
    // Also the size it takes when it is set back from maximized.
    if (!window.testAttribute(Qt::WA_Resized))
        window.resize(PreviewWindowSize(window));
    // Adds the flag to the present state after the normal size is set, and before exec shows the
    // window.
    if (AAA.PreviewMaximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    const int result = window.exec();
    // Remembered however the window was closed, for the next preview run through here.
    AAA.PreviewMaximized = window.windowState().testFlag(Qt::WindowMaximized);
    return result;
}
