/*
 * Checks ImageStrip, which cuts a wide picture into images of equal width, and the DpiScale
 * arithmetic that its scaling uses. Most sources are painted by MakeStrip or pixel by pixel, so
 * the expected colour at a position can be computed instead of compared with a stored picture. The
 * operations return new strips, which lets the tests chain masking, cropping and scaling. Two
 * parameterised suites hold the rounding rules for cropping and scaling as tables of cases.
 */
#include "ui/images/imagestrip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>

#include "teststrips.h"
#include "ui/images/dpiscale.h"

namespace valdo::ui {
namespace {

using testing::ContentColour;
using testing::InContent;
using testing::MakeStrip;

const QColor kTeal(0, 128, 128);

TEST(ImageStripTest, TransparentColourBecomesAlphaAndContentIsKept) {
  const QSize size(16, 15);
  // Teal differs from the content colours, whose red is 200, so masking it must clear the border
  // and leave the squares as they were.
  const ImageStrip strip = ImageStrip(MakeStrip(3, size, kTeal), 16).WithTransparentColor(kTeal);
  ASSERT_EQ(strip.Count(), 3);
  EXPECT_EQ(strip.ImageSize(), size);
  for (int i = 0; i < 3; ++i) {
    const QImage image = strip.Image(i);
    ASSERT_EQ(image.size(), size);
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (InContent(x, y, size)) {
          // ContentColour is opaque, so this comparison also fails if the mask makes a content
          // pixel transparent.
          EXPECT_EQ(pixel, ContentColour(i)) << i << " at " << x << "," << y;
        } else {
          EXPECT_EQ(pixel.alpha(), 0) << i << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ImageStripTest, WithoutTransparentColourEveryPixelStays) {
  // The state images of the trees have no mask: their teal pixels are pictures too.
  const QSize size(14, 13);
  const QImage source = MakeStrip(5, size, kTeal);
  const ImageStrip strip(source, 14);
  ASSERT_EQ(strip.Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const QImage image = strip.Image(i);
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        // Image i starts at column i * 14 of the source: pixel 0 of image 4 is column 56.
        ASSERT_EQ(image.pixel(x, y), source.pixel(i * 14 + x, y)) << i << " at " << x << "," << y;
      }
    }
  }
}

TEST(ImageStripTest, IndexOutsideTheStripGivesNullImage) {
  const ImageStrip strip(MakeStrip(3, {16, 16}, kTeal), 16);
  EXPECT_TRUE(strip.Image(3).isNull());
  EXPECT_TRUE(strip.Image(-1).isNull());
  EXPECT_FALSE(strip.Image(2).isNull());
}

TEST(ImageStripTest, PartialImageAtTheEndIsNotCounted) {
  // 50 columns hold three images of 16, and the 2 columns left over are ignored.
  const ImageStrip strip(QImage(50, 16, QImage::Format_RGB32), 16);
  EXPECT_EQ(strip.Count(), 3);
}

TEST(ImageStripTest, MissingFileGivesNullStrip) {
  const ImageStrip strip = ImageStrip::Load("no-such-strip.png", 16);
  EXPECT_TRUE(strip.IsNull());
  EXPECT_EQ(strip.Count(), 0);
  // A null strip passes through masking and scaling as a null strip, so a caller can chain them
  // after Load and test the result once.
  EXPECT_TRUE(strip.WithTransparentColor(kTeal).Scaled(DpiScale(2, 2)).IsNull());
}

TEST(ImageStripTest, LoadsAPngFile) {
  ASSERT_TRUE(MakeStrip(4, {16, 15}, kTeal).save("strip.png"));
  const ImageStrip strip = ImageStrip::Load("strip.png", 16);
  ASSERT_FALSE(strip.IsNull());
  EXPECT_EQ(strip.Count(), 4);
  // PNG keeps pixels exactly, so the loaded colour can be compared for equality. Pixel (5, 5) lies
  // inside the content square.
  EXPECT_EQ(strip.Image(3).pixelColor(5, 5), ContentColour(3));
}

// Crop keeps the rows from (height - new height) / 2 on.
struct CropCase {
  const char* name;
  int from;
  int to;
  // The source row that becomes row 0 of the cropped strip. From 16 to 11 it is (16 - 11) / 2 = 2
  // in whole numbers, so rows 2 to 12 stay: two go from the top and three from the bottom.
  int firstRow;
};
// GoogleTest finds this function by argument-dependent lookup and names the case in its messages;
// without it the struct would be printed as raw bytes.
void PrintTo(const CropCase& c, std::ostream* os) { *os << c.name; }

class ImageStripCropTest : public ::testing::TestWithParam<CropCase> {};

TEST_P(ImageStripCropTest, KeepsTheMiddleRows) {
  const CropCase& c = GetParam();
  QImage source(32, c.from, QImage::Format_RGB32);
  for (int y = 0; y < c.from; ++y) {
    // Each pixel records its own place, the row in red and the column in green. With at most 16
    // rows the red reaches 150, within the range of a colour channel.
    for (int x = 0; x < 32; ++x) source.setPixelColor(x, y, QColor(y * 10, x, 0));
  }
  const ImageStrip cropped = ImageStrip(source, 16).CroppedToHeight(c.to);
  ASSERT_EQ(cropped.Count(), 2);
  // A target taller than the strip adds no rows: 15 cropped to 16 stays 15.
  const int rows = std::min(c.from, c.to);
  ASSERT_EQ(cropped.ImageSize(), QSize(16, rows));
  for (int y = 0; y < rows; ++y) {
    // Column 3 of image 1 is column 19 of the strip, so green must be 19. In the case from 16 to
    // 11, row 0 must have red 20.
    EXPECT_EQ(cropped.Image(1).pixelColor(3, y), QColor((c.firstRow + y) * 10, 16 + 3, 0)) << y;
  }
}

// The last argument turns the case name into the end of the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Heights, ImageStripCropTest,
                         ::testing::Values(CropCase{"sixteen_to_fifteen", 16, 15, 0},
                                           CropCase{"sixteen_to_fourteen", 16, 14, 1},
                                           CropCase{"sixteen_to_eleven", 16, 11, 2},
                                           CropCase{"not_taller", 15, 16, 0},
                                           CropCase{"same", 16, 16, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageStripTest, ScaledByOneAndAHalf) {
  const ImageStrip strip = ImageStrip(MakeStrip(3, {16, 15}, kTeal), 16).Scaled(DpiScale(1.5, 1.5));
  ASSERT_EQ(strip.Count(), 3);
  // 16 x 1.5 + 0.9 = 24.9 and 15 x 1.5 + 0.9 = 23.4, truncated.
  EXPECT_EQ(strip.ImageSize(), QSize(24, 23));
  // Three images of 24 columns each, with nothing left over between them.
  EXPECT_EQ(strip.Strip().width(), 72);
  EXPECT_EQ(strip.Image(2).pixelColor(12, 11), ContentColour(2));
}

TEST(ImageStripTest, ScalingCopiesPixelsSoTheTransparentColourStaysExact) {
  // A smoothing scale would blend teal into the edges, leaving a fringe no mask removes.
  const ImageStrip strip =
      ImageStrip(MakeStrip(2, {16, 15}, kTeal), 16).Scaled(DpiScale(1.25, 1.75)).WithTransparentColor(kTeal);
  // The factors differ by axis: images become 20 x 27, from 20.9 and 27.15 truncated, and the
  // whole strip 40 x 27.
  const QImage all = strip.Strip();
  for (int y = 0; y < all.height(); ++y) {
    for (int x = 0; x < all.width(); ++x) {
      const QColor pixel = all.pixelColor(x, y);
      // Masked pixels are skipped; each one left must be exactly one of the two content colours,
      // so a blended edge pixel fails here.
      if (pixel.alpha() == 0) continue;
      EXPECT_TRUE(pixel == ContentColour(0) || pixel == ContentColour(1)) << x << "," << y;
    }
  }
}

struct ScaleCase {
  const char* name;
  double factor;
  int value;
  // The expected result: 15 at 1.25 gives 18.75 + 0.9 = 19.65, so 19.
  int scaled;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class DpiScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(DpiScaleTest, ValueTimesFactorPlusNineTenthsTruncated) {
  const ScaleCase& c = GetParam();
  const DpiScale scale(c.factor, c.factor);
  EXPECT_EQ(scale.ScaleX(c.value), c.scaled);
  EXPECT_EQ(scale.ScaleY(c.value), c.scaled);
}

// Without the lower limit of one, 16 at 0.5 would give 8.9 and so 8; the case expects 16.
INSTANTIATE_TEST_SUITE_P(Values, DpiScaleTest,
                         ::testing::Values(ScaleCase{"one", 1.0, 16, 16},
                                           ScaleCase{"below_one_counts_as_one", 0.5, 16, 16},
                                           ScaleCase{"one_and_a_quarter", 1.25, 16, 20},
                                           ScaleCase{"fifteen_at_one_and_a_quarter", 1.25, 15, 19},
                                           ScaleCase{"window_width", 1.5, 800, 1200},
                                           ScaleCase{"two", 2.0, 15, 30}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DpiScaleTest, ScreenFactorIsTheSmallIconMetricOverSixteen) {
  const DpiScale scale = DpiScale::Screen();
  // Dividing by 16.0 keeps the fraction: a metric of 20 gives 1.25, where whole-number division
  // would give 1.
  const double metric = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) / 16.0;
  EXPECT_EQ(scale.FactorX(), std::max(1.0, metric));
  EXPECT_EQ(scale.FactorY(), std::max(1.0, metric));
}

}  // namespace
}  // namespace valdo::ui
