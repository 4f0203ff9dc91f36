/*
 * Converts notes between the stored markup and plain text or RTF. Both directions pass the format
 * name through Parse first, so an unknown name raises an error before any text is converted.
 */
#include "note_format.h"

#include "modeltool/ids.h"
#include "platform/com/error.h"
#include "platform/rtf/error.h"
#include "platform/rtf/notemarkup.h"
#include "platform/text/utf.h"

namespace valdo::modeltool {
namespace {

enum class Format { Text, Rtf };

Format Parse(const std::string& format) {
  if (text::EqualsNoCase(format, "TXT")) return Format::Text;
  if (text::EqualsNoCase(format, "RTF")) return Format::Rtf;
  throw com::Error(kToolError, "Unknown note format \"" + format + "\" (use \"TXT\" or \"RTF\").");
}

}  // namespace

std::string NoteToFormat(const std::string& format, const std::string& note) {
  return Parse(format) == Format::Text ? rtf::NoteMarkupToPlainText(note)
                                       : rtf::NoteMarkupToRtf(note);
}

std::string FormatToNote(const std::string& format, const std::string& text) {
  if (Parse(format) == Format::Text) return rtf::PlainTextToNoteMarkup(text);
  // A reading failure becomes a com::Error with the same code as an unknown format, so callers
  // handle one error type. Exceptions other than RtfError pass through unchanged.
  try {
    return rtf::RtfToNoteMarkup(text);
  } catch (const rtf::RtfError& e) {
    throw com::Error(kToolError, std::string("The text is not RTF: ") + e.what());
  }
}

}  // namespace valdo::modeltool
