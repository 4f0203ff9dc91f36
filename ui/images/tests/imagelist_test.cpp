#include "ui/images/imagelist.h"

#include <gtest/gtest.h>

#include "teststrips.h"
#include "ui/images/imagestrip.h"

namespace valdo::ui {
namespace {

using testing::ContentColour;
using testing::MakeStrip;

// The project-browser list: 128 images of one strip and 114 of another, each with its own
// transparent colour.
TEST(ImageListTest, TwoStripsConcatenateTheirIndices) {
  const QColor first(0, 153, 153);
  const QColor second(0, 160, 128);
  ImageList list(QSize(16, 16));
  EXPECT_EQ(list.Append(ImageStrip(MakeStrip(128, {16, 16}, first), 16).WithTransparentColor(first)), 0);
  EXPECT_EQ(list.Append(ImageStrip(MakeStrip(114, {16, 16}, second), 16).WithTransparentColor(second)),
            128);
  ASSERT_EQ(list.Count(), 242);
  EXPECT_FALSE(list.Icon(241).isNull());
  EXPECT_TRUE(list.Icon(242).isNull());
  EXPECT_TRUE(list.Icon(-1).isNull());
  EXPECT_TRUE(list.Image(242).isNull());
  // Index 128 is the first picture of the second strip, index 127 the last of the first.
  EXPECT_EQ(list.Image(128).pixelColor(8, 8), ContentColour(0));
  EXPECT_EQ(list.Image(127).pixelColor(8, 8), ContentColour(127));
  EXPECT_EQ(list.Image(241).pixelColor(8, 8), ContentColour(113));
  EXPECT_EQ(list.Image(128).pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(list.Image(127).pixelColor(0, 0).alpha(), 0);
}

TEST(ImageListTest, IconsHaveTheImageAndAGreyedForm) {
  ImageList list(QSize(16, 15));
  const QColor teal(0, 128, 128);
  list.Append(ImageStrip(MakeStrip(3, {16, 15}, teal), 16).WithTransparentColor(teal));
  const QIcon icon = list.Icon(1);
  const QImage normal = icon.pixmap(QSize(16, 15), 1.0, QIcon::Normal).toImage();
  const QImage greyed = icon.pixmap(QSize(16, 15), 1.0, QIcon::Disabled).toImage();
  ASSERT_EQ(normal.size(), QSize(16, 15));
  ASSERT_EQ(greyed.size(), QSize(16, 15));
  EXPECT_EQ(normal.pixelColor(8, 8), ContentColour(1));
  const QColor grey = greyed.pixelColor(8, 8);
  EXPECT_EQ(grey.red(), grey.green());
  EXPECT_EQ(grey.green(), grey.blue());
  EXPECT_GE(grey.red(), 128);
  // The background stays transparent in the greyed form.
  EXPECT_EQ(greyed.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(list.GreyedImage(1).pixel(8, 8), greyed.pixel(8, 8));
}

TEST(ImageListTest, ImageOfAnotherSizeIsPlacedTopLeft) {
  ImageList list(QSize(16, 14));
  // A 16 x 16 image in a list of 16 x 14: its two bottom rows are cut.
  QImage image(16, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) image.setPixelColor(x, y, QColor(y * 10, 0, 0));
  }
  list.Append(image);
  // A smaller one is padded with transparent pixels.
  list.Append(QImage(8, 8, QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Image(0).size(), QSize(16, 14));
  EXPECT_EQ(list.Image(0).pixelColor(0, 13), QColor(130, 0, 0));
  EXPECT_EQ(list.Image(1).size(), QSize(16, 14));
  EXPECT_EQ(list.Image(1).pixelColor(15, 13).alpha(), 0);
  EXPECT_EQ(list.Image(1).pixelColor(7, 7).alpha(), 255);
}

TEST(ImageListTest, ClearEmptiesTheList) {
  ImageList list;
  list.Append(ImageStrip(MakeStrip(2, {16, 16}, Qt::white), 16));
  list.Clear();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_TRUE(list.Icon(0).isNull());
  EXPECT_EQ(list.Append(ImageStrip()), 0);
}

}  // namespace
}  // namespace valdo::ui
