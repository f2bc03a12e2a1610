#pragma once
// The one way the program shows message boxes, questions and the standard
// file dialogs. Every such box goes through DialogProvider::instance(), an
// abstract interface whose instance can be replaced, so tests and headless
// runs answer the boxes instead of blocking on them.
//
// The default instance (WidgetDialogProvider) shows QMessageBox and
// QFileDialog. It never blocks where no user can answer: on a thread other
// than the main one, without a QApplication, or on the "offscreen" and
// "minimal" platforms it shows nothing, logs the text with qWarning and
// returns the cautious answer (OK for a message, No for a Yes/No question,
// Cancel for Yes/No/Cancel, an empty name for a file or folder dialog).
//
// How a test answers the boxes:
//
//     ScriptedDialogProvider dialogs;          // records every request
//     ScopedDialogProvider installed(&dialogs); // installs it, restores on exit
//     dialogs.queueAnswer(IDYES);              // the next question gets Yes
//     dialogs.queueFileName("/tmp/x.rvf");     // the next file dialog's choice
//     ... code under test ...
//     EXPECT_EQ(dialogs.messages().size(), 1);
//     EXPECT_TRUE(dialogs.messages()[0].text.contains("Try again"));
//
// A question with no queued answer gets the stand-in's default answer
// (setDefaultAnswer, IDNO unless changed); a file dialog with no queued
// name is cancelled. A custom stand-in derives from DialogProvider and
// overrides the five virtual functions.
#include <QString>
#include <QStringList>
#include <QVector>

#include <deque>

class QWidget;

// Results of the message boxes, with the numbers the callers compare with.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum class MessageIcon { Information, Question, Warning, Error };
enum class MessageButtons { Ok, YesNo, YesNoCancel };

class QFileDialog;
class QFont;
class QMessageBox;
class QScreen;

struct MessageRequest
{
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::Information;
    MessageButtons buttons = MessageButtons::Ok;
    // Kept above all other windows (the errors of start-up and of failed
    // saves, the retry question for a blocked file).
    bool systemModal = false;
    QWidget* owner = nullptr;
};

struct FolderRequest
{
    QString caption;
    QString initialFolder;
    bool newFolderButton = true;
    QWidget* owner = nullptr;
};

struct OpenFileRequest
{
    QWidget* owner = nullptr;
    QString initialFolder;
    // Qt name filters ("Notes (*.rvf)", "All files (*)").
    QStringList nameFilters;
    bool fileMustExist = true;
};

struct SaveFileRequest
{
    QWidget* owner = nullptr;
    QString initialFolder;
    // The name the dialog proposes (without the default extension when
    // defaultSuffix is set).
    QString proposedName;
    // Without the dot; empty for none.
    QString defaultSuffix;
    QStringList nameFilters;
    // The filter selected at the start; empty for the dialog's own choice.
    QString selectedFilter;
    bool overwritePrompt = true;
    // When set, the dialog puts the name filter chosen in it here.
    QString* chosenFilter = nullptr;
};

class DialogProvider
{
public:
    virtual ~DialogProvider() = default;

    // Returns IDOK, IDYES, IDNO or IDCANCEL.
    virtual int messageBox(const MessageRequest& request) = 0;
    // The chosen folder, or empty when cancelled.
    virtual QString selectFolder(const FolderRequest& request) = 0;
    // The chosen file, or empty when cancelled.
    virtual QString openFile(const OpenFileRequest& request) = 0;
    virtual QString saveFile(const SaveFileRequest& request) = 0;
    virtual void beep() = 0;

    // The provider in use; the widget provider unless one was installed.
    static DialogProvider* instance();
    // Installs a provider (nullptr goes back to the widget provider) and
    // returns the one installed before. The caller keeps ownership.
    static DialogProvider* setInstance(DialogProvider* provider);
};

// Shows real Qt dialogs where a user can answer them (see above).
class WidgetDialogProvider : public DialogProvider
{
public:
    int messageBox(const MessageRequest& request) override;
    QString selectFolder(const FolderRequest& request) override;
    QString openFile(const OpenFileRequest& request) override;
    QString saveFile(const SaveFileRequest& request) override;
    void beep() override;

    // True when a box can be shown to a user here: on the main thread, with
    // a QApplication, on a platform with a real display.
    static bool canShowDialogs();
    // Gives box the title, text, icon and buttons of request. A text of more
    // lines than a screen holds (counted as they wrap in the box) shows its
    // first lines and has the whole text as the box's details, so the
    // buttons stay on the screen.
    static void prepareMessageBox(QMessageBox& box, const MessageRequest& request);
    static constexpr int MaxShownMessageLines = 40;
    // How many of the lines a box on that screen (the primary one for none)
    // shows.
    static qsizetype shownMessageLines(const QStringList& lines, const QFont& font, const QScreen* screen);
    // Sets up a save dialog for request. With a default extension, a name
    // typed without one gets the extension of the file type chosen in the
    // dialog (the default while that type has none of its own).
    static void prepareSaveDialog(QFileDialog& dialog, const SaveFileRequest& request);
};

// The extension (without the dot) of a name filter's first mask of the form
// "*.ext"; empty when it has none ("All files (*)").
QString NameFilterSuffix(const QString& nameFilter);
// The name confirmed in a save dialog, completed with the extension of the
// file type chosen in it when its own extension is none of the dialog's
// types: a name whose last dot belongs to it ("Minutes 12.03.2026", which a
// dialog takes for the extension "2026" and so leaves alone) or one
// without an extension. A type without an extension ("All files") leaves
// every name as it is.
QString CompletedSaveName(const QString& name, const QString& chosenFilter, const QStringList& nameFilters);

// A stand-in for tests and headless runs: answers from queues and records
// every request it got.
class ScriptedDialogProvider : public DialogProvider
{
public:
    int messageBox(const MessageRequest& request) override;
    QString selectFolder(const FolderRequest& request) override;
    QString openFile(const OpenFileRequest& request) override;
    QString saveFile(const SaveFileRequest& request) override;
    void beep() override;

    // The answer of the next question (IDYES, IDNO, IDCANCEL, IDOK).
    void queueAnswer(int answer);
    // The answer of a question when no answer is queued (IDNO at the start;
    // a plain message always gets IDOK).
    void setDefaultAnswer(int answer);
    // The next folder, open-file or save-file dialog returns this name.
    void queueFileName(const QString& name);
    // The next save-file dialog reports this name filter as chosen (none
    // when nothing is queued).
    void queueChosenFilter(const QString& filter);

    const QVector<MessageRequest>& messages() const { return messageRequests; }
    const QVector<FolderRequest>& folderRequests() const { return folderDialogRequests; }
    const QVector<OpenFileRequest>& openRequests() const { return openFileRequests; }
    const QVector<SaveFileRequest>& saveRequests() const { return saveFileRequests; }
    int beeps() const { return beepCount; }
    void clear();

private:
    std::deque<int> answers;
    std::deque<QString> fileNames;
    std::deque<QString> chosenFilters;
    int defaultAnswer = IDNO;
    QVector<MessageRequest> messageRequests;
    QVector<FolderRequest> folderDialogRequests;
    QVector<OpenFileRequest> openFileRequests;
    QVector<SaveFileRequest> saveFileRequests;
    int beepCount = 0;

    QString nextFileName();
};

// Installs a provider for the lifetime of the object and puts the previous
// one back afterwards.
class ScopedDialogProvider
{
public:
    explicit ScopedDialogProvider(DialogProvider* provider);
    ~ScopedDialogProvider();
    ScopedDialogProvider(const ScopedDialogProvider&) = delete;
    ScopedDialogProvider& operator=(const ScopedDialogProvider&) = delete;

private:
    DialogProvider* previous;
};

// Turns the filter text of the system's file dialogs ("Notes (*.rvf)|*.rvf|
// All|*.*": description and masks separated by bars, masks by ";") into Qt
// name filters. "*.*" becomes "*" (every name, with or without a dot).
QStringList ConvertBarFilter(const QString& filter);
