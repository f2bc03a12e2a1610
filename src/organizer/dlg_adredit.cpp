/*
 * Runs the dialog that edits one contact and decides which of a contact's links may be opened.
 * Text from the e-mail and web fields and links clicked in the notes become a URL in the
 * Contact...Url functions; an empty URL means refused, and only the others reach ShellOpenUrl.
 * LoadContact or LoadEmpty fills the fields, and nothing is written back until OKBtnClick has
 * accepted the input. Each birthday is remembered both as loaded and as shown, so that a date the
 * user left alone keeps its stored day.
 */
#include "dlg_adredit.h"

#include "uChangeCount.h"

#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVDateEditKeys.h"
#include "QVEdit.h"
#include "QVIconImage.h"
#include "uAdr.h"

#include "myHTMLHelp.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytool_system.h"
#include "mytranstext.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

// ---------------------------------------------------------------------------
// Link rules
// ---------------------------------------------------------------------------

QUrl ContactWebUrl(const QString& text)
{
    QString address = text.trimmed();
    if (address.isEmpty())
        return QUrl();
    // A scheme is letters, digits, "+", "-" and "." before a colon; a colon
    // followed by a digit is a port ("example.org:8080").
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):(?!\\d)"));
    // In "host:8080" the digit after the colon prevents a match, so the text is taken as host and
    // port and gets the http prefix below. "ftp:" matches and is refused by its name, while
    // "HTTP:" passes because the name is put in lower case first.
    const QRegularExpressionMatch match = scheme.match(address);
    if (match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name != QLatin1String("http") && name != QLatin1String("https"))
            return QUrl();
    } else {
        address.prepend(QStringLiteral("http://"));
    }
    // Strict parsing rejects text that tolerant parsing would repair. The host check catches forms
    // such as "http:page", which have a permitted scheme but no host.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    return url;
}

QUrl ContactMailUrl(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return QUrl();
    // In a mailto URL "?" starts the header fields and "&" separates them, so either could add a
    // subject, a text or further recipients. Line breaks at the ends are already trimmed off; one
    // inside the text is refused.
    for (const QChar c : address) {
        if (c == QLatin1Char('?') || c == QLatin1Char('&') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            return QUrl();
    }
    // Reserved characters and blanks are encoded, apart from "@": "a b@host" becomes "a%20b@host".
    // A typed "%" becomes "%25", so a percent sequence in the field stays plain text.
    const QByteArray encoded = QUrl::toPercentEncoding(address, QByteArrayLiteral("@"));
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:") + encoded, QUrl::StrictMode);
}

QUrl ContactLinkUrl(const QUrl& link)
{
    // A link goes back to text and through the same rules as a typed field, so a click in the
    // notes cannot open a scheme the fields refuse. A mail link that carries "?subject=" is
    // refused for its question mark.
    const QString scheme = link.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return ContactWebUrl(link.toString());
    if (scheme == QLatin1String("mailto"))
        return ContactMailUrl(link.toString(QUrl::RemoveScheme | QUrl::FullyDecoded));
    return QUrl();
}

namespace {

bool openOrRefuse(const QUrl& url, const QString& refusal)
{
    if (url.isEmpty()) {
        ShowInfoMessage(refusal);
        return false;
    }
    return ShellOpenUrl(url);
}

} // namespace

bool OpenContactWebPage(const QString& text)
{
    // A blank field gives no message, only false; the message is for text that is there but was
    // refused.
    if (IsEmptyTrimmed(text))
        return false;
    return openOrRefuse(ContactWebUrl(text), GetText(2901));
}

bool OpenContactMail(const QString& text)
{
    if (IsEmptyTrimmed(text))
        return false;
    return openOrRefuse(ContactMailUrl(text), GetPlainText(2902));
}

bool OpenContactLink(const QUrl& link)
{
    // The message is chosen by the link as clicked, because a refusal by ContactLinkUrl comes back
    // as an empty URL without a scheme.
    const bool mail = link.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
    return openOrRefuse(ContactLinkUrl(link), mail ? GetPlainText(2902) : GetText(2901));
}

int ContactNoteLineCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A last line without a break counts as one more: "a\r\nb" has one break and gives 2, while
    // "a\r\n" gives 1.
    int lines = int(normalized.count(QLatin1Char('\n')));
    if (!normalized.endsWith(QLatin1Char('\n')))
        ++lines;
    return lines;
}

// ---------------------------------------------------------------------------
// TContactMemo
// ---------------------------------------------------------------------------

TContactMemo::TContactMemo(QWidget* parent) : TUrlMemo(parent) {}

void TContactMemo::mousePressEvent(QMouseEvent* event)
{
    // Only a left press without modifier keys arms a link. A different press stores an empty URL
    // and so disarms an earlier one.
    FPressedLink = event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier
                       ? LinkAt(event->position().toPoint())
                       : QUrl();
    FPressPosition = event->position().toPoint();
    // The memo's own press would arm its own way of opening the link.
    QPlainTextEdit::mousePressEvent(event);
}

void TContactMemo::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler runs first, so that the selection tested below is the finished one.
    QPlainTextEdit::mouseReleaseEvent(event);
    const QUrl pressed = FPressedLink;
    // Cleared before the early returns and before the link opens: OpenContactLink can show a
    // message, and no link may still be armed then.
    FPressedLink = QUrl();
    if (event->button() != Qt::LeftButton || pressed.isEmpty())
        return;
    // A drag that selects text is no click on the link.
    if ((event->position().toPoint() - FPressPosition).manhattanLength() > 4 || textCursor().hasSelection())
        return;
    // The release must be over the link that was pressed. Small movements still count as a click:
    // 2 across and 2 down make 4 and pass, 3 and 2 make 5 and do not.
    if (LinkAt(event->position().toPoint()) == pressed)
        OpenContactLink(pressed);
}

// ---------------------------------------------------------------------------
// TdlgAdrEdit
// ---------------------------------------------------------------------------

namespace {

QIcon organizerIcon(const QString& name)
{
    return QIcon(IncludeTrailingBackslash(AAA.ProgramDir) + QStringLiteral("icons/organizer/") + name);
}

// A line edit cuts its text at 32767 characters unless told otherwise: a
// longer field of a contact (written by another program) would lose its
// end at OK.
void keepWholeText(QLineEdit* edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
}

// The date a birthday field shows for a stored date. The field reaches back
// to the year 100 only: an earlier date (other programs store a birthday
// without its year as the year 1) would show as 1 January 100, so it shows
// its day and month in the first year from there that has that day.
QDate birthdayFieldDate(const QDate& stored)
{
    const QDate earliest = qvdt::EarliestEditDate();
    if (!stored.isValid() || stored >= earliest)
        return stored;
    // Eight years are enough to meet a leap year even around a century without one. 5 March of the
    // year 1 shows as 5 March 100, while 29 February fails for 100 to 103 and shows in 104.
    for (int year = earliest.year(); year < earliest.year() + 8; ++year) {
        const QDate day(year, stored.month(), stored.day());
        if (day.isValid())
            return day;
    }
    return earliest;
}

} // namespace

TdlgAdrEdit::TdlgAdrEdit(TAdrList* list, QWidget* owner) : QDialog(owner), FAdrList(list)
{
    FormCreate();
}

void TdlgAdrEdit::FormCreate()
{
    setObjectName(QStringLiteral("dlgAdrEdit"));
    setWindowTitle(GetText(2386));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = createAddressPage();
    tsBirthday = createBirthdayPage();
    tsNotes = createNotesPage();
    // Kept without a line count, so that PlusMemo1Change builds the tab text afresh each time
    // instead of adding to the last one.
    FNotesCaption = GetText(2173);
    PageControl1->addTab(TabSheet1, GetText(2172));
    PageControl1->addTab(tsBirthday, GetText(2387));
    PageControl1->addTab(tsNotes, FNotesCaption);

    auto* okButton = new QPushButton(GetText(1003), this);
    okButton->setObjectName(QStringLiteral("OKBtn"));
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(GetText(1004), this);
    cancelButton->setObjectName(QStringLiteral("CancelBtn"));
    OKBtn = okButton;
    CancelBtn = cancelButton;
    // OK does not go straight to accept, because OKBtnClick can refuse the input and keep the
    // dialog open.
    connect(okButton, &QPushButton::clicked, this, &TdlgAdrEdit::OKBtnClick);
    connect(cancelButton, &QPushButton::clicked, this, &TdlgAdrEdit::reject);

    ActionHelp = new QAction(this);
    ActionHelp->setObjectName(QStringLiteral("ActionHelp"));
    ActionHelp->setShortcut(QKeySequence(Qt::Key_F1));
    connect(ActionHelp, &QAction::triggered, this, &TdlgAdrEdit::ActionHelpExecute);
    addAction(ActionHelp);
    ActionClose = new QAction(this);
    ActionClose->setObjectName(QStringLiteral("ActionClose"));
    ActionClose->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(ActionClose, &QAction::triggered, this, &TdlgAdrEdit::ActionCloseExecute);
    addAction(ActionClose);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    const int border = ScaleToDpi(5);
    layout->setContentsMargins(border, border, border, border);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    PrepareForm(this);
    PageControl1->setCurrentWidget(TabSheet1);
    // The dialog opens to be typed in, at the first name.
    dfFirstName->setFocus();
    // At least 460 by 430 before scaling, and more if the texts need it. This comes after the
    // layout is filled and PrepareForm has run, so that the size hint covers the final content.
    setFixedSize(std::max(sizeHint().width(), ScaleToDpi(460)),
                 std::max(sizeHint().height(), ScaleToDpi(430)));
}

QWidget* TdlgAdrEdit::createAddressPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Adds one labelled row and moves row on, so the order of the calls below is the order on the
    // page. An edit and its button share one grid cell through a nested layout.
    auto addField = [&](QLineEdit* edit, const char* name, const QString& caption,
                        QWidget* button = nullptr) {
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(caption);
        keepWholeText(edit);
        auto* label = new QLabel(caption, page);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        if (button) {
            auto* line = new QHBoxLayout;
            line->addWidget(edit, 1);
            line->addWidget(button);
            grid->addLayout(line, row, 1);
        } else {
            grid->addWidget(edit, row, 1);
        }
        ++row;
    };
    auto lineEdit = [page] { return new QLineEdit(page); };
    auto imageButton = [page](const char* name, const QString& icon, const QString& hint) {
        auto* button = new TQVBitBtn(page);
        button->setObjectName(QLatin1String(name));
        button->setIcon(organizerIcon(icon));
        button->setToolTip(hint);
        button->setAccessibleName(hint);
        return button;
    };

    addField(dfFirstName = lineEdit(), "dfFirstName", GetText(2582));
    addField(dfLastName = lineEdit(), "dfLastName", GetText(2583));
    addField(dfFirma = lineEdit(), "dfFirma", GetText(2175));
    addField(dfNickName = lineEdit(), "dfNickName", GetText(2174));
    addField(dfStrasse = lineEdit(), "dfStrasse", GetText(2164));
    addField(dfAnschrift = lineEdit(), "dfAnschrift", GetText(2165));
    addField(dfLand = lineEdit(), "dfLand", GetText(2176));
    addField(dfTelefon = lineEdit(), "dfTelefon", GetText(2166));
    addField(dfTelefon2 = lineEdit(), "dfTelefon2", GetText(2167));
    // Each edit is made before the button beside it, so Tab reaches the
    // edit first.
    dfEmail = new TQVEdit(page);
    pbSendMail = imageButton("pbSendMail", QStringLiteral("mail.svg"), QStringLiteral("Send e-mail"));
    addField(dfEmail, "dfEmail", GetText(2168), pbSendMail);
    dfHomepage = new TQVEdit(page);
    pbOpenWebsite = imageButton("pbOpenWebsite", QStringLiteral("web.svg"), QStringLiteral("Open web page"));
    addField(dfHomepage, "dfHomepage", GetText(2169), pbOpenWebsite);
    addField(dfInfo = lineEdit(), "dfInfo", GetText(2038) + QStringLiteral(":"));
    // row is now 12, the first free row after the twelve fields; its stretch takes the spare
    // height and keeps the fields together at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(pbSendMail, &QPushButton::clicked, this, &TdlgAdrEdit::pbSendMailClick);
    connect(pbOpenWebsite, &QPushButton::clicked, this, &TdlgAdrEdit::pbOpenWebsiteClick);
    return page;
}

QWidget* TdlgAdrEdit::createBirthdayPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsBirthday"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(GetText(2388), page), 0, 0);
    grid->addWidget(new QLabel(GetText(2387), page), 0, 1);
    // Index i belongs to slot i + 1: the object names and the contact's Birthday slots count from
    // 1, and grid row 0 holds the headings.
    for (int i = 0; i < 5; ++i) {
        const QString number = QString::number(i + 1);
        dfBirthdayName[i] = new QLineEdit(page);
        dfBirthdayName[i]->setObjectName(QStringLiteral("dfBirthdayName") + number);
        dfBirthdayName[i]->setAccessibleName(GetText(2388) + QLatin1Char(' ') + number);
        keepWholeText(dfBirthdayName[i]);
        dfBirthday[i] = new QDateEdit(page);
        dfBirthday[i]->setObjectName(QStringLiteral("dfBirthday") + number);
        dfBirthday[i]->setAccessibleName(GetText(2387) + QLatin1Char(' ') + number);
        dfBirthday[i]->setCalendarPopup(true);
        dfBirthday[i]->setDisplayFormat(qvdt::DateEditFormat());
        // QDateEdit starts with a minimum in 1752 and raises earlier dates to it, so older
        // birthdays need this limit. birthdayFieldDate works from the same one.
        dfBirthday[i]->setMinimumDate(qvdt::EarliestEditDate());
        dfBirthday[i]->setMinimumWidth(ScaleToDpi(130));
        TypeDatesWithTheirSeparators(dfBirthday[i]);
        grid->addWidget(dfBirthdayName[i], i + 1, 0);
        grid->addWidget(dfBirthday[i], i + 1, 1);
        // The handler also reads the reminder controls, which are made further down, so no name
        // may be set inside this loop.
        connect(dfBirthdayName[i], &QLineEdit::textChanged, this,
                &TdlgAdrEdit::ActionEnableDialogItemsExecute);
    }

    cbRemindAtBirthday = new QCheckBox(GetText(2389), page);
    cbRemindAtBirthday->setObjectName(QStringLiteral("cbRemindAtBirthday"));
    cbRemindAtBirthday->setChecked(true);
    grid->addWidget(cbRemindAtBirthday, 6, 0, 1, 2);

    auto* remindRow = new QHBoxLayout;
    cbRemindBefore = new TQVCheckBox(GetText(2390) + QStringLiteral(":"), page);
    cbRemindBefore->setObjectName(QStringLiteral("cbRemindBefore"));
    dfRemindDaysBefore = new QSpinBox(page);
    dfRemindDaysBefore->setObjectName(QStringLiteral("dfRemindDaysBefore"));
    // 0 must be possible while the early reminder is off; with it on, OKBtnClick asks for at least
    // 1.
    dfRemindDaysBefore->setRange(0, 999);
    dfRemindDaysBefore->setAccessibleName(GetText(2132));
    LabelDays = new QLabel(GetText(2132), page);
    LabelDays->setObjectName(QStringLiteral("LabelDays"));
    remindRow->addWidget(cbRemindBefore);
    remindRow->addWidget(dfRemindDaysBefore);
    remindRow->addWidget(LabelDays);
    remindRow->addStretch(1);
    grid->addLayout(remindRow, 7, 0, 1, 2);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(0, 1);
    // clicked is not sent when code calls setChecked, so both load methods call the handler
    // themselves at the end.
    connect(cbRemindBefore, &QCheckBox::clicked, this, &TdlgAdrEdit::ActionEnableDialogItemsExecute);
    return page;
}

QWidget* TdlgAdrEdit::createNotesPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsNotes"));
    PlusMemo1 = new TContactMemo(page);
    PlusMemo1->setObjectName(QStringLiteral("PlusMemo1"));
    PlusMemo1->setAccessibleName(GetText(2173));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(PlusMemo1);
    connect(PlusMemo1, &QPlainTextEdit::textChanged, this, &TdlgAdrEdit::PlusMemo1Change);
    return page;
}

void TdlgAdrEdit::LoadEmpty()
{
    for (QLineEdit* edit :
         {dfFirstName, dfLastName, dfFirma, dfNickName, dfStrasse, dfAnschrift, dfLand, dfTelefon, dfTelefon2,
          static_cast<QLineEdit*>(dfEmail), static_cast<QLineEdit*>(dfHomepage), dfInfo})
        edit->clear();
    PlusMemo1->SetText(QString());
    cbRemindAtBirthday->setChecked(false);
    cbRemindBefore->SetChecked(false);
    dfRemindDaysBefore->setValue(0);
    const QDate today = qvdt::ToDate(qvdt::Today());
    for (int i = 0; i < 5; ++i) {
        dfBirthdayName[i]->clear();
        dfBirthday[i]->setDate(today);
        // Tells OKBtnClick that there is no stored date to keep, so it takes the one in the field.
        FBirthdayLoaded[i] = false;
    }
    ActionEnableDialogItemsExecute();
}

void TdlgAdrEdit::LoadContact(const TAdrItem* contact)
{
    // This method only fills the fields. Which contact OK writes to depends on FContact, which is
    // not set here.
    if (!contact)
        return LoadEmpty();
    dfFirstName->setText(contact->FirstName);
    dfLastName->setText(contact->Name);
    dfFirma->setText(contact->Company);
    dfNickName->setText(contact->NickName);
    dfStrasse->setText(contact->Street);
    dfAnschrift->setText(contact->Address);
    dfLand->setText(contact->Country);
    dfTelefon->setText(contact->Phone);
    dfTelefon2->setText(contact->Phone2);
    dfEmail->setText(contact->EMail);
    dfHomepage->setText(contact->Homepage);
    dfInfo->setText(contact->Info);
    PlusMemo1->SetText(contact->Memo);
    cbRemindAtBirthday->setChecked(contact->BirthdayReminder);
    cbRemindBefore->SetChecked(contact->BirthdayReminderDaysBefore != 0);
    dfRemindDaysBefore->setValue(contact->BirthdayReminderDaysBefore);
    const QDate today = qvdt::ToDate(qvdt::Today());
    // Birthday is not callable on a const contact. The slots are only read here, so the contact
    // stays unchanged.
    auto* editable = const_cast<TAdrItem*>(contact);
    for (int i = 0; i < 5; ++i) {
        const TAdrBirthdaySlot slot = editable->Birthday(i + 1);
        dfBirthdayName[i]->setText(slot.Name);
        // A slot without a name shows today instead of its stored date, so a name typed later
        // starts from today.
        dfBirthday[i]->setDate(slot.Name.isEmpty() ? today : birthdayFieldDate(qvdt::ToDate(slot.Date)));
        FBirthdayLoaded[i] = !slot.Name.isEmpty();
        FLoadedBirthday[i] = slot.Date;
        // Read back from the field, which can hold another date than the one it was given.
        // OKBtnClick compares with this value to see whether the user changed the date.
        FShownBirthday[i] = dfBirthday[i]->date();
    }
    ActionEnableDialogItemsExecute();
}

void TdlgAdrEdit::ActionEnableDialogItemsExecute()
{
    for (int i = 0; i < 5; ++i)
        dfBirthday[i]->setEnabled(!IsEmptyTrimmed(dfBirthdayName[i]->text()));
    dfRemindDaysBefore->setEnabled(cbRemindBefore->Checked());
    LabelDays->setEnabled(cbRemindBefore->Checked());
}

void TdlgAdrEdit::PlusMemo1Change()
{
    // Three lines add " (3) " to the caption; an empty memo gives 0 and shows the bare caption.
    const int lines = ContactNoteLineCount(PlusMemo1->Text());
    const QString caption =
        lines >= 1 ? FNotesCaption + QStringLiteral(" (") + QString::number(lines) + QStringLiteral(") ")
                   : FNotesCaption;
    PageControl1->setTabText(PageControl1->indexOf(tsNotes), caption);
}

void TdlgAdrEdit::pbSendMailClick()
{
    OpenContactMail(dfEmail->text());
}

void TdlgAdrEdit::pbOpenWebsiteClick()
{
    OpenContactWebPage(dfHomepage->text());
}

void TdlgAdrEdit::OKBtnClick()
{
    const TOrganizerChangeMark changeMark;
    // Both checks come before anything is added or written, so a refused OK leaves the list and
    // the contact as they were. The page is switched first because a field on a hidden page cannot
    // take the focus.
    if (IsEmptyTrimmed(dfLastName->text())) {
        PageControl1->setCurrentWidget(TabSheet1);
        dfLastName->setFocus();
        DialogBeep();
        return;
    }
    // A checked reminder with 0 days would be stored as 0, which LoadContact reads as switched
    // off.
    if (cbRemindBefore->Checked() && dfRemindDaysBefore->value() < 1) {
        PageControl1->setCurrentWidget(tsBirthday);
        dfRemindDaysBefore->setFocus();
        ShowInfoMessage(GetText(2391));
        return;
    }
    // A new contact joins the list only now, so Cancel leaves nothing behind. FContact keeps it,
    // so a further OK would fill the same contact and not add a second.
    if (!FContact) {
        if (!FAdrList)
            return;
        FContact = FAdrList->Add();
    }
    TAdrItem* contact = FContact;
    contact->FirstName = dfFirstName->text().trimmed();
    contact->Name = dfLastName->text().trimmed();
    contact->Company = dfFirma->text().trimmed();
    contact->NickName = dfNickName->text().trimmed();
    contact->Street = dfStrasse->text().trimmed();
    contact->Address = dfAnschrift->text().trimmed();
    contact->Country = dfLand->text().trimmed();
    contact->Phone = dfTelefon->text().trimmed();
    contact->Phone2 = dfTelefon2->text().trimmed();
    contact->EMail = dfEmail->text().trimmed();
    contact->Homepage = dfHomepage->text().trimmed();
    contact->Info = dfInfo->text().trimmed();
    QString memo = PlusMemo1->Text();
    // Cuts the line breaks at the end pair by pair: "a\r\n\r\n" becomes "a". Other blanks and
    // breaks stay as typed.
    while (memo.endsWith(QStringLiteral("\r\n")))
        memo.chop(2);
    contact->Memo = memo;
    contact->BirthdayReminder = cbRemindAtBirthday->isChecked();
    contact->BirthdayReminderDaysBefore = cbRemindBefore->Checked() ? dfRemindDaysBefore->value() : 0;
    for (int i = 0; i < 5; ++i) {
        // The slot refers to the contact's own fields, so assigning to its Name and Date changes
        // the contact although slot itself is const.
        const TAdrBirthdaySlot slot = contact->Birthday(i + 1);
        slot.Name = dfBirthdayName[i]->text();
        // A blank name is stored too, but the slot's date stays as it was.
        if (IsEmptyTrimmed(slot.Name))
            continue;
        const QDate date = dfBirthday[i]->date();
        // A field still at its shown date keeps the loaded day. A birthday stored in the year 1
        // shows in the year 100, and without this test a plain OK would move it there. A date
        // changed and then set back also counts as unchanged.
        slot.Date = FBirthdayLoaded[i] && date == FShownBirthday[i] ? qvdt::DateOf(FLoadedBirthday[i])
                                                                    : qvdt::FromDate(date);
    }
    ActionEnableDialogItemsExecute();
    accept();
}

void TdlgAdrEdit::ActionHelpExecute()
{
    ShowHelpContext(2090);
}

void TdlgAdrEdit::ActionCloseExecute()
{
    // Nothing has to be undone here: the contact is written in OKBtnClick alone, so leaving drops
    // the edits.
    reject();
}
