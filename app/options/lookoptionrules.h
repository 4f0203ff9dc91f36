// LookOptionRules: how the "App. Look" and "Colors" pages read and write their application
// settings, without widgets: the look name shown for a stored one, the font texts, and the
// colour texts with their empty and white special cases.
#pragma once

#include <cstdint>
#include <string>

namespace dorvane {

class LookOptionRules {
 public:
  LookOptionRules() = delete;

  // The look list's entry for the stored AppLookStyle: itself when it is one of the eleven
  // look names, else "Windows 2000".
  static std::string ShownLook(const std::string& stored);
  // The size text as a number of points; 0 for a text that is no number.
  static int FontSize(const std::string& text);
  // What the font edit shows: "face,size".
  static std::string FontLabel(const std::string& face, int size);
  // The points the page keeps of a chosen size (the whole points: 10.5 keeps 10).
  static int KeptPoints(double points);

  // A stored colour (decimal 0x00BBGGRR); an empty or non-numeric text reads as 0 (black).
  static uint32_t ColorValue(const std::string& text);
  static std::string ColorText(uint32_t color);
  // A colour that follows a system colour is stored empty.
  static std::string ColorOrEmpty(uint32_t color, uint32_t systemColor);
  // ModifiedBkColor: a stored 0 shows white, and white is stored as "0".
  static uint32_t ShownModifiedBackground(const std::string& text);
  static std::string StoredModifiedBackground(uint32_t color);
};

}  // namespace dorvane
