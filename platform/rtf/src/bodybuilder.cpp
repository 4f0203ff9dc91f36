/*
 * Gathers finished paragraphs into body blocks, keeping a cell, a row and a table open until
 * something closes them. Paragraphs inside a table collect in the cell, EndCell moves the cell to
 * the row, and EndRow moves the row to the table. A paragraph outside a table first flushes what
 * is open, so the blocks keep the order of the text.
 */
#include "bodybuilder.h"

#include <utility>

namespace valdo::rtf {

namespace {
constexpr int kDefaultCellWidth = 1440;
}

void BodyBuilder::AddParagraph(Paragraph para, bool inTable) {
  if (inTable) {
    cell_.paragraphs.push_back(std::move(para));
    return;
  }
  FlushTable();
  blocks_.push_back(std::move(para));
}

void BodyBuilder::EndCell(Paragraph para) {
  cell_.paragraphs.push_back(std::move(para));
  if (row_.cells.size() < kMaxCells) {
    row_.cells.push_back(std::move(cell_));
  } else {
    auto& last = row_.cells.back().paragraphs;
    for (Paragraph& p : cell_.paragraphs) last.push_back(std::move(p));
  }
  cell_ = TableCell{};
}

void BodyBuilder::EndRow(const RowDefinition& row) {
  // Kept so that FlushTable can close an unfinished row with the definition of the row before it.
  lastRow_ = row;
  if (!cell_.paragraphs.empty()) EndCell(Paragraph{});
  if (row_.cells.empty()) return;  // a \row without cells
  // Edges have to grow: with left 0 and rightEdges {2000, 1500} the second cell ends at 2000 +
  // 1440 = 3440.
  int edge = row.left;
  for (std::size_t i = 0; i < row_.cells.size(); ++i) {
    if (i < row.rightEdges.size() && row.rightEdges[i] > edge)
      edge = row.rightEdges[i];
    else
      edge += kDefaultCellWidth;
    row_.cells[i].rightEdge = edge;
  }
  row_.left = row.left;
  row_.gap = row.gap;
  row_.borders = row.borders;
  if (!table_) table_.emplace();
  table_->rows.push_back(std::move(row_));
  row_ = TableRow{};
}

void BodyBuilder::FlushTable() {
  if (!cell_.paragraphs.empty() || !row_.cells.empty()) EndRow(lastRow_);
  if (table_) {
    blocks_.push_back(std::move(*table_));
    table_.reset();
  }
}

void BodyBuilder::Finish(Paragraph para, bool inTable) {
  if (!para.runs.empty()) AddParagraph(std::move(para), inTable);
  FlushTable();
}

}  // namespace valdo::rtf
