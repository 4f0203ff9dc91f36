// Replacing a range of the plain-text view in the document model.
#include <utility>
#include <variant>

#include "platform/rtf/error.h"
#include "platform/rtf/textview.h"

namespace valdo::rtf {

namespace {

// Where a paragraph sits: a body block, or a paragraph of a table cell.
struct Address {
  // For a body paragraph row and cell stay -1 and para stays 0; in a cell, para counts within that
  // cell.
  std::size_t block = 0;
  int row = -1, cell = -1;
  std::size_t para = 0;
};

// Counts paragraphs in document order, tables row by row and cell by cell, which must match the
// numbering in TextView::Place. With one body paragraph followed by a cell of two, paragraph 2
// meets index 1 and count 2, so it gets para 1.
Address AddressOf(const Document& doc, std::size_t paragraph) {
  std::size_t index = 0;
  for (std::size_t b = 0; b < doc.blocks.size(); ++b) {
    if (std::holds_alternative<Paragraph>(doc.blocks[b])) {
      if (index++ == paragraph) return Address{b, -1, -1, 0};
      continue;
    }
    const auto& rows = std::get<Table>(doc.blocks[b]).rows;
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].cells.size(); ++c) {
        std::size_t count = rows[r].cells[c].paragraphs.size();
        if (paragraph < index + count)
          return Address{b, static_cast<int>(r), static_cast<int>(c), paragraph - index};
        index += count;
      }
  }
  throw RtfError("no such paragraph");
}

struct Range {
  TextView::Place begin, end;
  Address first, last;
  std::size_t endOffset = 0;  // where the range really ends in the view
};

// Turns view offsets into places and addresses. Throws RtfError unless the range lies in the text
// and stays either among neighbouring body paragraphs or inside one cell, which is what Splice
// relies on when it erases from first to last.
Range Locate(const Document& doc, const TextView& view, std::size_t begin, std::size_t end) {
  if (begin > end || end > view.Text().size())
    throw RtfError("the range lies outside the text");
  Range r;
  r.begin = view.PlaceOf(begin);
  r.end = view.PlaceOf(end);
  // An end inside a separator means the start of the paragraph after it.
  if (view.OffsetOf(r.end) < end) r.end = TextView::Place{r.end.paragraph + 1, 0, 0};
  r.endOffset = view.OffsetOf(r.end);
  r.first = AddressOf(doc, r.begin.paragraph);
  r.last = AddressOf(doc, r.end.paragraph);
  const bool sameCell = r.first.block == r.last.block && r.first.row == r.last.row &&
                        r.first.cell == r.last.cell;
  // A range that starts in a cell must end in the same cell. One that starts in the body must end
  // there too, and the loop below then rules out a table in between.
  bool ok = r.first.row < 0 ? r.last.row < 0 : sameCell;
  if (ok && r.first.row < 0)
    for (std::size_t b = r.first.block; b <= r.last.block; ++b)
      ok = ok && std::holds_alternative<Paragraph>(doc.blocks[b]);
  if (!ok) throw RtfError("the range crosses the boundary of a table cell");
  return r;
}

const Paragraph& ParagraphAt(const Document& doc, const Address& a) {
  if (a.row < 0) return std::get<Paragraph>(doc.blocks[a.block]);
  return std::get<Table>(doc.blocks[a.block]).rows[a.row].cells[a.cell].paragraphs[a.para];
}

Paragraph& ParagraphAt(Document& doc, const Address& a) {
  // The cast takes off only the const that as_const put on, since doc itself is not const here.
  return const_cast<Paragraph&>(ParagraphAt(std::as_const(doc), a));
}

// Picks the format for new text: that of the run where the range begins, or the last run's when
// the place lies behind all runs. An insertion between a bold run 0 and a plain run 1, at run 1
// and offset 0, becomes bold. A paragraph without runs gives a fresh format in the default font.
CharFormat ReferenceFormat(const Document& doc, const Range& r, bool empty) {
  const Paragraph& para = ParagraphAt(doc, r.first);
  const auto& runs = para.runs;
  std::size_t run = r.begin.run;
  if (empty && r.begin.offset == 0 && run > 0) --run;  // the character before an insertion
  if (run < runs.size()) return runs[run].format;
  if (!runs.empty()) return runs.back().format;
  CharFormat format;
  format.font = doc.defaultFont;
  return format;
}

// The runs before the range's start and after its end.
std::pair<std::vector<Run>, std::vector<Run>> Cut(const Paragraph& first,
                                                  const TextView::Place& b,
                                                  const Paragraph& last,
                                                  const TextView::Place& e) {
  // The cap keeps the copy within the runs when b.run lies behind the last one.
  std::vector<Run> head(first.runs.begin(),
                        first.runs.begin() + std::min(b.run, first.runs.size()));
  // A picture cannot be split, so one at the start place is left out of the head, while one at the
  // end place stays whole in the tail. Inserting in front of a picture thus keeps it exactly once.
  if (b.run < first.runs.size() && b.offset > 0 && !first.runs[b.run].picture) {
    Run part = first.runs[b.run];
    part.text.resize(b.offset);
    head.push_back(std::move(part));
  }
  // With runs "abc" and "def" and a range from run 0, offset 1 to run 1, offset 2, the head is "a"
  // and the tail is "f".
  std::vector<Run> tail;
  if (e.run < last.runs.size()) {
    Run part = last.runs[e.run];
    if (!part.picture) part.text.erase(0, e.offset);
    tail.push_back(std::move(part));
    tail.insert(tail.end(), last.runs.begin() + e.run + 1, last.runs.end());
  }
  return {std::move(head), std::move(tail)};
}

void Prepend(std::vector<Run> runs, Paragraph& para) {
  runs.insert(runs.end(), std::make_move_iterator(para.runs.begin()),
              std::make_move_iterator(para.runs.end()));
  para.runs = std::move(runs);
}

void Append(Paragraph& para, std::vector<Run> runs) {
  para.runs.insert(para.runs.end(), std::make_move_iterator(runs.begin()),
                   std::make_move_iterator(runs.end()));
}

// The blocks that take the place of the range: the inserted blocks with the text before the
// range joined to the first and the text after it joined to the last.
std::vector<Block> Compose(std::vector<Run> head, const ParaFormat& headFormat,
                           std::vector<Block> blocks, std::vector<Run> tail,
                           const ParaFormat& tailFormat) {
  std::vector<Block> out;
  // Two more than the blocks, for the case that they begin and end with a table and head and tail
  // each need a paragraph of their own.
  out.reserve(blocks.size() + 2);
  if (blocks.empty()) {
    // With nothing to insert, head and tail meet in one paragraph, so deleting across a paragraph
    // end keeps the first paragraph's format.
    Paragraph p{headFormat, std::move(head)};
    Append(p, std::move(tail));
    out.push_back(std::move(p));
  } else if (blocks.size() == 1 && std::holds_alternative<Paragraph>(blocks[0])) {
    // One replacement of a reference's text: the joined runs are given their room at once.
    std::vector<Run>& middle = std::get<Paragraph>(blocks[0]).runs;
    // A single inserted paragraph gives up its own format and only lends its runs to the paragraph
    // it lands in.
    Paragraph p{headFormat, std::move(head)};
    p.runs.reserve(p.runs.size() + middle.size() + tail.size());
    Append(p, std::move(middle));
    Append(p, std::move(tail));
    out.push_back(std::move(p));
  } else {
    if (auto* p = std::get_if<Paragraph>(&blocks.front())) {
      // With text before the range, the first block continues that paragraph and takes its format;
      // without such text it keeps its own.
      if (!head.empty()) p->format = headFormat;
      Prepend(std::move(head), *p);
    } else if (!head.empty()) {
      out.push_back(Paragraph{headFormat, std::move(head)});
    }
    // The tail joins a closing paragraph, which keeps its own format. Behind a closing table it
    // gets a new paragraph in the last paragraph's format, even when the tail is empty.
    const bool lastIsParagraph = std::holds_alternative<Paragraph>(blocks.back());
    for (Block& b : blocks) out.push_back(std::move(b));
    if (lastIsParagraph)
      Append(std::get<Paragraph>(out.back()), std::move(tail));
    else
      out.push_back(Paragraph{tailFormat, std::move(tail)});
  }
  for (Block& b : out)
    if (auto* p = std::get_if<Paragraph>(&b)) NormalizeRuns(*p);
  return out;
}

// Takes tables apart into the paragraphs of their cells, row by row, because a cell holds
// paragraphs and no blocks. The grid is lost; text and formats stay.
std::vector<Paragraph> Flatten(std::vector<Block> blocks) {
  std::vector<Paragraph> out;
  for (Block& b : blocks) {
    if (auto* p = std::get_if<Paragraph>(&b)) {
      out.push_back(std::move(*p));
      continue;
    }
    for (TableRow& row : std::get<Table>(b).rows)
      for (TableCell& cell : row.cells)
        for (Paragraph& p : cell.paragraphs) out.push_back(std::move(p));
  }
  return out;
}

// Replaces the range by blocks already in terms of the document's tables; returns the view
// offset behind them.
std::size_t Splice(Document& doc, const TextView& view, const Range& r,
                   std::vector<Block> blocks) {
  // Both references point into doc, so the runs are cut and the two formats copied before the
  // erase below removes the paragraphs.
  const Paragraph& first = ParagraphAt(doc, r.first);
  const Paragraph& last = ParagraphAt(doc, r.last);
  auto [head, tail] = Cut(first, r.begin, last, r.end);
  const ParaFormat headFormat = first.format, tailFormat = last.format;
  if (r.first.row < 0) {
    std::vector<Block> out =
        Compose(std::move(head), headFormat, std::move(blocks), std::move(tail), tailFormat);
    auto at = doc.blocks.begin() + static_cast<std::ptrdiff_t>(r.first.block);
    // The end is one past the last block, and erase returns the position where the new blocks go
    // in.
    at = doc.blocks.erase(at, doc.blocks.begin() + static_cast<std::ptrdiff_t>(r.last.block + 1));
    doc.blocks.insert(at, std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
  } else {
    // In a cell the blocks are flattened before Compose, so that head and tail join the first and
    // last inserted paragraph even if these came from a table. Compose then sees paragraphs alone,
    // and the second Flatten just unwraps them.
    std::vector<Block> flat;
    for (Paragraph& p : Flatten(std::move(blocks))) flat.push_back(std::move(p));
    std::vector<Paragraph> out =
        Flatten(Compose(std::move(head), headFormat, std::move(flat), std::move(tail), tailFormat));
    auto& paras =
        std::get<Table>(doc.blocks[r.first.block]).rows[r.first.row].cells[r.first.cell].paragraphs;
    auto at = paras.begin() + static_cast<std::ptrdiff_t>(r.first.para);
    at = paras.erase(at, paras.begin() + static_cast<std::ptrdiff_t>(r.last.para + 1));
    paras.insert(at, std::make_move_iterator(out.begin()), std::make_move_iterator(out.end()));
  }
  // What follows the range is unchanged, so its distance from the end of the text is too.
  const std::size_t after = view.Text().size() - r.endOffset;
  // view was built before the change, while the new length comes from a fresh view. If 4 of 10
  // bytes lay behind the range and the text now has 15, the result is 11.
  return TextView(doc).Text().size() - after;
}

// Gives a document without paragraphs an empty one, since AddressOf throws when it finds none.
void EnsureParagraph(Document& doc) {
  if (AllParagraphs(doc).empty()) doc.blocks.push_back(Paragraph{});
}

// Translates indices through tables in which position i holds the document's index for the
// fragment's i. With fonts {2, 0}, font 1 becomes 0 and font 5 becomes defaultFont; a colour
// outside its table becomes 0.
void MapFormat(CharFormat& f, const std::vector<int>& fonts, const std::vector<int>& colors,
               int defaultFont) {
  auto map = [](int value, const std::vector<int>& table, int fallback) {
    return value >= 0 && static_cast<std::size_t>(value) < table.size() ? table[value] : fallback;
  };
  f.font = map(f.font, fonts, defaultFont);
  f.color = map(f.color, colors, 0);
  f.highlight = map(f.highlight, colors, 0);
}

// The fragment's blocks with their indices turned into indices of the document's tables.
std::vector<Block> Adopt(Document& doc, const Document& fragment, const CharFormat* font) {
  std::vector<int> fonts, colors, styles;
  // Fonts are matched by name alone, so where the document already has the name, its own entry
  // wins over the fragment's.
  for (const Font& f : fragment.fonts) {
    int index = -1;
    for (std::size_t i = 0; i < doc.fonts.size() && index < 0; ++i)
      if (doc.fonts[i].name == f.name) index = static_cast<int>(i);
    if (index < 0) {
      index = static_cast<int>(doc.fonts.size());
      doc.fonts.push_back(f);
    }
    fonts.push_back(index);
  }
  for (const Color& c : fragment.colors)
    colors.push_back(c.automatic ? 0 : FindOrAddColor(doc, c.red, c.green, c.blue));
  // Styles are compared as a whole: one that shares its name with a document style but differs
  // otherwise is added as a new entry.
  for (const Style& s : fragment.styles) {
    int index = -1;
    for (std::size_t i = 0; i < doc.styles.size() && index < 0; ++i)
      if (doc.styles[i] == s) index = static_cast<int>(i);
    if (index < 0) {
      index = static_cast<int>(doc.styles.size());
      doc.styles.push_back(s);
    }
    styles.push_back(index);
  }
  // Lists are appended without a search for equal ones, so their indices just shift. With 3 lists
  // in the document, list 1 of the fragment becomes 4, and a negative index stays as it is.
  const int listOffset = static_cast<int>(doc.lists.size());
  doc.lists.insert(doc.lists.end(), fragment.lists.begin(), fragment.lists.end());

  std::vector<Block> blocks = fragment.blocks;
  // AllParagraphs takes a Document, so the copied blocks sit in a temporary one. The fragment
  // itself is not changed.
  Document holder;
  holder.blocks = std::move(blocks);
  for (Paragraph* p : AllParagraphs(holder)) {
    if (p->format.list >= 0) p->format.list += listOffset;
    p->format.style = p->format.style >= 0 &&
                              static_cast<std::size_t>(p->format.style) < styles.size()
                          ? styles[p->format.style]
                          : -1;
    for (Run& run : p->runs) {
      MapFormat(run.format, fonts, colors, doc.defaultFont);
      // This comes after MapFormat because font already holds an index of the document's table.
      // Bold, colours and the rest stay those of the fragment.
      if (font) {
        run.format.font = font->font;
        run.format.size = font->size;
      }
    }
    NormalizeRuns(*p);
  }
  // The explicit move is needed: a member of a local object would otherwise be copied on return.
  return std::move(holder.blocks);
}

// The paragraph's view text holds the needle (pictures stand for U+FFFC, as in TextView).
bool Holds(const Paragraph& para, std::string_view needle, std::string& scratch) {
  // The caller's buffer is reused from paragraph to paragraph. Joining the runs first lets a
  // needle be found that spans several of them; an empty needle matches any paragraph.
  scratch.clear();
  for (const Run& run : para.runs) scratch += run.picture ? std::string_view("\xEF\xBF\xBC") : std::string_view(run.text);
  return scratch.find(needle) != std::string::npos;
}

// The paragraph edited in a document of its own that borrows the document's tables.
std::vector<Block> EditAlone(Document& doc, Paragraph para, const std::function<void(Document&)>& edit) {
  // The tables are moved rather than copied, so doc is without them while edit runs, and edit must
  // work on the part it is given.
  Document part;
  part.fonts = std::move(doc.fonts);
  part.defaultFont = doc.defaultFont;
  part.colors = std::move(doc.colors);
  part.styles = std::move(doc.styles);
  part.lists = std::move(doc.lists);
  part.blocks.push_back(std::move(para));
  // The destructor returns the tables, with whatever edit added to them, on a normal return and on
  // an exception alike. It is declared after part and so is destroyed first, while part still
  // exists. The default font is not handed back.
  struct GiveBack {
    Document& doc;
    Document& part;
    ~GiveBack() {
      doc.fonts = std::move(part.fonts);
      doc.colors = std::move(part.colors);
      doc.styles = std::move(part.styles);
      doc.lists = std::move(part.lists);
    }
  } giveBack{doc, part};
  edit(part);
  return std::move(part.blocks);
}

}  // namespace

// Rebuilds the block list in one pass: blocks without a match are moved over, and each matching
// paragraph is replaced by what edit leaves in its part, be it none, one or several blocks. The
// result counts the paragraphs given to edit, not the occurrences of the needle.
std::size_t EditParagraphsHolding(Document& doc, std::string_view needle,
                                  const std::function<void(Document& part)>& edit) {
  std::size_t edited = 0;
  std::string text;
  std::vector<Block> blocks;
  blocks.reserve(doc.blocks.size());
  for (Block& block : doc.blocks) {
    if (auto* para = std::get_if<Paragraph>(&block)) {
      if (!Holds(*para, needle, text)) {
        blocks.push_back(std::move(block));
        continue;
      }
      ++edited;
      // EditAlone takes doc's tables but leaves doc.blocks alone, so the loop over it stays valid.
      for (Block& b : EditAlone(doc, std::move(*para), edit)) blocks.push_back(std::move(b));
      continue;
    }
    for (TableRow& row : std::get<Table>(block).rows)
      for (TableCell& cell : row.cells) {
        std::vector<Paragraph> paragraphs;
        for (Paragraph& para : cell.paragraphs) {
          if (!Holds(para, needle, text)) {
            paragraphs.push_back(std::move(para));
            continue;
          }
          ++edited;
          for (Paragraph& p : Flatten(EditAlone(doc, std::move(para), edit))) paragraphs.push_back(std::move(p));
        }
        // A cell keeps at least one paragraph, even when edit has removed all it held.
        if (paragraphs.empty()) paragraphs.emplace_back();
        cell.paragraphs = std::move(paragraphs);
      }
    blocks.push_back(std::move(block));
  }
  doc.blocks = std::move(blocks);
  return edited;
}

// Replaces the bytes from begin up to end of the view and returns the offset behind the new text.
// CR, LF and CR LF each start a new paragraph in the first one's format; an empty text deletes the
// range.
std::size_t ReplaceText(Document& doc, std::size_t begin, std::size_t end, std::string_view text) {
  EnsureParagraph(doc);
  TextView view(doc);
  Range r = Locate(doc, view, begin, end);
  const CharFormat format = ReferenceFormat(doc, r, begin == end);
  // The usual replacement, a text without line breaks inside one run of the format it takes,
  // is made in the run itself: what cutting and joining the paragraph gives, without copying
  // its runs.
  if (r.begin.paragraph == r.end.paragraph && r.begin.run == r.end.run &&
      text.find_first_of("\r\n") == std::string_view::npos) {
    Paragraph& para = ParagraphAt(doc, r.first);
    if (r.begin.run < para.runs.size()) {
      Run& run = para.runs[r.begin.run];
      // New text carries no field, so a run that belongs to one takes the long way. The formats
      // differ when an insertion at the start of a run takes the format of the run before it.
      if (!run.picture && run.field.empty() && run.format == format) {
        // Offsets 2 to 4 of "abcdef" replaced by "XYZ" give "abXYZef", and the result is begin +
        // 3.
        run.text.replace(r.begin.offset, r.end.offset - r.begin.offset, text);
        NormalizeRuns(para);
        return begin + text.size();
      }
    }
  }
  const ParaFormat paraFormat = ParagraphAt(doc, r.first).format;
  std::vector<Block> blocks;
  if (!text.empty()) {
    Paragraph line{paraFormat, {}};
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        blocks.push_back(std::move(line));
        line = Paragraph{paraFormat, {}};
        continue;
      }
      std::size_t start = i;
      while (i + 1 < text.size() && text[i + 1] != '\r' && text[i + 1] != '\n') ++i;
      AppendText(line, text.substr(start, i + 1 - start), format);
    }
    // The last line is added even when empty. For "a\n" the blocks are "a" and an empty paragraph,
    // and the text after the range moves into the latter.
    blocks.push_back(std::move(line));
  }
  return Splice(doc, view, r, std::move(blocks));
}

std::size_t ReplaceWithDocument(Document& doc, std::size_t begin, std::size_t end,
                                const Document& fragment, bool useReferenceFont) {
  EnsureParagraph(doc);
  TextView view(doc);
  Range r = Locate(doc, view, begin, end);
  const CharFormat format = ReferenceFormat(doc, r, begin == end);
  // Adopt extends doc's tables but not its blocks, so the view and range found before still hold
  // for Splice. An empty fragment deletes the range.
  std::vector<Block> blocks = Adopt(doc, fragment, useReferenceFont ? &format : nullptr);
  return Splice(doc, view, r, std::move(blocks));
}

}  // namespace valdo::rtf
