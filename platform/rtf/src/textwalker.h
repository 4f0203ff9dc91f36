// Walks a document's text in reading order: runs, and the separators that the plain text puts
// between paragraphs ("\r\n"), table cells ("\t") and rows ("\r\n"). Each separator belongs to
// the paragraph before it; the last paragraph has none.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/rtf/document.h"

namespace valdo::rtf {

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void OnRun(std::size_t paragraph, std::size_t run, const Run& r) = 0;
  virtual void OnSeparator(std::size_t paragraph, std::string_view separator) = 0;
};

void WalkText(const Document& doc, TextSink& sink);

}  // namespace valdo::rtf
