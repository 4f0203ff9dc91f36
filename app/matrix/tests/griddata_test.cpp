// The matrix models over a real project: marks from the relation sets, sort keys, the toggle
// cycle, a refused add, the member parser and mark test, the UML-item headers.
#include <gtest/gtest.h>

#include "matrixfixture.h"
#include "resources/stringtable.h"

namespace dorvane::testing {
namespace {

using MatrixRequirementTest = MatrixProject;

TEST_F(MatrixRequirementTest, MarksShowDirectionSuspectAndTheGreyDiagonal) {
  auto model = Build(kMatrixRequirement);
  EXPECT_EQ(ColumnTexts(), (std::vector<std::string>{"A-1 Alpha", "B-2 Beta", "Gamma", "D-4 Delta"}));
  // Rows A B C D against columns A B C D. A -> B: ">" at (A, B) and "<" at (B, A); B <-> C:
  // "<" on both; D -> A suspect: ">?" at (D, A) and "<?" at (A, D), both read-only.
  EXPECT_EQ(Marks(),
            "#|>||<?#\n"
            "<|#|<|\n"
            "|<|#|\n"
            ">?#|||#\n");
  for (int c = 1; c < grid_.GetColumnCount(); ++c) EXPECT_TRUE(grid_.IsTurned(c));
  EXPECT_EQ(model->GetColumnTitle(3), "Gamma");
  EXPECT_EQ(model->GetKindName(), "Requirement");
}

// Twelve more requirements joined every way the lists tell apart: the three relation types
// and one that is none, both directions, Dirty states set and cleared, a change requirement.
class MatrixManyRelationsTest : public MatrixProject {
 protected:
  void BeforeOpen() override {
    namespace storage = valdo::modeltool::storage;
    for (int i = 0; i < 12; ++i)
      ids_.push_back(storage::AddFixtureRequirement(path_, package_, "M-" + std::to_string(i), "More", 5 + i));
    const char* types[] = {"Dependency", "Aggregation", "Nesting", "Realisation"};
    for (size_t k = 0; k < 40; ++k) {
      const size_t from = (k * 7) % ids_.size(), to = (k * 11 + 3) % ids_.size();
      if (from == to) continue;
      Sqlite(path_, std::string("insert into t_connector(Direction, Connector_Type, Start_Object_ID, End_Object_ID) "
                                "values('Source -> Destination', '") +
                        types[k % 4] + "', " + std::to_string(ids_[from]) + ", " + std::to_string(ids_[to]) + ")");
      if (k % 3 == 0)
        Sqlite(path_, std::string("insert into t_connectortag(ElementID, Property, Value) values((select "
                                  "max(Connector_ID) from t_connector), 'Dirty', '") +
                          (k % 2 ? "1" : "0") + "')");
    }
    Sqlite(path_, "insert into t_objectproperties(Object_ID, Property, Value) values(" + std::to_string(ids_[6]) +
                      ", 'IsChange', 'True')");
  }
};

TEST_F(MatrixManyRelationsTest, TheHeldReadShowsTheMarksThatTheListsOfEachRequirementGive) {
  Build(kMatrixRequirement);
  EXPECT_EQ(h_.manager->calls["HoldRelations"], 2) << "the build holds the relations and lets them go";
  const std::string held = Marks();
  for (const char* mark : {">|", "<|", ">?", "<?"}) EXPECT_NE(held.find(mark), std::string::npos) << mark << "\n" << held;

  h_.manager->onHoldRelations = [](bool) {};  // every list read on its own
  Build(kMatrixRequirement);
  EXPECT_EQ(Marks(), held);
}

TEST_F(MatrixRequirementTest, DoubleClicksCycleLeftThenRightThenNoneAndSuspectCellsStay) {
  auto model = Build(kMatrixRequirement);
  // (C, A): no relation between Gamma and Alpha.
  model->ToggleCell(3, 1);
  EXPECT_EQ(grid_.GetItemImage(3, 1), kMarkToRow);
  EXPECT_EQ(grid_.GetItemImage(1, 3), kMarkToColumn);  // the mirror cell
  EXPECT_EQ(ConnectorCount(0, 2), 1);
  model->ToggleCell(3, 1);
  EXPECT_EQ(grid_.GetItemImage(3, 1), kMarkToColumn);
  EXPECT_EQ(ConnectorCount(0, 2), 0);
  EXPECT_EQ(ConnectorCount(2, 0), 1);
  model->ToggleCell(3, 1);
  EXPECT_EQ(grid_.GetItemImage(3, 1), kMarkNone);
  EXPECT_EQ(grid_.GetItemImage(1, 3), kMarkNone);
  EXPECT_EQ(ConnectorCount(2, 0) + ConnectorCount(0, 2), 0);
  // Suspect and diagonal cells are read-only: nothing changes.
  model->ToggleCell(4, 1);
  model->ToggleCell(2, 2);
  EXPECT_EQ(grid_.GetItemImage(4, 1), kMarkToColumnSuspect);
  EXPECT_EQ(ConnectorCount(3, 0), 1);
  EXPECT_TRUE(boxes_.Texts().empty());
  // Broadcasts: delete (7) then add (6) with the connector's source as value.
  ASSERT_GE(hints_.size(), 2u);
  EXPECT_EQ(hints_[0], std::make_tuple(kHintRelationDeleted, int64_t{handles_[2]}, int64_t{handles_[0]}));
  EXPECT_EQ(hints_[1], std::make_tuple(kHintRelationAdded, int64_t{handles_[0]}, int64_t{handles_[2]}));
}

// The store refuses connectors from Alpha to Beta, so turning A -> B the other way round fails
// after the delete.
class RefusedAddTest : public MatrixProject {
  void BeforeOpen() override {
    Sqlite(path_, "create trigger refuse before insert on t_connector when new.Start_Object_ID = " +
                      std::to_string(ids_[1]) + " and new.End_Object_ID = " + std::to_string(ids_[0]) +
                      " begin select raise(abort, 'refused'); end");
  }
};

TEST_F(RefusedAddTest, AFailedAddPutsTheOldRelationBackAndKeepsTheMarks) {
  auto model = Build(kMatrixRequirement);
  ASSERT_EQ(grid_.GetItemImage(2, 1), kMarkToRow);  // (B, A): A -> B
  EXPECT_FALSE(model->OnCellCommand(2, 1, kCellAddToColumn));  // B -> A, refused
  EXPECT_FALSE(model->GetLastErrorText().empty());
  EXPECT_EQ(ConnectorCount(0, 1), 1);
  EXPECT_EQ(ConnectorCount(1, 0), 0);
  EXPECT_EQ(grid_.GetItemImage(2, 1), kMarkToRow);
  EXPECT_EQ(grid_.GetItemImage(1, 2), kMarkToColumn);
  EXPECT_EQ(hints_.back(), std::make_tuple(kHintRelationAdded, int64_t{handles_[0]}, int64_t{handles_[1]}));
  // The double click reports the refusal.
  model->ToggleCell(2, 1);
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0].rfind("Error occurred.(", 0), 0u);
}

// The store refuses every connector between Alpha and Beta: the put-back fails as well.
class RefusedBothTest : public MatrixProject {
  void BeforeOpen() override {
    const std::string a = std::to_string(ids_[0]), b = std::to_string(ids_[1]);
    Sqlite(path_, "create trigger refuse before insert on t_connector when (new.Start_Object_ID = " + a +
                      " and new.End_Object_ID = " + b + ") or (new.Start_Object_ID = " + b + " and new.End_Object_ID = " +
                      a + ") begin select raise(abort, 'refused'); end");
  }
};

TEST_F(RefusedBothTest, AFailedPutBackClearsTheMarkAndItsMirrorAndTellsBothRefusals) {
  auto model = Build(kMatrixRequirement);
  ASSERT_EQ(grid_.GetItemImage(2, 1), kMarkToRow);  // (B, A): A -> B
  EXPECT_FALSE(model->OnCellCommand(2, 1, kCellAddToColumn));
  EXPECT_EQ(ConnectorCount(0, 1) + ConnectorCount(1, 0), 0);
  EXPECT_EQ(Sqlite(path_, "select count(*) from t_connector where (Start_Object_ID = " + std::to_string(ids_[0]) +
                              " and End_Object_ID = " + std::to_string(ids_[1]) + ") or (Start_Object_ID = " +
                              std::to_string(ids_[1]) + " and End_Object_ID = " + std::to_string(ids_[0]) + ")"),
            "0\n");
  EXPECT_EQ(grid_.GetItemImage(2, 1), kMarkNone) << "no mark on a relation that is gone";
  EXPECT_EQ(grid_.GetItemImage(1, 2), kMarkNone);
  const std::string text = model->GetLastErrorText();
  size_t refusals = 0;
  for (size_t at = text.find("refused"); at != std::string::npos; at = text.find("refused", at + 1)) ++refusals;
  EXPECT_EQ(refusals, 2u) << text;
}

TEST_F(MatrixRequirementTest, ColumnSortByIdTwiceThenByName) {
  CGridDataRequirement sortMode(services_);
  sortMode.SetColumnSort(1);
  auto first = Build(kMatrixRequirement, sortMode.GetColumnSortKey(), sortMode.GetColumnSortDirection());
  EXPECT_EQ(ColumnTexts(), (std::vector<std::string>{"Gamma", "A-1 Alpha", "B-2 Beta", "D-4 Delta"}));
  // The marks follow their columns: (A, B) is ">" wherever B went.
  EXPECT_EQ(grid_.GetItemImage(1, 3), kMarkToColumn);
  sortMode.SetColumnSort(1);
  EXPECT_EQ(sortMode.GetColumnSortDirection(), 2);
  auto second = Build(kMatrixRequirement, sortMode.GetColumnSortKey(), sortMode.GetColumnSortDirection());
  EXPECT_EQ(ColumnTexts(), (std::vector<std::string>{"D-4 Delta", "B-2 Beta", "A-1 Alpha", "Gamma"}));
  sortMode.SetColumnSort(2);
  EXPECT_EQ(sortMode.GetColumnSortDirection(), 1);
  auto third = Build(kMatrixRequirement, sortMode.GetColumnSortKey(), sortMode.GetColumnSortDirection());
  EXPECT_EQ(ColumnTexts(), (std::vector<std::string>{"A-1 Alpha", "B-2 Beta", "D-4 Delta", "Gamma"}));
}

TEST_F(MatrixRequirementTest, InsertSortKeyKeepsEqualKeysInOrderAndPutsEmptyIdsFirst) {
  struct Case {
    int direction;
    std::vector<int> places;  // grid column of each new key, -1 appended
  };
  const std::vector<std::string> keys{"b", "a", "b", "", "c"};
  const Case cases[] = {{1, {-1, 1, -1, 1, -1}}, {2, {-1, -1, 2, -1, 1}}};
  for (const Case& c : cases) {
    CGridDataRequirement model(services_);
    model.SetColumnSortMode(1, c.direction);
    std::vector<int> places;
    for (const std::string& key : keys) places.push_back(model.InsertSortKey(key));
    EXPECT_EQ(places, c.places) << "direction " << c.direction;
  }
}

}  // namespace
}  // namespace dorvane::testing

namespace dorvane::testing {
namespace {

using MatrixMemberTest = MatrixProject;

TEST_F(MatrixMemberTest, TheMemberTreeGivesColumnsByGroupAndSelection) {
  // Top level: Ann, group Team (Bob, group Core (Cid)), group Ops (Dan).
  const std::string tree = "Ann###p#Team##Bob###p#Core##Cid#######p#Ops##Dan####";
  struct Case {
    std::string selected;
    bool groups;
    std::vector<std::string> columns;
  };
  const Case cases[] = {
      {"", false, {"Ann", "Bob", "Cid", "Dan"}},
      {"", true, {"Ann", "Bob", "Core", "Cid", "Dan"}},  // nested groups only
      {"Team", false, {"Bob", "Cid"}},
      {"Core", true, {"Core", "Cid"}},
      {"Ops", false, {"Dan"}},
  };
  for (const Case& c : cases) {
    MakeRows();
    CGridDataMember model(services_);
    model.SetGrid(&grid_);
    model.SetMembersTree(tree);
    model.ParseMembersTree(c.selected, c.selected.empty(), c.groups);
    EXPECT_EQ(ColumnTexts(), c.columns) << c.selected << " " << c.groups;
  }
  MakeRows();
  CGridDataMember plain(services_);
  plain.SetGrid(&grid_);
  plain.SetMembersTree("Ann#Bob#");
  plain.ParseMembersTree("", true, true);
  EXPECT_EQ(grid_.GetColumnCount(), 1);
}

TEST(MatrixMemberMarks, TheNameMarksBetweenHashesAnywhereOrAtTheStart) {
  struct Case {
    const char* list;
    const char* name;
    bool marked;
  };
  const Case cases[] = {
      {"Ann##Member##", "Ann", true},
      {"Bob##Member##Ann##Tester##", "Ann", true},
      {"Bob##Ann##", "Ann", true},  // a role named like the member marks too
      {"Annette##Member##", "Ann", false},
      {"Bob##Member##", "Ann", false},
      {"", "Ann", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CGridDataMember::UserListHasName(c.list, c.name), c.marked) << c.list;
}

TEST_F(MatrixMemberTest, AssigningAndRemovingAMemberFromACell) {
  ASSERT_TRUE(h_.data->SetCasheMemberList("Ann##Bob##"));
  auto model = Build(kMatrixMember);
  ASSERT_EQ(ColumnTexts(), (std::vector<std::string>{"Ann", "Bob"}));
  EXPECT_TRUE(model->OnCellCommand(1, 2, kCellAddToColumn));
  EXPECT_EQ(grid_.GetItemImage(1, 2), kMarkToColumn);
  EXPECT_NE(Requirement(0)->GetUserListString().find("Bob##Member##"), std::string::npos);
  auto rebuilt = Build(kMatrixMember);
  EXPECT_EQ(grid_.GetItemImage(1, 2), kMarkToColumn);
  EXPECT_EQ(grid_.GetItemImage(1, 1), kMarkNone);
  rebuilt->ToggleCell(1, 2);
  EXPECT_EQ(grid_.GetItemImage(1, 2), kMarkNone);
  EXPECT_EQ(Requirement(0)->GetUserListString().find("Bob#"), std::string::npos);
}

TEST_F(MatrixProject, UmlItemsWithoutTargetPackageAndUseCasesWithoutLinksShowNothing) {
  auto items = Build(kMatrixItem);
  EXPECT_EQ(grid_.GetColumnCount(), 1);
  EXPECT_EQ(items->GetKindName(), "UML Item");
  auto types = items->GetTypeList();
  ASSERT_TRUE(types.has_value());
  EXPECT_EQ(types->front(), (CGridDataPackageDataItem{"", 0}));
  for (const auto& t : *types) {
    EXPECT_NE(t.name, "UseCase");
    EXPECT_NE(t.name, "Requirement");
  }
  EXPECT_EQ(items->GetColumnTitle(1), "0");  // no item behind the handle
  EXPECT_EQ(CGridDataItem::ReferenceKey(2, -1), (int64_t{2} << 32) - 1);
}

}  // namespace
}  // namespace dorvane::testing

namespace dorvane::testing {
namespace {

// The store refuses every new resource assignment.
class RefusedMemberTest : public MatrixProject {
  void BeforeOpen() override {
    Sqlite(path_, "create trigger refuse before insert on t_objectresource begin select raise(abort, 'refused'); end");
  }
};

TEST_F(RefusedMemberTest, ARefusedAssignmentKeepsTheCellAsItWas) {
  ASSERT_TRUE(h_.data->SetCasheMemberList("Ann##"));
  auto model = Build(kMatrixMember);
  ASSERT_EQ(grid_.GetColumnCount(), 2);
  EXPECT_FALSE(model->OnCellCommand(1, 1, kCellAddToColumn));
  EXPECT_EQ(grid_.GetItemImage(1, 1), kMarkNone);
  EXPECT_FALSE(model->GetLastErrorText().empty());
  model->ToggleCell(1, 1);
  EXPECT_EQ(grid_.GetItemImage(1, 1), kMarkNone);
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0].rfind("Error occurred.(", 0), 0u);
}

// A model package with a class that has an alias, one without, a use case and a nested class.
class MatrixItemTest : public MatrixProject {
 protected:
  void BeforeOpen() override {
    namespace tool = valdo::modeltool;
    itemPackage_ = AddModelPackage(path_, "Design");
    auto repository = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    ASSERT_TRUE(repository->OpenFile(path_));
    auto package = repository->GetPackageByID(itemPackage_);
    auto add = [&](const std::string& name, const std::string& type, const std::string& alias) {
      auto e = package->get_Elements()->AddNew(name, type).As<tool::IElement>();
      e->put_Alias(alias);
      e->Update();
    };
    add("Order", "Class", "ORD");
    add("Plain", "Class", "");
    add("Buy", "UseCase", "");
    repository->Exit();
  }
  int32_t itemPackage_ = 0;
};

TEST_F(MatrixItemTest, HeadersNameAliasAndTypeAndCellsAddAndDeleteReferences) {
  MakeRows();
  auto model = CreateGridData(kMatrixItem, services_);
  model->SetGrid(&grid_);
  ASSERT_EQ(model->BuildColumns("", itemPackage_, "", true, {}, true), 0);
  ASSERT_EQ(ColumnTexts(), (std::vector<std::string>{"Order(ORD)[Class]", "Plain[Class]"}));
  EXPECT_EQ(model->GetColumnTitle(1), "Order");
  // Any add shows "<"; the rebuilt matrix shows it from the stored reference.
  ASSERT_TRUE(model->OnCellCommand(2, 1, kCellAddToColumn)) << model->GetLastErrorText();
  EXPECT_EQ(grid_.GetItemImage(2, 1), kMarkToRow);
  MakeRows();
  auto rebuilt = CreateGridData(kMatrixItem, services_);
  rebuilt->SetGrid(&grid_);
  ASSERT_EQ(rebuilt->BuildColumns("", itemPackage_, "Class", true, {}, false), 0);
  EXPECT_EQ(grid_.GetItemImage(2, 1), kMarkToRow);
  EXPECT_EQ(grid_.GetItemImage(1, 1), kMarkNone);
  ASSERT_TRUE(rebuilt->OnCellCommand(2, 1, kCellDelete));
  EXPECT_EQ(grid_.GetItemImage(2, 1), kMarkNone);
  // A stale cell: the reference is gone already.
  EXPECT_FALSE(rebuilt->OnCellCommand(2, 1, kCellDelete));
  EXPECT_EQ(std::get<0>(hints_.front()), kHintItemListCleared);
}

}  // namespace
}  // namespace dorvane::testing

namespace dorvane::testing {
namespace {

class MatrixUseCaseTest : public MatrixItemTest {};

TEST_F(MatrixUseCaseTest, UseCaseCellsMarkLeftAndToggleTheRealisation) {
  ASSERT_TRUE(h_.data->SetUsecasePackage(itemPackage_)) << h_.data->GetLastError();
  auto model = Build(kMatrixUseCase);
  ASSERT_EQ(ColumnTexts(), (std::vector<std::string>{"Buy"}));
  EXPECT_EQ(grid_.GetItemImage(1, 1), kMarkNone);
  model->ToggleCell(1, 1);
  EXPECT_EQ(grid_.GetItemImage(1, 1), kMarkToRow);
  EXPECT_TRUE(boxes_.Texts().empty());
  auto rebuilt = Build(kMatrixUseCase);
  EXPECT_EQ(grid_.GetItemImage(1, 1), kMarkToRow);
  EXPECT_EQ(grid_.GetItemImage(2, 1), kMarkNone);
  EXPECT_EQ(rebuilt->GetColumnTitle(1), "Buy");
  rebuilt->ToggleCell(1, 1);
  EXPECT_EQ(grid_.GetItemImage(1, 1), kMarkNone);
  Build(kMatrixUseCase);
  EXPECT_EQ(grid_.GetItemImage(1, 1), kMarkNone);
}

}  // namespace
}  // namespace dorvane::testing
