#include "fuzz_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "myglobal.h"
#include "mytool.h"
#include "myTaskDialog.h"
#include "mytool_start.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "qvrichtext.h"

namespace {

// Answers every question with Cancel and every message with OK, and keeps
// nothing: a long run asks millions of times.
class AnsweringDialogs : public DialogProvider
{
public:
    int messageBox(const MessageRequest& request) override
    {
        ++answered;
        return request.buttons == MessageButtons::Ok ? IDOK : IDCANCEL;
    }
    QString selectFolder(const FolderRequest&) override { return QString(); }
    QString openFile(const OpenFileRequest&) override { return QString(); }
    QString saveFile(const SaveFileRequest&) override { return QString(); }
    void beep() override {}
    int answered = 0;
};

// Leaves every task dialog without a button, and keeps nothing either.
class AnsweringTaskDialogs : public TaskDialogProvider
{
public:
    TaskDialogAnswer showTaskDialog(const TaskDialogRequest&) override { return TaskDialogAnswer(); }
};

AnsweringDialogs* dialogs = nullptr;
// Created by FuzzSetUp; its destructor deletes the tree at a normal exit, while the abort in
// PropertyFailed leaves it on disk.
std::unique_ptr<QTemporaryDir> scratchRoot;

} // namespace

namespace fuzzsupport {

void FuzzSetUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Qt reads the platform name while QApplication is constructed, so it must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own warnings about odd input would flood the fuzzer's output.
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // QApplication keeps references to argc and argv, so both must live as long as it does; locals
    // would dangle.
    static int argc = 1;
    static char name[] = "qv-fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    dialogs = new AnsweringDialogs;
    DialogProvider::setInstance(dialogs);
    TaskDialogProvider::setInstance(new AnsweringTaskDialogs);
    // A throw unwinds to the harness, which can catch HardExitRequest and go on with the next
    // input.
    SetHardExitHandler([](int code) { throw HardExitRequest{code}; });
    SetRestartStarter([](const QString&, const QStringList&, const QString&) { return true; });
    SetFileRetryWaitPercent(0);
    InitLanguageTexts();
    const QString shm = QStringLiteral("/dev/shm");
    scratchRoot = std::make_unique<QTemporaryDir>(
        (QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath())
        + QStringLiteral("/qv-fuzz-XXXXXX"));
    // Nothing of a run reaches the real home folder.
    qputenv("HOME", QFile::encodeName(scratchRoot->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratchRoot->path() + QStringLiteral("/xdg-config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratchRoot->path() + QStringLiteral("/xdg-data")));
    // The language texts of the program: readers show numbered texts.
    AAA.ProgramDir = QStringLiteral(QV_RESOURCE_DIR);
    AAA.ConfigDir = scratchRoot->path() + QStringLiteral("/config");
    AAA.NotesDir = scratchRoot->path() + QStringLiteral("/notes");
    AAA.NotesRootDir = AAA.NotesDir;
    AAA.ClipsDir = AAA.ConfigDir + QStringLiteral("/clips");
    QDir().mkpath(AAA.ConfigDir);
    QDir().mkpath(AAA.NotesDir);
    LoadLanguageFile(QStringLiteral("english.lng"));
}

QStringList NonEmptyLines(const QTextDocument& doc)
{
    return qvrichtext::ToPlainText(doc).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

QString ScratchFolder()
{
    FuzzSetUp();
    const QString folder = scratchRoot->path() + QStringLiteral("/run");
    // The path is the same at each call, so a second call for one input also deletes what that
    // input wrote there.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

bool WriteScratchFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // QFile buffers writes, so a full disk may show only at the flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush();
}

void PropertyFailed(const char* what, const QByteArray& detail)
{
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    // The text stops at 2000 bytes or at the first NUL, so the size is printed beside it.
    if (!detail.isEmpty())
        std::fprintf(stderr, "detail (%d bytes): %.2000s\n", int(detail.size()), detail.constData());
    // The whole detail, when a file for it is named.
    const QString detailFile = qEnvironmentVariable("QV_FUZZ_DETAIL");
    if (!detailFile.isEmpty())
        WriteScratchFile(detailFile, detail);
    std::fflush(stderr);
    std::abort();
}

int AnsweredMessages()
{
    return dialogs ? dialogs->answered : 0;
}

} // namespace fuzzsupport
