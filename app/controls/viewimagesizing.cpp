/*
 * Works out viewer rectangles in whole pixels. CalcWindowSize shrinks a picture to fit a limit,
 * such as the one MaxViewerSize gives, and then adds the frame. During a border drag
 * ApplyAspectSizing takes the frame off again, compares the proportions inside and moves one or
 * two sides of the proposed rectangle.
 */
#include "controls/viewimagesizing.h"

#include <QString>
#include <algorithm>

namespace dorvane {

ViewSize MaxViewerSize(ViewSize main) {
  return {std::max(static_cast<int>(main.width * 0.9), 800), std::max(static_cast<int>(main.height * 0.9), 600)};
}

// Never enlarges. With a 900 x 630 maximum, 1000 x 2000 first becomes 900 x 1800 and then 315 x
// 630. The frame comes on top, so the window may exceed the maximum by it.
ViewSize CalcWindowSize(ViewSize picture, ViewSize maximum, ViewSize frame) {
  long long w = picture.width, h = picture.height;
  if (w > maximum.width) {
    h = h * maximum.width / w;
    w = maximum.width;
  }
  if (h > maximum.height) {
    w = w * maximum.height / h;
    h = maximum.height;
  }
  return {static_cast<int>(w) + frame.width, static_cast<int>(h) + frame.height};
}

bool SizingKeepsAspect(bool fixedAspect, bool shiftHeld) { return fixedAspect != shiftHeld; }

ViewRect ApplyAspectSizing(SizingEdge edge, ViewRect r, ViewSize picture, ViewSize frame, int m) {
  const long long iw = picture.width, ih = picture.height, fw = frame.width, fh = frame.height;
  if (iw <= 0 || ih <= 0) return r;
  // The proportions belong to the picture area, so the frame is taken off first.
  const long long cw = r.right - r.left - fw, ch = r.bottom - r.top - fh;
  const bool wider = ch > 0 ? static_cast<double>(iw) / ih > static_cast<double>(cw) / ch : false;
  auto set = [](int& side, long long value) { side = static_cast<int>(value); };
  switch (edge) {
    case SizingEdge::Left:
    case SizingEdge::Right:
      set(r.bottom, r.top + cw * ih / iw + fh);
      break;
    case SizingEdge::Top:
      // The height leads until the width would be m or less; then the width is held at m.
      if (ch * iw / ih + fw > m) {
        set(r.right, r.left + ch * iw / ih + fw);
      } else {
        set(r.top, r.bottom - m * ih / iw - fh);
        set(r.right, r.left + m);
      }
      break;
    case SizingEdge::Bottom:
      if (ch * iw / ih + fw > m) {
        set(r.right, r.left + ch * iw / ih + fw);
      } else {
        set(r.bottom, r.top + m * ih / iw + fh);
        set(r.right, r.left + m);
      }
      break;
    // Corners grow the short direction: for a 2:1 picture 300 x 200 becomes 400 x 200, and 500 x
    // 200 becomes 500 x 250.
    case SizingEdge::TopLeft:
      if (wider) set(r.left, r.right - ch * iw / ih - fw);
      else set(r.top, r.bottom - cw * ih / iw - fh);
      break;
    case SizingEdge::TopRight:
      if (wider) set(r.right, r.left + ch * iw / ih + fw);
      else set(r.top, r.bottom - cw * ih / iw - fh);
      break;
    case SizingEdge::BottomLeft:
      if (wider) set(r.left, r.right - ch * iw / ih - fw);
      else set(r.bottom, r.top + cw * ih / iw + fh);
      break;
    case SizingEdge::BottomRight:
      if (wider) set(r.right, r.left + ch * iw / ih + fw);
      else set(r.bottom, r.top + cw * ih / iw + fh);
      break;
  }
  return r;
}

bool IsFixedAspectOption(std::string_view value, bool present) {
  return !present || QString::fromUtf8(value.data(), static_cast<int>(value.size())).compare("false", Qt::CaseInsensitive) != 0;
}

}  // namespace dorvane
