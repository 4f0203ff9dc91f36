/*
 * Turns a Picture into an RGB image with FreeType. PictureOrigin fixes the shift from diagram
 * units to pixels, with y turned over, and both the drawing and the routing of lines use it.
 * RenderPicture paints the frame and title, then the boxes with their texts, then the lines with
 * their arrowheads, so lines lie over boxes and later boxes over earlier ones. The pixel size set
 * in the Font and the clip set in the Canvas are state that lasts between calls, so the order of
 * the calls that set, use and reset them matters.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "picture.h"
#include "platform/text/utf.h"

namespace valdo::modeltool::diagrams {
namespace {

// A white image on which fills, lines and letters alike go through Blend, so one bounds test and
// one clip rectangle hold for them all. Right and bottom limits are exclusive, as in FillRect.
class Canvas {
 public:
  Canvas(int width, int height) {
    image_.width = width;
    image_.height = height;
    image_.rgb.assign(static_cast<size_t>(width) * height * 3, 255);
  }
  // The last call on a canvas: the pixels are moved out while width and height stay, so nothing
  // may be drawn afterwards.
  Image Take() { return std::move(image_); }

  // Pixels outside the image or the clip are dropped silently, so callers may draw over the edges.
  // Adding 127 before the division rounds to nearest: black over white at alpha 128 gives (255 *
  // 127 + 127) / 255 = 127.
  void Blend(int x, int y, Rgb c, int alpha = 255) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || alpha <= 0) return;
    if (x < clipLeft_ || x >= clipRight_ || y < clipTop_ || y >= clipBottom_) return;
    uint8_t* p = &image_.rgb[(static_cast<size_t>(y) * image_.width + x) * 3];
    auto mix = [alpha](uint8_t from, uint8_t to) {
      return static_cast<uint8_t>((from * (255 - alpha) + to * alpha + 127) / 255);
    };
    p[0] = mix(p[0], c.r);
    p[1] = mix(p[1], c.g);
    p[2] = mix(p[2], c.b);
  }

  void FillRect(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Blend(x, y, c);
  }

  // Draws `width` nested one-pixel rings going inwards, so a thicker line never grows past the
  // rectangle.
  void Outline(int x0, int y0, int x1, int y1, int width, Rgb c) {
    for (int i = 0; i < width; ++i) {
      FillRect(x0 + i, y0 + i, x1 - i, y0 + i + 1, c);
      FillRect(x0 + i, y1 - i - 1, x1 - i, y1 - i, c);
      FillRect(x0 + i, y0 + i, x0 + i + 1, y1 - i, c);
      FillRect(x1 - i - 1, y0 + i, x1 - i, y1 - i, c);
    }
  }

  // A one-pixel line (Bresenham); dashed lines draw 5 pixels and skip 3.
  void Line(int x0, int y0, int x1, int y1, Rgb c, bool dashed) {
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // The step counter starts at 0 for each call, so every part of a bent dashed line begins with
    // a dash. Both end points belong to the line.
    for (int step = 0;; ++step) {
      if (!dashed || step % 8 < 5) Blend(x0, y0, c);
      if (x0 == x1 && y0 == y1) break;
      int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  }

  // Tests the centre of each pixel in the bounding rectangle against the three sides. A centre is
  // outside when it lies left of one side and right of another, so the corners may come in either
  // turning order, and a centre exactly on a side is painted.
  void Triangle(double ax, double ay, double bx, double by, double cx, double cy, Rgb c) {
    int x0 = static_cast<int>(std::floor(std::min({ax, bx, cx})));
    int x1 = static_cast<int>(std::ceil(std::max({ax, bx, cx})));
    int y0 = static_cast<int>(std::floor(std::min({ay, by, cy})));
    int y1 = static_cast<int>(std::ceil(std::max({ay, by, cy})));
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
      return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        double px = x + 0.5, py = y + 0.5;
        double d1 = side(ax, ay, bx, by, px, py), d2 = side(bx, by, cx, cy, px, py),
               d3 = side(cx, cy, ax, ay, px, py);
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) Blend(x, y, c);
      }
  }

  // Replaces the former clip rather than narrowing it; the image bounds still hold as well.
  void Clip(int left, int top, int right, int bottom) {
    clipLeft_ = left;
    clipTop_ = top;
    clipRight_ = right;
    clipBottom_ = bottom;
  }
  void NoClip() { Clip(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }

 private:
  Image image_;
  int clipLeft_ = INT_MIN, clipTop_ = INT_MIN, clipRight_ = INT_MAX, clipBottom_ = INT_MAX;
};

// Owns the FreeType library and one face, released in the reverse order; a copy would release them
// twice. Measuring and drawing both use the pixel size set last.
class Font {
 public:
  explicit Font(const std::string& path) {
    if (FT_Init_FreeType(&library_)) throw std::runtime_error("The font engine cannot be started.");
    if (FT_New_Face(library_, path.c_str(), 0, &face_)) {
      // The destructor does not run when the constructor throws, so the library is released here.
      FT_Done_FreeType(library_);
      throw std::runtime_error("The font \"" + path + "\" cannot be loaded.");
    }
    SetPixels(kFontPixels);
  }
  void SetPixels(int pixels) { FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels)); }
  ~Font() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // FreeType measures in 64ths of a pixel; the shift drops the fraction, so 832 becomes 13.
  int LineHeight() const { return static_cast<int>(face_->size->metrics.height >> 6); }
  int Ascender() const { return static_cast<int>(face_->size->metrics.ascender >> 6); }

  int Advance(char32_t cp) {
    // A character that cannot be loaded counts as zero wide, in step with Draw, which skips it
    // without moving on.
    if (FT_Load_Char(face_, cp, FT_LOAD_DEFAULT)) return 0;
    return static_cast<int>(face_->glyph->advance.x >> 6);
  }

  int Width(std::string_view utf8) {
    int w = 0;
    // The loop has no step of its own: NextCodePoint moves pos past the character it reads.
    for (size_t pos = 0; pos < utf8.size();) w += Advance(text::NextCodePoint(utf8, pos));
    return w;
  }

  // Draws with the baseline at y.
  void Draw(Canvas& canvas, int x, int y, std::string_view utf8, Rgb color) {
    for (size_t pos = 0; pos < utf8.size();) {
      char32_t cp = text::NextCodePoint(utf8, pos);
      if (FT_Load_Char(face_, cp, FT_LOAD_RENDER)) continue;
      const FT_GlyphSlot g = face_->glyph;
      const FT_Bitmap& bm = g->bitmap;
      // bitmap_top counts upwards from the baseline, so it is subtracted to find the first row.
      // The coverage bytes serve as alpha, which smooths the edges, and pitch, not width, leads
      // from row to row.
      for (unsigned row = 0; row < bm.rows; ++row)
        for (unsigned col = 0; col < bm.width; ++col)
          canvas.Blend(x + g->bitmap_left + static_cast<int>(col), y - g->bitmap_top + static_cast<int>(row),
                       color, bm.buffer[row * bm.pitch + col]);
      x += static_cast<int>(g->advance.x >> 6);
    }
  }

  // Breaks a paragraph into lines of at most `width` pixels, at blanks where it can.
  std::vector<std::string> Wrap(const std::string& paragraph, int width) {
    // Greedy: a word joins the line while the whole still fits. With letters and blanks 7 pixels
    // wide and a width of 35, "ab cd ef" breaks into "ab cd" (35) and "ef". A word wider than the
    // width gets a line to itself and is not split, so a line can be too wide.
    std::vector<std::string> lines;
    std::string line;
    size_t pos = 0;
    while (pos < paragraph.size()) {
      size_t blank = paragraph.find(' ', pos);
      std::string word = paragraph.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
      pos = blank == std::string::npos ? paragraph.size() : blank + 1;
      std::string candidate = line.empty() ? word : line + " " + word;
      if (line.empty() || Width(candidate) <= width) {
        line = candidate;
      } else {
        lines.push_back(line);
        line = word;
      }
    }
    // An empty paragraph still answers one empty line, which keeps its height in the box.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

struct Point {
  double x, y;
};

// Where the line from the centre of r towards (tx, ty) leaves the rectangle.
Point BorderPoint(double left, double top, double right, double bottom, double tx, double ty) {
  // Scales the way to the target until it meets the nearer side. For a 100 by 40 box centred on
  // (0, 0) and the target (200, 40), t = min(50 / 200, 20 / 40) = 0.25, which gives (50, 10). A
  // target inside the rectangle is answered itself, as t stops at 1.
  double cx = (left + right) / 2, cy = (top + bottom) / 2;
  double dx = tx - cx, dy = ty - cy;
  double hw = (right - left) / 2, hh = (bottom - top) / 2;
  double t = 1e9;
  if (dx != 0) t = std::min(t, hw / std::abs(dx));
  if (dy != 0) t = std::min(t, hh / std::abs(dy));
  if (t > 1) t = 1;
  return {cx + dx * t, cy + dy * t};
}

}  // namespace

Origin PictureOrigin(const Picture& picture) {
  // The first box sets all four limits; otherwise these zeros would count as an edge for boxes
  // away from the origin. With no boxes just the margins and frame remain. A framed box with left
  // 10, top -10, right 110 and bottom -70 gives x = 15, y = 25 and an image of 150 by 120.
  int minLeft = 0, maxTop = 0, maxRight = 0, minBottom = 0;
  for (size_t i = 0; i < picture.boxes.size(); ++i) {
    const Box& b = picture.boxes[i].box;
    if (i == 0 || b.left < minLeft) minLeft = b.left;
    if (i == 0 || b.top > maxTop) maxTop = b.top;
    if (i == 0 || b.right > maxRight) maxRight = b.right;
    if (i == 0 || b.bottom < minBottom) minBottom = b.bottom;
  }
  int side = picture.frame ? kFrameSide : 0, top = picture.frame ? kFrameTop : 0;
  Origin o;
  o.x = kMargin + side - minLeft;
  o.y = maxTop + kMargin + top;
  o.width = (maxRight - minLeft) + 2 * (kMargin + side);
  o.height = (maxTop - minBottom) + 2 * kMargin + top + side;
  return o;
}

namespace {

// Shared by measuring, growing and drawing, which must agree on the inner area. Its least line
// width of 1 matches the outline RenderPicture draws.
int InsetOf(const PictureBox& box) { return std::max(1, box.lineWidth) + 2; }

// The tool sizes its boxes for its own, narrower font: a text that wraps past the box here is
// drawn smaller rather than cut.
BoxText FitText(Font& font, const PictureBox& pb) {
  // Wraps anew at each size, because smaller letters change the breaks. A box 44 high with a line
  // width of 1 leaves 38 pixels; three lines of 13 need 39, so the next smaller size is tried. The
  // font is left at the size found, and RenderPicture relies on that when it draws the lines.
  const int inset = InsetOf(pb);
  const int width = pb.box.right - pb.box.left - 2 * inset;
  const int height = pb.box.top - pb.box.bottom - 2 * inset;
  BoxText fit;
  for (fit.pixels = kFontPixels;; --fit.pixels) {
    font.SetPixels(fit.pixels);
    fit.lines.clear();
    for (const std::string& paragraph : pb.texts)
      for (std::string& line : font.Wrap(paragraph, width)) fit.lines.push_back(std::move(line));
    fit.lineHeight = font.LineHeight();
    const int needed = static_cast<int>(fit.lines.size()) * fit.lineHeight;
    if (needed <= height || fit.pixels <= kLeastFontPixels) break;
  }
  return fit;
}

}  // namespace

BoxText FitBoxText(const PictureBox& box, const std::string& fontPath) {
  Font font(fontPath);
  return FitText(font, box);
}

Box BoxFittingText(const PictureBox& box, const std::string& fontPath) {
  Box fitted = box.box;
  const int inset = InsetOf(box);
  const int width = box.box.right - box.box.left - 2 * inset;
  // These boxes return before the font is loaded, so a missing font does not raise for them.
  if (width < 4 * kFontPixels || box.texts.empty()) return fitted;
  Font font(fontPath);
  font.SetPixels(kFontPixels);
  size_t lines = 0;
  for (const std::string& paragraph : box.texts) lines += font.Wrap(paragraph, width).size();
  // Adds the same inset that FitText takes off, so the grown box passes its test at kFontPixels.
  // Four lines of 13 with an inset of 3 need 58; as y decreases downwards, a top of -10 then gives
  // a bottom of -68.
  const int needed = static_cast<int>(lines) * font.LineHeight() + 2 * inset;
  if (needed > fitted.Height()) fitted.bottom = fitted.top - needed;
  return fitted;
}

namespace {

// A box in image pixels, top above bottom.
struct PixelRect {
  double left, top, right, bottom;
  PixelRect Grown(double by) const { return {left - by, top - by, right + by, bottom + by}; }
  bool Holds(PixelPoint p) const { return p.x > left && p.x < right && p.y > top && p.y < bottom; }
  PixelPoint Centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
};

// Whether the segment runs through the inside of the rectangle (touching its edge does not count).
bool Crosses(PixelPoint p, PixelPoint q, const PixelRect& r) {
  // Liang-Barsky clipping: each side narrows the part t0 .. t1 of the segment that lies inside.
  // From (0, 10) to (100, 10) through a rectangle from 20 to 40 across and 0 to 20 down, t0 = 0.2
  // and t1 = 0.4, so it crosses.
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double ps[4] = {-dx, dx, -dy, dy};
  const double qs[4] = {p.x - r.left, r.right - p.x, p.y - r.top, r.bottom - p.y};
  double t0 = 0, t1 = 1;
  for (int i = 0; i < 4; ++i) {
    if (ps[i] == 0) {
      // The segment runs parallel to this side; on the side or beyond it, it can never get inside.
      if (qs[i] <= 0) return false;
      continue;
    }
    const double t = qs[i] / ps[i];
    if (ps[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 >= t1) return false;
  }
  return t1 - t0 > 1e-9;
}

// Boxes beyond this many in a picture leave their lines straight: the search grows with the
// cube of the boxes.
constexpr size_t kMostRoutedBoxes = 120;

// The corners of the course from the centre of `from` to the centre of `to` around the other
// boxes, both centres included; only the two centres when no bent course is found.
std::vector<PixelPoint> Course(const std::vector<PixelRect>& boxes, size_t from, size_t to) {
  const PixelRect& source = boxes[from];
  const PixelRect& target = boxes[to];
  // The two joined boxes are no obstacles, since the course starts and ends at their centres;
  // clear tests them separately.
  std::vector<PixelRect> obstacles;
  for (size_t i = 0; i < boxes.size(); ++i)
    if (i != from && i != to) obstacles.push_back(boxes[i].Grown(kLineClearance));
  const PixelPoint start = source.Centre(), goal = target.Centre();
  // May the segment from node a to node b be drawn? Node 0 is the start, node 1 the goal.
  std::vector<PixelPoint> nodes{start, goal};
  auto clear = [&](size_t a, size_t b) {
    const PixelPoint p = nodes[a], q = nodes[b];
    for (const PixelRect& o : obstacles)
      if (Crosses(p, q, o)) return false;
    // The course leaves its own box once and enters the other's once.
    if (a != 0 && b != 0 && Crosses(p, q, source)) return false;
    if (a != 1 && b != 1 && Crosses(p, q, target)) return false;
    return true;
  };
  // Above the limit the line stays straight even through boxes. At the limit the search has at
  // most 2 + 4 * 120 = 482 nodes.
  if (clear(0, 1) || obstacles.size() > kMostRoutedBoxes) return {start, goal};
  for (const PixelRect& o : obstacles) {
    // The corners lie one pixel outside the grown obstacle, so a segment along its side does not
    // count as crossing it. A box ending at x = 100 has its obstacle end at 104 and its corners at
    // 105.
    const PixelRect c = o.Grown(1);
    for (PixelPoint corner : {PixelPoint{c.left, c.top}, PixelPoint{c.right, c.top}, PixelPoint{c.left, c.bottom},
                              PixelPoint{c.right, c.bottom}}) {
      // A corner inside another box cannot be on a clear course, so it is left out and the search
      // stays smaller.
      bool inside = source.Holds(corner) || target.Holds(corner);
      for (const PixelRect& other : obstacles) inside = inside || other.Holds(corner);
      if (!inside) nodes.push_back(corner);
    }
  }
  // Dijkstra over the corners, each segment tested when it is first needed.
  const size_t n = nodes.size();
  // 1e300 marks a node not reached yet; SIZE_MAX in `previous` marks the start of the chain, where
  // the walk back ends.
  std::vector<double> distance(n, 1e300);
  std::vector<size_t> previous(n, SIZE_MAX);
  std::vector<bool> done(n, false);
  distance[0] = 0;
  for (;;) {
    size_t v = SIZE_MAX;
    for (size_t i = 0; i < n; ++i)
      if (!done[i] && distance[i] < 1e300 && (v == SIZE_MAX || distance[i] < distance[v])) v = i;
    if (v == SIZE_MAX) return {start, goal};
    // The nearest open node has its final distance, so the search can stop once that is the goal.
    if (v == 1) break;
    done[v] = true;
    for (size_t w = 1; w < n; ++w) {
      if (done[w]) continue;
      const double d = distance[v] + std::hypot(nodes[w].x - nodes[v].x, nodes[w].y - nodes[v].y);
      // The length is compared first because clear goes through all obstacles; a blocked segment
      // leaves the node's distance as it was.
      if (d < distance[w] && clear(v, w)) {
        distance[w] = d;
        previous[w] = v;
      }
    }
  }
  std::vector<PixelPoint> course;
  // Walks back from the goal to the start. The result has at least these two points, which
  // LineCourses needs when it reads the neighbours of the ends.
  for (size_t v = 1; v != SIZE_MAX; v = previous[v]) course.push_back(nodes[v]);
  std::reverse(course.begin(), course.end());
  return course;
}

}  // namespace

std::vector<std::vector<PixelPoint>> LineCourses(const Picture& picture) {
  const Origin o = PictureOrigin(picture);
  std::vector<PixelRect> boxes;
  for (const PictureBox& pb : picture.boxes)
    boxes.push_back({static_cast<double>(pb.box.left + o.x), static_cast<double>(o.y - pb.box.top),
                     static_cast<double>(pb.box.right + o.x), static_cast<double>(o.y - pb.box.bottom)});
  std::vector<std::vector<PixelPoint>> courses;
  for (const PictureLine& line : picture.lines) {
    // A line that is not drawn still gets its empty entry, so courses and picture.lines share
    // their indexes; RenderPicture relies on it.
    std::vector<PixelPoint>& course = courses.emplace_back();
    if (line.from >= boxes.size() || line.to >= boxes.size() || line.from == line.to) continue;
    course = Course(boxes, line.from, line.to);
    // The ends on the borders, each towards its neighbour on the course.
    const PixelRect& a = boxes[line.from];
    const PixelRect& b = boxes[line.to];
    // Both neighbours are copied before the ends are replaced: on a straight course each is the
    // other box's centre, and the second end would otherwise aim at the first one's border point.
    const PixelPoint next = course[1], before = course[course.size() - 2];
    const Point first = BorderPoint(a.left, a.top, a.right, a.bottom, next.x, next.y);
    const Point last = BorderPoint(b.left, b.top, b.right, b.bottom, before.x, before.y);
    course.front() = {first.x, first.y};
    course.back() = {last.x, last.y};
  }
  return courses;
}

Image RenderPicture(const Picture& picture, const std::string& fontPath) {
  Font font(fontPath);
  Origin o = PictureOrigin(picture);
  Canvas canvas(o.width, o.height);
  const Rgb black{0, 0, 0};

  if (picture.frame) {
    canvas.Outline(kFrameSide / 2, kFrameSide / 2, o.width - kFrameSide / 2, o.height - kFrameSide / 2, 1, black);
    // Cuts a long title at the frame's sides and keeps it above pixel row 25; the boxes start at
    // row 35.
    canvas.Clip(kFrameSide, 0, o.width - kFrameSide, kFrameTop + kFrameSide / 2);
    font.Draw(canvas, kFrameSide, kFrameSide / 2 + font.Ascender() + 2, picture.title, black);
    canvas.NoClip();
  }

  auto pixelBox = [&](const Box& b) {
    return std::array<int, 4>{b.left + o.x, o.y - b.top, b.right + o.x, o.y - b.bottom};
  };

  for (const PictureBox& pb : picture.boxes) {
    auto [x0, y0, x1, y1] = pixelBox(pb.box);
    canvas.FillRect(x0, y0, x1, y1, pb.fill);
    canvas.Outline(x0, y0, x1, y1, std::max(1, pb.lineWidth), pb.line);
    int inset = InsetOf(pb);
    // Catches what wrapping and shrinking could not fit: a word wider than the box, or too many
    // lines at the least size.
    canvas.Clip(x0 + inset, y0 + inset, x1 - inset, y1 - inset);
    // Must come before Ascender, Width and Draw below, which use the size it leaves set.
    const BoxText text = FitText(font, pb);
    int y = y0 + inset + font.Ascender();
    for (const std::string& line : text.lines) {
      int w = font.Width(line);
      // A 60 pixel line in a box 100 wide starts 20 pixels in. One wider than the box starts left
      // of it and is clipped at both sides.
      font.Draw(canvas, x0 + (x1 - x0 - w) / 2, y, line, black);
      y += text.lineHeight;
    }
    font.SetPixels(kFontPixels);
    // The next box's fill is clipped too, so without this it would be confined to this box's text
    // area.
    canvas.NoClip();
  }

  const std::vector<std::vector<PixelPoint>> courses = LineCourses(picture);
  for (size_t l = 0; l < picture.lines.size(); ++l) {
    const std::vector<PixelPoint>& course = courses[l];
    if (course.size() < 2) continue;
    const PixelPoint to = course.back(), from = course[course.size() - 2];
    double dx = to.x - from.x, dy = to.y - from.y, length = std::hypot(dx, dy);
    // A straight line under one pixel long, as between touching boxes, has no usable direction and
    // is not drawn. A bent one keeps its other parts, and the length of 1 avoids dividing by zero.
    if (length < 1 && course.size() == 2) continue;
    if (length < 1) length = 1;
    double ux = dx / length, uy = dy / length;
    auto round = [](double v) { return static_cast<int>(std::lround(v)); };
    for (size_t i = 0; i + 1 < course.size(); ++i) {
      const bool lastPart = i + 2 == course.size();
      // The last part stops 4 pixels short, beneath the arrowhead, so that the line does not blunt
      // the tip.
      const PixelPoint p = course[i], q = lastPart ? PixelPoint{to.x - ux * 4, to.y - uy * 4} : course[i + 1];
      canvas.Line(round(p.x), round(p.y), round(q.x), round(q.y), black, picture.lines[l].dashed);
    }
    // The head is 9 pixels long and 8 wide at its base. For a line arriving rightwards at (100,
    // 50) the base corners are (91, 54) and (91, 46), and the line ends at (96, 50).
    double baseX = to.x - ux * 9, baseY = to.y - uy * 9;
    canvas.Triangle(to.x, to.y, baseX - uy * 4, baseY + ux * 4, baseX + uy * 4, baseY - ux * 4, black);
  }
  return canvas.Take();
}

}  // namespace valdo::modeltool::diagrams
