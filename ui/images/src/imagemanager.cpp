/*
 * Fills and reads the map from command id to icon. A toolbar resource is loaded, keyed and scaled,
 * then handed to the strip overload, which deals out the images to the buttons.
 */
#include "ui/images/imagemanager.h"

#include "ui/images/dpiscale.h"
#include "ui/images/imagelist.h"
#include "ui/images/imagestrip.h"

namespace valdo::ui {

bool ImageManager::AddToolbar(const ToolbarResource& toolbar, const DpiScale& scale) {
  ImageStrip strip = ImageStrip::Load(toolbar.image, toolbar.buttonWidth);
  if (strip.IsNull()) return false;
  if (toolbar.transparent) strip = strip.WithTransparentColor(*toolbar.transparent);
  return AddToolbar(strip.Scaled(scale), toolbar.buttons);
}

bool ImageManager::AddToolbar(const ImageStrip& strip, std::span<const unsigned> buttons) {
  int image = 0;
  for (unsigned command : buttons) {
    // The image counter stands still on a separator: ids 7, 0, 9 take images 0 and 1.
    if (command == 0) continue;
    if (image >= strip.Count()) return false;
    icons_[command] = IconWithGreyedForm(strip.Image(image++));
  }
  return true;
}

void ImageManager::SetIcon(unsigned command, const QIcon& icon) {
  // A null icon removes the entry, so HasIcon does not report a command set to nothing.
  if (icon.isNull()) {
    icons_.erase(command);
  } else {
    icons_[command] = icon;
  }
}

bool ImageManager::HasIcon(unsigned command) const { return icons_.count(command) != 0; }

QIcon ImageManager::Icon(unsigned command) const {
  const auto found = icons_.find(command);
  return found == icons_.end() ? QIcon() : found->second;
}

}  // namespace valdo::ui
