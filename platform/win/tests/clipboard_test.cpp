/*
 * Checks the clipboard in three ways: against a helper process that reads and puts data, against
 * damaged files written straight into the runtime folder, and against bitmap files on disk. The
 * clipboard tests work on one shared file, so what a test leaves behind matters to the next. The
 * second test starts by expecting no bitmap, which also holds after the first, because that one
 * ends with only text.
 */
#include "platform/win/clipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/win/process.h"
#include "support.h"
#include "testsupport/sandbox.h"

using namespace valdo::win;
using valdo::win::test::HelperPath;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t kText = 13;

// A whole 2 x 1 24-bit bitmap, rows padded to four bytes.
std::string SmallBitmap() {
  std::string b = "BM";
  // Appends the low n bytes of v, lowest first: le(62, 4) adds 3E 00 00 00.
  auto le = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  // 62 is the whole size: 54 bytes of headers and 8 of pixels. A row of two 3-byte pixels takes 6
  // bytes and is padded to 8.
  le(62, 4), le(0, 4), le(54, 4), le(40, 4), le(2, 4), le(1, 4), le(1, 2), le(24, 2), le(0, 4), le(8, 4);
  le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
  // The explicit length keeps the zero bytes, which would otherwise end the string at once.
  b += std::string("\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 8);
  return b;
}

std::string WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = (valdo::testsupport::SandboxDir() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string RootFile(const std::string& name) {
  // XDG_RUNTIME_DIR must be set, since a std::string cannot be made from a null pointer.
  return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/valdo-systems/" + name;
}

TEST(Clipboard, AnotherProcessReadsWhatThisOnePutAndTheOtherWay) {
  std::string bitmap = SmallBitmap();
  ReplaceClipboard({{CF_BITMAP, bitmap}, {kText, "map"}});
  std::string output = (valdo::testsupport::SandboxDir() / "clip.out").string();
  ProcessOptions options;
  options.outputFile = output;
  ASSERT_EQ(RunProcess({HelperPath(), "clipboard-print", std::to_string(CF_BITMAP)}, 30s, options).exitCode, 0);
  EXPECT_EQ(valdo::testsupport::ReadFile(output), bitmap);

  ASSERT_EQ(RunProcess({HelperPath(), "clipboard-put", std::to_string(kText), "from the helper"}, 30s).exitCode, 0);
  EXPECT_EQ(GetClipboardData(kText), "from the helper");
  // Putting empties first: the bitmap of before is gone.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
}

TEST(Clipboard, AnEmptyOrDamagedClipboardHoldsNothing) {
  EXPECT_FALSE(GetClipboardData(CF_BITMAP));
  ReplaceClipboard({{CF_BITMAP, "x"}});
  ReplaceClipboard({});
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  // The second text announces 99 bytes but only five follow; the third has a letter inside a
  // number.
  for (const char* damaged : {"not a clipboard", "valdo-clipboard 1\n2 99\nshort", "valdo-clipboard 1\n2x 1\na"}) {
    std::ofstream(RootFile("clipboard"), std::ios::binary | std::ios::trunc) << damaged;
    EXPECT_FALSE(GetClipboardData(CF_BITMAP)) << damaged;
  }
}

TEST(Clipboard, ThePictureLoaderTakesOnlyWholeBitmaps) {
  std::string bitmap = SmallBitmap();
  EXPECT_EQ(LoadBitmapFile(WriteFile("ok.bmp", bitmap)), bitmap);
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string wrongMagic = bitmap, noWidth = bitmap;
  wrongMagic[0] = 'P';
  // Offset 18 is the low byte of the width, so a width of 2 becomes 0.
  noWidth[18] = 0;
  // The png case has 68 bytes, more than the headers need, so its signature has to be refused and
  // not its length.
  for (const Case& c : {Case{"png", "\x89PNG\r\n\x1a\n" + std::string(60, '\0')}, Case{"magic", wrongMagic},
                        Case{"cut", bitmap.substr(0, bitmap.size() - 1)}, Case{"width", noWidth},
                        Case{"empty", ""}}) {
    EXPECT_THROW(LoadBitmapFile(WriteFile(std::string(c.name) + ".bmp", c.bytes)), std::runtime_error) << c.name;
  }
  EXPECT_THROW(LoadBitmapFile(WriteFile("x", "") + ".missing"), std::runtime_error);
}

}  // namespace
