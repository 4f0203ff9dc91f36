// The program's pictures, our own PNG files in the program's Qt resources, by the bitmap
// numbers the rest of the program uses.
#pragma once

#include <QColor>
#include <QCursor>
#include <QImage>

namespace dorvane {

// Bitmap 364: the requirement-category icons, a strip of 14 images of 16 x 16 on the
// transparent colour RGB(0, 128, 128).
inline constexpr int kBitmapCategoryIcons = 364;
// Bitmap 243: the package tree's and the project browser's first icons, a strip of 128
// images of 16 x 16 on the transparent colour RGB(0, 153, 153): 1 a model, 4 a package.
inline constexpr int kBitmapPackageTree = 243;
// Bitmap 292: the project browser's other 114 icons, 16 x 16 on RGB(0, 160, 128).
inline constexpr int kBitmapBrowserIcons = 292;
// Bitmap 133: the rich-text pane's format toolbar, a strip of 10 images of 16 x 16 on the
// transparent colour RGB(192, 192, 192).
inline constexpr int kBitmapFormatToolbar = 133;
// Bitmap 368: the check list's check images, 4 of 11 x 11 side by side (unticked, ticked,
// grey, ticked and disabled).
inline constexpr int kBitmapCheckImages = 368;

// Bitmap 237: the requirement editor's tab images, a strip of 10 images of 16 x 15 on the
// transparent colour RGB(192, 192, 192).
inline constexpr int kBitmapEditorTabs = 237;

// The bitmap of that number; a null image when the program has none.
QImage LoadResourceBitmap(int id);
// A strip of count images with its transparent colour made transparent; an empty strip of
// that size when the program has no such bitmap.
QImage LoadMaskedBitmap(int id, QColor transparent, int count, int height);

// Drag cursors: 105 move a requirement, 107 move a member, 109 create a relationship (also a
// requirement dropped on a member), 110 assign a member, 111 move a package, 167 move a
// division; 32 x 32 on magenta, the hot spot at the arrow's tip. The arrow when the program
// has none of that number.
inline constexpr int kCursorMoveRequirement = 105;
inline constexpr int kCursorMoveMember = 107;
inline constexpr int kCursorRelate = 109;
inline constexpr int kCursorAssignMember = 110;
inline constexpr int kCursorMovePackage = 111;
inline constexpr int kCursorMoveDivision = 167;
inline constexpr int kCursorAssignGroup = 168;
QCursor LoadResourceCursor(int id);

}  // namespace dorvane
