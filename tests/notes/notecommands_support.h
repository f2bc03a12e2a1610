#pragma once
// A main window with real note objects over a throw-away notes folder, for
// the tests of the note commands; modal dialogs are answered by callbacks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

#include "../mainwindow/noteroad_support.h"
#include "main.h"
#include "mynote.h"
#include "notetree.h"
#include "qvrichedit.h"
#include "qvrichtext.h"

namespace notecommands {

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

class NoteCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMyNoteFactory();
        env.write(env.notes(QStringLiteral("Alpha.rvf")), rvf(QStringLiteral("alpha text")));
        env.write(env.notes(QStringLiteral("Work/Gamma.rvf")), rvf(QStringLiteral("gamma")));
        window = std::make_unique<TfrmMain>();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->FillNoteTree();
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
    }

    TMyNote* current() const { return dynamic_cast<TMyNote*>(window->CurrentNote()); }
    TNoteNode* node(const QString& path) const
    {
        TNoteNode* found = nullptr;
        window->FNoteTreeModel->ForEachNode([&](TNoteNode* n) {
            if ((n->IsFolder() ? window->NodePath(n) : window->NodeFileName(n)) == path)
                found = n;
        });
        return found;
    }
    void open(const QString& path)
    {
        window->OpenNote(path, false);
        ASSERT_TRUE(current());
        ASSERT_EQ(current()->FileName, path);
    }
    QAction* action(const char* name) const { return window->findChild<QAction*>(QLatin1String(name)); }

    noteroad::Environment env;
    std::unique_ptr<TfrmMain> window;
};

} // namespace notecommands
