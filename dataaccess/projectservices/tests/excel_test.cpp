// The Excel export through the manager: the workbook read back with minizip and pugixml.
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "debugcapture.h"
#include "manager/tlmanager.h"
#include "projectservices/excelworkbook.h"
#include "testsupport/sandbox.h"
#include "testsupport/xlsxsheet.h"

namespace tessaly::testing {
namespace {

using Cell = valdo::testsupport::XlsxCell;
using Sheet = valdo::testsupport::XlsxSheet;
using valdo::testsupport::ReadXlsxSheet;

// Drives an export through a manager made anew for each test, so no open export carries over from
// one test to the next.
class ExcelTest : public ::testing::Test {
 protected:
  void SetUp() override { manager_ = valdo::com::MakeCom<TLManager>(); }
  std::string NewFile() { return (valdo::testsupport::NewFolder("excel") / "list.xlsx").string(); }
  void WriteRow(const std::vector<std::string>& cells, bool end = true) {
    for (const std::string& c : cells) {
      // A failing ASSERT leaves this helper but not the test that called it, which goes on with
      // its next statement.
      ASSERT_TRUE(manager_->WriteExcelDocument(c)) << manager_->GetLastError();
    }
    if (end) {
      ASSERT_TRUE(manager_->WriteExcelDocumentNextLine()) << manager_->GetLastError();
    }
  }
  valdo::com::ComPtr<TLManager> manager_;
};

TEST_F(ExcelTest, CellsComeBackAsTypedTextsAndOnlyTheHeaderIsFilled) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Several of these texts are ones Excel would convert when typed in: "007" would lose its zeros,
  // and "=SUM(A1:A2)" would become a formula.
  const std::vector<Case> cases = {
      {"leading_zeros", "007"}, {"date_like", "2024/01/02"}, {"number_like", "1.50"},
      {"formula_like", "=SUM(A1:A2)"}, {"apostrophe", "'quoted"}, {"japanese", "要求仕様"},
      {"line_break", "two\nlines"}, {"empty", ""},
  };
  ASSERT_EQ(manager_->GetExcelVersion(), "16.0");
  ASSERT_TRUE(manager_->CreateNewExcelDocument());
  std::vector<std::string> header, body;
  for (const Case& c : cases) {
    header.push_back(c.name);
    body.push_back(c.text);
  }
  WriteRow(header);
  WriteRow(body);
  std::string file = NewFile();
  ASSERT_TRUE(manager_->SaveAndCloseExcelDocument(file)) << manager_->GetLastError();

  Sheet sheet = ReadXlsxSheet(file);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Each case takes one column, with its name in row 1 and its text in row 2. Sheet positions
    // count from 1, hence i + 1.
    const Cell& h = sheet.cells[{1, static_cast<int>(i + 1)}];
    EXPECT_EQ(h.text, cases[i].name);
    EXPECT_EQ(h.fill, "FFCCFFFF");
    // libxlsxwriter writes an empty text with a format as a blank cell, so there is no shared
    // string to check.
    if (cases[i].text.empty()) continue;
    const Cell& b = sheet.cells[{2, static_cast<int>(i + 1)}];
    EXPECT_TRUE(b.shared) << "a text cell, never a number or a formula";
    EXPECT_EQ(b.text, cases[i].text);
    EXPECT_EQ(b.fill, "");
  }
}

TEST_F(ExcelTest, AnExportGoesOnPastRow32767) {
  ASSERT_TRUE(manager_->CreateNewExcelDocument());
  WriteRow({"ID", "Name"});
  // Row 1 is the header, so r is also the sheet's row number and "R32768" must turn up in row
  // 32768. The last NextLine opens a row without cells, which adds nothing to the 40000.
  for (int r = 2; r <= 40000; ++r) {
    ASSERT_TRUE(manager_->WriteExcelDocument("R" + std::to_string(r)));
    ASSERT_TRUE(manager_->WriteExcelDocument("name " + std::to_string(r)));
    ASSERT_TRUE(manager_->WriteExcelDocumentNextLine()) << "row " << r;
  }
  std::string file = NewFile();
  ASSERT_TRUE(manager_->SaveAndCloseExcelDocument(file)) << manager_->GetLastError();
  Sheet sheet = ReadXlsxSheet(file);
  EXPECT_EQ(sheet.rows, 40000);
  EXPECT_EQ((sheet.cells[{32768, 1}].text), "R32768");
  EXPECT_EQ((sheet.cells[{40000, 2}].text), "name 40000");
}

TEST_F(ExcelTest, ColumnsAreFittedAndAnOverwideOneWraps) {
  ASSERT_TRUE(manager_->CreateNewExcelDocument());
  // 200 characters come to 200 * 5.25 + 3.75 = 1053.75 points, well over the limit of 500.
  std::string longText(200, 'w');
  WriteRow({"Short", "Long", "Last"});
  WriteRow({"abc", longText, "x"});
  WriteRow({"unended row", "y", "z", "beyond"}, false);
  std::string file = NewFile();
  ASSERT_TRUE(manager_->SaveAndCloseExcelDocument(file));
  Sheet sheet = ReadXlsxSheet(file);
  ASSERT_TRUE(sheet.columns.count(1));
  EXPECT_FALSE(sheet.columns[1].second);
  EXPECT_LT(sheet.columns[1].first, ExcelWorkbook::WrappedColumnWidth());
  // "unended row" has 11 characters and the longest other text of the column has 5, so a width of
  // 11 or more shows that the open row was measured.
  EXPECT_GE(sheet.columns[1].first, 11.0) << "fitted to the unended row's text as well";
  ASSERT_TRUE(sheet.columns.count(2));
  EXPECT_NEAR(sheet.columns[2].first, 62.71, 0.01) << "62 characters (the file adds the cell padding)";
  EXPECT_TRUE(sheet.columns[2].second);
  // The two ended rows have three cells each, so columns 1 to 3 are fitted and the fourth keeps
  // the default width.
  EXPECT_FALSE(sheet.columns.count(4)) << "a column only the unended row reached is not fitted";
  EXPECT_EQ((sheet.cells[{3, 4}].text), "beyond") << "the unended row is saved";
}

TEST_F(ExcelTest, CallsOutOfOrderFailWithAReason) {
  EXPECT_FALSE(manager_->WriteExcelDocument("x"));
  EXPECT_NE(manager_->GetLastError(), "");
  EXPECT_FALSE(manager_->WriteExcelDocumentNextLine());
  ASSERT_TRUE(manager_->CreateNewExcelDocument());
  WriteRow({"a"});
  EXPECT_FALSE(manager_->SaveAndCloseExcelDocument("/nonexistent-folder/list.xlsx"));
  EXPECT_NE(manager_->GetLastError(), "");
  std::string file = NewFile();
  // The failed save must keep the export open with its cells, whereas the successful one ends it,
  // so the next write is refused.
  EXPECT_TRUE(manager_->SaveAndCloseExcelDocument(file)) << "a failed save can be tried again";
  EXPECT_EQ((ReadXlsxSheet(file).cells[{1, 1}].text), "a");
  EXPECT_FALSE(manager_->WriteExcelDocument("x")) << "the export ended with the save";
}

// A cell over the format's limit is cut (with a log line) instead of failing the save.
TEST_F(ExcelTest, AnOverlongCellIsCutToTheLimitAndTheSaveSucceeds) {
  ASSERT_TRUE(manager_->CreateNewExcelDocument());
  std::string exact(32767, 'x'), wide;
  for (int i = 0; i < 40000; ++i) wide += "\xC3\xA9";  // é, two bytes, one character
  // The capture has to exist before the rows are written, because the cut is made and logged in
  // Write and not at the save.
  CapturedDebugOutput log;
  WriteRow({"Notes", "More"});
  WriteRow({wide, exact});
  std::string file = NewFile();
  ASSERT_TRUE(manager_->SaveAndCloseExcelDocument(file)) << manager_->GetLastError();
  Sheet sheet = ReadXlsxSheet(file);
  // Each character is two bytes, so 32767 of them are 65534 bytes. The neighbouring cell is
  // exactly at the limit and stays whole.
  EXPECT_EQ((sheet.cells[{2, 1}].text), wide.substr(0, 2 * 32767));
  EXPECT_EQ((sheet.cells[{2, 2}].text), exact);
  EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
    return line.find("row 2 column 1: 40000 characters cut to the cell limit of 32767") != std::string::npos;
  }));
  EXPECT_FALSE(std::filesystem::exists(file + ".dvtmp"));
}

// The workbook's limit counts UTF-16 units: a character beyond the basic plane takes two, and a
// cut never splits one.
TEST_F(ExcelTest, TheCellLimitCountsUtf16Units) {
  const std::string emoji = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  struct Case {
    const char* name;
    std::string text;
    std::string kept;
  } cases[] = {
      {"wide_characters_over_the_limit", [&] {
         std::string t;
         for (int i = 0; i < 20000; ++i) t += emoji;
         return t;
       }(), [&] {
         std::string t;
         // 16383 emoji take 32766 units and one more would make 32768, so the 20000 are cut to
         // 16383.
         for (int i = 0; i < 16383; ++i) t += emoji;
         return t;
       }()},
      {"wide_characters_at_the_limit_less_one", std::string(1, 'a') + [&] {
         std::string t;
         for (int i = 0; i < 16383; ++i) t += emoji;
         return t;
       }(), std::string(1, 'a') + [&] {
         std::string t;
         for (int i = 0; i < 16383; ++i) t += emoji;
         return t;
       }()},
      {"a_wide_character_across_the_limit", std::string(32766, 'x') + emoji, std::string(32766, 'x')},
  };
  for (const Case& c : cases) {
    // The successful save of the turn before ended its export, so each case has to open a new one.
    ASSERT_TRUE(manager_->CreateNewExcelDocument()) << c.name;
    WriteRow({"Notes"});
    WriteRow({c.text});
    std::string file = NewFile();
    ASSERT_TRUE(manager_->SaveAndCloseExcelDocument(file)) << c.name << ": " << manager_->GetLastError();
    EXPECT_EQ((ReadXlsxSheet(file).cells[{2, 1}].text), c.kept) << c.name;
  }
}

// The workbook reaches the target name only when it is whole; a failed save leaves neither a
// partial workbook nor its temporary behind, and can be tried again.
TEST_F(ExcelTest, AFailedSaveLeavesNoFileBehind) {
  ASSERT_TRUE(manager_->CreateNewExcelDocument());
  WriteRow({"a"});
  std::filesystem::path folder = valdo::testsupport::NewFolder("excel-busy");
  std::filesystem::path target = folder / "list.xlsx";
  // A folder that is not empty cannot be replaced by a file, so the save fails at the target name
  // and not while the workbook is being built.
  std::filesystem::create_directories(target / "inside");  // the name is taken by a folder
  EXPECT_FALSE(manager_->SaveAndCloseExcelDocument(target.string()));
  EXPECT_NE(manager_->GetLastError(), "");
  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_FALSE(std::filesystem::exists(target.string() + ".dvtmp"));
  // Once the name is free, the same export is saved again without its cells being written anew.
  std::filesystem::remove_all(target);
  EXPECT_TRUE(manager_->SaveAndCloseExcelDocument(target.string())) << manager_->GetLastError();
  EXPECT_EQ((ReadXlsxSheet(target.string()).cells[{1, 1}].text), "a");
}

}  // namespace
}  // namespace tessaly::testing
