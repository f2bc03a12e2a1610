// The RTF reader's document, put into a QTextDocument: paragraphs, lists,
// tables (also inside table cells), merged cells and pictures.
#include "qvrtfreader_p.h"

#include <algorithm>
#include <map>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

namespace qvrtf::detail {

qreal TwipsToPixels(int twips)
{
    return qRound(qBound(-150000, twips, 150000) / 15.0);
}

namespace {

using qvrichtext::LoadResult;

bool tableFits(const Table& table, int depth)
{
    if (depth > qvrichtext::MaxTableNesting)
        return false;
    qsizetype columns = 1;
    for (const Row& row : table.rows)
        columns = qMax(columns, row.cells.size());
    if (columns > MaxTableColumns || columns * table.rows.size() > MaxTableCells)
        return false;
    for (const Row& row : table.rows)
        for (const Cell& cell : row.cells)
            for (const Item& item : cell.items)
                if (const auto* inner = std::get_if<std::shared_ptr<Table>>(&item))
                    if (!tableFits(**inner, depth + 1))
                        return false;
    return true;
}

// A table of more cells than MaxTableCells (a long list exported from a
// database) is put in as tables one under the other, each of as many whole
// rows as fit; the part of a cell merged down that lies below a cut is a
// merged cell of its own.
void splitLongTables(QList<Item>& items)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* found = std::get_if<std::shared_ptr<Table>>(&items[i]);
        if (!found)
            continue;
        const std::shared_ptr<Table> table = *found;
        for (Row& row : table->rows)
            for (Cell& cell : row.cells)
                splitLongTables(cell.items);
        qsizetype columns = 1;
        for (const Row& row : table->rows)
            columns = qMax(columns, row.cells.size());
        if (columns > MaxTableColumns || columns * table->rows.size() <= MaxTableCells)
            continue;
        const qsizetype rowsEach = qMax<qsizetype>(1, MaxTableCells / columns);
        QList<Item> parts;
        for (qsizetype start = 0; start < table->rows.size(); start += rowsEach) {
            auto part = std::make_shared<Table>();
            part->rows = table->rows.mid(start, rowsEach);
            for (CellDefinition& definition : part->rows.first().definitions)
                if (definition.verticalNext) {
                    definition.verticalNext = false;
                    definition.verticalFirst = true;
                }
            parts.append(std::move(part));
        }
        items.remove(i);
        for (Item& part : parts)
            items.insert(i++, std::move(part));
        --i;
    }
}

// The lists of a place (the document outside tables, or one cell) that
// items may still join. For each list the number of its first and of its
// latest item in this place; per level the number of the latest item of a
// deeper level. A new item closes the lists of deeper levels, and those of
// its own level that began after its list did or had deeper items after
// their latest one. Each list is closed once, so a document of many lists
// takes no longer for each item.
class OpenLists
{
public:
    static constexpr int Levels = 16; // the last four bits of a key

    // The list that the item of `key` (at `level`) joins, null when it
    // starts one.
    QPointer<QTextList>& listOf(qint64 key, int level, int item)
    {
        for (int deeper = level + 1; deeper < Levels; ++deeper)
            while (!byFirst_[deeper].empty())
                close(byFirst_[deeper].begin()->second);
        auto own = open_.find(key);
        const int ownFirst = own == open_.end() ? item : own->first;
        auto& byFirst = byFirst_[level];
        for (auto it = byFirst.upper_bound(ownFirst); it != byFirst.end(); it = byFirst.upper_bound(ownFirst))
            close(it->second);
        auto& byLatest = byLatest_[level];
        for (auto it = byLatest.begin(); it != byLatest.end() && it->first < deeperMark_[level];) {
            const qint64 other = it->second;
            ++it;
            if (other != key)
                close(other);
        }
        for (int higher = 0; higher < level; ++higher)
            deeperMark_[higher] = item;
        own = open_.find(key);
        if (own == open_.end()) {
            own = open_.insert(key, Open{{}, item, item});
            byFirst.emplace(item, key);
        } else {
            byLatest.erase(own->latest);
        }
        own->latest = item;
        byLatest.emplace(item, key);
        return own->list;
    }

private:
    struct Open
    {
        QPointer<QTextList> list;
        int first = 0;
        int latest = 0;
    };

    void close(qint64 key)
    {
        const auto open = open_.find(key);
        const int level = int(key & (Levels - 1));
        byFirst_[level].erase(open->first);
        byLatest_[level].erase(open->latest);
        open_.erase(open);
    }

    QHash<qint64, Open> open_;
    std::map<int, qint64> byFirst_[Levels];
    std::map<int, qint64> byLatest_[Levels];
    int deeperMark_[Levels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

class Emitter
{
public:
    Emitter(const QList<QColor>& colors, QTextDocument* doc) : colors_(colors), doc_(doc) {}

    // The items from the cursor on; blockUsed tells whether the cursor's
    // block already holds a paragraph of them.
    void items(QTextCursor& cursor, const QList<Item>& items, bool blockUsed = false);

private:
    void runs(QTextCursor& cursor, const QList<Run>& runs);
    void table(QTextCursor& cursor, const Table& table);

    const QList<QColor>& colors_;
    QTextDocument* doc_;
};

void Emitter::runs(QTextCursor& cursor, const QList<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.picture) {
            doc_->addResource(QTextDocument::ImageResource, QUrl(run.picture->format.name()),
                              run.picture->image);
            cursor.insertImage(run.picture->format);
        } else {
            cursor.insertText(run.text, run.format);
        }
    }
}

void Emitter::items(QTextCursor& cursor, const QList<Item>& items, bool blockUsed)
{
    OpenLists lists;
    int itemNumber = 0;
    for (const Item& item : items) {
        if (const auto* inner = std::get_if<std::shared_ptr<Table>>(&item)) {
            table(cursor, **inner);
            blockUsed = false;
            continue;
        }
        const Paragraph& paragraph = std::get<Paragraph>(item);
        if (blockUsed) {
            cursor.insertBlock(paragraph.format, paragraph.markFormat);
        } else {
            cursor.setBlockFormat(paragraph.format);
            cursor.setBlockCharFormat(paragraph.markFormat);
        }
        blockUsed = true;
        runs(cursor, paragraph.runs);
        const ListPlace& place = paragraph.list;
        if (place.key == 0)
            continue;
        // Qt's HTML writer cannot write lists that cross each other, and
        // after the next load their items would fall into the wrong list.
        // So an item starts anew: the lists of the deeper levels (as the
        // levels under each item of a list restart their numbers); the
        // lists of its own level that began after its list did (they lie
        // within it: 1, 2, a bullet, 3); and those of its own level that
        // had deeper items after their last one. (The last four bits of a
        // key are its level.)
        const qint64 key = qint64(place.key) * 16 + place.level;
        QPointer<QTextList>& list = lists.listOf(key, place.level, itemNumber++);
        if (list) {
            list->add(cursor.block());
        } else {
            QTextListFormat format;
            format.setStyle(place.style);
            format.setIndent(place.level + 1);
            if (!place.prefix.isEmpty())
                format.setNumberPrefix(place.prefix);
            if (place.suffix != QLatin1String("."))
                format.setNumberSuffix(place.suffix);
            list = cursor.createList(format);
        }
    }
}

// Where each cell of a table goes in the grid of columns that the cell
// edges of all rows make: rows of differing cells (a wide cell over two
// narrow ones) keep their shape.
struct CellPlace
{
    int column = 0;
    int columnSpan = 1;
    int rowSpan = 1;
    bool merged = false; // taken into the cell before it or above it
};

struct TableLayout
{
    int columns = 1;
    QList<int> edges; // twips, columns + 1 of them when known
    QList<QList<CellPlace>> cells;
};

TableLayout layoutOf(const Table& table)
{
    TableLayout layout;
    bool defined = true;
    QList<int> edges;
    for (const Row& row : table.rows) {
        if (row.definitions.isEmpty() && !row.cells.isEmpty()) {
            defined = false;
            break;
        }
        edges.append(row.left);
        for (const CellDefinition& definition : row.definitions)
            edges.append(definition.right);
    }
    if (defined) {
        std::sort(edges.begin(), edges.end());
        // Edges a hair apart are one edge.
        for (const int edge : std::as_const(edges))
            if (layout.edges.isEmpty() || edge - layout.edges.last() > 30)
                layout.edges.append(edge);
        defined = layout.edges.size() >= 2 && layout.edges.size() - 1 <= MaxTableColumns;
    }
    const auto nearest = [&layout](int twips) {
        int best = 0;
        for (int i = 1; i < layout.edges.size(); ++i)
            if (qAbs(layout.edges[i] - twips) < qAbs(layout.edges[best] - twips))
                best = i;
        return best;
    };
    if (defined) {
        layout.columns = int(layout.edges.size()) - 1;
    } else {
        layout.edges.clear();
        for (const Row& row : table.rows)
            layout.columns = qMax(layout.columns, int(row.cells.size()));
    }
    for (const Row& row : table.rows) {
        QList<CellPlace> places;
        int next = 0;
        for (int c = 0; c < row.cells.size(); ++c) {
            CellPlace place;
            if (defined && c >= row.definitions.size()) {
                // A cell beyond the row's edges: its text joins the last cell.
                place = places.last();
                place.merged = true;
                place.rowSpan = 1;
            } else if (defined) {
                const int left = nearest(c == 0 ? row.left : row.definitions[c - 1].right);
                const int right = nearest(row.definitions[c].right);
                place.column = qBound(next, left, layout.columns - 1);
                place.columnSpan = qMax(1, qMin(right, layout.columns) - place.column);
            } else {
                place.column = c;
            }
            next = qMin(layout.columns - 1, place.column + place.columnSpan);
            places.append(place);
        }
        layout.cells.append(places);
    }
    // Merges of the older form: \clmgf and \clmrg within a row, \clvmgf
    // and \clvmrg down a column.
    for (int r = 0; r < table.rows.size(); ++r) {
        const Row& row = table.rows[r];
        QList<CellPlace>& places = layout.cells[r];
        for (int c = 0; c < places.size(); ++c) {
            if (places[c].merged || c >= row.definitions.size() || !row.definitions[c].mergeFirst)
                continue;
            for (int n = c + 1;
                 n < places.size() && n < row.definitions.size() && row.definitions[n].mergeNext; ++n) {
                places[n].merged = true;
                places[c].columnSpan = places[n].column + places[n].columnSpan - places[c].column;
            }
        }
        for (int c = 0; c < places.size(); ++c) {
            if (places[c].merged || c >= row.definitions.size() || !row.definitions[c].verticalFirst)
                continue;
            for (int below = r + 1; below < table.rows.size(); ++below) {
                const Row& next = table.rows[below];
                int found = -1;
                for (int n = 0; n < layout.cells[below].size(); ++n)
                    if (layout.cells[below][n].column == places[c].column && n < next.definitions.size() &&
                        next.definitions[n].verticalNext && !layout.cells[below][n].merged)
                        found = n;
                if (found < 0)
                    break;
                layout.cells[below][found].merged = true;
                ++places[c].rowSpan;
            }
        }
    }
    return layout;
}

void Emitter::table(QTextCursor& cursor, const Table& table)
{
    const int rows = int(table.rows.size());
    if (rows == 0)
        return;
    const TableLayout layout = layoutOf(table);
    const int columns = layout.columns;
    const Row& first = table.rows.first();
    QTextTableFormat tableFormat;
    tableFormat.setBorder(first.borders ? 1 : 0);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tableFormat.setBorderCollapse(true);
    tableFormat.setCellSpacing(0);
    tableFormat.setCellPadding(qBound(0.0, TwipsToPixels(first.gap), 30.0));
    if (first.align == 1)
        tableFormat.setAlignment(Qt::AlignHCenter);
    else if (first.align == 2)
        tableFormat.setAlignment(Qt::AlignRight);
    if (layout.edges.size() == columns + 1) {
        QList<QTextLength> widths;
        for (int c = 0; c < columns; ++c)
            widths.append(QTextLength(QTextLength::FixedLength,
                                      qMax(1.0, TwipsToPixels(layout.edges[c + 1] - layout.edges[c]))));
        tableFormat.setColumnWidthConstraints(widths);
    }
    QTextTable* textTable = cursor.insertTable(rows, columns, tableFormat);
    for (int r = 0; r < rows; ++r) {
        const Row& row = table.rows[r];
        QSet<int> used;
        for (int c = 0; c < row.cells.size(); ++c) {
            const int column = layout.cells[r][c].column;
            QTextTableCell cell = textTable->cellAt(r, column);
            QTextCursor cellCursor = cell.lastCursorPosition();
            items(cellCursor, row.cells[c].items, used.contains(column));
            used.insert(column);
            const int background = c < row.definitions.size() ? row.definitions[c].background : 0;
            if (background > 0 && background < colors_.size() && colors_[background].isValid()) {
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.setBackground(colors_[background]);
                cell.setFormat(cellFormat);
            }
        }
    }
    // Merged cells, where they do not overlap one another.
    QList<QList<bool>> covered(rows, QList<bool>(columns, false));
    for (int r = 0; r < rows; ++r) {
        for (const CellPlace& place : layout.cells[r]) {
            const int rowSpan = qMin(place.rowSpan, rows - r);
            const int columnSpan = qMin(place.columnSpan, columns - place.column);
            if (place.merged || (rowSpan == 1 && columnSpan == 1))
                continue;
            bool free = true;
            for (int rr = r; rr < r + rowSpan; ++rr)
                for (int cc = place.column; cc < place.column + columnSpan; ++cc)
                    free = free && !covered[rr][cc];
            if (!free)
                continue;
            for (int rr = r; rr < r + rowSpan; ++rr)
                for (int cc = place.column; cc < place.column + columnSpan; ++cc)
                    covered[rr][cc] = true;
            textTable->mergeCells(r, place.column, rowSpan, columnSpan);
        }
    }
    cursor = textTable->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

} // namespace

LoadResult EmitDocument(QList<Item> items, const QList<QColor>& colors, QTextDocument* doc)
{
    splitLongTables(items);
    for (const Item& item : items)
        if (const auto* table = std::get_if<std::shared_ptr<Table>>(&item))
            if (!tableFits(**table, 1))
                return LoadResult::Failure(QStringLiteral("an RTF table is too large"));
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    Emitter(colors, doc).items(cursor, items);
    cursor.endEditBlock();
    return LoadResult::Success();
}

} // namespace qvrtf::detail
