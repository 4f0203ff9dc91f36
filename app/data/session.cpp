/*
 * Creates the session's two owned settings objects and looks options up without inserting missing
 * keys; construction and destruction stand here, where the types behind the unique_ptrs are
 * complete.
 */
#include "data/session.h"

#include "data/columns/multilanguagesettings.h"
#include "data/columns/userattributes.h"
#include "tessaly/manager.h"

namespace dorvane {

DorvaneSession::DorvaneSession()
    : m_pUserAttributes(std::make_unique<CUserAttributes>()),
      m_pMultiLanguageSettings(std::make_unique<CMultiLanguageSettings>()) {}

DorvaneSession::~DorvaneSession() = default;

std::string DorvaneSession::Option(const std::string& key) const {
  auto it = OptionMap.find(key);
  return it == OptionMap.end() ? std::string() : it->second;
}

}  // namespace dorvane
