/*
 * Lists the paragraphs of body and table cells first and calls the sink afterwards, because a
 * paragraph's separator depends on what follows it. The paragraph number passed to the sink is the
 * position in that list.
 */
#include "textwalker.h"

#include <variant>
#include <vector>

namespace valdo::rtf {

namespace {

struct Piece {
  const Paragraph* para;
  const char* separator;  // after the paragraph
};

}  // namespace

void WalkText(const Document& doc, TextSink& sink) {
  std::vector<Piece> pieces;
  for (const Block& block : doc.blocks) {
    if (!pieces.empty()) pieces.back().separator = "\r\n";
    if (const auto* para = std::get_if<Paragraph>(&block)) {
      pieces.push_back({para, ""});
      continue;
    }
    const auto& rows = std::get<Table>(block).rows;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r && !pieces.empty()) pieces.back().separator = "\r\n";
      const auto& cells = rows[r].cells;
      for (std::size_t c = 0; c < cells.size(); ++c) {
        // A cell without paragraphs adds no piece, so a later separator overwrites the one set
        // here: a tab before such a cell becomes "\r\n" when another row follows.
        if (c && !pieces.empty()) pieces.back().separator = "\t";
        for (std::size_t p = 0; p < cells[c].paragraphs.size(); ++p) {
          if (p) pieces.back().separator = "\r\n";
          pieces.push_back({&cells[c].paragraphs[p], ""});
        }
      }
    }
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const auto& runs = pieces[i].para->runs;
    for (std::size_t r = 0; r < runs.size(); ++r) sink.OnRun(i, r, runs[r]);
    if (*pieces[i].separator) sink.OnSeparator(i, pieces[i].separator);
  }
}

}  // namespace valdo::rtf
