#pragma once
// A fixture for the organizer list tests: a temporary configuration
// folder, scripted message boxes, restarts and hard exits that throw
// HardExitRequest instead of ending the process (a restart that started
// its new process ends with code 2), and a settable clock.
#include "myglobal.h"
#include "mytool.h"
#include "mytool_start.h"
#include "qvdialogs.h"
#include "qvdatetime.h"
#include "testsupport.h"
#include "uOrganizerXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

// File bytes as a std::string, so that a failed comparison prints text.
inline std::string fileText(const QByteArray& bytes)
{
    return bytes.toStdString();
}

class OrganizerTest : public ::testing::Test
{
protected:
    QTemporaryDir configDir;
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installedDialogs{&dialogs};
    int restarts = 0;
    QString savedConfigDir;

    void SetUp() override
    {
        ASSERT_TRUE(configDir.isValid());
        savedConfigDir = AAA.ConfigDir;
        AAA.ConfigDir = configDir.path() + QLatin1Char('/');
        SetHardExitHandler([](int code) { throw HardExitRequest{code}; });
        SetRestartStarter([this](const QString&, const QStringList&, const QString&) {
            ++restarts;
            return true;
        });
        SetFileRetryWaitPercent(0);
    }

    void TearDown() override
    {
        SetHardExitHandler(nullptr);
        SetRestartStarter(nullptr);
        SetFileRetryWaitPercent(100);
        AAA.ConfigDir = savedConfigDir;
        qvdt::ResetClock();
    }

    QString configFile(const QString& name) const { return configDir.path() + QLatin1Char('/') + name; }

    void writeConfigFile(const QString& name, const QByteArray& bytes)
    {
        ASSERT_TRUE(testsupport::writeBytes(configFile(name), bytes));
    }

    QByteArray readConfigFile(const QString& name) const { return testsupport::readBytes(configFile(name)); }

    static QByteArray golden(const QString& name)
    {
        return testsupport::readBytes(testsupport::dataPath(QStringLiteral("organizer/") + name));
    }

    // Runs a load that must end the run (restart or exit); the exit code,
    // or -1 when it returned.
    template <typename Load>
    static int endingCode(Load load)
    {
        try {
            load();
        } catch (const HardExitRequest& request) {
            return request.exitCode;
        }
        return -1;
    }

    static void setNow(const QDateTime& now)
    {
        qvdt::SetClock([now] { return now; });
    }

    struct ListChange
    {
        const char* what;
        std::function<void()> apply;
    };

    // Applies the changes one by one, saving after each with save: the
    // file must differ from before each change, and a second save right
    // after it must write nothing (its "_bak" copy stays as it is).
    template <typename Save>
    void expectEveryChangeWritten(const QString& fileName, Save save, const std::vector<ListChange>& changes)
    {
        const QString backup = fileName + QStringLiteral("_bak");
        for (const ListChange& change : changes) {
            const QByteArray before = readConfigFile(fileName);
            change.apply();
            ASSERT_TRUE(save()) << change.what;
            EXPECT_NE(fileText(readConfigFile(fileName)), fileText(before)) << change.what;
            writeConfigFile(backup, "marker");
            ASSERT_TRUE(save()) << change.what;
            EXPECT_EQ(readConfigFile(backup), QByteArray("marker")) << change.what;
        }
    }
};
