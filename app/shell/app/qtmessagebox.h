// The program's message boxes as real dialogs. On a screen nobody sees (the offscreen
// platform) the platform's default stays: the box is logged and its default button answered.
#pragma once

namespace dorvane {

void InstallQtMessageBoxHandler();

}  // namespace dorvane
