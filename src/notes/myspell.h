#pragma once
// Spell checking of notes with Hunspell.
//
// - TSpellChecker: one main dictionary (the ".aff"/".dic" pair named like
//   "en_US", looked up in the configured folders in order), the user's own
//   words (a text file, one word a line, in the configuration folder) and the
//   words ignored for the rest of the run. Results are cached per word.
// - SpellChecker(): the program's checker, set up from SpellCheckerSettings
//   (myglobal) and the options file ("CustomSpell.cfg": chosen dictionary,
//   words in capitals and words with digits).
// - Live spelling: a QSyntaxHighlighter marks misspelt words of an editor
//   with a wavy underline; the marks live in the layout only, never in the
//   note.
// - SpellCheckRun: the walk of the spelling dialog through a document, one
//   misspelt word after the other; it changes nothing when its document may
//   not be changed (a read-only note or table).
// - TdlgSpelling and TdlgSpellOptions: the spelling and options dialogs.
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <functional>
#include <memory>

class Hunspell;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextDocument;
class QVRichEdit;

// A word of a text: its start and length (positions from 0).
struct SpellWord
{
    int start = 0;
    int length = 0;
};
// The words of a text that the checker looks at: runs of letters (with
// digits and inner apostrophes); addresses (with "://", "@" or "www.") are
// passed over as a whole.
QList<SpellWord> SpellWords(const QString& text);

struct TSpellOptions
{
    QString MainDictionary; // "en_US"
    bool IgnoreUpperCase = true;
    bool IgnoreWithDigits = true;
};

class TSpellChecker
{
public:
    TSpellChecker();
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker&) = delete;
    TSpellChecker& operator=(const TSpellChecker&) = delete;

    // Loads the dictionary named in the options from the first folder that
    // holds both of its files, then the user's words. False (and nothing
    // marked as misspelt) when there is no such dictionary.
    bool Load(const QStringList& dictionaryFolders, const TSpellOptions& options,
              const QString& userDictionary);
    bool IsLoaded() const { return hunspell_ != nullptr; }
    const TSpellOptions& Options() const { return options_; }
    // The ".dic" file in use; empty when none is loaded.
    QString DictionaryFile() const { return dictionaryFile_; }

    // True for a word of the dictionary, of the user's words, ignored for
    // the run, or not checked by the options; always true without a
    // dictionary.
    bool IsCorrect(const QString& word);
    // The misspelt words of a text (SpellWords). Of a compound with hyphens
    // that is not right as a whole, only its wrong parts are given.
    QList<SpellWord> MisspeltWords(const QString& text);
    // At most max suggestions, best first.
    QStringList Suggestions(const QString& word, int max = 16);
    // Adds the word to the user's words and writes their file, keeping the
    // words the file holds by then; false when the file cannot be read or
    // written (the word counts as correct for the run anyway).
    bool AddWord(const QString& word);
    void IgnoreAll(const QString& word);
    QList<QString> IgnoredWords() const { return ignored_.values(); }
    // Counts every change of the user's words and ignore list, so marks can
    // be renewed.
    int Revision() const { return revision_; }
    // Counts the loads only (a new dictionary, new options, the user's words
    // read again): marks may then come as well as go.
    int LoadRevision() const { return loadRevision_; }

    // The dictionary names ("de_DE", "en_US" ...) found in the folders.
    static QStringList AvailableDictionaries(const QStringList& dictionaryFolders);
    // The form in which a word of a text is checked: without soft hyphens,
    // its accents composed ("cafe" with a combining accent is "café"), its
    // letter ligatures as their letters.
    static QString CheckedForm(const QString& word);

private:
    std::unique_ptr<Hunspell> hunspell_;
    QByteArray encoding_;
    TSpellOptions options_;
    QString dictionaryFile_;
    QString userDictionary_;
    QStringList userWords_;
    QSet<QString> userForms_;
    QSet<QString> ignored_;
    QHash<QString, bool> cache_;
    int revision_ = 0;
    int loadRevision_ = 0;

    QByteArray encode(const QString& word) const;
    QString decode(const std::string& bytes) const;
    bool encodable(const QString& word) const;
    bool spells(const QString& word);
    void learn(const QString& word);
    static QStringList userWordsOf(const QStringList& lines);
};

// The options file ("CustomSpell.cfg" of SpellCheckerSettings): read and
// written as "key=value" lines; missing keys keep their defaults (the main
// dictionary of the settings).
TSpellOptions ReadSpellOptions();
bool WriteSpellOptions(const TSpellOptions& options);

// The program's checker; loaded from the settings at the first call and
// after ReloadSpellChecker. keepIgnoredWords: the words ignored so far stay
// ignored for the rest of the run (a change of the options).
TSpellChecker& SpellChecker();
void ReloadSpellChecker(bool keepIgnoredWords = false);

// ---------------------------------------------------------------------------
// Live spelling
// ---------------------------------------------------------------------------

class SpellHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    SpellHighlighter(QTextDocument* document, TSpellChecker* checker);
    // Marks again when the checker's words changed since the last marking.
    void RefreshIfChanged();

protected:
    void highlightBlock(const QString& text) override;

private:
    TSpellChecker* checker_;
    QTextCharFormat misspelt_;
    int revision_ = -1;
    int loadRevision_ = -1;
};

// Starts and stops the marks in an editor (the program's checker).
void StartLiveSpelling(QVRichEdit* editor);
void StopLiveSpelling(QVRichEdit* editor);
bool IsLiveSpelling(const QVRichEdit* editor);
// Renews the marks of every editor with live spelling (after a word was
// added or ignored).
void RefreshLiveSpelling();
// The place of the editor's document its menu was opened for (the point
// clicked, also beside a selection that stays); the caret's position when
// none was given or the caret or the text moved since.
void SetSpellingMenuPosition(QVRichEdit* editor, int position);
int SpellingMenuPosition(const QVRichEdit* editor);
// The misspelt word at a position of the editor's document (its start and
// length in *start and *length); empty when the word there is correct.
QString MisspeltWordAt(const QVRichEdit* editor, int position, int* start = nullptr, int* length = nullptr);

// ---------------------------------------------------------------------------
// The spelling check's walk
// ---------------------------------------------------------------------------

class SpellCheckRun
{
public:
    // allowChanges false: Change and ChangeAll refuse (the document stays as
    // it is); ignoring and adding words still work.
    SpellCheckRun(QTextDocument* document, TSpellChecker* checker, bool allowChanges);

    // Moves to the next misspelt word; false at the end of the document.
    // Words chosen with ChangeAll before are changed on the way.
    bool Next();
    QString Word() const { return word_; }
    int Start() const { return start_; }
    int Length() const { return int(word_.size()); }
    QStringList Suggestions() const;
    bool AllowsChanges() const { return allowChanges_; }

    void Ignore();
    void IgnoreAll();
    bool Add();
    bool Change(const QString& replacement);
    // Changes this word and every later one that is the same.
    bool ChangeAll(const QString& replacement);
    // Keeps the words chosen with ChangeAll in a list shared with other runs
    // (the texts of one check that are walked one after the other, like the
    // cells of a table).
    void ShareChangeAllList(QHash<QString, QString>* list) { changeAll_ = list ? list : &ownChangeAll_; }
    // Some word of the document was changed.
    bool Changed() const { return changed_; }

private:
    bool findNext();
    bool replaceCurrent(const QString& replacement);

    QTextDocument* document_;
    TSpellChecker* checker_;
    bool allowChanges_;
    int position_ = 0;
    int start_ = -1;
    QString word_;
    QHash<QString, QString> ownChangeAll_;
    QHash<QString, QString>* changeAll_ = &ownChangeAll_;
    bool changed_ = false;
};

// ---------------------------------------------------------------------------
// Dialogs
// ---------------------------------------------------------------------------

// Walks a run word by word. showWord is called with each word's position
// (the caller selects it in its editor). exec() returns Accepted when the
// walk reached the end, Rejected when it was cancelled. Without any
// misspelt word the dialog ends at once with Accepted (Run below).
class TdlgSpelling : public QDialog
{
    Q_OBJECT
public:
    TdlgSpelling(SpellCheckRun* run, std::function<void(int start, int length)> showWord,
                 QWidget* parent = nullptr);

    // Finds the first word; false when there is none (the dialog need not
    // be shown).
    bool Start();
    // The buttons' actions (also for tests).
    void IgnoreClick();
    void IgnoreAllClick();
    void AddClick();
    void ChangeClick();
    void ChangeAllClick();

    QLineEdit* dfChangeTo = nullptr;
    QListWidget* lbSuggestions = nullptr;

private:
    void showCurrent();
    void advance();

    SpellCheckRun* run_;
    std::function<void(int, int)> showWord_;
    QLabel* lblWord_ = nullptr;
    QPushButton* pbChange_ = nullptr;
    QPushButton* pbChangeAll_ = nullptr;
};

// Runs the dialog over a run: true when the walk reached the end (also when
// there was nothing to do), false when cancelled.
bool RunSpellingDialog(SpellCheckRun& run, const std::function<void(int, int)>& showWord, QWidget* parent);

// The options: dictionary (of those found), words in capitals, words with
// digits. OK writes the options file and reloads the checker.
class TdlgSpellOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TdlgSpellOptions(QWidget* parent = nullptr);
    TSpellOptions Options() const;
    void accept() override;

    QComboBox* cbDictionary = nullptr;
    QCheckBox* cbIgnoreUpperCase = nullptr;
    QCheckBox* cbIgnoreWithDigits = nullptr;
};
