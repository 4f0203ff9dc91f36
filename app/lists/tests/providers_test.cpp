// The providers over one fixture tree: which rows every list kind yields for each target, the
// column-set key, titles and Clone.
#include <gtest/gtest.h>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "lists/itemlistdatas.h"
#include "lists/packagelistdatas.h"
#include "lists/relationshipdatas.h"
#include "lists/requirementlistdatas.h"
#include "listfixture.h"
#include "resources/stringtable.h"
#include "search/listfilterdialog.h"
#include "search/searchreqdialog.h"
#include "data/datacallerror.h"

#include <algorithm>

namespace dorvane {
namespace {

using Names = std::vector<std::string>;
namespace storage = valdo::modeltool::storage;

// Checks the list providers against one small project. A test asks the fixture for a provider of
// some kind and target, has Walk fill it and compares the names it yields, in order. The same
// providers are then asked directly about membership, titles, column sets, filter dialogs and
// clones. Targets are handles looked up by name, and options are read from the shared session, so
// a test can change them between two walks.
class Providers : public testing::ListFixture {};

struct WalkRow {
  ListDataKind kind;
  const char* target;  // "" none, else a package or requirement name
  Names rows;
};

TEST_F(Providers, EveryKindYieldsItsRowsInWalkOrder) {
  // Requirements of a subpackage come before those of the package itself: Deep lies in P1sub and
  // precedes Plain, which is in P1. Change is a child of Plain and follows it directly.
  const Names all = {"Deep", "Plain", "Change", "Done", "Finished", "Traced", "Back"};
  const WalkRow table[] = {
      {ListDataKind::Base, "", {}},
      {ListDataKind::Base, "P1", {}},
      {ListDataKind::Child, "", {}},
      {ListDataKind::Child, "P1", {}},
      {ListDataKind::Requirement, "", all},
      {ListDataKind::Requirement, "P1", {"Deep", "Plain", "Change", "Done", "Finished"}},
      {ListDataKind::Requirement, "Plain", {"Plain", "Change"}},
      {ListDataKind::Change, "", {"Change"}},
      {ListDataKind::Change, "P2", {}},
      {ListDataKind::NoApproved, "", {"Finished"}},
      {ListDataKind::NoAssigned, "", {"Deep", "Change", "Done", "Finished", "Traced", "Back"}},
      {ListDataKind::NoAssigned, "Plain", {"Change"}},
      {ListDataKind::Priority, "P1", {"Deep", "Plain", "Change"}},
      {ListDataKind::ReviewRequired, "", {"Deep", "Traced"}},
      {ListDataKind::ReviewRequired, "P2", {"Traced"}},
      {ListDataKind::Todo, "", {"Deep", "Plain", "Change", "Traced", "Back"}},
      {ListDataKind::Todo, "Done", {}},
      {ListDataKind::MemberRequirements, "", {"Plain"}},
      {ListDataKind::AssignedMember, "", {"Plain"}},
      {ListDataKind::AssignedMember, "P2", {}},
      {ListDataKind::Comment, "P1", {"Plain"}},
      {ListDataKind::File, "", {"Change"}},  // below Plain, which has no file
      {ListDataKind::File, "Change", {"Change"}},
      {ListDataKind::File, "P2", {}},
      {ListDataKind::TestItem, "", {}},
      {ListDataKind::UMLItem, "", {}},
      {ListDataKind::Relation, "", {"Traced<-Back", "Back<-Traced"}},
      {ListDataKind::Relation, "P1", {}},
      {ListDataKind::Relationship, "Traced", {}},
      {ListDataKind::Depend, "Traced", {"Back", "Traced"}},
      {ListDataKind::Related, "Traced", {"Back", "Traced"}},
      {ListDataKind::Related, "P2", {}},
      {ListDataKind::Depend, "", {}},
      {ListDataKind::Package, "", {"Package 1", "P1", "P1sub", "P2"}},
  };
  // Selected before the loop makes its providers, because the member rows of the table expect
  // Plain with alice chosen.
  selectedMembers_ = {"alice"};
  for (const WalkRow& row : table) {
    const std::string target = row.target;
    // An empty name in the table stands for no target, passed as -1; it must not reach Handle,
    // which looks up a real element.
    auto provider = Provider(row.kind, target.empty() ? -1 : Handle(target));
    EXPECT_EQ(Walk(*provider), row.rows) << "kind " << static_cast<int>(row.kind) << " target '" << target << "'";
  }
}

TEST_F(Providers, TheSearchResultsWalkSubpackagesOnlyWhenAsked) {
  auto provider = Provider(ListDataKind::Search, Handle("P1"));
  auto& search = static_cast<CListChildSearchRecordDatas&>(*provider);
  EXPECT_EQ(Walk(search), Names{}) << "no dialog: nothing matches";
  // Summaries holding an "e": Change, Done, Finished and, in the subpackage, Deep; not Plain.
  CSearchReqDialog dialog(kSearchTreeMode, session_);
  // Stops the test if the condition is not taken, since the row lists below all depend on it.
  ASSERT_TRUE(dialog.SetCondition(178, "e"));
  dialog.SetSearchOptions(true, false, false, false);
  // The list consults the dialog at every walk, so the options changed further down take effect
  // without setting the dialog again.
  search.SetSearchDialog(&dialog);
  EXPECT_EQ(Walk(search), (Names{"Change", "Done", "Finished"})) << "the child of an unmatched requirement is found";
  dialog.SetSearchOptions(true, true, false, false);
  // Only the second option differs from the walk before, and it lets the walk enter P1sub. Deep
  // therefore joins the result, at the front.
  EXPECT_EQ(Walk(search), (Names{"Deep", "Change", "Done", "Finished"}));
  search.SetTarget(Handle("Change"));
  EXPECT_EQ(Walk(search), Names{}) << "the target itself is never a search result";
  search.SetTarget(Handle("Plain"));
  EXPECT_EQ(Walk(search), Names{"Change"});

  // The clone is taken while the target is Plain and keeps that target and its title. It does not
  // take over the dialog, so it would match nothing until given one of its own.
  auto copy = search.Clone();
  EXPECT_EQ(copy->kind(), ListDataKind::Search);
  EXPECT_EQ(static_cast<CListChildSearchRecordDatas&>(*copy).GetSearchDialog(), nullptr);
  EXPECT_EQ(copy->GetTargetId(), search.GetTargetId());
  EXPECT_EQ(copy->GetTitle(), search.GetTitle());
  // The status cache is shared by pointer, whereas the column list is a separate object of the
  // same length, so the two lists can differ in their columns later.
  EXPECT_EQ(copy->GetStatusCache(), cache_.get());
  EXPECT_NE(copy->GetAttributeList(), search.GetAttributeList());
  EXPECT_EQ(copy->GetAttributeList()->GetCount(), search.GetAttributeList()->GetCount());
}

TEST_F(Providers, EachListOffersItsFilterDialog) {
  // With both flags false the kind must offer a dialog that is not a CSearchReqDialog; with none
  // set it must return no dialog at all.
  const struct {
    ListDataKind kind;
    bool requirementDialog;
    bool none;
  } rows[] = {{ListDataKind::Requirement, true, false}, {ListDataKind::Depend, true, false},
              {ListDataKind::Comment, false, false},    {ListDataKind::Relation, false, true},
              {ListDataKind::Package, false, true},     {ListDataKind::TestItem, false, false}};
  for (const auto& r : rows) {
    // The provider is a temporary that dies at the end of this statement, so the dialog has to
    // stand without it.
    std::unique_ptr<CSearchDialog> dialog = Provider(r.kind)->CreateSearchDialog();
    EXPECT_EQ(!dialog, r.none) << static_cast<int>(r.kind);
    // A dynamic_cast of a null pointer gives null, so kinds without a dialog pass through here as
    // well.
    auto* req = dynamic_cast<CSearchReqDialog*>(dialog.get());
    EXPECT_EQ(req != nullptr, r.requirementDialog) << static_cast<int>(r.kind);
    if (req) {
      EXPECT_EQ(req->GetMode(), kListFilterMode);
    }
  }
  EXPECT_TRUE(dynamic_cast<CSearchCommentDialog*>(Provider(ListDataKind::Comment)->CreateSearchDialog().get()));
}

TEST_F(Providers, ARequirementWithAChangeHidesOnlyFromThePlainListAndOnlyWhenAsked) {
  // Both providers are made before the option is set, which shows that the value is not fixed at
  // construction.
  auto plain = Provider(ListDataKind::Requirement, Handle("P1"));
  auto change = Provider(ListDataKind::Change, Handle("P1"));
  session_.OptionMap["ListNotViewHaveChild"] = "TRUE";
  EXPECT_EQ(Walk(*plain), (Names{"Deep", "Change", "Done", "Finished"})) << "Plain left out, the change below it kept";
  // Change lists the same row with the option on: hiding applies to the plain requirement list,
  // not to this kind.
  EXPECT_EQ(Walk(*change), Names{"Change"});
  session_.OptionMap["ListNotViewHaveChild"] = "false";
  EXPECT_EQ(Walk(*plain), (Names{"Deep", "Plain", "Change", "Done", "Finished"})) << "read again at every fill";
}

TEST_F(Providers, AFinishedApprovedRequirementIsInNoneOfTheOpenLists) {
  auto done = Requirement("Done");
  // The fixture must really hold a requirement that is both finished and approved, otherwise the
  // exclusions below would prove nothing.
  ASSERT_TRUE(done->get_IsFinished() && done->get_IsApproved());
  for (ListDataKind kind : {ListDataKind::Todo, ListDataKind::Priority, ListDataKind::NoApproved}) {
    auto provider = Provider(kind, 0);
    EXPECT_FALSE(provider->IsRequirementInTarget(*done)) << static_cast<int>(kind);
    // The walk and the membership check are separate questions to the provider and have to agree,
    // or an element could be refused by one and listed by the other.
    Names rows = Walk(*provider);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Done"), 0) << static_cast<int>(kind);
  }
  // The counterexample: Finished is accepted, so the refusals above do not come from a provider
  // that refuses everything.
  EXPECT_TRUE(Provider(ListDataKind::NoApproved, 0)->IsRequirementInTarget(*Requirement("Finished")));
}

TEST_F(Providers, ATraceOverACycleEndsAndListsEachRequirementOnce) {
  // Traced and Back each relate to the other, so following the trace from Traced leads back to
  // Traced.
  auto depend = Provider(ListDataKind::Depend, Handle("Traced"));
  auto& trace = static_cast<CListRelationshipRecordDatas&>(*depend);
  auto top = trace.GetTopObject().As<tessaly::_ElementList>();
  ASSERT_TRUE(top);
  EXPECT_TRUE(trace.IsRequirementInTree(top.Get(), Handle("Back")));
  // Plain is not on the cycle, so the search has to visit everything reachable and still stop.
  EXPECT_FALSE(trace.IsRequirementInTree(top.Get(), Handle("Plain"))) << "ends although the trace is a cycle";
  // Walking this list does show Traced, reached again through Back, yet the membership check
  // leaves the target out.
  EXPECT_FALSE(trace.IsRequirementInTarget(*Requirement("Traced"))) << "the target itself is not in it";
  EXPECT_TRUE(trace.IsRequirementInTarget(*Requirement("Back")));
  EXPECT_FALSE(trace.IsRequirementInTarget(*Requirement("Deep")));
  // A null list is an error raised as DataCallError, not an empty tree answered with false.
  EXPECT_THROW(trace.IsRequirementInTree(nullptr, 1), DataCallError);
  EXPECT_EQ(trace.GetTitle(), "Src Req of %s");
  EXPECT_TRUE(trace.IsRelationship());
}

TEST_F(Providers, ThePackageListNeverShowsTheRootAndWritesNothingInAReadOnlyProject) {
  auto packages = Provider(ListDataKind::Package);
  EXPECT_FALSE(packages->IsPackageInTarget(*data_->GetRootPackage()));
  EXPECT_TRUE(packages->IsPackageInTarget(*Package("P1sub")));
  EXPECT_EQ(packages->GetAllDataTitle(), "All package");
  // Reads the stored positions through a connection of its own, so it sees what was written to the
  // file and not what the data object holds in memory. The inner query sorts by name to give the
  // joined text a stable order for comparison.
  auto positions = [&] {
    storage::Database db(path_, storage::Database::OpenMode::Existing);
    auto st = db.prepare("select group_concat(TPos) from (select TPos from t_package where Name in "
                         "('Package 1', 'P1', 'P2') order by Name)");
    st.step();
    return st.text(0);
  };
  const std::string before = positions();
  data_->m_bReadOnly = true;
  // The rows are the same as in a writable project; only the writing is held back.
  EXPECT_EQ(Walk(*packages), (Names{"Package 1", "P1", "P1sub", "P2"}));
  EXPECT_EQ(positions(), before) << "no renumbering in a read-only project";
  data_->m_bReadOnly = false;
  // Called for its side effect: filling the package list renumbers the stored positions.
  Walk(*packages);
  EXPECT_NE(positions(), before) << "renumbered where the project may change";
}

TEST_F(Providers, TheColumnSetComesFromTheNearestPackageWithASavedChoice) {
  struct Row {
    const char* target;
    const char* key;
  } rows[] = {
      {"P1", "Custom"},
      {"P1sub", "Custom"},  // "Unsaved" has no saved choice: the parent's set applies
      {"Plain", "Custom"},  // a requirement takes its package chain's
      {"Deep", "Custom"},
      {"P2", ""},
      {"Traced", ""},
  };
  // The lookup climbs from the target through its packages and takes the first saved choice. Deep
  // starts in P1sub, finds none there and gets Custom from P1; Traced finds none on its way and
  // ends with an empty key.
  for (const Row& r : rows) {
    auto provider = Provider(ListDataKind::Requirement, Handle(r.target));
    EXPECT_EQ(provider->GetColumnSetKey(), r.key) << r.target;
  }
  auto custom = Provider(ListDataKind::Requirement, Handle("P1"));
  ASSERT_EQ(custom->GetAttributeList()->GetCount(), 2);
  EXPECT_EQ(custom->GetAttributeList()->GetAt(1)->GetId(), 178);
  // Works at once on the existing provider: both the key and the column list change with no new
  // SetTarget.
  custom->SetIgnorePackageSettings(true);
  EXPECT_EQ(custom->GetColumnSetKey(), "");
  EXPECT_GT(custom->GetAttributeList()->GetCount(), 2) << "the default set";
  EXPECT_EQ(Provider(ListDataKind::Depend, Handle("Deep"))->GetColumnSetKey(), "") << "traces take no package setting";
}

TEST_F(Providers, TitlesAndThePriorityColumn) {
  EXPECT_EQ(Provider(ListDataKind::Requirement)->GetTitle(), "Requirements for %s");
  // The option blanks the title, checked on a newly made provider.
  session_.OptionMap["NotAddRequirementStringToTitle"] = "True";
  EXPECT_EQ(Provider(ListDataKind::Requirement)->GetTitle(), "");
  EXPECT_EQ(Provider(ListDataKind::Todo)->GetAllDataTitle(), "All To-Do lists");
  EXPECT_EQ(Provider(ListDataKind::Comment)->GetTitle(), "Comments for %s");
  auto named = Provider(ListDataKind::Requirement, Handle("P2"));
  EXPECT_EQ(named->GetTabName(), "P2");
  // The tab name follows the target, so clearing the target clears it too.
  named->SetTarget(0);
  EXPECT_EQ(named->GetTabName(), "");

  auto priority = Provider(ListDataKind::Priority, Handle("P1"));
  // P1 has a saved column set, yet this kind still puts column 244 first, enables it and sorts by
  // it.
  EXPECT_EQ(priority->GetAttributeList()->GetAt(0)->GetId(), 244);
  EXPECT_TRUE(priority->GetAttributeList()->IsColumnEnabled(244));
  EXPECT_FALSE(priority->GetAttributeList()->IsColumnEnabled(178));
  EXPECT_EQ(priority->GetSortAttribute(), 244);
  // Runs through every value from 0 to the count, so kinds must be numbered without gaps and each
  // needs a provider that reports its own kind, also after cloning.
  for (int k = 0; k < kListDataKindCount; ++k) {
    auto provider = Provider(static_cast<ListDataKind>(k));
    EXPECT_EQ(provider->kind(), static_cast<ListDataKind>(k));
    EXPECT_EQ(provider->Clone()->kind(), provider->kind());
  }
}

TEST_F(Providers, CreatedItemsBelongWhenTheirRequirementLiesBelowTheTarget) {
  auto comments = Provider(ListDataKind::Comment, Handle("P1"));
  auto list = Requirement("Plain")->GetCommentItemList();
  // Guards the GetAt(0) below, which needs one comment to be there.
  ASSERT_EQ(list->Count(), 1);
  const int32_t comment = list->GetAt(0)->get_TLAID();
  // The handle is that of the comment, not of a requirement; it belongs because its requirement,
  // Plain, lies in P1.
  EXPECT_TRUE(comments->ContainsElement(comment));
  EXPECT_TRUE(comments->CreateRecordById(comment));
  EXPECT_FALSE(Provider(ListDataKind::Comment, Handle("P2"))->ContainsElement(comment));
  // The target is the same as in the accepting case, so it is the kind of element that is refused
  // here.
  EXPECT_FALSE(Provider(ListDataKind::RequirementLog, Handle("P1"))->ContainsElement(comment));
  EXPECT_FALSE(comments->CreateRecordById(Handle("Plain"))) << "a requirement handle makes no comment row";
}

}  // namespace
}  // namespace dorvane
