#pragma once
// TdlgSpreadSheetPrintPreview: the print preview of a table note with its
// own print settings (page title, grid lines, page numbers, headers,
// colours, orientation, shrinking to one page wide or tall), page and zoom
// navigation, and printing.
//
// The opener copies the table into QVGridPreview (LoadFromXml of the note
// grid's GetXml), sets NoteFileName, optionally PrintAndClose, and shows the
// dialog modally (OpenSpreadSheetPrintPreview does all of it). The page
// orientation is that of the program's table printer, which the dialog
// changes while it is open and puts back when it closes.
#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QTimer;
class QRadioButton;
class QToolBar;
class TPrintPreview;
class TQVCheckBox;
class TQVGrid;
class QCheckBox;
class SheetPrintout;

class TdlgSpreadSheetPrintPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgSpreadSheetPrintPreview(QWidget* AOwner = nullptr);
    ~TdlgSpreadSheetPrintPreview() override;

    TQVGrid* QVGridPreview = nullptr;
    TPrintPreview* PrintPreview1 = nullptr;
    QLabel* Image1 = nullptr;
    QCheckBox* cbGridLines = nullptr;
    QCheckBox* cbPrintPageTitle = nullptr;
    QLineEdit* dfPageTitle = nullptr;
    QCheckBox* cbPrintPageNumber = nullptr;
    QCheckBox* cbPrintColRowHeader = nullptr;
    QCheckBox* cbPrintColors = nullptr;
    QRadioButton* rbPortrait = nullptr;
    QRadioButton* rbLandscape = nullptr;
    TQVCheckBox* cbShrinkToWidth = nullptr;
    TQVCheckBox* cbShrinkToHeight = nullptr;
    QToolBar* ToolBar = nullptr;
    QAction* pbPrevPage = nullptr;
    QAction* pbNextPage = nullptr;
    QAction* pbFitToPage = nullptr;
    QAction* pbFitToWidth = nullptr;
    QAction* pb100 = nullptr;
    QAction* pbPrint = nullptr;
    QAction* pbClose = nullptr;
    QAction* ActionESC = nullptr;
    QAction* ActionPrint = nullptr;
    QAction* ActionUpdatePreview = nullptr;

    // The note's file: its name without the notes folder goes into the
    // footer with the page number.
    QString NoteFileName;
    // The current page, from 1.
    int PageNumber = 1;
    bool Activated = false;
    // Set by the main window's print command: print at once, then close.
    bool PrintAndClose = false;

    // The program's table printer (page size and orientation).
    static QPrinter& Printer();
    // Whether the system has a printer (tests replace the check). Without
    // one the print goes into a PDF file named after the note.
    static void SetPrinterInstalledCheck(std::function<bool()> check);

    void FormActivate();
    void ActionUpdatePreviewExecute();
    void ActionPrintExecute();
    void pbPrevPageClick();
    void pbNextPageClick();
    void OrientationClick();
    // The footer text of a page (empty when page numbers are off).
    QString PageFooterText(int page) const;
    // The number of pages of the printout.
    int PageCount() const;
    // The printer's page orientation found at activation.
    int OrientationAtActivation() const { return FOrientation; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void sizeImage();
    // Draws page PageNumber of the printout laid out last into the view,
    // and sets the page buttons.
    void showPage();
    // Prints the printout laid out last: the range and copies of the print
    // dialog.
    bool printPages(QPrinter& printer) const;
    std::unique_ptr<SheetPrintout> makePrintout() const;

    int FOrientation = 0;
    int FPageCount = 0;
    std::unique_ptr<SheetPrintout> FPrintout;
    QTimer* FTitleTimer = nullptr;
};

// Copies the note's table into a new preview dialog and shows it modally:
// maximized when the settings say so; with printAndClose it prints first
// and closes by itself once printed.
int OpenSpreadSheetPrintPreview(QWidget* owner, TQVGrid& noteGrid, const QString& noteFileName, bool printAndClose);
