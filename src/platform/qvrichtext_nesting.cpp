// Tables inside tables: how deep they lie, and undoing those below a depth.
#include "qvrichtext.h"

#include <algorithm>

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextTable>

namespace {

// A frame counts as a level when it holds text (the frames of pictures
// hold no block).
bool holdsText(const QTextFrame* frame)
{
    return frame->lastPosition() >= frame->firstPosition();
}

int nestingBelow(QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, nestingBelow(child) + (holdsText(child) ? 1 : 0));
    return deepest;
}

int depthAt(const QTextDocument* doc, int position)
{
    QTextCursor at(const_cast<QTextDocument*>(doc));
    at.setPosition(std::clamp(position, 0, doc->characterCount() - 1));
    int depth = 0;
    for (QTextFrame* frame = at.currentFrame(); frame && frame->parentFrame(); frame = frame->parentFrame())
        depth += holdsText(frame) ? 1 : 0;
    return depth;
}

// The outermost tables of frame that lie deeper than `depth` (each one is
// flattened with the tables inside it).
void collectDeepTables(QTextFrame* frame, int level, int depth, QList<QTextTable*>& tables)
{
    for (QTextFrame* child : frame->childFrames()) {
        const int childLevel = level + (holdsText(child) ? 1 : 0);
        auto* table = qobject_cast<QTextTable*>(child);
        if (table && childLevel > depth)
            tables.append(table);
        else
            collectDeepTables(child, childLevel, depth, tables);
    }
}

// The cell a paragraph stands in, by its first position.
int cellOf(const QTextBlock& block)
{
    const QTextCursor at(block);
    const QTextTable* table = at.currentTable();
    return table ? table->cellAt(at).firstPosition() : -1;
}

// Replaces a table by the paragraphs of its cells and of the tables inside
// them, in reading order; a cell covered by a merged one adds nothing.
void flattenTable(QTextTable* table)
{
    QTextDocument* doc = table->document();
    RichTextDocument paragraphs;
    paragraphs.setUndoRedoEnabled(false);
    QTextCursor into(&paragraphs);
    // Each run of paragraphs of one cell is copied as it is, with its
    // formats and lists.
    const int end = table->lastPosition();
    bool first = true;
    for (QTextBlock block = doc->findBlock(table->firstPosition());
         block.isValid() && block.position() <= end;) {
        const int cell = cellOf(block);
        QTextBlock last = block;
        for (QTextBlock next = block.next(); next.isValid() && next.position() <= end && cellOf(next) == cell;
             next = next.next())
            last = next;
        QTextCursor range(doc);
        range.setPosition(block.position());
        range.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        if (!first)
            into.insertBlock();
        into.insertFragment(range.selection());
        first = false;
        block = last.next();
    }
    // Without the table, the paragraphs before and after it would run into
    // one: split them again, the one after with its own formats, and put
    // the table's paragraphs between them.
    const QTextBlock after = doc->findBlock(table->lastPosition() + 1);
    const QTextBlockFormat afterFormat = after.blockFormat();
    const QTextCharFormat afterCharFormat = after.charFormat();
    const int at = table->firstPosition() - 1;
    table->removeRows(0, table->rows());
    QTextCursor cursor(doc);
    cursor.setPosition(at);
    cursor.insertBlock(afterFormat, afterCharFormat);
    cursor.insertBlock(afterFormat, afterCharFormat);
    cursor.movePosition(QTextCursor::PreviousBlock);
    cursor.insertFragment(QTextDocumentFragment(&paragraphs));
}

} // namespace

namespace qvrichtext {

int TableDepthAt(const QTextCursor& cursor)
{
    const QTextDocument* doc = cursor.document();
    if (!doc)
        return 0;
    return std::max(depthAt(doc, cursor.selectionStart()), depthAt(doc, cursor.selectionEnd()));
}

int TableNestingDepth(const QTextDocument& doc)
{
    return nestingBelow(doc.rootFrame());
}

bool FlattenTablesBelow(QTextDocument* doc, int depth)
{
    if (!doc)
        return false;
    QList<QTextTable*> tables;
    collectDeepTables(doc->rootFrame(), 0, std::max(depth, 0), tables);
    if (tables.isEmpty())
        return false;
    QTextCursor edit(doc);
    edit.beginEditBlock();
    for (QTextTable* table : tables)
        flattenTable(table);
    edit.endEditBlock();
    return true;
}

void InsertDocumentWithinNesting(QTextCursor& cursor, QTextDocument* content)
{
    if (!content)
        return;
    FlattenTablesBelow(content, MaxTableNesting - TableDepthAt(cursor));
    cursor.insertFragment(QTextDocumentFragment(content));
}

} // namespace qvrichtext
