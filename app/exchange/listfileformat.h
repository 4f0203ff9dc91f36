// The list file format: how the cells of a list page become the lines of a CSV list file or the
// cells of a workbook, and how a line of a list file becomes fields again.
//
// Pure functions over UTF-8 texts; the byte level (byte-order mark, ANSI code page, CR LF) is
// the text file's (data/columns/textfile.h). A record may span physical lines: splitRecord pulls
// them from a LineSource. Thread-safe (no state).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane::listfile {

// Stored form of a specification's delimiter: 1 is ";", every other value ",".
inline constexpr int kDelimiterSemicolon = 1;
char SeparatorOf(int delimiter);

// A text between double quotes with every double quote inside doubled.
std::string QuoteText(std::string_view text);
// Whether a field written bare would not read back as itself: it holds the separator, a double
// quote, CR or LF.
bool NeedsQuotes(std::string_view text, char separator);

// One CSV field of a cell by its column's kind (the kind codes of data/columns/columnformats.h):
// texts quoted; the ignore kind empty; flags as quoted "true"/"false", or with logicalValue the
// list's own text; other kinds bare unless the text needs quotes to survive the read. The first
// field of a record that begins with a hyphen gets one more, so the reader keeps the record.
std::string CsvField(int32_t kind, std::string_view text, bool logicalValue, char separator,
                     bool firstOfRecord = false);
// One workbook cell: the same rules, but texts are stored as they are (a cell is a string).
std::string ExcelCell(int32_t kind, std::string_view text, bool logicalValue);

std::string JoinFields(const std::vector<std::string>& fields, char separator);
// The first line: the quoted captions and, when given, the export date and the login user bare.
std::string HeaderLine(const std::vector<std::string>& captions, char separator, bool withDateAndUser,
                       std::string_view dateText, std::string_view userName);
// "true" in any letter case.
bool IsFlagTrue(std::string_view text);

// Where a quoted field that spans lines gets its further lines.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next physical line without its line end; false at the end of the file.
  virtual bool NextLine(std::string& line) = 0;
};

// The fields of the record that begins with line. A quoted field that is not closed on its line
// goes on in the next lines of more (each joined with CR LF); lineNumber is raised by one for
// each line taken. An empty line has no field.
std::vector<std::string> splitRecord(std::string line, char separator, LineSource& more, int& lineNumber);

}  // namespace dorvane::listfile
