#pragma once
// A main window with real note objects over a throw-away notes folder for
// the tests of links, bookmarks and the search; the desktop's URL handler is
// replaced by a recorder and modal dialogs are answered by callbacks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

#include "../mainwindow/noteroad_support.h"
#include "main.h"
#include "mynote.h"
#include "mytool_system.h"
#include "noteobject.h"
#include "qvrichedit.h"
#include "qvrichtext.h"

namespace linksearch {

inline QByteArray rvf(const QString& text)
{
    RichTextDocument doc;
    qvrichtext::SetPlainText(&doc, text);
    return qvrichtext::WriteRvf(doc);
}

// Runs fn on the next modal dialog of that class once it shows; a missing
// dialog fails the test.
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

class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterMyNoteFactory();
        SetShellUrlOpener([this](const QUrl& url) {
            opened.append(url);
            return true;
        });
        writeNotes();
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
        SetShellUrlOpener({});
    }
    virtual void writeNotes() {}

    TMyNote* current() const { return dynamic_cast<TMyNote*>(window->CurrentNote()); }
    void open(const QString& path)
    {
        window->OpenNote(path, false);
        ASSERT_TRUE(current());
        ASSERT_EQ(current()->FileName, path);
    }
    QStringList messages() const { return env.messageTexts(); }

    noteroad::Environment env;
    std::unique_ptr<TfrmMain> window;
    QList<QUrl> opened;
};

} // namespace linksearch
