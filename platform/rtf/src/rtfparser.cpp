/*
 * Turns a stream of RTF tokens into a Document in one pass. Parse hands each token to a handler,
 * and a stack with one state per open group gives formatting its scope; the destination in the top
 * state decides where text goes. Bytes of a code page gather in bytes_ and are converted by
 * FlushBytes before a word or brace can change the font or destination they belong to. Body text
 * gathers in para_, which words that end a paragraph or cell pass on to the body builder. Parse
 * moves its result out, so a parser serves one document.
 */
#include "rtfparser.h"

#include <algorithm>
#include <utility>

#include "charsets.h"
#include "platform/rtf/error.h"
#include "platform/rtf/reader.h"
#include "platform/text/utf.h"

namespace valdo::rtf {

namespace {

// Lengths beyond about 70 inches and sizes beyond 1638 points are damage, not layout.
constexpr int kMaxLength = 100000;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxUc = 10;

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }
int ClampLength(int value) { return Clamp(value, -kMaxLength, kMaxLength); }

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return std::string(s.substr(b, e - b));
}

// \levelnfc numbers; part of the file format.
NumberFormat FormatOfNfc(int nfc) {
  switch (nfc) {
    case 1: return NumberFormat::UpperRoman;
    case 2: return NumberFormat::LowerRoman;
    case 3: return NumberFormat::UpperLetter;
    case 4: return NumberFormat::LowerLetter;
    case 23: return NumberFormat::Bullet;
    case 255: return NumberFormat::None;
    default: return NumberFormat::Decimal;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDestination(Kw kw) {
  switch (kw) {
    case Kw::FontTable: case Kw::ColorTable: case Kw::StyleSheet: case Kw::Info:
    case Kw::InfoText: case Kw::ListTable: case Kw::ListDef: case Kw::ListLevel:
    case Kw::ListOverrideTable: case Kw::ListOverride: case Kw::Pict: case Kw::ShapePicture:
    case Kw::Field: case Kw::FieldInst: case Kw::FieldResult: case Kw::OldList: case Kw::Upr:
    case Kw::Ud: case Kw::SkipDest: case Kw::PassDest:
      return true;
    default:
      return false;
  }
}

}  // namespace

RtfParser::RtfParser(std::string_view rtf, std::vector<std::string>* warnings)
    : lexer_(rtf), warnings_(warnings), body_(doc_.blocks) {}

Document RtfParser::Parse() {
  constexpr unsigned kTokensPerPump = 1u << 16;
  unsigned tokens = 0;
  while (!documentEnded_) {
    // The counter is compared with a multiple of 65536 tokens, so the callback costs little
    // between calls.
    if (pump_ && ++tokens % kTokensPerPump == 0) pump_();
    Token t = lexer_.Next();
    if (t.kind == Token::End) break;
    // What stands before the first brace, such as a byte order mark, belongs to no group, and the
    // handlers need a state on the stack.
    if (stack_.empty() && t.kind != Token::Open) continue;
    switch (t.kind) {
      case Token::Open: OpenGroup(); break;
      case Token::Close: CloseGroup(); break;
      case Token::Word: OnWord(t); break;
      case Token::Symbol: OnSymbol(t.symbol); break;
      case Token::Text: OnText(t.name); break;
      case Token::Hex: OnHex(t.byte); break;
      case Token::Binary: OnBinary(t.name); break;
      case Token::End: break;
    }
  }
  if (!stack_.empty()) {
    // Open groups are closed as if their braces were there, so a document that breaks off keeps
    // its last paragraph and unfinished entries.
    Warn("the document ends inside " + std::to_string(stack_.size()) + " open group(s)");
    while (!stack_.empty()) CloseGroup();
  } else if (!lexer_.AtBlankEnd()) {
    Warn("text after the end of the document is ignored");
  }
  // The default font may be named before the font table is read, so its number is resolved here.
  // An unknown number falls back to font 0, and to -1 when there are no fonts.
  auto it = fontIndex_.find(defaultFontNumber_);
  doc_.defaultFont = it != fontIndex_.end() ? it->second : (doc_.fonts.empty() ? -1 : 0);
  // Text before the font table had no font to resolve to.
  if (doc_.defaultFont >= 0)
    for (Paragraph* para : AllParagraphs(doc_)) {
      bool changed = false;
      for (Run& run : para->runs)
        if (run.format.font < 0) {
          run.format.font = doc_.defaultFont;
          changed = true;
        }
      if (changed) NormalizeRuns(*para);
    }
  return std::move(doc_);
}

void RtfParser::Warn(std::string message) {
  if (warnings_) warnings_->push_back(std::move(message));
}

void RtfParser::OpenGroup() {
  // Waiting bytes are converted under the outer group's state before a new one is pushed.
  FlushBytes();
  skipChars_ = 0;
  starred_ = false;
  if (stack_.empty()) {
    stack_.emplace_back();
    return;
  }
  if (stack_.size() >= static_cast<std::size_t>(kMaxGroupDepth))
    throw RtfError("RTF groups are nested deeper than " + std::to_string(kMaxGroupDepth));
  // The new group starts as a copy of the one around it, so what it changes is undone when
  // CloseGroup pops it.
  State state = Top();
  // A group directly inside the style sheet is one style. Groups nested in it inherit StyleEntry
  // and go on with the same style.
  if (state.dest == Dest::StyleSheet) {
    state.dest = Dest::StyleEntry;
    styleEntry_ = Style{};
    styleNumber_ = 0;
    styleSkipped_ = false;
    styleNameDone_ = false;
  }
  stack_.push_back(std::move(state));
}

void RtfParser::CloseGroup() {
  FlushBytes();
  skipChars_ = 0;
  starred_ = false;
  // A high surrogate still waiting is dropped here, without the U+FFFD that EmitText would write
  // for it.
  highSurrogate_ = 0;
  State& closing = Top();
  // The outermost group has no parent to compare with. Its end hands over the last paragraph and
  // stops Parse.
  if (stack_.size() == 1) {
    body_.Finish(TakeParagraph(closing), closing.inTable);
    stack_.pop_back();
    documentEnded_ = true;
    return;
  }
  State& parent = stack_[stack_.size() - 2];
  // True when this group set its destination itself instead of inheriting it. Without this test a
  // nested group, say inside a list level, would store the level before it is complete.
  const bool root = closing.dest != parent.dest;
  switch (closing.dest) {
    case Dest::FontTable:
      // An entry ends with the group its font word stood in. One begun at depth 3 stays open when
      // a nested group at depth 4 closes, and is finished when depth 3 closes.
      if (fontEntry_.number >= 0 && fontEntry_.depth >= stack_.size()) FinishFontEntry();
      break;
    case Dest::StyleEntry:
      if (root) {
        int index = static_cast<int>(doc_.styles.size());
        if (!styleSkipped_) {
          styleEntry_.name = Trim(styleEntry_.name);
          // Character styles are added to the list but not to styleIndex_, which maps the numbers
          // of paragraph styles to positions.
          if (!styleEntry_.character) styleIndex_[styleNumber_] = index;
          doc_.styles.push_back(std::move(styleEntry_));
        }
        styleEntry_ = Style{};
      }
      break;
    case Dest::ListLevel:
      // Nine levels at most, in step with the level numbers 0 to 8 that OnBodyWord lets a
      // paragraph have.
      if (root && listDef_.levels.size() < 9) listDef_.levels.push_back(level_);
      break;
    case Dest::ListDef:
      if (root) listDefs_[listId_] = std::move(listDef_);
      break;
    case Dest::ListOverride:
      if (root) {
        // Each override gets its own copy of the definition it names. An unknown id or a
        // definition without levels yields one default level, so no list added here is without
        // levels.
        auto def = listDefs_.find(overrideListId_);
        List list = def != listDefs_.end() ? def->second : List{{ListLevel{}}};
        if (list.levels.empty()) list.levels.push_back(ListLevel{});
        overrideIndex_[overrideNumber_] = static_cast<int>(doc_.lists.size());
        doc_.lists.push_back(std::move(list));
      }
      break;
    case Dest::Picture:
      if (root) FinishPicture();
      break;
    case Dest::OldList:
      if (root) {
        // The old numbering words stand in a group of their own but describe the paragraph around
        // it, so their values go to the parent before the pop discards them.
        parent.oldListFormat = closing.oldListFormat;
        parent.oldListStart = closing.oldListStart;
      }
      break;
    default:
      break;
  }
  stack_.pop_back();
}

void RtfParser::OnWord(const Token& token) {
  FlushBytes();
  State& s = Top();
  if (s.dest == Dest::Skip) return;
  // The mark counts for the word straight after \* and is cleared at once.
  const bool starred = starred_;
  starred_ = false;
  const Keyword keyword = LookUpKeyword(token.name);
  if (s.dest == Dest::Upr) {
    if (keyword.kw == Kw::Ud) s.dest = s.uprOuter;
    return;
  }
  if (skipChars_ > 0 && !starred && !IsDestination(keyword.kw) && keyword.kw != Kw::Uc) {
    --skipChars_;  // part of the fallback of a \u
    return;
  }
  if (keyword.kw == Kw::Unknown) {
    if (starred) {
      // \* marks a destination that may be ignored when unknown, so the whole group goes. Without
      // the mark only the word is passed over and the text after it is still read.
      s.dest = Dest::Skip;
    } else if (borderPending_ && token.name.starts_with("brdr") && token.name != "brdrw" &&
               token.name != "brdrcf" && token.name != "brdrsp") {
      // Any border style after a cell border word means the cell has that border.
      row_.borders = true;
      borderPending_ = false;
    }
    return;
  }
  if (IsDestination(keyword.kw)) {
    SetDestination(keyword);
    return;
  }
  OnBodyWord(keyword, token);
}

// Changes the destination of the current group. Words that make sense in one place only, such as a
// list level inside a list definition, are ignored elsewhere.
void RtfParser::SetDestination(const Keyword& keyword) {
  State& s = Top();
  switch (keyword.kw) {
    case Kw::FontTable:
      s.dest = Dest::FontTable;
      fontEntry_ = FontEntry{};
      break;
    case Kw::ColorTable:
      s.dest = Dest::ColorTable;
      rgbSet_ = false;
      break;
    case Kw::StyleSheet: s.dest = Dest::StyleSheet; break;
    case Kw::Info: s.dest = Dest::Info; break;
    case Kw::InfoText:
      if (s.dest == Dest::Info) {
        s.info = static_cast<int>(doc_.info.size());
        doc_.info.emplace_back(std::string(keyword.infoKey), std::string());
        s.dest = Dest::InfoText;
      }
      break;
    case Kw::ListTable: s.dest = Dest::ListTable; break;
    case Kw::ListDef:
      if (s.dest == Dest::ListTable) {
        s.dest = Dest::ListDef;
        listDef_ = List{};
        listId_ = 0;
      }
      break;
    case Kw::ListLevel:
      if (s.dest == Dest::ListDef) {
        s.dest = Dest::ListLevel;
        level_ = ListLevel{};
      }
      break;
    case Kw::ListOverrideTable: s.dest = Dest::ListOverrideTable; break;
    case Kw::ListOverride:
      if (s.dest == Dest::ListOverrideTable) {
        s.dest = Dest::ListOverride;
        overrideListId_ = overrideNumber_ = 0;
      }
      break;
    case Kw::Pict:
      if (s.dest == Dest::Body) {
        s.dest = Dest::Picture;
        picture_ = Picture{};
        // A picture counts as unsupported until a PNG or JPEG word arrives.
        pictureSupported_ = false;
        nibble_ = -1;
      }
      break;
    case Kw::Field:
      if (s.dest == Dest::Body) {
        // Groups inside the field inherit this number, which is how instruction and result find
        // each other. A nested field takes a number of its own, and the outer one is back in force
        // when its group closes.
        s.field = static_cast<int>(fields_.size());
        s.fieldResult = false;
        fields_.emplace_back();
        fieldDone_.push_back(false);
      }
      break;
    case Kw::FieldInst:
      if (s.dest == Dest::Body && s.field >= 0) s.dest = Dest::FieldInst;
      break;
    case Kw::FieldResult:
      // The destination stays as it is, so the result is read as ordinary text. The instruction is
      // trimmed once, at the first result, and EmitText adds nothing to it afterwards.
      if (s.field >= 0) {
        if (!fieldDone_[s.field]) fields_[s.field] = Trim(fields_[s.field]);
        fieldDone_[s.field] = true;  // runs carry the instruction as it is now
        s.fieldResult = true;
      }
      break;
    case Kw::OldList:
      if (s.dest == Dest::Body) {
        s.dest = Dest::OldList;
        s.oldListFormat = -1;
        s.oldListStart = 1;
      }
      break;
    case Kw::Upr:
      s.uprOuter = s.dest;
      s.dest = Dest::Upr;
      break;
    case Kw::SkipDest: s.dest = Dest::Skip; break;
    default: break;  // destinations whose content is read as the group around them
  }
}

void RtfParser::OnBodyWord(const Keyword& keyword, const Token& token) {
  State& s = Top();
  const int p = token.param;
  // A switch without a parameter turns on, as in \b, and one with 0 turns off, as in \b0.
  const bool on = !token.hasParam || p != 0;
  switch (keyword.kw) {
    case Kw::Ansi: ansiCodePage_ = 1252; break;
    case Kw::Mac: ansiCodePage_ = 10000; break;
    case Kw::Pc: ansiCodePage_ = 437; break;
    case Kw::Pca: ansiCodePage_ = 850; break;
    case Kw::AnsiCpg:
      // An unknown code page is ignored and the one set before stays.
      if (p > 0 && text::IsKnownCodePage(static_cast<unsigned>(p)))
        ansiCodePage_ = static_cast<unsigned>(p);
      break;
    case Kw::Deff: defaultFontNumber_ = p; break;
    case Kw::Uc: s.uc = Clamp(p, 0, kMaxUc); break;
    case Kw::U:
      if (!token.hasParam) break;
      EmitCodePoint(static_cast<char32_t>(p < 0 ? p + 65536 : Clamp(p, 0, 0xFFFF)));
      // The next uc characters repeat this one for readers without Unicode and must not appear
      // twice.
      skipChars_ = s.uc;
      break;
    case Kw::FontCharset:
      if (s.dest == Dest::FontTable) fontEntry_.font.charset = Clamp(p, 0, 255);
      break;
    case Kw::FontPitch:
      if (s.dest == Dest::FontTable) fontEntry_.font.pitch = Clamp(p, 0, 2);
      break;
    case Kw::FontFamily:
      if (s.dest == Dest::FontTable) fontEntry_.font.family = std::string(token.name.substr(1));
      break;
    case Kw::Red:
    case Kw::Green:
    case Kw::Blue:
      if (s.dest == Dest::ColorTable) {
        int slot = keyword.kw == Kw::Red ? 0 : keyword.kw == Kw::Green ? 1 : 2;
        rgb_[slot] = static_cast<std::uint8_t>(Clamp(p, 0, 255));
        rgbSet_ = true;
      }
      break;
    case Kw::Plain:
      s.chars = CharFormat{};
      s.doubleByte = s.doubleByteBold = s.doubleByteItalic = false;
      s.doubleByteFont = -1;
      break;
    case Kw::LowAnsi:
    case Kw::HighAnsi: s.doubleByte = false; break;
    case Kw::DoubleByte: s.doubleByte = true; break;
    case Kw::AssocFont:
      // The associated font, bold and italic words are kept apart from the ordinary ones, and have
      // an effect only while the double-byte switch is on.
      if (s.doubleByte) s.doubleByteFont = p;
      break;
    case Kw::AssocBold:
      if (s.doubleByte) s.doubleByteBold = on;
      break;
    case Kw::AssocItalic:
      if (s.doubleByte) s.doubleByteItalic = on;
      break;
    case Kw::Font:
      if (s.dest == Dest::FontTable) {
        // A font word in the table begins the next entry, so the one before is finished first,
        // even if its ';' is missing. The depth lets CloseGroup tell when this entry ends.
        FinishFontEntry();
        fontEntry_ = FontEntry{p, Font{}, std::string(), stack_.size()};
      } else {
        s.chars.font = p;
      }
      break;
    case Kw::FontSize:
      // Zero and negative sizes leave the current size in place.
      if (p > 0) s.chars.size = std::min(p, kMaxHalfPoints);
      break;
    case Kw::Bold: s.chars.bold = on; break;
    case Kw::Italic: s.chars.italic = on; break;
    case Kw::Underline: s.chars.underline = on; break;
    case Kw::UnderlineNone: s.chars.underline = false; break;
    case Kw::Strike: s.chars.strike = on; break;
    case Kw::Color: s.chars.color = std::max(p, 0); break;
    case Kw::Highlight: s.chars.highlight = std::max(p, 0); break;
    case Kw::Pard:
      // Resets the paragraph's layout together with its table and old list settings; character
      // formatting is not touched.
      s.para = ParaFormat{};
      s.inTable = false;
      s.oldListFormat = -1;
      s.oldListStart = 1;
      break;
    case Kw::AlignLeft: s.para.alignment = Alignment::Left; break;
    case Kw::AlignCenter: s.para.alignment = Alignment::Center; break;
    case Kw::AlignRight: s.para.alignment = Alignment::Right; break;
    case Kw::AlignJustify: s.para.alignment = Alignment::Justify; break;
    case Kw::LeftIndent: s.para.leftIndent = ClampLength(p); break;
    case Kw::RightIndent: s.para.rightIndent = ClampLength(p); break;
    case Kw::FirstIndent: s.para.firstLineIndent = ClampLength(p); break;
    case Kw::SpaceBefore: s.para.spaceBefore = Clamp(p, 0, kMaxLength); break;
    case Kw::SpaceAfter: s.para.spaceAfter = Clamp(p, 0, kMaxLength); break;
    case Kw::LineSpacing: s.para.lineSpacing = ClampLength(p); break;
    case Kw::LineMultiple: s.para.lineSpacingMultiple = token.hasParam && p == 1; break;
    case Kw::Style:
      // Inside a style sheet entry the word gives the number of the style being defined, elsewhere
      // the style of the paragraph.
      if (s.dest == Dest::StyleEntry)
        styleNumber_ = p;
      else
        s.para.style = p;
      break;
    case Kw::CharStyle:
      if (s.dest == Dest::StyleEntry) {
        styleNumber_ = p;
        styleEntry_.character = true;
      }
      break;
    case Kw::OtherStyle:
      if (s.dest == Dest::StyleEntry) styleSkipped_ = true;
      break;
    case Kw::ListOverrideNumber:
      if (s.dest == Dest::ListOverride)
        overrideNumber_ = p;
      else
        s.para.list = p;
      break;
    case Kw::ListLevelNumber: s.para.listLevel = Clamp(p, 0, 8); break;
    case Kw::InTable: s.inTable = true; break;
    case Kw::TableDepth: s.inTable = p > 0; break;
    case Kw::ListId:
      if (s.dest == Dest::ListDef) listId_ = p;
      if (s.dest == Dest::ListOverride) overrideListId_ = p;
      break;
    case Kw::LevelNfc:
      if (s.dest == Dest::ListLevel) level_.format = FormatOfNfc(p);
      break;
    case Kw::LevelStart:
      if (s.dest == Dest::ListLevel) level_.start = Clamp(p, 0, 32767);
      break;
    case Kw::PnBullet:
      if (s.dest == Dest::OldList) s.oldListFormat = static_cast<int>(NumberFormat::Bullet);
      break;
    case Kw::PnBody:
      // Decimal is just a default here: a format word later in the group replaces it, and one
      // already set is kept.
      if (s.dest == Dest::OldList && s.oldListFormat < 0)
        s.oldListFormat = static_cast<int>(NumberFormat::Decimal);
      break;
    case Kw::PnContinue:
      if (s.dest == Dest::OldList) s.oldListFormat = -1;
      break;
    case Kw::PnDecimal:
    case Kw::PnUpperLetter:
    case Kw::PnLowerLetter:
    case Kw::PnUpperRoman:
    case Kw::PnLowerRoman:
      // Once the old list is a bullet list, number formats no longer change it.
      if (s.dest == Dest::OldList && s.oldListFormat != static_cast<int>(NumberFormat::Bullet)) {
        NumberFormat f = keyword.kw == Kw::PnDecimal       ? NumberFormat::Decimal
                         : keyword.kw == Kw::PnUpperLetter ? NumberFormat::UpperLetter
                         : keyword.kw == Kw::PnLowerLetter ? NumberFormat::LowerLetter
                         : keyword.kw == Kw::PnUpperRoman  ? NumberFormat::UpperRoman
                                                           : NumberFormat::LowerRoman;
        s.oldListFormat = static_cast<int>(f);
      }
      break;
    case Kw::PnStart:
      if (s.dest == Dest::OldList) s.oldListStart = Clamp(p, 0, 32767);
      break;
    case Kw::PngBlip:
    case Kw::JpegBlip:
      if (s.dest == Dest::Picture) {
        picture_.format = keyword.kw == Kw::PngBlip ? PictureFormat::Png : PictureFormat::Jpeg;
        pictureSupported_ = true;
      }
      break;
    case Kw::OtherBlip:
      if (s.dest == Dest::Picture) pictureSupported_ = false;
      break;
    case Kw::PicW: picture_.width = Clamp(p, 0, kMaxLength); break;
    case Kw::PicH: picture_.height = Clamp(p, 0, kMaxLength); break;
    case Kw::PicGoalW: picture_.goalWidth = Clamp(p, 0, kMaxLength); break;
    case Kw::PicGoalH: picture_.goalHeight = Clamp(p, 0, kMaxLength); break;
    // A zero or negative scale means 100, and larger values stop at 10000.
    case Kw::PicScaleX: picture_.scaleX = p > 0 ? std::min(p, 10000) : 100; break;
    case Kw::PicScaleY: picture_.scaleY = p > 0 ? std::min(p, 10000) : 100; break;
    case Kw::RowDefaults: case Kw::CellX: case Kw::RowLeft: case Kw::RowGap:
    case Kw::CellBorder: case Kw::BorderNone:
      OnTableWord(keyword.kw, p);
      break;
    case Kw::Cell:
      if (s.dest == Dest::Body) body_.EndCell(TakeParagraph(s));
      break;
    case Kw::NestCell:
      // The end of a nested cell only ends a paragraph, which stays marked as part of a table.
      if (s.dest == Dest::Body) body_.AddParagraph(TakeParagraph(s), true);
      break;
    case Kw::Row:
      if (s.dest == Dest::Body) {
        // Text left over after the last cell word still gets a cell before the row is closed.
        if (!para_.runs.empty()) body_.EndCell(TakeParagraph(s));
        body_.EndRow(row_);
      }
      break;
    case Kw::Par:
      if (s.dest == Dest::Body) body_.AddParagraph(TakeParagraph(s), s.inTable);
      break;
    // Breaks inside a paragraph are kept as characters of the text and do not end it.
    case Kw::Line: EmitText("\n"); break;
    case Kw::Tab: EmitText("\t"); break;
    case Kw::Page: EmitText("\f"); break;
    case Kw::Character: EmitCodePoint(keyword.character); break;
    default: break;
  }
}

void RtfParser::OnTableWord(Kw kw, int param) {
  switch (kw) {
    case Kw::RowDefaults:
      row_ = RowDefinition{};
      borderPending_ = false;
      break;
    case Kw::CellX:
      // Edges beyond the limit are dropped, so a damaged row cannot grow without end.
      if (row_.rightEdges.size() < BodyBuilder::kMaxCells)
        row_.rightEdges.push_back(ClampLength(param));
      borderPending_ = false;
      break;
    case Kw::RowLeft: row_.left = ClampLength(param); break;
    case Kw::RowGap: row_.gap = Clamp(param, 0, kMaxLength); break;
    // The border word only announces a border. OnWord sets row_.borders when a style word follows,
    // unless the next cell edge, a new row definition or the word for no border comes first.
    case Kw::CellBorder: borderPending_ = true; break;
    case Kw::BorderNone: borderPending_ = false; break;
    default: break;
  }
}

void RtfParser::OnSymbol(char symbol) {
  State& s = Top();
  // A double-byte character whose trail byte is an escaped '\\', '{' or '}'.
  if ((symbol == '\\' || symbol == '{' || symbol == '}') && !bytes_.empty() &&
      skipChars_ == 0 && EndsWithLeadByte(bytes_, CurrentCodePage())) {
    bytes_ += symbol;
    return;
  }
  FlushBytes();
  if (s.dest == Dest::Skip || s.dest == Dest::Upr) {
    if (symbol == '*') starred_ = true;
    return;
  }
  if (symbol == '*') {
    starred_ = true;
    return;
  }
  // An escaped symbol counts as one character of the fallback.
  if (skipChars_ > 0) {
    --skipChars_;
    return;
  }
  switch (symbol) {
    case '\\': EmitText("\\"); break;
    case '{': EmitText("{"); break;
    case '}': EmitText("}"); break;
    case '~': EmitCodePoint(0x00A0); break;
    case '_': EmitCodePoint(0x2011); break;
    case '\t': EmitText("\t"); break;
    // A backslash in front of a line break ends the paragraph just as \par does.
    case '\n':
      if (s.dest == Dest::Body) body_.AddParagraph(TakeParagraph(s), s.inTable);
      break;
    default: break;  // \- (optional hyphen), \| and \: (index entries)
  }
}

// Lists the destinations for which EmitText stores something. OnText deals with pictures and
// colour tables before it asks.
bool RtfParser::TakesText() const {
  switch (Top().dest) {
    case Dest::Body: case Dest::FontTable: case Dest::StyleEntry: case Dest::InfoText:
    case Dest::FieldInst:
      return true;
    default:
      return false;
  }
}

void RtfParser::OnText(std::string_view text) {
  const Dest dest = Top().dest;
  if (dest == Dest::Picture) {
    for (char c : text) {
      int v = HexDigit(c);
      if (v < 0) continue;
      // The first digit waits in nibble_, also across tokens, as hex data may be broken anywhere.
      // "4" and then "D" give 4 * 16 + 13, the byte 0x4D.
      if (nibble_ < 0) {
        nibble_ = v;
      } else {
        picture_.data += static_cast<char>(nibble_ * 16 + v);
        nibble_ = -1;
      }
    }
    return;
  }
  if (dest == Dest::ColorTable) {
    for (char c : text) {
      // Each ';' closes an entry, even one without values: a table that starts with ';' gets a
      // default Color at index 0, and the indices after it stay right.
      if (c != ';') continue;
      Color color;
      if (rgbSet_) color = Color{false, rgb_[0], rgb_[1], rgb_[2]};
      doc_.colors.push_back(color);
      rgb_[0] = rgb_[1] = rgb_[2] = 0;
      rgbSet_ = false;
    }
    return;
  }
  if (!TakesText()) return;
  std::size_t i = 0;
  if (skipChars_ > 0) {
    // With one character to skip and the text "?abc", n is 1 and reading starts at "a". What the
    // text cannot cover is left for the next token.
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(skipChars_), text.size());
    skipChars_ -= static_cast<int>(n);
    i = n;
  }
  // A double-byte character whose trail byte was written as a plain character.
  if (i < text.size() && !bytes_.empty() && EndsWithLeadByte(bytes_, CurrentCodePage()))
    bytes_ += text[i++];
  while (i < text.size()) {
    std::size_t start = i;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
    if (i > start) {
      // Bytes collected before this stretch come first in the text, so they go out first.
      FlushBytes();
      EmitText(text.substr(start, i - start));
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80) bytes_ += text[i++];
  }
}

// Bytes are only collected here, since one character may be spread over several \'xx. The
// conversion follows with the next token that flushes.
void RtfParser::OnHex(unsigned char byte) {
  if (!TakesText()) return;
  if (skipChars_ > 0) {
    --skipChars_;
    return;
  }
  bytes_ += static_cast<char>(byte);
}

void RtfParser::OnBinary(std::string_view data) {
  if (Top().dest == Dest::Picture)
    picture_.data += data;
  else if (skipChars_ > 0)
    --skipChars_;
}

// In the font table the charset of the entry being read applies, because that entry is not among
// the fonts yet. Elsewhere the font number of the text, or the default one, is looked up in
// fontIndex_; an unknown font means the document's code page.
unsigned RtfParser::CurrentCodePage() const {
  if (Top().dest == Dest::FontTable)
    return fontEntry_.number >= 0 ? CodePageOfCharset(fontEntry_.font.charset, ansiCodePage_)
                                  : ansiCodePage_;
  int number = Top().chars.font < 0 ? defaultFontNumber_ : Top().chars.font;
  auto it = fontIndex_.find(number);
  if (it == fontIndex_.end()) return ansiCodePage_;
  return CodePageOfCharset(doc_.fonts[it->second].charset, ansiCodePage_);
}

void RtfParser::FlushBytes() {
  if (bytes_.empty()) return;
  std::string utf8 = text::CodePageToUtf8(bytes_, CurrentCodePage());
  bytes_.clear();
  EmitText(utf8);
}

void RtfParser::EmitCodePoint(char32_t cp) {
  std::string utf8;
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    EmitText({});  // a high surrogate already waiting becomes U+FFFD
    highSurrogate_ = static_cast<char16_t>(cp);
    return;
  }
  if (cp >= 0xDC00 && cp <= 0xDFFF) {
    cp = highSurrogate_ ? 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00) : 0xFFFD;
    highSurrogate_ = 0;
  }
  text::AppendUtf8(utf8, cp);
  EmitText(utf8);
}

void RtfParser::EmitText(std::string_view utf8) {
  if (highSurrogate_) {  // a high surrogate without its low half
    // Cleared before the call below, which would otherwise call itself without end.
    highSurrogate_ = 0;
    EmitText("\xEF\xBF\xBD");
  }
  // Control characters other than tab, line break and page break have no meaning in a text.
  auto isControl = [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\f';
  };
  // Declared outside the if because utf8 may point into it until the end of the method.
  std::string filtered;
  if (std::any_of(utf8.begin(), utf8.end(), isControl)) {
    for (char c : utf8)
      if (!isControl(c)) filtered += c;
    utf8 = filtered;
  }
  State& s = Top();
  switch (s.dest) {
    case Dest::Body:
      // Text is tagged with the field's instruction only inside the field's result.
      AppendText(para_, utf8, ResolvedChars(),
                 s.fieldResult && s.field >= 0 ? std::string_view(fields_[s.field])
                                               : std::string_view());
      break;
    case Dest::FontTable:
    case Dest::StyleEntry:
      EmitTableText(utf8);
      break;
    case Dest::InfoText: doc_.info[s.info].second += utf8; break;
    case Dest::FieldInst:
      if (!fieldDone_[s.field]) fields_[s.field] += utf8;
      break;
    default: break;
  }
}

// Going byte by byte works for UTF-8, as the bytes of longer characters are all 0x80 or above and
// cannot be mistaken for ';' or a control character.
void RtfParser::EmitTableText(std::string_view utf8) {
  const bool font = Top().dest == Dest::FontTable;
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) < 0x20) continue;  // names hold no tabs or breaks
    if (font) {
      if (c == ';')
        FinishFontEntry();
      else if (fontEntry_.number >= 0)
        fontEntry_.name += c;
    } else if (c == ';') {
      // What follows the first ';' of a style entry is no longer part of its name.
      styleNameDone_ = true;
    } else if (!styleNameDone_) {
      styleEntry_.name += c;
    }
  }
}

}  // namespace valdo::rtf
