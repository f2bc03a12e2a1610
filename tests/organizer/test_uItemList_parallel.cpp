// The work spread over threads when large lists are read and sorted: the
// ranges cover every index once, the parallel sort gives exactly the order
// of the plain stable sort, and large list files read back exactly what was
// saved, in the same order.
#include "organizertest.h"

#include "SPSource.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uItemList.h"
#include "uPlanner.h"
#include "uTodo.h"

#include <QCollator>
#include <QRandomGenerator>

#include <atomic>
#include <cstring>

namespace {

struct Keyed : TListItem
{
    using TListItem::TListItem;

    int Key = 0;
    int Position = 0; // before the sort
};

class ParallelListTest : public OrganizerTest
{
};

std::vector<int> positionsOf(const TOwnedItemList<Keyed>& list)
{
    std::vector<int> positions;
    for (const Keyed* item : list)
        positions.push_back(item->Position);
    return positions;
}

} // namespace

TEST(ForRangesInParallel, CoversEveryIndexOnce)
{
    struct Case
    {
        int count;
        int minPerThread;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {7, 1}, {100, 1000}, {4095, 1024}, {50000, 2048}, {99999, 7}};
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> seen(static_cast<size_t>(c.count));
        ForRangesInParallel(c.count, c.minPerThread, [&](int begin, int end) {
            for (int i = begin; i < end; ++i)
                ++seen[static_cast<size_t>(i)];
        });
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(seen[static_cast<size_t>(i)], 1) << c.count << " at " << i;
    }
}

// Items made on several threads follow the items already there in index
// order, with ids in a row, each found by its id.
TEST(AppendMadeInParallel, AppendsInIndexOrderWithIdsInARow)
{
    for (const int count : {0, 1, 2047, 30001}) {
        TOwnedItemList<Keyed> list;
        list.Append(std::make_unique<Keyed>())->Position = -1;
        list.AppendMadeInParallel(count, 1024, [](TReservedItemId id, int index) {
            auto item = std::make_unique<Keyed>(id);
            item->Position = index;
            return item;
        });
        ASSERT_EQ(list.Count(), count + 1);
        EXPECT_EQ(list[0]->Position, -1);
        for (int i = 1; i <= count; ++i) {
            ASSERT_EQ(list[i]->Position, i - 1) << count;
            ASSERT_EQ(list.FindById(list[i]->Id()), list[i]) << count;
            if (i > 1) {
                ASSERT_EQ(list[i]->Id(), list[i - 1]->Id() + 1) << count;
            }
        }
        EXPECT_GT(NewItemId(), count > 0 ? list[count]->Id() : list[0]->Id());
    }
}

// Lists with few distinct keys (so that the order of equal items shows),
// with and without a sorted beginning, sorted already, reversed, one key.
TEST(StableSortByKeyInParallel, GivesTheOrderOfTheStableSort)
{
    struct Case
    {
        const char* what;
        int count;
        int sortedPrefix; // items at the start that are in order already
        int distinctKeys; // 0: keys in falling order
    };
    const Case cases[] = {
        {"small", 50, 0, 5},
        {"large, few keys", 60000, 0, 40},
        {"large, many keys", 45001, 0, 100000},
        {"sorted beginning", 70000, 30000, 300},
        {"sorted beginning and one added", 20001, 20000, 300},
        {"falling", 33333, 0, 0},
        {"one key", 40000, 0, 1},
    };
    for (const Case& c : cases) {
        QRandomGenerator random(c.count);
        std::vector<int> keys(static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i)
            keys[static_cast<size_t>(i)] = c.distinctKeys == 0 ? c.count - i : random.bounded(c.distinctKeys);
        std::sort(keys.begin(), keys.begin() + c.sortedPrefix);

        TOwnedItemList<Keyed> plain;
        TOwnedItemList<Keyed> parallel;
        for (int i = 0; i < c.count; ++i) {
            for (TOwnedItemList<Keyed>* list : {&plain, &parallel}) {
                Keyed* item = list->Append(std::make_unique<Keyed>());
                item->Key = keys[static_cast<size_t>(i)];
                item->Position = i;
            }
        }
        const auto less = [](const Keyed* a, const Keyed* b) { return a->Key < b->Key; };
        plain.StableSort(less);
        parallel.StableSortByKeyInParallel([](const Keyed* item) { return item->Key; },
                                           [] { return [](int a, int b) { return a < b; }; });

        EXPECT_EQ(positionsOf(parallel), positionsOf(plain)) << c.what;
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(parallel.FindById(parallel[i]->Id()), parallel[i]) << c.what;
    }
}

// Texts as keys, compared by a case-blind collator as the to-do list sorts
// them: empty texts, case and accent variants, texts beyond the BMP and
// equal texts in several spellings keep the order of the plain stable sort
// through the items.
TEST(StableSortByKeyInParallel, TextKeysGiveTheOrderOfTheCollatorSort)
{
    const QStringList odd = {QString(),
                             QStringLiteral(""),
                             QStringLiteral(" "),
                             QStringLiteral("a"),
                             QStringLiteral("A"),
                             QStringLiteral("\u00e4"),
                             QStringLiteral("\u00c4"),
                             QStringLiteral("ab"),
                             QStringLiteral("aB"),
                             QStringLiteral("Zebra"),
                             QStringLiteral("zebra "),
                             QStringLiteral("\u0141\u00f3d\u017a"),
                             QString::fromUcs4(U"\U0001F600 smile"),
                             QString::fromUcs4(U"\U00010400x"),
                             QString::fromUcs4(U"\U00010428x"),
                             QStringLiteral("\u200b"),
                             QStringLiteral("10"),
                             QStringLiteral("9")};
    for (const int count : {40, 30000}) {
        QRandomGenerator random(static_cast<quint32>(count));
        TOwnedItemList<TTodoListItem> plain;
        TOwnedItemList<TTodoListItem> parallel;
        std::vector<const TTodoListItem*> made;
        for (int i = 0; i < count; ++i) {
            const QString subject = random.bounded(3) == 0
                                        ? odd[random.bounded(odd.size())]
                                        : QStringLiteral("Task %1").arg(random.bounded(count / 4 + 1));
            for (TOwnedItemList<TTodoListItem>* list : {&plain, &parallel}) {
                TTodoListItem* item = list->Append(std::make_unique<TTodoListItem>());
                item->Subject = subject;
                item->Completion = i;
            }
        }
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        plain.StableSort([&collator](const TTodoListItem* a, const TTodoListItem* b) {
            return collator.compare(a->Subject, b->Subject) < 0;
        });
        parallel.StableSortByKeyInParallel([](const TTodoListItem* item) { return QStringView(item->Subject); },
                                           [] {
                                               auto own = std::make_shared<QCollator>();
                                               own->setCaseSensitivity(Qt::CaseInsensitive);
                                               return [own](QStringView a, QStringView b) {
                                                   return own->compare(a, b) < 0;
                                               };
                                           });
        ASSERT_EQ(parallel.Count(), count);
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(parallel[i]->Completion, plain[i]->Completion) << count << " at " << i;
    }
}

// A to-do file large enough to be read on several threads: entries in the
// order of the collator (equal subjects in file order), each group under
// the spelling of its first entry, every value as saved.
TEST_F(ParallelListTest, LargeTodoFileReadsLikeTheEntriesOneByOne)
{
    constexpr int count = 12000;
    const QStringList groupSpellings = {QStringLiteral("Work"),
                                        QStringLiteral("WORK"),
                                        QStringLiteral("home"),
                                        QStringLiteral("Home"),
                                        QString(),
                                        QStringLiteral(" ")};
    std::vector<QString> subjects;
    std::vector<QString> groupsSaved;
    {
        TTodoList list;
        QRandomGenerator random(11);
        for (int i = 0; i < count; ++i) {
            TTodoListItem* item = list.Add();
            item->Subject = QStringLiteral("%1 task %2")
                                .arg(random.bounded(2) ? QStringLiteral("Alpha") : QStringLiteral("alpha"))
                                .arg(random.bounded(500));
            item->Group = groupSpellings[random.bounded(groupSpellings.size())];
            item->SetPriority(i % 4);
            item->Done = i % 5 == 0;
            item->Completion = i % 100;
            item->DueDate = qvdt::Encode(2024, 1, 1) + i % 400;
            item->ReminderDate = i % 3 == 0 ? qvdt::Encode(2024, 2, 1, 8, i % 60, 0) : 0;
            item->Memo = i % 7 == 0 ? QStringLiteral("memo %1").arg(i) : QString();
            item->GroupColor = i % 2 ? clRed : clWindowText;
            subjects.push_back(item->Subject);
            // Read back without the blanks around it.
            groupsSaved.push_back(item->Group.trimmed());
        }
        ASSERT_TRUE(list.SaveToFile());
    }
    TTodoList loaded;
    ASSERT_TRUE(loaded.LoadFromFile());
    ASSERT_EQ(loaded.Items().Count(), count);

    // The file order, stably sorted with the collator.
    std::vector<int> expected(count);
    for (int i = 0; i < count; ++i)
        expected[static_cast<size_t>(i)] = i;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return collator.compare(subjects[static_cast<size_t>(a)], subjects[static_cast<size_t>(b)]) < 0;
    });
    for (int i = 0; i < count; ++i) {
        const int from = expected[static_cast<size_t>(i)];
        const TTodoListItem* item = loaded.Items()[i];
        ASSERT_EQ(item->Subject, subjects[static_cast<size_t>(from)]) << i;
        ASSERT_EQ(item->DueDate, qvdt::Encode(2024, 1, 1) + from % 400) << i;
        ASSERT_EQ(item->Done, from % 5 == 0) << i;
        ASSERT_EQ(item->Completion, from % 5 == 0 ? 100 : from % 100) << i;
        ASSERT_EQ(item->GetPriority(), from % 4) << i;
        ASSERT_EQ(item->Memo, from % 7 == 0 ? QStringLiteral("memo %1").arg(from) : QString()) << i;
    }
    // A group is read in the spelling of its first entry in the file; blank
    // names read as no group.
    QHash<QString, QString> firstSpelling;
    for (const QString& group : groupsSaved) {
        if (!group.trimmed().isEmpty() && !firstSpelling.contains(group.toCaseFolded()))
            firstSpelling.insert(group.toCaseFolded(), group);
    }
    for (int i = 0; i < count; ++i) {
        const QString& saved = groupsSaved[static_cast<size_t>(expected[static_cast<size_t>(i)])];
        ASSERT_EQ(loaded.Items()[i]->Group, firstSpelling.value(saved.toCaseFolded(), saved)) << i;
    }
    EXPECT_EQ(loaded.Groups().size(), 2);
}

// The group names read back as the entry by entry update keeps them: each
// name in the spelling of its first non-blank entry (the names known before
// the read count for the first entry only), names without the blanks
// around them, the group list in the same order. Small and large files, read into an empty
// list and into one that knows names already.
TEST_F(ParallelListTest, GroupSpellingsFollowTheEntryByEntryUpdate)
{
    const QStringList spellings = {QStringLiteral("Work"),   QStringLiteral("WORK"),    QStringLiteral("work"),
                                   QStringLiteral(" "),      QString(),                 QStringLiteral("\t"),
                                   QStringLiteral("Home"),   QStringLiteral("hOME"),    QStringLiteral(" Home"),
                                   QStringLiteral("Stra\u00dfe"), QStringLiteral("STRASSE"), QStringLiteral("\u01c5"),
                                   QStringLiteral("\u01c6"), QStringLiteral("\u01c4"),  QStringLiteral("Car")};
    struct Case
    {
        const char* what;
        int count;
        QString firstGroup; // of the first entry; a random spelling when null
    };
    const Case cases[] = {
        {"one entry", 1, QStringLiteral("work")},
        {"small", 40, QString()},
        {"large", 20000, QString()},
        {"large, first entry blank", 20000, QStringLiteral(" ")},
        {"large, first entry in another spelling", 20000, QStringLiteral("hOME")},
    };
    TTodoList list;
    QStringList knownBefore;
    for (const Case& c : cases) {
        QRandomGenerator random(static_cast<quint32>(c.count) + static_cast<quint32>(std::strlen(c.what)));
        std::vector<QString> saved;
        {
            TTodoList writer;
            for (int i = 0; i < c.count; ++i) {
                TTodoListItem* item = writer.Add();
                item->Subject = QStringLiteral("Task %1").arg(i, 6, 10, QLatin1Char('0'));
                item->Group = i == 0 && !c.firstGroup.isNull() ? c.firstGroup
                                                               : spellings[random.bounded(spellings.size())];
                // Read back without the blanks around it.
                saved.push_back(item->Group.trimmed());
            }
            ASSERT_TRUE(writer.SaveToFile());
        }
        // The entry by entry update.
        QHash<QString, QString> known;
        for (const QString& group : std::as_const(knownBefore))
            known.insert(group.toCaseFolded(), group);
        std::vector<QString> expected;
        for (size_t i = 0; i < saved.size(); ++i) {
            const QString folded = saved[i].toCaseFolded();
            const QString group = known.value(folded, saved[i]);
            if (i == 0)
                known.clear();
            if (!group.trimmed().isEmpty() && !known.contains(folded))
                known.insert(folded, group);
            expected.push_back(group);
        }
        QStringList expectedGroups = known.values();
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(expectedGroups.begin(), expectedGroups.end(),
                         [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });

        ASSERT_TRUE(list.LoadFromFile()) << c.what;
        ASSERT_EQ(list.Items().Count(), c.count) << c.what;
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(list.Items()[i]->Group, expected[static_cast<size_t>(i)]) << c.what << " at " << i;
        EXPECT_EQ(list.Groups(), expectedGroups) << c.what;
        knownBefore = list.Groups();
    }
}

// Large contact, alarm and calendar files (with yearly entries): every entry back in file order
// with its values (the saved bytes are produced again unchanged).
TEST_F(ParallelListTest, LargeContactAlarmAndCalendarFilesReadBackInFileOrder)
{
    constexpr int count = 9000;
    {
        TAdrList contacts;
        TAlarmList alarms;
        TSPPlannerSource source;
        TPlanner planner;
        planner.Source = &source;
        for (int i = 0; i < count; ++i) {
            TAdrItem* contact = contacts.Add();
            contact->Name = QStringLiteral("Name %1").arg(count - i);
            contact->FirstName = QStringLiteral("First %1").arg(i % 13);
            contact->BirthdayReminder = i % 2 == 0;
            contact->BirthdayReminderDaysBefore = i % 4;
            contact->Birthday1Name = QStringLiteral("Birthday");
            contact->Birthday1Date = qvdt::Encode(1970, 1, 1) + i;

            TAlarmItem* alarm = alarms.Add();
            alarm->Info = QStringLiteral("Alarm %1").arg(i);
            alarm->RemindTime = qvdt::Encode(2025, 1, 1) + i / 24.0;
            alarm->Wed = i % 3 == 0;

            const TDateTime start = qvdt::Encode(2025, 1, 1) + (count - i) / 10.0;
            const bool allDay = i % 9 == 0;
            TSPPlanItem* entry = source.AddItem(
                QStringLiteral("resource1"), JoinSubjectAndMemo(QStringLiteral("Entry %1").arg(i), QString()),
                allDay ? AllDayStart(start) : start, allDay ? AllDayEnd(start) : start + 0.05, allDay, false,
                clRed, 2);
            auto data = std::make_unique<TPlannerItem>();
            data->Subject = QStringLiteral("Entry %1").arg(i);
            data->RemindMinutesBefore = i % 30;
            entry->SetData(std::move(data));

            TPlannerItemYearly* yearly = planner.AddYearly();
            yearly->Subject = QStringLiteral("Yearly %1").arg(i);
            yearly->Date = qvdt::Encode(1980, 1, 1) + i;
            yearly->RemindDaysBefore = i % 5;
        }
        ASSERT_TRUE(contacts.SaveToFile());
        ASSERT_TRUE(alarms.SaveToFile());
        ASSERT_TRUE(planner.SaveToFile());
    }
    const auto bytesOf = [this](const char* name) {
        QFile file(configDir.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray contactBytes = bytesOf("contacts.xml");
    const QByteArray alarmBytes = bytesOf("alarm.xml");
    const QByteArray calendarBytes = bytesOf("planner.xml");

    TAdrList contacts;
    TAlarmList alarms;
    TSPPlannerSource source;
    TPlanner planner;
    planner.Source = &source;
    ASSERT_TRUE(contacts.LoadFromFile());
    ASSERT_TRUE(alarms.LoadFromFile());
    ASSERT_TRUE(planner.LoadFromFile());
    ASSERT_EQ(contacts.Items().Count(), count);
    ASSERT_EQ(alarms.Items().Count(), count);
    ASSERT_EQ(source.Count(), count);
    ASSERT_EQ(planner.Yearly().Count(), count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(contacts.Items()[i]->Name, QStringLiteral("Name %1").arg(count - i));
        ASSERT_EQ(contacts.Items()[i]->Birthday1Date, qvdt::Encode(1970, 1, 1) + i);
        ASSERT_EQ(alarms.Items()[i]->Info, QStringLiteral("Alarm %1").arg(i));
        ASSERT_EQ(alarms.Items()[i]->Wed, i % 3 == 0);
    }
    // The values written again give the same bytes: nothing was lost or
    // moved (the files are rewritten in the list's own order).
    QFile::remove(configDir.filePath(QStringLiteral("contacts.xml")));
    QFile::remove(configDir.filePath(QStringLiteral("alarm.xml")));
    QFile::remove(configDir.filePath(QStringLiteral("planner.xml")));
    ASSERT_TRUE(contacts.SaveToFile());
    ASSERT_TRUE(alarms.SaveToFile());
    ASSERT_TRUE(planner.SaveToFile());
    EXPECT_EQ(bytesOf("contacts.xml"), contactBytes);
    EXPECT_EQ(bytesOf("alarm.xml"), alarmBytes);
    EXPECT_EQ(bytesOf("planner.xml"), calendarBytes);
}
