// The reader's state machine: one group state per open brace, the destination it feeds, and
// the tables the body refers to. RTF numbers (fonts, colours, styles, list overrides) stay raw
// while reading and become model indices when a run or paragraph is made.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bodybuilder.h"
#include "keywords.h"
#include "lexer.h"
#include "platform/rtf/document.h"

namespace valdo::rtf {

class RtfParser {
 public:
  RtfParser(std::string_view rtf, std::vector<std::string>* warnings);
  // Called every few thousand tokens while parsing.
  void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
  Document Parse();

 private:
  enum class Dest : std::uint8_t {
    Body, Skip, FontTable, ColorTable, StyleSheet, StyleEntry, Info, InfoText, ListTable,
    ListDef, ListLevel, ListOverrideTable, ListOverride, Picture, FieldInst, OldList, Upr,
  };

  struct State {
    Dest dest = Dest::Body;
    Dest uprOuter = Dest::Body;
    CharFormat chars;  // font and colours as RTF numbers
    // Text after \dbch takes the associated font (\af) and the associated bold and italic.
    bool doubleByte = false;
    int doubleByteFont = -1;
    bool doubleByteBold = false, doubleByteItalic = false;
    ParaFormat para;   // style and list as RTF numbers
    bool inTable = false;
    int oldListFormat = -1;  // a \pn numbering (NumberFormat) waiting for its paragraph
    int oldListStart = 1;
    int uc = 1;
    int field = -1;  // the enclosing \field's instruction, in fields_
    bool fieldResult = false;
    int info = -1;   // the info entry written to, in doc_.info
  };

  struct FontEntry {
    int number = -1;
    Font font;
    std::string name;
    std::size_t depth = 0;
  };

  void OpenGroup();
  void CloseGroup();
  void OnWord(const Token& token);
  void OnSymbol(char symbol);
  void OnText(std::string_view text);
  void OnHex(unsigned char byte);
  void OnBinary(std::string_view data);

  void SetDestination(const Keyword& keyword);
  void OnBodyWord(const Keyword& keyword, const Token& token);
  void OnTableWord(Kw kw, int param);

  bool TakesText() const;
  void FlushBytes();
  void EmitText(std::string_view utf8);
  void EmitCodePoint(char32_t cp);
  void EmitTableText(std::string_view utf8);
  unsigned CurrentCodePage() const;

  CharFormat ResolvedChars() const;
  ParaFormat ResolvedPara(const State& state);
  int OldListIndex(const State& state);
  Paragraph TakeParagraph(const State& state);
  void FinishFontEntry();
  void FinishPicture();
  void Warn(std::string message);

  State& Top() { return stack_.back(); }
  const State& Top() const { return stack_.back(); }

  Lexer lexer_;
  std::vector<std::string>* warnings_;
  std::function<void()> pump_;
  Document doc_;
  std::vector<State> stack_;
  bool starred_ = false;
  int skipChars_ = 0;
  char16_t highSurrogate_ = 0;
  std::string bytes_;  // \'hh and 8-bit text waiting to be decoded
  unsigned ansiCodePage_ = 1252;
  int defaultFontNumber_ = -1;

  std::unordered_map<int, int> fontIndex_;
  FontEntry fontEntry_;
  std::uint8_t rgb_[3] = {0, 0, 0};
  bool rgbSet_ = false;
  std::unordered_map<int, int> styleIndex_;
  Style styleEntry_;
  int styleNumber_ = 0;
  bool styleSkipped_ = false;
  bool styleNameDone_ = false;
  std::unordered_map<int, List> listDefs_;
  List listDef_;
  int listId_ = 0;
  ListLevel level_;
  int overrideListId_ = 0, overrideNumber_ = 0;
  std::unordered_map<int, int> overrideIndex_;
  int lastOldList_ = -1;

  Picture picture_;
  bool pictureSupported_ = false;
  int nibble_ = -1;

  std::vector<std::string> fields_;
  std::vector<bool> fieldDone_;
  Paragraph para_;
  BodyBuilder body_;
  RowDefinition row_;
  bool borderPending_ = false;
  bool documentEnded_ = false;
};

}  // namespace valdo::rtf
