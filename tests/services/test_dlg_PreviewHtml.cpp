// The HTML preview window of the list prints.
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
#include "test_printers.h"
#include "testsupport.h"

namespace {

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
    AAA.PreviewMaximized = false;
    bool shown = false;
    QTimer::singleShot(0, &preview, [&] {
        shown = preview.isVisible() && !preview.isMaximized() &&
                preview.wbPreview->toPlainText().contains("Buy stamps");
        preview.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&preview));
        EXPECT_EQ(preview.focusWidget(), preview.wbPreview);
        preview.TBXItem4->trigger();
        // A link that asks for another page changes nothing.
        emit preview.wbPreview->anchorClicked(QUrl("https://example.com/"));
        EXPECT_EQ(preview.wbPreview->LocationURL(), QUrl::fromLocalFile(page).toString());
        preview.showMaximized();
        QTest::keyClick(&preview, Qt::Key_Escape);
    });
    EXPECT_EQ(ExecPreviewWindow(preview), QDialog::Rejected);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(AAA.PreviewMaximized);
    EXPECT_TRUE(testsupport::readBytes(pdf).startsWith("%PDF"));
}
