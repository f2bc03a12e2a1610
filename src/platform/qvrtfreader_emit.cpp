// The RTF reader's document, put into a QTextDocument: paragraphs, lists,
// tables (also inside table cells), merged cells and pictures.
#include "qvrtfreader_p.h"

#include <QHash>
#include <QPointer>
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

class Emitter
{
public:
    Emitter(const QList<QColor>& colors, QTextDocument* doc) : colors_(colors), doc_(doc) {}

    // The items from the cursor on; blockUsed tells whether the cursor's
    // block already holds a paragraph of them.
    void items(QTextCursor& cursor, const QList<Item>& items);

private:
    void runs(QTextCursor& cursor, const QList<Run>& runs);
    void table(QTextCursor& cursor, const Table& table);

    const QList<QColor>& colors_;
    QTextDocument* doc_;
};

void Emitter::runs(QTextCursor& cursor, const QList<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.isPicture) {
            doc_->addResource(QTextDocument::ImageResource, QUrl(run.picture.name()), run.image);
            cursor.insertImage(run.picture);
        } else {
            cursor.insertText(run.text, run.format);
        }
    }
}

void Emitter::items(QTextCursor& cursor, const QList<Item>& items)
{
    // The lists of this place (the document outside tables, or one cell).
    QHash<qint64, QPointer<QTextList>> lists;
    bool blockUsed = false;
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
        const qint64 key = qint64(place.key) * 16 + place.level;
        QPointer<QTextList>& list = lists[key];
        if (list) {
            list->add(cursor.block());
        } else {
            QTextListFormat format;
            format.setStyle(place.style);
            format.setIndent(place.level + 1);
            list = cursor.createList(format);
        }
    }
}

void Emitter::table(QTextCursor& cursor, const Table& table)
{
    const int rows = int(table.rows.size());
    if (rows == 0)
        return;
    int columns = 1;
    for (const Row& row : table.rows)
        columns = qMax(columns, int(row.cells.size()));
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
    if (first.definitions.size() == columns) {
        QList<QTextLength> widths;
        int left = first.left;
        for (const CellDefinition& definition : first.definitions) {
            widths.append(QTextLength(QTextLength::FixedLength, qMax(1.0, TwipsToPixels(definition.right - left))));
            left = definition.right;
        }
        tableFormat.setColumnWidthConstraints(widths);
    }
    QTextTable* textTable = cursor.insertTable(rows, columns, tableFormat);
    for (int r = 0; r < rows; ++r) {
        const Row& row = table.rows[r];
        for (int c = 0; c < row.cells.size(); ++c) {
            QTextTableCell cell = textTable->cellAt(r, c);
            QTextCursor cellCursor = cell.firstCursorPosition();
            items(cellCursor, row.cells[c].items);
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
    auto definitionAt = [&](int r, int c) -> const CellDefinition* {
        const QList<CellDefinition>& definitions = table.rows[r].definitions;
        return c < definitions.size() ? &definitions[c] : nullptr;
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const CellDefinition* definition = definitionAt(r, c);
            if (!definition || covered[r][c])
                continue;
            int columnSpan = 1;
            if (definition->mergeFirst)
                while (c + columnSpan < columns && definitionAt(r, c + columnSpan) &&
                       definitionAt(r, c + columnSpan)->mergeNext)
                    ++columnSpan;
            int rowSpan = 1;
            if (definition->verticalFirst)
                while (r + rowSpan < rows && definitionAt(r + rowSpan, c) &&
                       definitionAt(r + rowSpan, c)->verticalNext)
                    ++rowSpan;
            if (rowSpan == 1 && columnSpan == 1)
                continue;
            bool free = true;
            for (int rr = r; rr < r + rowSpan; ++rr)
                for (int cc = c; cc < c + columnSpan; ++cc)
                    free = free && !covered[rr][cc];
            if (!free)
                continue;
            for (int rr = r; rr < r + rowSpan; ++rr)
                for (int cc = c; cc < c + columnSpan; ++cc)
                    covered[rr][cc] = true;
            textTable->mergeCells(r, c, rowSpan, columnSpan);
        }
    }
    cursor = textTable->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

} // namespace

LoadResult EmitDocument(const QList<Item>& items, const QList<QColor>& colors, QTextDocument* doc)
{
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
