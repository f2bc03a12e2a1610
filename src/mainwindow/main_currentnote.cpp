// The current note and the main window's part of the saving and loading
// road: the note of the active tab, saving it, saving everything, loading a
// file into the active tab, finding the tab of a file, focus and colours, and
// the open command of other programs.
#include "main.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include "QVGrid.h"
#include "QVNextGrid.h"
#include "encryptednote.h"
#include "myNextGrid.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "noteobject.h"
#include "notetree.h"
#include "qvrichedit.h"
#include "qvruler.h"

#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// How often an open command that waits for a dialog looks for its end.
constexpr int OpenCommandRetryMs = 250;

// A folder of the user's own below the temporary folder, for copies that
// cannot be written anywhere else (the disk of the notes is full).
QString privateTempFolder()
{
    const QString base = QDir::tempPath();
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return {};
    const QString folder =
        IncludeTrailingBackslash(base) + QStringLiteral("QV-Quorvane-unsaved-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(folder);
    ::mkdir(path.constData(), 0700);
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return folder;
}

// The longest name a file may have (in bytes).
constexpr qsizetype kMaxFileNameBytes = 255;

// name + ending, with as much of the name left out at its end as a file
// name needs to fit: a note's name may take nearly all the room a file name
// has, and the time and number added to it must not make the copy
// impossible to write.
QString fittedFileName(QString name, const QString& ending)
{
    const qsizetype endingBytes = QFile::encodeName(ending).size();
    while (!name.isEmpty() && QFile::encodeName(name).size() + endingBytes > kMaxFileNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name + ending;
}

// Writes a note's bytes as a new file named after the note and the time,
// in the first folder that takes it; the path written, empty when none did.
QString writeUnsavedCopy(const QString& fileName, const QByteArray& bytes)
{
    const QString name = ExtractFileNameWithoutExt(fileName);
    const QString time =
        QLatin1Char(' ') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    const QString ext = QFileInfo(fileName).suffix();
    const QString dotExt = ext.isEmpty() ? QString() : QLatin1Char('.') + ext;
    for (int place = 0; place < 2; ++place) {
        const QString folder = place == 0
                                   ? IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("unsaved notes")
                                   : privateTempFolder();
        if (folder.isEmpty() || !QDir().mkpath(folder))
            continue;
        QString path = IncludeTrailingBackslash(folder) + fittedFileName(name, time + dotExt);
        for (int n = 2; QFileInfo::exists(path) && n < 100; ++n)
            path = IncludeTrailingBackslash(folder) +
                   fittedFileName(name, time + QStringLiteral(" (%1)").arg(n) + dotExt);
        if (!QFileInfo::exists(path) && SaveFileBytes(path, bytes))
            return path;
    }
    return {};
}

// True when the note file lies in the folder or below it. Compared in the
// plain form of both ("/srv/notes//" and "/srv/./notes" hold the notes of
// "/srv/notes") and through links (a folder listed by a link to it, a note
// opened through one).
bool noteLiesIn(const QString& file, const QString& folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    if (QDir::cleanPath(file).startsWith(IncludeTrailingBackslash(QDir::cleanPath(folder))))
        return true;
    const QString realFile = QFileInfo(file).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    return !realFile.isEmpty() && !realFolder.isEmpty() &&
           realFile.startsWith(IncludeTrailingBackslash(realFolder));
}

} // namespace

void TfrmMain::KeepUnsavedNotes()
{
    QStringList kept;
    QStringList lost;
    for (int index = 0; index < QVPageControl1->count(); ++index) {
        TNoteObject* note = NoteOfTab(TabSheet(index));
        if (!note || note->FileName.isEmpty() || note->ReadOnly || !note->IsModified())
            continue;
        const QByteArray bytes = note->FileBytes();
        const QString copy = bytes.isEmpty() ? QString() : writeUnsavedCopy(note->FileName, bytes);
        if (copy.isEmpty())
            lost.append(note->FileName);
        else
            kept.append(copy);
    }
    if (!kept.isEmpty())
        ShowInfoMessage(GetText(3401) + QStringLiteral("\r\n\r\n") + kept.join(QStringLiteral("\r\n")));
    if (!lost.isEmpty())
        ShowInfoMessage(GetText(3402) + QStringLiteral("\r\n\r\n") + lost.join(QStringLiteral("\r\n")));
}

TNoteObject* TfrmMain::CurrentNote() const
{
    return NoteOfTab(qobject_cast<TNoteTabSheet*>(QVPageControl1->currentWidget()));
}

void TfrmMain::SaveCurrentNoteIfModified()
{
    TNoteObject* note = CurrentNote();
    if (!note || note->FileName.isEmpty() || !note->IsModified())
        return;
    SetBusyCursor(1);
    note->Save();
    SetBusyCursor(0);
}

void TfrmMain::SaveAll(bool closeEncrypted, bool closeFolderNotes)
{
    FFolderNotesClosed = false;
    // The notes run only once start-up is complete: before, the last
    // session's tabs are not open yet and "tabs.grp" must stay as it is.
    if (AAA.StartupComplete) {
        ++FNoteSaveAllCount;
        const QStringList flaggedFolders =
            FlaggedNoteFolders(IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("quorvane.paths"));
        SaveTabGroup(IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("tabs.grp"));
        // Under a modal dialog the command that opened it holds on to its
        // note and editor: a note closed now gives up its text, file and
        // password at once, but its tab and editor stay until later.
        const bool keepTabs = ModalDialogOpen();
        const auto closeNote = [this, keepTabs](TNoteObject* note, TNoteTabSheet* tab) {
            note->Close();
            if (!keepTabs)
                CloseTab(tab);
        };
        for (int index = QVPageControl1->count() - 1; index >= 0; --index) {
            TNoteTabSheet* tab = TabSheet(index);
            TNoteObject* note = NoteOfTab(tab);
            if (!note)
                continue;
            // A note that could not be written stays open (its error shown).
            if (!note->FileName.isEmpty() && note->IsModified() && !note->Save())
                continue;
            if (closeEncrypted && !note->Password.isEmpty()) {
                closeNote(note, tab);
            } else if (closeFolderNotes) {
                for (const QString& folder : flaggedFolders) {
                    if (!note->FileName.isEmpty() && noteLiesIn(note->FileName, folder)) {
                        closeNote(note, tab);
                        FFolderNotesClosed = true;
                        break;
                    }
                }
            }
        }
    }
    // Always, also before start-up is complete.
    QVPageControl1Change();
    // What is typed into an open cell of the to-do grid goes into the list
    // before it is written.
    if (FTodoQuickEdit)
        EndTodoQuickEdit();
    else if (NextGridTodo1)
        NextGridTodo1->EndEditing();
    SaveOrganizerLists();
    SaveFolderIndex();
    const QString columnsFile = IncludeTrailingBackslash(AAA.ConfigDir) + QStringLiteral("quorvane2.ini");
    SaveTodoColumns(columnsFile);
    NxGridSaveColumns(NextGridPlanner1, columnsFile, QStringLiteral("Planner"));
    NxGridSaveColumns(NextGridAdr1, columnsFile, QStringLiteral("Adr"));
}

bool TfrmMain::ModalDialogOpen() const
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != this;
}

bool TfrmMain::LoadNoteIntoActiveTab(const QString& path)
{
    TNoteObject* note = CurrentNote();
    const auto finish = [this](bool result) {
        UpdateNoteCommands();
        QVPageControl1Change();
        return result;
    };
    // The note shown now is that file under the name another program gave
    // it: saved first, it would be written again under its old name.
    if (note && NoteFollowsMovedFile(note, path))
        return finish(true);
    // The note shown now is given up only once it is on the disk; a failed
    // save (its error shown) keeps it open and modified.
    if (note && !note->FileName.isEmpty() && note->FileName != path && note->IsModified()) {
        SetBusyCursor(1);
        const bool saved = note->Save();
        SetBusyCursor(0);
        if (!saved)
            return finish(false);
    }
    if (!FileExistsEx(path)) {
        ClearCurrentTab();
        ShowInfoMessage(GetText(2225));
        return finish(false);
    }
    if (FindTabByFile(path))
        return finish(true);
    if (!note || TMyNote::RefusesFile(path))
        return finish(false);
    SetBusyCursor(1);
    note->SetReadOnly(false);
    const bool result = note->LoadFromFile(path);
    ApplyEditorColors();
    SetBusyCursor(0);
    return finish(result);
}

bool TfrmMain::FindTabByFile(const QString& path)
{
    if (path.isEmpty())
        return false;
    const auto activate = [this](int index) {
        QVPageControl1->setCurrentIndex(index);
        QVPageControl1Change();
        return true;
    };
    for (int index = 0; index < QVPageControl1->count(); ++index) {
        const TNoteObject* note = NoteOfTab(TabSheet(index));
        if (note && note->FileName == path)
            return activate(index);
    }
    // The same note under another name of its file (the open command of
    // another program, "/note=", a tab group): a second tab for it would
    // hold the note twice, each saving over the other.
    for (int index = 0; index < QVPageControl1->count(); ++index) {
        const TNoteObject* note = NoteOfTab(TabSheet(index));
        if (note && !note->FileName.isEmpty() && SameFile(note->FileName, path))
            return activate(index);
    }
    // The note's file renamed or moved by another program: the tab takes
    // the new name instead of a second tab reading the file again.
    for (int index = 0; index < QVPageControl1->count(); ++index) {
        if (NoteFollowsMovedFile(NoteOfTab(TabSheet(index)), path))
            return activate(index);
    }
    return false;
}

void TfrmMain::ClearCurrentTab()
{
    if (TNoteObject* note = CurrentNote())
        note->Close();
    QVPageControl1Change();
    UpdateTabWidth();
}

void TfrmMain::FocusNoteEditor()
{
    if (!isVisible() || isMinimized())
        return;
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note)
        return;
    QWidget* editor = nullptr;
    if (note->IsRichText() || note->IsRichTextReadOnly())
        editor = note->RichEdit;
    else if (note->IsTable())
        editor = note->Grid;
    if (editor && editor->isVisible() && editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus)
        editor->setFocus();
}

void TfrmMain::WMFocusEditor()
{
    FocusNoteEditor();
}

void TfrmMain::ApplyEditorColors()
{
    SetBusyCursor(1);
    for (int index = 0; index < QVPageControl1->count(); ++index) {
        if (TNoteObject* note = NoteOfTab(TabSheet(index))) {
            note->SetEditorBackgroundColor(note->ReadOnly ? ReadOnlyNoteColor : AAA.NoteBackgroundColor);
            if (auto* own = dynamic_cast<TMyNote*>(note))
                own->Ruler->setInches(AAA.RulerInInch);
        }
    }
    SetBusyCursor(0);
}

void TfrmMain::ResetEditorForNewNote()
{
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note)
        return;
    note->ClearUndo();
    note->RichEdit->clearUndo();
    WipeSecret(note->Password);
    note->SetReadOnly(false);
    note->RichEdit->setReadOnly(false);
    QTextCursor cursor(note->RichEdit->document());
    cursor.select(QTextCursor::Document);
    // A new note starts in the default font, left-aligned.
    if (!AAA.DefFont.family().isEmpty()) {
        QTextCharFormat format;
        format.setFont(AAA.DefFont, QTextCharFormat::FontPropertiesSpecifiedOnly);
        format.setForeground(qvcolor::ToQColor(AAA.DefFont.Color));
        cursor.mergeCharFormat(format);
        note->RichEdit->setCurrentCharFormat(format);
    }
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    cursor.mergeBlockFormat(block);
    note->RichEdit->setTextCursor(cursor);
    UpdateNoteCommands();
}

void TfrmMain::WMCopyData(const QString& fileName)
{
    // Before the deferred start has reopened the last session's tabs the
    // note waits for it: the tab group's first note would go into its tab.
    if (!AAA.StartupComplete) {
        if (!AAA.Closing)
            FPendingOpenCommands.append(fileName);
        return;
    }
    if (AAA.Closing)
        return;
    // A dialog or a menu of the window works on the note in view: a new tab
    // now would put its result into the other note. The note waits for it
    // to close, behind any that wait already.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
        !FOpenCommandsAfterDialog.isEmpty()) {
        FOpenCommandsAfterDialog.append(fileName);
        if (!FOpenCommandRetryDue) {
            FOpenCommandRetryDue = true;
            QTimer::singleShot(OpenCommandRetryMs, this, &TfrmMain::openCommandsAfterDialog);
        }
        return;
    }
    // The file was checked by the single-start unit; it may have gone since.
    if (!FileExistsEx(fileName))
        return;
    // In its plain form ("//", "/./" and ".." taken out), as the tree and the
    // tab group name it.
    const QString path = QDir::cleanPath(fileName);
    if (FindTabByFile(path))
        return;
    if (!OpenNewTab())
        return;
    LoadNoteIntoActiveTab(path);
}

void TfrmMain::openCommandsAfterDialog()
{
    FOpenCommandRetryDue = false;
    if (FOpenCommandsAfterDialog.isEmpty())
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        FOpenCommandRetryDue = true;
        QTimer::singleShot(OpenCommandRetryMs, this, &TfrmMain::openCommandsAfterDialog);
        return;
    }
    const QStringList waiting = std::exchange(FOpenCommandsAfterDialog, {});
    for (const QString& file : waiting)
        WMCopyData(file);
}
