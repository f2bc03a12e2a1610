// The diagram scene: links that follow blocks, groups, selection commands,
// clipboard text, undo and redo, and painting.
#include <gtest/gtest.h>

#include "testsupport.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtMath>

#include "qvdiagramgeometry.h"
#include "qvdiagramitems.h"
#include "qvdiagramscene.h"
#include "qvdiagramstream.h"

namespace {

struct Fixture
{
    DiagramScene scene;
    int a = 0;
    int b = 0;
    int line = 0;

    // Two blocks side by side, a line linking a to b.
    Fixture()
    {
        a = scene.addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(0, 0, 100, 50)));
        b = scene.addElement(qvdiagram::NewBlock(DiagramBlockShape::Ellipse, QRectF(300, 0, 100, 50)));
        DiagramElementData l = qvdiagram::NewLine(DiagramLineKind::Straight, QPointF(), QPointF());
        l.sourceBlock = a;
        l.targetBlock = b;
        line = scene.addElement(l);
        scene.clearUndo();
    }
};

} // namespace

TEST(DiagramScene, LinkedLinesFollowTheirBlocks)
{
    Fixture f;
    EXPECT_EQ(f.scene.lineSourcePoint(f.line), QPointF(100, 25)); // right side of a
    EXPECT_EQ(f.scene.lineTargetPoint(f.line), QPointF(300, 25)); // left of the ellipse
    f.scene.moveElements({f.b}, QPointF(0, 200));
    const QPointF target = f.scene.lineTargetPoint(f.line);
    // Now on the ellipse's outline, on its upper left side.
    const QRectF r = f.scene.element(f.b)->rect;
    const double nx = (target.x() - r.center().x()) / (r.width() / 2);
    const double ny = (target.y() - r.center().y()) / (r.height() / 2);
    EXPECT_NEAR(nx * nx + ny * ny, 1.0, 0.02);
    EXPECT_LT(target.y(), r.center().y());
    EXPECT_EQ(f.scene.element(f.line)->targetBlock, f.b);
}

TEST(DiagramScene, MovingALineAloneKeepsOrDropsItsLinks)
{
    for (bool keep : {false, true}) {
        Fixture f;
        f.scene.modifyElements({f.line}, QStringLiteral("x"), [&](DiagramElementData& e) { e.keepLinks = keep; });
        const QPointF drawnSource = f.scene.lineSourcePoint(f.line);
        f.scene.moveElements({f.line}, QPointF(0, 30));
        const DiagramElementData* l = f.scene.element(f.line);
        if (keep) {
            EXPECT_EQ(l->sourceBlock, f.a);
            EXPECT_EQ(l->targetBlock, f.b);
        } else {
            EXPECT_EQ(l->sourceBlock, 0);
            EXPECT_EQ(l->targetBlock, 0);
            EXPECT_EQ(l->sourcePoint, drawnSource + QPointF(0, 30));
        }
    }
    // Moved together with both blocks, the line stays linked either way.
    Fixture f;
    f.scene.moveElements({f.a, f.b, f.line}, QPointF(5, 5));
    EXPECT_EQ(f.scene.element(f.line)->sourceBlock, f.a);
    EXPECT_EQ(f.scene.lineSourcePoint(f.line), QPointF(105, 30));
}

TEST(DiagramScene, UndoAndRedoOfAMove)
{
    Fixture f;
    const QString before = f.scene.streamText();
    QSignalSpy modified(&f.scene, &DiagramScene::diagramModified);

    // A mouse drag: many small moves inside one change are one undo step.
    f.scene.beginChange(QStringLiteral("move"));
    for (int i = 0; i < 10; ++i)
        f.scene.moveElements({f.a}, QPointF(3, 4));
    f.scene.endChange();
    const QString after = f.scene.streamText();
    EXPECT_NE(after, before);
    EXPECT_EQ(f.scene.undoStack()->count(), 1);
    EXPECT_EQ(f.scene.undoStack()->undoText(), QStringLiteral("move"));
    EXPECT_EQ(f.scene.element(f.a)->rect.topLeft(), QPointF(30, 40));

    f.scene.undo();
    EXPECT_EQ(f.scene.streamText(), before);
    EXPECT_EQ(f.scene.lineSourcePoint(f.line), QPointF(100, 25));
    f.scene.redo();
    EXPECT_EQ(f.scene.streamText(), after);
    EXPECT_EQ(modified.count(), 3);

    // A change that changes nothing makes no step.
    f.scene.beginChange(QStringLiteral("nothing"));
    f.scene.moveElements({f.a}, QPointF(0, 0));
    f.scene.endChange();
    EXPECT_EQ(f.scene.undoStack()->count(), 1);
}

TEST(DiagramScene, DeletingABlockFreesLineEndsAndUndoRestoresThem)
{
    Fixture f;
    const QString before = f.scene.streamText();
    f.scene.selectElement(f.b);
    EXPECT_TRUE(f.scene.deleteSelection());
    EXPECT_EQ(f.scene.element(f.b), nullptr);
    EXPECT_EQ(f.scene.element(f.line)->targetBlock, 0);
    EXPECT_EQ(f.scene.element(f.line)->targetPoint, QPointF(300, 25));
    f.scene.undo();
    EXPECT_EQ(f.scene.streamText(), before);
    EXPECT_EQ(f.scene.element(f.line)->targetBlock, f.b);

    // crNoDelete keeps an element.
    f.scene.modifyElements({f.a}, QStringLiteral("x"), [](DiagramElementData& e) { e.set(crNoDelete, true); });
    f.scene.selectElement(f.a);
    EXPECT_FALSE(f.scene.deleteSelection());
    EXPECT_NE(f.scene.element(f.a), nullptr);
}

TEST(DiagramScene, GroupsMoveSelectAndUngroupAsOne)
{
    Fixture f;
    f.scene.selectElements({f.a, f.b});
    ASSERT_TRUE(f.scene.groupSelection());
    const int group = f.scene.firstSelectedId();
    EXPECT_TRUE(f.scene.element(group)->isGroup());
    EXPECT_EQ(f.scene.elementExtent(group), QRectF(0, 0, 400, 50));
    // Members belong to the group: not selectable, their outermost group is it.
    EXPECT_FALSE(f.scene.isSelectable(f.a));
    EXPECT_EQ(f.scene.outermostGroup(f.a), group);
    f.scene.selectAllElements();
    EXPECT_EQ(f.scene.selectedIds(), QList<int>({f.line, group}));

    f.scene.moveElements({group}, QPointF(10, 10));
    EXPECT_EQ(f.scene.element(f.a)->rect.topLeft(), QPointF(10, 10));
    EXPECT_EQ(f.scene.elementExtent(group), QRectF(10, 10, 400, 50));

    f.scene.selectElement(group);
    ASSERT_TRUE(f.scene.ungroupSelection());
    EXPECT_EQ(f.scene.element(group), nullptr);
    EXPECT_EQ(f.scene.element(f.a)->parentGroup, 0);
    EXPECT_TRUE(f.scene.isSelectable(f.a));

    // Deleting a group deletes what it holds; undo brings all back.
    f.scene.selectElements({f.a, f.b});
    f.scene.groupSelection();
    const QString grouped = f.scene.streamText();
    f.scene.deleteSelection();
    EXPECT_EQ(f.scene.elementCount(), 1);
    f.scene.undo();
    EXPECT_EQ(f.scene.streamText(), grouped);
}

TEST(DiagramScene, ThousandsOfGroupsStayQuick)
{
    // A file of 8,000 groups of one block each: every change took seconds,
    // as each group's frame looked through all elements for its members.
    const int count = 8000;
    QString text = QStringLiteral("QVDIAGRAM 1\n");
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("group %1\nend\nblock %2\nparent %1\nrect %3 0 10 10\nend\n")
                    .arg(count + i)
                    .arg(i)
                    .arg(i * 12);
    text += QStringLiteral("enddiagram\n");
    DiagramScene scene;
    // The processor time of this thread: waiting on a busy machine does
    // not count.
    const testsupport::ThreadCpuTimer timer;
    ASSERT_TRUE(scene.loadStreamText(text));
    scene.moveElements({count + 1}, QPointF(5, 5));
    EXPECT_LT(timer.elapsedMs(), 1500); // about 4 s before
    EXPECT_EQ(scene.elementExtent(count + 1), QRectF(17, 5, 10, 10));
    EXPECT_EQ(scene.elementExtent(2 * count), QRectF(count * 12, 0, 10, 10));
}

TEST(DiagramScene, SelectionKeepsItsOrderAndReportsEachChangeOnce)
{
    Fixture f;
    QList<std::pair<bool, int>> reported;
    QObject::connect(&f.scene, &DiagramScene::elementSelected, [&](int id) { reported.append({true, id}); });
    QObject::connect(&f.scene, &DiagramScene::elementUnselected, [&](int id) {
        reported.append({false, id});
    });

    // Given ids in the order given, added ones behind them.
    f.scene.selectElements({f.line, f.a});
    EXPECT_EQ(f.scene.selectedIds(), QList<int>({f.line, f.a}));
    f.scene.selectElement(f.b, true);
    EXPECT_EQ(f.scene.selectedIds(), QList<int>({f.line, f.a, f.b}));
    EXPECT_EQ(reported, (QList<std::pair<bool, int>>{{true, f.line}, {true, f.a}, {true, f.b}}));

    // A new selection drops the old one first, then takes the new in its order.
    reported.clear();
    f.scene.selectElements({f.b, f.a});
    EXPECT_EQ(f.scene.selectedIds(), QList<int>({f.b, f.a}));
    EXPECT_EQ(reported, (QList<std::pair<bool, int>>{
                            {false, f.line}, {false, f.a}, {false, f.b}, {true, f.b}, {true, f.a}}));

    // Several selected at once by an area: back to front.
    f.scene.clearElementSelection();
    EXPECT_TRUE(f.scene.selectedIds().isEmpty());
    QPainterPath area;
    area.addRect(QRectF(-10, -10, 500, 100));
    f.scene.setSelectionArea(area, Qt::ReplaceSelection, Qt::IntersectsItemShape);
    EXPECT_EQ(f.scene.selectedIds(), QList<int>({f.a, f.b, f.line}));

    // Many at once (select all of a large diagram) in one pass.
    DiagramDocument many;
    for (int i = 1; i <= 3000; ++i) {
        many.elements.append(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(i * 5, 0, 4, 4)));
        many.elements.last().id = i;
        many.elements.last().z = i;
    }
    DiagramScene large;
    large.setDocument(many);
    int selected = 0;
    QObject::connect(&large, &DiagramScene::elementSelected, [&] { ++selected; });
    large.selectAllElements();
    EXPECT_EQ(large.selectedIds(), large.elementIds());
    EXPECT_EQ(selected, 3000);
}

TEST(DiagramScene, AlignSizeAndZOrder)
{
    DiagramScene scene;
    const int a = scene.addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(50, 10, 100, 40)));
    const int b = scene.addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(200, 80, 60, 60)));
    const int c = scene.addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(10, 150, 30, 20)));

    scene.selectElement(b);
    EXPECT_FALSE(scene.alignSelection(baLeft)); // needs two
    scene.selectElements({b, a, c});
    ASSERT_TRUE(scene.alignSelection(baLeft)); // to the first selected
    EXPECT_EQ(scene.element(a)->rect.left(), 200);
    EXPECT_EQ(scene.element(c)->rect.left(), 200);
    ASSERT_TRUE(scene.alignSelection(baVertCenter));
    EXPECT_EQ(scene.element(a)->rect.center().y(), 110);
    ASSERT_TRUE(scene.alignSelection(baSameSize));
    EXPECT_EQ(scene.element(c)->rect.size(), QSizeF(60, 60));
    EXPECT_EQ(scene.undoStack()->count(), 6); // three inserts, three commands

    scene.selectElement(a);
    scene.bringSelectionToFront();
    EXPECT_EQ(scene.elementIds(), QList<int>({b, c, a}));
    scene.selectElement(c);
    scene.sendSelectionToBack();
    EXPECT_EQ(scene.elementIds(), QList<int>({c, b, a}));
    // The stream text keeps the order, and only the order.
    DiagramDocument parsed;
    ASSERT_TRUE(qvdiagram::ParseStreamText(scene.streamText(), parsed));
    EXPECT_EQ(parsed.elements[0].id, c);
    EXPECT_EQ(parsed.elements[2].id, a);
}

TEST(DiagramScene, StyleCommandsActOnTheRightElements)
{
    Fixture f;
    f.scene.selectElements({f.a, f.line});
    EXPECT_TRUE(f.scene.setSelectionFillColor(clRed));
    EXPECT_EQ(f.scene.element(f.a)->fillColor, clRed);
    EXPECT_EQ(f.scene.element(f.line)->fillColor, clNone); // lines have no fill
    EXPECT_TRUE(f.scene.setSelectionArrow(false, asSolidArrow));
    EXPECT_EQ(f.scene.element(f.line)->targetArrow.shape, asSolidArrow);
    EXPECT_EQ(f.scene.element(f.line)->sourceArrow.shape, asNone);
    EXPECT_TRUE(f.scene.setSelectionPenWidth(1e9)); // kept in range
    EXPECT_EQ(f.scene.element(f.a)->pen.width, qvdiagram::kMaxPenWidth);
    EXPECT_FALSE(f.scene.setSelectionPicture(QByteArray("no picture")));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    EXPECT_TRUE(f.scene.setSelectionPicture(png));
    EXPECT_EQ(f.scene.element(f.a)->picture, png);
    // A photo with an orientation mark is drawn turned as it says: stored
    // 40 x 20 and standing, it fills a quarter of what it fills lying.
    auto redPixels = [&f](int orientation) {
        EXPECT_TRUE(f.scene.setSelectionPicture(testsupport::orientedJpeg({40, 20}, orientation)));
        const QImage drawn = f.scene.renderImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb pixel = drawn.pixel(x, y);
                count += qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80 ? 1 : 0;
            }
        return count;
    };
    const int lying = redPixels(1);
    const int standing = redPixels(6);
    EXPECT_GT(standing, 0);
    EXPECT_LT(standing * 3, lying);
    f.scene.clearElementSelection();
    EXPECT_FALSE(f.scene.setSelectionFillColor(clBlue));
}

TEST(DiagramScene, CopyAndPasteThroughStreamText)
{
    Fixture f;
    f.scene.selectElements({f.a, f.line}); // b stays behind
    const QString copied = f.scene.selectionStreamText();
    ASSERT_FALSE(copied.isEmpty());
    const int pasted = f.scene.pasteStreamText(copied, QPointF(10, 20));
    EXPECT_EQ(pasted, 2);
    EXPECT_EQ(f.scene.elementCount(), 5);
    const QList<int> selection = f.scene.selectedIds();
    ASSERT_EQ(selection.size(), 2);
    const DiagramElementData* newBlock = f.scene.element(selection[0]);
    const DiagramElementData* newLine = f.scene.element(selection[1]);
    ASSERT_TRUE(newBlock && newLine);
    EXPECT_EQ(newBlock->rect, QRectF(10, 20, 100, 50));
    EXPECT_EQ(newLine->sourceBlock, newBlock->id); // linked to the copy
    EXPECT_EQ(newLine->targetBlock, 0); // b was not copied: a free end
    EXPECT_EQ(newLine->targetPoint, QPointF(310, 45));
    EXPECT_EQ(f.scene.undoStack()->count(), 1);

    // crNoClipboard elements stay out; damaged text pastes nothing.
    f.scene.modifyElements({f.b}, QStringLiteral("x"), [](DiagramElementData& e) { e.set(crNoClipboard, true); });
    f.scene.selectElement(f.b);
    EXPECT_TRUE(f.scene.selectionStreamText().isEmpty());
    EXPECT_EQ(f.scene.pasteStreamText(copied.left(40), QPointF()), 0);

    // Ids at the top of the range do not overflow: new ones reuse free ids.
    DiagramScene high;
    ASSERT_TRUE(high.loadStreamText(QStringLiteral("QVDIAGRAM 1\nblock 2147483647\nend\nenddiagram\n")));
    const int added = high.addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(0, 0, 5, 5)));
    EXPECT_EQ(added, 1);
    high.selectAllElements();
    EXPECT_EQ(high.pasteStreamText(high.selectionStreamText(), QPointF(1, 1)), 2);
    EXPECT_EQ(high.elementIds().size(), 4);
    for (int id : high.elementIds())
        EXPECT_GT(id, 0);
}

TEST(DiagramScene, APictureIsTakenOnlyWhenItReadsWhole)
{
    // A picture file cut off or damaged after its header shows nothing: it
    // is refused and the block keeps the picture it had.
    Fixture f;
    f.scene.selectElement(f.a);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto encoded = [&image](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    };
    const QByteArray png = encoded("PNG");
    QByteArray damaged = png;
    damaged.replace(png.size() / 2, 64, QByteArray(64, 'x'));
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool taken;
    } cases[] = {
        {"whole PNG", png, true},
        {"PNG cut in half", png.left(png.size() / 2), false},
        {"PNG cut after its header", png.left(40), false},
        {"PNG damaged inside", damaged, false},
        {"SVG",
         "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
         "<rect width='100' height='50' fill='red'/></svg>",
         true},
        {"BMP", encoded("BMP"), true},
    };
    for (const auto& c : cases) {
        f.scene.setSelectionPicture(QByteArray());
        EXPECT_EQ(f.scene.setSelectionPicture(c.bytes), c.taken) << c.name;
        EXPECT_EQ(f.scene.element(f.a)->picture, c.taken ? c.bytes : QByteArray()) << c.name;
        if (c.taken) {
            const QImage drawn = f.scene.renderImage().convertToFormat(QImage::Format_RGB32);
            const QPoint centre =
                f.scene.element(f.a)->rect.center().toPoint() - f.scene.contentRect().topLeft().toPoint();
            EXPECT_EQ(qRed(drawn.pixel(centre)), 255) << c.name;
            EXPECT_EQ(qGreen(drawn.pixel(centre)), 0) << c.name;
        }
    }
}

TEST(DiagramScene, PicturesNeverOutgrowWhatTheFileCanHold)
{
    // Large photos in many blocks: the pictures that would make the diagram
    // too large for its file to be read again are refused, by the picture
    // command and by pasting.
    Fixture f;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray photo;
    {
        QBuffer buffer(&photo);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    photo.append(QByteArray(qvdiagram::kMaxPictureBytes - 1024 * 1024 - photo.size(), '\0'));
    const qsizetype fitting = qvdiagram::kMaxDiagramPictureBytes / photo.size();
    QList<int> blocks;
    for (qsizetype i = 0; i <= fitting; ++i)
        blocks.append(
            f.scene.addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(0, 200, 100, 50))));
    for (qsizetype i = 0; i < fitting; ++i) {
        f.scene.selectElement(blocks[i]);
        ASSERT_TRUE(f.scene.setSelectionPicture(photo)) << i;
    }
    f.scene.selectElement(blocks.first());
    EXPECT_TRUE(f.scene.setSelectionPicture(photo)) << "a picture in place of one as large";
    f.scene.selectElements({blocks.first(), blocks.last()});
    EXPECT_FALSE(f.scene.setSelectionPicture(photo));
    EXPECT_TRUE(f.scene.element(blocks.last())->picture.isEmpty());
    EXPECT_EQ(f.scene.pictureBytes(), fitting * photo.size());

    f.scene.selectElement(blocks[1]);
    const QString copied = f.scene.selectionStreamText();
    f.scene.selectElement(blocks.first());
    ASSERT_TRUE(f.scene.setSelectionPicture(QByteArray(photo.constData(), 100)));
    const int count = f.scene.elementCount();
    EXPECT_EQ(f.scene.pasteStreamText(copied, QPointF(10, 10)), 1) << "room for one more";
    EXPECT_EQ(f.scene.pasteStreamText(copied, QPointF(20, 20)), 0);
    EXPECT_EQ(f.scene.elementCount(), count + 1);
}

TEST(DiagramScene, LockedElementsCannotBeSelected)
{
    Fixture f;
    const QString before = f.scene.streamText();
    f.scene.setElementsLocked(true);
    f.scene.selectAllElements();
    EXPECT_TRUE(f.scene.selectedIds().isEmpty());
    EXPECT_EQ(f.scene.streamText(), before); // the lock is not part of the diagram
    f.scene.setElementsLocked(false);
    f.scene.selectAllElements();
    EXPECT_EQ(f.scene.selectedIds().size(), 3);
    // Locking deselects.
    f.scene.setElementsLocked(true);
    EXPECT_TRUE(f.scene.selectedIds().isEmpty());
}

TEST(DiagramScene, RenderedImageCoversTheElements)
{
    DiagramScene scene;
    EXPECT_EQ(scene.renderImage().size(), QSize(1, 1)); // empty: still a picture
    DiagramElementData block = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(20, 30, 100, 50));
    block.fillColor = clRed;
    const int id = scene.addElement(block);
    scene.selectElement(id); // selection marks are not painted
    const QImage image = scene.renderImage();
    EXPECT_GE(image.width(), 120);
    EXPECT_LE(image.width(), 124);
    EXPECT_GE(image.height(), 80);
    EXPECT_EQ(image.pixelColor(70, 55), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white));
    EXPECT_LT(image.pixelColor(20, 55).red(), 200); // the dark pen on the left edge, no blue handle
    EXPECT_LT(image.pixelColor(20, 55).blue(), 200);

    // Printing goes to a PDF file when there is no printer.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + QStringLiteral("/diagram.pdf"));
    ASSERT_TRUE(scene.printDiagram(&printer));
    EXPECT_GT(QFileInfo(printer.outputFileName()).size(), 500);
}

namespace {

// The box around the dark pixels of an image.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 128)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

TEST(DiagramScene, TextsKeepTheirSizeOnDevicesOfEveryResolution)
{
    // A printer paints at 600 or 1200 dots per inch, the print preview too:
    // the texts came out that many times too large for their shapes (a few
    // huge letters of the middle of each text). Painted at 300 dots per inch
    // and scaled back, the text covers what it covers on screen.
    DiagramScene scene;
    DiagramElementData block = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(0, 0, 200, 80));
    block.pen.style = DiagramPenStyle::Clear;
    block.textCells[0].text = QStringLiteral("Person 12\nb. 1901 in Z\u00fcrich");
    DiagramElementData label =
        qvdiagram::NewLine(DiagramLineKind::Straight, QPointF(0, 150), QPointF(200, 150));
    label.pen.style = DiagramPenStyle::Clear;
    label.textCells.append(DiagramTextCell{QStringLiteral("married 1925"), DiagramTextAlignment::Center});
    scene.addElement(block);
    scene.addElement(label);
    const QRectF source(0, 0, 200, 200);

    auto paint = [&](double dpi) {
        const double scale = dpi / 96.0;
        QImage image(qCeil(source.width() * scale), qCeil(source.height() * scale), QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(dpi / 0.0254));
        image.setDotsPerMeterY(qRound(dpi / 0.0254));
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(), QSizeF(image.size())), source);
        painter.end();
        const QRect ink = InkBox(image);
        return QRectF(ink.x() / scale, ink.y() / scale, ink.width() / scale, ink.height() / scale);
    };
    const QRectF screen = paint(96);
    const QRectF printed = paint(300);
    ASSERT_FALSE(screen.isEmpty());
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_NEAR(printed.width(), screen.width(), screen.width() * 0.15);
    EXPECT_NEAR(printed.height(), screen.height(), screen.height() * 0.15);
    EXPECT_NEAR(printed.center().y(), screen.center().y(), 6);
}

TEST(DiagramScene, LabelsOfLinesAndGroupsShowTheirWholeText)
{
    // A label had the room of a line and a half: of a label with line
    // breaks, or one that wraps, the rest was cut off.
    const QString texts[] = {
        QStringLiteral("uses\nthe\nservices\nlayer"),
        QStringLiteral("married in 1925 in the church of Bern, with two witnesses and all of the family"),
    };
    for (const QString& text : texts) {
        DiagramScene scene;
        DiagramElementData line =
            qvdiagram::NewLine(DiagramLineKind::Straight, QPointF(20, 200), QPointF(320, 200));
        line.pen.style = DiagramPenStyle::Clear;
        line.textCells.append(DiagramTextCell{text, DiagramTextAlignment::Center});
        const int id = scene.addElement(line);
        const double lineSpacing = QFontMetricsF(qvdiagram::ToQFont(line.font)).lineSpacing();
        // Three lines or more show (the wrapped text takes at least three).
        const QRect ink = InkBox(scene.renderImage());
        EXPECT_GT(ink.height(), lineSpacing * 2.5) << text.toStdString();
        // The label takes the mouse where its text is, and its editor's
        // area covers it.
        const QRectF area = scene.item(id)->textRect();
        EXPECT_GE(area.height(), lineSpacing * 3) << text.toStdString();
        EXPECT_LE(area.top(), ink.top());
        EXPECT_GE(area.bottom(), ink.bottom());
        EXPECT_TRUE(scene.item(id)->shape().contains(QPointF(170, area.top() + 2)));
        // A label of one line keeps the room it had.
        scene.setElementText(id, 0, QStringLiteral("married"));
        EXPECT_LT(scene.item(id)->textRect().height(), lineSpacing * 2);
    }

    // A group's label above its frame likewise.
    DiagramScene scene;
    const int a =
        scene.addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(0, 100, 100, 50)));
    const int b =
        scene.addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(150, 100, 100, 50)));
    scene.selectElements({a, b});
    ASSERT_TRUE(scene.groupSelection());
    const int group = scene.firstSelectedId();
    scene.setElementText(group, 0, QStringLiteral("The family\nof Anna\nand Hans"));
    const double lineSpacing = QFontMetricsF(qvdiagram::ToQFont(scene.element(group)->font)).lineSpacing();
    EXPECT_GE(scene.item(group)->textRect().height(), lineSpacing * 3);
    EXPECT_EQ(scene.item(group)->textRect().bottom(), 100);
}

TEST(DiagramScene, HugeTextsPaintOnlyWhatTheirCellsCanShow)
{
    // A file with every text cell of a block full (a megabyte each, without
    // a blank): painting took seconds each time. Now only what can show is
    // laid out, and a text that fits paints as before.
    DiagramScene scene;
    DiagramElementData full = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(0, 0, 200, 120));
    full.textCells.clear();
    for (int i = 0; i < 16; ++i)
        full.textCells.append(DiagramTextCell{QString(qvdiagram::kMaxCellTextLength, QLatin1Char('W')),
                                              DiagramTextAlignment::Left});
    scene.addElement(full);
    QElapsedTimer timer;
    timer.start();
    const QImage image = scene.renderImage();
    EXPECT_LT(timer.elapsed(), 1000); // about 4 s before
    EXPECT_FALSE(image.isNull());

    // One short text paints the same as it did: centred in its block.
    DiagramScene small;
    DiagramElementData block = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(0, 0, 200, 120));
    block.textCells[0].text = QStringLiteral("W");
    small.addElement(block);
    const QImage one = small.renderImage();
    int top = one.height();
    int bottom = 0;
    for (int y = 2; y < one.height() - 2; ++y)
        for (int x = 2; x < one.width() - 2; ++x)
            if (one.pixelColor(x, y).lightness() < 128) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(top, bottom);
    EXPECT_NEAR((top + bottom) / 2.0, 60, 4);
}

TEST(DiagramGeometry, ResizeKeepsMinimumAndRatio)
{
    const QRectF r(0, 0, 100, 50);
    // Dragging the bottom-right handle past the top-left stops at the minimum.
    EXPECT_EQ(qvdiagram::ResizeByHandle(r, 4, QPointF(-50, -50), 10, 10, false), QRectF(0, 0, 10, 10));
    EXPECT_EQ(qvdiagram::ResizeByHandle(r, 0, QPointF(-100, 20), 10, 10, false), QRectF(-100, 20, 200, 30));
    const QRectF kept = qvdiagram::ResizeByHandle(r, 4, QPointF(300, 60), 10, 10, true);
    EXPECT_DOUBLE_EQ(kept.width() / kept.height(), 2.0);
    EXPECT_EQ(kept.topLeft(), QPointF(0, 0));
    // Boundary points of a diamond lie on its outline.
    DiagramElementData diamond = qvdiagram::NewBlock(DiagramBlockShape::Diamond, QRectF(0, 0, 100, 100));
    EXPECT_EQ(qvdiagram::BoundaryPoint(diamond, QPointF(500, 50)), QPointF(100, 50));
    const QPointF corner = qvdiagram::BoundaryPoint(diamond, QPointF(500, 500));
    EXPECT_NEAR(corner.x(), 75, 1e-6);
    EXPECT_NEAR(corner.y(), 75, 1e-6);
}
