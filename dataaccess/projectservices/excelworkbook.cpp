/*
 * Collects rows of text in memory and lays them out as one worksheet at the save. Write fills the
 * cell at the current position and steps right, and NextLine notes how far the row came and opens
 * the next one. Save lets WriteReplacing supply a temporary path to SaveAs, which measures the
 * columns first and then writes the cells. The last entry of rows_ is the row being filled; row_
 * and column_ count from 1, the library's indices from 0.
 */
#include "projectservices/excelworkbook.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

#include "manager/errorhandler.h"
#include "manager/filereplace.h"
#include "manager/tracelog.h"
#include "platform/text/utf.h"

namespace tessaly {

namespace {

// The workbook's standard font size (Excel's StandardFontSize), in points.
constexpr double kStandardFontSize = 11;
// Excel's colour index 34 of its default palette.
constexpr lxw_color_t kHeaderFill = 0xCCFFFF;
// One character of the standard font, and the margin AutoFit adds, in points.
constexpr double kPointsPerCharacter = 5.25;
constexpr double kFitMargin = 3.75;
constexpr int32_t kMaxRows = 1048576;
constexpr int32_t kMaxColumns = 16384;
// The most characters one cell holds.
constexpr size_t kMaxCellCharacters = 32767;

// How many standard characters a text takes: East Asian wide characters count two.
double DisplayCharacters(const std::string& text) {
  double widest = 0, line = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = valdo::text::NextCodePoint(text, pos);
    // A line is compared when its line feed comes, the last one at the return: "two\nlines" gives
    // 3, then 5.
    if (cp == '\n') {
      widest = std::max(widest, line);
      line = 0;
      continue;
    }
    if (cp == '\r') continue;
    bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
                (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
    line += wide ? 2 : 1;
  }
  return std::max(widest, line);
}

// The text cut after its first kMaxCellCharacters characters, counted as the workbook counts
// them, in UTF-16 units (a character beyond the basic plane is two), never inside a character;
// the count it had, or 0 when it fits.
size_t CutToCellLimit(std::string& text) {
  // A UTF-8 text has at least as many bytes as UTF-16 units.
  if (text.size() <= kMaxCellCharacters) return 0;
  size_t pos = 0, units = 0, cut = std::string::npos;
  while (pos < text.size()) {
    const size_t at = pos;
    const size_t width = valdo::text::NextCodePoint(text, pos) >= 0x10000 ? 2 : 1;
    // The first character that would pass the limit marks the cut: after 32766 units a two-unit
    // character makes 32768, so the cut falls before it. Counting goes on to the end because the
    // full length is returned.
    if (cut == std::string::npos && units + width > kMaxCellCharacters) cut = at;
    units += width;
  }
  // More bytes than the limit can still fit: 20000 two-byte characters are 40000 bytes but 20000
  // units.
  if (cut == std::string::npos) return 0;
  text.resize(cut);
  return units;
}

void Check(lxw_error error) {
  if (error != LXW_NO_ERROR) Raise(1004, lxw_strerror(error));
}

}  // namespace

int32_t ExcelWorkbook::WrappedColumnWidth() {
  // 495 / 0.72 / StandardFontSize, halves to the even number.
  return static_cast<int32_t>(std::nearbyint(495 / 0.72 / kStandardFontSize));
}

double ExcelWorkbook::FittedPoints(const std::vector<std::string>& texts) {
  double characters = 0;
  for (const std::string& t : texts) characters = std::max(characters, DisplayCharacters(t));
  // Eleven characters give 61.5 points. 94 give 497.25 and still fit under kMaxFittedPoints, 95
  // give 502.5 and do not.
  return characters == 0 ? 0 : characters * kPointsPerCharacter + kFitMargin;
}

void ExcelWorkbook::Write(const std::string& data) {
  // column_ is the column about to be written, so it may stand at 16385 after a full row; the next
  // Write then raises.
  if (column_ > kMaxColumns) Raise(1004, "The worksheet has no column after column " + std::to_string(kMaxColumns) + ".");
  std::vector<std::string>& row = rows_.back();
  if (row.size() < static_cast<size_t>(column_)) row.resize(static_cast<size_t>(column_));
  std::string& cell = row[static_cast<size_t>(column_ - 1)];
  cell = data;
  if (size_t had = CutToCellLimit(cell))
    TraceLog("ExcelWorkbook::Write row " + std::to_string(row_) + " column " + std::to_string(column_) + ": " +
             std::to_string(had) + " characters cut to the cell limit of " + std::to_string(kMaxCellCharacters));
  ++column_;
}

void ExcelWorkbook::NextLine() {
  if (row_ >= kMaxRows) Raise(1004, "The worksheet has no row after row " + std::to_string(kMaxRows) + ".");
  // column_ is one past the last cell written, so three cells give 4. The row still open at the
  // save is not counted.
  widest_ = std::max(widest_, column_);
  ++row_;
  column_ = 1;
  rows_.emplace_back();
}

void ExcelWorkbook::Save(const std::string& filename) {
  const std::string failed = "The workbook \"" + filename + "\" cannot be created.";
  WriteReplacing(filename, [&](const std::string& temporary) { SaveAs(temporary, failed); }, 1004, failed);
}

void ExcelWorkbook::SaveAs(const std::string& path, const std::string& failed) const {
  // workbook_close writes the file and frees the workbook, so nothing between the null check and
  // that call may raise.
  lxw_workbook* workbook = workbook_new(path.c_str());
  if (!workbook) Raise(1004, failed);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
  lxw_format* text = workbook_add_format(workbook);
  format_set_num_format(text, "@");
  lxw_format* header = workbook_add_format(workbook);
  format_set_num_format(header, "@");
  format_set_bg_color(header, kHeaderFill);
  format_set_pattern(header, LXW_PATTERN_SOLID);
  lxw_format* wrapped = workbook_add_format(workbook);
  format_set_num_format(wrapped, "@");
  format_set_text_wrap(wrapped);

  std::vector<bool> wraps(static_cast<size_t>(std::max(widest_, 1)), false);
  // widest_ is one past the widest ended row, hence the strict comparison. With no ended row it is
  // 0 and no column is fitted.
  for (int32_t c = 1; c < widest_; ++c) {
    std::vector<std::string> texts;
    for (const auto& row : rows_)
      if (row.size() >= static_cast<size_t>(c)) texts.push_back(row[static_cast<size_t>(c - 1)]);
    double points = FittedPoints(texts);
    if (points > kMaxFittedPoints) {
      wraps[static_cast<size_t>(c - 1)] = true;
      worksheet_set_column(sheet, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1), WrappedColumnWidth(),
                           wrapped);
    } else if (points > 0) {
      // The library takes widths in characters, so the points are divided back: 61.5 points become
      // about 11.71.
      worksheet_set_column(sheet, static_cast<lxw_col_t>(c - 1), static_cast<lxw_col_t>(c - 1),
                           points / kPointsPerCharacter, nullptr);
    }
  }
  lxw_error error = LXW_NO_ERROR;
  for (size_t r = 0; r < rows_.size() && error == LXW_NO_ERROR; ++r)
    for (size_t c = 0; c < rows_[r].size() && error == LXW_NO_ERROR; ++c) {
      // The header format wins over wrapping in row 0. Cells of an unended row may lie beyond
      // wraps, so the index is checked first.
      lxw_format* format = r == 0 ? header : c < wraps.size() && wraps[c] ? wrapped : text;
      error = worksheet_write_string(sheet, static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                                     rows_[r][c].c_str(), format);
    }
  // The workbook is closed before either result is checked, since Check raises. A cell error is
  // reported ahead of a closing error.
  lxw_error closed = workbook_close(workbook);
  Check(error);
  Check(closed);
}

}  // namespace tessaly
