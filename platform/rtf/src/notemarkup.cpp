/*
 * Converts between the note markup, a small HTML-like format, and the document model, and through
 * the model to RTF and plain text. MarkupReader walks the markup once, gathering runs in para_ and
 * moving each finished paragraph into the document; its list state decides what a line break
 * means. MarkupWriter goes the other way, with stacks of open lists and inline tags so that they
 * close in reverse order. A reader or writer object serves for one conversion, since Read and
 * Write move their result out.
 */
#include "platform/rtf/notemarkup.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <variant>
#include <vector>

#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"
#include "platform/text/utf.h"

namespace valdo::rtf {

namespace {

// Markup constants; part of the stored note format (NOTE-MARKUP.md).
constexpr std::string_view kLineBreak = "\r\n";
// Longest distance from '<' to '>' that still counts as a tag; beyond it the '<' is plain text.
constexpr std::size_t kMaxTagLength = 64;

struct Entity {
  std::string_view name;
  char character;
};
constexpr Entity kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}};

// Bytes outside the table pass through unchanged, so UTF-8 sequences survive even when the text
// comes in byte by byte.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    bool escaped = false;
    for (const Entity& e : kEntities)
      if (e.character == c) {
        out += e.name;
        escaped = true;
      }
    if (!escaped) out += c;
  }
}

// Reads the six hex digits after the '#' that follows "color": #ff8000 gives 0xFF8000, while fewer
// characters or one that is not a digit give -1. Only lower-case digits match, so the tag has to
// be lowered first, as Tag does.
int ParseColor(std::string_view tag) {
  std::size_t at = tag.find("color");
  if (at == std::string_view::npos) return -1;
  std::size_t hash = tag.find('#', at);
  if (hash == std::string_view::npos || hash + 7 > tag.size()) return -1;
  unsigned value = 0;
  for (std::size_t i = hash + 1; i < hash + 7; ++i) {
    char c = tag[i];
    int d = (c >= '0' && c <= '9') ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                     : -1;
    if (d < 0) return -1;
    value = value * 16 + static_cast<unsigned>(d);
  }
  return static_cast<int>(value);
}

class MarkupReader {
 public:
  Document Read(std::string_view markup) {
    // A paragraph a line, but for list items: room for them at once.
    doc_.blocks.reserve(static_cast<std::size_t>(std::count(markup.begin(), markup.end(), '\n')) + 1);
    for (std::size_t i = 0; i < markup.size();) {
      char c = markup[i];
      if (c == '\r' || c == '\n') {
        i += (c == '\r' && i + 1 < markup.size() && markup[i + 1] == '\n') ? 2 : 1;
        LineBreak();
      } else if (c == '<' && Tag(markup, i)) {
        afterBreak_ = false;
      } else if (c == '&') {
        Entity(markup, i);
      } else {
        std::size_t start = i;
        while (i < markup.size() && markup[i] != '<' && markup[i] != '&' && markup[i] != '\r' &&
               markup[i] != '\n')
          ++i;
        if (i == start) ++i;  // a '<' that starts no tag
        Text(markup.substr(start, i - start));
      }
    }
    // Saves what is still open. "a\r\n" gives two paragraphs, the second one empty, because
    // afterBreak_ is set; empty markup gives no paragraph at all.
    if (!lists_.empty())
      FinishItem();
    else if (!para_.runs.empty() || afterBreak_)
      Finish();
    return std::move(doc_);
  }

 private:
  CharFormat Format() const {
    CharFormat f = PlainCharFormat();
    f.bold = bold_ > 0;
    f.italic = italic_ > 0;
    f.underline = underline_ > 0;
    f.color = colors_.empty() ? 0 : colors_.back();
    return f;
  }

  ParaFormat ItemFormat() const {
    ParaFormat f;
    f.list = list_;
    f.listLevel = static_cast<int>(lists_.size()) - 1;
    return f;
  }

  // A new paragraph where the one before is finished (it has no runs left): its runs are
  // gathered in the room of the ones before, and the paragraph takes them at their count, one
  // allocation rather than one for each doubling.
  void Restart(const ParaFormat& format) {
    para_.format = format;
    para_.runs.clear();
  }

  // The paragraph keeps the format it began with; the next one starts with the format of the lists
  // open now.
  void Finish() {
    Paragraph done;
    done.format = para_.format;
    done.runs.reserve(para_.runs.size());
    std::move(para_.runs.begin(), para_.runs.end(), std::back_inserter(done.runs));
    doc_.blocks.push_back(std::move(done));
    Restart(lists_.empty() ? ParaFormat{} : ItemFormat());
  }

  // An item opened by an li tag counts even when it is empty. What follows a nested list in the
  // outer item has openedByLi_ false, so it makes a paragraph only when it has runs.
  void FinishItem() {
    if (openedByLi_ || !para_.runs.empty()) Finish();
    openedByLi_ = false;
  }

  void Text(std::string_view text) {
    afterBreak_ = false;
    // Text in a list but outside an item starts an item itself.
    if (!lists_.empty()) inItem_ = true;
    AppendText(para_, text, Format());
  }

  void LineBreak() {
    if (!lists_.empty()) {
      // In an item the break stays in the text as "\n"; between the tags of a list it is only
      // layout and is dropped.
      if (inItem_) AppendText(para_, "\n", Format());
      return;
    }
    if (!boundary_) Finish();
    boundary_ = false;
    afterBreak_ = true;
  }

  // Decodes once: "&amp;lt;" gives "&" and then the plain text "lt;". The names match exactly, so
  // "&LT;" keeps its '&' as text.
  void Entity(std::string_view markup, std::size_t& i) {
    for (const auto& e : kEntities)
      if (markup.substr(i, e.name.size()) == e.name) {
        i += e.name.size();
        Text(std::string_view(&e.character, 1));
        return;
      }
    ++i;
    Text("&");
  }

  // Handles the tag at markup[i] and moves past it; false when it is no tag of the markup.
  bool Tag(std::string_view markup, std::size_t& i) {
    std::size_t close = markup.find('>', i);
    // Returning false leaves i where it was, and Read then takes the '<' as text.
    if (close == std::string_view::npos || close - i > kMaxTagLength) return false;
    std::string tag = text::ToLowerAscii(markup.substr(i + 1, close - i - 1));
    // A '<' in between means that the '>' ends a later tag: in "a < b <i>" the first '<' is text.
    if (tag.find_first_of("<\r\n") != std::string::npos) return false;
    const bool end = !tag.empty() && tag[0] == '/';
    // For an end tag the slash is skipped. Without a space find gives npos and substr takes the
    // rest, so "/font" gives "font".
    std::string name = tag.substr(end ? 1 : 0, tag.find(' ') - (end ? 1 : 0));
    if (name == "b" || name == "i" || name == "u") {
      int& depth = name == "b" ? bold_ : name == "i" ? italic_ : underline_;
      // Nesting is counted, so after two opening tags a single end tag leaves the style on; a
      // stray end tag stays at 0.
      depth = end ? std::max(depth - 1, 0) : depth + 1;
    } else if (name == "font") {
      if (end) {
        if (!colors_.empty()) colors_.pop_back();
      } else {
        int rgb = ParseColor(tag);
        // A font tag without a usable colour still pushes 0, so that its end tag takes off this
        // entry and not an outer colour. 0xFF8000 splits into red 255, green 128 and blue 0.
        colors_.push_back(rgb < 0 ? 0
                                  : FindOrAddColor(doc_, static_cast<std::uint8_t>(rgb >> 16),
                                                   static_cast<std::uint8_t>(rgb >> 8),
                                                   static_cast<std::uint8_t>(rgb)));
      }
    } else if (name == "ul" || name == "ol") {
      end ? CloseList() : OpenList(name == "ol");
    } else if (name == "li") {
      end ? CloseItem() : OpenItem();
    } else {
      return false;
    }
    i = close + 1;
    return true;
  }

  // A nested list stays in the model list of the outermost one and at most adds a level. The text
  // before it is finished first, so that it does not slip into the new list.
  void OpenList(bool numbered) {
    if (lists_.empty()) {
      if (!para_.runs.empty()) Finish();
      list_ = static_cast<int>(doc_.lists.size());
      doc_.lists.push_back(List{});
    } else {
      FinishItem();
    }
    lists_.push_back(numbered);
    auto& levels = doc_.lists[list_].levels;
    // The first list at a depth sets the number format of that level; a later one at the same
    // depth under the same outer list finds the level there. Lists nested deeper than nine add
    // none.
    if (levels.size() < lists_.size() && levels.size() < 9)
      levels.push_back(ListLevel{numbered ? NumberFormat::Decimal : NumberFormat::Bullet, 1});
    Restart(ItemFormat());
    inItem_ = openedByLi_ = boundary_ = false;
  }

  void CloseList() {
    if (lists_.empty()) return;
    FinishItem();
    lists_.pop_back();
    if (lists_.empty()) {
      Restart(ParaFormat{});
      list_ = -1;
      inItem_ = false;
      boundary_ = true;
    } else {
      Restart(ItemFormat());
      inItem_ = true;  // back in the item that holds the nested list
    }
  }

  void OpenItem() {
    if (lists_.empty()) return;
    // Ends an item whose end tag was left out.
    FinishItem();
    Restart(ItemFormat());
    inItem_ = openedByLi_ = true;
  }

  void CloseItem() {
    // An end tag without an open item changes nothing.
    if (!inItem_) return;
    FinishItem();
    Restart(ItemFormat());
    inItem_ = false;
  }

  Document doc_ = NewDocument();
  Paragraph para_;
  // How many tags of each style are open; above 0 the style is on.
  int bold_ = 0, italic_ = 0, underline_ = 0;
  // Colour indexes of the open font tags, the innermost last.
  std::vector<int> colors_;
  std::vector<bool> lists_;  // open lists, numbered or not
  int list_ = -1;            // the model list of the open top-level list
  bool inItem_ = false, openedByLi_ = false;
  bool boundary_ = false;    // a list just ended: the next line break is its separator
  bool afterBreak_ = false;  // the last thing read was a paragraph break
};

class MarkupWriter {
 public:
  explicit MarkupWriter(const Document& doc) : doc_(doc) {}

  std::string Write() {
    bool first = true;
    int currentList = -1;
    for (const Paragraph& para : Paragraphs()) {
      // The cast turns a negative index into a huge one, so one comparison sends both a negative
      // index and one past the table to -1.
      const int list = static_cast<std::size_t>(para.format.list) < doc_.lists.size()
                           ? para.format.list
                           : -1;
      // A new line starts for a plain paragraph and where a list begins; items that go on in the
      // same list follow without a break. Plain paragraphs "a" and "b" give "a\r\nb".
      if (list < 0 || list != currentList || lists_.empty()) {
        CloseLists();
        if (!first) out_ += kLineBreak;
        currentList = list;
      }
      first = false;
      if (list < 0) {
        Inline(para.runs);
        continue;
      }
      OpenLevel(para.format.listLevel, list);
      out_ += "<li>";
      Inline(para.runs);
      // The item stays open, since a deeper paragraph that comes next has to nest inside it.
      itemOpen_.back() = true;
    }
    CloseLists();
    return std::move(out_);
  }

 private:
  // The document's paragraphs, a table row becoming one paragraph with tabs between its cells.
  std::vector<Paragraph> Paragraphs() const {
    std::vector<Paragraph> out;
    for (const Block& block : doc_.blocks) {
      if (const auto* para = std::get_if<Paragraph>(&block)) {
        out.push_back(*para);
        continue;
      }
      for (const TableRow& row : std::get<Table>(block).rows) {
        // A cell "a" beside a cell with the paragraphs "b" and "c" gives the line "a\tb c".
        Paragraph line;
        for (std::size_t c = 0; c < row.cells.size(); ++c) {
          if (c) line.runs.push_back(Run{"\t", {}, {}, std::nullopt});
          const auto& paras = row.cells[c].paragraphs;
          for (std::size_t p = 0; p < paras.size(); ++p) {
            if (p) line.runs.push_back(Run{" ", {}, {}, std::nullopt});
            line.runs.insert(line.runs.end(), paras[p].runs.begin(), paras[p].runs.end());
          }
        }
        out.push_back(std::move(line));
      }
    }
    return out;
  }

  bool Numbered(int list, std::size_t level) const {
    const auto& levels = doc_.lists[list].levels;
    // A level the list does not define counts as a bullet. Formats other than Bullet and None
    // become ol, so the exact numbering style is not kept.
    NumberFormat f = level < levels.size() ? levels[level].format : NumberFormat::Bullet;
    return f != NumberFormat::Bullet && f != NumberFormat::None;
  }

  // Brings the open lists to the depth of the next item: deeper ones close, an open item at the
  // same depth ends, and missing lists open. Bullet items a, b and c at levels 0, 1 and 0 give
  // <ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>.
  void OpenLevel(int level, int list) {
    // Levels out of range are clamped: -1 gives depth 1 and 12 gives depth 9.
    const std::size_t depth = static_cast<std::size_t>(std::clamp(level, 0, 8)) + 1;
    while (lists_.size() > depth) CloseOne();
    if (lists_.size() == depth && itemOpen_.back()) {
      out_ += "</li>";
      itemOpen_.back() = false;
    }
    while (lists_.size() < depth) {
      const bool numbered = Numbered(list, lists_.size());
      out_ += numbered ? "<ol>" : "<ul>";
      lists_.push_back(numbered);
      itemOpen_.push_back(false);
    }
  }

  void CloseOne() {
    if (itemOpen_.back()) out_ += "</li>";
    out_ += lists_.back() ? "</ol>" : "</ul>";
    lists_.pop_back();
    itemOpen_.pop_back();
  }

  void CloseLists() {
    while (!lists_.empty()) CloseOne();
  }

  void Inline(const std::vector<Run>& runs) {
    std::vector<std::string> open;
    for (const Run& run : runs) {
      // Pictures have no form in the markup and are left out.
      if (run.picture) continue;
      // The order font, b, i, u is fixed, so neighbouring runs can share their first tags and only
      // the rest is closed and opened. Bold "a" followed by bold italic "b" gives
      // <b>a<i>b</i></b>; a change of colour closes everything.
      std::vector<std::string> wanted;
      const int c = run.format.color;
      if (c > 0 && static_cast<std::size_t>(c) < doc_.colors.size() &&
          !doc_.colors[c].automatic) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "font color=\"#%02X%02X%02X\"", doc_.colors[c].red,
                      doc_.colors[c].green, doc_.colors[c].blue);
        wanted.push_back(buf);
      }
      if (run.format.bold) wanted.push_back("b");
      if (run.format.italic) wanted.push_back("i");
      if (run.format.underline) wanted.push_back("u");
      std::size_t keep = 0;
      while (keep < open.size() && keep < wanted.size() && open[keep] == wanted[keep]) ++keep;
      while (open.size() > keep) Close(open);
      for (std::size_t k = keep; k < wanted.size(); ++k) {
        out_ += '<' + wanted[k] + '>';
        open.push_back(wanted[k]);
      }
      for (char ch : run.text) {
        // Within an item MarkupReader turns this back into "\n"; in a plain paragraph it reads as
        // a paragraph break.
        if (ch == '\n')
          out_ += kLineBreak;
        else
          AppendEscaped(out_, std::string_view(&ch, 1));
      }
    }
    while (!open.empty()) Close(open);
  }

  void Close(std::vector<std::string>& open) {
    // The reference points into `open`, so the name has to be written before the pop. An end tag
    // carries the name alone, hence the cut at the first space.
    const std::string& tag = open.back();
    out_ += "</" + tag.substr(0, tag.find(' ')) + '>';
    open.pop_back();
  }

  const Document& doc_;
  std::string out_;
  // Grow and shrink together, one entry for each open list: whether it is numbered, and whether
  // its last item still lacks an end tag.
  std::vector<bool> lists_, itemOpen_;
};

}  // namespace

Document NoteMarkupToDocument(std::string_view markup) { return MarkupReader().Read(markup); }

std::string DocumentToNoteMarkup(const Document& doc) { return MarkupWriter(doc).Write(); }

std::string RtfToNoteMarkup(std::string_view rtf) { return DocumentToNoteMarkup(ReadRtf(rtf)); }

std::string NoteMarkupToRtf(std::string_view markup, unsigned codePage) {
  return WriteRtf(NoteMarkupToDocument(markup), WriteOptions{codePage});
}

// Judges by comparison with a one-letter note instead of converting the whole document. The tables
// must equal that note's, and the paragraphs may hold only text in its format, with bold, italic
// and underline left free.
bool ReadsBackFromNoteMarkup(const Document& doc, std::string_view face, int halfPoints) {
  if (face.empty() || doc.blocks.empty()) return false;
  // The tables and the one text format of such a read-back, taken from one of a word.
  Document word = ReadRtf(NoteMarkupToRtf("x"));
  // The sample needs the same font step as a real read-back, since it changes both the run format
  // and the font table compared below.
  SetFontOfAllText(word, face, halfPoints);
  const auto* sample = std::get_if<Paragraph>(&word.blocks.front());
  if (!sample || sample->runs.size() != 1) return false;
  const CharFormat plain = sample->runs.front().format;
  if (doc.fonts != word.fonts || doc.defaultFont != word.defaultFont || doc.colors != word.colors ||
      doc.styles != word.styles || doc.lists != word.lists || doc.info != word.info)
    return false;
  bool text = false;
  for (const Block& block : doc.blocks) {
    const auto* para = std::get_if<Paragraph>(&block);
    if (!para || para->format != sample->format) return false;
    for (const Run& run : para->runs) {
      if (run.picture || !run.field.empty() || run.text.empty()) return false;
      CharFormat format = run.format;
      // The markup has tags for these three, so they may differ from the sample.
      format.bold = format.italic = format.underline = false;
      if (format != plain) return false;
      // A line break or page break becomes a paragraph in the markup.
      for (char c : run.text)
        if (static_cast<unsigned char>(c) < 0x20) return false;
      text = true;
    }
  }
  // The store drops the line break an empty last paragraph would leave.
  return text && !std::get<Paragraph>(doc.blocks.back()).runs.empty();
}

std::string NoteMarkupToPlainText(std::string_view markup) {
  return DocumentToPlainText(NoteMarkupToDocument(markup));
}

// CR LF, a lone CR and a lone LF each become one CR LF, and the four special characters become
// entities: "a\nb<" gives "a\r\nb&lt;".
std::string PlainTextToNoteMarkup(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    char c = utf8[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
      out += kLineBreak;
    } else {
      AppendEscaped(out, utf8.substr(i, 1));
    }
  }
  return out;
}

}  // namespace valdo::rtf
