/*
 * Serves the command and icon pictures from two strips in the Qt resources. An image is found by
 * its position, so the tables and strips must keep the same order. The strips and the image
 * manager are built at first use and then kept, so the screen scale is read only once for each.
 */
#include "resources/commandimages.h"

#include <QPixmap>
#include <vector>

#include "resources/commandpictures.h"
#include "ui/images/dpiscale.h"
#include "ui/images/imagemanager.h"
#include "ui/images/imagestrip.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares a function and cannot be used
// inside one.
static void RegisterCommandPictures() { Q_INIT_RESOURCE(commandpictures); }

namespace dorvane {

namespace {

valdo::ui::ImageStrip LoadStrip(const QString& path) {
  // The static makes the registration run once, before the first strip is loaded.
  static const bool registered = (RegisterCommandPictures(), true);
  (void)registered;
  return valdo::ui::ImageStrip::Load(path, 16);
}

const valdo::ui::ImageStrip& Strip() {
  static const valdo::ui::ImageStrip strip = LoadStrip(QStringLiteral(":/dorvane/commandpictures.png"));
  return strip;
}

// The row found is also the image's index in the strip; -1 means the command has no picture.
int RowOf(uint32_t command) {
  const auto table = CommandPictures();
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].command == command) return static_cast<int>(i);
  return -1;
}

}  // namespace

const valdo::ui::ImageManager& CommandImages() {
  static const valdo::ui::ImageManager images = [] {
    std::vector<unsigned> commands;
    // Collected in table order, so that each command meets its own image in the strip.
    for (const CommandPicture& p : CommandPictures()) commands.push_back(p.command);
    valdo::ui::ImageManager manager;
    manager.AddToolbar(Strip().Scaled(valdo::ui::DpiScale::Screen()), commands);
    return manager;
  }();
  return images;
}

QIcon CommandIcon(uint32_t command) { return CommandImages().Icon(command); }

QIcon ResourceIcon(int id) {
  static const valdo::ui::ImageStrip strip =
      LoadStrip(QStringLiteral(":/dorvane/iconpictures.png")).Scaled(valdo::ui::DpiScale::Screen());
  const auto table = IconPictures();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].id != id) continue;
    QIcon icon(QPixmap::fromImage(strip.Image(static_cast<int>(i))));
    // The program's icon carries its large picture too, for title bars and task switchers.
    if (id == kIconProgram) icon.addFile(QStringLiteral(":/dorvane/icon128.png"));
    return icon;
  }
  return QIcon();
}

QImage CommandPictureImage(uint32_t command) {
  const int row = RowOf(command);
  // Taken from the unscaled strip, unlike the icons.
  return row < 0 ? QImage() : Strip().Image(row);
}

}  // namespace dorvane
