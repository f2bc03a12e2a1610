#pragma once
// The global search over the note files of a notes folder, without widgets.
//
// Each note file is read the way its editor reads it (rich text through the
// headless document, or, for the plain form of formatted paragraphs,
// straight from its HTML with the same result; tables through the table
// file reader and the sheet model, diagrams through the diagram file reader
// and the stream text), its
// searchable text is taken out (NoteSearchText) and the search words are
// matched with the rules of that editor's own text search:
//   - rich text: every paragraph (table cells included) on its own, as
//     QTextDocument::find searches it (a no-break space counts as a blank;
//     a whole word is not touched by a letter or digit);
//   - tables: the title (contains, both lower-cased unless the case must
//     match), then the shown text of every data cell from the first one on,
//     as the grid's search does (a whole word is not touched by a letter,
//     digit or "_");
//   - diagrams: the text cells of the elements that are not groups (both
//     lower-cased in the user's locale unless the case must match; the
//     whole-word option does not apply);
//   - and the file name (extension included), ignoring case.
// All of these texts and the words are compared with their letters composed
// (SearchComposed), so letters stored with combining marks are found too, and
// ligatures and typographic apostrophes are found as the letters and the
// apostrophe typed.
// Search words are plain text: no wildcard or pattern syntax.
//
// RunGlobalSearch reads the files on several threads; it never writes a file
// and touches no widget. The tables of the older text form ("qvgridversion=1")
// are read only by the table editor: they come back marked NeedsTableEditor
// and the caller (on the main thread) reads them with TQVGrid and matches
// them with TableSearchText + NoteSearchMatches. NoteSearchCache keeps the
// text taken out of each file, keyed by path, size and modification time.
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>

#include "qvcomposedsearch.h"

class QTextBlock;
class QTextCursor;
class QTextDocument;
class SheetModel;

enum class SearchNoteKind { None, RichText, Table, Diagram };

// By the lower-cased last four characters of the name: ".rvf" rich text,
// ".tbl" table, ".dgr" diagram; anything else (encrypted notes ".rvfenc"
// included) is no searchable note.
SearchNoteKind SearchNoteKindOf(const QString& fileName);

// The words of a search text: runs of blanks become one, the text is split
// at blanks and control characters, empty parts are dropped. A part written
// in double quotes is one word with its blanks ("a  b" in quotes is the
// phrase "a b"); a doubled quote inside stands for one quote character.
QStringList GlobalSearchWords(const QString& text);

// The text that opening a result (and find next while the search page is
// shown) looks for in the note: the words of the search text joined by one
// blank, so blanks around the text, runs of blanks and the quotes of a
// quoted phrase do not keep a listed note from showing its hit.
QString GlobalSearchFindText(const QString& text);

enum class GlobalSearchScope { AllFolders, FolderWithSubfolders, FolderAlone };

struct GlobalSearchOptions
{
    QStringList words;
    bool allWords = true; // every word must be found, else one is enough
    bool matchCase = false;
    bool wholeWords = false;
};

// The searchable text of one note file.
struct NoteSearchText
{
    SearchNoteKind kind = SearchNoteKind::None;
    // Rich text: the file was read (a note that cannot be read is tested by
    // its file name only).
    bool contentRead = false;
    // A table in the older text form: read it with the table editor.
    bool needsTableEditor = false;
    // Rich text: the paragraphs, each with no-break spaces as blanks.
    QStringList paragraphs;
    // Table: the title and the shown texts of the data cells that are not
    // empty, row by row from cell 1,1.
    QString title;
    QStringList cells;
    // Diagram: the text cells of the elements that are not groups.
    QStringList diagramTexts;

    qint64 characterCount() const;
};

// Reads one note file as its editor would and takes out its text. Never
// shows a message: a damaged file simply has no content.
NoteSearchText ReadNoteSearchText(const QString& path);
// The block texts of an ".rvf" note read straight from its HTML, exactly as
// a document loading the bytes would have them; false when the note holds
// more than plain formatted paragraphs (tables, lists, pictures, ...) and
// must be loaded into a document to be read.
bool ExtractRvfParagraphs(const QByteArray& bytes, QStringList* paragraphs);
// The searchable text of a table held by a sheet model (title given apart).
NoteSearchText TableSearchText(const QString& title, const SheetModel& sheet);

// The note matches the words: rich text by its content or else by its file
// name (each test on its own); tables and diagrams word by word in content
// or file name.
bool NoteSearchMatches(const NoteSearchText& text, const QString& fileName, const GlobalSearchOptions& options);

// The text with its letters composed (Unicode form C): a letter stored as a
// base letter and combining marks ("u" + U+0308, as some programs write
// it) and the same letter written as one character ("\u00fc") are searched
// alike. The texts of a note and the search words both go through it.
QString SearchComposed(const QString& text);

// The search of a rich-text note for a typed text: a no-break space in
// either counts as a blank, letters are compared composed, and a whole word
// is not touched by a letter or digit (ComposedWordSearch).
ComposedWordSearch RichTextWordSearch(const QString& typed, bool matchCase, bool wholeWords,
                                      bool quickCaseless = false);
// The text of a paragraph as RichTextWordSearch searches it.
QString RichTextSearchedParagraph(const QTextBlock& block);

// Searches a document for text downward from the cursor (after its
// selection), or upward (the last hit that begins before the selection),
// paragraph by paragraph like QTextDocument::find, but on the composed
// letters of both: a hit covers whole letters of the document with their
// marks. A null cursor when nothing is found.
QTextCursor FindComposedText(const QTextDocument* document, const QString& text, const QTextCursor& from,
                             bool matchCase, bool wholeWords, bool backwards = false);

// The single matchers (exposed for tests).
bool ParagraphContains(QStringView paragraph, QStringView word, bool matchCase, bool wholeWords);
bool CellContains(QStringView cell, QStringView word, bool matchCase, bool wholeWords);
bool DiagramTextContains(const QStringList& texts, const QString& word, bool matchCase);

// The note files to search under folder, in the order the file system lists
// them; a subfolder's notes follow at once where the subfolder is listed
// (with subfolders true). Links to folders are not followed.
QStringList GlobalSearchFiles(const QString& folder, bool subfolders);

// The row caption of a result: the path below the notes folder ("x.rvf"
// directly in it, "/sub/x.rvf" in a subfolder), the extension in lower case.
// A file outside the notes folder keeps its whole path.
QString GlobalSearchCaption(const QString& path, const QString& notesFolder);

// Text taken out of note files, reused while a file keeps its size and
// modification time. Safe to use from several threads.
class NoteSearchCache
{
public:
    // At most this many characters are kept over all files.
    explicit NoteSearchCache(qint64 characterLimit = qint64(256) * 1024 * 1024);

    bool lookup(const QString& path, qint64 size, qint64 modified, NoteSearchText& text) const;
    void store(const QString& path, qint64 size, qint64 modified, const NoteSearchText& text);
    void clear();
    int count() const;

private:
    struct Entry
    {
        qint64 size = 0;
        qint64 modified = 0;
        std::shared_ptr<const NoteSearchText> text;
    };
    mutable QMutex mutex_;
    QHash<QString, Entry> entries_;
    qint64 characters_ = 0;
    qint64 limit_ = 0;
};

struct GlobalSearchHit
{
    QString path;
    SearchNoteKind kind = SearchNoteKind::None;
    // Not decided yet: a table of the older form, for the table editor.
    bool needsTableEditor = false;
};

// Searches the note files under startFolder (GlobalSearchFiles) and returns
// the matching ones in listing order, with the undecided tables of the older
// form among them. threads 0: one per processor core. A set cancel flag
// ends the search early (the result is then incomplete).
QList<GlobalSearchHit> RunGlobalSearch(const QString& startFolder, GlobalSearchScope scope,
                                       const GlobalSearchOptions& options, NoteSearchCache* cache = nullptr,
                                       const std::atomic<bool>* cancel = nullptr, int threads = 0);

// Runs RunGlobalSearch on a thread of its own; the result comes back as the
// signal finished, sent on the thread that owns the runner. Starting a new
// search cancels the one running; destroying the runner cancels and waits.
class GlobalSearchRunner : public QObject
{
    Q_OBJECT
public:
    explicit GlobalSearchRunner(QObject* parent = nullptr);
    ~GlobalSearchRunner() override;

    // The number of this search (finished carries it).
    quint64 start(const QString& startFolder, GlobalSearchScope scope, const GlobalSearchOptions& options);
    void cancel();
    bool isRunning() const { return running_; }
    // Waits until the running search has sent its result (which arrives
    // through the event loop); false on time-out.
    bool waitForFinished(int milliseconds);
    // The text kept from earlier searches of this runner.
    NoteSearchCache& cache() { return cache_; }

signals:
    void finished(quint64 number, const QList<GlobalSearchHit>& hits);

private:
    void stopWorker();

    NoteSearchCache cache_;
    std::thread worker_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    quint64 number_ = 0;
    bool running_ = false;
};
