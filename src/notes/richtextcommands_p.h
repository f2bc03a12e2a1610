#pragma once
// Helpers shared by the files of the rich-text editing operations.
#include <QColor>
#include <QList>
#include <QSizeF>
#include <QTextBlock>
#include <QTextCharFormat>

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
void MergeCharFormat(QVRichEdit* editor, const QTextCharFormat& format);
QColor ToColor(TColor color);

// Edits that touch much of a long note: Qt lays out all the text between the
// first and the last edit at the end of the edit block, and a caret set
// afterwards asks for the layout of everything above it. While the page size
// is empty no layout takes place; when it comes back, the note is laid out
// from the start again, only as far as the view needs it now (the rest
// follows step by step), and the view keeps its scroll position.
class ViewKeepingLayoutPause
{
public:
    explicit ViewKeepingLayoutPause(QVRichEdit* editor);
    ~ViewKeepingLayoutPause();
    ViewKeepingLayoutPause(const ViewKeepingLayoutPause&) = delete;
    ViewKeepingLayoutPause& operator=(const ViewKeepingLayoutPause&) = delete;

private:
    QVRichEdit* editor_;
    QTextDocument* doc_;
    QSizeF pageSize_;
    int vertical_;
    int horizontal_;
};

} // namespace richedit::detail
