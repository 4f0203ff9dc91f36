// The program's pictures, our own PNG files in the program's Qt resources, by the bitmap
// numbers the rest of the program uses.
#pragma once

#include <QImage>

namespace dorvane {

// Bitmap 364: the requirement-category icons, a strip of 14 images of 16 x 16 on the
// transparent colour RGB(0, 128, 128).
inline constexpr int kBitmapCategoryIcons = 364;
// Bitmap 243: the package tree's icons, a strip of 6 images of 16 x 16 on the transparent
// colour RGB(0, 153, 153): 1 a model, 4 a package.
inline constexpr int kBitmapPackageTree = 243;

// The bitmap of that number; a null image when the program has none.
QImage LoadResourceBitmap(int id);

}  // namespace dorvane
