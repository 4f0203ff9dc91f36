/*
 * Turns a document into RTF text, built up in a single string. The font, colour, style and list
 * tables go out before the body, which refers to their entries by number: the model index as it
 * is, or plus one for lists. Each paragraph writes its own properties, then its runs, split by
 * field and grouped by character format, with the text passing through one escaping routine.
 * Tables reuse the paragraph path for the contents of their cells.
 */
#include "platform/rtf/writer.h"

#include <functional>
#include <string_view>
#include <variant>

#include "charsets.h"
#include "platform/text/utf.h"

namespace valdo::rtf {

namespace {

// \levelnfc numbers; part of the file format.
int NfcOf(NumberFormat format) {
  // A value outside the enumerators falls through to the final return and is written as decimal.
  switch (format) {
    case NumberFormat::Bullet: return 23;
    case NumberFormat::Decimal: return 0;
    case NumberFormat::UpperRoman: return 1;
    case NumberFormat::LowerRoman: return 2;
    case NumberFormat::UpperLetter: return 3;
    case NumberFormat::LowerLetter: return 4;
    case NumberFormat::None: return 255;
  }
  return 0;
}

// ParaProps deals with Bullet and None before it calls this, so in practice the default stands for
// Decimal.
const char* OldListWords(NumberFormat format) {
  switch (format) {
    case NumberFormat::UpperRoman: return "\\pnucrm";
    case NumberFormat::LowerRoman: return "\\pnlcrm";
    case NumberFormat::UpperLetter: return "\\pnucltr";
    case NumberFormat::LowerLetter: return "\\pnlcltr";
    default: return "\\pndec";
  }
}

// Table entries end at ';', so a name cannot hold one.
std::string TableName(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != ';') out += c;
  return out;
}

// Info writes the key unescaped as a control word, so a key must match this list exactly, case
// included.
bool IsInfoKey(std::string_view key) {
  static constexpr std::string_view kKeys[] = {
      "title", "subject", "author", "manager", "company", "operator",
      "category", "keywords", "comment", "doccomm", "hlinkbase"};
  for (std::string_view k : kKeys)
    if (k == key) return true;
  return false;
}

// Keeps references to the document and the pump, so both must outlive it. Write moves the finished
// string out, which makes an object good for one call.
class RtfWriter {
 public:
  RtfWriter(const Document& doc, unsigned codePage, const std::function<void()>& pump)
      : doc_(doc), codePage_(codePage), pump_(pump) {}

  std::string Write() {
    // The text of a large document is tens of megabytes: room for it at once, rather than
    // copied at each doubling of the string (room not written to costs no memory).
    out_.reserve(EstimatedSize());
    out_ += "{\\rtf1\\ansi\\ansicpg";
    Num(static_cast<int>(codePage_));
    out_ += "\\deff";
    Num(doc_.defaultFont >= 0 ? doc_.defaultFont : 0);
    out_ += "\\uc1\r\n";
    Fonts();
    Colors();
    Styles();
    Lists();
    Info();
    constexpr size_t kBlocksPerPump = 1024;
    size_t written = 0;
    for (const Block& block : doc_.blocks) {
      // Runs before block 1024, 2048 and so on. A table counts as one block however many rows it
      // has.
      if (pump_ && ++written % kBlocksPerPump == 0) pump_();
      if (const auto* para = std::get_if<Paragraph>(&block)) {
        ParagraphText(*para, false);
        out_ += "\\par\r\n";
      } else {
        TableText(std::get<Table>(block));
      }
    }
    out_ += "}\r\n";
    // out_ is a member, so without the move the whole text would be copied.
    return std::move(out_);
  }

 private:
  void Num(int value) { out_ += std::to_string(value); }
  void Word(const char* word, int value) {
    out_ += word;
    Num(value);
  }

  void Hex(unsigned char byte) {
    static const char kDigits[] = "0123456789abcdef";
    out_ += "\\'";
    out_ += kDigits[byte >> 4];
    out_ += kDigits[byte & 15];
  }

  void Unicode(char32_t cp) {
    auto one = [this](unsigned unit) {
      Word("\\u", unit > 32767 ? static_cast<int>(unit) - 65536 : static_cast<int>(unit));
      out_ += '?';
    };
    if (cp >= 0x10000) {
      cp -= 0x10000;
      one(0xD800 + (cp >> 10));
      one(0xDC00 + (cp & 0x3FF));
    } else {
      one(cp);
    }
  }

  // Printable ASCII but the three RTF specials is written as it is.
  static bool Plain(char c) { return c >= 0x20 && c < 0x7F && c != '\\' && c != '{' && c != '}'; }

  void Escaped(std::string_view utf8) {
    for (std::size_t pos = 0; pos < utf8.size();) {
      std::size_t end = pos;
      while (end < utf8.size() && Plain(utf8[end])) ++end;
      if (end != pos) {
        // Copies a whole stretch of plain characters at once; the decoding below is reached just
        // for a character that needs care, and moves pos past it.
        out_.append(utf8, pos, end - pos);
        pos = end;
        continue;
      }
      char32_t cp = text::NextCodePoint(utf8, pos);
      switch (cp) {
        case '\\': out_ += "\\\\"; break;
        case '{': out_ += "\\{"; break;
        case '}': out_ += "\\}"; break;
        // The space ends the control word and is not text; without it a following letter would
        // become part of the word's name.
        case '\t': out_ += "\\tab "; break;
        case '\n': out_ += "\\line "; break;
        case '\f': out_ += "\\page "; break;
        default:
          // Control characters not handled above match neither branch and are dropped, '\r' among
          // them, so "\r\n" comes out as a single \line.
          if (cp >= 0x80)
            Unicode(cp);
          else if (cp >= 0x20)
            out_ += static_cast<char>(cp);
      }
    }
  }

  // Font names are written in their own character set when it holds them, as older readers
  // take the font table without \u.
  void FontName(const Font& font) {
    const std::string name = TableName(font.name);
    const unsigned cp = CodePageOfCharset(font.charset, codePage_);
    const std::string bytes = text::Utf8ToCodePage(name, cp);
    if (text::CodePageToUtf8(bytes, cp) != name) {
      Escaped(name);
      return;
    }
    bool trail = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      const unsigned char b = static_cast<unsigned char>(c);
      // The second byte of a double-byte character can be in the ASCII range, yet it is written in
      // hex like the first, so the pair stays together: 0x83 0x41 becomes \'83\'41, not \'83A.
      if (trail || b >= 0x80 || c == '\\' || c == '{' || c == '}')
        Hex(b);
      else if (b >= 0x20)
        out_ += c;
      trail = !trail && b >= 0x80 && EndsWithLeadByte(bytes.substr(0, i + 1), cp);
    }
  }

  void Fonts() {
    out_ += "{\\fonttbl";
    for (std::size_t i = 0; i < doc_.fonts.size(); ++i) {
      const Font& font = doc_.fonts[i];
      Word("{\\f", static_cast<int>(i));
      // The family joins the \f to form one word: "swiss" gives \fswiss.
      if (!font.family.empty()) out_ += "\\f" + font.family;
      Word("\\fcharset", font.charset);
      if (font.pitch) Word("\\fprq", font.pitch);
      out_ += ' ';
      FontName(font);
      out_ += ";}";
    }
    out_ += "}\r\n";
  }

  void Colors() {
    if (doc_.colors.empty()) return;
    out_ += "{\\colortbl";
    for (const Color& c : doc_.colors) {
      // An automatic colour is an empty entry, but its ';' still takes up an index, so the colours
      // after it keep their numbers.
      if (!c.automatic) {
        Word("\\red", c.red);
        Word("\\green", c.green);
        Word("\\blue", c.blue);
      }
      out_ += ';';
    }
    out_ += "}\r\n";
  }

  void Styles() {
    if (doc_.styles.empty()) return;
    out_ += "{\\stylesheet";
    for (std::size_t i = 0; i < doc_.styles.size(); ++i) {
      const Style& style = doc_.styles[i];
      // Character and paragraph styles share one numbering, the index in doc_.styles, which
      // ParaProps writes after \s. The \* lets a reader that does not know \cs skip the entry.
      Word(style.character ? "{\\*\\cs" : "{\\s", static_cast<int>(i));
      out_ += ' ';
      Escaped(TableName(style.name));
      out_ += ";}";
    }
    out_ += "}\r\n";
  }

  void Lists() {
    if (doc_.lists.empty()) return;
    out_ += "{\\*\\listtable";
    for (std::size_t i = 0; i < doc_.lists.size(); ++i) {
      Word("{\\list\\listtemplateid", static_cast<int>(i + 1));
      std::vector<ListLevel> levels = doc_.lists[i].levels;
      // A list without levels gets one default level, so that its entry still defines something to
      // refer to.
      if (levels.empty()) levels.push_back(ListLevel{});
      for (std::size_t k = 0; k < levels.size(); ++k) {
        const int nfc = NfcOf(levels[k].format);
        Word("\r\n{\\listlevel\\levelnfc", nfc);
        Word("\\levelnfcn", nfc);
        Word("\\leveljc0\\levelfollow0\\levelstartat", levels[k].start);
        if (levels[k].format == NumberFormat::Bullet) {
          // The text of a level starts with its length: \'01 is one character, the bullet, whose
          // own fallback is the '?'.
          out_ += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
        } else if (levels[k].format == NumberFormat::None) {
          out_ += "{\\leveltext\\'00;}{\\levelnumbers;}";
        } else {
          out_ += "{\\leveltext\\'02";
          // The two characters are a placeholder, the byte k for the number of level k, and a full
          // stop. \levelnumbers then gives the placeholder's position, 1. The second level (k = 1)
          // thus begins \'02\'01.
          Hex(static_cast<unsigned char>(k));
          out_ += ".;}{\\levelnumbers\\'01;}";
        }
        Word("\\fi-360\\li", 720 * static_cast<int>(k + 1));
        out_ += '}';
      }
      Word("\\listid", static_cast<int>(i + 1));
      out_ += "}\r\n";
    }
    out_ += "}\r\n{\\*\\listoverridetable";
    // One override per list, with the same number as the list: index 0 becomes \ls1. Numbers start
    // at 1 because the reader's ResolvedPara takes an \ls of 0 as no list.
    for (std::size_t i = 0; i < doc_.lists.size(); ++i) {
      Word("{\\listoverride\\listid", static_cast<int>(i + 1));
      Word("\\listoverridecount0\\ls", static_cast<int>(i + 1));
      out_ += '}';
    }
    out_ += "}\r\n";
  }

  void Info() {
    bool open = false;
    for (const auto& [key, value] : doc_.info) {
      if (!IsInfoKey(key)) continue;
      // The group is opened at the first key that is kept, so a document without one gets no empty
      // \info.
      if (!open) out_ += "{\\info";
      open = true;
      out_ += "{\\" + key + ' ';
      Escaped(value);
      out_ += '}';
    }
    if (open) out_ += "}\r\n";
  }

  void ParaProps(const ParaFormat& f, bool inTable) {
    // \pard resets the paragraph to its defaults, which is why zero values can be left out below.
    // It also clears \intbl, so that has to come after it.
    out_ += "\\pard";
    if (inTable) out_ += "\\intbl";
    switch (f.alignment) {
      case Alignment::Left: break;
      case Alignment::Center: out_ += "\\qc"; break;
      case Alignment::Right: out_ += "\\qr"; break;
      case Alignment::Justify: out_ += "\\qj"; break;
    }
    if (f.leftIndent) Word("\\li", f.leftIndent);
    if (f.rightIndent) Word("\\ri", f.rightIndent);
    if (f.firstLineIndent) Word("\\fi", f.firstLineIndent);
    if (f.spaceBefore) Word("\\sb", f.spaceBefore);
    if (f.spaceAfter) Word("\\sa", f.spaceAfter);
    if (f.lineSpacing) Word("\\sl", f.lineSpacing);
    if (f.lineSpacingMultiple) out_ += "\\slmult1";
    if (f.style >= 0) Word("\\s", f.style);
    // An index outside the list table is written as no list, since its \ls would have no override
    // to point to.
    if (f.list >= 0 && static_cast<std::size_t>(f.list) < doc_.lists.size()) {
      Word("\\ls", f.list + 1);
      Word("\\ilvl", f.listLevel);
      // The older numbering words, for readers that know no list table.
      const auto& levels = doc_.lists[f.list].levels;
      // The cast turns a negative level into a huge number, so it takes the default level just as
      // one past the end does.
      const ListLevel level =
          static_cast<std::size_t>(f.listLevel) < levels.size() ? levels[f.listLevel] : ListLevel{};
      // These words do not compete with \ls in our own reader: ResolvedPara turns to them when the
      // override number gives no list.
      if (level.format == NumberFormat::Bullet) {
        out_ += "{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\u8226?}}";
      } else if (level.format != NumberFormat::None) {
        out_ += "{\\*\\pn\\pnlvlbody";
        out_ += OldListWords(level.format);
        Word("\\pnstart", level.start);
        out_ += "\\pnindent360{\\pntxta.}}";
      }
    }
  }

  // Meant for a newly opened group, where nothing is set yet: attributes that are off and colour 0
  // need no word.
  void CharProps(const CharFormat& f) {
    if (f.font >= 0) Word("\\f", f.font);
    Word("\\fs", f.size);
    if (f.bold) out_ += "\\b";
    if (f.italic) out_ += "\\i";
    if (f.underline) out_ += "\\ul";
    if (f.strike) out_ += "\\strike";
    if (f.color) Word("\\cf", f.color);
    if (f.highlight) Word("\\highlight", f.highlight);
  }

  void PictureText(const Picture& pic) {
    out_ += pic.format == PictureFormat::Png ? "{\\pict\\pngblip" : "{\\pict\\jpegblip";
    Word("\\picw", pic.width);
    Word("\\pich", pic.height);
    Word("\\picwgoal", pic.goalWidth);
    Word("\\pichgoal", pic.goalHeight);
    Word("\\picscalex", pic.scaleX);
    Word("\\picscaley", pic.scaleY);
    static const char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < pic.data.size(); ++i) {
      // Breaks the data after each 64 bytes, or 128 digits. The break at i = 0 also ends the
      // \picscaley number, which would otherwise run into the first hex digits.
      if (i % 64 == 0) out_ += "\r\n";
      unsigned char b = static_cast<unsigned char>(pic.data[i]);
      out_ += kDigits[b >> 4];
      out_ += kDigits[b & 15];
    }
    out_ += '}';
  }

  // Whether a run's format can be written as changes from the one before it in the same
  // group: a run without a font or size after one with another needs a group of its own.
  static bool Changeable(const CharFormat& from, const CharFormat& to) {
    // Going from font 2 to font -1 is refused, as \f cannot take a font back; two runs that both
    // have font -1 can share a group.
    return (to.font >= 0 || to.font == from.font) && to.size > 0;
  }

  // Earlier settings last until the group closes, so what CharProps may omit must be switched off
  // here: bold followed by plain italic gives \b0\i, and a return to colour 0 is written as \cf0.
  void CharChanges(const CharFormat& from, const CharFormat& to) {
    if (to.font != from.font) Word("\\f", to.font);
    if (to.size != from.size) Word("\\fs", to.size);
    if (to.bold != from.bold) out_ += to.bold ? "\\b" : "\\b0";
    if (to.italic != from.italic) out_ += to.italic ? "\\i" : "\\i0";
    if (to.underline != from.underline) out_ += to.underline ? "\\ul" : "\\ulnone";
    if (to.strike != from.strike) out_ += to.strike ? "\\strike" : "\\strike0";
    if (to.color != from.color) Word("\\cf", to.color);
    if (to.highlight != from.highlight) Word("\\highlight", to.highlight);
  }

  // Runs [begin, end): text runs share a group, each format written as its changes from the
  // one before, rather than a group with every word of its format per run (a third of the
  // bytes of a detail, and as many fewer words to read); a picture is a group of its own.
  void RunsText(const std::vector<Run>& runs, std::size_t begin, std::size_t end) {
    // The format of the last text run in the open group, or null when no group is open. It points
    // into runs, which must not change meanwhile.
    const CharFormat* open = nullptr;
    auto close = [&] {
      if (open) out_ += '}';
      open = nullptr;
    };
    for (std::size_t i = begin; i < end; ++i) {
      const Run& run = runs[i];
      if (run.picture) {
        close();
        out_ += '{';
        CharProps(run.format);
        PictureText(*run.picture);
        out_ += '}';
        continue;
      }
      if (open && Changeable(*open, run.format)) {
        // The space is needed to end a control word. When the format did not change no word was
        // written, and a space would show up as text.
        const std::size_t mark = out_.size();
        CharChanges(*open, run.format);
        if (out_.size() != mark) out_ += ' ';
      } else {
        close();
        out_ += '{';
        CharProps(run.format);
        out_ += ' ';
      }
      Escaped(run.text);
      open = &run.format;
    }
    close();
  }

  // A little more than the text usually takes: its runs' text, and the control words of runs,
  // paragraphs and cells.
  std::size_t EstimatedSize() const {
    // A rough figure is enough, as the string still grows if it proves low. Picture data is not
    // counted.
    auto paragraph = [](const Paragraph& p) {
      std::size_t size = 64;
      for (const Run& run : p.runs) size += run.text.size() + run.field.size() + 48;
      return size;
    };
    std::size_t size = 4096;
    for (const Block& block : doc_.blocks) {
      if (const auto* para = std::get_if<Paragraph>(&block)) {
        size += paragraph(*para);
        continue;
      }
      for (const TableRow& row : std::get<Table>(block).rows)
        for (const TableCell& cell : row.cells) {
          size += 160;
          for (const Paragraph& p : cell.paragraphs) size += paragraph(p);
        }
    }
    return size;
  }

  void ParagraphText(const Paragraph& para, bool inTable) {
    ParaProps(para.format, inTable);
    const auto& runs = para.runs;
    for (std::size_t i = 0; i < runs.size();) {
      const std::string& field = runs[i].field;
      // Neighbouring runs with the same instruction become one \field. Runs without a field have
      // an empty string and are gathered the same way.
      std::size_t end = i + 1;
      while (end < runs.size() && runs[end].field == field) ++end;
      if (field.empty()) {
        RunsText(runs, i, end);
      } else {
        out_ += "{\\field{\\*\\fldinst ";
        Escaped(field);
        out_ += "}{\\fldrslt ";
        RunsText(runs, i, end);
        out_ += "}}";
      }
      i = end;
    }
  }

  void TableText(const Table& table) {
    for (const TableRow& row : table.rows) {
      Word("\\trowd\\trgaph", row.gap);
      Word("\\trleft", row.left);
      for (const TableCell& cell : row.cells) {
        // \cellx ends a cell's definition, so the border words must come before it and be repeated
        // for each cell. The whole definition precedes the row's contents.
        if (row.borders)
          out_ += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                  "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        Word("\\cellx", cell.rightEdge);
      }
      out_ += "\r\n";
      for (const TableCell& cell : row.cells) {
        // An empty cell still needs \pard\intbl, so that its \cell is read as part of the table.
        if (cell.paragraphs.empty()) ParagraphText(Paragraph{}, true);
        for (std::size_t p = 0; p < cell.paragraphs.size(); ++p) {
          // \par goes between paragraphs but not after the last, which \cell ends; one more would
          // add an empty paragraph to the cell.
          if (p) out_ += "\\par\r\n";
          ParagraphText(cell.paragraphs[p], true);
        }
        out_ += "\\cell\r\n";
      }
      out_ += "\\row\r\n";
    }
  }

  const Document& doc_;
  unsigned codePage_;
  const std::function<void()>& pump_;
  std::string out_;
};

}  // namespace

std::string WriteRtf(const Document& doc, const WriteOptions& options) {
  unsigned codePage = options.codePage ? options.codePage : text::AnsiCodePage();
  if (!text::IsKnownCodePage(codePage)) codePage = 1252;
  return RtfWriter(doc, codePage, options.pump).Write();
}

}  // namespace valdo::rtf
