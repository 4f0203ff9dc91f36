// The image of a diagram: what is drawn (a Picture, in the tool's diagram coordinates) and the
// pixels it becomes.
//
// One diagram unit is one pixel. The image shows the boxes' bounding rectangle with a margin
// of kMargin pixels; with the frame, a border and the diagram's name as a title add
// kFrameSide pixels at the left and right, kFrameTop at the top and kFrameSide at the bottom.
// So a point (x, y) of the diagram lands on the pixel (x - L + 15, T - y + 15), or with the
// frame (x - L + 25, T - y + 35), where L is the smallest left edge and T the greatest top
// edge of all boxes: the box map that the data-access library writes beside a
// relationship-map image relies on exactly these numbers. Boxes are filled, outlined and carry their text lines centred from the top; lines
// join the box borders along the line between the box centres, bent around any box in their
// way, with an arrowhead at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layout.h"

namespace valdo::modeltool::diagrams {

inline constexpr int kMargin = 15;
inline constexpr int kFrameSide = 10;
inline constexpr int kFrameTop = 20;
// The font of the texts in images (a Debian font, package fonts-dejavu-core).
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr int kFontPixels = 11;
// Texts that do not fit their box at kFontPixels are drawn smaller, down to this size.
inline constexpr int kLeastFontPixels = 7;

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct PictureBox {
  Box box;
  Rgb fill{255, 255, 255};
  Rgb line{0, 0, 0};
  int lineWidth = 1;
  std::vector<std::string> texts;  // UTF-8, one entry per paragraph; wrapped to the box
};

struct PictureLine {
  size_t from = 0, to = 0;  // box indexes; the arrowhead is at `to`
  bool dashed = false;
};

struct Picture {
  std::string title;
  bool frame = false;
  std::vector<PictureBox> boxes;
  std::vector<PictureLine> lines;
};

struct Origin {
  int x = 0;  // pixel x = diagram x + x
  int y = 0;  // pixel y = y - diagram y
  int width = 0, height = 0;
};
Origin PictureOrigin(const Picture& picture);

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel
  Rgb At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The lines a box shows: its paragraphs wrapped to its inner width, in the largest font size
// from kFontPixels down to kLeastFontPixels at which all of them fit its inner height (at the
// least size they may still not). The inner area is the box less its line width and 2 pixels.
struct BoxText {
  int pixels = kFontPixels;
  int lineHeight = 0;
  std::vector<std::string> lines;
};
// Throws std::runtime_error when the font cannot be loaded.
BoxText FitBoxText(const PictureBox& box, const std::string& fontPath = kDefaultFontPath);

// The box grown downwards, its top and width kept, until its text fits at kFontPixels: the
// tool's layout makes room for what a box says. A box that fits already, or one too narrow to
// hold text (a port's square), is kept. Throws std::runtime_error when the font cannot be loaded.
Box BoxFittingText(const PictureBox& box, const std::string& fontPath = kDefaultFontPath);

// The course of each line in image pixels, from the border of its `from` box to the border of
// its `to` box: straight when that crosses no other box, else bent at the corners of the boxes
// in its way along the shortest course that keeps kLineClearance pixels from them. Empty for a
// line that is not drawn (a box index out of range, a line from a box to itself).
inline constexpr int kLineClearance = 4;
struct PixelPoint {
  double x = 0, y = 0;
};
std::vector<std::vector<PixelPoint>> LineCourses(const Picture& picture);

// Throws std::runtime_error when the font cannot be loaded.
Image RenderPicture(const Picture& picture, const std::string& fontPath = kDefaultFontPath);

// Both throw std::runtime_error with the reason; a file that could not be written whole is
// removed.
void WritePng(const Image& image, const std::string& path);
void WriteBmp(const Image& image, const std::string& path);

}  // namespace valdo::modeltool::diagrams
