// Saving and reloading a large rich-text note: a generated document of
// about 5 MB in the ".rvf" form (formatted paragraphs, links, bookmarks,
// lists, tables and pictures), timed through the document layer, the editor
// widget and the RTF writer and reader.
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "qvrtfreader.h"
#include "qvrtfwriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

#include <cstdio>

namespace {

void generate(RichTextDocument* doc, qint64 targetBytes)
{
    QTextCursor cursor(doc);
    // Joins all insertions into one undo step and holds back the layout updates until
    // endEditBlock.
    cursor.beginEditBlock();
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat coloured;
    coloured.setForeground(QColor(0xAA, 0x22, 0x00));
    coloured.setFontItalic(true);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("https://example.org/page");
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 255));
    QImage picture(160, 120, QImage::Format_RGB32);
    {
        // The inner scope ends the painter before the image is changed by setPixel and inserted
        // further down.
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(0x30, 0x60, 0x90));
        painter.setPen(Qt::white);
        painter.drawEllipse(20, 10, 120, 100);
    }
    const QString words =
        QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
                       "tempor incididunt ut labore et dolore magna aliqua. ");
    int paragraph = 0;
    // Check the size now and then: the HTML grows about linearly.
    while (true) {
        // Measuring the size means serialising the whole document, so it is done once per 500
        // paragraphs. The result can therefore exceed the target by up to one batch.
        for (int i = 0; i < 500; ++i, ++paragraph) {
            cursor.insertBlock(QTextBlockFormat(), plain);
            cursor.insertText(QString::number(paragraph) + ' ' + words, plain);
            cursor.insertText("bold words", bold);
            cursor.insertText(" and ", plain);
            cursor.insertText(QString::fromUtf8("coloured Ünïcödé"), coloured);
            cursor.insertText(" with ", plain);
            cursor.insertText("a link", link);
            cursor.insertText(".", plain);
            // The cursor stands after the full stop, so three characters back is inside the words
            // "a link", just before the "n".
            if (paragraph % 50 == 0)
                qvrichtext::AddBookmark(doc, cursor.position() - 3, "mark " + QString::number(paragraph));
            if (paragraph % 200 == 0) {
                QTextListFormat list;
                list.setStyle(QTextListFormat::ListDisc);
                // insertList opens a new block as the first item, and the plain insertBlock
                // continues the list. The last insertBlock passes a fresh block format, which
                // takes the text that follows out of the list.
                cursor.insertList(list);
                cursor.insertText("list item one");
                cursor.insertBlock();
                cursor.insertText("list item two");
                cursor.insertBlock(QTextBlockFormat(), plain);
            }
            // One table per batch, at paragraphs 250, 750 and so on. Pictures come half as often,
            // at 500, 1500 and so on, so the first batch has none.
            if (paragraph % 500 == 250) {
                QTextTableFormat format;
                format.setBorder(1);
                QTextTable* table = cursor.insertTable(6, 4, format);
                for (int r = 0; r < 6; ++r)
                    for (int c = 0; c < 4; ++c)
                        table->cellAt(r, c).firstCursorPosition().insertText(
                            QString("r%1 c%2").arg(r).arg(c));
                // The last position of the table is still inside its last cell. Moving on by one
                // block leaves the table; otherwise the next paragraphs would be inserted into
                // that cell.
                cursor = table->lastCursorPosition();
                cursor.movePosition(QTextCursor::NextBlock);
            }
            if (paragraph % 1000 == 500) {
                picture.setPixel(0, 0, qRgb(paragraph % 256, 0, 0)); // each picture different
                qvrichtext::InsertImage(cursor, picture);
            }
        }
        if (qvrichtext::WriteRvf(*doc).size() >= targetBytes)
            break;
    }
    cursor.endEditBlock();
}

double megabytes(qint64 bytes)
{
    return bytes / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    RichTextDocument source;
    // Not timed, although it serialises the document several times itself.
    generate(&source, 5 * 1024 * 1024);
    std::printf("generated note: %d paragraphs, %d characters\n", source.blockCount(),
                source.characterCount());

    QElapsedTimer timer;
    timer.start();
    // These bytes are the common input of the headless reload and of the editor further down.
    const QByteArray rvf = qvrichtext::WriteRvf(source);
    const qint64 saveMs = timer.elapsed();
    std::printf("save .rvf (WriteRvf):              %6lld ms  %.2f MB\n", saveMs, megabytes(rvf.size()));

    RichTextDocument loaded;
    timer.restart();
    const qvrichtext::LoadResult result = qvrichtext::ReadRvf(rvf, &loaded);
    const qint64 loadMs = timer.elapsed();
    std::printf("reload .rvf headless (ReadRvf):    %6lld ms  %s\n", loadMs, result.ok ? "ok" : "FAILED");

    timer.restart();
    loaded.setTextWidth(800);
    // Asking for the size forces the layout to be completed, so the call belongs inside the timed
    // part; setting the width alone need not do all the work.
    const qreal height = loaded.size().height();
    std::printf("layout at 800 px:                  %6lld ms  %.0f px high\n", qint64(timer.elapsed()),
                height);

    timer.restart();
    const QByteArray again = qvrichtext::WriteRvf(loaded);
    std::printf("save again:                        %6lld ms  %s\n", qint64(timer.elapsed()),
                again.size() > 0 ? "ok" : "FAILED");
    // Compares the second and third writing, not the first: the question is whether a document
    // that has been loaded once keeps its bytes through another round trip. The answer is only
    // printed and does not affect the exit code.
    RichTextDocument third;
    qvrichtext::ReadRvf(again, &third);
    std::printf("stable bytes after reload:         %s\n",
                qvrichtext::WriteRvf(third) == again ? "yes" : "NO");

    QVRichEdit edit;
    edit.resize(900, 700);
    edit.show();
    // Started after show(), so creating the window is not counted.
    timer.restart();
    const bool editorOk = edit.loadRvf(rvf).ok;
    // Handles the events that the load left pending, such as repaints, so that they count towards
    // the opening time.
    QApplication::processEvents();
    const qint64 editorMs = timer.elapsed();
    std::printf("reload into the editor + show:     %6lld ms  %s\n", editorMs, editorOk ? "ok" : "FAILED");
    timer.restart();
    const QByteArray fromEditor = edit.saveRvf();
    std::printf("save from the editor:              %6lld ms\n", qint64(timer.elapsed()));

    timer.restart();
    const QByteArray rtf = qvrtf::WriteRtf(loaded);
    std::printf("write RTF:                         %6lld ms  %.2f MB\n", qint64(timer.elapsed()),
                megabytes(rtf.size()));
    RichTextDocument fromRtf;
    timer.restart();
    const bool rtfOk = qvrtf::ReadRtf(rtf, &fromRtf).ok;
    std::printf("read RTF:                          %6lld ms  %s\n", qint64(timer.elapsed()),
                rtfOk ? "ok" : "FAILED");

    timer.restart();
    // Used twice: for this measurement and as the content of the baseline document below.
    const QString text = qvrichtext::ToPlainText(loaded);
    std::printf("plain text:                        %6lld ms  %lld characters\n", qint64(timer.elapsed()),
                qint64(text.size()));

    // The baseline of opening the note: a document of the same text built
    // with setPlainText. Goal: the editor at most 4 times that.
    constexpr double openGoal = 4.0;
    QTextDocument plain;
    timer.restart();
    plain.setPlainText(text);
    // The timer counts whole milliseconds, so a very fast run could give 0; the lower bound of 1
    // keeps the division valid.
    const qint64 plainMs = std::max<qint64>(1, timer.elapsed());
    // With a baseline of 100 ms, an editor time of 400 ms gives exactly 4.0 and meets the goal.
    // 401 ms misses it, although the printed ratio is still rounded to 4.0.
    const double openRatio = double(editorMs) / double(plainMs);
    std::printf("setPlainText of the same text:     %6lld ms\n", plainMs);
    std::printf("editor open to setPlainText:       ratio %.1f (goal %.0f)%s\n", openRatio, openGoal,
                openRatio > openGoal ? "  OVER" : "");
    // Failed reads or an empty save from the editor return 1 before the speed is judged. A result
    // of 3 therefore means that these steps worked but opening was too slow.
    if (!(result.ok && editorOk && rtfOk && !fromEditor.isEmpty()))
        return 1;
    return openRatio <= openGoal ? 0 : 3;
}
