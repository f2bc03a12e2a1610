// The task dialog and its answering interface.
#include "myTaskDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBrowser>
#include <QThread>

#include <cmath>
#include <memory>

#include "html.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytool_system.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "url.h"

QString ButtonCaptionOK = QStringLiteral("OK");
QString ButtonCaptionCancel = QStringLiteral("Cancel");
QString ButtonCaptionContinue = QStringLiteral("Continue");

// Set these before a dialog is built: TaskChoice and TaskInputQuery read them when called, and
// buildButtons compares captions with the cancel caption to decide whether Esc may close the
// dialog.
void SetTaskDialogButtonCaptions(const QString& okCaption, const QString& cancelCaption,
                                 const QString& continueCaption)
{
    ButtonCaptionOK = okCaption;
    ButtonCaptionCancel = cancelCaption;
    ButtonCaptionContinue = continueCaption;
}

// ---------------------------------------------------------------------------
// Markup
// ---------------------------------------------------------------------------

namespace {

// Each code is a toggle: the same character starts and ends its style, so an opening and a closing
// tag share one code.
constexpr QChar ItalicSwitch(1);
constexpr QChar BoldSwitch(2);
constexpr QChar HighlightSwitch(3);
constexpr QChar UnderlineSwitch(21);

const char* const HighlightColor = "#2C5CAD";

// The styles in force at one point of the text. The flags are independent, so styles may overlap
// without being nested.
struct TextStyle
{
    bool bold = false;
    bool italic = false;
    bool highlight = false;
    bool underline = false;
};

// Returns CSS declarations joined by semicolons. An empty result means plain text, and the caller
// then writes no span.
QString styleAttribute(const TextStyle& style)
{
    QStringList parts;
    if (style.bold)
        parts << QStringLiteral("font-weight:bold");
    if (style.italic)
        parts << QStringLiteral("font-style:italic");
    if (style.underline)
        parts << QStringLiteral("text-decoration:underline");
    if (style.highlight)
        parts << QStringLiteral("color:%1").arg(QLatin1String(HighlightColor));
    return parts.join(QLatin1Char(';'));
}

// Escaping comes first, or the inserted break tags would be escaped too. The CR LF pair is
// replaced before the single characters, otherwise one line end would give two breaks.
QString escapedWithBreaks(const QString& text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    return html;
}

// A link of the text with its colours: web links blue, mail links green,
// news links red, file links fuchsia, all underlined.
QString linkHtml(const QString& shown)
{
    QString target = shown;
    const QString lower = shown.toLower();
    QString color = QStringLiteral("#0000FF");
    // Without a scheme the address would only make OpenLink beep, so one is added to the target;
    // the text shown stays as written.
    if (lower.startsWith(QLatin1String("www.")))
        target = QStringLiteral("http://") + shown;
    else if (lower.startsWith(QLatin1String("mailto:")))
        color = QStringLiteral("#008000");
    else if (lower.startsWith(QLatin1String("news:")))
        color = QStringLiteral("#FF0000");
    else if (lower.startsWith(QLatin1String("file:")))
        color = QStringLiteral("#FF00FF");
    // The form of arg with several strings fills all places in one pass. With chained calls, a
    // "%2F" inside an address would be taken for place 2.
    return QStringLiteral("<a href=\"%1\" style=\"color:%2;text-decoration:underline\">%3</a>")
        .arg(target.toHtmlEscaped(), color, shown.toHtmlEscaped());
}

// Turns text of one style into HTML, with the addresses in it as links. The run is decoded before
// the search, and each piece is escaped again when written, so a less-than sign in it shows as a
// character and starts no tag. Runs are searched one by one, so an address with a style switch
// inside is cut there.
QString runToHtml(const QString& run)
{
    static const QRegularExpression link(
        QStringLiteral("(?:(?:https?|ftp|file)://|mailto:|news:|www\\.)[^\\s<>\"]+"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = DecodeBasicEntities(run);
    QString html;
    // The position up to which the text has been written to html.
    qsizetype done = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Punctuation after a link belongs to the sentence.
        const QString shown = TrimUrlInText(match.captured());
        if (shown.size() < 5)
            continue;
        html += escapedWithBreaks(text.mid(done, match.capturedStart() - done));
        html += linkHtml(shown);
        // Moves on by the trimmed length, which counts on TrimUrlInText cutting only at the end.
        // If a match starts at 4 and 15 of its 16 characters are kept, done becomes 19 and the
        // last character is written as plain text.
        done = match.capturedStart() + shown.size();
    }
    html += escapedWithBreaks(text.mid(done));
    return html;
}

} // namespace

// First of two steps: known tags become switch characters, which ControlCharsToHtml then reads. A
// tag not listed here stays in the text and is shown as written. As both tags of a pair give the
// same switch, a closing tag without its opening one turns the style on.
QString MarkupToControlChars(const QString& text)
{
    QString s = text;
    const QString bold(BoldSwitch);
    const QString italic(ItalicSwitch);
    const QString highlight(HighlightSwitch);
    const QString underline(UnderlineSwitch);
    s = ReplaceAll(s, QStringLiteral("<b>"), bold);
    s = ReplaceAll(s, QStringLiteral("</b>"), bold);
    s = ReplaceAll(s, QStringLiteral("<i>"), italic);
    s = ReplaceAll(s, QStringLiteral("</i>"), italic);
    s = ReplaceAll(s, QStringLiteral("<highlight>"), highlight);
    s = ReplaceAll(s, QStringLiteral("</highlight>"), highlight);
    // A heading is highlight plus bold. A bold tag inside a heading turns bold off, because both
    // use the same toggle.
    s = ReplaceAll(s, QStringLiteral("<h1>"), highlight + bold);
    s = ReplaceAll(s, QStringLiteral("</h1>"), bold + highlight);
    s = ReplaceAll(s, QStringLiteral("<u>"), underline);
    s = ReplaceAll(s, QStringLiteral("</u>"), underline);
    s = ReplaceAll(s, QStringLiteral("<p>"), QStringLiteral("\r\n\r\n"));
    s = ReplaceAll(s, QStringLiteral("<br>"), QStringLiteral("\r\n"));
    return s;
}

// Second step: collects characters of the same style into a run and writes it when a switch
// arrives. For a, code 2, b, code 1, c, code 2, d, the result is a plain, b bold, c bold italic
// and d italic. Each span is closed in the step that opens it, so overlapping styles still give
// well-formed HTML, and a style left on lasts to the end.
QString ControlCharsToHtml(const QString& text)
{
    // With pre-wrap, repeated blanks in the text are kept while long lines still wrap.
    QString html = QStringLiteral("<div style=\"white-space:pre-wrap\">");
    TextStyle style;
    QString run;
    // Writes the run in the style held so far, so it must be called before a flag flips. Two
    // switches in a row leave the run empty and write nothing.
    auto flush = [&]() {
        if (run.isEmpty())
            return;
        const QString attribute = styleAttribute(style);
        if (attribute.isEmpty())
            html += runToHtml(run);
        else
            html += QStringLiteral("<span style=\"%1\">%2</span>").arg(attribute, runToHtml(run));
        run.clear();
    };
    for (const QChar c : text) {
        if (c == BoldSwitch || c == ItalicSwitch || c == HighlightSwitch || c == UnderlineSwitch) {
            flush();
            if (c == BoldSwitch)
                style.bold = !style.bold;
            else if (c == ItalicSwitch)
                style.italic = !style.italic;
            else if (c == HighlightSwitch)
                style.highlight = !style.highlight;
            else
                style.underline = !style.underline;
        } else {
            run += c;
        }
    }
    // The last run has no switch after it and would be lost without this call.
    flush();
    return html + QStringLiteral("</div>");
}

// ---------------------------------------------------------------------------
// Providers
// ---------------------------------------------------------------------------

namespace {

WidgetTaskDialogProvider widgetProvider;
// Not owned. Null means that the built-in widget provider answers.
TaskDialogProvider* installedProvider = nullptr;
// While this is empty, links go to QDesktopServices.
TaskDialogLinkOpener linkOpener;

bool canShowTaskDialogs()
{
    return WidgetDialogProvider::canShowDialogs();
}

// The program's title. The application object carries no display name:
// on X11 Qt would append it to every window caption.
QString applicationTitle()
{
    return QStringLiteral("QV-Quorvane");
}

} // namespace

TaskDialogProvider* TaskDialogProvider::instance()
{
    return installedProvider ? installedProvider : &widgetProvider;
}

// Returns the raw pointer, which is null while the built-in provider is in use, so handing the
// result back restores exactly the earlier state. The caller keeps ownership and must keep the
// provider alive while it is installed.
TaskDialogProvider* TaskDialogProvider::setInstance(TaskDialogProvider* provider)
{
    TaskDialogProvider* previous = installedProvider;
    installedProvider = provider;
    return previous;
}

TaskDialogAnswer WidgetTaskDialogProvider::showTaskDialog(const TaskDialogRequest& request)
{
    // Without a display the text goes to the log, and the caller gets the same default answer that
    // queueCancel queues.
    if (!canShowTaskDialogs()) {
        qWarning("task dialog not shown (no display): %s", qUtf8Printable(request.text));
        return TaskDialogAnswer();
    }
    // A top-most dialog gets no parent, even if the request names an owner. The answer is read
    // after exec returns, while the dialog and its input field still exist.
    TMyTaskDialog dialog(request, request.topMost ? nullptr : request.owner);
    dialog.exec();
    return dialog.Answer();
}

// Records the request even when no answer is waiting. Answers are used up in the order they were
// queued; with none left the default answer comes back at once, so a script that is too short does
// not block.
TaskDialogAnswer ScriptedTaskDialogProvider::showTaskDialog(const TaskDialogRequest& request)
{
    recorded.append(request);
    if (answers.empty())
        return TaskDialogAnswer();
    const TaskDialogAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedTaskDialogProvider::queueAnswer(const TaskDialogAnswer& answer)
{
    answers.push_back(answer);
}

// Tags count from 1 in the order of the button captions, so 2 presses the second button.
void ScriptedTaskDialogProvider::queuePress(int tag)
{
    TaskDialogAnswer answer;
    answer.pressedTag = tag;
    answers.push_back(answer);
}

// The choice counts from 1. Tag 1 stands for the first button, without which TaskChoice would drop
// the choice and return -1.
void ScriptedTaskDialogProvider::queueChoice(int choice)
{
    TaskDialogAnswer answer;
    answer.pressedTag = 1;
    answer.selectedChoice = choice;
    answers.push_back(answer);
}

// Tag 1 is needed here as well: TaskInputQuery takes over the value only after the first button.
void ScriptedTaskDialogProvider::queueInput(const QString& value)
{
    TaskDialogAnswer answer;
    answer.pressedTag = 1;
    answer.value = value;
    answers.push_back(answer);
}

void ScriptedTaskDialogProvider::queueCancel()
{
    answers.push_back(TaskDialogAnswer());
}

// Drops the answers still waiting as well as the requests recorded so far.
void ScriptedTaskDialogProvider::clear()
{
    answers.clear();
    recorded.clear();
}

// Nested scopes must end in reverse order, since each puts back the provider it found. The
// provider passed in must outlive the scope.
ScopedTaskDialogProvider::ScopedTaskDialogProvider(TaskDialogProvider* provider)
    : previous(TaskDialogProvider::setInstance(provider))
{
}

ScopedTaskDialogProvider::~ScopedTaskDialogProvider()
{
    TaskDialogProvider::setInstance(previous);
}

void SetTaskDialogLinkOpener(TaskDialogLinkOpener opener)
{
    linkOpener = std::move(opener);
}

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

namespace {

// The common path of the entry points below. The request is taken by value so the owner can be
// filled in here. Widgets may be used only in the main thread, so a call from another one is
// logged and gets the default answer without reaching the provider.
TaskDialogAnswer runDialog(TaskDialogRequest request)
{
    if (!IsMainThread()) {
        qWarning("task dialog not shown (not the main thread): %s", qUtf8Printable(request.text));
        return TaskDialogAnswer();
    }
    SetBusyCursor(0);
    // The owner is looked up at the moment of the call; a top-most request keeps none, to match
    // the provider's parentless dialog.
    if (!request.topMost)
        request.owner = GetMessageBoxOwner();
    return TaskDialogProvider::instance()->showTaskDialog(request);
}

void message(const QString& caption, const QString& text, bool topMost)
{
    TaskDialogRequest request;
    request.kind = TaskDialogKind::Message;
    request.caption = caption;
    request.text = text;
    // The message dialogs show this literal whatever the language.
    request.buttons = QStringList{QStringLiteral("OK")};
    request.topMost = topMost;
    runDialog(request);
}

// Returns the position of the pressed button, counted from 1: with the captions Yes and No,
// pressing No gives 2. If no dialog could be shown, the tag of the default answer comes back.
int question(const QString& caption, const QString& text, const QStringList& buttons, bool topMost)
{
    TaskDialogRequest request;
    request.kind = TaskDialogKind::Question;
    request.caption = caption;
    request.text = text;
    request.buttons = buttons;
    request.topMost = topMost;
    return runDialog(request).pressedTag;
}

} // namespace

void TaskMessage(const QString& text)
{
    message(QString(), text, false);
}

void TaskMessage(const QString& caption, const QString& text)
{
    message(caption, text, false);
}

void TaskMessageTopMost(const QString& text)
{
    message(QString(), text, true);
}

int TaskQuestion(const QString& caption, const QString& text, const QStringList& buttonCaptions)
{
    return question(caption, text, buttonCaptions, false);
}

int TaskQuestionTopMost(const QString& caption, const QString& text, const QStringList& buttonCaptions)
{
    return question(caption, text, buttonCaptions, true);
}

// checkedIndex counts from 0 but the result from 1: with checkedIndex 0, pressing OK without a
// change returns 1. Leaving by another way than the first button returns -1, whatever was
// selected.
int TaskChoice(const QString& caption, const QString& text, const QStringList& choiceCaptions, int checkedIndex)
{
    TaskDialogRequest request;
    request.kind = TaskDialogKind::Choice;
    request.caption = caption;
    request.text = text;
    request.buttons = QStringList{ButtonCaptionOK, ButtonCaptionCancel};
    request.choices = choiceCaptions;
    request.checkedIndex = checkedIndex;
    const TaskDialogAnswer answer = runDialog(request);
    return answer.pressedTag == 1 ? answer.selectedChoice : -1;
}

// value is both the initial text and the result. It is written only after the first button was
// pressed, so it keeps its old content when the function returns false.
bool TaskInputQuery(const QString& caption, const QString& text, QString& value, const TaskDialogPosition& position)
{
    TaskDialogRequest request;
    request.kind = TaskDialogKind::Input;
    request.caption = caption;
    request.text = text;
    request.buttons = QStringList{ButtonCaptionOK, ButtonCaptionCancel};
    request.value = value;
    request.position = position;
    const TaskDialogAnswer answer = runDialog(request);
    if (answer.pressedTag != 1)
        return false;
    value = answer.value;
    return true;
}

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

namespace {

// A choice caption is shown as HTML when it holds as many "<" as ">" and
// contains "<b" or "<font".
bool looksLikeHtml(const QString& caption)
{
    // Only the counts are compared, not the order or the nesting. A caption with a single
    // less-than sign and no greater-than sign therefore stays plain, while one with a br tag
    // passes, since that tag also begins with the letters of the bold one.
    const QString lower = caption.toLower();
    return lower.count(QLatin1Char('<')) == lower.count(QLatin1Char('>')) &&
           (lower.contains(QLatin1String("<b")) || lower.contains(QLatin1String("<font")));
}

// A radio button whose caption may be a DrawHtml text; it is as wide as its
// caption.
class TaskChoiceButton : public QRadioButton
{
public:
    // For an HTML caption the base button gets no text and draws just its circle; paintEvent adds
    // the caption. A screen reader would then find no name, so the caption without its tags is set
    // as one.
    TaskChoiceButton(const QString& caption, bool html, QWidget* parent)
        : QRadioButton(html ? QString() : caption, parent), htmlCaption(html ? caption : QString())
    {
        if (html)
            setAccessibleName(StripHtmlTags(caption, true).trimmed());
    }

    QSize sizeHint() const override
    {
        QSize size = QRadioButton::sizeHint();
        // The caption is measured on one line in a rectangle wide enough not to matter. The
        // measured width already includes the left edge and the margin: with contents starting at
        // 20, margin 1 and 100 pixels of text it is 121, and the scaled 5 pixels are added. The
        // left edge, margin and text must match those in paintEvent, or the caption could be cut
        // off.
        if (!htmlCaption.isEmpty()) {
            const TMyDrawHtmlInfo info = MeasureHtml(font(), QRect(contentLeft(), 0, 10000, height()), htmlText(),
                                                     false, QPoint(0, 0), 1);
            size.setWidth(info.Width + ScaleToDpi(5));
        }
        return size;
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class draws the circle first, and the caption then goes to its right.
        QRadioButton::paintEvent(event);
        if (htmlCaption.isEmpty())
            return;
        QPainter painter(this);
        // DrawHtml starts from the painter's font and pen, so both are set before the call; the
        // pen follows the enabled state.
        painter.setFont(font());
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        TMyDrawHtmlInfo info;
        DrawHtml(painter, QRect(contentLeft(), 0, width() - contentLeft(), height()), htmlText(), false, QPoint(0, 0),
                 1, true, info);
    }

private:
    QString htmlCaption;

    // The font tag makes the text start with markup, since DrawHtml shows a text that does not in
    // the UI font. Measuring and painting both use this string, so they agree.
    QString htmlText() const
    {
        return QStringLiteral("<font face=\"%1\" size=\"%2\">").arg(font().family()).arg(font().pointSize()) +
               htmlCaption + QStringLiteral("</font>");
    }

    // Asks the style where the contents begin, so the caption follows the size of the circle in
    // the current style.
    int contentLeft() const
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this).left();
    }
};

// The button bar: its colour and a line along its top edge.
class ButtonBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
        painter.setPen(qvcolor::ToQColor(clBtnShadow));
        painter.drawLine(0, 0, width(), 0);
    }
};

} // namespace

// The order of the steps matters. The text is set first because buildInput uses FSpokenText; the
// input field is made before the buttons because buildButtons tests dfInput; the fonts come before
// layoutDialog because it measures with them.
TMyTaskDialog::TMyTaskDialog(const TaskDialogRequest& request, QWidget* parent)
    : QDialog(parent), FTopMost(request.topMost), FPosition(request.position)
{
    setObjectName(QStringLiteral("TMyTaskDialog"));
    // A dialog border without a close box.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (FTopMost)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setMinimumSize(300, 133);

    upperArea = new QWidget(this);
    upperArea->setAutoFillBackground(true);
    QPalette white = upperArea->palette();
    white.setColor(QPalette::Window, Qt::white);
    upperArea->setPalette(white);

    QVIconImage1 = new QLabel(upperArea);
    RzPanelHeader = new QLabel(upperArea);
    RzPanelHeader->setTextFormat(Qt::PlainText);
    RzPanelHeader->setText(request.caption);
    FShowTitle = !request.caption.isEmpty();

    PlusMemo1 = new QTextBrowser(upperArea);
    PlusMemo1->setFrameShape(QFrame::NoFrame);
    // With its own link handling off, the browser neither loads a clicked target nor hands it on,
    // and the click reaches OpenLink alone.
    PlusMemo1->setOpenLinks(false);
    PlusMemo1->setOpenExternalLinks(false);
    PlusMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PlusMemo1->document()->setDocumentMargin(0);
    PlusMemo1->setHtml(ControlCharsToHtml(MarkupToControlChars(request.text)));
    connect(PlusMemo1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OpenLink(url); });
    // What the dialog says, as a screen reader reads it: the text on one
    // line is the text field's name and the dialog's description.
    FSpokenText = PlusMemo1->toPlainText().simplified();
    PlusMemo1->setAccessibleName(FSpokenText);
    setAccessibleDescription(FSpokenText);

    PanelRB = new QWidget(upperArea);
    // Stays hidden unless buildChoices or buildInput shows it.
    PanelRB->hide();
    Panel2 = new ButtonBar(this);

    if (request.kind == TaskDialogKind::Choice)
        buildChoices(request.choices, request.checkedIndex);
    if (request.kind == TaskDialogKind::Input)
        buildInput(request.value);
    buildButtons(request.buttons);
    // Message dialogs can always be left with Esc.
    if (request.kind == TaskDialogKind::Message)
        FCanCancel = true;

    // Runs before the fonts and the title colour are set, so that the values below have the last
    // word.
    PrepareForm(this);
    QFont titleFont = UIFont();
    titleFont.setPointSize(GetUIFontSize() + 3);
    RzPanelHeader->setFont(titleFont);
    QPalette titlePalette = RzPanelHeader->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0x00, 0x33, 0xAA));
    RzPanelHeader->setPalette(titlePalette);
    PlusMemo1->setFont(UIFont());
    setWindowTitle(applicationTitle());
    layoutDialog();
}

// The tag of a choice is its index plus 1, the number TaskChoice returns. If checkedIndex matches
// no choice, none is checked and MoveChoice does nothing until the user clicks one.
void TMyTaskDialog::buildChoices(const QStringList& choices, int checkedIndex)
{
    if (choices.isEmpty())
        return;
    PanelRB->show();
    for (int i = 0; i < choices.size(); ++i) {
        auto* choice = new TaskChoiceButton(choices[i], looksLikeHtml(choices[i]), PanelRB);
        const int tag = i + 1;
        choice->setProperty("Tag", tag);
        // The clicked signal comes from the user's action and not from setChecked, so code that
        // checks a button must set FSelectedChoice itself, as is done just below and in
        // MoveChoice.
        connect(choice, &QRadioButton::clicked, this, [this, tag]() { FSelectedChoice = tag; });
        if (i == checkedIndex) {
            choice->setChecked(true);
            FSelectedChoice = tag;
        }
        FChoices.append(choice);
    }
    // As actions of the dialog the arrow keys work wherever the focus is in the window, also while
    // it is on a push button.
    auto* up = new QAction(this);
    up->setShortcut(Qt::Key_Up);
    connect(up, &QAction::triggered, this, [this]() { MoveChoice(-1); });
    addAction(up);
    auto* down = new QAction(this);
    down->setShortcut(Qt::Key_Down);
    connect(down, &QAction::triggered, this, [this]() { MoveChoice(1); });
    addAction(down);
}

void TMyTaskDialog::buildInput(const QString& value)
{
    PanelRB->show();
    dfInput = new QLineEdit(PanelRB);
    dfInput->setText(value);
    // The prompt above the field names it.
    dfInput->setAccessibleName(FSpokenText);
}

// Numbers the buttons from 1 in caption order; this tag is what the question functions return.
void TMyTaskDialog::buildButtons(const QStringList& captions)
{
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new QPushButton(captions[i], Panel2);
        const int tag = i + 1;
        button->setProperty("Tag", tag);
        // Enter presses the button that has the focus; with the focus
        // elsewhere, the default button (if any) below.
        button->setAutoDefault(true);
        connect(button, &QPushButton::clicked, this, [this, tag]() { buttonClicked(tag); });
        // Cancel is recognised by its caption alone. A question whose captions do not include
        // exactly this text cannot be left with Esc or by closing the window.
        if (captions[i] == ButtonCaptionCancel)
            FCanCancel = true;
        if (i == 0) {
            FirstButton = button;
            // Enter presses the first button only in the input dialog.
            if (dfInput)
                button->setDefault(true);
        }
        FButtons.append(button);
    }
}

// Places all parts by hand. The button row settles the width, the width settles how the text
// wraps, and y then runs down from the title over the text and the choices or input field to the
// button bar. The size is fixed at the end, so later changes to a caption or text would need a new
// layout.
void TMyTaskDialog::layoutDialog()
{
    const int border = ScaleToDpi(12);
    const int iconSize = 2 * ScaledIconSize(16);
    const int iconColumn = iconSize + ScaleToDpi(20);
    QVIconImage1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(iconSize, iconSize));
    QVIconImage1->setGeometry(border, border, iconSize, iconSize);

    // The buttons decide the least width.
    FButtonHeight = qMax(ScaleToDpi(25), FButtons.isEmpty() ? 0 : FButtons.first()->sizeHint().height());
    const int gap = ScaleToDpi(13);
    QList<int> widths;
    int total = 0;
    for (QPushButton* button : FButtons) {
        // The ampersand marks the shortcut letter and takes no room on the button.
        const QString caption = button->text().remove(QLatin1Char('&'));
        const int w = qMax(ScaleToDpi(75), button->fontMetrics().horizontalAdvance(caption) + ScaleToDpi(30));
        widths.append(w);
        // A gap is counted after the last button too; it becomes the free space at the right edge.
        total += w + gap;
    }
    // The width is at least 450 scaled pixels. If the button row needs more, it decides: at scale
    // 1 a total of 500 gives a width of 523, and the row starts at 23.
    FClientWidth = qMax(ScaleToDpi(450), minimumWidth());
    if (FClientWidth < total)
        FClientWidth = total + ScaleToDpi(23);

    // With a 32 pixel icon at scale 1 the column is 52 wide, the text starts at 64 and 374 of 450
    // pixels remain for it.
    const int textLeft = iconColumn + border;
    const int textWidth = FClientWidth - textLeft - border;
    int y = border;
    // Without a caption the title takes no height, and the text moves up to the top border.
    const int titleHeight = FShowTitle ? ScaleToDpi(35) : 0;
    RzPanelHeader->setVisible(FShowTitle);
    RzPanelHeader->setGeometry(textLeft, y, textWidth, titleHeight);
    y += titleHeight;

    // The text: as high as its lines, from 30 pixels up to 400 scaled
    // pixels (then it scrolls); nothing for an empty text. The lines are
    // counted on a copy of the document wrapped the way the display wraps
    // it once shown: at its viewport's width, inside the document margin.
    // The display itself is not laid out yet (it has no size before it is
    // shown), so its own document cannot tell.
    const int viewportWidth = qMax(1, textWidth - 2 * PlusMemo1->frameWidth());
    const std::unique_ptr<QTextDocument> measured(PlusMemo1->document()->clone());
    // The copy needs the display's font and width, or its lines would break at other places and
    // give a wrong height.
    measured->setDefaultFont(PlusMemo1->document()->defaultFont());
    measured->setTextWidth(viewportWidth);
    const int documentHeight = int(std::ceil(measured->size().height()));
    // The inner maximum keeps the upper limit of qBound from falling below the lower one. At scale
    // 1 a document height of 20 gives 30, 250 stays as it is, and 900 gives 400 with the scroll
    // bar on.
    if (PlusMemo1->toPlainText().trimmed().isEmpty())
        FTextHeight = 0;
    else
        FTextHeight = qBound(30, documentHeight, qMax(30, ScaleToDpi(400)));
    PlusMemo1->setVisible(FTextHeight > 0);
    PlusMemo1->setVerticalScrollBarPolicy(documentHeight > FTextHeight ? Qt::ScrollBarAlwaysOn
                                                                        : Qt::ScrollBarAlwaysOff);
    PlusMemo1->setGeometry(textLeft, y, textWidth, FTextHeight);
    y += FTextHeight + border;

    int choiceHeight = 0;
    if (!FChoices.isEmpty()) {
        // The first choice sets the row height for all. With rows of 20 at scale 1 the step is 24,
        // so three choices start at 0, 24 and 48, and the panel is 10 + 72 = 82 high.
        const int rowHeight = FChoices.first()->sizeHint().height();
        const int step = rowHeight + ScaleToDpi(4);
        for (int i = 0; i < FChoices.size(); ++i) {
            QRadioButton* choice = FChoices[i];
            const int left = textLeft + ScaleToDpi(16);
            // A wide caption is limited to the space left before the right border.
            const int width = qMin(choice->sizeHint().width(), FClientWidth - left - border);
            choice->setGeometry(left, i * step, width, rowHeight);
        }
        choiceHeight = ScaleToDpi(10) + FChoices.size() * step;
    } else if (dfInput) {
        const int editHeight = dfInput->sizeHint().height();
        const int editLeft = textLeft + ScaleToDpi(8);
        // Coordinates are relative to PanelRB, which starts at x 0 and is as wide as the dialog,
        // so textLeft also holds in here.
        dfInput->setGeometry(editLeft, 0, FClientWidth - ScaleToDpi(24) - editLeft, editHeight);
        choiceHeight = editHeight + ScaleToDpi(10);
    }
    if (choiceHeight > 0) {
        PanelRB->setGeometry(0, y, FClientWidth, choiceHeight);
        y += choiceHeight;
    }
    upperArea->setGeometry(0, 0, FClientWidth, y);

    const int barHeight = FButtonHeight + ScaleToDpi(16);
    Panel2->setGeometry(0, y, FClientWidth, barHeight);
    // The row is aligned to the right. With a width of 450, two buttons of 75 and a gap of 13 the
    // total is 176, so the buttons start at 274 and 362 and end at 437, one gap before the edge.
    int x = FClientWidth - total;
    for (int i = 0; i < FButtons.size(); ++i) {
        FButtons[i]->setGeometry(x, (barHeight - FButtonHeight) / 2, widths[i], FButtonHeight);
        x += widths[i] + gap;
    }
    // A short text still gets the minimum height set in the constructor.
    const int clientHeight = qMax(minimumHeight(), y + barHeight);
    setFixedSize(FClientWidth, clientHeight);

    if (FPosition.use) {
        int top = FPosition.top;
        if (QWidget* main = MainFormWidget()) {
            const int line = main->height() - ScaleToDpi(50);
            if (top + clientHeight > line)
                top = line - clientHeight;
        }
        move(FPosition.left, top);
    }
}

QString TMyTaskDialog::InputText() const
{
    return dfInput ? dfInput->text() : QString();
}

// The choice and the input text are filled in even if the dialog was cancelled, so callers must
// look at pressedTag first.
TaskDialogAnswer TMyTaskDialog::Answer() const
{
    TaskDialogAnswer answer;
    answer.pressedTag = FPressedTag;
    answer.selectedChoice = FSelectedChoice;
    answer.value = InputText();
    return answer;
}

void TMyTaskDialog::buttonClicked(int tag)
{
    // Stored before accept ends the exec loop, after which the answer is read.
    FPressedTag = tag;
    accept();
}

// Moves the checked choice by one step and stops at both ends without wrapping round. With the
// second of three checked, a step of 1 goes to index 2 and sets FSelectedChoice to 3. If no choice
// is checked, the call has no effect.
void TMyTaskDialog::MoveChoice(int step)
{
    int checked = -1;
    for (int i = 0; i < FChoices.size(); ++i) {
        if (FChoices[i]->isChecked())
            checked = i;
    }
    if (checked < 0)
        return;
    const int next = checked + step;
    if (next < 0 || next >= FChoices.size())
        return;
    FChoices[next]->setChecked(true);
    FChoices[next]->setFocus();
    // setChecked sends no clicked signal, so the number is updated here.
    FSelectedChoice = next + 1;
}

// Sorts links by scheme: web and mail links open at once, file links after a question, and the
// rest only beep. That includes ftp and news addresses, which runToHtml also shows as links.
void TMyTaskDialog::OpenLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    auto open = [](const QUrl& link) {
        // A link shown in a message may come from a note (the question
        // before a link is followed shows it).
        const QUrl target = WithMailtoHeadersOnly(link);
        return linkOpener ? linkOpener(target) : QDesktopServices::openUrl(target);
    };
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        open(url);
        return;
    }
    if (scheme == QLatin1String("file")) {
        // A file is opened only when the user confirms it; a link to another
        // machine or with a NUL escape names no local file.
        const QString path = FileUrlToPath(url.toString(QUrl::FullyEncoded));
        // An empty path means the link is refused, and the user is not asked.
        if (path.isEmpty()) {
            DialogBeep();
            return;
        }
        // The URL is built anew from the path shown in the question, so what opens is what the
        // user confirmed.
        if (AskYesNo(GetText(2801) + QStringLiteral("\n\n") + path) == IDYES)
            open(QUrl::fromLocalFile(path));
        return;
    }
    DialogBeep();
}

// Qt calls this for Esc. While FCanCancel is false the dialog stays open and beeps, so the user
// has to choose a button. No button tag is stored on this way out.
void TMyTaskDialog::reject()
{
    if (!FCanCancel) {
        DialogBeep();
        return;
    }
    FClosingByEscape = true;
    QDialog::reject();
}

void TMyTaskDialog::closeEvent(QCloseEvent* event)
{
    // The window manager's close counts like Esc.
    if (FCanCancel) {
        FClosingByEscape = true;
        event->accept();
        // Ends the dialog directly. The base class handler is not called, as it would go through
        // reject.
        QDialog::done(QDialog::Rejected);
        return;
    }
    // Ignoring the event keeps the window open until a button is pressed.
    DialogBeep();
    event->ignore();
}

void TMyTaskDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can get more than one show event; the focus is set at the first one only, so a
    // later one does not take it from where the user put it.
    if (FActivated)
        return;
    FActivated = true;
    // The input field comes first so typing can start at once. Otherwise the first button gets the
    // focus, also in a choice dialog, and Enter then presses it.
    if (dfInput)
        dfInput->setFocus();
    else if (FirstButton)
        FirstButton->setFocus();
}
