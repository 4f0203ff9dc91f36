// The user-interface thread's apartment: calls that other threads make on its objects
// (through proxies of platform/com/marshal.h) are posted to the thread's Qt event loop and run
// there. The application object makes one for its whole run, before the central data object;
// while the loop runs, a worker's call through a marshalled stream waits for its turn in it.
// Leaving (destruction) drops calls not yet run; their callers see RPC_E_DISCONNECTED.
#pragma once

#include <memory>

#include "platform/com/marshal.h"

namespace dorvane {

class QtApartment {
 public:
  // Joins the calling thread, which must run a Qt event loop (QCoreApplication::exec or a
  // QEventLoop) for calls from other threads to be served.
  QtApartment();
  ~QtApartment();
  QtApartment(const QtApartment&) = delete;
  QtApartment& operator=(const QtApartment&) = delete;

  struct Receiver;

 private:
  std::shared_ptr<Receiver> receiver_;
  std::unique_ptr<valdo::com::ApartmentScope> scope_;
};

}  // namespace dorvane
