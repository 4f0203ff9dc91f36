/*
 * Narrows text one code point at a time: full-width ASCII by a fixed offset, signs through a
 * switch, katakana through a table indexed by code point, and anything else copied unchanged. One
 * character may become two, so positions in the input do not carry over to the result.
 */
#include "idcounter/halfwidth.h"

#include <iterator>

#include "platform/text/utf.h"

namespace tessaly {

namespace {

// The narrow forms of U+30A1 to U+30FC in order; "" where there is none.
constexpr const char* kKatakana[] = {
    "ｧ", "ｱ", "ｨ", "ｲ", "ｩ", "ｳ", "ｪ", "ｴ", "ｫ", "ｵ", "ｶ", "ｶﾞ", "ｷ", "ｷﾞ", "ｸ", "ｸﾞ", "ｹ", "ｹﾞ", "ｺ", "ｺﾞ",
    "ｻ", "ｻﾞ", "ｼ", "ｼﾞ", "ｽ", "ｽﾞ", "ｾ", "ｾﾞ", "ｿ", "ｿﾞ", "ﾀ", "ﾀﾞ", "ﾁ", "ﾁﾞ", "ｯ", "ﾂ", "ﾂﾞ", "ﾃ", "ﾃﾞ",
    "ﾄ", "ﾄﾞ", "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ", "ﾊ", "ﾊﾞ", "ﾊﾟ", "ﾋ", "ﾋﾞ", "ﾋﾟ", "ﾌ", "ﾌﾞ", "ﾌﾟ", "ﾍ", "ﾍﾞ", "ﾍﾟ",
    "ﾎ", "ﾎﾞ", "ﾎﾟ", "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ｬ", "ﾔ", "ｭ", "ﾕ", "ｮ", "ﾖ", "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ", "", "ﾜ",
    "", "", "ｦ", "ﾝ", "ｳﾞ", "", "", "ﾜﾞ", "", "", "ｦﾞ", "･", "ｰ"};
constexpr char32_t kFirstKatakana = 0x30A1;

// The answer 0 means that there is no narrow form; the caller uses it directly as a condition.
char32_t NarrowSign(char32_t cp) {
  switch (cp) {
    case 0x3000: return U' ';
    case 0x3001: return 0xFF64;
    case 0x3002: return 0xFF61;
    case 0x300C: return 0xFF62;
    case 0x300D: return 0xFF63;
    case 0x309B: return 0xFF9E;
    case 0x309C: return 0xFF9F;
    case 0xFFE0: return 0x00A2;
    case 0xFFE1: return 0x00A3;
    case 0xFFE2: return 0x00AC;
    case 0xFFE3: return 0x00AF;
    case 0xFFE4: return 0x00A6;
    case 0xFFE5: return 0x00A5;
    case 0xFFE6: return 0x20A9;
    default: return 0;
  }
}

}  // namespace

std::string ToHalfWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = valdo::text::NextCodePoint(text, pos);
    if (cp >= 0xFF01 && cp <= 0xFF5E) {
      // U+FF21 gives 0x41, "A". The range ends at 0x7E, so one byte is enough and no UTF-8
      // encoding is needed.
      out.push_back(static_cast<char>(cp - 0xFF01 + 0x21));
    } else if (char32_t sign = NarrowSign(cp)) {
      valdo::text::AppendUtf8(out, sign);
    } else if (cp >= kFirstKatakana && cp < kFirstKatakana + std::size(kKatakana) &&
               *kKatakana[cp - kFirstKatakana]) {
      // U+30AC has index 11 and gives two characters, the narrow ka and the sound mark. An empty
      // entry, such as index 77 for U+30EE, fails the condition above and the character is copied
      // as it is.
      out += kKatakana[cp - kFirstKatakana];
    } else {
      valdo::text::AppendUtf8(out, cp);
    }
  }
  return out;
}

}  // namespace tessaly
