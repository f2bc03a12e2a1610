// The dialog that shows a note's backup copies and restores one of them.
#include "dlg_RestoreBakFile.h"

#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QMutexLocker>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "QVGrid.h"
#include "dlg_password.h"
#include "encryptednote.h"
#include "main.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytool_forms.h"
#include "mytranstext.h"
#include "notetree.h"
#include "qvDiagram.h"
#include "qvdatetime.h"
#include "qvrichedit.h"

namespace {

constexpr int KindRichText = 0;
constexpr int KindTable = 1;
constexpr int KindDiagram = 2;

// The name of a copy as its tab shows it.
QString copyName(int copy)
{
    static const QString names[3] = {QStringLiteral("BAK"), QStringLiteral("BAK2"), QStringLiteral("BAK3")};
    return names[qBound(0, copy, 2)];
}

// A page with its toolbar (holding the restore item) above the viewer.
QWidget* newPage(QTabWidget* pages, const QString& objectName, QWidget* viewer, QAction* restore)
{
    auto* page = new QWidget(pages);
    page->setObjectName(objectName);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toolbar = new QToolBar(page);
    toolbar->setObjectName(objectName + QStringLiteral("Toolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar->addAction(restore);
    column->addWidget(toolbar);
    viewer->setParent(page);
    column->addWidget(viewer, 1);
    MakeToolbarButtonsTabStops(toolbar);
    pages->addTab(page, QString());
    return page;
}

// The bytes of a copy; false when it cannot be read (an empty file reads).
bool readCopy(const QString& copy, QByteArray& bytes)
{
    bytes.clear();
    return LoadFileBytes(copy, bytes) || (QFileInfo(copy).isFile() && QFileInfo(copy).size() == 0);
}

// Whether a copy of the note is larger than a note of its kind can be
// opened: put back, it would leave a note that no longer opens, and holding
// it in memory could take gigabytes.
bool tooLargeToOpen(const QString& note, const QString& copy)
{
    const qint64 size = QFileInfo(copy).size();
    if (IsEncryptedNoteFileName(note))
        return size > MaxEncryptedNoteFileBytes;
    if (NoteKindOfFile(note) == nkRichText)
        return size > qvrichtext::MaxNoteFileBytes;
    return false;
}

// Keeps the note as it is before a copy replaces it: the bytes go into the
// trash folder under a free name, dated now as a deleted note is (the trash
// purge counts from then); kept receives the path written. An empty note
// (or one whose file is gone) leaves nothing to keep: true, kept empty.
bool keepReplacedNote(const QString& note, const QByteArray& bytes, QString& kept)
{
    kept.clear();
    if (bytes.isEmpty())
        return true;
    if (AAA.TrashDir.isEmpty() || !ForceDirectoriesLocked(AAA.TrashDir))
        return false;
    const QString target =
        UniqueFileName(IncludeTrailingBackslash(AAA.TrashDir) + QFileInfo(note).fileName());
    if (!SaveFileBytes(target, bytes))
        return false;
    SetFileDateTime(target, qvdt::Now());
    kept = target;
    return true;
}

// Writes the copy's bytes over the note's file through the safe-write unit:
// the note is replaced whole or stays as it was. Only a copy that still
// holds the bytes that were shown is written. The note as it was (current,
// the text of its tab) is kept in the trash first, as no copy holds it:
// kept receives where. The note's file takes the copy's modification time,
// as a copy does.
bool writeCopyOverNote(const QString& copy, const QByteArray& shown, const QString& note,
                       const QByteArray& current, QString& kept)
{
    QMutexLocker locker(&GlobalFileLock);
    kept.clear();
    QByteArray bytes;
    if (!readCopy(copy, bytes) || bytes != shown)
        return false;
    if (!keepReplacedNote(note, current, kept))
        return false;
    if (!SafeWriteFile(note, bytes)) {
        // The note stays as it was: the kept copy would only be a twin.
        if (!kept.isEmpty())
            DeleteFileLocked(kept);
        kept.clear();
        return false;
    }
    TDateTime date = 0;
    if (GetFileDateTime(copy, date))
        SetFileDateTime(note, date);
    return true;
}

} // namespace

TdlgRestoreBakFile::TdlgRestoreBakFile(TfrmMain* owner) : QDialog(owner), mainWindow(owner)
{
    setObjectName(QStringLiteral("dlgRestoreBakFile"));
    PrepareForm(this);
    resize(ScaleToDpi(641), ScaleToDpi(536));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    outer->addWidget(Panel1);
    auto* panelLayout = new QVBoxLayout(Panel1);
    const int border = ScaleToDpi(5);
    panelLayout->setContentsMargins(border, border, border, border);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    panelLayout->addWidget(PageControl1);

    auto restoreItem = [this](const QString& name, int copy) {
        auto* item = new QAction(this);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, [this, copy] { RestoreCopy(copy); });
        return item;
    };
    const QString number[3] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QString suffix[3] = {QString(), QStringLiteral("2"), QStringLiteral("3")};
    for (int copy = 0; copy < 3; ++copy) {
        RichViewEdit[copy] = new QVRichEdit(this);
        RichViewEdit[copy]->setObjectName(QStringLiteral("RichViewEdit") + number[copy]);
        RichViewEdit[copy]->setReadOnly(true);
        // A screen reader names each preview by its copy.
        RichViewEdit[copy]->setAccessibleName(copyName(copy));
        mnuRestoreRichEditBak[copy] =
            restoreItem(QStringLiteral("mnuRestoreRichEditBak") + suffix[copy], copy);
        tsBak[copy] = newPage(PageControl1, QStringLiteral("tsBak") + suffix[copy], RichViewEdit[copy],
                              mnuRestoreRichEditBak[copy]);
    }
    for (int copy = 0; copy < 3; ++copy) {
        QVGrid[copy] = new TQVGrid(this);
        QVGrid[copy]->setObjectName(QStringLiteral("QVGrid") + number[copy]);
        QVGrid[copy]->SetMyReadOnly(true);
        QVGrid[copy]->setAccessibleName(copyName(copy));
        mnuRestoreSpreadSheetBak[copy] =
            restoreItem(QStringLiteral("mnuRestoreSpreadSheetBak") + suffix[copy], copy);
        tsSpreadsheetBak[copy] = newPage(PageControl1, QStringLiteral("tsSpreadsheetBak") + suffix[copy],
                                         QVGrid[copy], mnuRestoreSpreadSheetBak[copy]);
    }
    for (int copy = 0; copy < 3; ++copy) {
        QVDiagram[copy] = new TQVDiagram(this);
        QVDiagram[copy]->setObjectName(QStringLiteral("QVDiagram") + number[copy]);
        QVDiagram[copy]->SetReadOnly(true);
        QVDiagram[copy]->setAccessibleName(copyName(copy));
        mnuRestoreDiagramBak[copy] = restoreItem(QStringLiteral("mnuRestoreDiagramBak") + suffix[copy], copy);
        tsDiagramBak[copy] = newPage(PageControl1, QStringLiteral("tsDiagramBak") + number[copy],
                                     QVDiagram[copy], mnuRestoreDiagramBak[copy]);
    }

    actClose = new QAction(this);
    actClose->setObjectName(QStringLiteral("actClose"));
    actClose->setShortcut(QKeySequence(Qt::Key_Escape));
    actClose->setShortcutContext(Qt::WindowShortcut);
    connect(actClose, &QAction::triggered, this, &TdlgRestoreBakFile::actCloseExecute);
    addAction(actClose);

    applyCaptions();
    if (owner)
        move(owner->geometry().center() - rect().center());
}

TdlgRestoreBakFile::~TdlgRestoreBakFile() = default;

void TdlgRestoreBakFile::applyCaptions()
{
    setWindowTitle(GetText(2103));
    for (QAction* const* items : {mnuRestoreRichEditBak, mnuRestoreSpreadSheetBak, mnuRestoreDiagramBak}) {
        items[0]->setText(GetText(2500));
        items[1]->setText(GetText(2501));
        items[2]->setText(GetText(2502));
    }
}

QString TdlgRestoreBakFile::BackupSuffix(int copy)
{
    static const QString suffixes[3] = {QStringLiteral("_bak"), QStringLiteral("_bak2"),
                                        QStringLiteral("_bak3")};
    return suffixes[qBound(0, copy, 2)];
}

bool TdlgRestoreBakFile::CopyExists(const QString& fileName)
{
    return FileExistsEx(fileName) && QFileInfo(fileName).isFile();
}

QString TdlgRestoreBakFile::PageCaption(int copy, double fileDate)
{
    return copyName(copy) + QStringLiteral("  (") + DateTimeToEnglishText(false, fileDate) +
           QStringLiteral(")");
}

int TdlgRestoreBakFile::noteKind() const
{
    if (!Note || Note->FileName.isEmpty())
        return -1;
    if (Note->IsTable())
        return KindTable;
    if (Note->IsDiagram())
        return KindDiagram;
    if (Note->IsRichText())
        return KindRichText;
    return -1;
}

QWidget* TdlgRestoreBakFile::page(int kind, int copy) const
{
    if (kind == KindTable)
        return tsSpreadsheetBak[copy];
    if (kind == KindDiagram)
        return tsDiagramBak[copy];
    return tsBak[copy];
}

void TdlgRestoreBakFile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!encryptedView && Note && !Note->Password.isEmpty())
        encryptedView = std::make_unique<EncryptedNoteView>(this, [this] {
            for (QVRichEdit* viewer : RichViewEdit)
                viewer->clearContent();
            closedAway = true;
        });
    FormShow();
}

void TdlgRestoreBakFile::FormShow()
{
    for (int index = 0; index < PageControl1->count(); ++index)
        PageControl1->setTabVisible(index, false);
    for (int copy = 0; copy < 3; ++copy) {
        shownCopy[copy].clear();
        copyShown[copy] = false;
    }
    const int kind = noteKind();
    if (kind < 0)
        return;
    QWidget* first = nullptr;
    for (int copy = 0; copy < 3; ++copy) {
        const QString fileName = Note->FileName + BackupSuffix(copy);
        if (!CopyExists(fileName))
            continue;
        // A copy too large to open as the note is listed with its date, but
        // neither read nor restored.
        if (tooLargeToOpen(Note->FileName, fileName)) {
            clearViewer(kind, copy);
        } else {
            copyShown[copy] = readCopy(fileName, shownCopy[copy]);
            loadCopy(kind, copy, fileName);
        }
        TDateTime date = 0;
        GetFileDateTime(fileName, date);
        const int index = PageControl1->indexOf(page(kind, copy));
        PageControl1->setTabText(index, PageCaption(copy, date));
        PageControl1->setTabVisible(index, true);
        if (!first)
            first = page(kind, copy);
    }
    // The first copy that exists: a page whose tab is hidden would show
    // under another page's tab, with a restore item for a missing copy.
    PageControl1->setCurrentWidget(first ? first : page(kind, 0));
}

void TdlgRestoreBakFile::clearViewer(int kind, int copy)
{
    if (kind == KindTable)
        QVGrid[copy]->Clear();
    else if (kind == KindDiagram)
        QVDiagram[copy]->Clear();
    else
        RichViewEdit[copy]->clearContent();
}

void TdlgRestoreBakFile::loadCopy(int kind, int copy, const QString& fileName)
{
    // A copy that cannot be read leaves its viewer empty.
    if (kind == KindTable) {
        QVGrid[copy]->Clear();
        if (QVGrid[copy]->LoadFromFile(fileName) == TableLoadResult::Damaged)
            QVGrid[copy]->Clear();
        QVGrid[copy]->SetMyReadOnly(true);
        return;
    }
    if (kind == KindDiagram) {
        if (!QVDiagram[copy]->LoadFromFile(fileName))
            QVDiagram[copy]->Clear();
        QVDiagram[copy]->SetReadOnly(true);
        return;
    }
    QVRichEdit* viewer = RichViewEdit[copy];
    viewer->clearContent();
    if (!IsEncryptedNoteFileName(Note->FileName)) {
        viewer->loadRvfFile(fileName);
        return;
    }
    // An encrypted copy is shown only when it opens with the password of
    // the open note; its clear text stays in this viewer's memory.
    if (Note->Password.isEmpty())
        return;
    QByteArray bytes;
    if (!LoadEncryptedNoteFile(fileName, bytes))
        return;
    TDecryptedNote decrypted = DecryptEncryptedNote(bytes, Note->Password);
    if (decrypted.Status == TEncryptedNoteStatus::Ok &&
        !ReadDecryptedNote(decrypted.Plain, viewer->richDocument()))
        viewer->clearContent();
    WipeSecret(decrypted.Plain);
    viewer->setModified(false);
}

bool TdlgRestoreBakFile::RestoreCopy(int copy)
{
    if (!mainWindow || !Note || Note->FileName.isEmpty())
        return false;
    if (mainWindow->IsTabLocked(Note->Tab)) {
        ShowInfoMessage(GetText(2503));
        return false;
    }
    const QString path = Note->FileName;
    const QString copyFile = path + BackupSuffix(copy);
    if (AskYesNoCancel(GetText(2504) + QStringLiteral("\r\n\r\n") + QFileInfo(copyFile).fileName()) != IDYES)
        return false;
    // While the question was open the note may have been closed (the
    // window went away and took its encrypted notes), and this dialog
    // with it.
    if (!Note || Note->FileName != path || closedAway)
        return false;
    // The text the note holds now: its tab's, unsaved changes included
    // (encrypted as its file is), else its file's. No copy holds it.
    QByteArray current;
    if (Note->IsModified())
        current = Note->FileBytes();
    if (current.isEmpty())
        readCopy(path, current);
    // The note still holds its lock file while its file is replaced, so no
    // other program opens it in between.
    QString kept;
    if (!copyShown[copy] || !writeCopyOverNote(copyFile, shownCopy[copy], path, current, kept)) {
        // Nothing was restored: the tab keeps the note with its unsaved
        // changes.
        ShowInfoMessage(GetText(2880) + QStringLiteral("\r\n\r\n") + QFileInfo(copyFile).fileName());
        accept();
        return false;
    }
    // Its unsaved changes are in the trash now: with no file name,
    // clearing the tab saves nothing.
    Note->FileName.clear();
    mainWindow->ClearCurrentTab();
    mainWindow->LoadNoteIntoActiveTab(path);
    accept();
    if (!kept.isEmpty())
        ShowInfoMessage(GetText(2896) + QStringLiteral("\r\n\r\n") + kept);
    return true;
}

void TdlgRestoreBakFile::actCloseExecute()
{
    reject();
}
