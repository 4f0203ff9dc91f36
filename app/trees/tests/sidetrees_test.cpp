// The attribute, category and relationship trees and the custom tree dialog in the real main
// window offscreen, over a project file made by the modelling-tool stand-in.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "apptesting.h"
#include "controls/dorvanecombobox.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/qtapartment.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"
#include "trees/attributetree.h"
#include "trees/customtreedialog.h"
#include "trees/relationshipforest.h"
#include "trees/relationshiptree.h"
#include "trees/sidetreecommon.h"
#include "trees/sidetreeregistration.h"
#include "frametesting.h"

namespace dorvane {
namespace {

namespace storage = valdo::modeltool::storage;

// Package 1 (REQ00001, REQ00002), Package 2 (REQ00003, REQ00004), two packages named "Same",
// all requirements "Proposed".
class SideTreesTest : public ::testing::Test {
 protected:
  // The file is built and altered before the data layer and the frame exist. Tests that add rows
  // of their own do so before Open(), or close the project first, so that opening reads them.
  void SetUp() override {
    session_.OptionMap["ShowIDTree"] = "true";
    project_ = (valdo::testsupport::NewFolder("sidetrees") / "Side.qtlx").string();
    fixture_ = storage::BuildFixture(project_, {.packages = 2, .requirements = 4, .tagsPerRequirement = 6,
                                                .relations = 0, .historyPerRequirement = 0});
    same1_ = storage::AddFixturePackage(project_, "Same", fixture_.rootPackageId, 5);
    same2_ = storage::AddFixturePackage(project_, "Same", fixture_.rootPackageId, 6);
    storage::AddFixtureRequirement(project_, same1_, "S1", "In first", 1);
    storage::AddFixtureRequirement(project_, same2_, "S2", "In second", 1);
    // Replaces the status list with three known names. The tests need at least one besides
    // "Proposed", which the requirements already have, as the target of a drop.
    testing::RunSqlite(project_, "delete from t_statustypes; insert into t_statustypes (status, description) "
                                 "values ('Proposed', ''), ('Approved', ''), ('Done', '')");
    // These are database ids for the SQL checks. The trees and the data layer work with element
    // handles, which are looked up separately.
    r1_ = Id("REQ00001");
    r2_ = Id("REQ00002");

    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterMainCommands(registry_);
    RegisterSideTrees(registry_);
    // The commands and tree factories are registered first, so that the frame is built over a
    // filled registry.
    frame_ = dorvane::testing::NewTestFrame(session_, *data_, registry_);
  }
  // The frame was built over *data_, so it is destroyed while the data still exists.
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  // On failure the assertion leaves only this helper, and the calling test goes on. The texts of
  // the message boxes are added because they may tell why the open was refused.
  void Open() { ASSERT_TRUE(frame_->OpenProject(project_, false)) << Join(boxes_.Texts()); }
  static std::string Join(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += t + "|";
    return out;
  }
  template <class T>
  T* Current() {
    // Gives null when another kind of tree is shown, which is how the tests notice that a command
    // opened the wrong one.
    return dynamic_cast<T*>(frame_->GetLeftView()->CurrentTree());
  }
  // Compares the whole text and looks at one level only. Without a parent it searches the top
  // level, and no match gives an invalid index.
  static QModelIndex Child(const QAbstractItemModel& m, const QString& text, const QModelIndex& parent = {}) {
    for (int r = 0; r < m.rowCount(parent); ++r) {
      QModelIndex i = m.index(r, 0, parent);
      if (i.data().toString() == text) return i;
    }
    return {};
  }
  // Matches the text anywhere in the node, so an ID shown before the name does no harm.
  // "Requirement 1" would match "Requirement 10" as well, which is unique here only because the
  // fixture makes four.
  static QModelIndex StartsWith(const QAbstractItemModel& m, const QString& text, const QModelIndex& parent) {
    for (int r = 0; r < m.rowCount(parent); ++r) {
      QModelIndex i = m.index(r, 0, parent);
      if (i.data().toString().contains(text)) return i;
    }
    return {};
  }
  static QStringList Texts(const QAbstractItemModel& m, const QModelIndex& parent = {}) {
    QStringList t;
    for (int r = 0; r < m.rowCount(parent); ++r) t << m.index(r, 0, parent).data().toString();
    return t;
  }
  // Matches the beginning of the stored name. A name without a row gives an empty text, on which
  // std::stoll throws, so a wrong name ends the test at once instead of passing 0 on.
  int64_t Id(const std::string& name) {
    return std::stoll(testing::RunSqlite(project_, "select Object_ID from t_object where Name like '" + name + "%'"));
  }
  QtApartment apartment_;
  testing::MessageBoxes boxes_;
  DorvaneSession session_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  std::string project_;
  storage::FixtureProject fixture_;
  int64_t same1_ = 0, same2_ = 0, r1_ = 0, r2_ = 0;
};

TEST_F(SideTreesTest, ByStatusDropChangesTheStoredStatus) {
  // The mouse events further down go to a real window, so the frame needs a size and has to be
  // shown and exposed first.
  frame_->resize(900, 700);
  frame_->show();
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  frame_->RunCommand(32901);
  auto* tree = Current<CTreeAttribute>();
  ASSERT_NE(tree, nullptr);
  QStandardItemModel& m = tree->Model();
  ASSERT_GE(m.rowCount(), 1);
  const QModelIndex version = m.index(0, 0);
  EXPECT_TRUE(tree->Tree()->isExpanded(version)) << "two layers: the top level is expanded";
  // All requirements start as "Proposed", so groups for the other names show that unused statuses
  // are listed too. Without them there would be nowhere to drop.
  for (const std::string& status : data_->m_aStatusNames)
    EXPECT_TRUE(Child(m, QString::fromStdString(status), version).isValid()) << status << " has a group";
  const QModelIndex proposed = Child(m, "Proposed", version);
  const QModelIndex req = StartsWith(m, "Requirement 1", proposed);
  ASSERT_TRUE(req.isValid()) << Texts(m, proposed).join(",").toStdString();
  ASSERT_GE(data_->m_aStatusNames.size(), 2u);
  // Takes the last status, or the first one when the last is "Proposed". With two or more
  // different names the target therefore differs from the present status.
  const std::string target = data_->m_aStatusNames.back() == "Proposed" ? data_->m_aStatusNames.front()
                                                                         : data_->m_aStatusNames.back();
  ASSERT_NE(target, "Proposed");

  EXPECT_EQ(tree->BeginDrag(req), kDragAttributeRequirement);
  // A cursor of 0 means that no drop is possible. The upper group stands for only the first of the
  // two layers and so names no status; the status group gives 105.
  EXPECT_EQ(tree->DragCursor(kDragAttributeRequirement, version), 0) << "layer-1 group of two layers";
  EXPECT_EQ(tree->DragCursor(kDragAttributeRequirement, req), 0) << "a requirement node";
  const QModelIndex group = Child(m, QString::fromStdString(target), version);
  EXPECT_EQ(tree->DragCursor(kDragAttributeRequirement, group), 105);
  // The refused drop is checked in the database as well as by its result, so that a drop that
  // returns false but still stores something is noticed.
  EXPECT_FALSE(tree->Drop(kDragAttributeRequirement, version, 0)) << "a layer-1 group takes no drop";
  EXPECT_EQ(testing::RunSqlite(project_, "select Status from t_object where Object_ID = " + std::to_string(r1_)), "Proposed");

  // The mouse drags the node onto the other status group through the frame's drag controller.
  CDorvaneTreeCtrl* view = tree->Tree();
  QWindow* window = frame_->windowHandle();
  // Scrolls first, because a node outside the visible part has no usable rectangle. The point then
  // goes from the viewport through global to window coordinates, as the events are sent to the
  // window and not to the tree.
  auto at = [&](const QModelIndex& index) {
    view->scrollTo(index);
    return window->mapFromGlobal(view->viewport()->mapToGlobal(view->visualRect(index).center()));
  };
  const QPoint from = at(req);
  // Earlier messages are dropped, so a box found after the release comes from this drag.
  boxes_.Clear();
  QTest::mousePress(window, Qt::LeftButton, {}, from);
  // A move of 12 pixels is more than Qt's default drag distance of 10, so the press becomes a drag
  // rather than a click.
  QTest::mouseMove(window, from + QPoint(0, 12));
  ASSERT_TRUE(frame_->Drag().isDragging()) << "the press and the move began a drag";
  EXPECT_EQ(frame_->m_nDragState, kDragAttributeRequirement);
  // Worked out only now because at() may scroll the tree, which would have moved the node away
  // from the point where it was pressed.
  const QPoint to = at(group);
  QTest::mouseMove(window, to);
  EXPECT_EQ(view->DropHighlight(), group);
  QTest::mouseRelease(window, Qt::LeftButton, {}, to);
  EXPECT_EQ(frame_->m_nDragState, 0u);
  EXPECT_TRUE(boxes_.Texts().empty()) << Join(boxes_.Texts());
  EXPECT_EQ(testing::RunSqlite(project_, "select Status from t_object where Object_ID = " + std::to_string(r1_)), target);
  // The status groups are looked up again by text, because a plain QModelIndex need not stay valid
  // once the drop has changed the model. The node must be in the new group and gone from the old
  // one.
  const QModelIndex moved = StartsWith(m, "Requirement 1", Child(m, QString::fromStdString(target), version));
  EXPECT_TRUE(moved.isValid()) << "kind 4 re-placed the node";
  EXPECT_FALSE(StartsWith(m, "Requirement 1", Child(m, "Proposed", version)).isValid());
}

TEST_F(SideTreesTest, DropTable) {
  // The first open gives the project its default category; a second one comes after it.
  Open();
  // The project is closed while the tables are changed from outside, and the second Open() reads
  // the added category.
  frame_->CloseProject(false);
    testing::RunSqlite(project_,
                       "insert into t_xref (XrefID, Name, Type, Visibility, Behavior, [Partition], Namespace) values "
                       "('{00000000-0000-0000-0000-0000000000AB}', 'Other', 'DorvaneCategory', 'Requirement', '3', "
                       "'001', 'O-')");
    // A category needs both its own row and its name in this list of values, whose lines are
    // separated by a carriage return and a line feed.
    testing::RunSqlite(project_, "update t_propertytypes set Notes = 'Type=Enum;' || char(13) || char(10) || "
                                 "'Values=Requirement,Other;' where Property = 'RequirementCategory'");
  Open();
  // Finds a requirement through a status tree made just for the lookup. All requirements share one
  // status, so the first group is enough. The tree goes away on return, while the requirement is
  // fetched from the data layer by the handle its node carries.
  auto requirementOf = [&](const std::string& name) {
    auto page = registry_.factories.attributeTree(*frame_, {attr::kStatus, 0, 0, 0, false, false});
    auto* t = dynamic_cast<CTreeAttribute*>(page.get());
    const QModelIndex node = StartsWith(t->Model(), QString::fromStdString(name), t->Model().index(0, 0));
    return data_->GetElementByTLAID(node.data(CTreeAttribute::kItemDataRole).toInt()).As<tessaly::_Requirement>();
  };
  auto req = requirementOf("Requirement 2");
  ASSERT_TRUE(req);
  // The present category and ID are kept for the end of the test, where the two category drops are
  // compared with them. The loop then picks a category that differs from the stored one.
  const std::string stored = req->get_RequirementCategoryName();
  const std::string id = req->GetRequirementID();
  std::string other;
  for (const std::string& c : data_->m_aCategoryNames)
    if (c != stored) other = c;
  const std::string approve = session_.Option("ApproveStatus");

  // One row of the table: the layers of the tree, the value of the target group on each of the
  // first two layers, the numbering mode handed to ApplyDrop, and the expected result.
  struct Case {
    const char* name;
    AttributeTreeLayers layers;
    std::string values[2];
    int autoId;
    DropResult result;
  };
  // The first three rows are values a user cannot set by dropping. In the last one the priority
  // "High" could be set, but the refused second layer must hold it back too, so a drop is applied
  // whole or not at all.
  std::vector<Case> cases = {
      {"Updated By", {attr::kUpdatedBy, 0, 0, 0, false, false}, {"someone", ""}, 0, DropResult::Refused},
      {"Created", {attr::kCreated, 0, 0, 0, false, false}, {"2020/01/01", ""}, 0, DropResult::Refused},
      {"Last Updated", {attr::kLastUpdated, 0, 0, 0, false, false}, {"2020/01/01", ""}, 0, DropResult::Refused},
      {"refused second layer", {attr::kPriority, attr::kCreated, 0, 0, false, false}, {"High", "2020/01/01"}, 0,
       DropResult::Refused},
  };
  EXPECT_FALSE(approve.empty());
  // The name of the approval status comes from the options, so this row is added at run time.
  // Moving a requirement to that status by a drop is refused.
  if (!approve.empty())
    cases.push_back({"approval status", {attr::kStatus, 0, 0, 0, false, false}, {approve, ""}, 0, DropResult::Refused});
  for (const Case& c : cases) {
    AttributeGrouping::DropTarget target;
    target.valid = true;
    target.values[0] = c.values[0];
    target.values[1] = c.values[1];
    // Each row uses the same requirement object, so a refusal that left a change in it would spoil
    // the rows after it. That is why the object and the stored row are both checked for "Medium"
    // after each call.
    const DropOutcome outcome = ApplyDrop(*req, c.layers, target, c.autoId);
    EXPECT_EQ(outcome.result, c.result) << c.name;
    EXPECT_FALSE(outcome.stored) << c.name;
    EXPECT_EQ(req->GetAttributeString(attr::kPriority), "Medium") << c.name << ": the object is as stored";
    EXPECT_EQ(testing::RunSqlite(project_, "select pdata2 from t_object where Object_ID = " + std::to_string(r2_)), "Medium")
        << c.name;
  }

  // The own category keeps the ID, another one clears it under numbering by category.
  AttributeGrouping::DropTarget own;
  // This drop has to come before the other one, which changes the category and the ID it relies
  // on. The mode 2 passed to ApplyDrop is the numbering by category.
  own.valid = true;
  own.values[0] = stored;
  ASSERT_EQ(ApplyDrop(*req, {attr::kCategory, 0, 0, 0, false, false}, own, 2).result, DropResult::Done);
  EXPECT_EQ(req->GetRequirementID(), id);
  ASSERT_FALSE(other.empty());
  {
    // Copies the valid target and changes only its category, so the new category alone accounts
    // for the changed ID.
    AttributeGrouping::DropTarget moved = own;
    moved.values[0] = other;
    ASSERT_EQ(ApplyDrop(*req, {attr::kCategory, 0, 0, 0, false, false}, moved, 2).result, DropResult::Done)
        << Join(boxes_.Texts());
    EXPECT_NE(req->GetRequirementID(), id);
    EXPECT_EQ(req->get_RequirementCategoryName(), other);
  }
}

TEST_F(SideTreesTest, PackageNameDropMovesIntoTheRightPackage) {
  Open();
  auto page = registry_.factories.attributeTree(*frame_, {attr::kPackageName, 0, 0, 0, false, false});
  auto* tree = dynamic_cast<CTreeAttribute*>(page.get());
  ASSERT_NE(tree, nullptr);
  QStandardItemModel& m = tree->Model();
  // Packages with the same name keep separate groups, so both have to be collected by their text.
  // The requirement each one holds then tells them apart.
  QList<QModelIndex> same;
  for (int r = 0; r < m.rowCount(); ++r)
    if (m.index(r, 0).data().toString() == "Same") same << m.index(r, 0);
  ASSERT_EQ(same.size(), 2) << Texts(m).join(",").toStdString();
  // The second "Same" group is the one that holds S2.
  QModelIndex second = StartsWith(m, "In second", same[0]).isValid() ? same[0] : same[1];
  const QModelIndex req = StartsWith(m, "Requirement 1", Child(m, "Package 1"));
  ASSERT_TRUE(req.isValid());
  EXPECT_EQ(tree->BeginDrag(req), kDragAttributeRequirement);
  ASSERT_TRUE(tree->Drop(kDragAttributeRequirement, second, 0)) << Join(boxes_.Texts());
  // The target package is read from the row of "In second". A drop that looked up its package by
  // name alone could end in the first "Same" and would fail here.
  EXPECT_EQ(testing::RunSqlite(project_, "select Package_ID from t_object where Object_ID = " + std::to_string(r1_)),
            testing::RunSqlite(project_, "select Package_ID from t_object where Name = 'In second'"));
}

TEST_F(SideTreesTest, RelationshipTreeShowsChainsAndOccurrences) {
  // REQ00001 -> REQ00003, REQ00002 -> REQ00003: 3 shows under both starts.
  const int64_t r1 = Id("REQ00001"), r2 = Id("REQ00002"), r3 = Id("REQ00003");
  // The relations are written straight into the table before the project is opened. Each gets a
  // tl_guid made of its two ids, so the two rows differ.
  for (auto [a, b] : {std::pair{r1, r3}, std::pair{r2, r3}})
    testing::RunSqlite(project_, "insert into t_connector(Direction, Connector_Type, SourceAccess, DestAccess, "
                                 "Start_Object_ID, End_Object_ID, tl_guid) values('Source -> Destination', "
                                 "'Dependency', 'Public', 'Public', " +
                                     std::to_string(a) + ", " + std::to_string(b) + ", '{" + std::to_string(a) +
                                     "-" + std::to_string(b) + "}')");
  Open();
  frame_->RunCommand(32983);
  auto* tree = Current<CTreeRelationship>();
  ASSERT_NE(tree, nullptr);
  QStandardItemModel& m = tree->Model();
  // The top level holds the requirements that no other one leads to. 1 and 2 are such starts, 3 is
  // reached from both and so is missing there, and 4 has no relation at all.
  const QModelIndex first = StartsWith(m, "Requirement 1", {}), second = StartsWith(m, "Requirement 2", {});
  ASSERT_TRUE(first.isValid() && second.isValid()) << Texts(m).join(",").toStdString();
  EXPECT_FALSE(StartsWith(m, "Requirement 3", {}).isValid()) << "reachable: not a start";
  EXPECT_TRUE(StartsWith(m, "Requirement 4", {}).isValid()) << "a leaf";
  EXPECT_EQ(m.rowCount(first), 1) << "the placeholder";
  // Until a node is expanded its only child is a placeholder. The real children exist only
  // afterwards, so both starts are expanded before 3 is looked for.
  tree->Tree()->expand(first);
  tree->Tree()->expand(second);
  const QModelIndex a = StartsWith(m, "Requirement 3", first), b = StartsWith(m, "Requirement 3", second);
  ASSERT_TRUE(a.isValid() && b.isValid());
  // a and b are two nodes with one handle, and the call has to mark both. The start node stays
  // plain, which shows that the marking follows the handle and does not spread to the parent.
  tree->HighlightOccurrences(a.data(CTreeRelationship::kHandleRole).toInt(), true);
  EXPECT_TRUE(a.data(Qt::FontRole).value<QFont>().bold());
  EXPECT_TRUE(b.data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(first.data(Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(tree->GetSelectedElementID(), a.data(CTreeRelationship::kHandleRole).toInt());
}

// A package that holds only packages is walked too: requirements two package levels down show
// in both relationship trees, also after the project is opened again.
TEST_F(SideTreesTest, RelationshipTreesShowRequirementsBelowAPackageOfPackagesOnly) {
  const int64_t outer = storage::AddFixturePackage(project_, "Outer", fixture_.rootPackageId, 7);
  const int64_t inner = storage::AddFixturePackage(project_, "Inner", outer, 1);
  storage::AddFixtureRequirement(project_, inner, "D1", "Deep source", 1);
  storage::AddFixtureRequirement(project_, inner, "D2", "Deep destination", 2);
  // The ids are looked up by name, so both deep requirements must already be in the file.
  testing::RunSqlite(project_, "insert into t_connector(Direction, Connector_Type, SourceAccess, DestAccess, "
                               "Start_Object_ID, End_Object_ID, tl_guid) values('Source -> Destination', "
                               "'Dependency', 'Public', 'Public', " + std::to_string(Id("Deep source")) + ", " +
                                   std::to_string(Id("Deep destination")) + ", '{D1-D2}')");
  // Every other package moves into the outer one: the root holds a package of packages only.
  testing::RunSqlite(project_, "update t_package set Parent_ID = " + std::to_string(outer) + " where Parent_ID = " +
                                   std::to_string(fixture_.rootPackageId) + " and Package_ID <> " +
                                   std::to_string(outer) + " and Name not like '##%'");
  // The second round opens the same file again in the same frame, so a tree that was right only
  // after the first open is noticed.
  for (int round = 0; round < 2; ++round) {
    Open();
    for (uint32_t command : {32982u, 32983u}) {
      frame_->RunCommand(command);
      auto* tree = Current<CTreeRelationship>();
      ASSERT_NE(tree, nullptr) << command;
      const QStringList tops = Texts(tree->Model());
      // Only one of the two deep requirements need be at the top, as the other may be hidden below
      // it. Which one that is depends on the direction the tree follows. Requirement 1 has no
      // relation, so it shows there exactly once.
      EXPECT_TRUE(tops.filter("Deep").size() >= 1) << command << " round " << round << ": " << tops.join(",").toStdString();
      EXPECT_TRUE(tops.filter("Requirement 1").size() == 1) << command << " round " << round;
    }
    frame_->CloseProject(true);
  }
}

TEST_F(SideTreesTest, TheRelationshipTreeBuiltFromTheHeldReadIsTheTreeOfTheListsOfEachRequirement) {
  // Chains, a cycle, a diamond, a relation type that is none, a change requirement, and the
  // trees' own requirements joined to the fixture's.
  const std::vector<int64_t> r = {Id("REQ00001"), Id("REQ00002"), Id("REQ00003"), Id("REQ00004"), Id("In first"), Id("In second")};
  // from and to are positions in r, not database ids. The rows 1 to 2 and 2 to 1 close a cycle, 0
  // reaches 2 through both 1 and 3, and 4 and 5 point at each other.
  const struct {
    size_t from, to;
    const char* type;
  } links[] = {{0, 1, "Dependency"}, {1, 2, "Aggregation"}, {2, 1, "Nesting"},   {0, 3, "Dependency"},
               {3, 2, "Dependency"}, {4, 5, "Dependency"},  {5, 4, "Dependency"}, {3, 4, "Realisation"},
               {2, 5, "Nesting"}};
  for (const auto& l : links)
    testing::RunSqlite(project_, std::string("insert into t_connector(Direction, Connector_Type, Start_Object_ID, "
                                             "End_Object_ID) values('Source -> Destination', '") +
                                     l.type + "', " + std::to_string(r[l.from]) + ", " + std::to_string(r[l.to]) + ")");
  // Makes r[3], which is REQ00004, the change requirement among the six.
  testing::RunSqlite(project_, "insert into t_objectproperties(Object_ID, Property, Value) values(" +
                                   std::to_string(r[3]) + ", 'IsChange', 'True')");
  Open();
  frame_->RunCommand(32983);
  auto* tree = Current<CTreeRelationship>();
  ASSERT_NE(tree, nullptr);

  // The same forest over the lists read one requirement after the other, outside any hold.
  RelationshipForest oneByOne(
      tree->Forest().Mode(),
      [this](int32_t handle, int kind) -> std::optional<std::vector<int32_t>> {
        // A missing list is passed on as nullopt and an empty one as an empty vector, so the
        // forest can tell "could not be read" from "has no relations".
        auto list = data_->GetElementByTLAID(handle).As<tessaly::_Requirement>()->GetRelatedRequirements(kind);
        if (!list) return std::nullopt;
        std::vector<int32_t> handles;
        for (int32_t i = 0; i < list->Count(); ++i) handles.push_back(list->GetAt(i).As<tessaly::_Requirement>()->get_TLAID());
        return handles;
      },
      [this](int32_t handle) {
        // Keeps out handles that lead to no requirement and requirements that lie in the trash.
        auto requirement = data_->GetElementByTLAID(handle).As<tessaly::_Requirement>();
        return requirement && !requirement->IsInTrash();
      });
  WalkRequirements(data_->GetRootPackage()->GetChildList(),
                   [&](tessaly::_Requirement& requirement) { return oneByOne.Collect(requirement.get_TLAID()); });
  // Has to follow the whole walk: whether a requirement is reached from another one is known only
  // when the relations of all of them have been collected.
  oneByOne.BuildTopLevel();
  // Node numbers belong to the forest that gave them, so the two top levels are compared by
  // handle, and in order.
  auto topHandles = [](const RelationshipForest& f) {
    std::vector<int32_t> out;
    for (int node : f.TopLevel()) out.push_back(f.NodeAt(node).handle);
    return out;
  };
  EXPECT_EQ(tree->Forest().Starts(), oneByOne.Starts());
  EXPECT_EQ(topHandles(tree->Forest()), topHandles(oneByOne));
  // Guards the comparison itself. Two empty forests, or two in which all six requirements are
  // starts, would also be equal but would prove little about the links.
  EXPECT_LT(oneByOne.Starts().size(), 6u) << "some are reached from others";
  EXPECT_FALSE(oneByOne.Starts().empty());
}

TEST_F(SideTreesTest, CategoryTreeOffersTheGroupsCategory) {
  Open();
  frame_->RunCommand(32973);
  auto* tree = Current<CTreeCategories>();
  ASSERT_NE(tree, nullptr);
  QStandardItemModel& m = tree->Model();
  ASSERT_FALSE(data_->m_aCategoryNames.empty());
  const std::string name = data_->m_aCategoryNames.front();
  const QModelIndex group = Child(m, QString::fromStdString(name));
  ASSERT_TRUE(group.isValid()) << "all categories have groups: " << Texts(m).join(",").toStdString();
  tree->Tree()->setCurrentIndex(group);
  // With a category's group selected, a new requirement gets that category. The result is the
  // index the data layer holds for the name.
  EXPECT_EQ(tree->GetNewRequirementCategory(0), data_->m_mapCategoryIndex.at(name));
  bool enabled = false;
  // The return value tells whether the tree answers for the command at all, and the state itself
  // comes back in enabled. Only after a true result does enabled mean anything.
  ASSERT_TRUE(tree->CommandEnabledState(30030, enabled));
  EXPECT_EQ(enabled, !data_->m_bReadOnly);
  // The first category may have no requirements, in which case there is no child to select and
  // this part is passed over.
  if (m.rowCount(group) > 0) {
    tree->Tree()->setCurrentIndex(m.index(0, 0, group));
    EXPECT_EQ(tree->GetSelectedElementID(), m.index(0, 0, group).data(CTreeAttribute::kItemDataRole).toInt());
    ASSERT_TRUE(tree->CommandEnabledState(32800, enabled));
    EXPECT_FALSE(enabled) << "no new requirement while a requirement is selected";
  }
  // A group without a text appears only when something belongs in it, so its absence is no
  // failure. When it is there, -1 says that it offers no category.
  const QModelIndex unknown = Child(m, "");
  if (unknown.isValid()) {
    tree->Tree()->setCurrentIndex(unknown);
    EXPECT_EQ(tree->GetNewRequirementCategory(0), -1);
  }
}

TEST_F(SideTreesTest, CustomTreeDialogStoresAndOpens) {
  Open();
  int changes = 0;
  // The callback counts how often the stored trees change. Adding raises it to 1, and the refused
  // name further down must leave it there.
  CCustomTreeDialog dialog(session_, [&] { ++changes; });
  EXPECT_EQ(dialog.NameCombo()->currentText(), "Custom1");
  EXPECT_TRUE(dialog.AddButton()->isEnabled());
  EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
  // The entry is found by its attribute value rather than by its position, so the order of the
  // list does not matter.
  dialog.AttributeCombo(1)->setCurrentIndex(dialog.AttributeCombo(1)->findData(attr::kEffort));
  EXPECT_FALSE(dialog.AllValuesBox(1)->isEnabled()) << "Effort has no list of values";
  dialog.AttributeCombo(1)->setCurrentIndex(dialog.AttributeCombo(1)->findData(attr::kStatus));
  EXPECT_TRUE(dialog.AllValuesBox(1)->isEnabled());
  dialog.AllValuesBox(1)->setChecked(true);
  dialog.NameCombo()->setEditText("By status");
  dialog.OnAdd();
  EXPECT_EQ(changes, 1);
  // The fields are the name, the attributes of four layers, and a flag for each of the first two
  // layers that shows all values. 180 stands in the first layer, where Status was chosen, and the
  // 1 is its checked box.
  EXPECT_EQ(session_.OptionMap["CustomTree0"], "By status,180,0,0,0,1,0,");
  EXPECT_EQ(dialog.NameCombo()->count(), 2);
  EXPECT_EQ(dialog.NameCombo()->itemText(1), "Custom2");
  EXPECT_FALSE(dialog.AddButton()->isEnabled());
  // Commas separate the fields of a stored tree, so a name containing one would shift all the
  // fields after it. The dialog answers with message 405 and stores nothing.
  dialog.NameCombo()->setEditText("a,b");
  dialog.OnChange();
  EXPECT_EQ(dialog.LastMessage(), 405);
  EXPECT_EQ(changes, 1);
  dialog.NameCombo()->setEditText("Mine");
  // Accepting hands the present choice to the caller through the getters. The name "Mine" is
  // returned although no tree of that name was added.
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetTreeName(), "Mine");
  EXPECT_EQ(dialog.GetLayer1Attribute(), attr::kStatus);
  EXPECT_TRUE(dialog.GetLayer1ShowUnused());
  EXPECT_EQ(session_.OptionMap["CustomTree0"], "By status,180,0,0,0,1,0,") << "View stores nothing";
}

}  // namespace
}  // namespace dorvane
