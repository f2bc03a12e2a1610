#pragma once
// Generated data for the benchmarks: a notes tree of realistic notes (rich
// text with formatting, lists, links, small tables and pictures; table
// notes; diagram notes), written with the program's own writers, the four
// organizer lists with many items each, and one large rich-text note.
//
// Everything is deterministic: the same counts give the same bytes (the
// dates of the organizer lists follow the day of the run, so that a start
// of the program finds a busy today and nothing overdue to ring).
//
// A data set lives in one folder:
//   <folder>/notes/...       the notes tree
//   <folder>/config/...      todo.xml, planner.xml, contacts.xml, alarm.xml
//   <folder>/large/Large note.rvf
//   <folder>/generated.ini   what was generated (to reuse a data set)
#include <QString>
#include <QStringList>

namespace benchdata {

struct Counts
{
    int Notes = 10000;         // notes in the tree (in Notes / 20 folders)
    int Items = 100000;        // items in each organizer list
    qint64 LargeNoteBytes = 5 * 1024 * 1024;
};

struct NotesTreeStats
{
    int Notes = 0;
    int Folders = 0; // the top folder included
    int RichText = 0;
    int Tables = 0;
    int Diagrams = 0;
    qint64 Bytes = 0;
};

// N notes in N / 20 folders under notesDir (created). The top folder holds
// notes as well; the others nest two deep. Seven in ten notes are rich text,
// two tables, one a diagram.
NotesTreeStats GenerateNotesTree(const QString& notesDir, int noteCount);

// The organizer lists with itemCount entries each, saved through the lists'
// own writers into configDir (created): to-dos, calendar entries (from a
// month back to two years ahead, busy every day), yearly entries, contacts
// with birthdays and alarms. Reminders lie in the future; nothing rings at
// the start of the program.
void GenerateOrganizerLists(const QString& configDir, int itemCount);

// One rich-text note of about `bytes` bytes in the ".rvf" form.
QByteArray GenerateLargeNote(qint64 bytes);

// The words the notes are made of; WordAt(i) for a stable pick.
const QStringList& Vocabulary();

// A whole data set in folder (see above); reused when generated.ini there
// names the same counts. Returns false when something could not be written.
bool GenerateDataSet(const QString& folder, const Counts& counts);

// The data set of this benchmark run: the folder of QV_BENCH_DATA when it
// holds one with these counts (bench/run.sh generates it once for all
// programs), else one generated into a temporary folder that lives until
// the program ends. Prints where it came from.
QString DataSet(const Counts& counts = Counts());

} // namespace benchdata
