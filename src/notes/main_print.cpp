// The main window's print, print preview and page set-up commands. In the
// notes module they print the current note (rich text with the header,
// footer and margins of the settings; tables through the table print
// preview; diagrams through the diagram's own printing); in the to-do and
// contacts modules and on the calendar's table page the HTML list prints;
// on the calendar's day, week, month and year pages the active view, on
// exactly one page.
//
// Without a printer installed the commands print to a PDF file (the print
// dialog offers it), so they never refuse for want of a printer.
#include "main.h"

#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTabWidget>
#include <QTextCursor>

#include <optional>

#include "SPDay.h"
#include "SPMonth.h"
#include "SPPlannerPaint.h"
#include "SPPlanners.h"
#include "SPYear.h"
#include "dlg_Preview.h"
#include "dlg_SpreadSheetPrintPreview.h"
#include "dlg_password.h"
#include "main_print.h"
#include "myWebBrowser.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "qvDiagram.h"
#include "qvdialogs.h"
#include "qvrichedit.h"

namespace {

// The printer of diagram notes: its page set-up lasts for the session.
QPrinter& diagramPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

// The printer of rich-text notes and calendar pages.
QPrinter& notePrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

QString noteName(const TMyNote& note)
{
    return ExtractFileNameWithoutExt(note.FileName);
}

// The current note of the notes module, when it has a file.
TMyNote* currentNote(const TfrmMain& form)
{
    if (!form.IsNotesModule())
        return nullptr;
    auto* note = dynamic_cast<TMyNote*>(form.CurrentNote());
    return note && !note->FileName.isEmpty() ? note : nullptr;
}

// A note opened read-only (another instance holds it) prints like an
// editable one of its kind.
bool isRichTextNote(const TMyNote& note)
{
    return note.IsRichText() || note.IsRichTextReadOnly();
}

bool isTableNote(const TMyNote& note)
{
    return note.IsTable() || note.IsTableReadOnly();
}

bool isDiagramNote(const TMyNote& note)
{
    return note.IsDiagram() || note.IsDiagramReadOnly();
}
// The calendar view of the active page and the caption printed above it;
// none on the table page.
TSPBasePlanner* activePlannerView(const TfrmMain& form, QString& title)
{
    const QWidget* page = form.PageControlPlanner ? form.PageControlPlanner->currentWidget() : nullptr;
    const QWidget* caption = nullptr;
    QWidget* view = nullptr;
    if (page && page == form.tsPlannerDay) {
        caption = form.NxPanelPlannerDay;
        view = form.SPDayPlanner1;
    } else if (page && page == form.tsPlannerWeek) {
        caption = form.NxPanelPlannerWeek;
        view = form.SPWeekPlanner1;
    } else if (page && page == form.tsPlannerMonth) {
        caption = form.NxPanelPlannerMonth;
        view = form.SPMonthPlanner1;
    } else if (page && page == form.tsPlannerYear) {
        caption = form.NxPanelPlannerYear;
        view = form.SPYearPlanner1;
    }
    title = caption ? caption->property("text").toString() : QString();
    auto* active = dynamic_cast<TSPBasePlanner*>(form.FPlannerView);
    if (!active && view)
        active = dynamic_cast<TSPBasePlanner*>(view);
    return caption ? active : nullptr;
}

// Prints the note's text; the selection of its editor when the print
// dialog was left on printing the selection. False when the printer could
// not be painted on (or the range held no page).
bool printRichText(TMyNote& note, QPrinter& printer)
{
    const QTextCursor cursor = note.RichEdit->textCursor();
    return PrintRichTextDocument(*note.RichEdit->richDocument(), printer, RichTextPrintSetupFromSettings(AAA),
                                 note.FileName, AAA.NotesDir, cursor.selectionStart(),
                                 cursor.selectionEnd()) > 0;
}

} // namespace

void PrintPlannerViewPage(TSPBasePlanner& view, QPainter& painter, const QRect& page)
{
    const int inset = QFontMetrics(QFont(view.PrintFont(), painter.device()), painter.device()).height();
    const QRect rect = page.adjusted(inset, inset, -inset, -inset);
    view.Print(&painter, TSPRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1), 0xFFFFFF,
               0xC0C0C0, 0, 0, 1, false, true);
}

bool TfrmMain::PrintOrganizerList(bool preview)
{
    if (IsTodoModule())
        PrintTodoList(preview);
    else if (IsContactsModule())
        PrintAddresses(preview);
    else if (IsCalendarModule() && PageControlPlanner && PageControlPlanner->currentWidget() == tsPlannerTable)
        PrintPlanner(preview);
    else
        return false;
    return true;
}

void TfrmMain::ActionPrintExecute()
{
    if (PrintOrganizerList(false))
        return;
    if (IsCalendarModule()) {
        QString title;
        TSPBasePlanner* view = activePlannerView(*this, title);
        if (!view)
            return;
        PrintTitle = title;
        QPrinter& printer = notePrinter();
        PreparePrintJob(printer, QStringLiteral("Planners"), QStringLiteral("Planners"));
        printer.setFullPage(false);
        if (!RunPrintDialog(printer, this))
            return;
        QPainter painter;
        if (!painter.begin(&printer)) {
            ReportFailedPrint(printer);
            return;
        }
        // The copies the print dialog asked for, when the printer (a PDF
        // file) does not make them itself.
        const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
        for (int copy = 0; copy < copies; ++copy) {
            if (copy > 0 && !printer.newPage())
                break;
            PrintPlannerViewPage(*view, painter, QRect(0, 0, printer.width(), printer.height()));
        }
        if (!painter.end())
            ReportFailedPrint(printer);
        return;
    }

    TMyNote* note = currentNote(*this);
    if (!note)
        return;
    if (isRichTextNote(*note)) {
        QPrinter& printer = notePrinter();
        PreparePrintJob(printer, QStringLiteral("QV-Quorvane"), noteName(*note));
        // The print dialog opens on the whole note: pages or a selection
        // chosen for an earlier print (of another note as well) are not
        // this print's, and its options are out of sight at first.
        printer.setPrintRange(QPrinter::AllPages);
        printer.setFromTo(0, 0);
        if (RunPrintDialog(printer, this, note->RichEdit->textCursor().hasSelection()) &&
            !printRichText(*note, printer))
            ReportFailedPrint(printer);
    } else if (isTableNote(*note)) {
        SaveCurrentNoteIfModified();
        OpenSpreadSheetPrintPreview(this, *note->Grid, note->FileName, true);
    } else if (isDiagramNote(*note)) {
        SaveCurrentNoteIfModified();
        QPrinter& printer = diagramPrinter();
        PreparePrintJob(printer, QStringLiteral("QV-Quorvane"), noteName(*note));
        if (RunPrintDialog(printer, this) && !note->Diagram->printDiagram(&printer))
            ReportFailedPrint(printer);
    }
}

void TfrmMain::ActionPrintPreviewExecute()
{
    if (PrintOrganizerList(true))
        return;
    if (IsCalendarModule()) {
        QString title;
        TSPBasePlanner* view = activePlannerView(*this, title);
        if (!view)
            return;
        PrintTitle = title;
        // The page the print command prints on: the paper, orientation and
        // margins the person last chose for it.
        TdlgPreview preview(this, &notePrinter());
        // The view lays its page out in whole device pixels: it is drawn at
        // the printer's resolution, as it prints, not scaled from a screen
        // drawing.
        preview.PrintPreview1->SetPageDrawer(1, [view](QPainter& painter, const QRect& page, int) {
            PrintPlannerViewPage(*view, painter, page);
        });
        // The preview's print button prints the page anew after the print
        // dialog.
        TdlgPreview::SetPrintCommand([this] { ActionPrintExecute(); });
        ExecPreviewWindow(preview);
        TdlgPreview::SetPrintCommand({});
        return;
    }

    TMyNote* note = currentNote(*this);
    if (!note)
        return;
    if (isRichTextNote(*note)) {
        QPrinter& printer = notePrinter();
        PreparePrintJob(printer, QStringLiteral("QV-Quorvane"), noteName(*note));
        // The preview shows the whole note once and in order, whatever pages,
        // copies or order an earlier print chose (its print dialog asks for
        // them again).
        printer.setPrintRange(QPrinter::AllPages);
        printer.setCopyCount(1);
        printer.setPageOrder(QPrinter::FirstPageFirst);
        QPrintPreviewDialog preview(&printer, this);
        // The preview draws its pages through it, and its print button prints
        // through it: a printer that could not take the print is reported.
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [note](QPrinter* target) {
            if (!printRichText(*note, *target))
                ReportFailedPrint(*target);
        });
        // The pages of an encrypted note go with the note when the window
        // goes away.
        std::optional<EncryptedNoteView> encrypted;
        if (!note->Password.isEmpty())
            encrypted.emplace(&preview);
        ExecPreviewWindow(preview);
    } else if (isTableNote(*note)) {
        SaveCurrentNoteIfModified();
        OpenSpreadSheetPrintPreview(this, *note->Grid, note->FileName, false);
    } else if (isDiagramNote(*note)) {
        SaveCurrentNoteIfModified();
        QPrinter& printer = diagramPrinter();
        PreparePrintJob(printer, QStringLiteral("QV-Quorvane"), noteName(*note));
        // The diagram once, whatever copies an earlier print made.
        printer.setCopyCount(1);
        QPrintPreviewDialog preview(&printer, this);
        TQVDiagram* diagram = note->Diagram;
        connect(&preview, &QPrintPreviewDialog::paintRequested, this, [diagram](QPrinter* target) {
            if (!diagram->printDiagram(target))
                ReportFailedPrint(*target);
        });
        ExecPreviewWindow(preview);
    }
}

void TfrmMain::mnuPrintSettingsClick()
{
    if (!IsNotesModule())
        return;
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (note && isDiagramNote(*note)) {
        if (!WidgetDialogProvider::canShowDialogs())
            return;
        QPageSetupDialog dialog(&diagramPrinter(), this);
        dialog.exec();
        return;
    }
    TRichTextPrintSetup setup = RichTextPrintSetupFromSettings(AAA);
    if (RunPageSetupDialog(setup))
        StoreRichTextPrintSetup(setup, AAA);
}
