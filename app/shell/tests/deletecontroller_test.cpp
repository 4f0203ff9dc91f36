// The delete of packages and requirements: the refusals and the parent that must stay over a
// small fake project, then the questions, the trash and the permanent delete over real
// project files, checked with the sqlite3 shell.
#include <gtest/gtest.h>

#include <deque>
#include <map>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/message_box.h"
#include "projectharness.h"
#include "shell/commands/deletecontroller.h"
#include "shell/commands/projectelements.h"
#include "shell/dorvanehint.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane::delete_test {
namespace {

namespace win = valdo::win;
namespace storage = valdo::modeltool::storage;

// Joins the kind, from bit 24 up, with a number that must fit in the 24 bits below. The fake
// project uses these handles as its map keys.
constexpr int32_t Handle(ElementKind kind, int32_t n) { return (static_cast<int32_t>(kind) << 24) | n; }

// The user and the views: options, scripted answers, and what was shown and announced.
class RecordingHost : public DeleteHost {
 public:
  // An option that is not in the map reads as an empty string, so a test can leave out
  // NotDeleteRequirement.
  std::string Option(const std::string& key) const override { return options.count(key) ? options.at(key) : ""; }
  bool RequireLock() const override { return requireLock; }
  int Message(const std::string& text, unsigned type) override {
    messages.push_back(text);
    // The type is compared as a whole, so only a plain yes/no question uses up a scripted answer.
    // Everything else is recorded and answered with OK.
    if (type != win::MB_YESNO) return win::IDOK;
    // With no script left the answer is Yes, so a test has to script only the refusals and the
    // answers whose order matters.
    int answer = yesNo.empty() ? win::IDYES : yesNo.front();
    if (!yesNo.empty()) yesNo.pop_front();
    return answer;
  }
  SeriesAnswer AskSeries(const std::string& label) override {
    asked.push_back(label);
    // The flag says whether to delete this element. The number says how to go on: the tests use 1
    // to keep asking, 2 to stop asking for the rest and 3 to cancel. Without a script each
    // question gets yes and keep asking.
    SeriesAnswer answer = series.empty() ? SeriesAnswer{true, 1} : series.front();
    if (!series.empty()) series.pop_front();
    return answer;
  }
  void UpdateAllViews(int kind, int32_t handle) override { updates.emplace_back(kind, handle); }
  void PrepareDeleteCommand(int32_t r) override { prepared.push_back(r); }
  void RunDeleteCommand(int32_t r) override { ran.push_back(r); }
  // Counts up and down instead of storing a flag, so a cursor that is switched on twice and off
  // once leaves a trace. It must be back at 0 when a delete ends.
  void SetWaitCursor(bool on) override { waiting += on ? 1 : -1; }

  // The starting options allow the delete, ask nothing and use the trash. Each test then changes
  // the option it is about.
  std::map<std::string, std::string> options{{"CanDelete", "true"}, {"ConfirmDelete", "false"}, {"UseTrash", "true"}};
  bool requireLock = false;
  std::deque<int> yesNo;
  std::deque<SeriesAnswer> series;
  std::vector<std::string> messages, asked;
  std::vector<std::pair<int, int32_t>> updates;
  std::vector<int32_t> prepared, ran;
  int waiting = 0;
};

// --- Over a fake project ---------------------------------------------------------------------

class FakeElements : public DeleteElements {
 public:
  // Copies the element into info and returns true. For an unknown handle it returns false and
  // leaves info as it was.
  bool Lookup(int32_t handle, DeleteElementInfo& info) override {
    auto it = elements.find(handle);
    if (it == elements.end()) return false;
    info = it->second;
    return true;
  }
  bool Delete(int32_t handle, ElementKind, bool useTrash, std::string& reason) override {
    // The attempt is noted before the refusal is looked up, so deletes lists refused elements too.
    // A successful call leaves the element in the map, so Lookup still finds it afterwards.
    deletes.emplace_back(handle, useTrash);
    auto refused = refusals.find(handle);
    if (refused != refusals.end()) {
      reason = refused->second;
      return false;
    }
    return true;
  }
  std::map<int32_t, DeleteElementInfo> elements;
  std::map<int32_t, std::string> refusals;
  std::vector<std::pair<int32_t, bool>> deletes;
};

const int32_t kPkg = Handle(ElementKind::Package, 1);
const int32_t kReqA = Handle(ElementKind::Requirement, 2);
const int32_t kReqB = Handle(ElementKind::Requirement, 3);

// Sets only kind and label and leaves the rest at its defaults. The tests put the result into the
// fake project under the handle they choose.
DeleteElementInfo Requirement(const char* label) {
  DeleteElementInfo info;
  info.kind = ElementKind::Requirement;
  info.label = label;
  return info;
}

// set changes the prepared project or the options, element is what the user tries to delete, and
// message is the single text that must appear.
struct RefusalCase {
  const char* name;
  std::function<void(FakeElements&, RecordingHost&)> set;
  int32_t element;
  std::string message;
};

class DeleteRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DeleteRefusal, ShowsItsMessageAndDeletesNothing) {
  FakeElements elements;
  DeleteElementInfo package;
  package.kind = ElementKind::Package;
  package.label = "Box";
  package.children = {kReqA};
  elements.elements[kPkg] = package;
  elements.elements[kReqA] = Requirement("R1 First");
  RecordingHost host;
  // Runs after the package and its child are in place, so a case can change fields of either
  // through elements.
  GetParam().set(elements, host);
  DeleteController controller(elements, host);
  // The mode comes back unchanged. A refused element does not cancel the run, so a caller working
  // through a series would go on to the next one.
  EXPECT_EQ(controller.DeleteItems(GetParam().element, kDeleteSingle), kDeleteSingle);
  EXPECT_EQ(host.messages, std::vector<std::string>{GetParam().message});
  EXPECT_TRUE(elements.deletes.empty());
  EXPECT_TRUE(host.updates.empty());
  EXPECT_EQ(host.waiting, 0) << "the wait cursor goes on every way out";
}

// "TRUE" and "true" both count as set. With NotDeleteRequirement the package is refused because of
// the requirement inside it. The numbers in parentLockMessage select the text that is shown: 621
// gives the checkout message and 676 the security one.
const RefusalCase kRefusals[] = {
    {"CanDeleteOff", [](FakeElements&, RecordingHost& h) { h.options["CanDelete"] = "false"; }, kReqA,
     "Unable to delete item by project option settings."},
    {"NotDeleteRequirement", [](FakeElements&, RecordingHost& h) { h.options["NotDeleteRequirement"] = "TRUE"; }, kReqA,
     "Unable to delete item by project option settings."},
    {"PackageWithChildrenNotDeleteRequirement",
     [](FakeElements&, RecordingHost& h) { h.options["NotDeleteRequirement"] = "true"; }, kPkg,
     "Unable to delete item by project option settings."},
    {"RootPackage", [](FakeElements& e, RecordingHost&) { e.elements[kPkg].rootOrTrashPackage = true; }, kPkg,
     "Unable to delete (Box)"},
    {"PackageInTrash", [](FakeElements& e, RecordingHost&) { e.elements[kPkg].inTrash = true; }, kPkg,
     "Unable to delete (Box)"},
    {"RequirementInTrashAlone", [](FakeElements& e, RecordingHost&) { e.elements[kReqA].inTrash = true; }, kReqA,
     "Unable to delete (R1 First)"},
    {"SecurityLock", [](FakeElements& e, RecordingHost& h) { h.requireLock = true; e.elements[kReqA].securityLockStatus = 3; },
     kReqA, "The element is locked by Project Security."},
    {"PackageSecurityLock", [](FakeElements&, RecordingHost& h) { h.requireLock = true; }, kPkg,
     "The element is locked by Project Security."},
    {"ParentUnderVersionControl", [](FakeElements& e, RecordingHost&) { e.elements[kReqA].parentLockMessage = 621; },
     kReqA, "You need to checkout the parent package in Tarvolin."},
    {"ParentLockedBySecurity", [](FakeElements& e, RecordingHost&) { e.elements[kPkg].parentLockMessage = 676; }, kPkg,
     "The parent element is locked by Project Security."},
};

INSTANTIATE_TEST_SUITE_P(Refusals, DeleteRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeleteControllerTest, ALockedChildKeepsItsParentAndIsNamed) {
  FakeElements elements;
  DeleteElementInfo package;
  package.kind = ElementKind::Package;
  package.label = "Box";
  package.children = {kReqA, kReqB};
  elements.elements[kPkg] = package;
  elements.elements[kReqA] = Requirement("R1 First");
  elements.elements[kReqB] = Requirement("R2 Second");
  elements.refusals[kReqA] = "Locked Item";
  RecordingHost host;
  // Without the trash, the children are deleted one by one before their package, so one of them
  // can fail while another succeeds.
  host.options["UseTrash"] = "false";
  DeleteController controller(elements, host);
  EXPECT_EQ(controller.DeleteItems(kPkg, kDeleteSingle), kDeleteSingle);
  EXPECT_EQ(elements.deletes, (std::vector<std::pair<int32_t, bool>>{{kReqA, false}, {kReqB, false}}))
      << "the package itself is not deleted: its delete would take the refused child along";
  EXPECT_EQ(host.updates, (std::vector<std::pair<int, int32_t>>{{hint::kElementDeleted, kReqB}}));
  // The refused child appears with its reason in brackets. The package follows without one, since
  // it was held back and not refused itself.
  EXPECT_EQ(host.messages, std::vector<std::string>{"Failed to remove\nR1 First (Locked Item)\nBox"});
  // The prepare step comes before the attempt, so it includes the refused child. The run step
  // follows a successful delete and lists only the second.
  EXPECT_EQ(host.prepared, (std::vector<int32_t>{kReqA, kReqB}));
  EXPECT_EQ(host.ran, std::vector<int32_t>{kReqB}) << "the hook runs only for what was deleted";
}

TEST(DeleteControllerTest, AFailedMoveIntoTheTrashShowsTheReasonWithItsMessageKeyResolved) {
  FakeElements elements;
  elements.elements[kReqA] = Requirement("R1 First");
  // The reason carries a message key instead of a text. The number is the one the refusal cases
  // put into parentLockMessage, and it must resolve to the same sentence.
  elements.refusals[kReqA] = "MSG:621";
  RecordingHost host;
  DeleteController controller(elements, host);
  controller.DeleteItems(kReqA, kDeleteSingle);
  EXPECT_EQ(host.messages, std::vector<std::string>{"Failed to removeYou need to checkout the parent package in Tarvolin."});
  EXPECT_TRUE(host.updates.empty());
  EXPECT_TRUE(host.ran.empty());
}

TEST(DeleteControllerTest, OtherKindsAndUnknownHandlesAreLeftAlone) {
  FakeElements elements;
  DeleteElementInfo comment;
  comment.kind = ElementKind::Comment;
  elements.elements[Handle(ElementKind::Comment, 9)] = comment;
  RecordingHost host;
  DeleteController controller(elements, host);
  // Each mode is returned just as it was passed in, so an element of another kind neither stops a
  // series nor starts one. The handles kReqB, 0 and kReqA are not in the fake project at all, and
  // a comment is known but not handled.
  EXPECT_EQ(controller.DeleteItems(Handle(ElementKind::Comment, 9), kDeleteSeries), kDeleteSeries);
  EXPECT_EQ(controller.DeleteItems(kReqB, kDeleteAll), kDeleteAll);
  EXPECT_EQ(controller.DeleteItems(0, kDeleteSingle), kDeleteSingle);
  EXPECT_EQ(controller.DeleteItems(kReqA, kDeleteCancelled), kDeleteCancelled);
  EXPECT_TRUE(elements.deletes.empty());
  EXPECT_TRUE(host.messages.empty());
}

// --- Over real project files ------------------------------------------------------------------

class DeleteProject : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("delete") / "delete.qtlx").string();
    fixture_ = storage::BuildFixture(
        path_, {.packages = 1, .requirements = 3, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    // The extra rows are written to the file before the project opens it. Box lies under the root
    // with B1 and B2. T1, T1-1 and T1-1-1 form a chain of parents in the first package, next to
    // the three requirements of the fixture.
    box_ = storage::AddFixturePackage(path_, "Box", fixture_.rootPackageId, 1);
    b1_ = storage::AddFixtureRequirement(path_, box_, "B1", "First", 0);
    b2_ = storage::AddFixtureRequirement(path_, box_, "B2", "Second", 1);
    top_ = storage::AddFixtureRequirement(path_, fixture_.packageIds[0], "T1", "Top", 5);
    child_ = storage::AddFixtureRequirement(path_, fixture_.packageIds[0], "T1-1", "Child", 0, top_);
    grandchild_ = storage::AddFixtureRequirement(path_, fixture_.packageIds[0], "T1-1-1", "Grandchild", 0, child_);
    // A failed open ends SetUp here. gtest then skips the test body but still calls TearDown,
    // where resetting the two empty pointers does no harm.
    ASSERT_TRUE(h_.data->Open(path_, false)) << boxes_.Texts().size();
    elements_ = std::make_unique<ProjectDeleteElements>(*h_.data);
    controller_ = std::make_unique<DeleteController>(*elements_, host_);
  }
  void TearDown() override {
    // Goes in the reverse order of SetUp: the controller was given the elements, and the elements
    // were given the project data, so the project is closed last.
    controller_.reset();
    elements_.reset();
    h_.data->CloseProject();
  }
  // Turns a row id of the database into the handle that the controller takes. The tests keep row
  // ids for their SQL and use handles for deletes and announcements.
  int32_t Req(int64_t id) {
    return h_.data->m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, static_cast<int32_t>(id));
  }
  int32_t Pkg(int64_t id) {
    return h_.data->m_pManager->GetElementTLAIDByTLID(tessaly::TypePackage, static_cast<int32_t>(id));
  }
  // Asks the file through the sqlite3 shell and not the open project, so it shows what was really
  // stored. The output ends in a newline, which is why the expected values have "\n" added.
  std::string PackageOf(int64_t objectId) {
    return testing::Sqlite(path_, "select Package_ID from t_object where Object_ID = " + std::to_string(objectId));
  }
  std::string Rows(const std::string& where) { return testing::Sqlite(path_, "select count(*) from t_object where " + where); }
  std::string TrashPackage() { return std::to_string(h_.data->m_pTrashPackage->GetPackageTLID()) + "\n"; }

  // Members are built in this order and destroyed in reverse, so the controller goes before the
  // elements, the host and the project data it works with.
  dorvane::testing::MessageBoxes boxes_;
  testing::DataHarness h_;
  std::string path_;
  storage::FixtureProject fixture_;
  int64_t box_ = 0, b1_ = 0, b2_ = 0, top_ = 0, child_ = 0, grandchild_ = 0;
  RecordingHost host_;
  std::unique_ptr<ProjectDeleteElements> elements_;
  std::unique_ptr<DeleteController> controller_;
};

TEST_F(DeleteProject, WithTheTrashAPackageMovesWholeAndItsRequirementsAreAnnouncedFirst) {
  const int32_t box = Pkg(box_), first = Req(b1_), second = Req(b2_);
  EXPECT_EQ(controller_->DeleteItems(box, kDeleteSingle), kDeleteSingle);
  // gtest evaluates the streamed part only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(host_.messages.empty()) << host_.messages.front();
  // Both requirements are announced before the package that holds them. In the database only the
  // package gets a new parent, and the requirement rows keep their Package_ID.
  EXPECT_EQ(host_.updates, (std::vector<std::pair<int, int32_t>>{
                               {hint::kElementTrashed, first}, {hint::kElementTrashed, second}, {hint::kElementTrashed, box}}));
  EXPECT_EQ(host_.ran, (std::vector<int32_t>{first, second})) << "the hook once for each requirement";
  EXPECT_EQ(testing::Sqlite(path_, "select Parent_ID from t_package where Package_ID = " + std::to_string(box_)),
            TrashPackage());
  EXPECT_EQ(PackageOf(b1_), std::to_string(box_) + "\n") << "the requirements stay in their package";
}

TEST_F(DeleteProject, WithTheTrashARequirementRowLiesUnderTheTrashPackage) {
  const int32_t top = Req(top_);
  controller_->DeleteItems(top, kDeleteSingle);
  // Only the top requirement is checked for the new package. The query below shows that the
  // grandchild still hangs under the child, so the tree keeps its shape in the trash.
  EXPECT_EQ(PackageOf(top_), TrashPackage());
  EXPECT_EQ(testing::Sqlite(path_, "select ParentID from t_object where Object_ID = " + std::to_string(grandchild_)),
            std::to_string(child_) + "\n")
      << "the subtree goes with it";
  // The announcements run from the deepest element up: T1-1-1, then T1-1, then T1.
  EXPECT_EQ(host_.updates, (std::vector<std::pair<int, int32_t>>{{hint::kElementTrashed, Req(grandchild_)},
                                                               {hint::kElementTrashed, Req(child_)},
                                                               {hint::kElementTrashed, top}}));
  // Once in the trash: alone it is refused by name, in a series passed over in silence.
  host_.updates.clear();
  // The mode decides whether the user hears about it. In a series the element is skipped without a
  // message, and the single delete that follows shows its name.
  EXPECT_EQ(controller_->DeleteItems(top, kDeleteSeries), kDeleteSeries);
  EXPECT_TRUE(host_.messages.empty());
  controller_->DeleteItems(top, kDeleteSingle);
  EXPECT_EQ(host_.messages, std::vector<std::string>{"Unable to delete (T1 Top)"});
  EXPECT_TRUE(host_.updates.empty());
}

TEST_F(DeleteProject, WithoutTheTrashTheDeepestGoFirstAndTheRowsAreGone) {
  host_.options["UseTrash"] = "false";
  // The handles are fetched while the rows still exist, since the checks below compare them after
  // the delete.
  const int32_t top = Req(top_), child = Req(child_), grandchild = Req(grandchild_);
  controller_->DeleteItems(top, kDeleteSingle);
  EXPECT_TRUE(host_.messages.empty()) << host_.messages.front();
  EXPECT_EQ(host_.updates, (std::vector<std::pair<int, int32_t>>{
                               {hint::kElementDeleted, grandchild}, {hint::kElementDeleted, child}, {hint::kElementDeleted, top}}));
  EXPECT_EQ(host_.prepared, (std::vector<int32_t>{grandchild, child, top}));
  // Nothing was refused, so every prepared element also got its run step, in the same order.
  EXPECT_EQ(host_.ran, host_.prepared);
  EXPECT_EQ(Rows("Object_ID in (" + std::to_string(top_) + "," + std::to_string(child_) + "," +
                 std::to_string(grandchild_) + ")"),
            "0\n");
  // The first fixture requirement lies in the same package as T1 and must survive, which shows
  // that the delete stayed within the subtree.
  EXPECT_EQ(Rows("Object_ID = " + std::to_string(fixture_.requirementIds[0])), "1\n");

  // A package without the trash: its requirements, then itself.
  host_.updates.clear();
  controller_->DeleteItems(Pkg(box_), kDeleteSingle);
  // Only the last announcement is compared: the package must come after its contents, whatever
  // order those had.
  EXPECT_EQ(host_.updates.back(), (std::pair<int, int32_t>{hint::kElementDeleted, Pkg(box_)}));
  EXPECT_EQ(testing::Sqlite(path_, "select count(*) from t_package where Package_ID = " + std::to_string(box_)), "0\n");
  EXPECT_EQ(Rows("Object_ID in (" + std::to_string(b1_) + "," + std::to_string(b2_) + ")"), "0\n");
}

TEST_F(DeleteProject, AChildTheLibraryCannotDeleteKeepsEveryElementAboveIt) {
  host_.options["UseTrash"] = "false";
  const int32_t top = Req(top_);
  // The subtree as this program has read it; then another user removes the grandchild.
  DeleteElementInfo info;
  // The two lookups make the program read the children of T1 and then of T1-1 before the row
  // disappears. The second overwrites info, so the check that follows is about T1-1 and its only
  // child.
  ASSERT_TRUE(elements_->Lookup(top, info));
  ASSERT_TRUE(elements_->Lookup(Req(child_), info));
  ASSERT_EQ(info.children, std::vector<int32_t>{Req(grandchild_)});
  // Removes the row directly in the file, behind the open project, which still knows the
  // grandchild and will try to delete it.
  testing::Sqlite(path_, "delete from t_object where Object_ID = " + std::to_string(grandchild_));
  controller_->DeleteItems(top, kDeleteSingle);
  ASSERT_EQ(host_.messages.size(), 1u);
  // rfind with position 0 matches only at the start, so this is a prefix test. It stops at the
  // opening bracket because the reason comes from the library and its wording is left open.
  EXPECT_EQ(host_.messages[0].rfind("Failed to remove\nT1-1-1 Grandchild (", 0), 0u) << host_.messages[0];
  EXPECT_NE(host_.messages[0].find(")\nT1-1 Child\nT1 Top"), std::string::npos) << host_.messages[0];
  EXPECT_EQ(Rows("Object_ID in (" + std::to_string(top_) + "," + std::to_string(child_) + ")"), "2\n")
      << "neither the child nor the top requirement went";
  // The failure at the bottom holds back T1-1 and then T1, so no element was deleted and neither
  // an announcement nor a run step may follow.
  EXPECT_TRUE(host_.updates.empty());
  EXPECT_TRUE(host_.ran.empty());
}

TEST_F(DeleteProject, WithoutConfirmationNothingIsAskedInEitherMode) {
  // Single and series ask in different ways, the one through Message and the other through
  // AskSeries, so both lists have to stay empty.
  EXPECT_EQ(controller_->DeleteItems(Req(fixture_.requirementIds[0]), kDeleteSingle), kDeleteSingle);
  EXPECT_EQ(controller_->DeleteItems(Req(fixture_.requirementIds[1]), kDeleteSeries), kDeleteSeries);
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_TRUE(host_.asked.empty());
  EXPECT_EQ(PackageOf(fixture_.requirementIds[0]), TrashPackage());
  EXPECT_EQ(PackageOf(fixture_.requirementIds[1]), TrashPackage());
}

TEST_F(DeleteProject, ASeriesOfThreeNoThenYesToAllThenNothingAsked) {
  host_.options["ConfirmDelete"] = "True";
  // The first answer keeps REQ00001 and goes on asking. The second deletes REQ00002 and turns the
  // mode into kDeleteAll, so REQ00003 is deleted without a question.
  host_.series = {{false, 1}, {true, 2}};
  int mode = kDeleteSeries;
  // The returned mode is passed into the next call. This is how the controller's answer for one
  // element reaches the following ones.
  for (int64_t id : fixture_.requirementIds) mode = controller_->DeleteItems(Req(id), mode);
  EXPECT_EQ(mode, kDeleteAll);
  EXPECT_EQ(host_.asked, (std::vector<std::string>{"REQ00001 Requirement 1", "REQ00002 Requirement 2"}));
  EXPECT_EQ(PackageOf(fixture_.requirementIds[0]), std::to_string(fixture_.packageIds[0]) + "\n") << "No keeps it";
  EXPECT_EQ(PackageOf(fixture_.requirementIds[1]), TrashPackage());
  EXPECT_EQ(PackageOf(fixture_.requirementIds[2]), TrashPackage());
}

TEST_F(DeleteProject, CancelOnTheFirstLeavesAllThree) {
  host_.options["ConfirmDelete"] = "true";
  // The 3 turns the mode into kDeleteCancelled at the first requirement. The loop still makes the
  // other two calls, which return at once without asking.
  host_.series = {{false, 3}};
  int mode = kDeleteSeries;
  for (int64_t id : fixture_.requirementIds) mode = controller_->DeleteItems(Req(id), mode);
  EXPECT_EQ(mode, kDeleteCancelled);
  EXPECT_EQ(host_.asked.size(), 1u);
  std::string ids;
  // Puts a comma before every id but the first, to build the list for the SQL "in" clause.
  for (int64_t id : fixture_.requirementIds) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  EXPECT_EQ(Rows("Package_ID = " + std::to_string(fixture_.packageIds[0]) + " and Object_ID in (" + ids + ")"), "3\n");
  EXPECT_TRUE(host_.updates.empty());
}

TEST_F(DeleteProject, ASingleDeleteAsksYesOrNo) {
  host_.options["ConfirmDelete"] = "true";
  // The same requirement is deleted twice: No leaves it in its package, and Yes then moves it to
  // the trash. Both questions are recorded, hence the two equal messages.
  host_.yesNo = {win::IDNO, win::IDYES};
  const int32_t first = Req(fixture_.requirementIds[0]);
  controller_->DeleteItems(first, kDeleteSingle);
  EXPECT_EQ(PackageOf(fixture_.requirementIds[0]), std::to_string(fixture_.packageIds[0]) + "\n");
  controller_->DeleteItems(first, kDeleteSingle);
  EXPECT_EQ(PackageOf(fixture_.requirementIds[0]), TrashPackage());
  EXPECT_EQ(host_.messages, (std::vector<std::string>(2, "Are you sure you want to delete 'REQ00001 Requirement 1'?")));
}

TEST_F(DeleteProject, TheRootAndTrashPackagesAreRefusedByName) {
  const int32_t root = h_.data->m_pRootPackage->get_TLAID();
  const int32_t trash = h_.data->m_pTrashPackage->get_TLAID();
  controller_->DeleteItems(root, kDeleteSingle);
  controller_->DeleteItems(trash, kDeleteSingle);
  ASSERT_EQ(host_.messages.size(), 2u);
  // The expected names are read from the open project, so the test does not depend on what the two
  // packages are called.
  EXPECT_EQ(host_.messages[0], "Unable to delete (" + h_.data->m_pRootPackage->get_Name() + ")");
  EXPECT_EQ(host_.messages[1], "Unable to delete (" + h_.data->m_pTrashPackage->get_Name() + ")");
  EXPECT_EQ(testing::Sqlite(path_, "select count(*) from t_package where Package_ID = " +
                                       std::to_string(fixture_.rootPackageId)),
            "1\n");
}

}  // namespace
}  // namespace dorvane::delete_test
