// A second user of a project: opens it with a repository object of its own, loads the
// categories and draws numbers from one category's counter, one line per number.
// Usage: tessaly_category_drawer <project file> <category> <count>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "modeltool/ids.h"
#include "platform/com/factory.h"
#include "refdata/refinfo.h"

int main(int argc, char** argv) {
  using namespace tessaly;
  if (argc != 4) return 2;
  try {
    Globals().g_Repository = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
    if (!Repository().OpenFile(argv[1])) return 3;
    GlobalFunctions::SetDBTypeByRepositoryType();
    auto data = com::MakeCom<RefInfo>();
    if (!data->GetCategories(nullptr)) return 4;
    const KeyedList<RequirementCategory>& categories = data->CategoryList();
    for (size_t i = 0; i < categories.Count(); ++i) {
      if (categories.At(i).get_Name() != argv[2]) continue;
      for (int n = std::atoi(argv[3]); n > 0; --n) std::printf("%s\n", categories.At(i).CountUP().c_str());
      Repository().Exit();
      return 0;
    }
    return 5;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
