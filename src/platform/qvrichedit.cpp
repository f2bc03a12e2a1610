#include "qvrichedit.h"

#include "qvrtfreader.h"
#include "qvrtfwriter.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <iterator>
#include <memory>

// A paint device that only reports a resolution. Laid out against it, the
// document's fonts, pictures and spacing grow with the resolution while the
// editor still paints, hit-tests and scrolls in the same pixels: a zoom that
// needs no transformation of events or painting.
class QVRichEdit::ZoomDevice : public QPaintDevice
{
public:
    void setResolution(int dpiX, int dpiY)
    {
        dpiX_ = qMax(1, dpiX);
        dpiY_ = qMax(1, dpiY);
    }
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return dpiX_;
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return dpiY_;
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
            return 100000 * 254 / (dpiX_ * 10);
        case PdmHeightMM:
            return 100000 * 254 / (dpiY_ * 10);
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int dpiX_ = 96;
    int dpiY_ = 96;
};

namespace {

// The character format of the character at a position of the document.
QTextCharFormat formatOfCharacter(QTextDocument* doc, int position)
{
    QTextCursor cursor(doc);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

// Keeps the document from being laid out while it is filled and the caret
// is put back to the start: Qt's layout does not work on a document with an
// empty page size. Without the pause, moving the caret from the end of the
// loaded text (where the insertion left it) laid out the whole note at once
// just to repaint the old caret; with it, the text is laid out from the
// start, step by step, when the page size comes back.
class LayoutPause
{
public:
    explicit LayoutPause(QTextDocument* doc) : doc_(doc), pageSize_(doc->pageSize())
    {
        doc_->setPageSize(QSizeF(0, 0));
    }
    ~LayoutPause() { doc_->setPageSize(pageSize_); }
    LayoutPause(const LayoutPause&) = delete;
    LayoutPause& operator=(const LayoutPause&) = delete;

private:
    QTextDocument* doc_;
    QSizeF pageSize_;
};

} // namespace

QVRichEdit::QVRichEdit(QWidget* parent) : QTextEdit(parent)
{
    document_ = new RichTextDocument(this);
    setDocument(document_);
    setAcceptRichText(true);
    connect(this, &QTextEdit::textChanged, this, &QVRichEdit::contentChanged);
    connect(this, &QTextEdit::cursorPositionChanged, this, &QVRichEdit::caretMoved);
    connect(this, &QTextEdit::selectionChanged, this, &QVRichEdit::caretMoved);
    connect(this, &QTextEdit::cursorPositionChanged, this, &QVRichEdit::dropBookmarkFromTyping);
    connect(this, &QTextEdit::currentCharFormatChanged, this, &QVRichEdit::dropBookmarkFromTyping);
    connect(document_, &QTextDocument::modificationChanged, this, &QVRichEdit::modifiedChanged);
    connect(document_, &QTextDocument::undoCommandAdded, this, &QVRichEdit::undoStepAdded);
    for (QObject* child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            textControl_ = child;
            child->installEventFilter(this);
        }
    }
}

QVRichEdit::~QVRichEdit()
{
    // The layout must not keep a pointer to the device that goes first.
    if (document_ && document_->documentLayout())
        document_->documentLayout()->setPaintDevice(nullptr);
}

RichTextDocument* QVRichEdit::richDocument() const
{
    return document_;
}

void QVRichEdit::afterLoad()
{
    stepEnds_.clear();
    undoPosition_ = 0;
    moveCaretToStart();
}

qvrichtext::LoadResult QVRichEdit::loadRvf(const QByteArray& bytes)
{
    const LayoutPause pause(document_);
    const qvrichtext::LoadResult result = qvrichtext::ReadRvf(bytes, document_);
    afterLoad();
    return result;
}

qvrichtext::LoadResult QVRichEdit::loadRvfFile(const QString& path)
{
    const LayoutPause pause(document_);
    const qvrichtext::LoadResult result = qvrichtext::ReadRvfFile(path, document_);
    afterLoad();
    return result;
}

qvrichtext::LoadResult QVRichEdit::loadRtf(const QByteArray& bytes)
{
    const LayoutPause pause(document_);
    const qvrichtext::LoadResult result = qvrtf::ReadRtf(bytes, document_);
    afterLoad();
    return result;
}

void QVRichEdit::loadPlainText(const QString& text, qvrichtext::LineBreaks mode)
{
    const LayoutPause pause(document_);
    qvrichtext::SetPlainText(document_, text, mode);
    afterLoad();
}

void QVRichEdit::clearContent()
{
    document_->clear();
    clearUndo();
    setModified(false);
    afterLoad();
}

QByteArray QVRichEdit::saveRvf() const
{
    return qvrichtext::WriteRvf(*document_);
}

QByteArray QVRichEdit::saveRtf() const
{
    return qvrtf::WriteRtf(*document_);
}

QString QVRichEdit::plainText() const
{
    return qvrichtext::ToPlainText(*document_);
}

bool QVRichEdit::isModified() const
{
    return document_->isModified();
}

void QVRichEdit::setModified(bool modified)
{
    document_->setModified(modified);
}

bool QVRichEdit::canUndo() const
{
    return document_->isUndoAvailable();
}

bool QVRichEdit::canRedo() const
{
    return document_->isRedoAvailable();
}

void QVRichEdit::clearUndo()
{
    document_->clearUndoRedoStacks();
    stepEnds_.clear();
    undoPosition_ = 0;
}

void QVRichEdit::undo()
{
    undoOrRedo(true);
}

void QVRichEdit::redo()
{
    undoOrRedo(false);
}

namespace {

// Qt's undo history counts the single changes of a step: one per paragraph
// or run of formatted text it touched. Undoing a step of many in a long note
// would lay out all the text between them at once.
constexpr int largeStepChanges = 1000;
constexpr int longNoteChars = 64 * 1024;

} // namespace

void QVRichEdit::undoOrRedo(bool undo)
{
    if (undo ? !document_->isUndoAvailable() : !document_->isRedoAvailable())
        return;
    // The history stands at the end of the step to undo, at the start of
    // the one to redo.
    const int position = document_->availableUndoSteps();
    int changes = 0;
    if (undo) {
        const auto end = std::lower_bound(stepEnds_.cbegin(), stepEnds_.cend(), position);
        changes = position - (end == stepEnds_.cbegin() ? 0 : *std::prev(end));
    } else {
        const auto end = std::upper_bound(stepEnds_.cbegin(), stepEnds_.cend(), position);
        changes = end == stepEnds_.cend() ? 0 : *end - position;
    }
    const bool large = changes >= largeStepChanges && document_->characterCount() >= longNoteChars;
    if (!large) {
        undo ? QTextEdit::undo() : QTextEdit::redo();
    } else {
        {
            const ViewKeepingLayoutPause pause(this);
            undo ? QTextEdit::undo() : QTextEdit::redo();
        }
        const QTextBlock caretBlock = textCursor().block();
        if (caretBlock.layout() && caretBlock.layout()->lineCount() > 0)
            ensureCursorVisible();
        viewport()->update();
    }
    undoPosition_ = document_->availableUndoSteps();
    // The caret's signals came while the step was being undone, before the
    // formats of its paragraph were back: those who follow the caret (the
    // list and alignment buttons) look again now.
    emit caretMoved();
}

void QVRichEdit::undoStepAdded()
{
    // A new step drops the steps that could have been redone.
    stepEnds_.erase(std::upper_bound(stepEnds_.begin(), stepEnds_.end(), undoPosition_), stepEnds_.end());
    undoPosition_ = document_->availableUndoSteps();
    stepEnds_.push_back(undoPosition_);
}

void QVRichEdit::setReadOnly(bool readOnly)
{
    QTextEdit::setReadOnly(readOnly);
    if (readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void QVRichEdit::setBackgroundColor(TColor color)
{
    const QColor rgb = qvcolor::ToQColor(color);
    if (!rgb.isValid())
        return;
    background_ = color;
    QPalette palette = this->palette();
    qvcolor::SetBaseKeepingTextLegible(palette, rgb);
    setPalette(palette);
}

TColor QVRichEdit::backgroundColor() const
{
    return background_;
}

void QVRichEdit::setLineBreakAtWindow()
{
    breakAtWindow_ = true;
    applyLineWrap();
}

void QVRichEdit::setLineBreakAtWidth(int pixels)
{
    breakAtWindow_ = false;
    breakWidth_ = qMax(1, pixels);
    applyLineWrap();
}

void QVRichEdit::setWordWrap(bool wrap)
{
    wordWrap_ = wrap;
    applyLineWrap();
}

void QVRichEdit::applyLineWrap()
{
    if (!wordWrap_) {
        setLineWrapMode(NoWrap);
    } else if (breakAtWindow_) {
        setLineWrapMode(WidgetWidth);
    } else {
        setLineWrapMode(FixedPixelWidth);
        setLineWrapColumnOrWidth(qMax(1, breakWidth_ * zoom_ / 100));
    }
}

void QVRichEdit::setZoomPercent(int percent)
{
    percent = qBound(10, percent, 500);
    if (percent == zoom_)
        return;
    zoom_ = percent;
    QAbstractTextDocumentLayout* layout = document_->documentLayout();
    if (zoom_ == 100) {
        layout->setPaintDevice(nullptr);
    } else {
        if (!zoomDevice_)
            zoomDevice_ = std::make_unique<ZoomDevice>();
        zoomDevice_->setResolution(logicalDpiX() * zoom_ / 100, logicalDpiY() * zoom_ / 100);
        layout->setPaintDevice(zoomDevice_.get());
    }
    // Relayout without touching the modified flag or the undo history.
    const bool modified = document_->isModified();
    {
        const QSignalBlocker blocker(this);
        document_->markContentsDirty(0, document_->characterCount());
    }
    document_->setModified(modified);
    applyLineWrap();
    viewport()->update();
    ensureCursorVisible();
}

int QVRichEdit::caretPosition() const
{
    return textCursor().position();
}

int QVRichEdit::selectionStart() const
{
    return textCursor().selectionStart();
}

int QVRichEdit::selectionEnd() const
{
    return textCursor().selectionEnd();
}

bool QVRichEdit::hasSelection() const
{
    return textCursor().hasSelection();
}

void QVRichEdit::selectAll()
{
    // Qt works out where the whole selection lies to repaint it, which lays
    // out the whole note at once (about a second for a note of 5 MB); with
    // the layout paused that costs nothing.
    {
        const ViewKeepingLayoutPause pause(this);
        QTextEdit::selectAll();
    }
    viewport()->update();
}

void QVRichEdit::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
        return;
    }
    // A modifier pressed alone changes nothing, but Qt's text control would
    // still repaint the caret, which lays out the whole note above a caret
    // that is not laid out yet (at the end of a long note just sorted, on
    // the way to Ctrl+Z).
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        event->ignore();
        return;
    default:
        break;
    }
    // Undo and redo by key as the text control would do them: only while
    // the text is editable.
    if ((event == QKeySequence::Undo || event == QKeySequence::Redo) &&
        (textInteractionFlags() & Qt::TextEditable)) {
        undoOrRedo(event == QKeySequence::Undo);
        event->accept();
        return;
    }
    if (event == QKeySequence::InsertParagraphSeparator) {
        const int split = document()->findBlock(textCursor().selectionStart()).blockNumber();
        QTextEdit::keyPressEvent(event);
        qvrichtext::KeepPageBreakOnFirstPart(document(), split, textCursor().blockNumber());
        return;
    }
    QTextEdit::keyPressEvent(event);
}

namespace {

// Raw document text as plain text: paragraph and line separators, and the
// marks where table cells and frames begin and end (each of them starts a
// new paragraph), become CR LF; object marks go. All of them lie at U+2028
// and above, where a note has few characters: the runs between them are
// copied whole.
QString rawToPlainText(QStringView selected)
{
    auto breaks = [](char16_t u) { return u == 0x2028 || u == 0x2029 || u == 0xFDD0 || u == 0xFDD1; };
    const qsizetype breakCount =
        std::count_if(selected.cbegin(), selected.cend(), [&](QChar c) { return breaks(c.unicode()); });
    QString out(selected.size() + breakCount, Qt::Uninitialized);
    QChar* to = out.data();
    const QChar* run = selected.data();
    const QChar* const end = run + selected.size();
    for (const QChar* from = run; from < end; ++from) {
        const char16_t u = from->unicode();
        if (u < 0x2028 || (!breaks(u) && u != 0xFFFC))
            continue;
        to = std::copy(run, from, to);
        run = from + 1;
        if (breaks(u)) {
            *to++ = QLatin1Char('\r');
            *to++ = QLatin1Char('\n');
        }
    }
    to = std::copy(run, end, to);
    out.truncate(to - out.constData());
    return out;
}

} // namespace

QString QVRichEdit::selectedPlainText() const
{
    const QTextCursor cursor = textCursor();
    // A selection of table cells takes the text of each selected cell, row
    // by row, one cell after the other on lines of their own.
    if (cursor.hasComplexSelection() && cursor.currentTable()) {
        QTextTable* table = cursor.currentTable();
        int firstRow = 0, rows = 0, firstCol = 0, cols = 0;
        cursor.selectedTableCells(&firstRow, &rows, &firstCol, &cols);
        QString out;
        bool first = true;
        for (int row = firstRow; row < firstRow + rows; ++row) {
            for (int col = firstCol; col < firstCol + cols; ++col) {
                const QTextTableCell cell = table->cellAt(row, col);
                if (!cell.isValid() || cell.row() != row || cell.column() != col)
                    continue;
                QTextCursor text = cell.firstCursorPosition();
                text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                if (!first)
                    out += QLatin1String("\r\n");
                first = false;
                out += rawToPlainText(text.selectedText());
            }
        }
        return out;
    }
    // A plain one is the document's text between its ends (cut from the
    // whole text, which is copied at once: many times quicker than
    // selectedText() looking up every fragment of a long selection on its
    // own). A short one is left to selectedText(), not to copy a long note
    // for it.
    constexpr int longSelection = 64 * 1024;
    const int length = cursor.selectionEnd() - cursor.selectionStart();
    if (length >= longSelection) {
        const QString source = document_->toRawText();
        return rawToPlainText(QStringView(source).mid(cursor.selectionStart(), length));
    }
    return rawToPlainText(cursor.selectedText());
}

QTextDocumentFragment QVRichEdit::selectedFragment() const
{
    return textCursor().selection();
}

void QVRichEdit::setSelection(int anchor, int position)
{
    const int last = qMax(0, document_->characterCount() - 1);
    QTextCursor cursor(document_);
    cursor.setPosition(qBound(0, anchor, last));
    cursor.setPosition(qBound(0, position, last), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void QVRichEdit::moveCaretToStart()
{
    setTextCursor(QTextCursor(document_));
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
}

void QVRichEdit::showPosition(int position, qreal fractionFromTop)
{
    setSelection(position, position);
    const QRect caret = cursorRect();
    const int wanted = qRound(qBound(0.0, fractionFromTop, 1.0) * viewport()->height());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + caret.top() - wanted);
}

bool QVRichEdit::eventFilter(QObject* watched, QEvent* event)
{
    // To blink the caret, Qt asks for its place on the screen, which lays
    // out the whole note above it at once. A caret whose paragraph is not
    // laid out yet (far below the view of a long note just changed or
    // opened, while Qt lays the note out step by step) shows nowhere: its
    // blinks wait until the layout has reached it.
    if (watched == textControl_ && event->type() == QEvent::Timer) {
        const QTextBlock block = textCursor().block();
        if (block.isValid() && block.layout() && block.layout()->lineCount() == 0)
            return true;
    }
    return QTextEdit::eventFilter(watched, event);
}

QString QVRichEdit::linkAtCaret() const
{
    const int position = textCursor().position();
    const QTextBlock block = document_->findBlock(position);
    if (!block.isValid())
        return {};
    if (position > block.position()) {
        const QTextCharFormat before = formatOfCharacter(document_, position - 1);
        if (before.isAnchor() && !before.anchorHref().isEmpty())
            return before.anchorHref();
    }
    if (position < block.position() + block.length() - 1) {
        const QTextCharFormat after = formatOfCharacter(document_, position);
        if (after.isAnchor())
            return after.anchorHref();
    }
    return {};
}

QString QVRichEdit::linkAt(const QPoint& viewportPoint) const
{
    return anchorAt(viewportPoint);
}

QTextTable* QVRichEdit::tableAtCaret() const
{
    return textCursor().currentTable();
}

QTextImageFormat QVRichEdit::selectedImage() const
{
    // A default-made image format counts as valid: "no picture" is the
    // image form of an invalid format.
    const QTextImageFormat none = QTextFormat().toImageFormat();
    const QTextCursor cursor = textCursor();
    if (cursor.selectionEnd() - cursor.selectionStart() != 1)
        return none;
    const QTextCharFormat format = formatOfCharacter(document_, cursor.selectionStart());
    return format.isImageFormat() ? format.toImageFormat() : none;
}

// A bookmark belongs to one character: text typed after it must not carry
// its name along (Qt gives new text the format of the character before).
void QVRichEdit::dropBookmarkFromTyping()
{
    if (adjustingFormat_)
        return;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return;
    QTextCharFormat format = cursor.charFormat();
    if (!format.isAnchor() || format.anchorNames().isEmpty())
        return;
    format.clearProperty(QTextFormat::AnchorName);
    if (format.anchorHref().isEmpty())
        format.setAnchor(false);
    adjustingFormat_ = true;
    setCurrentCharFormat(format);
    adjustingFormat_ = false;
}

QVariant QVRichEdit::loadResource(int type, const QUrl& name)
{
    // The document answers for its own pictures; nothing else is fetched.
    if (type != QTextDocument::ImageResource)
        return {};
    QByteArray encoded;
    if (!qvrichtext::ParseImageDataUrl(name.toString(QUrl::FullyEncoded), &encoded, nullptr))
        return {};
    const QImage image = qvrichtext::DecodeImage(encoded);
    return image.isNull() ? QVariant() : QVariant(image);
}

bool QVRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    if (mimeDataInserter_ && (source->hasUrls() || source->hasFormat(QStringLiteral("text/rtf")) ||
                              source->hasFormat(QStringLiteral("application/rtf"))))
        return true;
    return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
}

void QVRichEdit::setMimeDataInserter(MimeDataInserter inserter)
{
    mimeDataInserter_ = std::move(inserter);
}

namespace {

// Inserted content from this size on is long enough for its layout to be
// left to Qt's timer.
constexpr qsizetype longInsertChars = 64 * 1024;

} // namespace

qsizetype QVRichEdit::insertedSize(const QMimeData* source)
{
    if (!source)
        return 0;
    // Only the forms a paste reads: asking the program that owns the
    // clipboard for each of its forms would cost a round trip each.
    qsizetype size = 0;
    for (const char* format : {"text/html", "text/plain", "application/x-qrichtext", "text/rtf",
                               "application/rtf", "text/richtext"})
        if (source->hasFormat(QLatin1String(format)))
            size = qMax(size, source->data(QLatin1String(format)).size());
    qsizetype files = 0;
    for (const QUrl& url : source->urls())
        if (url.isLocalFile())
            files += QFileInfo(url.toLocalFile()).size();
    return qMax(size, files);
}

void QVRichEdit::insertKeepingLayout(qsizetype size, const std::function<void()>& insert)
{
    insertKeepingLayoutAt(textCursor().selectionStart(), size, insert);
}

void QVRichEdit::setSingleBookmarkNames(const QStringList& names)
{
    singleBookmarkNames_ = names;
}

void QVRichEdit::insertKeepingSingleBookmarks(const std::function<void()>& insert)
{
    // The characters that carry such a name before the insertion, followed
    // through it by cursors of their own (a moved text loses its old place).
    std::vector<std::pair<QString, QTextCursor>> held;
    if (!singleBookmarkNames_.isEmpty()) {
        for (const qvrichtext::Bookmark& bookmark : qvrichtext::Bookmarks(*document_)) {
            if (!singleBookmarkNames_.contains(bookmark.name))
                continue;
            QTextCursor cursor(document_);
            cursor.setPosition(bookmark.position);
            held.emplace_back(bookmark.name, cursor);
        }
    }
    insert();
    if (held.empty())
        return;
    // A name still on its old character: every other character given it by
    // the insertion loses it again, in the insertion's own undo step.
    const auto keeps = [&](const QString& name, int position) {
        for (const auto& [heldName, cursor] : held)
            if (heldName == name && cursor.position() == position)
                return true;
        return false;
    };
    const auto stillHeld = [&](const QString& name) {
        for (const auto& [heldName, cursor] : held) {
            if (heldName != name)
                continue;
            const QTextCharFormat format = formatOfCharacter(document_, cursor.position());
            if (format.isAnchor() && format.anchorNames().contains(name))
                return true;
        }
        return false;
    };
    struct Change
    {
        int position;
        QTextCharFormat format;
    };
    std::vector<Change> changes;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorNames().isEmpty())
                continue;
            for (int position = fragment.position(); position < fragment.position() + fragment.length();
                 ++position) {
                QStringList names = format.anchorNames();
                const qsizetype before = names.size();
                names.removeIf([&](const QString& name) {
                    return singleBookmarkNames_.contains(name) && !keeps(name, position) && stillHeld(name);
                });
                if (names.size() == before)
                    continue;
                QTextCharFormat changed = format;
                if (names.isEmpty()) {
                    changed.clearProperty(QTextFormat::AnchorName);
                    if (changed.anchorHref().isEmpty())
                        changed.setAnchor(false);
                } else {
                    changed.setAnchorNames(names);
                }
                changes.push_back({position, changed});
            }
        }
    }
    if (changes.empty())
        return;
    QTextCursor cursor(document_);
    cursor.joinPreviousEditBlock();
    for (const Change& change : changes) {
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(change.format);
    }
    cursor.endEditBlock();
}

bool QVRichEdit::pausesLayoutFor(int position, qsizetype size) const
{
    // After the pause the note is laid out again from the top down to the
    // view: that pays only for an insertion longer than the text above it.
    // A shorter one is laid out by Qt at once, and the view follows it.
    return !layoutPaused_ && size >= longInsertChars && size > position;
}

void QVRichEdit::insertKeepingLayoutAt(int position, qsizetype size, const std::function<void()>& insert)
{
    if (!pausesLayoutFor(position, size)) {
        insertKeepingSingleBookmarks(insert);
        return;
    }
    layoutPaused_ = true;
    {
        const ViewKeepingLayoutPause pause(this);
        insertKeepingSingleBookmarks(insert);
    }
    layoutPaused_ = false;
    const QTextBlock caretBlock = textCursor().block();
    if (caretBlock.layout() && caretBlock.layout()->lineCount() > 0)
        ensureCursorVisible();
    viewport()->update();
}

namespace {

// Files dropped are copied into the note: a drag that offers to move them
// must not be told they were moved, or the file manager deletes them.
void copyDroppedFiles(QDropEvent* event)
{
    if (event->isAccepted() && event->mimeData()->hasUrls() && event->dropAction() == Qt::MoveAction &&
        (event->possibleActions() & Qt::CopyAction))
        event->setDropAction(Qt::CopyAction);
}

} // namespace

void QVRichEdit::dragEnterEvent(QDragEnterEvent* event)
{
    QTextEdit::dragEnterEvent(event);
    copyDroppedFiles(event);
}

void QVRichEdit::dragMoveEvent(QDragMoveEvent* event)
{
    QTextEdit::dragMoveEvent(event);
    copyDroppedFiles(event);
}

void QVRichEdit::dropEvent(QDropEvent* event)
{
    const QTextCursor dropPoint = cursorForPosition(event->position().toPoint());
    const qsizetype size = isReadOnly() ? 0 : insertedSize(event->mimeData());
    if (!pausesLayoutFor(dropPoint.position(), size) || !canInsertFromMimeData(event->mimeData())) {
        QTextEdit::dropEvent(event);
        copyDroppedFiles(event);
        return;
    }
    // A long drop is laid out after a pause that takes in the whole drop
    // (Qt would lay it out at the end of the edit block of its own drop).
    // The pause changes the layout Qt would find the drop point in, so the
    // point is taken before it and the drop is made here, as Qt makes it:
    // text dragged within the editor leaves its old place.
    QDragLeaveEvent leave;
    QTextEdit::dragLeaveEvent(&leave);
    const bool moveWithin = event->dropAction() == Qt::MoveAction && event->source() == this;
    event->acceptProposedAction();
    insertKeepingLayoutAt(dropPoint.position(), size, [this, event, dropPoint, moveWithin] {
        QTextCursor insertion = dropPoint;
        insertion.beginEditBlock();
        if (moveWithin) {
            QTextCursor dragged = textCursor();
            dragged.removeSelectedText();
        }
        setTextCursor(insertion);
        insertFromMimeData(event->mimeData());
        insertion.endEditBlock();
    });
    copyDroppedFiles(event);
}

void QVRichEdit::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly())
        return;
    insertKeepingLayout(insertedSize(source), [this, source] {
        if (mimeDataInserter_)
            mimeDataInserter_(source);
        else
            insertMimeData(source);
    });
}

void QVRichEdit::insertMimeData(const QMimeData* source)
{
    if (source->hasImage() && !source->hasHtml()) {
        const QImage image = qvariant_cast<QImage>(source->imageData());
        QTextCursor cursor = textCursor();
        if (qvrichtext::InsertImage(cursor, image)) {
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
    }
    if (insertRichTextWithinNesting(source))
        return;
    QTextEdit::insertFromMimeData(source);
}

namespace {

// A copy of letters of one paragraph holds those letters with their
// formats only. Qt copies a part of a list item as an empty paragraph and a
// list item, so the paragraph they were pasted or dropped into became a
// list item with an empty line above it.
void keepLettersOnly(QTextDocument* content)
{
    for (QTextBlock block = content->begin(); block.isValid(); block = block.next()) {
        if (QTextList* list = block.textList())
            list->remove(block);
        QTextCursor(block).setBlockFormat(QTextBlockFormat());
    }
    while (content->blockCount() > 1 && content->firstBlock().length() == 1)
        QTextCursor(content->firstBlock()).deleteChar();
    while (content->blockCount() > 1 && content->lastBlock().length() == 1)
        QTextCursor(content->lastBlock()).deletePreviousChar();
}

// The plain text another program is given for a copied selection, as a
// person reads it: pictures leave no character behind, a list item starts
// with its bullet or number (nested items indented), the cells of a table
// row stand on one line separated by TABs (a cell's own paragraphs joined
// by blanks), line breaks and paragraph ends are line ends.
QString markerOf(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    QString marker;
    if (block.blockFormat().marker() == QTextBlockFormat::MarkerType::Checked)
        marker = QStringLiteral("\u2612");
    else if (block.blockFormat().marker() == QTextBlockFormat::MarkerType::Unchecked)
        marker = QStringLiteral("\u2610");
    else if (!list)
        return {};
    else if (list->format().style() == QTextListFormat::ListCircle)
        marker = QStringLiteral("\u25E6");
    else if (list->format().style() == QTextListFormat::ListSquare)
        marker = QStringLiteral("\u25AA");
    else if (list->format().style() < QTextListFormat::ListSquare)
        marker = list->itemText(block);
    if (marker.isEmpty())
        marker = QStringLiteral("\u2022");
    const int level = list ? qMax(1, list->format().indent()) : 1;
    return QString(2 * (level - 1), QLatin1Char(' ')) + marker + QLatin1Char(' ');
}

QString textOfBlock(const QTextBlock& block)
{
    QString out = markerOf(block);
    const QString text = block.text();
    out.reserve(out.size() + text.size());
    for (const QChar c : text) {
        if (c == QChar::LineSeparator)
            out += QLatin1Char('\n');
        else if (c == QChar::Nbsp)
            out += QLatin1Char(' ');
        else if (c != QChar::ObjectReplacementCharacter)
            out += c;
    }
    return out;
}

void appendLinesOf(QTextFrame::iterator it, QStringList& lines);

QString textOfCell(const QTextTableCell& cell)
{
    QStringList lines;
    appendLinesOf(cell.begin(), lines);
    QStringList words;
    for (const QString& line : std::as_const(lines)) {
        const QString simplified = QString(line).replace(QLatin1Char('\t'), QLatin1Char(' ')).simplified();
        if (!simplified.isEmpty())
            words << simplified;
    }
    return words.join(QLatin1Char(' '));
}

void appendLinesOf(QTextFrame::iterator it, QStringList& lines)
{
    for (; !it.atEnd(); ++it) {
        QTextFrame* frame = it.currentFrame();
        if (!frame) {
            lines << textOfBlock(it.currentBlock());
            continue;
        }
        const auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) {
            appendLinesOf(frame->begin(), lines);
            continue;
        }
        for (int row = 0; row < table->rows(); ++row) {
            QStringList cells;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // A merged cell's text stands in its first column; the
                // columns it covers stay empty, so the others keep their
                // places.
                cells << (cell.row() == row && cell.column() == column ? textOfCell(cell) : QString());
            }
            lines << cells.join(QLatin1Char('\t'));
        }
    }
}

// startsWithText: the first paragraph of the selection holds text where
// the selection starts.
QString clipboardText(const QTextDocumentFragment& fragment, bool startsWithText)
{
    QTextDocument content;
    content.setUndoRedoEnabled(false);
    QTextCursor(&content).insertFragment(fragment);
    QStringList lines;
    appendLinesOf(content.rootFrame()->begin(), lines);
    // Qt's copy of a selection that starts at a list item or in a table
    // holds an empty paragraph before it, and one after a table it ends
    // in: no lines of the selection.
    if (startsWithText && lines.size() > 1 && lines.first().isEmpty())
        lines.removeFirst();
    const QList<QTextFrame*> tables = content.rootFrame()->childFrames();
    if (!tables.isEmpty() && content.lastBlock().length() == 1 &&
        tables.last()->lastPosition() + 1 == content.lastBlock().position() && !lines.isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

// The mime data Qt makes of a selection, but with the plain text above,
// made only when another program asks for it.
class SelectionMimeData : public QMimeData
{
public:
    SelectionMimeData(QMimeData* qtData, const QTextDocumentFragment& fragment, bool startsWithText)
        : qtData_(qtData), fragment_(fragment), startsWithText_(startsWithText)
    {
    }
    QStringList formats() const override
    {
        QStringList all = qtData_->formats();
        if (!all.contains(QLatin1String("text/plain")))
            all << QStringLiteral("text/plain");
        return all;
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType != QLatin1String("text/plain"))
            return qtData_->data(mimeType);
        if (!textMade_) {
            text_ = clipboardText(fragment_, startsWithText_);
            fragment_ = QTextDocumentFragment();
            textMade_ = true;
        }
        return type.id() == QMetaType::QByteArray ? QVariant(text_.toUtf8()) : QVariant(text_);
    }

private:
    std::unique_ptr<QMimeData> qtData_;
    mutable QTextDocumentFragment fragment_;
    bool startsWithText_;
    mutable QString text_;
    mutable bool textMade_ = false;
};

} // namespace

QMimeData* QVRichEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const QTextBlock firstSelected = document()->findBlock(cursor.selectionStart());
    const bool startsWithText =
        cursor.selectionStart() < firstSelected.position() + firstSelected.length() - 1;
    const bool withinParagraph =
        cursor.hasSelection() && !cursor.hasComplexSelection() &&
        document()->findBlock(cursor.selectionStart()) == document()->findBlock(cursor.selectionEnd());
    bool rulerText = false;
    bool leftAgainstDirection = false;
    for (QTextBlock block = document()->findBlock(cursor.selectionStart());
         !rulerText && block.isValid() && block.position() <= cursor.selectionEnd(); block = block.next()) {
        rulerText = qvrichtext::HoldsTextBesideRuler(block);
        leftAgainstDirection = leftAgainstDirection || qvrichtext::StandsLeftAgainstItsDirection(block);
    }
    // Qt writes the paragraph of a horizontal line as the line alone,
    // leaves out a run that holds a stray object character and the left
    // alignment of a right-to-left paragraph: the copy takes such text as
    // the note's file does.
    if (!withinParagraph && !rulerText && !leftAgainstDirection &&
        !qvrichtext::HoldsStrayObjectCharacters(*document(), cursor.selectionStart(), cursor.selectionEnd()))
        return new SelectionMimeData(QTextEdit::createMimeDataFromSelection(), cursor.selection(),
                                     startsWithText);
    RichTextDocument content;
    content.setUndoRedoEnabled(false);
    QTextCursor(&content).insertFragment(cursor.selection());
    if (withinParagraph)
        keepLettersOnly(&content);
    qvrichtext::RemoveStrayObjectCharacters(&content);
    qvrichtext::SeparateRulerText(&content);
    const QTextDocumentFragment fragment(&content);
    auto* data = new QMimeData;
    QString html = fragment.toHtml();
    qvrichtext::WriteLeftAlignments(content, html);
    data->setHtml(html);
    data->setText(clipboardText(fragment, startsWithText));
    return data;
}

bool QVRichEdit::insertRichTextWithinNesting(const QMimeData* source)
{
    // The forms Qt's text control takes rich text from, in its order.
    if (!acceptRichText() || (!source->formats().isEmpty() && source->formats().first() == u"text/markdown"))
        return false;
    QString html;
    if (source->hasFormat(QStringLiteral("application/x-qrichtext")))
        html = QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />") +
               QString::fromUtf8(source->data(QStringLiteral("application/x-qrichtext")));
    else if (source->hasHtml())
        html = source->html();
    else
        return false;
    // Fewer tables than may still nest here cannot nest too deeply.
    QTextCursor cursor = textCursor();
    if (html.count(QLatin1String("<table"), Qt::CaseInsensitive) <=
        qvrichtext::MaxTableNesting - qvrichtext::TableDepthAt(cursor))
        return false;
    RichTextDocument content;
    content.setUndoRedoEnabled(false);
    QTextCursor(&content).insertFragment(QTextDocumentFragment::fromHtml(html, document()));
    qvrichtext::InsertDocumentWithinNesting(cursor, &content);
    setTextCursor(cursor);
    ensureCursorVisible();
    return true;
}

void QVRichEdit::mousePressEvent(QMouseEvent* event)
{
    pressedLink_.clear();
    if (event->button() == Qt::LeftButton && (isReadOnly() || (event->modifiers() & Qt::ControlModifier))) {
        pressedLink_ = anchorAt(event->position().toPoint());
        pressPosition_ = event->position().toPoint();
    }
    QTextEdit::mousePressEvent(event);
}

void QVRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    const bool linkClickable = isReadOnly() || (event->modifiers() & Qt::ControlModifier);
    const bool overLink = linkClickable && !anchorAt(event->position().toPoint()).isEmpty();
    viewport()->setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(event);
}

void QVRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QTextEdit::mouseReleaseEvent(event);
    const QString link = pressedLink_;
    pressedLink_.clear();
    if (link.isEmpty() || event->button() != Qt::LeftButton)
        return;
    const QPoint position = event->position().toPoint();
    if ((position - pressPosition_).manhattanLength() >= QApplication::startDragDistance())
        return;
    if (anchorAt(position) == link)
        emit linkActivated(link);
}

ViewKeepingLayoutPause::ViewKeepingLayoutPause(QVRichEdit* editor)
    : editor_(editor), doc_(editor->document()), pageSize_(doc_->pageSize()),
      vertical_(editor->verticalScrollBar()->value()), horizontal_(editor->horizontalScrollBar()->value())
{
    doc_->setPageSize(QSizeF(0, 0));
}

ViewKeepingLayoutPause::~ViewKeepingLayoutPause()
{
    doc_->setPageSize(pageSize_);
    // Lay out the blocks down to the bottom of the view as it was.
    QAbstractTextDocumentLayout* layout = doc_->documentLayout();
    const qreal bottom = vertical_ + editor_->viewport()->height();
    for (QTextBlock block = doc_->begin(); block.isValid(); block = block.next()) {
        if (layout->blockBoundingRect(block).bottom() > bottom)
            break;
    }
    editor_->verticalScrollBar()->setValue(vertical_);
    editor_->horizontalScrollBar()->setValue(horizontal_);
}
