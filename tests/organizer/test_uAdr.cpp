/*
 * Runs the contact list through its files: contacts are saved, loaded, converted from the older
 * "quorvane.adr" form, deleted and changed. One golden "contacts.xml" ties the tests together,
 * since the save test must produce it and other tests put it in place as their input. Input files
 * have to be written before LoadFromFile, because that call also does the conversion and the save
 * that follows it. The converted contacts and the old file are checked together: the old file may
 * go only once the contacts are saved.
 */
#include "organizertest.h"
#include "uAdr.h"

#include <QRegularExpression>

namespace {

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class AdrTest : public OrganizerTest
{
};

} // namespace

TEST_F(AdrTest, SavesContactsInTheFileForm)
{
    TAdrList list;
    // The item stays in the list, so fields set through this pointer are what SaveToFile writes.
    TAdrItem* anna = list.Add();
    anna->Name = QStringLiteral("M\u00fcller");
    anna->FirstName = QStringLiteral("Anna");
    // The ampersand here and in the homepage, and the angle brackets in the info, have to be
    // escaped in XML.
    anna->Company = QStringLiteral("ACME & Co");
    anna->NickName = QStringLiteral("Anni");
    anna->Street = QStringLiteral("Hauptstr. 1");
    anna->Address = QStringLiteral("12345 Berlin");
    anna->Country = QStringLiteral("Germany");
    anna->Phone = QStringLiteral("+49 30 1234");
    anna->Phone2 = QStringLiteral("0170 5678");
    anna->EMail = QStringLiteral("anna@example.com");
    anna->Homepage = QStringLiteral("https://example.com/?a=1&b=2");
    anna->Info = QStringLiteral("met at <conf>");
    // An XML parser turns a plain CR LF into LF, so the carriage return must be written in a form
    // that survives; the load test expects both characters back.
    anna->Memo = QStringLiteral("first line\r\nsecond line");
    anna->BirthdayReminder = true;
    anna->BirthdayReminderDaysBefore = 7;
    anna->Birthday1Name = QStringLiteral("Anna");
    anna->Birthday1Date = qvdt::Encode(1980, 4, 12);
    anna->Birthday2Date = qvdt::Encode(1990, 1, 1); // no name: the slot is not written
    // The opposite of slot 2: a name without a date is written, and the load test reads it back
    // with date 0.
    anna->Birthday3Name = QStringLiteral("Wedding");
    anna->LastRemindDate = qvdt::Encode(2024, 4, 12);
    anna->Birthday1NameWarnAgainIn = QStringLiteral("Anna");
    // The fourth argument is the hour, so this value carries a time of day that must survive the
    // file, unlike the plain dates above.
    anna->Birthday1DateWarnAgainIn = qvdt::Encode(2024, 4, 12, 9);
    list.Add()->Name = QStringLiteral("Smith");
    list.Add()->FirstName = QStringLiteral("Nobody");

    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(fileText(readConfigFile(QStringLiteral("contacts.xml"))), fileText(golden(QStringLiteral("contacts.xml"))));
}

TEST_F(AdrTest, LoadsTheFileFormAlsoInUpperCase)
{
    // The same file with every element name in capitals reads the same.
    const QString text = QString::fromUtf8(golden(QStringLiteral("contacts.xml")));
    // Matches the start of opening and closing tags, so "<Name" becomes "<NAME" and "</Name"
    // becomes "</NAME". The "<?xml" line does not match, as the question mark is in neither group,
    // and escaped brackets in the text stay as they are.
    const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z0-9]+)"));
    QString converted;
    qsizetype last = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Copies the text since the previous tag unchanged, then the tag with its name in
        // capitals.
        converted += text.mid(last, m.capturedStart() - last) + QLatin1Char('<') + m.captured(1) + m.captured(2).toUpper();
        last = m.capturedEnd();
    }
    // The rest after the last tag name, at least its closing bracket.
    converted += text.mid(last);

    for (const QByteArray& file : {golden(QStringLiteral("contacts.xml")), converted.toUtf8()}) {
        writeConfigFile(QStringLiteral("contacts.xml"), file);
        TAdrList list;
        ASSERT_TRUE(list.LoadFromFile());
        ASSERT_EQ(list.Items().Count(), 3);
        TAdrItem* anna = list.Items()[0];
        EXPECT_EQ(anna->GetDisplayName(), QStringLiteral("M\u00fcller Anna"));
        EXPECT_EQ(anna->Homepage, QStringLiteral("https://example.com/?a=1&b=2"));
        EXPECT_EQ(anna->Memo, QStringLiteral("first line\r\nsecond line"));
        EXPECT_TRUE(anna->BirthdayReminder);
        EXPECT_EQ(anna->BirthdayReminderDaysBefore, 7);
        EXPECT_EQ(anna->Birthday(1).Date, qvdt::Encode(1980, 4, 12));
        // The date set for this slot before saving is lost with the slot, because the slot had no
        // name.
        EXPECT_EQ(anna->Birthday(2).Date, 0);
        EXPECT_EQ(anna->Birthday3Name, QStringLiteral("Wedding"));
        EXPECT_EQ(anna->Birthday3Date, 0);
        EXPECT_EQ(anna->LastRemindDate, qvdt::Encode(2024, 4, 12));
        EXPECT_EQ(anna->Birthday1NameWarnAgainIn, QStringLiteral("Anna"));
        EXPECT_EQ(anna->Birthday1DateWarnAgainIn, qvdt::Encode(2024, 4, 12, 9));
        // The separating space is there even when the first name is empty.
        EXPECT_EQ(list.Items()[1]->GetDisplayName(), QStringLiteral("Smith "));
        EXPECT_EQ(list.Items()[2]->FirstName, QStringLiteral("Nobody"));
    }
    TAdrList list;
    // The loop's last pass left the file with capital names on disk, so this save has to bring
    // back the usual spelling.
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(fileText(readConfigFile(QStringLiteral("contacts.xml"))), fileText(golden(QStringLiteral("contacts.xml"))));
}

TEST_F(AdrTest, LegacyContactsAreAddedToTheListOnce)
{
    writeConfigFile(QStringLiteral("contacts.xml"), golden(QStringLiteral("contacts.xml")));
    writeConfigFile(QStringLiteral("quorvane.adr"), golden(QStringLiteral("quorvane.adr")));
    // The backups hold contacts of their own, so the count of five below also shows that they are
    // not converted. The jump from "_bak" to "_bak3" shows that a gap in the numbering does not
    // stop their removal.
    writeConfigFile(QStringLiteral("quorvane.adr_bak"), "NAME=old copy\r\n");
    writeConfigFile(QStringLiteral("quorvane.adr_bak3"), "NAME=older copy\r\n");

    TAdrList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Items().Count(), 5); // three of contacts.xml, then two converted
    const TAdrItem* obrien = list.Items()[3];
    EXPECT_EQ(obrien->Name, QStringLiteral("O'Brien = Sons")); // split at the first "="
    EXPECT_EQ(obrien->Company, QStringLiteral("Pub"));
    EXPECT_EQ(obrien->Memo, QStringLiteral("first\r\nsecond\r\nthird"));
    EXPECT_TRUE(obrien->Phone.isEmpty()); // the line before any NAME= is ignored
    EXPECT_EQ(list.Items()[4]->Name, QStringLiteral("Jos\u00e9"));
    EXPECT_EQ(list.Items()[4]->EMail, QStringLiteral("jose@example.com"));

    for (const char* gone : {"quorvane.adr", "quorvane.adr_bak", "quorvane.adr_bak3"})
        EXPECT_FALSE(QFile::exists(configFile(QLatin1String(gone)))) << gone;

    TAdrList again; // the next start reads the saved list and converts nothing
    ASSERT_TRUE(again.LoadFromFile());
    EXPECT_EQ(again.Items().Count(), 5);
    EXPECT_EQ(again.Items()[0]->Name, QStringLiteral("M\u00fcller"));
}

TEST_F(AdrTest, FailedConversionSaveKeepsTheOldFileAndAddsNothing)
{
    writeConfigFile(QStringLiteral("quorvane.adr"), "NAME=Legacy\r\n");
    TAdrList list;
    {
        // contacts.xml cannot be written, as on a full disk.
        testsupport::FileSizeLimit full(16);
        // The load saves the converted contacts itself, so the failed write comes back as its own
        // result. The block ends the limit object's life before the checks below.
        EXPECT_FALSE(list.LoadFromFile());
    }
    // The old file stays and is converted again at the next start; contacts kept here could be
    // saved later and then be added twice.
    EXPECT_EQ(list.Items().Count(), 0);
    EXPECT_TRUE(QFile::exists(configFile(QStringLiteral("quorvane.adr"))));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text,
              QStringLiteral("Error: Could not save file: ") + configFile(QStringLiteral("contacts.xml")));
}

TEST_F(AdrTest, DeleteAndLookupById)
{
    TAdrList list;
    TAdrItem* a = list.Add();
    TAdrItem* b = list.Add();
    // Taken before the deletion, so that the lookup below need not touch the deleted item.
    const TItemId aId = a->Id();
    // An item the list does not hold: Delete must ignore it and leave the count at 2.
    TAdrItem stranger;
    list.Delete(&stranger);
    EXPECT_EQ(list.Items().Count(), 2);
    list.Delete(a);
    EXPECT_EQ(list.FindById(aId), nullptr);
    EXPECT_EQ(list.FindById(b->Id()), b);
    EXPECT_EQ(list.Items().Count(), 1);
}

TEST_F(AdrTest, EveryKindOfChangeIsWritten)
{
    writeConfigFile(QStringLiteral("contacts.xml"), golden(QStringLiteral("contacts.xml")));
    TAdrList list;
    ASSERT_TRUE(list.LoadFromFile());
    // Saves once without any change, so that each entry below is a difference a later save has to
    // notice.
    ASSERT_TRUE(list.SaveToFile());
    // Looks the contact up at each call instead of keeping a pointer, since the list changes while
    // the entries run.
    auto contact = [&list](int index) { return list.Items()[index]; };
    std::vector<ListChange> changes;
    // The entries run after this loop has ended, so they copy the member pointer; a reference to
    // the loop variable would no longer be valid. Contact 1 has only a name, so most fields start
    // empty.
    for (QString TAdrItem::*field :
         {&TAdrItem::Name, &TAdrItem::FirstName, &TAdrItem::Company, &TAdrItem::NickName, &TAdrItem::Street,
          &TAdrItem::Address, &TAdrItem::Country, &TAdrItem::Phone, &TAdrItem::Phone2, &TAdrItem::EMail,
          &TAdrItem::Homepage, &TAdrItem::Memo, &TAdrItem::Info})
        changes.push_back({"a text field", [=] { contact(1)->*field += QStringLiteral("x"); }});
    changes.push_back({"reminder", [&] { contact(1)->BirthdayReminder = true; }});
    changes.push_back({"days before", [&] { contact(1)->BirthdayReminderDaysBefore = 2; }});
    for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
        // The name comes before the date because a slot without a name is not written: a date
        // alone would leave the file as it was.
        changes.push_back({"slot name", [=] { contact(1)->Birthday(slot).Name = QStringLiteral("Day %1").arg(slot); }});
        changes.push_back({"slot date", [=] { contact(1)->Birthday(slot).Date = qvdt::Encode(1990, 1, slot); }});
        changes.push_back({"slot postponed name",
                           [=] { contact(1)->Birthday(slot).NameWarnAgainIn = QStringLiteral("Later %1").arg(slot); }});
        changes.push_back({"slot postponed date",
                           [=] { contact(1)->Birthday(slot).DateWarnAgainIn = qvdt::Encode(2024, 2, slot); }});
    }
    changes.push_back({"last reminder", [&] { contact(1)->LastRemindDate = qvdt::Encode(2024, 1, 1); }});
    changes.push_back({"added", [&] { list.Add()->Name = QStringLiteral("New"); }});
    // Comes last, as removing contact 0 moves the others down and contact(1) would then mean a
    // different one.
    changes.push_back({"deleted", [&] { list.Delete(contact(0)); }});
    expectEveryChangeWritten(QStringLiteral("contacts.xml"), [&] { return list.SaveToFile(); }, changes);
}
