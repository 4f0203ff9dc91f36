// Pickstaff: selects an element in the modelling tool that has a project open, through the
// tool's selection add-in, and brings the tool forward when a third argument is given.
//
//   pickstaff <project GUID> <element id> [any]
//
// Exit codes: 0 the request was handed to the message library (whatever the tool did with
// it); 1 wrong argument count; 3 the message library could not be bound.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text/decimal.h"
#include "shell/message/message.h"

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitNoLibrary = 3;

class Pickstaff {
 public:
  int Run(const std::string& projectGuid, int elementId, bool bringForward) {
    dorvane::CMessage message;
    if (!message.Init()) {
      std::fputs("Message Library Init Failed\n", stdout);
      return kExitNoLibrary;
    }
    std::fputs("message Library Init OK\n", stdout);
    message.SetTargetProjectGUID(projectGuid.c_str());
    message.FindTargetInstanceByPrefix("tl");
    message.SelectRequirement(elementId);
    if (bringForward) message.SetForeground();
    message.CloseMessage();
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return kExitUsage;
  // A number outside the 32-bit range is no element's: 0, which the tool refuses.
  int elementId = valdo::text::LeadingInt32(argv[2]);
  return Pickstaff().Run(argv[1], elementId, argc == 4);
}
