// The project's status snapshots as a CSV file: one row per stored snapshot (its date, the
// eleven fixed counters, a column per requirement type and per status seen in any snapshot)
// under a header of captions.
//
// A snapshot line is "yyyy/mm/dd," and the statistics text "C<id>=<value>," ... then
// "C320=[<type>=<n>,...]," and "C321=[<status>=<n>,...],". Older snapshots carry fewer fixed
// counters: a missing one is "0". A field holding a comma, a quote, CR or LF is quoted.
// Pure functions, thread-safe.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

// The counters of the export, in column order (string ids of their captions).
inline constexpr int kStatusReportColumns[] = {312, 313, 314, 315, 316, 400, 401, 402, 317, 318, 319};

struct StatusSnapshot {
  std::string date;                         // the line's first ten characters
  std::map<int, std::string> counters;      // fixed counters by id, their value texts
  std::map<std::string, int> types, statuses;
};
StatusSnapshot ParseStatusSnapshot(const std::string& line);

// The field as a CSV field: unchanged, or in double quotes with inner quotes doubled when it
// holds a comma, a quote, CR or LF.
std::string CsvField(std::string_view text);

// The file's lines, header first, without line ends.
std::vector<std::string> StatusReportLines(const std::vector<std::string>& snapshotLines);

// Reads every snapshot from `next` (first call true, then false, until "") and writes the
// file (UTF-8 with byte-order mark, or the ANSI code page). False with the message to show
// when the file cannot be created or written; nothing is written then.
bool ExportStatusReport(const std::function<std::string(bool first)>& next, const std::string& path, bool utf8,
                        std::string& message);

}  // namespace dorvane
