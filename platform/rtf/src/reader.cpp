/*
 * Refuses input that does not open like RTF with RtfError, and hands the rest to a parser made for
 * that one call.
 */
#include "platform/rtf/reader.h"

#include "rtfparser.h"

namespace valdo::rtf {

bool LooksLikeRtf(std::string_view text) {
  // The mark and leading blanks are passed over for this test alone; the parser gets the whole
  // input.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t i = text.find_first_not_of(" \t\r\n");
  return i != std::string_view::npos && text.substr(i).starts_with("{\\rtf");
}

Document ReadRtf(std::string_view rtf, std::vector<std::string>* warnings) {
  if (!LooksLikeRtf(rtf)) throw RtfError("not an RTF document");
  return RtfParser(rtf, warnings).Parse();
}

Document ReadRtf(std::string_view rtf, std::vector<std::string>* warnings, const std::function<void()>& pump) {
  if (!LooksLikeRtf(rtf)) throw RtfError("not an RTF document");
  RtfParser parser(rtf, warnings);
  parser.SetPump(pump);
  return parser.Parse();
}

}  // namespace valdo::rtf
