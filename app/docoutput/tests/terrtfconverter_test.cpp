// The reference converter over RTF documents made by the writer and a fixture project on the
// real module: references replaced in their own formats, across runs, with and without the
// package ID, unknown captions kept, and the detail from a linked document or the RTF detail.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/columns/attributelistrequirementfactory.h"
#include "dialogfixture.h"
#include "docoutput/terrtfconverter.h"
#include "platform/rtf/plaintext.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"
#include "tessaly/package.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace rtf = valdo::rtf;
using valdo::testsupport::NewFolder;
using valdo::testsupport::ReadFile;
using valdo::testsupport::WriteFile;

// Fonts of the fixture documents.
constexpr int kArial = 0, kCourier = 1;

// Sizes are in half points, as RTF's \fs has them, so the default 20 is 10 point text.
rtf::Run R(std::string text, int font = kArial, int size = 20, bool bold = false) {
  rtf::Run run;
  run.text = std::move(text);
  run.format.font = font;
  run.format.size = size;
  run.format.bold = bold;
  return run;
}

rtf::Document Doc(std::vector<std::vector<rtf::Run>> paragraphs) {
  rtf::Document doc;
  // The order matters: runs name their font by index into this table, so Arial must stay at kArial
  // (0) and Courier New at kCourier (1).
  doc.fonts = {{"Arial", 0, "swiss", 0}, {"Courier New", 0, "modern", 1}};
  doc.defaultFont = 0;
  doc.colors.push_back({});
  for (auto& runs : paragraphs) {
    rtf::Paragraph p;
    for (auto& r : runs) rtf::AppendText(p, r.text, r.format);
    doc.blocks.push_back(std::move(p));
  }
  return doc;
}

// Opens the fixture project for each test and keeps the GUIDs of its first three requirements,
// from which Ref builds references. Convert then sends a document through a real file, as the
// converter works on a path and not on a document in memory.
class Converter : public testing::DialogProject {
 protected:
  void SetUp() override {
    DialogProject::SetUp();
    Open();
    for (int i = 0; i < 3; ++i) guids_.push_back(Requirement(i)->get_GUID());
  }
  // The document converted; the converted document read back.
  rtf::Document Convert(const rtf::Document& doc, int32_t options = 0) {
    // The converter replaces the file it is given, so the same path is written, converted and read
    // back.
    fs::path file = NewFolder("docs") / "out.rtf";
    WriteFile(file, rtf::WriteRtf(doc));
    CTerRTFConverter converter(columns_);
    converter.SetOptions(options);
    // EXPECT is needed here because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a document.
    EXPECT_TRUE(converter.convert(file.string(), data_.m_pManager));
    return rtf::ReadRtf(ReadFile(file));
  }
  // The GUID follows the caption with nothing between them, in the form "{DV_Summary{...}}" that
  // one of the cases below spells out. A row above 2 makes at() throw.
  std::string Ref(const std::string& caption, int row) { return "{DV_" + caption + guids_.at(row) + "}"; }
  static std::string Text(const rtf::Document& doc) { return rtf::DocumentToPlainText(doc); }

  std::vector<std::string> guids_;
  // Must stay above columns_, which is constructed from it: members are initialised in the order
  // they are declared.
  ColumnOptionMap options_;
  CAttributeListRequirementFactory columns_{options_};
  // Collects the debug lines of the whole test, so a count taken after a loop covers all the cases
  // run in it.
  dorvane::testing::DebugLines debug_;
};

TEST_F(Converter, ReferencesInTheTextBecomeTheirValues) {
  std::string summary0 = Requirement(0)->GetAttributeString(178);
  std::string summary1 = Requirement(1)->GetAttributeString(178);
  std::string id0 = Requirement(0)->GetAttributeString(177);
  // An empty summary or ID would let a converter that merely deletes references pass the cases
  // below.
  ASSERT_FALSE(summary0.empty());
  ASSERT_FALSE(id0.empty());
  // Gives the package an ID so that the options have something to show: the same ID reference must
  // yield id0 with options 0 and "PK-" followed by id0 with options 1.
  auto package = data_.m_pManager->GetPackageByTLID(static_cast<int32_t>(fixture_.packageIds[0])).As<tessaly::_Package>();
  ASSERT_TRUE(package);
  package->put_ID("PK-");
  ASSERT_TRUE(package->Update()) << package->GetLastError();

  struct Case {
    const char* name;
    rtf::Document doc;
    int32_t options;
    std::string text;
  } cases[] = {
      {"no_reference", Doc({{R("Nothing to resolve {DV without underscore}.")}}), 0,
       "Nothing to resolve {DV without underscore}."},
      {"two_in_one_paragraph", Doc({{R("A " + Ref("Summary", 0)), R(" and "), R(Ref("Summary", 1), kCourier, 28, true)}}),
       0, "A " + summary0 + " and " + summary1},
      {"split_over_runs", Doc({{R("x{DV_Sum"), R("mary", kArial, 20, true), R(guids_[1] + "}y")}}), 0,
       "x" + summary1 + "y"},
      {"id_alone", Doc({{R(Ref("ID", 0))}}), 0, id0},
      {"id_with_package_id", Doc({{R(Ref("ID", 0))}}), 1, "PK-" + id0},
      {"unknown_caption_kept_next_found", Doc({{R(Ref("Nonsense", 0) + " " + Ref("Summary", 0))}}), 0,
       Ref("Nonsense", 0) + " " + summary0},
      {"guid_of_no_element_kept", Doc({{R("{DV_Summary{00000000-0000-0000-0000-000000000000}}")}}), 0,
       "{DV_Summary{00000000-0000-0000-0000-000000000000}}"},
  };
  for (Case& c : cases) {
    rtf::Document out = Convert(c.doc, c.options);
    EXPECT_EQ(Text(out), c.text) << c.name;
    if (std::string(c.name) == "no_reference") {
      // Compares the whole document, fonts and formats included, so reading and writing the file
      // must not change anything either when there is nothing to replace.
      EXPECT_EQ(out, c.doc) << "content unchanged";
    }
    if (std::string(c.name) == "two_in_one_paragraph") {
      const auto& runs = rtf::AllParagraphs(out)[0]->runs;
      // Three runs went in, but the first two share a format and come back as one: the "A ... and
      // " text in Arial, then the second value in bold Courier at size 28.
      ASSERT_EQ(runs.size(), 2u) << "each value in the format its reference had";
      EXPECT_EQ(runs[1].text, summary1);
      EXPECT_EQ(runs[1].format.font, kCourier);
      EXPECT_EQ(runs[1].format.size, 28);
      EXPECT_TRUE(runs[1].format.bold);
    }
  }
  // Counted over all the cases: the caption "Nonsense" leaves exactly one such line. The reference
  // whose GUID matches no element also keeps its text, but without this message.
  EXPECT_EQ(debug_.Containing("CTerRTFConverter::GetReplaceString NG [").size(), 1u) << "only the unknown caption";
  EXPECT_EQ(debug_.Containing("GetReplaceString NG [Nonsense]").size(), 1u);
}

TEST_F(Converter, TheDetailComesFromTheLinkedDocumentOrTheRtfDetailInTheReferencesFont) {
  fs::path linked = NewFolder("linked") / "linked.rtf";
  // Its face and size, Times at 30, differ from those of the reference, Courier at 26, so the
  // checks below can tell which of the two formats won.
  WriteFile(linked, R"({\rtf1{\fonttbl{\f0 Times;}}\f0\fs30 Linked {\b words}\par})");
  auto withDocument = Requirement(0);
  ASSERT_TRUE(withDocument->SetLoadLinkedDocumentFilename(linked.string()));
  withDocument->SetUseLinkedDocument(true);
  ASSERT_TRUE(withDocument->UpdateWithRelation(false)) << withDocument->GetLastError();
  auto withDetail = Requirement(1);
  // Stored as Times at size 48, again unlike the reference, so a detail that comes out in Courier
  // at 26 must have been changed on the way in.
  withDetail->put_RTFEDDetail(R"({\rtf1{\fonttbl{\f0 Times;}}\f0\fs48 Rich {\b detail}\par})");
  ASSERT_TRUE(withDetail->UpdateWithRelation(false)) << withDetail->GetLastError();

  rtf::Document out = Convert(Doc({{R("L: "), R(Ref("Detail", 0), kCourier, 26)}, {R("D: "), R(Ref("Detail", 1), kCourier, 26)}}));
  std::string text = Text(out);
  // These searches also guard the loop below, whose format checks apply only to runs that hold the
  // expected words and would pass without a single match.
  EXPECT_NE(text.find("L: Linked words"), std::string::npos) << text;
  EXPECT_NE(text.find("D: Rich detail"), std::string::npos) << text;
  EXPECT_EQ(text.find("{DV_"), std::string::npos) << text;
  for (const rtf::Paragraph* p : rtf::AllParagraphs(out))
    for (const rtf::Run& run : p->runs) {
      // The bold word is a run of its own, so the two words are looked for separately and both
      // must carry the face and size.
      if (run.text.find("Linked") != std::string::npos || run.text.find("words") != std::string::npos) {
        // Compared by name and not by index: \f0 is Times in the linked file but Arial in the
        // document it is put into, so the number alone would prove nothing.
        EXPECT_EQ(out.fonts.at(run.format.font).name, "Times") << "the linked document keeps its formats";
        EXPECT_EQ(run.format.size, 30);
      }
      if (run.text.find("Rich") != std::string::npos || run.text.find("detail") != std::string::npos) {
        EXPECT_EQ(out.fonts.at(run.format.font).name, "Courier New") << "the detail in the reference's face";
        EXPECT_EQ(run.format.size, 26) << "and size";
      }
      // Only face and size come from the reference. The bold within the detail has to survive that
      // change.
      if (run.text.find("detail") != std::string::npos) {
        EXPECT_TRUE(run.format.bold) << "its own bold stays";
      }
    }
}

TEST_F(Converter, TheDocumentIsReplacedNotRewrittenInPlaceAndAFileThatIsNoRtfIsLeftAlone) {
  fs::path dir = NewFolder("replace");
  fs::path file = dir / "doc.rtf";
  std::string original = rtf::WriteRtf(Doc({{R(Ref("Summary", 0))}}));
  WriteFile(file, original);
  // A second name for the same file content. Writing into doc.rtf would show through this name
  // too, while a new file renamed over doc.rtf leaves the old content here.
  fs::create_hard_link(file, dir / "earlier.rtf");
  CTerRTFConverter converter(columns_);
  ASSERT_TRUE(converter.convert(file.string(), data_.m_pManager));
  EXPECT_EQ(ReadFile(dir / "earlier.rtf"), original) << "the old file was renamed over, not written into";
  EXPECT_EQ(rtf::RtfToPlainText(ReadFile(file)), Requirement(0)->GetAttributeString(178));
  // Two entries are expected, doc.rtf and earlier.rtf, so this has to be counted before plain.txt
  // is added to the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2) << "no temporary file left";

  // The text holds a valid reference, so it is the missing RTF form and not the lack of something
  // to replace that makes the converter refuse it.
  WriteFile(dir / "plain.txt", "{DV_Summary" + guids_[0] + "}");
  EXPECT_FALSE(converter.convert((dir / "plain.txt").string(), data_.m_pManager));
  EXPECT_EQ(ReadFile(dir / "plain.txt"), "{DV_Summary" + guids_[0] + "}");
  EXPECT_FALSE(converter.convert((dir / "missing.rtf").string(), data_.m_pManager));
  EXPECT_FALSE(fs::exists(dir / "missing.rtf"));
  // A missing manager is reported by an exception and not by the false that an unusable file
  // gives, even though this file converted well above.
  EXPECT_THROW(converter.convert(file.string(), nullptr), valdo::com::Error);
}

}  // namespace
}  // namespace dorvane
