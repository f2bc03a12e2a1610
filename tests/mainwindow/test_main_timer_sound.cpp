// The reminder sound: the player gets the file as one argument, never
// through a shell; a missing file or player plays nothing.
#include "main_timer_logic.h"

#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class ReminderSoundTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QByteArray savedPath = qgetenv("PATH");
    QString savedFolder = QDir::currentPath();

    void TearDown() override
    {
        qputenv("PATH", savedPath);
        QDir::setCurrent(savedFolder);
    }

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    // A stand-in player in its own folder, which becomes the whole PATH;
    // it writes each argument it gets on a line of its own.
    void installPlayer(const QString& name)
    {
        QDir().mkpath(path("bin"));
        const QString script = path("bin/") + name;
        ASSERT_TRUE(testsupport::writeBytes(
            script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                        path("args").toUtf8() + ".tmp\"\n/bin/mv \"" + path("args").toUtf8() + ".tmp\" \"" +
                        path("args").toUtf8() + "\"\n"));
        QFile::setPermissions(script,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", path("bin").toUtf8());
    }

    QStringList playerArguments()
    {
        QDeadlineTimer deadline(5000);
        while (!QFile::exists(path("args")) && !deadline.hasExpired())
            QThread::msleep(10);
        QString text = QString::fromUtf8(testsupport::readBytes(path("args")));
        text.chop(1);
        return text.split(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(ReminderSoundTest, PlayerGetsTheAbsolutePathAsOneArgument)
{
    installPlayer("paplay");
    const QString sound = path("a b; $(touch x) -y.wav");
    ASSERT_TRUE(testsupport::writeBytes(sound, "RIFF"));
    EXPECT_EQ(ReminderSoundPlayer(), path("bin/paplay"));
    QDir::setCurrent(dir.path());
    ASSERT_TRUE(PlayReminderSound(QStringLiteral("a b; $(touch x) -y.wav")));
    EXPECT_EQ(playerArguments(), QStringList{sound});
    EXPECT_FALSE(QFile::exists(path("x")));
}

TEST_F(ReminderSoundTest, PreferredPlayerComesFirst)
{
    installPlayer("aplay");
    installPlayer("pw-play");
    EXPECT_EQ(ReminderSoundPlayer(), path("bin/pw-play"));
}

TEST_F(ReminderSoundTest, MissingFileOrPlayerIsSilent)
{
    installPlayer("pw-play");
    EXPECT_FALSE(PlayReminderSound(QString()));
    EXPECT_FALSE(PlayReminderSound(path("missing.wav")));
    EXPECT_FALSE(PlayReminderSound(dir.path())); // a folder is no sound
    ASSERT_TRUE(testsupport::writeBytes(path("s.wav"), "RIFF"));
    qputenv("PATH", path("nothing-here").toUtf8());
    EXPECT_TRUE(ReminderSoundPlayer().isEmpty());
    EXPECT_FALSE(PlayReminderSound(path("s.wav")));
    QThread::msleep(50);
    EXPECT_FALSE(QFile::exists(path("args")));
}

TEST(ReminderSoundFile, DefaultSoundIsAShortPcmWave)
{
    const QByteArray bytes = testsupport::readBytes(testsupport::resourceDir() + "/quorvane.wav");
    ASSERT_GT(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    const auto u16 = [&bytes](int at) { return quint8(bytes[at]) | quint8(bytes[at + 1]) << 8; };
    EXPECT_EQ(u16(20), 1);  // PCM
    EXPECT_EQ(u16(34), 16); // bits per sample
    EXPECT_LT(bytes.size(), 200 * 1024);
}
