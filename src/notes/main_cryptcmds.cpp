// The main window's commands that turn the current rich-text note into an
// encrypted note and back: mnuEncrypt and mnuDecrypt in the note tree's menu
// mnuRightFile, mnuFileEncrypt and mnuFileDecrypt in the File menu.
//
// The work on the files is the note object's (TMyNote::ChangeEncryption):
// the note is written under its new name and read back before the old file
// and its backup copies go, so a failure never loses the note.
#include "main.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTreeView>

#include "dlg_password.h"
#include "encryptednote.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notetree.h"

namespace {

// The current note when it is a rich-text note of the tree (no clip).
TMyNote* currentTreeNote(const TfrmMain& form)
{
    auto* note = dynamic_cast<TMyNote*>(form.CurrentNote());
    if (!note || note->IsClip || note->FileName.isEmpty())
        return nullptr;
    return note;
}

// A note set read-only, or shown read-only because another program holds
// it, keeps its form: say why instead of doing nothing.
bool refusedAsReadOnly(const TMyNote& note)
{
    if (!note.ReadOnly)
        return false;
    ShowInfoMessage(GetText(2830));
    return true;
}

void showConversionOutcome(const TNoteConversion& result, int failureText)
{
    if (!result.Ok) {
        ShowInfoMessage(GetText(failureText) + QStringLiteral("\r\n\r\n") + result.Error);
        return;
    }
    if (!result.Leftovers.isEmpty())
        ShowInfoMessage(GetText(2833) + QStringLiteral("\r\n\r\n") +
                        result.Leftovers.join(QStringLiteral("\r\n")));
}

} // namespace

void TfrmMain::createCryptCommands()
{
    auto newItem = [this](QMenu* menu, const char* name, void (TfrmMain::*handler)()) {
        auto* item = new QAction(menu);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, handler);
        return item;
    };
    mnuEncrypt = newItem(mnuRightFile, "mnuEncrypt", &TfrmMain::mnuEncryptClick);
    mnuDecrypt = newItem(mnuRightFile, "mnuDecrypt", &TfrmMain::mnuDecryptClick);
    mnuRightFile->addActions({mnuEncrypt, mnuDecrypt});
    mnuFileEncrypt = newItem(mnuFile, "mnuFileEncrypt", &TfrmMain::mnuFileEncryptClick);
    mnuFileDecrypt = newItem(mnuFile, "mnuFileDecrypt", &TfrmMain::mnuFileDecryptClick);
    QAction* before = mnuExit ? mnuFile->insertSeparator(mnuExit) : nullptr;
    mnuFile->insertAction(before, mnuFileEncrypt);
    mnuFile->insertAction(before, mnuFileDecrypt);
    connect(mnuRightFile, &QMenu::aboutToShow, this, &TfrmMain::UpdateCryptCommands);
    connect(mnuFile, &QMenu::aboutToShow, this, &TfrmMain::UpdateCryptCommands);

    // The note tree shows its menu on a right click, on the node clicked.
    if (vtNotes && vtNotes->contextMenuPolicy() != Qt::CustomContextMenu) {
        vtNotes->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(vtNotes, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
            const QModelIndex index = vtNotes->indexAt(point);
            if (index.isValid())
                vtNotes->setCurrentIndex(index);
            mnuRightFile->popup(vtNotes->viewport()->mapToGlobal(point));
        });
    }
    ApplyCryptCommandCaptions();
}

void TfrmMain::ApplyCryptCommandCaptions()
{
    if (!mnuEncrypt)
        return;
    mnuEncrypt->setText(GetText(2089) + QStringLiteral("..."));
    mnuDecrypt->setText(GetText(2090) + QStringLiteral("..."));
    mnuFileEncrypt->setText(GetText(2089) + QStringLiteral("..."));
    mnuFileDecrypt->setText(GetText(2090) + QStringLiteral("..."));
}

void TfrmMain::UpdateCryptCommands()
{
    if (!mnuEncrypt)
        return;
    // Tree menu: the first selected node, and only when it is the note of
    // the active tab.
    TNoteNode* node = FirstSelectedNode();
    const auto* note = dynamic_cast<const TMyNote*>(CurrentNote());
    const bool nodeIsCurrentNote =
        node && note && !note->FileName.isEmpty() && NodeFileName(node) == note->FileName;
    mnuEncrypt->setEnabled(nodeIsCurrentNote && node->Data.Kind == nkRichText);
    mnuDecrypt->setEnabled(nodeIsCurrentNote && node->Data.Kind == nkEncrypted);

    // File menu: the current note; only in the notes module and while the
    // left side shows the note tree.
    const bool notes = IsNotesModule();
    const bool treeShown = QVPageControlLeft && QVPageControlLeft->currentWidget() == TabSheetNotes;
    const bool richText = note && note->IsRichText() && !note->FileName.isEmpty();
    mnuFileEncrypt->setVisible(notes);
    mnuFileDecrypt->setVisible(notes);
    mnuFileEncrypt->setEnabled(treeShown && richText && note->Password.isEmpty());
    mnuFileDecrypt->setEnabled(treeShown && richText && !note->Password.isEmpty());
}

void TfrmMain::mnuEncryptClick()
{
    if (!IsNotesModule())
        return;
    TMyNote* note = currentTreeNote(*this);
    if (!note || NoteKindOfFile(note->FileName) != nkRichText || !SelectNoteNodeByPath(note->FileName))
        return;
    TNoteNode* node = FirstSelectedNode();
    if (!node || node->Data.Kind != nkRichText || refusedAsReadOnly(*note) || !note->IsRichText())
        return;

    QString password;
    const bool confirmed = AskNotePassword(true, password);
    if (!confirmed || password.isEmpty()) {
        WipeSecret(password);
        return;
    }
    SetBusyCursor(1);
    const TNoteConversion result = note->ChangeEncryption(password);
    SetBusyCursor(0);
    WipeSecret(password);
    if (result.Ok) {
        node->Data.Kind = nkEncrypted;
        node->FileExt.clear();
        FNoteTreeModel->RenameNode(node, ExtractFileNameWithoutExt(result.NewFileName));
        FNoteTreeModel->NodeChanged(node);
        SelectTreeNode(node);
        UpdateNoteCommands();
    }
    showConversionOutcome(result, 2831);
}

void TfrmMain::mnuDecryptClick()
{
    if (!IsNotesModule())
        return;
    TMyNote* note = currentTreeNote(*this);
    if (!note || NoteKindOfFile(note->FileName) != nkEncrypted)
        return;
    TNoteNode* node = FirstSelectedNode();
    if (!node || node->Data.Kind != nkEncrypted || NodeFileName(node) != note->FileName ||
        refusedAsReadOnly(*note) || !note->IsRichText() || note->Password.isEmpty())
        return;

    QString password;
    const bool confirmed = AskNotePassword(false, password);
    // Another entry changes nothing and shows nothing. The letters of the
    // password count, not the way an accent was typed.
    const bool matches = confirmed && !password.isEmpty() && SameNotePassword(password, note->Password);
    WipeSecret(password);
    if (!matches)
        return;
    SetBusyCursor(1);
    const TNoteConversion result = note->ChangeEncryption(QString());
    SetBusyCursor(0);
    if (result.Ok) {
        node->Data.Kind = nkRichText;
        node->FileExt.clear();
        FNoteTreeModel->RenameNode(node, ExtractFileNameWithoutExt(result.NewFileName));
        FNoteTreeModel->NodeChanged(node);
        SelectTreeNode(node);
        UpdateNoteCommands();
    }
    showConversionOutcome(result, 2832);
}

void TfrmMain::mnuFileEncryptClick()
{
    if (!IsNotesModule())
        return;
    TMyNote* note = currentTreeNote(*this);
    if (!note || !note->IsRichText() || !SelectNoteNodeByPath(note->FileName))
        return;
    QCoreApplication::processEvents();
    mnuEncryptClick();
}

void TfrmMain::mnuFileDecryptClick()
{
    if (!IsNotesModule())
        return;
    TMyNote* note = currentTreeNote(*this);
    if (!note || !note->IsRichText() || !SelectNoteNodeByPath(note->FileName))
        return;
    QCoreApplication::processEvents();
    mnuDecryptClick();
}
