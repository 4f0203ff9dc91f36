/*
 * Checks which icon ImageManager holds for a command id after a toolbar strip is added, after a
 * ToolbarResource is read from a file, and after SetIcon. MakeStrip paints each image in its own
 * colour, so one centre pixel tells which image of the strip an id received. An id with the wrong
 * image therefore shows up as a wrong ContentColour index.
 */
#include "ui/images/imagemanager.h"

#include <gtest/gtest.h>

#include <array>

#include "teststrips.h"
#include "ui/images/dpiscale.h"
#include "ui/images/imagestrip.h"

namespace valdo::ui {
namespace {

using testing::ContentColour;
using testing::MakeStrip;

const QColor kSilver(192, 192, 192);

// For the default size the sample is pixel (8, 7), inside the content square of a 16 x 15 image,
// which runs from (2, 2) to (13, 12).
QColor CentreOf(const QIcon& icon, QSize size = QSize(16, 15)) {
  const QImage image = icon.pixmap(size, 1.0).toImage();
  return image.pixelColor(size.width() / 2, size.height() / 2);
}

TEST(ImageManagerTest, SeparatorsTakeNoImage) {
  ImageManager images;
  const std::array<unsigned, 5> buttons = {57601, 0, 57603, 0, 57607};
  ASSERT_TRUE(images.AddToolbar(ImageStrip(MakeStrip(3, {16, 15}, kSilver), 16), buttons));
  EXPECT_EQ(images.Count(), 3);
  EXPECT_EQ(CentreOf(images.Icon(57601)), ContentColour(0));
  // 57603 is the third button but takes the second image, because the 0 before it uses none up.
  EXPECT_EQ(CentreOf(images.Icon(57603)), ContentColour(1));
  EXPECT_EQ(CentreOf(images.Icon(57607)), ContentColour(2));
  EXPECT_FALSE(images.HasIcon(0));
  EXPECT_TRUE(images.Icon(32800).isNull());
}

TEST(ImageManagerTest, TheToolbarAddedLastWins) {
  ImageManager images;
  const std::array<unsigned, 2> first = {32806, 32800};
  const std::array<unsigned, 1> second = {32800};
  images.AddToolbar(ImageStrip(MakeStrip(2, {16, 15}, kSilver), 16), first);
  QImage other = MakeStrip(1, {16, 15}, kSilver);
  // Blue cannot be mistaken for a content colour, whose red is 200.
  other.fill(Qt::blue);
  images.AddToolbar(ImageStrip(other, 16), second);
  EXPECT_EQ(CentreOf(images.Icon(32800)), QColor(Qt::blue));
  EXPECT_EQ(CentreOf(images.Icon(32806)), ContentColour(0));
}

TEST(ImageManagerTest, StripShorterThanTheButtonsFails) {
  ImageManager images;
  const std::array<unsigned, 3> buttons = {1, 2, 3};
  EXPECT_FALSE(images.AddToolbar(ImageStrip(MakeStrip(2, {16, 15}, kSilver), 16), buttons));
  // A failed call is not undone: the two images that exist stay assigned, and only the id without
  // one is left out.
  EXPECT_TRUE(images.HasIcon(1));
  EXPECT_TRUE(images.HasIcon(2));
  EXPECT_FALSE(images.HasIcon(3));
}

TEST(ImageManagerTest, LoadsAToolbarResourceTransparentAndScaled) {
  ASSERT_TRUE(MakeStrip(2, {16, 15}, kSilver).save("toolbar.png"));
  ToolbarResource toolbar;
  toolbar.id = 216;
  toolbar.image = "toolbar.png";
  toolbar.buttons = {32806, 0, 32780};
  ImageManager images;
  ASSERT_TRUE(images.AddToolbar(toolbar, DpiScale(2, 2)));
  const QIcon icon = images.Icon(32780);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes().value(0), QSize(32, 30));
  // The icon holds 32 x 30 pixels, from 16 x 2 + 0.9 and 15 x 2 + 0.9 truncated. Pixel (0, 0) lies
  // in the silver border, so it must be transparent, while (16, 15) comes from the content of the
  // second image.
  const QImage image = icon.pixmap(QSize(32, 30), 1.0).toImage();
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
  EXPECT_EQ(image.pixelColor(16, 15), ContentColour(1));
}

TEST(ImageManagerTest, MissingStripAddsNothing) {
  ToolbarResource toolbar;
  toolbar.image = ":/no/such/toolbar.png";
  toolbar.buttons = {1};
  ImageManager images;
  EXPECT_FALSE(images.AddToolbar(toolbar, DpiScale()));
  EXPECT_EQ(images.Count(), 0);
}

TEST(ImageManagerTest, SetIconAndRemoveIt) {
  ImageManager images;
  images.SetIcon(30030, QIcon(QPixmap(16, 15)));
  EXPECT_TRUE(images.HasIcon(30030));
  // Setting a null icon is the way to remove an entry.
  images.SetIcon(30030, QIcon());
  EXPECT_FALSE(images.HasIcon(30030));
}

}  // namespace
}  // namespace valdo::ui
