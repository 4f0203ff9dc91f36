#include "manager/globalvariables.h"

#include "manager/errorhandler.h"
#include "manager/referencedata.h"

namespace tessaly {

GlobalVariables& Globals() {
  // Never destroyed: at exit the objects it holds may belong to modules already shut down.
  static GlobalVariables* globals = new GlobalVariables;
  return *globals;
}

TLManager& CurrentManager() {
  TLManager* manager = Globals().ActiveManager;
  if (!manager) Raise(kErrObjectNotSet);
  return *manager;
}

tool::IRepository& Repository() {
  tool::IRepository* repository = Globals().g_Repository.Get();
  if (!repository) Raise(kErrObjectNotSet);
  return *repository;
}

}  // namespace tessaly
