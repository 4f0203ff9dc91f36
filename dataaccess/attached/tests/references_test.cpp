// References to model items, as connectors and as file entries, over a project of the
// stand-in on a file and on a server.
#include <gtest/gtest.h>

#include <functional>

#include "attached/reference.h"
#include "attached/tests/attachedfixture.h"
#include "attached/toolobjects.h"
#include "modeltool/connector.h"
#include "modeltool/diagram.h"
#include "modeltool/feature.h"
#include "package/tests/treebackends.h"

namespace tessaly::testing {
namespace {

namespace com = valdo::com;

// Builds a new list at each call, so a test that calls it after a save or a Reopen checks what the
// project holds, not what an earlier list object remembers. A failed Initialize is recorded with
// the list's own error text but does not stop the test, and the list is still returned.
com::ComPtr<ReferenceList> ReferencesOf(int32_t elementId) {
  auto list = com::MakeCom<ReferenceList>();
  EXPECT_TRUE(list->Initialize(elementId)) << list->GetLastError();
  return list;
}

// Renders each reference as "GUID|comment" in list order, which lets one comparison check count,
// order, target and comment together. A position that yields no entry is skipped, so the result
// can be shorter than Count.
std::vector<std::string> ShownReferences(ReferenceList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (auto r = list.GetAt(i)) out.push_back(r->get_ReferenceItemGUID() + "|" + r->get_Comment());
  return out;
}

// One model item: its object kind number, tool ID and GUID.
struct Item {
  int32_t kind;
  int32_t id;
  std::string guid;
};

class ReferenceProject : public AttachedProject {
 protected:
  void SetUp() override {
    // The project is set up first. Both options are process-wide, so they are put into a known
    // state here and switched on by the tests that need them.
    AttachedProject::SetUp();
    Globals().SysMLMode = false;
    Globals().ReferenceBidirectionRealizationFlag = false;
  }
  void TearDown() override {
    Globals().SysMLMode = false;
    Globals().ReferenceBidirectionRealizationFlag = false;
    // RequirementsInsideTheTreeAreNoReferencesThoseOutsideAre sets this root, and SetUp does not
    // reset it. Clearing it here keeps it from narrowing what the next test reads.
    Globals().RootPackageTLAID = 0;
    AttachedProject::TearDown();
  }
  com::ComPtr<tool::IElement> ClassElement(const std::string& name = "Engine") {
    return AddToolElement(Package(0), name, "Class");
  }

  // Creates a real stored item under the first package, because a reference needs an ID and GUID
  // that the project can find again. Kinds 4, 5 and 8 have their own cases. The default serves 23
  // as an attribute and takes every other number as a method, so a new kind needs its own case.
  Item MakeItem(int32_t kind) {
    switch (kind) {
      case 4: {
        auto e = ClassElement();
        return {4, e->get_ElementID(), e->get_ElementGUID()};
      }
      case 5: {
        auto p = AddToolPackage(Package(0), "Design");
        return {5, p->get_PackageID(), p->get_PackageGUID()};
      }
      case 8: {
        auto d = Repository().GetPackageByID(Package(0))->get_Diagrams()->AddNew("Overview", "Logical").As<tool::IDiagram>();
        EXPECT_TRUE(d->Update());
        return {8, d->get_DiagramID(), d->get_DiagramGUID()};
      }
      default: {
        auto owner = ClassElement();
        auto features = kind == 23 ? owner->get_Attributes() : owner->get_Methods();
        auto f = features->AddNew("size", "int").As<tool::IFeature>();
        if (!f) f = features->AddNew("size", "int").As<tool::IMethod>();
        EXPECT_TRUE(f->Update());
        return {kind, f->get_ID(), f->get_GUID()};
      }
    }
  }
  // Counts over the whole project, not for one requirement, so a test can also notice a connector
  // written in the wrong place. Both types are needed because a reference is stored as a
  // Dependency in SysML mode and as a Realisation outside it.
  int Links() { return CountOf("select Connector_ID from t_connector where Connector_Type in ('Realisation', 'Dependency')"); }
};

struct KindCase {
  const char* name;
  int32_t kind;
  // True for the kinds whose reference is stored as a connector, false for those kept as a file
  // entry of the requirement.
  bool asConnector;
};

class ReferenceKinds : public CasesOnBackends<KindCase, ReferenceProject> {};

// Adds, changes and deletes one reference, with a Reopen after each step so that every check reads
// stored data. Each list lives in its own block and is released before the project is reopened.
// Only the IDs and the GUID, plain values, are carried across.
TEST_P(ReferenceKinds, AreAddedChangedAndDeletedAcrossReopens) {
  const Item item = MakeItem(Param().kind);
  const int32_t req = Req(0);
  {
    auto list = ReferencesOf(req);
    com::ComPtr<_Reference> r = list->AddNew();
    r->SetReferenceItemIDs(item.kind, item.id, item.guid);
    r->put_Comment("realises");
    // The answer already depends on the item's kind before anything is saved.
    EXPECT_EQ(r->get_IsActiveStereotype(), Param().asConnector);
    ASSERT_TRUE(list->Update()) << list->GetLastError();
    EXPECT_NE(r->get_TLAID(), 0);
  }
  // A diagram, attribute or method must leave no connector behind, so the expected count is 0 for
  // them and 1 for an element or package.
  EXPECT_EQ(Links(), Param().asConnector ? 1 : 0);
  Reopen();
  {
    auto list = ReferencesOf(req);
    EXPECT_EQ(ShownReferences(*list), std::vector<std::string>{item.guid + "|realises"});
    com::ComPtr<_Reference> r = list->GetByGUID(item.guid);
    ASSERT_TRUE(r);
    // Both lookups must hand out the same object. With two copies, the comment put on one could be
    // missed when the list saves the other.
    EXPECT_EQ(list->GetByTLAID(r->get_ReferenceItemTLAID()).Get(), r.Get());
    r->put_Comment("changed");
    ASSERT_TRUE(list->Update()) << list->GetLastError();
  }
  Reopen();
  {
    auto list = ReferencesOf(req);
    EXPECT_EQ(ShownReferences(*list), std::vector<std::string>{item.guid + "|changed"});
    // Delete only marks the reference: it still stands at position 0 and answers IsDeleted until
    // the list's Update removes it from the project.
    list->GetAt(0)->Delete();
    EXPECT_TRUE(list->GetAt(0)->IsDeleted());
    ASSERT_TRUE(list->Update()) << list->GetLastError();
  }
  Reopen();
  EXPECT_EQ(ReferencesOf(req)->Count(), 0);
  EXPECT_EQ(Links(), 0);
}

VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, ReferenceKinds,
    KindCase{"element", 4, true}, KindCase{"package", 5, true},
    KindCase{"diagram", 8, false}, KindCase{"attribute", 23, false},
    KindCase{"method", 24, false});

class ReferenceBehaviour : public OnBackends<ReferenceProject> {};

// One reference is pointed at two unsuitable packages in turn. The first refusal is read from the
// reference itself, the second from the list, which shows that a failing entry makes the list's
// Update fail and passes its message up.
TEST_P(ReferenceBehaviour, RefusesPackagesThatCannotBeReferenced) {
  auto list = ReferencesOf(Req(0));
  com::ComPtr<_Reference> r = list->AddNew();
  auto model = Repository().GetPackageByID(static_cast<int32_t>(fixture_.dorvaneModelId));
  r->SetReferenceItemIDs(5, model->get_PackageID(), model->get_PackageGUID());
  EXPECT_FALSE(r->Update());
  EXPECT_EQ(r->GetLastError(), "MSG:558");

  auto bare = AddToolPackage(Package(0), "Bare");
  // Leaves a package that still exists but has lost its element row. The row is found by the
  // package ID held as text in pdata1, hence the quotes.
  Repository().Execute("delete from t_object where Object_Type = 'Package' and pdata1 = '" +
                       std::to_string(bare->get_PackageID()) + "'");
  r->SetReferenceItemIDs(5, bare->get_PackageID(), bare->get_PackageGUID());
  EXPECT_FALSE(list->Update());
  // The message key is followed by the package's name, so the user can tell which package was
  // refused.
  EXPECT_EQ(list->GetLastError(), "MSG:559:Bare");
  EXPECT_EQ(Links(), 0);
}

struct StereotypeCase {
  const char* name;
  bool sysml;
  const char* type;
  const char* stereotype;
  // The stereotype expected both on the reference after saving and in the stored connector row.
  const char* expected;
  const char* connectorType;
};

class DefaultStereotypes : public CasesOnBackends<StereotypeCase, ReferenceProject> {};

// Checks the default on the object and in the database. For a UseCase without a stereotype in
// SysML mode, the reference answers "refine" and the row reads "Dependency|refine|;".
TEST_P(DefaultStereotypes, FollowTheItemInSysMLMode) {
  Globals().SysMLMode = Param().sysml;
  auto element = AddToolElement(Package(0), "Item", Param().type);
  element->put_Stereotype(Param().stereotype);
  ASSERT_TRUE(element->Update());
  auto list = ReferencesOf(Req(1));
  com::ComPtr<_Reference> r = list->AddNew();
  r->SetReferenceItemIDs(4, element->get_ElementID(), element->get_ElementGUID());
  ASSERT_TRUE(r->Update()) << r->GetLastError();
  EXPECT_EQ(r->get_Stereotype(), Param().expected);
  // The row is found by its start object, so this also pins the direction: a new reference runs
  // from the item to the requirement.
  EXPECT_EQ(Rows("select Connector_Type, Stereotype from t_connector where Start_Object_ID = " +
                 std::to_string(element->get_ElementID())),
            std::string(Param().connectorType) + "|" + Param().expected + "|;");
}

// The cases fix an order of precedence: a test case stereotype, in any letter case, wins over the
// UseCase type, and "satisfy" is left for the rest. Outside SysML mode even a use case gets no
// stereotype.
VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, DefaultStereotypes,
    StereotypeCase{"use_case", true, "UseCase", "", "refine", "Dependency"},
    StereotypeCase{"test_case_any_case", true, "Class", "TestCase", "verify", "Dependency"},
    StereotypeCase{"test_case_use_case", true, "UseCase", "testcase", "verify", "Dependency"},
    StereotypeCase{"anything_else", true, "Class", "", "satisfy", "Dependency"},
    StereotypeCase{"outside_sysml_stays_empty", false, "UseCase", "", "", "Realisation"});

// Update must succeed here although there is no stored connector to remove, and it must not store
// the reference first.
TEST_P(ReferenceBehaviour, AReferenceMarkedDeletedAndNeverStoredWritesNothing) {
  auto element = ClassElement();
  auto list = ReferencesOf(Req(0));
  com::ComPtr<_Reference> r = list->AddNew();
  r->SetReferenceItemIDs(4, element->get_ElementID(), element->get_ElementGUID());
  r->Delete();
  EXPECT_TRUE(r->Update());
  EXPECT_EQ(Links(), 0);
}

// A connector drawn from the requirement to the item.
com::ComPtr<tool::IConnector> LinkFrom(int32_t requirement, int32_t item) {
  // Client is the start and supplier the end, so this connector runs opposite to the ones that
  // references write themselves.
  auto c = Repository().GetElementByID(requirement)->get_Connectors()->AddNew("", "Realisation").As<tool::IConnector>();
  c->put_Type("Realisation");
  c->put_Direction("Source -> Destination");
  c->put_ClientID(requirement);
  c->put_SupplierID(item);
  EXPECT_TRUE(c->Update());
  return c;
}

TEST_P(ReferenceBehaviour, AConnectorFromTheRequirementCountsOnlyWithTheBidirectionOption) {
  auto element = ClassElement();
  LinkFrom(Req(0), element->get_ElementID());
  EXPECT_EQ(ReferencesOf(Req(0))->Count(), 0);
  // The same connector is read again with the option on. A new list is built because the first one
  // was filled under the old setting.
  Globals().ReferenceBidirectionRealizationFlag = true;
  auto list = ReferencesOf(Req(0));
  ASSERT_EQ(list->Count(), 1);
  // A true direction marks a reference read from a connector that starts at the requirement.
  EXPECT_TRUE(list->GetAt(0)->get_Direction());
  EXPECT_EQ(list->GetAt(0)->get_ReferenceItemGUID(), element->get_ElementGUID());
}

// Saving a changed reference read from a requirement-to-item connector must update that
// connector, not add one in the other direction; deleting it must remove it.
TEST_P(ReferenceBehaviour, AReverseReferenceIsSavedAndDeletedInItsOwnConnector) {
  // Must be on before the list is read; otherwise the list would be empty and GetAt(0) would have
  // nothing to change.
  Globals().ReferenceBidirectionRealizationFlag = true;
  auto element = ClassElement();
  LinkFrom(Req(0), element->get_ElementID());
  {
    auto list = ReferencesOf(Req(0));
    list->GetAt(0)->put_Comment("from the requirement");
    ASSERT_TRUE(list->Update()) << list->GetLastError();
  }
  // The text covers all Realisation rows, so a second connector in the other direction would show
  // up as an extra row, and a turned one as swapped IDs.
  EXPECT_EQ(Rows("select Start_Object_ID, End_Object_ID, Notes from t_connector where Connector_Type = 'Realisation'"),
            std::to_string(Req(0)) + "|" + std::to_string(element->get_ElementID()) + "|from the requirement|;");
  Reopen();
  auto list = ReferencesOf(Req(0));
  list->GetAt(0)->Delete();
  EXPECT_TRUE(list->Update()) << list->GetLastError();
  EXPECT_EQ(Links(), 0);
}

TEST_P(ReferenceBehaviour, RequirementsInsideTheTreeAreNoReferencesThoseOutsideAre) {
  // Makes the fixture's root package the top of the requirement tree. Req(1) lies inside it, while
  // the new requirement is placed in the model package outside it.
  Globals().RootPackageTLAID = IDFuctory::NewTLAID(TypePackage, static_cast<int32_t>(fixture_.rootPackageId));
  auto outside = AddToolElement(static_cast<int32_t>(fixture_.dorvaneModelId), "Elsewhere", "Requirement");
  for (int32_t other : {Req(1), outside->get_ElementID()}) {
    auto c = Repository().GetElementByID(other)->get_Connectors()->AddNew("", "Realisation").As<tool::IConnector>();
    c->put_Type("Realisation");
    c->put_Direction("Source -> Destination");
    c->put_ClientID(other);
    c->put_SupplierID(Req(0));
    ASSERT_TRUE(c->Update());
  }
  // Both requirements link to Req(0) in the same way, yet only the outside one is listed. Its
  // comment is empty, so the text ends with the bar.
  EXPECT_EQ(ShownReferences(*ReferencesOf(Req(0))), std::vector<std::string>{outside->get_ElementGUID() + "|"});
}

TEST_P(ReferenceBehaviour, FileEntriesThatAreNoUrisAreNoReferences) {
  auto files = ToolObject::Collection(Repository().GetElementByID(Req(0)).Get(), "Files");
  // An ordinary path, which does not have the "UML:" form. The next entry has the form but names
  // an owner and an attribute that do not exist. Both are saved, so the list does meet them and
  // must pass over them.
  auto entry = files->AddNew("/tmp/spec.txt", "File");
  ToolObject::Save(entry.Get());
  auto gone = files->AddNew("UML:23:{00000000-0000-0000-0000-000000000001}:{00000000-0000-0000-0000-000000000002}", "File");
  ToolObject::Save(gone.Get());
  EXPECT_EQ(ReferencesOf(Req(0))->Count(), 0);
}

}  // namespace
}  // namespace tessaly::testing

namespace tessaly::testing {
namespace {

class ItemUris : public CasesOnBackends<int32_t, ReferenceProject> {};

// The URI written for a diagram, attribute or method reads back as the same item.
TEST_P(ItemUris, ReadBackAsTheSameItem) {
  const Item item = MakeItem(Param());
  auto written = com::MakeCom<Reference>();
  written->Init(Req(0));
  written->SetReferenceItemIDs(item.kind, item.id, item.guid);
  const std::string uri = written->GetURI();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(uri.rfind("UML:" + std::to_string(item.kind) + ":", 0), 0u) << uri;
  EXPECT_EQ(uri.substr(uri.size() - item.guid.size()), item.guid);
  auto read = com::MakeCom<Reference>();
  read->Init(Req(0));
  ASSERT_TRUE(read->SetURI(uri));
  EXPECT_EQ(read->get_ReferenceItemTLAID(), written->get_ReferenceItemTLAID());
  EXPECT_EQ(read->get_ReferenceItemGUID(), item.guid);
  // The reference's own ID resolves to the requirement's ID, "##" and the URI. For requirement 7
  // and a diagram the text begins "7##UML:8:".
  EXPECT_EQ(IDFuctory::GetTLID(read->get_TLAID()).ToString(), std::to_string(Req(0)) + "##" + uri);
}

// Only the kinds kept as file entries have a URI to read back; elements and packages are stored as
// connectors.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ItemUris,
    ::testing::Combine(::testing::Values(8, 23, 24),
                       valdo::modeltool::testing::BothBackends()));

TEST_P(ReferenceBehaviour, AUriWhoseFeatureIsGoneOrWhoseKindIsUnknownIsNoReference) {
  auto owner = ClassElement();
  auto r = com::MakeCom<Reference>();
  r->Init(Req(0));
  // The owner exists but has no such attribute. The next URI names an existing element and is
  // refused for its kind, 4, alone.
  EXPECT_FALSE(r->SetURI("UML:23:" + owner->get_ElementGUID() + ":{00000000-0000-0000-0000-000000000002}"));
  EXPECT_FALSE(r->SetURI("UML:4:" + owner->get_ElementGUID()));
  // A refused URI must leave no item set on the reference.
  EXPECT_EQ(r->get_ReferenceItemTLAID(), 0);
}

VALDO_ON_BOTH_BACKENDS(ReferenceBehaviour);

}  // namespace
}  // namespace tessaly::testing
