// Translation settings of the Tessaly type library: MultiLanguageSettings.
//
// The modelling tool's translation settings of the open project (usys_system) and the
// system's own ordered list of translation languages ("DorvaneTransLang"). A language's index i
// in that list fixes its three attribute numbers 50000 + 3i (name), + 1 (alias), + 2 (notes);
// the list only grows, so numbers never move. The manager creates and loads one per open and
// hands it out (TLManager::GetMultiLanguageSettings).
// Load and GetLangByAttrNum raise their failures to the caller (by name: DISP_E_EXCEPTION with
// the number and description). Used on the manager's thread; nothing is locked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_MultiLanguageSettings{
    0x1C5F921B, 0x67DC, 0x4515, {0xB5, 0xFC, 0xE5, 0x3B, 0xAA, 0x8C, 0xFC, 0xA8}};
inline constexpr const char* kProgIdMultiLanguageSettings = "Tessaly.MultiLanguageSettings";

struct _MultiLanguageSettings : com::IDispatch {
  static constexpr com::IID kIID{0xC9CDD57D, 0x38E7, 0x406F, {0xA9, 0x2D, 0x7F, 0x78, 0x00, 0x6C, 0xB7, 0x4E}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idDorvaneTransEnabled = 1, idDorvanTranslateSecondary = 2,
                              idDorvaneTranslateLangages = 3, idLoad = 4, idGetAttrNumBaseByLang = 5,
                              idGetLangByAttrNum = 6 };

  // False below the tool's library version 1520; else the flag read by the last Load.
  virtual bool DorvaneTransEnabled() = 0;
  // The tool's secondary languages as read ("L1;L2;").
  virtual std::string DorvanTranslateSecondary() = 0;
  // The language list joined with ";" (";" before any language is known).
  virtual std::string DorvaneTranslateLangages() = 0;
  // Reads the settings, merges new secondary languages into the list and stores it when it grew.
  virtual void Load() = 0;
  // 50000 + 3 * the language's index, 0 when it is not listed.
  virtual int32_t GetAttrNumBaseByLang(const std::string& lang) = 0;
  // The language of a translation attribute number; raises 999 "Innner Error." outside
  // 50000 to 59999 and the subscript error past the list.
  virtual std::string GetLangByAttrNum(int32_t num) = 0;

 protected:
  ~_MultiLanguageSettings() = default;
};

}  // namespace tessaly
