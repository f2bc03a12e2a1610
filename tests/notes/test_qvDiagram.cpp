// The diagram editor of a note and its ".dgr" file.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "mytool.h"
#include "qvDiagram.h"
#include "qvdiagramscene.h"
#include "qvdialogs.h"
#include "testsupport.h"

namespace {

// Blocks with non-ASCII labels, a labelled line between them and a group
// with a text of its own.
void FillSample(TQVDiagram& d)
{
    // Elements go in through the scene, and the ids it returns are what the line and the group
    // below refer to. The tests depend on the exact texts, colour and positions set here.
    DiagramScene* s = d.diagram();
    DiagramElementData a = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(10, 10, 120, 60));
    a.textCells[0].text = QString::fromUtf8("Übersicht – 概要");
    a.fillColor = clYellow;
    const int ida = s->addElement(a);
    DiagramElementData b = qvdiagram::NewBlock(DiagramBlockShape::Ellipse, QRectF(250, 10, 120, 60));
    b.textCells[0].text = QStringLiteral("Storage");
    const int idb = s->addElement(b);
    DiagramElementData line = qvdiagram::NewLine(DiagramLineKind::Straight, QPointF(), QPointF());
    // The line was made with two null points because its ends come from the blocks it is bound to.
    // Both blocks must already be in the scene, since their ids are handed out by addElement.
    line.sourceBlock = ida;
    line.targetBlock = idb;
    line.targetArrow.shape = asSolidArrow;
    line.textCells.append(DiagramTextCell{QStringLiteral("writes to"), DiagramTextAlignment::Center});
    s->addElement(line);
    DiagramElementData c = qvdiagram::NewBlock(DiagramBlockShape::Diamond, QRectF(10, 150, 80, 80));
    c.textCells[0].text = QStringLiteral("inner");
    const int idc = s->addElement(c);
    DiagramElementData e = qvdiagram::NewBlock(DiagramBlockShape::Diamond, QRectF(150, 150, 80, 80));
    const int ide = s->addElement(e);
    // groupSelection works on the current selection, so the two diamonds are selected first.
    // Afterwards the group is the first selected element, which is how the next call gives the
    // caption to the group and not to a diamond.
    s->selectElements({idc, ide});
    s->groupSelection();
    s->setElementText(s->firstSelectedId(), 0, QStringLiteral("Hidden group caption"));
    // Leaves nothing selected, which the formatting test relies on when its first call is expected
    // to do nothing.
    s->clearElementSelection();
    // Building the sample must not count as editing: tests compare the undo stack's count with 0
    // and 1 from here on.
    d.ClearUndo();
}

// Gives each test a temporary directory of its own and routes message dialogs to a scripted
// provider, so a test can read what was reported instead of waiting for a user.
class DiagramNoteTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to an invalid
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& m : dialogs.messages())
            texts.append(m.text);
        return texts;
    }

    QTemporaryDir dir;
    ScriptedDialogProvider dialogs;
    // Holds a pointer to dialogs, so it must be declared after it: members are destroyed in
    // reverse order, and this one has to go first.
    ScopedDialogProvider installed{&dialogs};
};

// The example note, built here: the shipped file is written by this code
// (QV_WRITE_EXAMPLES=1) and must load back to exactly this diagram.
void BuildModulesExample(DiagramScene* s)
{
    struct Box
    {
        const char* text;
        QRectF rect;
        TColor fill;
    };
    // The first three boxes form a row in steps of 190, which leaves gaps of 40 between widths of
    // 150. The other three stand under the middle one in steps of 120. The position in this array
    // is the index used by the pairs below.
    const Box boxes[] = {
        {"Main window", QRectF(20, 20, 150, 60), 0xF0D8B8},
        {"Notes", QRectF(210, 20, 150, 60), 0xC8E8C8},
        {"Organizer", QRectF(400, 20, 150, 60), 0xC8E0F8},
        {"Controls", QRectF(210, 140, 150, 60), 0xE8E8E8},
        {"Services", QRectF(210, 260, 150, 60), 0xE8E8E8},
        {"Platform layer", QRectF(210, 380, 150, 60), 0xD8D8D8},
    };
    QList<int> ids;
    for (const Box& box : boxes) {
        DiagramElementData b = qvdiagram::NewBlock(DiagramBlockShape::RoundRect, box.rect);
        b.textCells[0].text = QString::fromLatin1(box.text);
        b.fillColor = box.fill;
        b.gradient = DiagramGradient::Vertical;
        b.gradientColor = clWhite;
        b.shadow = true;
        b.font.style = DiagramBold;
        // Appending in the order of boxes keeps ids[i] the id of boxes[i]; the lines below depend
        // on that.
        ids.append(s->addElement(b));
    }
    // Pairs of indexes into boxes, from user to used: {0, 3} draws an arrow from "Main window" to
    // "Controls", {3, 4} one from "Controls" to "Services". The three top boxes all lead to
    // "Controls", and from there a single chain goes down.
    const QList<QPair<int, int>> uses = {{0, 3}, {1, 3}, {2, 3}, {3, 4}, {4, 5}};
    for (const auto& [from, to] : uses) {
        DiagramElementData line = qvdiagram::NewLine(DiagramLineKind::Straight, QPointF(), QPointF());
        line.sourceBlock = ids[from];
        line.targetBlock = ids[to];
        line.targetArrow.shape = asSolidArrow;
        s->addElement(line);
    }
    DiagramElementData note = qvdiagram::NewBlock(DiagramBlockShape::Rectangle, QRectF(400, 260, 170, 60));
    note.textCells[0].text = QStringLiteral("Arrows point to the layer a module uses.");
    note.fillColor = clNone;
    note.pen.style = DiagramPenStyle::Dot;
    note.font.style = DiagramItalic;
    s->addElement(note);
}

} // namespace

// Checks the file at three levels: the raw bytes of its head and line ends, the diagram that comes
// back from it, and the bytes produced when the loaded diagram is written again.
TEST_F(DiagramNoteTest, FileRoundTripAndTheSavedForm)
{
    TQVDiagram saved;
    FillSample(saved);
    // The file name has a non-ASCII letter too, so the path handling is tested along with the
    // labels.
    const QString file = path(QString::fromUtf8("Übersicht.dgr"));
    ASSERT_TRUE(saved.SaveToFile(file));
    EXPECT_FALSE(saved.IsModified());

    const QByteArray bytes = testsupport::readBytes(file);
    // Compares the literal start of the file, so a change of the declaration, the two-space
    // indent, the line ends or the version element fails here.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n  <header>\r\n    <version>1</version>"))
        << bytes.left(120).toStdString();
    EXPECT_LT(bytes.indexOf("<header>"), bytes.indexOf("<body>"));
    EXPECT_FALSE(bytes.contains("\n\n"));
    // Each CRLF contains one LF, so equal counts mean that no LF stands without its CR.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    TQVDiagram loaded;
    ASSERT_EQ(loaded.LoadDiagramFile(file), TDiagramLoadResult::Loaded);
    // NormalizeAfterLoad ran on both sides' elements only in the loaded one.
    saved.NormalizeAfterLoad();
    // Compares the whole serialised diagram. It can match only after the saved side has had the
    // same normalisation, because loading changes elements.
    EXPECT_EQ(loaded.GetStreamText(), saved.GetStreamText());
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // Every block refuses rotation and keeps at least 10 x 10; lines keep links.
    for (const DiagramElementData& e : loaded.diagram()->document().elements) {
        // Groups are neither blocks nor lines and pass through this loop unchecked.
        if (e.isBlock()) {
            EXPECT_TRUE(e.has(crNoRotation));
            EXPECT_EQ(e.minWidth, 10);
            EXPECT_EQ(e.minHeight, 10);
        } else if (e.isLine()) {
            EXPECT_TRUE(e.keepLinks);
        }
    }
    // The same diagram written again gives the same bytes.
    loaded.SetModified(false);
    const QString again = path(QStringLiteral("again.dgr"));
    // The diagram counts as unmodified at this point, yet saving under a new name has to write the
    // file, since the next load reads it.
    ASSERT_TRUE(loaded.SaveToFile(again));
    TQVDiagram third;
    ASSERT_TRUE(third.LoadFromFile(again));
    // GetXml builds the file's contents anew from the loaded elements, so equality means that
    // loading and writing lose or reorder nothing.
    EXPECT_EQ(testsupport::readBytes(again), third.GetXml());
}

// The modified state is a comparison of checksums, not a flag: the checksum of the current stream
// text against the one last recorded. An empty record counts as modified.
TEST_F(DiagramNoteTest, ModifiedTestByChecksum)
{
    TQVDiagram d;
    QSignalSpy modified(&d, &TQVDiagram::Modified);
    EXPECT_TRUE(d.SavedChecksum().isEmpty());
    EXPECT_TRUE(d.IsModified()); // never recorded: always modified
    FillSample(d);
    d.SetModified(false);
    EXPECT_FALSE(d.IsModified());
    // The recorded value is the checksum of the UTF-8 form of the stream text, taken when
    // SetModified(false) is called.
    EXPECT_EQ(d.SavedChecksum(), StrChecksum(d.GetStreamText().toUtf8()));

    // Only moving an element counts as a change; moving it back does not.
    const int first = d.diagram()->elementIds().first();
    // Five to the right and five back gives the same stream text, hence the same checksum,
    // although two moves were made.
    d.diagram()->moveElements({first}, QPointF(5, 0));
    EXPECT_TRUE(d.IsModified());
    d.diagram()->moveElements({first}, QPointF(-5, 0));
    EXPECT_FALSE(d.IsModified());
    // Undo of a change returns to the saved state.
    d.diagram()->moveElements({first}, QPointF(0, 7));
    d.Undo();
    EXPECT_FALSE(d.IsModified());

    d.SetModified(true);
    EXPECT_TRUE(d.IsModified());
    // SetModified(true) works by dropping the recorded checksum, so moving elements back cannot
    // make the diagram unmodified again until a new one is recorded.
    EXPECT_TRUE(d.SavedChecksum().isEmpty());
    // The spy has been listening since the diagram was created, so the test compares with a count
    // taken just before the call.
    const int before = modified.count();
    d.SetModified(false);
    EXPECT_EQ(modified.count(), before + 1);

    // Saving twice: the second time there is nothing to save.
    const QString file = path(QStringLiteral("twice.dgr"));
    // Makes a real change first, so that the first save has something to write and has to record a
    // new checksum.
    d.diagram()->moveElements({first}, QPointF(1, 1));
    ASSERT_TRUE(d.SaveToFile(file));
    EXPECT_FALSE(d.IsModified());
    ASSERT_TRUE(d.SaveToFile(file));
    EXPECT_FALSE(d.IsModified());
}

// Read-only blocks selection and saving while leaving the elements' own data as it was.
TEST_F(DiagramNoteTest, ReadOnlyLocksEveryElementAndWritesNothing)
{
    TQVDiagram d;
    FillSample(d);
    const QString file = path(QStringLiteral("locked.dgr"));
    // Saving first records the checksum and gives the bytes that must still be on disk at the end.
    ASSERT_TRUE(d.SaveToFile(file));
    const QByteArray onDisk = testsupport::readBytes(file);
    d.SetReadOnly(true);
    EXPECT_TRUE(d.ReadOnly());
    EXPECT_FALSE(d.IsModified()); // locking is not a change of the diagram
    // Selection is tried through the note, through the scene and element by element; none of the
    // three may select anything.
    d.selectAll();
    d.diagram()->selectAllElements();
    for (int id : d.diagram()->elementIds())
        d.diagram()->selectElement(id, true);
    EXPECT_TRUE(d.diagram()->selectedIds().isEmpty());

    // moveElements takes ids and needs no selection. The test does not ask whether the element
    // moved, just that the file stays the same after the save.
    d.diagram()->moveElements({d.diagram()->elementIds().first()}, QPointF(40, 40));
    EXPECT_TRUE(d.SaveToFile(file)); // true, and nothing written
    EXPECT_EQ(testsupport::readBytes(file), onDisk);

    // If the lock had been stored as crNoSelect in the elements, it would remain after unlocking
    // and would get into saved files. The loop below rules that out.
    d.SetReadOnly(false);
    d.diagram()->selectAllElements();
    EXPECT_FALSE(d.diagram()->selectedIds().isEmpty());
    // The elements' own restrictions are untouched by the lock.
    for (const DiagramElementData& e : d.diagram()->document().elements)
        EXPECT_FALSE(e.has(crNoSelect));
}

// Searches labels of blocks and lines, with and without regard to case. The case-insensitive rows
// include a non-ASCII capital, which plain ASCII lower-casing would miss.
TEST_F(DiagramNoteTest, TextSearchInBlocksAndLines)
{
    TQVDiagram d;
    EXPECT_FALSE(d.ContainsText(QStringLiteral("x"), false)); // no elements
    FillSample(d);
    const struct
    {
        const char* text;
        bool caseSensitive;
        bool found;
    } cases[] = {
        {"Storage", true, true},
        {"storage", true, false},
        {"storage", false, true},
        {"WRITES", false, true}, // a line's label
        {"übersicht", false, true}, // lower-cased beyond ASCII
        {"übersicht", true, false},
        {"概要", true, true},
        {"Hidden group", false, false}, // a group's own text is not searched
        {"inner", true, true}, // blocks inside a group are
        {"nowhere", false, false},
    };
    // The needles are UTF-8 in the source, so fromUtf8 is needed for the umlaut and the Chinese
    // text to match.
    for (const auto& c : cases)
        EXPECT_EQ(d.ContainsText(QString::fromUtf8(c.text), c.caseSensitive), c.found) << c.text;
}

// Runs a table of file contents through both load functions and checks the result code, the
// messages and the number of elements left. All variants but the missing, non-XML and empty ones
// are derived from one intact file or from its builder.
TEST_F(DiagramNoteTest, DamagedFilesAreReportedAndLeaveTheDiagramEmpty)
{
    TQVDiagram good;
    FillSample(good);
    const QString streamText = good.GetStreamText();
    const QByteArray intact = BuildDiagramXml(streamText);
    QByteArray wrongChecksum = intact;
    {
        // Change one payload byte inside the base64 text without breaking base64.
        const qsizetype at = wrongChecksum.indexOf("<diagram>") + 40;
        // The tag takes 9 characters, so offset 40 is the payload's character 31. Both A and B
        // belong to the base64 alphabet and the length stays the same, so the text still decodes
        // and the checksum is what fails.
        wrongChecksum[at] = wrongChecksum[at] == 'A' ? 'B' : 'A';
    }
    QByteArray noDiagram = intact;
    // Both tags are renamed, so the XML stays well formed and just the expected element is absent.
    noDiagram.replace("<diagram>", "<picture>").replace("</diagram>", "</picture>");
    // The builder supplies a matching checksum for this text, so the file passes that test and
    // fails later, when the text is read as a diagram. That is why StreamInvalid is expected and
    // not PayloadDamaged.
    const QByteArray garbagePayload = BuildDiagramXml(QStringLiteral("QVDIAGRAM 1\nblock 1\n"));
    // A file cut after the payload: broken XML, yet the diagram was read.
    const QByteArray cutAfterBody = intact.left(intact.indexOf("</body>"));
    // Written again by an XML tool: LF line ends, a byte-order mark, the
    // payload on lines of its own, wrapped at 76 characters and indented.
    QByteArray reformatted = intact;
    {
        const qsizetype from = reformatted.indexOf("<diagram>") + 9;
        const qsizetype to = reformatted.indexOf("</diagram>");
        const QByteArray payload = reformatted.mid(from, to - from);
        QByteArray wrapped = "\n";
        // The last piece may be shorter, as mid stops at the end: a payload of 200 characters
        // would give lines of 76, 76 and 48.
        for (qsizetype i = 0; i < payload.size(); i += 76)
            wrapped += "      " + payload.mid(i, 76) + "\n";
        QByteArray lines = reformatted.left(from) + wrapped + "    " + reformatted.mid(to);
        // The byte-order mark goes in front of the finished text, because it counts as one only at
        // the very start of a file.
        reformatted = "\xEF\xBB\xBF" + lines.replace("\r\n", "\n");
    }

    // A message does not imply failure: the file cut after its payload is Loaded and still reports
    // the XML error.
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool writeFile;
        TDiagramLoadResult result;
        QStringList messages;
    } cases[] = {
        {"intact", intact, true, TDiagramLoadResult::Loaded, {}},
        {"missing file", {}, false, TDiagramLoadResult::Unreadable, {kDiagramXmlErrorMessage}},
        {"not xml", "just some text", true, TDiagramLoadResult::NotDiagramFile, {kDiagramXmlErrorMessage}},
        {"empty file", "", true, TDiagramLoadResult::NotDiagramFile, {kDiagramXmlErrorMessage}},
        {"no diagram element", noDiagram, true, TDiagramLoadResult::PayloadDamaged, {kDiagramDamagedMessage}},
        {"wrong checksum", wrongChecksum, true, TDiagramLoadResult::PayloadDamaged, {kDiagramDamagedMessage}},
        {"payload no diagram",
         garbagePayload,
         true,
         TDiagramLoadResult::StreamInvalid,
         {kDiagramStreamErrorMessage}},
        {"cut after the payload", cutAfterBody, true, TDiagramLoadResult::Loaded, {kDiagramXmlErrorMessage}},
        {"reformatted", reformatted, true, TDiagramLoadResult::Loaded, {}},
    };
    for (const auto& c : cases) {
        const QString file = path(QStringLiteral("case.dgr"));
        // All cases share one file name, so without this the "missing file" case would read the
        // bytes of the case before it.
        QFile::remove(file);
        if (c.writeFile) {
            ASSERT_TRUE(testsupport::writeBytes(file, c.bytes));
        }
        dialogs.clear();
        TQVDiagram d;
        FillSample(d); // loading replaces whatever was there
        EXPECT_EQ(d.LoadDiagramFile(file), c.result) << c.what;
        EXPECT_EQ(d.LoadFromFile(file), c.result == TDiagramLoadResult::Loaded) << c.what;
        EXPECT_EQ(messageTexts().mid(0, c.messages.size()), c.messages) << c.what;
        // The file was loaded twice above, by LoadDiagramFile and by LoadFromFile, and each
        // reports on its own: one expected message makes two, none stays none. The line before
        // looks at the first load's share.
        EXPECT_EQ(messageTexts().size(), 2 * c.messages.size()) << c.what;
        // An equal count also shows that loading replaces the sample put in before; appending
        // would give more elements. A failed load must leave none of the sample behind.
        if (c.result == TDiagramLoadResult::Loaded)
            EXPECT_EQ(d.diagram()->elementCount(), good.diagram()->elementCount()) << c.what;
        else
            EXPECT_EQ(d.diagram()->elementCount(), 0) << c.what;
    }
}

// Each formatting call on a selection is one undo step however many elements it changes, and a
// call without a selection adds none.
TEST_F(DiagramNoteTest, SelectionTextFormattingIsOneUndoStep)
{
    TQVDiagram d;
    FillSample(d);
    DiagramScene* s = d.diagram();
    d.SetSelectionFontName(QStringLiteral("Serif")); // nothing selected: nothing
    EXPECT_EQ(s->undoStack()->count(), 0);

    const QList<int> ids = s->elementIds();
    s->selectElements(ids); // the blocks, the line and the group (not its members)
    d.SetSelectionFontSize(14);
    EXPECT_EQ(s->undoStack()->count(), 1);
    EXPECT_EQ(s->undoStack()->undoText(), QStringLiteral("text font"));
    // This list holds the group's members as well. They and the group keep size 10, while the free
    // blocks and the line get 14.
    for (const DiagramElementData& e : s->document().elements)
        EXPECT_EQ(e.font.size, e.isGroup() || e.parentGroup ? 10 : 14) << e.id;

    // Toggling follows the first selected element.
    d.ToggleSelectionFontStyle(DiagramBold);
    EXPECT_TRUE(s->element(s->firstSelectedId())->font.style & DiagramBold);
    d.ToggleSelectionFontStyle(DiagramItalic);
    // Bold was on and italic was added, so the second bold toggle removes bold and leaves exactly
    // italic.
    d.ToggleSelectionFontStyle(DiagramBold);
    EXPECT_EQ(s->element(s->firstSelectedId())->font.style, DiagramItalic);
    d.SetSelectionAlignment(DiagramTextAlignment::Right);
    d.SetSelectionFontColor(clRed);
    EXPECT_EQ(s->element(s->firstSelectedId())->textCells[0].alignment, DiagramTextAlignment::Right);
    // One step each for the size, the three style toggles, the alignment and the colour.
    EXPECT_EQ(s->undoStack()->count(), 6);
    for (int i = 0; i < 6; ++i)
        d.Undo();
    EXPECT_EQ(s->element(s->firstSelectedId())->font, DiagramFont());
}

TEST_F(DiagramNoteTest, PngExportDecodes)
{
    TQVDiagram d;
    FillSample(d);
    // The name has two dots, which shows that only the last suffix is replaced, giving
    // export.diagram.png.
    const QString asked = path(QStringLiteral("export.diagram.dgr"));
    ASSERT_TRUE(d.ExportToPng(asked));
    EXPECT_FALSE(QFileInfo::exists(asked));
    const QString written = path(QStringLiteral("export.diagram.png"));
    QImage image;
    ASSERT_TRUE(image.load(written, "PNG"));
    const QRectF content = d.diagram()->contentRect();
    EXPECT_EQ(image.size(), content.size().toSize());
    // The yellow block's fill inside, the white canvas outside.
    EXPECT_EQ(image.pixelColor(20, 60), QColor(Qt::yellow));
    // The sample's blocks reach 370 to the right and 230 down, but no block does both, so the
    // bottom right corner is empty canvas.
    EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() - 2), QColor(Qt::white));

    // The dot in the folder name must not be taken for the start of a suffix; the next line checks
    // that the suffix is recognised in capitals.
    EXPECT_EQ(DiagramPngFileName(QStringLiteral("/a.b/name")), QStringLiteral("/a.b/name.png"));
    EXPECT_EQ(DiagramPngFileName(QStringLiteral("/a/name.DGR")), QStringLiteral("/a/name.png"));
    // An empty diagram still exports a picture.
    TQVDiagram empty;
    ASSERT_TRUE(empty.ExportToPng(path(QStringLiteral("empty.png"))));
    EXPECT_TRUE(QImage(path(QStringLiteral("empty.png"))).width() >= 1);
}

TEST_F(DiagramNoteTest, ModulesExampleLoadsAsBuilt)
{
    TQVDiagram built;
    BuildModulesExample(built.diagram());
    // Loading normalises the elements, so the built diagram needs the same step before the two can
    // be compared.
    built.NormalizeAfterLoad();
    const QString example = testsupport::resourceDir() + QStringLiteral("/templates/examples/Modules.dgr");
    // With the variable set to 1 the example is first rewritten from the built diagram. Otherwise
    // the stored file is compared, so a change to BuildModulesExample fails here until the file is
    // written again.
    if (qEnvironmentVariableIntValue("QV_WRITE_EXAMPLES") == 1) {
        ASSERT_TRUE(built.SaveToFile(example));
    }
    TQVDiagram loaded;
    ASSERT_EQ(loaded.LoadDiagramFile(example), TDiagramLoadResult::Loaded);
    EXPECT_EQ(loaded.GetStreamText(), built.GetStreamText());
    EXPECT_TRUE(loaded.ContainsText(QStringLiteral("platform layer"), false));
}
