// Writes a benchmark data set into a folder:
//
//   generate_data <folder> [notes] [items per organizer list] [large note MB]
//
// (10,000 notes, 100,000 items and 5 MB unless given). bench/run.sh calls it
// once and hands the folder to every benchmark program in QV_BENCH_DATA.
#include <QApplication>

#include <cstdio>

#include "generate_data.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: generate_data <folder> [notes] [items] [large note MB]\n");
        return 2;
    }
    benchdata::Counts counts;
    if (args.size() > 2)
        counts.Notes = args.at(2).toInt();
    if (args.size() > 3)
        counts.Items = args.at(3).toInt();
    if (args.size() > 4)
        counts.LargeNoteBytes = args.at(4).toLongLong() * 1024 * 1024;
    if (counts.Notes <= 0 || counts.Items < 0 || counts.LargeNoteBytes <= 0) {
        std::fprintf(stderr, "generate_data: counts must be positive\n");
        return 2;
    }
    return benchdata::GenerateDataSet(args.at(1), counts) ? 0 : 1;
}
