// The member tree: its cached text, the placement of members from their organizations and
// the cached tree, the edits and drops, over a real project file opened by the real main
// window offscreen.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "apptesting.h"
#include "frametesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/message_box.h"
#include "platform/win/process.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/pages/sheetproperty.h"
#include "shell/qtapartment.h"
#include "shell/dorvanehint.h"
#include "tessaly/attached.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"
#include "trees/memberview.h"
#include "shell/dragcontroller.h"
#include "resources/images.h"

namespace dorvane {
namespace {

namespace storage = valdo::modeltool::storage;
using Entry = MembersTreeEntry;

TEST(MembersTreeText, RoundTripsTheExampleAndStopsAtTheEnd) {
  // In this text ## ends a name, #p# before a name marks a division, and a further ## closes the
  // open division. After Ann## the next ## closes Sales, so Bob## belongs to Project again.
  const std::string text = "#p#Project###p#Sales##Ann####Bob######";
  const std::vector<Entry> top = MembersTreeText::Parse(text);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_TRUE(top[0].division);
  EXPECT_EQ(top[0].text, "Project");
  ASSERT_EQ(top[0].children.size(), 2u);
  EXPECT_EQ(top[0].children[0].text, "Sales");
  ASSERT_EQ(top[0].children[0].children.size(), 1u);
  EXPECT_EQ(top[0].children[0].children[0].text, "Ann");
  EXPECT_FALSE(top[0].children[1].division);
  EXPECT_EQ(top[0].children[1].text, "Bob");
  // Writing what was parsed has to give the same text character for character, since the tree is
  // stored and read back in this form.
  EXPECT_EQ(MembersTreeText::Write(top), text);
  // A cut text keeps what was read; an empty-named division survives.
  EXPECT_EQ(MembersTreeText::Parse("#p#P##Ann##Bo").at(0).children.size(), 1u);
  EXPECT_EQ(MembersTreeText::Write(MembersTreeText::Parse("#p#P###p###Ann######")), "#p#P###p###Ann######");
}

// A name may not contain the separator, start with the division mark or end in #: "Ann#" followed
// by ## would be read as Ann and a stray #. An empty member would look like the end of a division,
// while an empty division is still recognised by its #p#. A single # inside a name, as in a#b,
// does no harm.
TEST(MembersTreeText, LeavesOutNamesTheFormatCannotHold) {
  struct Row {
    const char* name;
    bool division, storable;
  } rows[] = {{"Ann", false, true},  {"A##B", false, false}, {"#p#X", false, false}, {"Ann#", false, false},
              {"", false, false},    {"", true, true},       {"#p#X", true, false},  {"a#b", true, true}};
  for (const Row& r : rows) EXPECT_EQ(MembersTreeText::IsStorableName(r.name, r.division), r.storable) << r.name;
  // The member A##B is dropped alone, but the division X# is dropped with everything below it, so
  // its Ann is missing from the text as well. Bob, between the two, is kept.
  const std::vector<Entry> top{{"Project", true, {{"A##B", false, {}}, {"Bob", false, {}}, {"X#", true, {{"Ann", false, {}}}}}}};
  EXPECT_EQ(MembersTreeText::Write(top), "#p#Project##Bob######");
}

// Each test gets its own project file and an offscreen main window with the member tree
// registered. A test adds its members by SQL, calls Open, and then compares the tree, the members'
// organizations and the cached text.
class MemberTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("members") / "Members.qtlx").string();
    storage::BuildFixture(project_, {.packages = 1, .requirements = 2, .tagsPerRequirement = 0, .relations = 0,
                                     .historyPerRequirement = 0});
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    // The registry is filled before the window is made, because the window is built from it; the
    // member tree's registration supplies the page that Open looks for.
    AddShellCommandRows(registry_.commands);
    RegisterMainCommands(registry_);
    RegisterMemberTree(registry_);
    frame_ = dorvane::testing::NewTestFrame(session_, *data_, registry_);
  }
  void TearDown() override {
    // The window goes first, since it works on the data object.
    frame_.reset();
    data_.reset();
  }
  void Sql(const std::string& script) {
    // A connection of its own to the project file, held only for this script.
    storage::Database db(project_, storage::Database::OpenMode::Existing);
    db.execScript(script);
  }
  void AddMember(const std::string& name, const std::string& organization) {
    Sql("insert into t_projectmembers(Name, Organisation) values('" + name + "', '" + organization + "');");
  }
  std::string Shell(const std::string& query) { return dorvane::testing::RunSqlite(project_, query); }
  std::string StoredTree() {
    // The two columns are joined so that the text is found however it is divided between them.
    return Shell("select Value || Notes from t_objectproperties where Property = 'MembersTree';");
  }
  CMemberView& Open() {
    EXPECT_TRUE(frame_->OpenProject(project_, false));
    // Set after the project is open, so these values stand over any that opening put in the map.
    for (const auto& [key, value] : options_) session_.OptionMap[key] = value;
    CLeftView* left = frame_->GetLeftView();
    // Finds the page by its class and not by its position among the tabs, and keeps it in view_.
    // Model, Find and Shape go through view_, so Open has to be called before them.
    for (int i = 0; i < left->Sheets().Count(); ++i)
      if (auto* v = dynamic_cast<CMemberView*>(left->Sheets().At(i)->GetDialog())) return *(view_ = v);
    throw std::runtime_error("no member tree page");
  }
  MemberTreeModel& Model() { return view_->Model(); }
  // The first requirement of the first package.
  valdo::com::ComPtr<tessaly::_Requirement> FirstRequirement() {
    auto package = data_->GetRootPackage()->GetChildList()->GetAt(0).As<tessaly::_Package>();
    return package ? package->GetChildList()->GetAt(0).As<tessaly::_Requirement>() : nullptr;
  }
  // Searches depth first, each node before its children, and compares exactly: "sales" does not
  // find "Sales". When a name occurs twice, the upper one in the tree is returned.
  QModelIndex Find(const QString& text, const QModelIndex& parent = {}) {
    for (int r = 0; r < Model().rowCount(parent); ++r) {
      QModelIndex child = Model().index(r, 0, parent);
      if (child.data().toString() == text) return child;
      if (QModelIndex found = Find(text, child); found.isValid()) return found;
    }
    return {};
  }
  // The tree as text, children in brackets.
  std::string Shape(const QModelIndex& parent = {}) {
    std::string out;
    for (int r = 0; r < Model().rowCount(parent); ++r) {
      QModelIndex child = Model().index(r, 0, parent);
      if (r) out += ",";
      out += child.data().toString().toStdString();
      // A node without children gets no brackets, so an empty division looks like a member here.
      // An unnamed division shows only its brackets: A[[B[Cy]]] is Cy in B, in an unnamed
      // division, in A.
      if (Model().rowCount(child)) out += "[" + Shape(child) + "]";
    }
    return out;
  }
  std::string Organization(const std::string& name) {
    auto m = data_->m_pMemberList->GetByName(name);
    return m ? m->get_Organization() : "<none>";
  }

  // Members are destroyed in reverse order, so the apartment, declared first, outlives the data
  // and the window.
  QtApartment apartment_;
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  dorvane::testing::DebugLines debug_;
  std::string project_;
  // Deleting is allowed and unconfirmed by default, so a test gets the question only when it
  // changes these options.
  std::map<std::string, std::string> options_{{"CanDelete", "true"}, {"ConfirmDelete", "false"}};
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  CMemberView* view_ = nullptr;
  std::vector<std::string> titles_;
  int32_t selectedRequirement_ = 0;
};

// An organization is a path cut at each slash, and empty parts count. "A//B" puts an unnamed
// division between A and B, and "Ops/" puts Di in an unnamed division under Ops, while Ed## with
// "Ops" stands directly in Ops. Bob, without an organization, goes under the project.
TEST_F(MemberTreeTest, PlacesMembersByOrganizationWhenNothingIsCachedAndReadsItBack) {
  AddMember("Ann", "Sales/East");
  AddMember("Bob", "");
  AddMember("Cy", "A//B");
  AddMember("Di", "Ops/");
  AddMember("Ed##", "Ops");
  CMemberView& view = Open();
  EXPECT_EQ(view.GetSelectedElementID(), tessaly::TypeMember);
  const std::string shape = "Project[Sales[East[Ann]],Bob,A[[B[Cy]]],Ops[[Di],Ed##]]";
  EXPECT_EQ(Shape(), shape);
  EXPECT_TRUE(view.Tree()->isExpanded(Model().ProjectNode()));
  EXPECT_EQ(frame_->m_strSelectedMember, "Project");
  const std::string stored = data_->GetCasheMemberList();
  EXPECT_EQ(stored, "#p#Project###p#Sales###p#East##Ann######Bob###p#A###p####p#B##Cy#########p#Ops###p###Di##########")
      << "Ed## cannot be stored and is left out";
  EXPECT_NE(StoredTree().find(stored), std::string::npos);
  view.RefreshTree();
  // Ed## is missing from the stored text, so the second rebuild places it by its organization
  // again, which gives the same shape.
  EXPECT_EQ(Shape(), shape) << "the second rebuild reads the stored tree back";
  EXPECT_EQ(frame_->m_aAssignableMemberNames, (std::vector<std::string>{"Ann", "Bob", "Cy", "Di", "Ed##"}));
  // Divisions are listed from the top down, each before its sub-divisions, without the project
  // node; the two unnamed ones appear as empty strings.
  EXPECT_EQ(frame_->m_aDivisionNames, (std::vector<std::string>{"Sales", "East", "A", "", "B", "Ops", ""}));
  // The value is in capitals here and in small letters in a later test; both switch the option on.
  session_.OptionMap["UseGroup"] = "TRUE";
  view.OnUpdateSheet(hint::kMemberSettingsChanged, nullptr);
  EXPECT_EQ(frame_->m_aAssignableMemberNames.front(), "Project");
  // With UseGroup, divisions can be assigned too: the project, 7 divisions and 5 members make 13
  // names.
  EXPECT_EQ(frame_->m_aAssignableMemberNames.size(), 13u);
}

// The cached tree and the organizations disagree on purpose. A cached place can complete a bare
// division name to its full path, as for Ann, but a full path in the organization wins over the
// cached place, as for Bob.
TEST_F(MemberTreeTest, CachedPlacesAgainstOrganizations) {
  AddMember("Ann", "Sales");      // cached under Top/Sales: moves there
  AddMember("Bob", "Top/Sales");  // cached under Sales: placed by organization
  AddMember("Cy", "Sales");
  CMemberView& view = Open();
  data_->SetCasheMemberList("#p#Team###p#Top###p#Sales##Ann######p#Sales##Bob##Cy##Ann##Gone######");
  view.RefreshTree();
  // Gone is in the cached text but is not a member of the project, so it gets no node and
  // disappears from the text written back.
  EXPECT_EQ(Shape(), "Team[Top[Sales[Ann,Bob]],Sales[Cy]]");
  // Ann's organization was "Sales"; the rebuild has stored the whole path of her place in it.
  EXPECT_EQ(Organization("Ann"), "Top/Sales");
  EXPECT_EQ(Organization("Bob"), "Top/Sales");
  EXPECT_EQ(debug_.Containing("MemberView::MakeTree duplicate Member").size(), 1u) << "Ann twice";
  EXPECT_EQ(data_->GetCasheMemberList(), "#p#Team###p#Top###p#Sales##Ann##Bob#######p#Sales##Cy########");
}

TEST_F(MemberTreeTest, ReadOnlyProjectIsShownButNeverWritten) {
  AddMember("Ann", "Sales");
  CMemberView& view = Open();
  data_->SetCasheMemberList("#p#Project###p#Top###p#Sales##Ann########");
  // Set after the cached text, so that text is in place for the rebuild to read and must come out
  // of it unchanged.
  data_->m_bReadOnly = true;
  view.RefreshTree();
  EXPECT_EQ(Shape(), "Project[Top[Sales[Ann]]]");
  // In a writable project the same rebuild would have completed this to Top/Sales, as the previous
  // test shows for Ann.
  EXPECT_EQ(Organization("Ann"), "Sales") << "no organization written";
  EXPECT_EQ(data_->GetCasheMemberList(), "#p#Project###p#Top###p#Sales##Ann########");
  EXPECT_FALSE(view.BeginDrag(Find("Ann"))) << "no drag";
  auto menu = view.MakeContextMenu(Find("Ann"));
  int greyed = 0;
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && !a->isEnabled()) ++greyed;
  // Separators are left out of the count, as they are not commands.
  EXPECT_EQ(greyed, 4);
  EXPECT_TRUE(view.ToolButton(kTreeProperties)->isEnabled());
}

TEST_F(MemberTreeTest, NamesAndTheirDuplicates) {
  AddMember("Ann", "Sales");
  AddMember("Bob", "");
  CMemberView& view = Open();
  std::vector<std::optional<std::string>> answers;
  // Stands in for the name prompt, recording its title. Each run supplies one answer, which is
  // used up here, so a command may ask only once: a refused name must not bring the prompt back.
  view.askName = [&](const std::string& title, const std::string&, const std::string&) {
    titles_.push_back(title);
    auto a = answers.front();
    answers.erase(answers.begin());
    return a;
  };
  // Selects a node by name, runs a command on it and returns the message boxes that this command
  // alone brought up, as earlier ones are cleared first.
  auto run = [&](const char* select, uint32_t command, std::optional<std::string> answer) {
    view.Tree()->setCurrentIndex(Find(select));
    answers = {answer};
    boxes_.Clear();
    view.RouteCommand(command);
    return boxes_.Texts();
  };
  const std::vector<std::string> dup{"Duplicate names."};
  // The new name of a division is checked against members as well: "bob" clashes with Bob.
  EXPECT_EQ(run("Sales", kMemberChangeName, "bob"), dup) << "members ignore case";
  EXPECT_EQ(run("Bob", kMemberChangeName, "Sales"), dup) << "a division name in use";
  EXPECT_EQ(run("Bob", kMemberChangeName, "A##B"), dup) << "the cached text cannot hold it";
  EXPECT_EQ(run("Bob", kMemberChangeName, "#p#Bob"), dup);
  // Keeping the old name is not a duplicate of itself.
  EXPECT_TRUE(run("Sales", kMemberChangeName, "Sales").empty());
  // A member cannot hold others, so adding needs a division, or the project, to be selected.
  EXPECT_TRUE(run("Bob", kMemberAdd, "X") == std::vector<std::string>{"Please select division to add."});
  EXPECT_TRUE(run("Project", kDivisionAdd, "sales").empty()) << "divisions compare exactly";
  EXPECT_EQ(Shape(), "Project[Sales[Ann],Bob,sales]");
  EXPECT_TRUE(run("sales", kMemberAdd, "Cy").empty());
  // The path starts below the project: a member directly in "sales" has just "sales", without
  // "Project/".
  EXPECT_EQ(Organization("Cy"), "sales");
  EXPECT_EQ(frame_->m_strSelectedMember, "Cy");
  EXPECT_EQ(titles_.back(), "Add member");

  // Renaming a division gives its direct members the new name; the next rebuild completes it.
  EXPECT_TRUE(run("Sales", kMemberChangeName, "Market").empty());
  EXPECT_EQ(titles_.back(), "Change name of Sales");
  EXPECT_EQ(Organization("Ann"), "Market");
  // A renamed member keeps its organization, and its old name is gone from the member list.
  EXPECT_TRUE(run("Ann", kMemberChangeName, "Anna").empty());
  EXPECT_EQ(Organization("Anna"), "Market");
  EXPECT_EQ(Organization("Ann"), "<none>");
  view.RefreshTree();
  EXPECT_EQ(Shape(), "Project[Market[Anna],Bob,sales[Cy]]");
}

TEST_F(MemberTreeTest, DeleteAndMove) {
  AddMember("Ann", "Sales");
  AddMember("Bob", "");
  CMemberView& view = Open();
  auto run = [&](const char* select, uint32_t command) {
    view.Tree()->setCurrentIndex(Find(select));
    boxes_.Clear();
    view.RouteCommand(command);
    return boxes_.Texts();
  };
  // Takes any arguments, as only the answer matters here.
  view.askName = [](auto&&...) { return std::optional<std::string>("Top"); };
  run("Project", kDivisionAdd);
  view.askName = [](auto&&...) { return std::optional<std::string>("Inner"); };
  run("Top", kDivisionAdd);
  EXPECT_EQ(Shape(), "Project[Sales[Ann],Bob,Top[Inner]]");
  run("Sales", kMoveUp);
  EXPECT_EQ(Shape(), "Project[Sales[Ann],Bob,Top[Inner]]") << "the first child stays";
  run("Top", kMoveDown);
  EXPECT_EQ(Shape(), "Project[Sales[Ann],Bob,Top[Inner]]") << "the last child stays";
  run("Sales", kMoveDown);
  // Moving swaps neighbours under the same parent, whether member or division, and a division
  // takes its members along: Sales passes Bob with Ann still inside.
  EXPECT_EQ(Shape(), "Project[Bob,Sales[Ann],Top[Inner]]");
  EXPECT_EQ(frame_->m_strSelectedMember, "Sales") << "the moved entry stays selected";
  // The new order is in the cached text at once, without a rebuild. Inner, an empty division, is
  // written as its name and straight after that its closing ##.
  EXPECT_EQ(data_->GetCasheMemberList(), "#p#Project##Bob###p#Sales##Ann#####p#Top###p#Inner##########");

  EXPECT_EQ(run("Project", kMemberDelete), std::vector<std::string>{"Unable to delete (Project)"});
  EXPECT_EQ(run("Top", kMemberDelete), std::vector<std::string>{"Unable to delete (Top)"}) << "sub-divisions only";
  // Inner has no sub-divisions, so it can go, although Top could not while it held Inner.
  EXPECT_TRUE(run("Inner", kMemberDelete).empty());
  EXPECT_TRUE(run("Bob", kMemberDelete).empty());
  EXPECT_EQ(Organization("Bob"), "<none>");
  // The member is gone from the project file too, not just from the tree and the list in memory.
  EXPECT_EQ(Shell("select count(*) from t_projectmembers where Name = 'Bob';"), "0");
  session_.OptionMap["CanDelete"] = "false";
  EXPECT_EQ(run("Ann", kMemberDelete), std::vector<std::string>{"Unable to delete item by project option settings."});
  // With deletion allowed again, the question is now asked and answered with No, so Ann has to
  // remain.
  session_.OptionMap["CanDelete"] = "True";
  session_.OptionMap["ConfirmDelete"] = "true";
  boxes_.Answer("Are you sure", valdo::win::IDNO);
  run("Ann", kMemberDelete);
  EXPECT_TRUE(Find("Ann").isValid());
}

TEST_F(MemberTreeTest, DragsOfMembersAndDivisions) {
  AddMember("Ann", "Sales");
  AddMember("Bob", "");
  CMemberView& view = Open();
  // Gives the tree an empty division, Top, to drop on; organizations alone would produce only
  // Sales.
  data_->SetCasheMemberList("#p#Project###p#Top#####p#Sales##Ann####Bob######");
  view.RefreshTree();
  using C = CMemberView::DropCursor;
  ASSERT_TRUE(view.BeginDrag(Find("Bob")));
  EXPECT_EQ(frame_->m_nDragState, kDragMember);
  // A member can be dropped neither on itself nor on another member, only on a division.
  EXPECT_EQ(view.DragFeedback(kDragMember, Find("Bob")), C::No);
  EXPECT_EQ(view.DragFeedback(kDragMember, Find("Ann")), C::No);
  EXPECT_EQ(view.DragFeedback(kDragMember, Find("Top")), C::Member);
  EXPECT_EQ(view.DragFeedback(kDragRequirementRows, Find("Top")), C::No) << "UseGroup off";
  EXPECT_EQ(view.DragFeedback(kDragRequirementRows, Find("Ann")), C::Assign);
  // Starting another drag replaces the kind noted in the window, although the first one was never
  // dropped.
  ASSERT_TRUE(view.BeginDrag(Find("Sales")));
  EXPECT_EQ(frame_->m_nDragState, kDragDivision);
  EXPECT_EQ(view.DragFeedback(kDragDivision, Find("Sales")), C::No);
  EXPECT_EQ(view.DragFeedback(kDragDivision, Find("Ann")), C::No);
  EXPECT_EQ(view.DragFeedback(kDragDivision, Find("Top")), C::Division);
  view.DropOn(kDragDivision, Find("Top"));
  EXPECT_EQ(Shape(), "Project[Top[Sales[Ann]],Bob]") << "shown at once";
  // The drop of a division moves its node but leaves the organizations of its members alone. Ann
  // goes from "Sales" to "Top/Sales" when the tree is rebuilt.
  EXPECT_EQ(Organization("Ann"), "Sales") << "completed by the next rebuild";
  view.RefreshTree();
  EXPECT_EQ(Organization("Ann"), "Top/Sales");

  // A drop through the tree's own drop event, as the list page's or the tree's drag ends.
  ASSERT_TRUE(view.BeginDrag(Find("Bob")));
  // Rows have a place on screen only once the tree is laid out and their parents are expanded, and
  // the drop below needs a real point.
  view.resize(300, 300);
  view.show();
  view.Tree()->expandAll();
  QApplication::processEvents();
  QMimeData mime;
  mime.setData(kDragKindMime, QByteArray::number(kDragMember));
  const QPoint at = view.Tree()->visualRect(Find("Sales")).center();
  // Makes sure the point really hits the row, so that a layout problem is not taken for a refused
  // drop.
  ASSERT_EQ(view.Tree()->indexAt(at), Find("Sales")) << at.x() << "," << at.y();
  QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  // Sent to the viewport, where a scroll area receives its drag and drop events, and in Qt's
  // order: enter first, then drop.
  QApplication::sendEvent(view.Tree()->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted()) << "a member over a division";
  QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.Tree()->viewport(), &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(frame_->m_nDragState, 0u);
  EXPECT_EQ(Shape(), "Project[Top[Sales[Ann,Bob]]]");
  // Unlike a moved division's members, a dropped member has its full path stored at once, with no
  // rebuild in between.
  EXPECT_EQ(Shell("select Organisation from t_projectmembers where Name = 'Bob';"), "Top/Sales");
}

// A drag shows a cursor of its own for a member, a division and an assignment, and the node under
// the pointer as the drop target; the tree's Move Up and Move Down buttons say what they do.
TEST_F(MemberTreeTest, DragsShowTheirKindsCursorAndTheDropTargetAndTheButtonsTheirTips) {
  AddMember("Ann", "Sales");
  CMemberView& view = Open();
  using C = CMemberView::DropCursor;
  // Cursors are compared by their pictures, since these are bitmap cursors and their shape would
  // not tell them apart.
  auto picture = [](const QCursor& cursor) { return cursor.pixmap().toImage(); };
  const QImage member = picture(CMemberView::CursorFor(C::Member));
  const QImage division = picture(CMemberView::CursorFor(C::Division));
  const QImage assign = picture(CMemberView::CursorFor(C::Assign));
  EXPECT_EQ(member, picture(LoadResourceCursor(107)));
  EXPECT_EQ(division, picture(LoadResourceCursor(167)));
  EXPECT_EQ(assign, picture(LoadResourceCursor(109)));
  // Two missing pictures would compare equal and let the checks above pass, so each one has to
  // exist.
  EXPECT_FALSE(member.isNull() || division.isNull() || assign.isNull());
  EXPECT_NE(member, division);
  EXPECT_NE(member, assign);
  EXPECT_NE(division, assign);
  // The refusal cursor is compared by shape, with the one the drag controller uses.
  EXPECT_EQ(CMemberView::CursorFor(C::No).shape(), DragController::noDropCursor().shape());

  view.resize(300, 300);
  view.show();
  view.Tree()->expandAll();
  QApplication::processEvents();
  const QPoint at = view.Tree()->visualRect(Find("Ann")).center();
  view.dragOver(kDragRequirementRows, at);
  EXPECT_EQ(view.Tree()->DropHighlight(), Find("Ann")) << "the member under the pointer";
  view.dragLeave();
  EXPECT_FALSE(view.Tree()->DropHighlight().isValid());
  view.dragOver(kDragRequirementRows, at);
  // Kind 0 means no drag is under way, so the highlight has to go even though the pointer is still
  // over the row.
  view.dragOver(0, at);
  EXPECT_FALSE(view.Tree()->DropHighlight().isValid()) << "the drag ended";

  for (auto [id, tip] : {std::pair<uint32_t, const char*>{1442, "Move Up"}, {1443, "Move Down"}}) {
    QAction* button = view.ToolButton(id);
    ASSERT_TRUE(button) << id;
    EXPECT_EQ(button->toolTip().toStdString(), tip);
  }
}

TEST_F(MemberTreeTest, RequirementRowsDroppedAssignOnce) {
  AddMember("Ann", "Sales");
  CMemberView& view = Open();
  auto requirement = FirstRequirement();
  ASSERT_TRUE(requirement);
  const int32_t handle = requirement->get_TLAID();
  // Counts just Ann's entries in the assigned role, so a second assignment would show as 2.
  auto assigned = [&] {
    int n = 0;
    auto items = requirement->GetMemberItemList();
    for (int32_t i = 0; i < items->Count(); ++i)
      if (items->GetAt(i)->get_Name() == "Ann" && items->GetAt(i)->get_Role() == "Assigned member") ++n;
    return n;
  };
  // Refused without a message: the status line stays empty and nothing is assigned.
  view.AssignRequirement(handle, Find("Sales"));
  EXPECT_EQ(frame_->StatusText().toStdString(), "") << "a division takes rows only with UseGroup";
  view.AssignRequirement(handle, Find("Ann"));
  EXPECT_EQ(frame_->StatusText().toStdString(), "Assigned successfully.");
  EXPECT_EQ(assigned(), 1);
  // Repeating the assignment is reported but adds no second entry.
  view.AssignRequirement(handle, Find("Ann"));
  EXPECT_EQ(frame_->StatusText().toStdString(), "Already assigned.");
  EXPECT_EQ(assigned(), 1);
  session_.OptionMap["UseGroup"] = "true";
  view.AssignRequirement(handle, Find("Sales"));
  EXPECT_EQ(frame_->StatusText().toStdString(), "Assigned successfully.") << "the division's name";
}

TEST_F(MemberTreeTest, AListRowDraggedThroughTheFramesControllerIsAssigned) {
  AddMember("Ann", "Sales");
  CMemberView& view = Open();
  auto requirement = FirstRequirement();
  ASSERT_TRUE(requirement);
  // The dragged row comes from the current list page, so a list whose row is this requirement is
  // put in the main view first.
  frame_->ShowListPage(std::make_unique<SheetProperty>(
      "List", "", std::make_unique<testing::CheckedList>(requirement->get_TLAID(), std::vector<int32_t>{}), kListPage));
  frame_->resize(900, 700);
  frame_->show();
  CLeftView* left = frame_->GetLeftView();
  // The member tree's tab has to be in front, since the controller looks for the drop target under
  // a screen point.
  for (int i = 0; i < left->Sheets().Count(); ++i)
    if (left->Sheets().At(i)->GetDialog() == &view) left->SelectTab(i);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  view.Tree()->expandAll();
  QApplication::processEvents();
  QWidget* viewport = view.Tree()->viewport();
  const QPoint at = view.Tree()->visualRect(Find("Ann")).center();
  // Checks that the controller finds the member tree at this point before the drag starts;
  // otherwise the release would have nowhere to drop.
  ASSERT_EQ(frame_->Drag().targetAt(viewport->mapToGlobal(at)), &view);
  frame_->Drag().begin(kDragListRow, false);
  // Letting the left button go ends the drag, so this one event must bring about the assignment
  // through the controller, with no call to the view by the test.
  QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
  QApplication::sendEvent(viewport, &release);
  EXPECT_EQ(frame_->StatusText().toStdString(), "Assigned successfully.");
  auto items = requirement->GetMemberItemList();
  // Exactly one entry: the release must not assign the row twice.
  ASSERT_EQ(items->Count(), 1);
  EXPECT_EQ(items->GetAt(0)->get_Name(), "Ann");
  EXPECT_EQ(items->GetAt(0)->get_Role(), "Assigned member");
}

}  // namespace
}  // namespace dorvane
