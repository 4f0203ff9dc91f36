// The first worksheet of an .xlsx workbook as tests read it back: every cell's text and style,
// column widths, the row count. Header-only; the test links minizip and pugixml.
#pragma once

#include <minizip/unzip.h>

#include <algorithm>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

namespace valdo::testsupport {

struct XlsxCell {
  std::string text;
  bool shared = false;  // a text cell
  std::string fill;     // the cell's fill colour (ARGB), "" for none
};

struct XlsxSheet {
  std::map<std::pair<int, int>, XlsxCell> cells;   // (row, column) from 1
  std::map<int, std::pair<double, bool>> columns;  // column from 1: width and wrapped style
  int rows = 0;

  // The text of a cell; "" for none.
  std::string Text(int row, int column) const {
    auto it = cells.find({row, column});
    return it == cells.end() ? std::string() : it->second.text;
  }
};

inline std::string XlsxEntry(unzFile zip, const char* name) {
  std::string out;
  if (unzLocateFile(zip, name, 1) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK) return out;
  char buffer[8192];
  int n;
  while ((n = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  unzCloseCurrentFile(zip);
  return out;
}

inline std::pair<int, int> XlsxCellRef(const std::string& ref) {
  int col = 0;
  size_t i = 0;
  for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i) col = col * 26 + (ref[i] - 'A' + 1);
  return {std::stoi(ref.substr(i)), col};
}

// A cell text with the workbook's escapes of control characters ("_x000D_") undone.
inline std::string XlsxUnescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "_x") == 0 && i + 6 < text.size() && text[i + 6] == '_') {
      const std::string hex = text.substr(i + 2, 4);
      if (hex.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
        const unsigned long code = std::stoul(hex, nullptr, 16);
        if (code < 0x80) {
          out += static_cast<char>(code);
          i += 6;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

// An empty sheet when the file is no workbook.
inline XlsxSheet ReadXlsxSheet(const std::string& path) {
  XlsxSheet sheet;
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) return sheet;
  pugi::xml_document strings, styles, xml;
  strings.load_string(XlsxEntry(zip, "xl/sharedStrings.xml").c_str());
  styles.load_string(XlsxEntry(zip, "xl/styles.xml").c_str());
  xml.load_string(XlsxEntry(zip, "xl/worksheets/sheet1.xml").c_str());
  unzClose(zip);
  std::vector<std::string> shared;
  for (pugi::xml_node si : strings.child("sst").children("si")) shared.push_back(XlsxUnescape(si.child("t").text().get()));
  std::vector<std::string> fills;
  for (pugi::xml_node f : styles.child("styleSheet").child("fills").children("fill"))
    fills.push_back(f.child("patternFill").attribute("patternType").value() == std::string("solid")
                        ? f.child("patternFill").child("fgColor").attribute("rgb").value()
                        : "");
  std::vector<std::pair<std::string, bool>> xfs;  // fill, wrap
  for (pugi::xml_node xf : styles.child("styleSheet").child("cellXfs").children("xf"))
    xfs.emplace_back(fills.at(xf.attribute("fillId").as_uint()),
                     xf.child("alignment").attribute("wrapText").as_bool());
  for (pugi::xml_node c : xml.child("worksheet").child("cols").children("col")) {
    for (int i = c.attribute("min").as_int(); i <= c.attribute("max").as_int(); ++i)
      sheet.columns[i] = {c.attribute("width").as_double(), xfs.at(c.attribute("style").as_uint()).second};
  }
  for (pugi::xml_node row : xml.child("worksheet").child("sheetData").children("row")) {
    sheet.rows = std::max(sheet.rows, row.attribute("r").as_int());
    for (pugi::xml_node c : row.children("c")) {
      XlsxCell cell;
      cell.shared = c.attribute("t").value() == std::string("s");
      std::string v = c.child("v").text().get();
      cell.text = cell.shared ? shared.at(std::stoul(v)) : v;
      cell.fill = xfs.at(c.attribute("s").as_uint()).first;
      sheet.cells[XlsxCellRef(c.attribute("r").value())] = cell;
    }
  }
  return sheet;
}

}  // namespace valdo::testsupport
