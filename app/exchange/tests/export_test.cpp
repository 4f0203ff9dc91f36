// The CSV and workbook exports of real list windows over the fixture project: the bytes of
// the file, the cells of the workbook read back, and the failures.
#include <gtest/gtest.h>

#include "data/columns/attributeitem.h"
#include "exchangefixture.h"
#include "resources/stringtable.h"
#include "testsupport/xlsxsheet.h"
#include "ui/report/reportcontrol.h"

namespace dorvane {
namespace {

using valdo::testsupport::ReadFile;

// Gives each test the fixture project with a login user for the header and with one requirement,
// "Plain", whose name and description hold what a CSV file has to quote: double quotes, a comma
// and a line break, besides a non-ASCII letter.
class ListExport : public testing::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    session_.m_strLoginUserName = "alice";
    auto plain = Requirement("Plain");
    ASSERT_TRUE(plain->SetAttributeString(178, "Caf\xC3\xA9 \"quoted\", with comma", true));
    ASSERT_TRUE(plain->SetAttributeString(185, "line 1\r\nline 2", true));
    ASSERT_TRUE(plain->UpdateWithRelation(false)) << plain->GetLastError();
  }
  // Expected captions come from the string table by attribute id, so the tests do not depend on
  // their wording.
  static std::string Caption(uint32_t id) { return ResourceString(id); }
};

// ID, Name, [Empty/Ignore], Description, Lock (a flag), Status (a choice); 664 is never exported
// and 99999 names no attribute.
const std::vector<uint32_t> kColumns = {177, 178, 643, 664, 185, 220, 99999, 180};

// Compares the whole file byte by byte. Of the eight column ids, 664 and 99999 must leave no
// trace, neither a caption nor an empty field, so six captions stand before the date and the user.
TEST_F(ListExport, CsvHoldsTheHeaderAndEveryRowInTheOrderShown) {
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  ASSERT_EQ(rows.RowCount(), 5);
  const std::string path = NewPath("list.csv");
  auto run = Run(kColumns);
  ASSERT_TRUE(run->OutputFile(rows, path));

  // EF BB BF is the UTF-8 byte-order mark, expected once at the start. Captions are quoted, date
  // and user are bare.
  std::string expected = "\xEF\xBB\xBF\"" + Caption(177) + "\",\"" + Caption(178) + "\",\"" + Caption(643) + "\",\"" +
                         Caption(185) + "\",\"" + Caption(220) + "\",\"" + Caption(180) + "\",12/15/26 10:30 PM,alice\r\n";
  // The rows as the window shows them.
  for (int r = 0; r < rows.RowCount(); ++r) {
    // The id is taken from the row the window shows, so the expected order is the window's and not
    // that of the project file.
    auto* row = dynamic_cast<CListDorvaneRecord*>(window->GetReportControl()->row(r));
    const int32_t id = row->GetRequirementId();
    auto requirement = data_->GetElementByTLAID(id).As<tessaly::_Requirement>();
    const std::string name = requirement->GetAttributeString(178);
    std::string quotedName;
    for (char c : name) quotedName += c == '"' ? std::string("\"\"") : std::string(1, c);
    // Shows the rule for each kind of column: texts quoted, the ignore column empty without
    // quotes, the flag as quoted "true" or "false", the status bare. For "Plain" the description
    // is the literal of SetUp, so a line break lost in storing would show as well.
    expected += "\"" + requirement->GetAttributeString(177) + "\",\"" + quotedName + "\",,\"" +
                (names_[id] == "Plain" ? std::string("line 1\r\nline 2") : requirement->GetAttributeString(185)) +
                "\",\"" + (requirement->GetAttributeString(220) == "true" ? "true" : "false") + "\"," +
                requirement->GetAttributeString(180) + "\r\n";
  }
  EXPECT_EQ(ReadFile(path), expected);
  // The expected text is itself built from the data; this makes sure that the row with doubled
  // quotes was really among those compared.
  EXPECT_NE(expected.find("\"Caf\xC3\xA9 \"\"quoted\"\", with comma\""), std::string::npos);
  EXPECT_EQ(progress_.lines, (std::vector<std::string>{"Header is exported.", "Line 1 is exported.", "Line 2 is exported.",
                                                        "Line 3 is exported.", "Line 4 is exported.", "Line 5 is exported."}));
}

TEST_F(ListExport, AnsiWithSemicolonsWithoutDateAndFlagsAsShown) {
  // Fixes the code page, so the expected byte E9 does not depend on the machine.
  ASSERT_EQ(setenv("VALDO_ANSI_CODEPAGE", "1252", 1), 0);
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  const std::string path = NewPath("ansi.csv");
  auto run = Run({177, 178, 220}, 1);
  run->SetUTF8(false);
  run->SetOutputDateAndPerson(false);
  run->SetOutputLogicalValue(true);
  ASSERT_TRUE(run->OutputFile(rows, path));
  const std::string bytes = ReadFile(path);
  // Found at position 0, the quote of the first caption is the very first byte: an ANSI file has
  // no byte-order mark. The line end right after the third caption shows that date and user are
  // left out.
  EXPECT_EQ(bytes.rfind("\"" + Caption(177) + "\";\"" + Caption(178) + "\";\"" + Caption(220) + "\"\r\n", 0), 0u) << bytes;
  const std::string lockText = Requirement("Plain")->GetAttributeString(220);
  // The accented letter is the single byte E9 here, two bytes in UTF-8. The lock stands bare, in
  // the list's own text, because logical values are asked for.
  EXPECT_NE(bytes.find("\"R1\";\"Caf\xE9 \"\"quoted\"\", with comma\";" + lockText + "\r\n"), std::string::npos) << bytes;
}

TEST_F(ListExport, AListWithoutRowsGivesTheHeaderAlone) {
  auto window = Window(ListDataKind::Requirement, "Package 1");
  ListWindowRows rows(*window);
  ASSERT_EQ(rows.RowCount(), 0);
  const std::string path = NewPath("empty.csv");
  auto run = Run({177, 643});
  run->SetOutputDateAndPerson(false);
  ASSERT_TRUE(run->OutputFile(rows, path));
  EXPECT_EQ(ReadFile(path), "\xEF\xBB\xBF\"" + Caption(177) + "\",\"[Empty/Ignore]\"\r\n");
  EXPECT_EQ(progress_.lines, std::vector<std::string>{"Header is exported."});
}

// Run without ids passes an empty column list, and the exporter then takes the columns of the
// window.
TEST_F(ListExport, WithoutASpecificationTheWindowsOwnColumnsAreWritten) {
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  const std::string path = NewPath("own.csv");
  auto run = Run();
  run->SetOutputDateAndPerson(false);
  ASSERT_TRUE(run->OutputFile(rows, path));
  std::string header;
  for (CAttributeItem* item : window->GetAttributeList()->Items()) {
    // Columns with this flag are expected to be missing from the export, so they are left out of
    // the expected header too.
    if (item->TestFlags(0x2000)) continue;
    header += (header.empty() ? "\"" : ",\"") + item->GetCaption() + "\"";
  }
  const std::string bytes = ReadFile(path);
  // Skips the three bytes of the byte-order mark; the 2 added to the length covers CR LF, which
  // proves that no further column follows.
  EXPECT_EQ(bytes.substr(3, header.size() + 2), header + "\r\n");
}

TEST_F(ListExport, AFileThatCannotBeMadeIsSaidAndFails) {
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  // The folders in this path do not exist, so creating the file must fail. No progress line may
  // appear, since not even the header was written.
  const std::string path = NewPath("x") + "/missing/folder/list.csv";
  auto run = Run(kColumns);
  EXPECT_FALSE(run->OutputFile(rows, path));
  EXPECT_EQ(boxes_.Texts().back(), "Failed to create file (" + path + ").");
  EXPECT_TRUE(progress_.lines.empty());
}

TEST_F(ListExport, TheWorkbookHoldsTheSameCellsAsTextsUnquoted) {
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  auto plain = Requirement("Plain");
  // A leading apostrophe, leading zeros and an equals sign would be open to reinterpretation by a
  // spreadsheet; the cell has to hold them as typed.
  ASSERT_TRUE(plain->SetAttributeString(178, "'007 = secret", true));
  ASSERT_TRUE(plain->UpdateWithRelation(false));
  // The window was filled before the name changed, so its rows have to be read again.
  window->RefreshAllRows();
  const std::string path = NewPath("list.xlsx");
  auto run = Run(kColumns);
  ASSERT_TRUE(run->OutputExcel(rows, path)) << run->GetErrorText();
  EXPECT_EQ(run->GetErrorText(), "");
  EXPECT_TRUE(progress_.lines.empty());

  const valdo::testsupport::XlsxSheet sheet = valdo::testsupport::ReadXlsxSheet(path);
  ASSERT_EQ(sheet.rows, 6);
  const std::vector<std::string> header = {Caption(177), Caption(178), Caption(643), Caption(185),
                                           Caption(220), Caption(180), "12/15/26 10:30 PM", "alice"};
  for (size_t c = 0; c < header.size(); ++c) EXPECT_EQ(sheet.Text(1, static_cast<int>(c + 1)), header[c]) << c;
  // Sheet rows count from 1 and the header takes the first, so window row 0 is sheet row 2.
  for (int r = 0; r < rows.RowCount(); ++r) {
    auto* row = dynamic_cast<CListDorvaneRecord*>(window->GetReportControl()->row(r));
    auto requirement = data_->GetElementByTLAID(row->GetRequirementId()).As<tessaly::_Requirement>();
    SCOPED_TRACE(requirement->GetAttributeString(177));
    EXPECT_EQ(sheet.Text(r + 2, 1), requirement->GetAttributeString(177));
    EXPECT_EQ(sheet.Text(r + 2, 2), requirement->GetAttributeString(178));
    EXPECT_EQ(sheet.Text(r + 2, 3), "");
    EXPECT_EQ(sheet.Text(r + 2, 5), requirement->GetAttributeString(220) == "true" ? "true" : "false");
    EXPECT_EQ(sheet.Text(r + 2, 6), requirement->GetAttributeString(180));
    // The header has eight cells, six captions with date and user, so column 9 is the first one
    // past everything written.
    EXPECT_TRUE(sheet.cells.count({r + 2, 9}) == 0) << "no cell past the columns";
  }
  EXPECT_EQ(sheet.Text(3, 2), "'007 = secret") << "one apostrophe, as typed";
  EXPECT_EQ(sheet.Text(3, 4), "line 1\r\nline 2");
}

TEST_F(ListExport, ACellOverTheWorkbookLimitFailsTheExportAndIsNamedWhileTheCsvStaysWhole) {
  std::string detail;
  for (int i = 0; detail.size() < 40000; ++i) detail += "word" + std::to_string(i % 10) + " ";
  // Each piece has six characters, so the loop stops after 6667 pieces at 40002, and this cuts the
  // text to exactly 40000, well over the limit of 32767 for one cell.
  detail.resize(40000);
  auto plain = Requirement("Plain");
  ASSERT_TRUE(plain->SetAttributeString(185, detail, true));
  ASSERT_TRUE(plain->UpdateWithRelation(false)) << plain->GetLastError();
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  const std::vector<uint32_t> columns = {177, 185};

  const std::string workbook = NewPath("long.xlsx");
  auto excel = Run(columns);
  EXPECT_FALSE(excel->OutputExcel(rows, workbook));
  // The message names the requirement by ID and the column by caption, so the user can find the
  // cell that was cut.
  EXPECT_EQ(excel->GetErrorText(), "R1 " + Caption(185) + ": cut to 32767 characters");
  const valdo::testsupport::XlsxSheet sheet = valdo::testsupport::ReadXlsxSheet(workbook);
  EXPECT_EQ(sheet.rows, 6) << "the workbook is written all the same";
  int at = 0;
  // Looks the row up by its ID instead of relying on the sort order; 0 can stand for "not found"
  // because sheet rows start at 1.
  for (int r = 2; r <= sheet.rows; ++r)
    if (sheet.Text(r, 1) == "R1") at = r;
  ASSERT_NE(at, 0);
  EXPECT_EQ(sheet.Text(at, 2), detail.substr(0, 32767));

  const std::string csv = NewPath("long.csv");
  auto text = Run(columns);
  ASSERT_TRUE(text->OutputFile(rows, csv));
  EXPECT_EQ(text->GetErrorText(), "");
  // The CSV file has no such limit: the same text comes out in full and without an error text.
  EXPECT_NE(ReadFile(csv).find("\"R1\",\"" + detail + "\"\r\n"), std::string::npos);
}

TEST_F(ListExport, AStoredXlsNameGetsAWorkbookOfToday) {
  auto window = Window(ListDataKind::Requirement, "P1");
  ListWindowRows rows(*window);
  const std::string path = NewPath("old name.xls");
  auto run = Run({177});
  run->SetOutputDateAndPerson(false);
  ASSERT_TRUE(run->OutputExcel(rows, path)) << run->GetErrorText();
  // Reading the file as an .xlsx sheet is the actual check: the content follows the new format
  // although the name ends in .xls.
  const valdo::testsupport::XlsxSheet sheet = valdo::testsupport::ReadXlsxSheet(path);
  EXPECT_EQ(sheet.rows, 6) << "an .xlsx workbook under the .xls name";
  EXPECT_EQ(sheet.Text(1, 1), Caption(177));
}

}  // namespace
}  // namespace dorvane
