// ExcelWorkbook: the workbook of one Excel export (the stand-in of driving Excel by
// automation): cells written row by row from the left, every cell a text cell (number format
// "@", so nothing is turned into a number or a date), the first row the header with the fill
// of Excel's colour index 34 (#CCFFFF, solid), and at the save each column up to one before
// the widest mark fitted to its content, a column wider than 500 points set to 62 characters
// with wrapped text. Saved as one .xlsx worksheet with libxlsxwriter.
//
// Rows are counted in 32 bits: an export goes on past row 32767 up to the format's limit of
// 1048576 rows. A cell keeps at most 32767 characters (the format's limit); a longer text is
// cut with a log line naming the cell. The workbook is written under a temporary name and
// renamed to the target once complete, so a failed save leaves no partial file. The cells stay
// in memory until the object goes, so a failed save can be tried again. Failures raise
// valdo::com::Error (the library's Raise).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

class ExcelWorkbook {
 public:
  // The version text of "the application": the Excel generation whose files this writes.
  static constexpr const char* kVersion = "16.0";
  // Excel's width limit of a fitted column, and the width given instead (in characters).
  static constexpr double kMaxFittedPoints = 500;
  static int32_t WrappedColumnWidth();

  void Write(const std::string& data);
  void NextLine();
  void Save(const std::string& filename);

  // The width a column fitted to these texts gets, in points.
  static double FittedPoints(const std::vector<std::string>& texts);

 private:
  void SaveAs(const std::string& path, const std::string& failed) const;

  std::vector<std::vector<std::string>> rows_{1};
  int32_t row_ = 1;
  int32_t column_ = 1;
  int32_t widest_ = 0;
};

}  // namespace tessaly
