#pragma once
// The calendar's own data: the organizer record of each calendar entry
// (TPlannerItem), the yearly entries (TPlannerItemYearly) and TPlanner,
// which ties the main window's planner source to "planner.xml".
#include "SPSource.h"
#include "uItemList.h"
#include "uOrganizerXml.h"

#include "qvcolor.h"
#include "qvdatetime.h"

#include <QHash>
#include <QSet>
#include <QString>

// The organizer data of one calendar entry, owned by the entry.
class TPlannerItem : public TSPItemData
{
public:
    QString Subject;
    QString Memo;
    int RemindMinutesBefore = 0;
    // "mm" minutes, "hh" hours, "dd" days: how the dialog shows the value.
    QString RemindMinutesBeforeEH = QStringLiteral("mm");
    TDateTime WarnAgainIn = 0;
    bool RemindAtEventStart = false;
    QString RepeatID;
    bool RemindMinutesBeforeDone = false;
    bool RemindAtEventStartDone = false;
    // Made for display (yearly entry, birthday, due to-do); never saved.
    bool Generated = false;
};

// The TPlannerItem of an entry; nullptr when it has none.
TPlannerItem* PlannerItemOf(const TSPPlanItem* item);

// One yearly entry: it comes back every year on the month and day of Date.
class TPlannerItemYearly : public TListItem
{
public:
    using TListItem::TListItem;

    QString Subject;
    TDateTime Date = 0;
    TColor Color = clRed;
    bool RemindAtEventStart = true;
    int RemindDaysBefore = 0;
    TDateTime LastRemindDate = 0;
    TDateTime WarnAgainIn = 0;
};

// The subject alone when the memo is empty after trimming, else subject,
// CR LF, memo.
QString JoinSubjectAndMemo(const QString& subject, const QString& memo);

// The start and end of an all-day entry over the days of first and last:
// 00:00:00.001 of the first day to 23:59:59.001 of the last.
TDateTime AllDayStart(TDateTime firstDay);
TDateTime AllDayEnd(TDateTime lastDay);

class TPlanner
{
public:
    TPlanner() = default;
    // The yearly entries go; the source and its entries are left to their
    // owner (each entry frees its own TPlannerItem).
    ~TPlanner() = default;
    TPlanner(const TPlanner&) = delete;
    TPlanner& operator=(const TPlanner&) = delete;

    // The main window's planner source, not owned; reading, writing and
    // removing old entries do nothing while it is not set.
    TSPCustomSource* Source = nullptr;

    TOwnedItemList<TPlannerItemYearly>& Yearly() { return FYearly; }
    const TOwnedItemList<TPlannerItemYearly>& Yearly() const { return FYearly; }
    TPlannerItemYearly* AddYearly();
    TPlannerItemYearly* FindYearlyById(TItemId id) const { return FYearly.FindById(id); }

    // Drops the TPlannerItem of every entry (the entries stay).
    void FreeItemData();
    void ClearYearly();

    QString FileName() const;
    // Writes "planner.xml"; false when not written (no source, a failed
    // write).
    bool SaveToFile();
    // Reads "planner.xml"; true when a file was read. A damaged file raises
    // the recovery dialog, which restarts or ends the run; one that cannot
    // be read ends the run with a message. Neither returns.
    bool LoadFromFile();

    // Deletes the entries with a TPlannerItem that ended more than
    // deleteAfterDays days before now (the setting DeleteTasksAfterDays
    // without argument). Yearly entries stay.
    void DeleteOldItems();
    void DeleteOldItems(int deleteAfterDays);

    // A generated all-day entry over the days first to last.
    TSPPlanItem* AddGeneratedItem(const QString& text, TColor color, TDateTime firstDay, TDateTime lastDay);
    // True when a generated entry with that text starts on that day.
    bool HasGeneratedItem(const QString& text, TDateTime day) const;
    // Brings the generated entries up to date: the source asks again for
    // every period it stored, and the generated entries that these requests
    // no longer make are deleted. An entry that a request makes again just as
    // it stands is kept instead of deleted and made anew, so that nothing
    // changes (and no view refills) while the to-dos, contacts and yearly
    // entries stay as they were.
    void RemoveGeneratedItems();
    // The generated entry of text on that day, added when it is missing:
    // what the period requests call. While RemoveGeneratedItems runs, only
    // an entry exactly as AddGeneratedItem makes it counts as present.
    void EnsureGeneratedItem(const QString& text, TColor color, TDateTime day);
    // The number of entries whose TPlannerItem has that RepeatID.
    int CountRepeatID(const QString& repeatId) const;

private:
    TOwnedItemList<TPlannerItemYearly> FYearly;
    // Where a generated entry is filed: its start day and the hash of its
    // text (the text itself is in the entry).
    struct GeneratedKey
    {
        qint64 Day = 0;
        size_t TextHash = 0;
        bool operator==(const GeneratedKey& other) const = default;
        friend size_t qHash(const GeneratedKey& key, size_t seed = 0) noexcept
        {
            return qHashMulti(seed, key.Day, key.TextHash);
        }
    };
    // Generated entries by text and start day, so that HasGeneratedItem does
    // not walk all entries for each of the many entries a period generates.
    // Each hit is checked against the source; texts of the same hash share
    // a key.
    mutable QMultiHash<GeneratedKey, TItemId> FGenerated;
    // How many of FGenerated start on each day: a new month's days have
    // none, and a look-up there needs no search of the large hash.
    mutable QHash<qint64, int> FGeneratedDays;
    // While RemoveGeneratedItems runs: the generated entries that no request
    // has made again yet.
    QSet<TItemId> FUnclaimed;
    bool FClaiming = false;

    static size_t textHash(const QString& text);
    TSPPlanItem* addGenerated(const QString& text, size_t hash, TColor color, TDateTime firstDay, TDateTime lastDay);
    bool hasGenerated(const QString& text, size_t hash, TDateTime day) const;
    bool claimGenerated(const QString& text, size_t hash, TColor color, TDateTime day);
    // The file as last read or written: an unchanged list is not written again.
    TOrganizerFileStamp FFileStamp;

    // The file's content, for the file and its change check.
    void writeContent(TOrganizerWriter& out) const;
};
