/*
 * Writes and reads the head line "[name][file ID][time]" that stands before a file's note text,
 * ended by CR LF. Parse takes apart what Format puts together, so a change to the separators or
 * the time form concerns both.
 */
#include "attached/fileheadline.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "attached/itemkeys.h"
#include "platform/com/variant.h"
#include "requirement/datetext.h"

namespace tessaly::FileHeadLine {

namespace {

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kFieldSeparator = "][";

}  // namespace

std::string FormatTime(double oleDate) {
  valdo::com::DateParts d = valdo::com::OleDateToParts(oleDate);
  char text[32];
  // Month 1 gives index 0 and month 12 gives 11; the remainder keeps even month 0 inside the
  // array.
  std::snprintf(text, sizeof text, "%04d/%s/%02d %02d:%02d:%02d", d.year, kMonths[(d.month + 11) % 12], d.day, d.hour,
                d.minute, d.second);
  return text;
}

std::string Format(const Parts& parts) {
  return "[" + parts.name + std::string(kFieldSeparator) + parts.fileID + std::string(kFieldSeparator) +
         FormatTime(parts.registered) + "]" + std::string(kLineEnd) + parts.note;
}

bool Parse(const std::string& notes, Parts& parts) {
  parts = Parts{};
  // Until a head line is accepted the whole text counts as the note, so nothing is lost when this
  // returns false.
  parts.note = notes;
  const size_t end = notes.find(kLineEnd);
  if (end == std::string::npos) return false;
  const std::string head = notes.substr(0, end);
  if (head.size() < 2 || head.front() != '[' || head.back() != ']') return false;
  const std::string inner = head.substr(1, head.size() - 2);
  std::vector<std::string> fields = ItemKeys::Pieces(inner, kFieldSeparator);
  // Missing fields become empty: "[a]" gives the name "a" and no file ID. Fields after the third
  // are ignored.
  fields.resize(std::max<size_t>(fields.size(), 3));
  parts.name = fields[0];
  parts.fileID = fields[1];
  if (!ParseDateText(fields[2], parts.registered)) parts.registered = 0;
  parts.note = notes.substr(end + kLineEnd.size());
  return true;
}

}  // namespace tessaly::FileHeadLine
