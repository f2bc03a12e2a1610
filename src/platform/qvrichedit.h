#pragma once
// The rich-text editor of a note: a QTextEdit over a RichTextDocument.
//
// It adds what the note object and the editing commands need: loading and
// saving in the ".rvf" form (and reading RTF and plain text), the modified
// flag, read-only mode that still lets the user select and copy with the
// keyboard, the background colour, the line-break modes (wrap at the window,
// at a fixed width, or not at all), zoom, caret and selection queries, and
// signals for changes, caret moves and link clicks.
//
// Saving returns bytes; the caller writes them through the safe-write unit.
// The editor always works on its own RichTextDocument: do not give it
// another document with setDocument().
#include "qvcolor.h"
#include "qvrichtext.h"

#include <QTextEdit>

#include <functional>
#include <memory>
#include <vector>

class QTextDocumentFragment;
class QTextTable;

class QVRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit QVRichEdit(QWidget* parent = nullptr);
    ~QVRichEdit() override;

    RichTextDocument* richDocument() const;

    // Loading replaces the content, empties the undo history and clears the
    // modified flag; on failure the editor is left empty.
    qvrichtext::LoadResult loadRvf(const QByteArray& bytes);
    qvrichtext::LoadResult loadRvfFile(const QString& path);
    qvrichtext::LoadResult loadRtf(const QByteArray& bytes);
    void loadPlainText(const QString& text,
                       qvrichtext::LineBreaks mode = qvrichtext::LineBreaks::NewParagraph);
    // Empties the editor (no undo history, unmodified).
    void clearContent();

    // What is dropped on the editor, or pasted through Qt's own paste (the
    // middle mouse button), goes to this inserter, which the notes' paste
    // command uses too (pictures of HTML embedded, RTF read, dropped files
    // inserted). It inserts at the text cursor; false when it inserted
    // nothing. Without one, the editor inserts pictures, and HTML and text
    // as Qt does, showing only pictures the HTML holds itself.
    using MimeDataInserter = std::function<bool(const QMimeData*)>;
    void setMimeDataInserter(MimeDataInserter inserter);

    // Runs an insertion at the caret of content of about `size` characters.
    // A long one (a pasted log, a dropped file) that is longer than the text
    // above the caret is made with the layout paused, as for
    // ViewKeepingLayoutPause: Qt would lay out all of it at once (seconds
    // for a few megabytes); afterwards the view follows the caret only where
    // that needs no further layout. Drops and Qt's own pastes pass through
    // here too.
    void insertKeepingLayout(qsizetype size, const std::function<void()>& insert);
    // The size insertKeepingLayout is given for mime data: its longest
    // text form, or the size of the files it names.
    static qsizetype insertedSize(const QMimeData* source);
    // Bookmark names a document holds once ("#8"): content pasted, dropped
    // or inserted through insertKeepingLayout does not bring a second one
    // where the document has that name already (a text moved keeps it).
    void setSingleBookmarkNames(const QStringList& names);

    QByteArray saveRvf() const;
    QByteArray saveRtf() const;
    // CR LF between paragraphs (qvrichtext::ToPlainText).
    QString plainText() const;

    bool isModified() const;
    void setModified(bool modified);
    bool canUndo() const;
    bool canRedo() const;
    void clearUndo();
    // Undo and redo as QTextEdit does them (Ctrl+Z and the redo keys reach
    // them too). A step that changed a long stretch of text (sorting all
    // lines, replacing all, pasting much) is undone and redone with the
    // layout paused, as the edit itself was: the view stays where it is and
    // follows the caret only where that needs no further layout.
    void undo();
    void redo();

    // Read-only: no change by the user, but the caret moves and text can be
    // selected and copied with mouse and keyboard; links open by a click.
    // (Hides QTextEdit::setReadOnly: call it on a QVRichEdit.) Undo and redo
    // are QTextEdit's slots; they are not blocked here while read-only.
    void setReadOnly(bool readOnly);

    void setBackgroundColor(TColor color);
    TColor backgroundColor() const;

    // Line breaks: at the window's width (the default) or at a fixed width
    // in pixels at 100 % zoom (the printer's text width). Word wrap off
    // breaks lines only at paragraph ends, whatever the line-break mode.
    void setLineBreakAtWindow();
    void setLineBreakAtWidth(int pixels);
    bool lineBreakAtWindow() const { return breakAtWindow_; }
    int lineBreakWidth() const { return breakWidth_; }
    void setWordWrap(bool wrap);
    bool wordWrap() const { return wordWrap_; }

    // Zoom in percent (10 to 500); scales text, pictures and spacing on the
    // screen only, the document is unchanged.
    void setZoomPercent(int percent);
    int zoomPercent() const { return zoom_; }

    // Caret and selection; positions count from 0.
    int caretPosition() const;
    int selectionStart() const;
    int selectionEnd() const;
    bool hasSelection() const;
    // The selected text with CR LF between paragraphs.
    QString selectedPlainText() const;
    QTextDocumentFragment selectedFragment() const;
    // Selects from anchor to position (the caret ends at position).
    void setSelection(int anchor, int position);
    // Selects the whole text as QTextEdit does (Ctrl+A reaches it too),
    // leaving the layout of a long note to Qt's step-by-step timer.
    void selectAll();
    // Caret to the very start, nothing selected, scrolled to the top.
    void moveCaretToStart();
    // Puts the caret at a position and scrolls so that its line lies the
    // given fraction of the view's height below the top edge (0 top, 1/3
    // for bookmarks).
    void showPosition(int position, qreal fractionFromTop);

    // The link target under the caret: the character before the caret, else
    // the one after it (within the paragraph); empty when none.
    QString linkAtCaret() const;
    // The link target at a point of the viewport; empty when none.
    QString linkAt(const QPoint& viewportPoint) const;
    // The table holding the caret, or nullptr.
    QTextTable* tableAtCaret() const;
    // When the selection is exactly one picture, its image format; else a
    // format without a name.
    QTextImageFormat selectedImage() const;

signals:
    // Any change of text or formatting.
    void contentChanged();
    // The caret or the selection moved.
    void caretMoved();
    void modifiedChanged(bool modified);
    // A link was clicked: with Ctrl while editable, plainly while read-only.
    void linkActivated(const QString& target);

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Pasted or dropped rich text with more tables inside each other than
    // may nest at the caret: inserted with the deepest ones flattened.
    // False when Qt's own insertion is left to do it.
    bool insertRichTextWithinNesting(const QMimeData* source);
    void insertKeepingLayoutAt(int position, qsizetype size, const std::function<void()>& insert);
    void insertMimeData(const QMimeData* source);
    void applyLineWrap();
    void dropBookmarkFromTyping();
    void insertKeepingSingleBookmarks(const std::function<void()>& insert);
    void afterLoad();
    void undoOrRedo(bool undo);
    void undoStepAdded();

    class ZoomDevice;
    std::unique_ptr<ZoomDevice> zoomDevice_;
    RichTextDocument* document_ = nullptr;
    bool breakAtWindow_ = true;
    int breakWidth_ = 0;
    bool wordWrap_ = true;
    int zoom_ = 100;
    TColor background_ = clWindow;
    QString pressedLink_;
    QPoint pressPosition_;
    bool adjustingFormat_ = false;
    bool layoutPaused_ = false;
    // Whether an insertion of `size` at `position` is laid out after a pause.
    bool pausesLayoutFor(int position, qsizetype size) const;
    MimeDataInserter mimeDataInserter_;
    QStringList singleBookmarkNames_;
    // QTextEdit's text control, which blinks the caret on a timer.
    QObject* textControl_ = nullptr;
    // Where each undo step ends in the document's undo history, which
    // counts single changes (QTextDocument::availableUndoSteps() right after
    // the step), in order; undoPosition_ is that place as last seen.
    std::vector<int> stepEnds_;
    int undoPosition_ = 0;
};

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

