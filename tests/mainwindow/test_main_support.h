#pragma once
// Shared fixture of the main-window tests: the program folder, data and
// configuration folders and started services of
// windowfixture::ProgramFolderTest, with fake note objects that record what
// the main window does with them.
#include <QDir>
#include <QFile>

#include "mainwindow_fixture.h"

// Reads the main window's private state.
class TfrmMainTestAccess
{
public:
    explicit TfrmMainTestAccess(TfrmMain* form) : form(form) {}
    bool formShown() const { return form->FFormShown; }
    bool startupPosted() const { return form->FStartupPosted; }
    bool startMaximized() const { return form->FStartMaximized; }
    void setStartNote(const QString& file) { form->FStartNote = file; }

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

class MainWindowTest : public windowfixture::ProgramFolderTest
{
protected:
    QStringList noteLog;

    // The program's own today template and an example note.
    void writeProgramFiles() override
    {
        QDir().mkpath(programDir + "/templates/examples");
        const QString resources = testsupport::resourceDir();
        QFile::copy(resources + "/templates/today.htm", programDir + "/templates/today.htm");
        QFile::copy(resources + "/templates/examples/hello.rvf", programDir + "/templates/examples/hello.rvf");
    }

    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        SetNoteObjectFactory([this](TNoteTabSheet*, int) { return new FakeNote(&noteLog); });
    }
};

} // namespace maintest
