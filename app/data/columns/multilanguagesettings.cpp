/*
 * Copies the project's translation settings out of the data library and builds the translation
 * columns from them. Load reads the switch, the secondary languages and the full language list in
 * turn, then walks the full list to number the headings and create the items. HasLanguage decides
 * which languages get items and reads members that Load has just set, so the switch and the
 * secondary list must be filled before that walk.
 */
#include "data/columns/multilanguagesettings.h"

#include <algorithm>

#include "data/columns/attributeitem.h"
#include "data/columns/columnformats.h"
#include "data/columns/textfile.h"
#include "data/datacallerror.h"
#include "resources/stringtable.h"
#include "shell/tracelog.h"
#include "tessaly/multilanguage.h"

namespace dorvane {

using namespace columns;

bool CMultiLanguageSettings::Load(valdo::com::ComPtr<tessaly::_MultiLanguageSettings> settings) {
  if (!settings) throw DataCallError(valdo::com::E_POINTER, "No translation settings",
                                     tessaly::_MultiLanguageSettings::kIID);
  auto call = [&](auto&& f) { return CallDataLayer(tessaly::_MultiLanguageSettings::kIID, f); };

  bTransEnabled = call([&] { return settings->DorvaneTransEnabled(); });
  TraceLog("CMultiLanguageSettings::Load bTransEnabled [%x]", bTransEnabled ? 1 : 0);

  std::string secondary = call([&] { return settings->DorvanTranslateSecondary(); });
  TraceLog("CMultiLanguageSettings::Load sTranslateSecondary [%s]", secondary.c_str());
  std::vector<std::string> pieces;
  SplitString(secondary, ";", pieces);
  aSecondaryLangs.clear();
  // Position means nothing in this list, so empty pieces can go; in the full language list below
  // they must stay, as they hold a place in the numbering.
  for (std::string& piece : pieces)
    if (!piece.empty()) aSecondaryLangs.push_back(std::move(piece));

  std::string languages = call([&] { return settings->DorvaneTranslateLangages(); });
  TraceLog("CMultiLanguageSettings::Load sLangs [%s]", languages.c_str());
  std::vector<std::string> languageList;
  SplitString(languages, ";", languageList);

  int32_t n = kTranslationFirst;
  mapTransCaptions.clear();
  // The list holds plain pointers, so clearing it deletes no item.
  aTransItems.clear();
  const std::string summary = ResourceString(178), alias = ResourceString(717), detail = ResourceString(185);
  for (const std::string& language : languageList) {
    if (!language.empty()) {
      std::string headings[3] = {FormatText("%s(%s)", summary.c_str(), language.c_str()),
                                 FormatText("%s(%s)", alias.c_str(), language.c_str()),
                                 FormatText("%s(%s)", detail.c_str(), language.c_str())};
      // Headings are kept for each named language, secondary or not, so a column number can be
      // given a heading even when no item exists for it.
      for (int i = 0; i < 3; ++i) mapTransCaptions[n + i] = headings[i];
      if (HasLanguage(language)) {
        const int32_t kinds[3] = {kKindText, kKindText, kKindMultiLine};
        for (int i = 0; i < 3; ++i)
          aTransItems.push_back(new CAttributeItem(n + i, kinds[i], "", headings[i], {}, "", kGroupNotOnAttributePage));
      }
    }
    // Stands outside the test for an empty name so that an empty place still uses up its three
    // numbers. With the pieces "en", "" and "de", en starts at 50000 and de at 50006; skipping the
    // gap would shift the numbers that saved column choices refer to.
    n += kTranslationNumbersPerLanguage;
  }
  settings.Reset();
  return true;
}

bool CMultiLanguageSettings::HasLanguage(const std::string& language) const {
  return bTransEnabled && std::find(aSecondaryLangs.begin(), aSecondaryLangs.end(), language) != aSecondaryLangs.end();
}

}  // namespace dorvane
