// Flags of the option map as texts: "true" and "false".
//
// Every flag option of the program is stored as one of the two texts; a reader takes "true"
// in any letter case as set and every other text, the empty one included, as not set.
#pragma once

#include <string>
#include <string_view>

namespace dorvane {

class COptionBoolStr {
 public:
  COptionBoolStr() = delete;
  static bool IsTrue(std::string_view text);
  static void ToString(bool flag, std::string& text);
};

}  // namespace dorvane
