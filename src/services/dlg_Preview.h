#pragma once
// TdlgPreview: the print preview window of notes (the planner pages).
//
// The caller draws the pages before the window is shown:
//
//     TdlgPreview preview(mainWindow, &printer);  // its page set-up
//     TPrintPreview* pages = preview.PrintPreview1;
//     pages->BeginDoc();                       // page 1 begins
//     DrawMyPage(*pages->Canvas(), pages->PageRect());
//     pages->NewPage();                        // page 2 begins (optional)
//     ...
//     pages->EndDoc();                         // the view shows the pages
//     ExecPreviewWindow(preview);              // modal; keeps PreviewMaximized
//
// The canvas is a painter in the units of a 96-DPI-like screen (the
// resolution of QPicture); PageRect is the printable area of the printer's
// page in those units, with (0, 0) at its top-left corner, the way a
// painter on a QPrinter sees its page. The pages are kept as pictures and
// played back at the printer's resolution for the view and for printing.
#include <QDialog>
#include <QPrintPreviewWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QPainter;
class QPicture;
class QPrinter;
class QToolBar;

// The page view: a document of pages drawn ahead of showing them.
class TPrintPreview : public QPrintPreviewWidget
{
    Q_OBJECT
public:
    // The printer gives the page size and orientation (the printer's
    // options are used); the caller keeps it alive.
    TPrintPreview(QPrinter* printer, QWidget* parent = nullptr);
    ~TPrintPreview() override;

    // Starts a new document (the pages drawn before are dropped) with its
    // first page.
    void BeginDoc();
    // The painter of the current page; nullptr outside a document.
    QPainter* Canvas() const { return FCanvas.get(); }
    // The printable area of a page in the canvas' units, at (0, 0).
    QRect PageRect() const;
    // Ends the current page and begins the next one (nothing outside a
    // document).
    void NewPage();
    // Ends the current page and the document; the view shows the pages.
    void EndDoc();
    // True between BeginDoc and EndDoc.
    bool Printing() const { return FCanvas != nullptr; }
    // The pages of the document drawn so far (or of the page drawer).
    int TotalPages() const { return FDrawer ? FDrawerPages : int(FPages.size()); }

    // Pages drawn anew at the resolution of the printer they go to, each
    // time they are shown or printed, in place of the pages drawn on the
    // canvas: drawer paints page index (from 0) of pageCount within page,
    // the printable area in the printer's device pixels at (0, 0), the way
    // the print command draws them. A drawing that depends on whole device
    // pixels (rows, lines, fonts) then shows the same page as the print.
    using PageDrawer = std::function<void(QPainter& painter, const QRect& page, int index)>;
    void SetPageDrawer(int pageCount, PageDrawer drawer);

    // Plays the pages on a printer (or a PDF printer); false when there is
    // no page or the printer cannot be painted on.
    bool PrintPages(QPrinter& printer) const;
    // Plays one page (0-based) on a painter whose device has the target's
    // resolution; the page is scaled from the canvas' units to it.
    void DrawPage(int index, QPainter& painter) const;

    QPrinter* Printer() const { return FPrinter; }

private:
    void StartPage();
    void FinishPage();

    QPrinter* FPrinter;
    std::vector<std::unique_ptr<QPicture>> FPages;
    std::unique_ptr<QPainter> FCanvas;
    PageDrawer FDrawer;
    int FDrawerPages = 0;
};

class TdlgPreview : public QDialog
{
    Q_OBJECT
public:
    // The pages take the paper, orientation and margins of pageSetup (the
    // printer the print command prints on), so that the preview shows the
    // page that prints; without one those of a default printer.
    explicit TdlgPreview(QWidget* AOwner = nullptr, const QPrinter* pageSetup = nullptr);
    ~TdlgPreview() override;

    QToolBar* ToolBar = nullptr;
    // Zoom to page width, zoom to the whole page, 100 %.
    QAction* TBXItem2 = nullptr;
    QAction* TBXItem1 = nullptr;
    QAction* TBXItem3 = nullptr;
    QAction* pbPrint = nullptr;
    QAction* pbClose = nullptr;
    QAction* ActionESC = nullptr;
    TPrintPreview* PrintPreview1 = nullptr;

    void FormCreate();
    void TBXItem1Click();
    void TBXItem2Click();
    void TBXItem3Click();
    // Runs the print command (see SetPrintCommand) while the preview stays
    // open.
    void pbPrintClick();
    void ActionESCExecute();

    // The main window's print command, which the print button runs (it
    // draws and prints the pages anew with the print dialog). Without one,
    // the button prints the pages shown here after the print dialog.
    static void SetPrintCommand(std::function<void()> command);

private:
    std::unique_ptr<QPrinter> FPrinter;
};

// Shows a preview window modally: maximized first when the settings say so
// (AAA.PreviewMaximized), and afterwards the settings remember whether it
// was left maximized. A window that has not been sized gets
// PreviewWindowSize, also as its size when set back from maximized.
// Returns the dialog's result.
int ExecPreviewWindow(QDialog& window);
// A size at which a preview window shows a page, within the screen.
QSize PreviewWindowSize(const QWidget& window);
