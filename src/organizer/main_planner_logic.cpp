#include "main_planner_logic.h"

#include "main_timer_logic.h"
#include "uAdr.h"
#include "uPlanner.h"
#include "uTodo.h"

#include "mytool.h"
#include "mytranstext.h"

#include <QLocale>

#include <algorithm>
#include <thread>

namespace {

TDateTime dayOf(TDateTime value)
{
    return qvdt::DateOf(value);
}

bool isOpenTodo(const TTodoListItem* todo)
{
    return !todo->Deleted && todo->Completion != 100 && todo->DueDate != 0;
}

// The day a recurring date (yearly entry, birthday) falls on in a year; 0
// when it does not occur there or was never set.
TDateTime recurringDay(int year, TDateTime date)
{
    if (date == 0)
        return 0;
    return DateInYear(year, date);
}

void addIfNew(TPlanner* planner, const QString& text, TColor color, TDateTime day)
{
    planner->EnsureGeneratedItem(text, color, day);
}

QString shortDate(TDateTime value)
{
    return QLocale().toString(qvdt::ToDate(value), QLocale::ShortFormat);
}

// The lines of one day of the today and tomorrow groups, in their order:
// to-dos, birthdays, yearly entries, all-day entries, timed entries.
QList<TPlannerListLine> dayLines(const TPlanner* planner, TPlannerDayIndex& index, TDateTime day)
{
    QList<TPlannerListLine> lines;
    for (TPlannerDayIndex::Todo* todo : index.TodosDue(day, day + 1)) {
        if (dayOf(todo->DueDate) == day)
            lines.append({index.TodoText(*todo), PlannerListTodoColor, 0});
    }
    for (const TPlannerDayIndex::Birthday* birthday : index.BirthdaysOn(day))
        lines.append({GetText(2387) + QStringLiteral(": ") + birthday->Name, PlannerListBirthdayColor, 0});
    if (!planner)
        return lines;
    for (const TPlannerItemYearly* yearly : planner->Yearly()) {
        if (dayOf(yearly->Date) == day)
            lines.append({yearly->Subject, PlannerListYearlyColor, 0});
    }
    const TSPCustomSource* source = planner->Source;
    if (!source)
        return lines;
    QList<TPlannerListLine> timed;
    for (const TSPPlanItem* entry : source->ItemsInPeriod(day, day + 1)) {
        const TPlannerItem* data = PlannerItemOf(entry);
        if (!data || data->Generated || dayOf(entry->StartTime()) != day)
            continue;
        if (entry->AllDay())
            lines.append({data->Subject, PlannerListEntryColor, entry->Id()});
        else
            timed.append({qvdt::ToTime(entry->StartTime()).toString(QStringLiteral("HH:mm")) +
                              QLatin1Char(' ') + data->Subject,
                          clWindowText, entry->Id()});
    }
    return lines + timed;
}

QString countedHeader(const QString& text, qsizetype count)
{
    if (count <= 0)
        return text;
    return text + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

} // namespace

// ---------------------------------------------------------------------------
// The day index
// ---------------------------------------------------------------------------

namespace {

bool countsAsBirthday(const QString& name, TDateTime date)
{
    return !name.isEmpty() && date != 0;
}

// From this many contacts on, their birthdays are checked beside the to-dos.
constexpr int kParallelCheckCount = 5000;
// The texts of generated entries are made on one more thread for each this
// many.
constexpr int kParallelTextCount = 1024;

int monthDayIndex(TDateTime date)
{
    const QDate day = qvdt::ToDate(date);
    return day.isValid() ? day.month() * 32 + day.day() : 0;
}

} // namespace

bool TPlannerDayIndex::todosMatch(const TTodoList* todos, const QString& word) const
{
    if (!FBuilt || FTodoWord != word)
        return false;
    size_t next = 0;
    if (todos) {
        for (const TTodoListItem* todo : todos->Items()) {
            if (!isOpenTodo(todo))
                continue;
            if (next >= FTodos.size() || FTodos[next].DueDate != todo->DueDate ||
                FTodos[next].Subject != todo->Subject)
                return false;
            ++next;
        }
    }
    return next == FTodos.size();
}

bool TPlannerDayIndex::birthdaysMatch(const TAdrList* contacts, const QString& word) const
{
    if (!FBuilt || FBirthdayWord != word)
        return false;
    size_t next = 0;
    if (contacts) {
        for (const TAdrItem* contact : contacts->Items()) {
            for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
                const QString& name = contact->BirthdayName(slot);
                const TDateTime date = contact->BirthdayDate(slot);
                if (!countsAsBirthday(name, date))
                    continue;
                if (next >= FBirthdays.size() || FBirthdays[next].Date != date || FBirthdays[next].Name != name)
                    return false;
                ++next;
            }
        }
    }
    return next == FBirthdays.size();
}

void TPlannerDayIndex::buildTodos(const TTodoList* todos)
{
    FTodos.clear();
    FTodosByDue.clear();
    FTodoWord = GetText(2409);
    if (todos) {
        for (const TTodoListItem* todo : todos->Items()) {
            if (isOpenTodo(todo))
                FTodos.push_back({todo->DueDate, todo->Subject, QString()});
        }
    }
    FTodosByDue.resize(FTodos.size());
    for (size_t i = 0; i < FTodos.size(); ++i)
        FTodosByDue[i] = static_cast<int>(i);
    std::stable_sort(FTodosByDue.begin(), FTodosByDue.end(),
                     [this](int a, int b) { return FTodos[size_t(a)].DueDate < FTodos[size_t(b)].DueDate; });
}

void TPlannerDayIndex::buildBirthdays(const TAdrList* contacts)
{
    FBirthdays.clear();
    for (std::vector<int>& day : FBirthdaysByDay)
        day.clear();
    FBirthdayWord = GetText(2387);
    if (contacts) {
        for (const TAdrItem* contact : contacts->Items()) {
            for (int slot = 1; slot <= TAdrItem::BirthdaySlotCount; ++slot) {
                const QString& name = contact->BirthdayName(slot);
                const TDateTime date = contact->BirthdayDate(slot);
                if (!countsAsBirthday(name, date))
                    continue;
                FBirthdaysByDay[size_t(monthDayIndex(date))].push_back(static_cast<int>(FBirthdays.size()));
                FBirthdays.push_back({name, date, QString()});
            }
        }
    }
}

void TPlannerDayIndex::Update(const TTodoList* todos, const TAdrList* contacts)
{
    // Each half is made again on its own, so that the birthday texts made
    // so far stay when only a to-do has changed.
    // Both checks only read the lists and the index. Long contact lists are
    // compared on a thread of their own meanwhile: each walk of 100,000
    // items takes milliseconds.
    const QString todoWord = GetText(2409);
    const QString birthdayWord = GetText(2387);
    bool birthdaysOk = false;
    std::thread birthdaysCheck;
    if (contacts && contacts->Items().Count() >= kParallelCheckCount)
        birthdaysCheck = std::thread([&] { birthdaysOk = birthdaysMatch(contacts, birthdayWord); });
    else
        birthdaysOk = birthdaysMatch(contacts, birthdayWord);
    const bool todosOk = todosMatch(todos, todoWord);
    if (birthdaysCheck.joinable())
        birthdaysCheck.join();
    if (todosOk && birthdaysOk)
        return;
    if (!todosOk)
        buildTodos(todos);
    if (!birthdaysOk)
        buildBirthdays(contacts);
    FBuilt = true;
    ++FBuildCount;
}

void TPlannerDayIndex::Update(const TTodoList* todos, const TAdrList* contacts, quint64 changeCount)
{
    // The texts are not organizer data: a language read since is seen here.
    if (FChecked && FCheckedCount == changeCount && FCheckedTodos == todos && FCheckedContacts == contacts &&
        FTodoWord == GetText(2409) && FBirthdayWord == GetText(2387))
        return;
    Update(todos, contacts);
    FChecked = true;
    FCheckedCount = changeCount;
    FCheckedTodos = todos;
    FCheckedContacts = contacts;
}

void TPlannerDayIndex::KeepChecked(quint64 before, quint64 after)
{
    if (FChecked && FCheckedCount == before)
        FCheckedCount = after;
}

QList<TPlannerDayIndex::Todo*> TPlannerDayIndex::TodosDue(TDateTime startTime, TDateTime endTime)
{
    const auto first = std::partition_point(FTodosByDue.begin(), FTodosByDue.end(), [&](int i) {
        return FTodos[size_t(i)].DueDate < startTime;
    });
    const auto last = std::partition_point(first, FTodosByDue.end(), [&](int i) {
        return FTodos[size_t(i)].DueDate <= endTime;
    });
    std::vector<int> picked(first, last);
    std::sort(picked.begin(), picked.end());
    QList<Todo*> result;
    result.reserve(static_cast<qsizetype>(picked.size()));
    for (int i : picked)
        result.append(&FTodos[size_t(i)]);
    return result;
}

QList<TPlannerDayIndex::Birthday*> TPlannerDayIndex::BirthdaysOn(TDateTime day)
{
    QList<Birthday*> result;
    const int key = monthDayIndex(day);
    if (key == 0)
        return result;
    for (int i : FBirthdaysByDay[size_t(key)])
        result.append(&FBirthdays[size_t(i)]);
    return result;
}

const QString& TPlannerDayIndex::TodoText(Todo& todo)
{
    if (todo.Text.isEmpty()) {
        todo.Text.reserve(FTodoWord.size() + 2 + todo.Subject.size());
        todo.Text.append(FTodoWord).append(QLatin1String(": ")).append(todo.Subject);
    }
    return todo.Text;
}

const QString& TPlannerDayIndex::BirthdaySubject(Birthday& birthday)
{
    if (birthday.Subject.isEmpty())
        birthday.Subject = BirthdayEntrySubject(birthday.Name, birthday.Date);
    return birthday.Subject;
}

void TPlannerDayIndex::MakeTexts(const QList<Todo*>& todos, const std::vector<Birthday*>& birthdays)
{
    std::vector<Todo*> todoTexts;
    for (Todo* todo : todos) {
        if (todo->Text.isEmpty())
            todoTexts.push_back(todo);
    }
    std::vector<Birthday*> subjects;
    for (Birthday* birthday : birthdays) {
        if (birthday->Subject.isEmpty())
            subjects.push_back(birthday);
    }
    // Each text is made by one thread only.
    std::sort(subjects.begin(), subjects.end());
    subjects.erase(std::unique(subjects.begin(), subjects.end()), subjects.end());
    const int todoCount = static_cast<int>(todoTexts.size());
    const int count = todoCount + static_cast<int>(subjects.size());
    // Each text is written into its own to-do or birthday; the words and
    // the language table are only read.
    ForRangesInParallel(count, kParallelTextCount, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            if (i < todoCount)
                TodoText(*todoTexts[size_t(i)]);
            else
                BirthdaySubject(*subjects[size_t(i - todoCount)]);
        }
    });
}

TPlannerGeneratedStamp PlannerGeneratedStamp(const TPlanner* planner, const TPlannerDayIndex& index)
{
    TPlannerGeneratedStamp stamp;
    stamp.IndexBuild = index.BuildCount();
    if (!planner)
        return stamp;
    if (planner->Source)
        stamp.SourceChanges = planner->Source->ChangeCount();
    for (const TPlannerItemYearly* yearly : planner->Yearly()) {
        stamp.YearlySubjects.append(yearly->Subject);
        stamp.YearlyDates.append(yearly->Date);
        stamp.YearlyColors.append(yearly->Color);
    }
    return stamp;
}

QString BirthdayEntrySubject(const QString& name, TDateTime date)
{
    // Made for every birthday of a period shown: the parts go into one
    // string of the right size.
    const QString word = GetText(2387);
    const QString when = DateTimeToEnglishText(false, date);
    QString subject;
    subject.reserve(word.size() + 2 + name.size() + 2 + when.size());
    subject.append(word).append(QLatin1String(": ")).append(name).append(QLatin1String("\r\n")).append(when);
    return subject;
}

void AddGeneratedPlannerEntries(TPlanner* planner, const TTodoList* todos, const TAdrList* contacts,
                                TDateTime startTime, TDateTime endTime)
{
    TPlannerDayIndex index;
    index.Update(todos, contacts);
    AddGeneratedPlannerEntries(planner, index, startTime, endTime);
}

void AddGeneratedPlannerEntries(TPlanner* planner, TPlannerDayIndex& index, TDateTime startTime,
                                TDateTime endTime)
{
    if (!planner || !planner->Source)
        return;
    const TDateTime firstDay = dayOf(startTime);
    const TDateTime lastDay = dayOf(endTime);
    const int firstYear = qvdt::ToDate(startTime).year();
    const int lastYear = qvdt::ToDate(endTime).year();
    const auto inPeriod = [firstDay, lastDay](TDateTime day) {
        return day != 0 && firstDay <= day && day <= lastDay;
    };

    TSPCustomSource* source = planner->Source;
    source->BeginUpdate();
    for (int year = firstYear; year <= lastYear; ++year) {
        for (const TPlannerItemYearly* yearly : planner->Yearly()) {
            const TDateTime day = recurringDay(year, yearly->Date);
            if (inPeriod(day))
                addIfNew(planner, yearly->Subject, yearly->Color, day);
        }
    }
    const QList<TPlannerDayIndex::Todo*> todos = index.TodosDue(startTime, endTime);
    // Day by day: the entries of one day come in contact order, as a walk
    // of the contacts for each year would make them.
    std::vector<TPlannerDayIndex::Birthday*> birthdays;
    std::vector<TDateTime> birthdayDays;
    for (TDateTime day = firstDay; day <= lastDay; day += 1) {
        if (day == 0)
            continue;
        for (TPlannerDayIndex::Birthday* birthday : index.BirthdaysOn(day)) {
            birthdays.push_back(birthday);
            birthdayDays.push_back(day);
        }
    }
    index.MakeTexts(todos, birthdays);
    for (TPlannerDayIndex::Todo* todo : todos)
        addIfNew(planner, index.TodoText(*todo), PlannerTodoEntryColor, dayOf(todo->DueDate));
    for (size_t i = 0; i < birthdays.size(); ++i)
        addIfNew(planner, index.BirthdaySubject(*birthdays[i]), PlannerBirthdayEntryColor, birthdayDays[i]);
    source->EndUpdate();
}

QList<TPlannerListGroup> PlannerListGroups(const TPlanner* planner, const TTodoList* todos,
                                           const TAdrList* contacts, TDateTime now)
{
    TPlannerDayIndex index;
    index.Update(todos, contacts);
    return PlannerListGroups(planner, index, now);
}

QList<TPlannerListGroup> PlannerListGroups(const TPlanner* planner, TPlannerDayIndex& index, TDateTime now)
{
    const TDateTime today = dayOf(now);
    QList<TPlannerListGroup> groups;

    TPlannerListGroup todayGroup;
    todayGroup.Lines = dayLines(planner, index, today);
    todayGroup.Header = countedHeader(GetText(2357), todayGroup.Lines.size());
    groups.append(todayGroup);

    TPlannerListGroup running;
    if (planner && planner->Source) {
        // Only entries over today can run through it.
        for (const TSPPlanItem* entry : planner->Source->ItemsInPeriod(today, today + 1)) {
            const TPlannerItem* data = PlannerItemOf(entry);
            if (!data || data->Generated)
                continue;
            if (dayOf(entry->StartTime()) < today && dayOf(entry->EndTime()) >= today &&
                qvdt::ToTime(entry->EndTime()).msecsSinceStartOfDay() != 0)
                running.Lines.append({data->Subject + QStringLiteral(" (") + shortDate(entry->StartTime()) +
                                          QLatin1Char('-') + shortDate(entry->EndTime()) + QLatin1Char(')'),
                                      PlannerListEntryColor, entry->Id()});
        }
    }
    if (!running.Lines.isEmpty()) {
        running.Header = countedHeader(GetText(2493), running.Lines.size());
        groups.append(running);
    }

    TPlannerListGroup tomorrow;
    tomorrow.Lines = dayLines(planner, index, today + 1);
    if (!tomorrow.Lines.isEmpty()) {
        tomorrow.Header = countedHeader(GetText(2475), tomorrow.Lines.size());
        groups.append(tomorrow);
    }
    return groups;
}

QString OrganizerFindKey(const QString& text)
{
    // Case-folded rather than lower-cased: the capital sigma lowers to the
    // medial form, so a name stored in capitals would not contain the same
    // name typed with its final sigma.
    return text.toCaseFolded().normalized(QString::NormalizationForm_C);
}

namespace {

// Below U+0300 no character is a combining mark or composes with its
// neighbour, and folding such a character gives none: the composed form of
// the folded text is the folded text itself.
bool beforeCombiningMarks(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x0300)
            return false;
    return true;
}

} // namespace

bool OrganizerTextContains(const QString& text, const QString& findText)
{
    // Qt's search ignoring case folds each character as toCaseFolded does;
    // folding a long memo first costs a copy of it for every entry and key.
    if (beforeCombiningMarks(findText) && beforeCombiningMarks(text))
        return text.contains(findText, Qt::CaseInsensitive);
    return OrganizerFindKey(text).contains(OrganizerFindKey(findText));
}

namespace {

// Calls take(entry, data) for every entry the table lists, in source order.
template <class Take> void forEachPlannerTableEntry(const TSPCustomSource* source, const QString& findText, Take take)
{
    if (!source)
        return;
    const bool filtered = !IsEmptyTrimmed(findText);
    for (int i = 0; i < source->Count(); ++i) {
        TSPPlanItem* entry = source->Items(i);
        const TPlannerItem* data = PlannerItemOf(entry);
        if (!data || data->Generated)
            continue;
        if (filtered && !OrganizerTextContains(entry->Subject(), findText))
            continue;
        take(entry, data);
    }
}

} // namespace

QList<TSPPlanItem*> PlannerTableEntries(const TSPCustomSource* source, const QString& findText)
{
    QList<TSPPlanItem*> result;
    forEachPlannerTableEntry(source, findText, [&](TSPPlanItem* entry, const TPlannerItem*) { result.append(entry); });
    return result;
}

TPlannerTableRow PlannerTableRowOf(const TSPPlanItem* entry, const TPlannerItem* data)
{
    TPlannerTableRow row;
    row.Id = entry->Id();
    row.Repeated = !data->RepeatID.isEmpty();
    row.Timed = !entry->AllDay();
    row.Start = entry->StartTime();
    row.End = entry->EndTime();
    row.Subject = data->Subject;
    return row;
}

std::vector<TPlannerTableRow> PlannerTableRows(const TSPCustomSource* source, const QString& findText)
{
    std::vector<TPlannerTableRow> rows;
    if (source)
        rows.reserve(size_t(source->Count()));
    forEachPlannerTableEntry(source, findText, [&](const TSPPlanItem* entry, const TPlannerItem* data) {
        rows.push_back(PlannerTableRowOf(entry, data));
    });
    // The grid keeps the rows; a find that leaves few does not keep room
    // for all.
    if (rows.size() < rows.capacity() / 2)
        rows.shrink_to_fit();
    return rows;
}
