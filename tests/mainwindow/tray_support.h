#pragma once
// A shown main window on a throw-away data folder with real note objects,
// for the tests of the tray, the window messages and the tab groups. The
// settings these tests change are put back at the end.
#include <gtest/gtest.h>

#include <QTabWidget>
#include <QTest>

#include <memory>

#include "main.h"
#include "mynote.h"
#include "noteobject.h"
#include "noteroad_support.h"
#include "qvrichedit.h"
#include "qvrichtext.h"

namespace traytest {

inline QByteArray rvf(const QString& text)
{
    RichTextDocument doc;
    qvrichtext::SetPlainText(&doc, text);
    return qvrichtext::WriteRvf(doc);
}

inline QString noteText(const QString& path)
{
    RichTextDocument doc;
    if (!qvrichtext::ReadRvfFile(path, &doc))
        return QStringLiteral("<unreadable>");
    return qvrichtext::ToPlainText(doc);
}

class WindowTest : public ::testing::Test
{
protected:
    // Note files written before the window is created (relative to the
    // notes folder); each holds its own name as text.
    virtual QStringList noteFiles() const
    {
        return {QStringLiteral("Alpha.rvf"), QStringLiteral("Beta.rvf"), QStringLiteral("Private/Secret.rvf")};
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
        RegisterMyNoteFactory();
        for (const QString& name : noteFiles())
            env.write(env.notes(name), rvf(name));
        window = std::make_unique<TfrmMain>();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->FillNoteTree();
        // As at start: one tab with a closed note.
        window->OpenNewTab();
        window->ClearCurrentTab();
    }

    void TearDown() override
    {
        for (int index = window->QVPageControl1->count() - 1; index >= 0; --index) {
            TNoteTabSheet* sheet = window->TabSheet(index);
            delete sheet->Note;
            sheet->Note = nullptr;
        }
        window.reset();
        SetNoteObjectFactory({});
        SetTrayAvailableCheck({});
        OrganizerDialogOpen = false;
        AAA.TrashDir = saved.TrashDir;
        AAA.Tray = saved.Tray;
        AAA.MinimizeOnClose = saved.MinimizeOnClose;
        AAA.TrayOnMinimize = saved.TrayOnMinimize;
        AAA.CloseAllNotesOnMinimize = saved.CloseAllNotesOnMinimize;
        AAA.Closing = saved.Closing;
    }

    TMyNote* current() const { return dynamic_cast<TMyNote*>(window->CurrentNote()); }
    int tabCount() const { return window->QVPageControl1->count(); }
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
    static void type(TMyNote* note, const QString& text)
    {
        note->RichEdit->moveCursor(QTextCursor::End);
        QTest::keyClicks(note->RichEdit, text);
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

    noteroad::Environment env;
    std::unique_ptr<TfrmMain> window;
    bool trayAvailable = true;

private:
    AAA_STRUCT saved;
};

} // namespace traytest
