/*
 * Converts between documents and plain UTF-8 text. On the way out, WalkText feeds runs and
 * separators to a sink that builds one string; on the way in, the text is cut at line breaks into
 * one paragraph per line.
 */
#include "platform/rtf/plaintext.h"

#include <algorithm>

#include "platform/rtf/reader.h"
#include "textwalker.h"

namespace valdo::rtf {

namespace {

class PlainTextSink : public TextSink {
 public:
  void OnRun(std::size_t, std::size_t, const Run& run) override {
    const std::string_view runText = run.text;
    for (std::size_t from = 0; from < runText.size();) {
      const std::size_t lineEnd = std::min(runText.find('\n', from), runText.size());
      text.append(runText, from, lineEnd - from);
      if (lineEnd < runText.size()) text += "\r\n";
      // Without another line feed lineEnd is the size, so this passes the end and stops the loop.
      from = lineEnd + 1;
    }
  }
  void OnSeparator(std::size_t, std::string_view separator) override { text += separator; }
  std::string text;
};

}  // namespace

std::string DocumentToPlainText(const Document& doc) {
  PlainTextSink sink;
  WalkText(doc, sink);
  return std::move(sink.text);
}

std::string RtfToPlainText(std::string_view rtf) { return DocumentToPlainText(ReadRtf(rtf)); }

Document PlainTextToDocument(std::string_view utf8) {
  Document doc = NewDocument();
  const CharFormat format = PlainCharFormat();
  Paragraph para;
  for (std::size_t i = 0; i <= utf8.size(); ++i) {
    if (i == utf8.size() || utf8[i] == '\r' || utf8[i] == '\n') {
      // At the end of the text an empty paragraph is added only behind existing blocks: "a\n"
      // gives "a" and an empty one.
      if (i < utf8.size() || !para.runs.empty() || !doc.blocks.empty())
        doc.blocks.push_back(std::move(para));
      para = Paragraph{};
      if (i + 1 < utf8.size() && utf8[i] == '\r' && utf8[i + 1] == '\n') ++i;
      continue;
    }
    std::size_t start = i;
    while (i < utf8.size() && utf8[i] != '\r' && utf8[i] != '\n') ++i;
    AppendText(para, utf8.substr(start, i - start), format);
    // Steps back so that the loop's ++i lands on the break itself.
    --i;
  }
  return doc;
}

}  // namespace valdo::rtf
