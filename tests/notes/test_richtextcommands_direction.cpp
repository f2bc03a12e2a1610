// Hebrew and Arabic pasted from other programs into a note: each paragraph
// stands on the side of the page where the other program showed it, also
// after the note is saved and opened again.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include "qvrichedit.h"
#include "richtextcommands.h"
#include "testsupport.h"

using namespace richedit;

namespace {

// The side of its line a paragraph's first line stands on, as laid out.
Qt::Alignment laidOutSide(const QTextBlock& block)
{
    const QTextLine line = block.layout()->lineAt(0);
    const QRectF text = line.naturalTextRect();
    // The natural rectangle covers just the text, while x and width describe the whole line. On a
    // line from 0 to 480, text from 400 to 480 fails here and matches the right edge below. The
    // left is asked first, so text filling its line counts as left; the 2 pixels absorb rounding.
    if (qAbs(text.left() - line.x()) < 2)
        return Qt::AlignLeft;
    if (qAbs(text.right() - (line.x() + line.width())) < 2)
        return Qt::AlignRight;
    return Qt::AlignHCenter;
}

// Names instead of alignment flags make a failure readable. Whatever is neither exactly left nor
// exactly right, justified included, reads as "centre".
const char* sideName(Qt::Alignment side)
{
    return side == Qt::AlignLeft ? "left" : side == Qt::AlignRight ? "right" : "centre";
}

} // namespace

// Each source is pasted into a fresh note and checked twice by the same loop: as pasted, then
// after a round trip through the note's own format.
TEST(RichTextDirection, PastedRightToLeftParagraphsStandWhereTheOtherProgramShowedThem)
{
    struct Expected
    {
        // A Latin word that occurs once in the pasted text, so the paragraph is found without
        // searching for right-to-left text.
        const char* word;
        Qt::Alignment side;
    };
    struct Case
    {
        const char* source;
        const char* type;
        const char* data;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"word processor and mail program HTML",
         "text/html",
         "<html><body><p class=MsoNormal dir=RTL style='text-align:right;direction:rtl;unicode-bidi:embed'>"
         "<span lang=HE>שלום</span> one</p>"
         "<p class=MsoNormal dir=RTL style='text-align:left;direction:rtl;unicode-bidi:embed'>"
         "<span lang=HE>שלום</span> two</p>"
         "<p dir=RTL>שלום three</p></body></html>",
         {{"one", Qt::AlignRight}, {"two", Qt::AlignLeft}, {"three", Qt::AlignRight}}},
        {"web mail HTML",
         "text/html",
         "<div dir=\"rtl\">مرحبا four<br></div><div style=\"text-align:right\">Latin five</div>",
         {{"four", Qt::AlignRight}, {"five", Qt::AlignRight}}},
        {"browser table HTML",
         "text/html",
         "<table width=\"100%\"><tr><td dir=\"rtl\" style=\"text-align:right\">١٢٣ six</td>"
         "<td dir=\"rtl\" style=\"text-align:left\">مرحبا seven</td></tr></table>",
         {{"six", Qt::AlignRight}, {"seven", Qt::AlignLeft}}},
        {"word processor RTF",
         "text/rtf",
         "{\\rtf1\\ansi\\ansicpg1255{\\fonttbl{\\f0\\fcharset177 Arial;}}"
         "\\pard\\rtlpar\\qr \\'f9\\'ec\\'e5\\'ed eight\\par"
         "\\pard\\rtlpar\\ql \\'f9\\'ec\\'e5\\'ed nine\\par"
         "\\pard\\ltrpar\\qr Latin ten\\par}",
         {{"eight", Qt::AlignRight}, {"nine", Qt::AlignLeft}, {"ten", Qt::AlignRight}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        QVRichEdit edit;
        // The width puts the left and right edges well apart, so the sides can be told from each
        // other.
        edit.resize(500, 400);
        QMimeData data;
        // HTML is handed over as decoded Unicode text, RTF as raw bytes, because its Hebrew
        // letters are escapes that the reader decodes by the font's charset.
        if (QByteArray(c.type) == "text/html")
            data.setHtml(QString::fromUtf8(c.data));
        else
            data.setData(QString::fromLatin1(c.type), c.data);
        ASSERT_TRUE(InsertMimeData(&edit, &data));
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "pasted" : "after reopening");
            // Called for its side effect: asking for the size finishes the layout, without which
            // laidOutSide() would find no lines.
            edit.document()->documentLayout()->documentSize();
            for (const Expected& e : c.expected) {
                SCOPED_TRACE(e.word);
                // A word that is not found gives a null cursor and so an invalid block, which the
                // next check reports before its layout is touched.
                const QTextBlock block = edit.document()->find(QString::fromLatin1(e.word)).block();
                ASSERT_TRUE(block.isValid());
                EXPECT_STREQ(sideName(laidOutSide(block)), sideName(e.side));
                // An empty selection only sets the caret into this paragraph, which is the one
                // CaretAlignment() is then asked about.
                edit.setSelection(block.position(), block.position());
                EXPECT_STREQ(sideName(CaretAlignment(&edit)), sideName(e.side))
                    << "the toolbar shows the side it stands on";
            }
            // Replaces the note by its saved form, so the second pass measures what was read back
            // and not what was pasted.
            ASSERT_TRUE(edit.loadRvf(edit.saveRvf()).ok);
        }
    }
}

TEST(RichTextDirection, ReopenedOrPastedParagraphsTakeTheirDirectionFromTheirTextAsBefore)
{
    const QString hebrew = QStringLiteral(u"שלום עולם");
    const QString english = QStringLiteral("Hello world.");
    struct Case
    {
        const char* name;
        QString html;               // the note's paragraphs before saving
        QString typedBehindTheLast; // a new line typed behind its last paragraph
        QString overTheFirst;       // the first paragraph's text typed over
        // The direction expected of the new last line and of the first paragraph once typed over;
        // the second is compared only where overTheFirst is not empty.
        Qt::LayoutDirection typed, over;
    };
    const Case cases[] = {
        {"English behind Hebrew", "<p>" + hebrew + "</p>", english, QString(), Qt::LeftToRight,
         Qt::RightToLeft},
        {"Hebrew behind English", "<p>" + hebrew + "</p><p>" + english + "</p>", hebrew, QString(),
         Qt::RightToLeft, Qt::RightToLeft},
        {"Hebrew typed over English", "<p>" + english + "</p><p>" + hebrew + "</p>", english, hebrew,
         Qt::LeftToRight, Qt::RightToLeft},
        {"English typed over Hebrew", "<p>" + hebrew + "</p>", hebrew, english, Qt::RightToLeft,
         Qt::LeftToRight},
        // A paragraph set against its text keeps its direction.
        {"English set right to left", "<p dir=\"rtl\">" + english + "</p><p>" + hebrew + "</p>", english,
         english, Qt::LeftToRight, Qt::RightToLeft},
        {"Hebrew set left to right", "<p dir=\"ltr\">" + hebrew + "</p><p>" + hebrew + "</p>", hebrew, hebrew,
         Qt::RightToLeft, Qt::LeftToRight},
    };
    for (const Case& c : cases) {
        // Copied and pasted, the first paragraph goes into the one at the
        // caret and takes its direction from its text.
        const bool setAgainstItsText = c.html.startsWith("<p dir");
        for (const bool copied : {false, true}) {
            if (copied && setAgainstItsText)
                continue;
            SCOPED_TRACE(std::string(c.name) + (copied ? ", copied into another note" : ", reopened"));
            QVRichEdit edit;
            QMimeData data;
            data.setHtml(c.html);
            ASSERT_TRUE(InsertMimeData(&edit, &data));
            // The note filled above is emptied again and gets the same paragraphs through the
            // clipboard, from a second note.
            if (copied) {
                QVRichEdit from;
                ASSERT_TRUE(InsertMimeData(&from, &data));
                from.selectAll();
                ASSERT_TRUE(Copy(&from));
                edit.clear();
                ASSERT_TRUE(Paste(&edit));
            } else {
                const QByteArray saved = edit.saveRvf();
                ASSERT_TRUE(edit.loadRvf(saved).ok);
                EXPECT_EQ(edit.saveRvf(), saved) << "opened and saved again, the note is the same";
            }
            if (!c.overTheFirst.isEmpty()) {
                const QTextBlock first = edit.document()->begin();
                // A block's length includes its paragraph separator. "Hello world." has 12
                // characters and length 13, so the selection runs from 0 to 12 and typing over it
                // leaves the paragraph itself, with its format, in place.
                edit.setSelection(first.position(), first.position() + first.length() - 1);
                InsertText(&edit, c.overTheFirst);
                // Without a direction of its own the paragraph follows the new text; with
                // dir="rtl" the English text typed over English still has to read right to left.
                EXPECT_EQ(edit.document()->begin().textDirection(), c.over);
            }
            QTextCursor end(edit.document());
            end.movePosition(QTextCursor::End);
            edit.setTextCursor(end);
            // The line feed opens a new paragraph, which must not inherit the direction of the one
            // before: English typed behind a Hebrew paragraph is expected left to right.
            InsertText(&edit, "\n" + c.typedBehindTheLast);
            // Shows that the new line really is a paragraph of its own; otherwise the direction
            // checked next would be that of the old text.
            EXPECT_EQ(edit.document()->lastBlock().text(), c.typedBehindTheLast);
            EXPECT_EQ(edit.document()->lastBlock().textDirection(), c.typed);
        }
    }
}
