// Everyday commands on a large notes folder, each timed until the event
// loop is idle again: the start over the generated data set with a folder
// of 5,000 notes and folders nested 200 deep added, expanding and
// collapsing the tree, opening and renaming notes, the folder index of
// every node, a tab group, the clips list of 5,000 clips, a global search
// hitting most notes, moving and deleting those folders, the export of all
// notes, the backup and restore of the data folder, the clean-up of a full
// trash and the exit. Prints one line a step; a step that keeps the window
// frozen for more than a second is marked and makes the program fail (the
// export of all notes, under its busy cursor, and the backup and restore,
// which show their progress, are timed without a limit).
//
//   bench_notefolder [notes] [notes in the big folder]
//   QV_BENCH_STEPS=export,delete   only the steps whose names start so
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#include "QVEdit.h"
#include "dlg_backup_engine.h"
#include "dlg_exportAll.h"
#include "generate_data.h"
#include "main.h"
#include "main_cleanup.h"
#include "main_export.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_start.h"
#include "noteobject.h"
#include "notetree.h"
#include "qvdialogs.h"
#include "qvrichtext.h"

namespace {

constexpr double kLimitMs = 1000.0;
int overLimit = 0;

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// QV_BENCH_STEPS, when set, names the steps to run (a part of their text).
bool wanted(const char* what)
{
    const QString only = qEnvironmentVariable("QV_BENCH_STEPS");
    if (only.isEmpty() || QLatin1String(what).startsWith(QLatin1String("start")))
        return true;
    for (const QString& step : only.split(QLatin1Char(',')))
        if (QLatin1String(what).startsWith(step))
            return true;
    return false;
}

template <class Step> void timed(const char* what, Step step, double limitMs = kLimitMs)
{
    if (!wanted(what))
        return;
    QElapsedTimer timer;
    timer.start();
    step();
    settle();
    const double ms = timer.nsecsElapsed() / 1e6;
    const bool over = ms > limitMs;
    overLimit += over ? 1 : 0;
    std::printf("%-48s %9.1f ms%s\n", what, ms, over ? "  OVER" : "");
    std::fflush(stdout);
}

TNoteNode* nodeOfPath(TfrmMain& form, const QString& path)
{
    TNoteNode* found = nullptr;
    form.FNoteTreeModel->ForEachNode([&](TNoteNode* n) {
        if (!found && (n->IsFolder() ? form.NodePath(n) : form.NodeFileName(n)) == path)
            found = n;
    });
    return found;
}

int filesBelow(const QString& folder)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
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
    const int bigFolderNotes = argc > 2 ? std::max(1, atoi(argv[2])) : 5000;
    const QString data = benchdata::DataSet(counts);
    if (data.isEmpty())
        return 1;

    QTemporaryDir home;
    const QString base = home.path() + QStringLiteral("/data/tulvek/QV-Quorvane");
    QDir().mkpath(base);
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), data + QStringLiteral("/notes"),
                                             data + QStringLiteral("/config"), base});
    const QString notesDir = base + QStringLiteral("/notes");
    // One folder of many notes, and as many clips.
    const QByteArray small = qvrichtext::WriteRvf(QTextDocument(QStringLiteral("A short note.")));
    const QString big = notesDir + QStringLiteral("/Big");
    QDir().mkpath(big);
    for (int i = 0; i < bigFolderNotes; ++i) {
        QFile file(QStringLiteral("%1/Note %2.rvf").arg(big).arg(i, 5, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write(small);
    }
    // Folders nested 200 deep, a note in each.
    QString deep = notesDir + QStringLiteral("/Deep");
    for (int level = 0; level < 200; ++level) {
        deep += QStringLiteral("/d%1").arg(level);
        QDir().mkpath(deep);
        QFile file(deep + QStringLiteral("/Note.rvf"));
        if (file.open(QIODevice::WriteOnly))
            file.write(small);
    }
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    SetProgramFolderOverride(QCoreApplication::applicationDirPath(), QStringLiteral("quorvane"));
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};

    TfrmMain* form = nullptr;
    timed("start (to the idle window)", [&] {
        StartServices();
        RegisterMyNoteFactory();
        form = new TfrmMain();
        form->FormCreate();
        form->show();
        for (int i = 0; i < 200 && !AAA.StartupComplete; ++i)
            settle();
    });
    form->mnuModuleNotesClick();
    settle();
    const QString clips = AAA.ClipsDir;
    QDir().mkpath(clips);
    for (int i = 0; i < bigFolderNotes; ++i) {
        QFile file(QStringLiteral("%1/Clip %2.rvf").arg(clips).arg(i, 5, 10, QLatin1Char('0')));
        if (file.open(QIODevice::WriteOnly))
            file.write(small);
    }

    // Each step paints the tree as a shown window does.
    const auto paintTree = [&] { form->vtNotes->viewport()->repaint(); };
    timed("expand all", [&] {
        form->vtNotes->expandAll();
        paintTree();
    });
    timed("select the last note of the expanded tree", [&] {
        TNoteNode* lastNode = form->FRootNode;
        while (!lastNode->Children.empty())
            lastNode = lastNode->Children.back().get();
        form->SelectTreeNode(lastNode);
        paintTree();
    });
    timed("collapse all", [&] {
        form->vtNotes->collapseAll();
        paintTree();
    });
    TNoteNode* bigNode = nodeOfPath(*form, big + QLatin1Char('/'));
    if (!bigNode) {
        std::printf("the big folder is not in the tree\n");
        return 2;
    }
    timed("expand the big folder", [&] {
        form->vtNotes->expand(form->FNoteTreeModel->IndexOf(bigNode));
        paintTree();
    });
    const QString last =
        QStringLiteral("%1/Note %2.rvf").arg(big).arg(bigFolderNotes - 1, 5, 10, QLatin1Char('0'));
    timed("select and open its last note", [&] {
        form->SelectNoteNodeByPath(last);
        form->OpenNoteOfNode(false);
        paintTree();
    });
    timed("rename that note", [&] { form->RenameNote(nodeOfPath(*form, last), QStringLiteral("Renamed")); });
    timed("save the folder index", [&] { form->SaveFolderIndex(); });
    timed("reload the note tree", [&] { form->ActionRefreshNotelistExecute(); });

    // Every node coloured and every folder expanded: a folder index of
    // 15,000 entries, written and applied by a reload.
    if (wanted("index")) {
        form->FNoteTreeModel->ForEachNode([](TNoteNode* n) { n->Data.Color = QStringLiteral("0000FF"); });
        form->vtNotes->expandAll();
        const bool remembered = AAA.RememberExpandedStatus;
        AAA.RememberExpandedStatus = true;
        timed("index: save a folder index of every node", [&] { form->SaveFolderIndex(); });
        timed("index: reload the tree with it", [&] { form->ActionRefreshNotelistExecute(); });
        timed("index: fill the tree with it (as at the start)", [&] { form->FillNoteTree(); });
        int coloured = 0;
        form->FNoteTreeModel->ForEachNode([&](TNoteNode* n) { coloured += n->Data.Color.isEmpty() ? 0 : 1; });
        std::printf("   %d nodes coloured after the reload\n", coloured);
        AAA.RememberExpandedStatus = remembered;
    }

    // Tabs of many notes as one group, opened again.
    QStringList groupNotes;
    for (int i = 0; i < 8; ++i)
        groupNotes << QStringLiteral("%1/Note %2.rvf").arg(big).arg(i, 5, 10, QLatin1Char('0'));
    const QString group = home.path() + QStringLiteral("/big.grp");
    {
        QFile file(group);
        if (file.open(QIODevice::WriteOnly))
            for (const QString& note : groupNotes)
                file.write((QStringLiteral("File=") + note + QLatin1Char('\n')).toUtf8());
    }
    timed("open a tab group", [&] { form->OpenTabGroup(group, true); });
    timed("save the tab group", [&] { form->SaveTabGroup(group); });
    std::printf("   %d tabs open\n", form->QVPageControl1->count());

    timed("fill the clips list", [&] { form->FillClipList(clips); });
    std::printf("   %d clip rows\n", form->ListViewClip ? form->ListViewClip->count() : -1);

    // A global search that finds nearly every note (the search runs in a
    // thread; the wait includes filling the result list).
    if (wanted("global")) {
        form->cmbGlobalSearch->setEditText(benchdata::Vocabulary().at(0));
        QElapsedTimer searchTimer;
        searchTimer.start();
        form->pbGlobalSearchClick();
        form->WaitForGlobalSearch(600000);
        std::printf("%-48s %9.1f ms\n", "global search of a common word (in a thread)",
                    searchTimer.nsecsElapsed() / 1e6);
    }
    std::printf("   %d results\n", form->ListViewSearchResult->topLevelItemCount());

    // The big folder moved into another folder and deleted.
    TNoteNode* target = nodeOfPath(*form, notesDir + QStringLiteral("/Folder 1/"));
    bigNode = nodeOfPath(*form, big + QLatin1Char('/'));
    if (target && bigNode) {
        form->vtNotes->expand(form->FNoteTreeModel->IndexOf(bigNode));
        // A colour on its last note, kept by the folder index over the move.
        TNoteNode* coloured = bigNode->Children.back().get();
        coloured->Data.Color = QStringLiteral("FF0000");
        const QString colouredName = coloured->Data.Name;
        timed("move the big folder (expanded)", [&] {
            form->MoveNoteNode(bigNode, target);
            paintTree();
        });
        const QString moved = notesDir + QStringLiteral("/Folder 1/Big");
        std::printf("   %d files arrived\n", filesBelow(moved));
        form->SaveFolderIndex();
        form->ActionRefreshNotelistExecute();
        settle();
        TNoteNode* back = nodeOfPath(*form, moved + QLatin1Char('/') + colouredName + QStringLiteral(".rvf"));
        std::printf("   colour after the move and a reload: %s\n",
                    back ? qPrintable(back->Data.Color) : "note not found");
        TNoteNode* movedNode = nodeOfPath(*form, moved + QLatin1Char('/'));
        TNoteNode* top = form->FRootNode;
        if (movedNode)
            timed("move it back to the top", [&] { form->MoveNoteNode(movedNode, top); });
    }

    // The export command with its dialog answered: every note as HTML.
    const QString exportDir = home.path() + QStringLiteral("/export");
    SetExportAllDialogRunner([&exportDir](TdlgExportAll& dialog) {
        dialog.dfFolder->setText(exportDir);
        dialog.pbExportClick();
        return dialog.result();
    });
    timed(
        "export all notes (HTML)", [&] { form->mnuExportAllNotesClick(); }, 1e9);
    std::printf("   %d files written, messages: %s\n", filesBelow(exportDir),
                dialogs.messages().isEmpty() ? "none" : qPrintable(dialogs.messages().last().text.left(80)));
    SetExportAllDialogRunner({});

    timed(
        "backup of notes and settings",
        [&] {
            auto host = NewMainWindowBackupHost(*form);
            TBackupRequest request;
            request.ZipFile = home.path() + QStringLiteral("/backup.zip");
            request.NotesDir = AAA.NotesDir;
            request.ConfigDir = AAA.ConfigDir;
            BackupProgress progress;
            const TBackupResult result = RunBackup(request, *host, progress);
            std::printf("   outcome %d, %lld entries\n", int(result.Outcome), (long long)result.Entries);
        },
        1e9);

    timed(
        "restore of the notes from that backup",
        [&] {
            auto host = NewMainWindowBackupHost(*form);
            BackupProgress progress;
            const TRestoreResult result = RestoreNotesFromBackup(
                home.path() + QStringLiteral("/backup.zip"), AAA.NotesDir, AAA.ConfigDir, AAA.ProgramDir,
                *host, progress, [](const QStringList&) { return true; });
            std::printf("   ok %d, %d files written %s\n", int(result.Ok), result.FilesWritten,
                        qPrintable(result.Error));
        },
        1e9);

    TNoteNode* deepNode = nodeOfPath(*form, notesDir + QStringLiteral("/Deep/"));
    TNoteNode* deepTarget = nodeOfPath(*form, notesDir + QStringLiteral("/Folder 1/"));
    if (deepNode && deepTarget) {
        timed("move the folders nested 200 deep", [&] { form->MoveNoteNode(deepNode, deepTarget); });
        std::printf("   %d files arrived\n", filesBelow(notesDir + QStringLiteral("/Folder 1/Deep")));
        deepNode = nodeOfPath(*form, notesDir + QStringLiteral("/Folder 1/Deep/"));
        if (deepNode)
            timed("delete the folders nested 200 deep", [&] { form->DeleteNoteFolder(deepNode); });
        std::printf("   left: %d files, %s\n", filesBelow(notesDir + QStringLiteral("/Folder 1/Deep")),
                    dialogs.messages().isEmpty() ? "no message" : qPrintable(dialogs.messages().last().text));
    }

    bigNode = nodeOfPath(*form, big + QLatin1Char('/'));
    if (bigNode)
        timed("delete the big folder", [&] { form->DeleteNoteFolder(bigNode); });
    // The trash's files ten days old: the clean-up deletes them.
    {
        const qint64 tenDaysAgo = QDateTime::currentSecsSinceEpoch() - 10 * 86400;
        const struct timespec old[2] = {{time_t(tenDaysAgo), 0}, {time_t(tenDaysAgo), 0}};
        QDirIterator it(AAA.TrashDir, QDir::Files | QDir::Hidden);
        while (it.hasNext())
            ::utimensat(AT_FDCWD, QFile::encodeName(it.next()).constData(), old, 0);
    }
    std::printf("   %d files in the trash\n", filesBelow(AAA.TrashDir));
    timed("daily clean-up", [&] { form->DailyCleanup(true); });
    std::printf("   %d files in the trash\n", filesBelow(AAA.TrashDir));
    timed("exit (everything saved)", [&] { form->mnuExitClick(); });
    std::printf("%d step(s) over their limit\n", overLimit);
    return overLimit == 0 ? 0 : 3;
}
