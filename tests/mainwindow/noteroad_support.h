#pragma once
// A throw-away data folder for the note road (notes, configuration, clips),
// the settings the note object reads, scripted message boxes and fast file
// retries; everything is put back at the end of the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include "myglobal.h"
#include "mytool.h"
#include "qvdialogs.h"
#include "testsupport.h"

namespace noteroad {

class Environment
{
public:
    Environment() : saved(AAA), savedBakFiles(BakFiles), installed(&dialogs)
    {
        // The settings kept outside the data folders (the setup values) go
        // into this environment's folder, never the account's own.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/xdg-config")));
        AAA.NotesDir = dir.path() + QStringLiteral("/notes");
        AAA.NotesRootDir = AAA.NotesDir;
        AAA.ConfigDir = dir.path() + QStringLiteral("/config");
        AAA.ClipsDir = AAA.ConfigDir + QStringLiteral("/clips");
        AAA.NoteBackgroundColor = 0xE1FFFF;
        AAA.MessageOpenLockedNote = true;
        AAA.StartupComplete = true;
        AAA.RememberExpandedStatus = false;
        AAA.AlwaysOpenNotesInNewTabs = false;
        BakFiles = 3;
        QDir().mkpath(AAA.NotesDir);
        QDir().mkpath(AAA.ClipsDir);
        SetFileRetryWaitPercent(0);
    }
    ~Environment()
    {
        SetFileRetryWaitPercent(100);
        if (savedConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfigHome);
        // The record holds list-font objects owned elsewhere; only the
        // fields the tests change are put back.
        AAA.NotesDir = saved.NotesDir;
        AAA.NotesRootDir = saved.NotesRootDir;
        AAA.ConfigDir = saved.ConfigDir;
        AAA.ClipsDir = saved.ClipsDir;
        AAA.NoteBackgroundColor = saved.NoteBackgroundColor;
        AAA.MessageOpenLockedNote = saved.MessageOpenLockedNote;
        AAA.StartupComplete = saved.StartupComplete;
        AAA.RememberExpandedStatus = saved.RememberExpandedStatus;
        AAA.AlwaysOpenNotesInNewTabs = saved.AlwaysOpenNotesInNewTabs;
        BakFiles = savedBakFiles;
    }

    QString notes(const QString& relative = QString()) const
    {
        return relative.isEmpty() ? AAA.NotesDir : AAA.NotesDir + QLatin1Char('/') + relative;
    }
    QString config(const QString& relative) const { return AAA.ConfigDir + QLatin1Char('/') + relative; }
    // Writes a file, creating its folder.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(testsupport::writeBytes(path, bytes)) << path.toStdString();
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& m : dialogs.messages())
            texts.append(m.text);
        return texts;
    }

    QTemporaryDir dir;
    ScriptedDialogProvider dialogs;

private:
    AAA_STRUCT saved;
    int savedBakFiles;
    ScopedDialogProvider installed;
    // XDG_CONFIG_HOME as it was (null when it was not set).
    const QByteArray savedConfigHome =
        qEnvironmentVariableIsSet("XDG_CONFIG_HOME") ? qgetenv("XDG_CONFIG_HOME") : QByteArray();
};

} // namespace noteroad
