// CMultiLanguageSettings: the main program's copy of the open project's translation settings:
// whether translation is on, the secondary languages, their translation columns and the
// headings of the translation columns of every language.
//
// Each language at 0-based position p of the project's language list owns the numbers
// 50000 + 3p (summary), + 1 (alias), + 2 (detail). Load creates the items of aTransItems but
// does not own them: the requirement column set takes them over. User-interface thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"

namespace tessaly {
struct _MultiLanguageSettings;
}

namespace dorvane {

class CAttributeItem;

class CMultiLanguageSettings {
 public:
  CMultiLanguageSettings() = default;
  virtual ~CMultiLanguageSettings() = default;

  // Rebuilds every member from the library's object, which it releases at its end. A failed
  // call raises DataCallError; members keep what was set up to then.
  bool Load(valdo::com::ComPtr<tessaly::_MultiLanguageSettings> settings);
  // Translation is on and the language is a secondary one (exact comparison).
  bool HasLanguage(const std::string& language) const;

  bool bTransEnabled = false;
  std::vector<std::string> aSecondaryLangs;
  std::vector<CAttributeItem*> aTransItems;
  std::map<int32_t, std::string> mapTransCaptions;
};

}  // namespace dorvane
