// The diagram commands of the main window on an open diagram note: align,
// same size, z-order, arrows and the style selectors each change the
// selection as one undo step; the toolbar follows the selection; the insert
// tools, the keys and the element-button panel.
#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtMath>

#include <functional>

#include "main_diagramcmds.h"
#include "myTaskDialog.h"
#include "mytranstext.h"
#include "notecommands_support.h"
#include "qvDiagram.h"
#include "qvcolor.h"
#include "qvdiagrambar.h"
#include "qvdiagramscene.h"
#include "richtextdialogs.h"

using namespace notecommands;

namespace {

// Each test starts from a fresh chart note with two blocks and a line, open in the window's
// current tab. Tests act through the window's actions and selectors, or through simulated mouse
// and key input, and read the result back from the scene. The diagram and scene pointers are taken
// from the open note, not created here, so they hold only while that note stays open.
class DiagramCommandsTest : public NoteCommandsTest
{
protected:
    void SetUp() override
    {
        // AAA is shared by the whole program, so its setting is kept and put back in TearDown.
        // With the dialog off, an insert drag asks for no name; tests that want the question turn
        // it on themselves.
        savedNameDialog = AAA.InsertShowNameDialog;
        AAA.InsertShowNameDialog = false;
        NoteCommandsTest::SetUp();
        // A scratch scene that only produces the file's content. Its ids are used later on the
        // scene loaded from the file, so these tests rely on ids surviving the trip through the
        // stream text.
        DiagramScene source;
        first = source.addElement(qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(10, 10, 100, 50)));
        second = source.addElement(qvdiagram::NewBlock(DiagramBlockShape::Ellipse, QRectF(200, 40, 60, 80)));
        line = source.addElement(qvdiagram::NewLine(DiagramLineKind::Straight, QPointF(0, 300), QPointF(120, 300)));
        // The file has to exist before the tree is filled, and the tree is filled before the note
        // is opened.
        env.write(chart, BuildDiagramXml(source.streamText()));
        window->FillNoteTree();
        open(chart);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with the
        // null diagram or scene; TearDown still runs.
        ASSERT_TRUE(current()->IsDiagram());
        diagram = current()->Diagram;
        scene = diagram->diagram();
        ASSERT_EQ(window->CurrentDiagram(), diagram);
    }
    void TearDown() override
    {
        NoteCommandsTest::TearDown();
        AAA.InsertShowNameDialog = savedNameDialog;
    }
    // The id must exist: the scene returns null for an id it does not hold, and this dereferences
    // without asking.
    const DiagramElementData& element(int id) const { return *scene->element(id); }
    QAction* item(const char* name) const { return action(name); }
    // Turns scene coordinates into whole viewport pixels, because the mouse events below are sent
    // to the viewport and not to the scene.
    QPoint at(double x, double y) const { return diagram->mapFromScene(QPointF(x, y)); }
    // Presses, moves in two stages and releases, all in scene coordinates: a drag from (300, 100)
    // to (400, 160) passes through (350, 130), so the view sees real movement before the end
    // point.
    void drag(QPointF from, QPointF to)
    {
        QTest::mousePress(diagram->viewport(), Qt::LeftButton, {}, at(from.x(), from.y()));
        QTest::mouseMove(diagram->viewport(), at((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        QTest::mouseMove(diagram->viewport(), at(to.x(), to.y()));
        QTest::mouseRelease(diagram->viewport(), Qt::LeftButton, {}, at(to.x(), to.y()));
    }
    // The element the latest step added.
    int newest() const { return scene->elementIds().last(); }

    const QString chart = env.notes(QStringLiteral("Chart.dgr"));
    TQVDiagram* diagram = nullptr;
    DiagramScene* scene = nullptr;
    int first = 0;
    int second = 0;
    int line = 0;
    bool savedNameDialog = false;
};

} // namespace

// Runs a table of commands over the same document. Each case is undone and compared with its start
// before the next one runs, so no case depends on what an earlier one left behind.
TEST_F(DiagramCommandsTest, EveryCommandChangesTheSelectionAsOneUndoStep)
{
    using Check = std::function<bool(const DiagramElementData& a, const DiagramElementData& b,
                                     const DiagramElementData& l)>;
    // One row of the table. An empty selection stands for both blocks and the line; the z-order
    // rows name a single element, because they move it past the other two.
    struct Case
    {
        const char* label;
        std::function<void()> run;
        Check check;
        QList<int> selection = {};
    };
    // Returns a function that looks the action up only when the case runs, so a missing action is
    // reported under that case's label. Only the pointer to the name is kept, which is enough for
    // string literals.
    const auto trigger = [this](const char* name) {
        return [this, name] {
            QAction* found = item(name);
            ASSERT_TRUE(found) << name;
            found->trigger();
        };
    };
    // The geometry checks compare the second block with the first after the command, so they prove
    // that the two agree, not which one moved. The blocks start at 100 by 50 and 60 by 80, which
    // is why "same width" also expects the height 80 to stay and "same height" the width 60.
    const Case cases[] = {
        {"align left", trigger("mnuDgrAligLeft"), [](auto& a, auto& b, auto&) { return b.rect.left() == a.rect.left(); }},
        {"align right", trigger("mnuDgrAlignRight"),
         [](auto& a, auto& b, auto&) { return b.rect.right() == a.rect.right(); }},
        {"align top", trigger("mnuDgrAlignTop"), [](auto& a, auto& b, auto&) { return b.rect.top() == a.rect.top(); }},
        {"align bottom", trigger("mnuDgrAlignBottom"),
         [](auto& a, auto& b, auto&) { return b.rect.bottom() == a.rect.bottom(); }},
        {"centre horizontally", trigger("mnuDgrAlignHCenter"),
         [](auto& a, auto& b, auto&) { return b.rect.center().x() == a.rect.center().x(); }},
        {"centre vertically", trigger("mnuDgrAlignVCenter"),
         [](auto& a, auto& b, auto&) { return b.rect.center().y() == a.rect.center().y(); }},
        {"same width", trigger("mnuDgrSameWidth"),
         [](auto& a, auto& b, auto&) { return b.rect.width() == a.rect.width() && b.rect.height() == 80; }},
        {"same height", trigger("mnuDgrSameHeight"),
         [](auto& a, auto& b, auto&) { return b.rect.height() == a.rect.height() && b.rect.width() == 60; }},
        {"same size", trigger("mnuDgrSameSize"), [](auto& a, auto& b, auto&) { return b.rect.size() == a.rect.size(); }},
        {"bring to front", trigger("mnuRightGraphBringToFront"),
         [](auto& a, auto& b, auto& l) { return a.z > b.z && a.z > l.z; }, {first}},
        {"send to back", trigger("mnuRightGraphBringToBack"),
         [](auto& a, auto& b, auto& l) { return l.z < a.z && l.z < b.z; }, {line}},
        {"end arrow", trigger("mnuDiagramEndArrowDiamond"),
         [](auto&, auto&, auto& l) { return l.targetArrow.shape == asDiamond && l.sourceArrow.shape == asNone; }},
        {"start arrow", trigger("mnuDiagramStartArrowEllipsis"),
         [](auto&, auto&, auto& l) { return l.sourceArrow.shape == asEllipse && l.targetArrow.shape == asNone; }},
        {"fill colour", [this] { window->DgrColorSelector1->ApplyColor(clRed); },
         [](auto& a, auto& b, auto&) { return a.fillColor == clRed && b.fillColor == clRed; }},
        {"text colour", [this] { window->DgrTextColorSelector1->ApplyColor(clBlue); },
         [](auto& a, auto& b, auto& l) { return a.font.color == clBlue && b.font.color == clBlue && l.font.color == clBlue; }},
        {"pen colour", [this] { window->DgrPenColorSelector1->ApplyColor(clGreen); },
         [](auto& a, auto&, auto& l) { return a.pen.color == clGreen && l.pen.color == clGreen; }},
        {"pen width", [this] { window->DgrPenWidthSelector1->ApplyIndex(2); },
         [](auto& a, auto&, auto& l) { return a.pen.width == 3 && l.pen.width == 3; }},
        {"pen style", [this] { window->DgrPenStyleSelector1->ApplyIndex(1); },
         [](auto& a, auto&, auto& l) { return a.pen.style == DiagramPenStyle::Dash && l.pen.style == DiagramPenStyle::Dash; }},
        {"gradient", [this] { window->DgrGradientDirectionSelector1->ApplyIndex(2); },
         [](auto& a, auto& b, auto&) {
             // The second colour must differ from the fill as well, since a gradient between two
             // equal colours could not be seen.
             return a.gradient == DiagramGradient::Vertical && b.gradient == DiagramGradient::Vertical
                    && a.gradientColor != a.fillColor;
         }},
        {"shadow", [this] { window->DgrShadowSelector1->ApplyIndex(2); },
         [](auto& a, auto& b, auto&) { return a.shadow && b.shadow && a.shadowOffset == 4; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        scene->selectElements(c.selection.isEmpty() ? QList<int>{first, second, line} : c.selection);
        // Taken after the selection is made, so the comparison at the end covers the command and
        // its undo alone.
        const DiagramDocument before = scene->document();
        const int steps = scene->undoStack()->index();
        c.run();
        // Exactly one step: a command that pushed two would leave half its change behind after the
        // single undo below.
        EXPECT_EQ(scene->undoStack()->index(), steps + 1);
        EXPECT_TRUE(c.check(element(first), element(second), element(line)));
        scene->undo();
        EXPECT_EQ(scene->document(), before);
    }
    EXPECT_FALSE(current()->IsModified()) << "every step was taken back";

    // Read-only: the commands change nothing.
    diagram->SetReadOnly(true);
    // Something is selected here, so an unchanged step index comes from the read-only state and
    // not from an empty selection.
    scene->selectElements({first, second});
    const int steps = scene->undoStack()->index();
    // The handler is called directly, which reaches it even if its action is disabled; a disabled
    // QAction ignores trigger().
    window->DiagramAlignClick(baLeft);
    window->DgrColorSelector1->ApplyColor(clRed);
    window->DgrShadowSelector1->ApplyIndex(1);
    EXPECT_EQ(scene->undoStack()->index(), steps);
}

TEST_F(DiagramCommandsTest, TheToolbarAndThePopupFollowTheSelection)
{
    // The style is written straight into the scene, past the toolbar, so whatever the toolbar
    // shows afterwards must have been read from the selected element.
    scene->modifyElements({first}, QStringLiteral("style"), [](DiagramElementData& e) {
        e.font.style = DiagramBold;
        e.font.color = clRed;
        e.fillColor = clYellow;
        e.textCells.first().alignment = DiagramTextAlignment::Right;
    });
    scene->clearElementSelection();
    // The popup's items are brought up to date by this call, so it is repeated after the selection
    // changes and before they are checked again. The toolbar checks in between need no such call.
    window->mnuRightGraphPopup();
    EXPECT_FALSE(item("mnuRightGraphEdit")->isEnabled());
    EXPECT_FALSE(window->mnuDiagramEndArrow->menuAction()->isEnabled());

    scene->selectElement(first);
    EXPECT_FALSE(item("mnuDgrAligLeft")->isEnabled()) << "one element cannot be aligned";
    EXPECT_FALSE(item("mnuDgrSameSize")->isEnabled());
    EXPECT_EQ(window->DgrColorSelector1->SelectedColor(), clYellow);
    EXPECT_EQ(window->DgrTextColorSelector1->SelectedColor(), clRed);
    EXPECT_EQ(window->DgrPenWidthSelector1->currentIndex(), -1);
    EXPECT_TRUE(window->mnuBold->isChecked());
    EXPECT_FALSE(window->mnuItalic->isChecked());
    EXPECT_TRUE(window->mnuRed->isChecked());
    EXPECT_TRUE(window->mnuJustifyRight->isChecked());
    EXPECT_FALSE(window->mnuJustifyCenter->isChecked());
    window->mnuRightGraphPopup();
    EXPECT_TRUE(item("mnuRightGraphEdit")->isEnabled());
    EXPECT_TRUE(window->mnuDiagramEndArrow->menuAction()->isEnabled());

    // The second argument adds to the selection instead of replacing it, so two elements are
    // selected and the commands that need a partner become available.
    scene->selectElement(line, true);
    EXPECT_TRUE(item("mnuDgrAligLeft")->isEnabled());
    EXPECT_TRUE(item("mnuDgrSameSize")->isEnabled());
    scene->selectElements({line});
    // The fill selector showed yellow for the block, so a value left over from the earlier
    // selection would be noticed here.
    EXPECT_EQ(window->DgrColorSelector1->SelectedColor(), clNone) << "a line has no fill";
    EXPECT_FALSE(window->mnuBold->isChecked());
    EXPECT_FALSE(item("mnuDgrAligLeft")->isEnabled());
}

TEST_F(DiagramCommandsTest, InsertToolsPlaceOneElementAndReturnToIdle)
{
    // Answers the name question from a queue and records each request. The installer is declared
    // after the provider and is therefore destroyed first, while the provider it points to still
    // exists.
    ScriptedTaskDialogProvider tasks;
    ScopedTaskDialogProvider installed(&tasks);
    const int steps = scene->undoStack()->index();

    // Without the name dialog: a block that refuses rotation.
    item("mnuGraphRect")->trigger();
    EXPECT_TRUE(diagram->isInserting());
    EXPECT_FALSE(item("mnuGraphIdle")->isChecked());
    // The drags in this test start and end on empty ground, away from the blocks and the line of
    // the fixture, so they draw a new element instead of taking hold of an old one. The tool
    // places one element and is then put down, which is why it is triggered again before each
    // drag.
    drag(QPointF(300, 100), QPointF(400, 160));
    EXPECT_TRUE(item("mnuGraphIdle")->isChecked());
    EXPECT_FALSE(diagram->isInserting());
    EXPECT_TRUE(element(newest()).isBlock());
    EXPECT_TRUE(element(newest()).has(crNoRotation));
    EXPECT_TRUE(tasks.requests().isEmpty());
    EXPECT_EQ(scene->undoStack()->index(), steps + 1);

    // With it: the confirmed name becomes the text; an empty one leaves it.
    AAA.InsertShowNameDialog = true;
    // The answer must be queued before the drag, because the question is asked and answered by the
    // time the drag returns.
    tasks.queueInput(QStringLiteral("Start"));
    item("mnuGraphRect")->trigger();
    drag(QPointF(300, 200), QPointF(400, 260));
    ASSERT_EQ(tasks.requests().size(), 1);
    EXPECT_EQ(tasks.requests()[0].caption, GetText(2580));
    EXPECT_EQ(tasks.requests()[0].text, GetText(2581));
    EXPECT_EQ(element(newest()).textCells.value(0).text, QStringLiteral("Start"));
    tasks.queueInput(QString());
    item("mnuGraphRect")->trigger();
    drag(QPointF(300, 300), QPointF(400, 360));
    EXPECT_EQ(element(newest()).textCells.value(0).text, QString());
    // Three blocks were inserted and two of them asked for a name, yet there are three steps and
    // not five: one undo takes back a block together with its text.
    EXPECT_EQ(scene->undoStack()->index(), steps + 3) << "the name joins the insert's step";

    // A line gets a solid arrow at its end only, and keeps its links.
    ASSERT_TRUE(item("mnuDiagramAutoPaintArrow")->isChecked());
    item("mnuGraphLine")->trigger();
    drag(QPointF(500, 100), QPointF(600, 100));
    EXPECT_TRUE(element(newest()).isLine());
    EXPECT_EQ(element(newest()).targetArrow.shape, asSolidArrow);
    EXPECT_EQ(element(newest()).sourceArrow.shape, asNone);
    EXPECT_TRUE(element(newest()).keepLinks);
    // The action was asserted to be checked above, so one trigger turns it off and the next line
    // comes without an arrow.
    item("mnuDiagramAutoPaintArrow")->trigger();
    item("mnuGraphLineEcke")->trigger();
    drag(QPointF(500, 200), QPointF(600, 260));
    EXPECT_EQ(element(newest()).lineKind, DiagramLineKind::SideLine);
    EXPECT_EQ(element(newest()).targetArrow.shape, asNone);

    // Idle leaves an insert mode without placing anything.
    const int count = scene->elementCount();
    item("mnuGraphKurve")->trigger();
    EXPECT_TRUE(diagram->isInserting());
    item("mnuGraphIdle")->trigger();
    EXPECT_FALSE(diagram->isInserting());
    EXPECT_EQ(scene->elementCount(), count);
}

TEST_F(DiagramCommandsTest, AToolChosenBeforeTheTabWasLeftIsPutDown)
{
    // The toolbar shows the pointer again on coming back, and so the
    // diagram is idle: a click selects and places nothing.
    const int diagramTab = window->QVPageControl1->currentIndex();
    // Tried with a block tool and a line tool; the end of each round closes the extra tab so that
    // the second round starts from the same tabs.
    for (const char* tool : {"mnuGraphRect", "mnuGraphLine"}) {
        SCOPED_TRACE(tool);
        item(tool)->trigger();
        ASSERT_TRUE(diagram->isInserting());
        window->OpenNewTab();
        window->QVPageControl1->setCurrentIndex(diagramTab);
        ASSERT_EQ(window->CurrentDiagram(), diagram);
        EXPECT_TRUE(item("mnuGraphIdle")->isChecked());
        EXPECT_FALSE(diagram->isInserting());
        const int count = scene->elementCount();
        // The centre of the first block: 10 + 100 / 2 and 10 + 50 / 2. An idle click there selects
        // that block, while a tool still in hand could place an element.
        const QPoint inside = at(60, 35);
        QTest::mouseClick(diagram->viewport(), Qt::LeftButton, {}, inside);
        EXPECT_EQ(scene->elementCount(), count);
        EXPECT_EQ(scene->selectedIds(), QList<int>{first});
        // The new tab is expected to be the last one. Closing it does not shift the tabs before
        // it, so diagramTab stays valid.
        window->QVPageControl1->setCurrentIndex(window->QVPageControl1->count() - 1);
        window->ActionCloseTabExecute();
        window->QVPageControl1->setCurrentIndex(diagramTab);
    }
}

TEST_F(DiagramCommandsTest, UndoAndRedoOfNewElementsComeBackToTheSavedDiagram)
{
    // New elements get the diagram's rules when they are selected; undo and
    // redo bring them back with those rules, as they were shown and saved.
    item("mnuGraphRect")->trigger();
    drag(QPointF(300, 100), QPointF(400, 160));
    // Kept now, because newest() names the line after the next drag. The same id is looked up
    // again after undo and redo.
    const int block = newest();
    item("mnuGraphLine")->trigger();
    drag(QPointF(500, 100), QPointF(600, 100));
    // The minimum width arrives through the event loop some time after the insert, so this waits
    // for it. Saving earlier could write the block without it, and the comparison with the saved
    // text would then fail.
    QTRY_COMPARE(element(block).minWidth, 10.0);
    ASSERT_TRUE(diagram->SaveToFile(chart, 0));
    const QString saved = diagram->GetStreamText();
    const int steps = scene->undoStack()->index();
    // One step back for each of the two inserted elements, which leaves the saved state.
    for (int i = 0; i < 2; ++i)
        diagram->Undo();
    EXPECT_TRUE(diagram->IsModified());
    for (int i = 0; i < 2; ++i)
        diagram->Redo();
    EXPECT_EQ(scene->undoStack()->index(), steps);
    // The whole text is compared, so a rule lost on the way through undo and redo shows up even if
    // no check names it. Being back at the saved state must also clear the modified mark.
    EXPECT_EQ(diagram->GetStreamText(), saved);
    EXPECT_FALSE(diagram->IsModified());
    EXPECT_EQ(element(block).minHeight, 10.0);
}

TEST_F(DiagramCommandsTest, TextTypedIntoAnElementIsSavedWithTheEditorStillOpen)
{
    // Typing into a block and saving everything (closing the program, a
    // reminder, Save all) writes the text; the editor stays open.
    diagram->setFocus();
    scene->selectElements({first});
    QTest::keyClick(diagram, Qt::Key_F2);
    ASSERT_TRUE(diagram->isEditingText());
    QTest::keyClicks(diagram, QStringLiteral("Typed words"));
    EXPECT_TRUE(current()->IsModified());
    window->SaveAll(false, false);
    // A second diagram reads the file from disk, so the check sees what was written and not what
    // the open editor holds.
    TQVDiagram reread;
    ASSERT_TRUE(reread.LoadFromFile(chart));
    EXPECT_TRUE(reread.ContainsText(QStringLiteral("Typed words"), true));
    EXPECT_TRUE(diagram->isEditingText());

    // Text typed back to what is saved is no change.
    QTest::keyClick(diagram, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selected the old text, so the typing replaces it. It passes through other contents on
    // the way, but only the final text counts against the saved one.
    QTest::keyClicks(diagram, QStringLiteral("Typed words"));
    EXPECT_FALSE(current()->IsModified());
    diagram->finishTextEdit(true);
    EXPECT_FALSE(current()->IsModified());
}

TEST_F(DiagramCommandsTest, KeysOfTheDiagramRunTheMainWindowsCommands)
{
    diagram->setFocus();
    scene->selectElements({first});
    QTest::keyClick(diagram, Qt::Key_F2);
    EXPECT_TRUE(diagram->isEditingText());
    // False drops the edit, so the copy below is made from an unchanged block.
    diagram->finishTextEdit(false);

    scene->selectElements({first});
    QTest::keyClick(diagram, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(diagram, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(scene->elementCount(), 4);
    // Pasting leaves the copy selected, so Delete removes the copy and the original block stays.
    const int pasted = scene->firstSelectedId();
    EXPECT_NE(pasted, first);
    QTest::keyClick(diagram, Qt::Key_Delete);
    EXPECT_EQ(scene->elementCount(), 3);
    EXPECT_FALSE(scene->element(pasted));
    EXPECT_TRUE(scene->element(first));
}

TEST_F(DiagramCommandsTest, ThePictureCommandsSayWhenAFileIsNoPicture)
{
    // The popup of the diagram holds one picture item, and the Insert menu's
    // picture command and it both take a picture into the selected blocks or
    // say that the file is none.
    int pictureItems = 0;
    for (QAction* a : window->mnuRightGraph->actions())
        pictureItems += a->objectName() == QLatin1String("mnuRightGraphPicture") ? 1 : 0;
    EXPECT_EQ(pictureItems, 1);

    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    {
        // The buffer lives in its own scope, so it is closed before the bytes are used.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString good = outside.filePath(QStringLiteral("photo.jpg")); // a PNG under another name
    const QString cut = outside.filePath(QStringLiteral("cut.png"));
    env.write(good, png);
    // Half of the bytes: a file with a picture's name and beginning that cannot be read to its
    // end.
    env.write(cut, png.left(png.size() / 2));
    for (const char* command : {"mnuInsertImage", "mnuRightGraphPicture"}) {
        // Empties the block again, so that the second command cannot pass on the picture the first
        // one loaded.
        scene->modifyElements({first}, QStringLiteral("picture"),
                              [](DiagramElementData& e) { e.picture.clear(); });
        scene->selectElements({first});
        env.dialogs.clear();
        env.dialogs.queueFileName(cut);
        action(command)->trigger();
        EXPECT_EQ(env.messageTexts(), QStringList{QStringLiteral("Error: Could not load the picture!")})
            << command;
        EXPECT_TRUE(element(first).picture.isEmpty()) << command;
        env.dialogs.queueFileName(good);
        action(command)->trigger();
        // The block holds the file's own bytes, not a newly encoded picture. The message count
        // stays at the one from the cut file, so a good picture loads silently.
        EXPECT_EQ(element(first).picture, png) << command;
        EXPECT_EQ(env.messageTexts().size(), 1) << command;
    }
}

TEST_F(DiagramCommandsTest, TheElementPanelShowsForTheCurrentDiagramOnly)
{
    EXPECT_EQ(window->DgrShadowSelector1->Diagram(), diagram);
    EXPECT_EQ(window->DiagramAlign1->Diagram(), diagram);
    item("mnuDiagramElements")->trigger();
    // isHidden() asks about the panel itself; isVisible() would also depend on the windows around
    // it being shown.
    EXPECT_FALSE(window->PanelDiagramButtons1->isHidden());
    EXPECT_EQ(window->DiagramButtons1->diagram(), diagram);
    EXPECT_TRUE(item("mnuDiagramElements")->isChecked());

    // Another tab: the panel goes, the actions let the diagram go.
    const int diagramTab = window->QVPageControl1->currentIndex();
    window->OpenNewTab();
    EXPECT_TRUE(window->PanelDiagramButtons1->isHidden());
    EXPECT_EQ(window->DiagramButtons1->diagram(), nullptr);
    EXPECT_FALSE(item("mnuDiagramElements")->isChecked());
    EXPECT_EQ(window->DgrShadowSelector1->Diagram(), nullptr);
    // Without a current diagram the command must not open the panel.
    item("mnuDiagramElements")->trigger();
    EXPECT_TRUE(window->PanelDiagramButtons1->isHidden()) << "no diagram in this tab";

    window->QVPageControl1->setCurrentIndex(diagramTab);
    EXPECT_EQ(window->DgrShadowSelector1->Diagram(), diagram);
    // Coming back to the diagram does not reopen the panel. Had it done so, this trigger would
    // close it and the next check would fail.
    item("mnuDiagramElements")->trigger();
    EXPECT_FALSE(window->PanelDiagramButtons1->isHidden());
    window->pbCloseDiagramControls->click();
    EXPECT_TRUE(window->PanelDiagramButtons1->isHidden());
    EXPECT_FALSE(item("mnuDiagramElements")->isChecked());
}

namespace {

// How many pixels of the picture, drawn on the colour, differ clearly from
// it in brightness.
int pixelsStandingOut(const QIcon& picture, const QSize& size, const QColor& background)
{
    // The canvas is opaque, so transparent parts of the picture show the background and are not
    // counted.
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    painter.drawPixmap(0, 0, picture.pixmap(size, 1.0));
    // The painter is ended before the pixels are read, so the drawing is complete.
    painter.end();
    int count = 0;
    // The limit of 64 is a quarter of the brightness range. White on the light button differs by
    // 255 - 239 = 16 and black on the dark one by 53, so neither fill counts by itself and the
    // outline has to supply the pixels.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (std::abs(qGray(canvas.pixel(x, y)) - qGray(background.rgb())) >= 64)
                ++count;
    return count;
}

const QColor lightButton(0xef, 0xf0, 0xf1);
const QColor darkButton(0x31, 0x36, 0x3b);

} // namespace

// The colour buttons of the diagram toolbar and of the font dialog can be
// made out on a light and on a dark button, also when they show black or
// white: at least the swatch's outline stands out.
TEST(ColorButtons, TheShownColourStandsOutOnALightAndADarkButton)
{
    TDgrColorSelector diagramButton(TDgrColorSelector::Target::Pen);
    // Black, white and a near-black that lies close to the dark button: 32 against 53 in
    // brightness.
    for (const TColor color : {clBlack, clWhite, TColor(0x202020)}) {
        diagramButton.SetSelectedColor(color);
        ColorPickButton fontButton(color, false);
        auto* pick = fontButton.findChild<QPushButton*>();
        ASSERT_TRUE(pick);
        for (const QColor& button : {lightButton, darkButton}) {
            const std::string trace =
                qvcolor::ToHexRGB(color).toStdString() + " on " + button.name().toStdString();
            // A frame one pixel wide has 60 pixels round a 16 by 16 picture and 72 round a 24 by
            // 14 one, so the limits of 40 and 50 leave room for a swatch smaller than its icon.
            EXPECT_GE(pixelsStandingOut(diagramButton.icon(), QSize(16, 16), button), 40) << trace;
            EXPECT_GE(pixelsStandingOut(pick->icon(), QSize(24, 14), button), 50) << trace;
        }
    }
}

// The drawn pictures of the diagram toolbar and menus stay sharp on a
// scaled screen: each is drawn at the screen's pixels, not enlarged.
TEST_F(DiagramCommandsTest, TheDrawnPicturesAreSharpAtEveryScreenScale)
{
    TDgrColorSelector colorButton(TDgrColorSelector::Target::Fill);
    colorButton.SetSelectedColor(clRed);
    // One icon that is redrawn for its colour and two that belong to submenus, reached through the
    // action that opens each menu.
    const QIcon pictures[] = {colorButton.icon(), window->mnuDiagramStartArrow->menuAction()->icon(),
                              window->mnuDgrAlign->menuAction()->icon()};
    for (const QIcon& picture : pictures) {
        ASSERT_FALSE(picture.isNull());
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0, 3.0}) {
            const QPixmap shown = picture.pixmap(QSize(16, 16), ratio);
            // The size of a pixmap is in device pixels: 16, 20, 24, 32 and 48 for these ratios.
            // QIcon does not enlarge a stored pixmap, so an icon holding a single 16 pixel picture
            // would still answer with 16 at ratio 2 and fail here.
            EXPECT_EQ(shown.size(), QSize(qCeil(16 * ratio), qCeil(16 * ratio))) << ratio;
        }
    }
}
