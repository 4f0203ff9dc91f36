/*
 * Makes a new GUID text; every exception ends here, so a caller must check for an empty string.
 */
#include "idmap/guidfactory.h"

#include "manager/errorhandler.h"
#include "manager/tracelog.h"
#include "platform/com/guid.h"

namespace tessaly::GUIDFactory {

std::string GetGUID() {
  try {
    return valdo::com::GuidToString(valdo::com::NewGuid());
  } catch (...) {
    TraceLog("GUIDFactory::GetGUID !=0 " + CurrentFailure().description);
    return {};
  }
}

}  // namespace tessaly::GUIDFactory
