// The statuses and categories pages' rules over the reference data of a real project: new
// statuses, statuses in use, prefixes and counters, element kinds, and what a commit writes, as
// the sqlite3 shell then sees the project.
#include <gtest/gtest.h>

#include "options/categorylistmodel.h"
#include "options/statuslistmodel.h"
#include "sheetharness.h"
#include "tessaly/refinfo.h"

namespace dorvane {
namespace {

using testing::NewFixture;
using testing::Sqlite;

// The list models load from the reference data the harness opened, collect edits in memory and
// write them on Commit. Tests then read the project file through the sqlite3 shell, or load a
// fresh model, to see what was really stored.
class RefLists : public testing::SheetTest {
 protected:
  void SetUp() override {
    path_ = NewFixture("reflists");
    Open(path_);
  }
  // Renumber comes before Commit so that the positions written match the list order. A failed
  // ASSERT here leaves only this helper, not the calling test, which runs on with the failure
  // recorded.
  void Commit(RefListBase& list) {
    list.Renumber();
    std::string error;
    ASSERT_TRUE(list.Commit(error)) << error;
  }
  StatusListModel Statuses() {
    StatusListModel m;
    m.Load(h_->data->m_pRefInfo);
    return m;
  }
  CategoryListModel Categories() {
    CategoryListModel m;
    m.Load(h_->data->m_pRefInfo);
    return m;
  }
  // A category as the page saves a new one.
  int AddCategory(CategoryListModel& m, const std::string& name, int kind, const std::string& counter = "001") {
    NameCheck check;
    CategoryFields f;
    f.name = name;
    f.elementKind = kind;
    f.icon = 3;
    f.prefix = "C";
    f.counter = counter;
    // Row -1 asks for a new entry; the result is its row, or -1 when refused. EXPECT is used
    // because ASSERT cannot appear in a function that returns a value.
    int row = m.Save(-1, f, check);
    EXPECT_EQ(check, NameCheck::Ok) << name;
    return row;
  }
  // The column name is quoted because Partition is also an SQL keyword. The result keeps the
  // shell's trailing newline, so expected values end in one and an empty field reads as a lone
  // newline.
  std::string Category(const std::string& name, const char* column) {
    return Sqlite(path_, std::string("select \"") + column + "\" from t_xref where Type = 'DorvaneCategory' and Name = '" +
                             name + "'");
  }

};

TEST_F(RefLists, ANewStatusIsBlackAndIsStoredWithItsColour) {
  EXPECT_EQ(COptionTypeStatusData(h_->data->m_pRefInfo).m_nColor, 0u);
  StatusListModel m = Statuses();
  NameCheck check;
  ASSERT_GE(m.SaveNew("Parked", "waiting", 0x0000FF, check), 0);
  // The clash is with an entry saved a moment ago and not yet committed, so the duplicate check
  // covers pending rows and ignores case.
  EXPECT_EQ(m.SaveNew("PARKED", "", 0, check), -1);
  EXPECT_EQ(check, NameCheck::Duplicate);
  // Status names may have 50 characters: 51 is refused here and exactly 50 is accepted below.
  EXPECT_EQ(m.SaveNew(std::string(51, 's'), "", 0, check), -1);
  EXPECT_EQ(check, NameCheck::TooLong);
  ASSERT_GE(m.SaveNew(std::string(50, 's'), "", 0, check), 0);
  Commit(m);
  EXPECT_EQ(Sqlite(path_, "select Description from t_statustypes where Status = 'Parked'"), "waiting\n");
  // Reopening drops the reference data held in memory, so the colour checked next must come from
  // the project file.
  Reopen();
  StatusListModel again = Statuses();
  int row = again.Find("Parked", false);
  ASSERT_GE(row, 0);
  EXPECT_EQ(again.Row(row).m_nColor, 0x0000FFu);
}

TEST_F(RefLists, AStatusRequirementsCarryIsRefusedByTheDataLayer) {
  StatusListModel m = Statuses();
  int proposed = m.Find("Proposed", false);
  // The fixture's requirements carry this status, but its status list may lack it. It is then
  // added, committed and loaded again, so that the deletion below meets a stored status and a
  // model without pending edits.
  if (proposed < 0) {
    NameCheck check;
    proposed = m.SaveNew("Proposed", "", 0, check);
    Commit(m);
    m = Statuses();
    proposed = m.Find("Proposed", false);
  }
  ASSERT_GE(proposed, 0) << "the fixture's requirements are Proposed";
  std::string reason;
  EXPECT_FALSE(m.Delete(proposed, reason));
  EXPECT_GE(m.Find("Proposed", false), 0);
  // A refused deletion must not mark the list as changed, or a later commit would write for
  // nothing.
  EXPECT_FALSE(m.Changed());
}

TEST_F(RefLists, PrefixesAndCountersAreCheckedAsTheEditsTakeThem) {
  const struct {
    const char* prefix;
    bool allowed;
  } prefixes[] = {{"REQ", true}, {"", true}, {"R Q", false}, {"REQ ", false}, {" REQ", false}};
  for (const auto& p : prefixes) EXPECT_EQ(CategoryListModel::PrefixAllowed(p.prefix), p.allowed) << "'" << p.prefix << "'";
  const struct {
    const char* counter;
    // Up to nine digits pass and the tenth is refused. Empty is allowed, since an edit passes
    // through that state while the user types; a sign or letter is not.
    bool allowed;
  } counters[] = {{"001", true}, {"123456789", true}, {"1234567890", false}, {"12a", false}, {"", true}, {"-1", false}};
  for (const auto& c : counters) EXPECT_EQ(CategoryListModel::CounterAllowed(c.counter), c.allowed) << c.counter;

  CategoryListModel m = Categories();
  CategoryFields f;
  f.name = "Spaced";
  f.prefix = "SP ";
  NameCheck check;
  // Save checks the prefix again by itself, so a caller that skips PrefixAllowed still cannot
  // store a space.
  EXPECT_EQ(m.Save(-1, f, check), -1);
  EXPECT_EQ(check, NameCheck::PrefixHasSpace);
  int row = AddCategory(m, "Plain", 0);
  ASSERT_GE(row, 0);
  f.name = "Plain";
  f.prefix = "P L";
  EXPECT_EQ(m.Save(row, f, check), -1) << "an existing category is checked too";
  EXPECT_EQ(check, NameCheck::PrefixHasSpace);
  f.prefix = "";
  EXPECT_EQ(m.Save(row, f, check), row);
  // Category names have their own limit of 128, against 50 for statuses: 129 is refused, 128
  // saved.
  EXPECT_EQ(m.Save(-1, CategoryFields{std::string(129, 'c'), 0, 0, "", "", "1"}, check), -1);
  EXPECT_EQ(check, NameCheck::TooLong);
  EXPECT_GE(m.Save(-1, CategoryFields{std::string(128, 'c'), 0, 0, "", "", "1"}, check), 0);
  Commit(m);
  EXPECT_EQ(Category("Plain", "Namespace"), "\n");
}

TEST_F(RefLists, AnUnknownElementKindShowsAndIsSavedAsRequirement) {
  CategoryListModel m = Categories();
  AddCategory(m, "Odd", 2);
  Commit(m);
  // The project is closed around the outside write, so the next Open reads the altered row instead
  // of reference data loaded earlier.
  Close();
  Sqlite(path_, "update t_xref set Visibility = 'Widget' where Type = 'DorvaneCategory' and Name = 'Odd'");
  Open(path_);
  CategoryListModel again = Categories();
  int row = again.Find("Odd", false);
  ASSERT_GE(row, 0);
  // The unknown word in Visibility loads as kind 0, the kind written back as Requirement further
  // down.
  EXPECT_EQ(again.Row(row).m_nElementKind, 0);
  again.Renumber();
  std::string error;
  ASSERT_TRUE(again.Commit(error));
  EXPECT_EQ(Category("Odd", "Visibility"), "Widget\n") << "renumbering alone rewrites no field";
  NameCheck check;
  const COptionTypeCategoryData& d = again.Row(row);
  // Only the description differs, yet saving the row makes the commit write its fields, the kind
  // included. That is when Widget gives way to Requirement; until then the foreign value survives.
  ASSERT_EQ(again.Save(row, {d.m_strName, d.m_nElementKind, d.m_nIcon, "looked at", d.m_strPrefix, d.m_strCounter}, check),
            row);
  Commit(again);
  EXPECT_EQ(Category("Odd", "Visibility"), "Requirement\n");
}

TEST_F(RefLists, ElementKindsAddedOrDroppedAreNoticed) {
  CategoryListModel m = Categories();
  const int before = m.Count();
  // Takes a kind the project already uses. With an empty list it falls back to 0, the kind of the
  // category added on the next line, so the SameKind step holds for both fixtures.
  int kindInUse = before > 0 ? m.Row(0).m_nElementKind : 0;
  if (before == 0) AddCategory(m, "First", 0);
  Commit(m);
  // The comparison is against the kinds present at load, so each commit is followed by a fresh
  // model. Without it the kinds added before would still count as changes.
  m = Categories();
  AddCategory(m, "SameKind", kindInUse);
  EXPECT_FALSE(m.ElementKindsChanged()) << "a kind already in use";
  AddCategory(m, "Risky", 5);
  EXPECT_TRUE(m.ElementKindsChanged()) << "a new kind";
  Commit(m);
  m = Categories();
  std::string reason;
  ASSERT_TRUE(m.Delete(m.Find("Risky", false), reason)) << reason;
  // Risky was the only category of kind 5 when this model was loaded, so deleting it takes a kind
  // out of use.
  EXPECT_TRUE(m.ElementKindsChanged()) << "the last category of a kind removed";
}

TEST_F(RefLists, ACounterAdvancedByAnotherUserIsNotSetBack) {
  CategoryListModel m = Categories();
  AddCategory(m, "Counted", 0, "001");
  Commit(m);
  m = Categories();
  int row = m.Find("Counted", false);
  ASSERT_GE(row, 0);
  // Another user's program draws IDs of this category meanwhile.
  Sqlite(path_, "update t_xref set \"Partition\" = '017' where Type = 'DorvaneCategory' and Name = 'Counted'");
  const COptionTypeCategoryData& d = m.Row(row);
  NameCheck check;
  // The model still holds 001 while the file now says 017. The counter is passed back unaltered,
  // so the commit must write the new description and leave the counter column alone; writing every
  // field would hand out used IDs again.
  ASSERT_EQ(m.Save(row, {d.m_strName, d.m_nElementKind, d.m_nIcon, "edited", d.m_strPrefix, d.m_strCounter}, check), row);
  // The move makes the commit write positions as well. The first row can only go down, any other
  // goes up, and a list of one cannot move, which the count allows for.
  ASSERT_TRUE(m.Move(row, row > 0 ? -1 : +1) || m.Count() == 1);
  Commit(m);
  EXPECT_EQ(Category("Counted", "Description"), "edited\n");
  EXPECT_EQ(Category("Counted", "Partition"), "017\n");
  // A counter the user typed is written.
  m = Categories();
  row = m.Find("Counted", false);
  const COptionTypeCategoryData& e = m.Row(row);
  // 100 differs from the loaded counter, so this time it counts as an edit and replaces 017.
  ASSERT_EQ(m.Save(row, {e.m_strName, e.m_nElementKind, e.m_nIcon, e.m_strDescription, e.m_strPrefix, "100"}, check), row);
  Commit(m);
  EXPECT_EQ(Category("Counted", "Partition"), "100\n");
}

TEST_F(RefLists, CancelAfterSavedEntriesLeavesTheProjectUnchanged) {
  // Both lists are read from the file before any edit, sorted by name so that the later comparison
  // does not depend on row order.
  const std::string statuses = Sqlite(path_, "select Status from t_statustypes order by 1");
  const std::string categories = Sqlite(path_, "select Name from t_xref where Type = 'DorvaneCategory' order by 1");
  StatusListModel s = Statuses();
  NameCheck check;
  ASSERT_GE(s.SaveNew("Fleeting", "", 0, check), 0);
  CategoryListModel c = Categories();
  AddCategory(c, "Fleeting", 1);
  EXPECT_TRUE(s.Cancel());
  EXPECT_TRUE(c.Cancel());
  EXPECT_EQ(Sqlite(path_, "select Status from t_statustypes order by 1"), statuses);
  EXPECT_EQ(Sqlite(path_, "select Name from t_xref where Type = 'DorvaneCategory' order by 1"), categories);
  // Fresh models are checked besides the file, because an entry left behind in the shared
  // reference data would not show in the shell's output.
  EXPECT_EQ(Statuses().Find("Fleeting", false), -1);
  EXPECT_EQ(Categories().Find("Fleeting", false), -1);
}

}  // namespace
}  // namespace dorvane
