// The program's message box: a text under the program's title, through the platform's
// message-box handler (the program installs a Qt one, tests one that answers).
#pragma once

#include <string_view>

#include "platform/win/message_box.h"

namespace dorvane {

inline constexpr const char* kProgramTitle = "Dorvane";

int ShowMessageBox(std::string_view text, valdo::win::UINT type = valdo::win::MB_OK);

}  // namespace dorvane
