/*
 * Writes an image held in memory to disk, as PNG through libpng or as a BMP put together byte by
 * byte. Both writers read the pixels as rows from top to bottom, three bytes each, and replace a
 * file already at the path. When a step fails they close the file and end in Fail, which removes
 * what was written and throws, so a half-written image does not stay behind.
 */
#include <png.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "picture.h"

namespace valdo::modeltool::diagrams {
namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  std::remove(path.c_str());
  throw std::runtime_error("The image \"" + path + "\" cannot be written: " + why);
}

// Writes the lowest byte first whatever the byte order of the machine: 2835 is 0B13 in hexadecimal
// and comes out as 13 0B 00 00.
void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

void WritePng(const Image& image, const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) Fail(path, "the file cannot be created");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    Fail(path, "out of memory");
  }
  // libpng reports an error by jumping back to here, with a result other than 0, from the calls
  // below. The variables used in this branch are set before this point and not changed after it,
  // so they still hold their values after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    Fail(path, "the PNG library failed");
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows lie one after the other without padding: with a width of 100, row 2 starts at byte 600.
  // The row is computed as size_t, so a large image does not overflow int.
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, const_cast<png_bytep>(&image.rgb[static_cast<size_t>(y) * image.width * 3]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Read before fclose, after which the file may not be touched. Closing writes out what is still
  // buffered and can fail as well, so both results count.
  bool failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || failed) Fail(path, "the disk refused the data");
}

void WriteBmp(const Image& image, const std::string& path) {
  // Rows of a BMP fill whole groups of four bytes: a width of 5 needs 15 bytes and takes (15 + 3)
  // & ~3 = 16, so one zero byte is added to each row below.
  const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(image.height);
  std::string data;
  data.reserve(54 + pixelBytes);
  data += "BM";
  // The pixels start after 54 bytes, 14 of file header and 40 of info header.
  PutLe(data, 54 + pixelBytes, 4);
  PutLe(data, 0, 4);
  PutLe(data, 54, 4);
  PutLe(data, 40, 4);  // BITMAPINFOHEADER
  PutLe(data, static_cast<uint32_t>(image.width), 4);
  PutLe(data, static_cast<uint32_t>(image.height), 4);  // positive: rows bottom to top
  PutLe(data, 1, 2);
  PutLe(data, 24, 2);
  PutLe(data, 0, 4);  // no compression
  PutLe(data, pixelBytes, 4);
  PutLe(data, 2835, 4);  // 72 dots per inch
  PutLe(data, 2835, 4);
  PutLe(data, 0, 4);
  PutLe(data, 0, 4);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      Rgb c = image.At(x, y);
      // BMP stores blue first, then green, then red.
      data += static_cast<char>(c.b);
      data += static_cast<char>(c.g);
      data += static_cast<char>(c.r);
    }
    data.append(rowBytes - static_cast<uint32_t>(image.width) * 3, '\0');
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) Fail(path, "the file cannot be created");
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  // Closed before the test, since the last buffered bytes are written only now and a full disk may
  // show only here.
  out.close();
  if (!out) Fail(path, "the disk refused the data");
}

}  // namespace valdo::modeltool::diagrams
