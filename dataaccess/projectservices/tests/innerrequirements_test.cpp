// The use cases' inner requirements imported as requirement elements over a real project.
#include <gtest/gtest.h>

#include "modeltool/collection.h"
#include "modeltool/inner_requirement.h"
#include "package/tests/treebackends.h"
#include "projectservices/tests/servicesfixture.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

// Builds a Use Cases package with a nested Billing package, whose use case Pay and class Ledger
// carry inner requirements, and then imports these through the manager. The tests check the result
// with SQL on the project's tables, so what counts is the stored rows and not only the returned
// number. The import depends on SetUsecasePackage, which SetUp calls before it adds any element.
// The same checks run on both backends.
class InnerRequirementsProject : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    OpenProject({.packages = 1, .requirements = 1, .tagsPerRequirement = 1, .relations = 0,
                 .historyPerRequirement = 0});
    auto model = Repository().get_Models()->GetAt(0).As<tool::IPackage>();
    auto useCases = model->get_Packages()->AddNew("Use Cases", "Package").As<tool::IPackage>();
    ASSERT_TRUE(useCases->Update());
    // The package is stored with Update before its GUID goes to the manager, which is told of the
    // package by that GUID alone.
    ASSERT_TRUE(manager_->SetUsecasePackage(useCases->get_PackageGUID())) << manager_->GetLastError();
    auto billing = useCases->get_Packages()->AddNew("Billing", "Package").As<tool::IPackage>();
    ASSERT_TRUE(billing->Update());
    pay_ = Add(*billing, "Pay", "UseCase");
    AddInner(*pay_, "Card check", "High");
    AddInner(*pay_, "Receipt", "");
    // The one inner requirement outside a use case: it makes onlyUseCase visible, 3 imports
    // without it and 2 with it.
    AddInner(*Add(*billing, "Ledger", "Class"), "Balance", "");
  }
  com::ComPtr<tool::IElement> Add(tool::IPackage& package, const std::string& name, const std::string& type) {
    auto e = package.get_Elements()->AddNew(name, type).As<tool::IElement>();
    e->put_Author("ann");
    e->put_Version("1.2");
    // EXPECT and not ASSERT, because a fatal assertion returns void and this method returns the
    // element.
    EXPECT_TRUE(e->Update());
    return e;
  }
  void AddInner(tool::IElement& owner, const std::string& name, const std::string& stability) {
    auto inners = valdo::com::GetProperty(&owner, "Requirements").ToDispatch().As<tool::ICollection>();
    auto inner = inners->AddNew(name, "Functional").As<tool::IInnerRequirement>();
    inner->put_Notes("Why " + name);
    inner->put_Difficulty("Low");
    inner->put_Status("Proposed");
    inner->put_Stability(stability);
    // An automation date: day 45366 is 2024-03-15 and the fraction .5 is noon, the time expected
    // later in both date columns.
    inner->put_LastUpdate(valdo::com::Variant::Date(45366.5));
    EXPECT_TRUE(inner->Update()) << inner->GetLastError();
  }
  // Takes all that follows "from", joins and conditions included, and answers the number as text,
  // so expected counts are strings.
  std::string Count(const std::string& from) { return Value("select count(*) from " + from); }
  com::ComPtr<tool::IElement> pay_;
};

class InnerRequirementsTest : public OnBackends<InnerRequirementsProject> {};

struct ImportCase {
  const char* name;
  bool externize;
  bool onlyUseCase;
  int32_t first;
  // Rows left in t_objectrequires out of the three that SetUp makes; externizing removes those it
  // imports.
  const char* innersLeft;
  // Realisation connectors that end at Pay only, so externized_all expects 2 although it imports
  // 3.
  const char* links;
};

class InnerRequirementImports : public CasesOnBackends<ImportCase, InnerRequirementsProject> {};

// Pay holds two inner requirements, the class Ledger one.
TEST_P(InnerRequirementImports, EachIsImportedOnce) {
  const ImportCase& c = Param();
  EXPECT_EQ(manager_->ImportInnerRequirements(c.externize, c.onlyUseCase), c.first) << manager_->GetLastError();
  EXPECT_EQ(manager_->ImportInnerRequirements(c.externize, c.onlyUseCase), 0) << "found by name";
  // Imported requirements land in the package of their owner. The fixture's own requirement lies
  // outside Billing and does not disturb the count.
  EXPECT_EQ(Count("t_object r join t_package p on p.Package_ID = r.Package_ID where r.Object_Type = 'Requirement' "
                  "and p.Name = 'Billing'"),
            std::to_string(c.first));
  EXPECT_EQ(Count("t_objectrequires"), c.innersLeft);
  EXPECT_EQ(Count("t_connector where Connector_Type = 'Realisation' and End_Object_ID = " +
                  std::to_string(pay_->get_ElementID())),
            c.links);
}

VALDO_CASES_ON_BOTH_BACKENDS(
    Options, InnerRequirementImports,
    ImportCase{"every_element", false, false, 3, "3", "0"},
    ImportCase{"use_cases_only", false, true, 2, "3", "0"},
    ImportCase{"externized", true, true, 2, "1", "2"},
    ImportCase{"externized_all", true, false, 3, "0", "2"});

TEST_P(InnerRequirementsTest, TheRequirementTakesTheInnerRequirementsFields) {
  ASSERT_EQ(manager_->ImportInnerRequirements(false, true), 2) << manager_->GetLastError();
  // Author and version come from the owning use case, the type becomes the stereotype, and the
  // difficulty goes to pdata3. Slashes are turned into dashes and the text is cut at the minute,
  // so that one expected string fits both backends' date formats.
  EXPECT_EQ(Rows("select o.Author, o.Version, o.Note, o.pdata3, o.Status, o.Stereotype, "
                 "substr(replace(cast(o.CreatedDate as varchar(30)), '/', '-'), 1, 16), "
                 "substr(replace(cast(o.ModifiedDate as varchar(30)), '/', '-'), 1, 16), "
                 "p.Value from t_object o left join t_objectproperties p on p.Object_ID = o.Object_ID and "
                 "p.Property = 'Stability' where o.Name = 'Card check'"),
            "ann|1.2|Why Card check|Low|Proposed|Functional|2024-03-15 12:00|2024-03-15 12:00|High");
  EXPECT_EQ(Count("t_objectproperties p join t_object o on o.Object_ID = p.Object_ID where o.Name = 'Receipt' and "
                  "p.Property = 'Stability'"),
            "0") << "no stability, no tag";
}

TEST_P(InnerRequirementsTest, WithoutAUseCasePackageTheImportFails) {
  // The new manager opens the same project but has not been given a use case package. The answer
  // is then -1, distinct from 0, which means that nothing new was found.
  RestartManager();
  ASSERT_TRUE(Open(path_));
  EXPECT_EQ(manager_->ImportInnerRequirements(false, false), -1);
  EXPECT_EQ(manager_->GetLastError(), "MSG:139") << "the program shows \"Specify package for Use Cases\"";
}

VALDO_ON_BOTH_BACKENDS(InnerRequirementsTest);

}  // namespace
}  // namespace tessaly::testing
