// CMessage: the binding of the message library (platform/relaybox) that the main program's
// element-picking pane and the selection tools call.
//
// Init loads the library from the running program's own folder, never from a folder a
// setting or the current directory names, and resolves its nine entry points; the members
// below are then called directly. Until Init succeeds they are null and must not be called;
// a failed Init leaves the object unusable. The library stays loaded for the life of the
// process. No Qt; one thread at a time per object.
#pragma once

#include <string>

#include "relaybox/relaybox.h"

namespace dorvane {

class CMessage {
 public:
  CMessage() = default;
  virtual ~CMessage() = default;
  CMessage(const CMessage&) = delete;
  CMessage& operator=(const CMessage&) = delete;

  // True when the library was loaded and all nine entry points were found.
  bool Init();
  // The file Init loads: the program's folder and the library's file name.
  static std::string LibraryPath();

  RelaySetTargetProjectGUID SetTargetProjectGUID = nullptr;
  RelayFindTargetInstance FindTargetInstance = nullptr;
  RelayUpdateRequirement UpdateRequirement = nullptr;
  RelaySelectRequirement SelectRequirement = nullptr;
  RelayCloseMessage CloseMessage = nullptr;
  RelaySetForeground SetForeground = nullptr;
  RelayFindTargetInstanceByPrefix FindTargetInstanceByPrefix = nullptr;
  RelaySendLineMessage SendLineMessage = nullptr;
  RelaySelectRequirementEx SelectRequirementEx = nullptr;
};

}  // namespace dorvane
