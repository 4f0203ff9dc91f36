/*
 * Turns stored snapshot lines into a CSV table and writes it to disk. ExportStatusReport pulls the
 * lines from its callback, StatusReportLines parses them with ParseStatusSnapshot and lays out the
 * columns, and the file is opened only once the whole table is in memory. The lines are parsed
 * before any row is laid out, because the type and status columns are the union of the names found
 * in all snapshots.
 */
#include "shell/reports/statusreport.h"

#include <cstdlib>
#include <filesystem>
#include <set>

#include "data/columns/textfile.h"
#include "resources/stringtable.h"

namespace dorvane {

namespace {

constexpr uint32_t kDateTimeCaption = 170;
constexpr uint32_t kExported = 207;
constexpr uint32_t kCannotCreate = 561;

// The "name=value" pairs of a bracketed section from `at` (just after "=[") on; answers the
// position where the section ended.
size_t ReadSection(const std::string& text, size_t at, std::map<std::string, int>& counts) {
  while (at < text.size()) {
    const size_t equals = text.find('=', at);
    if (equals == std::string::npos) return text.size();
    std::string name = text.substr(at, equals - at);
    // The closing bracket is noticed only inside the next name. In
    // "Func=3,Perf=2,],C321=[Open=1,]," the third name reads "],C321", so reading stops at the
    // bracket with Func 3 and Perf 2 stored.
    if (name.find(']') != std::string::npos) return at;
    size_t comma = text.find(',', equals + 1);
    // The last pair may lack its comma; `at` then ends one past the text, which also ends the
    // loop.
    if (comma == std::string::npos) comma = text.size();
    counts[name] = static_cast<int>(std::strtol(text.substr(equals + 1, comma - equals - 1).c_str(), nullptr, 10));
    at = comma + 1;
  }
  return at;
}

}  // namespace

StatusSnapshot ParseStatusSnapshot(const std::string& line) {
  StatusSnapshot s;
  s.date = line.substr(0, 10);
  size_t at = line.find(',');
  if (at == std::string::npos) return s;
  ++at;
  size_t typeStart = std::string::npos;
  while (at < line.size()) {
    const size_t equals = line.find('=', at);
    if (equals == std::string::npos) break;
    size_t comma = line.find(',', equals + 1);
    if (comma == std::string::npos) comma = line.size();
    const std::string value = line.substr(equals + 1, comma - equals - 1);
    // The first value with a bracket opens the type section. Its text is cut at the first comma,
    // as in "[Func=3", so only the position after the bracket is kept and ReadSection reads on
    // from there.
    if (value.find('[') != std::string::npos) {
      typeStart = equals + 1 + value.find('[') + 1;
      break;
    }
    const std::string name = line.substr(at, equals - at);
    // "C312=5" is stored as counters[312] = "5". Names that do not begin with C, or are a lone C,
    // are skipped.
    if (name.size() > 1 && name[0] == 'C') s.counters[std::atoi(name.c_str() + 1)] = value;
    at = comma + 1;
  }
  if (typeStart == std::string::npos) return s;
  const size_t typeEnd = ReadSection(line, typeStart, s.types);
  // Searching from where the types ended keeps the type section's own "=[" from being found again.
  const size_t statusOpen = line.find("=[", typeEnd);
  if (statusOpen != std::string::npos) ReadSection(line, statusOpen + 2, s.statuses);
  return s;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  // The text a"b becomes "a""b".
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::vector<std::string> StatusReportLines(const std::vector<std::string>& snapshotLines) {
  std::vector<StatusSnapshot> rows;
  // Sets drop duplicates and sort the names, which gives header and rows the same column order.
  std::set<std::string> typeNames, statusNames;
  for (const std::string& line : snapshotLines) {
    rows.push_back(ParseStatusSnapshot(line));
    for (const auto& [name, n] : rows.back().types) typeNames.insert(name);
    for (const auto& [name, n] : rows.back().statuses) statusNames.insert(name);
  }
  std::string header = ResourceString(kDateTimeCaption) + ",";
  for (int id : kStatusReportColumns) header += CsvField(ResourceString(static_cast<uint32_t>(id))) + ",";
  for (const std::string& name : typeNames) header += CsvField(name) + ",";
  for (const std::string& name : statusNames) header += CsvField(name) + ",";
  std::vector<std::string> lines{header};
  for (const StatusSnapshot& row : rows) {
    std::string text = CsvField(row.date);
    for (int id : kStatusReportColumns) {
      auto it = row.counters.find(id);
      text += "," + (it == row.counters.end() ? std::string("0") : CsvField(it->second));
    }
    for (const auto* names : {&typeNames, &statusNames}) {
      // Types come before statuses, as in the header; a name this snapshot lacks counts as 0 so
      // that later columns stay in place.
      const auto& counts = names == &typeNames ? row.types : row.statuses;
      for (const std::string& name : *names) {
        auto it = counts.find(name);
        text += FormatText(",%d", it == counts.end() ? 0 : it->second);
      }
    }
    lines.push_back(text);
  }
  return lines;
}

bool ExportStatusReport(const std::function<std::string(bool first)>& next, const std::string& path, bool utf8,
                        std::string& message) {
  std::vector<std::string> snapshots;
  // An empty string ends the input. With no snapshots at all the file still gets its header.
  for (std::string line = next(true); !line.empty(); line = next(false)) snapshots.push_back(line);
  const std::vector<std::string> lines = StatusReportLines(snapshots);
  const std::string cannot = FormatText(ResourceString(kCannotCreate).c_str(), path.c_str());
  CTextFile file;
  if (file.OpenWrite(path, utf8) != 0) {
    message = cannot;
    return false;
  }
  for (const std::string& line : lines) file.WriteLine(line);
  if (file.Close() != 0) {
    // A half-written report is worse than none.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    message = cannot;
    return false;
  }
  message = FormatText(ResourceString(kExported).c_str(), "CSV");
  return true;
}

}  // namespace dorvane
