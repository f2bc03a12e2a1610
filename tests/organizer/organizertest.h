#pragma once
// A fixture for the organizer list tests: a temporary configuration
// folder, scripted message boxes, recorded restarts and exits, and a fixed
// clock.
#include "myglobal.h"
#include "qvdialogs.h"
#include "qvdatetime.h"
#include "testsupport.h"
#include "uOrganizerXml.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    int exits = 0;
    QString savedConfigDir;

    void SetUp() override
    {
        ASSERT_TRUE(configDir.isValid());
        savedConfigDir = AAA.ConfigDir;
        AAA.ConfigDir = configDir.path() + QLatin1Char('/');
        SetRecoveryProcessActions([this] { ++restarts; }, [this] { ++exits; });
    }

    void TearDown() override
    {
        SetRecoveryProcessActions(nullptr, nullptr);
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

    static void setNow(const QDateTime& now)
    {
        qvdt::SetClock([now] { return now; });
    }
};
