// The note road on generated data: the scan of a notes folder of 10,000
// notes in 500 folders into the tree model, the folder index written and
// applied over that tree, and saving and reloading a 5 MB note through the
// note object (backup rotation, lock file, safe write, parse).
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "main.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "notetree.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "qvxml.h"

namespace {

// 500 folders of 20 notes make 10,000 notes. The divisor 20 in the constructor below is the group
// size and only happens to equal kNotesPerFolder, so the two can change independently.
constexpr int kFolders = 500;
constexpr int kNotesPerFolder = 20;

// The folders nest two deep (25 groups, each with 19 sub-folders), and each
// holds rich-text, table and diagram notes and a lock file.
struct NotesFolder
{
    // Declared before notes because members are initialised in declaration order and notes asks
    // dir for its path. The directory and everything in it are deleted when this object is
    // destroyed.
    QTemporaryDir dir;
    QString notes = dir.filePath(QStringLiteral("notes"));
    NotesFolder()
    {
        // Serialised once; the same bytes go into every note file, whatever its extension.
        const QByteArray note = qvrichtext::WriteRvf(QTextDocument(QStringLiteral("A short note.")));
        const char* extensions[] = {".rvf", ".rvf", ".rvf", ".tbl", ".dgr"};
        int made = 0;
        for (int folder = 0; folder < kFolders; ++folder) {
            const int group = folder / 20;
            // Every twentieth folder is the group folder itself, the others lie inside it: folder
            // 40 gives "Group 2", folder 45 gives "Group 2/Folder 45". The group folder thus
            // exists before its sub-folders.
            const QString path = folder % 20 == 0
                                     ? QStringLiteral("%1/Group %2").arg(notes).arg(group)
                                     : QStringLiteral("%1/Group %2/Folder %3").arg(notes).arg(group).arg(folder);
            QDir().mkpath(path);
            for (int n = 0; n < kNotesPerFolder; ++n) {
                // The five extensions repeat, so 20 notes become 12 .rvf, 4 .tbl and 4 .dgr files.
                QFile file(QStringLiteral("%1/Note %2%3").arg(path).arg(n).arg(QLatin1String(extensions[n % 5])));
                if (file.open(QIODevice::WriteOnly))
                    file.write(note);
                ++made;
            }
            // Companions the scan passes over.
            QFile lock(QStringLiteral("%1/Note 0.rvf.tmp").arg(path));
            if (lock.open(QIODevice::WriteOnly))
                lock.write("");
        }
        std::printf("generated notes folder: %d notes in %d folders\n", made, kFolders);
    }
};

NotesFolder& notesFolder()
{
    // Built on the first call and then shared by both tree benchmarks, so the files are generated
    // once and outside the timed loops.
    static NotesFolder folder;
    return folder;
}

void BM_ScanNotesFolder(benchmark::State& state)
{
    NotesFolder& folder = notesFolder();
    TNoteTreeModel model;
    int nodes = 0;
    for (auto _ : state) {
        model.BeginUpdate();
        // The model is reused between rounds, so from the second round on the time also includes
        // dropping the previous tree.
        model.Clear();
        TNoteNode* top = model.AddNode(nullptr, QStringLiteral("Notes"), nkFolder);
        NoteScanResult result;
        ScanNoteFolder(folder.notes, top, model, result);
        model.EndUpdate();
        // Assigned rather than added up, so the counter shows the size of one scan however many
        // rounds run.
        nodes = result.Notes + result.Folders;
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_ScanNotesFolder)->Unit(benchmark::kMillisecond);

void BM_FolderIndexOverTree(benchmark::State& state)
{
    NotesFolder& folder = notesFolder();
    TNoteTreeModel model;
    model.BeginUpdate();
    TNoteNode* top = model.AddNode(nullptr, QStringLiteral("Notes"), nkFolder);
    NoteScanResult result;
    ScanNoteFolder(folder.notes, top, model, result);
    model.EndUpdate();
    // Every tenth note coloured.
    int count = 0;
    model.ForEachNode([&count](TNoteNode* node) {
        // The short-circuit keeps folders from advancing the count: 10,000 notes give 1,000
        // coloured ones.
        if (!node->IsFolder() && ++count % 10 == 0)
            node->Data.Color = QStringLiteral("FF0000");
    });
    for (auto _ : state) {
        // The index passes through bytes in memory and is applied to the same tree it was built
        // from, so each round starts from matching data.
        const qvxml::Document doc = BuildFolderIndex(model, folder.notes, false, {});
        qvxml::Document read;
        read.Parse(doc.ToBytes());
        ApplyFolderIndex(read, model, folder.notes, false, {});
    }
}
BENCHMARK(BM_FolderIndexOverTree)->Unit(benchmark::kMillisecond);

// A note of about 5 MB: paragraphs of formatted text.
QByteArray largeNote()
{
    RichTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    int paragraph = 0;
    // A paragraph is about 270 characters with its break, so the loop ends after roughly 11,500 of
    // them.
    while (doc.characterCount() < 3'100'000) {
        cursor.insertText(QStringLiteral("Paragraph %1: ").arg(++paragraph), bold);
        // The empty format is passed explicitly because insertText without one would carry on in
        // the bold of the text before it.
        cursor.insertText(QStringLiteral("the quick brown fox jumps over the lazy dog, Grüße und Kaffee. ")
                              .repeated(4),
                          QTextCharFormat());
        cursor.insertBlock();
    }
    return qvrichtext::WriteRvf(doc);
}

void BM_SaveAndReloadLargeNote(benchmark::State& state)
{
    QTemporaryDir dir;
    // AAA and BakFiles are globals and keep these values after the function returns. The directory
    // does not outlive it, so BM_SaveLargeNote sets NotesDir again.
    AAA.NotesDir = dir.path();
    AAA.StartupComplete = true;
    AAA.MessageOpenLockedNote = false;
    BakFiles = 3;
    const QString path = dir.filePath(QStringLiteral("Large.rvf"));
    const QByteArray bytes = largeNote();
    SaveFileBytes(path, bytes, true);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    TNoteTabSheet tab;
    TMyNote note(&tab, NoteKindRichText);
    if (!note.LoadFromFile(path)) {
        state.SkipWithError("the note did not load");
        return;
    }
    for (auto _ : state) {
        // One more character per round makes the text differ from the file. The reload reads what
        // was just saved, so the additions pile up.
        note.RichEdit->moveCursor(QTextCursor::End);
        note.RichEdit->insertPlainText(QStringLiteral("x"));
        if (!note.Save()) {
            // SkipWithError does not leave the loop body by itself, hence the return.
            state.SkipWithError("the note was not saved");
            return;
        }
        note.Close();
        if (!note.LoadFromFile(path)) {
            state.SkipWithError("the note did not load again");
            return;
        }
    }
}
BENCHMARK(BM_SaveAndReloadLargeNote)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveLargeNote(benchmark::State& state)
{
    QTemporaryDir dir;
    AAA.NotesDir = dir.path();
    BakFiles = 3;
    const QString path = dir.filePath(QStringLiteral("Large.rvf"));
    SaveFileBytes(path, largeNote(), true);
    TNoteTabSheet tab;
    TMyNote note(&tab, NoteKindRichText);
    note.LoadFromFile(path);
    for (auto _ : state) {
        // No close or reload here: the note stays open, and only the insertion and the save are
        // timed.
        note.RichEdit->insertPlainText(QStringLiteral("x"));
        note.Save();
    }
}
BENCHMARK(BM_SaveLargeNote)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while being constructed. A
    // value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetFileRetryWaitPercent(0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
