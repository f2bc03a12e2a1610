#pragma once
// Shared fixture of the note-panel tests (clips, backup restore, notes by
// date, word count): a started main window with real note objects in a
// temporary data folder, answered message boxes, task dialogs and password
// questions.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "dlg_password.h"
#include "main.h"
#include "myTaskDialog.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_start.h"
#include "noteobject.h"
#include "qvdialogs.h"
#include "qvrichedit.h"
#include "qvrichtext.h"
#include "testsupport.h"

namespace notepanels {

// The ".rvf" bytes of a note whose paragraphs are the lines of text.
inline QByteArray rvf(const QString& text)
{
    RichTextDocument doc;
    qvrichtext::SetPlainText(&doc, text);
    return qvrichtext::WriteRvf(doc);
}

// The plain text of a ".rvf" file.
inline QString rvfText(const QString& path)
{
    RichTextDocument doc;
    if (!qvrichtext::ReadRvfFile(path, &doc))
        return QStringLiteral("<unreadable>");
    return qvrichtext::ToPlainText(doc);
}

class WindowTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    ScriptedDialogProvider dialogs;
    ScopedDialogProvider installed{&dialogs};
    ScriptedTaskDialogProvider taskDialogs;
    ScopedTaskDialogProvider taskInstalled{&taskDialogs};
    std::deque<QString> passwords;
    ScopedNotePasswordPrompt prompt{[this](bool, QString& entry) {
        if (passwords.empty())
            return false;
        entry = passwords.front();
        passwords.pop_front();
        return true;
    }};
    QByteArray savedDataHome;
    QByteArray savedConfigHome;
    std::unique_ptr<TfrmMain> form;

    // Files written into the notes folder before the window starts.
    virtual void writeNotes() {}

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        const QString programDir = root.path() + "/program";
        QDir().mkpath(programDir + "/lang");
        QDir().mkpath(programDir + "/templates");
        QFile::copy(testsupport::resourceDir() + "/lang/english.lng", programDir + "/lang/english.lng");
        ASSERT_TRUE(
            testsupport::writeBytes(programDir + "/templates/today.htm", "<html><body>today</body></html>"));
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
        qvdt::ResetClock();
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
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(testsupport::writeBytes(path, bytes)) << path.toStdString();
    }
    TMyNote* currentNote() const { return dynamic_cast<TMyNote*>(form->CurrentNote()); }
    QStringList tabFiles() const
    {
        QStringList files;
        for (int index = 0; index < form->QVPageControl1->count(); ++index) {
            const TNoteObject* note = form->NoteOfTab(form->TabSheet(index));
            files.append(note ? note->FileName : QStringLiteral("<none>"));
        }
        return files;
    }
    QStringList messageTexts() const
    {
        QStringList texts;
        for (const MessageRequest& request : dialogs.messages())
            texts.append(request.text);
        return texts;
    }
    // Answers the next note-name question (TfrmMain::AskNoteName) with name.
    static void answerNextNameQuestion(const QString& name)
    {
        QTimer::singleShot(0, [name] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("dfName")))
                edit->setText(name);
            dialog->accept();
        });
    }
};

} // namespace notepanels
