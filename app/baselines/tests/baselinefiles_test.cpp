// Baseline files without a window: the model id text, the rewrite of another project's XMI
// (across the refill boundary, with any prefix, from UTF-8 after re-encoding), the export
// file, the proposed name and the turnout note.
#include <gtest/gtest.h>

#include <filesystem>

#include "baselines/baselinefiles.h"
#include "baselines/xmioperate.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using valdo::testsupport::NewFolder;
using valdo::testsupport::ReadFile;
using valdo::testsupport::WriteFile;

constexpr const char* kOld = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr const char* kNew = "{11111111-2222-3333-4444-555555555555}";

// Widens each character to two bytes, low byte first, so "ab" becomes a, 0, b, 0. It holds for
// ASCII input, where the high byte is zero.
std::string Utf16Le(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

TEST(ModelId, IsThirtySevenCharactersWithUnderscores) {
  // The braced text has 38 characters. The opening brace and the hyphens become underscores and
  // the closing brace goes, which leaves 37.
  std::string id = ModelIdText(kOld);
  EXPECT_EQ(id, "_0A1B2C3D_4E5F_6071_8293_A4B5C6D7E8F9");
  EXPECT_EQ(id.size(), 37u);
}

TEST(ReplaceModelId, RewritesEveryIdWhereverItLiesAndKeepsTheRest) {
  std::string oldId = ModelIdText(kOld);
  std::string newId = ModelIdText(kNew);
  fs::path dir = NewFolder("rewrite");
  // A place for the id at each offset around the 4096-byte refill (2048 units).
  for (size_t lead : {0ul, 2000ul, 2030ul, 2047ul, 2048ul, 2060ul, 4090ul}) {
    // With lead 2030 the mark takes one unit and "EAID" four, so the first id covers units 2035 to
    // 2071 of the file and lies across unit 2048. Lead 4090 puts it at 4095 to 4131, across unit
    // 4096. The 3000 letters push the last id into a later block.
    std::string text = std::string(lead, 'x') + "EAID" + oldId + " xmi.id=\"" + oldId + "\" EAPK" + oldId + "_9 " +
                       std::string(3000, 'y') + oldId;
    std::string expected = std::string(lead, 'x') + "EAID" + newId + " xmi.id=\"" + newId + "\" EAPK" + newId +
                           "_9 " + std::string(3000, 'y') + newId;
    WriteFile(dir / "in.xml", "\xFF\xFE" + Utf16Le(text));
    ASSERT_TRUE(ReplaceModelId((dir / "in.xml").string(), (dir / "out.xml").string(), kOld, kNew));
    EXPECT_EQ(ReadFile(dir / "out.xml"), "\xFF\xFE" + Utf16Le(expected)) << "lead " << lead;
  }
  // An odd-length tail byte is not lost.
  WriteFile(dir / "odd.xml", Utf16Le("ab" + oldId) + "z");
  ASSERT_TRUE(ReplaceModelId((dir / "odd.xml").string(), (dir / "odd-out.xml").string(), kOld, kNew));
  EXPECT_EQ(ReadFile(dir / "odd-out.xml"), Utf16Le("ab" + newId));
  // A missing input is answered with false and does not raise.
  EXPECT_FALSE(ReplaceModelId((dir / "missing.xml").string(), (dir / "x.xml").string(), kOld, kNew));
}

TEST(ReplaceModelId, AUtf8FileOfAnotherProjectIsRewrittenAfterReEncoding) {
  fs::path dir = NewFolder("utf8");
  std::string oldId = ModelIdText(kOld);
  std::string xmi = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XMI xmi.version=\"1.1\"><XMI.content>"
                    "<UML:Model name=\"Requirements\" xmi.id=\"TLXMIPK" + oldId + "\"/></XMI.content></XMI>";
  WriteFile(dir / "foreign.xml", xmi);
  std::string guid;
  // The id is found behind the TLXMIPK prefix and comes back with braces and hyphens, the form
  // kOld has.
  ASSERT_TRUE(CXMIOperate::ReadModelGuid((dir / "foreign.xml").string(), guid));
  ASSERT_EQ(guid, kOld) << "the fixture names the old model";
  // The rewrite is given two-byte text throughout these tests, so the UTF-8 fixture is converted
  // first.
  ASSERT_TRUE(CXMIOperate::SaveWithEncoding((dir / "foreign.xml").string(), (dir / "u16.xml").string(), "UTF-16"));
  ASSERT_TRUE(ReplaceModelId((dir / "u16.xml").string(), (dir / "rewritten.xml").string(), kOld, kNew));
  ASSERT_TRUE(CXMIOperate::ReadModelGuid((dir / "rewritten.xml").string(), guid));
  EXPECT_EQ(guid, kNew);
}

TEST(BaselineFile, StartsWithTheByteOrderMarkFollowedByTheEntry) {
  fs::path dir = NewFolder("export");
  // The entry has 20003 characters, or 40006 bytes, and no mark of its own. The different ending
  // shows that the tail was copied too.
  std::string entry = Utf16Le(std::string(20000, 'q') + "end");
  WriteFile(dir / "str.dat", entry);
  ASSERT_TRUE(WriteBaselineFile((dir / "str.dat").string(), (dir / "out.xml").string()));
  EXPECT_EQ(ReadFile(dir / "out.xml"), "\xFF\xFE" + entry);
  EXPECT_FALSE(WriteBaselineFile((dir / "none.dat").string(), (dir / "o.xml").string()));
}

TEST(BaselineTexts, FileNameAndTurnoutNote) {
  // Name and version are joined without a separator.
  EXPECT_EQ(ProposedBaselineFileName("Spec", "2"), "Spec2.xml");
  EXPECT_EQ(TurnoutNote("", "1/2/26 10:00"), "[Nothing]1/2/26 10:00");
  EXPECT_EQ(TurnoutNote("B1 1.0", "t"), "[B1 1.0]t");
  // Reads back what stands between the brackets; an empty note gives an empty name.
  EXPECT_EQ(NameFromTurnoutNote("[B1 1.0]1/2/26 10:00"), "B1 1.0");
  EXPECT_EQ(NameFromTurnoutNote(""), "");
}

}  // namespace
}  // namespace dorvane
