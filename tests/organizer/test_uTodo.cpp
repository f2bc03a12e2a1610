#include "organizertest.h"
#include "uTodo.h"

namespace {

class TodoTest : public OrganizerTest
{
};

} // namespace

// Four entries go in, one for each special case of the written form: no group, every field filled,
// marked deleted, and a colour equal to the default. The golden file holds three of them, because
// an entry marked Deleted is left out of the file.
TEST_F(TodoTest, SavesEveryFieldInTheFileForm)
{
    TTodoList list;
    TTodoListItem* milk = list.Add();
    milk->Subject = QStringLiteral("buy milk");
    milk->SetPriority(2);
    milk->Completion = 40;
    milk->GroupColor = clRed; // no group: the colour is not written

    TTodoListItem* call = list.Add();
    call->Subject = QStringLiteral("Call M\u00fcller & Sons <today>");
    call->Group = QStringLiteral("Work");
    call->SetPriority(0);
    call->Done = true;
    call->Completion = 100;
    call->FinishDate = qvdt::Encode(2024, 3, 1);
    call->DueDate = qvdt::Encode(2024, 3, 2);
    // Seconds and milliseconds are set so that a file form that rounded the reminder to minutes or
    // seconds would fail.
    call->ReminderDate = qvdt::Encode(2024, 3, 1, 14, 5, 9, 250);
    // XML readers turn a plain CR LF into a single LF, so the memo's line break needs care on the
    // way out and back in; the loading test expects both characters again.
    call->Memo = QStringLiteral("line one\r\nline two");
    call->GroupColor = clRed;

    TTodoListItem* gone = list.Add();
    gone->Subject = QStringLiteral("deleted in the view");
    gone->Deleted = true;

    TTodoListItem* zebra = list.Add();
    zebra->Subject = QStringLiteral("Zebra");
    zebra->Group = QStringLiteral("Work");
    zebra->SetPriority(3);
    zebra->GroupColor = clWindowText; // the plain text colour is not written

    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(fileText(readConfigFile(QStringLiteral("todo.xml"))), fileText(golden(QStringLiteral("todo.xml"))));
    // A successful save must also be silent: no message box may have been asked for.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(TodoTest, LoadsTheFileFormBackAndWritesItUnchanged)
{
    writeConfigFile(QStringLiteral("todo.xml"), golden(QStringLiteral("todo.xml")));
    TTodoList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Items().Count(), 3);
    // Loading sorts by subject without regard to case, which puts "buy milk" first, "Call ..."
    // second and "Zebra" third. A case-sensitive order would put the capital C before the small b,
    // and this index would pick the wrong entry.
    const TTodoListItem* call = list.Items()[1];
    EXPECT_EQ(call->Subject, QStringLiteral("Call M\u00fcller & Sons <today>"));
    EXPECT_EQ(call->Group, QStringLiteral("Work"));
    EXPECT_EQ(call->GetPriority(), 0);
    EXPECT_TRUE(call->Done);
    EXPECT_EQ(call->Completion, 100);
    EXPECT_EQ(call->FinishDate, qvdt::Encode(2024, 3, 1));
    EXPECT_EQ(call->DueDate, qvdt::Encode(2024, 3, 2));
    // The reminder is compared as a QDateTime, to the millisecond, because the fraction of a day
    // in a TDateTime need not come back bit for bit. The two dates above are whole days and
    // compare directly.
    EXPECT_EQ(qvdt::ToDateTime(call->ReminderDate), QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9, 250)));
    EXPECT_EQ(call->Memo, QStringLiteral("line one\r\nline two"));
    EXPECT_EQ(call->GroupColor, clRed);
    // Zebra's colour was never written, so this is the value an entry gets when the file names
    // none. Leaving it out on saving therefore loses nothing.
    EXPECT_EQ(list.Items()[2]->GroupColor, clWindowText);
    EXPECT_EQ(list.Items()[0]->GetPriority(), 2);
    EXPECT_EQ(list.Groups(), QStringList{QStringLiteral("Work")});
    EXPECT_EQ(list.FindById(call->Id()), call);

    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(fileText(readConfigFile(QStringLiteral("todo.xml"))), fileText(golden(QStringLiteral("todo.xml"))));
}

// Only the texts decide here: wrong letter case, unknown words and a foreign character set must
// neither drop an entry nor make the load fail. Each value that can't be understood falls back to
// its own default.
TEST_F(TodoTest, ReadingRulesForForeignAndHandWrittenFiles)
{
    // Windows-1252 bytes, element names in other letter case, an entry
    // element with another name, done with a partial completion.
    writeConfigFile(QStringLiteral("todo.xml"),
                    "<?xml version=\"1.0\"?><root><TODO>"
                    "<item><subject>work b</subject><group>Work</group><priority>URGENT</priority>"
                    "<done>yes</done><completion>40</completion></item>"
                    "<entry><SUBJECT>K\xe4se</SUBJECT><group>work</group><done>1</done></entry>"
                    "<item><subject>Work b</subject><priority>bogus</priority><GroupColor>red</GroupColor></item>"
                    "<item><subject>a</subject><priority>high</priority><completion>x</completion></item>"
                    "</TODO></root>");
    TTodoList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Items().Count(), 4);
    // Sorted by subject ignoring case; equal subjects both kept.
    EXPECT_EQ(list.Items()[0]->Subject, QStringLiteral("a"));
    // The byte E4 followed by a plain "s" is not valid UTF-8, and the file declares no encoding,
    // so the reader has to take the bytes as Windows-1252 to arrive at this letter.
    EXPECT_EQ(list.Items()[1]->Subject, QStringLiteral("K\u00e4se"));
    EXPECT_EQ(list.Items()[2]->Subject.toLower(), QStringLiteral("work b"));
    EXPECT_EQ(list.Items()[3]->Subject.toLower(), QStringLiteral("work b"));

    // The order of two subjects that differ only in case is left open, so the entry is picked by
    // its exact spelling. Relying on index 2 would tie the test to one particular sort.
    const TTodoListItem* urgent = list.Items()[2]->Subject == QLatin1String("work b") ? list.Items()[2] : list.Items()[3];
    EXPECT_EQ(urgent->GetPriority(), 0);
    EXPECT_TRUE(urgent->Done);
    // Done wins over the stored number: the file says 40, but an entry that is done reads as 100.
    EXPECT_EQ(urgent->Completion, 100);

    const TTodoListItem* kaese = list.Items()[1];
    EXPECT_EQ(kaese->Group, QStringLiteral("Work")); // the known spelling
    EXPECT_EQ(kaese->GetPriority(), 2);               // missing priority: normal
    EXPECT_FALSE(kaese->Done);                        // "1" is no Boolean: the default
    EXPECT_EQ(list.Items()[0]->GetPriority(), 1);
    // A completion that is not a number reads as 0.
    EXPECT_EQ(list.Items()[0]->Completion, 0);
    EXPECT_EQ(list.Groups(), QStringList{QStringLiteral("Work")});
}

TEST_F(TodoTest, CompletionOutsideItsRangeReadsAsTheNearestEnd)
{
    struct Case
    {
        const char* completion;
        const char* done;
        int expected;
    };
    // Values are held to 0 to 100, so 250 and 101 become 100 and -5 becomes 0. Done is applied on
    // top of that: -1 alone would give 0, but with "True" the result is 100. 2147483647 is the
    // largest 32-bit int, and 75 shows that a value within the range passes untouched.
    const Case cases[] = {
        {"250", "False", 100}, {"-5", "False", 0},           {"100", "False", 100}, {"101", "False", 100},
        {"-1", "True", 100},   {"2147483647", "False", 100}, {"75", "False", 75},
    };
    for (const Case& c : cases) {
        writeConfigFile(QStringLiteral("todo.xml"),
                        QByteArray("<root><todo><item><subject>x</subject><done>") + c.done +
                            "</done><completion>" + c.completion + "</completion></item></todo></root>");
        TTodoList list;
        ASSERT_TRUE(list.LoadFromFile());
        ASSERT_EQ(list.Items().Count(), 1);
        EXPECT_EQ(list.Items()[0]->Completion, c.expected) << c.completion << " " << c.done;
    }
}

// Group names are trimmed before they are matched without regard to case. The third one, a line
// break, a tab and a blank around "work", is trimmed to "work" and then takes the spelling "Work"
// met first. A name of blanks alone is trimmed to nothing, which means no group, and adds no name
// to Groups.
TEST_F(TodoTest, GroupsWithBlanksAroundThemReadAsOneGroup)
{
    writeConfigFile(QStringLiteral("todo.xml"),
                    "<root><todo>"
                    "<item><subject>a</subject><group>Work</group></item>"
                    "<item><subject>b</subject><group>Work </group></item>"
                    "<item><subject>c</subject><group>\r\n\t work\r\n</group></item>"
                    "<item><subject>d</subject><group>   </group></item>"
                    "</todo></root>");
    TTodoList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_EQ(list.Items().Count(), 4);
    EXPECT_EQ(list.Groups(), QStringList{QStringLiteral("Work")});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list.Items()[i]->Group, QStringLiteral("Work")) << i;
    EXPECT_TRUE(list.Items()[3]->Group.isEmpty());
}

// The return value tells a missing file (false) from a file that is there but holds no entries
// (true). All three cases leave the list empty and show no message, so a first start without a
// file is no error for the user.
TEST_F(TodoTest, MissingFileAndMissingBodyGiveAnEmptyList)
{
    TTodoList list;
    EXPECT_FALSE(list.LoadFromFile());
    EXPECT_EQ(list.Items().Count(), 0);

    writeConfigFile(QStringLiteral("todo.xml"), "<root><header><version>1</version></header></root>");
    EXPECT_TRUE(list.LoadFromFile());
    EXPECT_EQ(list.Items().Count(), 0);

    writeConfigFile(QStringLiteral("todo.xml"), "<root><todo>\r\n  </todo></root>");
    EXPECT_TRUE(list.LoadFromFile());
    EXPECT_EQ(list.Items().Count(), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(TodoTest, DeleteOldFinishedGoesByFinishDateOnly)
{
    TTodoList list;
    TTodoListItem* finished = list.Add();
    finished->FinishDate = qvdt::Encode(2024, 3, 1);
    finished->Group = QStringLiteral("Old");
    TTodoListItem* deletedToo = list.Add();
    deletedToo->FinishDate = qvdt::Encode(2024, 3, 1);
    deletedToo->Deleted = true;
    // This entry is done but has no finish date, so its age is unknown and it has to stay.
    TTodoListItem* doneWithoutDate = list.Add();
    doneWithoutDate->Done = true;
    doneWithoutDate->Group = QStringLiteral("Kept");
    list.UpdateGroups(QStringList{QStringLiteral("Old"), QStringLiteral("Kept")});
    // The ids are copied out before the deletion, so that the checks after it need no pointer to
    // an entry that is gone by then.
    const TItemId keptId = doneWithoutDate->Id();
    const TItemId finishedId = finished->Id();

    // The limit is strict: 1 March plus 30 days is exactly 31 March 00:00, and at that moment
    // nothing is removed, not even the entry marked Deleted. One millisecond later, below, both
    // dated entries go.
    setNow(QDateTime(QDate(2024, 3, 31), QTime(0, 0)));
    list.DeleteOldFinished(30);
    EXPECT_EQ(list.Items().Count(), 3); // 1 March + 30 days is not yet before now
    EXPECT_EQ(list.Groups(), (QStringList{QStringLiteral("Kept"), QStringLiteral("Old")}));

    setNow(QDateTime(QDate(2024, 3, 31), QTime(0, 0, 0, 1)));
    list.DeleteOldFinished(30);
    ASSERT_EQ(list.Items().Count(), 1);
    EXPECT_EQ(list.Items()[0]->Id(), keptId);
    EXPECT_EQ(list.FindById(finishedId), nullptr);
    // The group of the removed entry is no longer offered.
    EXPECT_EQ(list.Groups(), QStringList{QStringLiteral("Kept")});
}

TEST_F(TodoTest, GroupsAndGroupColours)
{
    TTodoList list;
    TTodoListItem* a = list.Add();
    a->Group = QStringLiteral("Work");
    list.UpdateGroups(a->Group);
    TTodoListItem* b = list.Add();
    // GetGroupName turns a typed name into the spelling already in use, so "WORK" becomes "Work"
    // and no second group arises.
    b->Group = list.GetGroupName(QStringLiteral("WORK"));
    list.UpdateGroups(b->Group);
    TTodoListItem* c = list.Add();
    c->Group = QStringLiteral("home");
    list.UpdateGroups(c->Group);
    list.UpdateGroups(QStringLiteral("   "));
    EXPECT_EQ(b->Group, QStringLiteral("Work"));
    // Names are sorted without regard to case; by character code "Work" would come before "home".
    // The blank name passed just before has added nothing.
    EXPECT_EQ(list.Groups(), (QStringList{QStringLiteral("home"), QStringLiteral("Work")}));

    c->Group = QStringLiteral("Work");
    // An empty name adds no group but still drops the unused ones: c was the last entry in "home",
    // so that name disappears.
    list.UpdateGroups(QString());
    EXPECT_EQ(list.Groups(), QStringList{QStringLiteral("Work")});

    EXPECT_EQ(list.GetGroupColor(nullptr, QStringLiteral("none")), clWindowText);
    b->GroupColor = clBlue;
    // SetGroupColor hands b's colour on to the other entries of its group. Setting GroupColor
    // alone, as done for c below, changes just that one entry and leaves the group with mixed
    // colours.
    list.SetGroupColor(b);
    EXPECT_EQ(a->GroupColor, clBlue);
    EXPECT_EQ(c->GroupColor, clBlue);
    c->GroupColor = clRed;
    // With mixed colours the last member counts: a and b are blue, c is red, so the group gives
    // red. Passing c leaves it out of the search, and the answer is blue; an entry being moved
    // thus can't supply its own old colour.
    EXPECT_EQ(list.GetGroupColor(nullptr, QStringLiteral("work")), clRed);
    EXPECT_EQ(list.GetGroupColor(c, QStringLiteral("work")), clBlue);
}

// The batch forms give what the one-entry forms give one call after the
// other: names of other letter case, names no entry uses, blank names,
// entries already in the group, and colours taken from entries moved just
// before.
TEST_F(TodoTest, BatchGroupUpdatesGiveWhatOneCallPerEntryGives)
{
    struct Entry
    {
        const char* group;
        TColor color;
    };
    const Entry entries[] = {{"Work", clNavy},  {"home", clRed}, {"", clWindowText},
                             {"work", clGreen}, {"Old", clTeal}, {"", clWindowText}};
    // Builds the same starting list each time, so entries of two lists can be matched by index.
    // The fifth entry is renamed afterwards without UpdateGroups: "Old" stays among the names
    // although no entry uses it, and the next update has to clear it away.
    auto make = [&](TTodoList& list) {
        for (const Entry& entry : entries) {
            TTodoListItem* item = list.Add();
            item->Group = QString::fromLatin1(entry.group);
            item->GroupColor = entry.color;
            list.UpdateGroups(item->Group);
        }
        // A name kept in the list that no entry uses any more.
        list.Items()[4]->Group = QStringLiteral("Home");
    };
    // In the first case the members of "Work" are entries 0 (navy) and 3 (green); the last one
    // counts, so entries 2 and 5 both turn green. In the last case entry 4 takes red from entry 1,
    // and entry 2 then takes its red from entry 4, which has only just been moved.
    const struct
    {
        QList<int> moved; // entries moved into the group, in this order
        const char* group;
    } cases[] = {
        {{2, 5}, "Work"},    // two entries without a group join one whose last member is green
        {{5, 0, 2}, "work"}, // a member moved again, the lower-case spelling
        {{1}, "New"},        // a group no entry had
        {{3, 1, 0}, ""},     // out of every group
        {{4, 2}, "home"},
    };
    for (const auto& c : cases) {
        TTodoList oneByOne;
        TTodoList batch;
        make(oneByOne);
        make(batch);
        const QString name = QString::fromLatin1(c.group);
        QList<TTodoListItem*> items;
        for (const int i : c.moved) {
            TTodoListItem* item = oneByOne.Items()[i];
            // These three steps are the reference the batch is measured against. The colour is
            // looked up anew for each entry, after the earlier ones have moved, and the entry
            // itself is left out of that lookup.
            item->Group = name;
            item->GroupColor = oneByOne.GetGroupColor(item, name);
            oneByOne.UpdateGroups(item->Group);
            items << batch.Items()[i];
        }
        batch.MoveToGroup(items, name);
        // The names are read from the entries after the move, as the reference does, and not from
        // the case table. MoveToGroup changes entries; the list of names follows only through
        // UpdateGroups.
        QStringList names;
        for (TTodoListItem* item : items)
            names << item->Group;
        batch.UpdateGroups(names);
        EXPECT_EQ(batch.Groups(), oneByOne.Groups()) << c.group;
        // Entries that were not moved are compared too, so a batch call that recoloured the rest
        // of the group would show up.
        for (int i = 0; i < oneByOne.Items().Count(); ++i) {
            EXPECT_EQ(batch.Items()[i]->Group, oneByOne.Items()[i]->Group) << c.group << " " << i;
            EXPECT_EQ(batch.Items()[i]->GroupColor, oneByOne.Items()[i]->GroupColor) << c.group << " " << i;
        }
    }
    // Names given in another letter case than a group that only now drops
    // out: the first call drops the old spelling, the later one comes in.
    TTodoList list;
    TTodoListItem* item = list.Add();
    item->Group = QStringLiteral("Work");
    list.UpdateGroups(item->Group);
    item->Group = QStringLiteral("work");
    // "Home" belongs to no entry and so is not taken in, even though it was passed.
    list.UpdateGroups(QStringList{QStringLiteral("Home"), QStringLiteral("work")});
    EXPECT_EQ(list.Groups(), QStringList{QStringLiteral("work")});
}

TEST_F(TodoTest, PriorityValuesAndNames)
{
    TTodoListItem item;
    EXPECT_EQ(item.GetPriority(), 1);
    // Numbers outside 0 to 3 are stored as 1. As 4 follows 3, a setter that merely ignored a bad
    // number would leave 3 and fail.
    for (const auto& [value, stored] : {std::pair{0, 0}, {3, 3}, {4, 1}, {-1, 1}}) {
        item.SetPriority(value);
        EXPECT_EQ(item.GetPriority(), stored) << value;
    }
    // An unknown or empty name gives 2, unlike a bad number, which gives 1. Blanks and line breaks
    // are cut off at the ends only: " low " is 3, but "lo w" is no known name and gives 2.
    for (const auto& [name, value] : {std::pair{"Urgent", 0},
                                      {"HIGH", 1},
                                      {"normal", 2},
                                      {"low", 3},
                                      {"", 2},
                                      {"x", 2},
                                      {" low ", 3},
                                      {"\r\n\turgent\r\n", 0},
                                      {"lo w", 2}}) {
        item.SetPriorityByName(QString::fromLatin1(name));
        EXPECT_EQ(item.GetPriority(), value) << name;
    }
}

TEST_F(TodoTest, WritesTheFileOnlyWhenTheListChanged)
{
    writeConfigFile(QStringLiteral("todo.xml"), golden(QStringLiteral("todo.xml")));
    TTodoList list;
    ASSERT_TRUE(list.LoadFromFile());
    // The rolling copy "_bak" is made by every write: none means no write.
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_FALSE(QFile::exists(configFile(QStringLiteral("todo.xml_bak"))));

    list.Items()[1]->Memo = QStringLiteral("changed");
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_TRUE(readConfigFile(QStringLiteral("todo.xml")).contains("<memo>changed</memo>"));
    ASSERT_TRUE(QFile::exists(configFile(QStringLiteral("todo.xml_bak"))));

    // Unchanged since that write: the file and its copy stay as they are.
    writeConfigFile(QStringLiteral("todo.xml_bak"), "marker");
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml_bak")), QByteArray("marker"));

    // A file changed or removed behind the list's back is written again.
    const QByteArray written = readConfigFile(QStringLiteral("todo.xml"));
    // The list itself is unchanged here; only the file differs. The save has to look at the file
    // as well, or the older content put back here would stay.
    writeConfigFile(QStringLiteral("todo.xml"), golden(QStringLiteral("todo.xml")));
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), written);
    ASSERT_TRUE(QFile::remove(configFile(QStringLiteral("todo.xml"))));
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), written);

    // A new entry and a deletion are changes like any other.
    list.Add()->Subject = QStringLiteral("new one");
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_TRUE(readConfigFile(QStringLiteral("todo.xml")).contains("new one"));
    list.Items()[list.Items().Count() - 1]->Deleted = true;
    ASSERT_TRUE(list.SaveToFile());
    // Once the added entry is marked deleted, the file is byte for byte what it was before, so
    // neither step leaves a trace.
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml")), written);
}

// The changes run in order on one list, so each starts from the state left by those before it and
// their order matters. The entry added near the end has no finish date and outlasts the purge,
// which leaves Clear something to remove.
TEST_F(TodoTest, EveryKindOfChangeIsWritten)
{
    writeConfigFile(QStringLiteral("todo.xml"), golden(QStringLiteral("todo.xml")));
    TTodoList list;
    ASSERT_TRUE(list.LoadFromFile());
    ASSERT_TRUE(list.SaveToFile());
    auto item = [&list](int index) { return list.Items()[index]; };
    const TDateTime day = qvdt::Encode(2024, 6, 1);
    expectEveryChangeWritten(QStringLiteral("todo.xml"), [&] { return list.SaveToFile(); },
                             {
                                 {"subject", [&] { item(0)->Subject = QStringLiteral("buy oat milk"); }},
                                 {"group", [&] { item(0)->Group = QStringLiteral("Home"); }},
                                 {"priority", [&] { item(0)->SetPriority(0); }},
                                 {"done", [&] { item(2)->Done = true; }},
                                 {"completion", [&] { item(0)->Completion = 41; }},
                                 {"finish date set", [&] { item(0)->FinishDate = day; }},
                                 {"due date by a millisecond", [&] { item(1)->DueDate += 1.0 / 86400000; }},
                                 {"reminder cleared", [&] { item(1)->ReminderDate = 0; }},
                                 // The same day moved from one date to the other.
                                 {"date swapped",
                                  [&] {
                                      // The save in between makes the due date the stored state.
                                      // Moving the same day to the finish date then changes only
                                      // its field, which a comparison of bare values would miss.
                                      item(2)->DueDate = day;
                                      list.SaveToFile();
                                      item(2)->DueDate = 0;
                                      item(2)->FinishDate = day;
                                  }},
                                 {"memo", [&] { item(1)->Memo += QLatin1Char('!'); }},
                                 {"group colour", [&] { item(2)->GroupColor = clBlue; }},
                                 {"texts moved between fields",
                                  [&] {
                                      // Both states read "abc" when subject and group are joined,
                                      // so a comparison of texts strung together without a
                                      // separator would see no change.
                                      item(0)->Subject = QStringLiteral("ab");
                                      item(0)->Group = QStringLiteral("c");
                                      list.SaveToFile();
                                      item(0)->Subject = QStringLiteral("a");
                                      item(0)->Group = QStringLiteral("bc");
                                  }},
                                 {"marked deleted", [&] { item(2)->Deleted = true; }},
                                 {"added", [&] { list.Add()->Subject = QStringLiteral("new"); }},
                                 {"old finished ones deleted", [&] { list.DeleteOldFinished(0); }},
                                 {"cleared", [&] { list.Clear(); }},
                             });

    // A change undone before the save leaves the file alone.
    TTodoListItem* added = list.Add();
    added->Subject = QStringLiteral("kept");
    ASSERT_TRUE(list.SaveToFile());
    writeConfigFile(QStringLiteral("todo.xml_bak"), "marker");
    // What counts is the content at the time of the save, not whether a field was assigned in
    // between.
    added->Subject = QStringLiteral("changed");
    added->Subject = QStringLiteral("kept");
    ASSERT_TRUE(list.SaveToFile());
    EXPECT_EQ(readConfigFile(QStringLiteral("todo.xml_bak")), QByteArray("marker"));
}
