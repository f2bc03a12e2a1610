#pragma once
// Shared fixture of the note-panel tests (clips, backup restore, notes by
// date, word count): a started main window with real note objects in a
// temporary data folder, answered message boxes, task dialogs and password
// questions.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>

#include "mainwindow_fixture.h"
#include "qvrichtext.h"

namespace notepanels {

using windowfixture::noteText;
using windowfixture::rvf;

class WindowTest : public windowfixture::StartedWindowTest
{
protected:
    // The note files of the tabs, first to last ("<none>" for a closed note).
    QStringList tabFiles() const
    {
        QStringList files;
        for (int index = 0; index < form->QVPageControl1->count(); ++index) {
            const TNoteObject* note = form->NoteOfTab(form->TabSheet(index));
            files.append(note ? note->FileName : QStringLiteral("<none>"));
        }
        return files;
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
