/*
 * Turns the letters of a control word into the Keyword that tells the reader what to do. A
 * constant list pairs names with meanings, and a hash table of pointers into that list is built at
 * the first lookup and only read afterwards. Many words share one Kw, such as the underline styles
 * and the skipped destinations, so they cannot be told apart after the lookup; character words
 * also carry their code point and info words their key. A word that is not in the list comes back
 * as Kw::Unknown, so callers have no separate failure to handle.
 */
#include "keywords.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <string>

namespace valdo::rtf {

namespace {

// One row of the list. Fields left out of an initializer take Keyword's defaults: {Kw::Par} has
// character 0 and an empty infoKey, {Kw::Character, 0x2014} sets the code point, and an InfoText
// row has to write the 0 in between to reach infoKey. The names are views of string literals,
// which live as long as the program, so a Keyword can be copied and kept.
struct Entry {
  std::string_view name;
  Keyword keyword;
};

// The RTF control words the reader knows; their names are the file format.
const Entry kEntries[] = {
    {"fonttbl", {Kw::FontTable}},
    {"colortbl", {Kw::ColorTable}},
    {"stylesheet", {Kw::StyleSheet}},
    {"info", {Kw::Info}},
    {"title", {Kw::InfoText, 0, "title"}},
    {"subject", {Kw::InfoText, 0, "subject"}},
    {"author", {Kw::InfoText, 0, "author"}},
    {"manager", {Kw::InfoText, 0, "manager"}},
    {"company", {Kw::InfoText, 0, "company"}},
    {"operator", {Kw::InfoText, 0, "operator"}},
    {"category", {Kw::InfoText, 0, "category"}},
    {"keywords", {Kw::InfoText, 0, "keywords"}},
    {"comment", {Kw::InfoText, 0, "comment"}},
    {"doccomm", {Kw::InfoText, 0, "doccomm"}},
    {"hlinkbase", {Kw::InfoText, 0, "hlinkbase"}},
    {"listtable", {Kw::ListTable}},
    {"list", {Kw::ListDef}},
    {"listlevel", {Kw::ListLevel}},
    {"listoverridetable", {Kw::ListOverrideTable}},
    {"listoverride", {Kw::ListOverride}},
    {"pict", {Kw::Pict}},
    {"shppict", {Kw::ShapePicture}},
    {"field", {Kw::Field}},
    {"fldinst", {Kw::FieldInst}},
    {"fldrslt", {Kw::FieldResult}},
    {"pn", {Kw::OldList}},
    {"upr", {Kw::Upr}},
    {"ud", {Kw::Ud}},
    // destinations whose content is not part of the document text
    {"nonshppict", {Kw::SkipDest}},
    {"shpinst", {Kw::SkipDest}},
    {"listtext", {Kw::SkipDest}},
    {"pntext", {Kw::SkipDest}},
    {"pntxta", {Kw::SkipDest}},
    {"pntxtb", {Kw::SkipDest}},
    {"listname", {Kw::SkipDest}},
    {"leveltext", {Kw::SkipDest}},
    {"levelnumbers", {Kw::SkipDest}},
    {"header", {Kw::SkipDest}},
    {"headerl", {Kw::SkipDest}},
    {"headerr", {Kw::SkipDest}},
    {"headerf", {Kw::SkipDest}},
    {"footer", {Kw::SkipDest}},
    {"footerl", {Kw::SkipDest}},
    {"footerr", {Kw::SkipDest}},
    {"footerf", {Kw::SkipDest}},
    {"footnote", {Kw::SkipDest}},
    {"annotation", {Kw::SkipDest}},
    {"atnid", {Kw::SkipDest}},
    {"atnauthor", {Kw::SkipDest}},
    {"atntime", {Kw::SkipDest}},
    {"atnref", {Kw::SkipDest}},
    {"atndate", {Kw::SkipDest}},
    {"xe", {Kw::SkipDest}},
    {"tc", {Kw::SkipDest}},
    {"txe", {Kw::SkipDest}},
    {"rxe", {Kw::SkipDest}},
    {"bkmkstart", {Kw::SkipDest}},
    {"bkmkend", {Kw::SkipDest}},
    {"creatim", {Kw::SkipDest}},
    {"revtim", {Kw::SkipDest}},
    {"printim", {Kw::SkipDest}},
    {"buptim", {Kw::SkipDest}},
    {"objdata", {Kw::SkipDest}},
    {"objclass", {Kw::SkipDest}},
    {"objname", {Kw::SkipDest}},
    {"falt", {Kw::SkipDest}},
    {"panose", {Kw::SkipDest}},
    {"fontemb", {Kw::SkipDest}},
    {"fontfile", {Kw::SkipDest}},
    {"filetbl", {Kw::SkipDest}},
    {"revtbl", {Kw::SkipDest}},
    {"template", {Kw::SkipDest}},
    {"ftnsep", {Kw::SkipDest}},
    {"ftnsepc", {Kw::SkipDest}},
    {"ftncn", {Kw::SkipDest}},
    {"aftnsep", {Kw::SkipDest}},
    {"aftnsepc", {Kw::SkipDest}},
    {"aftncn", {Kw::SkipDest}},
    {"do", {Kw::SkipDest}},
    {"object", {Kw::PassDest}},
    {"result", {Kw::PassDest}},
    {"shp", {Kw::PassDest}},
    {"shprslt", {Kw::PassDest}},
    {"ansi", {Kw::Ansi}},
    {"ansicpg", {Kw::AnsiCpg}},
    {"mac", {Kw::Mac}},
    {"pc", {Kw::Pc}},
    {"pca", {Kw::Pca}},
    {"deff", {Kw::Deff}},
    {"uc", {Kw::Uc}},
    {"u", {Kw::U}},
    {"fcharset", {Kw::FontCharset}},
    {"fprq", {Kw::FontPitch}},
    {"fnil", {Kw::FontFamily}},
    {"froman", {Kw::FontFamily}},
    {"fswiss", {Kw::FontFamily}},
    {"fmodern", {Kw::FontFamily}},
    {"fscript", {Kw::FontFamily}},
    {"fdecor", {Kw::FontFamily}},
    {"ftech", {Kw::FontFamily}},
    {"fbidi", {Kw::FontFamily}},
    {"red", {Kw::Red}},
    {"green", {Kw::Green}},
    {"blue", {Kw::Blue}},
    {"plain", {Kw::Plain}},
    {"f", {Kw::Font}},
    {"fs", {Kw::FontSize}},
    {"b", {Kw::Bold}},
    {"i", {Kw::Italic}},
    {"ul", {Kw::Underline}},
    {"uld", {Kw::Underline}},
    {"uldb", {Kw::Underline}},
    {"uldash", {Kw::Underline}},
    {"uldashd", {Kw::Underline}},
    {"uldashdd", {Kw::Underline}},
    {"ulhwave", {Kw::Underline}},
    {"ulldash", {Kw::Underline}},
    {"ulth", {Kw::Underline}},
    {"ulthd", {Kw::Underline}},
    {"ulthdash", {Kw::Underline}},
    {"ulthdashd", {Kw::Underline}},
    {"ulthdashdd", {Kw::Underline}},
    {"ulthldash", {Kw::Underline}},
    {"ululdbwave", {Kw::Underline}},
    {"ulw", {Kw::Underline}},
    {"ulwave", {Kw::Underline}},
    {"ulnone", {Kw::UnderlineNone}},
    {"strike", {Kw::Strike}},
    {"striked", {Kw::Strike}},
    {"cf", {Kw::Color}},
    {"highlight", {Kw::Highlight}},
    {"cb", {Kw::Highlight}},
    {"chcbpat", {Kw::Highlight}},
    {"loch", {Kw::LowAnsi}},
    {"hich", {Kw::HighAnsi}},
    {"dbch", {Kw::DoubleByte}},
    {"af", {Kw::AssocFont}},
    {"ab", {Kw::AssocBold}},
    {"ai", {Kw::AssocItalic}},
    {"pard", {Kw::Pard}},
    {"ql", {Kw::AlignLeft}},
    {"qc", {Kw::AlignCenter}},
    {"qr", {Kw::AlignRight}},
    {"qj", {Kw::AlignJustify}},
    {"qd", {Kw::AlignJustify}},
    {"li", {Kw::LeftIndent}},
    {"ri", {Kw::RightIndent}},
    {"fi", {Kw::FirstIndent}},
    {"sb", {Kw::SpaceBefore}},
    {"sa", {Kw::SpaceAfter}},
    {"sl", {Kw::LineSpacing}},
    {"slmult", {Kw::LineMultiple}},
    {"s", {Kw::Style}},
    {"cs", {Kw::CharStyle}},
    {"ds", {Kw::OtherStyle}},
    {"ts", {Kw::OtherStyle}},
    {"ls", {Kw::ListOverrideNumber}},
    {"ilvl", {Kw::ListLevelNumber}},
    {"intbl", {Kw::InTable}},
    {"itap", {Kw::TableDepth}},
    {"listid", {Kw::ListId}},
    {"levelnfc", {Kw::LevelNfc}},
    {"levelnfcn", {Kw::LevelNfc}},
    {"levelstartat", {Kw::LevelStart}},
    {"pnlvlblt", {Kw::PnBullet}},
    {"pnlvlbody", {Kw::PnBody}},
    {"pnlvlcont", {Kw::PnContinue}},
    {"pndec", {Kw::PnDecimal}},
    {"pnucltr", {Kw::PnUpperLetter}},
    {"pnlcltr", {Kw::PnLowerLetter}},
    {"pnucrm", {Kw::PnUpperRoman}},
    {"pnlcrm", {Kw::PnLowerRoman}},
    {"pnstart", {Kw::PnStart}},
    {"pngblip", {Kw::PngBlip}},
    {"jpegblip", {Kw::JpegBlip}},
    {"wmetafile", {Kw::OtherBlip}},
    {"emfblip", {Kw::OtherBlip}},
    {"macpict", {Kw::OtherBlip}},
    {"pmmetafile", {Kw::OtherBlip}},
    {"dibitmap", {Kw::OtherBlip}},
    {"wbitmap", {Kw::OtherBlip}},
    {"picw", {Kw::PicW}},
    {"pich", {Kw::PicH}},
    {"picwgoal", {Kw::PicGoalW}},
    {"pichgoal", {Kw::PicGoalH}},
    {"picscalex", {Kw::PicScaleX}},
    {"picscaley", {Kw::PicScaleY}},
    {"trowd", {Kw::RowDefaults}},
    {"cellx", {Kw::CellX}},
    {"trleft", {Kw::RowLeft}},
    {"trgaph", {Kw::RowGap}},
    {"clbrdrt", {Kw::CellBorder}},
    {"clbrdrl", {Kw::CellBorder}},
    {"clbrdrb", {Kw::CellBorder}},
    {"clbrdrr", {Kw::CellBorder}},
    {"trbrdrt", {Kw::CellBorder}},
    {"trbrdrl", {Kw::CellBorder}},
    {"trbrdrb", {Kw::CellBorder}},
    {"trbrdrr", {Kw::CellBorder}},
    {"trbrdrh", {Kw::CellBorder}},
    {"trbrdrv", {Kw::CellBorder}},
    {"brdrnone", {Kw::BorderNone}},
    {"cell", {Kw::Cell}},
    {"row", {Kw::Row}},
    {"nestcell", {Kw::NestCell}},
    {"nestrow", {Kw::NestRow}},
    {"par", {Kw::Par}},
    {"sect", {Kw::Par}},
    {"line", {Kw::Line}},
    {"tab", {Kw::Tab}},
    {"page", {Kw::Page}},
    {"emdash", {Kw::Character, 0x2014}},
    {"endash", {Kw::Character, 0x2013}},
    {"emspace", {Kw::Character, 0x2003}},
    {"enspace", {Kw::Character, 0x2002}},
    {"qmspace", {Kw::Character, 0x2005}},
    {"bullet", {Kw::Character, 0x2022}},
    {"lquote", {Kw::Character, 0x2018}},
    {"rquote", {Kw::Character, 0x2019}},
    {"ldblquote", {Kw::Character, 0x201C}},
    {"rdblquote", {Kw::Character, 0x201D}},
    {"zwj", {Kw::Character, 0x200D}},
    {"zwnj", {Kw::Character, 0x200C}},
};

// Open addressing in a table of a power of two: a word is looked up for every control word
// read, and the standard map's hash and prime modulus cost a quarter of a read.
class KeywordTable {
 public:
  // Puts an entry into the first free slot at or after the one its hash names, going from slot
  // 1023 round to 0. The slots hold pointers, so the list must outlive the table; it does, being a
  // static array.
  KeywordTable() {
    for (const Entry& e : kEntries) {
      std::size_t i = Hash(e.name) & kMask;
      while (slots_[i] && slots_[i]->name != e.name) i = (i + 1) & kMask;
      if (!slots_[i]) slots_[i] = &e;  // the first entry of a name counts
    }
  }

  // Follows the same path as the constructor, so the two must hash and step alike. Entries are not
  // removed, so a free slot on the path proves that the word is not there. The comparison is exact
  // and minds case: "par" is found, "PAR" is not.
  Keyword Find(std::string_view word) const {
    // The loop needs no end condition: fewer than half the slots are filled, so a free one is sure
    // to come.
    for (std::size_t i = Hash(word) & kMask;; i = (i + 1) & kMask) {
      const Entry* e = slots_[i];
      if (!e) return Keyword{};
      if (e->name == word) return e->keyword;
    }
  }

 private:
  static constexpr std::size_t kSize = 1024;
  // Stands for the remainder of a division by kSize only while kSize is a power of two: 1024 gives
  // ten one bits, so hash 1030 goes to slot 6, and 1023 + 1 wraps to 0.
  static constexpr std::size_t kMask = kSize - 1;
  // Keeps the table less than half full, which ends every search at a free slot and keeps the
  // chains of filled slots short. With 512 or more entries the build stops here, and kSize has to
  // be doubled.
  static_assert(std::size(kEntries) < kSize / 2);

  // FNV-1a over the bytes: xor the byte in, then multiply, wrapping at 32 bits. The cast keeps a
  // byte above 0x7F from being sign-extended where char is signed.
  static std::size_t Hash(std::string_view word) {
    std::uint32_t h = 2166136261u;
    for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    // The mask keeps only the ten low bits, so higher bits are folded into them first. For "b" h
    // is 0xE70C2DE5, h >> 15 is 0x1CE18, their xor is 0xE70DE3FD, and the mask leaves 0x3FD: the
    // search starts at slot 1021.
    return h ^ (h >> 15);
  }

  // The braces set the slots to null, which the constructor and Find take as free.
  std::array<const Entry*, kSize> slots_{};
};

}  // namespace

Keyword LookUpKeyword(std::string_view word) {
  // Built at the first call, and only once even when several threads get here together; after that
  // it is read without a lock, as nothing changes it.
  static const KeywordTable table;
  return table.Find(word);
}

}  // namespace valdo::rtf
