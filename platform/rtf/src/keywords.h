// The control words the reader acts on. Every other word is skipped (or, after \*, its whole
// destination).
#pragma once

#include <cstdint>
#include <string_view>

namespace valdo::rtf {

enum class Kw : std::uint8_t {
  Unknown,
  // destinations
  FontTable, ColorTable, StyleSheet, Info, InfoText, ListTable, ListDef, ListLevel,
  ListOverrideTable, ListOverride, Pict, ShapePicture, Field, FieldInst, FieldResult, OldList,
  Upr, Ud, SkipDest, PassDest,
  // document
  Ansi, AnsiCpg, Mac, Pc, Pca, Deff, Uc, U,
  // font table
  FontCharset, FontPitch, FontFamily,
  // colour table
  Red, Green, Blue,
  // character format
  Plain, Font, FontSize, Bold, Italic, Underline, UnderlineNone, Strike, Color, Highlight,
  LowAnsi, HighAnsi, DoubleByte, AssocFont, AssocBold, AssocItalic,
  // paragraph format
  Pard, AlignLeft, AlignCenter, AlignRight, AlignJustify, LeftIndent, RightIndent,
  FirstIndent, SpaceBefore, SpaceAfter, LineSpacing, LineMultiple, Style, CharStyle,
  OtherStyle, ListOverrideNumber, ListLevelNumber, InTable, TableDepth,
  // lists
  ListId, LevelNfc, LevelStart, PnBullet, PnBody, PnContinue, PnDecimal, PnUpperLetter,
  PnLowerLetter, PnUpperRoman, PnLowerRoman, PnStart,
  // pictures
  PngBlip, JpegBlip, OtherBlip, PicW, PicH, PicGoalW, PicGoalH, PicScaleX, PicScaleY,
  // tables
  RowDefaults, CellX, RowLeft, RowGap, CellBorder, BorderNone, Cell, Row, NestCell, NestRow,
  // text
  Par, Line, Tab, Page, Character,
};

struct Keyword {
  Kw kw = Kw::Unknown;
  char32_t character = 0;  // Kw::Character: the character the word stands for
  std::string_view infoKey = {};
};

Keyword LookUpKeyword(std::string_view word);

}  // namespace valdo::rtf
