#include "data/session.h"

namespace dorvane {

std::string DorvaneSession::Option(const std::string& key) const {
  auto it = OptionMap.find(key);
  return it == OptionMap.end() ? std::string() : it->second;
}

}  // namespace dorvane
