// The program itself in a child process, with a program folder, data and
// configuration folders of its own: the fatal start-up errors and their exit
// code, the end by SIGTERM, and the hand-over of a second start.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "testsupport.h"

using testsupport::readBytes;
using testsupport::writeBytes;

namespace {

class ProgramProcessTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString programDir;
    QString program;

    void SetUp() override
    {
        const QString built = QStringLiteral(QV_BINARY_DIR) + "/bin/quorvane";
        if (!QFileInfo::exists(built))
            GTEST_SKIP() << "the program is not built";
        programDir = root.path() + "/program";
        ASSERT_TRUE(QDir().mkpath(programDir + "/lang"));
        ASSERT_TRUE(QDir().mkpath(programDir + "/templates/examples"));
        program = programDir + "/quorvane";
        ASSERT_TRUE(QFile::copy(built, program));
        const QString resources = testsupport::resourceDir();
        ASSERT_TRUE(QFile::copy(resources + "/lang/english.lng", programDir + "/lang/english.lng"));
        ASSERT_TRUE(QFile::copy(resources + "/templates/today.htm", programDir + "/templates/today.htm"));
        ASSERT_TRUE(QDir().mkpath(root.path() + "/runtime"));
        ::chmod(QFile::encodeName(root.path() + "/runtime").constData(), 0700);
    }

    QString configDir() const { return root.path() + "/data/tulvek/QV-Quorvane/config"; }
    QString socketPath() const
    {
        return root.path() + QStringLiteral("/runtime/QV-Quorvane-7.1-%1").arg(static_cast<qulonglong>(::geteuid()));
    }

    // runtimeDir: the XDG_RUNTIME_DIR of the start, "/runtime" below the
    // test's folder unless given.
    void start(QProcess& process, const QStringList& arguments = {}, const QString& runtimeDir = {})
    {
        startProgram(process, program, arguments, runtimeDir);
    }

    void startProgram(QProcess& process, const QString& programFile, const QStringList& arguments = {},
                      const QString& runtimeDir = {}, bool quitWhenReady = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (quitWhenReady)
            env.insert("QV_QUIT_WHEN_READY", "1");
        else
            env.remove("QV_QUIT_WHEN_READY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_DATA_HOME", root.path() + "/data");
        env.insert("XDG_CONFIG_HOME", root.path() + "/config");
        env.insert("XDG_RUNTIME_DIR", runtimeDir.isEmpty() ? root.path() + "/runtime" : runtimeDir);
        env.remove("DESKTOP_STARTUP_ID");
        env.remove("XDG_ACTIVATION_TOKEN");
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(programFile, arguments);
        ASSERT_TRUE(process.waitForStarted(60000));
    }

    // Waits until the running instance listens on its socket.
    bool waitForSocket(QProcess& process, const QString& socket = {})
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (QFileInfo::exists(socket.isEmpty() ? socketPath() : socket))
                return true;
            if (process.state() != QProcess::Running)
                return false;
            QThread::msleep(50);
        }
        return false;
    }

    // Waits until the running instance has written the file.
    static bool waitForFile(QProcess& process, const QString& path)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (QFileInfo::exists(path))
                return true;
            if (process.state() != QProcess::Running)
                return false;
            QThread::msleep(50);
        }
        return false;
    }

    static void expectExit(QProcess& process, int code)
    {
        ASSERT_TRUE(process.waitForFinished(30000)) << process.readAll().constData();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << process.readAll().constData();
        EXPECT_EQ(process.exitCode(), code);
    }
};

TEST_F(ProgramProcessTest, FatalStartupErrorsShowTheirMessageAndEndWithCodeOne)
{
    struct Case
    {
        QString missingFile;
        QByteArray message;
    };
    const Case cases[] = {
        {programDir + "/templates/today.htm", "Could not load template \"today.htm\", please re-install QV-Quorvane"},
        {programDir + "/lang/english.lng", "Error: open language file: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missingFile.toStdString());
        const QByteArray saved = readBytes(c.missingFile);
        ASSERT_TRUE(QFile::remove(c.missingFile));
        QProcess process;
        start(process);
        ASSERT_TRUE(process.waitForFinished(30000));
        const QByteArray output = process.readAll();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1) << output.constData();
        EXPECT_TRUE(output.contains(c.message)) << output.constData();
        // Nothing was saved by the refused start.
        EXPECT_FALSE(QFileInfo::exists(configDir() + "/quorvane.ini"));
        ASSERT_TRUE(writeBytes(c.missingFile, saved));
    }
}

TEST_F(ProgramProcessTest, SigtermSavesEverythingAndEndsWithCodeZero)
{
    // What an interrupted save of an earlier session left.
    const QString notes = root.path() + "/data/tulvek/QV-Quorvane/notes";
    ASSERT_TRUE(writeBytes(notes + "/.qvsave-Early1", "left over"));
    ASSERT_TRUE(writeBytes(notes + "/kept.rvf", "saved"));

    QProcess first;
    start(first, {"/minimize"});
    ASSERT_TRUE(waitForSocket(first));
    // The first start ends its set-up with the autostart entry; by then the
    // left-over file is gone and the saved one is untouched.
    ASSERT_TRUE(waitForFile(first, root.path() + "/config/autostart/QV-Quorvane.desktop"));
    EXPECT_FALSE(QFileInfo::exists(notes + "/.qvsave-Early1"));
    EXPECT_EQ(readBytes(notes + "/kept.rvf"), "saved");

    // A second start hands over to the running one and ends with 0; it
    // removes no temporary file, which may belong to a save in progress.
    ASSERT_TRUE(writeBytes(notes + "/sub/.qvsave-Busy12", "in progress"));
    QProcess second;
    start(second);
    expectExit(second, 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(QFileInfo::exists(notes + "/sub/.qvsave-Busy12"));

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    expectExit(first, 0);
    const QByteArray ini = readBytes(configDir() + "/quorvane.ini");
    EXPECT_TRUE(ini.contains("[General]\r\nLanguage=english.lng\r\nversion=7.1\r\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("[Window]\r\nstate=")) << ini.constData();
    for (const char* list : {"/todo.xml", "/contacts.xml", "/planner.xml", "/alarm.xml"})
        EXPECT_TRUE(QFileInfo::exists(configDir() + list)) << list;
    EXPECT_FALSE(QFileInfo::exists(socketPath()));
    const QByteArray setup = readBytes(root.path() + "/config/tulvek/qvquorvane.ini");
    EXPECT_TRUE(setup.contains("[qvquorvane]\r\nsetuplanguage=english\r\n")) << setup.constData();
    EXPECT_TRUE(setup.contains("setuppath=" + QFile::encodeName(programDir) + "/\r\n")) << setup.constData();

    // The next start reads the saved settings and ends the same way.
    QProcess again;
    start(again);
    ASSERT_TRUE(waitForSocket(again));
    ::kill(static_cast<pid_t>(again.processId()), SIGINT);
    expectExit(again, 0);
    // That start was the one that kept running: it removed the file.
    EXPECT_FALSE(QFileInfo::exists(notes + "/sub/.qvsave-Busy12"));
}

TEST_F(ProgramProcessTest, StartsOnTheSameDataWithAnotherRuntimeFolderHandOver)
{
    // A login without the desktop's XDG_RUNTIME_DIR looks for the running
    // instance in another folder; the data folder still tells it apart.
    const QString otherRuntime = root.path() + "/other-runtime";
    ASSERT_TRUE(QDir().mkpath(otherRuntime));
    ::chmod(QFile::encodeName(otherRuntime).constData(), 0700);
    const QString otherSocket =
        otherRuntime + QStringLiteral("/QV-Quorvane-7.1-%1").arg(static_cast<qulonglong>(::geteuid()));
    const QString claimFile = configDir() + "/quorvane.instance.tmp";

    QProcess first;
    start(first, {"/minimize"});
    ASSERT_TRUE(waitForSocket(first));
    ASSERT_TRUE(waitForFile(first, claimFile));

    QProcess second;
    start(second, {}, otherRuntime);
    expectExit(second, 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_FALSE(QFileInfo::exists(otherSocket));

    // An instance killed outright leaves its claim file; the next start
    // takes it over and runs.
    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(claimFile));
    QProcess third;
    start(third, {"/minimize"}, otherRuntime);
    ASSERT_TRUE(waitForSocket(third, otherSocket));
    // A renamed test build with its ".mad" file beside it starts alongside
    // on the same data: it comes up and closes by itself.
    const QString devBuild = programDir + "/quorvane-dev";
    ASSERT_TRUE(QFile::copy(program, devBuild));
    ASSERT_TRUE(writeBytes(devBuild + ".mad", ""));
    QProcess dev;
    startProgram(dev, devBuild, {"/minimize"}, otherRuntime, true);
    expectExit(dev, 0);
    EXPECT_TRUE(dev.readAll().contains("QV-Quorvane ready"));
    EXPECT_EQ(third.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(third.processId()), SIGTERM);
    expectExit(third, 0);
    EXPECT_FALSE(QFileInfo::exists(claimFile));
}

TEST_F(ProgramProcessTest, AStartNoteThatIsNoRegularFileNeitherHangsNorOpens)
{
    const QString pipe = root.path() + "/waiting.rvf";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess process;
    startProgram(process, program, {"/minimize", "/note=" + pipe}, {}, true);
    expectExit(process, 0);
    EXPECT_TRUE(process.readAll().contains("QV-Quorvane ready"));
    EXPECT_FALSE(readBytes(configDir() + "/tabs.grp").contains("waiting.rvf"));
}

} // namespace
