// The matrix as the exports write it: the cell texts of the grid in its current order, and
// those texts as CSV and as an RTF document with one table.
#pragma once

#include <string>
#include <vector>

#include "matrix/griddata.h"

namespace dorvane {

using MatrixTexts = std::vector<std::vector<std::string>>;

// Header row: "" then the model's column titles; each further row: the requirement's title
// then the mark texts.
MatrixTexts MatrixCellTexts(MatrixGrid& grid, CGridData& model, CDorvaneData& data, bool addPackageId);

// Titles quoted (inner quotes doubled), marks bare, lines ended by CR LF; UTF-8.
std::string MatrixCsvText(const MatrixTexts& texts);
// Written as UTF-8 with its byte-order mark, or in the ANSI code page; false when the file
// could not be created or written.
bool WriteMatrixCsv(const std::string& path, const MatrixTexts& texts, bool utf8);

// Whether an RTF export is large enough to ask first (more than 25 rows or columns).
bool MatrixRtfIsLarge(int rows, int columns);
std::string MatrixRtfText(const MatrixTexts& texts);
bool WriteMatrixRtf(const std::string& path, const MatrixTexts& texts);

}  // namespace dorvane
