// The contact dialog: the rules of its web and mail buttons and of links in
// its note (only http, https and a mailto: of the address alone), its
// checks on OK, what it stores, and the caption of its notes page.
#include "dlg_adredit.h"

#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVEdit.h"
#include "QVIconImage.h"
#include "uAdr.h"

#include "myglobal.h"
#include "mytool_system.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "qvxml.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The expected text is compared with the URL as a string; a refused link is an empty QUrl, whose
// string is "".
struct UrlCase
{
    const char* text;
    const char* expected; // "" when refused
};

TEST(ContactLinks, WebButtonOpensOnlyHttpAndHttps)
{
    const UrlCase cases[] = {
        {"www.example.org", "http://www.example.org"},
        {"  example.org/path?q=1  ", "http://example.org/path?q=1"},
        {"example.org:8080/x", "http://example.org:8080/x"},
        {"HTTPS://Example.org/", "https://example.org/"},
        {"http://example.org", "http://example.org"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"ftp://example.org", ""},
        {"mailto:ann@example.org", ""},
        {"smb://server/share", ""},
        {"http://", ""},
        {"http://exa mple.org", ""},
        {"", ""},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ContactWebUrl(QString::fromUtf8(c.text)).toString().toStdString(), c.expected);
    }
}

TEST(ContactLinks, MailButtonUsesTheAddressAlone)
{
    // "?" and "&" are refused because they could add fields such as a copy address to the mail,
    // and so is a line break. Other special characters are escaped and stay part of the address:
    // "%0A" becomes "%250A" and cannot turn into a line break, "#x" becomes "%23x" and does not
    // start a fragment.
    const UrlCase cases[] = {
        {"ann@example.org", "mailto:ann@example.org"},
        {" ann@example.org ", "mailto:ann@example.org"},
        {"Ann Lee <ann@example.org>", "mailto:Ann%20Lee%20%3Cann@example.org%3E"},
        {"jürgen@beispiel.de", "mailto:j%C3%BCrgen@beispiel.de"},
        {"a%0Ab@example.org", "mailto:a%250Ab@example.org"},
        {"ann@example.org#x", "mailto:ann@example.org%23x"},
        {"ann@example.org?subject=hi", ""},
        {"ann@example.org&cc=eve@example.org", ""},
        {"ann@example.org\r\nBcc: eve@example.org", ""},
        {"   ", ""},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.text);
        // toEncoded is compared because toString would show some escapes as plain characters, such
        // as %C3%BC as "ü"; the encoded form is pure ASCII, so fromLatin1 loses nothing.
        EXPECT_EQ(QString::fromLatin1(ContactMailUrl(QString::fromUtf8(c.text)).toEncoded()).toStdString(),
                  c.expected);
    }
}

TEST(ContactLinks, NoteLinksFollowTheSameRule)
{
    EXPECT_EQ(ContactLinkUrl(QUrl(QStringLiteral("https://example.org/a"))).toString().toStdString(),
              "https://example.org/a");
    EXPECT_EQ(ContactLinkUrl(QUrl(QStringLiteral("mailto:ann@example.org"))).toString().toStdString(),
              "mailto:ann@example.org");
    EXPECT_TRUE(ContactLinkUrl(QUrl(QStringLiteral("mailto:ann@example.org?subject=x&body=y"))).isEmpty());
    EXPECT_TRUE(ContactLinkUrl(QUrl(QStringLiteral("file:///home/ann/.ssh/id_rsa"))).isEmpty());
    EXPECT_TRUE(ContactLinkUrl(QUrl(QStringLiteral("tel:+4912345"))).isEmpty());
}

TEST(ContactLinks, NoteLineCount)
{
    EXPECT_EQ(ContactNoteLineCount(QString()), 0);
    EXPECT_EQ(ContactNoteLineCount(QStringLiteral("one")), 1);
    EXPECT_EQ(ContactNoteLineCount(QStringLiteral("one\r\ntwo\r\nthree")), 3);
    // A line break at the end does not open another line: this text counts 2, not 3.
    EXPECT_EQ(ContactNoteLineCount(QStringLiteral("one\r\ntwo\r\n")), 2);
}

// Each test works on an empty contact list, with messages, beeps and opened links recorded, so
// that it can run without a user and check afterwards what the dialog asked for.
class ContactDialogTest : public ::testing::Test
{
protected:
    testsupport::LanguageTextsForTest texts;
    ScriptedDialogProvider dialogs;
    // Declared after dialogs, whose address it holds, so it is destroyed first and the provider
    // still exists at that moment.
    ScopedDialogProvider installedDialogs{&dialogs};
    TAdrList contacts;
    QList<QUrl> opened;

    void SetUp() override
    {
        AAA.ProgramDir = testsupport::resourceDir();
        ASSERT_TRUE(LoadLanguageFile(QStringLiteral("english.lng")));
        qvdt::SetClock([] { return QDateTime(QDate(2024, 6, 3), QTime(9, 0)); });
        // Links are collected in opened in the order of the clicks, and true tells the caller that
        // opening worked, so the tests need no browser or mail program.
        SetShellUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }

    // The opener holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed; the clock is reset because later tests share it.
    void TearDown() override
    {
        SetShellUrlOpener(nullptr);
        qvdt::ResetClock();
        AAA.ProgramDir.clear();
    }
};

TEST_F(ContactDialogTest, ButtonsOpenOnlyWhatTheRulesAllow)
{
    TdlgAdrEdit dialog(&contacts);
    dialog.LoadEmpty();
    dialog.pbSendMail->click(); // empty: nothing, no message
    dialog.dfEmail->setText(QStringLiteral("ann@example.org?bcc=eve@example.org"));
    dialog.pbSendMail->click();
    dialog.dfEmail->setText(QStringLiteral("ann@example.org"));
    dialog.pbSendMail->click();
    dialog.dfHomepage->setText(QStringLiteral("file:///etc/passwd"));
    dialog.pbOpenWebsite->click();
    dialog.dfHomepage->setText(QStringLiteral("example.org"));
    dialog.pbOpenWebsite->click();

    // Four clicks on filled fields give two opened links: each refused text leads to a message and
    // opens nothing, not even the part before the "?".
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("mailto:ann@example.org")),
                                   QUrl(QStringLiteral("http://example.org"))}));
    ASSERT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(dialogs.messages()[0].text, GetPlainText(2902));
    EXPECT_TRUE(dialogs.messages()[0].text.contains(QStringLiteral("\"&\""))) << "one ampersand";
    EXPECT_EQ(dialogs.messages()[1].text, GetText(2901));
}

// A new contact is typed from the first name on; Tab goes down the address
// fields, each edit before the button beside it.
TEST_F(ContactDialogTest, TypingStartsAtTheFirstNameAndTabGoesDownTheFields)
{
    TdlgAdrEdit dialog(&contacts);
    dialog.LoadEmpty();
    dialog.show();
    dialog.activateWindow();
    // focusWidget names a widget just while one of the program's windows is active, so the test
    // waits for that before it looks at the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), dialog.dfFirstName);
    dialog.dfTelefon2->setFocus();
    const QList<QWidget*> next = {dialog.dfEmail, dialog.pbSendMail, dialog.dfHomepage, dialog.pbOpenWebsite,
                                  dialog.dfInfo};
    // Each Tab goes to whatever has the focus, not to a fixed field, so the loop follows the real
    // chain from dfTelefon2 onwards: mail field, its button, website field, its button, then
    // dfInfo.
    for (QWidget* expected : next) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->objectName().toStdString();
    }
}

TEST_F(ContactDialogTest, OkNeedsALastNameAndReminderDays)
{
    TdlgAdrEdit dialog(&contacts);
    dialog.LoadEmpty();
    dialog.show();
    dialog.PageControl1->setCurrentWidget(dialog.tsNotes);
    dialog.dfFirstName->setText(QStringLiteral("Ann"));
    // A missing last name gives a beep but no message, since the reminder check below finds the
    // first one. The dialog turns to the page with the name, and no contact is added to the list.
    dialog.OKBtnClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialogs.beeps(), 1);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet1);
    EXPECT_EQ(contacts.Items().Count(), 0);

    dialog.dfLastName->setText(QStringLiteral("Lee"));
    // With the last name filled in, OK gets as far as the reminder: a checked box with 0 days is
    // refused with a message, and the birthday page comes up.
    dialog.cbRemindBefore->SetChecked(true);
    dialog.dfRemindDaysBefore->setValue(0);
    dialog.OKBtnClick();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.tsBirthday);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, GetText(2391));
    EXPECT_EQ(contacts.Items().Count(), 0);

    // Unchecked, the days are 0 whatever the spin edit shows.
    dialog.cbRemindBefore->SetChecked(false);
    dialog.dfRemindDaysBefore->setValue(7);
    dialog.OKBtnClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(contacts.Items().Count(), 1);
    EXPECT_EQ(dialog.Contact(), contacts.Items()[0]);
    EXPECT_EQ(dialog.Contact()->BirthdayReminderDaysBefore, 0);
}

TEST_F(ContactDialogTest, StoresTrimmedFieldsTheNoteAndTheBirthdaySlots)
{
    TAdrItem* contact = contacts.Add();
    contact->Name = QStringLiteral("Lee");
    contact->Birthday1Name = QStringLiteral("Ann");
    contact->Birthday1Date = qvdt::Encode(1980, 2, 29);
    contact->Birthday2Name = QStringLiteral("Ben");
    contact->Birthday2Date = qvdt::Encode(2010, 7, 1);

    TdlgAdrEdit dialog(&contacts);
    // For an existing contact both calls are made before OK; the count of 1 at the end shows that
    // this contact is changed and no second one added.
    dialog.LoadContact(contact);
    dialog.SetContact(contact);
    // The arrays count from 0 and the contact's slots from 1: dfBirthday[2] is the date of
    // Birthday3.
    EXPECT_EQ(dialog.dfBirthday[0]->date(), QDate(1980, 2, 29));
    EXPECT_EQ(dialog.dfBirthday[2]->date(), QDate(2024, 6, 3)); // a slot without a name shows today
    EXPECT_FALSE(dialog.dfBirthday[2]->isEnabled());

    dialog.dfFirma->setText(QStringLiteral("  Lee & Sons  "));
    dialog.dfBirthdayName[1]->clear(); // Ben's date stays in memory
    dialog.dfBirthdayName[2]->setText(QStringLiteral("Cleo"));
    EXPECT_TRUE(dialog.dfBirthday[2]->isEnabled());
    dialog.dfBirthday[2]->setDate(QDate(2015, 3, 9));
    dialog.PlusMemo1->SetText(QStringLiteral("line 1\r\nline 2\r\nline 3"));
    EXPECT_EQ(dialog.PageControl1->tabText(dialog.PageControl1->indexOf(dialog.tsNotes)).toStdString(),
              GetText(2173).toStdString() + " (3) ");
    dialog.PlusMemo1->SetText(QStringLiteral("Call on Sundays\r\n\r\n"));
    dialog.OKBtnClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);

    EXPECT_EQ(contacts.Items().Count(), 1);
    EXPECT_EQ(contact->Company, QStringLiteral("Lee & Sons"));
    EXPECT_EQ(contact->Memo, QStringLiteral("Call on Sundays"));
    EXPECT_TRUE(contact->Birthday2Name.isEmpty());
    EXPECT_EQ(contact->Birthday2Date, qvdt::Encode(2010, 7, 1));
    EXPECT_EQ(contact->Birthday3Name, QStringLiteral("Cleo"));
    EXPECT_EQ(contact->Birthday3Date, qvdt::Encode(2015, 3, 9));
    EXPECT_EQ(contact->Birthday1Date, qvdt::Encode(1980, 2, 29));
}

TEST_F(ContactDialogTest, OkWithoutChangesKeepsLongFieldsWhole)
{
    // Fields written by other programs: longer than a line edit holds by
    // default, with tabs and line breaks inside.
    TAdrItem* contact = contacts.Add();
    contact->Name = QStringLiteral("Tab\tName");
    contact->Address = QStringLiteral("Main St 1\r\n12345 City");
    // A line edit holds 32767 characters by default; the 40003 here and the 33020 and 35000 of the
    // next two texts exceed it. The "end" at the tail would be the first part lost.
    contact->Info = QString(40000, QLatin1Char('i')) + QStringLiteral("end");
    contact->Homepage = QStringLiteral("https://example.org/") + QString(33000, QLatin1Char('p'));
    contact->Birthday1Name = QString(35000, QLatin1Char('n'));
    contact->Birthday1Date = qvdt::Encode(1950, 5, 6);
    contact->Memo = QString(50000, QLatin1Char('m'));

    const auto fields = [&] {
        return QStringList{contact->Name,     contact->Address,       contact->Info,
                           contact->Homepage, contact->Birthday1Name, contact->Memo};
    };
    const QStringList before = fields();
    TdlgAdrEdit dialog(&contacts);
    dialog.LoadContact(contact);
    dialog.SetContact(contact);
    dialog.OKBtnClick();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    const QStringList after = fields();
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i])
            << "field " << i << ": " << after[i].size() << " characters left of " << before[i].size();
    EXPECT_EQ(contact->Birthday1Date, qvdt::Encode(1950, 5, 6));
}

TEST_F(ContactDialogTest, BirthdaysOfEveryCenturyCanBeKeptAndTyped)
{
    // A locale whose short date has a two-digit year.
    struct LocaleForTest
    {
        // Initialised before the constructor body runs, so it holds the default that was in force
        // before German was set.
        QLocale before;
        LocaleForTest() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~LocaleForTest() { QLocale::setDefault(before); }
    };
    // The optional allows reset() to put the locale back before the final checks; if a fatal check
    // leaves the test earlier, its destructor does the same.
    std::optional<LocaleForTest> locale(std::in_place);
    TAdrItem* contact = contacts.Add();
    contact->Name = QStringLiteral("Bach");
    contact->Birthday1Name = QStringLiteral("Johann Sebastian");
    contact->Birthday1Date = qvdt::Encode(1685, 3, 21);
    {
        TdlgAdrEdit dialog(&contacts);
        dialog.LoadContact(contact);
        dialog.SetContact(contact);
        // A date field is disabled while its slot has no name, so the name has to be set before
        // keys can reach the field.
        dialog.dfBirthdayName[1]->setText(QStringLiteral("Anna"));
        QDateEdit* edit = dialog.dfBirthday[1];
        dialog.show();
        dialog.PageControl1->setCurrentWidget(dialog.tsBirthday);
        QApplication::setActiveWindow(&dialog);
        edit->setFocus();
        // Just the year is typed, over today's 3 June 2024, hence the expected 1985-06-03.
        edit->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(edit, QStringLiteral("1985"));
        // A whole date typed as the field shows it, its dots included.
        dialog.dfBirthdayName[2]->setText(QStringLiteral("Opa"));
        dialog.dfBirthday[2]->setFocus();
        dialog.dfBirthday[2]->setSelectedSection(QDateTimeEdit::DaySection);
        // The keys pass through day, month and year in one go, so the typed dots must not disturb
        // the sections. All four digits of the year count although the locale shows two: the
        // result is 1925, not 2025.
        QTest::keyClicks(dialog.dfBirthday[2], QStringLiteral("15.03.1925"));
        dialog.OKBtnClick();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    locale.reset();
    EXPECT_EQ(qvxml::FormatDateTime(contact->Birthday1Date).toStdString(), "1685-03-21");
    EXPECT_EQ(qvxml::FormatDateTime(contact->Birthday2Date).toStdString(), "1985-06-03");
    EXPECT_EQ(qvxml::FormatDateTime(contact->Birthday3Date).toStdString(), "1925-03-15");
}

TEST_F(ContactDialogTest, LinksInTheNoteOpenByTheSameRule)
{
    TdlgAdrEdit dialog(&contacts);
    dialog.LoadEmpty();
    dialog.resize(600, 500);
    dialog.show();
    dialog.PageControl1->setCurrentWidget(dialog.tsNotes);
    TContactMemo* memo = dialog.PlusMemo1;
    memo->SetText(QStringLiteral("mailto:ann@example.org?bcc=eve@example.org\r\nhttps://example.org/x"));
    // Lets the page that was just brought to the front be laid out, so that the text positions
    // used for the clicks are valid.
    QApplication::processEvents();
    // Clicks three characters into the line, to be inside the link rather than on its edge.
    // cursorRect gives viewport coordinates, so the click goes to the viewport and not to the memo
    // itself.
    const auto clickLine = [memo](int line) {
        QTextCursor cursor(memo->document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        const QPoint point = memo->cursorRect(cursor).center();
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    };
    clickLine(0);
    clickLine(1);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/x"))});
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, GetPlainText(2902));
}

} // namespace

TEST_F(ContactDialogTest, BirthdaysTypedOverTodayKeepTheirDay)
{
    // A new contact's date fields show today (3 June 2024, a month of 30
    // days): a birthday of 31 December or of 29 February in another year
    // is typed as it is written.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        TdlgAdrEdit dialog(&contacts);
        dialog.LoadEmpty();
        dialog.dfLastName->setText(QStringLiteral("Lee"));
        dialog.PageControl1->setCurrentWidget(dialog.tsBirthday);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // 31 does not fit June, the month in the field when the day is typed, and 29 February has
        // to survive until the year is complete; neither may be cut to an earlier day on the way.
        const QString typed[] = {QStringLiteral("31.12.1975"), QStringLiteral("29.02.1980")};
        for (int slot = 0; slot < 2; ++slot) {
            dialog.dfBirthdayName[slot]->setText(QStringLiteral("Slot %1").arg(slot + 1));
            QDateEdit* field = dialog.dfBirthday[slot];
            field->setFocus();
            // sectionAt(0) is the first section in display order, which is the day in German, so
            // typing starts there.
            field->setSelectedSection(field->sectionAt(0));
            QTest::keyClicks(field, typed[slot]);
        }
        dialog.OKBtnClick();
        ASSERT_NE(dialog.Contact(), nullptr);
        EXPECT_EQ(dialog.Contact()->Birthday1Date, qvdt::Encode(1975, 12, 31));
        EXPECT_EQ(dialog.Contact()->Birthday2Date, qvdt::Encode(1980, 2, 29));
    }
    QLocale::setDefault(saved);
}

TEST_F(ContactDialogTest, BirthdaysBeforeTheYear100KeepTheirDate)
{
    // Birthdays without a year as other programs store them (the year 1),
    // and other dates before the first year a date field can show: the
    // fields show their day and month, and an OK after changing something
    // else leaves them as they were instead of making them 1 January 100.
    TAdrItem* contact = contacts.Add();
    contact->Name = QStringLiteral("Rivera");
    contact->Phone = QStringLiteral("111");
    // The years 1 and 99 are shown as 100. 29 February needs a leap year, which 100 is not, so the
    // date from the year 4 is shown in 104. 1 January 100 is the first day the field can hold and
    // appears unchanged.
    const TDateTime stored[] = {qvdt::Encode(1, 4, 15), qvdt::Encode(4, 2, 29), qvdt::Encode(99, 12, 31),
                                qvdt::Encode(100, 1, 1), qvdt::Encode(1, 7, 1)};
    for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
        contact->Birthday(slot).Name = QStringLiteral("Slot %1").arg(slot);
        contact->Birthday(slot).Date = stored[slot - 1];
    }
    {
        TdlgAdrEdit dialog(&contacts);
        dialog.LoadContact(contact);
        dialog.SetContact(contact);
        EXPECT_EQ(dialog.dfBirthday[0]->date(), QDate(100, 4, 15));
        EXPECT_EQ(dialog.dfBirthday[1]->date(), QDate(104, 2, 29));
        EXPECT_EQ(dialog.dfBirthday[2]->date(), QDate(100, 12, 31));
        EXPECT_EQ(dialog.dfBirthday[3]->date(), QDate(100, 1, 1));
        dialog.dfTelefon->setText(QStringLiteral("222"));
        // A date chosen in the field is taken as chosen.
        dialog.dfBirthday[4]->setDate(QDate(1990, 7, 1));
        dialog.OKBtnClick();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(contact->Phone, QStringLiteral("222"));
    // The first four keep their stored year, such as 1 where the field showed 100, so the dialog
    // must tell an untouched field from one that was set. The fifth was set and is checked apart
    // with its new date.
    for (int slot = 1; slot <= 4; ++slot)
        EXPECT_EQ(qvxml::FormatDateTime(contact->Birthday(slot).Date).toStdString(),
                  qvxml::FormatDateTime(stored[slot - 1]).toStdString())
            << "slot " << slot;
    EXPECT_EQ(contact->Birthday5Date, qvdt::Encode(1990, 7, 1));
}
