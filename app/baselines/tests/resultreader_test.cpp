// The comparison reader over comparison documents of the tool's shape, written by hand where
// the stand-in's comparison cannot give the case (the whole road is in module_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>

#include "apptesting.h"
#include "comparisondocs.h"
#include "baselines/baselineresultreader.h"
#include "platform/text/utf.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
using namespace comparisondocs;

// Loads small comparison documents into CBaselineResultReader and checks the tree, the per-item
// list and the whole-document message it makes of them. ReadDocument writes the XML to a file,
// hands it to a reader and keeps the outcome in ok. TreeText and ListText then turn the reader's
// items into plain text, so one string comparison covers order, depth, colour and values at once.
// Items are reached by index: TopItems and an item's children hold indices, which GetItem and
// ListOf take.
struct Read {
  CBaselineResultReader reader{{{"Requirement", "Feature"}, 1400}};
  bool ok = false;
};

// The reader made by the default member is replaced, since the version is fixed at construction
// and some tests need another than 1400. A failed load is kept in ok and not reported here, so a
// test that reads the tree should assert ok first.
std::unique_ptr<Read> ReadDocument(const std::string& xml, int32_t version = 1400) {
  auto r = std::make_unique<Read>();
  r->reader = CBaselineResultReader({{"Requirement", "Feature"}, version});
  r->ok = r->reader.SetFile(WriteDocument(xml));
  return r;
}

// The tree as text: one line per item, indented, "*" for red.
std::string TreeText(const CBaselineResultReader& reader) {
  std::string out;
  // The lambda calls itself, so it needs a named std::function type; with auto it could not name
  // itself in its own initialiser. Each level adds two spaces, so a child of a top item starts
  // with "  ".
  std::function<void(int, int)> walk = [&](int index, int depth) {
    const auto& item = reader.GetItem(index);
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + item.text + (item.red ? " *" : "") + "\n";
    for (int c : item.children) walk(c, depth + 1);
  };
  for (int top : reader.TopItems()) walk(top, 0);
  return out;
}

// An item's list as text: "[status]" for a status line, "attribute: baseline -> model" otherwise.
std::string ListText(const CBaselineResultReader& reader, int index) {
  std::string out;
  // A filled m_strStatus decides the form: such an entry prints as its status alone and its
  // attribute and values are ignored.
  for (const auto& v : reader.ListOf(index))
    out += v.m_strStatus.empty() ? v.m_strAttribute + ": " + v.m_strBaseline + " -> " + v.m_strModel + "\n"
                                 : "[" + v.m_strStatus + "]\n";
  return out;
}

// Searches by the full shown text, status suffix included, and gives the first match. The index
// range still counts items marked removed, so they are skipped here; otherwise a dropped item of
// the same text could be returned.
int FindItem(const CBaselineResultReader& reader, const std::string& text) {
  for (size_t i = 0; i < reader.ItemCount(); ++i)
    if (!reader.GetItem(static_cast<int>(i)).removed && reader.GetItem(static_cast<int>(i)).text == text)
      return static_cast<int>(i);
  return CBaselineResultReader::kNoItem;
}

TEST(ResultReader, AStatusDocumentShowsOnlyItsText) {
  // The document also holds a "Model only" requirement, which would normally become a red item.
  // The status text wins: the reader makes no items at all and keeps the text as its message.
  auto r = ReadDocument(Document(Requirement("R1", "Model only"), " status=\"The baseline belongs to another package.\""));
  ASSERT_TRUE(r->ok);
  EXPECT_FALSE(r->reader.TreeEnabled());
  EXPECT_EQ(r->reader.Message(), "The baseline belongs to another package.");
  EXPECT_EQ(r->reader.ItemCount(), 0u);
}

TEST(ResultReader, AllIdenticalIsNoDifferencesDetected) {
  // Identical elements are left out at each depth, here a top requirement and a package with one
  // inside. With nothing left, the reader supplies the message itself and there is no first
  // visible item.
  auto r = ReadDocument(Document(Requirement("R1", "Identical") +
                                 Element("P", "Identical", Properties("Package") + Requirement("R2", "Identical"))));
  ASSERT_TRUE(r->ok);
  EXPECT_FALSE(r->reader.TreeEnabled());
  EXPECT_EQ(r->reader.Message(), "No Differences Detected");
  EXPECT_TRUE(r->reader.TopItems().empty());
  EXPECT_EQ(r->reader.FirstVisibleItem(), CBaselineResultReader::kNoItem);
}

TEST(ResultReader, ChangedOnlyByTheLastModificationIsIdentical) {
  // Both tags differ, but they record only who last modified the element and when, so they do not
  // count as a difference.
  std::string onlyModified = Tags(Tag("Changed", "LastModifiedDate", "2025-02-01", "2025-01-01") +
                                  Tag("Changed", "LastModifiedUser", "bea", "al"));
  // "Alone" has nothing else and disappears. "Parent" has the same tags but holds a new
  // requirement, so it stays to carry the child, without a status suffix and not red.
  auto r = ReadDocument(Document(Requirement("Alone", "Changed", onlyModified) +
                                 Requirement("Parent", "Changed", onlyModified + Requirement("New", "Model only"))));
  ASSERT_TRUE(r->ok);
  EXPECT_TRUE(r->reader.TreeEnabled());
  EXPECT_EQ(TreeText(r->reader), "Parent\n  New(Model only) *\n") << "without children it is gone";
  int parent = FindItem(r->reader, "Parent");
  // The index must be checked before it is used, because kNoItem is not the index of an item.
  ASSERT_NE(parent, CBaselineResultReader::kNoItem);
  EXPECT_FALSE(r->reader.GetItem(parent).red);
  EXPECT_EQ(r->reader.ListOf(parent).front().m_strStatus, "Identical") << ListText(r->reader, parent);
  // "Alone" comes first in the document but was dropped, so the first visible item is the parent.
  EXPECT_EQ(r->reader.FirstVisibleItem(), parent);
}

TEST(ResultReader, IdenticalWithDifferingTagsIsChangedAndRed) {
  // The differing Priority tag overrides the element's own "Identical" and turns it into
  // "Changed". For the tags, their status counts and not their values: Owner holds x and y, yet is
  // marked "Identical" and gets no line.
  auto r = ReadDocument(Document(Requirement("R1", "Identical", Tags(Tag("Changed", "Priority", "High", "Low") +
                                                                    Tag("Identical", "Owner", "x", "y")))));
  ASSERT_TRUE(r->ok);
  EXPECT_EQ(TreeText(r->reader), "R1(Changed) *\n");
  EXPECT_EQ(ListText(r->reader, r->reader.TopItems().front()), "Priority: Low -> High\n");
}

TEST(ResultReader, AForeignElementTypeIsDroppedWithItsRequirements) {
  // Of six elements three survive. "Class" and the missing type are unknown, so both elements go
  // and take the requirements inside them along. An empty type on a "Baseline only" element is
  // kept. "Feature" equals a category exactly, "requirement" differs in case from "Requirement"
  // and goes, while "PACKAGE" is still a package.
  auto r = ReadDocument(Document(
      Element("Diagram", "Model only", Properties("Class") + Requirement("Inside", "Model only")) +
      Element("Untyped", "Model only", "<Properties/>" + Requirement("Inside2", "Model only")) +
      Element("Gone", "Baseline only", Properties("")) + Element("Feat", "Model only", Properties("Feature")) +
      Element("Lower", "Model only", Properties("requirement")) + Element("Pkg", "Model only", Properties("PACKAGE"))));
  ASSERT_TRUE(r->ok);
  EXPECT_EQ(TreeText(r->reader), "Gone(Baseline only) *\nFeat(Model only) *\nPkg(Model only) *\n")
      << "category types are exact text; packages any case";
}

TEST(ResultReader, MovedShowsOnlyItsStatusLine) {
  // A changed name and a changed tag are supplied on purpose: for a moved element neither reaches
  // the list.
  auto r = ReadDocument(Document(Requirement(
      "R1", "Moved", "<Properties>" + Prop("Type", "Identical", "Requirement", "Requirement") +
                         Prop("Name", "Changed", "new", "old") + "</Properties>" + Tags(Tag("Changed", "A", "1", "2")))));
  ASSERT_TRUE(r->ok);
  EXPECT_EQ(TreeText(r->reader), "R1(Moved) *\n");
  EXPECT_EQ(ListText(r->reader, r->reader.TopItems().front()), "[Moved]\n");
}

TEST(ResultReader, PropertiesAndTaggedValuesThatCount) {
  dorvane::testing::DebugLines log;
  // Of these seven properties only Name and Esc give a line. Type and Alias are marked identical,
  // DateModified and Advanced Properties are ignored by name, and Notes is marked changed with
  // equal values. In Esc the sequence _x0001_ is decoded to the character with code 1.
  std::string props = "<Properties>" + Prop("Type", "Identical", "Requirement", "Requirement") +
                      Prop("Name", "Changed", "new", "old") + Prop("DateModified", "Changed", "2", "1") +
                      Prop("Advanced Properties", "Changed", "a", "b") + Prop("Alias", "Identical", "x", "y") +
                      Prop("Notes", "Changed", "same", "same") + Prop("Esc", "Changed", "a_x0001_b", "ab") +
                      "</Properties>";
  // A tag whose value is the memo marker is compared by its long texts, the last two arguments:
  // Memo differs there and is listed, MemoSame does not and is left out, even with its marker
  // escaped twice. RequirementCategory is skipped by name. A tag named like a date, 2024/01/02, is
  // skipped, but 2024/01/023 has one digit too many and counts as an ordinary name.
  std::string tags = Tags(Tag("Changed", "Memo", "&lt;memo&gt;", "&lt;memo&gt;", "long new", "long old") +
                          Tag("Changed", "MemoSame", "&amp;lt;memo&amp;gt;", "x", "same", "same") +
                          Tag("Model only", "RequirementCategory", "Feature", "") +
                          Tag("Changed", "2024/01/02", "a", "b") + Tag("Changed", "2024/01/023", "a", "b") +
                          Tag("Changed", "Equal", "v", "v") + Tag("Baseline only", "Removed", "", "old"));
  auto r = ReadDocument(Document(Element("R1", "Changed", props + tags)));
  ASSERT_TRUE(r->ok);
  EXPECT_EQ(TreeText(r->reader), "R1(Changed) *\n");
  // Lines keep document order, properties before tags. The literal for Esc is split after \x01
  // because the following b would otherwise be read as part of the hex escape.
  EXPECT_EQ(ListText(r->reader, r->reader.TopItems().front()),
            "Name: old -> new\n"
            "Esc: ab -> a\x01" "b\n"
            "Memo: long old -> long new\n"
            "2024/01/023: b -> a\n"
            "Removed: old -> \n");
  // One log line comes for each of the seven properties, including those left out of the list;
  // logged tags would raise the count.
  EXPECT_EQ(log.Containing("name = ").size(), 7u) << ::testing::PrintToString(log.Containing("name = "));
  EXPECT_TRUE(log.Has("name = Advanced Properties"));
}

TEST(ResultReader, StatusTextsAndTheirCodes) {
  // Known texts match in English in any letter case or in Japanese, and GetText gives back one
  // English spelling: "変更あり" becomes code 2 and "Changed". An unknown text such as "Renamed" gets
  // code 0 and is kept as it came.
  struct Case {
    const char* text;
    int code;
    const char* shown;
  } cases[] = {
      {"Identical", 1, "Identical"},         {"変更なし", 1, "Identical"},       {"CHANGED", 2, "Changed"},
      {"変更", 2, "Changed"},                {"変更あり", 2, "Changed"},         {"model ONLY", 3, "Model only"},
      {"モデルのみ", 3, "Model only"},       {"ベースラインのみ", 4, "Baseline only"},
      {"no differences detected", 5, "No Differences Detected"},               {"差分なし", 5, "No Differences Detected"},
      {"Moved and changed", 6, "Moved and Changed"},                           {"移動と変更", 6, "Moved and Changed"},
      {"mOvEd", 7, "Moved"},                 {"移動", 7, "Moved"},               {"Renamed", 0, "Renamed"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CBaselineResultStatus s;
    s.SetText(c.text);
    EXPECT_EQ(s.GetCode(), c.code);
    EXPECT_EQ(s.GetText(), c.shown);
  }
}

TEST(ResultReader, FromVersion1700ChildrenComeInReverse) {
  // One document is read with both versions, so the version alone explains the different order.
  // 1699 is the last value that keeps A, B, C and 1700 the first that gives C, B, A.
  std::string doc = Document(Element("P", "Changed", Properties("Package") + Requirement("A", "Model only") +
                                                        Requirement("B", "Model only") + Requirement("C", "Baseline only")));
  auto older = ReadDocument(doc, 1699);
  auto newer = ReadDocument(doc, 1700);
  EXPECT_EQ(TreeText(older->reader), "P\n  A(Model only) *\n  B(Model only) *\n  C(Baseline only) *\n");
  EXPECT_EQ(TreeText(newer->reader), "P\n  C(Baseline only) *\n  B(Model only) *\n  A(Model only) *\n");
}

TEST(ResultReader, SectionsAreKnownByNameAndTheStandInsMarkedNamesStayElements) {
  // The stand-in writes an element named like a section with a zero-width space after its name.
  std::string marked = "Links\xE2\x80\x8B";
  // Section names match after trimming and in any letter case, so " links " is recognised, as is
  // the Japanese name, and their contents are left out. The marked name has three extra bytes
  // after "Links", fails the match and stays an ordinary requirement with its name unchanged.
  auto r = ReadDocument(Document(Requirement(
      "R1", "Changed",
      "<Section name=\" links \">" + Requirement("Hidden", "Model only") + "</Section>" +
          "<Section name=\"制約\">" + Requirement("Hidden2", "Model only") + "</Section>" +
          Requirement(marked, "Model only") + Tags(Tag("Changed", "X", "1", "2")))));
  ASSERT_TRUE(r->ok);
  EXPECT_EQ(TreeText(r->reader), "R1(Changed) *\n  " + marked + "(Model only) *\n");
}

TEST(ResultReader, AFileThatCannotBeReadIsLogged) {
  dorvane::testing::DebugLines log;
  CBaselineResultReader reader({{}, 1400});
  fs::path bad = valdo::testsupport::NewFolder("bad") / "bad.xml";
  // The unclosed tag makes the file exist but fail to parse, while missing.xml cannot be opened at
  // all. Both end in the same log line, hence two.
  valdo::testsupport::WriteFile(bad, "<CompareResult><unclosed>");
  EXPECT_FALSE(reader.SetFile(bad.string()));
  EXPECT_FALSE(reader.SetFile((bad.parent_path() / "missing.xml").string()));
  EXPECT_EQ(log.Containing("CBaselineResultFrame::SetFile encode 1 and 2 fail").size(), 2u);
}

}  // namespace
}  // namespace dorvane
