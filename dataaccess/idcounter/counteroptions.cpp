/*
 * Passes the counters' option reads, writes and cache updates on to the active manager, which is
 * looked up at each call and not kept. Without one a cache update does nothing, while a write
 * raises.
 */
#include "idcounter/counteroptions.h"

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/tlmanager.h"

namespace tessaly::CounterOptions {

std::string DirectReadOption(const std::string& name) {
  TLManager* manager = Globals().ActiveManager;
  return manager ? manager->DirectReadOption(name) : std::string();
}

bool SetOption(const std::string& name, const std::string& value) {
  TLManager* manager = Globals().ActiveManager;
  if (!manager) Raise(kErrObjectNotSet);
  return manager->SetOption(name, value);
}

void KeepInCache(const std::string& name, const std::string& value) {
  if (TLManager* manager = Globals().ActiveManager) manager->KeepOptionInCache(name, value);
}

}  // namespace tessaly::CounterOptions
