// MultiLanguageSettings: the open project's translation settings (Tessaly.MultiLanguageSettings).
//
// Holds what Load read of usys_system (TransEnabled, TranslateSecondary, DorvaneTransLang)
// and the language list: the DorvaneTransLang text split at ";" (its last piece empty), grown
// by every secondary language not listed yet, in the place of the empty last piece. A new
// project's list is ";": index 0 is taken by no language, the first one gets index 1.
#pragma once

#include <string>
#include <vector>

#include "tessaly/multilanguage.h"

namespace tessaly {

// The tool's library version from which translations exist.
inline constexpr int32_t kTranslationLibraryVersion = 1520;
// The first translation attribute number and the last one.
inline constexpr int32_t kTranslationAttributeBase = 50000;
inline constexpr int32_t kTranslationAttributeLast = 59999;

class MultiLanguageSettings final : public com::DispatchObject<MultiLanguageSettings, _MultiLanguageSettings> {
 public:
  MultiLanguageSettings();

  bool DorvaneTransEnabled() override;
  std::string DorvanTranslateSecondary() override { return secondary_; }
  std::string DorvaneTranslateLangages() override { return joined_; }
  void Load() override;
  int32_t GetAttrNumBaseByLang(const std::string& lang) override;
  std::string GetLangByAttrNum(int32_t num) override;

  static const com::DispatchTable<MultiLanguageSettings>& Table();

 private:
  bool enabled_ = false;
  std::string secondary_;
  std::string stored_ = ";";
  bool rowExists_ = false;
  std::vector<std::string> languages_;
  std::string joined_;
};

}  // namespace tessaly
