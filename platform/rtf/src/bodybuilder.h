// Assembles the paragraphs the reader finishes into blocks: RTF writes a table as paragraphs
// marked \intbl, ended by \cell and \row, with the row's cell edges in a row definition.
#pragma once

#include <optional>
#include <vector>

#include "platform/rtf/document.h"

namespace valdo::rtf {

struct RowDefinition {
  int left = 0, gap = 0;
  bool borders = false;
  std::vector<int> rightEdges;
};

class BodyBuilder {
 public:
  // The word processors' limit; more cells join the last one, so a damaged row cannot make
  // a huge grid.
  static constexpr std::size_t kMaxCells = 63;

  explicit BodyBuilder(std::vector<Block>& blocks) : blocks_(blocks) {}

  void AddParagraph(Paragraph para, bool inTable);
  void EndCell(Paragraph para);
  void EndRow(const RowDefinition& row);
  // The end of the text: the open paragraph (when it has content), cell, row and table.
  void Finish(Paragraph para, bool inTable);

 private:
  void FlushTable();
  std::vector<Block>& blocks_;
  std::optional<Table> table_;
  TableRow row_;
  TableCell cell_;
  RowDefinition lastRow_;
};

}  // namespace valdo::rtf
