#pragma once
// TQVGrid: the editor of one table note. A spreadsheet grid (SheetGrid)
// with a title line, undo and redo by whole-grid snapshots taken when the
// event loop goes idle after a change, a modified test by checksum of the
// table file's text, a read-only mode, the operations of the table commands
// on the selection, and the ".tbl" table file (QVGrid_file.cpp).
//
// The grid is self-contained: the open-note object loads into it
// (LoadFromFile), saves from it (SaveToFile), asks MyModified() and sets
// SetMyReadOnly(); see the report of LoadFromFile for damaged files.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

#include "qvsheetview.h"
#include "qvworkbook.h"

class QTimer;

// The refresh of the main window's table format controls for a cell
// ((-1, -1): the title line has the focus). The main window installs its
// routine; until then the call does nothing.
using TableFormatControlsHandler = std::function<void(int Col, int Row)>;
void SetUpdateTableFormatControlsHandler(TableFormatControlsHandler handler);
void UpdateTableFormatControls(int Col, int Row);

// How reading a table file went.
enum class TableLoadResult {
    Loaded,  // the table was read
    Empty,   // no file, or an empty one: an empty table
    Damaged, // the file holds a table that could not be read: open it
             // read-only, it must not be saved over without asking
};

// The notice the caller shows when it opens a damaged table read-only.
QString DamagedTableMessage();

// The table file's fields beside the grid itself, in the widget-free form
// that the XML writer and reader work on.
struct TableFileContent
{
    QString TitleText;
    bool TitleBold = false;
    bool TitleItalic = false;
    bool TitleUnderlined = false;
    bool TitleStrikeOut = false;
    TColor TitleColor = clWindowText;
    int TopRow = 0;
    int LeftCol = 0;
    int SelectedRow = 1;
    int SelectedCol = 1;
    int ColCount = 0;
    int RowCount = 0;
    // The grid's property text (the "sheet" payload before wrapping).
    QString Sheet;
};

struct TableXmlReading
{
    TableFileContent Content;
    bool ParseError = false;  // the bytes are no well-formed XML
    bool HasRoot = false;     // a root element was found
    bool SheetValid = false;  // "sheet" unwrapped, checksum right, holds "profgrid"
};

// The XML text of a table file (readable form, CR LF line ends, UTF-8).
QByteArray BuildTableXml(const TableFileContent& content);
// Reads the XML text; missing values take their defaults.
TableXmlReading ReadTableXml(const QByteArray& bytes);
// True when the bytes are the older text form ("qvgridversion=1" first).
bool IsLegacyTableText(const QByteArray& bytes);

class TQVGrid : public SheetGrid
{
    Q_OBJECT
public:
    explicit TQVGrid(QWidget* owner = nullptr);
    ~TQVGrid() override;

    // "." or ",": the decimal separator of the locale at creation.
    QString DecimalSeparator;
    // Whole-grid snapshots, oldest first; at most 100 each.
    QStringList UndoSnapshots;
    QStringList RedoSnapshots;
    bool InUndoRedo = false;
    // StrChecksum of the table's XML text at the last load or save; empty:
    // the table always counts as modified.
    QByteArray SavedChecksum;
    QString TitleText;
    bool TitleBold = false;
    bool TitleItalic = false;
    bool TitleUnderlined = false;
    bool TitleStrikeOut = false;
    TColor TitleColor = clWindowText;
    // Highlights formula cells and links at each snapshot.
    bool HighlightFormulas = true;

    static constexpr int MaxUndoSnapshots = 100;

    bool MyModified() const;
    void SetMyModified(bool value);
    bool MyReadOnly() const { return myReadOnly_; }
    void SetMyReadOnly(bool value);

    void NewTable(int Cols, int Rows);
    void Clear();
    void Normalize();
    void ClampSizes();

    // Takes a snapshot when the grid changed since the newest one. Runs by
    // itself when the event loop goes idle after a change; the main window's
    // idle handler may call it too.
    void SaveUndoState();
    void Undo();
    void Redo();
    void ClearUndo();
    bool CanUndo() const { return UndoSnapshots.size() >= 2; }
    bool CanRedo() const { return !RedoSnapshots.isEmpty(); }
    QString GetSnapshot() const;
    // Rebuilds the whole grid from a snapshot (reading only the cells that
    // differ from the grid's current state); false (grid unchanged) when the
    // text cannot be read.
    bool SetSnapshot(const QString& text);

    void SetCurrentCellText(const QString& text);
    // style: one of the SheetFontStyle bits.
    void ToggleSelectionFontStyle(int style);
    void SetSelectionFontName(const QString& name);
    void SetSelectionFontSize(int size);
    void SetSelectionFontColor(TColor color);
    void SetSelectionColor(TColor color);
    void ToggleBorderLeft(bool Force = false, bool Value = false);
    void ToggleBorderTop(bool Force = false, bool Value = false);
    void ToggleBorderRight(bool Force = false, bool Value = false);
    void ToggleBorderBottom(bool Force = false, bool Value = false);
    void SetAllBorders(bool On);
    void DrawOuterBorder();

    void InsertRowAbove();
    void InsertRowBelow();
    void InsertColLeft();
    void DeleteCurrentRow();
    void DeleteCurrentCol();
    void AutoSizeAll();
    void DefaultSizeAll();

    bool IsNumber(const QString& text) const;
    static bool IsLink(const QString& text);
    static bool IsEmailAddress(const QString& text);
    // True when it changed a cell.
    bool HighlightCells();

    // Export and formulas (QVGrid_export.cpp).
    // The table as an HTML page (title, cells with their styles and merges).
    QString GetHtml() const;
    // Writes the table as an Excel workbook: XLSX for ".xlsx", else XLS.
    // A failure is shown as a message; false then.
    bool SaveToExcelFile(const QString& FileName);
    // The workbook data of the table (what SaveToExcelFile writes).
    WorkbookSheet BuildWorkbookSheet() const;
    // Asks, then puts FunctionText ("SUM", ...) over the selected cells of one
    // column or row into the cell after them.
    void InsertFormula(const QString& FunctionText);
    // Asks, then replaces the current cell's formula by its value.
    void RemoveFormula();
    static QString HtmlEscape(const QString& text);
    // A formula in the file form: outside double quotes the locale's
    // decimal separator becomes "." and its thousand separator ",".
    static QString FormulaToExcel(const QString& formula);
    static QString FormulaToExcel(const QString& formula, QChar decimalSeparator, QChar thousandSeparator);

    // The table file.
    // Writes the XML form; true without writing when read-only. A table
    // that was damaged when this file was loaded is written over only when
    // the person confirms; declined, nothing is written, the result is false
    // and LastSaveDeclined() is true. With a backupCount, the file's backup
    // copies move on in the same step (SaveFileBytesWithBackups).
    bool SaveToFile(const QString& FileName, int backupCount = 0);
    TableLoadResult LoadFromFile(const QString& FileName);
    QByteArray GetXml();
    TableLoadResult LoadFromXml(const QByteArray& bytes);
    void LoadLegacyText(const QString& text);
    // The file that was damaged when loaded (empty when the table is sound).
    QString DamagedFileName() const { return damagedFileName_; }
    bool LastSaveDeclined() const { return lastSaveDeclined_; }

private:
    struct ChecksumKey
    {
        quint64 revision = ~quint64(0);
        QString title;
        bool bold = false;
        bool italic = false;
        bool underlined = false;
        bool strikeOut = false;
        TColor color = 0;
        int topRow = 0;
        int leftCol = 0;
        int col = 0;
        int row = 0;
        bool operator==(const ChecksumKey& o) const = default;
    };
    ChecksumKey checksumKey() const;
    QByteArray currentChecksum() const;
    TableFileContent fileContent() const;
    QByteArray xmlBytes() const;
    void toggleBorder(int side, bool force, bool value);
    void setSideOnSelection(int side, bool on);
    void restartIdleTimer();
    void takeUndoSnapshot();
    void keepUnmodifiedWhenScrollWasKept(int askedTopRow, int askedLeftCol);
    void trimSnapshots();

    QTimer* idleTimer_ = nullptr;
    // The grid's property text at a revision of its cells, so an unchanged
    // grid is not written out again for every snapshot, and a snapshot is
    // restored by reading only the cells that differ from it.
    mutable const SheetModel* snapshotSheet_ = nullptr;
    mutable quint64 snapshotRevision_ = ~quint64(0);
    mutable QString snapshotText_;
    mutable ChecksumKey cachedKey_;
    mutable QByteArray cachedChecksum_;
    bool myReadOnly_ = false;
    QString damagedFileName_;
    bool lastSaveDeclined_ = false;
};
