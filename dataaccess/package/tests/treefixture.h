// Test helper: a fixture project (root package "Requirements", packages below it, requirements
// in them) opened as the library's repository, with builders for tool objects and for the
// library's objects over them, and the pre-read row sets as the manager's open reads them.
#pragma once

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>
#include <vector>

#include "debugcapture.h"
#include "manager/queryxml.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "modeltool/storage/fixture.h"
#include "package/package.h"
#include "package/tests/openproject.h"
#include "requirement/requirement.h"

namespace tessaly::testing {

// Stands in for the project's ID counters (built with the ID schemes): no scheme, the counter
// suffix " - " of the fixture's names, "." between hierarchy numbers.
struct _TestCounters : valdo::com::IDispatch {
  static constexpr valdo::com::IID kIID{0x3C1D8E55, 0x0B7A, 0x4E0C, {0x9A, 0x31, 0x6F, 0x20, 0x5D, 0x11, 0x7B, 0x42}};
  using Base = valdo::com::IDispatch;
};
class TestCounters final : public valdo::com::DispatchObject<TestCounters, _TestCounters> {
 public:
  // The HierarchySeparator, Enabled and GetSuffix answers are constants; AutoIDType alone reads a
  // field, so a test can vary it through counters_.
  std::string GetSuffix() { return " - "; }
  std::string HierarchySeparator() { return "."; }
  int32_t AutoIDType() { return autoIDType; }
  bool Enabled() { return false; }
  // The table is a function-local static: it is built on the first call and shared by all
  // instances, so it must hold nothing that belongs to one counter object.
  static const valdo::com::DispatchTable<TestCounters>& Table() {
    static const valdo::com::DispatchTable<TestCounters> table{
        valdo::com::Method("GetSuffix", 1, &TestCounters::GetSuffix),
        valdo::com::Property("HierarchySeparator", 2, &TestCounters::HierarchySeparator),
        valdo::com::Property("AutoIDType", 3, &TestCounters::AutoIDType),
        valdo::com::Property("Enabled", 4, &TestCounters::Enabled),
    };
    return table;
  }
  // Both counter globals point at the one object in counters_, so a value set here is seen through
  // either of them.
  int32_t autoIDType = 0;
};

// Gives each test its own project, open as the library's repository, together with the counter
// globals the library reads. The state is partly global (the repository and Globals()), so two
// such fixtures cannot be live side by side in one process.
class TreeProject : public ::testing::Test {
 protected:
  // Where the project goes: a new file here, a new server database in OnBackends.
  virtual std::string NewProjectLocation() { return (valdo::testsupport::NewFolder("tree") / "tree.qtl").string(); }

  // The location is asked for here and not in a constructor, so that the override of a derived
  // fixture such as OnBackends is reached. The project has to be built before it can be opened,
  // and the counters are put in place once it is open.
  void SetUp() override {
    path_ = NewProjectLocation();
    // The fixture starts without relations and history, so a test that needs either has to add its
    // own.
    fixture_ = tool::storage::BuildFixture(
        path_, {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    OpenAsLibraryRepository(path_);
    counters_ = valdo::com::MakeCom<TestCounters>();
    Globals().RequirementIDCounter = counters_.As<valdo::com::IDispatch>();
    Globals().CurrentAutoIDCounter = counters_.As<valdo::com::IDispatch>();
  }
  // The globals let go of the counters before the repository closes; counters_ itself keeps its
  // reference until the fixture object is destroyed.
  void TearDown() override {
    Globals().RequirementIDCounter.Reset();
    Globals().CurrentAutoIDCounter.Reset();
    CloseLibraryRepository();
  }

  static valdo::com::ComPtr<valdo::com::IDispatch> AsDispatch(Package* p) {
    return valdo::com::ComPtr<valdo::com::IDispatch>(static_cast<_Package*>(p));
  }
  static valdo::com::ComPtr<valdo::com::IDispatch> AsDispatch(Requirement* r) {
    return valdo::com::ComPtr<valdo::com::IDispatch>(static_cast<_Requirement*>(r));
  }

  // A Package filled from the tool's package and registered, as the tree readers make one.
  valdo::com::ComPtr<Package> PackageOf(int64_t id) {
    // Makes a new object on each call without asking the identity map, so two calls with one ID
    // give two objects, unlike RegisteredPackage. It is filled before it is registered, because
    // registration is given nothing but the object itself.
    auto p = valdo::com::MakeCom<Package>();
    p->SetAttributes(Repository().GetPackageByID(static_cast<int32_t>(id)));
    DataFactory::RegisterObject(AsDispatch(p.Get()));
    return p;
  }
  // Takes the element's ID. In contrast to ListRequirement it neither looks in the identity map
  // nor calls FillMissingDefaults, so a test sees the attributes as SetAttributes left them.
  valdo::com::ComPtr<Requirement> RequirementOf(int64_t id) {
    auto r = valdo::com::MakeCom<Requirement>();
    r->SetAttributes(Repository().GetElementByID(static_cast<int32_t>(id)));
    DataFactory::RegisterObject(AsDispatch(r.Get()));
    return r;
  }

  // New tool objects, stored.
  valdo::com::ComPtr<tool::IPackage> AddToolPackage(int64_t parent, const std::string& name) {
    // AddNew goes through the parent's own collection, which is what places the package below it.
    // A failed Update marks the test as failed but does not stop it, and the package is still
    // returned.
    auto p = Repository().GetPackageByID(static_cast<int32_t>(parent))->get_Packages()->AddNew(name, "Package");
    auto package = p.As<tool::IPackage>();
    EXPECT_TRUE(package->Update());
    return package;
  }
  // The package argument is the owning package's ID, while parent is the ID of an element the new
  // one is nested under, with 0 for none.
  valdo::com::ComPtr<tool::IElement> AddToolElement(int64_t package, const std::string& name,
                                                   const std::string& type = "Requirement", int32_t parent = 0,
                                                   int32_t tpos = 0) {
    auto owner = Repository().GetPackageByID(static_cast<int32_t>(package));
    auto e = owner->get_Elements()->AddNew(name, type).As<tool::IElement>();
    // Parent and position are set before Update, so that the one store call writes them together
    // with the name and type.
    e->put_ParentID(parent);
    e->put_TreePos(tpos);
    EXPECT_TRUE(e->Update());
    return e;
  }

  // OnBackendsOf::RunOnServer parses this same text for the database name, so it must stay the
  // location the project was built at.
  std::string path_;
  tool::storage::FixtureProject fixture_;
  valdo::com::ComPtr<TestCounters> counters_;
};

// The row sets of the open's pre-read, sorted as the fill expects them (IDs numerically).
struct PreRead {
  PreReadRows packages, packageTags, childPackages, packageRequirements;
  PreReadRows requirements, requirementTags, requirementChildren, stereotypes;

  // The rows get the statement along with its answer.
  static PreReadRows QueryXML(const std::string& sql) { return PreReadRows(Repository().SQLQuery(sql), sql); }

  // Takes a snapshot: tool objects added or changed afterwards do not show in the rows until Read
  // is called again. Columns are reached by index (ColumnText, ColumnInt), so the order of a
  // select list matters as much as its content.
  void Read() {
    packages = QueryXML(
        "select Package_ID, Name, Notes, TPos, Parent_ID, tl_guid, PackageFlags from t_package order by Package_ID");
    // The package ID is stored as text in pdata1, hence the cast: as text \"10\" would sort before
    // \"9\", and the rows would no longer run in step with packages, which is sorted by the
    // numeric Package_ID.
    packageTags = QueryXML(
        "select p.Property, p.\"Value\", p.Notes, o.pdata1 from t_objectproperties p, t_object o where "
        "p.Object_ID = o.Object_ID and o.Object_Type = 'Package' order by cast(o.pdata1 as integer)");
    // Sorting by Parent_ID first puts the children of one parent in one run; TPos and then Name
    // give the order of siblings inside it.
    childPackages =
        QueryXML("select Package_ID, Parent_ID from t_package order by Parent_ID, TPos, Name");
    packageRequirements = QueryXML(
        "select Object_ID, ParentID, tl_guid, Package_ID from t_object where Object_Type in ('Requirement') "
        "order by Package_ID, TPos, Name");
    requirements = QueryXML(
        "select Object_ID, Name, Note, pdata3, pdata2, CreatedDate, Status, \"Version\", Phase, TPos, Stereotype, "
        "pdata5, Style, ParentID, Package_ID, tl_guid, Author, ModifiedDate, Object_Type, Alias from t_object "
        "where Object_Type in ('Requirement') order by Object_ID");
    // Sorted by Object_ID like requirements, so both sets can be walked forward together. The
    // RTFDetail tag is left out of the rows.
    requirementTags = QueryXML(
        "select p.Property, p.\"Value\", p.Notes, p.Object_ID from t_objectproperties p, t_object o where "
        "p.Object_ID = o.Object_ID and o.Object_Type in ('Requirement') and not p.Property = 'RTFDetail' "
        "order by p.Object_ID");
    // Rows with ParentID 0 have no parent element and would belong to no requirement's run of
    // children.
    requirementChildren = QueryXML(
        "select Object_ID, ParentID from t_object where Object_Type in ('Requirement') and ParentID <> 0 "
        "order by ParentID, TPos, Name");
    // The condition 1 = 0 makes this set empty on purpose of its form: the column layout is there,
    // but requirements are filled without stereotype rows.
    stereotypes = QueryXML("select Description, Client from t_xref where Name = 'Stereotypes' and 1 = 0");
  }

  // Fills and registers every package and requirement, as the open does.
  void FillAll() {
    // One set of cursors, starting at 0, is handed to all packages in turn, so the detail rows are
    // consumed in a single forward pass. That works because Read sorts packages and their detail
    // rows by ascending package ID.
    const PreReadRows &tagRows = packageTags, &childRows = childPackages, &reqRows = packageRequirements;
    int32_t tagCursor = 0, childCursor = 0, reqCursor = 0;
    for (size_t i = 0; i < packages.size(); ++i) {
      auto p = valdo::com::MakeCom<Package>();
      // An object whose fill answers false is not registered and is released at the end of the
      // round.
      if (p->SetAttributesFromXML(packages[i], tagRows, tagCursor, childRows, childCursor, reqRows, reqCursor))
        DataFactory::RegisterObject(valdo::com::ComPtr<valdo::com::IDispatch>(static_cast<_Package*>(p.Get())));
    }
    const PreReadRows &rTags = requirementTags, &rChildren = requirementChildren, &rTypes = stereotypes;
    // The requirements have cursors of their own, since their detail rows are sorted by element ID
    // and not by package ID.
    int32_t t = 0, c = 0, s = 0;
    for (size_t i = 0; i < requirements.size(); ++i) {
      auto r = valdo::com::MakeCom<Requirement>();
      if (r->SetAttributesFromXML(requirements[i], &rTags, t, &rChildren, c, &rTypes, s))
        DataFactory::RegisterObject(valdo::com::ComPtr<valdo::com::IDispatch>(static_cast<_Requirement*>(r.Get())));
    }
  }
};

// Looks for part anywhere in a line, with case significant. An empty list gives false whatever
// part is.
inline bool AnyLineContains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& l : lines)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace tessaly::testing
