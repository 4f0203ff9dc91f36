// Scale factors of the screen for the program's small pictures.
//
// The pictures of toolbars, menus and lists are drawn for a small-icon size of 16 pixels. On a
// screen whose small icons are larger, every size is multiplied by small-icon size / 16 (each
// axis on its own, never below 1) and rounded up from 0.1 on (value x factor + 0.9, truncated),
// so a 16 x 15 picture stays 16 x 15 at factor 1 and never loses a pixel row to rounding.
//
// Sizes are the widgets' logical pixels: the window system multiplies them by the device pixel
// ratio itself, so Screen() reads the style's small-icon metric and not the physical pixels.
// A value type; Screen() must run on the GUI thread.
#pragma once

namespace valdo::ui {

class DpiScale {
 public:
  // Factors below 1 count as 1.
  explicit DpiScale(double factorX = 1.0, double factorY = 1.0);

  // The small-icon metric of the application's style divided by 16; 1 x 1 without an
  // application object.
  static DpiScale Screen();

  double FactorX() const { return factorX_; }
  double FactorY() const { return factorY_; }
  bool IsIdentity() const { return factorX_ == 1.0 && factorY_ == 1.0; }

  int ScaleX(int value) const;
  int ScaleY(int value) const;

 private:
  double factorX_;
  double factorY_;
};

}  // namespace valdo::ui
