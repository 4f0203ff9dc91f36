/*
 * Folds list keys to lower case one code point at a time, so that keys differing only in case
 * compare equal.
 */
#include "refdata/keyedlist.h"

#include <locale.h>
#include <wctype.h>

#include "platform/text/utf.h"

namespace tessaly {

namespace {

locale_t UnicodeLocale() {
  // Created once and kept for the process; when it cannot be created it is null, and FoldKey then
  // lowers ASCII letters only.
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

std::string FoldKey(std::string_view key) {
  std::string out;
  out.reserve(key.size());
  locale_t locale = UnicodeLocale();
  size_t pos = 0;
  while (pos < key.size()) {
    char32_t cp = valdo::text::NextCodePoint(key, pos);
    if (cp < 0x80)
      cp = (cp >= 'A' && cp <= 'Z') ? cp + ('a' - 'A') : cp;
    else if (locale)
      cp = static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), locale));
    valdo::text::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace tessaly
