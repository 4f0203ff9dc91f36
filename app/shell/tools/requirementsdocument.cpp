/*
 * Builds a report template as RTF in memory: paragraphs and one table are added in reading order,
 * then written out as one string. Names in double square brackets are placeholders; a marker
 * paragraph with # opens a section and a later one with / closes it. Para turns a Look into
 * paragraph and character formatting, the marker and table helpers build on it, and the order of
 * the add calls is the order of the finished text.
 */
#include "requirementsdocument.h"

#include "platform/rtf/document.h"
#include "platform/rtf/writer.h"

namespace dorvane::shipped {
namespace {

namespace rtf = valdo::rtf;

// Callers name just the fields that differ from these defaults. Designated initialisers must
// follow the declaration order, so moving a field here breaks the calls below.
struct Look {
  int size = 20;
  bool bold = false, italic = false;
  int color = 0;
  rtf::Alignment alignment = rtf::Alignment::Left;
  int indent = 0, before = 0, after = 0;
};

rtf::Paragraph Para(const std::string& text, const Look& look) {
  rtf::Paragraph p;
  p.format.alignment = look.alignment;
  p.format.spaceBefore = look.before;
  p.format.spaceAfter = look.after;
  p.format.leftIndent = look.indent;
  rtf::CharFormat format = rtf::PlainCharFormat();
  format.size = look.size;
  format.bold = look.bold;
  format.italic = look.italic;
  format.color = look.color;
  rtf::AppendText(p, text, format);
  return p;
}

rtf::Paragraph Marker(const std::string& text) { return Para(text, {}); }

// Two rows of five cells: the labels, then the fields.
rtf::Table AttributeTable(int indent) {
  // Labels and fields pair up by index, and the loop's 5 must match the length of both arrays.
  const char* labels[] = {"Type", "Status", "Priority", "Version", "Author"};
  const char* fields[] = {"[[Type]]", "[[Status]]", "[[Priority]]", "[[Version]]", "[[Author]]"};
  constexpr int kCellWidth = 1800;
  rtf::Table table;
  for (int r = 0; r < 2; ++r) {
    rtf::TableRow row;
    row.left = indent;
    row.gap = 108;
    row.borders = true;
    for (int c = 0; c < 5; ++c) {
      rtf::TableCell cell;
      // Edges are running positions, not widths: with indent 0 they are 1800, 3600, 5400, 7200 and
      // 9000.
      cell.rightEdge = indent + kCellWidth * (c + 1);
      cell.paragraphs.push_back(Para(r == 0 ? labels[c] : fields[c], {.size = 18, .bold = r == 0, .color = r == 0 ? 2 : 0}));
      row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace

std::string RequirementsDocumentTemplate() {
  rtf::Document doc = rtf::NewDocument();
  // 1: headings, 2: labels.
  rtf::FindOrAddColor(doc, 31, 56, 100);
  // The returned values are not used and the looks below refer to colours by number, so the order
  // of these two calls matters: swapping them would exchange the heading and label colours.
  rtf::FindOrAddColor(doc, 89, 89, 89);
  doc.info.push_back({"title", kRequirementsDocumentName});
  auto add = [&](rtf::Block block) { doc.blocks.push_back(std::move(block)); };
  constexpr auto kCenter = rtf::Alignment::Center;

  add(Marker("[[#head]]"));
  add(Para("[[Package]]", {.size = 44, .bold = true, .color = 1, .alignment = kCenter, .before = 2400, .after = 240}));
  add(Para("Requirements Specification", {.size = 28, .color = 2, .alignment = kCenter, .after = 480}));
  add(Para("Project: [[Project]]", {.size = 22, .alignment = kCenter, .after = 60}));
  add(Para("Issued [[Date]] by [[User]]", {.size = 22, .alignment = kCenter}));
  add(Para("\f", {}));  // the title block has its page
  add(Marker("[[/head]]"));

  // Sections nest: requirement lies inside package, and relations, files and comments inside
  // requirement. Each is closed before the one around it.
  add(Marker("[[#package]]"));
  add(Para("[[Number]] [[Name]]", {.size = 32, .bold = true, .color = 1, .before = 480, .after = 120}));
  add(Para("[[Notes]]", {.after = 120}));
  add(Marker("[[#requirement]]"));
  add(Para("[[ID]] - [[Summary]]", {.size = 24, .bold = true, .before = 360, .after = 120}));
  add(AttributeTable(0));
  add(Para("[[Detail]]", {.before = 60, .after = 60}));
  const std::pair<const char*, const char*> relations[] = {{"[[#relations Dependency]]", "depends on"},
                                                           {"[[#incoming Dependency]]", "is needed by"},
                                                           {"[[#relations Aggregation]]", "is part of"},
                                                           {"[[#incoming Aggregation]]", "has the part"},
                                                           {"[[#relations Nesting]]", "is nested in"},
                                                           {"[[#incoming Nesting]]", "holds"},
                                                           {"[[#relations Realisation]]", "realises"},
                                                           {"[[#incoming Realisation]]", "is realised by"}};
  for (const auto& [marker, words] : relations) {
    // The closing marker repeats the section name without the relation kind. In "[[#relations
    // Dependency]]" the space is at index 12, so substr(3, 9) gives "relations" and the section
    // ends with "[[/relations]]". An entry without a space would carry its closing brackets into
    // the name.
    const std::string name = std::string(marker).substr(3, std::string(marker).find(' ') - 3);
    add(Marker(marker));
    add(Para(std::string(words) + " [[ID]] - [[Summary]]", {.indent = 360, .after = 40}));
    add(Marker("[[/" + name + "]]"));
  }
  add(Marker("[[#files]]"));
  add(Para("File: [[Name]] [[Address]]", {.indent = 360, .after = 40}));
  add(Marker("[[/files]]"));
  add(Marker("[[#comments]]"));
  add(Para("Comment by [[Author]], [[Date]]:", {.size = 18, .italic = true, .color = 2, .indent = 360, .before = 80}));
  add(Para("[[Text]]", {.size = 18, .italic = true, .indent = 360, .after = 40}));
  add(Marker("[[/comments]]"));
  add(Marker("[[/requirement]]"));
  add(Marker("[[/package]]"));
  return rtf::WriteRtf(doc, {.codePage = 1252});
}

}  // namespace dorvane::shipped
