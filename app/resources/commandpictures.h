// The pictures of the commands: one table, command number -> picture, from which the toolbar,
// the main menu, the tab menu and the context menus take their images, so a command looks the
// same wherever it is offered and no picture stands for two commands.
//
// A picture is a 16 x 16 icon of the Tango theme (public domain, from Debian's
// tango-icon-theme; "actions/edit-copy" names 16x16/actions/edit-copy.png), or one of ours,
// "ours/close", drawn by images/make_command_icons.py into images/commands/. The build copies
// them in table order into one strip in the program's resources (tools/makecommandstrip.cpp),
// so image i of the strip is the picture of row i. Plain data, any thread.
#pragma once

#include <cstdint>
#include <span>

namespace dorvane {

struct CommandPicture {
  uint32_t command;
  const char* picture;
};

std::span<const CommandPicture> CommandPictures();

// Icon resources that belong to no command (the options sheet's tab icons, the program's icon), by their number;
// the build puts them into a strip of their own in the same way.
struct IconPicture {
  int id;
  const char* picture;
};

std::span<const IconPicture> IconPictures();

// Icon 128, the program's own: its row of the icon table is the small picture; its large one
// (64 x 64), which the build also writes as dorvane.png beside the program for the desktop
// entry, is the picture of the About box.
inline constexpr int kIconProgram = 128;
inline constexpr const char* kProgramIconLarge = "ours/about";
inline constexpr int kProgramIconLargeSize = 64;

// The prefix of our own pictures.
inline constexpr const char* kOwnPicturePrefix = "ours/";

}  // namespace dorvane
