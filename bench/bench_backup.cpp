// The backup of a generated data set (1 GB unless the first argument gives
// the size in MB) against `zip -r -0` of the same folders, in one run on the
// same machine. Both store the files without compression, so the write
// times should be close; the backup also tests every entry it wrote.
//
//   bench_backup [megabytes] [work folder]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

#include "dlg_backup_engine.h"

namespace {

// Fills a temporary folder with pseudo-random notes and configuration files, times an external zip
// process over it, then times RunBackup on the same two folders and prints both times with their
// ratios. The host handed to RunBackup does nothing and reports its tabs as closed, since no
// window exists here. Control runs straight through main: the data must exist before either
// timing, and a failed generation or backup ends the program with 1. A missing or failing zip only
// drops the comparison.
class NoHost : public BackupHost
{
public:
    void SaveAll() override {}
    void SaveSettings() override {}
    bool CloseAllNoteTabs() override { return true; }
    void ReopenNoteTabs() override {}
    void RefreshNoteList() override {}
    void HideTrayIcon() override {}
    QString NoteLocationCaption() const override { return QString(); }
};

// Xorshift step that updates the caller's state in place, so successive calls continue one
// sequence. The state must not be zero, because zero would map to itself forever.
quint64 nextRandom(quint64& state)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Notes of a few KB up to 64 KB in nested folders, and some large ones as
// notes with pictures are, until megabytes are written.
qint64 generate(const QString& notes, const QString& config, qint64 megabytes)
{
    QByteArray block(16 * 1024 * 1024, Qt::Uninitialized);
    // A fixed seed gives the same sizes and contents for the same megabytes, so runs can be
    // compared.
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
        const quint64 value = nextRandom(state);
        memcpy(block.data() + i, &value, 8);
    }
    const qint64 target = megabytes * 1024 * 1024;
    qint64 written = 0;
    int index = 0;
    while (written < target) {
        // Indexes 39, 79, 119 and so on become large notes of 4 to 15 MB; the others get 4096 to
        // 65535 bytes. Sizes must stay within the 16 MB block, as each note is one slice of it.
        const bool large = index % 40 == 39;
        qint64 size = large ? (4 + static_cast<qint64>(nextRandom(state) % 12)) * 1024 * 1024
                            : 4096 + static_cast<qint64>(nextRandom(state) % (60 * 1024));
        // Cuts the last note to what remains, so the sizes add up to the target exactly and the
        // loop ends.
        size = qMin(size, target - written);
        // 25 and 7 share no factor, so the notes spread over 175 different folders before a pair
        // repeats; index 39 goes to folder 14/sub 4.
        const QString folder = notes + QStringLiteral("/folder %1/sub %2").arg(index % 25).arg(index % 7);
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/note %1.rvf").arg(index));
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        // The + 1 makes the last fitting offset possible and keeps the divisor above zero.
        const qsizetype offset = static_cast<qsizetype>(nextRandom(state) % (block.size() - size + 1));
        file.write(block.constData() + offset, size);
        written += size;
        ++index;
    }
    QDir().mkpath(config);
    for (int i = 0; i < 20; ++i) {
        QFile file(config + QStringLiteral("/settings%1.ini").arg(i));
        if (file.open(QIODevice::WriteOnly))
            file.write(block.constData(), 8192);
    }
    // Counts the notes only, not the configuration files; -1 is kept for a note that could not be
    // opened.
    return index;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 ? args.at(1).toLongLong() : 1024;
    QTemporaryDir work(args.size() > 2 ? args.at(2) + QStringLiteral("/bench_backup-XXXXXX") : QString());
    // Text that is not a number converts to 0 and is therefore refused here too.
    if (!work.isValid() || megabytes <= 0) {
        std::fprintf(stderr, "bench_backup: no work folder\n");
        return 1;
    }
    const QString zipProgram = QStandardPaths::findExecutable(QStringLiteral("zip"));
    const QString data = work.path() + QStringLiteral("/data");
    const QString notes = data + QStringLiteral("/notes");
    const QString config = data + QStringLiteral("/config");
    const qint64 files = generate(notes, config, megabytes);
    if (files < 0) {
        std::fprintf(stderr, "bench_backup: could not write the data set\n");
        return 1;
    }
    std::printf("data set: %lld MB in %lld notes and 20 configuration files\n", static_cast<long long>(megabytes),
                static_cast<long long>(files));

    // zip first: both then read the files from the page cache alike.
    double zipSeconds = -1;
    if (!zipProgram.isEmpty()) {
        const QString out = work.path() + QStringLiteral("/zip.zip");
        QElapsedTimer timer;
        timer.start();
        QProcess zip;
        // The relative names notes and config below resolve against this folder.
        zip.setWorkingDirectory(data);
        zip.start(zipProgram, {QStringLiteral("-r"), QStringLiteral("-0"), QStringLiteral("-q"), out,
                               QStringLiteral("notes"), QStringLiteral("config")});
        // -1 waits without a limit; the default of 30 seconds could cut off a large data set.
        zip.waitForFinished(-1);
        zipSeconds = timer.elapsed() / 1000.0;
        if (zip.exitCode() != 0)
            zipSeconds = -1;
        QFile::remove(out);
    }

    NoHost host;
    TBackupRequest request;
    request.ZipFile = work.path() + QStringLiteral("/backup.zip");
    request.NotesDir = notes;
    request.ConfigDir = config;
    BackupProgress progress;
    QElapsedTimer timer;
    qint64 writtenMs = -1;
    // The step text marks the end of writing, so it must match the engine's wording exactly;
    // otherwise writtenMs stays -1.
    progress.stepText = [&](const QString& text) {
        if (text == QStringLiteral("Test zip file..."))
            writtenMs = timer.elapsed();
    };
    timer.start();
    const TBackupResult result = RunBackup(request, host, progress);
    const double totalSeconds = timer.elapsed() / 1000.0;
    if (result.Outcome != TBackupOutcome::Done) {
        std::fprintf(stderr, "bench_backup: the backup failed\n");
        return 1;
    }
    const double writeSeconds = writtenMs / 1000.0;
    std::printf("backup written: %.2f s, with its test: %.2f s (%lld entries, %lld MB)\n", writeSeconds,
                totalSeconds, static_cast<long long>(result.Entries),
                static_cast<long long>(QFileInfo(request.ZipFile).size() / (1024 * 1024)));
    // Skips the ratios when zip gave no time, which also rules out a division by zero.
    if (zipSeconds > 0) {
        std::printf("zip -r -0: %.2f s\n", zipSeconds);
        std::printf("ratio backup written / zip -r -0: %.2f\n", writeSeconds / zipSeconds);
        std::printf("ratio backup with test / zip -r -0: %.2f\n", totalSeconds / zipSeconds);
    } else {
        std::printf("zip -r -0: not available\n");
    }
    return 0;
}
