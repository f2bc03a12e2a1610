// The start of the program on the generated data set, timed from the
// launch of the real program to its first idle moment with everything in
// place (QV_QUIT_WHEN_READY prints "QV-Quorvane ready" there):
//   - with the 10,000 notes against an empty notes folder, both with the
//     same organizer lists (the ratio is the cost of the notes; limit 2);
//   - with the full organizer lists against none at all;
// and the scan of the notes tree against `find` over the same folder.
//
//   bench_startup [notes] [items]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "generate_data.h"
#include "notetree.h"

namespace {

// A data home for one kind of start: the given notes and config folders
// copied into its tulvek/QV-Quorvane folder (the program writes back there).
QString makeHome(const QString& parent, const QString& name, const QString& notes, const QString& config)
{
    const QString home = parent + QLatin1Char('/') + name;
    const QString base = home + QStringLiteral("/data/tulvek/QV-Quorvane");
    QDir().mkpath(base + QStringLiteral("/notes"));
    QDir().mkpath(base + QStringLiteral("/config"));
    if (!notes.isEmpty())
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), notes + QStringLiteral("/."),
                                                 base + QStringLiteral("/notes")});
    if (!config.isEmpty())
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), config + QStringLiteral("/."),
                                                 base + QStringLiteral("/config")});
    return home;
}

// Seconds from the launch to "QV-Quorvane ready" (the median of runs);
// negative when the program did not get there.
double startSeconds(const QString& home, int runs)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane");
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("QV_QUIT_WHEN_READY"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer timer;
        timer.start();
        process.start(program, {});
        double ready = -1;
        while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
            if (process.canReadLine() || process.waitForReadyRead(100)) {
                while (process.canReadLine()) {
                    if (process.readLine().startsWith("QV-Quorvane ready") && ready < 0)
                        ready = timer.nsecsElapsed() / 1e9;
                }
            }
            if (timer.elapsed() > 300000)
                process.kill();
        }
        process.waitForFinished(-1);
        if (ready < 0)
            return -1;
        times.push_back(ready);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

double timeFind(const QString& folder, int* count)
{
    QElapsedTimer timer;
    timer.start();
    QProcess find;
    find.start(QStringLiteral("find"), {folder});
    find.waitForFinished(-1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    *count = int(find.readAllStandardOutput().count('\n'));
    return seconds;
}

double timeScan(const QString& folder, int* nodes)
{
    TNoteTreeModel model;
    QElapsedTimer timer;
    timer.start();
    model.BeginUpdate();
    TNoteNode* top = model.AddNode(nullptr, QStringLiteral("Notes"), nkFolder);
    NoteScanResult result;
    ScanNoteFolder(folder, top, model, result);
    model.EndUpdate();
    const double seconds = timer.nsecsElapsed() / 1e9;
    *nodes = result.Notes + result.Folders;
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchdata::Counts counts;
    if (argc > 1)
        counts.Notes = std::max(20, atoi(argv[1]));
    if (argc > 2)
        counts.Items = std::max(0, atoi(argv[2]));
    const QString data = benchdata::DataSet(counts);
    if (data.isEmpty())
        return 1;
    const QString notes = data + QStringLiteral("/notes");
    const QString config = data + QStringLiteral("/config");

    // The tree scan against find (warm page cache for both).
    int found = 0;
    int nodes = 0;
    timeFind(notes, &found);
    const double findSeconds = timeFind(notes, &found);
    timeScan(notes, &nodes);
    const double scanSeconds = timeScan(notes, &nodes);
    std::printf("find over the notes folder:        %8.3f s  (%d entries)\n", findSeconds, found);
    std::fflush(stdout);
    std::printf("tree scan:                         %8.3f s  (%d nodes)  ratio %.1f\n", scanSeconds, nodes,
                scanSeconds / findSeconds);

    QTemporaryDir homes;
    const QString emptyNotes = makeHome(homes.path(), QStringLiteral("empty-notes"), QString(), config);
    const QString fullNotes = makeHome(homes.path(), QStringLiteral("full"), notes, config);
    const QString nothing = makeHome(homes.path(), QStringLiteral("nothing"), QString(), QString());
    // A first start of each sets up its settings; the timed ones follow.
    for (const QString& home : {emptyNotes, fullNotes, nothing})
        startSeconds(home, 1);
    const double empty = startSeconds(nothing, 3);
    const double emptyWithLists = startSeconds(emptyNotes, 3);
    const double full = startSeconds(fullNotes, 3);
    if (empty < 0 || emptyWithLists < 0 || full < 0) {
        std::fprintf(stderr, "the program did not report ready\n");
        return 1;
    }
    std::printf("start, nothing at all:             %8.3f s\n", empty);
    std::fflush(stdout);
    std::printf("start, organizer lists, no notes:  %8.3f s  ratio %.1f to nothing\n", emptyWithLists,
                emptyWithLists / empty);
    std::printf("start, %d notes and the lists: %8.3f s  ratio %.2f to no notes (limit 2)\n", counts.Notes, full,
                full / emptyWithLists);
    return full / emptyWithLists <= 2.0 ? 0 : 3;
}
