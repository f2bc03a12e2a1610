// The browser control of the generated pages: what it loads, what it
// refuses, links, printing and the shared key and mouse handling.
#include <QBuffer>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

#include "myWebBrowser.h"
#include "test_printers.h"
#include "testsupport.h"

namespace {

QByteArray pngBytes(const QColor& color)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A folder with a generated page beside a picture and a second page.
class WebBrowserTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString folder;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QStringLiteral("/Übersicht heute");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(testsupport::writeBytes(folder + "/picture.png", pngBytes(Qt::red)));
        ASSERT_TRUE(
            testsupport::writeBytes(folder + "/other.html", "<html><body><p>Second page</p></body></html>"));
    }
    void TearDown() override { SetPrintDialogHandler(nullptr); }

    QString writePage(const QByteArray& body)
    {
        const QString path = folder + "/today.html";
        EXPECT_TRUE(testsupport::writeBytes(path, "<html><head><meta charset=\"utf-8\"></head><body>" + body +
                                                      "</body></html>"));
        return path;
    }

    // Clicks into the text of the page that reads text.
    static void clickText(TMyWebBrowser& browser, const QString& text)
    {
        QTextCursor cursor = browser.document()->find(text);
        ASSERT_FALSE(cursor.isNull()) << text.toStdString();
        cursor.setPosition(cursor.selectionStart() + 2);
        const QPoint point = browser.cursorRect(cursor).center();
        QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, point);
    }
};

} // namespace

TEST_F(WebBrowserTest, NavigationUrlOfEachKindOfArgument)
{
    const struct
    {
        QString argument;
        QString url;
    } cases[] = {
        {"", "about:blank"},
        {"www.example.com", "http://www.example.com"},
        {"/tmp/today page.html", "file:///tmp/today page.html"},
        // A path from the root, even a doubled one, stays a local file.
        {"//tmp/x.html", QUrl::fromLocalFile("//tmp/x.html").toString()},
        {"file:///tmp/list.html", "file:///tmp/list.html"},
        {"data:text/plain,hello", "data:text/plain,hello"},
    };
    for (const auto& c : cases) {
        const QUrl url = TMyWebBrowser::NavigationUrl(c.argument);
        EXPECT_EQ(url.toString(), c.url) << c.argument.toStdString();
    }
    EXPECT_TRUE(TMyWebBrowser::NavigationUrl("/tmp/x.html").isLocalFile());
    EXPECT_TRUE(TMyWebBrowser::NavigationUrl("//tmp/x.html").isLocalFile());
}

TEST_F(WebBrowserTest, LoadsAGeneratedLocalPageWithItsPictures)
{
    const QByteArray dataImage = pngBytes(Qt::blue);
    const QString page =
        writePage("<p>Heute fällig: Zahnarzt</p><img src=\"picture.png\"><img src=\"data:image/png;base64," +
                  dataImage.toBase64() + "\">");
    TMyWebBrowser browser;
    EXPECT_FALSE(browser.IsDocumentLoaded());
    browser.NavigateEx(page);

    EXPECT_TRUE(browser.IsDocumentLoaded());
    EXPECT_EQ(browser.LocationURL(), QUrl::fromLocalFile(page).toString());
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Heute fällig: Zahnarzt")));

    // Both pictures: the file beside the page and the embedded one.
    const QVariant local = browser.loadResource(QTextDocument::ImageResource, QUrl("picture.png"));
    ASSERT_TRUE(local.isValid());
    EXPECT_EQ(local.toByteArray(), testsupport::readBytes(folder + "/picture.png"));
    const QVariant embedded =
        browser.loadResource(QTextDocument::ImageResource,
                             QUrl("data:image/png;base64," + QString::fromLatin1(dataImage.toBase64())));
    ASSERT_TRUE(embedded.isValid());
    EXPECT_EQ(embedded.toByteArray(), dataImage);

    // An empty argument shows an empty page that counts as not loaded.
    browser.NavigateEx(QString());
    EXPECT_EQ(browser.LocationURL(), QStringLiteral("about:blank"));
    EXPECT_FALSE(browser.IsDocumentLoaded());
    EXPECT_TRUE(browser.toPlainText().isEmpty());
    // Relative names no longer find the files of the old page.
    EXPECT_FALSE(browser.loadResource(QTextDocument::ImageResource, QUrl("picture.png")).isValid());
}

TEST_F(WebBrowserTest, NavigatingAgainShowsTheRewrittenPage)
{
    const QString page = writePage("<p>Monday</p>");
    TMyWebBrowser browser;
    browser.NavigateEx(page);
    EXPECT_TRUE(browser.toPlainText().contains("Monday"));
    writePage("<p>Tuesday</p>");
    browser.NavigateEx(page);
    EXPECT_TRUE(browser.toPlainText().contains("Tuesday"));
    browser.NavigateEx("");
    browser.NavigateEx(page);
    EXPECT_TRUE(browser.toPlainText().contains("Tuesday"));

    browser.NavigateEx("data:text/html,<p>Inline page</p>");
    EXPECT_TRUE(browser.IsDocumentLoaded());
    EXPECT_TRUE(browser.toPlainText().contains("Inline page"));
}

TEST_F(WebBrowserTest, PagesAreReadInTheCharacterSetTheirBytesHold)
{
    // A list print made from a template an older editor saved: the program
    // writes the page in UTF-8, the template's head still names its old
    // character set (or UTF-16, where it was saved as Unicode). Pages that
    // other programs wrote in Windows-1252 name theirs as Latin-1 or not at
    // all.
    const QByteArray umlauts = "Gr\xC3\xBC\xC3\x9F"
                               "e \xE2\x82\xAC 5";
    const QByteArray ansi = "Gr\xFC\xDF"
                            "e \x80 5";
    const QByteArray head1252 =
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1252\"></head>";
    const QByteArray headLatin1 =
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\"></head>";
    const QByteArray headUtf8 = "<html><head><meta charset=\"utf-8\"></head>";
    const QByteArray headUtf16 =
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-16\"></head>";
    struct Case
    {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"UTF-8 under a Windows-1252 head", head1252 + "<body><p>" + umlauts + "</p></body></html>"},
        {"UTF-8 under a UTF-16 head (the template was saved as Unicode)",
         headUtf16 + "<body><p>" + umlauts + "</p></body></html>"},
        {"UTF-8 under a UTF-8 head", headUtf8 + "<body><p>" + umlauts + "</p></body></html>"},
        {"UTF-8 without a head", "<html><body><p>" + umlauts + "</p></body></html>"},
        {"Windows-1252 under its head", head1252 + "<body><p>" + ansi + "</p></body></html>"},
        {"Windows-1252 under a Latin-1 head", headLatin1 + "<body><p>" + ansi + "</p></body></html>"},
        {"Windows-1252 without a head", "<html><body><p>" + ansi + "</p></body></html>"},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF<html><body><p>" + umlauts + "</p></body></html>"},
    };
    const QString path = folder + "/list.html";
    TMyWebBrowser browser;
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::writeBytes(path, c.bytes));
        browser.NavigateEx(path);
        EXPECT_EQ(browser.toPlainText(), QStringLiteral("Grüße € 5")) << c.what;
    }
}

TEST_F(WebBrowserTest, RefusesRemoteResources)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
    const QString page =
        writePage("<p>Local text</p><img src=\"" + base.toUtf8() +
                  "/x.png\"><link rel=\"stylesheet\" href=\"" + base.toUtf8() +
                  "/s.css\"><img src=\"//127.0.0.1:" + QByteArray::number(server.serverPort()) + "/y.png\">");
    TMyWebBrowser browser;
    browser.resize(400, 300);
    browser.NavigateEx(page);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    EXPECT_TRUE(browser.toPlainText().contains("Local text"));

    // Qt's own resources are not local files either.
    const QString qtIcon = QStringLiteral("/qt-project.org/qmessagebox/images/qtlogo-64.png");
    ASSERT_TRUE(QFile::exists(":" + qtIcon));
    for (const QString& url : {base + "/x.png", QStringLiteral("https://example.com/a.css"),
                               QStringLiteral("ftp://example.com/a.png"), "qrc://" + qtIcon}) {
        EXPECT_FALSE(browser.loadResource(QTextDocument::ImageResource, QUrl(url)).isValid())
            << url.toStdString();
    }

    // A web address is remembered but never fetched.
    browser.NavigateEx(base + "/page.html");
    EXPECT_EQ(browser.LocationURL(), base + "/page.html");
    EXPECT_TRUE(browser.toPlainText().isEmpty());
    browser.repaint();
    EXPECT_FALSE(server.waitForNewConnection(200));
}

TEST_F(WebBrowserTest, ClickedLinkIsReportedNotFollowed)
{
    const QString page =
        writePage("<p><a name=\"top\"></a>First page</p><p><a href=\"other.html\">Other page</a></p>"
                  "<p><a href=\"https://example.com/\">Web page</a></p>"
                  "<p><a href=\"#top\">Back to the top</a></p>");
    TMyWebBrowser browser;
    browser.resize(400, 300);
    browser.NavigateEx(page);
    browser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&browser));
    QSignalSpy clicked(&browser, &TMyWebBrowser::OnLinkClicked);

    clickText(browser, "Other page");
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toUrl(), QUrl::fromLocalFile(folder + "/other.html"));
    clickText(browser, "Web page");
    ASSERT_EQ(clicked.size(), 2);
    EXPECT_EQ(clicked[1][0].toUrl(), QUrl("https://example.com/"));
    // An anchor of the same page scrolls and is not reported.
    clickText(browser, "Back to the top");
    EXPECT_EQ(clicked.size(), 2);

    EXPECT_TRUE(browser.toPlainText().contains("First page"));
    EXPECT_FALSE(browser.toPlainText().contains("Second page"));
    EXPECT_EQ(browser.LocationURL(), QUrl::fromLocalFile(page).toString());
    EXPECT_FALSE(browser.isBackwardAvailable());
}

TEST_F(WebBrowserTest, PrintsThePageToPdfOnlyWhenOneIsLoaded)
{
    int dialogs = 0;
    bool confirm = true;
    const QString pdf = dir.path() + "/page.pdf";
    SetPrintDialogHandler([&](QPrinter& printer, QWidget*) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return confirm;
    });

    TMyWebBrowser browser;
    browser.Print();
    browser.NavigateEx("");
    browser.Print();
    EXPECT_EQ(dialogs, 0);
    QPrinter unused;
    EXPECT_FALSE(browser.PrintDocument(unused));

    browser.NavigateEx(writePage("<h1>To-do list</h1><p>Call the garage</p>"));
    confirm = false;
    browser.Print();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));

    confirm = true;
    browser.Print();
    EXPECT_EQ(dialogs, 2);
    const QByteArray bytes = testsupport::readBytes(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 500);
}

// The text of each page of a PDF file (pdftotext of poppler-utils), blanks
// run together; empty when the tool is missing.
static QStringList pdfPageTexts(const QString& pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return {};
    QProcess process;
    process.start(tool, {pdf, "-"});
    process.waitForFinished(60000);
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

// Every page carries its number below the text, and the text keeps its
// words whole: on an A4 sheet with margins of 2 cm, and on a small label
// page, where such margins would leave the text no room (every word was cut
// into letters, over dozens of pages). A page range prints those pages.
TEST_F(WebBrowserTest, PagesKeepRoomForTheTextAndCarryTheirNumbers)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QByteArray body;
    for (int i = 1; i <= 30; ++i)
        body += "<p>Reschedule physiotherapy appointment " + QByteArray::number(i) + "</p>";
    TMyWebBrowser browser;
    browser.NavigateEx(writePage(body));
    const struct
    {
        const char* name;
        QPageSize page;
        int maxPages;
    } papers[] = {
        {"A4", QPageSize(QPageSize::A4), 1},
        {"label 62 x 100 mm", QPageSize(QSizeF(62, 100), QPageSize::Millimeter), 12},
    };
    for (const auto& paper : papers) {
        SCOPED_TRACE(paper.name);
        const QString pdf = dir.path() + "/pages.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(paper.page);
        printer.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
        ASSERT_TRUE(browser.PrintDocument(printer));
        const QStringList pages = pdfPageTexts(pdf);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_LE(pages.size(), paper.maxPages);
        const QString all = pages.join(QLatin1Char(' '));
        // A word cut into parts leaves a part without the rest.
        EXPECT_GE(all.count(QStringLiteral("physiotherapy")), 30) << all.toStdString();
        EXPECT_EQ(all.count(QStringLiteral("physio")), all.count(QStringLiteral("physiotherapy")));
        for (int i = 1; i <= 30; ++i)
            EXPECT_TRUE(all.contains(QStringLiteral("appointment %1 ").arg(i))) << i;
        for (int page = 0; page < pages.size(); ++page)
            EXPECT_TRUE(pages[page].endsWith(QLatin1Char(' ') + QString::number(page + 1)))
                << pages[page].toStdString();

        if (pages.size() >= 3) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            ASSERT_TRUE(browser.PrintDocument(printer));
            const QStringList range = pdfPageTexts(pdf);
            ASSERT_EQ(range.size(), 2);
            EXPECT_EQ(range[0], pages[1]);
            EXPECT_EQ(range[1], pages[2]);
        }
    }
}

TEST_F(WebBrowserTest, SharedHandlerReportsKeysAndMouseOfItsBrowsers)
{
    TMyWebBrowser first;
    TMyWebBrowser second;
    QWidget outside;
    EXPECT_EQ(TMyWebBrowser::Browsers(), (QList<TMyWebBrowser*>{&first, &second}));
    first.NavigateEx(writePage("<p>Page</p>"));
    second.Setaaa_UseMessageHandler(true);
    ASSERT_TRUE(TMyWebBrowser::SharedMessageHandlerInstalled());

    // The handler serves every browser of the list, not only the one that
    // asked for it.
    QSignalSpy pressed(&first, &TMyWebBrowser::OnMyKeyPressed);
    QSignalSpy released(&first, &TMyWebBrowser::OnMyKeyUp);
    QSignalSpy ctrlEnter(&first, &TMyWebBrowser::OnMyCtrlEnterPressed);
    QSignalSpy ctrlShiftEnter(&first, &TMyWebBrowser::OnMyCtrlShiftEnterPressed);
    QSignalSpy mouseUp(&first, &TMyWebBrowser::OnMyMouseUp);

    QTest::keyClick(&first, Qt::Key_A, Qt::ShiftModifier);
    auto hasEntry = [](const QSignalSpy& spy, Qt::KeyboardModifiers state, int key) {
        for (const QList<QVariant>& entry : spy)
            if (entry[0].value<Qt::KeyboardModifiers>() == state && entry[1].toInt() == key)
                return true;
        return false;
    };
    EXPECT_TRUE(hasEntry(pressed, Qt::ShiftModifier, Qt::Key_A));
    EXPECT_TRUE(hasEntry(released, Qt::ShiftModifier, Qt::Key_A));

    QTest::keyClick(&first, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(ctrlEnter.size(), 1);
    EXPECT_EQ(ctrlShiftEnter.size(), 0);
    QTest::keyClick(&first, Qt::Key_Enter, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(ctrlShiftEnter.size(), 1);
    EXPECT_EQ(ctrlEnter.size(), 2);
    // Enter alone is an ordinary key.
    QTest::keyClick(&first, Qt::Key_Return);
    EXPECT_EQ(ctrlEnter.size(), 2);

    QTest::mouseClick(first.viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(first.viewport(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(mouseUp.size(), 1);

    // Keys of other widgets are not the browsers' business.
    const qsizetype before = pressed.size();
    QTest::keyClick(&outside, Qt::Key_B);
    EXPECT_EQ(pressed.size(), before);
}

TEST_F(WebBrowserTest, LastBrowserGoneRemovesTheSharedHandler)
{
    auto first = std::make_unique<TMyWebBrowser>();
    auto second = std::make_unique<TMyWebBrowser>();
    EXPECT_FALSE(TMyWebBrowser::SharedMessageHandlerInstalled());
    second->Setaaa_UseMessageHandler(true);
    // Switching it off again changes nothing once it is installed.
    second->Setaaa_UseMessageHandler(false);
    EXPECT_TRUE(TMyWebBrowser::SharedMessageHandlerInstalled());

    second.reset();
    EXPECT_TRUE(TMyWebBrowser::SharedMessageHandlerInstalled());
    QSignalSpy pressed(first.get(), &TMyWebBrowser::OnMyKeyPressed);
    QTest::keyClick(first.get(), Qt::Key_A);
    EXPECT_FALSE(pressed.isEmpty());

    first.reset();
    EXPECT_FALSE(TMyWebBrowser::SharedMessageHandlerInstalled());
    EXPECT_TRUE(TMyWebBrowser::Browsers().isEmpty());

    // Without the handler a browser reports no keys.
    TMyWebBrowser quiet;
    QSignalSpy quietPressed(&quiet, &TMyWebBrowser::OnMyKeyPressed);
    QTest::keyClick(&quiet, Qt::Key_A);
    EXPECT_TRUE(quietPressed.isEmpty());
}

// A row of a list whose lines go on over a page break (a to-do with a note
// of several lines) prints each of its lines once: searching or copying the
// PDF finds no line twice, neither the line before the break hidden at the
// top of the next page nor any other.
TEST_F(WebBrowserTest, RowsSplitAcrossPageBreaksPrintEachLineOnce)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QByteArray body = "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">";
    for (int i = 1; i <= 80; ++i) {
        const QByteArray n = QByteArray::number(i);
        body += "<tr><td><b>Urgent" + n + "</b></td><td>Subject" + n + "<span>";
        for (int l = 1; l <= 4; ++l)
            body += "<br>Note" + n + "x" + QByteArray::number(l);
        body += "</span></td><td>Group" + n + "</td></tr>";
    }
    body += "</table>";
    TMyWebBrowser browser;
    browser.NavigateEx(writePage(body));
    for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter, QPageSize::A6}) {
        SCOPED_TRACE(QPageSize::name(paper).toStdString());
        const QString pdf = dir.path() + "/rows.pdf";
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(paper));
        ASSERT_TRUE(browser.PrintDocument(printer));
        const QStringList pages = pdfPageTexts(pdf);
        ASSERT_GT(pages.size(), 2);
        const QString all = pages.join(QLatin1Char(' ')) + QLatin1Char(' ');
        for (int i = 1; i <= 80; ++i) {
            QStringList words = {QStringLiteral("Urgent%1 ").arg(i), QStringLiteral("Subject%1 ").arg(i),
                                 QStringLiteral("Group%1 ").arg(i)};
            for (int l = 1; l <= 4; ++l)
                words << QStringLiteral("Note%1x%2 ").arg(i).arg(l);
            for (const QString& word : std::as_const(words))
                EXPECT_EQ(all.count(word), 1) << word.toStdString();
        }
    }
}
