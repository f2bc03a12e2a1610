// TfrmMain: bookmarks of rich-text notes. A bookmark is a named position
// kept in the document; "#0", "#8" and "#9" are the quick bookmarks with
// shortcuts, each kept once per note.
#include "main.h"

#include <QLineEdit>
#include <QTextCursor>

#include "dlg_bookmark.h"
#include "dlg_newnote.h"
#include "mynote.h"
#include "mytranstext.h"
#include "qvrichedit.h"
#include "qvrichtext.h"

namespace {

constexpr int kMaxBookmarkName = 200;

TMyNote* richTextNote(const TfrmMain* window, bool editable)
{
    auto* note = dynamic_cast<TMyNote*>(window->CurrentNote());
    if (!window->IsNotesModule() || !note || !note->RichEdit)
        return nullptr;
    if (editable)
        return note->IsRichText() && !note->ReadOnly && !note->RichEdit->isReadOnly() ? note : nullptr;
    return note->IsRichText() || note->IsRichTextReadOnly() ? note : nullptr;
}

} // namespace

void TfrmMain::ActionBookmarkSetExecute()
{
    TMyNote* note = richTextNote(this, true);
    if (!note)
        return;
    QString selected = note->RichEdit->selectedPlainText();
    selected.replace(QLatin1String("\r\n"), QLatin1String(" "));
    // Any characters are allowed in a bookmark's name.
    TdlgNewNote dialog(this);
    dialog.CheckName = false;
    dialog.setWindowTitle(GetText(2329));
    dialog.dfName->setText(selected);
    dialog.dfName->selectAll();
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.dfName->text().trimmed().left(kMaxBookmarkName);
    if (name.isEmpty())
        return;
    if (qvrichtext::AddBookmark(note->RichEdit->document(), note->RichEdit->caretPosition(), name))
        note->RichEdit->setModified(true);
}

void TfrmMain::SetNamedBookmark(TMyNote* note, const QString& name)
{
    if (!note || !note->RichEdit)
        return;
    QTextDocument* document = note->RichEdit->document();
    // Moving the bookmark is one step to undo.
    QTextCursor step(document);
    step.beginEditBlock();
    qvrichtext::RemoveBookmarks(document, name);
    qvrichtext::AddBookmark(document, note->RichEdit->caretPosition(), name);
    step.endEditBlock();
    note->RichEdit->setModified(true);
}

void TfrmMain::GotoNamedBookmark(TMyNote* note, const QString& name)
{
    if (!note || !note->RichEdit)
        return;
    for (const qvrichtext::Bookmark& bookmark : qvrichtext::Bookmarks(*note->RichEdit->document())) {
        if (bookmark.name == name) {
            ShowBookmarkPosition(note->RichEdit, bookmark.position);
            return;
        }
    }
}

void TfrmMain::mnuSetBookmark0Click()
{
    SetNamedBookmark(richTextNote(this, true), QStringLiteral("#0"));
}

void TfrmMain::mnuSetBookmark8Click()
{
    SetNamedBookmark(richTextNote(this, true), QStringLiteral("#8"));
}

void TfrmMain::mnuSetBookmark9Click()
{
    SetNamedBookmark(richTextNote(this, true), QStringLiteral("#9"));
}

void TfrmMain::mnuGotoBookmark0Click()
{
    GotoNamedBookmark(richTextNote(this, false), QStringLiteral("#0"));
}

void TfrmMain::mnuGotoBookmark8Click()
{
    GotoNamedBookmark(richTextNote(this, false), QStringLiteral("#8"));
}

void TfrmMain::mnuGotoBookmark9Click()
{
    GotoNamedBookmark(richTextNote(this, false), QStringLiteral("#9"));
}

void TfrmMain::ActionBookmarkGotoExecute()
{
    TMyNote* note = richTextNote(this, false);
    if (!note)
        return;
    TdlgBookmark dialog(this);
    dialog.Note = note;
    dialog.exec();
}

void TfrmMain::mnuBookmarkDeleteAllClick()
{
    TMyNote* note = richTextNote(this, true);
    if (!note)
        return;
    if (qvrichtext::RemoveAllBookmarks(note->RichEdit->document()) > 0)
        note->RichEdit->setModified(true);
}
