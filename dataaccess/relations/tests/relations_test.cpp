// Relations between requirements over real projects on a file and on a server: AddRelation with its refusals and
// the written type and stereotype, DeleteRelation, relation states, the related-requirement
// lists with their cache, and relation lists typed as requirement IDs.
#include <gtest/gtest.h>

#include <algorithm>

#include "connection/dbconnection.h"
#include "package/tests/treebackends.h"
#include "manager/tlmanager.h"
#include "relations/tests/relationsfixture.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// One connector to create before a test's call. from and to are 0-based indices into reqs_, not
// displayed IDs: index 0 is the requirement shown as REQ00001. The connector runs from the first
// to the second.
struct Link {
  size_t from, to;
  const char* type;
};

// own is the index of the requirement the call is made on, opposite the one passed as its
// argument. With bit 1 of flag set, the relation starts at opposite, so {0, 1, flag 1} writes
// "1>0".
struct AddCase {
  const char* name;
  std::vector<Link> existing;
  size_t own, opposite;
  int32_t flag;
  bool result;
  const char* lastError;
  const char* added;  // the connector written, "" when none
};

class AddRelationCases : public CasesOnBackends<AddCase, RelationsProject> {};

// Relations() gives each connector as "from>to:type:stereotype;". Comparing with the text from
// before the call plus c.added proves two things at once: a refusal leaves the project as it was,
// and a success appends exactly one connector without touching the others.
TEST_P(AddRelationCases, RefusesSelfAndDuplicatesInEitherDirection) {
  const AddCase& c = Param();
  for (const Link& l : c.existing) Connect(l.from, l.to, l.type);
  std::string before = Relations();
  EXPECT_EQ(reqs_[c.own]->AddRelation(HandleOf(c.opposite), c.flag), c.result);
  EXPECT_EQ(reqs_[c.own]->GetLastError(), c.lastError);
  EXPECT_EQ(Relations(), before + c.added);
}

// Which refusal comes back depends on the direction being asked for, not on who asks. "Defined
// Already" means an existing relation runs the same way as the new one, "Defined Reverse" that it
// runs against it. With flag 1, requirement 0 asks for 1>0, so an existing 1>0 is "Defined
// Already" and an existing 0>1 is "Defined Reverse". Dependency, Nesting and Aggregation block a
// new relation whatever type it would get; Realisation does not.
VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, AddRelationCases,
    AddCase{"self", {}, 0, 0, 0, false, "MSG:356", ""},
    AddCase{"new", {}, 0, 1, 0, true, "", "0>1:Dependency:;"},
    AddCase{"reverse_flag_starts_at_the_opposite", {}, 0, 1, 1, true, "", "1>0:Dependency:;"},
    AddCase{"defined_already", {{0, 1, "Dependency"}}, 0, 1, 0, false, "Defined Already", ""},
    AddCase{"defined_already_of_another_relation_type", {{0, 1, "Nesting"}}, 0, 1, 0, false, "Defined Already", ""},
    AddCase{"defined_reverse", {{1, 0, "Aggregation"}}, 0, 1, 0, false, "Defined Reverse", ""},
    AddCase{"reverse_flag_swaps_the_tests", {{1, 0, "Dependency"}}, 0, 1, 1, false, "Defined Already", ""},
    AddCase{"reverse_flag_meets_a_forward_relation", {{0, 1, "Dependency"}}, 0, 1, 1, false, "Defined Reverse", ""},
    AddCase{"other_connector_types_do_not_count", {{0, 1, "Realisation"}}, 0, 1, 0, true, "", "0>1:Dependency:;"},
    AddCase{"relations_to_others_do_not_count", {{0, 2, "Dependency"}, {3, 0, "Dependency"}}, 0, 1, 0, true, "",
        "0>1:Dependency:;"});

// typeFlagOption and typeOption are the raw texts the option reader returns, so a case can also
// feed malformed values. written is the full Relations() text, as no connector exists before the
// call.
struct KindCase {
  const char* name;
  bool sysml;
  int32_t flag;
  const char* typeFlagOption;
  const char* typeOption;
  const char* written;
};

class RelationKinds : public CasesOnBackends<KindCase, RelationsProject> {};

TEST_P(RelationKinds, TypeAndStereotypeFollowTheFlagTheOptionsAndSysML) {
  const KindCase& c = Param();
  Globals().SysMLMode = c.sysml;
  std::string flagOption = c.typeFlagOption, typeOption = c.typeOption;
  // The lambda captures both strings by value, so the reader holds its own copies and does not
  // depend on the locals of this test body. Any other option name reads as empty.
  ProjectSettings::SetReaders({.option =
                                   [=](const std::string& n) {
                                     if (n == "AutoAddRelTypeFlag") return flagOption;
                                     if (n == "AutoAddRelType") return typeOption;
                                     return std::string();
                                   },
                               .addCategoryPrefix = {}});
  ASSERT_TRUE(reqs_[0]->AddRelation(HandleOf(1), c.flag)) << reqs_[0]->GetLastError();
  EXPECT_EQ(Relations(), c.written);
}

// Flag is a set of bits: 1 reverses the direction, 2 makes a trace, 16 lets the options choose the
// type. The options count only with bit 16 set and the first one exactly "true"; then "1" gives
// Aggregation and "2" Nesting, while empty or non-numeric text falls back to Dependency. In SysML
// mode a Dependency gets deriveReqt, but bit 2 comes first: 16 | 2 still writes a Dependency with
// stereotype trace. Flag 3 is 1 | 2, a trace that starts at the opposite requirement.
VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, RelationKinds,
    KindCase{"plain", false, 0, "true", "2", "0>1:Dependency:;"},
    KindCase{"sysml_dependency_derives", true, 0, "", "", "0>1:Dependency:deriveReqt;"},
    KindCase{"options_nesting", false, 16, "true", "2", "0>1:Nesting:;"},
    KindCase{"options_aggregation_in_sysml_has_no_stereotype", true, 16, "true", "1",
             "0>1:Aggregation:;"},
    KindCase{"options_flag_must_be_lower_case", false, 16, "True", "2", "0>1:Dependency:;"},
    KindCase{"options_type_empty", false, 16, "true", "", "0>1:Dependency:;"},
    KindCase{"options_type_not_a_number", false, 16, "true", "x", "0>1:Dependency:;"},
    KindCase{"trace_wins_over_options_and_sysml", true, 16 | 2, "true", "2", "0>1:Dependency:trace;"},
    KindCase{"main_program_trace_flag_3", false, 3, "", "", "1>0:Dependency:trace;"});

class RelationLists : public OnBackends<RelationsProject> {};

TEST_P(RelationLists, WithADirectConnectionTheRelationIsInsertedBySql) {
  Globals().DirectConnection = OpenDirectConnection(path_);
  // SQLite or PostgreSQL: not one of the types written through the tool
  ASSERT_EQ(Globals().DatabaseType, OnServer() ? 4 : 11);
  Globals().SysMLMode = true;
  ASSERT_TRUE(reqs_[2]->AddRelation(HandleOf(3), 0)) << reqs_[2]->GetLastError();
  EXPECT_EQ(Relations(), "2>3:Dependency:deriveReqt;");
  // The inserted row must also carry the columns that Relations() does not show. 38 is the length
  // of a GUID in braces: 32 hex digits, 4 hyphens and 2 braces.
  EXPECT_EQ(Rows("select Direction, SourceAccess, DestAccess, length(tl_guid) from t_connector"),
            "Source -> Destination|Public|Public|38|;");
  // The duplicate test must find the row written by SQL just as it finds a connector made through
  // the tool.
  EXPECT_FALSE(reqs_[2]->AddRelation(HandleOf(3), 0));
  EXPECT_EQ(reqs_[2]->GetLastError(), "Defined Already");
}

// The handle passed is that of a package, yet the connector must end at the element belonging to
// that package. Relations() prints an end that is none of the fixture's requirements as "#" and
// its element ID, hence the "0>#" in the expected text.
TEST_P(RelationLists, ARelationToAPackageEndsAtThePackagesElement) {
  auto package = PackageOf(fixture_.packageIds[1]);
  ASSERT_TRUE(reqs_[0]->AddRelation(package->get_TLAID(), 0)) << reqs_[0]->GetLastError();
  int32_t packageElement = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[1]))->get_Element()->get_ElementID();
  EXPECT_EQ(Relations(), "0>#" + std::to_string(packageElement) + ":Dependency:;");
}

// Requirement 0 changed by a change requirement hanging below it.
class ChangeRequirementRelations : public OnBackends<RelationsProject> {
 protected:
  // The base SetUp has to come first, because the package IDs and ElementIdOf(0) used here come
  // from it. The IsChange tag is stored before the Requirement object is made from the element. If
  // the final assert fails, the test body is not run, so the tests can rely on change_ being a
  // change requirement.
  void SetUp() override {
    RelationsProject::SetUp();
    auto element = AddToolElement(fixture_.packageIds[0], "Change of 1", "Requirement", ElementIdOf(0), 5);
    auto tag = element->get_TaggedValues()->AddNew("IsChange", "TaggedValue").As<tool::ITaggedValue>();
    tag->put_Value("True");
    tag->Update();
    changeElement_ = element->get_ElementID();
    change_ = RequirementOf(changeElement_);
    ASSERT_TRUE(change_->get_IsChange());
  }
  int32_t changeElement_ = 0;
  ComPtr<Requirement> change_;
};

// For an ordinary relation a change requirement is replaced by its parent at either end: change_
// to 1 is written as 0>1, and 2 to change_ as 2>0. Relating it to its own parent therefore counts
// as relating a requirement to itself, and both AddRelation and DeleteRelation refuse with
// MSG:356.
TEST_P(ChangeRequirementRelations, TheParentCarriesTheRelationsOfAChangeRequirement) {
  ASSERT_TRUE(change_->AddRelation(HandleOf(1), 0)) << change_->GetLastError();
  ASSERT_TRUE(reqs_[2]->AddRelation(change_->get_TLAID(), 0)) << reqs_[2]->GetLastError();
  EXPECT_EQ(Relations(), "0>1:Dependency:;2>0:Dependency:;");
  EXPECT_FALSE(change_->AddRelation(HandleOf(0), 0));
  EXPECT_EQ(change_->GetLastError(), "MSG:356");
  EXPECT_FALSE(change_->DeleteRelation(HandleOf(0)));
  EXPECT_EQ(change_->GetLastError(), "MSG:356");
  // The main program's trace from the changed requirement to its new change requirement.
  ASSERT_TRUE(reqs_[0]->AddRelation(change_->get_TLAID(), 3)) << reqs_[0]->GetLastError();
  // A trace is the exception: it stays on the change requirement's own element. Flag 3 also
  // reverses it, so the connector starts at the change requirement and ends at requirement 0.
  EXPECT_EQ(Relations(), "0>1:Dependency:;2>0:Dependency:;#" + std::to_string(changeElement_) + ">0:Dependency:trace;");
}

// Kind is a set of bits too: 1 asks for incoming instead of outgoing relations, and 4 keeps change
// requirements and their parents in the list. Kind 5 is 4 | 1, so change_ then sees the trace
// coming in from its parent REQ00001, which kind 1 leaves out.
TEST_P(ChangeRequirementRelations, ListsLeaveChangeRequirementsOutUnlessKindFourKeepsThem) {
  ASSERT_TRUE(reqs_[0]->AddRelation(change_->get_TLAID(), 2));  // a trace, kept on the change requirement
  ASSERT_TRUE(reqs_[0]->AddRelation(HandleOf(1), 0));
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(0)), "REQ00002");
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(4)), change_->GetRequirementID() + " REQ00002");
  EXPECT_EQ(IdsOf(change_->GetRelatedRequirements(1)), "");  // its parent is left out
  EXPECT_EQ(IdsOf(change_->GetRelatedRequirements(5)), "REQ00001");
}

TEST_P(ChangeRequirementRelations, AHeldReadGivesEveryListOfEveryKindAsTheReadOfOneRequirement) {
  // Every filter the lists apply: the relation types, target object types at the other end
  // only, Dirty states (one connector with two, one with "0"), change requirements and the
  // parent of one, the trash and an element no requirement was made for.
  Connect(0, 1);
  Connect(1, 0, "Aggregation");
  Connect(0, 2, "Nesting");
  Connect(2, 3, "Realisation");
  Connect(3, 1);
  Connect(1, 2);
  ASSERT_TRUE(reqs_[0]->AddRelation(change_->get_TLAID(), 2));
  ASSERT_TRUE(change_->AddRelation(HandleOf(2), 2));
  ConnectElement(1, changeElement_);
  ConnectElement(2, AddToolElement(fixture_.packageIds[0], "A note", "Note")->get_ElementID());
  ConnectElement(3, AddToolElement(fixture_.packageIds[1], "REQ00099 - Not listed")->get_ElementID());
  ASSERT_TRUE(reqs_[0]->SetRelationState(HandleOf(1), "Dirty", "1"));
  ASSERT_TRUE(reqs_[3]->SetRelationState(HandleOf(1), "Dirty", "1"));
  ASSERT_TRUE(reqs_[1]->SetRelationState(HandleOf(2), "Dirty", "0"));
  // Copies each Dirty row whose value is '1', so the connectors 0>1 and 3>1 now carry the state
  // twice, while the one set to "0" keeps a single row. A list that joins connectors with their
  // states then names the same requirement twice, and the held read has to reproduce that as well.
  Repository().Execute("insert into t_connectortag(ElementID, Property, " + GlobalFunctions::QuoteColumnName("VALUE") +
                       ") select ElementID, Property, " + GlobalFunctions::QuoteColumnName("VALUE") +
                       " from t_connectortag where Property = 'Dirty' and " + GlobalFunctions::QuoteColumnName("VALUE") +
                       " = '1'");
  auto trash = AddToolPackage(fixture_.packageIds[0], "Trash");
  const int32_t trashedElement = AddToolElement(trash->get_PackageID(), "REQ00098 - Trashed")->get_ElementID();
  ComPtr<Requirement> trashed = RequirementOf(trashedElement);
  ConnectElement(0, trashedElement);
  ASSERT_TRUE(trashed->AddRelation(HandleOf(1), 0));
  std::vector<ComPtr<Requirement>> all = reqs_;
  all.push_back(change_);
  all.push_back(trashed);
  // The package becomes the trash only now, after the trashed requirement has been created and
  // related. From here on the lists filter by it, until it is set back to 0 below.
  Globals().TrashPackageTLAID = PackageOf(trash->get_PackageID())->get_TLAID();

  // Every list of every kind, one requirement after the other, as "<requirement>:<kind>=<ids>;".
  auto allLists = [&] {
    std::string out;
    for (size_t i = 0; i < all.size(); ++i)
      for (int32_t kind = 0; kind < 8; ++kind)
        out += std::to_string(i) + ":" + std::to_string(kind) + "=" + IdsOf(all[i]->GetRelatedRequirements(kind)) + ";";
    return out;
  };
  const std::string oneByOne = allLists();
  // Guards the comparison below: without a doubled entry in the reference text, the equality would
  // say nothing about duplicates.
  ASSERT_NE(oneByOne.find("REQ00002 REQ00002"), std::string::npos) << "a doubled Dirty state lists twice: " << oneByOne;
  auto manager = valdo::com::MakeCom<TLManager>();
  manager->HoldRelations(true);
  const std::string held = allLists();
  // And read over the direct connection of a project that has one.
  Globals().DirectConnection = OpenDirectConnection(path_);
  // Calling with true while a hold is active starts a new hold. Without this call the lists would
  // still come from the read made before the direct connection was set, and heldDirect would prove
  // nothing.
  manager->HoldRelations(true);
  const std::string heldDirect = allLists();
  manager->HoldRelations(false);
  Globals().DirectConnection.reset();
  Globals().TrashPackageTLAID = 0;
  EXPECT_EQ(held, oneByOne);
  EXPECT_EQ(heldDirect, oneByOne);
}

// The outgoing, incoming and Dirty kinds are all asked before anything changes, so that the later
// answers show what the hold kept. Writing through Connect or SetRelationState goes on as usual
// during a hold; the lists just do not show it until HoldRelations is called again, with true for
// a new read or with false to end the hold.
TEST_P(RelationLists, AHeldReadIsTheProjectAtTheHoldsFirstCallAndTheNextHoldReadsAnew) {
  Connect(0, 1);
  auto manager = valdo::com::MakeCom<TLManager>();
  manager->HoldRelations(true);
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(0)), "REQ00002");
  EXPECT_EQ(IdsOf(reqs_[2]->GetRelatedRequirements(1)), "");
  // An empty result is the delicate case for a held read: if "no rows" were taken for "not read
  // yet", the Dirty state set below would appear during the same hold.
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(2)), "") << "no Dirty state: a read without rows";
  Connect(0, 2);
  ASSERT_TRUE(reqs_[0]->SetRelationState(HandleOf(1), "Dirty", "1"));
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(2)), "") << "a read without rows is held as well";
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(0)), "REQ00002") << "the hold's read was made before the connector";
  EXPECT_EQ(IdsOf(reqs_[2]->GetRelatedRequirements(1)), "");
  manager->HoldRelations(true);
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(0)), "REQ00002 REQ00003");
  EXPECT_EQ(IdsOf(reqs_[2]->GetRelatedRequirements(1)), "REQ00001");
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(2)), "REQ00002");
  Connect(0, 3);
  manager->HoldRelations(false);
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(0)), "REQ00002 REQ00003 REQ00004");
}

// Deletion covers the same types that block a new relation: both parallel Dependencies, the
// Aggregation and the Nesting go, whichever way they run. The Realisation between the two and the
// relation to requirement 2 stay.
TEST_P(RelationLists, DeleteRelationRemovesEveryRelationBetweenTheTwoInBothDirections) {
  Connect(0, 1);
  Connect(0, 1);
  Connect(1, 0, "Aggregation");
  Connect(0, 2);
  Connect(0, 1, "Realisation");
  Connect(1, 0, "Nesting");
  ASSERT_TRUE(reqs_[0]->DeleteRelation(HandleOf(1))) << reqs_[0]->GetLastError();
  EXPECT_EQ(Relations(), "0>2:Dependency:;0>1:Realisation:;");
  // Having nothing to delete counts as success and leaves the last error empty, so a caller cannot
  // tell from the result whether a relation existed. Naming the requirement itself is still
  // refused.
  EXPECT_TRUE(reqs_[0]->DeleteRelation(HandleOf(3)));  // none there: still done
  EXPECT_EQ(reqs_[0]->GetLastError(), "");
  EXPECT_FALSE(reqs_[0]->DeleteRelation(HandleOf(0)));
  EXPECT_EQ(reqs_[0]->GetLastError(), "MSG:356");
}

TEST_P(RelationLists, ARelationRecordPutsBackEveryRelationBetweenTheTwoAsItWas) {
  EXPECT_EQ(reqs_[0]->GetRelationRecord(HandleOf(1)), "") << "none there";
  Connect(1, 0, "Aggregation");
  Connect(0, 1, "Nesting");
  Connect(0, 2);
  auto first = Repository().GetElementByID(ElementIdOf(1))->get_Connectors()->GetAt(0).As<tool::IConnector>();
  // Line breaks, a tab, a control character, quotes and a number followed by a colon are all texts
  // that a record format could mangle or mistake for its own structure. The space after \x01 ends
  // the escape, since a hex digit placed there would be read as part of it.
  const std::string notes = "one\r\ntwo\t\x01 \"quoted\" 12:3";
  first->put_Name("kept");
  first->put_Notes(notes);
  ASSERT_TRUE(first->Update()) << first->GetLastError();
  ASSERT_TRUE(reqs_[0]->SetRelationState(HandleOf(1), "Dirty", "true"));
  ASSERT_TRUE(reqs_[0]->SetRelationState(HandleOf(1), "Reason", "a\r\nb"));
  // What the tool holds of the relations between the first two, byte for byte, in a fixed order.
  auto snapshot = [this] {
    std::vector<std::string> out;
    auto list = Repository().GetElementByID(ElementIdOf(0))->get_Connectors();
    list->Refresh();
    for (int32_t i = 0; i < list->get_Count(); ++i) {
      auto c = list->GetAt(i).As<tool::IConnector>();
      // The list belongs to element 0, so one end is always that element and the sum of both IDs
      // identifies the other end whichever way the connector runs. With IDs 10 and 11, both 10>11
      // and 11>10 give 21, while 10>12 gives 22 and is skipped.
      if (c->get_ClientID() + c->get_SupplierID() != ElementIdOf(0) + ElementIdOf(1)) continue;
      std::string text = std::to_string(c->get_ClientID()) + ">" + std::to_string(c->get_SupplierID()) + "|" +
                         c->get_Type() + "|" + c->get_Stereotype() + "|" + c->get_Direction() + "|" + c->get_Name() +
                         "|" + c->get_Notes();
      auto tags = c->get_TaggedValues();
      tags->Refresh();
      std::vector<std::string> pairs;
      for (int32_t t = 0; t < tags->get_Count(); ++t) {
        auto tag = tags->GetAt(t).As<tool::ITaggedValue>();
        pairs.push_back(tag->get_Name() + "=" + tag->get_Value());
      }
      // Tags and connectors are both sorted, because restoring may create them in another order.
      // The check on the notes further down also relies on this order, with Dirty in front of
      // Reason.
      std::sort(pairs.begin(), pairs.end());
      for (const std::string& p : pairs) text += "|" + p;
      out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::string> stored = snapshot();
  ASSERT_EQ(stored.size(), 2u);
  const std::string record = reqs_[0]->GetRelationRecord(HandleOf(1));
  ASSERT_FALSE(record.empty()) << reqs_[0]->GetLastError();
  ASSERT_TRUE(reqs_[0]->DeleteRelation(HandleOf(1)));
  // Only the relation to requirement 2 may be left here; otherwise the snapshot after the restore
  // could match without the record having done anything.
  ASSERT_EQ(Relations(), "0>2:Dependency:;");
  ASSERT_TRUE(reqs_[0]->RestoreRelations(record)) << reqs_[0]->GetLastError();
  EXPECT_EQ(snapshot(), stored);
  // Equal snapshots would also result if the notes had never been stored. This looks for them,
  // together with both states, on one and the same connector of the stored snapshot.
  bool withNotes = false;
  for (const std::string& text : stored) withNotes = withNotes || text.find("|" + notes + "|Dirty=true|Reason=a\r\nb") != std::string::npos;
  EXPECT_TRUE(withNotes) << stored[0] << "\n" << stored[1];
  EXPECT_EQ(reqs_[0]->GetRelationState(HandleOf(1), "Dirty"), "true");
  EXPECT_FALSE(reqs_[0]->RestoreRelations("3:abc")) << "a damaged record";
  EXPECT_EQ(reqs_[0]->GetLastError(), "Relation record damaged");
}

// With no relation between the two, both setting and reading a state report "Not found Relation";
// the read also returns an empty string.
TEST_P(RelationLists, RelationStatesLiveOnTheFirstMatchingConnector) {
  EXPECT_FALSE(reqs_[0]->SetRelationState(HandleOf(1), "Dirty", "1"));
  EXPECT_EQ(reqs_[0]->GetLastError(), "Not found Relation");
  EXPECT_EQ(reqs_[0]->GetRelationState(HandleOf(1), "Dirty"), "");
  EXPECT_EQ(reqs_[0]->GetLastError(), "Not found Relation");

  Connect(1, 0);
  Connect(0, 1, "Nesting");
  ASSERT_TRUE(reqs_[0]->SetRelationState(HandleOf(1), "Reviewed", "no")) << reqs_[0]->GetLastError();
  ASSERT_TRUE(reqs_[0]->SetRelationState(HandleOf(1), "Reviewed", "yes"));
  // Setting the state twice leaves one row holding the last value. It sits on the Dependency,
  // which was connected first, although that connector runs from 1 to 0 and the call was made on
  // 0: direction plays no part in the match.
  EXPECT_EQ(Rows("select t.Property, t.\"Value\", c.Connector_Type from t_connectortag t, t_connector c where "
                 "t.ElementID = c.Connector_ID"),
            "Reviewed|yes|Dependency|;");
  EXPECT_EQ(reqs_[1]->GetRelationState(HandleOf(0), "Reviewed"), "yes");

  // A state kept on the second matching connector only is found there.
  auto element = Repository().GetElementByID(ElementIdOf(0));
  auto connectors = element->get_Connectors();
  auto second = connectors->GetAt(1).As<tool::IConnector>();
  auto tag = second->get_TaggedValues()->AddNew("Owner", "").As<tool::ITaggedValue>();
  tag->put_Value("kim");
  tag->Update();
  EXPECT_EQ(reqs_[0]->GetRelationState(HandleOf(1), "Owner"), "kim");
}

// A cached list is served as long as the count query gives the same number as at the last read.
// Here the outgoing count is 2 and the incoming one 1, so switching from one side to the other
// changes the number and forces a new read.
TEST_P(RelationLists, ASecondListCallAsksOnlyTheCountQueryAndANewConnectorIsSeen) {
  Connect(0, 1);
  Connect(0, 2);
  Connect(3, 0);
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(0)), "REQ00002 REQ00003");
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(1)), "REQ00004");

  // Hidden from the list query (no longer a target type), while the count query answers as
  // before: the list served is the cached one.
  Repository().Execute("update t_object set Object_Type = 'Note' where Object_ID = " + std::to_string(ElementIdOf(2)));
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(1)), "REQ00004");
  // The outgoing side has its own count: asking it drops the lists and reads anew.
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(0)), "REQ00002");
  Repository().Execute("update t_object set Object_Type = 'Requirement' where Object_ID = " +
                       std::to_string(ElementIdOf(2)));
  // The cache follows the count, not the content: requirement 2 is a target type again, but the
  // count is still 2, so the shorter list stays.
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(0)), "REQ00002");  // cached, same count

  // The third outgoing connector raises the count from 2 to 3. The new read returns REQ00004 and
  // also brings back REQ00003.
  Connect(0, 3);
  EXPECT_EQ(IdsOf(reqs_[0]->GetRelatedRequirements(0)), "REQ00002 REQ00003 REQ00004");
}

TEST_P(RelationLists, NoRelationGivesAnEmptyListAndTheDirtyKindSeesOnlyDirtyRelations) {
  EXPECT_EQ(IdsOf(reqs_[1]->GetRelatedRequirements(0)), "");
  Connect(1, 0);
  Connect(1, 2);
  Connect(1, 3);
  EXPECT_EQ(IdsOf(reqs_[1]->GetRelatedRequirements(2)), "");
  ASSERT_TRUE(reqs_[1]->SetRelationState(HandleOf(2), "Dirty", "1"));
  // Set from the other end, but it lands on the same connector 1>3. The value "0" does not make
  // the relation dirty, so kind 2 lists REQ00003 alone, while kind 0 ignores the state and lists
  // all three.
  ASSERT_TRUE(reqs_[3]->SetRelationState(HandleOf(1), "Dirty", "0"));
  EXPECT_EQ(IdsOf(reqs_[1]->GetRelatedRequirements(2)), "REQ00003");
  EXPECT_EQ(IdsOf(reqs_[1]->GetRelatedRequirements(0)), "REQ00001 REQ00003 REQ00004");
}

TEST_P(RelationLists, RelatedRequirementsWithoutAnObjectOrInTheTrashAreLeftOut) {
  Connect(0, 1);
  Connect(0, 2);
  Connect(0, 3);
  // This element has no Requirement object made for it, so the list call meets a connector whose
  // other end it cannot resolve. It must log a warning, skip that entry and go on with the rest.
  ConnectElement(0, AddToolElement(fixture_.packageIds[1], "REQ00099 - Not listed")->get_ElementID());
  auto trash = PackageOf(fixture_.packageIds[1]);
  Globals().TrashPackageTLAID = trash->get_TLAID();
  // Has to exist before the list call, since both warnings checked below are logged during it.
  CapturedDebugOutput log;
  std::string ids = IdsOf(reqs_[0]->GetRelatedRequirements(0));
  Globals().TrashPackageTLAID = 0;
  // The fixture puts requirements 1 and 3 (0-based) into the second package.
  std::string expected;
  // Starts at 1 because requirement 0 is the one asked. With requirements 1 and 3 in the package
  // used as trash, the expected text is "REQ00003".
  for (size_t i = 1; i < 4; ++i)
    if (reqs_[i]->get_ParentTLAID() != trash->get_TLAID()) expected += (expected.empty() ? "" : " ") + reqs_[i]->GetRequirementID();
  EXPECT_EQ(ids, expected);
  EXPECT_TRUE(AnyLineContains(log.lines, "Requirement::GetRelatedRequirements Warning 1"));
  EXPECT_TRUE(AnyLineContains(log.lines, "Requirement::GetRelatedRequirements Requirement in Trash"));
}

// kind works as for the lists: 0 relates from requirement 0 to the named ones, 1 from them to
// requirement 0. lastError may be set although result is true, and after is the full Relations()
// text.
struct ApplyCase {
  const char* name;
  std::vector<Link> existing;
  int32_t kind;
  const char* text;  // "%n" is the displayed ID of requirement n
  bool result;
  const char* lastError;
  const char* after;
};

class ApplyRelationLists : public CasesOnBackends<ApplyCase, RelationsProject> {};

TEST_P(ApplyRelationLists, AddsDeletesAndGoesOnAfterAFailure) {
  const ApplyCase& c = Param();
  for (const Link& l : c.existing) Connect(l.from, l.to, l.type);
  reqs_[0]->SetIDMapper(valdo::com::MakeCom<TestIDMapper>().As<valdo::com::IDispatch>());
  std::string text = c.text;
  // Replaces each "%n" by the displayed ID, so "%1 -%2" becomes "REQ00002 -REQ00003". Two
  // characters are replaced each time, which limits the index to one digit.
  for (size_t i = 0; i < reqs_.size(); ++i)
    for (size_t at; (at = text.find("%" + std::to_string(i))) != std::string::npos;) text.replace(at, 2, reqs_[i]->GetRequirementID());
  EXPECT_EQ(reqs_[0]->ApplyRelationList(text, c.kind), c.result);
  EXPECT_EQ(reqs_[0]->GetLastError(), c.lastError);
  EXPECT_EQ(Relations(), c.after);
}

// The text is a list separated by one or more spaces, where a leading dash deletes instead of
// adding. A failing entry makes the result false but does not stop the others: "%2 NOPE" still
// writes 0>2. An existing relation is tolerated, though its "Defined Reverse" remains as the last
// error, whereas relating to itself fails under a message of its own with the displayed ID.
VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, ApplyRelationLists,
    ApplyCase{"add_and_delete", {{0, 2, "Dependency"}, {2, 0, "Dependency"}}, 0, "%1 -%2", true, "", "0>1:Dependency:;"},
    ApplyCase{"kind_1_relates_towards_this", {}, 1, "%1  %3", true, "", "1>0:Dependency:;3>0:Dependency:;"},
    ApplyCase{"unknown_id_still_applies_the_others", {}, 0, "%2 NOPE", false, "Can't Found Requirement (NOPE)",
        "0>2:Dependency:;"},
    ApplyCase{"double_dash_adds_an_id_beginning_with_a_dash", {}, 0, "--X", false, "Can't Found Requirement (-X)", ""},
    ApplyCase{"already_related_is_no_failure", {{2, 0, "Dependency"}}, 0, "%2", true, "Defined Reverse",
        "2>0:Dependency:;"},
    ApplyCase{"self_fails", {}, 0, "%0", false, "AddRelation Failed (REQ00001)", ""});

TEST_P(RelationLists, ApplyRelationListWithoutAMapperDoesNothing) {
  // Puts a known text into the last error first, so that the check below can tell an untouched
  // error from one that was cleared.
  reqs_[0]->AddRelation(HandleOf(0), 0);  // leaves "MSG:356"
  EXPECT_FALSE(reqs_[0]->ApplyRelationList("REQ00002", 0));
  EXPECT_EQ(reqs_[0]->GetLastError(), "MSG:356");
  EXPECT_EQ(Relations(), "");
}

// A TEST_P body does not run until its suite is instantiated. The suites with case tables get this
// from VALDO_CASES_ON_BOTH_BACKENDS; these two have no table and need it here.
VALDO_ON_BOTH_BACKENDS(RelationLists);
VALDO_ON_BOTH_BACKENDS(ChangeRequirementRelations);

}  // namespace
