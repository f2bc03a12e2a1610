#pragma once
// Procedures over any TQVNextGrid: type-to-find on a column, font and row
// height, and the column layout in an ini file.
#include <QString>
#include <QStringList>

#include <functional>

class TQVNextGrid;

// Type-to-find, called from a grid's OnKeyPress with the typed character.
// Only an ASCII letter or digit is handled. A key typed less than 500 ms
// after the previous one extends the search text and searches from the
// selected row; otherwise the search text starts anew with the key and the
// search starts at the row after the selected one. Rows are searched to the
// last one, then from the first up to the one before the selected row; a
// row matches when its text in the column starts with the search text
// (letter case ignored). The first match becomes the selected row; without
// one the beep sounds and the selection stays. The search text is shared by
// every grid of the process.
void NxGridIncrementalSearch(TQVNextGrid* Grid, const QString& Key, int ColumnIndex);
// The joined search text (upper case) and the clock of the key pauses
// (milliseconds; tests install their own, an empty function restores the
// system's). NxGridResetSearch forgets the search text and the last key.
QString NxGridSearchText();
void NxGridSetClock(std::function<qint64()> clock);
void NxGridResetSearch();

// True when 0 <= Row < RowCount and the row is selected.
bool IsRowSelected(const TQVNextGrid* Grid, int Row);

// Row height from the font: at least MinHeight and the text height of the
// grid's font (and the main form's) + ScaleToDpi(1); header and input line
// grow to that + ScaleToDpi(1) when smaller.
void NxGridSetRowHeight(TQVNextGrid* Grid, int MinHeight);
// Font name and size of the grid and of every column, then the row height.
void NxGridApplyFont(TQVNextGrid* Grid, const QString& FontName, int FontSize, int MinRowHeight);
// The UI font, with a row height of at least max(RowSize, 16).
void NxGridApplyDefaultFont(TQVNextGrid* Grid);

// The column layout: section Prefix + "Columns", one key per column name,
// value "Visible,Position,Width,SortKind,Sorted" (1 or 0, display position,
// pixels, 0 ascending or 1 descending, 1 or 0). Written with ",", read with
// "," or ";". A value of any other number of fields leaves its column as it
// is; a position outside the columns is not applied. Loading stops quietly
// at a field that is no integer (the columns read before keep their new
// values) and sorts the rows by the loaded sort column. Saving writes the
// file only when its text changed and tells whether the file holds the
// layout afterwards.
bool NxGridSaveColumns(const TQVNextGrid* Grid, const QString& FileName, const QString& Prefix);
void NxGridLoadColumns(TQVNextGrid* Grid, const QString& FileName, const QString& Prefix);

// The string list's delimited-text rules: items end at one of the
// delimiters or at a blank or control character, double quotes group (two
// quotes inside stand for one), blanks around items are skipped and a
// delimiter at the very end adds an empty item.
QStringList NxSplitDelimitedText(const QString& text, const QString& delimiters);
