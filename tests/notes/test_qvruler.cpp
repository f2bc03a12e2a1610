// The ruler above a note's editor: where it puts the text area and the
// paragraph's indents, and what dragging its marks does to the paragraphs.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextTable>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "qvrichedit.h"
#include "qvruler.h"
#include "richtextcommands.h"

namespace {

// Pixels in a centimetre at 96 pixels to the inch, about 37.8.
constexpr qreal Centimetre = 96.0 / 2.54;

// Sets up a ruler above an editor in a real, shown window. The helpers prepare paragraphs and drag
// marks with mouse events, so the tests see the ruler as a user would.
class RulerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Ruler and editor are children of the window, which deletes them; the plain pointers
        // below must not be deleted separately.
        ruler = new QVRuler(window.get());
        editor = new QVRichEdit(window.get());
        layout->addWidget(ruler);
        layout->addWidget(editor, 1);
        ruler->setEditor(editor);
        window->resize(700, 400);
        window->show();
        // The tests read line layouts and map positions between widgets, which needs a window that
        // has been laid out and shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Paragraphs of text; the caret goes to the start of paragraph `caret`.
    void setParagraphs(const QStringList& texts, int caret = 0)
    {
        // Each newline starts a new paragraph, so a text's index in the list is its paragraph
        // number in the other helpers.
        editor->loadPlainText(texts.join(QLatin1Char('\n')));
        placeCaret(caret);
    }

    void placeCaret(int paragraph)
    {
        QTextCursor cursor(editor->document()->findBlockByNumber(paragraph));
        editor->setTextCursor(cursor);
        // Lets pending events run, so the ruler has caught up with the new caret before a test
        // reads its geometry.
        QCoreApplication::processEvents();
    }

    // `first` is relative to `left`, as in Qt's text indent: left 60 with first -30 puts the first
    // line at 30. It edits the document directly and leaves undo steps, so tests that look at undo
    // clear the history afterwards.
    void setFormat(int paragraph, qreal left, qreal first, qreal right, bool rightToLeft = false)
    {
        QTextCursor cursor(editor->document()->findBlockByNumber(paragraph));
        // Starts from the paragraph's present format, because setBlockFormat replaces all of it
        // and would otherwise drop properties not set here.
        QTextBlockFormat format = cursor.blockFormat();
        format.setLeftMargin(left);
        format.setTextIndent(first);
        format.setRightMargin(right);
        format.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        cursor.setBlockFormat(format);
        QCoreApplication::processEvents();
    }

    QTextBlockFormat format(int paragraph) const
    {
        return editor->document()->findBlockByNumber(paragraph).blockFormat();
    }

    // Drags a mark by `dx` ruler pixels.
    void drag(QVRuler::Mark mark, int dx, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint from = ruler->markPoint(mark);
        QTest::mousePress(ruler, Qt::LeftButton, modifiers, from);
        // The moves are built by hand to carry the held left button and the modifiers. For a move
        // event the button that caused it is NoButton, and the held one goes into the buttons
        // argument. There are two moves, halfway and to the end, so the drag passes an
        // intermediate position.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx / 2, 0)),
                         ruler->mapToGlobal(QPointF(from + QPoint(dx / 2, 0))), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QCoreApplication::sendEvent(ruler, &move);
        QMouseEvent last(QEvent::MouseMove, QPointF(from + QPoint(dx, 0)),
                         ruler->mapToGlobal(QPointF(from + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QCoreApplication::sendEvent(ruler, &last);
        QTest::mouseRelease(ruler, Qt::LeftButton, modifiers, from + QPoint(dx, 0));
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QVRuler* ruler = nullptr;
    QVRichEdit* editor = nullptr;
};

// Compares the marks with two sources: positions worked out from the paragraph's format, and the
// places where the layout really put the lines.
TEST_F(RulerTest, MarksStandWhereTheParagraphsLinesBeginAndEnd)
{
    struct Case
    {
        const char* name;
        qreal left, first, right;
        bool rightToLeft;
        int zoom;
        int level = 0;
    };
    const Case cases[] = {
        {"plain", 0, 0, 0, false, 100},           {"indented", 40, 25, 30, false, 100},
        {"hanging", 60, -30, 0, false, 100},      {"zoomed", 40, 25, 30, false, 200},
        {"right to left", 40, 25, 30, true, 100}, {"one level in, zoomed", 10, 0, 0, false, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turns 400 letters into 50 words of seven letters and a space, so the text can wrap. A
        // second line is needed, as the leading mark describes the lines after the first.
        setParagraphs(
            {QString(400, QLatin1Char('x')).replace(QLatin1String("xxxxxxxx"), QLatin1String("xxxxxxx ")),
             QStringLiteral("second")});
        setFormat(0, c.left, c.first, c.right, c.rightToLeft);
        // Carries nothing but the indent level, so merging it leaves the margins and direction
        // from setFormat in place.
        QTextBlockFormat level;
        level.setIndent(c.level);
        QTextCursor(editor->document()->firstBlock()).mergeBlockFormat(level);
        editor->setZoomPercent(c.zoom);
        placeCaret(0);
        const QVRuler::Geometry g = ruler->geometry();
        ASSERT_TRUE(g.valid);
        EXPECT_EQ(g.rightToLeft, c.rightToLeft);
        const qreal scale = c.zoom / 100.0;
        EXPECT_NEAR(g.scale, scale, 0.02);
        // Where the paragraph's lines stand in the ruler's coordinates.
        const QTextBlock block = editor->document()->firstBlock();
        // The block's left edge in the document plus the viewport's left edge in the ruler. No
        // scroll offset is subtracted, so this holds while the editor is not scrolled sideways.
        const qreal origin = editor->document()->documentLayout()->blockBoundingRect(block).left() +
                             ruler->mapFromGlobal(editor->viewport()->mapToGlobal(QPoint(0, 0))).x();
        const QTextLine firstLine = block.layout()->lineAt(0);
        const QTextLine secondLine = block.layout()->lineAt(1);
        ASSERT_TRUE(secondLine.isValid());
        // Qt lays a paragraph's margins out unscaled by the zoom.
        const qreal levelWidth = c.level * editor->document()->indentWidth() * scale;
        // The level's width grows with the zoom but the margins do not: in the last case the
        // leading mark stands at 10 plus twice the indent width from the area's left. From right
        // to left the sides swap: with left 40 and right 30, leading is 30 in from the right edge
        // and trailing 40 in from the left.
        const qreal leading = c.rightToLeft ? g.areaRight - c.right : g.areaLeft + c.left + levelWidth;
        const qreal trailing = c.rightToLeft ? g.areaLeft + c.left : g.areaRight - c.right;
        EXPECT_NEAR(g.leading, leading, 1);
        EXPECT_NEAR(g.trailing, trailing, 1);
        if (!c.rightToLeft) {
            EXPECT_NEAR(g.firstLine, origin + firstLine.x(), 1);
            EXPECT_NEAR(g.leading, origin + secondLine.x(), 1);
            EXPECT_NEAR(g.trailing, origin + secondLine.x() + secondLine.width(), 1);
        } else {
            // A line's x is its left edge, so in a right-to-left paragraph the beginning of the
            // line is x plus width.
            EXPECT_NEAR(g.firstLine, origin + firstLine.x() + firstLine.width(), 1);
            EXPECT_NEAR(g.leading, origin + secondLine.x() + secondLine.width(), 1);
            EXPECT_NEAR(g.trailing, origin + secondLine.x(), 1);
        }
        EXPECT_NEAR(qAbs(g.firstLine - g.leading), qAbs(c.first), 1);
        // The editor is shared by all cases, so the zoom is put back before the next one.
        editor->setZoomPercent(100);
    }
}

// Inside a table the ruler measures the caret's cell, not the page: moving the caret from the
// first to the third cell has to move the whole area.
TEST_F(RulerTest, TheAreaIsTheTableCellTheCaretStandsIn)
{
    setParagraphs({QStringLiteral("before")});
    QTextCursor cursor = editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    QTextTable* table = cursor.insertTable(1, 3);
    editor->setTextCursor(table->cellAt(0, 0).firstCursorPosition());
    QCoreApplication::processEvents();
    // Kept as a copy, because the ruler's geometry changes as soon as the caret goes to another
    // cell.
    const QVRuler::Geometry first = ruler->geometry();
    editor->setTextCursor(table->cellAt(0, 2).firstCursorPosition());
    QCoreApplication::processEvents();
    const QVRuler::Geometry third = ruler->geometry();
    ASSERT_TRUE(first.valid && third.valid);
    EXPECT_GT(third.areaLeft, first.areaRight) << "the third cell lies right of the first";
    const QRect caret = editor->cursorRect();
    // cursorRect is in viewport coordinates and the marks are in the ruler's, so the point goes
    // through global coordinates. The cell is empty, so the caret stands where its text would
    // begin.
    const qreal caretX = ruler->mapFromGlobal(editor->viewport()->mapToGlobal(caret.topLeft())).x();
    EXPECT_NEAR(third.leading, caretX, 3) << "the cell's text begins at its leading mark";
}

TEST_F(RulerTest, TheAreaFollowsHorizontalScrolling)
{
    // Makes the lines wider than the 700 pixel window, so there is something to scroll.
    editor->setLineBreakAtWidth(1500);
    setParagraphs({QString(300, QLatin1Char('w'))});
    const QVRuler::Geometry before = ruler->geometry();
    QScrollBar* bar = editor->horizontalScrollBar();
    // A scroll bar limits values to its range; with a smaller maximum the next call would scroll
    // less than 100 and the expected shift would be wrong.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    QCoreApplication::processEvents();
    const QVRuler::Geometry after = ruler->geometry();
    EXPECT_NEAR(after.areaLeft, before.areaLeft - 100, 1);
    EXPECT_NEAR(after.areaRight, before.areaRight - 100, 1);

    // Without word wrap a short paragraph's area is as wide as the longest.
    editor->setWordWrap(false);
    editor->loadPlainText(QString(300, QLatin1Char('w')) + QStringLiteral("\nshort"));
    placeCaret(0);
    const QVRuler::Geometry longest = ruler->geometry();
    placeCaret(1);
    const QVRuler::Geometry shortOne = ruler->geometry();
    EXPECT_GT(longest.areaRight - longest.areaLeft, editor->viewport()->width());
    // Both paragraphs share one area, so the right edge must not jump when the caret goes from the
    // long line to the short one.
    EXPECT_NEAR(shortOne.areaRight, longest.areaRight, 1);
    EXPECT_NEAR(shortOne.trailing, shortOne.areaRight, 1);
}

TEST_F(RulerTest, DraggingMarksChangesTheSelectedParagraphsInOneUndoStep)
{
    setParagraphs({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    setFormat(0, 20, 10, 0);
    setFormat(1, 20, 10, 0);
    editor->clearUndo();
    // The selection begins one character into the first paragraph and ends one character into the
    // second. Paragraphs that are just partly selected must still change as a whole.
    editor->setSelection(editor->document()->findBlockByNumber(0).position() + 1,
                         editor->document()->findBlockByNumber(1).position() + 1);
    QCoreApplication::processEvents();
    const QVRuler::Geometry start = ruler->geometry();

    // The bottom mark: the other lines move about a centimetre, to the
    // nearest quarter of one; the first line stays where it stands.
    drag(QVRuler::Mark::Leading, qRound(Centimetre + 2));
    const qreal quarter = Centimetre / 4;
    // The resulting position is snapped, not the distance dragged: 20 + 37.8 + 2 is about 59.8, or
    // 6.3 quarters of 9.45, which rounds to 6 quarters, about 56.7.
    const qreal snapped = std::round((20 + Centimetre + 2) / quarter) * quarter;
    for (int paragraph : {0, 1}) {
        SCOPED_TRACE(paragraph);
        EXPECT_NEAR(format(paragraph).leftMargin(), snapped, 0.01);
        // The first line stood at 20 + 10 = 30 and must stay there, so its indent becomes about
        // -26.7 as the left margin grows.
        EXPECT_NEAR(format(paragraph).leftMargin() + format(paragraph).textIndent(), 30, 0.01);
    }
    EXPECT_DOUBLE_EQ(format(2).leftMargin(), 0) << "a paragraph outside the selection keeps its indents";
    EXPECT_NEAR(ruler->geometry().leading, start.leading + snapped - 20, 1);

    editor->undo();
    EXPECT_DOUBLE_EQ(format(0).leftMargin(), 20);
    EXPECT_DOUBLE_EQ(format(1).textIndent(), 10);
    // The history was cleared after the setup, so a single undo must use up everything the drag
    // added.
    EXPECT_FALSE(editor->canUndo()) << "the drag was one undo step";

    // The box moves both; the top mark only the first line; the trailing
    // mark the right indent. Alt leaves the position unsnapped.
    editor->setSelection(editor->document()->findBlockByNumber(0).position() + 1,
                         editor->document()->findBlockByNumber(1).position() + 1);
    // Worked through from left 20 and first 10: the box takes left to 50 and keeps first at 10,
    // the top mark takes first to 10 - 40 = -30, and the trailing mark moved left by 50 makes the
    // right margin 50.
    drag(QVRuler::Mark::Both, 30, Qt::AltModifier);
    drag(QVRuler::Mark::FirstLine, -40, Qt::AltModifier);
    drag(QVRuler::Mark::Trailing, -50, Qt::AltModifier);
    for (int paragraph : {0, 1}) {
        SCOPED_TRACE(paragraph);
        EXPECT_NEAR(format(paragraph).leftMargin(), 50, 0.01);
        EXPECT_NEAR(format(paragraph).textIndent(), -30, 0.01);
        EXPECT_NEAR(format(paragraph).rightMargin(), 50, 0.01);
    }
}

TEST_F(RulerTest, MarksStayInsideTheAreaAndDoNotMoveWhileReadOnly)
{
    setParagraphs({QStringLiteral("one")});
    setFormat(0, 10, 0, 0);
    drag(QVRuler::Mark::Leading, -300);
    EXPECT_DOUBLE_EQ(format(0).leftMargin(), 0) << "the indent stops at the area's edge";
    // The left margin goes from 10 to 0 while the first line stays at 10, so the difference turns
    // up as a text indent of 10.
    EXPECT_NEAR(format(0).textIndent(), 10, 0.01) << "the first line stays where it stood";
    drag(QVRuler::Mark::Trailing, -5000);
    const QVRuler::Geometry g = ruler->geometry();
    // The limit counts from whichever of the two leading marks stands further in; here that is the
    // first line, at 10.
    EXPECT_GE(g.trailing - qMax(g.leading, g.firstLine), 19) << "some room is left for the text";

    // Sets all three values, so the right margin left by the previous drag is gone before the
    // read-only check.
    setFormat(0, 10, 0, 0);
    editor->setReadOnly(true);
    drag(QVRuler::Mark::Leading, 100);
    EXPECT_DOUBLE_EQ(format(0).leftMargin(), 10);
}

// In a right-to-left paragraph the leading mark belongs to the right margin and the trailing mark
// to the left one, and the sign of the drag turns round with them.
TEST_F(RulerTest, DraggingInARightToLeftParagraphChangesItsRightSide)
{
    setParagraphs({QStringLiteral("שלום עולם")});
    setFormat(0, 0, 0, 0, true);
    editor->clearUndo();
    // The leading mark stands at the right; dragging it left indents.
    drag(QVRuler::Mark::Leading, -qRound(Centimetre));
    // The drag of 38 pixels is snapped to four quarters, exactly one centimetre, which is why the
    // tolerance can be this small.
    EXPECT_NEAR(format(0).rightMargin(), Centimetre, 0.01);
    EXPECT_DOUBLE_EQ(format(0).leftMargin(), 0);
    // The trailing mark stands at the left here, so dragging it to the right makes the left margin
    // larger.
    drag(QVRuler::Mark::Trailing, 40, Qt::AltModifier);
    EXPECT_NEAR(format(0).leftMargin(), 40, 0.6);
}

} // namespace
