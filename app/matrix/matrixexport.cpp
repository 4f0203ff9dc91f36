/*
 * Turns the grid into a plain table of strings, then that table into CSV or RTF. MatrixCellTexts
 * does the reading of grid, model and project data; the later steps work on its result alone. Both
 * writers build the whole text in memory before WriteWhole opens the target file.
 */
#include "matrix/matrixexport.h"

#include <fstream>

#include "data/dorvanedata.h"
#include "platform/rtf/document.h"
#include "platform/rtf/writer.h"
#include "platform/text/utf.h"
#include "tessaly/requirement.h"

namespace dorvane {

MatrixTexts MatrixCellTexts(MatrixGrid& grid, CGridData& model, CDorvaneData& data, bool addPackageId) {
  MatrixTexts texts;
  const int rows = grid.GetRowCount();
  const int columns = grid.GetColumnCount();
  texts.reserve(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> line;
    line.reserve(static_cast<size_t>(columns));
    if (r == 0) {
      line.emplace_back();
      for (int c = 1; c < columns; ++c) line.push_back(model.GetColumnTitle(c));
    } else {
      // The row's handle is the item data of its header cell. Where it leads to no requirement,
      // the grid's own header text stands in for the title.
      auto requirement = data.GetElementByTLAID(static_cast<int32_t>(grid.GetItemData(r, 0))).As<tessaly::_Requirement>();
      line.push_back(requirement ? RequirementTitle(*requirement, addPackageId) : grid.GetItemText(r, 0));
      for (int c = 1; c < columns; ++c) line.emplace_back(MarkText(grid.GetItemImage(r, c)));
    }
    texts.push_back(std::move(line));
  }
  return texts;
}

namespace {
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char ch : text) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}
}  // namespace

// A table of "" and A over B and > gives the lines ,"A" and "B",> with the empty corner leaving
// just its comma.
std::string MatrixCsvText(const MatrixTexts& texts) {
  std::string out;
  for (size_t r = 0; r < texts.size(); ++r) {
    for (size_t c = 0; c < texts[r].size(); ++c) {
      if (c) out += ',';
      // The header row's titles and each row's title are quoted; marks and the corner are not.
      const bool title = (r == 0) != (c == 0);
      out += title ? Quoted(texts[r][c]) : texts[r][c];
    }
    out += "\r\n";
  }
  return out;
}

namespace {
bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the check flushes the buffered bytes, so a write that fails only at that point
  // still gives false.
  file.close();
  return !file.fail();
}
}  // namespace

bool WriteMatrixCsv(const std::string& path, const MatrixTexts& texts, bool utf8) {
  std::string text = MatrixCsvText(texts);
  return WriteWhole(path, utf8 ? "\xEF\xBB\xBF" + text : valdo::text::Utf8ToCodePage(text, valdo::text::AnsiCodePage()));
}

bool MatrixRtfIsLarge(int rows, int columns) { return rows > 25 || columns > 25; }

std::string MatrixRtfText(const MatrixTexts& texts) {
  constexpr int kPageWidth = 9000;  // twips of a portrait page's text area
  valdo::rtf::Document doc;
  doc.fonts.push_back({.name = "Arial", .family = "swiss"});
  doc.defaultFont = 0;
  valdo::rtf::Table table;
  for (const auto& line : texts) {
    valdo::rtf::TableRow row;
    row.gap = 54;
    row.borders = true;
    // Integer division rounds down: 4 cells get right edges 2250, 4500, 6750 and 9000, while 7
    // cells are 1285 wide and end at 8995. The test for an empty line avoids dividing by zero.
    const int width = line.empty() ? kPageWidth : kPageWidth / static_cast<int>(line.size());
    for (size_t c = 0; c < line.size(); ++c) {
      valdo::rtf::TableCell cell;
      cell.rightEdge = width * static_cast<int>(c + 1);
      valdo::rtf::Paragraph paragraph;
      // An empty text still gets its cell and a paragraph without runs, so the row keeps its full
      // number of cells.
      if (!line[c].empty()) {
        valdo::rtf::Run run;
        run.text = line[c];
        paragraph.runs.push_back(std::move(run));
      }
      cell.paragraphs.push_back(std::move(paragraph));
      row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
  }
  doc.blocks.emplace_back(std::move(table));
  return valdo::rtf::WriteRtf(doc);
}

bool WriteMatrixRtf(const std::string& path, const MatrixTexts& texts) { return WriteWhole(path, MatrixRtfText(texts)); }

}  // namespace dorvane
