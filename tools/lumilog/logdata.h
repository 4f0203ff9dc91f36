// CLogData: one line the log monitor received, as it is listed and saved.
//
// The tick is the millisecond tick count at receipt until the document adds the entry, then
// its distance to the first entry's tick. The message keeps the received text with every
// carriage return shown as "<CR>" and every line feed as "<LF>", so an entry is one line.
#pragma once

#include <QDateTime>

#include <cstdint>
#include <string>
#include <string_view>

namespace lumilog {

class CLogData {
 public:
  virtual ~CLogData() = default;

  std::uint32_t GetTick() const { return tick_; }
  void SetTick(std::uint32_t tick) { tick_ = tick; }
  void SetTime(const QDateTime& time) { time_ = time; }
  void SetValue(std::int32_t value) { value_ = value; }
  void SetMessage(std::string_view text);

  // The receive date in the user's locale, date only.
  std::string GetDateText() const;
  std::string GetElapsedText() const;  // "%08ld" of the tick
  std::string GetValueText() const;    // "%ld" of the value
  const std::string& GetMessageText() const { return message_; }

 private:
  std::uint32_t tick_ = 0;
  QDateTime time_;
  std::int32_t value_ = 0;
  std::string message_;
};

// The text of a received block (cbData bytes), as UTF-8. The block is UTF-16LE when it holds
// at least two bytes, ends in two zero bytes and its 16-bit units up to the first zero unit
// are exactly all but the last; otherwise it is ANSI text up to its first zero byte.
std::string DecodeLogBlock(std::string_view block);

// The text colour of a row as the platform's colour value (0x00BBGGRR), 0 for the default:
// red for "ErrHandler", "ERROR" or "Error", dark yellow for "Warning" or "WARNING" (which wins),
// nothing unless colouring is on.
std::uint32_t LogRowColor(std::string_view message, bool colored);
inline constexpr std::uint32_t kErrorColor = 255;
inline constexpr std::uint32_t kWarningColor = 32896;

}  // namespace lumilog
