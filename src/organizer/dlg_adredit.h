#pragma once
// TdlgAdrEdit: the dialog that edits one contact on three pages (address,
// birthdays with their reminders, note). The contacts view creates it for
// one modal use, fills it (LoadContact or LoadEmpty), gives it the contact
// (none for a new one) and shows it; on OK the dialog checks the input and
// writes it into the contact, appending a new contact to the list first
// when it has none.
//
// The web button opens only http and https addresses, the mail button a
// mailto: URL made of the address alone; links in the note follow the same
// rule (ContactLinkUrl). Anything else is refused with a message.
#include "qvdatetime.h"

#include "urlmemo.h"

#include <QDialog>
#include <QPoint>
#include <QUrl>

class QAbstractButton;
class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TAdrItem;
class TAdrList;
class TQVBitBtn;
class TQVCheckBox;
class TQVEdit;
class QCheckBox;

// ---------------------------------------------------------------------------
// The link rules of the contact's buttons and note (widget-free)
// ---------------------------------------------------------------------------

// The page the web button opens for the text of the homepage field: an
// http or https address ("http://" put in front of an address without a
// scheme, "example.org:8080" counting as one without), with a host. An
// empty URL for an empty text and for any other scheme or a malformed
// address.
QUrl ContactWebUrl(const QString& text);
// The mailto: URL for the text of the e-mail field: "mailto:" and the
// trimmed address, percent-encoded, so that nothing of it can become a
// header or a parameter. An empty URL for an empty address and for one
// holding "?", "&" or a line break.
QUrl ContactMailUrl(const QString& text);
// A link clicked in the note: web links by ContactWebUrl, mailto: links by
// ContactMailUrl of their address; an empty URL for anything else.
QUrl ContactLinkUrl(const QUrl& link);
// Opens a URL of the rules above through the shell; a refused one (empty)
// shows the message of its kind and opens nothing. True when opened.
bool OpenContactWebPage(const QString& text);
bool OpenContactMail(const QString& text);
bool OpenContactLink(const QUrl& link);

// The number of lines of a note as the notes page counts them: 0 for an
// empty note, a final line break adds none.
int ContactNoteLineCount(const QString& text);

// The contact's note: the organizer's memo, whose link clicks open by the
// rule of OpenContactLink instead of the memo's own.
class TContactMemo : public TUrlMemo
{
    Q_OBJECT
public:
    explicit TContactMemo(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl FPressedLink;
    QPoint FPressPosition;
};

class TdlgAdrEdit : public QDialog
{
    Q_OBJECT
public:
    // New contacts are appended to list.
    explicit TdlgAdrEdit(TAdrList* list, QWidget* owner = nullptr);

    // The contact being edited; none for a new contact (OK then creates it).
    TAdrItem* Contact() const { return FContact; }
    void SetContact(TAdrItem* contact) { FContact = contact; }

    // The fields for a new contact: all empty, no reminders, the birthday
    // dates today.
    void LoadEmpty();
    // The fields from a contact; a birthday slot without a name shows today,
    // one dated before the year 100 (the first year a date field shows) its
    // day and month in the first year from 100 on that has that day. A
    // birthday field left as it was shown
    // keeps the contact's date at OK.
    void LoadContact(const TAdrItem* contact);

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* tsBirthday = nullptr;
    QWidget* tsNotes = nullptr;
    QLineEdit* dfFirstName = nullptr;
    QLineEdit* dfLastName = nullptr;
    QLineEdit* dfFirma = nullptr;
    QLineEdit* dfNickName = nullptr;
    QLineEdit* dfStrasse = nullptr;
    QLineEdit* dfAnschrift = nullptr;
    QLineEdit* dfLand = nullptr;
    QLineEdit* dfTelefon = nullptr;
    QLineEdit* dfTelefon2 = nullptr;
    TQVEdit* dfEmail = nullptr;
    TQVEdit* dfHomepage = nullptr;
    QLineEdit* dfInfo = nullptr;
    TQVBitBtn* pbSendMail = nullptr;
    TQVBitBtn* pbOpenWebsite = nullptr;
    QLineEdit* dfBirthdayName[5] = {};
    QDateEdit* dfBirthday[5] = {};
    QCheckBox* cbRemindAtBirthday = nullptr;
    TQVCheckBox* cbRemindBefore = nullptr;
    QSpinBox* dfRemindDaysBefore = nullptr;
    QLabel* LabelDays = nullptr;
    TContactMemo* PlusMemo1 = nullptr;
    QAbstractButton* OKBtn = nullptr;
    QAbstractButton* CancelBtn = nullptr;
    QAction* ActionHelp = nullptr;
    QAction* ActionClose = nullptr;

    void ActionEnableDialogItemsExecute();
    void PlusMemo1Change();
    void pbSendMailClick();
    void pbOpenWebsiteClick();
    // Checks the input and stores it; the dialog closes with OK only when
    // everything was stored.
    void OKBtnClick();
    void ActionHelpExecute();
    void ActionCloseExecute();

private:
    TAdrList* FAdrList;
    TAdrItem* FContact = nullptr;
    QString FNotesCaption;
    // Per birthday slot loaded with a name: its stored date and the date its
    // field showed for it. A field left at that date keeps the stored day,
    // also one the field cannot show.
    bool FBirthdayLoaded[5] = {};
    TDateTime FLoadedBirthday[5] = {};
    QDate FShownBirthday[5];

    void FormCreate();
    QWidget* createAddressPage();
    QWidget* createBirthdayPage();
    QWidget* createNotesPage();
};
