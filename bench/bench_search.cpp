// The global search over a generated notes folder of 10,000 notes (about
// 100 MB: rich text, tables and diagrams in 100 folders), timed against
// `grep -r -i -l` of the same word over the same folder, in one run. The
// search runs once without its text cache (every note read and parsed) and
// once more with the cache the first run filled.
//
//     bench_search [notes] [megabytes]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>

#include "QVGrid.h"
#include "notesearch.h"
#include "qvDiagram.h"
#include "qvdiagramdata.h"
#include "qvdiagramstream.h"
#include "qvformula.h"
#include "qvrichtext.h"
#include "qvsheet.h"

namespace {

// Writes a folder of random notes, plants one rare word in about one of a hundred, and times the
// search for it against grep. generate draws the kind and size of each note and saves what
// richNote, tableNote or diagramNote builds; all draw from one random generator, so the order of
// the draws decides the content. main then runs grep, the search without a cache and the search
// with a filled one, and compares the two result lists. It exits with 1 when the folder could not
// be made, 2 when the results differ and 3 when a goal is missed.
const char kWord[] = "quorvanite";

const QStringList& vocabulary()
{
    // Every piece of the literal but the last ends in a space; without it two words would fuse.
    // The searched word must stay out of this list, or nearly every note would match.
    static const QStringList words = QStringLiteral(
        "the of and to in is was for on that with as by at from this have are not be or an which one all "
        "note meeting project garden letter invoice travel recipe budget report plan idea draft music "
        "Köln Straße über naïve café résumé année Ärger Übung größe fête").split(QLatin1Char(' '));
    return words;
}

QString sentence(QRandomGenerator& random, int words)
{
    QString text;
    const QStringList& vocab = vocabulary();
    for (int i = 0; i < words; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += vocab.at(int(random.bounded(vocab.size())));
    }
    return text;
}

QString htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// The ".rvf" bytes of a note of about `bytes` size: the form a real
// document writes, with paragraphs of the same markup.
QByteArray richNote(QRandomGenerator& random, int bytes, bool withWord)
{
    static QByteArray head;
    static QByteArray paragraph;
    static QByteArray tail;
    // The markup comes from the program's own writer: a document holding only a marker is saved
    // once and cut around the paragraph with the marker. For "A<p>@@TEXT@@</p>B" head is "A",
    // paragraph "<p>@@TEXT@@</p>" and tail "B". The added 4 is the length of "</p>".
    if (head.isEmpty()) {
        RichTextDocument doc;
        doc.setPlainText(QStringLiteral("@@TEXT@@"));
        const QByteArray whole = qvrichtext::WriteRvf(doc);
        const qsizetype at = whole.indexOf("@@TEXT@@");
        const qsizetype open = whole.lastIndexOf("<p", at);
        const qsizetype close = whole.indexOf("</p>", at) + 4;
        head = whole.left(open);
        paragraph = whole.mid(open, close - open);
        tail = whole.mid(close);
    }
    QByteArray note = head;
    // The byte offset from which the word may be placed, or -1 for none. With 6000, the first
    // paragraph that starts at or after byte 6000 gets it.
    const int wordAt = withWord ? int(random.bounded(bytes)) : -1;
    bool placed = false;
    while (note.size() < bytes) {
        QString text = sentence(random, 20 + int(random.bounded(40)));
        if (!placed && wordAt >= 0 && note.size() >= wordAt) {
            // Written with a capital, so only a search that ignores case finds it.
            text += QStringLiteral(" Quorvanite");
            placed = true;
        }
        QByteArray p = paragraph;
        p.replace("@@TEXT@@", htmlEscaped(text).toUtf8());
        note += p;
    }
    // The offset can fall inside the last paragraph, and then the loop ends before any paragraph
    // starts behind it. The word gets a paragraph of its own, so a note chosen to match always
    // does.
    if (withWord && !placed) {
        QByteArray p = paragraph;
        p.replace("@@TEXT@@", "quorvanite");
        note += p;
    }
    note += tail;
    return note;
}

QByteArray tableNote(QRandomGenerator& random, int bytes, bool withWord)
{
    SheetModel sheet;
    const int cols = 8;
    int rows = 2;
    // Row 0 and column 0 are left unfilled here, hence the added 1; the data cells count from 1.
    sheet.setSize(cols + 1, rows + 1);
    qint64 written = 0;
    int row = 1;
    // Counts characters of cell text only, so the size of the file also depends on the markup
    // around the cells.
    while (written < bytes / 3) {
        // Grows by 16 rows at a time: row 3 enlarges the sheet from 3 to 19 rows, row 19 to 35.
        // Rows left over at the end stay empty but are part of RowCount.
        if (row >= sheet.rowCount())
            sheet.setSize(cols + 1, sheet.rowCount() + 16);
        for (int col = 1; col <= cols; ++col) {
            const QString text = sentence(random, 1 + int(random.bounded(4)));
            sheet.setCellText(col, row, text);
            written += text.size();
        }
        ++row;
    }
    // After the loop row is one past the last filled row, so the word replaces the text of a
    // filled cell.
    if (withWord)
        sheet.setCellText(1 + int(random.bounded(cols)), 1 + int(random.bounded(row - 1)), QString::fromLatin1(kWord));
    TableFileContent content;
    content.TitleText = sentence(random, 4);
    content.ColCount = sheet.colCount();
    content.RowCount = sheet.rowCount();
    content.Sheet = sheet.propertyText();
    return BuildTableXml(content);
}

QByteArray diagramNote(QRandomGenerator& random, int bytes, bool withWord)
{
    DiagramDocument doc;
    int id = 1;
    qint64 written = 0;
    while (written < bytes / 4) {
        // Forty blocks share a row, 10 apart, so neighbours overlap; rows are 80 apart and do not.
        // Block 41 lies at (10, 80).
        DiagramElementData block = qvdiagram::NewBlock(DiagramBlockShape::Rectangle,
                                                       QRectF(10 * (id % 40), 80 * (id / 40), 120, 60));
        block.id = id;
        block.z = id - 1;
        block.textCells[0].text = sentence(random, 3 + int(random.bounded(6)));
        // A flat estimate for each block instead of a measured size: for 4,000 bytes the limit is
        // 1,000, which gives five blocks.
        written += 200;
        doc.elements.append(block);
        ++id;
    }
    if (withWord)
        doc.elements[int(random.bounded(doc.elements.size()))].textCells[0].text += QStringLiteral(" quorvanite");
    return BuildDiagramXml(qvdiagram::WriteStreamText(doc));
}

qint64 generate(const QString& root, int notes, qint64 totalBytes)
{
    // The fixed seed gives the same notes for the same arguments. One more draw anywhere changes
    // all notes after it.
    QRandomGenerator random(20240611);
    const int perNote = int(totalBytes / notes);
    qint64 written = 0;
    for (int i = 0; i < notes; ++i) {
        const QString folder = root + QStringLiteral("/folder %1").arg(i % 100, 3, 10, QLatin1Char('0'));
        // The first hundred notes each fall into a different folder, so every folder exists before
        // a second note goes there.
        if (i < 100)
            QDir().mkpath(folder);
        const bool withWord = random.bounded(100) == 0;
        // From half the average up to just under one and a half: 100 MB over 10,000 notes is
        // 10,485 bytes each, so sizes run from 5,242 to 15,726.
        const int size = perNote / 2 + int(random.bounded(perNote));
        QByteArray bytes;
        QString name;
        // 0 to 7 make a rich text, 8 a table and 9 a diagram: about 80, 10 and 10 percent.
        const int kind = int(random.bounded(10));
        if (kind < 8) {
            bytes = richNote(random, size, withWord);
            name = QStringLiteral("note %1.rvf").arg(i);
        } else if (kind == 8) {
            bytes = tableNote(random, size, withWord);
            name = QStringLiteral("table %1.tbl").arg(i);
        } else {
            bytes = diagramNote(random, size, withWord);
            name = QStringLiteral("diagram %1.dgr").arg(i);
        }
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return -1;
        written += bytes.size();
    }
    return written;
}

// The time includes starting the process and waiting for its end, without a time limit. With -l
// grep prints one line for each matching file, so the line ends are the count; count may be null.
double timeGrep(const QString& folder, int* count)
{
    QElapsedTimer timer;
    timer.start();
    QProcess grep;
    grep.start(QStringLiteral("grep"), {QStringLiteral("-r"), QStringLiteral("-i"), QStringLiteral("-l"),
                                        QString::fromLatin1(kWord), folder});
    grep.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (count)
        *count = int(grep.readAllStandardOutput().count('\n'));
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi returns 0 for text that is no number, so such an argument ends up at the minimum, as a
    // too small one does.
    const int notes = argc > 1 ? std::max(10, atoi(argv[1])) : 10000;
    const qint64 megabytes = argc > 2 ? std::max(1, atoi(argv[2])) : 100;

    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString root = dir.path() + QStringLiteral("/notes");
    QElapsedTimer timer;
    timer.start();
    const qint64 bytes = generate(root, notes, megabytes * 1024 * 1024);
    if (bytes < 0) {
        std::fprintf(stderr, "could not write the notes folder\n");
        return 1;
    }
    std::printf("generated %d notes, %.1f MB in %.1f s\n", notes, bytes / 1048576.0, timer.nsecsElapsed() / 1e9);

    int grepCount = 0;
    timeGrep(root, nullptr); // the same warm page cache for both
    const double grepSeconds = timeGrep(root, &grepCount);

    GlobalSearchOptions options;
    options.words = GlobalSearchWords(QString::fromLatin1(kWord));
    InstallSheetSupport();

    timer.restart();
    const QList<GlobalSearchHit> cold = RunGlobalSearch(root, GlobalSearchScope::AllFolders, options);
    const double coldSeconds = timer.nsecsElapsed() / 1e9;

    NoteSearchCache cache;
    // Not timed: it only fills the cache. The search above was given no cache and so left nothing
    // to reuse.
    RunGlobalSearch(root, GlobalSearchScope::AllFolders, options, &cache);
    timer.restart();
    const QList<GlobalSearchHit> warm = RunGlobalSearch(root, GlobalSearchScope::AllFolders, options, &cache);
    const double warmSeconds = timer.nsecsElapsed() / 1e9;

    // Compares the paths in order, so the same hits in another order count as different. Unequal
    // sizes skip the loop, which keeps the index inside both lists.
    bool same = cold.size() == warm.size();
    for (qsizetype i = 0; same && i < cold.size(); ++i)
        same = cold.at(i).path == warm.at(i).path;

    std::printf("grep -r -i -l:            %8.3f s  (%d files)\n", grepSeconds, grepCount);
    // Goals: the first search at most twice grep's time, a repeated one
    // (from the cache) at most 1.3 times.
    constexpr double coldGoal = 2.0;
    constexpr double warmGoal = 1.3;
    const double coldRatio = coldSeconds / grepSeconds;
    const double warmRatio = warmSeconds / grepSeconds;
    std::printf("global search, parsed:    %8.3f s  (%lld notes)  ratio %.1f (goal %.1f)%s\n", coldSeconds,
                static_cast<long long>(cold.size()), coldRatio, coldGoal, coldRatio > coldGoal ? "  OVER" : "");
    std::printf("global search, cached:    %8.3f s  (%lld notes)  ratio %.1f (goal %.1f)%s\n", warmSeconds,
                static_cast<long long>(warm.size()), warmRatio, warmGoal, warmRatio > warmGoal ? "  OVER" : "");
    std::printf("cached results %s the parsed ones\n", same ? "equal" : "DIFFER FROM");
    if (!same)
        return 2;
    // Meeting a goal exactly passes, as in the OVER marks above.
    return coldRatio <= coldGoal && warmRatio <= warmGoal ? 0 : 3;
}
