// The parts of the reader that turn RTF numbers into model indices and finish table entries.
#include <algorithm>
#include <utility>

#include "rtfparser.h"

namespace valdo::rtf {

namespace {

constexpr std::size_t kRunsReserved = 8;

std::string TrimName(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

}  // namespace

CharFormat RtfParser::ResolvedChars() const {
  const State& s = Top();
  CharFormat c = s.chars;
  if (s.doubleByte) {
    if (s.doubleByteFont >= 0) c.font = s.doubleByteFont;
    c.bold = c.bold || s.doubleByteBold;
    c.italic = c.italic || s.doubleByteItalic;
  }
  auto it = fontIndex_.find(c.font < 0 ? defaultFontNumber_ : c.font);
  if (it == fontIndex_.end()) it = fontIndex_.find(defaultFontNumber_);
  c.font = it != fontIndex_.end() ? it->second : (doc_.fonts.empty() ? -1 : 0);
  const int colors = static_cast<int>(doc_.colors.size());
  if (c.color >= colors) c.color = 0;
  if (c.highlight >= colors) c.highlight = 0;
  return c;
}

int RtfParser::OldListIndex(const State& state) {
  const ListLevel wanted{static_cast<NumberFormat>(state.oldListFormat), state.oldListStart};
  // Old-style numbering has no list identity: consecutive numbered paragraphs form one list.
  if (lastOldList_ >= 0 && doc_.lists[lastOldList_].levels == std::vector<ListLevel>{wanted})
    return lastOldList_;
  doc_.lists.push_back(List{{wanted}});
  return static_cast<int>(doc_.lists.size() - 1);
}

ParaFormat RtfParser::ResolvedPara(const State& state) {
  ParaFormat f = state.para;
  auto style = styleIndex_.find(f.style);
  f.style = style != styleIndex_.end() ? style->second : -1;
  int list = -1;
  if (f.list > 0) {
    auto it = overrideIndex_.find(f.list);
    if (it != overrideIndex_.end()) list = it->second;
  }
  if (list < 0 && state.oldListFormat >= 0) {
    list = OldListIndex(state);
    lastOldList_ = list;
  } else {
    lastOldList_ = -1;
  }
  f.list = list;
  if (list < 0) {
    f.listLevel = 0;
  } else {
    const int levels = static_cast<int>(doc_.lists[list].levels.size());
    f.listLevel = std::min(f.listLevel, levels - 1);
  }
  return f;
}

Paragraph RtfParser::TakeParagraph(const State& state) {
  Paragraph p;
  p.format = ResolvedPara(state);
  p.runs = std::move(para_.runs);
  para_ = Paragraph{};
  // Paragraphs in a row tend to have as many runs as each other: room for that many at once
  // spares the vector's growth steps, an allocation and a move of the runs each (capped, so a
  // long paragraph before short ones does not leave room unused in every one after it).
  para_.runs.reserve(std::min(p.runs.size(), kRunsReserved));
  return p;
}

void RtfParser::FinishFontEntry() {
  if (fontEntry_.number < 0) return;
  Font font = std::move(fontEntry_.font);
  font.name = TrimName(fontEntry_.name);
  fontIndex_[fontEntry_.number] = static_cast<int>(doc_.fonts.size());
  doc_.fonts.push_back(std::move(font));
  fontEntry_ = FontEntry{};
}

void RtfParser::FinishPicture() {
  if (!pictureSupported_ || picture_.data.empty()) return;
  const State& s = Top();
  Run run;
  run.format = ResolvedChars();
  if (s.fieldResult && s.field >= 0) run.field = fields_[s.field];
  run.picture = std::move(picture_);
  para_.runs.push_back(std::move(run));
  picture_ = Picture{};
}

}  // namespace valdo::rtf
