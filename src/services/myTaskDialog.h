#pragma once
// The program's own message, question, choice and input dialog: a title
// band, a text with simple markup and clickable links, a row of buttons
// from captions given by the caller, optional radio-button choices or a
// one-line input, and a topmost mode for dialogs that must show above
// everything.
//
// Markup of the texts (tags in any letter case): <b> </b>, <i> </i>,
// <u> </u>, <highlight> </highlight> (each pair toggles its style), <h1>
// </h1> (highlight and bold), <p> (two line breaks), <br> (one line break).
// Links written in the text (http, https, www., mailto, file, news) are
// coloured and open with a single click: web and mail links through the
// desktop, a file link only after a question. Names, paths and other data
// inserted into a text go through EscapeMarkup (myDrawHtm.h) where they are
// inserted, so they show as they stand.
//
// The dialog has no close box. It can be left with Esc or the window
// manager's close only when one of its buttons is the Cancel caption (and
// always for the message dialogs); otherwise such attempts are refused with
// the dialog beep and only a button closes it.
//
// Every dialog goes through TaskDialogProvider::instance(), so tests and
// headless runs answer it instead of blocking:
//
//     ScriptedTaskDialogProvider dialogs;
//     ScopedTaskDialogProvider installed(&dialogs);
//     dialogs.queuePress(2);              // the next dialog: second button
//     dialogs.queueChoice(3);             // the next choice: OK with choice 3
//     dialogs.queueInput("new name");     // the next input: OK with this text
//     ... code under test ...
//     EXPECT_EQ(dialogs.requests().size(), 3);
//
// A dialog with nothing queued is answered as closed without a button
// (-1; an input query gives false). The widget provider shows the real
// dialog where a user can answer it, and gives that answer itself on
// another thread, without a QApplication and on the offscreen and minimal
// platforms.
#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>

#include "myDrawHtm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextBrowser;
class QWidget;

// The captions of the choice and input dialogs' buttons; "OK", "Cancel" and
// "Continue" until set. The message dialogs always show the literal "OK".
extern QString ButtonCaptionOK;
extern QString ButtonCaptionCancel;
extern QString ButtonCaptionContinue;
void SetTaskDialogButtonCaptions(const QString& okCaption, const QString& cancelCaption,
                                 const QString& continueCaption);

// The markup above as the style switches of the text display: <b> and </b>
// become character 2, <i> </i> 1, <highlight> </highlight> 3, <h1> 3 and 2,
// </h1> 2 and 3, <u> </u> 21, <p> two line breaks, <br> one (CR LF).
QString MarkupToControlChars(const QString& text);
// The converted text as the HTML of the text display: the switches as
// styles, the references of EscapeMarkup decoded, links marked.
QString ControlCharsToHtml(const QString& text);

struct TaskDialogPosition
{
    bool use = false;
    int left = 0;
    int top = 0;
};

// A message with one "OK" button.
void TaskMessage(const QString& text);
void TaskMessage(const QString& caption, const QString& text);
void TaskMessageTopMost(const QString& text);
// One button per caption; the 1-based position of the pressed button, -1
// when the dialog was left with Esc.
int TaskQuestion(const QString& caption, const QString& text, const QStringList& buttonCaptions);
int TaskQuestionTopMost(const QString& caption, const QString& text, const QStringList& buttonCaptions);
// Radio-button choices with ButtonCaptionOK and ButtonCaptionCancel;
// checkedIndex (0-based) is checked at the start. The 1-based position of
// the selected choice after OK, otherwise -1.
int TaskChoice(const QString& caption, const QString& text, const QStringList& choiceCaptions, int checkedIndex);
// A one-line input holding value. True after OK, value then holds the text;
// false otherwise, value unchanged.
bool TaskInputQuery(const QString& caption, const QString& text, QString& value,
                    const TaskDialogPosition& position = TaskDialogPosition());

// ---------------------------------------------------------------------------
// The replaceable answering interface
// ---------------------------------------------------------------------------

enum class TaskDialogKind { Message, Question, Choice, Input };

struct TaskDialogRequest
{
    TaskDialogKind kind = TaskDialogKind::Message;
    QString caption;
    QString text;
    QStringList buttons;
    QStringList choices;
    int checkedIndex = -1;
    QString value;
    TaskDialogPosition position;
    bool topMost = false;
    // The window the dialog stays in front of (none in topmost mode).
    QWidget* owner = nullptr;
};

struct TaskDialogAnswer
{
    // The 1-based position of the pressed button, -1 when none was pressed.
    int pressedTag = -1;
    // The 1-based position of the selected choice.
    int selectedChoice = 1;
    // The text of the input edit.
    QString value;
};

class TaskDialogProvider
{
public:
    virtual ~TaskDialogProvider() = default;
    virtual TaskDialogAnswer showTaskDialog(const TaskDialogRequest& request) = 0;

    // The provider in use; the widget provider unless one was installed.
    static TaskDialogProvider* instance();
    // Installs a provider (nullptr goes back to the widget provider) and
    // returns the one installed before. The caller keeps ownership.
    static TaskDialogProvider* setInstance(TaskDialogProvider* provider);
};

// Shows TMyTaskDialog modally where a user can answer it.
class WidgetTaskDialogProvider : public TaskDialogProvider
{
public:
    TaskDialogAnswer showTaskDialog(const TaskDialogRequest& request) override;
};

// Answers from a queue and records every request.
class ScriptedTaskDialogProvider : public TaskDialogProvider
{
public:
    TaskDialogAnswer showTaskDialog(const TaskDialogRequest& request) override;

    void queueAnswer(const TaskDialogAnswer& answer);
    // The next dialog: button tag pressed.
    void queuePress(int tag);
    // The next dialog: OK with choice (1-based) selected.
    void queueChoice(int choice);
    // The next dialog: OK with this input text.
    void queueInput(const QString& value);
    // The next dialog: closed without a button.
    void queueCancel();

    const QList<TaskDialogRequest>& requests() const { return recorded; }
    void clear();

private:
    std::deque<TaskDialogAnswer> answers;
    QList<TaskDialogRequest> recorded;
};

class ScopedTaskDialogProvider
{
public:
    explicit ScopedTaskDialogProvider(TaskDialogProvider* provider);
    ~ScopedTaskDialogProvider();
    ScopedTaskDialogProvider(const ScopedTaskDialogProvider&) = delete;
    ScopedTaskDialogProvider& operator=(const ScopedTaskDialogProvider&) = delete;

private:
    TaskDialogProvider* previous;
};

// Opens a web or mail link (QDesktopServices by default). Tests install
// their own; an empty function goes back to the default.
using TaskDialogLinkOpener = std::function<bool(const QUrl& url)>;
void SetTaskDialogLinkOpener(TaskDialogLinkOpener opener);

// ---------------------------------------------------------------------------
// The dialog itself
// ---------------------------------------------------------------------------

// Built for one use by the widget provider from a request. Tests create it
// directly and drive it offscreen.
class TMyTaskDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TMyTaskDialog(const TaskDialogRequest& request, QWidget* parent = nullptr);

    int PressedTag() const { return FPressedTag; }
    int SelectedChoice() const { return FSelectedChoice; }
    bool CanCancel() const { return FCanCancel; }
    bool ClosingByEscape() const { return FClosingByEscape; }
    bool TopMost() const { return FTopMost; }
    QString InputText() const;
    TaskDialogAnswer Answer() const;

    const QList<QPushButton*>& Buttons() const { return FButtons; }
    QList<QRadioButton*> ChoiceButtons() const { return FChoices; }
    QLineEdit* InputEdit() const { return dfInput; }
    QTextBrowser* TextDisplay() const { return PlusMemo1; }
    QLabel* TitleBand() const { return RzPanelHeader; }
    // The height given to the text display (0 for an empty text).
    int TextHeight() const { return FTextHeight; }

    // What a click on a link in the text does.
    void OpenLink(const QUrl& url);
    // The Up and Down arrows: checks the choice before or after the checked
    // one (nothing at the ends).
    void MoveChoice(int step);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildChoices(const QStringList& choices, int checkedIndex);
    void buildInput(const QString& value);
    void buildButtons(const QStringList& captions);
    void layoutDialog();
    void buttonClicked(int tag);

    QWidget* upperArea = nullptr;
    QLabel* QVIconImage1 = nullptr;
    QLabel* RzPanelHeader = nullptr;
    QTextBrowser* PlusMemo1 = nullptr;
    QWidget* PanelRB = nullptr;
    QLineEdit* dfInput = nullptr;
    // The dialog's text as plain text on one line.
    QString FSpokenText;
    QWidget* Panel2 = nullptr;
    QList<QPushButton*> FButtons;
    QList<QRadioButton*> FChoices;
    QPushButton* FirstButton = nullptr;

    int FPressedTag = -1;
    int FSelectedChoice = 1;
    bool FActivated = false;
    bool FCanCancel = false;
    bool FClosingByEscape = false;
    bool FTopMost = false;
    bool FShowTitle = false;
    int FTextHeight = 0;
    int FClientWidth = 0;
    int FButtonHeight = 0;
    TaskDialogPosition FPosition;
};
