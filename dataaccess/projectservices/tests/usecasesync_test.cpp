// The requirements tree and the use-case tree mirrored both ways over a real project.
#include <gtest/gtest.h>

#include "manager/globalvariables.h"
#include "manager/textfunctions.h"
#include "modeltool/collection.h"
#include "package/tests/treebackends.h"
#include "projectservices/tests/servicesfixture.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

// Sets up the localized texts, a project of four requirements in two packages, and an empty
// use-case package made known to the manager. Tests then shape either tree through the tool's
// objects, run the synchronisation and compare rows.
class UseCaseSyncProject : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    GlobalVariables& g = Globals();
    // The text table is global and outlives the test, so a copy is kept and put back in TearDown.
    saved_ = g.LocalizedTextTable;
    // The runs translate between these words and the use cases' ratings: a requirement's "High"
    // becomes "3", and a rating of "1" becomes "Low".
    g.LocalizedTextTable[1] = "High";
    g.LocalizedTextTable[3] = "Low";
    g.LocalizedTextTable[59] = "Please see Linked Document.";
    OpenProject({.packages = 2, .requirements = 4, .tagsPerRequirement = 1, .relations = 0,
                 .historyPerRequirement = 0});
    auto model = Repository().get_Models()->GetAt(0).As<tool::IPackage>();
    useCases_ = model->get_Packages()->AddNew("Use Cases", "Package").As<tool::IPackage>();
    ASSERT_TRUE(useCases_->Update());
    // The manager has to be told the package by GUID; a run without it fails with "MSG:139".
    ASSERT_TRUE(manager_->SetUsecasePackage(useCases_->get_PackageGUID())) << manager_->GetLastError();
  }
  void TearDown() override {
    // The base class tears down first, so whatever it does while closing still finds the test's
    // texts.
    ServicesFixture::TearDown();
    Globals().LocalizedTextTable = saved_;
  }
  // The argument is all that follows "from", so it can carry an alias and a where clause.
  std::string Count(const std::string& from) { return Value("select count(*) from " + from); }
  // Elements, packages, link tags and link connectors: what a run adds.
  std::string Shape() {
    // One line of totals, such as "4 use cases, 4 requirements, 11 packages, 6 tags, 4 links",
    // lets a single comparison catch anything added or lost.
    return Count("t_object where Object_Type = 'UseCase'") + " use cases, " +
           Count("t_object where Object_Type = 'Requirement'") + " requirements, " +
           Count("t_package") + " packages, " + Count("t_objectproperties where Property = 'UseCaseRefID'") +
           " tags, " + Count("t_connector where Connector_Type = 'Realisation'") + " links";
  }
  // Every link tag names an element or package that exists.
  std::string StaleTags() {
    // A link may name an element or a package, so a tag is stale only when its GUID is found in
    // neither table.
    return Count(
        "t_objectproperties p where Property = 'UseCaseRefID' and not exists (select 1 from t_object o where "
        "o.tl_guid = p.Value) and not exists (select 1 from t_package k where k.tl_guid = p.Value)");
  }
  com::ComPtr<tool::IElement> AddUseCase(tool::IPackage& package, const std::string& name, const std::string& rating) {
    auto uc = package.get_Elements()->AddNew(name, "UseCase").As<tool::IElement>();
    uc->put_Difficulty(rating);
    uc->put_Notes("Steps of " + name);
    // EXPECT is used because a failing ASSERT returns without a value, which a function returning
    // a pointer can't do.
    EXPECT_TRUE(uc->Update());
    return uc;
  }
  std::array<std::string, kLocalizedTextSize> saved_;
  com::ComPtr<tool::IPackage> useCases_;
};

class UseCaseSyncTest : public OnBackends<UseCaseSyncProject> {};

// One kind of run with the totals expected after it and after repeating it. Bit 1 of the kind
// turns the run towards requirements; kind 2 makes new use cases even where links exist.
struct RunCase {
  const char* name;
  int32_t kind;
  const char* afterFirst;
  const char* afterSecond;
};

class UseCaseSyncRuns : public CasesOnBackends<RunCase, UseCaseSyncProject> {};

// The fixture holds 4 requirements in 2 packages, 9 packages in all (with the use-case package);
// towards requirements the use-case package holds one use case of its own.
TEST_P(UseCaseSyncRuns, SecondRunAddsOnlyWhatTheKindAsks) {
  const RunCase& c = Param();
  // Only a run towards requirements needs a use case to start from; the other kinds begin with
  // none and make their own.
  if (c.kind & 1) AddUseCase(*useCases_, "Pay", "3");
  const std::string before = Shape();
  ASSERT_TRUE(manager_->SynchronizeUsecase(c.kind, "")) << manager_->GetLastError();
  EXPECT_EQ(Shape(), c.afterFirst) << "before: " << before;
  // Repeating the same kind shows whether the links left by the first run are found again instead
  // of everything being made twice.
  ASSERT_TRUE(manager_->SynchronizeUsecase(c.kind, "")) << manager_->GetLastError();
  EXPECT_EQ(Shape(), c.afterSecond);
  EXPECT_EQ(StaleTags(), "0");
}

// Towards use cases, 9 packages gain 2 mirrors to make 11, and 4 requirements plus 2 packages
// carry 6 tags. Kind 2 adds the same 4 use cases, 2 packages, 6 tags and 4 links once more.
// Towards requirements, the use case lies directly in the use-case package, so one requirement is
// added and no package.
VALDO_CASES_ON_BOTH_BACKENDS(
    Kinds, UseCaseSyncRuns,
    RunCase{"towards_use_cases", 0,
            "4 use cases, 4 requirements, 11 packages, 6 tags, 4 links",
            "4 use cases, 4 requirements, 11 packages, 6 tags, 4 links"},
    RunCase{"always_new", 2, "4 use cases, 4 requirements, 11 packages, 6 tags, 4 links",
            "8 use cases, 4 requirements, 13 packages, 12 tags, 8 links"},
    RunCase{"towards_requirements", 1,
            "1 use cases, 5 requirements, 9 packages, 1 tags, 1 links",
            "1 use cases, 5 requirements, 9 packages, 1 tags, 1 links"});

TEST_P(UseCaseSyncTest, UseCasesTakeTheRequirementsFields) {
  auto high = Requirement(0);
  high->put_Difficulty("High");
  high->put_Priority("Low");
  ASSERT_TRUE(high->Update());
  auto placeholder = Requirement(1);
  placeholder->put_Notes("Please see Linked Document.");
  placeholder->put_Difficulty("Low");
  ASSERT_TRUE(placeholder->Update());
  ASSERT_TRUE(manager_->SynchronizeUsecase(0, "")) << manager_->GetLastError();
  // The tag's value is the use case's GUID, so the join leads from the requirement to its use
  // case. The name is compared by its end only; "High" arrives as 3 in pdata3, while the priority
  // "Low" is copied as it is.
  EXPECT_EQ(Rows("select o.Name like '%Requirement 1', o.pdata3, o.pdata2, o.Note from t_object o join "
                 "t_objectproperties p on p.Value = o.tl_guid where p.Object_ID = " +
                 std::to_string(high->get_ElementID())),
            "1|3|Low|The system shall do thing 1.\r\nSecond line.");
  EXPECT_EQ(Rows("select o.pdata3, o.Note from t_object o join t_objectproperties p on p.Value = o.tl_guid "
                 "where p.Object_ID = " + std::to_string(placeholder->get_ElementID())),
            "1|") << "placeholder notes stay behind";
  // With distinct, a single row proves that all the links run the same way.
  EXPECT_EQ(Rows("select distinct Direction from t_connector"), "Source -> Destination");
}

TEST_P(UseCaseSyncTest, ARequirementWhoseUseCaseWasDeletedGetsANewOne) {
  ASSERT_TRUE(manager_->SynchronizeUsecase(0, ""));
  // The GUID is read from the tag before the deletion, since it is the way from the requirement to
  // the use case made for it.
  const std::string guid = Value("select Value from t_objectproperties where Property = 'UseCaseRefID' and "
                                 "Object_ID = " + std::to_string(Requirement(0)->get_ElementID()));
  auto gone = Repository().GetElementByGuid(guid);
  auto siblings = Repository().GetPackageByID(gone->get_PackageID())->get_Elements();
  for (int32_t i = 0; i < siblings->get_Count(); ++i)
    if (siblings->GetAt(i).As<tool::IElement>()->get_ElementGUID() == guid) siblings->DeleteAt(i, false);
  ASSERT_TRUE(manager_->SynchronizeUsecase(0, "")) << manager_->GetLastError();
  EXPECT_EQ(StaleTags(), "0");
  // The dead link has to be replaced, not joined by a second tag. Three use cases remain after the
  // deletion, and one new one brings them back to 4.
  EXPECT_EQ(Count("t_objectproperties where Property = 'UseCaseRefID' and Object_ID = " +
                  std::to_string(Requirement(0)->get_ElementID())),
            "1");
  EXPECT_EQ(Count("t_object where Object_Type = 'UseCase'"), "4");
}

TEST_P(UseCaseSyncTest, ARequirementPackageThatLostItsTagFindsItsUseCasePackageByName) {
  ASSERT_TRUE(manager_->SynchronizeUsecase(0, "")) << manager_->GetLastError();
  // Only the tags on package elements go; the requirements keep their four, so the next run has
  // two to restore.
  Exec("delete from t_objectproperties where Property = 'UseCaseRefID' and Object_ID in (select Object_ID from "
       "t_object where Object_Type = 'Package')");
  ASSERT_TRUE(manager_->SynchronizeUsecase(0, "")) << manager_->GetLastError();
  // Still 11 packages: the existing ones were matched by name, where a failed match would have
  // added new ones.
  EXPECT_EQ(Shape(), "4 use cases, 4 requirements, 11 packages, 6 tags, 4 links");
  // Each package element's tag names the use-case package of its name again.
  EXPECT_EQ(Rows("select count(*) from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID join "
                 "t_package u on u.tl_guid = p.Value where p.Property = 'UseCaseRefID' and o.Object_Type = "
                 "'Package' and u.Name = o.Name and u.Parent_ID = " +
                 std::to_string(useCases_->get_PackageID())),
            "2");
}

// A requirement without a link finds the use case of its name that comes first in the tree,
// among use cases only; the use cases a run makes and names are found by the ones after.
TEST_P(UseCaseSyncTest, ARequirementWithoutALinkTakesTheFirstUseCaseOfItsNameInTheTree) {
  // Names are compared without their id prefix, so the use cases made below must carry the bare
  // name to be found.
  const std::string name = GlobalFunctions::RemoveIDFromName(Requirement(0)->get_Name(), "");
  auto first = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]));
  // Having the requirement package's name, this package is taken as its counterpart and its use
  // cases become the candidates.
  auto mirror = useCases_->get_Packages()->AddNew(first->get_Name(), "Package").As<tool::IPackage>();
  ASSERT_TRUE(mirror->Update());
  // The use case created first gets the higher tree position, so choosing by creation order would
  // give the wrong one.
  auto later = AddUseCase(*mirror, name, "2");
  later->put_TreePos(5);
  ASSERT_TRUE(later->Update());
  auto earlier = AddUseCase(*mirror, name, "2");
  earlier->put_TreePos(1);
  ASSERT_TRUE(earlier->Update());
  auto actor = mirror->get_Elements()->AddNew(GlobalFunctions::RemoveIDFromName(Requirement(1)->get_Name(), ""),
                                              "Actor").As<tool::IElement>();
  ASSERT_TRUE(actor->Update());
  // The second requirement takes the first one's name: it finds the same use case.
  auto twin = Requirement(1);
  twin->put_Name("REQ00099 - " + name);
  ASSERT_TRUE(twin->Update());
  // This requirement lies in the second package, so the same name must not lead it to the first
  // package's use cases.
  auto other = Requirement(2);
  other->put_Name("REQ00098 - " + name);
  ASSERT_TRUE(other->Update());

  ASSERT_TRUE(manager_->SynchronizeUsecase(0, "")) << manager_->GetLastError();
  auto linkOf = [&](const com::ComPtr<tool::IElement>& r) {
    return Value("select Value from t_objectproperties where Property = 'UseCaseRefID' and Object_ID = " +
                 std::to_string(r->get_ElementID()));
  };
  EXPECT_EQ(linkOf(Requirement(0)), earlier->get_ElementGUID());
  EXPECT_EQ(linkOf(twin), earlier->get_ElementGUID());
  EXPECT_NE(linkOf(other), earlier->get_ElementGUID()) << "another package's use cases are not candidates";
  EXPECT_NE(linkOf(other), later->get_ElementGUID());
  // The two made by hand plus one for each requirement of the second package make 4; the first
  // package's two requirements share an existing one.
  EXPECT_EQ(Count("t_object where Object_Type = 'UseCase'"), "4") << "the two of the second package are new";
  EXPECT_EQ(Count("t_object where Object_Type = 'UseCase' and Package_ID = " +
                  std::to_string(mirror->get_PackageID())),
            "2");
}

// A use case of another package, reached by a requirement's link, is renamed there; a
// requirement of its name without a link still looks in its own package only.
TEST_P(UseCaseSyncTest, AUseCaseReachedByALinkElsewhereIsNoCandidateByName) {
  auto first = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]));
  auto lone = first->get_Elements()->AddNew("REQ00090 - Lone", "Requirement").As<tool::IElement>();
  lone->put_TreePos(0);
  ASSERT_TRUE(lone->Update());
  // No requirement package has this name, so its use case can be reached only through the link set
  // below.
  auto elsewhere = useCases_->get_Packages()->AddNew("Elsewhere", "Package").As<tool::IPackage>();
  ASSERT_TRUE(elsewhere->Update());
  auto shared = AddUseCase(*elsewhere, "Shared", "2");
  auto linked = Requirement(0);
  linked->put_Name("REQ00091 - Shared");
  ASSERT_TRUE(linked->Update());
  // A link is a tag whose value is the other side's GUID; writing it by hand puts the requirement
  // in the state an earlier run would leave.
  auto tag = linked->get_TaggedValues()->AddNew("UseCaseRefID", "TaggedValue").As<tool::ITaggedValue>();
  tag->put_Value(shared->get_ElementGUID());
  ASSERT_TRUE(tag->Update());
  auto unlinked = Requirement(1);
  unlinked->put_Name("REQ00092 - Shared");
  ASSERT_TRUE(unlinked->Update());

  ASSERT_TRUE(manager_->SynchronizeUsecase(0, "")) << manager_->GetLastError();
  const std::string link = Value("select Value from t_objectproperties where Property = 'UseCaseRefID' and Object_ID = " +
                                 std::to_string(unlinked->get_ElementID()));
  // Both checks are needed: a requirement left without a link would read "", which also differs
  // from the shared GUID.
  EXPECT_NE(link, "");
  EXPECT_NE(link, shared->get_ElementGUID());
  EXPECT_EQ(Count("t_object where Object_Type = 'UseCase' and Package_ID = " +
                  std::to_string(elsewhere->get_PackageID())),
            "1");
}

// Towards requirements, a use case without a link takes the first requirement of its name whose
// link is missing or names nothing; a use-case package finds the requirement package of its name.
TEST_P(UseCaseSyncTest, AUseCaseWithoutALinkTakesTheFirstRequirementOfItsNameNotLinkedElsewhere) {
  // The use cases below lie directly in the use-case package, whose counterpart is the root
  // package, so the candidates have to be placed there.
  auto root = Repository().GetPackageByGuid(RootGuid());
  // An empty link makes a requirement without a tag. The tree position is set apart from the order
  // of creation, so that the order of choice can be told.
  auto requirement = [&](const std::string& name, int32_t treePos, const std::string& link) {
    auto r = root->get_Elements()->AddNew(name, "Requirement").As<tool::IElement>();
    r->put_TreePos(treePos);
    EXPECT_TRUE(r->Update());
    if (!link.empty()) {
      auto tag = r->get_TaggedValues()->AddNew("UseCaseRefID", "TaggedValue").As<tool::ITaggedValue>();
      tag->put_Value(link);
      EXPECT_TRUE(tag->Update());
    }
    return r;
  };
  // In tree order, position 1 is passed over because its link names an existing element, position
  // 2 has a dead link and goes to the first Pay, and position 3 has none and goes to the second.
  auto untagged = requirement("REQ00101 - Pay", 3, "");
  auto linkedElsewhere = requirement("REQ00102 - Pay", 1, Requirement(3)->get_ElementGUID());
  auto deadLink = requirement("REQ00103 - Pay", 2, "{0000dead-0000-0000-0000-000000000000}");
  auto pay = AddUseCase(*useCases_, "Pay", "3");
  auto payAgain = AddUseCase(*useCases_, "Pay", "3");
  auto second = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[1]));
  auto mirror = useCases_->get_Packages()->AddNew(second->get_Name(), "Package").As<tool::IPackage>();
  ASSERT_TRUE(mirror->Update());
  // Counted after the set-up, so any difference comes from the run.
  const std::string packages = Count("t_package");

  ASSERT_TRUE(manager_->SynchronizeUsecase(1, "")) << manager_->GetLastError();
  // Rows is used instead of Value so that a second tag would show as "a;b" and fail the
  // comparison.
  auto linksOf = [&](const com::ComPtr<tool::IElement>& r) {
    return Rows("select Value from t_objectproperties where Property = 'UseCaseRefID' and Object_ID = " +
                std::to_string(r->get_ElementID()));
  };
  EXPECT_EQ(linksOf(deadLink), pay->get_ElementGUID());
  EXPECT_EQ(linksOf(untagged), payAgain->get_ElementGUID());
  EXPECT_EQ(linksOf(linkedElsewhere), Requirement(3)->get_ElementGUID());
  // The fixture's 4 and the 3 added above.
  EXPECT_EQ(Count("t_object where Object_Type = 'Requirement'"), "7") << "no requirement was added";
  EXPECT_EQ(Count("t_package"), packages) << "no requirement package was added";
  EXPECT_EQ(Value("select p.Value from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID where "
                  "p.Property = 'UseCaseRefID' and o.Object_Type = 'Package' and o.Name = '" + second->get_Name() +
                  "'"),
            mirror->get_PackageGUID());
}

TEST_P(UseCaseSyncTest, RequirementsTakeTheUseCasesFieldsAndPackages) {
  // No requirement package is called Billing, so the run has to make one and put the new
  // requirement in it.
  auto billing = useCases_->get_Packages()->AddNew("Billing", "Package").As<tool::IPackage>();
  ASSERT_TRUE(billing->Update());
  auto uc = AddUseCase(*billing, "UC00007 - Refund", "1");
  ASSERT_TRUE(manager_->SynchronizeUsecase(1, "")) << manager_->GetLastError();
  // The id prefix is dropped from the name but stays in the notes, which are copied whole; the
  // rating 1 becomes "Low".
  EXPECT_EQ(Rows("select r.Name, r.pdata3, r.Note, k.Name from t_object r join t_objectproperties p on "
                 "p.Object_ID = r.Object_ID join t_package k on k.Package_ID = r.Package_ID where p.Value = '" +
                 uc->get_ElementGUID() + "'"),
            "Refund|Low|Steps of UC00007 - Refund|Billing");
  // The link ends at the use case in this direction too; the requirement is its start.
  EXPECT_EQ(Count("t_connector where End_Object_ID = " + std::to_string(uc->get_ElementID())), "1");
}

TEST_P(UseCaseSyncTest, TheStereotypeFilterPicksTheRequirements) {
  auto chosen = Requirement(2);
  chosen->put_Stereotype("functional");
  ASSERT_TRUE(chosen->Update());
  ASSERT_TRUE(manager_->SynchronizeUsecase(0, "functional")) << manager_->GetLastError();
  // One of the four requirements has the stereotype, so one use case and one link are expected,
  // the link starting at that requirement.
  EXPECT_EQ(Count("t_object where Object_Type = 'UseCase'"), "1");
  EXPECT_EQ(Count("t_connector where Start_Object_ID = " + std::to_string(chosen->get_ElementID())), "1");
}

// A package whose use cases the project refuses fails its step; the run goes on and says so.
TEST_P(UseCaseSyncTest, AFailedStepIsReportedAndTheRestIsDone) {
  const std::string refused = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[1]))->get_Name();
  // The counterpart package doesn't exist yet. The condition looks it up by name and parent at
  // each insert, so it takes hold once the run has made the package.
  const std::string refusedHere = "new.Object_Type = 'UseCase' and new.Package_ID in (select Package_ID from t_package "
                                  "where Name = '" + refused + "' and Parent_ID = " +
                                  std::to_string(useCases_->get_PackageID()) + ")";
  // PostgreSQL allows no subquery in a trigger's when clause, so there the condition moves into
  // the function's body; SQLite takes it in the trigger itself.
  if (OnServer())
    RunOnServer("create function refuse_use_case() returns trigger language plpgsql as $$ begin if " + refusedHere +
                " then raise exception 'refused'; end if; return new; end $$; create trigger refuse_use_case before "
                "insert on t_object for each row execute function refuse_use_case()");
  else
    Exec("create trigger refuse_use_case before insert on t_object when " + refusedHere +
         " begin select raise(abort, 'refused'); end");
  // The result is false although part of the work was done: the first package's two requirements
  // still get their use cases.
  EXPECT_FALSE(manager_->SynchronizeUsecase(0, ""));
  EXPECT_NE(manager_->GetLastError(), "");
  EXPECT_EQ(Count("t_object where Object_Type = 'UseCase'"), "2") << "the first package's use cases were made";
}

// Without a use-case package the run fails with the reason the program shows ("Specify package
// for Use Cases", string 139), not an automation error, and writes nothing.
TEST_P(UseCaseSyncTest, WithoutAUseCasePackageTheRunFails) {
  // SetUp has already named a use-case package to the manager; restarting it and opening the same
  // project again gives a manager without that setting.
  RestartManager();
  ASSERT_TRUE(Open(path_));
  const std::string before = Shape();
  EXPECT_FALSE(manager_->SynchronizeUsecase(0, ""));
  EXPECT_EQ(manager_->GetLastError(), "MSG:139");
  EXPECT_EQ(Shape(), before);
}

VALDO_ON_BOTH_BACKENDS(UseCaseSyncTest);

}  // namespace
}  // namespace tessaly::testing
