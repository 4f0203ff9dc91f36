// A program that uses the message library as the selection tools do, for the tests:
//   relay_probe init                          binds the library; prints "init 1 <file>" or "init 0"
//   relay_probe find <guid> <prefix>          prints "find 1" or "find 0"
//   relay_probe select <guid> <id> [open]     finds the main program serving the project,
//                                             selects (and with open opens) the requirement
//                                             and brings it forward
//   relay_probe line <guid> <prefix> <line>   sends one line without reading, then asks again
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/message/message.h"

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  dorvane::CMessage message;
  if (!message.Init()) {
    std::printf("init 0\n");
    return 0;
  }
  if (command == "init") {
    Dl_info info{};
    bool known = ::dladdr(reinterpret_cast<void*>(message.SetTargetProjectGUID), &info) != 0;
    std::printf("init 1 %s\n", known && info.dli_fname ? info.dli_fname : "?");
    return 0;
  }
  if (argc < 4) return 2;
  message.SetTargetProjectGUID(argv[2]);
  if (command == "find") {
    std::printf("find %d\n", message.FindTargetInstanceByPrefix(argv[3]) ? 1 : 0);
  } else if (command == "select") {
    int found = message.FindTargetInstance();
    std::printf("find %d\n", found ? 1 : 0);
    if (!found) return 0;
    int id = std::atoi(argv[3]);
    int selected = argc > 4 ? message.SelectRequirementEx(id, std::atoi(argv[4])) : message.SelectRequirement(id);
    std::printf("select %d\n", selected ? 1 : 0);
    std::printf("foreground %d\n", message.SetForeground() ? 1 : 0);
    message.CloseMessage();
  } else if (command == "line" && argc > 4) {
    int found = message.FindTargetInstanceByPrefix(argv[3]);
    std::printf("find %d\n", found ? 1 : 0);
    std::printf("line %d\n", message.SendLineMessage(argv[4]) ? 1 : 0);
    std::printf("update %d\n", message.UpdateRequirement(7) ? 1 : 0);
  }
  std::fflush(stdout);
  return 0;
}
