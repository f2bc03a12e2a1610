// Loading, editing and saving a table note of 1,000 rows by 50 columns.
#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "QVGrid.h"

namespace {

constexpr int kRows = 1000;
constexpr int kCols = 50;

// A table with a text or number in every data cell and some formatting.
void fillTable(TQVGrid& grid)
{
    grid.NewTable(kCols + 1, kRows + 1);
    SheetModel& m = grid.sheet();
    m.beginUpdate();
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            if (c % 3 == 0)
                m.setCellValue(c, r, SheetValue::fromNumber(r * 0.25 + c));
            else
                m.setCellText(c, r, QStringLiteral("Cell %1 of row %2").arg(c).arg(r));
        }
        if (r % 10 == 0)
            m.updateCells({1, r, kCols, r}, [](SheetCell& cell) {
                cell.font.style = SheetBold;
                cell.border[SheetSideBottom] = {1, clBlack};
            });
    }
    m.endUpdate();
}

struct Fixture
{
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("big.tbl"));
    Fixture()
    {
        TQVGrid grid;
        fillTable(grid);
        grid.SaveToFile(path);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_BuildTable(benchmark::State& state)
{
    for (auto _ : state) {
        TQVGrid grid;
        fillTable(grid);
        benchmark::DoNotOptimize(grid.sheet().storedCellCount());
    }
}
BENCHMARK(BM_BuildTable)->Unit(benchmark::kMillisecond);

void BM_LoadTable(benchmark::State& state)
{
    const QString path = fixture().path;
    TQVGrid grid;
    for (auto _ : state) {
        grid.LoadFromFile(path);
        benchmark::DoNotOptimize(grid.sheet().rowCount());
    }
}
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMillisecond);

void BM_SaveTable(benchmark::State& state)
{
    TQVGrid grid;
    grid.LoadFromFile(fixture().path);
    const QString path = fixture().dir.filePath(QStringLiteral("saved.tbl"));
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.SaveToFile(path));
}
BENCHMARK(BM_SaveTable)->Unit(benchmark::kMillisecond);

// One edit as a person makes it: the cell changes, then the idle snapshot
// is taken and compared with the newest one.
void BM_EditCellWithSnapshot(benchmark::State& state)
{
    TQVGrid grid;
    grid.LoadFromFile(fixture().path);
    grid.SaveUndoState();
    int i = 0;
    for (auto _ : state) {
        grid.sheet().setCellInput(1 + i % kCols, 1 + (i * 7) % kRows, QStringLiteral("edit %1").arg(i));
        grid.SaveUndoState();
        ++i;
    }
}
BENCHMARK(BM_EditCellWithSnapshot)->Unit(benchmark::kMillisecond);

void BM_UndoStep(benchmark::State& state)
{
    TQVGrid grid;
    grid.LoadFromFile(fixture().path);
    grid.SaveUndoState();
    grid.sheet().setCellText(1, 1, QStringLiteral("changed"));
    grid.SaveUndoState();
    for (auto _ : state) {
        grid.Undo();
        grid.SaveUndoState();
        grid.Redo();
        grid.SaveUndoState();
    }
}
BENCHMARK(BM_UndoStep)->Unit(benchmark::kMillisecond);

// The text of the whole grid, as a snapshot of a changed grid is written.
void BM_Snapshot(benchmark::State& state)
{
    TQVGrid grid;
    grid.LoadFromFile(fixture().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.sheet().propertyText());
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

// The whole grid read again from a snapshot.
void BM_SetSnapshot(benchmark::State& state)
{
    TQVGrid grid;
    grid.LoadFromFile(fixture().path);
    const QString text = grid.GetSnapshot();
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.sheet().loadPropertyText(text));
}
BENCHMARK(BM_SetSnapshot)->Unit(benchmark::kMillisecond);

void BM_ModifiedTest(benchmark::State& state)
{
    TQVGrid grid;
    grid.LoadFromFile(fixture().path);
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.MyModified());
}
BENCHMARK(BM_ModifiedTest)->Unit(benchmark::kMillisecond);

// The modified test right after a change: the file text is built again.
void BM_ModifiedTestAfterEdit(benchmark::State& state)
{
    TQVGrid grid;
    grid.LoadFromFile(fixture().path);
    int i = 0;
    for (auto _ : state) {
        grid.sheet().setCellText(2, 2, QString::number(++i));
        benchmark::DoNotOptimize(grid.MyModified());
    }
}
BENCHMARK(BM_ModifiedTestAfterEdit)->Unit(benchmark::kMillisecond);

void BM_InsertRow(benchmark::State& state)
{
    TQVGrid grid;
    grid.LoadFromFile(fixture().path);
    grid.setCurrentCell(1, kRows / 2);
    for (auto _ : state) {
        grid.InsertRowBelow();
        grid.DeleteCurrentRow();
    }
}
BENCHMARK(BM_InsertRow)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The console report, keeping the time per iteration of each benchmark.
class RecordingReporter : public benchmark::ConsoleReporter
{
public:
    RecordingReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

// One undo step (undo, redo and the snapshots after them) costs at most
// this many snapshots of the whole table.
constexpr double kUndoStepLimit = 3.0;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto undo = reporter.times.find("BM_UndoStep");
    const auto snapshot = reporter.times.find("BM_Snapshot");
    if (undo == reporter.times.end() || snapshot == reporter.times.end() || snapshot->second <= 0)
        return 0;
    const double ratio = undo->second / snapshot->second;
    const bool over = ratio > kUndoStepLimit;
    std::printf("ratio undo step / snapshot: %.2f (limit %.0f)%s\n", ratio, kUndoStepLimit, over ? "  OVER" : "");
    return over ? 3 : 0;
}
