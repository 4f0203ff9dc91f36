/*
 * Picks the source of an attribute's caption by the range its number falls in: the session's user
 * attributes, its translation captions or the string table.
 */
#include "data/differencename.h"

#include "data/columns/multilanguagesettings.h"
#include "data/columns/userattributes.h"
#include "data/session.h"
#include "resources/stringtable.h"

namespace dorvane {

// A number inside the first two ranges never falls back to the string table; without a match it
// gives an empty text.
std::string DifferenceAttributeName(const DorvaneSession& session, int32_t number) {
  if (number >= 60001 && number <= 60999) {
    if (session.m_pUserAttributes)
      if (const CUserAttribute* a = session.m_pUserAttributes->Find(number)) return a->GetName();
    return std::string();
  }
  if (number >= 50000 && number <= 59999) {
    if (session.m_pMultiLanguageSettings) {
      const auto& captions = session.m_pMultiLanguageSettings->mapTransCaptions;
      if (auto it = captions.find(number); it != captions.end()) return it->second;
    }
    return std::string();
  }
  return ResourceString(static_cast<uint32_t>(number));
}

}  // namespace dorvane
