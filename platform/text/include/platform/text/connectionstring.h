// Connection strings as programs log and edit them: fields "key=value" separated by ";",
// optionally behind a display name and " --- " (a repository string of the modelling tool).
//
// Keys compare without case and with surrounding blanks ignored; a value that begins with '"'
// runs to its closing quote (a doubled quote inside stands for one), so a ";" in a quoted
// password does not end the field. "Connect=" in front of a field is a wrapper around the
// database's own fields and is looked through.
//
// A password field is one whose key is "Password" or "Pwd". MaskPassword is the one form in
// which any program of ours shows a connection string to a log: every password value becomes
// the mask, the rest stays as it was. Pure functions, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace valdo::text {

// The place of a field's value inside the text: [begin, end).
struct FieldValue {
  size_t begin = 0;
  size_t end = 0;
};

// A field's value read from `at` (just behind its "="). One that begins with '"' (blanks before
// it skipped) runs to its closing quote, a doubled quote inside standing for one, and is
// handed out without its quotes; any other runs to the next ";" and is handed out as it stands.
struct FieldText {
  std::string value;
  size_t end = 0;  // the ";" that ends the field, or the size of the text
  bool quoted = false;
};
FieldText ReadFieldValue(std::string_view text, size_t at);

// The value of the first password field from the field that begins at `fieldStart` on (0: the
// first field); none when there is none.
std::optional<FieldValue> FindPasswordValue(std::string_view text, size_t fieldStart = 0);

// The text with the value of every password field replaced by `mask`.
std::string MaskPassword(std::string_view text, std::string_view mask = "xxx");

// A value as it must stand in a field: unchanged, or in double quotes (inner quotes doubled)
// when it holds ";" or '"'.
std::string QuoteFieldValue(std::string_view value);

}  // namespace valdo::text
