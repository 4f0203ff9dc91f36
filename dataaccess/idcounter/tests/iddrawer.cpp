// A second user of a project: opens it with a repository object of its own and draws numbers
// from the tool's requirement counter, one line per number.
// Usage: tessaly_id_drawer <project file> <count>
#include <cstdio>
#include <cstdlib>

#include "idcounter/tlidcounter.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "modeltool/ids.h"
#include "platform/com/factory.h"

int main(int argc, char** argv) {
  using namespace tessaly;
  if (argc != 3) return 2;
  try {
    Globals().g_Repository = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    if (!Repository().OpenFile(argv[1])) return 3;
    GlobalFunctions::SetDBTypeByRepositoryType();
    auto counter = com::MakeCom<TLIDCounter>();
    counter->Init("Requirement", "REQ", false);
    for (int n = std::atoi(argv[2]); n > 0; --n) std::printf("%s\n", counter->CountUP().c_str());
    Repository().Exit();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
