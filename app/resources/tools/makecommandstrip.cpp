// Build step: copies the command pictures and the icon pictures, each in their table's order,
// into a strip of 16 x 16 images each, and the large picture of the program's icon into a file
// of its own. Arguments: the two strips and the icon file to write, the theme's 16x16 folder,
// the folder of our own.
#include <QImage>
#include <QString>
#include <cstdio>
#include <cstring>
#include <vector>

#include "resources/commandpictures.h"

namespace {

QString PicturePath(const char* picture, const char* theme, const char* own) {
  const size_t prefix = std::strlen(dorvane::kOwnPicturePrefix);
  const bool mine = std::strncmp(picture, dorvane::kOwnPicturePrefix, prefix) == 0;
  return QString::fromLocal8Bit(mine ? own : theme) + QLatin1Char('/') + QString::fromUtf8(picture + (mine ? prefix : 0)) +
         QStringLiteral(".png");
}

// The picture as ARGB32, copied pixel by pixel (a painter would round the edges' alpha); a null
// image (with a message) when it cannot be read at that size.
QImage ReadPicture(const char* picture, const char* theme, const char* own, int size) {
  const QString path = PicturePath(picture, theme, own);
  const QImage image(path);
  if (image.isNull() || image.size() != QSize(size, size)) {
    std::fprintf(stderr, "makecommandstrip: no %d x %d picture at %s\n", size, size, qPrintable(path));
    return QImage();
  }
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  QImage copy(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) copy.setPixel(x, y, argb.pixel(x, y));
  return copy;
}

bool Save(const QImage& image, const char* out) {
  if (image.save(QString::fromLocal8Bit(out), "PNG")) return true;
  std::fprintf(stderr, "makecommandstrip: cannot write %s\n", out);
  return false;
}

// Writes the strip of the pictures; false (with a message) when one cannot be read.
bool WriteStrip(const std::vector<const char*>& pictures, const char* out, const char* theme, const char* own) {
  QImage strip(16 * static_cast<int>(pictures.size()), 16, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  int x = 0;
  for (const char* picture : pictures) {
    const QImage image = ReadPicture(picture, theme, own, 16);
    if (image.isNull()) return false;
    for (int y = 0; y < 16; ++y)
      for (int i = 0; i < 16; ++i) strip.setPixel(x + i, y, image.pixel(i, y));
    x += 16;
  }
  return Save(strip, out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: makecommandstrip COMMAND_STRIP ICON_STRIP PROGRAM_ICON THEME_16x16_FOLDER OWN_FOLDER\n");
    return 2;
  }
  std::vector<const char*> commands, icons;
  for (const dorvane::CommandPicture& p : dorvane::CommandPictures()) commands.push_back(p.picture);
  for (const dorvane::IconPicture& p : dorvane::IconPictures()) icons.push_back(p.picture);
  const char* theme = argv[4];
  const char* own = argv[5];
  if (!WriteStrip(commands, argv[1], theme, own) || !WriteStrip(icons, argv[2], theme, own)) return 1;
  const QImage large = ReadPicture(dorvane::kProgramIconLarge, theme, own, dorvane::kProgramIconLargeSize);
  return !large.isNull() && Save(large, argv[3]) ? 0 : 1;
}
