// The HTML preview window of the list prints.
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "dlg_Preview.h"
#include "dlg_PreviewHtml.h"
#include "myWebBrowser.h"
#include "myglobal.h"
#include "mytool_start.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "test_printers.h"
#include "testsupport.h"

namespace {

// Keeps the maximized flag and the print dialog handler of one test from reaching the next. The
// flag is saved by its member initializer, before the test body runs, so no SetUp is needed.
class PreviewHtmlTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    bool savedMaximized = AAA.PreviewMaximized;

    void TearDown() override
    {
        // The form preparation started the services.
        EndServices();
        SetPrintDialogHandler(nullptr);
        AAA.PreviewMaximized = savedMaximized;
    }

    // The print dialog is answered with a PDF file in the test folder.
    QString printToPdf(const QString& name)
    {
        const QString pdf = dir.path() + "/" + name;
        // The handler owns a copy of the path, since it is called only when the print action is
        // triggered. Returning true stands for a confirmed dialog.
        SetPrintDialogHandler([pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        return pdf;
    }
};

} // namespace

TEST_F(PreviewHtmlTest, ShowsThePagePrintsItAndClosesOnEscape)
{
    const QString page = dir.path() + "/todo.html";
    ASSERT_TRUE(testsupport::writeBytes(page,
                                        "<html><body><table><tr><td>Buy stamps</td></tr></table>"
                                        "<a href=\"https://example.com/\">elsewhere</a></body></html>"));
    TdlgPreviewHtml preview;
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Print Preview"));
    EXPECT_EQ(preview.TBXItem4->text(), QStringLiteral("Print"));
    EXPECT_EQ(preview.mnuPrintPreview->text(), QStringLiteral("Print Preview"));
    EXPECT_EQ(preview.TBXItem5->text(), QStringLiteral("Close"));
    preview.wbPreview->NavigateEx(page);

    const QString pdf = printToPdf("list.pdf");
    // Opens normal-sized and is closed maximized, so the flag must turn from false to true; that
    // cannot be mistaken for a value left untouched.
    AAA.PreviewMaximized = false;
    bool shown = false;
    // Queued before the modal call, because the call does not return until Escape has closed the
    // window.
    QTimer::singleShot(0, &preview, [&] {
        shown = preview.isVisible() && !preview.isMaximized() &&
                preview.wbPreview->toPlainText().contains("Buy stamps");
        preview.activateWindow();
        // Activation may take a while on a window system, so the test waits for it before it looks
        // at the focus and sends keys.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&preview));
        EXPECT_EQ(preview.focusWidget(), preview.wbPreview);
        preview.TBXItem4->trigger();
        // A link that asks for another page changes nothing.
        emit preview.wbPreview->anchorClicked(QUrl("https://example.com/"));
        // NavigateEx was given a plain path, but the location is reported as a file URL, hence the
        // conversion before comparing.
        EXPECT_EQ(preview.wbPreview->LocationURL(), QUrl::fromLocalFile(page).toString());
        preview.showMaximized();
        QTest::keyClick(&preview, Qt::Key_Escape);
    });
    EXPECT_EQ(ExecPreviewWindow(preview), QDialog::Rejected);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(AAA.PreviewMaximized);
    EXPECT_TRUE(testsupport::readBytes(pdf).startsWith("%PDF"));
}

// The print button of Qt's preview, opened from this window, prints through
// the preview's pages request; a printer that cannot take the print (a PDF
// file in a folder that does not exist) is reported with its file.
TEST_F(PreviewHtmlTest, APrintFromItsPrintPreviewThatCannotBeWrittenIsReported)
{
    ScriptedDialogProvider dialogs;
    // Refers to the provider declared above it. Locals are destroyed in reverse order, so the
    // provider is uninstalled before it goes away.
    ScopedDialogProvider installed{&dialogs};
    const QString page = dir.path() + "/todo.html";
    ASSERT_TRUE(testsupport::writeBytes(page, "<html><body><p>Buy stamps</p></body></html>"));
    TdlgPreviewHtml preview;
    preview.wbPreview->NavigateEx(page);

    // The first path must fail and the second succeed. A single message at the end therefore shows
    // both that the failure was told and that the good print stayed silent.
    for (const QString& pdf : {dir.path() + "/no such folder/list.pdf", dir.path() + "/list.pdf"}) {
        bool printed = false;
        QTimer poll;
        poll.setInterval(10);
        // The trigger below blocks in the modal Qt preview, which this test gets no pointer to.
        // The timer looks every 10 ms for the active modal widget and does nothing until that is a
        // QPrintPreviewDialog.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* qtPreview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!qtPreview)
                return;
            // Stopped before printing, so that the timer cannot enter this code again should an
            // event loop run during the print.
            poll.stop();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            emit qtPreview->paintRequested(&printer);
            printed = true;
            // Ends the modal loop; without it the trigger would never return.
            qtPreview->reject();
        });
        poll.start();
        preview.mnuPrintPreview->trigger();
        EXPECT_TRUE(printed);
    }
    // Has to be an ASSERT, as first() must not be called on an empty list.
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().first().text,
              GetText(3403) + "\r\n\r\n" + dir.path() + "/no such folder/list.pdf");
    EXPECT_TRUE(testsupport::readBytes(dir.path() + "/list.pdf").startsWith("%PDF"));
}
