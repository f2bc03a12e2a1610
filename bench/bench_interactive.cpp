// The steps a person feels, on the generated data set (10,000 notes in 500
// folders, 100,000 items in each organizer list): the main window started
// in this process over that data, then switching between typical notes
// (the note road through the tree), switching modules, the month and year
// views, and typing in the note field of a to-do. Each step runs until the
// event loop is idle again, so that what the idle handler does after a step
// is counted with it. Every step must stay under 100 ms.
//
//   bench_interactive [notes] [items]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "QVNextGrid.h"
#include "generate_data.h"
#include "main.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_start.h"
#include "noteobject.h"
#include "qvdialogs.h"
#include "qvrichedit.h"
#include "uTodo.h"

namespace {

constexpr double kLimitMs = 100.0;
// Changing the calendar's date is done in quick runs: a tighter goal.
constexpr double kDateChangeLimitMs = 50.0;
int overLimit = 0;

// Runs the event loop until nothing is left to do (the idle handler has run).
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct Figure
{
    double medianMs = 0;
    double worstMs = 0;
};

template <class Step>
Figure timeSteps(int count, Step step)
{
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        step(i);
        settle();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// A step whose worst time must stay under its limit (most steps have the
// common one; some have a tighter goal of their own).
void report(const char* what, const Figure& figure, double limitMs = kLimitMs)
{
    const bool over = figure.worstMs > limitMs;
    overLimit += over ? 1 : 0;
    std::printf("%-40s median %8.2f ms  worst %8.2f ms  (limit %.0f ms)%s\n", what, figure.medianMs, figure.worstMs,
                limitMs, over ? "  OVER" : "");
    std::fflush(stdout);
}

// Notes of the generated tree spread over its folders, rich text first.
QStringList typicalNotes(const QString& notesDir, int count)
{
    QStringList all;
    QProcess find;
    find.start(QStringLiteral("find"), {notesDir, QStringLiteral("-name"), QStringLiteral("*.rvf")});
    find.waitForFinished(-1);
    all = QString::fromUtf8(find.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    all.sort();
    QStringList picked;
    const int step = std::max<int>(1, int(all.size()) / count);
    for (int i = 0; i < all.size() && picked.size() < count; i += step)
        picked.append(all.at(i));
    return picked;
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

    // A data home of its own with a copy of the data set (the program
    // writes its settings and lists back there).
    QTemporaryDir home;
    const QString base = home.path() + QStringLiteral("/data/tulvek/QV-Quorvane");
    QDir().mkpath(base);
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), data + QStringLiteral("/notes"),
                                             data + QStringLiteral("/config"), base});
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    SetProgramFolderOverride(QCoreApplication::applicationDirPath(), QStringLiteral("quorvane"));
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};

    QElapsedTimer timer;
    timer.start();
    StartServices();
    // Each tab's note is a TMyNote, as in the program.
    RegisterMyNoteFactory();
    auto* form = new TfrmMain();
    form->FormCreate();
    form->show();
    for (int i = 0; i < 200 && !AAA.StartupComplete; ++i)
        settle();
    settle();
    std::printf("%-40s %8.0f ms\n", "start in process (to the idle window)", timer.nsecsElapsed() / 1e6);
    // The event loop waits for a moment, as it does before anybody clicks:
    // the window does its idle work then (it fills the hidden contacts grid).
    timer.restart();
    {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    settle();
    std::printf("%-40s %8.0f ms\n", "first idle moment (20 ms wait included)", timer.nsecsElapsed() / 1e6);

    const QStringList notes = typicalNotes(base + QStringLiteral("/notes"), 20);
    form->mnuModuleNotesClick();
    settle();
    // A tab of its own for the switches (a fresh start may show none, and
    // then opening in the current tab has nothing to load into).
    form->OpenNote(notes.at(0), true);
    settle();
    int missed = 0;
    const auto shows = [&](const QString& path) {
        const TNoteObject* note = form->CurrentNote();
        if (!note || note->FileName != path)
            ++missed;
    };
    report("note switch (open in the current tab)", timeSteps(40, [&](int i) {
               const QString path = notes.at(1 + i % (notes.size() - 1));
               form->OpenNote(path, false);
               shows(path);
           }));
    // Two tabs, each with a note: switching between them.
    form->OpenNote(notes.at(notes.size() / 2), true);
    settle();
    const int tabs = form->QVPageControl1->count();
    report("tab switch (between two open notes)", timeSteps(40, [&](int i) {
               form->QVPageControl1->setCurrentIndex(i % 2 == 0 ? tabs - 2 : tabs - 1);
           }));
    if (missed > 0 || tabs < 2) {
        std::printf("the note steps did not show their notes (%d missed, %d tabs)\n", missed, tabs);
        ++overLimit;
    }
    report("tree click on a note", timeSteps(40, [&](int i) {
               if (form->SelectNoteNodeByPath(notes.at((i * 7) % notes.size())))
                   form->OpenNoteOfNode(false);
           }));
    report("module switch: to-dos", timeSteps(5, [&](int) {
               form->mnuModuleTodoClick();
               settle();
               form->mnuModuleNotesClick();
           }));
    report("module switch: calendar", timeSteps(5, [&](int) {
               form->mnuModuleCalendarClick();
               settle();
               form->mnuModuleNotesClick();
           }));
    report("module switch: contacts", timeSteps(5, [&](int) {
               form->mnuModuleContactsClick();
               settle();
               form->mnuModuleNotesClick();
           }));

    // The month and the year view over the full calendar.
    form->mnuModuleCalendarClick();
    settle();
    if (form->PageControlPlanner) {
        const int pages = form->PageControlPlanner->count();
        report("calendar view switch (each view in turn)",
               timeSteps(2 * pages, [&](int i) { form->PageControlPlanner->setCurrentIndex(i % pages); }));
        report("calendar date change", timeSteps(12, [&](int i) {
                   form->GotoPlannerDate(qvdt::Today() + 31 * (i + 1), false);
               }), kDateChangeLimitMs);
    }

    // Typing in the large note, a few paragraphs from its top, once the
    // program has had time to lay it out in the background.
    form->mnuModuleNotesClick();
    settle();
    const QString largeNote = base + QStringLiteral("/notes/Large note.rvf");
    if (QFile::copy(data + QStringLiteral("/large/Large note.rvf"), largeNote)) {
        form->OpenNote(largeNote, true);
        settle();
        {
            QEventLoop loop;
            QTimer::singleShot(3000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        auto* note = dynamic_cast<TMyNote*>(form->CurrentNote());
        if (note && note->FileName == largeNote) {
            QTextCursor caret(note->RichEdit->document());
            caret.setPosition(note->RichEdit->document()->findBlockByNumber(6).position());
            note->RichEdit->setTextCursor(caret);
            note->RichEdit->setFocus();
            settle();
            report("typing in the large note (per key)", timeSteps(30, [&](int) {
                       QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                       QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                       QApplication::sendEvent(note->RichEdit->viewport(), &press);
                       QApplication::sendEvent(note->RichEdit->viewport(), &release);
                   }));
        } else {
            std::printf("the large note did not open\n");
            ++overLimit;
        }
    }

    // Typing in the note field of a to-do: every key updates its row.
    form->mnuModuleTodoClick();
    settle();
    if (form->NextGridTodo1->RowCount() > 0) {
        form->NextGridTodo1->SetSelectedRow(form->NextGridTodo1->RowCount() / 2);
        settle();
        if (!form->mnuTodoShowNoteField->isChecked())
            form->mnuTodoShowNoteField->trigger();
        settle();
        form->PlusMemoTodo->setFocus();
        report("typing in a to-do's note (per key)",
               timeSteps(50, [&](int) {
                   QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                   QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                   QApplication::sendEvent(form->PlusMemoTodo, &press);
                   QApplication::sendEvent(form->PlusMemoTodo, &release);
               }));
    }

    timer.restart();
    form->mnuExitClick();
    settle();
    std::printf("%-40s %8.0f ms\n", "exit (everything saved)", timer.nsecsElapsed() / 1e6);
    std::printf("%d interactive step(s) over their limit\n", overLimit);
    return overLimit == 0 ? 0 : 3;
}
