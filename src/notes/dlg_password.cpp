#include "dlg_password.h"

#include "encryptednote.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "qvcolor.h"
#include "qvdialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Password edits show "*" for every character whatever the style's own
// mask character is.
class AsteriskPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

qsizetype firstLineBreak(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('\r') || text.at(i) == QLatin1Char('\n'))
            return i;
    return -1;
}

// A password entry holds one line, as a single-line edit of the desktop
// does: text pasted or dropped into it is cut at its first line break. A
// line break could never be typed again (Enter closes the dialog), so a
// password holding one would lock its note for good.
void keepOneLine(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        const qsizetype lineBreak = firstLineBreak(text);
        if (lineBreak < 0)
            return;
        // The entry had no line break before, so this one came with the
        // text just inserted, which ends at the cursor: that text is cut
        // from the line break on, and what followed the cursor stays.
        const qsizetype cursor = edit->cursorPosition();
        const QString kept =
            cursor > lineBreak ? text.left(lineBreak) + text.mid(cursor) : text.left(lineBreak);
        edit->setText(kept);
        edit->setCursorPosition(int(lineBreak));
    });
}

QLineEdit* passwordEdit(const QString& name, QStyle* style, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyle(style);
    edit->setMinimumWidth(240);
    keepOneLine(edit);
    return edit;
}

// The question waiting for its answer: how many are nested, whether the
// waiting one was cancelled, and its dialog while one is shown.
struct PromptState
{
    int depth = 0;
    bool cancelled = false;
    QPointer<TdlgPassword> dialog;
};

PromptState& promptState()
{
    static PromptState state;
    return state;
}

bool dialogPrompt(bool confirmMode, QString& password)
{
    password.clear();
    if (!WidgetDialogProvider::canShowDialogs()) {
        qWarning("No display to ask for the password of an encrypted note: cancelled.");
        return false;
    }
    const int cursor = BusyCursorMode();
    SetBusyCursor(0);
    auto* dialog = new TdlgPassword(MainFormWidget());
    dialog->ConfirmMode = confirmMode;
    const QPointer<TdlgPassword> outerDialog = promptState().dialog;
    promptState().dialog = dialog;
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    promptState().dialog = outerDialog;
    if (confirmed)
        password = dialog->Password();
    dialog->ClearEntries();
    delete dialog;
    SetBusyCursor(cursor);
    return confirmed;
}

QList<EncryptedNoteView*>& openViews()
{
    static QList<EncryptedNoteView*> views;
    return views;
}

NotePasswordPrompt& installedPrompt()
{
    static NotePasswordPrompt prompt;
    return prompt;
}

} // namespace

TdlgPassword::TdlgPassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPassword"));
    setWindowTitle(QStringLiteral("QV-Quorvane"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    asteriskStyle = new AsteriskPasswordStyle;
    asteriskStyle->setParent(this);

    Label1 = new QLabel(GetText(2079), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    dfPassword1 = passwordEdit(QStringLiteral("dfPassword1"), asteriskStyle, this);
    Label1->setBuddy(dfPassword1);
    Label2 = new QLabel(GetText(2080), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    dfPassword2 = passwordEdit(QStringLiteral("dfPassword2"), asteriskStyle, this);
    Label2->setBuddy(dfPassword2);
    OKBtn = new QPushButton(GetText(1003), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(GetText(1004), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(dfPassword1);
    layout->addSpacing(6);
    layout->addWidget(Label2);
    layout->addWidget(dfPassword2);
    layout->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    PrepareForm(this);
    connect(OKBtn, &QPushButton::clicked, this, &TdlgPassword::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TdlgPassword::~TdlgPassword()
{
    ClearEntries();
}

void TdlgPassword::showEvent(QShowEvent* event)
{
    const bool confirm = ConfirmMode;
    Label2->setEnabled(confirm);
    dfPassword2->setEnabled(confirm);
    QPalette palette = dfPassword1->palette();
    if (!confirm)
        palette.setColor(QPalette::Base, qvcolor::ToQColor(clInactiveBorder));
    dfPassword2->setPalette(palette);
    QDialog::showEvent(event);
    dfPassword1->setFocus();
}

void TdlgPassword::OKBtnClick()
{
    // Both entries hold the same letters also when an accent came composed
    // into one and decomposed into the other: such a note opens with
    // either form.
    if (ConfirmMode && !SameNotePassword(dfPassword1->text(), dfPassword2->text())) {
        ShowInfoMessage(GetText(2081));
        return;
    }
    accept();
}

QString TdlgPassword::Password() const
{
    return dfPassword1->text();
}

void TdlgPassword::ClearEntries()
{
    dfPassword1->clear();
    dfPassword2->clear();
}

bool AskNotePassword(bool confirmMode, QString& password)
{
    PromptState& state = promptState();
    const bool outerCancelled = state.cancelled;
    state.cancelled = false;
    ++state.depth;
    const NotePasswordPrompt& prompt = installedPrompt();
    bool confirmed = prompt ? prompt(confirmMode, password) : dialogPrompt(confirmMode, password);
    --state.depth;
    if (state.cancelled) {
        WipeSecret(password);
        confirmed = false;
    }
    state.cancelled = outerCancelled;
    return confirmed;
}

bool NotePasswordPromptActive()
{
    return promptState().depth > 0;
}

void CancelNotePasswordPrompt()
{
    PromptState& state = promptState();
    if (state.depth == 0)
        return;
    state.cancelled = true;
    if (state.dialog)
        state.dialog->reject();
}

EncryptedNoteView::EncryptedNoteView(QDialog* dialog, std::function<void()> beforeClose)
    : dialog(dialog), beforeClose(std::move(beforeClose))
{
    openViews().append(this);
}

EncryptedNoteView::~EncryptedNoteView()
{
    openViews().removeOne(this);
}

bool CloseEncryptedNoteViews()
{
    bool closed = false;
    // A copy: a view may end while the others are closed.
    const QList<EncryptedNoteView*> views = openViews();
    for (EncryptedNoteView* view : views) {
        if (!openViews().contains(view) || !view->dialog || !view->dialog->isVisible())
            continue;
        if (view->beforeClose)
            view->beforeClose();
        view->dialog->reject();
        closed = true;
    }
    return closed;
}

NotePasswordPrompt SetNotePasswordPrompt(NotePasswordPrompt prompt)
{
    NotePasswordPrompt previous = std::move(installedPrompt());
    installedPrompt() = std::move(prompt);
    return previous;
}

ScopedNotePasswordPrompt::ScopedNotePasswordPrompt(NotePasswordPrompt prompt)
    : previous(SetNotePasswordPrompt(std::move(prompt)))
{
}

ScopedNotePasswordPrompt::~ScopedNotePasswordPrompt()
{
    SetNotePasswordPrompt(std::move(previous));
}
