// The forwarding rule of CDorvaneData, written once: a call on the manager that fails as a
// call raises DataCallError carrying the manager's interface id; no manager is E_POINTER.
#pragma once

#include "data/datacallerror.h"
#include "data/dorvanedata.h"

namespace dorvane {

template <class F>
decltype(auto) CDorvaneData::Call(F&& call) {
  if (!m_pManager) throw DataCallError(valdo::com::E_POINTER, "No data-access manager", tessaly::_TLManager::kIID);
  return CallDataLayer(tessaly::_TLManager::kIID, [&]() -> decltype(auto) { return call(*m_pManager); });
}

}  // namespace dorvane
