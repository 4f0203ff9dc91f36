// The command pictures: the strip the build made holds each row's picture as its source file
// has it, the image manager serves them, and no picture stands for two commands.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "resources/commandimages.h"
#include "resources/commandpictures.h"
#include "resources/images.h"
#include "ui/images/imagemanager.h"

using namespace dorvane;

namespace {

// A name that begins with kOwnPicturePrefix is read from OWN_PICTURES_DIR with the prefix cut off;
// any other name is looked up whole in ICON_THEME_DIR. An unreadable file gives a null image,
// which the conversion keeps null, so a caller can test for it.
QImage SourcePicture(const char* picture) {
  const size_t prefix = std::strlen(kOwnPicturePrefix);
  const bool own = std::strncmp(picture, kOwnPicturePrefix, prefix) == 0;
  const QString path = QString::fromUtf8(own ? OWN_PICTURES_DIR : ICON_THEME_DIR) + QLatin1Char('/') +
                       QString::fromUtf8(picture + (own ? prefix : 0)) + QStringLiteral(".png");
  // Image comparison takes the pixel format into account, so every source is brought to ARGB32
  // whatever the PNG was stored as.
  return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

// Icons hold premultiplied pixels: compare in that form.
QImage Premultiplied(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

}  // namespace

// Compares each image cut from the strip with the file it was copied from, so a strip built in
// another order than the table fails here. The comparison can be exact because the build step
// copies pixel by pixel.
TEST(CommandPictures, StripHoldsEachRowsSourcePicture) {
  ASSERT_FALSE(CommandPictures().empty());
  for (const CommandPicture& p : CommandPictures()) {
    const QImage source = SourcePicture(p.picture);
    ASSERT_FALSE(source.isNull()) << p.picture;
    EXPECT_EQ(CommandPictureImage(p.command), source) << p.command << " " << p.picture;
  }
  // A command without a row must give a null image, not some neighbour's part of the strip.
  EXPECT_TRUE(CommandPictureImage(32848).isNull()) << "Delete Package has no picture of its own";
}

TEST(CommandPictures, NoPictureServesTwoCommands) {
  std::set<uint32_t> commands;
  std::set<std::string> names;
  const auto table = CommandPictures();
  for (const CommandPicture& p : table) {
    EXPECT_TRUE(commands.insert(p.command).second) << "command " << p.command << " twice";
    EXPECT_TRUE(names.insert(p.picture).second) << p.picture << " twice";
  }
  // Different names can still lead to identical files, so the pixels are compared as well, each
  // pair once: 4 rows make 6 comparisons.
  for (size_t i = 0; i < table.size(); ++i)
    for (size_t j = i + 1; j < table.size(); ++j)
      EXPECT_NE(CommandPictureImage(table[i].command), CommandPictureImage(table[j].command))
          << table[i].picture << " looks like " << table[j].picture;
}

TEST(CommandPictures, ImageManagerGivesEachCommandItsPicture) {
  const valdo::ui::ImageManager& images = CommandImages();
  // The loop below finds only missing pictures; the equal count also rules out surplus ones.
  EXPECT_EQ(images.Count(), static_cast<int>(CommandPictures().size()));
  for (const CommandPicture& p : CommandPictures()) {
    const QIcon icon = CommandIcon(p.command);
    ASSERT_FALSE(icon.isNull()) << p.command;
    EXPECT_EQ(Premultiplied(icon.pixmap(16, 16).toImage()), Premultiplied(CommandPictureImage(p.command)))
        << p.picture;
  }
  EXPECT_TRUE(CommandIcon(1).isNull());
}

// The expected picture is read straight from its source file, not from the icon strip, so a wrong
// position in the strip shows up as a difference.
TEST(CommandPictures, TabIconsAreTheirSourcePictures) {
  std::set<std::string> names;
  for (const IconPicture& p : IconPictures()) {
    EXPECT_TRUE(names.insert(p.picture).second) << p.picture << " twice";
    const QIcon icon = ResourceIcon(p.id);
    ASSERT_FALSE(icon.isNull()) << p.id;
    EXPECT_EQ(Premultiplied(icon.pixmap(16, 16).toImage()), Premultiplied(SourcePicture(p.picture))) << p.id;
  }
  EXPECT_TRUE(ResourceIcon(279).isNull());
}

TEST(CommandPictures, AboutBoxHasItsPicture) {
  const QImage about = LoadResourceBitmap(kBitmapAbout);
  ASSERT_FALSE(about.isNull());
  EXPECT_EQ(about.size(), QSize(64, 64));
}

// Asks the one icon for both sizes. Each must equal its own source file, which a picture merely
// scaled from the other size would not.
TEST(CommandPictures, TheProgramsIconHoldsItsSmallAndItsLargePicture) {
  const QIcon icon = ResourceIcon(kIconProgram);
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(Premultiplied(icon.pixmap(16, 16).toImage()), Premultiplied(SourcePicture("ours/about-program")));
  const int large = kProgramIconLargeSize;
  EXPECT_EQ(Premultiplied(icon.pixmap(large, large).toImage()), Premultiplied(SourcePicture(kProgramIconLarge)));
}
