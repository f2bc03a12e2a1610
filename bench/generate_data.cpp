/*
 * Generates the files the benchmarks read: a tree of rich text, table and diagram notes, the
 * organizer lists and one large note. DataSet picks a folder and hands it to GenerateDataSet,
 * which returns at once if a marker file there matches the request, and otherwise rebuilds the
 * three parts and writes the marker last. Content comes from a seeded generator passed by
 * reference through the helpers, so adding, removing or reordering a draw changes what follows it.
 * Dates are relative to the current day, which is why the marker includes it. The organizer lists
 * are saved through the global AAA.ConfigDir, which is redirected for that time and then put back.
 */
#include "generate_data.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <cstdio>
#include <memory>

#include "QVGrid.h"
#include "SPSource.h"
#include "myglobal.h"
#include "qvDiagram.h"
#include "qvdatetime.h"
#include "qvdiagramdata.h"
#include "qvdiagramstream.h"
#include "qvrichtext.h"
#include "qvsheet.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uPlanner.h"
#include "uTodo.h"

namespace benchdata {

namespace {

// xorshift64*: small, fast and the same everywhere.
class Random
{
public:
    // The multiplication spreads neighbouring seeds such as 1, 2 and 3 over the 64 bits. Adding 1
    // turns seed 0 into state 1; a state of zero would yield nothing but zeros, as shifts and xors
    // cannot leave it.
    explicit Random(quint64 seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    // The product is returned but not stored: the state itself advances through the shifts alone.
    quint64 next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    // Returns 0 to bound - 1. A bound of zero or less gives 0 without taking a number from the
    // sequence. The slight bias of the modulo does not matter for bounds this small.
    int below(int bound) { return bound <= 0 ? 0 : static_cast<int>(next() % static_cast<quint64>(bound)); }
    // Both ends are included: between(6, 18) is 6 + below(13). If high is less than low, the
    // result is low.
    int between(int low, int high) { return low + below(high - low + 1); }
    // Takes one number whether or not it succeeds, so 0 and 100 percent also move the sequence on.
    bool chance(int percent) { return below(100) < percent; }

private:
    quint64 state_;
};

// Words are picked by position, so inserting or moving one changes the generated texts. A word
// that occurs twice, such as "minutes", is picked twice as often. The accented and non-Latin words
// at the end bring multi-byte UTF-8 into the data, so the table has to be read as UTF-8.
const char* const kWords[] = {
    "the", "of", "and", "to", "in", "is", "for", "on", "with", "as", "that", "this", "be", "by", "at", "from",
    "or", "an", "are", "it", "was", "not", "we", "our", "all", "can", "will", "more", "one", "new", "about",
    "meeting", "project", "budget", "report", "customer", "invoice", "schedule", "deadline", "review", "draft",
    "minutes", "agenda", "summary", "decision", "follow", "up", "team", "manager", "release", "version",
    "server", "backup", "network", "printer", "password", "account", "login", "update", "install", "config",
    "recipe", "flour", "sugar", "butter", "eggs", "oven", "minutes", "bake", "garden", "tomatoes", "roses",
    "water", "seeds", "holiday", "travel", "train", "hotel", "flight", "passport", "museum", "beach",
    "mountain", "weather", "rain", "sunny", "birthday", "present", "party", "friends", "family", "school",
    "teacher", "homework", "exam", "library", "book", "chapter", "author", "novel", "poem", "history",
    "science", "physics", "chemistry", "biology", "math", "equation", "theory", "experiment", "result",
    "doctor", "appointment", "medicine", "health", "exercise", "running", "swimming", "bicycle", "walk",
    "car", "repair", "tyres", "insurance", "tax", "bank", "transfer", "payment", "loan", "savings", "rent",
    "house", "kitchen", "window", "door", "roof", "paint", "furniture", "shelf", "lamp", "carpet", "cleaning",
    "shopping", "list", "milk", "bread", "cheese", "apples", "coffee", "tea", "chocolate", "wine", "dinner",
    "lunch", "breakfast", "restaurant", "menu", "idea", "plan", "goal", "priority", "task", "notes", "reminder",
    "phone", "email", "address", "contact", "letter", "package", "delivery", "order", "shipping", "supplier",
    "contract", "signature", "lawyer", "court", "office", "desk", "chair", "monitor", "keyboard", "mouse",
    "software", "hardware", "database", "table", "query", "index", "record", "field", "column", "row",
    "diagram", "chart", "graph", "slide", "presentation", "speech", "conference", "workshop", "seminar",
    "training", "course", "lesson", "language", "english", "german", "french", "spanish", "italian",
    "question", "answer", "problem", "solution", "reason", "example", "detail", "overview", "important",
    "urgent", "later", "tomorrow", "yesterday", "today", "morning", "evening", "night", "week", "month",
    "year", "spring", "summer", "autumn", "winter", "january", "march", "june", "september", "december",
    "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday", "quickly", "slowly",
    "carefully", "always", "never", "sometimes", "often", "again", "still", "already", "maybe", "perhaps",
    "good", "better", "best", "bad", "worse", "big", "small", "large", "little", "long", "short", "high",
    "low", "old", "young", "early", "late", "easy", "hard", "simple", "complex", "clear", "strange",
    "Müller", "café", "naïve", "Zürich", "São", "Paulo", "résumé", "Ærø", "Straße", "Łódź", "Ελλάδα", "日本",
};

constexpr int kWordCount = static_cast<int>(sizeof(kWords) / sizeof(kWords[0]));

// Joins the words with single spaces; a count of 0 gives an empty string. The reserve assumes
// about eight characters a word and is no limit.
QString words(Random& random, int count)
{
    const QStringList& vocabulary = Vocabulary();
    QString text;
    text.reserve(count * 8);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        text += vocabulary.at(random.below(vocabulary.size()));
    }
    return text;
}

QString sentence(Random& random)
{
    // At least six words are drawn, so there is a first character to turn into a capital below.
    QString text = words(random, random.between(6, 18));
    text[0] = text[0].toUpper();
    return text + QLatin1Char('.');
}

// A few small pictures, PNG-encoded once.
const QImage& picture(int index)
{
    // The pictures are drawn on the first call and kept, so later notes pay nothing for drawing
    // them. They grow from 96 x 64 to 144 x 88 pixels and differ in hue.
    static const std::vector<QImage> pictures = [] {
        std::vector<QImage> made;
        for (int i = 0; i < 4; ++i) {
            QImage image(96 + 16 * i, 64 + 8 * i, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 80, 120, 220));
            QPainter painter(&image);
            painter.setPen(QPen(Qt::darkBlue, 3));
            painter.drawEllipse(image.rect().adjusted(8, 8, -8, -8));
            painter.drawLine(0, 0, image.width(), image.height());
            made.push_back(image);
        }
        return made;
    }();
    // The index wraps around, and the reference stays valid because the vector is not changed
    // after it is built.
    return pictures[static_cast<size_t>(index) % pictures.size()];
}

// A note the way people write them: a title, paragraphs with some bold,
// italic and coloured words, now and then a list, a link, a small table or
// a picture.
void fillRichText(QTextDocument& document, Random& random, int paragraphs, int index)
{
    // The cursor starts at the beginning of the document. A second call on the same document, as
    // in GenerateLargeNote, therefore puts its text in front of what is there.
    QTextCursor cursor(&document);
    // Groups the insertions into one edit, so the document handles the changes together at
    // endEditBlock() instead of after each step.
    cursor.beginEditBlock();
    QTextCharFormat plain;
    QTextCharFormat title;
    title.setFontWeight(QFont::Bold);
    title.setFontPointSize(14);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextCharFormat coloured;
    coloured.setForeground(QColor(0xC0, 0x20, 0x20));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setFontUnderline(true);
    link.setForeground(QColor(0, 0, 0xEE));

    // The title goes into the block at the cursor, so an empty document gets no blank paragraph
    // before it.
    cursor.insertText(words(random, random.between(2, 5)), title);
    for (int p = 0; p < paragraphs; ++p) {
        cursor.insertBlock(QTextBlockFormat(), plain);
        const int sentences = random.between(1, 4);
        for (int s = 0; s < sentences; ++s) {
            if (s > 0)
                cursor.insertText(QStringLiteral(" "), plain);
            // Values 0 to 2 of 12 are styled, so about a quarter of the sentences are bold, italic
            // or coloured.
            const int style = random.below(12);
            if (style == 0)
                cursor.insertText(sentence(random), bold);
            else if (style == 1)
                cursor.insertText(sentence(random), italic);
            else if (style == 2)
                cursor.insertText(sentence(random), coloured);
            else
                cursor.insertText(sentence(random), plain);
        }
        if (random.chance(6)) {
            // The note's index and the paragraph number together keep the link targets within a
            // note apart.
            link.setAnchorHref(QStringLiteral("https://example.org/%1/%2").arg(index).arg(p));
            cursor.insertText(QStringLiteral(" "), plain);
            cursor.insertText(QStringLiteral("see the page"), link);
            // Otherwise a block inserted next without a format of its own would carry on as part
            // of the link.
            cursor.setCharFormat(plain);
        }
        if (random.chance(8)) {
            QTextListFormat list;
            list.setStyle(random.chance(50) ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
            // insertList() already opens a new block as the first item. The loop therefore adds
            // blocks from the second item on, and a bare insertBlock() copies the block format and
            // with it the membership of the list.
            cursor.insertList(list);
            const int items = random.between(2, 6);
            for (int i = 0; i < items; ++i) {
                if (i > 0)
                    cursor.insertBlock();
                cursor.insertText(words(random, random.between(2, 7)), plain);
            }
            // A fresh block format belongs to no list, so the following text leaves it; a bare
            // insertBlock() would start one more item.
            cursor.insertBlock(QTextBlockFormat(), plain);
            cursor.setBlockFormat(QTextBlockFormat());
        }
        if (random.chance(3)) {
            QTextTableFormat format;
            format.setBorder(1);
            format.setCellPadding(2);
            const int rows = random.between(2, 6);
            const int cols = random.between(2, 4);
            QTextTable* table = cursor.insertTable(rows, cols, format);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < cols; ++c)
                    table->cellAt(r, c).firstCursorPosition().insertText(words(random, random.between(1, 3)),
                                                                         r == 0 ? bold : plain);
            // The cells were filled through cursors of their own. This one has to go to the last
            // cell and one block further to get behind the table, or the next paragraphs would end
            // up inside a cell.
            cursor = table->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
        }
        if (random.chance(2)) {
            cursor.insertBlock(QTextBlockFormat(), plain);
            qvrichtext::InsertImage(cursor, picture(random.below(4)));
        }
    }
    cursor.endEditBlock();
}

// About one note in ten has 40 to 120 paragraphs and the others 3 to 25, which averages out at
// roughly 21.
QByteArray richTextNote(Random& random, int index)
{
    QTextDocument document;
    // Most notes are short; some run to pages.
    const int paragraphs = random.chance(10) ? random.between(40, 120) : random.between(3, 25);
    fillRichText(document, random, paragraphs, index);
    return qvrichtext::WriteRvf(document);
}

QByteArray tableNote(Random& random)
{
    SheetModel sheet;
    const int cols = random.between(3, 8);
    const int rows = random.between(8, 60);
    // One more than the data in each direction, because cells are filled from index 1 and index 0
    // is left alone. Row 1 holds the headings, so the data starts at row 2.
    sheet.setSize(cols + 1, rows + 1);
    for (int c = 1; c <= cols; ++c)
        sheet.setCellText(c, 1, words(random, 1));
    for (int r = 2; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            // Columns 3 and 6 hold numbers from 0.00 to 999.99: a draw of 12345 becomes 123.45.
            if (c % 3 == 0)
                sheet.setCellValue(c, r, SheetValue::fromNumber(random.below(100000) / 100.0));
            else
                sheet.setCellText(c, r, words(random, random.between(1, 4)));
        }
    }
    TableFileContent content;
    content.TitleText = words(random, random.between(1, 4));
    content.TitleBold = true;
    // These counts must agree with the setSize() call above, since the cells travel separately as
    // the sheet's property text.
    content.ColCount = cols + 1;
    content.RowCount = rows + 1;
    content.Sheet = sheet.propertyText();
    return BuildTableXml(content);
}

QByteArray diagramNote(Random& random)
{
    DiagramDocument diagram;
    const int blocks = random.between(4, 16);
    const DiagramBlockShape shapes[] = {DiagramBlockShape::Rectangle, DiagramBlockShape::RoundRect,
                                        DiagramBlockShape::Ellipse, DiagramBlockShape::Diamond};
    int id = 1;
    for (int b = 0; b < blocks; ++b) {
        // Places the blocks in rows of four. Block 6 sits in column 2 of row 1, at x = 40 + 2 *
        // 180 = 400 and y = 40 + 120 = 160. With blocks of 140 x 60, gaps of 40 and 60 remain
        // between neighbours.
        DiagramElementData block = qvdiagram::NewBlock(shapes[random.below(4)],
                                                       QRectF(40 + (b % 4) * 180, 40 + (b / 4) * 120, 140, 60));
        block.id = id++;
        // The stacking position is the element's index in the list, so it must be read before the
        // append. Lines are appended later and thus get higher values than the blocks.
        block.z = static_cast<int>(diagram.elements.size());
        block.textCells[0].text = words(random, random.between(1, 3));
        block.fillColor = random.chance(50) ? clWhite : TColor(0xC0FFC0);
        diagram.elements.append(block);
    }
    // Links each block to the one before it, a chain of blocks - 1 lines.
    for (int b = 1; b < blocks; ++b) {
        // Both references point into the list that grows at the end of this loop. They must not be
        // used after the append, which may move the elements; the next round fetches them anew.
        const DiagramElementData& from = diagram.elements.at(b - 1);
        const DiagramElementData& to = diagram.elements.at(b);
        DiagramElementData line =
            qvdiagram::NewLine(DiagramLineKind::Straight, from.rect.center(), to.rect.center());
        line.id = id++;
        line.z = static_cast<int>(diagram.elements.size());
        // The line is tied to its blocks by id; the centres passed above only give its geometry.
        line.sourceBlock = from.id;
        line.targetBlock = to.id;
        line.targetArrow.shape = asSolidArrow;
        diagram.elements.append(line);
    }
    return BuildDiagramXml(qvdiagram::WriteStreamText(diagram));
}

// Replaces an existing file and reports success only if the whole array was accepted. It creates
// no folders, so the callers make them first.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

TDateTime today()
{
    return qvdt::FromDate(QDate::currentDate());
}

// The ten names repeat, so callers that need distinct folders add the number themselves. The index
// must not be negative.
QString groupName(int i)
{
    static const char* const groups[] = {"Work", "Home", "Garden", "Car", "Finance", "Health", "Travel",
                                         "Family", "Shopping", "Projects"};
    return QString::fromLatin1(groups[i % 10]);
}

} // namespace

// Converted from UTF-8 once and kept, in the order of kWords, so kWordCount is also a valid bound
// for indexes into this list.
const QStringList& Vocabulary()
{
    static const QStringList vocabulary = [] {
        QStringList list;
        for (int i = 0; i < kWordCount; ++i)
            list.append(QString::fromUtf8(kWords[i]));
        return list;
    }();
    return vocabulary;
}

// Spreads the notes over folders of about 20 and counts what was written. A write that fails ends
// the work early, so callers compare Notes with the number they asked for.
NotesTreeStats GenerateNotesTree(const QString& notesDir, int noteCount)
{
    NotesTreeStats stats;
    QDir().mkpath(notesDir);
    const int folderCount = qMax(1, noteCount / 20);
    // Rounded up so that no note is left over: 59 notes give 2 folders of up to 30, filled with 30
    // and 29. With no notes, only the top folder is created and it is not counted.
    const int perFolder = (noteCount + folderCount - 1) / folderCount;
    int made = 0;
    for (int folder = 0; folder < folderCount && made < noteCount; ++folder) {
        // Folder 0 is the top folder; every 20th folder a group at the top,
        // the others inside their group.
        QString path = notesDir;
        if (folder > 0) {
            // Folder 20 becomes "Home 1" and folder 25 "Home 1/Folder 25".
            const int group = folder / 20;
            path = folder % 20 == 0 ? QStringLiteral("%1/%2 %3").arg(notesDir, groupName(group)).arg(group)
                                    : QStringLiteral("%1/%2 %3/Folder %4")
                                          .arg(notesDir, groupName(group))
                                          .arg(group)
                                          .arg(folder);
            // Group 0 has no folder of its own, because its place is taken by the top folder.
            // Folders 1 to 19 therefore go directly below the top: folder 5 is "Folder 5", not
            // "Work 0/Folder 5".
            if (folder % 20 != 0 && folder < 20)
                path = QStringLiteral("%1/Folder %2").arg(notesDir).arg(folder);
            QDir().mkpath(path);
        }
        ++stats.Folders;
        for (int n = 0; n < perFolder && made < noteCount; ++n, ++made) {
            // A generator for each note, seeded with its number: the content of note 7 does not
            // depend on the notes before it or on how many are asked for.
            Random random(static_cast<quint64>(made) + 1);
            // Of ten notes in a row, seven are rich text, two are tables and one is a diagram.
            const int kind = made % 10;
            // The number at the end keeps names unique when the same words are drawn again.
            const QString base = QStringLiteral("%1/%2 %3").arg(path, words(random, random.between(1, 3))).arg(made);
            QByteArray bytes;
            QString file;
            if (kind < 7) {
                bytes = richTextNote(random, made);
                file = base + QStringLiteral(".rvf");
                ++stats.RichText;
            } else if (kind < 9) {
                bytes = tableNote(random);
                file = base + QStringLiteral(".tbl");
                ++stats.Tables;
            } else {
                bytes = diagramNote(random);
                file = base + QStringLiteral(".dgr");
                ++stats.Diagrams;
            }
            // The counter for the kind has already gone up here, while Notes and Bytes count only
            // notes that were written.
            if (!writeFile(file, bytes))
                return stats;
            stats.Bytes += bytes.size();
            ++stats.Notes;
        }
    }
    return stats;
}

// Fills and saves the to-do list, the planner, the contacts and the alarms, one after the other,
// each in its own scope so that its memory is released before the next is built. One generator
// runs through them, so an extra draw in an early list changes the later ones.
void GenerateOrganizerLists(const QString& configDir, int itemCount)
{
    QDir().mkpath(configDir);
    const QString savedConfig = AAA.ConfigDir;
    // The SaveToFile() calls below take no path, so the target folder is set here, before the
    // first of them. The old value is put back at the end, since AAA is shared with the rest of
    // the program.
    AAA.ConfigDir = configDir;
    const TDateTime now = qvdt::Now();
    const TDateTime day0 = today();
    Random random(42);

    {
        TTodoList todos;
        for (int i = 0; i < itemCount; ++i) {
            TTodoListItem* todo = todos.Add();
            todo->Subject = sentence(random);
            todo->Group = groupName(i);
            todo->SetPriority(i % 4);
            // Gives 0, 25, 50, 75 or 100 percent; the tasks at 100, about one in five, are marked
            // as done.
            todo->Completion = random.below(5) * 25;
            todo->Done = todo->Completion == 100;
            // From tomorrow to 720 days ahead, so no task is due on the day of generation.
            todo->DueDate = day0 + random.between(1, 720);
            if (todo->Done)
                todo->FinishDate = day0 - random.between(0, 10);
            // 9.0 / 24 is nine in the morning of the due date.
            if (i % 7 == 0)
                todo->ReminderDate = todo->DueDate + 9.0 / 24;
            if (i % 5 == 0)
                todo->Memo = sentence(random) + QStringLiteral("\r\n") + sentence(random);
        }
        todos.SaveToFile();
    }

    {
        // Declared before the planner that points to it, so it is destroyed after it.
        TSPPlannerSource source;
        TPlanner planner;
        planner.Source = &source;
        source.BeginUpdate();
        // From a month back to two years ahead: about 130 entries a day
        // with 100,000 of them.
        const int days = 760;
        for (int i = 0; i < itemCount; ++i) {
            const TDateTime day = day0 - 30 + random.below(days);
            const bool allDay = i % 15 == 0;
            // Timed entries start between 7:00 and 18:59 and last 15 to 179 minutes. One in
            // fifteen is an all-day entry covering one to three days.
            const TDateTime start = allDay ? AllDayStart(day) : day + (7 * 60 + random.below(12 * 60)) / 1440.0;
            const TDateTime end =
                allDay ? AllDayEnd(day + random.below(3)) : start + (15 + random.below(165)) / 1440.0;
            const QString subject = words(random, random.between(2, 5));
            const QString memo = i % 4 == 0 ? sentence(random) : QString();
            TSPPlanItem* entry = source.AddItem(QStringLiteral("resource1"), JoinSubjectAndMemo(subject, memo),
                                                start, end, allDay, false, i % 3 ? 0xBFD7BF : 0xD7BFBF, 2);
            // Holds the same subject and memo as the joined text of the entry, so the two must be
            // changed together. SetData() below takes over ownership, so the fields have to be
            // filled in before it.
            auto data = std::make_unique<TPlannerItem>();
            data->Subject = subject;
            data->Memo = memo;
            if (i % 9 == 0) {
                // Reminders due less than a day from now are marked as done as well, not just
                // those already past. A set generated at noon thus has no appointment reminder
                // pending until noon of the next day.
                data->RemindMinutesBefore = 15;
                // Reminders of the past have rung.
                data->RemindMinutesBeforeDone = start - 15.0 / 1440 < now + 1;
            }
            entry->SetData(std::move(data));
        }
        source.EndUpdate();
        // Capped at 5,000: a request for 100,000 items still gives 5,000 yearly events.
        for (int i = 0; i < qMin(itemCount, 5000); ++i) {
            TPlannerItemYearly* yearly = planner.AddYearly();
            yearly->Subject = words(random, random.between(2, 4));
            // A start year from 2000 to 2023 plus 0 to 364 days, so the date stays within that
            // year.
            yearly->Date = qvdt::FromDate(QDate(2000 + random.below(24), 1, 1)) + random.below(365);
            yearly->RemindAtEventStart = false;
            // Marks the yearly events as already reminded on the day of generation.
            yearly->LastRemindDate = day0;
        }
        planner.SaveToFile();
    }

    {
        TAdrList contacts;
        for (int i = 0; i < itemCount; ++i) {
            TAdrItem* contact = contacts.Add();
            contact->FirstName = Vocabulary().at(random.below(kWordCount));
            // The number keeps the names distinct although the words repeat.
            contact->Name = QStringLiteral("%1 %2").arg(Vocabulary().at(random.below(kWordCount))).arg(i);
            contact->Company = i % 3 == 0 ? words(random, 2) : QString();
            contact->Street = QStringLiteral("%1 Street %2").arg(words(random, 1)).arg(random.between(1, 200));
            contact->Address = QStringLiteral("%1 Town").arg(words(random, 1));
            contact->Phone = QStringLiteral("+49 %1").arg(random.between(1000000, 9999999));
            contact->EMail = QStringLiteral("person%1@example.org").arg(i);
            if (i % 10 == 0)
                contact->Memo = sentence(random);
            contact->Birthday1Name = QStringLiteral("Birthday");
            // Birth years run from 1940 to 2009.
            contact->Birthday1Date = qvdt::FromDate(QDate(1940 + random.below(70), 1, 1)) + random.below(365);
            // The reminders of today have been shown already.
            contact->LastRemindDate = day0;
        }
        contacts.SaveToFile();
    }

    {
        TAlarmList alarms;
        for (int i = 0; i < itemCount; ++i) {
            TAlarmItem* alarm = alarms.Add();
            alarm->Info = sentence(random);
            // A whole number of days from tomorrow on, plus a random minute of the day, so no
            // alarm time falls on the day of generation.
            alarm->RemindTime = day0 + random.between(1, 700) + random.below(1440) / 1440.0;
            // Even numbers repeat. Of 14 alarms in a row, number 0 is set for Mon, number 8 for
            // Fri, five have Month set and the seven odd ones are left single.
            if (i % 2 == 0) {
                alarm->Mon = i % 7 == 0;
                alarm->Fri = i % 7 == 1;
                alarm->Month = !alarm->Mon && !alarm->Fri;
                // Repeating alarms have rung today.
                alarm->LastAlarm = day0;
            }
        }
        alarms.SaveToFile();
    }
    AAA.ConfigDir = savedConfig;
}

// Returns a note of at least the given size, usually slightly more. Even a tiny request gets the
// first 400 paragraphs.
QByteArray GenerateLargeNote(qint64 bytes)
{
    QTextDocument document;
    Random random(5);
    QTextCursor cursor(&document);
    // Whole chunks of paragraphs until the HTML is large enough: its size
    // grows about linearly with the paragraphs.
    int paragraphs = 0;
    QByteArray written;
    int chunk = 400;
    while (true) {
        fillRichText(document, random, chunk, paragraphs);
        paragraphs += chunk;
        // The whole document is written again in each round to measure it, so few large chunks are
        // much cheaper than many small ones.
        written = qvrichtext::WriteRvf(document);
        if (written.size() >= bytes)
            break;
        const double perParagraph = static_cast<double>(written.size()) / paragraphs;
        // Estimates the missing paragraphs from the average so far. With a target of 1,000,000
        // bytes and 200,000 after 400 paragraphs, that is 500 each, so 1601 more follow. The
        // minimum of 50 keeps a small shortfall from needing many rounds.
        chunk = qMax(50, static_cast<int>((bytes - written.size()) / perParagraph) + 1);
    }
    return written;
}

bool GenerateDataSet(const QString& folder, const Counts& counts)
{
    const QString marker = folder + QStringLiteral("/generated.ini");
    // The date is part of the key because the organizer lists hold dates relative to today: a set
    // made on an earlier day no longer matches and is built again.
    const QString key = QStringLiteral("%1/%2/%3/%4")
                            .arg(counts.Notes)
                            .arg(counts.Items)
                            .arg(counts.LargeNoteBytes)
                            .arg(QDate::currentDate().toString(Qt::ISODate));
    {
        // Lives in its own scope, so this object is gone before the marker is opened again for
        // writing.
        QSettings existing(marker, QSettings::IniFormat);
        if (existing.value(QStringLiteral("counts")).toString() == key)
            return true;
    }
    QElapsedTimer timer;
    timer.start();
    QDir().mkpath(folder);
    // Clears the old parts first, as names and numbers of notes differ between sets and leftovers
    // would mix with the new ones. The marker lies beside these folders and is not removed with
    // them.
    QDir(folder + QStringLiteral("/notes")).removeRecursively();
    QDir(folder + QStringLiteral("/config")).removeRecursively();
    QDir(folder + QStringLiteral("/large")).removeRecursively();
    const NotesTreeStats stats = GenerateNotesTree(folder + QStringLiteral("/notes"), counts.Notes);
    // Fewer notes than requested means that a write failed, since GenerateNotesTree stops at the
    // first failure.
    if (stats.Notes != counts.Notes)
        return false;
    GenerateOrganizerLists(folder + QStringLiteral("/config"), counts.Items);
    QDir().mkpath(folder + QStringLiteral("/large"));
    if (!writeFile(folder + QStringLiteral("/large/Large note.rvf"), GenerateLargeNote(counts.LargeNoteBytes)))
        return false;
    // Reached only after the notes and the large note were written, so a run that fails before
    // this point does not store the new key.
    QSettings settings(marker, QSettings::IniFormat);
    settings.setValue(QStringLiteral("counts"), key);
    // Writes the file now, so that the status returned below covers the writing as well.
    settings.sync();
    // The size shown for the large note is the requested one; the file itself may be somewhat
    // larger.
    std::printf("generated data set in %s: %d notes (%d rich text, %d tables, %d diagrams, %.1f MB) in %d folders, "
                "%d items in each organizer list, a %.1f MB note (%.1f s)\n",
                qPrintable(folder), stats.Notes, stats.RichText, stats.Tables, stats.Diagrams,
                stats.Bytes / 1048576.0, stats.Folders, counts.Items, counts.LargeNoteBytes / 1048576.0,
                timer.elapsed() / 1000.0);
    std::fflush(stdout);
    return settings.status() == QSettings::NoError;
}

// Returns the folder of a ready data set, or an empty string if it could not be made, which
// callers need to check for. Asking again for the same counts on the same day finds the marker and
// generates nothing.
QString DataSet(const Counts& counts)
{
    // One sub-folder for each set of counts, so that programs asking for
    // different sizes do not overwrite each other's data.
    const QString name = QStringLiteral("n%1-i%2-l%3").arg(counts.Notes).arg(counts.Items).arg(counts.LargeNoteBytes);
    // A folder named here outlives the process, so later runs can reuse its data. If it is not set
    // or generating there fails, the temporary folder below is used.
    const QString shared = qEnvironmentVariable("QV_BENCH_DATA");
    if (!shared.isEmpty() && GenerateDataSet(shared + QLatin1Char('/') + name, counts))
        return shared + QLatin1Char('/') + name;
    // Shared by the calls of one process and created when first needed. QTemporaryDir deletes its
    // folder when destroyed, here at the end of the program, so the returned path is good until
    // then.
    static std::unique_ptr<QTemporaryDir> own;
    if (!own)
        own = std::make_unique<QTemporaryDir>();
    const QString folder = own->path() + QLatin1Char('/') + name;
    if (!GenerateDataSet(folder, counts)) {
        std::fprintf(stderr, "could not generate the data set in %s\n", qPrintable(folder));
        return QString();
    }
    return folder;
}

} // namespace benchdata
