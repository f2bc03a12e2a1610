// Mouse and key editing of the diagram view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGraphicsTextItem>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUndoStack>
#include <QWheelEvent>

#include "qvdiagrambar.h"
#include "qvdiagramscene.h"
#include "qvdiagramview.h"

namespace {

class ViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(800, 600);
        view.show();
    }
    QPoint at(double x, double y) const { return view.mapFromScene(QPointF(x, y)); }
    void drag(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, modifiers, at(from.x(), from.y()));
        QTest::mouseMove(view.viewport(), at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(view.viewport(), at(to.x(), to.y()));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, modifiers, at(to.x(), to.y()));
    }
    int addBlock(const QRectF& rect)
    {
        return view.diagram()->addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, rect));
    }
    QGraphicsTextItem* editor() const
    {
        for (QGraphicsItem* item : view.diagram()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
                return text;
        return nullptr;
    }

    DiagramView view;
};

} // namespace

TEST_F(ViewTest, InsertToolPlacesOneBlockInOneStep)
{
    QSignalSpy inserted(&view, &DiagramView::elementInserted);
    // A handler of the insert signal changes the new element: that joins the
    // insert's undo step.
    QObject::connect(&view, &DiagramView::elementInserted, [this](int id) {
        view.diagram()->setElementText(id, 0, QStringLiteral("named"));
    });
    ASSERT_TRUE(view.startInsertByClassName(QStringLiteral("TFlowActionBlock")));
    EXPECT_FALSE(view.startInsertByClassName(QStringLiteral("TNoSuchBlock")));
    EXPECT_TRUE(view.isInserting());
    drag(QPointF(50, 50), QPointF(200, 120));
    ASSERT_EQ(inserted.count(), 1);
    const int id = inserted[0][0].toInt();
    const DiagramElementData* block = view.diagram()->element(id);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->rect, QRectF(50, 50, 150, 70));
    EXPECT_EQ(block->textCells[0].text, QStringLiteral("named"));
    EXPECT_FALSE(view.isInserting()); // one element per tool
    EXPECT_EQ(view.diagram()->undoStack()->count(), 1);
    EXPECT_EQ(view.diagram()->selectedIds(), QList<int>({id}));
    view.diagram()->undo();
    EXPECT_EQ(view.diagram()->elementCount(), 0);

    // A click without dragging gives a block of the default size.
    view.startInsertBlock(DiagramBlockShape::Ellipse);
    drag(QPointF(300, 300), QPointF(300, 300));
    EXPECT_EQ(view.diagram()->element(inserted[1][0].toInt())->rect.size(), QSizeF(120, 60));
}

TEST_F(ViewTest, LineToolLinksTheBlocksItStartsAndEndsOn)
{
    const int a = addBlock(QRectF(20, 20, 100, 60));
    const int b = addBlock(QRectF(300, 20, 100, 60));
    QSignalSpy linked(&view, &DiagramView::linkAdded);
    view.startInsertByClassName(QStringLiteral("TDiagramSideLine"));
    drag(QPointF(70, 50), QPointF(350, 50));
    ASSERT_EQ(linked.count(), 1);
    const DiagramElementData* line = view.diagram()->element(linked[0][0].toInt());
    EXPECT_EQ(line->lineKind, DiagramLineKind::SideLine);
    EXPECT_EQ(line->sourceBlock, a);
    EXPECT_EQ(line->targetBlock, b);

    // A line drawn on empty space links nothing and raises no link event.
    view.startInsertLine(DiagramLineKind::Straight);
    drag(QPointF(100, 300), QPointF(250, 350));
    EXPECT_EQ(linked.count(), 1);
}

TEST_F(ViewTest, DraggingMovesTheSelectionInOneUndoStep)
{
    const int a = addBlock(QRectF(20, 20, 100, 60));
    const int b = addBlock(QRectF(200, 20, 100, 60));
    view.diagram()->clearUndo();
    const QString before = view.diagram()->streamText();

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(250, 50));
    EXPECT_EQ(view.diagram()->selectedIds(), QList<int>({b}));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at(70, 50));
    EXPECT_EQ(view.diagram()->selectedIds(), QList<int>({b, a}));
    EXPECT_EQ(view.diagram()->undoStack()->count(), 0); // selecting is no change

    drag(QPointF(70, 50), QPointF(100, 90));
    EXPECT_EQ(view.diagram()->element(a)->rect.topLeft(), QPointF(50, 60));
    EXPECT_EQ(view.diagram()->element(b)->rect.topLeft(), QPointF(230, 60));
    EXPECT_EQ(view.diagram()->undoStack()->count(), 1);
    view.diagram()->undo();
    EXPECT_EQ(view.diagram()->streamText(), before);

    // Resizing by the bottom-right handle.
    view.diagram()->selectElement(a);
    drag(QPointF(120, 80), QPointF(160, 140));
    EXPECT_EQ(view.diagram()->element(a)->rect, QRectF(20, 20, 140, 120));
    // A rubber band on empty space selects what lies fully inside it.
    drag(QPointF(5, 5), QPointF(400, 200));
    EXPECT_EQ(view.diagram()->selectedIds().size(), 2);
}

TEST_F(ViewTest, ARubberBandSelectsTheShapesDrawnInsideIt)
{
    // A band drawn a few pixels around shapes missed them: only those with
    // some ten pixels of room on every side (twenty past an arrow head)
    // were taken.
    const int a = addBlock(QRectF(40, 40, 100, 60));
    DiagramElementData shadowed = qvdiagram::NewBlock(DiagramBlockShape::RoundRect, QRectF(200, 40, 100, 60));
    shadowed.shadow = true;
    const int b = view.diagram()->addElement(shadowed);
    DiagramElementData arrow =
        qvdiagram::NewLine(DiagramLineKind::Straight, QPointF(40, 200), QPointF(300, 200));
    arrow.targetArrow.shape = asSolidArrow;
    const int line = view.diagram()->addElement(arrow);
    const int far = addBlock(QRectF(500, 300, 80, 40));
    for (const double zoom : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(zoom);
        view.setZoom(zoom);
        view.scrollToOrigin();
        const double room = 3 / zoom; // three pixels on the screen
        view.diagram()->clearElementSelection();
        drag(QPointF(40 - room, 40 - room), QPointF(300 + room, 100 + room));
        EXPECT_EQ(QSet<int>(view.diagram()->selectedIds().cbegin(), view.diagram()->selectedIds().cend()),
                  QSet<int>({a, b}));
        // Drawn the other way round, around the line with its arrow head
        // (started off the line, which a press on would move).
        const double off = 12 / zoom;
        drag(QPointF(300 + room, 200 + off), QPointF(40 - room, 200 - off));
        EXPECT_EQ(view.diagram()->selectedIds(), QList<int>{line});
        // A band that cuts through a shape leaves it out.
        drag(QPointF(40 - room, 40 - room), QPointF(250, 100 + room));
        EXPECT_EQ(view.diagram()->selectedIds(), QList<int>{a});
        // With Ctrl the band adds to the selection.
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at(490, 290));
        QTest::mouseMove(view.viewport(), at(550, 320));
        QTest::mouseMove(view.viewport(), at(590, 350));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at(590, 350));
        EXPECT_EQ(view.diagram()->selectedIds(), QList<int>({a, far}));
        EXPECT_FALSE(view.isDragging());
    }
    EXPECT_EQ(view.diagram()->undoStack()->count(), 4) << "selecting changes nothing";
}

TEST_F(ViewTest, ADragThatLostItsReleaseEndsAsItsOwnStep)
{
    // Another window takes the mouse during a drag, so the release never
    // comes: the drag ends at the next move without the button or the next
    // press; undo works again and later changes are steps of their own.
    const int a = addBlock(QRectF(20, 20, 100, 60));
    view.diagram()->clearUndo();
    auto lose = [&](bool byMove) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at(70, 50));
        QTest::mouseMove(view.viewport(), at(90, 60));
        QTest::mouseMove(view.viewport(), at(100, 70));
        if (byMove) {
            QMouseEvent move(QEvent::MouseMove, at(300, 300), view.viewport()->mapToGlobal(at(300, 300)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view.viewport(), &move);
        } else {
            QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(500, 400));
        }
        // QTest's own record of the pressed button is cleared by a release.
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at(500, 400));
    };
    for (const bool byMove : {true, false}) {
        const qsizetype steps = view.diagram()->undoStack()->count();
        lose(byMove);
        EXPECT_FALSE(view.diagram()->inChange()) << byMove;
        EXPECT_EQ(view.diagram()->undoStack()->count(), steps + 1) << byMove;
        EXPECT_EQ(view.diagram()->element(a)->rect.topLeft(), QPointF(50, 40)) << byMove;
        view.diagram()->undo();
        EXPECT_EQ(view.diagram()->element(a)->rect.topLeft(), QPointF(20, 20)) << byMove;
        view.diagram()->clearUndo();
    }
}

TEST_F(ViewTest, DispatchedKeysAreOnlyReported)
{
    const int a = addBlock(QRectF(20, 20, 100, 60));
    view.diagram()->selectElement(a);
    QSignalSpy keys(&view, &DiagramView::keyDown);
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Delete, Qt::NoModifier},
                                         std::pair{Qt::Key_F2, Qt::NoModifier},
                                         std::pair{Qt::Key_C, Qt::ControlModifier},
                                         std::pair{Qt::Key_X, Qt::ControlModifier},
                                         std::pair{Qt::Key_V, Qt::ControlModifier}})
        QTest::keyClick(&view, key, modifiers);
    QList<int> reported;
    for (const QList<QVariant>& k : keys)
        if (k[0].toInt() != Qt::Key_Control)
            reported.append(k[0].toInt());
    EXPECT_EQ(reported, QList<int>({Qt::Key_Delete, Qt::Key_F2, Qt::Key_C, Qt::Key_X, Qt::Key_V}));
    EXPECT_NE(view.diagram()->element(a), nullptr); // the view did not delete
    EXPECT_FALSE(view.isEditingText());
    EXPECT_EQ(view.diagram()->undoStack()->count(), 1);
    // Arrow keys nudge the selection.
    QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_EQ(view.diagram()->element(a)->rect.left(), 21);
}

TEST_F(ViewTest, ARunOfArrowKeyStepsIsOneUndoStep)
{
    // A held arrow key over a large selection must not keep a copy of every
    // element for each step: a run of steps of the same elements is one
    // undo step; other elements or another change start a new one.
    const int a = addBlock(QRectF(20, 20, 100, 60));
    const int b = addBlock(QRectF(200, 20, 100, 60));
    QUndoStack* undo = view.diagram()->undoStack();
    view.diagram()->clearUndo();
    view.diagram()->selectElements({a, b});
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_EQ(undo->count(), 1);
    EXPECT_EQ(view.diagram()->element(a)->rect.topLeft(), QPointF(50, 21));
    EXPECT_EQ(view.diagram()->element(b)->rect.topLeft(), QPointF(230, 21));

    view.diagram()->selectElement(a);
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Left);
    EXPECT_EQ(undo->count(), 2) << "other elements";
    drag(QPointF(60, 50), QPointF(60, 150));
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(undo->count(), 4) << "a drag between two runs";

    undo->undo();
    undo->undo();
    EXPECT_EQ(view.diagram()->element(a)->rect.topLeft(), QPointF(48, 21));
    undo->undo();
    EXPECT_EQ(view.diagram()->element(a)->rect.topLeft(), QPointF(50, 21));
    undo->undo();
    EXPECT_EQ(view.diagram()->element(a)->rect.topLeft(), QPointF(20, 20));
    EXPECT_EQ(view.diagram()->element(b)->rect.topLeft(), QPointF(200, 20));
    undo->redo();
    EXPECT_EQ(view.diagram()->element(b)->rect.topLeft(), QPointF(230, 21));
}

TEST_F(ViewTest, ArrowKeysKeepTheMovedElementsInSight)
{
    // Moved past the edge of what the view showed, the element went out of
    // sight, and the view stayed where it was.
    const int a = addBlock(QRectF(10, 100, 100, 60));
    const int b = addBlock(QRectF(700, 450, 100, 60));
    auto shown = [this] { return view.mapToScene(view.viewport()->rect()).boundingRect(); };
    view.diagram()->selectElement(a);
    for (int i = 0; i < 60; ++i)
        QTest::keyClick(&view, Qt::Key_Left);
    ASSERT_EQ(view.diagram()->element(a)->rect.left(), -50);
    EXPECT_TRUE(shown().contains(view.diagram()->element(a)->rect)) << "left";

    view.diagram()->selectElement(b);
    for (int i = 0; i < 300; ++i)
        QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_TRUE(shown().contains(view.diagram()->element(b)->rect)) << "down";
    for (int i = 0; i < 400; ++i)
        QTest::keyClick(&view, Qt::Key_Right);
    EXPECT_TRUE(shown().contains(view.diagram()->element(b)->rect)) << "right";
}

TEST_F(ViewTest, TheWheelZoomsAboutThePointUnderThePointer)
{
    // Zoomed in about the middle of the window, a shape near its edge under
    // the pointer went out of sight.
    addBlock(QRectF(30, 30, 80, 50));
    addBlock(QRectF(2400, 1800, 80, 50));
    auto wheel = [this](const QPoint& at, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    };
    const QPoint corners[] = {view.viewport()->rect().bottomRight() - QPoint(20, 20), QPoint(20, 20),
                              QPoint(view.viewport()->width() - 20, 20), view.viewport()->rect().center()};
    for (const QPoint& pointer : corners) {
        // Also in a window laid out from the right (a Hebrew or Arabic user
        // interface), whose scroll bar runs the other way.
        view.setLayoutDirection(pointer == corners[1] ? Qt::RightToLeft : Qt::LeftToRight);
        for (const int delta : {120, 120, 120, -120, -120, -120, -120}) {
            SCOPED_TRACE(
                QStringLiteral("%1,%2 by %3").arg(pointer.x()).arg(pointer.y()).arg(delta).toStdString());
            const QPointF under = view.mapToScene(pointer);
            const double zoom = view.zoom();
            wheel(pointer, delta, Qt::ControlModifier);
            ASSERT_NE(view.zoom(), zoom);
            const QPointF moved = view.mapFromScene(under) - QPointF(pointer);
            // As far as the scroll bars reach: at an edge of the diagram the
            // view cannot go further.
            const auto inside = [](const QScrollBar* bar) {
                return bar->value() > bar->minimum() && bar->value() < bar->maximum();
            };
            if (inside(view.horizontalScrollBar())) {
                EXPECT_LE(std::abs(moved.x()), 1.5);
            }
            if (inside(view.verticalScrollBar())) {
                EXPECT_LE(std::abs(moved.y()), 1.5);
            }
        }
    }
    view.setLayoutDirection(Qt::LeftToRight);
    // Without Ctrl the wheel scrolls and keeps the zoom.
    const double zoom = view.zoom();
    const int top = view.verticalScrollBar()->value();
    wheel(QPoint(100, 100), -120, {});
    EXPECT_EQ(view.zoom(), zoom);
    EXPECT_GT(view.verticalScrollBar()->value(), top);
}

TEST_F(ViewTest, InPlaceTextEditingOfTheOutermostGroup)
{
    const int a = addBlock(QRectF(20, 20, 100, 60));
    const int b = addBlock(QRectF(200, 20, 100, 60));
    view.diagram()->clearUndo();
    QSignalSpy doubleClicks(&view, &DiagramView::elementDoubleClicked);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, at(70, 50));
    EXPECT_EQ(doubleClicks.count(), 1);
    EXPECT_FALSE(view.isEditingText()); // reported only; the main window decides

    view.diagram()->selectElement(a);
    ASSERT_TRUE(view.startTextEdit());
    ASSERT_TRUE(editor());
    editor()->setPlainText(QString::fromUtf8("Zählung"));
    view.finishTextEdit(true);
    EXPECT_FALSE(view.isEditingText());
    EXPECT_EQ(view.diagram()->element(a)->textCells[0].text, QString::fromUtf8("Zählung"));
    EXPECT_EQ(view.diagram()->undoStack()->count(), 1);

    // Escape-style cancel keeps the old text.
    view.startTextEdit();
    editor()->setPlainText(QStringLiteral("dropped"));
    view.finishTextEdit(false);
    EXPECT_EQ(view.diagram()->element(a)->textCells[0].text, QString::fromUtf8("Zählung"));

    view.diagram()->selectElements({a, b});
    view.diagram()->groupSelection();
    const int group = view.diagram()->firstSelectedId();
    ASSERT_TRUE(view.startTextEdit());
    editor()->setPlainText(QStringLiteral("the group"));
    view.finishTextEdit(true);
    ASSERT_EQ(view.diagram()->element(group)->textCells.size(), 1);
    EXPECT_EQ(view.diagram()->element(group)->textCells[0].text, QStringLiteral("the group"));
    EXPECT_EQ(view.diagram()->element(a)->textCells[0].text, QString::fromUtf8("Zählung"));
}

TEST_F(ViewTest, ARightClickOnTheTextBeingTypedKeepsItsElementForThePopup)
{
    // The popup menu then acts on the element: it stays selected, with the
    // text typed so far taken in as one step.
    const int a = addBlock(QRectF(20, 20, 160, 60));
    addBlock(QRectF(300, 20, 100, 60));
    view.diagram()->clearUndo();
    view.diagram()->selectElement(a);
    ASSERT_TRUE(view.startTextEdit());
    editor()->setPlainText(QStringLiteral("Grandmother"));
    const QPoint onText = view.mapFromScene(editor()->sceneBoundingRect().center());
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, onText);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, {}, onText);
    EXPECT_FALSE(view.isEditingText());
    EXPECT_EQ(view.diagram()->selectedIds(), QList<int>{a});
    EXPECT_EQ(view.diagram()->element(a)->textCells[0].text, QStringLiteral("Grandmother"));
    EXPECT_EQ(view.diagram()->undoStack()->count(), 1);
}

TEST_F(ViewTest, InPlaceEditingKeepsEveryCharacterOfTheText)
{
    // Opening the editor on a text and leaving it changes nothing, whatever
    // the text holds; what is typed is taken as typed, Shift+Enter as a line
    // break.
    const int a = addBlock(QRectF(20, 20, 200, 80));
    const QString texts[] = {
        QString::fromUtf8("10\u00A0000\u00A0€ \u00ABoui\u00A0!\u00BB"),
        QStringLiteral("Windows\r\nline ends\rand a lone one"),
        QString::fromUtf8("line\u2028separator\u2029paragraph"),
        QString::fromUtf8("tab\there, emoji 😀, 中文, trailing line break\n"),
    };
    for (const QString& text : texts) {
        view.diagram()->setElementText(a, 0, text);
        view.diagram()->clearUndo();
        view.diagram()->selectElement(a);
        ASSERT_TRUE(view.startTextEdit());
        EXPECT_EQ(view.editedText(), text);
        view.finishTextEdit(true);
        EXPECT_EQ(view.diagram()->element(a)->textCells[0].text, text);
        EXPECT_EQ(view.diagram()->undoStack()->count(), 0) << qPrintable(text);
    }

    ASSERT_TRUE(view.startTextEdit());
    editor()->setPlainText(QString());
    QTextCursor cursor = editor()->textCursor();
    cursor.insertText(QStringLiteral("M.\u00A0Dupont"));
    cursor.insertText(QString(QChar::LineSeparator)); // Shift+Enter
    cursor.insertText(QStringLiteral("Paris"));
    cursor.insertBlock(); // Enter
    cursor.insertText(QStringLiteral("France"));
    const QString typed = QStringLiteral("M.\u00A0Dupont\nParis\nFrance");
    EXPECT_EQ(view.editedText(), typed);
    view.finishTextEdit(true);
    EXPECT_EQ(view.diagram()->element(a)->textCells[0].text, typed);

    // A part of a web page pasted into the editor: its picture leaves no
    // mark in the text.
    auto* page = new QMimeData;
    page->setHtml(
        QStringLiteral("<p><b style='color:red'>Logo</b> <img src='data:image/png;base64,"
                       "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQ"
                       "AAAABJRU5ErkJggg=='> here</p>"));
    page->setText(QStringLiteral("Logo here"));
    QApplication::clipboard()->setMimeData(page);
    ASSERT_TRUE(view.startTextEdit());
    QTest::keyClick(view.viewport(), Qt::Key_V, Qt::ControlModifier);
    view.finishTextEdit(true);
    EXPECT_EQ(view.diagram()->element(a)->textCells[0].text, QStringLiteral("Logo  here"));
}

TEST_F(ViewTest, PrintingTakesInTheTextBeingTyped)
{
    // While a text is typed the element's own text is hidden under the
    // editor, which printing leaves out: the typed text is taken in first.
    const int a = addBlock(QRectF(20, 20, 100, 60));
    view.diagram()->selectElement(a);
    ASSERT_TRUE(view.startTextEdit());
    editor()->setPlainText(QStringLiteral("Printed"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("diagram.pdf")));
    ASSERT_TRUE(view.printDiagram(&printer));
    EXPECT_FALSE(view.isEditingText());
    EXPECT_EQ(view.diagram()->element(a)->textCells[0].text, QStringLiteral("Printed"));
    EXPECT_EQ(view.diagram()->undoStack()->count(), 2); // the insert, the text
}

TEST_F(ViewTest, ReadOnlyViewRefusesEditing)
{
    const int a = addBlock(QRectF(20, 20, 100, 60));
    view.setReadOnly(true);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at(70, 50));
    EXPECT_TRUE(view.diagram()->selectedIds().isEmpty());
    view.startInsertBlock(DiagramBlockShape::Rectangle);
    EXPECT_FALSE(view.isInserting());
    EXPECT_FALSE(view.startTextEdit(a));
    drag(QPointF(70, 50), QPointF(170, 150));
    EXPECT_EQ(view.diagram()->element(a)->rect.topLeft(), QPointF(20, 20));
}

TEST_F(ViewTest, ClipboardCopyCutAndPaste)
{
    const int a = addBlock(QRectF(20, 20, 100, 60));
    view.diagram()->selectElement(a);
    view.copySelection();
    ASSERT_TRUE(view.canPaste());
    EXPECT_TRUE(view.pasteFromClipboard());
    EXPECT_TRUE(view.pasteFromClipboard());
    ASSERT_EQ(view.diagram()->elementCount(), 3);
    // Each paste lands a little further away.
    EXPECT_EQ(view.diagram()->element(view.diagram()->firstSelectedId())->rect.topLeft(), QPointF(40, 40));
    view.cutSelection();
    EXPECT_EQ(view.diagram()->elementCount(), 2);
    view.setReadOnly(true);
    EXPECT_FALSE(view.pasteFromClipboard());
}

TEST_F(ViewTest, PastedElementsAreShownWhereverTheViewWasScrolledTo)
{
    // Copied from the top of one diagram and pasted into another scrolled to
    // its far end: the pasted elements landed out of sight.
    const int a = addBlock(QRectF(20, 20, 100, 60));
    view.diagram()->selectElement(a);
    view.copySelection();
    DiagramView other;
    other.resize(400, 300);
    other.show();
    other.diagram()->addElement(qvdiagram::NewBlock(DiagramBlockShape::Ellipse, QRectF(2500, 1800, 100, 60)));
    auto shown = [&other] { return other.mapToScene(other.viewport()->rect()).boundingRect(); };
    for (const QPoint corner : {QPoint(1, 1), QPoint(1, 0), QPoint(0, 1)}) {
        other.horizontalScrollBar()->setValue(corner.x() ? other.horizontalScrollBar()->maximum() : 0);
        other.verticalScrollBar()->setValue(corner.y() ? other.verticalScrollBar()->maximum() : 0);
        ASSERT_TRUE(other.pasteFromClipboard());
        const QRectF pasted = other.diagram()->elementExtent(other.diagram()->firstSelectedId());
        EXPECT_TRUE(shown().contains(pasted)) << corner.x() << corner.y();
    }
}

TEST_F(ViewTest, CopiedElementsReachOtherProgramsAsAPicture)
{
    // Copied elements were offered only in the diagram's own form: pasted
    // into a text note or another program, nothing came.
    DiagramElementData red = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(300, 200, 100, 60));
    red.fillColor = clRed;
    const int a = view.diagram()->addElement(red);
    DiagramElementData blue = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(340, 230, 100, 60));
    blue.fillColor = clBlue;
    const int b = view.diagram()->addElement(blue); // in front of a, not copied
    view.diagram()->selectElement(a);
    view.copySelection();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->hasImage());
    const QImage picture = qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
    // Cut to the copied block, its pen included.
    EXPECT_GE(picture.width(), 100);
    EXPECT_LE(picture.width(), 106);
    EXPECT_GE(picture.height(), 60);
    EXPECT_LE(picture.height(), 66);
    const QPoint middle(picture.width() / 2, picture.height() / 2);
    EXPECT_EQ(picture.pixelColor(middle), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(picture.width() - 5, picture.height() - 5), QColor(Qt::red));
    // Diagrams still take the elements themselves.
    ASSERT_TRUE(view.canPaste());
    EXPECT_TRUE(view.pasteFromClipboard());
    EXPECT_EQ(view.diagram()->elementCount(), 3);

    // Nothing selected: the clipboard stays as it was.
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    view.diagram()->clearElementSelection();
    view.copySelection();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    Q_UNUSED(b);
}

TEST_F(ViewTest, ElementBarDrivesTheBoundDiagram)
{
    DiagramElementBar bar;
    EXPECT_FALSE(bar.toolAction(DiagramElementBar::Ellipse)->isEnabled()); // unbound
    bar.setDiagram(&view);
    bar.toolAction(DiagramElementBar::Ellipse)->trigger();
    EXPECT_TRUE(view.isInserting());
    drag(QPointF(40, 40), QPointF(140, 100));
    ASSERT_EQ(view.diagram()->elementCount(), 1);
    EXPECT_EQ(view.diagram()->element(view.diagram()->elementIds().first())->shape, DiagramBlockShape::Ellipse);
    EXPECT_TRUE(bar.toolAction(DiagramElementBar::Pointer)->isChecked()); // back to idle

    bar.toolAction(DiagramElementBar::Arc)->trigger();
    bar.toolAction(DiagramElementBar::Pointer)->trigger();
    EXPECT_FALSE(view.isInserting());
    bar.setDiagram(nullptr);
    EXPECT_FALSE(bar.toolAction(DiagramElementBar::Arc)->isEnabled());
}

TEST_F(ViewTest, InPlaceEditingShowsTheTextOnTheSideItIsDrawnOn)
{
    // Hebrew, Arabic and Latin captions aligned to a side stay on that side
    // of the element while they are edited.
    const struct
    {
        QString text;
        DiagramTextAlignment alignment;
        bool right;
    } cases[] = {
        {QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd"), DiagramTextAlignment::Left, false},
        {QString::fromUtf8("\u05e9\u05dc\u05d5\u05dd"), DiagramTextAlignment::Right, true},
        {QString::fromUtf8("\u0645\u0631\u062d\u0628\u0627"), DiagramTextAlignment::Left, false},
        {QStringLiteral("Latin"), DiagramTextAlignment::Right, true},
        {QStringLiteral("Latin"), DiagramTextAlignment::Left, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + (c.right ? " right" : " left"));
        DiagramElementData block = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(20, 20, 300, 60));
        ASSERT_FALSE(block.textCells.isEmpty());
        block.textCells[0].text = c.text;
        block.textCells[0].alignment = c.alignment;
        const int id = view.diagram()->addElement(block);
        view.diagram()->selectElement(id);
        ASSERT_TRUE(view.startTextEdit());
        ASSERT_TRUE(editor());
        QTextDocument* doc = editor()->document();
        doc->size(); // laid out
        const QTextLine line = doc->begin().layout()->lineAt(0);
        ASSERT_TRUE(line.isValid());
        const QRectF text = line.naturalTextRect();
        EXPECT_LT(text.width(), doc->textWidth() / 2);
        EXPECT_EQ(text.center().x() > doc->textWidth() / 2, c.right);
        view.finishTextEdit(false);
    }
}
