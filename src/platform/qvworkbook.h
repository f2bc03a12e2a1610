#pragma once
// A one-sheet spreadsheet workbook as plain data, and its writers: XLSX
// through libxlsxwriter (here) and XLS in the BIFF8 form (qvxlswriter.h).
//
// Rows and columns count from 0 (cell A1 is row 0, column 0). Colours are
// RGB values (0xRRGGBB).
#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

struct WorkbookBorder
{
    int width = 0; // 0: no line; 1 thin, 2 medium, 3 or more thick
    quint32 color = 0;
    bool operator==(const WorkbookBorder& o) const = default;
};

enum WorkbookSide : int { WorkbookLeft = 0, WorkbookRight = 1, WorkbookTop = 2, WorkbookBottom = 3 };

struct WorkbookFormat
{
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10;
    quint32 fontColor = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool hasFill = false;
    quint32 fill = 0xFFFFFF;
    bool wrap = false;
    int hAlign = 0; // 0 general, 1 left, 2 centre, 3 right
    int vAlign = 1; // 0 top, 1 centre, 2 bottom
    QString numberFormat;
    WorkbookBorder border[4]; // by WorkbookSide
    bool operator==(const WorkbookFormat& o) const = default;
};

struct WorkbookCell
{
    enum class Kind { Blank, Number, Text, Formula };
    int row = 0;
    int col = 0;
    Kind kind = Kind::Blank;
    double number = 0; // Number; for a Formula its last result when resultIsNumber
    QString text;      // Text; for a Formula its last result when not a number
    QString formula;   // Formula: in the file form ("." decimals), without "="
    bool resultIsNumber = true;
    int format = 0; // index into WorkbookSheet::formats
};

struct WorkbookMerge
{
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = 0;
    int lastCol = 0;
};

struct WorkbookSheet
{
    QString name; // must pass IsValidSheetName
    std::map<int, double> colWidths;  // in characters
    std::map<int, double> rowHeights; // in points
    std::vector<WorkbookFormat> formats{WorkbookFormat()};
    std::vector<WorkbookCell> cells; // sorted by row, then column
    std::vector<WorkbookMerge> merges;

    // The index of an equal format, added when new.
    int formatIndex(const WorkbookFormat& format);
};

// 1 to 31 characters, none of : \ / ? * [ ], not starting or ending with an
// apostrophe.
bool IsValidSheetName(const QString& name);

// The XLSX bytes (libxlsxwriter writes into a private temporary folder that
// is removed afterwards); empty with a reason on failure. Callers write the
// bytes through the safe-write unit.
QByteArray BuildXlsxWorkbook(const WorkbookSheet& sheet, QString* error = nullptr);
