#pragma once
// The stored content of a SheetModel, shared by its implementation files.
#include "qvsheet.h"

struct SheetModel::Content
{
    int cols = 0;
    int rows = 0;
    int fixedCols = 1;
    int fixedRows = 1;
    int defaultColWidth = 64;
    int defaultRowHeight = 24;
    std::vector<int> colWidths;
    std::vector<int> rowHeights;
    // One map per row: column -> cell; cells equal to an empty cell are not stored.
    std::vector<std::map<int, SheetCell>> cells;
    qsizetype storedCells = 0;
    std::vector<SheetRect> merges; // sorted by top, then left
    QString exportTag;
};
