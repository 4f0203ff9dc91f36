// Build step: copies the command pictures and the icon pictures, each in their table's order,
// into a strip of 16 x 16 images each. Arguments: the two strips to write, the theme's 16x16
// folder, the folder of our own.
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstring>
#include <vector>

#include "resources/commandpictures.h"

namespace {

// Writes the strip of the pictures; false (with a message) when one cannot be read.
bool WriteStrip(const std::vector<const char*>& pictures, const char* out, const char* theme, const char* own) {
  QImage strip(16 * static_cast<int>(pictures.size()), 16, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  const size_t prefix = std::strlen(dorvane::kOwnPicturePrefix);
  int x = 0;
  for (const char* picture : pictures) {
    const bool mine = std::strncmp(picture, dorvane::kOwnPicturePrefix, prefix) == 0;
    const QString path = QString::fromLocal8Bit(mine ? own : theme) + QLatin1Char('/') +
                         QString::fromUtf8(picture + (mine ? prefix : 0)) + QStringLiteral(".png");
    const QImage image(path);
    if (image.isNull() || image.size() != QSize(16, 16)) {
      std::fprintf(stderr, "makecommandstrip: no 16 x 16 picture at %s\n", qPrintable(path));
      return false;
    }
    // Pixel by pixel: a painter would round the edges' alpha.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
      for (int i = 0; i < 16; ++i) strip.setPixel(x + i, y, argb.pixel(i, y));
    x += 16;
  }
  if (!strip.save(QString::fromLocal8Bit(out), "PNG")) {
    std::fprintf(stderr, "makecommandstrip: cannot write %s\n", out);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: makecommandstrip COMMAND_STRIP ICON_STRIP THEME_16x16_FOLDER OWN_FOLDER\n");
    return 2;
  }
  std::vector<const char*> commands, icons;
  for (const dorvane::CommandPicture& p : dorvane::CommandPictures()) commands.push_back(p.picture);
  for (const dorvane::IconPicture& p : dorvane::IconPictures()) icons.push_back(p.picture);
  return WriteStrip(commands, argv[1], argv[3], argv[4]) && WriteStrip(icons, argv[2], argv[3], argv[4]) ? 0 : 1;
}
