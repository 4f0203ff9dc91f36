// The Attributes page's rules without its widgets, over a real project file: the rows of both
// modes, what a new or stored requirement shows (the predicted ID, the package-ID prefix),
// the change comparison, the lock and review questions answered by the message-box handler,
// the status rules and the writing with its refusals.
#include <gtest/gtest.h>

#include <map>

#include "attributeproject.h"
#include "data/attributevalues.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/userattributes.h"
#include "data/session.h"
#include "editor/attributepagemodel.h"
#include "editor/editorcontroller.h"
#include "editor/requestsheetrules.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "resources/stringtable.h"
#include "tessaly/idcounter.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;
using valdo::win::IDNO;
using valdo::win::IDYES;

// Items as plain values.
class ItemValues : public AttributePageItems {
 public:
  // Stands in for the page's widgets. HasItem must be asked first for an id that may have no
  // entry: State and SetChecked use at(), which throws std::out_of_range for a missing one.
  std::map<int32_t, AttributeItemState> values;
  bool HasItem(int32_t id) const override { return values.count(id) != 0; }
  AttributeItemState State(int32_t id) const override { return values.at(id); }
  // Writes into the same map the test filled, so check boxes that the model sets during Apply can
  // be read back afterwards, as the finish status test does with 220 and 365.
  void SetChecked(int32_t id, bool checked) override { values.at(id).checked = checked; }
};

// Gives each test its own project file, opened through h_, with the requirements in all_ and the
// message boxes answered by boxes_. The order in SetUp matters: the sqlite3 shell changes the file
// before the project is opened, so the open sees the final rows.
class AttributePageModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("attrmodel", {.packages = 1, .requirements = 3, .tagsPerRequirement = 2, .relations = 1,
                                     .historyPerRequirement = 0});
    // Replaces the status rows in the file with the four that the special status options name, so
    // it has to run before Open.
    AddStatuses(path_);
    // The one relation becomes a review source of its start.
    ASSERT_EQ(Sqlite(path_, "insert into t_connectortag(ElementID, Property, \"Value\") select Connector_ID, 'Dirty', "
                            "'1' from t_connector; select count(*) from t_connectortag where Property = 'Dirty';"),
              "1\n");
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    // Tests pick requirements by index from this list. The fixture asks for three, so all_[0] and
    // all_[1] can be used as two independent ones.
    all_ = AllRequirements(*h_.data);
    // Boxes shown while opening must not count, as several tests compare the exact number of
    // boxes.
    boxes_.Clear();
  }
  void TearDown() override {
    // The controllers hold plain pointers to the data and the session, so they go before the
    // project is closed.
    editors_.clear();
    h_.data->CloseProject();
  }
  // Call it before BuildRows or Apply in a test: the definitions go into the session's stored set
  // and into the column set of the open project.
  void Define(const std::vector<UserDefinition>& definitions) { DefineUserAttributes(*h_.data, h_.session, definitions); }
  // A controller of its own for each call, kept until the test ends.
  EditorController& Editor(int32_t tlaid) {
    EditorContext c;
    c.data = h_.data.get();
    c.session = &h_.session;
    // The vector owns the controllers through unique_ptr, so a reference returned earlier stays
    // valid when a later call makes the vector grow.
    editors_.push_back(std::make_unique<EditorController>(0, c, view_));
    EditorController& e = *editors_.back();
    // Zero stands for a requirement not created yet: the controller then gets a parent of 0 in
    // place of a stored requirement.
    if (tlaid) e.SetRequirement(tlaid, false);
    else e.SetParentTLAID(0);
    return e;
  }
  // The package of the requirement gets an ID, so that its prefix shows.
  void GivePackageId(_Requirement& r, const std::string& id) {
    // The assertions here leave only this helper, not the calling test. The caller therefore
    // checks for itself that the prefix is not empty.
    auto package = h_.data->GetElementByTLAID(r.get_ParentTLAID()).As<tessaly::_Package>();
    ASSERT_TRUE(package);
    package->put_ID(id);
    ASSERT_TRUE(package->Update());
  }
  // The result points into the given vector, so it must not be used after that vector is gone or
  // rebuilt. Null means that the mode does not list the attribute.
  static const AttributePageRow* Find(const std::vector<AttributePageRow>& rows, int32_t id) {
    for (const AttributePageRow& r : rows)
      if (r.id == id) return &r;
    return nullptr;
  }
  // Every row's shown state for the requirement, as the page loads it.
  static ItemValues Loaded(const AttributePageModel& model, const std::vector<AttributePageRow>& rows) {
    ItemValues items;
    // Goes through StoredText and ShownState for each row, so a test that edits one entry leaves
    // the others as unchanged values in the eyes of the model.
    for (const AttributePageRow& r : rows) items.values[r.id] = AttributePageModel::ShownState(r, model.StoredText(r));
    return items;
  }
  std::string Sql(const std::string& sql) {
    std::string out = Sqlite(path_, sql);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // Finds the requirement whose related list is not empty. On failure it records the failure and
  // returns null, which the caller has to check before using it.
  com::ComPtr<_Requirement> ReviewSource() {
    for (auto& r : all_) {
      auto related = r->GetRelatedRequirements(2);
      if (related && related->Count() > 0) return r;
    }
    ADD_FAILURE() << "no start of the relation";
    return {};
  }
  com::ComPtr<_Requirement> NotReviewSource() {
    com::ComPtr<_Requirement> source = ReviewSource();
    for (auto& r : all_) {
      auto related = r->GetRelatedRequirements(2);
      // Comparing pointers is enough, as both come from all_. A null list is not taken as "no
      // sources": the list must exist and be empty.
      if (r.Get() != source.Get() && related && related->Count() == 0) return r;
    }
    ADD_FAILURE() << "every requirement has review sources";
    return {};
  }

  std::string path_;
  // Declared before the editors, which point into it. Members are destroyed in reverse order, so
  // the data and the session outlive them.
  DataHarness h_;
  MessageBoxes boxes_;
  NoView view_;
  std::vector<std::unique_ptr<EditorController>> editors_;
  std::vector<com::ComPtr<_Requirement>> all_;
};

TEST_F(AttributePageModelTest, TheUserDefinedModeListsTheUserAttributesWithTheItemOfTheirKind) {
  // The third value is the kind, which decides the item: 1 gives Edit, 2 Number, 4 Choice, 512
  // Static and 32 MultiLine. The fourth holds the choices of a choice or the formula of a computed
  // attribute.
  Define({{60001, "Owner", 1, ""}, {60002, "Cost", 2, ""}, {60003, "Grade", 4, "1 low,2 mid,3 high"},
          {60004, "Double", 512, "$Cost*2"}, {60005, "Notes", 32, ""}});
  AttributePageModel model(true, Editor(all_[0]->get_TLAID()));
  const std::vector<AttributePageRow> rows = model.BuildRows(nullptr);
  // Fatal on purpose: the loop below indexes expected by the row number and would run past its
  // five entries if there were more rows.
  ASSERT_EQ(rows.size(), 5u);
  const struct {
    int32_t id;
    AttributeItemType type;
  } expected[] = {{60001, AttributeItemType::Edit},
                  {60002, AttributeItemType::Number},
                  {60003, AttributeItemType::Choice},
                  {60004, AttributeItemType::Static},
                  {60005, AttributeItemType::MultiLine}};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].id, expected[i].id);
    EXPECT_EQ(rows[i].type, expected[i].type) << rows[i].caption;
  }
  // The choice list is split at the commas, so the space inside "1 low" stays part of the choice.
  EXPECT_EQ(rows[2].choices, (std::vector<std::string>{"1 low", "2 mid", "3 high"}));
}

TEST_F(AttributePageModelTest, TheAllAttributesModeLeavesOutGroupTwoAndGroupFourUnlessAsked) {
  Define({{60001, "Owner", 1, ""}});
  // The first argument picks the mode: true lists the user-defined attributes, false lists the
  // built-in ones together with them.
  AttributePageModel model(false, Editor(all_[0]->get_TLAID()));
  std::vector<AttributePageRow> rows = model.BuildRows(nullptr);
  EXPECT_EQ(Find(rows, 178), nullptr) << "Summary belongs to group 2";
  EXPECT_EQ(Find(rows, 334), nullptr) << "a related-requirement column, group 4";
  // Stops the test if the row is missing, because the next line dereferences the result.
  ASSERT_NE(Find(rows, 180), nullptr);
  EXPECT_EQ(Find(rows, 180)->type, AttributeItemType::Status);
  EXPECT_EQ(Find(rows, 184)->type, AttributeItemType::DateDue);
  EXPECT_EQ(Find(rows, 221)->type, AttributeItemType::Static) << "read-only flag";
  EXPECT_EQ(Find(rows, 220)->type, AttributeItemType::Check);
  EXPECT_NE(Find(rows, 60001), nullptr);
  EXPECT_EQ(Find(rows, 182)->type, AttributeItemType::Static) << "a read-only date";

  // The model was made before the option is set and still follows it, so BuildRows reads the
  // option at each call and not once in the constructor.
  h_.session.OptionMap["DispETCAttrsInAttrtab"] = "true";
  // The row vector is a temporary that ends with this statement. The pointer is only compared with
  // null and not followed.
  EXPECT_NE(Find(model.BuildRows(nullptr), 334), nullptr);

  // The current list's order goes first only when the option asks for it.
  CAttributeList order;
  // The user attribute is put before 184 so that the expected order cannot be mistaken for an
  // order by number.
  order.Add(h_.data->m_pRequirementAttributeFactory->AllItems().GetAttrByID(60001));
  order.Add(h_.data->m_pRequirementAttributeFactory->AllItems().GetAttrByID(184));
  // The list is passed but the option is still off, so its first attribute must not move to the
  // front.
  EXPECT_NE(model.BuildRows(&order).front().id, 60001);
  h_.session.OptionMap["AttributeOrderMatchListOrder"] = "true";
  // With the option on, the two attributes of the list lead in the order of the list: 60001, then
  // 184. The remaining rows are not checked here.
  rows = model.BuildRows(&order);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, 60001);
  EXPECT_EQ(rows[1].id, 184);
}

TEST_F(AttributePageModelTest, StatusChoicesTakeTheColoursTheOptionsChoose) {
  AttributePageModel model(false, Editor(all_[0]->get_TLAID()));
  // The first two colours are compared below, so two statuses are needed.
  ASSERT_GE(h_.data->m_aStatusNames.size(), 2u);
  const std::string first = h_.data->m_aStatusNames[0];
  // Both maps give a colour to the first status alone. The second has no entry and is expected to
  // get 0, which is why the expected pairs end in 0.
  h_.data->m_mapStatusColor = {{first, 0x0000FF}};
  h_.data->m_mapSpecialStatusColor = {{first, 0x00FF00}};
  const struct {
    const char* colored;
    const char* projectColors;
    std::vector<uint32_t> firstTwo;
  } cases[] = {{"", "true", {0x0000FF, 0}}, {"true", "false", {0x00FF00, 0}}, {"FALSE", "true", {}}};
  // UseTLColor chooses the map: "true" gives the project's 0x0000FF, "false" the special 0x00FF00.
  // In the last case ColoredStatus is "FALSE", and the row carries no colours at all, not a list
  // of zeros.
  for (const auto& c : cases) {
    h_.session.OptionMap["ColoredStatus"] = c.colored;
    h_.session.OptionMap["UseTLColor"] = c.projectColors;
    const std::vector<AttributePageRow> rows = model.BuildRows(nullptr);
    const AttributePageRow* status = Find(rows, 180);
    ASSERT_NE(status, nullptr);
    // The smaller of 2 and the real size is taken because the last case has an empty list, where
    // begin() + 2 would lie past the end.
    std::vector<uint32_t> firstTwo(status->choiceColors.begin(),
                                   status->choiceColors.begin() + std::min<size_t>(2, status->choiceColors.size()));
    EXPECT_EQ(firstTwo, c.firstTwo) << c.colored << " " << c.projectColors;
  }
}

TEST_F(AttributePageModelTest, ANewRequirementShowsThePredictedIdWithItsPrefixAndNeverWritesIt) {
  com::ComPtr<tessaly::_AutoIDCounter> counter = h_.data->GetAutoIDCounter();
  ASSERT_TRUE(counter);
  counter->put_AutoIDType(tessaly::AutoIDByCategory);
  h_.session.OptionMap["AddPackageID"] = "true";
  // A requirement not stored yet, so its ID can only come from the counter. The category is set
  // before the model is asked, as the counter runs by category here.
  EditorController& editor = Editor(0);
  editor.SetNewRequirementCategory(0);
  AttributePageModel model(false, editor);
  const std::vector<AttributePageRow> rows = model.BuildRows(nullptr);
  const AttributePageRow* id = Find(rows, 177);
  ASSERT_NE(id, nullptr);
  // Asked with no requirement and parent 0, the same state the controller is in. The expected text
  // is built from this result, so the test does not depend on the project having a package ID.
  const std::string prefix = GetPackageIDPrefix(*h_.data, h_.session, nullptr, 0);
  // Taken before the model is asked. The comparisons below hold only if neither this call nor
  // StoredText moves the counter on; otherwise the model would show a later number than next.
  const std::string next = counter->GetNewCounter(0, editor.GetNewRequirementCategory());
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(model.StoredText(*id), prefix + next);
  EXPECT_EQ(model.StoredText(*id), prefix + next) << "only shown: the counter did not advance";
  EXPECT_TRUE(model.IsAutoID());

  // A stored requirement's ID typed over is left alone while the counter is on.
  EditorController& stored = Editor(all_[1]->get_TLAID());
  AttributePageModel storedModel(false, stored);
  // The rows describe attributes and not values, so those built by the first model serve here. The
  // texts come from storedModel and so belong to the stored requirement.
  ItemValues items = Loaded(storedModel, rows);
  items.values[177].text = "TYPED-1";
  const std::string before = all_[1]->GetRequirementID();
  // Apply succeeds: a typed ID is passed over and is no reason to refuse the save.
  ASSERT_TRUE(storedModel.Apply(rows, items)) << ::testing::PrintToString(boxes_.Texts());
  EXPECT_EQ(all_[1]->GetRequirementID(), before);

  // The same model and row are used again, so the change shows that the counter type is looked up
  // at each call.
  counter->put_AutoIDType(tessaly::AutoIDNone);
  EXPECT_EQ(model.StoredText(*id), "") << "no counter: a new requirement's ID starts empty";
}

TEST_F(AttributePageModelTest, ThePrefixIsShownAndRemovedOnlyWhileStillLeading) {
  // With the counter on, a typed ID would be ignored, as the test above shows, and the stored IDs
  // compared below could not change.
  h_.data->GetAutoIDCounter()->put_AutoIDType(tessaly::AutoIDNone);
  h_.session.OptionMap["AddPackageID"] = "true";
  com::ComPtr<_Requirement> r = all_[0];
  GivePackageId(*r, "PK-");
  const std::string prefix = GetPackageIDPrefix(*h_.data, h_.session, r.Get(), 0);
  ASSERT_FALSE(prefix.empty()) << "the fixture's package has an ID";
  AttributePageModel model(true, Editor(r->get_TLAID()));
  // Written by hand because the user-defined mode, in which this model works, does not list the
  // ID. StoredText and Apply go by the row they are given.
  const AttributePageRow idRow{177, "ID", 1, AttributeItemType::Edit, {}, {}};
  EXPECT_EQ(model.StoredText(idRow), prefix + r->GetRequirementID());

  // In the first case the text starts with the prefix, which is cut off, leaving "RQ-77". In the
  // second an X stands before it, so the prefix is no longer leading and the whole text is stored.
  const struct {
    std::string typed, stored;
  } cases[] = {{prefix + "RQ-77", "RQ-77"}, {"X" + prefix + "RQ-78", "X" + prefix + "RQ-78"}};
  for (const auto& c : cases) {
    // Holds the one item that matches the one row passed to Apply.
    ItemValues items;
    items.values[177] = {c.typed, false};
    ASSERT_TRUE(model.Apply({idRow}, items));
    EXPECT_EQ(r->GetRequirementID(), c.stored);
  }
}

TEST_F(AttributePageModelTest, ChangesAreComparedWithTheStoredTextByItemKind) {
  AttributePageModel model(false, Editor(all_[0]->get_TLAID()));
  const std::vector<AttributePageRow> rows = model.BuildRows(nullptr);
  const ItemValues loaded = Loaded(model, rows);
  // The base for the checks below: a value just loaded must not count as changed for any kind of
  // item, or each save would write it again.
  for (const AttributePageRow& r : rows) EXPECT_FALSE(model.IsChanged(r, loaded.State(r.id))) << r.caption;
  const AttributePageRow& lock = *Find(rows, 220);
  const AttributePageRow& due = *Find(rows, 184);
  const AttributePageRow& status = *Find(rows, 180);
  // A check item is compared by its flag. Negating the loaded flag makes a change whatever the
  // state in the fixture.
  EXPECT_TRUE(model.IsChanged(lock, {"", !loaded.State(220).checked}));
  // For a due date the flag tells whether there is a date, and the text gives the day as
  // year-month-day.
  EXPECT_TRUE(model.IsChanged(due, {"2030-01-02", true})) << "a due date set where none was";
  EXPECT_TRUE(model.IsChanged(status, {status.choices.back() + "x", false}));
  // Set on the object without storing it. The next two checks follow the new date, so the
  // comparison reads the requirement now and not a copy made when the rows were loaded.
  all_[0]->put_TimeLimit(valdo::com::OleDateFromParts(2031, 5, 6));
  EXPECT_FALSE(model.IsDueDateChanged("2031-05-06"));
  EXPECT_TRUE(model.IsDueDateChanged("2031-05-07"));
  EXPECT_TRUE(model.IsChanged(due, {"", false})) << "the due date removed";
}

TEST_F(AttributePageModelTest, UnlockingAsksAsTheStateAtLoadRequires) {
  const std::string approve = h_.session.Option("ApproveStatus");
  ASSERT_FALSE(approve.empty());
  com::ComPtr<_Requirement> locked = all_[0];
  // Locked by the flag alone, with the status untouched. This is the first of two reasons for a
  // lock, and each has its own question.
  locked->put_IsLocked(true);
  ASSERT_TRUE(locked->UpdateWithRelation(false)) << locked->GetLastError();
  {
    AttributePageModel model(false, Editor(locked->get_TLAID()));
    // Has to come before OnLockChanged, since the question depends on the state recorded here and
    // not on the check box.
    model.ReadLoadFlags();
    EXPECT_TRUE(model.LockedAtLoad());
    EXPECT_FALSE(model.StatusLockedAtLoad());
    // Answers are matched by text, and the first 20 characters of the resource string are enough
    // to tell which question is meant.
    boxes_.Answer(ResourceString(358).substr(0, 20), IDNO);
    // A No takes the click back and is not remembered, so the next attempt asks again.
    EXPECT_EQ(model.OnLockChanged(false), AttributePageModel::LockAnswer::Revert);
    boxes_.Answer(ResourceString(358).substr(0, 20), IDYES);
    EXPECT_EQ(model.OnLockChanged(false), AttributePageModel::LockAnswer::Proceed);
    EXPECT_EQ(model.OnLockChanged(true), AttributePageModel::LockAnswer::Proceed);
    EXPECT_EQ(model.OnLockChanged(false), AttributePageModel::LockAnswer::Proceed) << "confirmed once";
    // One box for the No and one for the Yes. Locking again and unlocking after the Yes showed
    // none.
    EXPECT_EQ(boxes_.Shown().size(), 2u);
  }
  boxes_.Clear();
  // A second requirement, locked by its status this time. The first cannot serve, as its lock flag
  // is set.
  com::ComPtr<_Requirement> approved = all_[1];
  approved->put_Status(approve);
  ASSERT_TRUE(approved->UpdateWithRelation(false)) << approved->GetLastError();
  AttributePageModel model(false, Editor(approved->get_TLAID()));
  model.ReadLoadFlags();
  EXPECT_TRUE(model.StatusLockedAtLoad());
  boxes_.Answer(ResourceString(240).substr(0, 20), IDNO);
  EXPECT_EQ(model.OnLockChanged(false), AttributePageModel::LockAnswer::Revert);
  EXPECT_FALSE(model.UnlockWithStatusReset());
  boxes_.Answer(ResourceString(240).substr(0, 20), IDYES);
  // After the Yes the answer differs from the plain lock: the caller is told to reset the status
  // too, and UnlockWithStatusReset keeps that decision. After the No it stayed false.
  EXPECT_EQ(model.OnLockChanged(false), AttributePageModel::LockAnswer::ResetStatus);
  EXPECT_TRUE(model.UnlockWithStatusReset());
  EXPECT_EQ(boxes_.Shown().size(), 2u);
  EXPECT_EQ(model.InitialStatus(), h_.session.Option("InitialStatus"));
}

TEST_F(AttributePageModelTest, ClearingReviewRequiredAsksOnlyWhileReviewSourcesExist) {
  for (bool withSources : {true, false}) {
    SCOPED_TRACE(withSources);
    boxes_.Clear();
    // Both helpers can return null after recording a failure, so the check below ends the test
    // before r is used.
    com::ComPtr<_Requirement> r = withSources ? ReviewSource() : NotReviewSource();
    ASSERT_TRUE(r);
    AttributePageModel model(false, Editor(r->get_TLAID()));
    model.ReadLoadFlags();
    EXPECT_TRUE(model.OnReviewRequiredChanged(true)) << "checking never asks";
    boxes_.Answer("\"Source Requirement List", IDNO);
    // With sources the question appears and the No refuses the change, so the result is false.
    // Without sources nothing is asked, the prepared No goes unused and the result is true.
    EXPECT_EQ(model.OnReviewRequiredChanged(false), !withSources);
    boxes_.Answer("\"Source Requirement List", IDYES);
    EXPECT_TRUE(model.OnReviewRequiredChanged(false));
    EXPECT_TRUE(model.OnReviewRequiredChanged(false)) << "asked once at most";
    // With sources there is one box for the No and one for the Yes. The last call asks nothing, as
    // the Yes was remembered.
    EXPECT_EQ(boxes_.Shown().size(), withSources ? 2u : 0u);
  }
}

TEST_F(AttributePageModelTest, TheFinishStatusAsksAndLocksAndTheApproveStatusNeedsApproval) {
  const std::string finish = h_.session.Option("FinishStatus");
  const std::string approve = h_.session.Option("ApproveStatus");
  ASSERT_FALSE(finish.empty());
  com::ComPtr<_Requirement> r = all_[0];
  AttributePageModel model(false, Editor(r->get_TLAID()));
  model.ReadLoadFlags();
  const std::vector<AttributePageRow> rows = model.BuildRows(nullptr);
  ItemValues items = Loaded(model, rows);
  // Checked by hand beforehand, so that it can be seen to stay after the No and to be cleared
  // after the Yes.
  items.values[365].checked = true;
  items.values[180].text = finish;
  const std::string status = r->get_Status();

  boxes_.Answer("If you assign this status", IDNO);
  // The question comes before any writing: the No leaves the stored status and the items as they
  // were, so the same items can be applied again below.
  EXPECT_FALSE(model.Apply(rows, items));
  EXPECT_EQ(r->get_Status(), status) << "nothing written";
  EXPECT_TRUE(items.values[365].checked);

  boxes_.Answer("If you assign this status", IDYES);
  // The Yes does more than store the status. Apply also checks 220 and clears 365 in the items,
  // and the requirement ends up locked.
  ASSERT_TRUE(model.Apply(rows, items)) << ::testing::PrintToString(boxes_.Texts());
  EXPECT_TRUE(items.values[220].checked);
  EXPECT_FALSE(items.values[365].checked);
  EXPECT_EQ(r->get_Status(), finish);
  EXPECT_TRUE(r->get_IsLocked());

  boxes_.Clear();
  // The precondition of the refusal: the approve status may be set only on a requirement that is
  // approved already. This one shows a message and asks nothing.
  ASSERT_FALSE(r->get_IsApproved());
  items.values[180].text = approve;
  EXPECT_FALSE(model.Apply(rows, items));
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0], ResourceString(238));
}

TEST_F(AttributePageModelTest, ARefusedValueStopsTheSaveWithTheReasonAndLeavesNothingWritten) {
  // The requirement object refuses the approve status it was given (its own copy of the
  // special statuses); the page's own rule, by the session's option, lets it through here.
  Define({{60001, "Owner", 1, ""}});
  // Read before the option is overwritten on the next line, because the test needs the real
  // approve status and puts it back later.
  const std::string approve = h_.session.Option("ApproveStatus");
  h_.session.OptionMap["ApproveStatus"] = "Reviewed";
  com::ComPtr<_Requirement> r = all_[0];
  AttributePageModel model(false, Editor(r->get_TLAID()));
  model.ReadLoadFlags();
  const std::vector<AttributePageRow> rows = model.BuildRows(nullptr);
  ItemValues items = Loaded(model, rows);
  // Together with the version below, this gives the save something to write besides the status, so
  // that a half-finished save would be visible in the requirement.
  items.values[60001].text = "team B";
  items.values[217].text = "9.9";  // written before the status
  items.values[180].text = approve;
  const std::string status = r->get_Status();
  const std::string version = r->get_Version();
  EXPECT_FALSE(model.Apply(rows, items));
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  // rfind with position 0 tests whether the text starts with this. The rest of the message is not
  // compared.
  EXPECT_EQ(boxes_.Texts()[0].rfind("Error occurred.(", 0), 0u) << boxes_.Texts()[0];
  EXPECT_EQ(r->get_Status(), status);
  EXPECT_EQ(r->get_Version(), version) << "the object was read back";
  EXPECT_EQ(r->GetExtendedAttribute("Owner"), "");

  // An approved requirement keeps its approve status: unchanged, it is not written again.
  h_.session.OptionMap["ApproveStatus"] = approve;
  r->put_IsApproved(true);
  ASSERT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
  // Reads the requirement back from the project, so the next line checks the stored status and not
  // just the value in memory.
  ASSERT_TRUE(r->Refresh());
  ASSERT_EQ(r->get_Status(), approve);
  boxes_.Clear();
  // Loaded afresh, because the old items still hold the refused values. The status item now equals
  // the stored one and is not written.
  items = Loaded(model, rows);
  items.values[60001].text = "team C";
  EXPECT_TRUE(model.Apply(rows, items)) << ::testing::PrintToString(boxes_.Texts());
  EXPECT_EQ(r->GetExtendedAttribute("Owner"), "team C");
}

TEST_F(AttributePageModelTest, NumbersAndDueDatesAreCheckedBeforeAnythingIsWritten) {
  // Owner is defined before Cost. If checking and writing went row by row, Owner would already be
  // stored when Cost is refused.
  Define({{60001, "Owner", 1, ""}, {60002, "Cost", 2, ""}});
  com::ComPtr<_Requirement> r = all_[0];
  AttributePageModel model(true, Editor(r->get_TLAID()));
  std::vector<AttributePageRow> rows = model.BuildRows(nullptr);
  // A leading zero, a leading space, a lone minus sign and trailing letters are refused, while a
  // minus sign before digits is accepted.
  const struct {
    const char* cost;
    bool saved;
  } numbers[] = {{"12", true}, {"-3", true}, {"012", false}, {" 12", false}, {"", false}, {"-", false}, {"1x", false}};
  for (const auto& c : numbers) {
    boxes_.Clear();
    ItemValues items = Loaded(model, rows);
    // A different Owner for each case makes an unwanted write visible. After "-3" is saved Owner
    // is "by -3", and the refused "012" must leave it so and not turn it into "by 012".
    items.values[60001].text = std::string("by ") + c.cost;
    items.values[60002].text = c.cost;
    const std::string owner = r->GetExtendedAttribute("Owner");
    EXPECT_EQ(model.Apply(rows, items), c.saved) << c.cost;
    if (c.saved) {
      EXPECT_EQ(r->GetExtendedAttribute("Cost"), c.cost);
      continue;
    }
    ASSERT_EQ(boxes_.Texts().size(), 1u) << c.cost;
    EXPECT_EQ(boxes_.Texts()[0], "Cost convert to number is failed.");
    EXPECT_EQ(r->GetExtendedAttribute("Owner"), owner) << "nothing written before the refusal";
  }

  // Works on the controller of the first model, and so on the same requirement. The other mode is
  // needed because the due date is not a user attribute.
  AttributePageModel all(false, *editors_.back());
  rows = all.BuildRows(nullptr);
  ItemValues items = Loaded(all, rows);
  const double due = r->get_TimeLimit();
  // There is no month 31, and the text is not in year-month-day form. Cost was loaded as the "-3"
  // saved last, so the date is the one value to be refused.
  items.values[184] = {"31.31.2031", true};
  items.values[60001].text = "not stored";
  boxes_.Clear();
  EXPECT_FALSE(all.Apply(rows, items));
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0], "Date Due convert to number is failed.");
  EXPECT_EQ(r->get_TimeLimit(), due);
  EXPECT_NE(r->GetExtendedAttribute("Owner"), "not stored");

  // The same items with a valid date now go through, which shows that the date alone had stopped
  // the save.
  items.values[184] = {"2031-05-06", true};
  ASSERT_TRUE(all.Apply(rows, items));
  EXPECT_EQ(r->get_TimeLimit(), valdo::com::OleDateFromParts(2031, 5, 6));
  // An OLE date counts days, with the time as the fraction: 18:30 adds 18.5 / 24, about 0.77. The
  // item still holds 2031-05-06, so comparing the full number with the item's day would report a
  // change and cut the time off.
  const double evening = valdo::com::OleDateFromParts(2031, 5, 6, 18, 30, 0);
  r->put_TimeLimit(evening);
  ASSERT_TRUE(all.Apply(rows, items));
  EXPECT_EQ(r->get_TimeLimit(), evening) << "the time of day on the same day is kept";
  // The text still names a day, but the cleared flag decides: the date is removed and stored as 0.
  items.values[184] = {"2031-05-06", false};
  ASSERT_TRUE(all.Apply(rows, items));
  EXPECT_EQ(r->get_TimeLimit(), 0.0);
}

TEST_F(AttributePageModelTest, ComputedAttributesUseThePageValuesInDefinitionOrder) {
  // Total uses Grade and Cost, and Twice uses Total, so Twice can be right only if Total is
  // computed first.
  Define({{60001, "Grade", 4, "3 - high,word-2,none"}, {60002, "Cost", 2, ""}, {60003, "Total", 512, "$Grade+$Cost"},
          {60004, "Twice", 512, "$Total*2"}});
  AttributePageModel model(true, Editor(all_[0]->get_TLAID()));
  const std::vector<AttributePageRow> rows = model.BuildRows(nullptr);
  // The number is taken from within the choice text: "3 - high" gives 3, "word-2" gives -2 with
  // its minus sign, and "none", without digits, gives 0.
  const struct {
    const char* grade;
    double value;
  } grades[] = {{"3 - high", 3}, {"word-2", -2}, {"none", 0}};
  for (const auto& g : grades) {
    // Holds items for Grade and Cost alone. Total and Twice have none, so their values must come
    // from the formulas.
    ItemValues items;
    items.values[60001] = {g.grade, false};
    items.values[60002] = {"10", false};
    CalcValues variables;
    model.CollectPriorityVariables(items, variables);
    EXPECT_EQ(variables["Grade"], g.value) << g.grade;
    // For "3 - high" Total is 3 + 10 = 13 and Twice is 26. For "word-2" they are 8 and 16, for
    // "none" 10 and 20.
    EXPECT_EQ(variables["Total"], g.value + 10);
    EXPECT_EQ(variables["Twice"], 2 * (g.value + 10)) << "the second sees the first";
    const auto texts = model.CalculatedTexts(rows, variables);
    // Two of the four rows are computed, and only these are returned, as pairs of attribute number
    // and text. Whole values are written without decimals, so 13 gives "13".
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], std::make_pair(int32_t{60003}, std::to_string(static_cast<int>(g.value + 10))));
  }
}

TEST_F(AttributePageModelTest, AStoredRequirementGivesItsChoiceNumbersAndComputedValues) {
  Define({{60001, "Grade", 4, "1 low,2 mid,none"}, {60002, "Total", 512, "$Grade*10"},
          {60003, "Twice", 512, "$Total*2"}});
  const AttributeValueSources sources{h_.data.get(), &h_.session};
  const struct {
    const char* grade;
    double value;
  } grades[] = {{"1 low", 1}, {"2 mid", 2}, {"none", 0}};
  for (const auto& g : grades) {
    // Set on the object and not stored. The table below follows it, so the values are read from
    // the object in memory.
    all_[0]->SetExtendedAttribute("Grade", g.grade);
    const std::unique_ptr<CalcValues> table = GetPriorityValueVariables(sources, all_[0].Get());
    EXPECT_EQ(table->at("Grade"), g.value) << g.grade;
    // "2 mid" gives Grade 2, Total 20 and Twice 40. The results match the order of definition, as
    // with the page's own values above.
    EXPECT_EQ(table->at("Total"), 10 * g.value);
    EXPECT_EQ(table->at("Twice"), 20 * g.value) << "the second sees the first";
  }
  // Without a requirement the result is an empty table and not a null pointer, so callers can look
  // into it directly.
  EXPECT_TRUE(GetPriorityValueVariables(sources, nullptr)->empty());
}

}  // namespace
}  // namespace dorvane::testing
