// The manager's realisation links between one requirement and one use case: the requirements
// that realise a use case, read one connector at a time, and a link set or removed.
#include "idmap/idfuctory.h"
#include "manager/tlmanager.h"
#include "modeltool/collection.h"
#include "modeltool/connector.h"
#include "modeltool/element.h"
#include "projectservices/usecaselink.h"

namespace tessaly {

using namespace usecaselink;

int32_t TLManager::GetRequirementTlaidFromUseCase(int32_t ucTLAID) {
  return Guard(Handler{"TLManager::GetRequirementTlaidFromUseCase", &last_}, int32_t{-1}, [&]() -> int32_t {
    if (ucTLAID != -1) {
      useCaseConnectors_.Reset();
      com::ComPtr<tool::IElement> useCase = ElementOf(ucTLAID);
      if (!useCase) return -1;
      useCaseConnectors_ = useCase->get_Connectors();
      useCaseConnectorPosition_ = 0;
      useCaseElementId_ = useCase->get_ElementID();
      return useCaseConnectors_->get_Count();
    }
    if (!useCaseConnectors_ || useCaseConnectorPosition_ >= useCaseConnectors_->get_Count()) return -1;
    auto c = useCaseConnectors_->GetAt(useCaseConnectorPosition_++).As<tool::IConnector>();
    if (!c || !IsRealisationOf(*c, useCaseElementId_)) return -1;
    return IDFuctory::NewTLAID(TypeRequirement, c->get_ClientID());
  });
}

bool TLManager::SetRelationBetweenRequestAndUsecase(int32_t reqTLAID, int32_t ucTLAID, bool rel) {
  return Guard(Handler{"TLManager::SetRelationBetweenRequestAndUsecase", &last_}, false, [&] {
    com::ComPtr<tool::IElement> requirement = ElementOf(reqTLAID), useCase = ElementOf(ucTLAID);
    if (!requirement || !useCase) return false;
    const int32_t r = requirement->get_ElementID(), u = useCase->get_ElementID();
    com::ComPtr<tool::ICollection> connectors = requirement->get_Connectors();
    bool found = false;
    for (int32_t i = 0, n = connectors->get_Count(); i < n; ++i) {
      auto c = connectors->GetAt(i).As<tool::IConnector>();
      if (!c || !Joins(*c, r, u)) continue;
      found = true;
      // Only the link this system draws goes: connectors drawn in the tool stay.
      if (!rel && IsLinkConnector(*c)) connectors->DeleteAt(i, false);
    }
    if (rel && !found) {
      AddLink(*connectors, u);
    }
    last_.Clear();
    return true;
  });
}

}  // namespace tessaly
