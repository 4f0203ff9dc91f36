// The rich-text document model: what the RTF reader produces and the writer consumes.
//
// A document is a sequence of blocks (paragraphs and tables) that refer by index to the
// document's tables of fonts, colours, paragraph styles and lists, as RTF itself does. Text is
// UTF-8; inside a run '\t' is a tab, '\n' a line break within the paragraph and '\f' a page
// break. Paragraph breaks are the paragraph boundaries themselves. Lengths are twips (1/1440
// inch) and font sizes half-points, as in RTF. Adjacent text runs never share one format: the
// reader and every edit here keep runs merged, so two models of the same content compare equal.
//
// Plain values without shared state: copy, compare and use them from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace valdo::rtf {

struct Font {
  std::string name;
  int charset = 0;     // \fcharset: 0 ANSI, 1 default, 2 symbol, 128 Shift-JIS ...
  std::string family;  // "nil", "roman", "swiss", "modern", "script", "decor", "tech", "bidi"
  int pitch = 0;       // \fprq
  bool operator==(const Font&) const = default;
};

// One entry of the colour table; the automatic entry (usually the first) has no components.
struct Color {
  bool automatic = true;
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Color&) const = default;
};

struct CharFormat {
  int font = -1;   // index into Document::fonts; -1 only when the document has no fonts
  int size = 24;   // half-points
  bool bold = false, italic = false, underline = false, strike = false;
  int color = 0;      // index into Document::colors; 0 is the automatic colour
  int highlight = 0;  // index into Document::colors; 0 is none
  bool operator==(const CharFormat&) const = default;
};

enum class Alignment { Left, Center, Right, Justify };

struct ParaFormat {
  Alignment alignment = Alignment::Left;
  int leftIndent = 0, rightIndent = 0, firstLineIndent = 0;
  int spaceBefore = 0, spaceAfter = 0;
  int lineSpacing = 0;               // \sl: 0 single, > 0 at least, < 0 exactly
  bool lineSpacingMultiple = false;  // \slmult1: lineSpacing is in 240ths of a line
  int list = -1;                     // index into Document::lists, -1 = not a list item
  int listLevel = 0;                 // 0 .. 8
  int style = -1;                    // index into Document::styles
  bool operator==(const ParaFormat&) const = default;
};

enum class NumberFormat { Bullet, Decimal, LowerLetter, UpperLetter, LowerRoman, UpperRoman, None };

struct ListLevel {
  NumberFormat format = NumberFormat::Bullet;
  int start = 1;
  bool operator==(const ListLevel&) const = default;
};

// One numbering sequence: its items count on across other paragraphs. Level i is \ilvl i.
struct List {
  std::vector<ListLevel> levels;
  bool operator==(const List&) const = default;
};

struct Style {
  std::string name;
  bool character = false;
  bool operator==(const Style&) const = default;
};

enum class PictureFormat { Png, Jpeg };

struct Picture {
  PictureFormat format = PictureFormat::Png;
  std::string data;  // the image file's bytes
  int width = 0, height = 0;          // \picw, \pich
  int goalWidth = 0, goalHeight = 0;  // \picwgoal, \pichgoal (twips)
  int scaleX = 100, scaleY = 100;     // \picscalex, \picscaley (percent)
  bool operator==(const Picture&) const = default;
};

// Text in one format, or one picture. `field` is the instruction of the field whose result
// the run belongs to (HYPERLINK "url" ...), empty outside fields.
struct Run {
  std::string text;
  CharFormat format;
  std::string field;
  std::optional<Picture> picture;
  bool operator==(const Run&) const = default;
};

struct Paragraph {
  ParaFormat format;
  std::vector<Run> runs;
  bool operator==(const Paragraph&) const = default;
};

struct TableCell {
  int rightEdge = 0;                  // \cellx, from the row's left edge of the page
  std::vector<Paragraph> paragraphs;  // at least one
  bool operator==(const TableCell&) const = default;
};

struct TableRow {
  int left = 0;  // \trleft
  int gap = 0;   // \trgaph: half the space between cells
  bool borders = false;
  std::vector<TableCell> cells;
  bool operator==(const TableRow&) const = default;
};

struct Table {
  std::vector<TableRow> rows;
  bool operator==(const Table&) const = default;
};

using Block = std::variant<Paragraph, Table>;

struct Document {
  std::vector<Font> fonts;
  int defaultFont = -1;  // \deff as an index into fonts
  std::vector<Color> colors;
  std::vector<Style> styles;
  std::vector<List> lists;
  std::vector<std::pair<std::string, std::string>> info;  // {"title", ...}, {"author", ...}
  std::vector<Block> blocks;
  bool operator==(const Document&) const = default;
};

// Documents made from plain text or note markup use this face and size.
inline constexpr std::string_view kPlainFontFace = "Arial";
inline constexpr int kPlainHalfPoints = 20;

// An empty document with the plain font (index 0) and the automatic colour.
Document NewDocument();
// The character format of text in such a document.
CharFormat PlainCharFormat();

// The document's tables (fonts, colours, styles, lists, info) without its blocks.
Document TablesOf(const Document& doc);

// Index of the font of that face (first match), added when missing.
int FindOrAddFont(Document& doc, std::string_view face, int charset = 0);
// Index of the colour of those components (the automatic entry never matches), added when missing.
int FindOrAddColor(Document& doc, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Every paragraph in document order, table cells row by row included.
std::vector<Paragraph*> AllParagraphs(Document& doc);
std::vector<const Paragraph*> AllParagraphs(const Document& doc);

// Appends text to the paragraph in that format, merging with the last run when it matches.
void AppendText(Paragraph& para, std::string_view text, const CharFormat& format,
                std::string_view field = {});
// Merges adjacent text runs of one format and drops empty text runs.
void NormalizeRuns(Paragraph& para);

// Every run, in tables too, in that face and, when halfPoints is above 0, that size; runs that
// then share one format are merged.
void SetFontOfAllText(Document& doc, std::string_view face, int halfPoints);

}  // namespace valdo::rtf
