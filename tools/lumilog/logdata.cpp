/*
 * Turns received log blocks into the texts and colours of the list. DecodeLogBlock() makes UTF-8
 * of a block, SetMessage() folds line ends into visible marks, and the getters format each column
 * on request.
 */
#include "logdata.h"

#include <QLocale>

#include <cstdio>

#include "platform/text/utf.h"

namespace lumilog {

void CLogData::SetMessage(std::string_view text) {
  message_.clear();
  message_.reserve(text.size());
  for (char c : text) {
    if (c == '\r')
      message_ += "<CR>";
    else if (c == '\n')
      message_ += "<LF>";
    else
      message_ += c;
  }
}

std::string CLogData::GetDateText() const {
  return QLocale::system().toString(time_.date(), QLocale::ShortFormat).toStdString();
}

std::string CLogData::GetElapsedText() const {
  // The tick prints as the platform's 32-bit long does.
  char buf[16];
  // A tick of 0xFFFFFFFF becomes -1 and prints as "-0000001". The longest value has 11 characters
  // and fits the buffer.
  std::snprintf(buf, sizeof buf, "%08ld", static_cast<long>(static_cast<std::int32_t>(tick_)));
  return buf;
}

std::string CLogData::GetValueText() const { return std::to_string(value_); }

std::string DecodeLogBlock(std::string_view block) {
  const size_t size = block.size();
  if (size >= 2 && block[size - 1] == '\0' && block[size - 2] == '\0') {
    // Counts the units before the first zero unit. The bytes "A\0\0\0" give 1, and 4 / 2 == 1 + 1
    // makes them UTF-16; a zero unit further forward sends the block to the ANSI branch.
    size_t units = 0;
    while (2 * units + 1 < size && (block[2 * units] != '\0' || block[2 * units + 1] != '\0')) ++units;
    if (size / 2 == units + 1) return valdo::text::Utf16LeBytesToUtf8(block.substr(0, 2 * units));
  }
  return valdo::text::CodePageToUtf8(block.substr(0, block.find('\0')), valdo::text::AnsiCodePage());
}

std::uint32_t LogRowColor(std::string_view message, bool colored) {
  if (!colored) return 0;
  const auto has = [&](std::string_view word) { return message.find(word) != std::string_view::npos; };
  std::uint32_t color = 0;
  if (has("ErrHandler") || has("ERROR") || has("Error")) color = kErrorColor;
  if (has("Warning") || has("WARNING")) color = kWarningColor;
  return color;
}

}  // namespace lumilog
