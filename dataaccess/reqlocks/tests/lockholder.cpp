// A second user of a project for the tests: opens it as the user named, takes the user lock of
// one requirement through the library and ends, the lock staying in the repository.
// Usage: tessaly_lock_holder <project> <user> <password> <element id>; prints the answer
// of ChangeSecurityLock.
// Or: tessaly_lock_holder --exclusive <project> <element id>: takes the exclusive lock as an
// editor does, prints the answer and holds it until its input ends (or it is killed).
#include <cstdio>
#include <iostream>
#include <string>

#include "backends.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "package/tests/treefixture.h"
#include "requirement/requirement.h"

int main(int argc, char** argv) {
  using namespace tessaly;
  if (argc == 4 && std::string(argv[1]) == "--exclusive") {
    try {
      tessaly::testing::OpenAsLibraryRepository(argv[2]);
      auto counters = valdo::com::MakeCom<tessaly::testing::TestCounters>().As<valdo::com::IDispatch>();
      Globals().RequirementIDCounter = counters;
      Globals().CurrentAutoIDCounter = counters;
      auto r = valdo::com::MakeCom<Requirement>();
      r->SetAttributes(Repository().GetElementByID(std::stoi(argv[3])));
      DataFactory::RegisterObject(valdo::com::ComPtr<valdo::com::IDispatch>(static_cast<_Requirement*>(r.Get())));
      std::printf("%d\n", r->SetExclusiveLock(true) ? 1 : 0);
      std::fflush(stdout);
      for (std::string line; std::getline(std::cin, line);) {
      }
      r->SetExclusiveLock(false);
      r.Reset();
      tessaly::testing::CloseLibraryRepository();
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
  }
  if (argc != 5) return 2;
  try {
    tessaly::testing::OpenAsLibraryRepository(valdo::modeltool::testing::WithProjectItems(
        argv[1], std::string(";User=") + argv[2] + ";Password=" + argv[3]));
    auto counters = valdo::com::MakeCom<tessaly::testing::TestCounters>().As<valdo::com::IDispatch>();
    Globals().RequirementIDCounter = counters;
    Globals().CurrentAutoIDCounter = counters;
    Globals().UserSecurityEnabled = true;
    Globals().LoginUserID = Repository().GetCurrentLoginUser(true);
    auto r = valdo::com::MakeCom<Requirement>();
    r->SetAttributes(Repository().GetElementByID(std::stoi(argv[4])));
    DataFactory::RegisterObject(valdo::com::ComPtr<valdo::com::IDispatch>(static_cast<_Requirement*>(r.Get())));
    std::printf("%d\n", r->ChangeSecurityLock(true, false));
    r.Reset();
    Globals().RequirementIDCounter.Reset();
    Globals().CurrentAutoIDCounter.Reset();
    tessaly::testing::CloseLibraryRepository();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
