// The exports of a built matrix: the CSV bytes, quotes in titles, and the RTF read back.
#include <gtest/gtest.h>

#include "matrix/matrixexport.h"
#include "matrixfixture.h"
#include "platform/rtf/reader.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {
namespace {

// Turns a built matrix into texts with MatrixCellTexts and checks what the CSV and RTF writers
// make of them, by comparing bytes or by reading the file back. The fixture's grid_ is shared
// state: rows and columns have to be in it before the texts are taken.
class MatrixExportTest : public MatrixProject {
 protected:
  // Rows and columns of two requirements only, as the window makes them for one package.
  void TwoRows(int first, int second) {
    // Rows are identified by handle. The first field stays blank, yet the exported rows carry full
    // titles.
    grid_.SetRows({{"", handles_[first]}, {"", handles_[second]}});
  }
  std::string File(const std::string& name) { return (valdo::testsupport::NewFolder("export") / name).string(); }
};

TEST_F(MatrixExportTest, TwoRequirementsWriteTheDocumentedCsvInBothEncodings) {
  TwoRows(0, 1);
  CGridDataRequirement model(services_);
  // The model writes its columns into this grid, so it is attached before BuildColumns.
  model.SetGrid(&grid_);
  // Only Alpha and Beta as columns: a filter on the target side.
  MatrixFilter two = [&](const valdo::com::ComPtr<tessaly::_Requirement>& r) {
    return r->get_TLAID() == handles_[0] || r->get_TLAID() == handles_[1];
  };
  ASSERT_EQ(model.BuildColumns("", 0, "", true, two, false), 0);
  MatrixTexts texts = MatrixCellTexts(grid_, model, *h_.data, false);
  // Titles are quoted and marks are bare. In Alpha's row the empty diagonal comes first and then
  // ">" for Beta, giving ",,>"; Beta's row has "<" and then an empty diagonal.
  const std::string expected = ",\"A-1 Alpha\",\"B-2 Beta\"\r\n\"A-1 Alpha\",,>\r\n\"B-2 Beta\",<,\r\n";
  EXPECT_EQ(MatrixCsvText(texts), expected);

  std::string utf8 = File("utf8.csv");
  ASSERT_TRUE(WriteMatrixCsv(utf8, texts, true));
  EXPECT_EQ(valdo::testsupport::ReadFile(utf8), "\xEF\xBB\xBF" + expected);

  // A title outside ASCII shows the code page at work.
  texts[1][0] = "A-1 \xC3\xA9t\xC3\xA9";  // "été"
  // In code page 1252 "é" is the single byte E9, where the UTF-8 text has C3 A9.
  setenv("VALDO_ANSI_CODEPAGE", "1252", 1);
  std::string ansi = File("ansi.csv");
  ASSERT_TRUE(WriteMatrixCsv(ansi, texts, false));
  std::string bytes = valdo::testsupport::ReadFile(ansi);
  // The ANSI file has no byte order mark and begins directly with the blank corner's comma.
  EXPECT_EQ(bytes.substr(0, 3), ",\"A");
  EXPECT_NE(bytes.find("\"A-1 \xE9t\xE9\",,>\r\n"), std::string::npos);
  // The variable belongs to the whole process and would otherwise reach later tests.
  unsetenv("VALDO_ANSI_CODEPAGE");

  EXPECT_FALSE(WriteMatrixCsv(File("gone") + "/no/such/folder/x.csv", texts, true));
}

TEST(MatrixCsv, QuotesAreDoubledAndEmptyMatricesKeepOneTitlePerLine) {
  // The text Say "hi" becomes "Say ""hi""" with its outer quotes, while the mark "<?" stays
  // unquoted.
  EXPECT_EQ(MatrixCsvText({{"", "Say \"hi\""}, {"R \"1\"", "<?"}}), ",\"Say \"\"hi\"\"\"\r\n\"R \"\"1\"\"\",<?\r\n");
  // With one column there are no commas, and the blank corner leaves an empty first line.
  EXPECT_EQ(MatrixCsvText({{""}, {"Gamma"}, {"A-1 Alpha"}}), "\r\n\"Gamma\"\r\n\"A-1 Alpha\"\r\n");
}

TEST_F(MatrixExportTest, RowsWithoutIdAndSuspectMarksExportAsShown) {
  auto model = Build(kMatrixRequirement);
  MatrixTexts texts = MatrixCellTexts(grid_, *model, *h_.data, false);
  ASSERT_EQ(texts.size(), 5u);
  // Without an id the title stands alone, with no leading space.
  EXPECT_EQ(texts[3][0], "Gamma");
  EXPECT_EQ(texts[4], (std::vector<std::string>{"D-4 Delta", ">?", "", "", ""}));
  // Delta's row shows ">?" under Alpha, so Alpha's row shows "<?" under Delta: the arrow turns
  // round and the question mark stays.
  EXPECT_EQ(texts[1][4], "<?");
}

TEST_F(MatrixExportTest, TheRtfIsOneTableOfTheGridWithItsTexts) {
  auto model = Build(kMatrixRequirement);
  MatrixTexts texts = MatrixCellTexts(grid_, *model, *h_.data, false);
  std::string path = File("matrix.rtf");
  ASSERT_TRUE(WriteMatrixRtf(path, texts));
  valdo::rtf::Document doc = valdo::rtf::ReadRtf(valdo::testsupport::ReadFile(path));
  std::vector<const valdo::rtf::Table*> tables;
  // Blocks of other types are passed over, so the count below concerns tables alone.
  for (const auto& block : doc.blocks)
    if (auto* t = std::get_if<valdo::rtf::Table>(&block)) tables.push_back(t);
  ASSERT_EQ(tables.size(), 1u);
  ASSERT_EQ(tables[0]->rows.size(), 5u);
  for (size_t r = 0; r < 5; ++r) {
    ASSERT_EQ(tables[0]->rows[r].cells.size(), 5u);
    for (size_t c = 0; c < 5; ++c) {
      // A cell's text may be split over several paragraphs and runs, so they are joined before
      // comparing.
      std::string text;
      for (const auto& p : tables[0]->rows[r].cells[c].paragraphs)
        for (const auto& run : p.runs) text += run.text;
      EXPECT_EQ(text, texts[r][c]) << r << "," << c;
    }
  }
  EXPECT_FALSE(WriteMatrixRtf(File("gone") + "/no/such/folder/x.rtf", texts));
}

TEST(MatrixRtf, MoreThanTwentyFiveRowsOrColumnsAsksFirst) {
  EXPECT_TRUE(MatrixRtfIsLarge(26, 2));
  EXPECT_TRUE(MatrixRtfIsLarge(2, 26));
  // The limit itself is not large: 25 by 25 passes, while 26 in either direction alone is enough
  // to ask.
  EXPECT_FALSE(MatrixRtfIsLarge(25, 25));
}

}  // namespace
}  // namespace dorvane::testing
