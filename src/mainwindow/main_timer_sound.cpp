/*
 * Plays a reminder's sound through the first command-line player found on the search path, started
 * as a detached process so that the caller does not wait for the sound to end.
 */
#include "main_timer_logic.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

QString ReminderSoundPlayer()
{
    // The order is the preference: with paplay and aplay both installed but no pw-play, paplay is
    // taken.
    for (const char* name : {"pw-play", "paplay", "aplay"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

bool PlayReminderSound(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    const QFileInfo file(fileName);
    if (!file.isFile() || !file.isReadable())
        return false;
    const QString player = ReminderSoundPlayer();
    if (player.isEmpty())
        return false;

    QStringList arguments;
    if (QFileInfo(player).fileName() == QLatin1String("aplay"))
        arguments << QStringLiteral("-q");
    // An absolute path never starts with "-", so no player reads it as an
    // option.
    arguments << file.absoluteFilePath();

    QProcess process;
    process.setProgram(player);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // True means that the player started, not that it could play the file.
    return process.startDetached();
}
