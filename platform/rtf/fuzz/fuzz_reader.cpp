// libFuzzer entry point: any input must give a document or an RtfError, the document must
// survive a write and a second read unchanged, and the text operations must work on it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtf/notemarkup.h"
#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/textview.h"
#include "platform/rtf/writer.h"

using namespace valdo::rtf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    Document doc = ReadRtf(input);
    if (!(ReadRtf(WriteRtf(doc, {932})) == doc)) __builtin_trap();
    DocumentToPlainText(doc);
    DocumentToNoteMarkup(doc);
    const TextView view(doc);
    if (auto ref = FindDvReference(view.Text())) ReplaceText(doc, ref->begin, ref->end, "x\r\ny");
  } catch (const RtfError&) {
  }
  NoteMarkupToDocument(input);
  return 0;
}
