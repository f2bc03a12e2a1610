#pragma once
// Shared fixture of the main-window tests: a program folder with the
// resources in a temporary folder, data and configuration folders of their
// own, answered message boxes, HardExit turned into an exception, and fake
// note objects that record what the main window does with them.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "main.h"
#include "myglobal.h"
#include "mytool.h"
#include "mytool_start.h"
#include "noteobject.h"
#include "qvdialogs.h"
#include "testsupport.h"

// Reads the main window's private state.
class TfrmMainTestAccess
{
public:
    explicit TfrmMainTestAccess(TfrmMain* form) : form(form) {}
    bool formShown() const { return form->FFormShown; }
    bool startupPosted() const { return form->FStartupPosted; }
    bool startMaximized() const { return form->FStartMaximized; }

private:
    TfrmMain* form;
};

namespace maintest {

// A note object that writes what is done with it into a shared log.
class FakeNote : public TNoteObject
{
public:
    explicit FakeNote(QStringList* log) : log(log) { log->append(QStringLiteral("note created")); }
    ~FakeNote() override { log->append(QStringLiteral("note freed")); }

    bool table = false;
    int gridUndoSnapshots = 0;

    bool LoadFromFile(const QString& fileName) override
    {
        log->append(QStringLiteral("load ") + fileName);
        FileName = fileName;
        return true;
    }
    bool Save() override
    {
        log->append(QStringLiteral("save"));
        return true;
    }
    void Close() override { log->append(QStringLiteral("close")); }
    bool IsModified() override { return false; }
    void ClearUndo() override {}
    bool IsRichText() const override { return !table; }
    bool IsTable() const override { return table; }
    bool IsDiagram() const override { return false; }
    bool IsRichTextReadOnly() const override { return false; }
    bool IsTableReadOnly() const override { return false; }
    bool IsDiagramReadOnly() const override { return false; }
    void SetReadOnly(bool value) override { ReadOnly = value; }
    void SaveGridUndoState() override { ++gridUndoSnapshots; }
    void SetEditorBackgroundColor(TColor color) override
    {
        log->append(QStringLiteral("background %1").arg(ColorToHex(color)));
    }

private:
    QStringList* log;
};

class MainWindowTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString programDir;
    QString dataHome;
    QString configHome;
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};
    QStringList noteLog;
    QByteArray savedDataHome;
    QByteArray savedConfigHome;

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        programDir = root.path() + "/program";
        dataHome = root.path() + "/data";
        configHome = root.path() + "/config";
        QDir().mkpath(programDir + "/lang");
        QDir().mkpath(programDir + "/templates/examples");
        QDir().mkpath(dataHome);
        QDir().mkpath(configHome);
        const QString resources = testsupport::resourceDir();
        QFile::copy(resources + "/lang/english.lng", programDir + "/lang/english.lng");
        QFile::copy(resources + "/templates/today.htm", programDir + "/templates/today.htm");
        QFile::copy(resources + "/templates/examples/hello.rvf", programDir + "/templates/examples/hello.rvf");
        savedDataHome = qgetenv("XDG_DATA_HOME");
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
        qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
        SetProgramFolderOverride(programDir, "quorvane");
        SetHardExitHandler([](int code) { throw HardExitRequest{code}; });
        SetFileRetryWaitPercent(0);
        StartServices();
        SetNoteObjectFactory([this](TNoteTabSheet*, int) { return new FakeNote(&noteLog); });
    }

    void TearDown() override
    {
        SetNoteObjectFactory({});
        SetHardExitHandler(nullptr);
        SetProgramFolderOverride(QString());
        SetFileRetryWaitPercent(100);
        FreeGlobals();
        AAA = AAA_STRUCT{};
        Portable = false;
        OrganizerDialogOpen = false;
        qputenv("XDG_DATA_HOME", savedDataHome);
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
    }

    QString configDir() const { return dataHome + "/tulvek/QV-Quorvane/config"; }
    QString notesDir() const { return dataHome + "/tulvek/QV-Quorvane/notes"; }
    QString iniFile() const { return configDir() + "/quorvane.ini"; }

    // A created main window (FormCreate has run).
    std::unique_ptr<TfrmMain> createWindow()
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
    template <class Step>
    static int hardExitCode(Step step)
    {
        try {
            step();
        } catch (const HardExitRequest& request) {
            return request.exitCode;
        }
        return -1;
    }
};

} // namespace maintest
