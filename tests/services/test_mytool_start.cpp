// The once-only start and end of the services, the immediate end of the
// process, the restart and the help bridge.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "dlog.h"
#include "myHTMLHelp.h"
#include "myglobal.h"
#include "mythread.h"
#include "mytool_start.h"
#include "mytranstext.h"
#include "qvdialogs.h"
#include "testsupport.h"
#include "uProfiler.h"
#include "uTaskBarProgress.h"

namespace {

struct ServiceState
{
    bool thread, log, texts, taskBar, clock, myTool, help, globals;
    bool operator==(const ServiceState&) const = default;
};

ServiceState state()
{
    return {MyThreadStarted(), DebugLogStarted(), LanguageTextsStarted(), TaskBarProgressStarted(),
            ProfilerClockStarted(), MyToolStarted(), HtmlHelpStarted(), MyGlobalStarted()};
}

class ServicesTest : public ::testing::Test
{
protected:
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};

    // Any earlier test of the binary may have left services started (every
    // prepared form starts mytool and the units it needs).
    void SetUp() override { EndServices(); }

    void TearDown() override
    {
        EndServices();
        SetHardExitHandler(nullptr);
        SetBeforeRestartHook(nullptr);
        SetRestartStarter(nullptr);
        SetHelpUrlOpener(nullptr);
        SetApplicationHelpFile(QString());
        SetProgramFolderOverride(QString());
        DebugMode = false;
    }
};

} // namespace

TEST_F(ServicesTest, StartsAndEndsOnceEach)
{
    const ServiceState none{false, false, false, false, false, false, false, false};
    const ServiceState all{true, true, true, true, true, true, true, true};
    EXPECT_EQ(state(), none);
    EXPECT_THROW(CheckUnitsInitialized(), std::runtime_error);

    // The start of mytool reaches the units it depends on by itself.
    InitMyTool();
    EXPECT_EQ(state(), (ServiceState{true, false, true, true, false, true, true, false}));
    EXPECT_NO_THROW(CheckUnitsInitialized());

    StartServices();
    EXPECT_EQ(state(), all);
    TProfiler* profiler = Profiler;
    ASSERT_NE(profiler, nullptr);
    TMyThreadSafeStringList* log = DebugLogList();
    ASSERT_NE(log, nullptr);
    // A second start changes nothing.
    StartServices();
    InitMyGlobal();
    EXPECT_EQ(Profiler, profiler);
    EXPECT_EQ(DebugLogList(), log);

    DoneHtmlHelp();
    try {
        CheckUnitsInitialized();
        FAIL() << "missing help bridge not noticed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Assert failed");
    }
    DoneHtmlHelp(); // an end without a start does nothing

    EndServices();
    EXPECT_EQ(state(), none);
    EXPECT_EQ(Profiler, nullptr);
    EXPECT_EQ(DebugLogList(), nullptr);
    EXPECT_EQ(MyThreadLock(), nullptr);
    EndServices();
    EXPECT_EQ(state(), none);

    StartServices();
    EXPECT_EQ(state(), all);
}

TEST_F(ServicesTest, GlobalUnitEndsWhileTheFileServicesStillWork)
{
    QTemporaryDir programDir;
    SetProgramFolderOverride(programDir.path(), "quorvane");
    StartServices();
    InitGlobals();
    DebugMode = true;
    ProfileStart("Load index");
    ProfileStop("Load index");
    Profiler->AutoOutputDebug = false;
    EndServices();
    EXPECT_TRUE(QFileInfo::exists(programDir.path() + "/quorvane.prof.txt"));
}

TEST_F(ServicesTest, DebugLogDiscardsAndMyAssertNeverThrows)
{
    // The end of the services in debug mode writes the profiler's report
    // beside the program: into a folder of this test.
    QTemporaryDir programDir;
    SetProgramFolderOverride(programDir.path(), "quorvane");
    StartServices();
    DebugMode = true;
    EXPECT_NO_THROW(MyAssert(false, "checked"));
    DebugLog("text");
    EXPECT_TRUE(DebugLogList()->List.isEmpty());
    EndServices();
}

TEST(HardExitDeathTest, EndsAtOnceWithTheExitCodeAndNoEndRoutine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child of a death test runs this body again from its start: it
    // takes the parent's folder from the environment, so that the end
    // routine would write where the parent looks, and leaves no folder of
    // its own behind after its immediate end.
    constexpr char FolderVariable[] = "QV_TEST_HARD_EXIT_FOLDER";
    std::optional<QTemporaryDir> ownFolder;
    QString folder = qEnvironmentVariable(FolderVariable);
    if (folder.isEmpty()) {
        ownFolder.emplace();
        ASSERT_TRUE(ownFolder->isValid());
        folder = ownFolder->path();
        qputenv(FolderVariable, QFile::encodeName(folder));
    }
    const QString marker = folder + "/end-routine-ran";
    static QByteArray markerPath;
    markerPath = marker.toLocal8Bit();
    EXPECT_EXIT(
        {
            std::atexit([] { testsupport::writeBytes(QString::fromLocal8Bit(markerPath), "ran"); });
            HardExit(ExitCodeFatal);
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(HardExit(ExitCodeHandOver), ::testing::ExitedWithCode(0), "");
    qunsetenv(FolderVariable);
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(ServicesTest, RestartReleasesTheInstanceThenStartsTheSameCommand)
{
    StartServices();
    QStringList events;
    QString startedProgram;
    QStringList startedArguments;
    QString startedFolder;
    SetBeforeRestartHook([&] { events << "release"; });
    SetRestartStarter([&](const QString& program, const QStringList& arguments, const QString& folder) {
        events << "start";
        startedProgram = program;
        startedArguments = arguments;
        startedFolder = folder;
        return true;
    });
    SetHardExitHandler([&](int code) {
        events << QStringLiteral("exit %1").arg(code);
        throw HardExitRequest{code};
    });
    EXPECT_THROW(RestartProgram(), HardExitRequest);
    EXPECT_EQ(events, (QStringList{"release", "start", "exit 2"}));
    EXPECT_EQ(startedProgram, QCoreApplication::applicationFilePath());
    EXPECT_EQ(startedArguments, QCoreApplication::arguments().mid(1));
    EXPECT_EQ(startedFolder, QDir::currentPath());
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // A start that fails is told, and the process still ends.
    events.clear();
    SetRestartStarter([&](const QString&, const QStringList&, const QString&) { return false; });
    EXPECT_THROW(RestartProgram(), HardExitRequest);
    EXPECT_EQ(events, (QStringList{"release", "exit 2"}));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].text.startsWith("QV-Quorvane could not be started again."));
}

TEST_F(ServicesTest, HelpOpensTheTopicThroughTheDesktop)
{
    StartServices();
    QList<QUrl> opened;
    SetHelpUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    SetApplicationHelpFile("/opt/qv/quorvane.chm");
    ShowHelpContext(2040);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toLocalFile(), QStringLiteral("/opt/qv/quorvane.chm"));
    EXPECT_EQ(opened[0].fragment(), QStringLiteral("2040"));

    bool callHelp = true;
    EXPECT_TRUE(HtmlHelpHandler()->ApplicationHelp(HELP_QUIT, 0, QString(), callHelp));
    EXPECT_FALSE(callHelp);
    EXPECT_EQ(opened.size(), 1);
    HtmlHelpHandler()->ApplicationHelp(HELP_CONTEXTPOPUP, 106, QString(), callHelp);
    EXPECT_EQ(opened.last().fragment(), QStringLiteral("106"));

    // An opener that fails is not reported.
    SetHelpUrlOpener([](const QUrl&) -> bool { throw std::runtime_error("no viewer"); });
    EXPECT_NO_THROW(ShowHelpContext(1000));
    EXPECT_TRUE(dialogs.messages().isEmpty());

    SetApplicationHelpFile(QString());
    SetProgramFolderOverride("/srv/prog");
    EXPECT_TRUE(ApplicationHelpFile().startsWith("/srv/prog/"));
    EXPECT_TRUE(ApplicationHelpFile().endsWith(".chm"));
}
