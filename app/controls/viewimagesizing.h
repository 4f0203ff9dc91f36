// The image viewer's sizing rules as plain functions: the largest size it gives itself, the
// window fitted to the picture, and the fixed-aspect correction of a border drag. Qt has no
// hook while a border is dragged, so the viewer applies the correction on resize, from the
// edge the drag moved.
#pragma once

#include <string_view>

namespace dorvane {

struct ViewRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const ViewRect&) const = default;
};
struct ViewSize {
  int width = 0, height = 0;
  bool operator==(const ViewSize&) const = default;
};

// The sizing edges of a border drag (the platform's WMSZ_ numbers).
enum class SizingEdge { Left = 1, Right = 2, Top = 3, TopLeft = 4, TopRight = 5, Bottom = 6, BottomLeft = 7, BottomRight = 8 };

// 0.9 of the main window, at least 800 x 600.
ViewSize MaxViewerSize(ViewSize mainWindow);
// The picture scaled into the maximum (width first, then height) plus the window's frame.
ViewSize CalcWindowSize(ViewSize picture, ViewSize maximum, ViewSize frame);
// The correction runs when fixed aspect is on without Shift, or off with Shift.
bool SizingKeepsAspect(bool fixedAspect, bool shiftHeld);
// The proposed window rectangle corrected to the picture's proportions for the dragged edge;
// unchanged for a picture without width or height.
ViewRect ApplyAspectSizing(SizingEdge edge, ViewRect proposed, ViewSize picture, ViewSize frame, int minTrackWidth);
// The option "FixViewImageAspectRatio": fixed unless "false" in any case (missing: fixed).
bool IsFixedAspectOption(std::string_view value, bool present);

}  // namespace dorvane
