// The note editor widget: loading and saving, history and modified flag,
// read-only mode, colours, line breaks and zoom, caret queries, link clicks.
#include <gtest/gtest.h>

#include "qvrichedit.h"
#include "qvrichtext.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <sys/stat.h>

static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Makes the protected paste entry reachable.
struct TestEdit : QVRichEdit
{
    using QVRichEdit::canInsertFromMimeData;
    using QVRichEdit::createMimeDataFromSelection;
    using QVRichEdit::insertFromMimeData;
};

QByteArray sampleNote()
{
    RichTextDocument doc;
    qvrichtext::ReadHtml("<html><body><p>First <a href=\"http://example.org/\">the link</a> end</p>"
                         "<table border=\"1\"><tr><td>cell</td></tr></table><p>last</p></body></html>",
                         &doc);
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    qvrichtext::InsertImage(cursor, QImage(6, 6, QImage::Format_RGB32));
    return qvrichtext::WriteRvf(doc);
}

QPoint pointInside(QVRichEdit& edit, const QString& text)
{
    const QTextCursor found = edit.document()->find(text);
    QTextCursor middle(edit.document());
    middle.setPosition(found.selectionStart() + 2);
    const QRect rect = edit.cursorRect(middle);
    return QPoint(rect.left() - 2, rect.center().y());
}

} // namespace

TEST(RichEdit, LoadEditUndoAndSave)
{
    QVRichEdit edit;
    edit.resize(400, 300);
    const QByteArray note = sampleNote();
    ASSERT_TRUE(edit.loadRvf(note).ok);
    EXPECT_FALSE(edit.isModified());
    EXPECT_FALSE(edit.canUndo());
    EXPECT_EQ(edit.caretPosition(), 0);
    const QString original = edit.plainText();
    EXPECT_TRUE(original.startsWith("First the link end\r\n"));

    QSignalSpy changed(&edit, &QVRichEdit::contentChanged);
    QSignalSpy modified(&edit, &QVRichEdit::modifiedChanged);
    QSignalSpy caret(&edit, &QVRichEdit::caretMoved);
    QTest::keyClicks(&edit, "New ");
    EXPECT_TRUE(edit.isModified());
    EXPECT_TRUE(edit.canUndo());
    EXPECT_GT(changed.count(), 0);
    ASSERT_EQ(modified.count(), 1);
    EXPECT_TRUE(modified[0][0].toBool());
    EXPECT_GT(caret.count(), 0);
    EXPECT_EQ(edit.plainText(), "New " + original);

    // Saved and loaded again, the edit is there; the editor's bytes are those
    // of the document layer.
    const QByteArray saved = edit.saveRvf();
    EXPECT_EQ(saved, qvrichtext::WriteRvf(*edit.document()));
    QVRichEdit other;
    ASSERT_TRUE(other.loadRvf(saved).ok);
    EXPECT_EQ(other.plainText(), edit.plainText());
    EXPECT_EQ(other.saveRvf(), saved);

    edit.undo();
    EXPECT_EQ(edit.plainText(), original);
    edit.setModified(false);
    edit.clearUndo();
    EXPECT_FALSE(edit.canUndo());

    // A note that cannot be read leaves the editor empty and unmodified.
    QTest::keyClicks(&edit, "x");
    const auto failed = edit.loadRvf("QV-Quorvane RVF 9\r\n<html></html>");
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(edit.document()->isEmpty());
    EXPECT_FALSE(edit.isModified());
    EXPECT_FALSE(edit.canUndo());

    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeBytes(dir.filePath("a.rvf"), saved));
    EXPECT_TRUE(edit.loadRvfFile(dir.filePath("a.rvf")).ok);
    EXPECT_EQ(edit.plainText(), other.plainText());
    EXPECT_FALSE(edit.loadRvfFile(dir.filePath("missing.rvf")).ok);
    EXPECT_TRUE(edit.document()->isEmpty());
    // A pipe under a note's name is no note: reading it would wait for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe.rvf")).constData(), 0600), 0);
    EXPECT_FALSE(edit.loadRvfFile(dir.filePath("pipe.rvf")).ok);

    ASSERT_TRUE(edit.loadRtf("{\\rtf1 {\\b rtf} text}").ok);
    EXPECT_EQ(edit.plainText(), "rtf text");
    EXPECT_TRUE(edit.saveRtf().startsWith("{\\rtf1"));
}

TEST(RichEdit, ReadOnlyBlocksChangesButNotSelection)
{
    QVRichEdit edit;
    edit.loadPlainText("hello world");
    edit.setReadOnly(true);
    QTest::keyClicks(&edit, "abc");
    EXPECT_EQ(edit.plainText(), "hello world");
    EXPECT_FALSE(edit.isModified());
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(edit.selectedPlainText(), "el");
    TestEdit paste;
    paste.loadPlainText("x");
    paste.setReadOnly(true);
    QMimeData text;
    text.setText("pasted");
    paste.insertFromMimeData(&text);
    EXPECT_EQ(paste.plainText(), "x");

    edit.setReadOnly(false);
    QTest::keyClicks(&edit, "X");
    EXPECT_EQ(edit.plainText(), "hXlo world");
}

TEST(RichEdit, BackgroundLineBreaksAndZoom)
{
    QVRichEdit edit;
    edit.resize(400, 300);
    edit.setBackgroundColor(0xE1FFFF);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE1));
    EXPECT_EQ(edit.backgroundColor(), 0xE1FFFF);
    edit.setBackgroundColor(clNone);
    EXPECT_EQ(edit.backgroundColor(), 0xE1FFFF);

    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::WidgetWidth);
    edit.setLineBreakAtWidth(300);
    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::FixedPixelWidth);
    EXPECT_EQ(edit.lineWrapColumnOrWidth(), 300);
    edit.setWordWrap(false);
    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::NoWrap);
    edit.setWordWrap(true);
    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::FixedPixelWidth);

    edit.loadPlainText("Zoomed");
    QTest::keyClicks(&edit, "x");
    const qreal normal = edit.document()->size().height();
    QSignalSpy changed(&edit, &QVRichEdit::contentChanged);
    edit.setZoomPercent(200);
    EXPECT_EQ(edit.zoomPercent(), 200);
    const qreal zoomed = edit.document()->size().height();
    EXPECT_GT(zoomed, normal * 1.6);
    EXPECT_LT(zoomed, normal * 2.4);
    EXPECT_EQ(edit.lineWrapColumnOrWidth(), 600); // the printer width grows with the text
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(edit.isModified());
    edit.undo();
    EXPECT_EQ(edit.plainText(), "Zoomed");
    edit.setZoomPercent(100);
    EXPECT_DOUBLE_EQ(edit.document()->size().height(), normal);
    edit.setZoomPercent(5000);
    EXPECT_EQ(edit.zoomPercent(), 500);
    edit.setLineBreakAtWindow();
    EXPECT_EQ(edit.lineWrapMode(), QTextEdit::WidgetWidth);
}

TEST(RichEdit, CaretQueriesAndLinkClicks)
{
    QVRichEdit edit;
    edit.resize(500, 300);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    ASSERT_TRUE(edit.loadRvf(sampleNote()).ok);
    QTextDocument* doc = edit.document();

    const int link = doc->find("the link").selectionStart();
    edit.setSelection(link + 3, link + 3);
    EXPECT_EQ(edit.linkAtCaret(), "http://example.org/");
    edit.setSelection(link, link); // just before the link
    EXPECT_EQ(edit.linkAtCaret(), "http://example.org/");
    edit.setSelection(1, 1);
    EXPECT_EQ(edit.linkAtCaret(), "");
    EXPECT_EQ(edit.tableAtCaret(), nullptr);
    edit.setSelection(doc->find("cell").selectionStart(), doc->find("cell").selectionStart());
    EXPECT_NE(edit.tableAtCaret(), nullptr);

    edit.setSelection(6, 14);
    EXPECT_TRUE(edit.hasSelection());
    EXPECT_EQ(edit.selectionStart(), 6);
    EXPECT_EQ(edit.selectionEnd(), 14);
    EXPECT_EQ(edit.selectedPlainText(), "the link");
    EXPECT_EQ(edit.selectedFragment().toPlainText(), "the link");
    EXPECT_TRUE(edit.selectedImage().name().isEmpty());
    const int picture = doc->characterCount() - 2;
    edit.setSelection(picture, picture + 1);
    EXPECT_TRUE(edit.selectedImage().name().startsWith("data:image/png"));
    edit.moveCaretToStart();
    EXPECT_EQ(edit.caretPosition(), 0);
    EXPECT_FALSE(edit.hasSelection());
    edit.showPosition(doc->find("last").selectionStart(), 1.0 / 3);
    EXPECT_EQ(edit.caretPosition(), doc->find("last").selectionStart());

    QSignalSpy activated(&edit, &QVRichEdit::linkActivated);
    const QPoint onLink = pointInside(edit, "the link");
    ASSERT_EQ(edit.linkAt(onLink), "http://example.org/");
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, onLink);
    EXPECT_EQ(activated.count(), 0); // editable: a plain click places the caret
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::ControlModifier, onLink);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toString(), "http://example.org/");
    edit.setReadOnly(true);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, onLink);
    EXPECT_EQ(activated.count(), 2);
    QTest::mouseClick(edit.viewport(), Qt::LeftButton, Qt::NoModifier, pointInside(edit, "First"));
    EXPECT_EQ(activated.count(), 2);
}

TEST(RichEdit, TypingAfterABookmarkDoesNotCarryIt)
{
    QVRichEdit edit;
    edit.loadPlainText("ab");
    ASSERT_TRUE(qvrichtext::AddBookmark(edit.document(), 1, "mark"));
    edit.setSelection(2, 2);
    QTest::keyClicks(&edit, "cd");
    edit.setSelection(0, 0);
    QTest::keyClicks(&edit, "z");
    EXPECT_EQ(edit.plainText(), "zabcd");
    const QList<qvrichtext::Bookmark> bookmarks = qvrichtext::Bookmarks(*edit.document());
    ASSERT_EQ(bookmarks.size(), 1);
    EXPECT_EQ(bookmarks[0].position, 2);
}

TEST(RichEdit, PastedPicturesAreEmbedded)
{
    TestEdit edit;
    edit.loadPlainText("x");
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QMimeData mime;
    mime.setImageData(image);
    ASSERT_TRUE(edit.canInsertFromMimeData(&mime));
    edit.insertFromMimeData(&mime);
    RichTextDocument loaded;
    ASSERT_TRUE(qvrichtext::ReadRvf(edit.saveRvf(), &loaded).ok);
    QTextImageFormat picture;
    for (QTextBlock::iterator it = loaded.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            picture = it.fragment().charFormat().toImageFormat();
    ASSERT_TRUE(picture.name().startsWith("data:image/png"));
    QByteArray kind;
    EXPECT_EQ(qvrichtext::DecodeImage(qvrichtext::ImageBytes(loaded, picture.name(), &kind)).size(),
              QSize(5, 4));
}

// A web page of tables inside tables pasted into a cell: the tables below
// the nesting limit arrive as their cells' paragraphs (Qt would take time
// doubling with every level to lay them out, and the saved note could not
// be read again); a few tables arrive as they are.
TEST(RichEdit, PastedTablesNestWithinTheLimit)
{
    TestEdit edit;
    edit.resize(600, 400);
    edit.show();
    RichTextDocument note;
    ASSERT_TRUE(qvrichtext::ReadHtml(testsupport::nestedTablesHtml(3), &note).ok);
    ASSERT_TRUE(edit.loadRvf(qvrichtext::WriteRvf(note)).ok);
    QTextCursor caret = edit.document()->find("deepest");
    caret.clearSelection();
    edit.setTextCursor(caret);
    const int before = caret.position();
    QMimeData page;
    page.setHtml(testsupport::nestedTablesHtml(30));
    edit.insertFromMimeData(&page);
    QCoreApplication::processEvents();
    EXPECT_EQ(qvrichtext::TableNestingDepth(*edit.document()), qvrichtext::MaxTableNesting);
    const QStringList words = testsupport::documentWords(qvrichtext::ToPlainText(*edit.document()));
    EXPECT_EQ(words.count("side"), 33);
    EXPECT_EQ(words.filter("deepest").size(), 2); // the first pasted paragraph joins the caret's
    EXPECT_GT(edit.textCursor().position(), before + 100);
    RichTextDocument saved;
    EXPECT_TRUE(qvrichtext::ReadRvf(qvrichtext::WriteRvf(*edit.document()), &saved).ok);

    TestEdit plain;
    plain.loadPlainText("x");
    QMimeData few;
    few.setHtml(testsupport::nestedTablesHtml(2));
    plain.insertFromMimeData(&few);
    EXPECT_EQ(qvrichtext::TableNestingDepth(*plain.document()), 2);
}

// A copy of a selection holds the text typed on a horizontal line (Qt's
// writer would give the line alone); other copies are Qt's own.
TEST(RichEdit, CopiesKeepTheTextBesideAHorizontalLine)
{
    TestEdit edit;
    edit.loadPlainText("above\nruled\nbelow");
    QTextCursor line(edit.document()->findBlockByNumber(1));
    QTextBlockFormat ruler;
    ruler.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                      QTextLength(QTextLength::PercentageLength, 100));
    line.setBlockFormat(ruler);
    // The words a copy of the whole note pastes.
    const auto copiedWords = [&edit] {
        edit.selectAll();
        const std::unique_ptr<QMimeData> copy(edit.createMimeDataFromSelection());
        RichTextDocument pasted;
        EXPECT_TRUE(qvrichtext::ReadHtml(copy->html(), &pasted).ok);
        return testsupport::documentWords(qvrichtext::ToPlainText(pasted));
    };
    EXPECT_EQ(copiedWords(), QStringList({"above", "ruled", "below"}));

    edit.setSelection(0, 5);
    const std::unique_ptr<QMimeData> plain(edit.createMimeDataFromSelection());
    EXPECT_EQ(plain->text(), "above");
    EXPECT_TRUE(plain->hasHtml());

    // Nor does a stray object mark take its run of text out of the copy.
    edit.loadPlainText("");
    edit.textCursor().insertText(QStringLiteral("keep \uFFFC these words"));
    EXPECT_EQ(copiedWords(), QStringList({"keep", "these", "words"}));
}

TEST(RichEdit, EveryLoadKeepsTheLineWidthAndLaysTheTextOut)
{
    const QString words = QString("word ").repeated(200);
    RichTextDocument source;
    qvrichtext::SetPlainText(&source, words + "\nlast line");
    const QByteArray rvf = qvrichtext::WriteRvf(source);
    const QByteArray rtf = "{\\rtf1\\ansi " + words.toLatin1() + "\\par last line}";
    const std::vector<std::pair<const char*, std::function<void(QVRichEdit&)>>> loads = {
        {"rvf", [&](QVRichEdit& e) { ASSERT_TRUE(e.loadRvf(rvf).ok); }},
        {"rtf", [&](QVRichEdit& e) { ASSERT_TRUE(e.loadRtf(rtf).ok); }},
        {"plain", [&](QVRichEdit& e) { e.loadPlainText(words + "\nlast line"); }},
    };
    for (const auto& [name, load] : loads) {
        SCOPED_TRACE(name);
        QVRichEdit edit;
        edit.setLineBreakAtWidth(300);
        edit.resize(500, 300);
        edit.show();
        edit.loadPlainText("some text before");
        edit.moveCursor(QTextCursor::End);
        const QSizeF pageSize = edit.document()->pageSize();
        load(edit);
        EXPECT_EQ(edit.document()->pageSize(), pageSize);
        EXPECT_EQ(edit.caretPosition(), 0);
        EXPECT_TRUE(edit.plainText().endsWith("last line"));
        // The long paragraph wraps at the width: many lines high.
        const QTextBlock first = edit.document()->firstBlock();
        EXPECT_GT(edit.document()->documentLayout()->blockBoundingRect(first).height(),
                  5 * QFontMetricsF(edit.document()->defaultFont()).height());
        EXPECT_LE(edit.document()->documentLayout()->blockBoundingRect(first).width(), 300 + 1);
    }
}

namespace {

// The lines of a long note, many times the height of a small editor.
QStringList longNoteLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("line %1 of a long note with words to wrap").arg(i));
    return lines;
}

// Shows edit, small, with text loaded.
::testing::AssertionResult showWithText(QVRichEdit& edit, const QString& text)
{
    edit.resize(500, 300);
    edit.show();
    if (!QTest::qWaitForWindowExposed(&edit))
        return ::testing::AssertionFailure() << "the editor was not shown";
    edit.loadPlainText(text);
    return ::testing::AssertionSuccess();
}

} // namespace

// Undoing or redoing a step that changed much of a long note (here every
// line replaced at once, as sorting does) leaves the layout below the view
// to Qt's timer, by key and by call alike; a small step still brings the
// caret into view as QTextEdit does.
TEST(RichEdit, UndoingALargeStepOfALongNoteLaysOutNothingBelowTheView)
{
    QStringList lines = longNoteLines(10000);
    const QString before = lines.join('\n');
    std::reverse(lines.begin(), lines.end());
    const QString after = lines.join('\n');
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "keys" : "calls");
        QVRichEdit edit;
        ASSERT_TRUE(showWithText(edit, before));
        {
            const ViewKeepingLayoutPause pause(&edit);
            QTextCursor cursor(edit.document());
            cursor.select(QTextCursor::Document);
            cursor.insertText(after);
        }
        auto undo = [&] {
            if (byKey)
                QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
            else
                edit.undo();
        };
        auto redo = [&] {
            if (byKey)
                QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            else
                edit.redo();
        };
        const int top = edit.verticalScrollBar()->value();
        undo();
        EXPECT_EQ(edit.document()->toPlainText(), before);
        EXPECT_EQ(edit.verticalScrollBar()->value(), top);
        EXPECT_EQ(edit.document()->lastBlock().layout()->lineCount(), 0) << "undo laid out the whole note";
        // The caret now stands at the end, not laid out: a modifier
        // pressed alone (the first key of the next Ctrl+Z) leaves it so.
        ASSERT_EQ(edit.textCursor().block(), edit.document()->lastBlock());
        QTest::keyClick(&edit, Qt::Key_Control);
        QTest::keyClick(&edit, Qt::Key_Shift);
        EXPECT_EQ(edit.document()->lastBlock().layout()->lineCount(), 0)
            << "a modifier laid out the whole note";
        redo();
        EXPECT_EQ(edit.document()->toPlainText(), after);
        EXPECT_EQ(edit.verticalScrollBar()->value(), top);
        EXPECT_EQ(edit.document()->lastBlock().layout()->lineCount(), 0) << "redo laid out the whole note";

        // A word typed at the top, the view moved away: undoing it shows
        // the caret again.
        edit.moveCaretToStart();
        edit.textCursor().insertText(QStringLiteral("typed "));
        edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 50);
        undo();
        EXPECT_EQ(edit.document()->toPlainText(), after);
        EXPECT_GE(edit.cursorRect().top(), 0);
        EXPECT_LE(edit.cursorRect().bottom(), edit.viewport()->height());
        // The large step is still there to undo, and again quickly.
        undo();
        EXPECT_EQ(edit.document()->toPlainText(), before);
        EXPECT_EQ(edit.document()->lastBlock().layout()->lineCount(), 0);
    }
}

// Selecting everything of a long note, by Ctrl+A or by the command, selects
// as QTextEdit does but leaves the layout below the view to Qt's timer.
TEST(RichEdit, SelectingAllOfALongNoteLaysOutNothingBelowTheView)
{
    const QString text = longNoteLines(20000).join('\n');
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Ctrl+A" : "command");
        QVRichEdit edit;
        ASSERT_TRUE(showWithText(edit, text));
        QSignalSpy selectionChanged(&edit, &QTextEdit::selectionChanged);
        QSignalSpy copyAvailable(&edit, &QTextEdit::copyAvailable);
        const int top = edit.verticalScrollBar()->value();
        if (byKey)
            QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        else
            edit.selectAll();
        EXPECT_EQ(edit.selectionStart(), 0);
        EXPECT_EQ(edit.selectionEnd(), edit.document()->characterCount() - 1);
        EXPECT_EQ(selectionChanged.count(), 1);
        ASSERT_EQ(copyAvailable.count(), 1);
        EXPECT_TRUE(copyAvailable.at(0).at(0).toBool());
        EXPECT_EQ(edit.verticalScrollBar()->value(), top);
        EXPECT_EQ(edit.document()->lastBlock().layout()->lineCount(), 0) << "the whole note was laid out";
    }
}

// A long text dropped on a note or pasted through Qt's own paste (a log of
// a few megabytes took seconds per megabyte to lay out at once) arrives
// whole in one undo step, with the layout below the view left to Qt's
// timer; a short one still brings the caret into view.
TEST(RichEdit, ALongDropOrPasteLaysOutNothingBelowTheView)
{
    const QString text = longNoteLines(10000).join('\n');
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "drop" : "paste");
        TestEdit edit;
        ASSERT_TRUE(showWithText(edit, QStringLiteral("first\nlast")));
        QMimeData data;
        data.setText(text);
        edit.moveCaretToStart();
        const QPointF at = edit.cursorRect().center();
        if (drop) {
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit.viewport(), &enter);
            ASSERT_TRUE(enter.isAccepted());
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(edit.viewport(), &dropped);
        } else {
            edit.insertFromMimeData(&data);
        }
        const QString now = edit.document()->toPlainText();
        EXPECT_TRUE(now.contains(text));
        EXPECT_EQ(now.size(), text.size() + 10);
        EXPECT_EQ(edit.verticalScrollBar()->value(), 0);
        EXPECT_EQ(edit.document()->lastBlock().layout()->lineCount(), 0) << "the whole drop was laid out";
        edit.undo();
        EXPECT_EQ(edit.document()->toPlainText(), "first\nlast");
    }

    // A paste at the end of a note longer than the view, short or shorter
    // than the note above it (laying that out again would cost more): the
    // caret is shown.
    TestEdit edit;
    ASSERT_TRUE(showWithText(edit, text));
    QTextCursor end(edit.document());
    end.movePosition(QTextCursor::End);
    edit.setTextCursor(end);
    edit.verticalScrollBar()->setValue(0);
    for (const QString& pasted : {QStringLiteral("word"), longNoteLines(2000).join('\n')}) {
        QMimeData data;
        data.setText(pasted);
        edit.insertFromMimeData(&data);
        EXPECT_TRUE(edit.document()->toPlainText().endsWith(pasted));
        EXPECT_GE(edit.cursorRect().top(), 0);
        EXPECT_LE(edit.cursorRect().bottom(), edit.viewport()->height());
    }
}
