// Plain text of a document, and documents made from plain text.
//
// Plain text is UTF-8 with CR LF between paragraphs (none after the last), a tab between the
// cells of a table row and CR LF between rows; line breaks inside a paragraph become CR LF
// too; pictures are left out and list numbers are not rendered. Thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "platform/rtf/document.h"

namespace valdo::rtf {

std::string DocumentToPlainText(const Document& doc);
// Throws RtfError for input that is not RTF (see ReadRtf).
std::string RtfToPlainText(std::string_view rtf);

// One paragraph per line (CR LF, LF or CR end a line), in NewDocument's font.
Document PlainTextToDocument(std::string_view utf8);

}  // namespace valdo::rtf
