#pragma once
// Fixtures of the tests that run the real main window over folders of their
// own.
//
// ProgramFolderTest: a program folder below a temporary folder with the
// language file and a today template, the XDG data and configuration
// folders pointed below it (their old values come back at the end),
// scripted message boxes, HardExit turned into an exception, fast file
// retries and the started services. The globals are freed and reset at the
// end.
//
// StartedWindowTest: on top of that real note objects, scripted task
// dialogs and password questions, the notes of writeNotes(), and the main
// window started as the program starts it (created, shown, deferred start
// run).
//
// ShownWindowTest: the lighter road of noteroad::Environment (settings
// pointed at a throw-away folder, no services): the window is created and
// shown with its tree filled and one tab holding a closed note.
//
// Only the test programs that link the main window include this header.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

#include "../mainwindow/noteroad_support.h"
#include "dlg_password.h"
#include "main.h"
#include "myTaskDialog.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_start.h"
#include "noteobject.h"
#include "qvdatetime.h"
#include "qvdialogs.h"
#include "qvrichedit.h"
#include "testsupport.h"

namespace windowfixture {

using testsupport::noteText;
using testsupport::rvf;

// Runs fn on the next modal dialog of that class once it is shown; a
// missing dialog fails the test.
template <class Dialog> void answerDialog(std::function<void(Dialog*)> fn)
{
    QTimer::singleShot(0, [fn] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog of the expected class";
            if (QWidget* other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        fn(dialog);
    });
}

class ProgramFolderTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString programDir;
    QString dataHome;
    QString configHome;
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};

    // Fills the program folder beside the language file; by default the
    // one-line today template the window needs to start.
    virtual void writeProgramFiles()
    {
        ASSERT_TRUE(
            testsupport::writeBytes(programDir + "/templates/today.htm", "<html><body>today</body></html>"));
    }

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        programDir = root.path() + "/program";
        dataHome = root.path() + "/data";
        configHome = root.path() + "/config";
        QDir().mkpath(programDir + "/lang");
        QDir().mkpath(programDir + "/templates");
        QDir().mkpath(dataHome);
        QDir().mkpath(configHome);
        QFile::copy(testsupport::resourceDir() + "/lang/english.lng", programDir + "/lang/english.lng");
        writeProgramFiles();
        if (HasFatalFailure())
            return;
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        SetProgramFolderOverride(programDir, "quorvane");
        SetHardExitHandler([](int code) { throw HardExitRequest{code}; });
        SetFileRetryWaitPercent(0);
        StartServices();
    }

    void TearDown() override
    {
        qvdt::ResetClock();
        SetNoteObjectFactory({});
        SetHardExitHandler(nullptr);
        SetProgramFolderOverride(QString());
        SetFileRetryWaitPercent(100);
        FreeGlobals();
        AAA = AAA_STRUCT{};
        Portable = false;
        OrganizerDialogOpen = false;
        restore("XDG_DATA_HOME", savedDataHome);
        restore("XDG_CONFIG_HOME", savedConfigHome);
    }

    QString configDir() const { return dataHome + "/tulvek/QV-Quorvane/config"; }
    QString notesDir() const { return dataHome + "/tulvek/QV-Quorvane/notes"; }
    QString iniFile() const { return configDir() + "/quorvane.ini"; }
    // A path in the notes folder (the folder itself for an empty name).
    QString notes(const QString& name = QString()) const
    {
        return name.isEmpty() ? notesDir() : notesDir() + "/" + name;
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& request : dialogs.messages())
            texts.append(request.text);
        return texts;
    }

    // A created main window (FormCreate has run).
    static std::unique_ptr<TfrmMain> createWindow()
    {
        auto form = std::make_unique<TfrmMain>();
        form->FormCreate();
        return form;
    }

    // Shows the window and runs the deferred start as the event loop would.
    static void showAndStart(TfrmMain& form)
    {
        form.show();
        bool done = false;
        form.ApplicationIdle(done);
        QCoreApplication::sendPostedEvents(&form);
    }

    // The exit code HardExit was called with, or -1 when it was not.
    template <class Step> static int hardExitCode(Step step)
    {
        try {
            step();
        } catch (const HardExitRequest& request) {
            return request.exitCode;
        }
        return -1;
    }

private:
    // An environment variable as the test found it.
    struct SavedVariable
    {
        bool set;
        QByteArray value;
    };
    static SavedVariable save(const char* name) { return {qEnvironmentVariableIsSet(name), qgetenv(name)}; }
    static void restore(const char* name, const SavedVariable& saved)
    {
        if (saved.set)
            qputenv(name, saved.value);
        else
            qunsetenv(name);
    }

    const SavedVariable savedDataHome = save("XDG_DATA_HOME");
    const SavedVariable savedConfigHome = save("XDG_CONFIG_HOME");
};

class StartedWindowTest : public ProgramFolderTest
{
protected:
    ScriptedTaskDialogProvider taskDialogs;
    ScopedTaskDialogProvider taskInstalled{&taskDialogs};
    // The answers to the password questions, first to last; when none is
    // left the question is cancelled.
    std::deque<QString> passwords;
    // Whether each question asked for the password twice (a new password).
    QList<bool> confirmModes;
    ScopedNotePasswordPrompt passwordPrompt{[this](bool confirm, QString& entry) {
        confirmModes.append(confirm);
        if (passwords.empty())
            return false;
        entry = passwords.front();
        passwords.pop_front();
        return true;
    }};
    std::unique_ptr<TfrmMain> form;

    // Files written into the notes folder before the window starts.
    virtual void writeNotes() {}

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterMyNoteFactory();
        QDir().mkpath(notes());
        writeNotes();
        if (HasFatalFailure())
            return;
        form = createWindow();
        showAndStart(*form);
        ASSERT_TRUE(AAA.StartupComplete);
        dialogs.clear();
    }

    void TearDown() override
    {
        form.reset();
        ProgramFolderTest::TearDown();
    }

    // Writes a file, creating its folder.
    static void write(const QString& path, const QByteArray& bytes)
    {
        noteroad::Environment::write(path, bytes);
    }
    // Writes a file below the notes folder.
    void writeNote(const QString& relative, const QByteArray& bytes) const { write(notes(relative), bytes); }
    // Opens a note below the notes folder in the current tab.
    void openNote(const QString& relative)
    {
        form->OpenNote(notes(relative), false);
        ASSERT_TRUE(currentNote());
        ASSERT_EQ(currentNote()->FileName, notes(relative));
    }
    TMyNote* currentNote() const { return dynamic_cast<TMyNote*>(form->CurrentNote()); }
    // Opens a rich-text note below the notes folder (in a new tab or the
    // current one) and types text at its end, unsaved.
    void typeInto(const QString& relative, bool newTab, const QString& text)
    {
        form->OpenNote(notes(relative), newTab);
        ASSERT_TRUE(currentNote());
        ASSERT_EQ(currentNote()->FileName, notes(relative));
        QTextCursor cursor(currentNote()->RichEdit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        ASSERT_TRUE(currentNote()->IsModified());
    }
};

class ShownWindowTest : public ::testing::Test
{
protected:
    noteroad::Environment env;
    std::unique_ptr<TfrmMain> window;

    // Files written into the notes folder before the window is created.
    virtual void writeNotes() {}

    void SetUp() override
    {
        RegisterMyNoteFactory();
        writeNotes();
        if (HasFatalFailure())
            return;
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
        // The window's own shutdown runs with FormDestroy; here the notes
        // (and their lock files) go first, then the window.
        if (window) {
            for (int index = window->QVPageControl1->count() - 1; index >= 0; --index) {
                TNoteTabSheet* sheet = window->TabSheet(index);
                delete sheet->Note;
                sheet->Note = nullptr;
            }
        }
        window.reset();
        SetNoteObjectFactory({});
    }

    TMyNote* current() const { return dynamic_cast<TMyNote*>(window->CurrentNote()); }
    int tabCount() const { return window->QVPageControl1->count(); }
    // Opens the note in the current tab.
    void open(const QString& path)
    {
        window->OpenNote(path, false);
        ASSERT_TRUE(current());
        ASSERT_EQ(current()->FileName, path);
    }
    // Types text at the end of the note's editor.
    static void type(TMyNote* note, const QString& text)
    {
        note->RichEdit->moveCursor(QTextCursor::End);
        QTest::keyClicks(note->RichEdit, text);
    }
};

} // namespace windowfixture
