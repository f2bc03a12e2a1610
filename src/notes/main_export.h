#pragma once
// The export of notes without widgets: the folder rules, the target names
// of the export of all notes, and the writers of a rich-text document as
// an HTML page with its pictures as files beside it, as RTF and as text.
// The main window's export commands (main_export.cpp) and the mail command
// (main_mail.cpp) call them; tests call them directly.
#include <QString>
#include <QStringList>

class QTextDocument;

// True when path is folder itself or lies below it: the path equals the
// folder or starts with it and "/". Both are taken as absolute, cleaned
// paths, and also with symbolic links resolved where they exist. An empty
// folder contains nothing.
bool IsPathInsideFolder(const QString& path, const QString& folder);

// The refusal of a single table or diagram export to target: "Cannot
// export into config directory!" inside the configuration folder, "Cannot
// export into notes directory!" inside the notes folder or the notes root
// folder; empty when the target is allowed.
QString SingleExportRefusal(const QString& target, const QString& configDir, const QString& notesDir,
                            const QString& notesRootDir);

// The target folder of the export of all notes is refused when it lies in
// the notes folder (or the notes root folder) or the configuration folder,
// or is the program folder itself (its sub-folders are allowed).
bool ExportAllFolderRefused(const QString& folder, const QString& notesDir, const QString& notesRootDir,
                            const QString& programDir, const QString& configDir);

// The file an export of all notes writes for a note file of the notes
// folder: the same path below exportDir, with newExtension (".htm" ...)
// in place of the note's extension. Empty when source is not inside
// notesDir.
QString ExportAllTargetPath(const QString& source, const QString& notesDir, const QString& exportDir,
                            const QString& newExtension);

// How writing an export went; error names what failed.
struct ExportResult
{
    bool Ok = true;
    QString Error;
    // Every file written (the page first, then its pictures).
    QStringList Files;
};

// Writes the document as an HTML page (UTF-8, with title) to htmlFile and
// each of its pictures as a file beside it, named picturePrefix + a number
// + the picture's extension (".png", ".jpg", ".gif", ".bmp", ".ico") and
// linked by that name. A picture name that is taken already gets the next
// free number, so no existing file is replaced by a picture. The same
// picture used twice is written once.
ExportResult WriteRichTextHtml(const QTextDocument& doc, const QString& htmlFile, const QString& title,
                               const QString& picturePrefix);
// The document as RTF.
ExportResult WriteRichTextRtf(const QTextDocument& doc, const QString& rtfFile);
// The document as UTF-8 text, CR LF between lines, list items after their
// number or bullet (indented by their level); a line longer than
// lineWidth characters is broken at its last blank within the width (or
// cut at the width when it has none there).
ExportResult WriteRichTextPlain(const QTextDocument& doc, const QString& textFile, int lineWidth = 1000);
QString WrapPlainTextLines(const QString& text, int lineWidth);

// The picture post-processing of an HTML export: every picture of the page
// whose file name ends with a dot (and lies in the page's own folder) gets
// the extension its bytes show (DetectImageType), on disk and in the
// page's SRC. A picture whose rename fails, or whose new name is taken,
// keeps its name. True when the page had to be rewritten.
bool FixExportedImageExtensions(const QString& HtmlFile);

// One run of the export of all notes: the choices of TdlgExportAll, the
// folders, and what went wrong.
enum class TRichTextExportFormat { Html, Rtf, Text };
enum class TTableExportFormat { Html, Xls, Xlsx };
struct TExportAllRun
{
    bool ExportNotes = true;
    TRichTextExportFormat NotesFormat = TRichTextExportFormat::Html;
    bool ExportTables = true;
    TTableExportFormat TablesFormat = TTableExportFormat::Html;
    bool ExportDiagrams = true;
    QString NotesDir;  // the folder walked
    QString ExportDir; // the folder written into
    int Exported = 0;
    // One line per note that could not be read or written: its path below
    // the notes folder and the reason.
    QStringList Failed;
};
