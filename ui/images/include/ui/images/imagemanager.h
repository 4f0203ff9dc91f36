// The image manager: command id to icon, shared by the toolbars and the menus that show the
// same commands.
//
// It is filled from toolbar resources: one strip and the command ids of its buttons in button
// order, 0 standing for a separator, which has no image (the images of the strip belong to the
// buttons that are not separators, in order). A command that several toolbars show keeps the
// image of the toolbar added last. The strips are the program's resources; the manager holds
// only what it was given.
//
// GUI thread only (icons hold pixmaps).
#pragma once

#include <QColor>
#include <QIcon>
#include <QSize>
#include <QString>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace valdo::ui {

class DpiScale;
class ImageStrip;

// A toolbar as the program's resources describe it.
struct ToolbarResource {
  unsigned id = 0;
  QString image;                          // the strip, a resource path such as ":/toolbars/216.png"
  int buttonWidth = 16;                   // width of one image in the strip
  std::optional<QColor> transparent = QColor(192, 192, 192);  // none: every pixel is kept
  std::vector<unsigned> buttons;          // command ids in button order, 0 = separator
};

class ImageManager {
 public:
  ImageManager() = default;

  // Loads the strip, makes its colour transparent and scales it to the screen. False when the
  // strip cannot be read or holds fewer images than the toolbar has buttons (the buttons that
  // do have an image still get it).
  bool AddToolbar(const ToolbarResource& toolbar, const DpiScale& scale);
  // The same for a strip at hand; the strip is used as it is.
  bool AddToolbar(const ImageStrip& strip, std::span<const unsigned> buttons);

  void SetIcon(unsigned command, const QIcon& icon);

  bool HasIcon(unsigned command) const;
  QIcon Icon(unsigned command) const;  // null icon for a command without image
  int Count() const { return static_cast<int>(icons_.size()); }
  void Clear() { icons_.clear(); }

 private:
  std::unordered_map<unsigned, QIcon> icons_;
};

}  // namespace valdo::ui
