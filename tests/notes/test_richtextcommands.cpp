// The editing operations of the rich-text editor, driven on an editor that
// is never shown.
#include <gtest/gtest.h>

#include <tuple>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMap>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <vector>

#include "qvrichedit.h"
#include "qvrichtext.h"
#include "richtextcommands.h"
#include "richtextdialogs.h"
#include "testsupport.h"

using namespace richedit;

namespace {

// An editor holding paragraphs of plain text.
struct Editor
{
    // The editor is held by value, so an Editor owns its document and takes it along when it goes
    // out of scope; cursors, blocks and tables taken from it must not outlive it. Nothing shows
    // the widget unless a test calls show() itself.
    QVRichEdit edit;
    // A "\n" in the text starts a new paragraph and takes one position in the document, while
    // text() gives it back as "\r\n". So "a\nb" has b at position 2, though text() is four
    // characters long. The fixed positions in the tests below count the first way.
    explicit Editor(const QString& text = QString()) { edit.loadPlainText(text); }
    // The first argument is the anchor and the second the caret end, so the order matters:
    // select(4, 0) selects the same letters as select(0, 4), but backwards, with the caret at 0.
    // Some tests below pass the ends in both orders for that reason.
    void select(int from, int to) { edit.setSelection(from, to); }
    void caret(int at) { edit.setSelection(at, at); }
    QString text() const { return edit.plainText(); }
    QTextCharFormat formatAt(int position) const
    {
        // QTextCursor::charFormat() gives the format of the character before the cursor. With the
        // cursor moved on to position + 1, that is the character numbered position. Asking at the
        // bare position would give the letter before it, or at the start of a paragraph the
        // paragraph's own character format. The position must have a character after it, so the
        // highest one that can be asked for is characterCount() - 2.
        QTextCursor c(edit.document());
        c.setPosition(position);
        c.setPosition(position + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
};

// Encodes a plain green picture in memory, so no test needs a picture file of its own. The tests
// tell pictures apart by their size in pixels, which is why they ask for odd pairs such as 7 by 5
// or 3 by 2.
QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Reloads the editor from its own note bytes.
void roundTrip(QVRichEdit& edit)
{
    // The ASSERT leaves only this helper when the bytes cannot be read; the calling test runs on
    // and fails at its next check. The document object stays the same one through a reload, and
    // some tests keep a pointer to it, but its content is made anew: tables, lists and blocks have
    // to be looked up again afterwards.
    const QByteArray bytes = edit.saveRvf();
    ASSERT_TRUE(edit.loadRvf(bytes).ok);
}

} // namespace

// One table of cases drives the four toggles through the same three situations: a selection
// without the format, one that has it only in part, and a bare caret. A new toggle needs just a
// line in the table, with the command and a test for its format.
TEST(RichTextCommands, TogglesSetAMixedSelectionFirstAndRemoveOnTheSecondCall)
{
    // A toggle and the question whether a format has what it sets. Keeping the question beside the
    // command lets the loop below stay free of cases for single formats.
    struct Case
    {
        const char* name;
        std::function<bool(QVRichEdit*)> toggle;
        std::function<bool(const QTextCharFormat&)> has;
    };
    const Case cases[] = {
        {"bold", ToggleBold, [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
        {"italic", ToggleItalic, [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {"underline", ToggleUnderline, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
        {"strike-out", ToggleStrikeOut, [](const QTextCharFormat& f) { return f.fontStrikeOut(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e(QStringLiteral("one two"));
        e.select(0, 3);
        ASSERT_TRUE(c.toggle(&e.edit));
        EXPECT_TRUE(c.has(e.formatAt(1)));
        // "one" has it, " two" not: the whole selection gets it.
        e.select(0, 7);
        // In "one two" position 1 is the n of the first word and 5 is the w of the second, so the
        // two checks look at a letter that had the format before and one that had not. If the
        // toggle followed the first letter alone, it would take the format off here.
        ASSERT_TRUE(c.toggle(&e.edit));
        EXPECT_TRUE(c.has(e.formatAt(1)));
        EXPECT_TRUE(c.has(e.formatAt(5)));
        // Now the whole selection has the format, so the same call takes it away from both words.
        // The selection has to survive the first call for this to work, as it is not set again in
        // between.
        ASSERT_TRUE(c.toggle(&e.edit));
        EXPECT_FALSE(c.has(e.formatAt(1)));
        EXPECT_FALSE(c.has(e.formatAt(5)));
        // Without a selection the text typed next takes it.
        e.caret(7);
        c.toggle(&e.edit);
        // textCursor() returns a copy, but the copy carries the character format the toggle has
        // set for the text typed next. A cursor made anew from the document would take the format
        // of the letter before it, and the x would come in plain.
        e.edit.textCursor().insertText(QStringLiteral("x"));
        EXPECT_TRUE(c.has(e.formatAt(7)));
    }
}

// The background is set first and the style afterwards, so the checks show that the style replaces
// the font and the text colour and leaves the background alone. Positions 0 to 5 are "styled" and
// 7 to 10 are "text", which stays unstyled for the later check.
TEST(RichTextCommands, StylesApplyFontAndColourAndKeepTheBackground)
{
    Editor e(QStringLiteral("styled text"));
    e.select(0, 6);
    ASSERT_TRUE(SetTextBackColor(&e.edit, clYellow));
    QFont font(QStringLiteral("Courier New"), 14);
    font.setBold(true);
    font.setItalic(true);
    ASSERT_TRUE(ApplyStyleFont(&e.edit, font, clRed));
    const QTextCharFormat f = e.formatAt(2);
    // value(0) gives an empty string when the format names no family, so a missing font shows as a
    // failed comparison and not as an access beyond the end of the list.
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 14);
    EXPECT_EQ(f.fontWeight(), QFont::Bold);
    EXPECT_TRUE(f.fontItalic());
    EXPECT_FALSE(f.fontUnderline());
    EXPECT_EQ(qvcolor::FromQColor(f.foreground().color()), clRed);
    EXPECT_EQ(qvcolor::FromQColor(f.background().color()), clYellow);
    // The caret state the toolbars follow.
    e.caret(3);
    // The caret at 3 has styled letters on both sides, so whichever neighbour the state is read
    // from, the answer is the same: size 14, bold, red.
    const CaretTextState state = CaretText(&e.edit);
    EXPECT_EQ(state.fontSize, 14);
    EXPECT_TRUE(state.bold);
    EXPECT_EQ(state.color, clRed);
    // A style without a font name changes nothing.
    e.select(7, 11);
    EXPECT_FALSE(ApplyStyleFont(&e.edit, QFont(QString()), clBlue));
    // Position 8 is inside "text". The refused style carried blue, so this shows that a refused
    // style does not leave its colour behind either.
    EXPECT_NE(qvcolor::FromQColor(e.formatAt(8).foreground().color()), clBlue);
    // Removing the background.
    e.select(0, 6);
    ASSERT_TRUE(SetTextBackColor(&e.edit, clNone));
    EXPECT_EQ(e.formatAt(2).background().style(), Qt::NoBrush);
}

TEST(RichTextCommands, RemovingTheBackgroundOfAHighlightedSelectionKeepsEverythingElse)
{
    // Stretches highlighted in two colours, some bold, in two paragraphs and
    // a table cell: clearing one stretch joins it with its neighbours.
    Editor e(QStringLiteral("abcdefghijkl\nmnopqrstuvwx\n"));
    // Highlights every second letter. The term i / 12 is 0 in the first paragraph and 1 in the
    // second, which steps over the paragraph break at position 12: i = 10 selects 10 to 11, the k,
    // and i = 12 selects 13 to 14, the m. The colours take turns, and the letters at i = 0, 6, 12
    // and 18 become bold as well.
    for (int i = 0; i < 24; i += 2) {
        e.select(i + i / 12, i + i / 12 + 1);
        ASSERT_TRUE(SetTextBackColor(&e.edit, i % 4 ? clYellow : clAqua));
        if (i % 3 == 0) {
            ASSERT_TRUE(ToggleBold(&e.edit));
        }
    }
    // characterCount() counts the separator that closes the last paragraph too, so the last
    // position a caret can stand at is one less. Other tests use the same expression to reach the
    // end of a document.
    e.caret(e.edit.document()->characterCount() - 1);
    QTextTable* table = InsertTable(&e.edit, TableSettings{});
    ASSERT_NE(table, nullptr);
    e.edit.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    InsertText(&e.edit, QStringLiteral("cell"));
    // After the insertion the caret stands behind "cell". Three back to one back is the "el" in
    // the middle, so the cell has plain letters on both sides of the highlighted stretch.
    e.edit.setSelection(e.edit.textCursor().position() - 3, e.edit.textCursor().position() - 1);
    ASSERT_TRUE(SetTextBackColor(&e.edit, clYellow));
    const QString text = e.text();
    // Counts bold positions through the whole document, paragraph ends included. One number is
    // enough to notice that joining neighbouring stretches has spread the bold or lost it.
    const auto boldCount = [&e] {
        int bold = 0;
        for (int at = 0; at < e.edit.document()->characterCount() - 1; ++at)
            bold += e.formatAt(at).fontWeight() == QFont::Bold;
        return bold;
    };
    const int bold = boldCount();
    const QString highlighted = e.edit.document()->toHtml();

    e.edit.selectAll();
    ASSERT_TRUE(SetTextBackColor(&e.edit, clNone));
    // Asks for the property itself and not for a brush without a style: a NoBrush left behind in
    // the format would count as a failure here. The loop takes in paragraph ends and the cells of
    // the table.
    for (int at = 0; at < e.edit.document()->characterCount() - 1; ++at)
        EXPECT_FALSE(e.formatAt(at).hasProperty(QTextFormat::BackgroundBrush)) << at;
    EXPECT_EQ(e.text(), text);
    EXPECT_EQ(boldCount(), bold);
    e.edit.undo();
    EXPECT_EQ(e.edit.document()->toHtml(), highlighted) << "one undo step";
}

TEST(RichTextCommands, AHighlightOverListsAndTablesColoursTheTextOnlyAndGoesAgainWhole)
{
    // A list, and a table whose second cell has a colour of its own (as an
    // imported page brings it).
    QVRichEdit edit;
    // The reader takes bare HTML as a note as well, which is the short way to a list and a table
    // with a coloured cell in one document. The result is asserted, since the checks that follow
    // would mean nothing on an empty note.
    ASSERT_TRUE(edit.loadRvf(QByteArrayLiteral("<html><body><ul><li>one</li><li>two</li></ul>"
                                               "<table><tr><td>plain</td><td bgcolor=\"#00ff00\">green</td>"
                                               "</tr></table><p>end</p></body></html>"))
                    .ok);
    // value(0) on an empty list gives a null pointer and the cast passes it on, so a note read
    // without its table stops at the next line and does not crash.
    QTextTable* table = qobject_cast<QTextTable*>(edit.document()->rootFrame()->childFrames().value(0));
    ASSERT_NE(table, nullptr);
    const QByteArray plain = edit.saveRvf();
    // Reads the two cell formats, not the text in the cells: first, that "plain" stands in a cell
    // without a colour, second, that the other cell is still green. The pair (true, true)
    // therefore means that both cells are as the page brought them.
    const auto cellColours = [&table] {
        return std::pair(table->cellAt(0, 0).format().background().style() == Qt::NoBrush,
                         table->cellAt(0, 1).format().background().color() == QColor(0, 255, 0));
    };

    edit.selectAll();
    ASSERT_TRUE(SetTextBackColor(&edit, clYellow));
    // The cells keep their own colours: none, green.
    EXPECT_EQ(cellColours(), std::pair(true, true));
    // find() selects "plain" and charFormat() then tells of its letters. Together with the check
    // above it, this shows that the yellow went into the text and not into the cell around it.
    EXPECT_TRUE(edit.document()
                    ->find(QStringLiteral("plain"))
                    .charFormat()
                    .hasProperty(QTextFormat::BackgroundBrush));
    const QByteArray highlighted = edit.saveRvf();
    edit.undo();
    // Compares the saved bytes, so a leftover in a list item, a cell or a paragraph format would
    // show, not only one in the letters looked at.
    EXPECT_EQ(edit.saveRvf(), plain) << "one undo step";
    edit.redo();
    EXPECT_EQ(edit.saveRvf(), highlighted);

    // Removed again, no yellow is left to come back on reopening (in list
    // items and cells).
    ASSERT_GT(highlighted.count("#ffff00"), 0);
    edit.selectAll();
    ASSERT_TRUE(SetTextBackColor(&edit, clNone));
    EXPECT_EQ(cellColours(), std::pair(true, true));
    roundTrip(edit);
    EXPECT_EQ(edit.saveRvf().count("#ffff00"), 0);
}

// Walks one small document through alignment, lists and indents, each step starting from what the
// one before has left. In "a\nb\nc" the letters stand at 0, 2 and 4, so select(0, 3) covers a and
// b, and caret(4) is in c, the paragraph that none of the list commands touches.
TEST(RichTextCommands, AlignmentListsAndIndents)
{
    Editor e(QStringLiteral("a\nb\nc"));
    e.select(0, 3);
    ASSERT_TRUE(SetAlignment(&e.edit, Qt::AlignHCenter));
    EXPECT_EQ(CaretAlignment(&e.edit), Qt::AlignHCenter);
    e.caret(4);
    EXPECT_EQ(CaretAlignment(&e.edit), Qt::AlignLeft);

    // Bullets for a and b, then numbers instead, then none.
    e.select(0, 3);
    ASSERT_TRUE(ToggleBullets(&e.edit));
    EXPECT_EQ(CaretListKind(&e.edit), ListKind::Bullets);
    QTextList* list = e.edit.document()->begin().textList();
    ASSERT_NE(list, nullptr);
    // Two items in one list object, and not two lists of one item each. For bullets the difference
    // cannot be seen; once the list is changed to numbers, separate lists would both begin with 1.
    EXPECT_EQ(list->count(), 2);
    ASSERT_TRUE(ToggleNumbering(&e.edit));
    EXPECT_EQ(CaretListKind(&e.edit), ListKind::Numbers);
    ASSERT_TRUE(ChangeIndent(&e.edit, 1));
    list = e.edit.document()->begin().textList();
    ASSERT_NE(list, nullptr);
    // The level is kept in the list's own format: a new list has indent 1, and one step in makes
    // it 2. The list is looked up again before this, as changing its kind or level may have put
    // another list object in its place.
    EXPECT_EQ(list->format().indent(), 2);
    EXPECT_EQ(list->count(), 2) << "the items stay one list";
    ASSERT_TRUE(ToggleNumbering(&e.edit));
    EXPECT_EQ(CaretListKind(&e.edit), ListKind::None);
    // A plain paragraph indents by one step and never below zero.
    e.caret(4);
    ChangeIndent(&e.edit, 1);
    EXPECT_EQ(e.edit.textCursor().blockFormat().indent(), 1);
    ChangeIndent(&e.edit, -1);
    // The second step out starts from 0 and has to stay there. The results of these calls are not
    // checked, only the indent the paragraph ends up with.
    ChangeIndent(&e.edit, -1);
    EXPECT_EQ(e.edit.textCursor().blockFormat().indent(), 0);

    // The paragraph dialog's values come back as they were set.
    ParagraphSettings p;
    // The values differ from one another and from zero, so one stored in the place of another
    // would be noticed. The negative first line, a hanging indent, must keep its sign beside the
    // positive left indent.
    p.alignment = Qt::AlignRight;
    p.leftIndent = 20;
    p.firstLineIndent = -10;
    p.spaceAfter = 6;
    p.spacing = ParagraphSettings::Spacing::OneAndHalf;
    ASSERT_TRUE(ApplyParagraph(&e.edit, p));
    const ParagraphSettings back = CaretParagraph(&e.edit);
    EXPECT_EQ(back.alignment, Qt::AlignRight);
    EXPECT_DOUBLE_EQ(back.leftIndent, 20);
    EXPECT_DOUBLE_EQ(back.firstLineIndent, -10);
    EXPECT_DOUBLE_EQ(back.spaceAfter, 6);
    EXPECT_EQ(back.spacing, ParagraphSettings::Spacing::OneAndHalf);
}

namespace {

// The side of its line a paragraph's first line stands on, as laid out.
Qt::Alignment laidOutSide(const QTextBlock& block)
{
    // Works only on a paragraph that has been laid out, since the first line is taken without
    // asking whether there is one. The callers force the layout with documentSize() first and
    // leave empty paragraphs out or have none.
    const QTextLine line = block.layout()->lineAt(0);
    const QRectF text = line.naturalTextRect();
    // Compares the box of the text with the line it stands in, allowing two pixels. A text that
    // fills its line touches both ends and counts as left, so this tells sides apart only where
    // the line is clearly wider than the text; what touches neither end counts as centred.
    if (qAbs(text.left() - line.x()) < 2)
        return Qt::AlignLeft;
    if (qAbs(text.right() - (line.x() + line.width())) < 2)
        return Qt::AlignRight;
    return Qt::AlignHCenter;
}

} // namespace

// The paragraphs differ in just the values the dialog shows, and the test asks that one changed
// field be applied to all three without the others coming along. In the text, "Heading" begins at
// 0, "indented text" at 8 and "spaced text" at 22, so the carets at 9 and 24 stand in the second
// and the third, and 33 is the end.
TEST(RichTextCommands, TheParagraphDialogChangesOnlyWhatWasChangedInIt)
{
    // A centred heading, an indented paragraph and one with line spacing of
    // its own, all selected; the caret's paragraph is the last one.
    Editor e(QStringLiteral("Heading\nindented text\nspaced text"));
    e.caret(0);
    ASSERT_TRUE(SetAlignment(&e.edit, Qt::AlignHCenter));
    e.caret(9);
    ParagraphSettings indented;
    indented.leftIndent = 30;
    ASSERT_TRUE(ApplyParagraph(&e.edit, indented));
    e.caret(24);
    ParagraphSettings spaced;
    spaced.spacing = ParagraphSettings::Spacing::Double;
    ASSERT_TRUE(ApplyParagraph(&e.edit, spaced));
    e.select(0, 33);
    const QByteArray before = e.edit.saveRvf();

    // In the dialog: OK without a change, then a space after of 10.
    const auto runDialog = [&e](const std::function<void(TdlgRichParagraph*)>& change) {
        // The dialog runs its own event loop, so the call that opens it does not return until it
        // is closed. The timer is set before and fires inside that loop, where the dialog is the
        // active modal window. Taking change by reference is fine, as runDialog is still on the
        // stack then. The ASSERT returns from the timer's lambda only.
        QTimer::singleShot(0, [&change] {
            auto* dialog = qobject_cast<TdlgRichParagraph*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            change(dialog);
            dialog->accept();
        });
        return ExecuteParagraphDialog(&e.edit, nullptr);
    };
    runDialog([](TdlgRichParagraph*) {});
    // Accepted without a change, the dialog must leave the bytes as they were, although the three
    // paragraphs differ in what it shows. Writing back the values of one paragraph would level the
    // others.
    EXPECT_EQ(e.edit.saveRvf(), before);
    ASSERT_TRUE(runDialog([](TdlgRichParagraph* dialog) { dialog->dfSpaceAfter->setValue(10); }));

    const QTextBlock heading = e.edit.document()->begin();
    const QTextBlock text = heading.next();
    const QTextBlock last = text.next();
    EXPECT_TRUE(heading.blockFormat().alignment() & Qt::AlignHCenter);
    // The indent of 30 and the 0 of the heading both survive, and so does the line spacing, which
    // only the last paragraph has. Just the bottom margin, the field that was changed, is the same
    // in all three.
    EXPECT_DOUBLE_EQ(text.blockFormat().leftMargin(), 30);
    EXPECT_DOUBLE_EQ(heading.blockFormat().leftMargin(), 0);
    EXPECT_EQ(last.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    EXPECT_NE(text.blockFormat().lineHeightType(), int(QTextBlockFormat::ProportionalHeight));
    for (const QTextBlock& block : {heading, text, last})
        EXPECT_DOUBLE_EQ(block.blockFormat().bottomMargin(), 10) << block.text().toStdString();
    e.edit.undo();
    EXPECT_EQ(e.edit.saveRvf(), before) << "one undo step";
}

TEST(RichTextCommands, LeftAndRightAreTheSidesOfThePageInEveryScriptAlsoAfterReopening)
{
    // Right-to-left and left-to-right paragraphs, plain, in a list, after a
    // ruler and an empty paragraph, and in a table cell.
    const QString hebrew = QStringLiteral(u"שלום עולם");
    const QString arabic = QStringLiteral(u"مرحبا بالعالم");
    const QString english = QStringLiteral("hello world");
    struct Case
    {
        const char* name;
        std::function<bool(QVRichEdit*, Qt::Alignment)> align;
    };
    const Case commands[] = {
        {"alignment command", SetAlignment},
        {"paragraph dialog",
         [](QVRichEdit* edit, Qt::Alignment alignment) {
             // Starts from the values of the caret's paragraph, as the dialog would show them, and
             // changes the alignment alone. The side read and the side written have to mean the
             // same thing, or a right-to-left paragraph would be turned round on this road and not
             // on the other.
             ParagraphSettings settings = CaretParagraph(edit);
             settings.alignment = alignment;
             return ApplyParagraph(edit, settings);
         }},
    };
    for (const Case& command : commands) {
        for (const Qt::Alignment side : {Qt::AlignLeft, Qt::AlignRight}) {
            SCOPED_TRACE(std::string(command.name) + (side == Qt::AlignLeft ? " left" : " right"));
            QVRichEdit edit;
            edit.resize(500, 400);
            // The paragraphs are, by number: 0 Hebrew, 1 English, 2 Arabic, 3 empty, 4 Hebrew, 5
            // English. That makes five with text, and the two cells filled further down bring it
            // to seven.
            edit.loadPlainText(hebrew + QLatin1Char('\n') + english + QLatin1Char('\n') + arabic +
                               QLatin1String("\n\n") + hebrew + QLatin1Char('\n') + english);
            // Goes to the end of paragraph 2, the Arabic one, before the ruler is inserted. The
            // same cursor is reused below to reach the end of the document for the table.
            QTextCursor cursor(edit.document()->findBlockByNumber(2));
            cursor.movePosition(QTextCursor::EndOfBlock);
            edit.setTextCursor(cursor);
            ASSERT_TRUE(InsertHorizontalLine(&edit));
            edit.setSelection(0, hebrew.size());
            ASSERT_TRUE(ToggleBullets(&edit));
            cursor.movePosition(QTextCursor::End);
            edit.setTextCursor(cursor);
            TableSettings wide;
            wide.bestWidth = -100;
            QTextTable* table = InsertTable(&edit, wide);
            ASSERT_NE(table, nullptr);
            edit.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
            InsertText(&edit, arabic);
            // Uses row 1 and column 1, so the test counts on new TableSettings standing for a
            // table of at least two rows and two columns.
            edit.setTextCursor(table->cellAt(1, 1).firstCursorPosition());
            InsertText(&edit, english);
            edit.selectAll();
            ASSERT_TRUE(command.align(&edit, side));

            for (int pass = 0; pass < 2; ++pass) {
                SCOPED_TRACE(pass == 0 ? "as set" : "after reopening");
                // Asking for the size makes Qt lay out the whole document. On an editor that was
                // never shown the later paragraphs could otherwise have no lines yet, and
                // laidOutSide() reads the first one without asking.
                edit.document()->documentLayout()->documentSize();
                int checked = 0;
                for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
                    if (b.text().isEmpty())
                        continue;
                    SCOPED_TRACE(b.text().toStdString());
                    EXPECT_EQ(laidOutSide(b), side);
                    edit.setSelection(b.position(), b.position());
                    // The layout check before this asks where the text really stands; this one
                    // asks what the command reports about the caret's paragraph. A mistake made
                    // alike in setting and in reading would pass one of them but not both.
                    EXPECT_EQ(CaretAlignment(&edit), side) << "the toolbar shows the side it stands on";
                    ++checked;
                }
                // Five paragraphs with text and two filled cells. The count guards the loop: if
                // texts were lost on reopening, the checks inside would simply run less often and
                // still pass.
                EXPECT_EQ(checked, 7);
                // The first turn of the loop reloads the note, and the second then measures what
                // was read back. So the same checks run on the document as it was set and on the
                // one that came out of the file.
                roundTrip(edit);
            }
        }
    }

    // Copied and pasted, a whole paragraph keeps its side (the first one
    // pasted goes into the paragraph at the caret, with its format).
    for (const Qt::Alignment side : {Qt::AlignLeft, Qt::AlignRight}) {
        SCOPED_TRACE(side == Qt::AlignLeft ? "copied left" : "copied right");
        // The English paragraph comes first on purpose: it is the one that merges into the empty
        // paragraph at the caret. Only the Hebrew and the Arabic ones, which arrive whole, are
        // checked after the paste.
        Editor from(english + QLatin1Char('\n') + hebrew + QLatin1Char('\n') + arabic);
        from.edit.selectAll();
        ASSERT_TRUE(SetAlignment(&from.edit, side));
        ASSERT_TRUE(Copy(&from.edit));
        QVRichEdit to;
        to.resize(500, 400);
        ASSERT_TRUE(Paste(&to));
        to.document()->documentLayout()->documentSize();
        for (const QString& text : {hebrew, arabic})
            EXPECT_EQ(laidOutSide(to.document()->find(text).block()), side) << text.toStdString();
    }

    // Without an alignment of its own a right-to-left paragraph stands on
    // the right, and the toolbar says so.
    Editor plain(hebrew + QLatin1Char('\n') + english);
    plain.edit.resize(500, 400);
    plain.edit.document()->documentLayout()->documentSize();
    plain.caret(0);
    EXPECT_EQ(laidOutSide(plain.edit.document()->begin()), Qt::AlignRight);
    EXPECT_EQ(CaretAlignment(&plain.edit), Qt::AlignRight);
    // One past the Hebrew text and its paragraph break is the start of the English paragraph.
    // Neither paragraph has an alignment set, so the two answers differ by script alone.
    plain.caret(int(hebrew.size()) + 1);
    EXPECT_EQ(CaretAlignment(&plain.edit), Qt::AlignLeft);
}

// Runs the same six steps twice, first on three neighbouring items together and then on a single
// one. The fifth step asks for less than the first level: the call still succeeds, but the items
// stay at 1 and stay in a list, so the sixth brings them to 2 as the first did.
TEST(RichTextCommands, IndentingListParagraphsMovesThemOneLevelPerStep)
{
    // How far a paragraph stands in: its own indent and its list's.
    auto depth = [](const QTextBlock& block) {
        return block.blockFormat().indent() + (block.textList() ? block.textList()->format().indent() : 0);
    };
    Editor e(QStringLiteral("a\nb\nc\nd\ne"));
    e.select(0, 9);
    ASSERT_TRUE(ToggleBullets(&e.edit));
    // b, c and d move in and out together, a and e stay.
    e.select(2, 7);
    const struct
    {
        int delta;
        int inner;
    } steps[] = {{1, 2}, {1, 3}, {-1, 2}, {-1, 1}, {-1, 1}, {1, 2}};
    for (const auto& step : steps) {
        ASSERT_TRUE(ChangeIndent(&e.edit, step.delta));
        QTextBlock block = e.edit.document()->begin();
        for (int i = 0; i < 5; ++i, block = block.next()) {
            SCOPED_TRACE(block.text().toStdString());
            ASSERT_NE(block.textList(), nullptr);
            // Items 0 and 4, a and e, stand outside the selection of 2 to 7 and must keep depth 1
            // through all steps. Checking them each time shows that moving the middle ones does
            // not drag the shared list along.
            EXPECT_EQ(depth(block), (i == 0 || i == 4) ? 1 : step.inner);
        }
    }
    // Each step is one undo step.
    e.edit.undo();
    // The last step took b, c and d from 1 to 2, so one undo has to bring c, block 2, back to 1.
    // Had the step been recorded per paragraph, only one of the three would have come back.
    EXPECT_EQ(depth(e.edit.document()->findBlockByNumber(2)), 1);

    // A paragraph that is a list of its own, in and out again.
    e.caret(8);
    for (const auto& step : steps) {
        ASSERT_TRUE(ChangeIndent(&e.edit, step.delta));
        ASSERT_NE(e.edit.textCursor().block().textList(), nullptr);
        EXPECT_EQ(depth(e.edit.textCursor().block()), step.inner);
    }
}

namespace {

// Each paragraph's list level and marker ("0 -" outside any list).
QStringList listMarkers(const QTextDocument* doc)
{
    QStringList markers;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QTextList* list = b.textList();
        markers.append(list ? QStringLiteral("%1 %2").arg(list->format().indent()).arg(list->itemText(b))
                            : QStringLiteral("0 -"));
    }
    return markers;
}

} // namespace

// Numbers, unlike bullets, show at once whether an item has joined the right list. Each step is
// undone, redone and reloaded before the next one starts from it, so the table is one path through
// a single document and its lines cannot be put in another order.
TEST(RichTextCommands, ListItemsMovedToALevelNumberOnWithTheItemsThere)
{
    Editor e(QStringLiteral("a\nb\nc\nd"));
    e.select(0, 7);
    ASSERT_TRUE(ToggleNumbering(&e.edit));
    const struct
    {
        int caret;
        int delta;
        QStringList markers;
    } steps[] = {
        // b in, then c in on its own: c goes on after b.
        {2, 1, {"1 1.", "2 1.", "1 2.", "1 3."}},
        {4, 1, {"1 1.", "2 1.", "2 2.", "1 2."}},
        // c out again: it goes on after a, and d after it.
        {4, -1, {"1 1.", "2 1.", "1 2.", "1 3."}},
        // a in: it joins the items below it at that level.
        {0, 1, {"2 1.", "2 2.", "1 1.", "1 2."}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.markers.join(QLatin1Char('|')).toStdString());
        const QStringList before = listMarkers(e.edit.document());
        // Set anew in each turn, as undo, redo and reloading come between the steps and the old
        // caret cannot be counted on.
        e.caret(step.caret);
        ASSERT_TRUE(ChangeIndent(&e.edit, step.delta));
        EXPECT_EQ(listMarkers(e.edit.document()), step.markers);
        e.edit.undo();
        EXPECT_EQ(listMarkers(e.edit.document()), before) << "one undo step";
        e.edit.redo();
        // The redo has to come first, so that it is the moved state that is saved and read back.
        // Without it the next step would start from the list as it was before the move.
        roundTrip(e.edit);
        EXPECT_EQ(listMarkers(e.edit.document()), step.markers);
    }
}

// In "a\nb\nc\nd\ne\nf" the letters stand at even positions from 0 to 10. The selection to 9 makes
// a to e a list, the one from 2 to 5 moves b and c in, and caret 8 moves e in. So there are two
// sublists with an item of the outer list between them.
TEST(RichTextCommands, AListChangedToBulletsOrNumbersKeepsItsLevels)
{
    // A list with two sublists, and a plain paragraph at its end.
    Editor e(QStringLiteral("a\nb\nc\nd\ne\nf"));
    e.select(0, 9);
    ASSERT_TRUE(ToggleBullets(&e.edit));
    e.select(2, 5);
    ASSERT_TRUE(ChangeIndent(&e.edit, 1));
    e.caret(8);
    ASSERT_TRUE(ChangeIndent(&e.edit, 1));
    const QStringList bullets = listMarkers(e.edit.document());
    // Qt gives a bullet item the text ".".
    ASSERT_EQ(bullets, QStringList({"1 .", "2 .", "2 .", "1 .", "2 .", "0 -"}));

    e.edit.selectAll();
    ASSERT_TRUE(ToggleNumbering(&e.edit));
    // Numbering keeps the levels and counts within them: a, d and f are 1, 2 and 3 at the first
    // level, b and c are 1 and 2 below a, and e starts again at 1 below d. The plain paragraph f
    // joins the outer list and not the sublist right before it.
    const QStringList numbers{"1 1.", "2 1.", "2 2.", "1 2.", "2 1.", "1 3."};
    EXPECT_EQ(listMarkers(e.edit.document()), numbers);
    e.edit.undo();
    EXPECT_EQ(listMarkers(e.edit.document()), bullets) << "one undo step";
    e.edit.redo();
    roundTrip(e.edit);
    EXPECT_EQ(listMarkers(e.edit.document()), numbers);
    // And back to bullets through the list dialog's choice.
    e.edit.selectAll();
    ASSERT_TRUE(ApplyList(&e.edit, QTextListFormat::ListSquare));
    const QStringList levels = listMarkers(e.edit.document());
    ASSERT_EQ(levels.size(), 6);
    // Compares the first character only, which is the level, as the marker behind it differs
    // between squares and numbers. This works while the levels have one digit.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(levels.at(i).left(1), numbers.at(i).left(1)) << i;
}

TEST(RichTextCommands, AListOverASelectionReachingIntoATableComesBackAsItWasMade)
{
    // Each paragraph with its marker ("-" outside any list).
    const auto markers = [](const QTextDocument* doc) {
        // Keyed by the text of the paragraph, so the order does not matter and the empty
        // paragraphs fall together under one key. The texts in this test have to differ from one
        // another, or one would hide the other.
        QMap<QString, QString> all;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            all.insert(b.text(), b.textList() ? b.textList()->itemText(b) : QStringLiteral("-"));
        return all;
    };
    const std::pair<const char*, std::function<bool(QVRichEdit*)>> commands[] = {
        {"numbering", ToggleNumbering},
        {"bullets", ToggleBullets},
        {"list dialog", [](QVRichEdit* e) { return ApplyList(e, QTextListFormat::ListUpperRoman); }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        Editor e(QStringLiteral("one\ntwo\nthree"));
        // Position 7 is the end of "two", so the table comes between "two" and "three", and the
        // text outside it is split in two parts that have to count as one list.
        e.caret(7);
        QTextTable* table = InsertTable(&e.edit, TableSettings{});
        ASSERT_NE(table, nullptr);
        e.edit.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
        InsertText(&e.edit, QStringLiteral("a\nb"));
        e.edit.setTextCursor(table->cellAt(1, 1).firstCursorPosition());
        InsertText(&e.edit, QStringLiteral("c"));
        const QTextDocument* doc = e.edit.document();
        e.edit.selectAll();
        ASSERT_TRUE(command(&e.edit));

        // The text around the table is one list, numbered on across it;
        // each cell's paragraphs are a list of their own.
        const auto listOf = [doc](const QString& text) { return doc->find(text).block().textList(); };
        ASSERT_NE(listOf(QStringLiteral("one")), nullptr);
        // Compares the list objects and not the markers: the same marker could also come from two
        // lists that both begin at one. The a and the c are further down expected to show the
        // marker of "one", since each cell's list starts from the beginning.
        EXPECT_EQ(listOf(QStringLiteral("one")), listOf(QStringLiteral("three")));
        EXPECT_NE(listOf(QStringLiteral("one")), listOf(QStringLiteral("a")));
        EXPECT_EQ(listOf(QStringLiteral("a")), listOf(QStringLiteral("b")));
        EXPECT_NE(listOf(QStringLiteral("a")), listOf(QStringLiteral("c")));
        const auto made = markers(doc);
        EXPECT_EQ(made.value(QStringLiteral("a")), made.value(QStringLiteral("one")));
        EXPECT_EQ(made.value(QStringLiteral("c")), made.value(QStringLiteral("one")));
        e.edit.undo();
        EXPECT_EQ(listOf(QStringLiteral("a")), nullptr) << "one undo step";
        EXPECT_EQ(listOf(QStringLiteral("one")), nullptr);
        e.edit.redo();
        EXPECT_EQ(markers(doc), made);

        roundTrip(e.edit);
        // Items that shared a list only in the editor, across the edge of a cell, could not come
        // back that way from the file. Here the markers before and after have to match, for
        // numbers, bullets and Roman numerals alike.
        EXPECT_EQ(markers(doc), made) << "what was made is what comes back";
    }
}

TEST(RichTextCommands, DateFormatsOfTheSettings)
{
    // The parts differ from one another, so a mixed-up one shows: month 3, day 5, hour 14, minute
    // 7, second 9, and 45 thousandths, which "zzz" pads to 045. The day is a Tuesday.
    const TDateTime moment = qvdt::Encode(2024, 3, 5, 14, 7, 9, 45);
    struct Case
    {
        const char* format;
        const char* expected;
    };
    // The letters mm are the month or the minutes, depending on the neighbours: in "dd.mm.yyyy"
    // they give 03, while after hh or before ss they give 07. A double letter pads with a zero and
    // a single one does not. With am/pm or A/P the hour 14 turns into 2, and what stands in quotes
    // of either kind is kept as it is.
    const Case cases[] = {
        {"yyyy-mm-dd", "2024-03-05"},
        {"hh:mm", "14:07"},
        {"hh:nn:ss", "14:07:09"},
        {"dd.mm.yyyy", "05.03.2024"},
        {"d/m/yy", "5/3/24"},
        {"mm:ss", "07:09"},
        {"h:mm am/pm", "2:07 pm"},
        {"h:mm A/P", "2:07 P"},
        {"hh:mm:ss.zzz", "14:07:09.045"},
        {"yyyy 'mm' \"dd\"", "2024 mm dd"},
        {"mmm d, yyyy", "Mar 5, 2024"},
        {"mmmm", "March"},
        {"dddd", "Tuesday"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTimeText(QString::fromUtf8(c.format), moment), QString::fromUtf8(c.expected))
            << c.format;
}

TEST(RichTextCommands, UserTextsReplacePlaceholdersAndLineBreaks)
{
    // Seconds are left out, as the two formats used here ask for none. The formats are passed in,
    // so the placeholders know nothing of their own about how a date or a time looks.
    const TDateTime moment = qvdt::Encode(2024, 3, 5, 14, 7);
    const QString yyyy = QStringLiteral("yyyy-mm-dd");
    const QString hhmm = QStringLiteral("hh:mm");
    EXPECT_EQ(ExpandUserText(QStringLiteral(" - done (%date% %time%)"), moment, yyyy, hhmm, true),
              QStringLiteral(" - done (2024-03-05 14:07)"));
    // The names of the placeholders are taken in any mixture of capitals and small letters. What
    // stands between them, here the slash, is passed through.
    EXPECT_EQ(ExpandUserText(QStringLiteral("%Date%/%TiMe%"), moment, yyyy, hhmm, true),
              QStringLiteral("2024-03-05/14:07"));
    // The text holds a backslash and an n as two characters, as a user types them into a settings
    // field, and a capital N works too. The last argument switches this on.
    EXPECT_EQ(ExpandUserText(QStringLiteral("one\\ntwo\\Nthree"), moment, yyyy, hhmm, true),
              QStringLiteral("one\r\ntwo\r\nthree"));
    // Table cells keep the backslash and n.
    EXPECT_EQ(ExpandUserText(QStringLiteral("one\\ntwo"), moment, yyyy, hhmm, false),
              QStringLiteral("one\\ntwo"));

    // Inserted into a note, the line break starts a paragraph.
    Editor e(QStringLiteral("xy"));
    e.caret(1);
    ASSERT_TRUE(InsertText(&e.edit, QStringLiteral("one\r\ntwo")));
    EXPECT_EQ(e.text(), QStringLiteral("xone\r\ntwoy"));
    // The "\r\n" makes one break and not two: with an empty paragraph for the second character the
    // count would be 3. The x and the y show that the text was split at the caret, with the y
    // behind the last line.
    EXPECT_EQ(e.edit.document()->blockCount(), 2);
    // Control characters and an object mark (no picture) stay out.
    ASSERT_TRUE(InsertText(&e.edit, QStringLiteral("a\x01"
                                                   "b\uFFFCc")));
    // The caret was left behind "two", so the next text goes in there and "abc" is what remains of
    // it. The literal is written in two pieces since a hexadecimal escape takes in as many digits
    // as follow it, and the b would have become part of the number.
    EXPECT_EQ(e.text(), QStringLiteral("xone\r\ntwoabcy"));
}

// A break turns into one blank, but never into a second one beside white space that is there
// already. So several breaks give a single blank, a blank before the break is not doubled, and a
// tab at the start of the next line stands in for it. A break at the very end still becomes a
// blank.
TEST(RichTextCommands, JoiningLines)
{
    EXPECT_EQ(JoinLines(QStringLiteral("one\r\ntwo")), QStringLiteral("one two"));
    EXPECT_EQ(JoinLines(QStringLiteral("one\r\n\r\ntwo")), QStringLiteral("one two"));
    EXPECT_EQ(JoinLines(QStringLiteral("one \r\ntwo")), QStringLiteral("one two"));
    EXPECT_EQ(JoinLines(QStringLiteral("one\r\n\ttwo")), QStringLiteral("one\ttwo"));
    EXPECT_EQ(JoinLines(QStringLiteral("end\r\n")), QStringLiteral("end "));
    EXPECT_EQ(JoinLines(QString()), QString());

    Editor e(QStringLiteral("first\nsecond\nthird"));
    // Position 12 is the end of "second" (5 letters, a break, 6 letters). The break behind it is
    // outside the selection, so "third" keeps its line.
    e.select(0, 12);
    ASSERT_TRUE(JoinSelectedLines(&e.edit));
    EXPECT_EQ(e.text(), QStringLiteral("first second\r\nthird"));
    e.edit.undo();
    EXPECT_EQ(e.text(), QStringLiteral("first\r\nsecond\r\nthird")) << "one undo step";
}

TEST(RichTextCommands, SortingLines)
{
    // Ascending ignores case.
    EXPECT_EQ(SortLines(QStringLiteral("banana\r\nApple\r\ncherry"), true),
              QStringLiteral("Apple\r\nbanana\r\ncherry"));
    // Without a final line break the result has none; with one it keeps it.
    EXPECT_EQ(SortLines(QStringLiteral("b\r\na"), true), QStringLiteral("a\r\nb"));
    // A final break ends the last line and does not open an empty one; sorted as a line, the empty
    // text would have come to the front.
    EXPECT_EQ(SortLines(QStringLiteral("b\r\na\r\n"), true), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(SortLines(QStringLiteral("b\r\na\r\nc"), false), QStringLiteral("c\r\nb\r\na"));
    // Descending tells lines apart by case: the same order whatever the
    // order before.
    const QString one = SortLines(QStringLiteral("Abc\r\nabc\r\nb"), false);
    const QString two = SortLines(QStringLiteral("abc\r\nAbc\r\nb"), false);
    EXPECT_EQ(one, two);
    EXPECT_TRUE(one.startsWith(QStringLiteral("b\r\n")));

    Editor e(QStringLiteral("zeta\nalpha\nmid\nlast"));
    e.select(0, 15); // "zeta", "alpha", "mid" and the break before "last"
    ASSERT_TRUE(SortSelectedLines(&e.edit, true));
    // The selection ends with the break behind "mid". That break has to stay at the end of the
    // sorted block, or "zeta" and "last" would run together in one line.
    EXPECT_EQ(e.text(), QStringLiteral("alpha\r\nmid\r\nzeta\r\nlast"));
}

TEST(RichTextCommands, JoiningAndSortingKeepTheTextsOfTableCellsApart)
{
    // Puts a table between "before" and "after", whose first word ends at position 6, and fills
    // the four cells row by row: i / 2 is the row and i % 2 the column. It counts on new
    // TableSettings giving two rows and two columns. Some cells hold two words, so a blank inside
    // a cell can be told from a border between cells.
    auto tableNote = [](Editor& e) {
        e.caret(6);
        TableSettings settings;
        QTextTable* table = InsertTable(&e.edit, settings);
        const char* cells[] = {"one two", "three", "four", "five six"};
        for (int i = 0; i < 4; ++i)
            table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(QString::fromLatin1(cells[i]));
        return table;
    };
    {
        // A selection from the text before the table to the text after it.
        Editor e(QStringLiteral("before\nafter"));
        tableNote(e);
        e.select(0, e.edit.document()->characterCount() - 1);
        ASSERT_TRUE(JoinSelectedLines(&e.edit));
        // The ends of cells count as line breaks: each cell's text is set off by one blank from
        // the next, and "two" and "three" do not run together.
        EXPECT_EQ(e.text(), QStringLiteral("before one two three four five six after"));
        e.edit.undo();
        e.select(0, e.edit.document()->characterCount() - 1);
        ASSERT_TRUE(SortSelectedLines(&e.edit, true));
        // Six lines from one selection: the two paragraphs and the four cells, sorted as equals.
        // The undo before this brought the table back, but the selection has to be made again.
        EXPECT_EQ(e.text(), QStringLiteral("after\r\nbefore\r\nfive six\r\nfour\r\none two\r\nthree"));
    }
    {
        // A column of cells: its two cells, the other column untouched.
        Editor e(QStringLiteral("before\nafter"));
        QTextTable* table = tableNote(e);
        QTextCursor cells = table->cellAt(0, 0).firstCursorPosition();
        // Both ends lie in column 0, so Qt takes this as a selection of cells, a column of two,
        // and not as running text. In running text "three" would stand between "one two" and
        // "four".
        cells.setPosition(table->cellAt(1, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        e.edit.setTextCursor(cells);
        EXPECT_EQ(e.edit.selectedPlainText(), QStringLiteral("one two\r\nfour"));
        ASSERT_TRUE(JoinSelectedLines(&e.edit));
        EXPECT_TRUE(e.text().contains(QStringLiteral("one two four")));
        EXPECT_TRUE(e.text().contains(QStringLiteral("three")));
        EXPECT_TRUE(e.text().contains(QStringLiteral("five six")));
    }
}

// Copies a text with one bold word and a picture to the clipboard and pastes it into another
// editor, first in full and then as plain text. The clipboard is shared by the whole process, so a
// test that pastes has to copy first and not count on what an earlier one left.
TEST(RichTextCommands, ClipboardRoundTripKeepsFormatAndPictures)
{
    Editor source(QStringLiteral("bold and plain"));
    source.select(0, 4);
    ToggleBold(&source.edit);
    source.caret(14);
    QTextCursor cursor = source.edit.textCursor();
    // The text has 14 letters, so the picture becomes the character at position 14, and the
    // selection below has to reach 15 to take it along.
    ASSERT_TRUE(qvrichtext::InsertImageData(cursor, pngBytes(7, 5)));
    source.select(0, 15);
    ASSERT_TRUE(Copy(&source.edit));

    Editor target(QStringLiteral("> "));
    target.caret(2);
    ASSERT_TRUE(CanPaste(&target.edit));
    ASSERT_TRUE(Paste(&target.edit));
    EXPECT_EQ(target.text(), QStringLiteral("> bold and plain"));
    // The paste starts at 2, behind "> ", which shifts everything by two: "bold" is at 2 to 5,
    // position 9 is the d of "and", and the picture is at 16. In the plain text above the picture
    // leaves no trace.
    EXPECT_EQ(target.formatAt(3).fontWeight(), QFont::Bold);
    EXPECT_NE(target.formatAt(9).fontWeight(), QFont::Bold);
    target.select(16, 17);
    ASSERT_TRUE(IsPictureSelected(&target.edit));
    EXPECT_EQ(SelectedPictureSize(&target.edit), QSizeF(7, 5));

    // Plain text only, as paste special offers it.
    target.caret(0);
    ASSERT_TRUE(Paste(&target.edit, PasteForm::PlainText));
    EXPECT_TRUE(target.text().startsWith(QStringLiteral("bold and plain> ")));
    // The clipboard still offers the formatted form. Choosing plain text has to win over it, so
    // even the word copied as bold comes in without it.
    EXPECT_NE(target.formatAt(1).fontWeight(), QFont::Bold);

    // Cut needs an editable editor.
    target.edit.setReadOnly(true);
    target.select(0, 4);
    EXPECT_FALSE(Cut(&target.edit));
    // Copying changes nothing in the note and stays allowed in a read-only editor, while cutting
    // the same selection is refused and pasting is not offered.
    EXPECT_TRUE(Copy(&target.edit));
    EXPECT_FALSE(CanPaste(&target.edit));
}

TEST(RichTextCommands, LettersOfOneParagraphComeInAsLettersWhereverTheyArePasted)
{
    // A word copied (or dragged, which copies alike) out of a list item or
    // a centred heading goes in among the letters where it is put: the
    // paragraph there keeps its own form, and no paragraph is added.
    const auto shape = [](const QTextDocument* doc) {
        QStringList all;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            all.append(QLatin1String(b.textList() ? "* " : "") +
                       QLatin1String(b.blockFormat().alignment() & Qt::AlignHCenter ? "^ " : "") + b.text());
        return all.join(QLatin1String(" | ")).toStdString();
    };
    struct Case
    {
        const char* word;
        const char* before; // pasted in front of this text
        const char* expected;
    };
    const Case cases[] = {
        {"week", "Heading", "* day, week, month | ^ weekHeading | plain text | * item"},
        {"week", "text", "* day, week, month | ^ Heading | plain weektext | * item"},
        {"week", "item", "* day, week, month | ^ Heading | plain text | * weekitem"},
        {"Heading", "text", "* day, week, month | ^ Heading | plain Headingtext | * item"},
        {"Heading", "day", "* Headingday, week, month | ^ Heading | plain text | * item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " before " << c.before);
        Editor e(QStringLiteral("day, week, month\nHeading\nplain text\nitem"));
        QTextDocument* doc = e.edit.document();
        // Looks a text up in the document as it stands, so the positions need no counting. A text
        // that is not there gives a null cursor and with it -1.
        const auto at = [doc](const char* text) {
            return doc->find(QString::fromLatin1(text)).selectionStart();
        };
        e.caret(0);
        ToggleBullets(&e.edit);
        e.caret(at("item"));
        ToggleBullets(&e.edit);
        e.caret(at("Heading"));
        SetAlignment(&e.edit, Qt::AlignHCenter);
        // Only the first letter of the word is made bold, and then the whole word is copied. That
        // is the mark by which the pasted letters are known below: they have to bring their own
        // format even though the paragraph's form stays behind.
        e.select(at(c.word), at(c.word) + 1);
        ToggleBold(&e.edit);
        e.select(at(c.word), at(c.word) + int(qstrlen(c.word)));
        ASSERT_TRUE(Copy(&e.edit));
        e.caret(at(c.before));
        ASSERT_TRUE(Paste(&e.edit));
        EXPECT_EQ(shape(doc), c.expected);
        // Searches for the two words run together, such as "weekHeading", which exist only where
        // the paste went in. The start of that hit is the first pasted letter, the bold one. The
        // ASSERT after it keeps a failed search, -1, from being used as a position.
        const int pasted =
            doc->find(QString::fromLatin1(c.word) + QString::fromLatin1(c.before)).selectionStart();
        ASSERT_GE(pasted, 0);
        EXPECT_EQ(e.formatAt(pasted).fontWeight(), QFont::Bold) << "the letters keep their own format";
        e.edit.undo();
        EXPECT_EQ(shape(doc), "* day, week, month | ^ Heading | plain text | * item") << "one undo step";
    }
}

// Seven pictures are named in one piece of HTML: the same web address twice, one that cannot be
// fetched, one without a picture's extension, a real local picture, a local file that is no
// picture, and a folder. Only what yields picture data may be built in; the other locations stay
// in the HTML as they are.
TEST(RichTextCommands, PastedHtmlPicturesAreFetchedOrLoadedOnlyFromRegularFiles)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(testsupport::writeBytes(picture, pngBytes(3, 2)));
    const QString notAPicture = dir.filePath(QStringLiteral("text.png"));
    ASSERT_TRUE(testsupport::writeBytes(notAPicture, "no picture"));
    QStringList fetched;
    // Stands in for the network. It writes down what it is asked for and answers only addresses
    // with "good" in them. It holds a reference to fetched, so it has to be taken out again before
    // that list goes out of scope; the fetcher is kept outside of the editor and would still be
    // called by later tests.
    SetPictureFetcher([&fetched](const QString& url, QByteArray& data) {
        fetched << url;
        if (!url.contains(QLatin1String("good")))
            return false;
        data = pngBytes(4, 4);
        return true;
    });
    const QString html =
        QStringLiteral("<p>a<img src=\"https://host/good.png\">b<img src='https://host/good.png'>"
                       "c<img src=\"http://host/missing.png\">d<img src=\"https://host/page.html\">"
                       "e<img src=\"file://%1\">f<img src=\"%2\">g<img src=\"%3\"></p>")
            .arg(picture, notAPicture, dir.path());
    const QString embedded = EmbedHtmlPictures(html);
    SetPictureFetcher({});
    // The same location is fetched once; a location without a picture
    // extension is never fetched.
    EXPECT_EQ(fetched, QStringList({QStringLiteral("https://host/good.png"),
                                    QStringLiteral("http://host/missing.png")}));
    // Three out of seven: the good address in both its places, though it was fetched just once,
    // and the local picture.
    EXPECT_EQ(embedded.count(QLatin1String("data:image/png;base64,")), 3);
    EXPECT_TRUE(embedded.contains(QLatin1String("http://host/missing.png")));
    EXPECT_TRUE(embedded.contains(notAPicture));

    QMimeData data;
    data.setHtml(html);
    Editor e;
    // This one answers every request, so the address that failed before now counts as well. Two
    // good ones, the formerly missing one and the local picture make the four expected below; the
    // address of the page is still not asked for.
    SetPictureFetcher([](const QString&, QByteArray& bytes) {
        bytes = pngBytes(4, 4);
        return true;
    });
    ASSERT_TRUE(InsertMimeData(&e.edit, &data));
    SetPictureFetcher({});
    const QByteArray saved = e.edit.saveRvf();
    EXPECT_EQ(saved.count("data:image/png;base64,"), 4);
    EXPECT_FALSE(saved.contains("https://host/good.png"));

    // A picture copied in a browser: HTML naming an address only the page
    // can load, and the picture itself, which takes its place.
    QMimeData copied;
    copied.setHtml(
        QStringLiteral("<meta charset='utf-8'><img src=\"blob:https://web.example/5e1f\" alt=\"\">"));
    // Six by four pixels, a size no other picture of this test has, so the size read back proves
    // that the picture data was used and not something fetched for the address.
    QImage copiedPicture(6, 4, QImage::Format_RGB32);
    copiedPicture.fill(Qt::blue);
    copied.setImageData(copiedPicture);
    Editor browser;
    ASSERT_TRUE(InsertMimeData(&browser.edit, &copied));
    // The picture has to be the very first character of the note. The meta tag and the image tag
    // from the HTML leave neither text nor a second picture before it.
    browser.select(0, 1);
    EXPECT_EQ(SelectedPictureSize(&browser.edit), QSizeF(6, 4));
    EXPECT_FALSE(browser.edit.saveRvf().contains("blob:"));
}

// The same HTML is taken in two ways, as a file with a folder of its own and as a bare text
// without one. The six locations try one difficulty each: a blank written as %20, a step up with a
// query and a fragment behind the name, an absolute path, a missing file, a web address, and a
// blank left as it is.
TEST(RichTextCommands, InsertedHtmlFilesBringTheirPicturesAlsoThoseBesideThem)
{
    // A page saved with its pictures in a folder beside it, as browsers and
    // the HTML export save them.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("page/page_files")));
    ASSERT_TRUE(
        testsupport::writeBytes(dir.filePath(QStringLiteral("page/page_files/my pic.png")), pngBytes(3, 2)));
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath(QStringLiteral("above.png")), pngBytes(2, 2)));
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath(QStringLiteral("absolute.png")), pngBytes(5, 5)));
    const QString html = QStringLiteral("<html><body><p>a<img src=\"page_files/my%20pic.png\">"
                                        "b<img src=\"../above.png?v=2#top\">c<img src=\"file://%1\">"
                                        "d<img src=\"missing.png\">e<img src=\"https://host/good.png\">"
                                        "f<img src=\"page_files/my pic.png\"></p>"
                                        "</body></html>")
                             .arg(dir.filePath(QStringLiteral("absolute.png")));
    const QString page = dir.filePath(QStringLiteral("page/page.html"));
    ASSERT_TRUE(testsupport::writeBytes(page, html.toUtf8()));
    // Fills in the bytes in any case but reports success only for the one address. So data from a
    // failed fetch would show up in the counts below. It has to stay set until both the file and
    // the bare HTML have been taken in.
    SetPictureFetcher([](const QString& url, QByteArray& bytes) {
        bytes = pngBytes(4, 4);
        return url == QLatin1String("https://host/good.png");
    });
    Editor e;
    ASSERT_TRUE(InsertFile(&e.edit, page));
    // Pasted HTML has no folder: its relative locations name nothing.
    const QString pasted = EmbedHtmlPictures(html);
    SetPictureFetcher({});
    EXPECT_EQ(e.text(), QStringLiteral("abcdef"));
    const QByteArray saved = e.edit.saveRvf();
    // Five of the six: both spellings of the name with a blank, the picture above the folder, the
    // absolute one and the one from the web. The missing file keeps its location in the note.
    EXPECT_EQ(saved.count("data:image/png;base64,"), 5);
    EXPECT_TRUE(saved.contains("missing.png"));
    // Without a folder only the absolute path and the web address can be found, and the relative
    // locations are left in the text as written, with their %20.
    EXPECT_EQ(pasted.count(QLatin1String("data:image/png;base64,")), 2);
    EXPECT_TRUE(pasted.contains(QLatin1String("page_files/my%20pic.png")));
}

// What LibreOffice puts on the clipboard for the same text as HTML and as
// RTF: a paste keeps what only the RTF holds. A form that cannot be read
// gives way to the next one, down to the text.
TEST(RichTextCommands, PasteTakesTheFormThatKeepsMostAndFallsBackToTheNext)
{
    QMimeData office;
    office.setHtml(QStringLiteral(
        "<p style=\"margin-left: 0.79in\">indented <strike>gone</strike></p>\n"
        "<table cellpadding=\"2\"><tr><td bgcolor=\"#ffcccc\" style=\"background: #ffcccc; border-top: "
        "1px double #808080; padding: 0.02in\"><p>\n\t\t\tA1</p>\n\t\t</td><td><p>\n\t\t\tB1</p>\n\t\t</td>"
        "</tr></table>\n<p>Last</p>"));
    // The first cell takes its shade through \clcbpat1, an index into the colour table, whose
    // entry 1 is 255, 204, 204. The indent \li1134 is in twips, 1440 to the inch, so about 0.79
    // inch, the same as the margin in the HTML.
    office.setData(
        QStringLiteral("text/rtf"),
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 DejaVu Serif;}}{\\colortbl;\\red255\\green204\\blue204;}"
        "\\pard\\plain\\li1134 indented {\\strike gone}\\par"
        "\\trowd\\clcbpat1\\cellx2000\\cellx4000\\pard\\intbl\\plain A1\\cell\\pard\\intbl B1\\cell\\row"
        "\\pard\\plain Last\\par}");
    office.setText(QStringLiteral("indented gone\nA1\tB1\nLast"));
    Editor e;
    ASSERT_TRUE(InsertMimeData(&e.edit, &office));
    EXPECT_EQ(e.text(), QStringLiteral("indented gone\r\nA1\r\nB1\r\nLast"));
    // "indented " is nine characters long, so position 9 is the g of "gone".
    EXPECT_TRUE(e.formatAt(9).fontStrikeOut());
    // The indent of 0.79 inch is about 76 pixels at 96 dpi. The bound is set well below that, as
    // the exact figure depends on the conversion.
    EXPECT_GT(e.edit.document()->begin().blockFormat().leftMargin(), 40);
    QTextTable* table = nullptr;
    // Keeps the first table found among the frames of the document and passes over those that
    // follow. When there is none, the pointer stays null and the ASSERT stops the test.
    for (QTextFrame* frame : e.edit.document()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->cellAt(0, 0).format().background().color(), QColor(255, 204, 204));

    QString deep;
    // Ten levels more than the reader accepts, so the HTML is refused as a whole. The letters
    // inside it differ from the plain text, "deep" against "deep text", which shows which of the
    // two forms came in.
    for (int i = 0; i < qvrichtext::MaxHtmlNesting + 10; ++i)
        deep += QStringLiteral("<div>");
    QMimeData tooDeep;
    tooDeep.setHtml(deep + QStringLiteral("deep"));
    tooDeep.setText(QStringLiteral("deep text"));
    QMimeData damagedPicture;
    // An empty image is present as a form, so it is offered and tried, but there are no pixels to
    // insert.
    damagedPicture.setImageData(QImage());
    damagedPicture.setText(QStringLiteral("picture text"));
    for (const QMimeData* data : {&tooDeep, &damagedPicture}) {
        Editor other;
        ASSERT_TRUE(InsertMimeData(&other.edit, data));
        EXPECT_EQ(other.text(), data->text());
        // Asked for, the form that cannot be read inserts nothing.
        Editor asked;
        // The first form in the list is the one tried first when none is asked for, and here it is
        // the one that cannot be read. Falling back is meant for the open choice only: a form
        // asked for by name fails and leaves the note empty.
        EXPECT_FALSE(InsertMimeData(&asked.edit, data, PasteForms(data).first()));
        EXPECT_EQ(asked.text(), QString());
    }
}

// Files copied in a file manager, or dropped from it, come in as Insert
// file and Insert picture bring them, in one undo step; what cannot be
// inserted so comes in as its path, also when pasted as text (Qt would give
// escaped file URLs).
TEST(RichTextCommands, PastedFilesComeInWithTheirContent)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("50% #1 für.png"));
    ASSERT_TRUE(testsupport::writeBytes(picture, pngBytes(3, 2)));
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath(QStringLiteral("a.txt")), "one\r\ntwo"));
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath(QStringLiteral("b.rtf")), "{\\rtf1 {\\b bold}\\par}"));
    // The length is given since the data has a zero byte in the middle, and a plain literal would
    // end there. The byte is also what keeps the file from passing as text, so its path comes in
    // instead.
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath(QStringLiteral("c.dat")), QByteArray("x\0y", 3)));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    QList<QUrl> urls;
    // The last name is never written to disk, so it stands for a file that has gone since it was
    // copied. fromLocalFile() takes care of the blank, the percent sign and the number sign in the
    // first name, which mean something else in a URL.
    for (const char* name : {"50% #1 für.png", "a.txt", "b.rtf", "c.dat", "folder", "gone.txt"})
        urls << QUrl::fromLocalFile(dir.filePath(QString::fromUtf8(name)));
    urls << QUrl(QStringLiteral("https://example.org/a b"));
    QMimeData files;
    files.setUrls(urls);
    Editor e(QStringLiteral("end"));
    e.caret(0);
    ASSERT_TRUE(InsertMimeData(&e.edit, &files));
    const QString path = dir.path() + QLatin1Char('/');
    // The text begins with a break because the picture stands alone in the first paragraph and has
    // no letters. Every entry has a paragraph to itself, and only the last one runs on into "end",
    // which was there before.
    EXPECT_EQ(e.text(), QStringLiteral("\r\none\r\ntwo\r\nbold\r\n") + path + QStringLiteral("c.dat\r\n") +
                            path + QStringLiteral("folder\r\n") + path + QStringLiteral("gone.txt\r\n") +
                            QStringLiteral("https://example.org/a bend"));
    // A web address is a link; the text after it is none.
    const int address = e.edit.document()->find(QStringLiteral("https:")).selectionStart();
    EXPECT_EQ(e.formatAt(address).anchorHref(), QStringLiteral("https://example.org/a%20b"));
    // characterCount() - 2 is the last letter, the d of "end". It follows the link directly, so a
    // link format that ran on would be seen here.
    EXPECT_FALSE(e.formatAt(e.edit.document()->characterCount() - 2).isAnchor());
    e.select(0, 1);
    EXPECT_EQ(SelectedPictureSize(&e.edit), QSizeF(3, 2));
    // Position 10 by counting: the picture 0, a break, "one" 2 to 4, a break, "two" 6 to 8, a
    // break, and then the b of "bold" from the RTF file.
    EXPECT_EQ(e.formatAt(10).fontWeight(), QFont::Bold);
    e.edit.undo();
    EXPECT_EQ(e.text(), QStringLiteral("end"));

    Editor asText;
    ASSERT_TRUE(InsertMimeData(&asText.edit, &files, PasteForm::PlainText));
    // As text even the picture and the text file come in as paths. The first name has to appear
    // with its blank, percent sign and umlaut as they are on the disk.
    EXPECT_TRUE(
        asText.text().startsWith(picture + QStringLiteral("\r\n") + path + QStringLiteral("a.txt\r\n")));
}

namespace {

// Mime data that counts the forms fetched from it, as from the program that
// owns the clipboard.
class CountingMimeData : public QMimeData
{
public:
    // Mutable, as retrieveData() is const in the base class and has to note the request all the
    // same.
    mutable QStringList fetched;

protected:
    // Qt goes through this function whenever text(), html() or data() is asked for, while a
    // question for the list of formats does not come here. So an empty list proves that only the
    // names of the formats were looked at.
    QVariant retrieveData(const QString& format, QMetaType type) const override
    {
        fetched << format;
        return QMimeData::retrieveData(format, type);
    }
};

} // namespace

// The Edit menu and the paste-special choice tell what can be pasted at
// every opening: without fetching the data (megabytes of RTF with photos).
// An RTF form that turns out empty gives way to the next form.
TEST(RichTextCommands, PasteFormsAreToldWithoutFetchingTheData)
{
    CountingMimeData data;
    // The form is there by its name but has no content. Without fetching it this cannot be known,
    // so it is still listed first below, and only the insertion finds out and goes on to the HTML.
    data.setData(QStringLiteral("text/rtf"), QByteArray());
    data.setHtml(QStringLiteral("<p><b>html</b></p>"));
    data.setText(QStringLiteral("html"));
    EXPECT_EQ(PasteForms(&data),
              QList<PasteForm>({PasteForm::Rtf, PasteForm::Formatted, PasteForm::PlainText}));
    EXPECT_EQ(data.fetched, QStringList());
    Editor e;
    ASSERT_TRUE(InsertMimeData(&e.edit, &data));
    EXPECT_EQ(e.text(), QStringLiteral("html"));
    // The bold shows that the HTML was taken next: the plain text holds the same letters and would
    // have come in without it.
    EXPECT_EQ(e.formatAt(0).fontWeight(), QFont::Bold);
}

// A film dropped on a note by mistake, or chosen in Insert file, is refused
// by its first bytes: reading half a gigabyte first took seconds.
TEST(RichTextCommands, ABinaryFileIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    const QString film = dir.filePath(QStringLiteral("film.mkv"));
    QFile file(film);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because of the two zero bytes at the end. Checking that 6 bytes were
    // written makes sure the start of the file is really there before it is stretched.
    ASSERT_EQ(file.write(QByteArray("\x1a\x45\xdf\xa3\0\0", 6)), 6);
    ASSERT_TRUE(file.resize(qint64(512) << 20)); // sparse: no room taken on the disk
    file.close();
    Editor e(QStringLiteral("kept"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(InsertFile(&e.edit, film));
    // A bound in time and not in bytes read: a quarter of a second is plenty for looking at the
    // start of a file and too little for reading 512 MiB into a note.
    EXPECT_LT(timer.elapsed(), 250);
    EXPECT_EQ(e.text(), QStringLiteral("kept"));
}

// A data or log file of one line of megabytes, dropped on a note or
// pasted, comes in as paragraphs Qt lays out quickly (one such paragraph
// kept the window busy on every key), with every letter.
TEST(RichTextCommands, ALineOfMegabytesComesInAsShortParagraphs)
{
    QTemporaryDir dir;
    const qsizetype limit = qvrichtext::LongestPlainTextLine;
    // The piece repeated is 17 characters long, so the line gets about 20 times the longest length
    // allowed for one paragraph. The division rounds down, which makes it a few characters
    // shorter.
    const QString line = QStringLiteral("0123456789abcdef,").repeated(20 * limit / 17);
    const QString path = dir.filePath(QStringLiteral("data.json"));
    // The first break is a lone "\r" and the second a "\r\n", so the file road also shows that
    // both end a line. The short lines around the long one must come through as paragraphs of
    // their own.
    ASSERT_TRUE(testsupport::writeBytes(path, "first\r" + line.toUtf8() + "\r\nlast"));
    QMimeData data;
    data.setText(line);
    const std::pair<const char*, std::function<bool(QVRichEdit*)>> roads[] = {
        {"file", [&path](QVRichEdit* e) { return InsertFile(e, path); }},
        {"paste", [&data](QVRichEdit* e) { return InsertMimeData(e, &data, PasteForm::PlainText); }},
    };
    for (const auto& [name, insert] : roads) {
        SCOPED_TRACE(name);
        Editor e;
        ASSERT_TRUE(insert(&e.edit));
        QString joined;
        for (QTextBlock block = e.edit.document()->begin(); block.isValid(); block = block.next()) {
            // length() counts the separator at the end of the paragraph, which is no letter of the
            // line.
            EXPECT_LE(block.length() - 1, limit);
            // Leaves out the two short lines, which only the file has, and puts the rest together
            // again. Equal to the line means that no letter was lost, doubled or moved where it
            // was cut, and that the cuts added no blanks.
            if (block.text() != QLatin1String("first") && block.text() != QLatin1String("last"))
                joined += block.text();
        }
        EXPECT_EQ(joined, line);
    }
}

// Runs one command after the other on a read-only editor and asks three things each time: that it
// reports failure, that the saved bytes are the same, and that the note does not count as
// modified. A new editing command belongs in this list.
TEST(RichTextCommands, ReadOnlyEditorIsNeverChanged)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(testsupport::writeBytes(picture, pngBytes(3, 2)));
    QMimeData data;
    data.setText(QStringLiteral("pasted"));
    // Gives the paste command something to paste, so that it fails for being in a read-only editor
    // and not for an empty clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    const std::pair<const char*, std::function<bool(QVRichEdit*)>> commands[] = {
        {"bold", ToggleBold},
        {"colour", [](QVRichEdit* e) { return SetTextColor(e, clRed); }},
        {"style",
         [](QVRichEdit* e) { return ApplyStyleFont(e, QFont(QStringLiteral("Serif"), 20), clBlue); }},
        {"align", [](QVRichEdit* e) { return SetAlignment(e, Qt::AlignRight); }},
        {"bullets", ToggleBullets},
        {"indent", [](QVRichEdit* e) { return ChangeIndent(e, 1); }},
        {"paragraph", [](QVRichEdit* e) { return ApplyParagraph(e, ParagraphSettings{}); }},
        {"border",
         [](QVRichEdit* e) {
             return ApplyParagraphBorder(e, ParagraphBorder{clYellow, 1, clBlack, 4});
         }},
        {"insert text", [](QVRichEdit* e) { return InsertText(e, QStringLiteral("date")); }},
        {"join", JoinSelectedLines},
        {"sort", [](QVRichEdit* e) { return SortSelectedLines(e, false); }},
        {"line", InsertHorizontalLine},
        {"page break", InsertPageBreak},
        {"picture", [&picture](QVRichEdit* e) { return InsertPictureFile(e, picture); }},
        {"paste", [](QVRichEdit* e) { return Paste(e); }},
        {"insert data", [&data](QVRichEdit* e) { return InsertMimeData(e, &data); }},
        {"cut", Cut},
        {"link", LinkUrlBeforeCaret},
        {"table", [](QVRichEdit* e) { return InsertTable(e, TableSettings{}) != nullptr; }},
        {"replace all",
         [](QVRichEdit* e) { return ReplaceAll(e, QStringLiteral("a"), QStringLiteral("b"), {}) > 0; }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        Editor e(QStringLiteral("a line www.example.com\nzz\naa"));
        e.edit.setReadOnly(true);
        // Position 22 is the end of the address in the first line, so the link command has an
        // address right before the caret. The selection gives the commands for letters and
        // paragraphs something to work on, and the text has an a for the replacement.
        e.select(0, 22);
        const QByteArray before = e.edit.saveRvf();
        EXPECT_FALSE(command(&e.edit));
        EXPECT_EQ(e.edit.saveRvf(), before);
        EXPECT_FALSE(e.edit.isModified());
    }
}

TEST(RichTextCommands, TypedAddressesBecomeLinksAndTypingGoesOnPlain)
{
    Editor e(QStringLiteral("see www.example.com"));
    e.caret(19);
    int start = -1;
    EXPECT_EQ(UrlBeforeCaret(&e.edit, &start), QStringLiteral("www.example.com"));
    EXPECT_EQ(start, 4);
    ASSERT_TRUE(LinkUrlBeforeCaret(&e.edit));
    // The link gets a scheme in front, while the letters in the note stay as typed.
    EXPECT_EQ(e.formatAt(6).anchorHref(), QStringLiteral("http://www.example.com"));
    EXPECT_FALSE(e.formatAt(2).isAnchor());
    // Inserted through the editor's own cursor, which is how typing gets its format. Behind the
    // link it must be plain again: position 21 is the e of "next".
    e.edit.textCursor().insertText(QStringLiteral(" next"));
    EXPECT_FALSE(e.formatAt(21).isAnchor());
    // Already a link: nothing more.
    e.caret(19);
    EXPECT_FALSE(LinkUrlBeforeCaret(&e.edit));
    // Closing punctuation is no part of the address; plain words are none.
    Editor p(QStringLiteral("(https://a.example/x)."));
    // The caret stands behind the full stop, at the end of all 22 characters. Both the stop and
    // the bracket that was opened before the address have to be passed over to reach it.
    p.caret(22);
    EXPECT_EQ(UrlBeforeCaret(&p.edit), QStringLiteral("https://a.example/x"));
    Editor w(QStringLiteral("http:// plain"));
    w.caret(13);
    // Only the word right before the caret counts. That is "plain", so the start of an address
    // further left is not taken up.
    EXPECT_TRUE(UrlBeforeCaret(&w.edit).isEmpty());
    // Typographic quotes around it are no part of it either.
    Editor q(QString::fromUtf8("see \u201Ehttps://example.org/a\u201C"));
    // The address has 21 characters and starts at 5, behind the low quote, so it ends at 26, and
    // the caret at 27 is behind the closing quote.
    q.caret(27);
    EXPECT_EQ(UrlBeforeCaret(&q.edit), QStringLiteral("https://example.org/a"));
    // Brackets that belong to the address stay with it.
    for (const QString& typed :
         {QStringLiteral("https://en.wikipedia.org/wiki/Pi_(film)"), QStringLiteral("http://[::1]:8080/"),
          QStringLiteral("http://[2001:db8::1]")}) {
        Editor b(QStringLiteral("(see ") + typed + QStringLiteral("),"));
        // Five characters stand before the address and two behind it, so this is the end of the
        // text. The same bracket means two things here: the one in "Pi_(film)" has its partner
        // inside the address and stays, the last one has it outside and is cut off.
        b.caret(int(typed.size()) + 7);
        EXPECT_EQ(UrlBeforeCaret(&b.edit), typed);
    }
}

// One table goes through the commands in turn, and each works on what the one before has left:
// rows 2, then 3; columns 3, then 4, then 3 again. InsertTable() puts the caret into the first
// cell, which is why the commands after it need no cursor of their own.
TEST(RichTextCommands, TablesInsideTheText)
{
    Editor e(QStringLiteral("before"));
    e.caret(6);
    TableSettings settings;
    settings.rows = 2;
    settings.cols = 3;
    settings.bestWidth = -50;
    QTextTable* table = InsertTable(&e.edit, settings);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(IsCaretInTable(&e.edit));
    EXPECT_EQ(CaretTableSettings(&e.edit).bestWidth, -50);
    // A bold caret: the new row's cells start bold.
    ToggleBold(&e.edit);
    e.edit.textCursor().insertText(QStringLiteral("A1"));
    ASSERT_TRUE(InsertTableRows(&e.edit, true));
    EXPECT_EQ(table->rows(), 3);
    // The new row came in below the caret's row and so is row 1; the old row 1 is now row 2. The
    // last cell is looked at, which has no text, so its format is the one that waits for what is
    // typed there.
    EXPECT_EQ(table->cellAt(1, 2).firstCursorPosition().charFormat().fontWeight(), QFont::Bold);
    ASSERT_TRUE(InsertTableColumns(&e.edit, true));
    EXPECT_EQ(table->columns(), 4);
    // Column 1 is the one just added to the right of the caret's. Deleting it leaves the A1 in the
    // first cell, which is looked for again after reloading.
    e.edit.setTextCursor(table->cellAt(0, 1).firstCursorPosition());
    ASSERT_TRUE(DeleteTableColumns(&e.edit));
    EXPECT_EQ(table->columns(), 3);

    // Merge two cells, split them again.
    QTextCursor cells = table->cellAt(1, 0).firstCursorPosition();
    // The anchor is in one cell and the caret in the next, which Qt takes as a selection of both
    // cells whole, even though they are empty.
    cells.setPosition(table->cellAt(1, 1).firstCursorPosition().position(), QTextCursor::KeepAnchor);
    e.edit.setTextCursor(cells);
    ASSERT_TRUE(MergeTableCells(&e.edit));
    EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 2);
    e.edit.setTextCursor(table->cellAt(1, 0).firstCursorPosition());
    ASSERT_TRUE(SplitTableCells(&e.edit));
    EXPECT_EQ(table->cellAt(1, 0).columnSpan(), 1);

    // A cell border toggled off survives saving and loading.
    e.edit.setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    ASSERT_TRUE(SetTableCellBorders(&e.edit, CellBorder::Left));
    EXPECT_DOUBLE_EQ(table->cellAt(0, 0).format().toTableCellFormat().leftBorder(), 0);
    roundTrip(e.edit);
    QTextCursor reloaded(e.edit.document());
    // "before" is the first paragraph, and the next one is the first cell's. The table is looked
    // up again through the cursor, as the pointer from before belongs to the content that the
    // reload replaced.
    reloaded.movePosition(QTextCursor::NextBlock);
    QTextTable* again = reloaded.currentTable();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->rows(), 3);
    EXPECT_EQ(again->columns(), 3);
    // The width of the side switched off has to be written as a zero. If it were only missing from
    // the file, the cell could come back with the border of the table.
    EXPECT_DOUBLE_EQ(again->cellAt(0, 0).format().toTableCellFormat().leftBorder(), 0);
    EXPECT_EQ(again->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("A1"));

    e.edit.setTextCursor(again->cellAt(2, 1).firstCursorPosition());
    ASSERT_TRUE(SelectTable(&e.edit));
    // A complex selection is one over cells, which shows that the command took the table itself
    // and not just the text at the caret.
    EXPECT_TRUE(e.edit.textCursor().hasComplexSelection());
    e.edit.setTextCursor(again->cellAt(2, 1).firstCursorPosition());
    ASSERT_TRUE(DeleteTable(&e.edit));
    EXPECT_FALSE(IsCaretInTable(&e.edit));
    // Nothing but the word is left, so no empty paragraph stays where the table was.
    EXPECT_EQ(e.text(), QStringLiteral("before"));
}

namespace {

// A table's cells row by row: each cell's paragraphs joined by "/", with
// its span when merged; a cell covered by a merged one shows as "^".
QString tableCells(const QTextTable* table)
{
    QStringList rows;
    for (int r = 0; r < table->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // cellAt() gives the merged cell for every place it covers, but its row and column are
            // those of its top left corner. Where they differ from the place asked for, the place
            // is covered and has no text of its own; reading on would show the same text several
            // times.
            if (cell.row() != r || cell.column() != c) {
                cells.append(QStringLiteral("^"));
                continue;
            }
            QTextCursor text = cell.firstCursorPosition();
            text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            // A selection over several paragraphs has Qt's separator character between them and
            // not a line break. The slash makes it visible in the expected strings.
            QString shown = text.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('/'));
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                shown += QStringLiteral("{%1x%2}").arg(cell.rowSpan()).arg(cell.columnSpan());
            cells.append(shown);
        }
        rows.append(cells.join(QLatin1Char(' ')));
    }
    return rows.join(QLatin1Char('|'));
}

} // namespace

// Rows and columns removed over merged cells: a merged cell wholly in them
// goes, one reaching beyond them keeps its text and stays merged over what
// is left of it, and one undo gives the table back.
TEST(RichTextCommands, RowsAndColumnsRemovedAcrossMergedCells)
{
    // Describes one merge and one removal on a table of four by four: the top left corner and the
    // size of the merged cell, then whether rows or columns go, the first of them and how many.
    struct Case
    {
        const char* name;
        int row, col, rows, cols; // the merged cell
        bool byRows;
        int first, count;
        const char* expected;
    };
    // Cells are named by column and row, from a1 to d4. In the second case the cells a2 to b4 are
    // one, three rows high; row 2, counted from 0, goes, and the cell keeps its text from all
    // three rows but is only two high: {2x2}. The c3 and d3 of that row go with it.
    const Case cases[] = {
        {"a merged cell wholly in the rows", 1, 0, 2, 1, true, 1, 2, "a1 b1 c1 d1|a4 b4 c4 d4"},
        {"the middle row of a wide merged cell", 1, 0, 3, 2, true, 2, 1,
         "a1 b1 c1 d1|a2 b2/a3 b3/a4 b4{2x2} ^ c2 d2|^ ^ c4 d4"},
        {"the top row of a merged cell", 1, 1, 2, 2, true, 1, 1,
         "a1 b1 c1 d1|a3 b2 c2/b3 c3{1x2} ^ d3|a4 b4 c4 d4"},
        {"the last rows, through a merged cell", 2, 2, 2, 2, true, 3, 1,
         "a1 b1 c1 d1|a2 b2 c2 d2|a3 b3 c3 d3/c4 d4{1x2} ^"},
        {"the left column of a merged cell", 0, 1, 2, 2, false, 1, 1,
         "a1 b1 c1/b2 c2{2x1} d1|a2 ^ d2|a3 c3 d3|a4 c4 d4"},
        {"two columns of a merged row", 0, 1, 1, 3, false, 1, 2, "a1 b1 c1 d1|a2 d2|a3 d3|a4 d4"},
        {"a merged cell wholly in the columns", 1, 1, 3, 2, false, 1, 2, "a1 d1|a2 d2|a3 d3|a4 d4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e(QStringLiteral("before\nafter"));
        e.caret(6);
        TableSettings settings;
        settings.rows = 4;
        settings.cols = 4;
        QTextTable* table = InsertTable(&e.edit, settings);
        ASSERT_NE(table, nullptr);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                table->cellAt(r, col).firstCursorPosition().insertText(
                    QStringLiteral("%1%2").arg(QChar(u'a' + col)).arg(r + 1));
        // Merging and removing are done on the table itself and not through the caret commands, so
        // the cases can name any rows and columns. The commands have their own check at the end of
        // the test.
        table->mergeCells(c.row, c.col, c.rows, c.cols);
        RemoveTableLines(table, c.byRows, c.first, c.count);
        EXPECT_EQ(tableCells(table).toStdString(), c.expected);
        // The layout takes the table (a broken one crashes it), and the
        // note reads back the same.
        e.edit.document()->documentLayout()->documentSize();
        // Taken after the layout has run and compared with the reloaded table below: the merged
        // cells and their spans have to come back from the file just as they were made.
        const QString made = tableCells(table);
        roundTrip(e.edit);
        QTextCursor reloaded(e.edit.document());
        reloaded.movePosition(QTextCursor::NextBlock);
        ASSERT_NE(reloaded.currentTable(), nullptr);
        EXPECT_EQ(tableCells(reloaded.currentTable()).toStdString(), made.toStdString());
        EXPECT_TRUE(e.text().startsWith(QLatin1String("before")) &&
                    e.text().endsWith(QLatin1String("after")));
    }
    // A merged cell whose first row goes keeps its paragraph, character and
    // cell formats.
    {
        Editor e(QStringLiteral("before\nafter"));
        e.caret(6);
        TableSettings settings;
        settings.rows = 3;
        settings.cols = 2;
        QTextTable* table = InsertTable(&e.edit, settings);
        ASSERT_NE(table, nullptr);
        QTextCursor title = table->cellAt(0, 0).firstCursorPosition();
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        title.setBlockFormat(centred);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        title.insertText(QStringLiteral("title"), bold);
        QTextTableCellFormat yellow = table->cellAt(0, 0).format().toTableCellFormat();
        yellow.setBackground(Qt::yellow);
        table->cellAt(0, 0).setFormat(yellow);
        // The merged cell is three rows high and its text and formats belong to the first row, the
        // one removed next. They have to move into what is left, which begins a row further down
        // and is two rows high.
        table->mergeCells(0, 0, 3, 1);
        RemoveTableLines(table, true, 0, 1);
        const QTextTableCell cell = table->cellAt(0, 0);
        EXPECT_EQ(cell.rowSpan(), 2);
        QTextCursor text = cell.firstCursorPosition();
        // Selects the first letter, so that charFormat() tells of the "t" of the title. At the
        // bare start of the cell it would give the paragraph's character format.
        text.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        EXPECT_EQ(text.block().text(), QStringLiteral("title"));
        EXPECT_TRUE(text.blockFormat().alignment() & Qt::AlignHCenter);
        EXPECT_EQ(text.charFormat().fontWeight(), QFont::Bold);
        EXPECT_EQ(cell.format().background().color(), QColor(Qt::yellow));
    }

    // The commands at the caret, then one undo each.
    Editor e(QStringLiteral("before\nafter"));
    e.caret(6);
    TableSettings settings;
    settings.rows = 3;
    settings.cols = 3;
    QTextTable* table = InsertTable(&e.edit, settings);
    ASSERT_NE(table, nullptr);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("kept"));
    table->mergeCells(0, 0, 2, 2);
    // Building the table is not to be undone here. With the stack empty, the two undos at the end
    // take back the two commands and nothing else.
    e.edit.document()->clearUndoRedoStacks();
    const QString before = e.edit.document()->toHtml();
    e.edit.setTextCursor(table->cellAt(1, 2).firstCursorPosition());
    ASSERT_TRUE(DeleteTableRows(&e.edit));
    // The caret in row 1 is outside the merged cell, which covers rows 0 and 1. Removing row 1
    // leaves it one row high and two columns wide. The blanks behind the bar are the three empty
    // cells of the last row, joined by two blanks.
    EXPECT_EQ(tableCells(table).toStdString(), "kept{1x2} ^ |  ");
    e.edit.setTextCursor(table->cellAt(0, 2).firstCursorPosition());
    ASSERT_TRUE(DeleteTableColumns(&e.edit));
    EXPECT_EQ(tableCells(table).toStdString(), "kept{1x2} ^| ");
    e.edit.document()->undo();
    e.edit.document()->undo();
    EXPECT_EQ(e.edit.document()->toHtml(), before);
}

// Nothing a command brings into a note nests tables deeper than the note
// reader takes: a table is refused where it would, pasted and framed
// content keeps within the limit, and the note reads back.
TEST(RichTextCommands, CellSidesSwitchedOffStayOffAfterReopening)
{
    // The border widths and styles of every cell, in document order.
    const auto sides = [](const QTextDocument* doc) {
        QStringList all;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            const QTextTable* table = QTextCursor(b).currentTable();
            if (!table)
                continue;
            const QTextTableCell cell = table->cellAt(b.position());
            // A cell with several paragraphs is visited once for each of them; only the one that
            // starts the cell counts, so no cell is listed twice.
            if (cell.firstPosition() != b.position())
                continue;
            const QTextTableCellFormat f = cell.format().toTableCellFormat();
            QString text = b.text() + QLatin1Char(':');
            for (const auto property :
                 {QTextFormat::TableCellTopBorder, QTextFormat::TableCellBottomBorder,
                  QTextFormat::TableCellLeftBorder, QTextFormat::TableCellRightBorder,
                  QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellBottomBorderStyle,
                  QTextFormat::TableCellLeftBorderStyle, QTextFormat::TableCellRightBorderStyle})
                text += f.hasProperty(property)
                            ? QString::number(f.doubleProperty(property)) + QLatin1Char(' ')
                            : QStringLiteral("- ");
            all.append(text);
        }
        return all;
    };
    for (const CellBorder side :
         {CellBorder::Left, CellBorder::Right, CellBorder::Top, CellBorder::Bottom, CellBorder::None}) {
        SCOPED_TRACE(int(side));
        // A framed paragraph, then a table with a merged cell and a table
        // inside another cell.
        Editor e(QStringLiteral("framed\nafter"));
        e.caret(0);
        ASSERT_TRUE(ApplyParagraphBorder(&e.edit, ParagraphBorder{clNone, 1, clBlack, 4}));
        // Framing puts the first paragraph into a table of its own, which moves the positions
        // behind it. The end is therefore taken from the document and not counted.
        e.caret(e.edit.document()->characterCount() - 1);
        TableSettings settings;
        settings.rows = 2;
        settings.cols = 3;
        settings.borderWidth = 2;
        QTextTable* outer = InsertTable(&e.edit, settings);
        ASSERT_NE(outer, nullptr);
        outer->mergeCells(0, 0, 1, 2);
        e.edit.setTextCursor(outer->cellAt(0, 0).firstCursorPosition());
        InsertText(&e.edit, QStringLiteral("merged"));
        // The second table goes into the middle cell of the lower row. Taking "out1" in by
        // firstCursorPosition() below puts it before that table, in the same cell.
        e.edit.setTextCursor(outer->cellAt(1, 1).firstCursorPosition());
        QTextTable* inner = InsertTable(&e.edit, settings);
        ASSERT_NE(inner, nullptr);
        for (int col = 0; col < 3; ++col) {
            e.edit.setTextCursor(inner->cellAt(1, col).firstCursorPosition());
            InsertText(&e.edit, QStringLiteral("in%1").arg(col));
            e.edit.setTextCursor(outer->cellAt(1, col).firstCursorPosition());
            InsertText(&e.edit, QStringLiteral("out%1").arg(col));
        }
        // Off in the merged cell, in a cell after the inner table and in a
        // cell of the inner table; the All case of another is kept.
        for (const QTextTableCell& cell : {outer->cellAt(0, 0), outer->cellAt(1, 2), inner->cellAt(1, 1)}) {
            e.edit.setTextCursor(cell.firstCursorPosition());
            ASSERT_TRUE(SetTableCellBorders(&e.edit, side));
        }
        e.edit.setTextCursor(inner->cellAt(0, 2).firstCursorPosition());
        ASSERT_TRUE(SetTableCellBorders(&e.edit, CellBorder::All));
        const QStringList made = sides(e.edit.document());
        // Guards the comparisons below: a command that switched nothing off would give equal lists
        // before and after reopening too.
        ASSERT_TRUE(made.join(QLatin1Char('|')).contains(QLatin1String("0 ")));
        roundTrip(e.edit);
        EXPECT_EQ(sides(e.edit.document()), made);
        // A second time, since a writer that changes the borders a little at each saving may get
        // the first turn right and drift on the next.
        roundTrip(e.edit);
        EXPECT_EQ(sides(e.edit.document()), made);
    }
}

// Applies four commands to the first of two list items with a selection that ends at the start of
// the second, where no letter of it is selected. The format must not reach the second item,
// neither its letters nor the character format of its paragraph, from which its marker is drawn.
TEST(RichTextCommands, AFontForAParagraphSelectedUpToTheNextLeavesTheNextOne)
{
    // Two list items; the first selected as a triple click selects it, up to
    // the start of the second, forwards and backwards.
    const struct
    {
        const char* name;
        std::function<bool(QVRichEdit*)> command;
        std::function<bool(const QTextCharFormat&)> applied;
    } commands[] = {
        {"bold", ToggleBold, [](const QTextCharFormat& f) { return f.fontWeight() == QFont::Bold; }},
        {"red", [](QVRichEdit* e) { return SetTextColor(e, clRed); },
         [](const QTextCharFormat& f) { return f.foreground().color() == QColor(Qt::red); }},
        {"size",
         [](QVRichEdit* e) {
             // Sets only the size; the other fields of the change are left as they are made and
             // ask for nothing.
             FontChange change;
             change.pointSize = 30;
             return ApplyFont(e, change);
         },
         [](const QTextCharFormat& f) { return f.fontPointSize() == 30; }},
        {"style",
         [](QVRichEdit* e) {
             return ApplyStyleFont(e, QFont(QStringLiteral("Serif"), 20, QFont::Bold), clBlue);
         },
         [](const QTextCharFormat& f) { return f.fontPointSize() == 20; }},
    };
    for (const auto& command : commands) {
        for (const bool backwards : {false, true}) {
            SCOPED_TRACE(std::string(command.name) + (backwards ? ", backwards" : ""));
            Editor e(QStringLiteral("first item\nsecond item"));
            QTextDocument* doc = e.edit.document();
            QTextCursor(doc).createList(QTextListFormat::ListDisc);
            // Adds the last paragraph to the list begun at the first, so the two are items of one
            // list. The list is made through Qt's own calls, so the test does not lean on the
            // bullet command.
            doc->begin().textList()->add(doc->lastBlock());
            const int next = doc->lastBlock().position();
            backwards ? e.select(next, 0) : e.select(0, next);

            ASSERT_TRUE(command.command(&e.edit));
            EXPECT_TRUE(command.applied(e.formatAt(3)));
            EXPECT_EQ(e.edit.selectionStart(), 0) << "the selection stays";
            EXPECT_EQ(e.edit.selectionEnd(), next);
            for (const bool reopened : {false, true}) {
                SCOPED_TRACE(reopened ? "reopened" : "applied");
                const QTextBlock second = doc->lastBlock();
                // QTextBlock::charFormat() is the format of the paragraph as such, not of its
                // letters. Letters can look right while this one has changed, and then only the
                // marker would be bold or red.
                EXPECT_FALSE(command.applied(second.charFormat())) << "the second item's marker";
                EXPECT_FALSE(command.applied(e.formatAt(second.position() + 2))) << "the second item's text";
                // The first turn looks at the document as the command left it and then reloads it
                // for the second one. The paragraph is fetched anew in each turn, as the reload
                // replaces it.
                if (!reopened)
                    roundTrip(e.edit);
            }
        }
    }
    // Both items highlighted, then the highlight taken off the first one.
    {
        Editor e(QStringLiteral("first item\nsecond item"));
        QTextDocument* doc = e.edit.document();
        QTextCursor(doc).createList(QTextListFormat::ListDisc);
        doc->begin().textList()->add(doc->lastBlock());
        e.edit.selectAll();
        ASSERT_TRUE(SetTextBackColor(&e.edit, clYellow));
        // Selecting everything did highlight the second item's own paragraph format. Only with
        // that in place does the check below show that taking the colour off the first item leaves
        // it there.
        ASSERT_TRUE(doc->lastBlock().charFormat().hasProperty(QTextFormat::BackgroundBrush));
        e.select(0, doc->lastBlock().position());
        ASSERT_TRUE(SetTextBackColor(&e.edit, clNone));
        EXPECT_FALSE(e.formatAt(3).hasProperty(QTextFormat::BackgroundBrush));
        EXPECT_TRUE(doc->lastBlock().charFormat().hasProperty(QTextFormat::BackgroundBrush))
            << "the second item's own highlight";
        EXPECT_TRUE(e.formatAt(doc->lastBlock().position() + 2).hasProperty(QTextFormat::BackgroundBrush));
    }
    // One undo step.
    Editor e(QStringLiteral("first item\nsecond item"));
    QTextDocument* doc = e.edit.document();
    QTextCursor(doc).createList(QTextListFormat::ListDisc);
    doc->begin().textList()->add(doc->lastBlock());
    doc->clearUndoRedoStacks();
    const QByteArray before = e.edit.saveRvf();
    e.select(0, doc->lastBlock().position());
    ASSERT_TRUE(ToggleBold(&e.edit));
    e.edit.undo();
    EXPECT_EQ(e.edit.saveRvf(), before);
    // After the stack was cleared, one undo has to use up all there is. A second step left over
    // would mean that the letters and the paragraph were changed separately.
    EXPECT_FALSE(e.edit.canUndo());
}

TEST(RichTextCommands, TablesNestNoDeeperThanANoteIsRead)
{
    Editor e;
    TableSettings settings;
    settings.rows = 1;
    settings.cols = 2;
    // Each call leaves the caret in the new table, so the next one goes inside it, and the loop
    // reaches exactly the deepest nesting a note may have. The caret then stands in the inmost
    // cell.
    for (int level = 0; level < qvrichtext::MaxTableNesting; ++level)
        ASSERT_NE(InsertTable(&e.edit, settings), nullptr) << level;
    EXPECT_FALSE(MayInsertTableAt(e.edit.textCursor()));
    EXPECT_EQ(InsertTable(&e.edit, settings), nullptr);
    e.edit.textCursor().insertText(QStringLiteral("inmost"));

    QMimeData data;
    data.setHtml(testsupport::nestedTablesHtml(4));
    ASSERT_TRUE(InsertMimeData(&e.edit, &data, PasteForm::Formatted));
    // Four nested tables are pasted where no further one fits. The depth stays at the limit, and
    // the word "side" is still there four times, so the text comes in without the tables around
    // it.
    EXPECT_EQ(qvrichtext::TableNestingDepth(*e.edit.document()), qvrichtext::MaxTableNesting);
    EXPECT_EQ(testsupport::documentWords(e.text()).count("side"), 4);
    roundTrip(e.edit);
    EXPECT_TRUE(e.text().contains(QLatin1String("inmost")));

    // A frame around paragraphs that hold tables as deep as may be stays out.
    Editor framed;
    // Builds a note from nested tables in HTML and hands its bytes to the editor, all in one
    // expression. This reaches the limit by loading, while the part above reached it by inserting.
    framed.edit.loadRvf([] {
        RichTextDocument doc;
        qvrichtext::ReadHtml(testsupport::nestedTablesHtml(qvrichtext::MaxTableNesting), &doc);
        return qvrichtext::WriteRvf(doc);
    }());
    framed.edit.selectAll();
    ASSERT_TRUE(ApplyParagraphBorder(&framed.edit, ParagraphBorder{clNone, 1, clBlack, 2}));
    // The call succeeds, yet the depth has not grown: a frame is itself a table of one cell, and
    // around this content it would have made one level too many.
    EXPECT_EQ(qvrichtext::TableNestingDepth(*framed.edit.document()), qvrichtext::MaxTableNesting);
    framed.edit.setSelection(0, 3);
    ASSERT_TRUE(ApplyParagraphBorder(&framed.edit, ParagraphBorder{clNone, 1, clBlack, 2}));
    // Position 0 is now the empty paragraph that stands before a frame at the start of a note, so
    // 1 is the first position inside the frame.
    framed.caret(1);
    EXPECT_TRUE(IsCaretInTable(&framed.edit)) << "a paragraph without tables is framed";
}

// In this text the words stand at 0 (cat), 8 (Cat), 12 (catalog) and 20 (cat). As whole words and
// ignoring case, the search from 5 finds 8, passes over "catalog", finds 20 and goes on from the
// top to 0.
TEST(RichTextCommands, FindWrapsAndReplaceAllIsOneUndoStep)
{
    Editor e(QStringLiteral("cat dog Cat\ncatalog cat"));
    e.caret(5);
    FindOptions whole;
    whole.wholeWords = true;
    ASSERT_TRUE(FindText(&e.edit, QStringLiteral("cat"), whole));
    EXPECT_EQ(e.edit.selectionStart(), 8);
    ASSERT_TRUE(FindText(&e.edit, QStringLiteral("cat"), whole));
    EXPECT_EQ(e.edit.selectionStart(), 20);
    ASSERT_TRUE(FindText(&e.edit, QStringLiteral("cat"), whole));
    EXPECT_EQ(e.edit.selectionStart(), 0) << "round the end";
    EXPECT_FALSE(FindText(&e.edit, QStringLiteral("bird"), whole));

    FindOptions matchCase;
    matchCase.matchCase = true;
    // With the case to match and parts of words allowed, it is three: the first word, the start of
    // "catalog", which turns into "cowalog", and the last word. "Cat" stays.
    EXPECT_EQ(ReplaceAll(&e.edit, QStringLiteral("cat"), QStringLiteral("cow"), matchCase), 3);
    EXPECT_EQ(e.text(), QStringLiteral("cow dog Cat\r\ncowalog cow"));
    e.edit.undo();
    EXPECT_EQ(e.text(), QStringLiteral("cat dog Cat\r\ncatalog cat"));
    // Only inside the selection.
    e.select(0, 11);
    // The last argument keeps the replacement inside the selection, which covers the first line.
    // Ignoring case it holds two hits, and "catalog" below is left alone.
    EXPECT_EQ(ReplaceAll(&e.edit, QStringLiteral("cat"), QStringLiteral("x"), {}, true), 2);
    EXPECT_EQ(e.text(), QStringLiteral("x dog x\r\ncatalog cat"));
}

TEST(RichTextCommands, ReplacingOneByOneReplacesWhatFindSelectsAndMovesOn)
{
    // Each occurrence is replaced once, searching either way; the text put
    // in is never found again.
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "upward" : "downward");
        Editor e(QStringLiteral("cat one cat two cat"));
        // The text has 19 letters, so the upward search starts at its end and the downward one at
        // its beginning.
        e.caret(backwards ? 19 : 0);
        FindOptions options;
        options.backwards = backwards;
        ASSERT_TRUE(FindText(&e.edit, QStringLiteral("cat"), options));
        ASSERT_TRUE(ReplaceAndFind(&e.edit, QStringLiteral("cat"), QStringLiteral("cats"), options));
        ASSERT_TRUE(ReplaceAndFind(&e.edit, QStringLiteral("cat"), QStringLiteral("cats"), options));
        // Replaces the third and last occurrence. What this call returns is not checked, as there
        // is no untouched occurrence to move on to; the text below shows that each was replaced
        // once.
        ReplaceAndFind(&e.edit, QStringLiteral("cat"), QStringLiteral("cats"), options);
        EXPECT_EQ(e.text(), QStringLiteral("cats one cats two cats"));
    }
    // A no-break space is found as a blank, and what is found is replaced.
    Editor e(QStringLiteral("New") + QChar::Nbsp + QStringLiteral("York, New York"));
    e.caret(0);
    ASSERT_TRUE(FindText(&e.edit, QStringLiteral("new york"), {}));
    // The match at 0 is the one with the no-break space, though the search text has an ordinary
    // blank. The next one, "New York", is then replaced by the same call, so both come out alike.
    EXPECT_EQ(e.edit.selectionStart(), 0);
    ReplaceAndFind(&e.edit, QStringLiteral("new york"), QStringLiteral("NYC"), {});
    ReplaceAndFind(&e.edit, QStringLiteral("new york"), QStringLiteral("NYC"), {});
    EXPECT_EQ(e.text(), QStringLiteral("NYC, NYC"));
    // The text searched for may hold one too (taken from a selection).
    const QString nbsp = QStringLiteral("New") + QChar::Nbsp + QStringLiteral("York");
    Editor f(nbsp + QStringLiteral(", New York"));
    f.caret(0);
    ASSERT_TRUE(FindText(&f.edit, nbsp, {}));
    ReplaceAndFind(&f.edit, nbsp, QStringLiteral("NYC"), {});
    EXPECT_EQ(f.text(), QStringLiteral("NYC, New York"));
    // The no-break space in the search text finds the ordinary blank of the second name as well,
    // so the equality holds in both directions.
    EXPECT_EQ(ReplaceAll(&f.edit, nbsp, QStringLiteral("NYC"), {}), 1);
    EXPECT_EQ(f.text(), QStringLiteral("NYC, NYC"));
}

TEST(RichTextCommands, FindAndReplaceMatchLettersStoredWithCombiningMarks)
{
    // Text pasted from macOS or PDFs stores a letter as a base letter and a
    // combining mark; it is found by the letter typed as one character (and
    // the other way round), and a hit never splits a letter from its mark.
    const QString note = QStringLiteral("Herr Mu\u0308ller\nM\u00fcller und cafe\u0301, cafe");
    const QString first = QStringLiteral("Mu\u0308ller");
    const QString second = QStringLiteral("M\u00fcller");
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "upward" : "downward");
        Editor e(note);
        // The size of the string can serve as a position: both count UTF-16 units, and the "\n"
        // takes one place as the paragraph break does. The combining marks count as characters of
        // their own.
        e.caret(backwards ? int(note.size()) : 0);
        FindOptions options;
        options.backwards = backwards;
        QStringList found;
        for (int i = 0; i < 3; ++i) {
            // Typed in capitals with the letter as one character. Each of the three turns goes on
            // from the last hit; as there are two places, the third has to come round to the one
            // found first.
            ASSERT_TRUE(FindText(&e.edit, QStringLiteral("M\u00dcLLER"), options));
            found << e.edit.selectedPlainText();
        }
        EXPECT_EQ(found,
                  backwards ? QStringList({second, first, second}) : QStringList({first, second, first}))
            << "round the end";
        options.wholeWords = true;
        ASSERT_TRUE(FindText(&e.edit, QStringLiteral("cafe"), options));
        // Only the plain word at the very end. The one before it begins with the same four
        // letters, but a combining mark follows the e, which makes it another letter, and a hit
        // there would cut it in two.
        EXPECT_EQ(e.edit.selectionStart(), note.size() - 4);
        EXPECT_TRUE(FindText(&e.edit, QStringLiteral("cafe\u0301"), options));
        EXPECT_EQ(e.edit.selectedPlainText(), QStringLiteral("cafe\u0301"));
    }
    // Replace one by one takes what Find selected.
    Editor e(note);
    e.caret(0);
    const QString typed = QStringLiteral("mu\u0308ller"); // typed decomposed too
    ASSERT_TRUE(FindText(&e.edit, typed, {}));
    ASSERT_TRUE(ReplaceAndFind(&e.edit, typed, QStringLiteral("Meier"), {}));
    // The first hit is replaced and the next one selected, which holds the letter as one character
    // although the text typed was decomposed. So both steps, replacing and finding on, compare in
    // the same way.
    EXPECT_EQ(e.edit.selectedPlainText(), second);
    ReplaceAndFind(&e.edit, typed, QStringLiteral("Meier"), {});
    EXPECT_EQ(e.text(), QStringLiteral("Herr Meier\r\nMeier und cafe\u0301, cafe"));
    // Replace all alike; the letter with its accent stays whole.
    Editor all(note);
    EXPECT_EQ(ReplaceAll(&all.edit, QStringLiteral("m\u00fcller"), QStringLiteral("X"), {}), 2);
    EXPECT_EQ(ReplaceAll(&all.edit, QStringLiteral("cafe"), QStringLiteral("tea"), {}), 1);
    EXPECT_EQ(all.text(), QStringLiteral("Herr X\r\nX und cafe\u0301, tea"));
}

TEST(RichTextCommands, FindAndReplacePassOverInvisibleLineBreakHints)
{
    // Web pages and word processors put soft hyphens and zero-width spaces
    // into long words; the word is found as it reads, and a hit takes the
    // hints inside it along.
    const QString note = QStringLiteral("Die Ver\u00adsicherungs\u00adnummer, Kranken\u200bversicherung und "
                                        "\ufeffVersicherung\u2060en");
    Editor e(note);
    e.caret(0);
    FindOptions options;
    options.wholeWords = true;
    ASSERT_TRUE(FindText(&e.edit, QStringLiteral("versicherungsnummer"), options));
    // The selection is longer than the text searched for, since the two soft hyphens inside the
    // word are selected with it. Replacing only the typed length would leave the end of the word
    // behind.
    EXPECT_EQ(e.edit.selectedPlainText(), QStringLiteral("Ver\u00adsicherungs\u00adnummer"));
    ASSERT_TRUE(FindText(&e.edit, QStringLiteral("Krankenversicherung"), options));
    EXPECT_EQ(e.edit.selectedPlainText(), QStringLiteral("Kranken\u200bversicherung"));
    // A hint is no edge of a word: "Ver" alone is no whole word here, and
    // "Versicherungen" reads as one word.
    EXPECT_FALSE(FindText(&e.edit, QStringLiteral("Ver"), options));
    EXPECT_TRUE(FindText(&e.edit, QStringLiteral("Versicherungen"), options));
    EXPECT_EQ(e.edit.selectedPlainText(), QStringLiteral("Versicherung\u2060en"));
    Editor all(note);
    // The hints inside a hit go with it, and those at its edges stay: the soft hyphen after "Ver"
    // is gone, while the one before "nummer" and the zero-width space after "Kranken" are kept.
    // The s behind the first hit is no part of it, which gives "Polices".
    EXPECT_EQ(ReplaceAll(&all.edit, QStringLiteral("versicherung"), QStringLiteral("Police"), {}), 3);
    EXPECT_EQ(all.text(),
              QStringLiteral("Die Polices\u00adnummer, Kranken\u200bPolice und \ufeffPolice\u2060en"));
}

TEST(RichTextCommands, FindAndReplaceReadLigaturesAndTypographicApostrophesAsTyped)
{
    // Text copied from a PDF holds ligatures ("\ufb01le"), text from a word
    // processor the typographic apostrophe; both are found by what a person
    // types, in either direction, and a ligature is never split. A ligature
    // typed finds the letters too; the typographic apostrophe typed (or
    // pasted) finds only itself, so that it can be replaced alone.
    const QString note = QStringLiteral("The \ufb01le isn\u2019t o\ufb03cial.\nThis file isn't official.");
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "upward" : "downward");
        FindOptions options;
        options.backwards = backwards;
        options.wholeWords = true;
        for (const auto& [typed, first, second] :
             {std::tuple{"file", "\ufb01le", "file"}, std::tuple{"ISN'T", "isn\u2019t", "isn't"},
              std::tuple{"\ufb01le", "\ufb01le", "file"},
              std::tuple{"isn\u2019t", "isn\u2019t", "isn\u2019t"},
              std::tuple{"official", "o\ufb03cial", "official"}}) {
            SCOPED_TRACE(typed);
            Editor e(note);
            e.caret(backwards ? int(note.size()) : 0);
            QStringList found;
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(FindText(&e.edit, QString::fromUtf8(typed), options));
                found << e.edit.selectedPlainText();
            }
            const QString a = QString::fromUtf8(first);
            const QString b = QString::fromUtf8(second);
            EXPECT_EQ(found, backwards ? QStringList({b, a, b}) : QStringList({a, b, a}));
        }
    }
    // Part of a ligature is no hit of its own.
    Editor part(QStringLiteral("o\ufb03cial"));
    part.caret(0);
    // The ligature stands for the three letters ffi, and "fic" would begin at its second f. "ffic"
    // begins and ends at whole characters, the ligature and the c behind it.
    EXPECT_FALSE(FindText(&part.edit, QStringLiteral("fic"), {}));
    EXPECT_TRUE(FindText(&part.edit, QStringLiteral("ffic"), {}));

    // Replace one by one takes what Find selected; Replace all takes both.
    Editor e(note);
    e.caret(0);
    ASSERT_TRUE(FindText(&e.edit, QStringLiteral("isn't"), {}));
    ASSERT_TRUE(ReplaceAndFind(&e.edit, QStringLiteral("isn't"), QStringLiteral("is not"), {}));
    EXPECT_EQ(e.edit.selectedPlainText(), QStringLiteral("isn't"));
    Editor all(note);
    EXPECT_EQ(ReplaceAll(&all.edit, QStringLiteral("file"), QStringLiteral("folder"), {}), 2);
    // Typed with the plain apostrophe, both spellings are found and replaced. The ligature in
    // "official" is not touched by either replacement and stays a single character.
    EXPECT_EQ(ReplaceAll(&all.edit, QStringLiteral("isn't"), QStringLiteral("is not"), {}), 2);
    EXPECT_EQ(all.text(), QStringLiteral("The folder is not o\ufb03cial.\r\nThis folder is not official."));
    // Typographic apostrophes made typed ones leave the typed ones alone.
    Editor quotes(QStringLiteral("Kate\u2019s and Tom's, \u2018quoted\u2019"));
    quotes.caret(0);
    ASSERT_TRUE(FindText(&quotes.edit, QStringLiteral("\u2019"), {}));
    ASSERT_TRUE(ReplaceAndFind(&quotes.edit, QStringLiteral("\u2019"), QStringLiteral("'"), {}));
    // The closing quote stands at 25. The apostrophe in "Tom's" at 14 lies between and is passed
    // over, and the replacement has the length of what it replaced, so the positions have not
    // moved.
    EXPECT_EQ(quotes.edit.selectionStart(), 25);
    EXPECT_EQ(ReplaceAll(&quotes.edit, QStringLiteral("\u2019"), QStringLiteral("'"), {}), 1);
    EXPECT_EQ(quotes.text(), QStringLiteral("Kate's and Tom's, \u2018quoted'"));
}

TEST(RichTextCommands, FindIgnoringCaseTakesTheDottedCapitalIForAnI)
{
    // "\u0130" (Turkish names: \u0130stanbul, \u0130zmir) has the small i for its
    // small letter, which case folding leaves apart; ignoring case, each finds
    // the other. With the case to match it is a letter of its own, and the
    // dotless small i stays another letter.
    const QString note =
        QStringLiteral("\u0130stanbul, istanbul, ISTANBUL, \u0131stanbul, S\u0130L\u0130VR\u0130");
    struct Case
    {
        const char* typed;
        bool matchCase;
        // One entry more than there are places to find, so the last one is the first again and
        // shows that the search went round without stopping at a word that does not count.
        QStringList found; // in order from the start, round the end
    };
    const Case cases[] = {
        {"istanbul", false, {"\u0130stanbul", "istanbul", "ISTANBUL", "\u0130stanbul"}},
        {"\u0130STANBUL", false, {"\u0130stanbul", "istanbul", "ISTANBUL", "\u0130stanbul"}},
        {"silivri", false, {"S\u0130L\u0130VR\u0130", "S\u0130L\u0130VR\u0130"}},
        {"\u0130stanbul", true, {"\u0130stanbul", "\u0130stanbul"}},
        {"istanbul", true, {"istanbul", "istanbul"}},
        {"\u0131stanbul", false, {"\u0131stanbul", "\u0131stanbul"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Editor e(note);
        e.caret(0);
        FindOptions options;
        options.matchCase = c.matchCase;
        options.wholeWords = true;
        QStringList found;
        // As many searches as there are entries. A place left out or one too many would shift all
        // that follow, so the comparison of the whole list finds both.
        for (qsizetype i = 0; i < c.found.size(); ++i) {
            ASSERT_TRUE(FindText(&e.edit, QString::fromUtf8(c.typed), options));
            found << e.edit.selectedPlainText();
        }
        EXPECT_EQ(found, c.found);
    }
    // Replace one by one replaces what Find selected; Replace all alike.
    Editor e(note);
    e.caret(0);
    ASSERT_TRUE(FindText(&e.edit, QStringLiteral("istanbul"), {}));
    ASSERT_TRUE(ReplaceAndFind(&e.edit, QStringLiteral("istanbul"), QStringLiteral("X"), {}));
    EXPECT_TRUE(e.text().startsWith(QStringLiteral("X, istanbul"))) << e.text().toStdString();
    Editor all(note);
    // The three spellings with a dotted or a plain capital I. The word with the dotless small i
    // has to remain, as the text at the end shows.
    EXPECT_EQ(ReplaceAll(&all.edit, QStringLiteral("istanbul"), QStringLiteral("X"), {}), 3);
    EXPECT_EQ(ReplaceAll(&all.edit, QStringLiteral("Silivri"), QStringLiteral("Y"), {}), 1);
    EXPECT_EQ(all.text(), QStringLiteral("X, X, X, \u0131stanbul, Y"));
}

TEST(RichTextCommands, FramedParagraphsKeepTheirListsAndFormats)
{
    // Each non-empty paragraph: its text, list style and level, left margin,
    // whether it stands in the frame, and its marker. (Framed items form a
    // list of their own, as every table cell's items do.)
    const auto paragraphs = [](const QTextDocument* doc) {
        // The numbers for the list style are Qt's own: -4 is decimal and -1 is a disc. So "two -4
        // 2 0 framed 1." is a numbered item at level 2 without a margin, inside the frame, that
        // shows 1.
        QStringList all;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (b.text().isEmpty())
                continue;
            const QTextList* list = b.textList();
            all.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                           .arg(b.text())
                           .arg(list ? int(list->format().style()) : 0)
                           .arg(list ? list->format().indent() : 0)
                           .arg(b.blockFormat().leftMargin())
                           .arg(QTextCursor(b).currentTable() ? "framed" : "open",
                                list ? list->itemText(b) : QStringLiteral("-")));
        }
        return all.join(QLatin1String(" | ")).toStdString();
    };
    struct Case
    {
        const char* name;
        int first; // the paragraphs framed, by number
        int last;
        std::string expected;
    };
    const Case cases[] = {
        {"a list and the paragraph after it", 0, 3,
         "one -4 1 0 framed 1. | two -4 2 0 framed 1. | three -4 1 0 framed 2. | four 0 0 40 framed - | "
         "five 0 0 0 open - | six -1 1 0 open ."},
        {"items in the middle of a list", 1, 2,
         "one -4 1 0 open 1. | two -4 2 0 framed 1. | three -4 1 0 framed 1. | four 0 0 40 open - | "
         "five 0 0 0 open - | six -1 1 0 open ."},
        {"the last item", 2, 2,
         "one -4 1 0 open 1. | two -4 2 0 open 1. | three -4 1 0 framed 1. | four 0 0 40 open - | "
         "five 0 0 0 open - | six -1 1 0 open ."},
        {"the first item", 0, 0,
         "one -4 1 0 framed 1. | two -4 2 0 open 1. | three -4 1 0 open 1. | four 0 0 40 open - | "
         "five 0 0 0 open - | six -1 1 0 open ."},
        {"a paragraph and the list after it", 4, 5,
         "one -4 1 0 open 1. | two -4 2 0 open 1. | three -4 1 0 open 2. | four 0 0 40 open - | "
         "five 0 0 0 framed - | six -1 1 0 framed ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 1. one, 1.1 two (a level down), 2. three, four (indented), five,
        // a one-item list: • six.
        Editor e(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
        QTextDocument* doc = e.edit.document();
        const auto at = [doc](int paragraph) { return doc->findBlockByNumber(paragraph).position(); };
        // One position past the start of the third paragraph: a selection that ends at the very
        // start would leave that paragraph out. The same + 1 is used for the last paragraph to be
        // framed.
        e.select(at(0), at(2) + 1);
        ASSERT_TRUE(ToggleNumbering(&e.edit));
        e.caret(at(1));
        ASSERT_TRUE(ChangeIndent(&e.edit, 1));
        e.caret(at(3));
        ParagraphSettings indented;
        indented.leftIndent = 40;
        ASSERT_TRUE(ApplyParagraph(&e.edit, indented));
        e.caret(at(5));
        ASSERT_TRUE(ToggleBullets(&e.edit));
        const QString html = doc->toHtml();
        e.select(at(c.first), at(c.last) + 1);
        ASSERT_TRUE(ApplyParagraphBorder(&e.edit, ParagraphBorder{clNone, 1, clBlack, 4}));
        EXPECT_EQ(paragraphs(doc), c.expected);
        // No empty paragraph comes above or below the frame, but where a
        // note must have one: at its start and end.
        const QString shape = QLatin1String(c.first == 0 ? "_ " : "") +
                              QLatin1String("one two three four five six") +
                              QLatin1String(c.last == 5 ? " _" : "");
        const auto shapeOf = [doc] {
            QStringList texts;
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
                texts.append(b.text().isEmpty() ? QStringLiteral("_") : b.text());
            return texts.join(QLatin1Char(' ')).toStdString();
        };
        EXPECT_EQ(shapeOf(), shape.toStdString());
        roundTrip(e.edit);
        EXPECT_EQ(paragraphs(doc), c.expected) << "after reopening";
        EXPECT_EQ(shapeOf(), shape.toStdString());

        Editor again(QStringLiteral("one\ntwo\nthree\nfour\nfive\nsix"));
        // The same note as before the framing, loaded from its HTML behind the header line of a
        // note file. So this part runs on a document that was read and not made by the commands.
        ASSERT_TRUE(again.edit.loadRvf(QByteArray("QV-Quorvane RVF 1\r\n") + html.toUtf8()).ok);
        again.select(again.edit.document()->findBlockByNumber(c.first).position(),
                     again.edit.document()->findBlockByNumber(c.last).position() + 1);
        // The state to come back to is taken after loading and not from html above, since the
        // reader may write some things in its own way.
        const QString reread = again.edit.document()->toHtml();
        ASSERT_TRUE(ApplyParagraphBorder(&again.edit, ParagraphBorder{clNone, 1, clBlack, 4}));
        again.edit.undo();
        EXPECT_EQ(again.edit.document()->toHtml(), reread) << "one undo step";
    }
}

TEST(RichTextCommands, AFrameOverASelectionReachingIntoATableLeavesTheTableOut)
{
    // Text, a table, text. A selection dragged from the text into the table
    // (either way) frames the text only; one over the whole table frames it
    // with the text around it.
    const auto shape = [](QTextFrame* frame, const auto& self) -> QString {
        QStringList parts;
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                const auto* table = qobject_cast<QTextTable*>(child);
                const bool single = table && table->rows() == 1 && table->columns() == 1;
                parts.append(QLatin1String(single ? "[" : "{") + self(child, self) +
                             QLatin1String(single ? "]" : "}"));
            } else if (!it.currentBlock().text().isEmpty()) {
                parts.append(it.currentBlock().text());
            }
        }
        return parts.join(QLatin1Char(' '));
    };
    struct Case
    {
        const char* anchor;
        const char* position;
        const char* expected;
    };
    // Anchor and position name the paragraphs or cells the selection runs between. The brackets
    // show the outcome: text on one side of the table is framed up to its edge, and only where
    // both ends lie outside does the frame go round the table. In the last case both ends are in
    // the table and nothing is framed.
    const Case cases[] = {
        {"before", "c3", "[before more] {c0 c1 c2 c3} after last"},
        {"more", "c0", "before [more] {c0 c1 c2 c3} after last"},
        {"c3", "before", "[before more] {c0 c1 c2 c3} after last"},
        {"c0", "after", "before more {c0 c1 c2 c3} [after] last"},
        {"after", "c0", "before more {c0 c1 c2 c3} [after] last"},
        {"c3", "last", "before more {c0 c1 c2 c3} [after last]"},
        {"more", "after", "before [more {c0 c1 c2 c3} after] last"},
        {"after", "more", "before [more {c0 c1 c2 c3} after] last"},
        {"c0", "c3", "before more {c0 c1 c2 c3} after last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor << " to " << c.position);
        Editor e(QStringLiteral("before\nmore\nafter\nlast"));
        QTextDocument* doc = e.edit.document();
        // One before the start of "after" is the end of "more", so the table comes between those
        // two paragraphs.
        e.caret(doc->find(QStringLiteral("after")).selectionStart() - 1);
        TableSettings settings;
        settings.rows = 2;
        settings.cols = 2;
        QTextTable* table = InsertTable(&e.edit, settings);
        ASSERT_NE(table, nullptr);
        for (int i = 0; i < 4; ++i) {
            e.edit.setTextCursor(table->cellAt(i / 2, i % 2).firstCursorPosition());
            InsertText(&e.edit, QStringLiteral("c%1").arg(i));
        }
        ASSERT_EQ(shape(doc->rootFrame(), shape), "before more {c0 c1 c2 c3} after last");
        QTextCursor selection(doc);
        // One letter into the word at either end. At the very start of a paragraph the selection
        // would not count as reaching into it, and the case would test something else.
        selection.setPosition(doc->find(QString::fromLatin1(c.anchor)).selectionStart() + 1);
        selection.setPosition(doc->find(QString::fromLatin1(c.position)).selectionStart() + 1,
                              QTextCursor::KeepAnchor);
        e.edit.setTextCursor(selection);
        ASSERT_TRUE(ApplyParagraphBorder(&e.edit, ParagraphBorder{clNone, 1, clBlack, 4}));
        EXPECT_EQ(shape(doc->rootFrame(), shape), c.expected);
        roundTrip(e.edit);
        EXPECT_EQ(shape(doc->rootFrame(), shape), c.expected) << "after reopening";
    }
}

TEST(RichTextCommands, AParagraphSelectedUpToTheNextOnesStartLeavesTheNextOneAlone)
{
    // A triple click, or Shift+Down from a paragraph's start, selects the
    // paragraph up to the very start of the next one. Paragraph commands
    // change the selected paragraph only, and the toolbar shows its state.
    // A selection reaching one letter into the next paragraph takes it in.
    struct Command
    {
        const char* name;
        std::function<bool(QVRichEdit*)> run;
        std::function<bool(const QTextBlock&)> changed;
    };
    const Command commands[] = {
        {"centre", [](QVRichEdit* e) { return SetAlignment(e, Qt::AlignHCenter); },
         [](const QTextBlock& b) { return (b.blockFormat().alignment() & Qt::AlignHCenter) != 0; }},
        {"paragraph dialog",
         [](QVRichEdit* e) {
             ParagraphSettings settings = CaretParagraph(e);
             const ParagraphSettings shown = settings;
             settings.leftIndent = 30;
             // The values shown at the start are passed along, so the command can tell that only
             // the left indent was changed and leave the rest of each paragraph alone.
             return ApplyParagraph(e, settings, &shown);
         },
         [](const QTextBlock& b) { return b.blockFormat().leftMargin() > 0; }},
        {"bullets", [](QVRichEdit* e) { return ToggleBullets(e); },
         [](const QTextBlock& b) { return b.textList() != nullptr; }},
        {"indent", [](QVRichEdit* e) { return ChangeIndent(e, 1); },
         [](const QTextBlock& b) { return b.blockFormat().indent() > 0; }},
        {"background",
         [](QVRichEdit* e) {
             return ApplyParagraphBorder(e, ParagraphBorder{clYellow, 0, clBlack, 0});
         },
         [](const QTextBlock& b) { return b.blockFormat().background().style() != Qt::NoBrush; }},
        {"border",
         [](QVRichEdit* e) {
             return ApplyParagraphBorder(e, ParagraphBorder{clNone, 1, clBlack, 4});
         },
         [](const QTextBlock& b) { return QTextCursor(b).currentTable() != nullptr; }},
    };
    struct Selection
    {
        int anchor;
        int position;
        bool secondChanged;
    };
    // "One" 0-3, "Two" 4-7, "Three" 8-13.
    const Selection selections[] = {{0, 4, false}, {4, 0, false}, {1, 4, false}, {0, 5, true}, {5, 0, true}};
    for (const Command& command : commands) {
        for (const Selection& selection : selections) {
            SCOPED_TRACE(testing::Message()
                         << command.name << " " << selection.anchor << " to " << selection.position);
            Editor e(QStringLiteral("One\nTwo\nThree"));
            e.select(selection.anchor, selection.position);
            ASSERT_TRUE(command.run(&e.edit));
            const QTextDocument* doc = e.edit.document();
            // The paragraphs are found by their texts after the command has run, since a frame
            // adds a paragraph and moves the positions.
            const QTextBlock one = doc->findBlock(doc->find(QStringLiteral("One")).selectionStart());
            const QTextBlock two = doc->findBlock(doc->find(QStringLiteral("Two")).selectionStart());
            const QTextBlock three = doc->findBlock(doc->find(QStringLiteral("Three")).selectionStart());
            EXPECT_TRUE(command.changed(one));
            EXPECT_EQ(command.changed(two), selection.secondChanged);
            EXPECT_FALSE(command.changed(three));
        }
    }

    // The toolbar: "Two" is bold, centred and a list item; "One" is none of
    // them. Selected up to the start of "Two" either way, "One" is shown.
    Editor e(QStringLiteral("One\nTwo\nThree"));
    e.select(4, 7);
    ToggleBold(&e.edit);
    SetAlignment(&e.edit, Qt::AlignHCenter);
    ToggleBullets(&e.edit);
    for (const auto& [anchor, position] : {std::pair{0, 4}, std::pair{4, 0}}) {
        SCOPED_TRACE(testing::Message() << "toolbar " << anchor << " to " << position);
        e.select(anchor, position);
        EXPECT_FALSE(CaretText(&e.edit).bold);
        EXPECT_EQ(CaretAlignment(&e.edit), Qt::AlignLeft);
        EXPECT_EQ(CaretListKind(&e.edit), ListKind::None);
    }
    e.select(0, 5);
    // The selection now ends inside "Two", at its caret end, so the state shown is that of "Two".
    EXPECT_TRUE(CaretText(&e.edit).bold);
    EXPECT_EQ(CaretListKind(&e.edit), ListKind::Bullets);
    // The bullets button then takes "One" into a list, as it shows.
    e.select(0, 4);
    ToggleBullets(&e.edit);
    // The button showed no list for "One", so pressing it has to make one. Going by the item "Two"
    // at the caret, it would have taken a list away instead.
    EXPECT_NE(e.edit.document()->begin().textList(), nullptr);
}

TEST(RichTextCommands, AParagraphBackgroundRemovedAfterReopeningLeavesNoColourBehind)
{
    // A width of zero colours the paragraphs themselves, and a width of one puts them into a
    // frame. The colour is kept in different places for the two, so removing it is tried for both.
    for (const double frame : {0.0, 1.0}) {
        SCOPED_TRACE(frame > 0 ? "framed" : "background only");
        Editor e(QStringLiteral("first para\nsecond para\nthird"));
        // One word highlighted in a colour of its own.
        e.select(6, 10);
        ASSERT_TRUE(SetTextBackColor(&e.edit, clAqua));
        // Reaches from inside the first paragraph to inside the second, which starts at 11. The
        // word highlighted before is at 6 to 9 and lies within, so the paragraph colour has to
        // leave its own colour alone.
        e.select(2, 15);
        ASSERT_TRUE(ApplyParagraphBorder(&e.edit, ParagraphBorder{clYellow, frame, clBlack, 4}));
        roundTrip(e.edit);

        // Looked up anew, as the frame puts an empty paragraph in front of the text and the
        // counted positions no longer hold.
        const int first = e.edit.document()->find(QStringLiteral("first")).selectionStart();
        e.select(first + 2, e.edit.document()->find(QStringLiteral("second")).selectionStart() + 2);
        ParagraphBorder border = CaretParagraphBorder(&e.edit);
        // The colour has to be read back from the reloaded note, or the change to clNone below
        // would be no change at all.
        ASSERT_EQ(border.background, clYellow);
        border.background = clNone;
        const QByteArray reopened = e.edit.saveRvf();
        ASSERT_TRUE(ApplyParagraphBorder(&e.edit, border));
        // Searches the saved bytes for the yellow, so a rest of it in the letters, the paragraphs
        // or the cell is found, wherever the reader may have put it.
        EXPECT_EQ(e.edit.saveRvf().count("#ffff00"), 0);
        // Seven past the start of "first" is inside the highlighted word "para". Aqua is 0, 255,
        // 255, and it has to survive the removal of the yellow around it.
        EXPECT_EQ(e.formatAt(first + 7).background().color(), QColor(0, 255, 255));
        e.edit.undo();
        EXPECT_EQ(e.edit.saveRvf(), reopened) << "one undo step";
        e.edit.redo();
        roundTrip(e.edit);
        EXPECT_EQ(e.edit.saveRvf().count("#ffff00"), 0);
        EXPECT_GT(e.edit.saveRvf().count("#00ffff"), 0);
    }
}

TEST(RichTextCommands, APageBreakStaysBeforeTheFirstPartOfASplitParagraph)
{
    Editor e(QStringLiteral("above"));
    e.caret(5);
    ASSERT_TRUE(InsertPageBreak(&e.edit));
    QTextDocument* doc = e.edit.document();
    // Lists the texts of the paragraphs that start a page. Qt copies the format of a paragraph to
    // both halves when it is split, so a break that is not taken off the second half would show
    // here as a second entry.
    const auto breaks = [doc] {
        QStringList texts;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                texts.append(b.text());
        return texts;
    };
    // Lines put in at once, then Enter at the end of a line and at the start
    // of the paragraph with the break: the page starts once, before the
    // first part.
    InsertText(&e.edit, QStringLiteral("one\ntwo"));
    // A real key event, so that the editor's own handling of Enter is what runs. Inserting a break
    // through a cursor would pass it by.
    QTest::keyClick(&e.edit, Qt::Key_Return);
    InsertText(&e.edit, QStringLiteral("three"));
    EXPECT_EQ(breaks(), QStringList{"one"});
    const QString before = doc->toHtml();
    e.caret(doc->find(QStringLiteral("one")).selectionStart());
    QTest::keyClick(&e.edit, Qt::Key_Return);
    // Splitting at the start leaves an empty first half. The break belongs to it and has moved off
    // "one", so the empty line is at the top of the new page.
    EXPECT_EQ(breaks(), QStringList{""});
    EXPECT_EQ(e.text(), QStringLiteral("above\r\n\r\none\r\ntwo\r\nthree"));
    e.edit.undo();
    EXPECT_EQ(doc->toHtml(), before) << "one undo step";
    // Enter in a paragraph without a break, and a line break within one,
    // leave the formats as they are.
    e.caret(2);
    // Position 2 is inside "above", which has no break: nothing has to be moved, and no break may
    // appear.
    QTest::keyClick(&e.edit, Qt::Key_Return);
    e.caret(doc->find(QStringLiteral("two")).selectionStart() + 1);
    // Shift with Enter makes a new line within the same paragraph, so this is not a split and
    // "one" stays the only paragraph with a break.
    QTest::keyClick(&e.edit, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(breaks(), QStringList{"one"});
    roundTrip(e.edit);
    EXPECT_EQ(breaks(), QStringList{"one"});
}

TEST(RichTextCommands, NewTablesAndFramesAreWrittenAlikeBeforeAndAfterReopening)
{
    Editor e(QStringLiteral("framed\nbefore the table\nafter"));
    e.caret(0);
    ASSERT_TRUE(ApplyParagraphBorder(&e.edit, ParagraphBorder{clNone, 1, clBlack, 4}));
    // The place for the table is looked up by the text, because the frame made before it has moved
    // the positions.
    e.caret(e.edit.document()->find(QStringLiteral("before the table")).selectionEnd());
    TableSettings settings;
    settings.rows = 2;
    settings.cols = 2;
    ASSERT_NE(InsertTable(&e.edit, settings), nullptr);
    InsertText(&e.edit, QStringLiteral("cell"));
    const QByteArray first = e.edit.saveRvf();
    roundTrip(e.edit);
    // Compared byte for byte: a default that the command leaves out and the reader fills in would
    // make the note differ at its first saving after opening, although nobody has changed it.
    EXPECT_EQ(e.edit.saveRvf(), first);
}

TEST(RichTextCommands, LinesPageBreaksAndFramesSurviveTheNoteFile)
{
    Editor e(QStringLiteral("above below"));
    e.caret(6);
    ASSERT_TRUE(InsertHorizontalLine(&e.edit));
    // Typing where the caret stands on the line itself.
    QTextCursor onLine = e.edit.textCursor();
    // Position 6 lies before "below", so the ruler now stands between "above " and it, and the
    // paragraph before the caret's is the ruler's own.
    onLine.movePosition(QTextCursor::PreviousBlock);
    e.edit.setTextCursor(onLine);
    InsertText(&e.edit, QStringLiteral("typed on the line"));
    roundTrip(e.edit);
    // The line is kept as a property of a paragraph, and text in that paragraph has to be written
    // along with it. The count of rulers further down shows that the line was kept as well.
    EXPECT_TRUE(e.text().contains(QLatin1String("typed on the line")));
    e.caret(e.edit.document()->characterCount() - 1);
    ASSERT_TRUE(InsertPageBreak(&e.edit));
    InsertText(&e.edit, QStringLiteral("next page"));
    e.caret(0);
    ASSERT_TRUE(ApplyParagraphBorder(&e.edit, ParagraphBorder{clYellow, 2, clRed, 3}));
    roundTrip(e.edit);
    const QTextDocument* doc = e.edit.document();
    int rulers = 0;
    int breaks = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        // Adds one for each paragraph that carries the property. Exactly one of each kind has to
        // be left after two reloads, neither lost nor copied to a neighbour.
        rulers += b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        breaks += (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) ? 1 : 0;
    }
    EXPECT_EQ(rulers, 1);
    EXPECT_EQ(breaks, 1);
    // The frame is at the start of the note, with an empty paragraph before it at 0, so 1 is in
    // the frame.
    e.caret(1);
    ASSERT_TRUE(IsCaretInTable(&e.edit)) << "the framed paragraph";
    const ParagraphBorder border = CaretParagraphBorder(&e.edit);
    EXPECT_DOUBLE_EQ(border.borderWidth, 2);
    EXPECT_EQ(border.borderColor, clRed);
    EXPECT_EQ(border.background, clYellow);
    EXPECT_TRUE(e.text().contains(QLatin1String("above")));
    EXPECT_TRUE(e.text().endsWith(QLatin1String("next page")));
}

TEST(RichTextCommands, PictureFilesAndTheirSize)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.jpg.png"));
    // The name has two extensions, and the content is that of the last one.
    ASSERT_TRUE(testsupport::writeBytes(picture, pngBytes(40, 20)));
    Editor e(QStringLiteral("x"));
    e.caret(1);
    EXPECT_FALSE(InsertPictureFile(&e.edit, dir.filePath(QStringLiteral("missing.png"))));
    // A folder is refused like a missing file. After both refusals the picture inserted next has
    // to be at position 1, right behind the x, so nothing may have been left by them.
    EXPECT_FALSE(InsertPictureFile(&e.edit, dir.path()));
    ASSERT_TRUE(InsertPictureFile(&e.edit, picture));
    e.select(1, 2);
    ASSERT_TRUE(IsPictureSelected(&e.edit));
    ASSERT_TRUE(ResizeSelectedPicture(&e.edit, QSizeF(20, 10)));
    EXPECT_EQ(SelectedPictureSize(&e.edit), QSizeF(20, 10));
    // Resizing changes the size the picture is shown at, not its data, so the natural size stays
    // what the file had.
    EXPECT_EQ(SelectedPictureNaturalSize(&e.edit), QSizeF(40, 20));
    // An empty size takes the set size away, and the picture is shown in its natural one again.
    ASSERT_TRUE(ResizeSelectedPicture(&e.edit, QSizeF()));
    EXPECT_EQ(SelectedPictureSize(&e.edit), QSizeF(40, 20));
}

// A picture is a character with a format of its own, and text inserted behind it takes the format
// of the character before the cursor unless told otherwise. Letters with a picture's format would
// be written as a picture and be lost as text, so the test follows them into the note file and
// into RTF.
TEST(RichTextCommands, TextInsertedRightBehindAPictureIsKeptInTheNoteFileAndInRtf)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(testsupport::writeBytes(picture, pngBytes(8, 8)));
    const QString textFile = dir.filePath(QStringLiteral("t.txt"));
    ASSERT_TRUE(testsupport::writeBytes(textFile, QByteArrayLiteral("from a file")));
    struct Case
    {
        const char* name;
        // Run with the caret right behind the picture; the text it puts in.
        std::function<bool(QVRichEdit*)> insert;
        QString text;
    };
    const Case cases[] = {
        {"inserted text (dates, user texts, suggestions)",
         [](QVRichEdit* e) { return InsertText(e, QStringLiteral("2024-03-05")); },
         QStringLiteral("2024-03-05")},
        {"paste as text",
         [](QVRichEdit* e) {
             QMimeData data;
             data.setText(QStringLiteral("pasted words"));
             return InsertMimeData(e, &data, PasteForm::PlainText);
         },
         QStringLiteral("pasted words")},
        {"inserted text file", [&textFile](QVRichEdit* e) { return InsertFile(e, textFile); },
         QStringLiteral("from a file")},
        // Sorting and joining a selection that starts with the picture.
        {"sorted lines",
         [](QVRichEdit* e) {
             // Selects the picture and all the text after it. The result is put in where the
             // selection began, so here too the format at that place is the picture's.
             e->setSelection(0, e->document()->characterCount() - 1);
             return SortSelectedLines(e, true);
         },
         QStringLiteral("after")},
        {"joined lines",
         [](QVRichEdit* e) {
             e->setSelection(0, e->document()->characterCount() - 1);
             return JoinSelectedLines(e);
         },
         QStringLiteral("after")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e;
        ASSERT_TRUE(InsertPictureFile(&e.edit, picture));
        InsertText(&e.edit, QStringLiteral("\nzeta\nafter"));
        // The picture is the character at 0, so 1 is right behind it. The text inserted before
        // this gives the sorting and the joining their lines.
        e.caret(1);
        ASSERT_TRUE(c.insert(&e.edit));
        ASSERT_TRUE(e.text().contains(c.text));
        // Checked in the editor first, where the cause would show; the two checks after it look at
        // what is written.
        EXPECT_FALSE(e.formatAt(e.edit.document()->find(c.text).selectionStart()).isImageFormat());

        QVRichEdit fromRtf;
        ASSERT_TRUE(fromRtf.loadRtf(e.edit.saveRtf()).ok);
        EXPECT_TRUE(fromRtf.plainText().contains(c.text))
            << "RTF (export, copy): " << fromRtf.plainText().toStdString();
        roundTrip(e.edit);
        EXPECT_TRUE(e.text().contains(c.text)) << "note file: " << e.text().toStdString();
    }
}

TEST(RichTextCommands, PrintableTextSize)
{
    // A4 at 600 dpi with a 1/6 inch unprintable border, 20 mm margins, 96 dpi
    // screen: 20 mm = 472 printer pixels, less the 100 pixel border.
    PrinterPage page;
    page.resolutionX = page.resolutionY = 600;
    page.physicalWidth = 4960;
    page.physicalHeight = 7016;
    page.offsetX = page.offsetY = 100;
    page.printableWidth = 4760;
    page.printableHeight = 6816;
    page.marginLeftMm = page.marginRightMm = page.marginTopMm = page.marginBottomMm = 20;
    const QSize size = PrintableTextSize(page, 96, 96);
    // The numbers: 4760 less 372 on both sides is 4016 printer pixels, and 4016 * 96 / 600 is 642
    // in whole numbers, so the width is 643. The height is 6072 * 96 / 600 = 971.52, which rounds
    // to 972.
    EXPECT_EQ(size.width(), (4760 - 372 - 372) * 96 / 600 + 1); // 642.56 rounds up
    EXPECT_EQ(size.height(), qRound((6816 - 372 - 372) * 96 / 600.0));
    // A page without any values has a resolution to divide by that was never filled in. The answer
    // is an empty size, which the caller can ask for.
    EXPECT_TRUE(PrintableTextSize(PrinterPage{}, 96, 96).isEmpty());
}

TEST(RichTextCommands, ReplaceAllOnAShownLongNoteKeepsTheViewAndTheFormats)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("line %1 cat and Cat\n").arg(i);
    Editor e(text);
    e.edit.resize(400, 300);
    e.edit.show();
    // A bold word keeps its format through the replacement.
    QTextCursor bold(e.edit.document());
    bold.setPosition(5);
    bold.setPosition(6, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(format);
    e.edit.showPosition(e.edit.document()->findBlockByNumber(200).position(), 0);
    const int scrolled = e.edit.verticalScrollBar()->value();
    // The view has to be scrolled for the comparison below to say anything; on a view at the top a
    // jump to the top could not be seen.
    ASSERT_GT(scrolled, 0);
    const QString before = e.text();

    FindOptions matchCase;
    matchCase.matchCase = true;
    // One hit per line, 400 in all, as the capital "Cat" does not match. The expected text is made
    // by a plain string replacement with blanks around the word, which leaves the same words
    // alone.
    EXPECT_EQ(ReplaceAll(&e.edit, QStringLiteral("cat"), QStringLiteral("dog"), matchCase), 400);
    EXPECT_EQ(e.edit.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(e.text(), QString(before).replace(QStringLiteral(" cat "), QStringLiteral(" dog ")));
    EXPECT_EQ(e.formatAt(5).fontWeight(), QFont::Bold);
    EXPECT_EQ(e.formatAt(8).fontWeight(), QFont::Normal);
    e.edit.undo();
    EXPECT_EQ(e.text(), before) << "one undo step";
}

// A long text pasted in any form, or inserted from a file, is laid out
// step by step by Qt's timer, not all at once (seconds a megabyte), and
// goes in one undo step.
TEST(RichTextCommands, ALongDropLandsOnTheLineItIsDroppedOn)
{
    // A long text dropped on a line far down a note scrolled to its end
    // goes in where it was dropped, in one undo step, while the caret
    // stands at the start.
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("Line %1 with some text").arg(i);
    Editor e(lines.join(QLatin1Char('\n')));
    e.edit.resize(500, 300);
    e.edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.edit));
    e.caret(0);
    e.edit.verticalScrollBar()->setValue(e.edit.verticalScrollBar()->maximum());
    QApplication::processEvents();
    const auto text = [&e] { return e.edit.document()->toPlainText(); };
    const QString before = text();
    // The index in the plain text can be used as a document position, since each break is one
    // character in both. The blank behind the number keeps the search to this line.
    const int target = before.indexOf(QStringLiteral("Line 77 "));
    QTextCursor at(e.edit.document());
    at.setPosition(target);
    const QPoint point = e.edit.cursorRect(at).center();
    ASSERT_TRUE(e.edit.viewport()->rect().contains(point));
    // Checks the way back from the point to the position before anything is dropped. If the point
    // did not lead to the target already, a failure below would say nothing about the drop.
    ASSERT_EQ(e.edit.cursorForPosition(point).position(), target);

    QMimeData data;
    const QString dropped =
        QStringLiteral("dropped ") + QString(70000, QLatin1Char('x')) + QStringLiteral(" ");
    data.setText(dropped);
    // A drop is only taken after the drag has entered the widget, so the enter event is sent
    // first. Both go to the viewport, the part of a scrolling widget that gets the mouse.
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.edit.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.edit.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(text().indexOf(QStringLiteral("dropped ")), target);
    // Compared inside EXPECT_TRUE, so a failure does not print two texts of 70,000 letters.
    EXPECT_TRUE(text() == QString(before).insert(target, dropped));
    e.edit.undo();
    EXPECT_TRUE(text() == before) << "one undo step";
}

TEST(RichTextCommands, LongPastesAndInsertedFilesLayOutNothingBelowTheView)
{
    QStringList lines;
    for (int i = 0; i < 8000; ++i)
        lines << QStringLiteral("line %1 of a long pasted log").arg(i);
    const QString text = lines.join(QLatin1String("\r\n"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log.txt"));
    ASSERT_TRUE(testsupport::writeBytes(file, text.toUtf8()));
    // Three ways for the same 8000 lines. The data objects are made inside the lambdas, as they
    // are needed only while the insertion runs.
    const std::vector<std::pair<const char*, std::function<bool(QVRichEdit*)>>> inserts = {
        {"text",
         [&](QVRichEdit* e) {
             QMimeData data;
             data.setText(text);
             return InsertMimeData(e, &data);
         }},
        {"html",
         [&](QVRichEdit* e) {
             QMimeData data;
             data.setHtml(QStringLiteral("<p>") + lines.join(QLatin1String("</p><p>")) +
                          QStringLiteral("</p>"));
             return InsertMimeData(e, &data);
         }},
        {"file", [&](QVRichEdit* e) { return InsertFile(e, file); }},
    };
    for (const auto& [name, insert] : inserts) {
        SCOPED_TRACE(name);
        Editor e(QStringLiteral("end"));
        e.edit.resize(500, 300);
        e.edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&e.edit));
        e.caret(0);
        ASSERT_TRUE(insert(&e.edit));
        // The caret was at the start, so "end" follows the last line directly, without a break
        // between them. The text has to be there in full at once, even though its layout is not.
        EXPECT_EQ(e.text(), text + QStringLiteral("end"));
        // This has to be asked before events are processed, as laying out goes on in them and
        // would reach the last paragraph in time. Paragraphs without a layout have no lines; the
        // last one, thousands of lines below a view of 300 pixels, must still be without.
        EXPECT_EQ(e.edit.document()->lastBlock().layout()->lineCount(), 0) << "all of it was laid out";
        e.edit.undo();
        EXPECT_EQ(e.text(), QStringLiteral("end"));
    }
}
