#pragma once
// Helpers shared by the files of the rich-text editing operations.
#include <QColor>
#include <QList>
#include <QSizeF>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextFormat>

#include <functional>

#include "qvcolor.h"

class QTextCursor;
class QTextDocument;
class QVRichEdit;

namespace richedit::detail {

// The editor exists and is not read-only.
bool Editable(const QVRichEdit* editor);
// Every character of the selection passes the test (without a selection:
// the cursor's typing format).
bool SelectionAll(const QTextCursor& cursor, const std::function<bool(const QTextCharFormat&)>& test);
// The paragraphs the selection touches (the caret's one without a
// selection), in document order.
QList<QTextBlock> SelectedBlocks(const QTextCursor& cursor);
// The paragraphs a paragraph command changes: those the selection touches,
// less the one it ends at the very start of. A paragraph selected with a
// triple click, or with Shift+Down from its start, ends at the start of the
// next one, of which nothing is selected.
QList<QTextBlock> SelectedParagraphs(const QTextCursor& cursor);
// The paragraph whose state the toolbar shows: the caret's, or, when a
// selection ends at the very start of a paragraph, the last one selected.
QTextBlock CaretParagraphBlock(const QTextCursor& cursor);
// The character format the toolbar shows: the typing format without a
// selection, else that of a selected character (the last one of a
// selection made forwards, the first one of one made backwards).
QTextCharFormat CaretCharFormat(const QVRichEdit* editor);
// Merges `format` into the paragraphs of SelectedParagraphs, in one undo
// step; a selection of table cells goes to Qt, which changes those cells.
void MergeParagraphFormat(QTextCursor cursor, const QTextBlockFormat& format);
void MergeCharFormat(QVRichEdit* editor, const QTextCharFormat& format);
QColor ToColor(TColor color);
// The format a new table starts from. Its margins are stated (none): Qt's
// reader states them on every table, its writer only where set, so a note
// with a new table was written otherwise after it was reopened.
QTextTableFormat NewTableFormat();

} // namespace richedit::detail
