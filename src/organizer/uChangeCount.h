#pragma once
// A process-wide count of changes to the organizer lists (alarms, to-dos,
// calendar entries, yearly entries, contacts).
//
// Every place that adds, removes or edits an item, or reads a list back
// from its file, calls MarkOrganizerChanged once it is done. The clock
// tick keeps the result of its last full pass over the lists together with
// this count, and passes over the lists again only when the count moved
// or the time came when a result of that pass could be different.
#include <QtGlobal>

#include <atomic>

inline std::atomic<quint64> gOrganizerChangeCount{0};

inline void MarkOrganizerChanged()
{
    gOrganizerChangeCount.fetch_add(1, std::memory_order_relaxed);
}

inline quint64 OrganizerChangeCount()
{
    return gOrganizerChangeCount.load(std::memory_order_relaxed);
}

// Marks a change when made and again when it goes out of scope: put at the
// top of a function that edits items, so that every way out of it counts,
// including one after a dialog or another event loop ran in between.
class TOrganizerChangeMark
{
public:
    TOrganizerChangeMark() { MarkOrganizerChanged(); }
    ~TOrganizerChangeMark() { MarkOrganizerChanged(); }
    TOrganizerChangeMark(const TOrganizerChangeMark&) = delete;
    TOrganizerChangeMark& operator=(const TOrganizerChangeMark&) = delete;
};
