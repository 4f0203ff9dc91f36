// The program's string table: every user text (messages, captions, headings, setting
// defaults) by the string number the rest of the program and the data-access library use.
//
// The table is English, the program's one language; the numbers are a contract with the
// data-access library, which answers failures as "MSG:<number>" and receives some of these
// texts at start-up. Lookups are cheap (a sorted table) and thread-safe.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace dorvane {

// The text of string id; nullptr when the table has none.
const char* FindResourceString(uint32_t id);
// The text of string id; "" when the table has none.
std::string ResourceString(uint32_t id);

// A library answer made readable: "MSG:<number>" becomes that string ("" when the table has
// none), "MSG:<number>:<argument>" that string with the argument for its "%s"; any other
// text is kept.
std::string ResolveMessageKey(std::string_view text);

// printf-style formatting of a format text (typically a string of the table, "New %s").
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatTextV(const char* format, va_list args);

}  // namespace dorvane
