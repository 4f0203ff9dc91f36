// Which code page the bytes of an RTF text are in: the font's \fcharset, else \ansicpg.
#pragma once

#include <string_view>

namespace valdo::rtf {

// The Windows code page of an RTF font character set; `ansiCodePage` for the ANSI, default
// and symbol sets and for sets without a known code page.
unsigned CodePageOfCharset(int charset, unsigned ansiCodePage);

// The \fcharset that goes with a code page (0 for the western and unknown ones).
int CharsetOfCodePage(unsigned codePage);

// True when `bytes` ends with the lead byte of a double-byte character still waiting for its
// trail byte.
bool EndsWithLeadByte(std::string_view bytes, unsigned codePage);

}  // namespace valdo::rtf
