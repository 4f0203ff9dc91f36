// The XMI reader: the baseline list, the package GUID of an XMI file and the file saved again
// under another encoding.
#include <gtest/gtest.h>

#include <filesystem>
#include <pugixml.hpp>

#include "baselines/baselinedata.h"
#include "baselines/xmioperate.h"
#include "platform/text/utf.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using valdo::testsupport::NewFolder;
using valdo::testsupport::ReadFile;
using valdo::testsupport::WriteFile;

// Flattens each record to "guid|name|version|note", so one expectation compares the whole list,
// order included. An attribute the element lacks leaves its field empty: guid='{5}' alone gives
// "{5}|||". ReadBaselineList returns nothing, so input that does not parse shows here only as an
// empty list.
std::vector<std::string> Listed(const std::string& xml) {
  std::vector<std::unique_ptr<CBaselineData>> list;
  CXMIOperate::ReadBaselineList(xml, list);
  std::vector<std::string> out;
  for (const auto& b : list) out.push_back(b->GetGuid() + "|" + b->GetName() + "|" + b->GetVersion() + "|" + b->GetNote());
  return out;
}

// The filter looks at the name attribute alone and compares it exactly: {1} and {2} drop out,
// while "turnoutinfo" in lower case stays. Element names play no part, but the level does: in the
// third row X and Y are children of the root and are listed, Z below Y is not, and the comment and
// the loose text are passed over because they are not elements.
TEST(BaselineList, TurnoutInformationIsNotListed) {
  struct Case {
    const char* name;
    std::string xml;
    std::vector<std::string> listed;
  } cases[] = {
      {"three_children",
       "<Baselines><Baseline guid='{1}' name='TurnoutInfo' version='' notes=''/>"
       "<Baseline guid='{2}' name='作業中の情報' version='' notes=''/>"
       "<Baseline guid='{3}' name='Release' version='1.0' notes='first'/></Baselines>",
       {"{3}|Release|1.0|first"}},
      {"other_case_is_listed", "<L><B guid='{4}' name='turnoutinfo' version='2' notes='n'/></L>",
       {"{4}|turnoutinfo|2|n"}},
      {"any_names_comments_and_missing_attributes", "<L><!-- c --><X guid='{5}'/>text<Y name='N'><Z/></Y></L>",
       {"{5}|||", "|N||"}},
      {"no_xml", "<Baselines><Baseline", {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Listed(c.xml), c.listed);
  }
}

// The reader adds to the caller's list and does not clear it, so {0} stays at index 0 and the new
// record follows at index 1. The size check is an ASSERT because list[1] would be out of range
// without a second record.
TEST(BaselineList, RecordsAreAppendedToWhatTheListHolds) {
  std::vector<std::unique_ptr<CBaselineData>> list;
  list.push_back(std::make_unique<CBaselineData>("{0}"));
  CXMIOperate::ReadBaselineList("<L><B guid='{1}' name='a'/></L>", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]->GetGuid(), "{1}");
}

// The search goes depth first, so the model nested in A comes before its later sibling. Eight
// characters are dropped whatever they are: "TLPK_001A1B2C3D_4E5F..." loses "TLPK_001" and becomes
// "{A1B2C3D-4E5F...}". An identifier of exactly eight characters leaves nothing, which still
// answers true with "{}"; only a missing model, a missing xmi.id or a failed parse answers false.
TEST(ModelGuid, FromTheFirstModelOfTheFile) {
  fs::path folder = NewFolder("xmi");
  struct Case {
    const char* name;
    std::string bytes;
    bool answer;
    std::string guid;
  } cases[] = {
      {"first_of_two",
       "<XMI><XMI.content><A><UML:Model xmi.id='TLPK_001A1B2C3D_4E5F_6789_ABCD_EF0123456789'/></A>"
       "<UML:Model xmi.id='TLPK_002FFFFFFFF_FFFF_FFFF_FFFF_FFFFFFFFFFFF'/></XMI.content></XMI>",
       true, "{A1B2C3D-4E5F-6789-ABCD-EF0123456789}"},
      {"utf16_with_mark",
       "\xFF\xFE" + valdo::text::Utf8ToUtf16LeBytes("<?xml version=\"1.0\" encoding=\"UTF-16\"?><XMI><UML:Model "
                                                    "xmi.id=\"PREFIX__12345678_9ABC_DEF0_1234_56789ABCDEF0\"/></XMI>"),
       true, "{12345678-9ABC-DEF0-1234-56789ABCDEF0}"},
      {"short_identifier", "<XMI><UML:Model xmi.id='12345678'/></XMI>", true, "{}"},
      {"no_model", "<XMI><UML:Package xmi.id='PREFIX__1'/></XMI>", false, "untouched"},
      {"model_without_id", "<XMI><UML:Model name='x'/></XMI>", false, "untouched"},
      {"no_xml", "this is no XML <", false, "untouched"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = folder / (std::string(c.name) + ".xmi");
    WriteFile(file, c.bytes);
    // The preset value shows that a false answer leaves the caller's string alone; an empty string
    // could not be told from one that was cleared.
    std::string guid = "untouched";
    EXPECT_EQ(CXMIOperate::ReadModelGuid(file.string(), guid), c.answer);
    EXPECT_EQ(guid, c.guid);
  }
  std::string guid = "untouched";
  // A file that cannot be opened takes the same way out as one that does not parse.
  EXPECT_FALSE(CXMIOperate::ReadModelGuid((folder / "missing.xmi").string(), guid));
}

// The saved file's text, decoded from UTF-16LE after its mark.
std::string SavedUtf16(const fs::path& file, bool* mark) {
  // The two mark bytes are cut only when they are there, so a file saved without them still
  // decodes from its first character and the caller sees the lack through the flag, not through
  // garbled text.
  std::string bytes = ReadFile(file);
  *mark = bytes.rfind("\xFF\xFE", 0) == 0;
  return valdo::text::Utf16LeBytesToUtf8(bytes.substr(*mark ? 2 : 0));
}

// The expected texts hold no line breaks because the file is written raw, and the newline after
// the declaration in the last row is white space the parser does not keep. In the first row the
// single byte E9 is read as ISO-8859-1, as the source declares, and must come back as é.
TEST(SaveWithEncoding, Utf16StartsWithItsMarkAndKeepsEveryNode) {
  fs::path folder = NewFolder("save");
  const std::string declaration = "<?xml version='1.0' encoding='UTF-16'?>";
  struct Case {
    const char* name;
    std::string source;
    std::string saved;  // after the mark
  } cases[] = {
      {"declaration_replaced", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><XMI a=\"\xE9\"><b/></XMI>",
       declaration + "<XMI a=\"é\"><b/></XMI>"},
      {"comment_first_kept", "<!-- made by hand --><XMI><b/></XMI>", declaration + "<!-- made by hand --><XMI><b/></XMI>"},
      {"root_first_kept", "<XMI x=\"1\">text</XMI>", declaration + "<XMI x=\"1\">text</XMI>"},
      {"declaration_then_comment",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--c--><?tool run?><XMI>日本</XMI>",
       declaration + "<!--c--><?tool run?><XMI>日本</XMI>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(folder / "source.xml", c.source);
    fs::path target = folder / (std::string(c.name) + ".xml");
    ASSERT_TRUE(CXMIOperate::SaveWithEncoding((folder / "source.xml").string(), target.string(), "UTF-16"));
    bool mark = false;
    EXPECT_EQ(SavedUtf16(target, &mark), c.saved);
    EXPECT_TRUE(mark);
    pugi::xml_document again;
    // The default options skip declarations, so without the extra flag first_child() would be the
    // comment or the root, which has no encoding attribute to compare.
    EXPECT_TRUE(again.load_file(target.c_str(), pugi::parse_default | pugi::parse_declaration));
    EXPECT_STREQ(again.first_child().attribute("encoding").value(), "UTF-16");
  }
}

// Raw characters and character references must end as the same text, in content and in an
// attribute alike. "_x0001_" is plain text that only looks like an escape and has to pass through
// as it stands.
TEST(SaveWithEncoding, TextsKeepTheirLineEndsTabsAndControlsByteForByte) {
  fs::path folder = NewFolder("bytes");
  const std::string text = "first\r\nsecond\rthird\nfourth\tcolumn_x0001_end";
  struct Case {
    const char* name;
    std::string source;
  } cases[] = {
      {"raw_in_content", "<XMI><c t=\"t\">" + text + "</c></XMI>"},
      {"references_in_content", "<XMI><c t=\"t\">first&#13;&#10;second&#13;third&#10;fourth&#9;column_x0001_end</c></XMI>"},
      {"raw_in_attribute", "<XMI><c t=\"" + text + "\"/></XMI>"},
      {"references_in_attribute",
       "<XMI><c t=\"first&#13;&#10;second&#13;third&#10;fourth&#9;column_x0001_end\"/></XMI>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(folder / "source.xml", c.source);
    fs::path target = folder / (std::string(c.name) + ".xml");
    ASSERT_TRUE(CXMIOperate::SaveWithEncoding((folder / "source.xml").string(), target.string(), "UTF-16"));
    pugi::xml_document again;
    // With the two options left on, the reload itself could turn "\r\n" and "\r" into "\n" and
    // attribute white space into blanks, and the comparison would no longer show what the saved
    // file holds.
    unsigned exact = pugi::parse_default & ~(pugi::parse_eol | pugi::parse_wconv_attribute);
    ASSERT_TRUE(again.load_file(target.c_str(), exact));
    pugi::xml_node value = again.child("XMI").child("c");
    // The row's name decides where the text is looked up, so a new row that puts it in the
    // attribute needs "attribute" in its name. The content rows carry t="t", which would be
    // compared otherwise.
    bool inAttribute = std::string(c.name).find("attribute") != std::string::npos;
    EXPECT_EQ(inAttribute ? std::string(value.attribute("t").value()) : std::string(value.text().get()), text);
  }
}

// Three separate reasons to answer false: a source that does not parse, an encoding name refused
// before the source is even loaded, and a target whose folder does not exist.
TEST(SaveWithEncoding, FailsForNoXmlAndForAnEncodingItCannotWrite) {
  fs::path folder = NewFolder("refuse");
  WriteFile(folder / "bad.xml", "<XMI><unclosed>");
  WriteFile(folder / "good.xml", "<XMI/>");
  EXPECT_FALSE(CXMIOperate::SaveWithEncoding((folder / "bad.xml").string(), (folder / "t1.xml").string(), "UTF-16"));
  EXPECT_FALSE(CXMIOperate::SaveWithEncoding((folder / "good.xml").string(), (folder / "t2.xml").string(), "EBCDIC"));
  EXPECT_FALSE(
      CXMIOperate::SaveWithEncoding((folder / "good.xml").string(), (folder / "none" / "t3.xml").string(), "UTF-16"));
  // The first two refusals come before the save, so no target file may be left behind.
  EXPECT_FALSE(fs::exists(folder / "t1.xml"));
  EXPECT_FALSE(fs::exists(folder / "t2.xml"));
  // The same source saves under a supported name, so the refusals above are not due to good.xml.
  // UTF-8 gets no byte-order mark, which the comparison of the whole file shows.
  ASSERT_TRUE(CXMIOperate::SaveWithEncoding((folder / "good.xml").string(), (folder / "t4.xml").string(), "UTF-8"));
  EXPECT_EQ(ReadFile(folder / "t4.xml"), "<?xml version='1.0' encoding='UTF-8'?><XMI/>");
}

}  // namespace
}  // namespace dorvane
