#pragma once
// The XLS writer: the workbook in the BIFF8 record form (Excel 97 to 2003)
// inside a compound file. It carries values, shared texts, fonts, fills,
// borders, alignment and wrapping, number formats (own FORMAT records),
// a colour palette of the colours used, column widths, row heights, merged
// areas and formulas as BIFF8 tokens with their last results.
//
// A formula the file form cannot hold (a function it does not know, such
// as IFERROR) is written as its last result.
#include <QByteArray>
#include <QString>

#include "qvworkbook.h"

// The file form limits: 65536 rows and 256 columns.
inline constexpr int kXlsMaxRows = 65536;
inline constexpr int kXlsMaxCols = 256;

// The bytes of the XLS file; empty with a reason when the sheet does not fit
// the file form.
QByteArray BuildXlsWorkbook(const WorkbookSheet& sheet, QString* error = nullptr);
