// RTF reader: RTF text (bytes, usually 7-bit) to the document model.
//
// Reads groups, control words and destinations (font, colour and style tables, info, list
// tables, fields, pictures); unknown control words are skipped and unknown destinations marked
// with \* are skipped whole, as RTF asks. \'hh bytes are decoded in the code page of the current
// font's \fcharset, else of \ansicpg (default 1252); \uN is read with \ucN skipping.
//
// Malformed input never crashes and never grows memory beyond a small multiple of its size:
// missing closing braces (truncation) and a stray closing brace give the document read so far,
// with a warning; numbers out of range are clamped. Input that does not start with "{\rtf" and
// groups nested deeper than kMaxGroupDepth throw RtfError. Thread-safe (no shared state).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtf/document.h"
#include "platform/rtf/error.h"

namespace valdo::rtf {

inline constexpr int kMaxGroupDepth = 512;

// True when the text starts (after white space) with "{\rtf".
bool LooksLikeRtf(std::string_view text);

// Throws RtfError. Warnings about tolerated damage go to `warnings` when given.
Document ReadRtf(std::string_view rtf, std::vector<std::string>* warnings = nullptr);
// The same, with pump called now and then while the text is read (a host on the same thread
// repaints at it: a large document takes a while).
Document ReadRtf(std::string_view rtf, std::vector<std::string>* warnings, const std::function<void()>& pump);

}  // namespace valdo::rtf
