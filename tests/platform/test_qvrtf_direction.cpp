// Right-to-left paragraphs in RTF: Hebrew and Arabic as word processors
// write them (paragraph direction, alignment as the side of the page, the
// properties of right-to-left runs), and the same paragraphs written by this
// program and read back.
#include <gtest/gtest.h>

#include "qvrichtext.h"
#include "qvrtfreader.h"
#include "qvrtfwriter.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>

#include <algorithm>

namespace {

constexpr qreal PageWidth = 600;

enum class Side { Left, Right, Centre };

const char* sideName(Side side)
{
    return side == Side::Left ? "left" : side == Side::Right ? "right" : "centre";
}

// The side of the page the first line of the paragraph holding `text` is
// drawn on, as Qt lays it out.
Side sideShown(QTextDocument& doc, const QString& text)
{
    doc.setTextWidth(PageWidth);
    doc.documentLayout()->documentSize();
    const QTextBlock block = doc.find(text).block();
    const QTextLine line = block.layout()->lineAt(0);
    const QRectF drawn = line.naturalTextRect();
    if (drawn.left() > PageWidth / 4 && drawn.right() < PageWidth * 3 / 4)
        return Side::Centre;
    return drawn.center().x() > PageWidth / 2 ? Side::Right : Side::Left;
}

QTextDocument* readRtf(RichTextDocument* doc, const QByteArray& body)
{
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1255\\deff0{\\fonttbl{\\f0\\fnil\\fcharset177 Arial;}"
                           "{\\f1\\fnil\\fcharset177 David;}}\r\n" +
                           body + "}";
    EXPECT_TRUE(qvrtf::ReadRtf(rtf, doc).ok);
    return doc;
}

} // namespace

TEST(RtfDirection, ParagraphsOfAWordProcessorStandWhereItShowsThem)
{
    // \ql and \qr are the sides of the page, \rtlpar and \ltrpar the
    // paragraph's direction; a paragraph that names its direction and no
    // alignment stands on the left, one that names neither begins where its
    // text begins.
    struct Case
    {
        const char* body;
        const char* find;
        Side side;
        Qt::LayoutDirection direction;
    };
    const Case cases[] = {
        {"\\pard\\rtlpar\\qr \\'f9\\'ec\\'e5\\'ed one\\par", "one", Side::Right, Qt::RightToLeft},
        {"\\pard\\rtlpar\\ql \\'f9\\'ec\\'e5\\'ed two\\par", "two", Side::Left, Qt::RightToLeft},
        {"\\pard\\rtlpar \\'f9\\'ec\\'e5\\'ed three\\par", "three", Side::Left, Qt::RightToLeft},
        {"\\pard\\rtlpar\\qc \\'f9\\'ec\\'e5\\'ed four\\par", "four", Side::Centre, Qt::RightToLeft},
        {"\\pard\\rtlpar\\qr Latin five\\par", "five", Side::Right, Qt::RightToLeft},
        {"\\pard\\ltrpar\\ql \\'f9\\'ec\\'e5\\'ed six\\par", "six", Side::Left, Qt::LeftToRight},
        // Arabic justified with kashidas, Word's distributed justification.
        {"\\pard\\rtlpar\\qk20 \\u1605?\\u1585?\\u1581?\\u1576?\\u1575? thirteen\\par", "thirteen",
         Side::Right, Qt::RightToLeft},
        {"\\pard\\rtlpar\\qd \\'f9\\'ec\\'e5\\'ed fourteen\\par", "fourteen", Side::Right, Qt::RightToLeft},
        {"\\pard\\ltrpar\\qr Latin seven\\par", "seven", Side::Right, Qt::LeftToRight},
        {"\\pard\\ql\\rtlpar \\'f9\\'ec\\'e5\\'ed eight\\par", "eight", Side::Left, Qt::RightToLeft},
        {"\\pard \\'f9\\'ec\\'e5\\'ed nine\\par", "nine", Side::Right, Qt::RightToLeft},
        {"\\pard Latin ten\\par", "ten", Side::Left, Qt::LeftToRight},
        // A letter as Word writes it: the document and section marked right
        // to left, every paragraph and run with its direction.
        {"\\rtldoc\\sectd\\rtlsect\\linex0\\endnhere\\sectlinegrid360\\sectdefaultcl "
         "\\pard\\plain \\rtlpar\\qr \\li0\\ri0\\sa160\\sl259\\slmult1\\widctlpar\\wrapdefault"
         "\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af1\\afs24"
         "\\alang1037 \\ltrch\\fcs0 \\fs24\\lang1037\\langfe1033\\cgrid\\langnp1037\\langfenp1033 "
         "{\\rtlch\\fcs1 \\af1 \\ltrch\\fcs0 \\f1\\insrsid1 \\'f9\\'ec\\'e5\\'ed twelve}"
         "{\\rtlch\\fcs1 \\af1 \\ltrch\\fcs0 \\insrsid1 \\par }",
         "twelve", Side::Right, Qt::RightToLeft},
        // A Hebrew cell of a table.
        {"\\trowd\\cellx4000\\pard\\intbl\\rtlpar\\qr \\'f9\\'ec\\'e5\\'ed eleven\\cell\\row", "eleven",
         Side::Right, Qt::RightToLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        RichTextDocument doc;
        readRtf(&doc, c.body);
        const QTextBlock block = doc.find(c.find).block();
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(block.textDirection(), c.direction);
        if (!QTextCursor(block).currentTable()) {
            EXPECT_STREQ(sideName(sideShown(doc, c.find)), sideName(c.side));
        }
        // The paragraph commands name the same side.
        const Qt::Alignment a = block.blockFormat().alignment();
        if (c.side != Side::Centre) {
            bool right = (a & Qt::AlignRight) != 0;
            if (!(a & Qt::AlignAbsolute) && block.textDirection() == Qt::RightToLeft)
                right = !right;
            EXPECT_EQ(right, c.side == Side::Right);
        }
    }
}

TEST(RtfDirection, RightToLeftRunsTakeTheirOwnFontSizeAndWeight)
{
    // As LibreOffice writes a bold 20-point Hebrew word, and as Word writes
    // both sets; a run left to right keeps its ordinary properties.
    struct Case
    {
        const char* body;
        qreal points;
        bool bold;
        bool italic;
        const char* family;
    };
    const Case cases[] = {
        {"{\\ltrch \\rtlch\\afs40\\ab \\'f9\\'ec\\'e5\\'ed}", 20, true, false, "Arial"},
        {"{\\rtlch\\fcs1 \\ab\\ai\\af1\\afs36 \\ltrch\\fcs0 \\b\\i\\f1\\fs36 \\'f9\\'ec\\'e5\\'ed}", 18, true,
         true, "David"},
        {"{\\rtlch\\fcs1 \\af1\\afs36\\ai \\'f9\\'ec\\'e5\\'ed}", 18, false, true, "David"},
        {"{\\rtlch\\afs36 \\ltrch\\fs20 \\'f9\\'ec\\'e5\\'ed}", 10, false, false, "Arial"},
        {"{\\rtlch\\afs36\\ab\\plain \\'f9\\'ec\\'e5\\'ed}", 12, false, false, "Arial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        RichTextDocument doc;
        readRtf(&doc, QByteArray("\\pard\\rtlpar\\qr ") + c.body + "\\par");
        QTextCursor cursor(&doc);
        cursor.setPosition(2);
        const QTextCharFormat format = cursor.charFormat();
        EXPECT_DOUBLE_EQ(format.fontPointSize(), c.points);
        EXPECT_EQ(format.fontWeight() >= QFont::Bold, c.bold);
        EXPECT_EQ(format.fontItalic(), c.italic);
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), c.family);
    }
}

namespace {

// Hebrew and Arabic paragraphs at every alignment this program gives them:
// at their start (no alignment), set to a side of the page, and the
// mirrored forms of Qt; a Latin paragraph turned right to left; a Hebrew one
// turned left to right; an indented Hebrew list item. Each ends in a Latin
// word of its own (markerWords).
void buildRightToLeftNote(RichTextDocument* source)
{
    QTextCursor cursor(source);
    const QString hebrew = QString::fromUtf8("שלום עולם");
    const QString arabic = QString::fromUtf8("مرحبا بالعالم");
    struct Paragraph
    {
        QString text;
        Qt::Alignment alignment;
        Qt::LayoutDirection direction;
    };
    const Paragraph paragraphs[] = {
        {hebrew + " start", {}, Qt::LayoutDirectionAuto},
        {hebrew + " pageleft", Qt::AlignLeft | Qt::AlignAbsolute, Qt::LayoutDirectionAuto},
        {hebrew + " pageright", Qt::AlignRight | Qt::AlignAbsolute, Qt::LayoutDirectionAuto},
        {hebrew + " leading", Qt::AlignLeft, Qt::LayoutDirectionAuto},
        {hebrew + " trailing", Qt::AlignRight, Qt::LayoutDirectionAuto},
        {hebrew + " middle", Qt::AlignHCenter, Qt::LayoutDirectionAuto},
        {arabic + " arabic", {}, Qt::LayoutDirectionAuto},
        {"Latin turned", {}, Qt::RightToLeft},
        {hebrew + " straight", {}, Qt::LeftToRight},
        {"Latin plain", {}, Qt::LayoutDirectionAuto},
    };
    bool first = true;
    for (const Paragraph& p : paragraphs) {
        QTextBlockFormat format;
        if (p.alignment)
            format.setAlignment(p.alignment);
        if (p.direction != Qt::LayoutDirectionAuto)
            format.setLayoutDirection(p.direction);
        if (first)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        first = false;
        cursor.insertText(p.text);
    }
    QTextListFormat listFormat;
    listFormat.setStyle(QTextListFormat::ListDisc);
    cursor.insertList(listFormat);
    cursor.insertText(hebrew + " item");
    // Large bold Hebrew.
    cursor.insertBlock(QTextBlockFormat());
    QTextCharFormat big;
    big.setFontPointSize(24);
    big.setFontWeight(QFont::Bold);
    cursor.insertText(hebrew, big);
    cursor.insertText(" big");
}

const QStringList markerWords = {"start",  "pageleft", "pageright", "leading", "trailing", "middle",
                                 "arabic", "turned",   "straight",  "plain",   "item",     "big"};

} // namespace

TEST(RtfDirection, RightToLeftParagraphsComeBackWhereTheyStood)
{
    RichTextDocument source;
    buildRightToLeftNote(&source);
    RichTextDocument back;
    ASSERT_TRUE(qvrtf::ReadRtf(qvrtf::WriteRtf(source), &back).ok);
    for (const QString& word : markerWords) {
        SCOPED_TRACE(word.toStdString());
        EXPECT_EQ(back.find(word).block().textDirection(), source.find(word).block().textDirection());
        EXPECT_STREQ(sideName(sideShown(back, word)), sideName(sideShown(source, word)));
    }
    // The list item's indent stays on the side where its text begins.
    back.setTextWidth(PageWidth);
    source.setTextWidth(PageWidth);
    const QTextLine sourceItem = source.find("item").block().layout()->lineAt(0);
    const QTextLine backItem = back.find("item").block().layout()->lineAt(0);
    EXPECT_GT(sourceItem.naturalTextRect().right(), 0);
    EXPECT_NEAR(backItem.naturalTextRect().right(), sourceItem.naturalTextRect().right(), 2);
}

TEST(RtfDirection, LibreOfficeShowsTheParagraphsWhereThisProgramDoes)
{
    const QString office = testsupport::officeProgram();
    if (office.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    if (!QFileInfo::exists(QFileInfo(office).canonicalPath() + "/libswlo.so"))
        GTEST_SKIP() << "LibreOffice Writer is not installed";
    const QString pdfToText = QStandardPaths::findExecutable("pdftotext");
    if (pdfToText.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    RichTextDocument source;
    buildRightToLeftNote(&source);
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath("note.rtf"), qvrtf::WriteRtf(source)));
    QString output;
    ASSERT_TRUE(testsupport::runOffice(
        {"--convert-to", "pdf", "--outdir", dir.path(), dir.filePath("note.rtf")}, &output))
        << output.toStdString();
    // The words of the first page with their boxes.
    QProcess boxes;
    boxes.start(pdfToText, {"-bbox", "-f", "1", "-l", "1", dir.filePath("note.pdf"), "-"});
    ASSERT_TRUE(boxes.waitForFinished(60000));
    const QString page = QString::fromUtf8(boxes.readAllStandardOutput());
    const QRegularExpressionMatch pageSize = QRegularExpression("<page width=\"([0-9.]+)\"").match(page);
    ASSERT_TRUE(pageSize.hasMatch()) << page.toStdString();
    const qreal width = pageSize.captured(1).toDouble();
    struct Box
    {
        qreal left, top, right, bottom;
        QString word;
    };
    QList<Box> words;
    static const QRegularExpression wordBox(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (const QRegularExpressionMatch& m : wordBox.globalMatch(page))
        words.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble(), m.captured(5)});
    // The Hebrew of the line of `marker`: the height of its tallest word.
    const auto hebrewHeight = [&words](const Box& marker) {
        qreal height = 0;
        for (const Box& b : words)
            if ((b.top + b.bottom) / 2 > marker.top && (b.top + b.bottom) / 2 < marker.bottom &&
                b.word.isRightToLeft())
                height = qMax(height, b.bottom - b.top);
        return height;
    };
    const Box* start = nullptr;
    const Box* large = nullptr;
    for (const Box& b : words) {
        if (b.word == "start")
            start = &b;
        if (b.word == "big")
            large = &b;
    }
    ASSERT_TRUE(start && large) << page.toStdString();
    EXPECT_GT(hebrewHeight(*large), 1.8 * hebrewHeight(*start)) << "large Hebrew stays large";
    for (const QString& marker : markerWords) {
        SCOPED_TRACE(marker.toStdString());
        const auto found =
            std::find_if(words.begin(), words.end(), [&](const Box& b) { return b.word == marker; });
        ASSERT_NE(found, words.end()) << page.toStdString();
        // The line the word stands on, from its first word to its last: the
        // words whose middle lies within the word's height (a sign of
        // another font stands a little higher or lower).
        qreal left = found->left;
        qreal right = found->right;
        for (const Box& b : words)
            if ((b.top + b.bottom) / 2 > found->top && (b.top + b.bottom) / 2 < found->bottom) {
                left = qMin(left, b.left);
                right = qMax(right, b.right);
            }
        const Side side = left > width / 4 && right < width * 3 / 4 ? Side::Centre
                          : (left + right) / 2 > width / 2          ? Side::Right
                                                                    : Side::Left;
        EXPECT_STREQ(sideName(side), sideName(sideShown(source, marker)))
            << "line from " << left << " to " << right << " on a page " << width << " wide";
    }
}
