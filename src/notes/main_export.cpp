// The main window's export commands: the current note after a save dialog
// (mnuExportClick) and every note of the notes folder into a folder tree
// of the same shape (mnuExportAllNotesClick, ExportNote).
//
// The export of all notes reads each note file on its own into a headless
// document, grid or diagram, so the template editors of the window are
// left as they are. Encrypted notes are never exported.
#include "main.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QUrl>

#include <initializer_list>

#include "QVGrid.h"
#include "dlg_exportAll.h"
#include "main_export.h"
#include "myglobal.h"
#include "mynote.h"
#include "mytool.h"
#include "mytranstext.h"
#include "notetree.h"
#include "qvDiagram.h"
#include "qvdialogs.h"
#include "qvrichedit.h"
#include "qvrichtext.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

// In debug mode exported files are opened with the desktop's program.
void openInDebugMode(const QString& fileName)
{
    if (IsDebugMode())
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void reportWriteFailure(const QString& fileName)
{
    ShowInfoMessage(GetText(2951) + QStringLiteral("\r\n\r\n") + fileName);
}

QString lowerSuffix(const QString& fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

// A name whose extension is none of the formats written gets ext: a name
// chosen without extension, one ending with a bare dot, and one whose last
// dot is part of the note's name ("Release 1.2", "Minutes 2024.03.01"),
// which the save dialog takes for an extension and so completes with none.
QString withKnownExtension(QString fileName, std::initializer_list<QLatin1String> known, const QString& ext)
{
    const QString suffix = lowerSuffix(fileName);
    for (const QLatin1String extension : known)
        if (suffix == extension)
            return fileName;
    while (fileName.endsWith(QLatin1Char('.')))
        fileName.chop(1);
    return fileName + ext;
}

// A diagram is written as PNG: the extension of another picture type is
// replaced, any other dot belongs to the name and ".png" is added.
QString diagramTarget(const QString& chosen)
{
    const QByteArray suffix = lowerSuffix(chosen).toUtf8();
    if (!suffix.isEmpty() && (QImageReader::supportedImageFormats().contains(suffix) ||
                              QImageWriter::supportedImageFormats().contains(suffix)))
        return DiagramPngFileName(chosen);
    return withKnownExtension(chosen, {QLatin1String("png")}, QStringLiteral(".png"));
}

// The save dialog asked before replacing the file chosen in it; a file
// under the name completed here is replaced only when the person agrees.
bool mayWrite(const QString& chosen, const QString& target)
{
    if (target == chosen || !QFileInfo::exists(target))
        return true;
    return AskYesNo(GetText(2977) + QStringLiteral("\r\n\r\n") + target) == IDYES;
}

// Refusals of a single export; true when refused (the message was shown).
// A page written into the notes folder could land over a note.
bool refusedTarget(const QString& target)
{
    const QString refusal = SingleExportRefusal(target, AAA.ConfigDir, AAA.NotesDir, AAA.NotesRootDir);
    if (refusal.isEmpty())
        return false;
    ShowInfoMessage(refusal);
    return true;
}

void exportRichText(TfrmMain& form, TMyNote& note)
{
    if (!note.Password.isEmpty() || note.NodeType == nkEncrypted) {
        ShowInfoMessage(GetText(2952));
        return;
    }
    const QString name = ExtractFileNameWithoutExt(note.FileName);
    QString chosen;
    if (!SaveFileDialog(
            &form, QString(), name + QStringLiteral(".htm"), chosen, true,
            QStringLiteral("HTML (*.htm;*.html)|*.htm;*.html|RTF (*.rtf)|*.rtf|Text (*.txt)|*.txt")))
        return;
    const QString confirmed = chosen;
    chosen = withKnownExtension(
        chosen, {QLatin1String("htm"), QLatin1String("html"), QLatin1String("rtf"), QLatin1String("txt")},
        QStringLiteral(".htm"));
    if (refusedTarget(chosen) || !mayWrite(confirmed, chosen))
        return;
    const QString suffix = lowerSuffix(chosen);
    const QTextDocument& doc = *note.RichEdit->richDocument();
    ExportResult result;
    if (suffix == QLatin1String("rtf"))
        result = WriteRichTextRtf(doc, chosen);
    else if (suffix == QLatin1String("txt"))
        result = WriteRichTextPlain(doc, chosen);
    else {
        result = WriteRichTextHtml(doc, chosen, name, ExtractFileNameWithoutExt(chosen));
        if (result.Ok)
            FixExportedImageExtensions(chosen);
    }
    if (!result.Ok) {
        reportWriteFailure(result.Error);
        return;
    }
    openInDebugMode(chosen);
}

void exportTable(TfrmMain& form, TMyNote& note)
{
    QString chosen;
    if (!SaveFileDialog(&form, QString(), ExtractFileNameWithoutExt(note.FileName) + QStringLiteral(".xls"),
                        chosen, true,
                        QStringLiteral("Excel (*.xls)|*.xls|Excel 2007 (*.xlsx)|*.xlsx|"
                                       "HTML (*.htm;*.html)|*.htm;*.html")))
        return;
    const QString confirmed = chosen;
    chosen = withKnownExtension(
        chosen, {QLatin1String("xls"), QLatin1String("xlsx"), QLatin1String("htm"), QLatin1String("html")},
        QStringLiteral(".htm"));
    if (refusedTarget(chosen) || !mayWrite(confirmed, chosen))
        return;
    const QString suffix = lowerSuffix(chosen);
    if (suffix == QLatin1String("xls") || suffix == QLatin1String("xlsx")) {
        // The writer shows its own message on failure.
        if (!note.Grid->SaveToExcelFile(chosen))
            return;
    } else if (!SaveTextFile(chosen, note.Grid->GetHtml(), false)) {
        reportWriteFailure(chosen);
        return;
    }
    openInDebugMode(chosen);
}

void exportDiagram(TfrmMain& form, TMyNote& note)
{
    QString chosen;
    if (!SaveFileDialog(&form, QString(), ExtractFileNameWithoutExt(note.FileName) + QStringLiteral(".png"),
                        chosen, true, QStringLiteral("PNG (*.png)|*.png")))
        return;
    const QString confirmed = chosen;
    chosen = diagramTarget(chosen);
    if (refusedTarget(chosen) || !mayWrite(confirmed, chosen))
        return;
    if (!note.Diagram->ExportToPng(chosen)) {
        reportWriteFailure(chosen);
        return;
    }
    openInDebugMode(chosen);
}

// Collects the messages that reading and writing one note would show, so
// the export of all notes reports them once, in its closing summary.
class CapturedMessages
{
public:
    CapturedMessages() : previous(DialogProvider::setInstance(&provider)) {}
    ~CapturedMessages() { DialogProvider::setInstance(previous); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    // The reason to report: the messages shown, else fallback.
    QString reason(const QString& fallback) const
    {
        QStringList texts;
        for (const MessageRequest& request : provider.messages())
            texts << request.text.simplified();
        return texts.isEmpty() ? fallback : texts.join(QLatin1Char(' '));
    }

private:
    ScriptedDialogProvider provider;
    DialogProvider* previous;
};

// The path of a note below the notes folder, for the failure summary.
QString shownName(const QString& fileName, const QString& notesDir)
{
    const QString prefix = IncludeTrailingBackslash(QDir::cleanPath(notesDir));
    return fileName.startsWith(prefix) ? fileName.mid(prefix.size()) : fileName;
}

// Makes the target free and its folder exist; empty (and a failure noted)
// when the folder cannot be made.
QString prepareTarget(TExportAllRun& run, const QString& source, const QString& extension)
{
    const QString target = ExportAllTargetPath(source, run.NotesDir, run.ExportDir, extension);
    // A folder of notes can map onto the notes folder itself when the
    // export folder lies above it; nothing is written there.
    const QString refusal = SingleExportRefusal(target, AAA.ConfigDir, AAA.NotesDir, AAA.NotesRootDir);
    if (!target.isEmpty() && !refusal.isEmpty()) {
        run.Failed.append(shownName(source, run.NotesDir) + QStringLiteral(": ") + refusal);
        return QString();
    }
    if (target.isEmpty() || !ForceDirectoriesLocked(QFileInfo(target).absolutePath())) {
        run.Failed.append(shownName(source, run.NotesDir) + QStringLiteral(": ") + GetText(2951));
        return QString();
    }
    return UniqueFileName(target);
}

void exportRichTextFile(TExportAllRun& run, const QString& source, const QString& title)
{
    RichTextDocument doc;
    const qvrichtext::LoadResult loaded = qvrichtext::ReadRvfFile(source, &doc);
    if (!loaded) {
        run.Failed.append(shownName(source, run.NotesDir) + QStringLiteral(": ") + loaded.error);
        return;
    }
    static const QString extensions[] = {QStringLiteral(".htm"), QStringLiteral(".rtf"),
                                         QStringLiteral(".txt")};
    const QString target = prepareTarget(run, source, extensions[int(run.NotesFormat)]);
    if (target.isEmpty())
        return;
    ExportResult result;
    switch (run.NotesFormat) {
    case TRichTextExportFormat::Html:
        result = WriteRichTextHtml(doc, target, title, ExtractFileNameWithoutExt(target));
        if (result.Ok)
            FixExportedImageExtensions(target);
        break;
    case TRichTextExportFormat::Rtf:
        result = WriteRichTextRtf(doc, target);
        break;
    case TRichTextExportFormat::Text:
        result = WriteRichTextPlain(doc, target);
        break;
    }
    if (!result.Ok) {
        run.Failed.append(shownName(source, run.NotesDir) + QStringLiteral(": ") + GetText(2951) +
                          QLatin1Char(' ') + result.Error);
        return;
    }
    ++run.Exported;
}

void exportTableFile(TExportAllRun& run, const QString& source)
{
    CapturedMessages messages;
    TQVGrid grid;
    grid.hide();
    if (grid.LoadFromFile(source) == TableLoadResult::Damaged) {
        run.Failed.append(shownName(source, run.NotesDir) + QStringLiteral(": ") +
                          messages.reason(DamagedTableMessage()));
        return;
    }
    static const QString extensions[] = {QStringLiteral(".htm"), QStringLiteral(".xls"),
                                         QStringLiteral(".xlsx")};
    const QString target = prepareTarget(run, source, extensions[int(run.TablesFormat)]);
    if (target.isEmpty())
        return;
    const bool written = run.TablesFormat == TTableExportFormat::Html
                             ? SaveTextFile(target, grid.GetHtml(), false)
                             : grid.SaveToExcelFile(target);
    if (!written) {
        run.Failed.append(shownName(source, run.NotesDir) + QStringLiteral(": ") +
                          messages.reason(GetText(2951) + QLatin1Char(' ') + target));
        return;
    }
    ++run.Exported;
}

void exportDiagramFile(TExportAllRun& run, const QString& source)
{
    CapturedMessages messages;
    TQVDiagram diagram;
    diagram.hide();
    if (!diagram.LoadFromFile(source)) {
        run.Failed.append(shownName(source, run.NotesDir) + QStringLiteral(": ") +
                          messages.reason(GetText(2954)));
        return;
    }
    const QString target = prepareTarget(run, source, QStringLiteral(".png"));
    if (target.isEmpty())
        return;
    if (!diagram.ExportToPng(target)) {
        run.Failed.append(shownName(source, run.NotesDir) + QStringLiteral(": ") + GetText(2951) +
                          QLatin1Char(' ') + target);
        return;
    }
    ++run.Exported;
}

// The export of all notes writes new files into a folder of its own, where
// no other program holds a file open: waiting before each further attempt
// only multiplies the time when the disk is full or read-only (a second a
// note, most of an hour for a few thousand notes behind a busy cursor).
class NoWaitsBetweenWriteAttempts
{
public:
    NoWaitsBetweenWriteAttempts() : previous(FileRetryWaitPercent()) { SetFileRetryWaitPercent(0); }
    ~NoWaitsBetweenWriteAttempts() { SetFileRetryWaitPercent(previous); }
    NoWaitsBetweenWriteAttempts(const NoWaitsBetweenWriteAttempts&) = delete;
    NoWaitsBetweenWriteAttempts& operator=(const NoWaitsBetweenWriteAttempts&) = delete;

private:
    int previous;
};

// Writes what the disk holding folder has in its caches.
void flushFileSystemOf(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::syncfs(fd);
    ::close(fd);
}

} // namespace

void TfrmMain::mnuExportClick()
{
    if (!IsNotesModule())
        return;
    SaveCurrentNoteIfModified();
    auto* note = dynamic_cast<TMyNote*>(CurrentNote());
    if (!note || note->FileName.isEmpty())
        return;
    // A note opened read-only (another instance holds it) exports the same.
    if (note->IsRichText() || note->IsRichTextReadOnly())
        exportRichText(*this, *note);
    else if (note->IsTable() || note->IsTableReadOnly())
        exportTable(*this, *note);
    else if (note->IsDiagram() || note->IsDiagramReadOnly())
        exportDiagram(*this, *note);
}

void TfrmMain::mnuExportAllNotesClick()
{
    if (!IsNotesModule() || !FRootNode)
        return;
    TExportAllRun run;
    {
        TdlgExportAll dialog(this);
        if (RunExportAllDialog(dialog) != QDialog::Accepted)
            return;
        run = dialog.ExportRun();
    }
    // The closed dialog is painted away before the work starts.
    QCoreApplication::processEvents();
    if (!ForceDirectoriesLocked(run.ExportDir) || !DirectoryExistsEx(run.ExportDir)) {
        ShowInfoMessage(QStringLiteral("Could not create directory!"));
        return;
    }
    SetBusyCursor(1);
    SaveAll(false, false);
    run.NotesDir = AAA.NotesDir;
    {
        NoWaitsBetweenWriteAttempts noWaits;
        // Thousands of new files: flushed to the disk once, at the end,
        // rather than waiting for the disk after each (most of the time of
        // a large export).
        {
            DeferredFileFlushes deferred;
            ExportNote(FRootNode, run);
        }
        flushFileSystemOf(run.ExportDir);
    }
    SetBusyCursor(0);
    if (run.Failed.isEmpty())
        ShowInfoMessage(GetText(1012));
    else {
        // A message box grows with its text: thousands of lines (a full disk)
        // would put its button far below the screen.
        constexpr qsizetype listedFailures = 30;
        QStringList listed = run.Failed.mid(0, listedFailures);
        if (run.Failed.size() > listedFailures)
            listed.append(QString(QChar(0x2026)));
        ShowInfoMessage(GetText(2953).arg(run.Exported).arg(run.Failed.size()) + QStringLiteral("\r\n\r\n") +
                        listed.join(QStringLiteral("\r\n")));
    }
}

void TfrmMain::ExportNote(TNoteNode* Node, TExportAllRun& run)
{
    if (!Node)
        return;
    for (const auto& child : Node->Children) {
        TNoteNode* node = child.get();
        const bool wanted = (node->Data.Kind == nkRichText && run.ExportNotes) ||
                            (node->Data.Kind == nkTable && run.ExportTables) ||
                            (node->Data.Kind == nkDiagram && run.ExportDiagrams);
        // A note deleted since the tree was read.
        if (wanted && !QFileInfo(NodeFileName(node)).isFile()) {
            run.Failed.append(shownName(NodeFileName(node), run.NotesDir) + QStringLiteral(": ") +
                              GetText(2968));
            continue;
        }
        switch (node->Data.Kind) {
        case nkFolder:
            ExportNote(node, run);
            break;
        case nkRichText:
            if (run.ExportNotes)
                exportRichTextFile(run, NodeFileName(node), node->Data.Name);
            break;
        case nkTable:
            if (run.ExportTables)
                exportTableFile(run, NodeFileName(node));
            break;
        case nkDiagram:
            if (run.ExportDiagrams)
                exportDiagramFile(run, NodeFileName(node));
            break;
        default:
            break; // encrypted notes are never exported
        }
    }
}
