/*
 * Refuses a name holding a forbidden character, with a message that lists the whole forbidden set,
 * not just the character found.
 */
#include "refdata/namerules.h"

#include <string>

#include "manager/errorhandler.h"

namespace tessaly {

namespace {

std::string Shown(std::string_view forbidden) {
  std::string out;
  for (char c : forbidden) {
    // The "\r\n" pair is named once, by its "\r": the set ";=\r\n" is shown as ";", "=", a line
    // break.
    if (c == '\n') continue;
    if (!out.empty()) out += ", ";
    out += c == '\r' ? std::string("a line break") : "\"" + std::string(1, c) + "\"";
  }
  return out;
}

}  // namespace

void RequireStorableName(std::string_view name, std::string_view forbidden, std::string_view what) {
  if (name.find_first_of(forbidden) == std::string_view::npos) return;
  Raise(kErrInvalidArgument,
        std::string(what) + " \"" + std::string(name) + "\" cannot hold " + Shown(forbidden) + ".");
}

}  // namespace tessaly
