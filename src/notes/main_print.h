#pragma once
// Printing of rich-text notes with the page header, footer and margins of
// the settings ([Print] of the main settings file), without widgets: the
// set-up from and back to the settings, the header and footer texts of a
// page, and the pages themselves on a QPrinter (a PDF printer as well).
// The main window's print commands (main_print.cpp) call these.
#include <QString>
#include <Qt>

#include <functional>

class QPainter;
class QPrinter;
class QRect;
class QTextDocument;
class TSPBasePlanner;
struct AAA_STRUCT;

// Header, footer and margins of a rich-text print.
struct TRichTextPrintSetup
{
    QString Header;
    QString Footer;
    Qt::Alignment HeaderAlignment = Qt::AlignRight;
    Qt::Alignment FooterAlignment = Qt::AlignRight;
    // Millimetres.
    int MarginLeft = 25;
    int MarginTop = 20;
    int MarginRight = 20;
    int MarginBottom = 20;
};

// "right" and "center" in any letter case give right and centre; anything
// else left. And back: "right", "center" or "left".
Qt::Alignment PrintAlignmentFromSetting(const QString& setting);
QString PrintAlignmentSetting(Qt::Alignment alignment);

TRichTextPrintSetup RichTextPrintSetupFromSettings(const AAA_STRUCT& settings);
void StoreRichTextPrintSetup(const TRichTextPrintSetup& setup, AAA_STRUCT& settings);

// The text of a header (header true) or footer on one page, in one pass:
// "&n" (header only, any case) the note's file name, "&fn" (footer only,
// any case) the note's path below the notes folder, "&p" the page number,
// "&P" the page count. A replaced value is not searched again, so a note
// named "R&p" prints its name as it stands.
QString ExpandPrintHeaderFooter(const QString& text, bool header, const QString& noteFileName,
                                const QString& notesDir, int page, int pageCount);

// Prints the document on printer: its pages within the margins (never on
// the border the printer cannot print on), each with its header above and
// footer below the text, black text on white. The
// printer is used in full-page mode. The pages and copies are those the
// print dialog left in the printer: a page range prints those pages (their
// numbers and the page count in the header and footer stay those of the
// whole document); the selection range prints only the text between
// selectionStart and selectionEnd (document positions). Copies are made here
// when the printer does not make them itself; the reverse page order prints
// the last page first. The number of sheets printed;
// 0 when the printer could not be painted on or the range holds no page.
int PrintRichTextDocument(const QTextDocument& doc, QPrinter& printer, const TRichTextPrintSetup& setup,
                          const QString& noteFileName, const QString& notesDir, int selectionStart = -1,
                          int selectionEnd = -1);

// The print of a calendar view: exactly one page. The page rectangle is
// shrunk on every side by the height of "0" in the view's print font on
// the painter's device; the view prints its first page into it, fitted,
// black on white with grey headers.
void PrintPlannerViewPage(TSPBasePlanner& view, QPainter& painter, const QRect& page);

// Makes a printer ready for a job: the job's title, and when the system has
// no printer, PDF output into the documents folder under the job's name
// (the print dialog may still change the file).
void PreparePrintJob(QPrinter& printer, const QString& jobTitle, const QString& pdfName);
// The PDF output of a job on a system without a printer: the documents
// folder (the home folder when there is none), the name made safe.
void SetPdfOutput(QPrinter& printer, const QString& pdfName);

// The page set-up of rich-text prints. The default shows the program's own
// dialog; where no user can answer it is cancelled. Tests install a runner.
using PageSetupDialogRunner = std::function<bool(TRichTextPrintSetup& setup)>;
void SetPageSetupDialogRunner(PageSetupDialogRunner runner);
bool RunPageSetupDialog(TRichTextPrintSetup& setup);
