/*
 * Finds password fields in semicolon-separated connection text, masks their values and quotes
 * values for such fields. MaskPassword steps through the text with FindPasswordValue, which relies
 * on ReadFieldValue to see where a value ends, so a semicolon inside quotes does not split a
 * field.
 */
#include "platform/text/connectionstring.h"

#include "platform/text/utf.h"

namespace valdo::text {

namespace {

constexpr std::string_view kRepositoryMark = " --- ";
constexpr std::string_view kConnectWrapper = "Connect=";

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsPasswordKey(std::string_view key) {
  key = Trimmed(key);
  return EqualsNoCase(key, "Password") || EqualsNoCase(key, "Pwd");
}

// The first field starts after the display name, when there is one.
size_t FieldsStart(std::string_view text) {
  size_t mark = text.find(kRepositoryMark);
  return mark == std::string_view::npos ? 0 : mark + kRepositoryMark.size();
}

}  // namespace

// at is the offset just after the = sign. In a quoted value a doubled quote stands for one, and an
// unclosed quote runs to the end of the text.
FieldText ReadFieldValue(std::string_view text, size_t at) {
  FieldText field;
  size_t p = at;
  while (p < text.size() && text[p] == ' ') ++p;
  if (p < text.size() && text[p] == '"') {
    field.quoted = true;
    for (++p; p < text.size(); ++p) {
      if (text[p] != '"') {
        field.value.push_back(text[p]);
        continue;
      }
      if (p + 1 < text.size() && text[p + 1] == '"') {
        field.value.push_back('"');
        ++p;
        continue;
      }
      ++p;
      break;
    }
  } else {
    // Without quotes, leading spaces belong to the value, so the scan goes back to its start.
    p = at;
  }
  // Text between a closing quote and the semicolon is left out of value but lies before end.
  size_t semicolon = text.find(';', p);
  field.end = semicolon == std::string_view::npos ? text.size() : semicolon;
  if (!field.quoted) field.value = std::string(text.substr(at, field.end - at));
  return field;
}

std::optional<FieldValue> FindPasswordValue(std::string_view text, size_t fieldStart) {
  size_t field = fieldStart == 0 ? FieldsStart(text) : fieldStart;
  while (field <= text.size()) {
    // Spaces and repeated Connect= prefixes are skipped, so Connect=Pwd=x is recognised as Pwd.
    size_t key = field;
    while (key < text.size() && text[key] == ' ') ++key;
    while (EqualsNoCase(text.substr(key, kConnectWrapper.size()), kConnectWrapper)) key += kConnectWrapper.size();
    size_t eq = text.find('=', key);
    size_t fieldEnd = text.find(';', key);
    if (eq != std::string_view::npos && (fieldEnd == std::string_view::npos || eq < fieldEnd)) {
      // Replaces the first semicolon found, which may lie inside quotes.
      fieldEnd = ReadFieldValue(text, eq + 1).end;
      if (IsPasswordKey(text.substr(key, eq - key))) return FieldValue{eq + 1, fieldEnd};
    }
    if (fieldEnd == std::string_view::npos || fieldEnd >= text.size()) break;
    field = fieldEnd + 1;
  }
  return std::nullopt;
}

std::string MaskPassword(std::string_view text, std::string_view mask) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  // Goes on after a hit, since several fields may hold a password. With the mask ***,
  // Pwd=a;Uid=b;Pwd=c becomes Pwd=***;Uid=b;Pwd=***.
  for (auto value = FindPasswordValue(text); value;) {
    out.append(text.substr(copied, value->begin - copied)).append(mask);
    copied = value->end;
    if (value->end >= text.size()) break;
    value = FindPasswordValue(text, value->end + 1);
  }
  out.append(text.substr(copied));
  return out;
}

// Matches the quoted form ReadFieldValue reads: a;"b becomes "a;""b".
std::string QuoteFieldValue(std::string_view value) {
  if (value.find_first_of(";\"") == std::string_view::npos) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace valdo::text
