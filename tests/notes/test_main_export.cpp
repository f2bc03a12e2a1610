// The export of notes: the folder rules (exact prefix tests, also through
// symbolic links), the HTML, RTF and text writers read back, the picture
// post-processing, and the export commands of a started window (a whole
// notes folder in every format, failures summed up, the dialog's folder
// refusals, single exports of tables and diagrams).
#include "exporttest.h"

#include <algorithm>
#include <atomic>
#include <dlfcn.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

#include "QVEdit.h"
#include "QVGrid.h"
#include "dlg_exportAll.h"
#include "html.h"
#include "main_export.h"
#include "qvrtfreader.h"
#include "uHtmlParsCore.h"
#include "workbook_readers.h"

#include <QCheckBox>
#include <QRadioButton>

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(QColor color, int size = 12)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Text, a PNG picture, a JPEG picture and the PNG picture once more.
void fillPictureNote(RichTextDocument& doc)
{
    qvrichtext::SetPlainText(&doc, QStringLiteral("Hello export\nsecond line"));
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    ASSERT_TRUE(qvrichtext::InsertImage(cursor, filled(Qt::red)));
    cursor.insertText(QStringLiteral(" and "));
    ASSERT_TRUE(qvrichtext::InsertImageData(cursor, encoded(filled(Qt::blue), "JPEG")));
    ASSERT_TRUE(qvrichtext::InsertImage(cursor, filled(Qt::red)));
}

QByteArray pictureNoteRvf()
{
    RichTextDocument doc;
    fillPictureNote(doc);
    return qvrichtext::WriteRvf(doc);
}

// The SRC values of the page's IMG tags, as the tokenizer sees them.
QStringList imageSources(const QString& htmlFile)
{
    TMyHtmlParserCore parser;
    parser.Html = QString::fromUtf8(testsupport::readBytes(htmlFile));
    parser.Parse();
    QStringList sources;
    for (const auto& element : parser.Elements)
        if (element->Code == HtmlCodeImg)
            sources << HtmlGetAttribute(QStringLiteral("IMG"), QStringLiteral("SRC"), element->Text);
    return sources;
}

int imageCount(const QTextDocument& doc)
{
    int count = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            count += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    return count;
}

class ExportFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString path(const QString& relative) const { return root.path() + "/" + relative; }
};

} // namespace

TEST_F(ExportFolderTest, InsideMeansEqualOrBelowNeverAPrefixOfAName)
{
    QDir().mkpath(path("notes/sub"));
    QDir().mkpath(path("elsewhere"));
    ASSERT_TRUE(QFile::link(path("notes"), path("elsewhere/link")));
    const struct
    {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"notes", "notes", true},
        {"notes/", "notes", true},
        {"notes/sub/x.htm", "notes", true},
        {"notes/new/deeper/x.htm", "notes/", true},
        {"notes2/x.htm", "notes", false},
        {"notes-backup", "notes", false},
        {"other/../notes/x.htm", "notes", true},
        {"notes/../other/x.htm", "notes", false},
        {"elsewhere/link/x.htm", "notes", true}, // a symbolic link into the folder
        {"elsewhere/x.htm", "notes", false},
        {"notes", "notes/sub", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPathInsideFolder(path(c.path), path(c.folder)), c.inside) << c.path << " in " << c.folder;
    EXPECT_FALSE(IsPathInsideFolder(path("notes"), QString()));
}

TEST_F(ExportFolderTest, RefusalsOfSingleExportsAndOfTheExportOfAllNotes)
{
    const QString config = path("config"), notes = path("notes"), notesRoot = path("root"),
                  program = path("program");
    EXPECT_EQ(SingleExportRefusal(path("config/t.xls"), config, notes, notesRoot),
              "Cannot export into config directory!");
    EXPECT_EQ(SingleExportRefusal(path("notes/a/t.xls"), config, notes, notesRoot),
              "Cannot export into notes directory!");
    EXPECT_EQ(SingleExportRefusal(path("root/t.png"), config, notes, notesRoot),
              "Cannot export into notes directory!");
    EXPECT_EQ(SingleExportRefusal(path("notes2/t.xls"), config, notes, notesRoot), QString());

    const struct
    {
        const char* folder;
        bool refused;
    } cases[] = {
        {"program", true},       {"program/", true}, {"program/export", false}, {"notes", true},
        {"notes/export", true},  {"root/x", true},   {"config", true},          {"config/x", true},
        {"notes-export", false}, {"export", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportAllFolderRefused(path(c.folder), notes, notesRoot, program, config), c.refused)
            << c.folder;
}

TEST_F(ExportFolderTest, TargetsKeepTheFoldersBelowTheNotesFolder)
{
    EXPECT_EQ(ExportAllTargetPath(path("notes/A/B/v1.2 plan.rvf"), path("notes"), path("out"), ".htm"),
              path("out/A/B/v1.2 plan.htm"));
    EXPECT_EQ(ExportAllTargetPath(path("notes/Top.tbl"), path("notes/"), path("out/"), ".xlsx"),
              path("out/Top.xlsx"));
    EXPECT_EQ(ExportAllTargetPath(path("notes2/Top.tbl"), path("notes"), path("out"), ".xlsx"), QString());
}

TEST_F(ExportFolderTest, HtmlPageLinksItsPicturesWrittenBesideIt)
{
    RichTextDocument doc;
    fillPictureNote(doc);
    // A stray object mark (no picture) does not take its text with it.
    QTextCursor(&doc).insertText(QStringLiteral("keep \uFFFC these words "));
    QDir().mkpath(path("out"));
    // A file of the first picture's name is there already and stays.
    ASSERT_TRUE(testsupport::writeBytes(path("out/My Note1.png"), "not mine"));

    const ExportResult result = WriteRichTextHtml(doc, path("out/My Note.htm"), "Plan <A&B>", "My Note");
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(testsupport::readBytes(path("out/My Note1.png")), "not mine");
    const QString html = QString::fromUtf8(testsupport::readBytes(path("out/My Note.htm")));
    EXPECT_TRUE(html.contains("<title>Plan &lt;A&amp;B&gt;</title>"));
    EXPECT_TRUE(html.contains("keep ") && html.contains(" these words"));
    EXPECT_TRUE(html.contains("charset=\"utf-8\"", Qt::CaseInsensitive));
    EXPECT_FALSE(html.contains("data:"));
    EXPECT_EQ(html.count("\r\n"), html.count(QLatin1Char('\n')));

    const QStringList sources = imageSources(path("out/My Note.htm"));
    ASSERT_EQ(sources.size(), 3);
    EXPECT_EQ(sources[0], "My%20Note2.png");
    EXPECT_EQ(sources[1], "My%20Note3.jpg");
    EXPECT_EQ(sources[2], sources[0]); // the same picture is written once
    EXPECT_EQ(result.Files.size(), 3);
    const QColor colors[] = {Qt::red, Qt::blue};
    for (int i = 0; i < 2; ++i) {
        const QImage picture(path("out/" + QUrl::fromPercentEncoding(sources[i].toUtf8())));
        ASSERT_FALSE(picture.isNull()) << sources[i].toStdString();
        EXPECT_EQ(picture.size(), QSize(12, 12));
        EXPECT_LT(qAbs(picture.pixelColor(6, 6).hue() - colors[i].hue()), 10);
    }
    // The note itself still holds its pictures.
    EXPECT_TRUE(doc.toHtml().contains("data:image/png"));
}

TEST_F(ExportFolderTest, PicturesOfAPageWithALongNameGetNamesThatFit)
{
    RichTextDocument doc;
    fillPictureNote(doc);
    // Names of 251 bytes (letters; two letters and 83 CJK signs): the pages
    // fit, the name with a number and an extension would not.
    for (const QString& name : {QString(251, QLatin1Char('n')), "nn" + QString(83, QChar(0x6F22))}) {
        const QString page = path("out/" + name + ".htm");
        QDir().mkpath(path("out"));
        const ExportResult result = WriteRichTextHtml(doc, page, "Long", name);
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        const QStringList sources = imageSources(page);
        ASSERT_EQ(sources.size(), 3);
        for (const QString& source : sources) {
            const QString file = QUrl::fromPercentEncoding(source.toUtf8());
            EXPECT_TRUE(file.startsWith(name.left(80))) << file.toStdString();
            EXPECT_LE(file.toUtf8().size(), 255);
            EXPECT_FALSE(QImage(path("out/" + file)).isNull()) << file.toStdString();
        }
        QDir(path("out")).removeRecursively();
    }
}

// A browser reads a picture link as a URL: a colon before any slash ends
// a scheme ("Plan:2027" gives "Plan:20271.png", an address of the scheme
// "plan"),
// a backslash counts as a slash, tabs and line breaks are dropped. The
// links lead to the pictures' files whatever the page's name holds.
TEST_F(ExportFolderTest, PictureLinksLeadToTheirFilesWhateverThePageIsNamed)
{
    RichTextDocument doc;
    fillPictureNote(doc);
    const QString names[] = {"Plan:2027",           "To do: shop", "http:x",           "a\\b",
                             "tab\there",           "new\nline",   "mail:me?x#1 100%", "C:\\notes",
                             "say \"hi\" <b> &amp;"};
    for (const QString& name : names) {
        QTemporaryDir out;
        const QString page = out.path() + "/" + name + ".htm";
        const ExportResult result = WriteRichTextHtml(doc, page, name, name);
        ASSERT_TRUE(result.Ok) << result.Error.toStdString();
        const QStringList sources = imageSources(page);
        ASSERT_EQ(sources.size(), 3) << name.toStdString();
        for (const QString& source : sources) {
            EXPECT_FALSE(
                source.contains(QLatin1Char('\\')) ||
                std::any_of(source.begin(), source.end(), [](QChar c) { return c.unicode() < 0x20; }))
                << source.toStdString();
            // The attribute as a browser reads it, its references decoded.
            const QUrl link = QUrl::fromLocalFile(page).resolved(QUrl(DecodeBasicEntities(source)));
            ASSERT_TRUE(link.isLocalFile()) << name.toStdString() << " -> " << source.toStdString();
            EXPECT_EQ(QFileInfo(link.toLocalFile()).absolutePath(), out.path()) << source.toStdString();
            EXPECT_FALSE(QImage(link.toLocalFile()).isNull()) << source.toStdString();
        }
    }
}

TEST_F(ExportFolderTest, APageThatCannotBeWrittenLeavesNoPicturesBehind)
{
    RichTextDocument doc;
    fillPictureNote(doc);
    // A folder of the page's name: its pictures can be written, the page
    // cannot.
    ASSERT_TRUE(QDir().mkpath(path("out/Page.htm")));
    ASSERT_TRUE(testsupport::writeBytes(path("out/Page1.png"), "not mine"));
    const ExportResult result = WriteRichTextHtml(doc, path("out/Page.htm"), "Page", "Page");
    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(QDir(path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"Page.htm", "Page1.png"}));
    EXPECT_EQ(testsupport::readBytes(path("out/Page1.png")), "not mine");
}

TEST_F(ExportFolderTest, RtfAndTextReadBack)
{
    RichTextDocument doc;
    fillPictureNote(doc);
    ASSERT_TRUE(WriteRichTextRtf(doc, path("n.rtf")).Ok);
    RichTextDocument back;
    ASSERT_TRUE(qvrtf::ReadRtf(testsupport::readBytes(path("n.rtf")), &back));
    EXPECT_TRUE(qvrichtext::ToPlainText(back).startsWith("Hello export\r\nsecond line\r\n"));
    EXPECT_EQ(imageCount(back), 3);

    ASSERT_TRUE(WriteRichTextPlain(doc, path("n.txt")).Ok);
    EXPECT_EQ(testsupport::readBytes(path("n.txt")), QByteArray("Hello export\r\nsecond line\r\n and "));

    const QString word = QString(9, QLatin1Char('w'));
    QStringList words;
    for (int i = 0; i < 250; ++i)
        words << word; // 2,499 characters
    const QStringList wrapped =
        WrapPlainTextLines(words.join(' ') + "\r\n" + QString(1500, 'x'), 1000).split(QStringLiteral("\r\n"));
    ASSERT_EQ(wrapped.size(), 5);
    EXPECT_EQ(wrapped[0].size(), 999);
    EXPECT_EQ(wrapped[0] + ' ' + wrapped[1] + ' ' + wrapped[2], words.join(' '));
    EXPECT_EQ(wrapped[3], QString(1000, 'x'));
    EXPECT_EQ(wrapped[4], QString(500, 'x'));

    // A line without blanks is never cut inside a character: not between
    // the halves of an emoji or a rarer CJK sign, nor before an accent.
    const struct
    {
        QString cut; // at the 1,000th place
        int firstLine;
    } cases[] = {
        {QString::fromUtf8("\xF0\x9F\x98\x80"), 999},          // U+1F600
        {QString::fromUtf8("\xF0\xA0\x80\x80"), 999},          // U+20000
        {QString::fromUtf8("e\xCC\x81"), 999},                 // e and a combining acute
        {QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"), 1000}, // two common CJK signs
    };
    for (const auto& c : cases) {
        const QString line = QString(999, QChar(0x6F22)) + c.cut + QString(20, QChar(0x5B57));
        const QStringList parts = WrapPlainTextLines(line, 1000).split(QStringLiteral("\r\n"));
        ASSERT_EQ(parts.size(), 2) << c.cut.toStdString();
        EXPECT_EQ(parts[0].size(), c.firstLine) << c.cut.toStdString();
        EXPECT_EQ(parts.join(QString()), line);
        EXPECT_EQ(QString::fromUtf8(parts[1].toUtf8()), parts[1]) << c.cut.toStdString();
    }
}

// Hebrew and Arabic paragraphs stand on the same side in the exported page
// as in the note: the browser lays a paragraph marked right to left out from
// the right unless its tag names a side.
TEST_F(ExportFolderTest, RightToLeftParagraphsKeepTheirSideInThePage)
{
    struct Paragraph
    {
        QString text;
        Qt::Alignment alignment;
        const char* align; // the tag's align attribute, "" for none
    };
    const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd");
    const QString arabic = QString::fromUtf8("\u0645\u0631\u062d\u0628\u0627");
    const Paragraph paragraphs[] = {
        {hebrew + " start", {}, ""},
        {hebrew + " left", Qt::AlignLeft | Qt::AlignAbsolute, "left"},
        {hebrew + " right", Qt::AlignRight | Qt::AlignAbsolute, "right"},
        {arabic + " arabic", Qt::AlignLeft | Qt::AlignAbsolute, "left"},
        {"Latin plain", Qt::AlignLeft | Qt::AlignAbsolute, ""},
    };
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    for (const Paragraph& p : paragraphs) {
        QTextBlockFormat format;
        if (p.alignment)
            format.setAlignment(p.alignment);
        if (&p == paragraphs)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        cursor.insertText(p.text);
    }
    ASSERT_TRUE(WriteRichTextHtml(doc, path("rtl.htm"), "rtl", "rtl").Ok);
    const QString html = QString::fromUtf8(testsupport::readBytes(path("rtl.htm")));
    for (const Paragraph& p : paragraphs) {
        SCOPED_TRACE(p.text.toStdString());
        const QRegularExpressionMatch tag =
            QRegularExpression("<p([^>]*)>" + QRegularExpression::escape(p.text) + "</p>").match(html);
        ASSERT_TRUE(tag.hasMatch()) << html.toStdString();
        const QString attributes = tag.captured(1);
        EXPECT_EQ(attributes.contains("dir='rtl'") || attributes.contains("dir=\"rtl\""),
                  !p.text.startsWith("Latin"));
        const QRegularExpressionMatch align = QRegularExpression("align=[\"']?(\\w+)").match(attributes);
        EXPECT_EQ(align.captured(1).toStdString(), std::string(p.align));
    }
}

// List items keep their numbers and bullets in the text file.
TEST_F(ExportFolderTest, TextKeepsTheMarkersOfListItems)
{
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("Steps"));
    auto list = [&cursor](QTextListFormat::Style style, int indent, const QStringList& items) {
        QTextListFormat format;
        format.setStyle(style);
        format.setIndent(indent);
        cursor.insertBlock(QTextBlockFormat());
        cursor.createList(format);
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(); // the next item of the same list
            cursor.insertText(items[i]);
        }
    };
    list(QTextListFormat::ListDecimal, 1, {"Switch off", "Open"});
    list(QTextListFormat::ListLowerAlpha, 2, {"left", "right"});
    list(QTextListFormat::ListUpperRoman, 1, {"Close"});
    list(QTextListFormat::ListDisc, 1, {"note"});
    list(QTextListFormat::ListCircle, 2, {"detail"});
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("End"));

    ASSERT_TRUE(WriteRichTextPlain(doc, path("list.txt")).Ok);
    EXPECT_EQ(
        QString::fromUtf8(testsupport::readBytes(path("list.txt"))).toStdString(),
        QStringLiteral("Steps\r\n1. Switch off\r\n2. Open\r\n    a. left\r\n    b. right\r\nI. Close\r\n"
                       "\u2022 note\r\n    \u25E6 detail\r\nEnd")
            .toStdString());
}

// The text file keeps the direction of a paragraph set against its text,
// once, and adds nothing where the text gives the direction itself.
TEST_F(ExportFolderTest, TextKeepsTheDirectionOfParagraphsSetAgainstTheirText)
{
    const QString hebrew = QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd");
    const QString rlm = QString(QChar(0x200F));
    const QString lrm = QString(QChar(0x200E));
    const struct
    {
        QString text;
        Qt::LayoutDirection direction;
        QString written;
    } paragraphs[] = {
        {"English set right to left", Qt::RightToLeft, rlm + "English set right to left"},
        {hebrew + " set left to right", Qt::LeftToRight, lrm + hebrew + " set left to right"},
        {hebrew + " own", Qt::LayoutDirectionAuto, hebrew + " own"},
        {hebrew + " stated as its own", Qt::RightToLeft, hebrew + " stated as its own"},
        {rlm + "Marked already", Qt::RightToLeft, rlm + "Marked already"},
        {"English", Qt::LayoutDirectionAuto, "English"},
    };
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    QStringList expected;
    for (const auto& p : paragraphs) {
        QTextBlockFormat format;
        if (p.direction != Qt::LayoutDirectionAuto)
            format.setLayoutDirection(p.direction);
        if (&p == paragraphs)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        cursor.insertText(p.text);
        expected << p.written;
    }
    ASSERT_TRUE(WriteRichTextPlain(doc, path("dir.txt")).Ok);
    EXPECT_EQ(QString::fromUtf8(testsupport::readBytes(path("dir.txt"))).split("\r\n"), expected);
}

TEST_F(ExportFolderTest, PicturesNamedWithABareDotGetTheirExtension)
{
    QDir().mkpath(path("out"));
    QDir().mkpath(path("outside"));
    const QByteArray png = encoded(filled(Qt::green), "PNG");
    ASSERT_TRUE(testsupport::writeBytes(path("out/pic."), png));
    ASSERT_TRUE(testsupport::writeBytes(path("out/taken."), png));
    ASSERT_TRUE(testsupport::writeBytes(path("out/taken.png"), "other"));
    ASSERT_TRUE(testsupport::writeBytes(path("out/text."), "no picture"));
    ASSERT_TRUE(testsupport::writeBytes(path("outside/up."), png));
    ASSERT_TRUE(testsupport::writeBytes(path("out/page.htm"),
                                        "<html><body><IMG SRC=\"pic.\" alt=\"pic.\"><img src=\"taken.\">"
                                        "<img src=\"text.\"><img src=\"../outside/up.\"></body></html>"));
    EXPECT_TRUE(FixExportedImageExtensions(path("out/page.htm")));
    EXPECT_EQ(imageSources(path("out/page.htm")),
              QStringList({"pic.png", "taken.", "text.", "../outside/up."}));
    EXPECT_TRUE(testsupport::readBytes(path("out/page.htm")).contains("alt=\"pic.png\""));
    EXPECT_EQ(testsupport::readBytes(path("out/pic.png")), png);
    EXPECT_FALSE(QFileInfo::exists(path("out/pic.")));
    EXPECT_EQ(testsupport::readBytes(path("out/taken.png")), "other");
    EXPECT_TRUE(QFileInfo::exists(path("outside/up.")));
    EXPECT_FALSE(FixExportedImageExtensions(path("out/page.htm"))); // nothing left to do
}

// ---------------------------------------------------------------------------
// The export commands of the main window
// ---------------------------------------------------------------------------

namespace {
std::atomic<int> fsyncCalls{0};
} // namespace

// Counts the waits for the disk of this program's file writes.
extern "C" int fsync(int fd)
{
    ++fsyncCalls;
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real ? real(fd) : 0;
}

namespace {

class ExportCommandTest : public exporttest::StartedWindowTest
{
protected:
    QString exportDir;
    // The dialog's choices for the next export of all notes.
    std::function<void(TdlgExportAll&)> fillDialog;
    int dialogRuns = 0;

    void writeNotes() override
    {
        writeNote("Top.rvf", pictureNoteRvf());
        writeNote("A/B/Deep.rvf", exporttest::rvf("deep note"));
        writeNote("A/Table.tbl", testsupport::readBytes(testsupport::dataPath("table/shopping.tbl")));
        writeNote("Diagram.dgr",
                  testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Modules.dgr"));
        writeNote("Secret.rvfenc", "not for export");
        writeNote("Broken.rvf", QByteArray("QV-Quorvane RVF 1\r\n<html><body><p>cut sh"));
        writeNote("Bad.tbl", testsupport::readBytes(testsupport::dataPath("table/damaged_sheet.tbl")));
        QDir().mkpath(notes("Empty"));
    }
    void SetUp() override
    {
        StartedWindowTest::SetUp();
        exportDir = root.path() + "/export";
        SetExportAllDialogRunner([this](TdlgExportAll& dialog) {
            ++dialogRuns;
            dialog.dfFolder->setText(exportDir);
            if (fillDialog)
                fillDialog(dialog);
            dialog.pbExportClick();
            return dialog.result();
        });
    }
    void TearDown() override
    {
        SetExportAllDialogRunner({});
        StartedWindowTest::TearDown();
    }
    QString exported(const QString& relative) const { return exportDir + "/" + relative; }
};

} // namespace

TEST_F(ExportCommandTest, AllNotesInEveryFormatTwiceWithoutOverwriting)
{
    fillDialog = [](TdlgExportAll& dialog) { dialog.rbTableXLSX->setChecked(true); };
    form->mnuExportAllNotesClick();
    ASSERT_EQ(dialogRuns, 1);
    // Notes that cannot be read are named in the closing message, with the
    // reasons their readers give, and no message of their own.
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString summary = dialogs.messages()[0].text;
    EXPECT_TRUE(summary.startsWith(GetText(2953).arg(4).arg(2))) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Broken.rvf: "));
    EXPECT_TRUE(
        summary.contains(QRegularExpression("Bad.tbl: .*damaged", QRegularExpression::CaseInsensitiveOption)))
        << summary.toStdString();

    EXPECT_EQ(imageSources(exported("Top.htm")).size(), 3);
    EXPECT_TRUE(QFileInfo::exists(exported("Top1.png")));
    EXPECT_TRUE(QString::fromUtf8(testsupport::readBytes(exported("A/B/Deep.htm"))).contains("deep note"));
    const QByteArray xlsx = testsupport::readBytes(exported("A/Table.xlsx"));
    EXPECT_TRUE(
        QString::fromUtf8(workbooktest::ZipMember(xlsx, "xl/sharedStrings.xml")).contains("\u00c4pfel"));
    QImageReader diagram(exported("Diagram.png"));
    EXPECT_EQ(diagram.format(), "png");
    EXPECT_FALSE(diagram.read().isNull());
    EXPECT_FALSE(QFileInfo::exists(exported("Empty")));
    EXPECT_FALSE(QFileInfo::exists(exported("Broken.htm")));
    QStringList everything;
    for (const QString& entry : QDir(exportDir).entryList(QDir::Files))
        everything << entry;
    EXPECT_EQ(everything, QStringList({"Diagram.png", "Top.htm", "Top1.png", "Top2.jpg"}));

    // The second run into the same folder writes beside the first one.
    dialogs.clear();
    fillDialog = [](TdlgExportAll& dialog) {
        dialog.rbTableXLS->setChecked(true);
        dialog.cbExportNotes->setChecked(false);
    };
    form->mnuExportAllNotesClick();
    EXPECT_TRUE(QFileInfo::exists(exported("Diagram-001.png")));
    EXPECT_TRUE(QFileInfo::exists(exported("A/Table.xls")));
    EXPECT_FALSE(QFileInfo::exists(exported("Top-001.htm")));
    const workbooktest::CompoundFile xls =
        workbooktest::ReadCompoundFile(testsupport::readBytes(exported("A/Table.xls")));
    EXPECT_TRUE(xls.error.isEmpty()) << xls.error.toStdString();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith(GetText(2953).arg(2).arg(1)));

    // A note deleted since the tree was read is reported as missing;
    // without failures the export ends with the plain notice.
    dialogs.clear();
    QFile::remove(notes("Bad.tbl"));
    fillDialog = [](TdlgExportAll& dialog) { dialog.cbExportNotes->setChecked(false); };
    form->mnuExportAllNotesClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].text.contains("Bad.tbl: " + GetText(2968)));
    dialogs.clear();
    form->FillNoteTree();
    form->mnuExportAllNotesClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, GetText(1012));

    fillDialog = [](TdlgExportAll& dialog) { dialog.rbRTF->setChecked(true); };
    form->mnuExportAllNotesClick();
    RichTextDocument back;
    ASSERT_TRUE(qvrtf::ReadRtf(testsupport::readBytes(exported("A/B/Deep.rtf")), &back));
    EXPECT_EQ(qvrichtext::ToPlainText(back), "deep note");
}

// The export of all notes writes thousands of new files: it flushes them
// to the disk once at its end instead of waiting for the disk after each
// one (most of the time of a large export); a save afterwards waits again.
TEST_F(ExportCommandTest, AllNotesAreFlushedOnceAtTheEndNotFilePerFile)
{
    // What the export saves first is flushed as always: saved once before,
    // at most the settings change again.
    form->SaveAll(false, false);
    const int before = fsyncCalls.load();
    form->mnuExportAllNotesClick();
    const int waits = fsyncCalls.load() - before;
    int written = 0;
    for (QDirIterator it(exportDir, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++written;
    EXPECT_GE(written, 6);
    EXPECT_LE(waits, 2) << written << " files written";
    EXPECT_TRUE(QString::fromUtf8(testsupport::readBytes(exported("A/B/Deep.htm"))).contains("deep note"));
    EXPECT_TRUE(QFileInfo::exists(exported("Diagram.png")));
    EXPECT_TRUE(QFileInfo::exists(exported("A/Table.htm")));

    const int afterExport = fsyncCalls.load();
    ASSERT_TRUE(SaveTextFile(root.path() + "/later.txt", QStringLiteral("later"), false));
    EXPECT_GE(fsyncCalls.load() - afterExport, 1);
}

TEST_F(ExportCommandTest, DialogRefusesTheNotesConfigurationAndProgramFolders)
{
    const struct
    {
        QString folder;
        const char* message; // empty: accepted
    } cases[] = {
        {"", nullptr},
        {"relative/folder", nullptr},
        {AAA.ProgramDir, "Cannot export to setup folder or note folder"},
        {notes("A"), "Cannot export to setup folder or note folder"},
        {AAA.ConfigDir + "/exports", "Cannot export to setup folder or note folder"},
        {AAA.ProgramDir + "/export", ""},
        {notes() + "-export", ""},
    };
    for (const auto& c : cases) {
        dialogs.clear();
        TdlgExportAll dialog;
        dialog.dfFolder->setText(c.folder);
        dialog.pbExportClick();
        const bool accepted = c.message && !*c.message;
        EXPECT_EQ(dialog.result(), accepted ? int(QDialog::Accepted) : 0) << c.folder.toStdString();
        if (accepted)
            continue;
        ASSERT_EQ(dialogs.messages().size(), 1) << c.folder.toStdString();
        EXPECT_EQ(dialogs.messages()[0].text, c.message ? QString::fromLatin1(c.message) : GetText(2398));
    }
}

TEST_F(ExportCommandTest, FolderThatCannotBeMadeExportsNothing)
{
    ASSERT_TRUE(testsupport::writeBytes(root.path() + "/file", "a file"));
    exportDir = root.path() + "/file/export";
    form->mnuExportAllNotesClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, "Could not create directory!");
}

TEST_F(ExportCommandTest, NotesThatCannotBeWrittenFailWithoutWaiting)
{
    // Each of these notes has a name of 251 characters, and a folder stands
    // where its page would go, so its write fails, as every write does on a
    // full or read-only disk.
    QDir().mkpath(exportDir);
    for (int i = 0; i < 8; ++i) {
        const QString name = QString(250, QLatin1Char('n')) + QString::number(i);
        writeNote(name + ".rvf", pictureNoteRvf());
        ASSERT_TRUE(QDir().mkpath(exported(name + ".htm")));
    }
    form->FillNoteTree();
    // The waits between attempts at their normal length.
    const int testWaits = FileRetryWaitPercent();
    SetFileRetryWaitPercent(100);
    QElapsedTimer clock;
    clock.start();
    form->mnuExportAllNotesClick();
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(FileRetryWaitPercent(), 100);
    SetFileRetryWaitPercent(testWaits);
    // A second of waiting a note before: eight seconds.
    EXPECT_LT(elapsed, 4000);
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QString summary = dialogs.messages()[0].text;
    EXPECT_TRUE(summary.startsWith(GetText(2953).arg(4).arg(10))) << summary.toStdString();
    EXPECT_EQ(summary.split("\r\n").filter(QRegularExpression("^n{250}\\d\\.rvf: ")).size(), 8)
        << summary.toStdString();
    // Nothing of them is left in the export folder.
    EXPECT_EQ(QDir(exportDir).entryList({"nnn*"}, QDir::AllEntries).size(), 8);
}

TEST_F(ExportCommandTest, TheSummaryOfManyFailuresFitsOnTheScreen)
{
    // A file where the folder of these notes would go: none can be written.
    for (int i = 0; i < 40; ++i)
        writeNote(QString("Many/n%1.rvf").arg(i), exporttest::rvf("many"));
    form->FillNoteTree();
    ASSERT_TRUE(QDir().mkpath(exportDir));
    ASSERT_TRUE(testsupport::writeBytes(exported("Many"), "a file"));
    form->mnuExportAllNotesClick();
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QStringList lines = dialogs.messages()[0].text.split("\r\n");
    EXPECT_EQ(lines[0], GetText(2953).arg(4).arg(42));
    ASSERT_EQ(lines.size(), 2 + 30 + 1);
    EXPECT_TRUE(lines[2].contains(": "));
    EXPECT_TRUE(lines[31].contains(": "));
    EXPECT_EQ(lines.last(), QString(QChar(0x2026)));
}

TEST_F(ExportCommandTest, SingleTableAndDiagramExports)
{
    QDir().mkpath(exportDir);
    openNote("A/Table.tbl");
    // A name without extension becomes an HTML page.
    dialogs.queueFileName(exported("Prices"));
    form->mnuExportClick();
    ASSERT_EQ(dialogs.saveRequests().size(), 1);
    EXPECT_EQ(dialogs.saveRequests()[0].proposedName, "Table");
    const QString page = QString::fromUtf8(testsupport::readBytes(exported("Prices.htm")));
    EXPECT_TRUE(page.contains("\u00c4pfel"));
    // Into the notes or configuration folder: refused, nothing written.
    dialogs.queueFileName(notes("A/Prices.xls"));
    form->mnuExportClick();
    dialogs.queueFileName(AAA.ConfigDir + "/Prices.xlsx");
    form->mnuExportClick();
    EXPECT_EQ(messageTexts(),
              QStringList({"Cannot export into notes directory!", "Cannot export into config directory!"}));
    EXPECT_FALSE(QFileInfo::exists(notes("A/Prices.xls")));
    EXPECT_FALSE(QFileInfo::exists(AAA.ConfigDir + "/Prices.xlsx"));
    // A sibling folder whose name starts with the notes folder's is not
    // inside it.
    dialogs.queueFileName(notes() + "2/Prices.xlsx");
    QDir().mkpath(notes() + "2");
    form->mnuExportClick();
    EXPECT_TRUE(QFileInfo::exists(notes() + "2/Prices.xlsx"));

    openNote("Diagram.dgr");
    dialogs.queueFileName(exported("Modules.jpg"));
    form->mnuExportClick();
    EXPECT_FALSE(QImage(exported("Modules.png")).isNull());
    EXPECT_FALSE(QFileInfo::exists(exported("Modules.jpg")));
}

// The save dialog completes no name that seems to have an extension: for
// the note "Release 1.2" it hands back "Release 1.2" unchanged.
TEST_F(ExportCommandTest, SingleExportsOfNamesWithADotGetTheExtensionOfTheirFormat)
{
    QDir().mkpath(exportDir);
    writeNote("Release 1.2.rvf", exporttest::rvf("release notes"));
    writeNote("Costs 1.5.tbl", testsupport::readBytes(testsupport::dataPath("table/shopping.tbl")));
    writeNote("Plan v1.2.dgr",
              testsupport::readBytes(testsupport::resourceDir() + "/templates/examples/Modules.dgr"));
    form->FillNoteTree();
    // The export of an earlier version of the plan.
    ASSERT_TRUE(testsupport::writeBytes(exported("Plan v1.png"), "earlier export"));
    struct Case
    {
        QString note;
        QString chosen;
        QString written;
        QString content;
        // The file type chosen in the dialog, when one is.
        QString filter = {};
    };
    const QList<Case> cases = {
        {"Release 1.2.rvf", "Release 1.2", "Release 1.2.htm", "release notes"},
        {"Release 1.2.rvf", "Minutes 2024.03.01", "Minutes 2024.03.01.rtf", "{\\rtf", "RTF (*.rtf)"},
        {"Release 1.2.rvf", "Release 1.2", "Release 1.2.txt", "release notes", "Text (*.txt)"},
        {"Release 1.2.rvf", "Minutes 2024.03.01", "Minutes 2024.03.01.htm", "release notes"},
        {"Release 1.2.rvf", "Release 1.2.RTF", "Release 1.2.RTF", "release notes"},
        {"Costs 1.5.tbl", "Costs 1.5", "Costs 1.5.htm", "\u00c4pfel"},
        {"Plan v1.2.dgr", "Plan v1.2", "Plan v1.2.png", QString()},
        {"Plan v1.2.dgr", "Plan.jpeg", "Plan.png", QString()},
    };
    for (const Case& c : cases) {
        openNote(c.note);
        dialogs.queueFileName(exported(c.chosen));
        dialogs.queueChosenFilter(c.filter);
        form->mnuExportClick();
        const QByteArray bytes = testsupport::readBytes(exported(c.written));
        if (c.content.isEmpty()) {
            EXPECT_FALSE(QImage::fromData(bytes).isNull()) << c.chosen.toStdString();
        } else {
            EXPECT_TRUE(QString::fromUtf8(bytes).contains(c.content)) << c.chosen.toStdString();
        }
        if (c.chosen != c.written) {
            EXPECT_FALSE(QFileInfo::exists(exported(c.chosen))) << c.chosen.toStdString();
        }
        form->ClearCurrentTab();
    }
    EXPECT_EQ(testsupport::readBytes(exported("Plan v1.png")), "earlier export");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ExportCommandTest, AFileUnderACompletedNameIsReplacedOnlyAfterAsking)
{
    QDir().mkpath(exportDir);
    writeNote("Release 1.2.rvf", exporttest::rvf("new text"));
    form->FillNoteTree();
    openNote("Release 1.2.rvf");
    ASSERT_TRUE(testsupport::writeBytes(exported("Release 1.2.htm"), "kept"));
    dialogs.queueAnswer(IDNO);
    dialogs.queueFileName(exported("Release 1.2"));
    form->mnuExportClick();
    EXPECT_EQ(messageTexts(), QStringList({GetText(2977) + "\r\n\r\n" + exported("Release 1.2.htm")}));
    EXPECT_EQ(testsupport::readBytes(exported("Release 1.2.htm")), "kept");

    dialogs.clear();
    dialogs.queueAnswer(IDYES);
    dialogs.queueFileName(exported("Release 1.2"));
    form->mnuExportClick();
    EXPECT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(QString::fromUtf8(testsupport::readBytes(exported("Release 1.2.htm"))).contains("new text"));

    // The name the save dialog asked about is not asked about again.
    dialogs.clear();
    dialogs.queueFileName(exported("Release 1.2.htm"));
    form->mnuExportClick();
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ExportCommandTest, SingleRichTextExportByTheChosenExtension)
{
    QDir().mkpath(exportDir);
    openNote("Top.rvf");
    dialogs.queueFileName(exported("Top.rtf"));
    form->mnuExportClick();
    dialogs.queueFileName(exported("Top.txt"));
    form->mnuExportClick();
    dialogs.queueFileName(exported("Page"));
    form->mnuExportClick();
    RichTextDocument back;
    ASSERT_TRUE(qvrtf::ReadRtf(testsupport::readBytes(exported("Top.rtf")), &back));
    EXPECT_EQ(imageCount(back), 3);
    EXPECT_TRUE(testsupport::readBytes(exported("Top.txt")).startsWith("Hello export\r\n"));
    EXPECT_EQ(imageSources(exported("Page.htm")), QStringList({"Page1.png", "Page2.jpg", "Page1.png"}));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // Never into the notes folder, where the page could replace a note.
    const QByteArray note = testsupport::readBytes(notes("Top.rvf"));
    dialogs.queueFileName(notes("Top.rvf"));
    form->mnuExportClick();
    EXPECT_EQ(messageTexts(), QStringList({"Cannot export into notes directory!"}));
    EXPECT_EQ(testsupport::readBytes(notes("Top.rvf")), note);
}

TEST_F(ExportCommandTest, NotesOpenedReadOnlyExportLikeEditableOnes)
{
    // Another instance holds each note: they open read-only, without a
    // question, and export all the same.
    const bool asked = AAA.MessageOpenLockedNote;
    const auto restore = qScopeGuard([asked] { AAA.MessageOpenLockedNote = asked; });
    AAA.MessageOpenLockedNote = false;
    QDir().mkpath(exportDir);
    struct Case
    {
        QString note;
        QString target;
    };
    const QList<Case> cases = {
        {"Top.rvf", "Top.htm"}, {"A/Table.tbl", "Table.xlsx"}, {"Diagram.dgr", "Diagram.png"}};
    for (const Case& c : cases) {
        exporttest::LockHolder holder(notes(c.note));
        ASSERT_TRUE(holder.locked) << c.note.toStdString();
        openNote(c.note);
        ASSERT_TRUE(currentNote()->ReadOnly) << c.note.toStdString();
        form->UpdateExportPrintCommands();
        EXPECT_TRUE(form->mnuExport->isEnabled()) << c.note.toStdString();
        EXPECT_TRUE(form->mnuSendByMail->isEnabled()) << c.note.toStdString();
        dialogs.queueFileName(exported(c.target));
        form->mnuExportClick();
        EXPECT_EQ(dialogs.saveRequests().size(), 1) << c.note.toStdString();
        EXPECT_TRUE(QFileInfo(exported(c.target)).size() > 0) << c.note.toStdString();
        form->ClearCurrentTab();
        dialogs.clear();
    }
    EXPECT_EQ(imageSources(exported("Top.htm")), QStringList({"Top1.png", "Top2.jpg", "Top1.png"}));
    EXPECT_FALSE(QImage(exported("Diagram.png")).isNull());
}
