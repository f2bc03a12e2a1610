#pragma once
// A shown main window on a throw-away data folder with real note objects,
// for the tests of the tray, the window messages and the tab groups. The
// settings these tests change are put back at the end.
#include <QTabWidget>

#include "mainwindow_fixture.h"
#include "qvrichtext.h"

namespace traytest {

using windowfixture::noteText;
using windowfixture::rvf;

class WindowTest : public windowfixture::ShownWindowTest
{
protected:
    // Note files written before the window is created (relative to the
    // notes folder); each holds its own name as text.
    virtual QStringList noteFiles() const
    {
        return {QStringLiteral("Alpha.rvf"), QStringLiteral("Beta.rvf"), QStringLiteral("Private/Secret.rvf")};
    }
    void writeNotes() override
    {
        for (const QString& name : noteFiles())
            env.write(env.notes(name), rvf(name));
    }

    void SetUp() override
    {
        saved = AAA;
        AAA.TrashDir = env.dir.path() + QStringLiteral("/trash");
        AAA.Tray = true;
        AAA.MinimizeOnClose = true;
        AAA.TrayOnMinimize = false;
        AAA.CloseAllNotesOnMinimize = false;
        AAA.Closing = false;
        QDir().mkpath(AAA.TrashDir);
        QDir().mkpath(AAA.ConfigDir);
        SetTrayAvailableCheck([this] { return trayAvailable; });
        ShownWindowTest::SetUp();
    }

    void TearDown() override
    {
        ShownWindowTest::TearDown();
        SetTrayAvailableCheck({});
        OrganizerDialogOpen = false;
        AAA.TrashDir = saved.TrashDir;
        AAA.Tray = saved.Tray;
        AAA.MinimizeOnClose = saved.MinimizeOnClose;
        AAA.TrayOnMinimize = saved.TrayOnMinimize;
        AAA.CloseAllNotesOnMinimize = saved.CloseAllNotesOnMinimize;
        AAA.Closing = saved.Closing;
    }

    // The note files of the tabs, first to last (empty for a closed note).
    QStringList tabFiles() const
    {
        QStringList files;
        for (int index = 0; index < tabCount(); ++index) {
            const TNoteObject* note = window->NoteOfTab(window->TabSheet(index));
            files.append(note ? note->FileName : QString());
        }
        return files;
    }
    // Marks the folder (relative to the notes folder) in the note-folder
    // list: its notes close when the window goes away.
    void markFolder(const QString& relative)
    {
        env.write(env.config(QStringLiteral("quorvane.paths")),
                  (relative + QLatin1Char('\t') + env.notes(relative) + QStringLiteral("\t1\r\n")).toUtf8());
    }
    // Runs the calls the window has posted to itself.
    void runPosted() { QCoreApplication::sendPostedEvents(window.get()); }

    bool trayAvailable = true;

private:
    AAA_STRUCT saved;
};

} // namespace traytest
