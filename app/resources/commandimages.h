// The command pictures (commandpictures.h) as the program shows them: an image manager filled
// from the strip in the program's resources, scaled to the screen, that the toolbar, the main
// menu, the tab menu and the context menus share. GUI thread only.
#pragma once

#include <QIcon>
#include <QImage>
#include <cstdint>

namespace valdo::ui {
class ImageManager;
}

namespace dorvane {

// Made at first use; every command of the table has its icon.
const valdo::ui::ImageManager& CommandImages();
// The command's icon; a null icon for a command without picture.
QIcon CommandIcon(uint32_t command);
// The command's picture as the strip holds it (16 x 16); a null image for a command without.
QImage CommandPictureImage(uint32_t command);

// The icon resource of that number (commandpictures.h, IconPictures); a null icon when the
// program has none. The program's icon (kIconProgram) holds its small and its large picture.
QIcon ResourceIcon(int id);

// Bitmap 1480: the picture of the About box.
inline constexpr int kBitmapAbout = 1480;

}  // namespace dorvane
