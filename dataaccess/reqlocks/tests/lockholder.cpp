// A second user of a project for the tests: opens it as the user named, takes the user lock of
// one requirement through the library and ends, the lock staying in the repository.
// Usage: tessaly_lock_holder <project> <user> <password> <element id>; prints the answer
// of ChangeSecurityLock.
#include <cstdio>
#include <string>

#include "backends.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "package/tests/treefixture.h"
#include "requirement/requirement.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  using namespace tessaly;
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
