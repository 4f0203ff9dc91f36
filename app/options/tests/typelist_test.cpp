// The types page's rules over the reference data of a real project: names, order, deletion,
// the extended types, commit and cancel, as the sqlite3 shell then sees the project.
#include <gtest/gtest.h>

#include "options/typelistmodel.h"
#include "sheetharness.h"
#include "tessaly/refinfo.h"

namespace dorvane {
namespace {

using testing::NewFixture;
using testing::Sqlite;

// The limit is inclusive and counts characters, not bytes: the last row is 24 bytes of UTF-8 but
// 12 letters, and passes a limit of 12. Case is ignored for duplicates, so SAFETY meets Safety.
TEST(NewEntryName, DuplicatesIgnoreCaseAndLengthsStopAtTheLimit) {
  const std::vector<std::string> existing = {"Functional", "Safety"};
  const struct {
    const char* label;
    std::string name;
    size_t limit;
    NameCheck expected;
  } rows[] = {
      {"case-only difference", "SAFETY", 12, NameCheck::Duplicate},
      {"12 of 12", std::string(12, 'a'), 12, NameCheck::Ok},
      {"13 of 12", std::string(13, 'a'), 12, NameCheck::TooLong},
      {"50 of 50", std::string(50, 'b'), 50, NameCheck::Ok},
      {"51 of 50", std::string(51, 'b'), 50, NameCheck::TooLong},
      {"128 of 128", std::string(128, 'c'), 128, NameCheck::Ok},
      {"129 of 128", std::string(129, 'c'), 128, NameCheck::TooLong},
      {"12 letters beyond ASCII", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 12, NameCheck::Ok},
  };
  for (const auto& r : rows) EXPECT_EQ(CheckNewEntryName(existing, r.name, r.limit), r.expected) << r.label;
}

// Position 0 means unplaced and sorts behind any real position, so 7 comes before 0. Two zeros
// compare false both ways, as a strict ordering must for a sort to work.
TEST(OrderRule, ZeroComesAfterEveryPosition) {
  EXPECT_TRUE(CompareTypeOrder(1, 2));
  EXPECT_FALSE(CompareTypeOrder(2, 1));
  EXPECT_TRUE(CompareTypeOrder(7, 0));
  EXPECT_FALSE(CompareTypeOrder(0, 7));
  EXPECT_FALSE(CompareTypeOrder(0, 0));
}

// Loaded() builds a fresh model over the reference data the harness holds. Calling it without
// Reopen shows what is in memory; after Reopen it shows what reached the file.
class TypeList : public testing::SheetTest {
 protected:
  void SetUp() override {
    path_ = NewFixture("types");
    Open(path_);
  }
  std::string Types() { return Sqlite(path_, "select requirement from t_requiretypes order by requirement"); }
  TypeListModel Loaded(bool sysml = false) {
    TypeListModel m;
    m.Load(h_->data->m_pRefInfo, sysml);
    return m;
  }

};

TEST_F(TypeList, MovesAndCommitGiveOrdersInListOrder) {
  TypeListModel m = Loaded();
  NameCheck check;
  ASSERT_GE(m.SaveNew("Alpha", "a", "", check), 0);
  ASSERT_GE(m.SaveNew("Beta", "b", "", check), 0);
  ASSERT_GE(m.SaveNew("Gamma", "g", "", check), 0);
  // New types go to the end, so this is Gamma's row. Once Gamma has moved up, the same index names
  // Beta, and moving that further down is refused.
  int last = m.Count() - 1;
  ASSERT_TRUE(m.Move(last, -1));      // Gamma above Beta
  ASSERT_TRUE(m.Move(0, +1));         // the first row one down
  EXPECT_FALSE(m.Move(last, +1));     // the end refuses
  std::vector<std::string> expected = m.Names();
  EXPECT_EQ(m.Renumber(), "");
  std::string error;
  ASSERT_TRUE(m.Commit(error)) << error;
  EXPECT_FALSE(m.Changed());
  Reopen();
  TypeListModel again = Loaded();
  EXPECT_EQ(again.Names(), expected);
  // Stored positions start at 1 and have no gaps, so row 0 carries 1 and row 2 carries 3.
  for (int i = 0; i < again.Count(); ++i) EXPECT_EQ(again.Row(i).m_nOrder, i + 1) << again.Row(i).m_strName;
}

TEST_F(TypeList, OrderZeroIsListedLast) {
  TypeListModel m = Loaded();
  NameCheck check;
  m.SaveNew("Zeroed", "", "", check);
  m.SaveNew("Placed", "", "", check);
  m.Renumber();
  std::string error;
  ASSERT_TRUE(m.Commit(error)) << error;
  // Position 0 for the first of the two, written as another writer would.
  auto type = h_->data->m_pRefInfo->GetReferenceInfoObject(1).As<tessaly::_RequirementType>();
  // Argument 1 starts the walk over the types and 0 fetches the next, until an empty object ends
  // it.
  for (auto o = h_->data->m_pRefInfo->GetReferenceInfoObject(1); o; o = h_->data->m_pRefInfo->GetReferenceInfoObject(0)) {
    auto t = o.As<tessaly::_RequirementType>();
    // Set in memory without Update, which is enough because the next model loads from the same
    // reference data. Zeroed was saved before Placed, so it can come last only through the rule
    // for 0.
    if (t->get_Name() == "Zeroed") t->put_Tpos(0);
  }
  TypeListModel reloaded = Loaded();
  EXPECT_EQ(reloaded.Names().back(), "Zeroed");
}

TEST_F(TypeList, CancelAfterASavedNewTypeLeavesTheProjectUnchanged) {
  const std::string before = Types();
  TypeListModel m = Loaded();
  NameCheck check;
  ASSERT_GE(m.SaveNew("Fresh", "new", "", check), 0);
  EXPECT_TRUE(m.Changed());
  EXPECT_TRUE(m.Cancel());
  EXPECT_EQ(Types(), before);
  // The file check alone would miss an entry still sitting in the shared reference data.
  EXPECT_EQ(Loaded().Find("Fresh", false), -1);
}

TEST_F(TypeList, AnApplyKeepsTheStereotypeOfEveryExistingType) {
  TypeListModel m = Loaded();
  ASSERT_EQ(m.AddExtendedTypes(), 8);
  m.Renumber();
  std::string error;
  ASSERT_TRUE(m.Commit(error)) << error;
  // The notes column carries profile and stereotype. coalesce is needed because joining a null
  // would turn the whole line null in SQL. Sorting by text keeps the output independent of list
  // positions.
  const std::string all = "select requirement || ':' || coalesce(notes, '') from t_requiretypes order by 1";
  const std::string notes = Sqlite(path_, all);
  ASSERT_NE(notes.find("TLREQ::FunctionalRequirement"), std::string::npos) << notes;
  ASSERT_NE(notes.find("TLREQ::SecurityRequirement"), std::string::npos) << notes;
  Reopen();
  TypeListModel again = Loaded();
  // A move gives the second commit positions to write. The notes must come through unchanged,
  // though no type was edited.
  ASSERT_TRUE(again.Move(again.Count() - 1, -1));
  again.Renumber();
  ASSERT_TRUE(again.Commit(error)) << error;
  EXPECT_EQ(Sqlite(path_, all), notes);
  Reopen();
  TypeListModel third = Loaded();
  ASSERT_GE(third.Find("FunctionalRequirement", false), 0);
  // The profile is read back from the stored notes, not remembered from the model that added the
  // type.
  EXPECT_EQ(third.Row(third.Find("FunctionalRequirement", false)).m_strProfile, "TLREQ");
}

TEST_F(TypeList, ExtendedTypesAreOfferedOnlyOutsideSysMLAndTLREQProfiles) {
  EXPECT_FALSE(Loaded(true).ExtendedTypesAllowed()) << "SysML project";
  // A type of that name without a profile, as an older project may hold it.
  auto plain = h_->data->m_pRefInfo->AddNewObject(1, "FunctionalRequirement").As<tessaly::_RequirementType>();
  ASSERT_TRUE(plain);
  plain->put_Name("FunctionalRequirement");
  ASSERT_TRUE(h_->data->m_pRefInfo->Update(1)) << h_->data->m_pRefInfo->GetLastError();
  TypeListModel withOne = Loaded();
  ASSERT_TRUE(withOne.ExtendedTypesAllowed());
  int before = withOne.Count();
  // Of the eight extended types one name is already listed, so seven are added and the plain type
  // is not doubled.
  EXPECT_EQ(withOne.AddExtendedTypes(), 7);
  EXPECT_EQ(withOne.Count(), before + 7);
  // The offer ends as soon as the types are in the list, before any commit; the check after Reopen
  // shows the same from stored data.
  EXPECT_FALSE(withOne.ExtendedTypesAllowed());
  withOne.Renumber();
  std::string error;
  ASSERT_TRUE(withOne.Commit(error)) << error;
  Reopen();
  EXPECT_FALSE(Loaded().ExtendedTypesAllowed()) << "a TLREQ type is listed";
}

TEST_F(TypeList, ATypeInUseIsRefusedByTheDataLayerAndAnUnusedOneGoes) {
  TypeListModel m = Loaded();
  NameCheck check;
  m.SaveNew("Used", "", "", check);
  m.SaveNew("Spare", "", "", check);
  m.Renumber();
  std::string error;
  ASSERT_TRUE(m.Commit(error)) << error;
  // The project is closed while the shell gives one requirement the type Used, so that the
  // reopened data layer sees the type in use.
  Close();
  Sqlite(path_, "update t_object set Stereotype = 'Used' where Object_ID = (select min(Object_ID) from t_object "
                "where Object_Type = 'Requirement')");
  Open(path_);
  TypeListModel again = Loaded();
  std::string reason;
  // The refusal must leave the row listed, so the commit below removes Spare alone and keeps Used.
  EXPECT_FALSE(again.Delete(again.Find("Used", false), reason));
  EXPECT_GE(again.Find("Used", false), 0);
  ASSERT_TRUE(again.Delete(again.Find("Spare", false), reason));
  again.Renumber();
  ASSERT_TRUE(again.Commit(error)) << error;
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_requiretypes where requirement = 'Spare'"), "0\n");
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_requiretypes where requirement = 'Used'"), "1\n");
}

}  // namespace
}  // namespace dorvane
