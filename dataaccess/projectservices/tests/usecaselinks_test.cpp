// Realisation links between a requirement and a use case, and the connector walk of a use case.
#include <gtest/gtest.h>

#include "idmap/idfuctory.h"
#include "modeltool/collection.h"
#include "modeltool/connector.h"
#include "package/tests/treebackends.h"
#include "projectservices/tests/servicesfixture.h"

namespace tessaly::testing {
namespace {

namespace tool = valdo::modeltool;

class UseCaseLinksTest : public OnBackends<ServicesFixture> {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    // With no relations in the fixture, the connector rows a test reads are those it made itself.
    OpenProject({.packages = 1, .requirements = 3, .tagsPerRequirement = 1, .relations = 0,
                 .historyPerRequirement = 0});
    auto package = Repository().GetPackageByID(static_cast<int32_t>(fixture_.packageIds[0]));
    auto uc = package->get_Elements()->AddNew("Log in", "UseCase").As<tool::IElement>();
    // The element is stored by Update, so its id is read after it. The manager's calls take the
    // TLAID made from that id, while the tool's objects take the id itself.
    ASSERT_TRUE(uc->Update());
    useCaseId_ = uc->get_ElementID();
    useCase_ = IDFuctory::NewTLAID(TypeUseCase, useCaseId_);
  }
  int32_t Req(size_t i) { return IDFuctory::NewTLAID(TypeRequirement, Requirement(i)->get_ElementID()); }
  // The two comparisons come back as 1 or 0, so "Realisation|1|1|..." means a link running from
  // the first requirement to the use case.
  std::string Connectors() {
    return Rows("select Connector_Type, Start_Object_ID = " + std::to_string(Requirement(0)->get_ElementID()) +
                ", End_Object_ID = " + std::to_string(useCaseId_) + ", Direction from t_connector order by Connector_ID");
  }
  // The connector starts at the element whose collection creates it; the other end has to be set
  // before Update stores it.
  void Draw(int32_t from, int32_t to, const char* type) {
    auto c = Repository().GetElementByID(from)->get_Connectors()->AddNew("", type).As<tool::IConnector>();
    c->put_SupplierID(to);
    ASSERT_TRUE(c->Update());
  }
  int32_t useCaseId_ = 0;
  int32_t useCase_ = 0;
};

TEST_P(UseCaseLinksTest, ALinkIsSetOnceAndOnlyItIsRemoved) {
  ASSERT_TRUE(manager_->SetRelationBetweenRequestAndUsecase(Req(0), useCase_, true)) << manager_->GetLastError();
  ASSERT_TRUE(manager_->SetRelationBetweenRequestAndUsecase(Req(0), useCase_, true));
  EXPECT_EQ(Connectors(), "Realisation|1|1|Source -> Destination");
  // This one runs the other way and has another type, so it reads "0|0" and must survive the
  // removal below.
  Draw(useCaseId_, Requirement(0)->get_ElementID(), "Dependency");
  ASSERT_TRUE(manager_->SetRelationBetweenRequestAndUsecase(Req(0), useCase_, false));
  EXPECT_EQ(Connectors(), "Dependency|0|0|Source -> Destination") << "the connector drawn in the tool stays";
  EXPECT_FALSE(manager_->SetRelationBetweenRequestAndUsecase(Req(0), IDFuctory::NewTLAID(TypeUseCase, 999999), true));
}

TEST_P(UseCaseLinksTest, TheUseCasesConnectorsNameTheRealisingRequirements) {
  ASSERT_TRUE(manager_->SetRelationBetweenRequestAndUsecase(Req(1), useCase_, true));
  Draw(useCaseId_, Requirement(2)->get_ElementID(), "Realisation");  // ends at another element
  ASSERT_TRUE(manager_->SetRelationBetweenRequestAndUsecase(Req(0), useCase_, true));
  // A call with a use case loads its connectors and returns their number; each call with -1 then
  // steps to the next one.
  int32_t count = manager_->GetRequirementTlaidFromUseCase(useCase_);
  ASSERT_EQ(count, 3);
  std::vector<int32_t> answers;
  for (int32_t i = 0; i < count; ++i) answers.push_back(manager_->GetRequirementTlaidFromUseCase(-1));
  // The drawn connector starts at the use case, so it is counted but names no realising
  // requirement: its place holds -1 and the walk goes on.
  EXPECT_EQ(answers, (std::vector<int32_t>{Req(1), -1, Req(0)}));
  EXPECT_EQ(manager_->GetRequirementTlaidFromUseCase(-1), -1) << "past the end";
  // An unknown use case answers -1, not a count of 0.
  EXPECT_EQ(manager_->GetRequirementTlaidFromUseCase(IDFuctory::NewTLAID(TypeUseCase, 999999)), -1);
  EXPECT_EQ(manager_->GetRequirementTlaidFromUseCase(-1), -1) << "nothing held";
}

VALDO_ON_BOTH_BACKENDS(UseCaseLinksTest);

}  // namespace
}  // namespace tessaly::testing
