// The in-process server module of the modelling-tool stand-in: the class "TL.Repository".
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "platform/com/server.h"

namespace {

// QueryInterface adds the reference that unknown holds, so the object outlives the local
// repository pointer, and the caller gets the IUnknown by which COM compares identity.
valdo::com::ComPtr<valdo::com::IUnknown> NewRepository() {
  valdo::com::ComPtr<valdo::modeltool::IRepository> repository = valdo::modeltool::CreateRepository();
  valdo::com::ComPtr<valdo::com::IUnknown> unknown;
  repository->QueryInterface(valdo::com::IUnknown::kIID, unknown.PutVoid());
  return unknown;
}

}  // namespace

// Ties the class and program IDs to the factory above.
VALDO_COM_SERVER({valdo::modeltool::kClsidRepository, valdo::modeltool::kProgIdRepository,
                  "Repository object of the modelling tool", &NewRepository})
