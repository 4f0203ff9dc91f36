// The rich-text control's byte moves over real files: the counted and the raw form, the
// pieces it reads, a count larger than the file, and the selection.
#include "controls/ter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <vector>

#include "testsupport/sandbox.h"
#include "ui/richtext/richtexteditor.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;

// The program's file archive, keeping the size of every read.
class FileArchive : public dorvane::FileArchive {
 public:
  // The base class has the same name, so it must be written as dorvane::FileArchive; the plain
  // name means this class here.
  FileArchive(const std::filesystem::path& path, bool storing)
      : dorvane::FileArchive(path.string(), storing ? kStore : kLoad) {}
  std::string Read(size_t count) override {
    // Notes the size asked for, not the size received, so a request that is too large shows up
    // even when the file is short.
    reads.push_back(count);
    return dorvane::FileArchive::Read(count);
  }
  std::vector<size_t> reads;
};

std::string FileBytes(const std::filesystem::path& p) {
  // Binary mode keeps the bytes as stored, without any line-end translation.
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class TerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ter_.Create(0, nullptr));
    // Plain text lets the tests compare the buffer with simple literals.
    ter_.SetOutputFormat(CTer::kPlainText);
    folder_ = valdo::testsupport::NewFolder("ter");
  }
  CTer ter_;
  std::filesystem::path folder_;
};

TEST_F(TerTest, AnEmptyDocumentStoresFourZeroBytesAndLoadsBackEmpty) {
  ASSERT_TRUE(ter_.SetTextBuffer(""));
  ter_.SetModify(true);
  {
    // The inner block destroys the archive and so closes the file; written bytes may sit in its
    // buffer until then, and reading earlier could find too few.
    FileArchive out(folder_ / "empty.bin", true);
    ASSERT_TRUE(ter_.Serialize(out));
  }
  // The four bytes are the count, here 0, with no text after them.
  EXPECT_EQ(FileBytes(folder_ / "empty.bin"), std::string(4, '\0'));
  EXPECT_FALSE(ter_.HasSnapshot());
  EXPECT_FALSE(ter_.Window()->IsModified());

  // Puts other text in first, so that an empty result proves the load replaced the document.
  ter_.SetTextBuffer("something");
  FileArchive in(folder_ / "empty.bin", false);
  ASSERT_TRUE(ter_.Serialize(in));
  EXPECT_EQ(ter_.GetTextBuffer(), "");
}

TEST_F(TerTest, ACountedDocumentRoundTrips) {
  ASSERT_TRUE(ter_.SetTextBuffer("first line\r\nsecond"));
  {
    FileArchive out(folder_ / "doc.bin", true);
    ASSERT_TRUE(ter_.Serialize(out));
  }
  CTer other;
  ASSERT_TRUE(other.Create(0, nullptr));
  other.SetOutputFormat(CTer::kPlainText);
  FileArchive in(folder_ / "doc.bin", false);
  ASSERT_TRUE(other.Serialize(in));
  // Compares with what the first control returns, not with the literal, as the control may write
  // line ends its own way. The next check rules out two empty texts.
  EXPECT_EQ(other.GetTextBuffer(), ter_.GetTextBuffer());
  EXPECT_NE(other.GetTextBuffer().find("second"), std::string::npos);
}

TEST_F(TerTest, ARawFileOf40000BytesIsReadInThreePieces) {
  std::string text(40000, 'a');
  { std::ofstream(folder_ / "raw.txt", std::ios::binary) << text; }
  FileArchive in(folder_ / "raw.txt", false);
  ASSERT_TRUE(ter_.SerializeRaw(in));
  // 16384 + 16384 + 7232 = 40000. The last request is cut to what is left, and no further read is
  // made to find the end.
  EXPECT_EQ(in.reads, (std::vector<size_t>{16384, 16384, 7232}));
  EXPECT_EQ(ter_.Window()->GetPlainText().size(), 40000u);
}

TEST_F(TerTest, ACountAboveTheBytesLeftIsRefusedAndTheDocumentKept) {
  ASSERT_TRUE(ter_.SetTextBuffer("kept"));
  { std::ofstream(folder_ / "hostile.bin", std::ios::binary) << std::string("\xff\xff\xff\x7f", 4) << "short"; }
  FileArchive in(folder_ / "hostile.bin", false);
  EXPECT_FALSE(ter_.Serialize(in));
  EXPECT_EQ(ter_.GetTextBuffer(), "kept");
  // The count was compared with the remaining bytes before any read or change of the document, so
  // \"kept\" is still there.
  EXPECT_EQ(in.reads, std::vector<size_t>{4}) << "nothing sized by the count was read";
}

TEST_F(TerTest, AStoredFileReceivesItsBytesInWholeBuffers) {
  const fs::path path = folder_ / "buffered.bin";
  FileArchive out(path, true);
  out.Write(std::string(10000, 'b'));
  // The rest of the 10000 bytes, less than one buffer, stays in memory until Close writes it.
  EXPECT_EQ(fs::file_size(path), 2 * dorvane::FileArchive::kBuffer) << "only whole buffers before the close";
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(fs::file_size(path), 10000u);
  // A file that cannot be created leaves an archive that reports itself as not open.
  EXPECT_FALSE(dorvane::FileArchive((folder_ / "no folder" / "x.bin").string(), dorvane::FileArchive::kStore).IsOpen());
}

TEST_F(TerTest, SelectionSmallerFirstAndClearNeedsAnEnd) {
  ASSERT_TRUE(ter_.SetTextBuffer("abcdefghij"));
  int start = -1, end = -1;
  ter_.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  // Selects backwards, from 8 to 2. GetSel still gives 2 and 8, and Clear removes \"cdefgh\", the
  // characters at 2 to 7, leaving \"abij\".
  ter_.Window()->SelectRange(8, 2);
  ter_.GetSel(start, end);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 8);
  ter_.Clear();
  EXPECT_EQ(ter_.GetTextBuffer(), "abij");
}

TEST(TerStyle, ZeroTakesTheDefaultStyleAnyOtherIsKeptExactly) {
  QWidget parent;
  struct Case {
    uint32_t asked, kept;
    bool framed, hidden;
  };
  // 0 becomes 0x50800049. The second value lacks the bits 0x10800000 that the other two share, and
  // its window is the one without a frame and hidden.
  for (const Case& c : {Case{0, 0x50800049u, true, false}, Case{0x40000049u, 0x40000049u, false, true},
                        Case{0x50810449u, 0x50810449u, true, false}}) {
    CTer ter;
    ASSERT_TRUE(ter.Create(c.asked, &parent, 1016));
    // The refused second call must leave the first window alone: the style, frame and object name
    // checked below are still those of the first.
    EXPECT_FALSE(ter.Create(c.asked, &parent)) << "one window only";
    EXPECT_EQ(ter.Style(), c.kept);
    EXPECT_EQ(ter.Window()->frameShape() != QFrame::NoFrame, c.framed);
    EXPECT_EQ(ter.Window()->isHidden(), c.hidden);
    EXPECT_EQ(ter.Window()->objectName(), "1016");
  }
  EXPECT_EQ(CTer().GetDefaultStyle(), 0x50800049u);
}

TEST(TerWithoutWindow, EveryCommandIsDisabled) {
  CTer ter;
  EXPECT_FALSE(ter.IsCommandEnabled(628));
  ter.Paste();  // sends nothing, and nothing to crash on
  // Both start at 1, so the sum of 0 shows that GetSel sets them even when there is no window.
  int s = 1, e = 1;
  ter.GetSel(s, e);
  EXPECT_EQ(s + e, 0);
}

}  // namespace
}  // namespace dorvane
