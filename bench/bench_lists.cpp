// Loading the four organizer lists of the generated data set (to-dos,
// calendar, contacts, alarms at 100,000 entries each) as the start of the
// program does, against pugixml parsing the same four files into plain
// documents. Runs alternate between the two, so that both see the same
// load on the machine; the medians are compared. Goal: at most 3 times the
// parse.
//
//   bench_lists [items]
#include <QCoreApplication>
#include <QElapsedTimer>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "SPSource.h"
#include "generate_data.h"
#include "myglobal.h"
#include "uAdr.h"
#include "uAlarm.h"
#include "uPlanner.h"
#include "uTodo.h"

namespace {

constexpr double kGoal = 3.0;
constexpr int kRuns = 5;

const char* const kFiles[] = {"todo.xml", "planner.xml", "contacts.xml", "alarm.xml"};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds for pugixml to read and parse the four files.
double parseMs(const QString& configDir)
{
    QElapsedTimer timer;
    timer.start();
    for (const char* name : kFiles) {
        pugi::xml_document document;
        const QByteArray path = (configDir + QLatin1String(name)).toLocal8Bit();
        if (!document.load_file(path.constData()))
            std::fprintf(stderr, "pugixml could not parse %s\n", name);
    }
    return timer.nsecsElapsed() / 1e6;
}

struct Lists
{
    TTodoList todos;
    TSPPlannerSource source;
    TPlanner planner;
    TAdrList contacts;
    TAlarmList alarms;
    Lists() { planner.Source = &source; }
};

// The milliseconds of each list, in the order of the start.
struct ListTimes
{
    std::vector<double> todos, contacts, alarms, calendar;
};

// Milliseconds for the lists to load their files (freeing them afterwards
// is not timed); the entries read, for the check.
double loadMs(qint64* entries, ListTimes& times)
{
    auto lists = std::make_unique<Lists>();
    QElapsedTimer timer;
    timer.start();
    lists->todos.LoadFromFile();
    const qint64 todos = timer.nsecsElapsed();
    lists->contacts.LoadFromFile();
    const qint64 contacts = timer.nsecsElapsed();
    lists->alarms.LoadFromFile();
    const qint64 alarms = timer.nsecsElapsed();
    lists->planner.LoadFromFile();
    const double ms = timer.nsecsElapsed() / 1e6;
    times.todos.push_back(todos / 1e6);
    times.contacts.push_back((contacts - todos) / 1e6);
    times.alarms.push_back((alarms - contacts) / 1e6);
    times.calendar.push_back(ms - alarms / 1e6);
    *entries = qint64(lists->todos.Items().Count()) + lists->source.Count() +
               lists->planner.Yearly().Count() + lists->contacts.Items().Count() +
               lists->alarms.Items().Count();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchdata::Counts counts;
    if (argc > 1)
        counts.Items = std::max(1, atoi(argv[1]));
    const QString data = benchdata::DataSet(counts);
    if (data.isEmpty())
        return 1;
    AAA.ConfigDir = data + QStringLiteral("/config/");

    // One round of each first: the files are in the page cache for both.
    qint64 entries = 0;
    ListTimes times;
    parseMs(AAA.ConfigDir);
    loadMs(&entries, times);
    times = ListTimes();
    std::vector<double> parses;
    std::vector<double> loads;
    for (int run = 0; run < kRuns; ++run) {
        parses.push_back(parseMs(AAA.ConfigDir));
        loads.push_back(loadMs(&entries, times));
    }
    const double parse = median(parses);
    const double load = median(loads);
    const double ratio = load / parse;
    std::printf("pugixml parse of the four list files: %8.1f ms\n", parse);
    std::printf("loading the four lists:               %8.1f ms  (%lld entries)  ratio %.2f (goal %.0f)\n",
                load, entries, ratio, kGoal);
    std::printf("  to-dos %.1f ms, contacts %.1f ms, alarms %.1f ms, calendar %.1f ms\n", median(times.todos),
                median(times.contacts), median(times.alarms), median(times.calendar));
    return ratio <= kGoal ? 0 : 3;
}
