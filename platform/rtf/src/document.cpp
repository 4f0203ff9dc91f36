/*
 * Builds documents and edits their tables and runs. Character formats refer to fonts and colours
 * by index, so the FindOrAdd functions return an index and only append, which leaves earlier
 * indexes valid. AppendText and NormalizeRuns both join neighbouring text runs of equal format and
 * field, one as text arrives, the other after an edit. SetFontOfAllText combines them: it adds the
 * font, walks the paragraphs of blocks and table cells, and normalises each.
 */
#include "platform/rtf/document.h"

#include <variant>

namespace valdo::rtf {

Document NewDocument() {
  Document doc;
  doc.fonts.push_back(Font{std::string(kPlainFontFace), 0, "swiss", 2});
  doc.defaultFont = 0;
  doc.colors.push_back(Color{});
  return doc;
}

CharFormat PlainCharFormat() {
  CharFormat format;
  format.font = 0;
  format.size = kPlainHalfPoints;
  return format;
}

// Copies the tables whole and in order and leaves the blocks empty, so font, colour and list
// indexes mean the same in the copy.
Document TablesOf(const Document& doc) {
  Document tables;
  tables.fonts = doc.fonts;
  tables.defaultFont = doc.defaultFont;
  tables.colors = doc.colors;
  tables.styles = doc.styles;
  tables.lists = doc.lists;
  tables.info = doc.info;
  return tables;
}

// The name alone decides a match: a font already in the table is returned with its own character
// set, whatever `charset` asks for.
int FindOrAddFont(Document& doc, std::string_view face, int charset) {
  for (size_t i = 0; i < doc.fonts.size(); ++i)
    if (doc.fonts[i].name == face) return static_cast<int>(i);
  doc.fonts.push_back(Font{std::string(face), charset, "nil", 0});
  return static_cast<int>(doc.fonts.size() - 1);
}

int FindOrAddColor(Document& doc, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  const Color wanted{false, red, green, blue};
  for (size_t i = 0; i < doc.colors.size(); ++i)
    if (doc.colors[i] == wanted) return static_cast<int>(i);
  // Index 0 means "automatic" to every reader, so a table must start with that entry.
  if (doc.colors.empty()) doc.colors.push_back(Color{});
  doc.colors.push_back(wanted);
  return static_cast<int>(doc.colors.size() - 1);
}

namespace {

// One body for const and mutable documents. The pointers lead into the document's own vectors, so
// adding or removing blocks, rows, cells or paragraphs can leave them dangling.
template <class Doc, class Para>
std::vector<Para*> CollectParagraphs(Doc& doc) {
  std::vector<Para*> out;
  for (auto& block : doc.blocks) {
    if (auto* para = std::get_if<Paragraph>(&block)) {
      out.push_back(para);
      continue;
    }
    for (auto& row : std::get<Table>(block).rows)
      for (auto& cell : row.cells)
        for (auto& para : cell.paragraphs) out.push_back(&para);
  }
  return out;
}

}  // namespace

std::vector<Paragraph*> AllParagraphs(Document& doc) {
  return CollectParagraphs<Document, Paragraph>(doc);
}

std::vector<const Paragraph*> AllParagraphs(const Document& doc) {
  return CollectParagraphs<const Document, const Paragraph>(doc);
}

void AppendText(Paragraph& para, std::string_view text, const CharFormat& format,
                std::string_view field) {
  if (text.empty()) return;
  if (!para.runs.empty()) {
    Run& last = para.runs.back();
    if (!last.picture && last.format == format && last.field == field) {
      last.text += text;
      return;
    }
  }
  para.runs.push_back(Run{std::string(text), format, std::string(field), std::nullopt});
}

void NormalizeRuns(Paragraph& para) {
  // In place: every replacement normalises the paragraphs it makes, so a new vector each
  // time would cost an allocation per reference of a long document.
  std::vector<Run>& runs = para.runs;
  // The first `kept` runs are the finished result, and `kept` never passes `i`. Runs "a", "" and
  // "b" of one format and field end as the single run "ab"; a picture run stays even without text
  // and keeps its neighbours apart.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    Run& run = runs[i];
    if (!run.picture) {
      if (run.text.empty()) continue;
      if (kept > 0) {
        Run& last = runs[kept - 1];
        if (!last.picture && last.format == run.format && last.field == run.field) {
          last.text += run.text;
          continue;
        }
      }
    }
    if (kept != i) runs[kept] = std::move(run);
    ++kept;
  }
  runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(kept), runs.end());
}

void SetFontOfAllText(Document& doc, std::string_view face, int halfPoints) {
  const int font = FindOrAddFont(doc, face);
  for (Paragraph* para : AllParagraphs(doc)) {
    for (Run& run : para->runs) {
      run.format.font = font;
      if (halfPoints > 0) run.format.size = halfPoints;
    }
    // Runs that differed only in font or size may be equal now and are joined.
    NormalizeRuns(*para);
  }
}

}  // namespace valdo::rtf
