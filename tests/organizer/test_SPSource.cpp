/*
 * Tests the planner source without any widget: the cache of requested periods, the sorted entry
 * list, change notifications, deletion, backups, and adding in bulk. Entries are put in through
 * AddItem and read back by index, and that read is what sorts or merges late additions. Several
 * tests therefore read Items(0) first, to make sure that later changes meet a list already in
 * order. Changes reach OnChange and the links at once, or together at EndUpdate when made inside
 * an update.
 */
#include "SPSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Period = std::pair<double, double>;

// Records the periods a source asks for and adds no entries. The handler keeps a pointer to this
// object, so a log must stay where it was built.
struct RequestLog
{
    TSPCustomSource source;
    // Periods announced through the event, in the order they came; stored() gives what the source
    // remembers, which can differ once periods are merged.
    QList<Period> fired;

    RequestLog()
    {
        source.OnRequestItems = [this](TSPCustomSource*, TDateTime s, TDateTime e) { fired.append({s, e}); };
    }

    QList<Period> stored() const
    {
        QList<Period> result;
        for (const TSPRequest& r : source.Requests())
            result.append({r.StartTime, r.EndTime});
        return result;
    }
};

// Fixes what the tests don't vary: resource, no colour, not private, kind 2. Start and end are
// plain day numbers.
TSPPlanItem* add(TSPCustomSource& source, double start, double end, bool allDay = false,
                 const QString& subject = QString())
{
    return source.AddItem(QStringLiteral("resource1"), subject, start, end, allDay, false, clNone, 2);
}

// Reading by index brings the list into order first, so the result shows the sorted order and not
// the order of adding.
QStringList subjects(const TSPCustomSource& source)
{
    QStringList result;
    for (int i = 0; i < source.Count(); ++i)
        result << source.Items(i)->Subject();
    return result;
}

} // namespace

// The source asks only for what it hasn't asked for yet. With 10 to 20 known, a request for 5 to
// 25 fires 5 to 10 and 20 to 25, and a later one for 12 to 18 fires nothing.
TEST(PlannerSource, RequestCacheSplitsAndMergesPeriods)
{
    struct Case
    {
        const char* name;
        QList<Period> requests;
        QList<Period> fired;
        QList<Period> stored;
    };
    // Each case lists the requests, then the periods expected to fire, then those stored. A new
    // period is joined to a stored one that ends at its start, but not to one that begins at its
    // end. The two outer pieces of a split request stay on their own. A zero-length period is
    // remembered too, so repeating it fires nothing.
    const Case cases[] = {
        {"touching after merges", {{0, 10}, {10, 20}}, {{0, 10}, {10, 20}}, {{0, 20}}},
        {"touching before stays apart", {{10, 20}, {0, 10}}, {{10, 20}, {0, 10}}, {{10, 20}, {0, 10}}},
        {"inside and equal fire nothing", {{10, 20}, {12, 18}, {10, 20}}, {{10, 20}}, {{10, 20}}},
        {"around is split at the borders",
         {{10, 20}, {5, 25}, {12, 18}},
         {{10, 20}, {5, 10}, {20, 25}},
         {{10, 20}, {5, 10}, {20, 25}}},
        {"overlapping the end", {{0, 10}, {5, 15}}, {{0, 10}, {10, 15}}, {{0, 15}}},
        {"zero length outside", {{0, 10}, {30, 30}, {30, 30}}, {{0, 10}, {30, 30}}, {{0, 10}, {30, 30}}},
    };
    for (const Case& c : cases) {
        // A fresh source for each case, since periods left from the last one would suppress
        // requests.
        RequestLog log;
        for (const Period& p : c.requests)
            log.source.RequestItems(p.first, p.second);
        EXPECT_EQ(log.fired, c.fired) << c.name;
        EXPECT_EQ(log.stored(), c.stored) << c.name;
    }

    RequestLog log;
    log.source.RequestItems(0, 10);
    log.source.RequestItems(20, 30);
    // Forgets the first two events, so that only those of ReRequest are compared.
    log.fired.clear();
    log.source.ReRequest();
    EXPECT_EQ(log.fired, (QList<Period>{{0, 10}, {20, 30}}));
    // Asking again must not store the periods a second time.
    EXPECT_EQ(log.stored().size(), 2);
}

// Entries go by start, then by end; at equal times all-day ones come first. B stands before A
// although A was added first, so insertion order doesn't decide between different subjects.
TEST(PlannerSource, ItemOrderAndLazySorting)
{
    TSPCustomSource source;
    source.BeginUpdate();
    add(source, 5, 6, false, QStringLiteral("late"));
    add(source, 1, 3, false, QStringLiteral("A"));
    add(source, 1, 3, false, QStringLiteral("B"));
    add(source, 1, 3, true, QStringLiteral("all day"));
    add(source, 1, 2, false, QStringLiteral("short"));
    source.EndUpdate();
    EXPECT_EQ(subjects(source), (QStringList{QStringLiteral("short"), QStringLiteral("all day"), QStringLiteral("B"),
                                             QStringLiteral("A"), QStringLiteral("late")}));

    // A changed entry moves to its new place; the others keep theirs.
    TSPPlanItem* late = source.Items(4);
    // The start goes from 5 to 0, ahead of all others, so the entry moves from index 4 to 0. Its
    // end at 6 is still later and stays.
    late->SetStartTime(0);
    EXPECT_EQ(source.Items(0), late);
    EXPECT_EQ(source.IndexOf(late), 0);
    EXPECT_EQ(source.FindById(late->Id()), late);
    // IndexOf must agree with Items for every entry, not only for the moved one, as the move
    // shifts the others by one place.
    for (int i = 0; i < source.Count(); ++i)
        EXPECT_EQ(source.IndexOf(source.Items(i)), i);
}

// Entries added after the list was sorted are merged in on the next read;
// the order equals one sort of all entries in the order they were added
// (at equal places the earlier first), for batches before, inside, after
// and around the sorted entries, with equal ones among them.
TEST(PlannerSource, EntriesAddedLaterAreMergedAsOneSortWouldPlaceThem)
{
    struct Batch
    {
        const char* what;
        // Start of the first entries in days; step is the distance from one pair of rounds to the
        // next, and count the number of rounds, each adding two entries.
        double from;
        double step;
        int count;
    };
    // The first batch covers starts from 0 to 49. "around" runs from -10 to 88 in steps of 7, so
    // it has entries on both sides and in between. The last case merges three times into the same
    // list.
    const std::vector<std::vector<Batch>> cases = {
        {{"after", 200, 0.5, 30}},
        {{"before", -50, 0.5, 30}},
        {{"inside", 40, 0.25, 40}},
        {{"around", -10, 7, 30}},
        {{"equal to sorted ones", 10, 1, 20}},
        {{"inside", 30, 1, 10}, {"after", 150, 1, 10}, {"around again", -5, 9, 25}},
    };
    for (const std::vector<Batch>& batches : cases) {
        SCOPED_TRACE(batches.front().what);
        TSPCustomSource source;
        // Keeps the entries in the order they were added, which is the order that must hold
        // between equal ones.
        std::vector<TSPPlanItem*> added;
        const auto addBatch = [&](double from, double step, int count, const QString& name) {
            for (int i = 0; i < count; ++i) {
                // Equal starts, ends, kinds and subjects come up again and again.
                const double start = from + step * (i / 2);
                const QString subject = name + QString::number(i % 3);
                added.push_back(add(source, start, start + (i % 4 == 0 ? 1 : 0.5), i % 5 == 0, subject));
                // Rounds 0 and 1 both add an entry with this start, end, kind and subject. Nothing
                // but the order of adding can tell them apart, so a merge that isn't stable fails
                // here.
                added.push_back(add(source, start, start + 1, false, QStringLiteral("same")));
            }
        };
        addBatch(0, 1, 100, QStringLiteral("s"));
        // The read sorts the first 200 entries. Without it the next batch would be sorted together
        // with them and no merge would take place.
        ASSERT_NE(source.Items(0), nullptr);
        for (const Batch& batch : batches) {
            addBatch(batch.from, batch.step, batch.count, QString::fromLatin1(batch.what));
            std::vector<TSPPlanItem*> expected = added;
            // A stable sort of all entries so far keeps equal ones in the order added, which is
            // the result the merge has to match.
            std::stable_sort(expected.begin(), expected.end(), SPItemBefore);
            std::vector<TSPPlanItem*> order;
            for (int i = 0; i < source.Count(); ++i)
                order.push_back(source.Items(i));
            EXPECT_TRUE(order == expected) << batch.what;
        }
    }
}

TEST(PlannerSource, ChangedAndDeletedEntriesKeepTheListInOrder)
{
    // Many equal starts, ends and subjects: every change finds its own
    // entry among look-alikes, and the list stays sorted and whole.
    TSPCustomSource source;
    std::vector<TSPPlanItem*> entries;
    // Ten entries share each start: i from 0 to 9 begin at 0, 10 to 19 at 1, and so on up to 59,
    // each one day long.
    for (int i = 0; i < 600; ++i)
        entries.push_back(add(source, i / 10, i / 10 + 1, i % 7 == 0, QString::number(i % 3)));
    // Sorts the list now, so that the changes below move entries within a sorted list.
    ASSERT_NE(source.Items(0), nullptr);
    // Checks the order first, then sorts the pointers by address so that an entry listed twice
    // ends up next to itself. With no doubles and the right count, none can be missing either.
    const auto check = [&source](size_t expectedCount) {
        std::vector<TSPPlanItem*> order;
        for (int i = 0; i < source.Count(); ++i)
            order.push_back(source.Items(i));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), SPItemBefore));
        std::sort(order.begin(), order.end());
        EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
        EXPECT_EQ(order.size(), expectedCount);
    };
    // Every third entry is changed. As i goes 0, 3, 6, 9, the remainder by 4 runs through 0, 3, 2,
    // 1, so all four kinds of change take turns.
    for (size_t i = 0; i < entries.size(); i += 3) {
        TSPPlanItem* entry = entries[i];
        switch (i % 4) {
        case 0:
            entry->SetStartTime(entry->StartTime() + (i % 2 ? 25 : -17));
            break;
        case 1:
            // Changes the place only among entries with the same start, as the end is compared
            // second.
            entry->SetEndTime(entry->EndTime() + 3);
            break;
        case 2:
            entry->SetSubject(QString::number(i % 5));
            break;
        default:
            // Moves start and end together by half a day, to a place between two groups of
            // whole-day starts.
            entry->MoveBy(-0.5);
            break;
        }
    }
    check(entries.size());
    // Takes entries 1, 6, 11 up to 596, which is 120 of 600, so 480 remain. Their pointers in the
    // vector are dead from here on; check reads only from the source.
    for (size_t i = 1; i < entries.size(); i += 5)
        source.DeleteItem(entries[i]);
    check(entries.size() - entries.size() / 5);
}

TEST(PlannerSource, StartAndEndSetters)
{
    TSPCustomSource source;
    TSPPlanItem* item = add(source, 10, 12);
    // The new start of 15 lies after the old end of 12, so the end is pulled along to 15 and the
    // entry has no length.
    item->SetStartTime(15);
    EXPECT_EQ(item->EndTime(), 15); // the end moves along
    // The end must not fall before the start. A refused value throws and leaves the end at 15,
    // where a start moved too far would shift the end instead.
    EXPECT_THROW(item->SetEndTime(14), ESPPlannerError);
    EXPECT_EQ(item->EndTime(), 15);
    try {
        item->SetEndTime(1);
    } catch (const ESPPlannerError& e) {
        EXPECT_STREQ(e.what(), "End time cannot be earlier than start time");
    }
    // Shifts both times by the same amount, so an entry without length keeps having none.
    item->MoveBy(1);
    EXPECT_EQ(item->StartTime(), 16);
    EXPECT_EQ(item->EndTime(), 16);
    EXPECT_TRUE(item->Modified());
}

// Follows one counter on the source and one on a link, to show when a change is sent at once, held
// back, or not sent at all.
TEST(PlannerSource, NotificationsAndUpdates)
{
    TSPCustomSource source;
    int changes = 0;
    int linkChanges = 0;
    source.OnChange = [&](TSPCustomSource*) { ++changes; };
    // Held by pointer so that it can be destroyed while the source is still in use.
    auto link = std::make_unique<TSPPlannerLink>();
    link->OnChange = [&](TSPCustomSource* s) {
        EXPECT_EQ(s, &source);
        ++linkChanges;
    };
    source.AddLink(link.get());

    source.BeginUpdate();
    source.EndUpdate();
    EXPECT_EQ(changes, 0); // nothing pending, nothing sent

    source.BeginUpdate();
    add(source, 1, 2);
    add(source, 3, 4);
    // Inside an update the changes are only marked as pending; EndUpdate then sends one
    // notification for both entries.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(source.ChangePending());
    source.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(linkChanges, 1);

    // An inner EndUpdate of nested pairs already notifies.
    source.BeginUpdate();
    source.BeginUpdate();
    source.Items(0)->SetColor(clRed);
    source.EndUpdate();
    EXPECT_EQ(changes, 2);
    // The inner EndUpdate has sent the change and nothing new came after it, so the outer one has
    // nothing to send.
    source.EndUpdate();
    EXPECT_EQ(changes, 2);

    link.reset(); // destroying a link detaches it
    EXPECT_TRUE(source.Links().isEmpty());
    // Outside an update a change is sent at once: the source's own count goes to 3, while that of
    // the destroyed link stays at 2.
    add(source, 5, 6);
    EXPECT_EQ(linkChanges, 2); // the detached link hears nothing more
    EXPECT_EQ(changes, 3);
}

TEST(PlannerSource, DeletingEntries)
{
    TSPCustomSource source;
    QList<TItemId> deleteEvents;
    int changes = 0;
    source.OnItemDelete = [&](TSPCustomSource* s, TSPPlanItem* item) {
        // The event comes before the entry is removed, so a handler can still look it up and read
        // it.
        EXPECT_EQ(s->IndexOf(item) >= 0, true); // still there while announced
        deleteEvents.append(item->Id());
    };
    source.OnChange = [&](TSPCustomSource*) { ++changes; };
    TSPPlanItem* a = add(source, 1, 2);
    TSPPlanItem* b = add(source, 3, 4);
    TSPPlanItem* c = add(source, 5, 6);
    // Copied because the pointers a and b can't be used once their entries are gone.
    const TItemId aId = a->Id(), bId = b->Id(), cId = c->Id();
    // The three entries above were added outside an update and have been counted already.
    changes = 0;

    source.DeleteItem(b);
    EXPECT_EQ(deleteEvents, QList<TItemId>{bId});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(source.FindById(bId), nullptr);

    delete a; // freed directly: no delete event, but the views hear of it
    EXPECT_EQ(deleteEvents.size(), 1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(source.Count(), 1);

    add(source, 7, 8);
    add(source, 9, 10);
    deleteEvents.clear();
    changes = 0;
    // Takes out the entries at 7 and 9 and leaves the one at 5. Each is announced on its own, but
    // the change is sent once for both.
    const int removed = source.DeleteWhere([](const TSPPlanItem* item) { return item->StartTime() > 6; });
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(deleteEvents.size(), 2);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(source.Count(), 1);
    EXPECT_EQ(source.Items(0)->Id(), cId);
    EXPECT_EQ(source.FindById(aId), nullptr);

    // A delete handler that deletes another entry on its own.
    TSPPlanItem* partner = add(source, 20, 21);
    add(source, 30, 31);
    const TItemId partnerId = partner->Id();
    // Deleting the partner runs this handler again, for the entry at 20. The test for 30 stops it
    // there, so it doesn't go on calling itself.
    source.OnItemDelete = [&](TSPCustomSource* s, TSPPlanItem* item) {
        if (item->StartTime() == 30)
            s->DeleteItem(s->FindById(partnerId));
    };
    // Both entries match, but the result counts only the one at 30; the partner was deleted by the
    // handler. DeleteWhere must cope with its matches disappearing while it works.
    EXPECT_EQ(source.DeleteWhere([](const TSPPlanItem* item) { return item->StartTime() >= 20; }), 1);
    EXPECT_EQ(source.Count(), 1);
    EXPECT_EQ(source.FindById(partnerId), nullptr);
}

// An entry holds a backup of its values. RestoreBackup returns to it, a successful Save renews it,
// and a refused Save falls back to it.
TEST(PlannerSource, BackupSaveAndRestore)
{
    TSPCustomSource source;
    TSPPlanItem* item = add(source, 1, 2, false, QStringLiteral("before"));
    // The values given to AddItem become the first backup, so a new entry doesn't count as
    // changed.
    EXPECT_FALSE(item->Modified());
    item->SetSubject(QStringLiteral("edited"));
    item->RestoreBackup();
    EXPECT_EQ(item->Subject(), QStringLiteral("before"));
    EXPECT_FALSE(item->Modified());

    int saves = 0;
    // Accepts the first save and refuses the second by throwing.
    source.OnItemSave = [&](TSPCustomSource*, TSPPlanItem*) {
        if (++saves == 2)
            throw std::runtime_error("refused");
    };
    item->SetSubject(QStringLiteral("kept"));
    item->Save();
    EXPECT_EQ(item->Subject(), QStringLiteral("kept"));
    item->SetSubject(QStringLiteral("refused edit"));
    EXPECT_THROW(item->Save(), std::runtime_error);
    // The exception reaches the caller, and the entry is back at the values of the last successful
    // save, not at those it was created with.
    EXPECT_EQ(item->Subject(), QStringLiteral("kept"));

    TSPPlanItem* copy = source.NewItem();
    copy->Assign(*item);
    EXPECT_EQ(copy->Subject(), QStringLiteral("kept"));
    // Assign copies the values but not the id, which must stay unique for FindById.
    EXPECT_NE(copy->Id(), item->Id());
    EXPECT_FALSE(copy->Modified());
}

TEST(PlannerSource, ItemsInPeriodFindsLongAndAllDayEntries)
{
    TSPCustomSource source;
    const TDateTime day = qvdt::Encode(2024, 5, 1);
    // One millisecond as a fraction of a day.
    const TDateTime ms = 1.0 / 86400000;
    // Starts ten days before the period asked for, so a search that looked only at starts inside
    // the period would miss it.
    add(source, day - 10, day + 10, false, QStringLiteral("long"));
    // Runs from 1 ms after midnight to 999 ms before the next, so all-day entries needn't lie
    // exactly on day borders. The one below has the same shape a day later and must not be found.
    add(source, day + ms, day + 1 - 0.999 * ms * 1000, true, QStringLiteral("all day"));
    add(source, day + 1 + ms, day + 2 - 999 * ms, true, QStringLiteral("next day"));
    // The start of the period is exclusive for ends: an entry that stops exactly there doesn't
    // count, while one without length at noon does.
    add(source, day - 1, day, false, QStringLiteral("ends at the start"));
    add(source, day + 0.5, day + 0.5, false, QStringLiteral("no length"));
    QStringList found;
    for (const TSPPlanItem* item : source.ItemsInPeriod(day, day + 1))
        found << item->Subject();
    EXPECT_EQ(found, (QStringList{QStringLiteral("long"), QStringLiteral("all day"), QStringLiteral("no length")}));
}

TEST(PlannerSource, DestroyingTheSourceDetachesLinks)
{
    // Declared outside the block so that it outlives the source. The source must clear the pointer
    // in its links when it goes, or the link would later use a freed object.
    TSPPlannerLink link;
    {
        TSPCustomSource source;
        source.AddLink(&link);
        EXPECT_EQ(link.Source(), &source);
        add(source, 1, 2);
    }
    EXPECT_EQ(link.Source(), nullptr);
}

// Entries added side by side end up as those added one by one with
// AddItem: same order and values, backed up, each announced (change count,
// OnItemChange in index order, before its data is there), data attached,
// ids in a row; also for another item class, made by its own maker.
TEST(PlannerSource, AddItemsInParallelAddsLikeAddItem)
{
    struct Data : TSPItemData
    {
        // The number of the call that made the entry. It survives the sorting, so entries can be
        // matched to their values afterwards.
        int Index = 0;
    };
    // Adds nothing of its own; its type alone shows whether the source's maker was used.
    struct Custom : TSPPlanItem
    {
    };
    for (const bool custom : {false, true}) {
        for (const int count : {1, 3000, 20001}) {
            // Depends on i alone and captures nothing, so it gives the same values for both
            // sources and can be called in any order or from several threads at once.
            const auto valuesAt = [](int i) {
                TSPNewItemValues values;
                values.Resource = QStringLiteral("resource1");
                values.Subject = QStringLiteral("Entry %1").arg(i % 97);
                // Spreads the starts over 500 days in tenths of a day, out of order: i = 1 gives
                // 7919 % 5000 / 10 = 291.9. They repeat after 5000 entries, so the largest count
                // has entries with equal starts.
                values.StartTime = 45000 + (i * 7919) % 5000 / 10.0;
                // Lengths of 0, 1 and 2 hours in turn, so every third entry has no length.
                values.EndTime = values.StartTime + (i % 3) / 24.0;
                values.AllDay = i % 11 == 0;
                values.Private = i % 13 == 0;
                values.Color = static_cast<TColor>(i % 5);
                values.Kind = static_cast<quint8>(i % 4);
                auto data = std::make_unique<Data>();
                data->Index = i;
                values.Data = std::move(data);
                return values;
            };
            TSPCustomSource plain;
            TSPCustomSource parallel;
            if (custom) {
                // Both sources get the same maker, so only the way of adding differs between them.
                for (TSPCustomSource* source : {&plain, &parallel})
                    source->SetItemClass([] { return std::make_unique<Custom>(); });
            }
            std::vector<int> announced;
            bool dataBeforeAnnounced = false;
            parallel.OnItemChange = [&](TSPCustomSource*, TSPPlanItem* item) {
                // Once set, the flag stays set, so a single entry announced with its data already
                // attached is enough to fail the test.
                dataBeforeAnnounced = dataBeforeAnnounced || item->Data() != nullptr;
                announced.push_back(static_cast<int>(announced.size()));
            };
            // The reference list: AddItem first and the data afterwards, the order the parallel
            // way has to match.
            for (int i = 0; i < count; ++i) {
                TSPNewItemValues values = valuesAt(i);
                TSPPlanItem* item = plain.AddItem(values.Resource, values.Subject, values.StartTime, values.EndTime,
                                                  values.AllDay, values.Private, values.Color, values.Kind);
                item->SetData(std::move(values.Data));
            }
            const quint64 changesBefore = parallel.ChangeCount();
            parallel.BeginUpdate();
            parallel.AddItemsInParallel(count, valuesAt);
            parallel.EndUpdate();
            // The change count rises once for each entry, even though the update around the call
            // holds the notification back to the end.
            EXPECT_EQ(parallel.ChangeCount() - changesBefore, static_cast<quint64>(count));
            EXPECT_EQ(static_cast<int>(announced.size()), count);
            EXPECT_FALSE(dataBeforeAnnounced);

            ASSERT_EQ(parallel.Count(), count);
            std::vector<TItemId> ids;
            for (int i = 0; i < count; ++i) {
                const TSPPlanItem* a = plain.Items(i);
                const TSPPlanItem* b = parallel.Items(i);
                // Equal numbers at each place mean that both lists have the same order, also among
                // entries that sort as equal. ASSERT stops at the first difference instead of
                // reporting thousands.
                ASSERT_EQ(static_cast<const Data*>(b->Data())->Index, static_cast<const Data*>(a->Data())->Index)
                    << custom << " " << count << " at " << i;
                EXPECT_EQ(b->Subject(), a->Subject());
                EXPECT_EQ(b->Resource(), a->Resource());
                EXPECT_EQ(b->StartTime(), a->StartTime());
                EXPECT_EQ(b->EndTime(), a->EndTime());
                EXPECT_EQ(b->AllDay(), a->AllDay());
                EXPECT_EQ(b->Private(), a->Private());
                EXPECT_EQ(b->Color(), a->Color());
                EXPECT_EQ(b->Kind(), a->Kind());
                EXPECT_EQ(b->Modified(), a->Modified());
                EXPECT_EQ(b->Source(), &parallel);
                EXPECT_EQ(parallel.FindById(b->Id()), b);
                EXPECT_EQ(dynamic_cast<const Custom*>(b) != nullptr, custom);
                ids.push_back(b->Id());
            }
            // The ids follow the index order.
            std::vector<std::pair<int, TItemId>> byIndex;
            // The list is in time order, so each id is paired with the number of its call and
            // sorted by that. The ids must then rise strictly.
            for (int i = 0; i < count; ++i) {
                const int index = static_cast<const Data*>(parallel.Items(i)->Data())->Index;
                byIndex.push_back({index, ids[static_cast<size_t>(i)]});
            }
            std::sort(byIndex.begin(), byIndex.end());
            for (size_t i = 1; i < byIndex.size(); ++i)
                ASSERT_LT(byIndex[i - 1].second, byIndex[i].second);
            // The backup holds the values given.
            TSPPlanItem* first = parallel.Items(0);
            const QString subject = first->Subject();
            first->SetSubject(QStringLiteral("changed"));
            first->RestoreBackup();
            // Had the backup been taken before the values were set, the restore would not bring
            // this subject back.
            EXPECT_EQ(first->Subject(), subject);
        }
    }
}
