// The package object over real project files: fills from the tool and from pre-read rows, the
// tag cache and its memo rule, Update and its refusals, positions and parentage.
#include <gtest/gtest.h>

#include "elementlist/elementlist.h"
#include "manager/savebatch.h"
#include "package/tests/treebackends.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Row sets given as text, for the cursor rules.
struct XmlRows {
  // Wraps the rows in the envelope the parser expects; given "", it yields a set without rows,
  // which stands for tables that hold nothing.
  explicit XmlRows(const std::string& rowsXml) : result("<Result><Data>" + rowsXml + "</Data></Result>", "rows") {}
  const PreReadRows& Rows() const { return result; }
  PreReadRows result;
};

// Columns are read by position, so their order matters and an empty one still takes its place. For
// id 3 the row holds 3, P3, an empty text, 1, 1, {G3} and an empty text.
std::string PackageRow(int id) {
  return "<Row><a>" + std::to_string(id) + "</a><b>P" + std::to_string(id) + "</b><c/><d>1</d><e>1</e><f>{G" +
         std::to_string(id) + "}</f><g/></Row>";
}
// The owner comes last, after the notes: column 3 is what ties the tag to a Package_ID.
std::string TagRow(const std::string& name, const std::string& value, int owner) {
  return "<Row><a>" + name + "</a><b>" + value + "</b><c>notes of " + name + "</c><d>" + std::to_string(owner) +
         "</d></Row>";
}

}  // namespace

// Rows read in order, each given back once read: every row read still holds its texts, across
// many pages of the answer (the pages before it are gone, the rest stay).
TEST(PreReadRowSetTest, RowsReadInOrderKeepTheirTextsWhileThoseBeforeAreGivenBack) {
  const int rows = 20000;
  std::string xml;
  // Every seventh row has three columns, one of them empty and one with escaped characters, and
  // the others have four, so that a row's columns cannot be found by a fixed width.
  for (int i = 0; i < rows; ++i)
    xml += i % 7 == 0 ? "<Row><a>" + std::to_string(i) + "</a><b/><c>&lt;memo&gt; " + std::to_string(i) + "</c></Row>"
                      : TagRow("Tag" + std::to_string(i % 13), "value " + std::to_string(i), i);
  XmlRows set(xml);
  PreReadRows& read = set.result;
  ASSERT_EQ(read.size(), static_cast<size_t>(rows));
  read.ReleaseBefore(0);
  for (int i = 0; i < rows; ++i) {
    const PreReadRow row = read[static_cast<size_t>(i)];
    if (i % 7 == 0) {
      ASSERT_STREQ(row.Text(0), std::to_string(i).c_str()) << i;
      ASSERT_STREQ(row.Text(1), "") << i;
      ASSERT_STREQ(row.Text(2), ("<memo> " + std::to_string(i)).c_str()) << i;
    } else {
      ASSERT_STREQ(row.Text(0), ("Tag" + std::to_string(i % 13)).c_str()) << i;
      ASSERT_STREQ(row.Text(1), ("value " + std::to_string(i)).c_str()) << i;
      ASSERT_STREQ(row.Text(3), std::to_string(i).c_str()) << i;
    }
    // Gives back the row just compared. The next row often shares a memory page with it and must
    // survive, so a page still in use has to stay.
    read.ReleaseBefore(static_cast<size_t>(i) + 1);
  }
  // The last pass already released up to this bound, so this checks that asking again does no
  // harm.
  read.ReleaseBefore(static_cast<size_t>(rows));
}

struct CursorCase {
  const char* name;
  std::vector<int> packages;
  std::vector<std::pair<std::string, int>> tags;          // tag name, owner Package_ID, in row order
  std::vector<std::vector<std::string>> expectedTags;     // per package: the names it holds
  int expectedCursor;
};

class PreReadCursors : public TreeProject, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(PreReadCursors, EachPackageTakesTheRowsOfItsIdAndPassesOverSmallerOnes) {
  const CursorCase& c = GetParam();
  std::string packageXml, tagXml;
  for (int id : c.packages) packageXml += PackageRow(id);
  for (const auto& [name, owner] : c.tags) tagXml += TagRow(name, "v", owner);
  XmlRows packages(packageXml), tags(tagXml), none("");
  auto tagRows = tags.Rows(), noRows = none.Rows();
  // The cursors live outside the loop: each package goes on in the tag rows where the one before
  // stopped. That works only while packages and tag owners both ascend by Package_ID.
  int32_t tagCursor = 0, childCursor = 0, reqCursor = 0;
  auto packageRows = packages.Rows();
  for (size_t i = 0; i < packageRows.size(); ++i) {
    auto p = valdo::com::MakeCom<Package>();
    ASSERT_TRUE(p->SetAttributesFromXML(packageRows[i], tagRows, tagCursor, noRows, childCursor, noRows, reqCursor));
    // Asks every package for all tag names of the case, so a tag that lands on the wrong package
    // fails as well as one that is lost.
    for (const auto& [name, owner] : c.tags) {
      bool expected = std::find(c.expectedTags[i].begin(), c.expectedTags[i].end(), name) != c.expectedTags[i].end();
      EXPECT_EQ(p->GetTagValue(name), expected ? "v" : "") << "package " << c.packages[i] << " tag " << name;
    }
  }
  EXPECT_EQ(tagCursor, c.expectedCursor);
}

// In the first case package 3 passes over T2 (owner 2) and stops at T5a, cursor 1; package 5 takes
// rows 1 and 2, cursor 3; package 8 finds owner 9 and takes nothing; package 9 takes row 3, cursor
// 4. T11 is left unread, which is why the cursor ends at 4 with 5 rows.
INSTANTIATE_TEST_SUITE_P(
    Tables, PreReadCursors,
    ::testing::Values(
        CursorCase{"spec_example",
                   {3, 5, 8, 9},
                   {{"T2", 2}, {"T5a", 5}, {"T5b", 5}, {"T9", 9}, {"T11", 11}},
                   {{}, {"T5a", "T5b"}, {}, {"T9"}},
                   4},
        // Sorted as numbers: 9 before 10. A textual sort ("10" before "9") would lose 10's tag.
        CursorCase{"ids_9_and_10", {9, 10}, {{"T9", 9}, {"T10", 10}}, {{"T9"}, {"T10"}}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

class PackageTree : public OnBackends<> {};

TEST_P(PackageTree, PreReadRowsFillFieldsChildCachesAndTheMemoTag) {
  auto pkg = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]));
  auto memo = pkg->get_Element()->get_TaggedValues()->AddNew("Long", "TaggedValue").As<tool::ITaggedValue>();
  memo->put_Value("<memo>");
  memo->put_Notes("the long text");
  memo->Update();
  AddToolPackage(fixture_.packageIds[0], "Child");

  // Read comes after the changes to the tool above, since FillAll works from the rows as they
  // stood at Read.
  PreRead pre;
  pre.Read();
  pre.FillAll();
  // Fetches by handle the object FillAll left in the identity map, so the checks below see what
  // the pre-read rows filled.
  auto p = ComPtr<Package>(dynamic_cast<Package*>(
      DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, static_cast<int32_t>(fixture_.packageIds[0]))).Get()));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->get_Name(), "Package 1");
  EXPECT_EQ(p->get_GUID(), pkg->get_PackageGUID());
  EXPECT_EQ(p->GetParentPackageTLID(), fixture_.rootPackageId);
  EXPECT_EQ(p->get_ParentTLAID(), IDFuctory::NewTLAID(TypePackage, static_cast<int32_t>(fixture_.rootPackageId)));
  EXPECT_EQ(p->GetTagValue("Long"), "the long text");
  EXPECT_EQ(p->get_m_ChildPack().Array().size(), 1u);

  CapturedDebugOutput debug;
  ComPtr<_ElementList> list = p->GetChildList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->Count(), 3);  // the child package, then the two requirements
  EXPECT_FALSE(AnyLineContains(debug.lines, "WARN")) << "the pre-read list asked the tool";
}

TEST_P(PackageTree, TagTextsUpTo128CharactersAreValuesLongerOnesMemos) {
  auto p = PackageOf(fixture_.packageIds[0]);
  const std::string t128(128, 'a'), t129(129, 'b');
  p->SetTagValue("Short", t128);
  p->SetTagValue("Long", t129);
  EXPECT_EQ(p->GetTagValue("Long"), t129);  // visible before the update
  // SetTagValue changes the cache alone; the project has no such tag until Update.
  EXPECT_EQ(Rows("select count(*) from t_objectproperties where Property = 'Long'"), "0|;");
  ASSERT_TRUE(p->Update()) << p->GetLastError();

  // Tag rows hang on the package's element, so the queries need its Object_ID and not the
  // Package_ID.
  std::string owner = std::to_string(Repository().GetPackageByID(p->GetPackageTLID())->get_Element()->get_ElementID());
  EXPECT_EQ(Rows("select \"Value\", Notes is null from t_objectproperties where Property = 'Short' and Object_ID = " +
                 owner),
            t128 + "|1|;");
  EXPECT_EQ(Rows("select \"Value\", Notes from t_objectproperties where Property = 'Long' and Object_ID = " + owner),
            "<memo>|" + t129 + "|;");

  // Empties the identity map, so that again is filled from the project and is not the object that
  // still has the texts in its cache.
  DataFactory::ResetObjectCache();
  auto again = PackageOf(fixture_.packageIds[0]);
  EXPECT_EQ(again->GetTagValue("Long"), t129);
  EXPECT_EQ(again->GetTagValue("Short"), t128);
}

TEST_P(PackageTree, AutoIdTagsNeverReachTheCacheAndAnEmptyNameChangesNothing) {
  auto element = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]))->get_Element();
  for (const char* name : {"AutoIDEnable", "AutoIDCounter"}) {
    auto t = element->get_TaggedValues()->AddNew(name, "TaggedValue").As<tool::ITaggedValue>();
    t->put_Value("5");
    t->Update();
  }
  auto p = PackageOf(fixture_.packageIds[0]);
  EXPECT_EQ(p->GetTagValue("AutoIDEnable"), "");
  EXPECT_EQ(p->GetTagValue("AutoIDCounter"), "");
  p->SetTagValue("", "x");
  EXPECT_EQ(p->GetTagValue(""), "");
}

TEST_P(PackageTree, DelTagValueRemovesEveryTagOfTheNameAndAskesNothingOfANewPackage) {
  auto element = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]))->get_Element();
  // The tool accepts three tags of one name while the cache holds one text per name, so the count
  // is taken in the project.
  for (const char* value : {"1", "2", "3"}) {
    auto t = element->get_TaggedValues()->AddNew("Dup", "TaggedValue").As<tool::ITaggedValue>();
    t->put_Value(value);
    t->Update();
  }
  auto p = PackageOf(fixture_.packageIds[0]);
  EXPECT_TRUE(p->DelTagValue("Dup"));
  EXPECT_EQ(Rows("select count(*) from t_objectproperties where Property = 'Dup'"), "0|;");
  EXPECT_EQ(p->GetTagValue("Dup"), "");
  EXPECT_FALSE(valdo::com::MakeCom<Package>()->DelTagValue("Dup"));
}

TEST_P(PackageTree, ANewPackageUnderARequirementGetsPrguidAndKeepsTheRequirementAsParent) {
  auto requirement = RequirementOf(fixture_.requirementIds[0]);
  ComPtr<_ElementList> list = requirement->GetChildList();
  ASSERT_TRUE(list) << requirement->GetLastError();
  auto created = list->AddNew(TypePackage).As<_Package>();
  ASSERT_TRUE(created);
  created->put_Name("Under requirement");
  ASSERT_TRUE(created->Update()) << created->GetLastError();

  // Two parents are in play: the one shown is the requirement, while the tool files the package in
  // the requirement's own package. The PRGUID tag, holding the requirement's GUID, links the
  // package to the requirement.
  EXPECT_EQ(created->get_ParentTLAID(), requirement->get_TLAID());
  EXPECT_EQ(created->GetParentPackageTLID(), requirement->GetParentPackageToolID());
  EXPECT_EQ(Rows("select p.\"Value\" from t_objectproperties p, t_object o where p.Object_ID = o.Object_ID and "
                 "o.Object_Type = 'Package' and o.Name = 'Under requirement' and p.Property = 'PRGUID'"),
            requirement->get_GUID() + "|;");
  EXPECT_EQ(LockFunctions::GetLockCount(created->get_GUID()), 1);
  EXPECT_TRUE(DataFactory::GetByTLAID(created->get_TLAID()));

  // A fresh read: the package is listed under its requirement, not under its tool package.
  DataFactory::ResetObjectCache();
  auto holder = PackageOf(fixture_.packageIds[0]);
  ComPtr<_ElementList> holderList = holder->GetChildList();
  ASSERT_TRUE(holderList);
  // The tool still stores the package in this holder, so leaving it out here is the work of the
  // list, by PRGUID.
  for (int32_t i = 0; i < holderList->Count(); ++i)
    EXPECT_NE(valdo::com::GetProperty(holderList->GetAt(i).Get(), "Name").ToString(), "Under requirement");
  auto again = RequirementOf(fixture_.requirementIds[0]);
  ComPtr<_ElementList> underRequirement = again->GetChildList();
  ASSERT_TRUE(underRequirement);
  ASSERT_EQ(underRequirement->Count(), 1);
  EXPECT_EQ(valdo::com::GetProperty(underRequirement->GetAt(0).Get(), "Name").ToString(), "Under requirement");
}

TEST_P(PackageTree, ALockedPackageRefusesItsUpdateAndWritesNothing) {
  auto p = PackageOf(fixture_.packageIds[0]);
  // Locked after p was filled, so Update has to find the flag at the time of the save.
  Repository().GetPackageByID(p->GetPackageTLID())->get_Element()->put_Locked(true);
  p->put_Name("Renamed");
  p->SetTagValue("New", "x");
  EXPECT_FALSE(p->Update());
  EXPECT_EQ(p->GetLastError(), "MSG:425");
  // Both parts are checked, the name and the tag: a refusal halfway through would leave one of
  // them written.
  EXPECT_EQ(Repository().GetPackageByID(p->GetPackageTLID())->get_Name(), "Package 1");
  EXPECT_EQ(Rows("select count(*) from t_objectproperties where Property = 'New'"), "0|;");
}

TEST_P(PackageTree, UpdateStoresAChangedPackageAndClearsTheLastError) {
  auto p = PackageOf(fixture_.packageIds[1]);
  p->put_Name("Renamed");
  p->put_ID("PK-2");
  ASSERT_TRUE(p->Update());
  EXPECT_EQ(p->GetLastError(), "");
  EXPECT_EQ(Repository().GetPackageByID(p->GetPackageTLID())->get_Name(), "Renamed");
  // Without this the ID could come from the object in memory and prove nothing about the stored
  // one.
  DataFactory::ResetObjectCache();
  EXPECT_EQ(PackageOf(fixture_.packageIds[1])->get_ID(), "PK-2");
}

TEST_P(PackageTree, UpdateTposWritesAStoredPackageOnly) {
  auto p = PackageOf(fixture_.packageIds[1]);
  p->put_Tpos(7);
  ASSERT_TRUE(p->UpdateTpos());
  EXPECT_EQ(Rows("select TPos from t_package where Package_ID = " + std::to_string(fixture_.packageIds[1])), "7|;");
  auto fresh = valdo::com::MakeCom<Package>();
  fresh->put_Tpos(3);
  // An unstored package has no row to write: false without an error text sets it apart from a
  // failed write.
  EXPECT_FALSE(fresh->UpdateTpos());
  EXPECT_EQ(fresh->GetLastError(), "");
}

TEST_P(PackageTree, TopPackagesReadNoParentWhileTheAncestryStillFollowsTheStoredOne) {
  auto root = PackageOf(fixture_.rootPackageId);
  auto child = PackageOf(fixture_.packageIds[0]);
  Globals().RootPackageTLAID = root->get_TLAID();
  EXPECT_TRUE(child->IsSelfOrParentTLAID(0));
  EXPECT_TRUE(root->IsSelfOrParentTLAID(0));
  root->SetIsTopPackage(true);
  EXPECT_EQ(root->get_ParentTLAID(), 0);
  EXPECT_EQ(root->GetParentPackageTLAID(), 0);
  // The handle belongs to no ancestor, so the search upward has to end and answer false.
  EXPECT_FALSE(child->IsSelfOrParentTLAID(IDFuctory::NewTLAID(TypePackage, 999)));

  // Makes package 2 the trash itself; package 1 is its sibling, so it must not count as inside.
  Globals().TrashPackage = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[1]));
  auto trash = PackageOf(fixture_.packageIds[1]);
  EXPECT_TRUE(trash->IsInTrash());
  EXPECT_FALSE(child->IsInTrash());
}

TEST_P(PackageTree, AStalePrguidLeavesAnOrdinaryPackage) {
  auto element = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[1]))->get_Element();
  auto t = element->get_TaggedValues()->AddNew("PRGUID", "TaggedValue").As<tool::ITaggedValue>();
  t->put_Value("{00000000-0000-0000-0000-000000000000}");
  t->Update();
  auto p = PackageOf(fixture_.packageIds[1]);
  // The tag leads to no requirement, so the parent falls back to the tool package that holds this
  // one, and the name is filled as usual.
  EXPECT_EQ(p->get_ParentTLAID(), IDFuctory::NewTLAID(TypePackage, static_cast<int32_t>(fixture_.rootPackageId)));
  EXPECT_EQ(p->get_Name(), "Package 2");
}

// A new package saved inside a write that rolls back: nothing of it stays, neither in the
// project nor in the identity map, and the object is new again, so that its next save makes it.
TEST_P(PackageTree, ANewPackageWhoseWriteRollsBackLeavesNothingAndIsSavedAgainAsNew) {
  auto parent = PackageOf(fixture_.packageIds[0]);
  ComPtr<_ElementList> list = parent->GetChildList();
  ASSERT_TRUE(list) << parent->GetLastError();
  auto created = list->AddNew(TypePackage).As<_Package>();
  ASSERT_TRUE(created);
  created->put_Name("Rolled back");
  // A package save touches these three tables, so equal counts before and after mean that no
  // package row, element or tag stayed behind.
  auto counts = [&] {
    return Rows("select count(*) from t_package") + Rows("select count(*) from t_object") +
           Rows("select count(*) from t_objectproperties");
  };
  const std::string before = counts();
  int32_t handle = 0;
  {
    // Nothing commits outer, so the end of this block rolls back the Update nested in it.
    SaveBatch outer;
    ASSERT_TRUE(created->Update()) << created->GetLastError();
    // Taken inside the block, because the rollback sets the object's own handle to 0 and the later
    // lookup needs the old one.
    handle = created->get_TLAID();
    EXPECT_TRUE(DataFactory::GetByTLAID(handle));
  }
  EXPECT_EQ(counts(), before);
  EXPECT_EQ(created->get_TLAID(), 0);
  // With the bit clear the object counts as new, so the next Update adds a package instead of
  // looking for the one rolled back.
  EXPECT_EQ(created->get_ObjStatus() & StatusNoNew, 0);
  EXPECT_FALSE(DataFactory::GetByTLAID(handle));
  ASSERT_TRUE(created->Update()) << created->GetLastError();
  EXPECT_EQ(Rows("select count(*) from t_package where Name = 'Rolled back'"), "1|;");
  EXPECT_TRUE(DataFactory::GetByTLAID(created->get_TLAID()));
}

VALDO_ON_BOTH_BACKENDS(PackageTree);
