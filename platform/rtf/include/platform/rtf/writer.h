// RTF writer: the document model to RTF text that other word processors read.
//
// The output is 7-bit: it declares \ansi\ansicpg<code page> and writes every non-ASCII
// character as \uN? (\uc1), so readers without Unicode support see '?' and all others the
// character. Reading the output gives back a model equal to the one written. Thread-safe.
#pragma once

#include <functional>
#include <string>

#include "platform/rtf/document.h"

namespace valdo::rtf {

struct WriteOptions {
  unsigned codePage = 0;  // 0: the ANSI code page setting (valdo::text::AnsiCodePage)
  // Called now and then while the blocks are written (a host on the same thread repaints at it).
  std::function<void()> pump;
};

std::string WriteRtf(const Document& doc, const WriteOptions& options = {});

}  // namespace valdo::rtf
