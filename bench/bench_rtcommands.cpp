// The rich-text editing commands on a generated 5 MB note shown in an
// editor: live spelling of the whole note (en_US of the system), typing with
// the marks on, sorting and joining all lines, and replacing every
// occurrence of a word.
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "myglobal.h"
#include "myspell.h"
#include "qvrichedit.h"
#include "richtextcommands.h"

namespace {

// Times editor commands on a generated text, with each ShownEditor loading the same text into a
// shown widget. Most benchmarks build a fresh editor in every iteration, so one run's changes do
// not reach the next; the typing one keeps a single editor whose text grows. While the benchmarks
// run, GoalReporter keeps the time of each by name. Afterwards main asks Check to compare the line
// commands with the time to open the note, and the answer becomes the exit code.
constexpr int kNoteChars = 5 * 1024 * 1024;

// Lines of twelve words, some of them misspelt.
QString generatedText()
{
    static const char* words[] = {"the",  "quick", "brown",     "fox",      "jumps",
                                  "over", "lazy",  "dog",       "notes",    "keep",
                                  "wrld", "table", "organizer", "calendar", "recieve"};
    QString text;
    text.reserve(kNoteChars + 64);
    for (int i = 0; text.size() < kNoteChars; ++i) {
        // 7 and 15 share no factor, so fifteen steps reach every word: i = 0, 1, 2 gives "the",
        // "dog", "recieve".
        text += QLatin1String(words[(i * 7) % 15]);
        // Words repeat every 15 and line ends every 12, so after 60 words the text repeats: it has
        // only five different full lines, and a sort meets mostly equal ones.
        text += (i % 12 == 11) ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

struct ShownEditor
{
    QVRichEdit edit;
    ShownEditor()
    {
        // Built by the first editor only; later ones pay just for loading and showing.
        static const QString text = generatedText();
        edit.loadPlainText(text);
        edit.resize(800, 600);
        edit.show();
        // Handles the events that showing has posted, so this work counts as opening the note and
        // not as part of the command timed next.
        QCoreApplication::processEvents();
    }
};

void useSystemDictionary()
{
    SpellCheckerSettings.DictionaryFolders = {QStringLiteral("/usr/share/hunspell")};
    SpellCheckerSettings.MainDictionary = QStringLiteral("en_US");
    ReloadSpellChecker();
}

void BM_LiveSpellingOfALargeNote(benchmark::State& state)
{
    useSystemDictionary();
    for (auto _ : state) {
        state.PauseTiming();
        ShownEditor shown;
        state.ResumeTiming();
        StartLiveSpelling(&shown.edit);
        QCoreApplication::processEvents();
        state.PauseTiming();
        StopLiveSpelling(&shown.edit);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LiveSpellingOfALargeNote)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypingWithLiveSpelling(benchmark::State& state)
{
    useSystemDictionary();
    ShownEditor shown;
    StartLiveSpelling(&shown.edit);
    QCoreApplication::processEvents();
    // The widget's cursor stands at the end and moves along with text inserted there, so each
    // iteration appends to the note.
    shown.edit.moveCursor(QTextCursor::End);
    for (auto _ : state) {
        shown.edit.textCursor().insertText(QStringLiteral("wrd "));
        QCoreApplication::processEvents();
    }
    StopLiveSpelling(&shown.edit);
}
BENCHMARK(BM_TypingWithLiveSpelling)->Unit(benchmark::kMillisecond)->Iterations(20);

// The time to open the note, which each line command below must not exceed.
void BM_OpenTheNote(benchmark::State& state)
{
    for (auto _ : state) {
        // Held by pointer so that reset() can free it while the clock is paused; a plain local
        // would be freed at the end of the loop body, after ResumeTiming.
        auto shown = std::make_unique<ShownEditor>();
        // Freeing the editor is not timed, here nor for the commands.
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenTheNote)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortAllLines(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownEditor>();
        shown->edit.selectAll();
        state.ResumeTiming();
        richedit::SortSelectedLines(&shown->edit, true);
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SortAllLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_JoinAllLines(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownEditor>();
        shown->edit.selectAll();
        state.ResumeTiming();
        richedit::JoinSelectedLines(&shown->edit);
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_JoinAllLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceAllOfAWord(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownEditor>();
        state.ResumeTiming();
        // Fifteen words take 89 characters and hold one "wrld", so there are about 58,900 matches.
        // Each replacement is one character longer and moves the text behind it.
        richedit::ReplaceAll(&shown->edit, QStringLiteral("wrld"), QStringLiteral("world"), {});
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaceAllOfAWord)->Unit(benchmark::kMillisecond)->Iterations(3);

// The console output, plus the goal: each line command on the whole note
// takes at most the time to open the note.
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    GoalReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Aggregates and failed runs are left out. The time is per iteration in the unit the
            // benchmark was registered with, milliseconds for all of them here.
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                ms[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    // Returns 0 when no command was slower than opening the note and 3 otherwise. A command that
    // was not run is passed over.
    int Check() const
    {
        // The library adds "/iterations:3" to the name because of Iterations(3) at the
        // registration. Change that number and the names here must follow, or the check finds
        // nothing and returns 0.
        const auto open = ms.find("BM_OpenTheNote/iterations:3");
        if (open == ms.end())
            return 0; // not run (a filter)
        int over = 0;
        for (const char* name : {"BM_SortAllLines/iterations:3", "BM_JoinAllLines/iterations:3",
                                 "BM_ReplaceAllOfAWord/iterations:3"}) {
            const auto command = ms.find(name);
            if (command == ms.end())
                continue;
            const double ratio = command->second / open->second;
            over += ratio > 1.0 ? 1 : 0;
            std::printf("%-30s %8.0f ms  ratio %.2f to opening the note (goal 1)%s\n", name, command->second, ratio,
                        ratio > 1.0 ? "  OVER" : "");
        }
        return over == 0 ? 0 : 3;
    }

private:
    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Check();
}
