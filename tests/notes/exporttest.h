#pragma once
// A started main window with real note objects over a notes folder of its
// own, for the tests of the export, print and mail commands (and of the
// organizer list prints): a program folder with the language file and the
// templates, data and configuration folders below a temporary folder,
// scripted message boxes, and a helper that closes the next modal window.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "main.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_start.h"
#include "mytranstext.h"
#include "noteobject.h"
#include "qvdialogs.h"
#include "qvrichtext.h"
#include "testsupport.h"

namespace exporttest {

// A rich-text note's ".rvf" bytes with the text as its paragraphs.
inline QByteArray rvfOf(const QString& text)
{
    RichTextDocument doc;
    qvrichtext::SetPlainText(&doc, text);
    return qvrichtext::WriteRvf(doc);
}

// Copies a folder of the resources into the program folder.
inline void copyResourceTree(const QString& relative, const QString& programDir)
{
    const QString source = testsupport::resourceDir() + "/" + relative;
    QDir().mkpath(programDir + "/" + relative);
    for (const QString& name : QDir(source).entryList(QDir::Files))
        QFile::copy(source + "/" + name, programDir + "/" + relative + "/" + name);
}

// Runs inspect on the next modal window once it is shown, then closes it.
inline void closeNextModal(std::function<void(QWidget*)> inspect = {})
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        if (inspect)
            inspect(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer->start();
}

class StartedWindowTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    QString programDir;
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};
    QByteArray savedDataHome;
    QByteArray savedConfigHome;
    std::unique_ptr<TfrmMain> form;

    // Notes written before the window starts.
    virtual void writeNotes() {}

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        programDir = root.path() + "/program";
        QDir().mkpath(programDir + "/lang");
        QFile::copy(testsupport::resourceDir() + "/lang/english.lng", programDir + "/lang/english.lng");
        copyResourceTree("templates", programDir);
        for (const char* list : {"todo", "planner", "contacts"})
            copyResourceTree(QStringLiteral("templates/%1/print").arg(QLatin1String(list)), programDir);
        savedDataHome = qgetenv("XDG_DATA_HOME");
        savedConfigHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
        SetProgramFolderOverride(programDir, "quorvane");
        SetHardExitHandler([](int code) { throw HardExitRequest{code}; });
        SetFileRetryWaitPercent(0);
        StartServices();
        RegisterMyNoteFactory();
        QDir().mkpath(notes());
        writeNotes();

        form = std::make_unique<TfrmMain>();
        form->FormCreate();
        form->show();
        bool done = false;
        form->ApplicationIdle(done);
        QCoreApplication::sendPostedEvents(form.get());
        ASSERT_TRUE(AAA.StartupComplete);
        dialogs.clear();
    }

    void TearDown() override
    {
        form.reset();
        SetNoteObjectFactory({});
        SetHardExitHandler(nullptr);
        SetProgramFolderOverride(QString());
        SetFileRetryWaitPercent(100);
        FreeGlobals();
        AAA = AAA_STRUCT{};
        qputenv("XDG_DATA_HOME", savedDataHome);
        qputenv("XDG_CONFIG_HOME", savedConfigHome);
    }

    QString notes(const QString& name = QString()) const
    {
        const QString folder = root.path() + "/data/tulvek/QV-Quorvane/notes";
        return name.isEmpty() ? folder : folder + "/" + name;
    }
    void writeNote(const QString& relative, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(notes(relative)).absolutePath());
        ASSERT_TRUE(testsupport::writeBytes(notes(relative), bytes));
    }
    void openNote(const QString& relative)
    {
        form->OpenNote(notes(relative), false);
        ASSERT_TRUE(currentNote());
        ASSERT_EQ(currentNote()->FileName, notes(relative));
    }
    TMyNote* currentNote() const { return dynamic_cast<TMyNote*>(form->CurrentNote()); }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& request : dialogs.messages())
            texts << request.text;
        return texts;
    }
};

} // namespace exporttest
