// Another user writing a project, for the tests of the open's journal check.
// Usage: tessaly_project_writer <project file> save <package ID>
//          saves requirements through the tool without end: each save is an element and five
//          tagged values, one call of the tool each; "saved <n>" follows each completed save.
//        tessaly_project_writer <project file> hold <milliseconds>
//          holds the file's write lock in one transaction for that long: "writing" once the
//          lock is taken, "done" after the commit.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "modeltool/repository.h"

namespace {

namespace tool = valdo::modeltool;

int SaveForever(const char* path, int32_t packageId) {
  auto repository = tool::CreateRepository();
  if (!repository->OpenFile(path)) return 3;
  auto package = repository->GetPackageByID(packageId);
  for (int n = 0;; ++n) {
    std::string name = "Saved " + std::to_string(n);
    auto element = package->get_Elements()->AddNew(name, "Requirement").As<tool::IElement>();
    if (!element->Update()) return 4;
    for (int t = 0; t < 5; ++t) {
      auto tag = element->get_TaggedValues()->AddNew("Tag" + std::to_string(t), "TaggedValue").As<tool::ITaggedValue>();
      tag->put_Value(name);
      if (!tag->Update()) return 4;
    }
    std::printf("saved %d\n", n);
    std::fflush(stdout);
  }
}

int Hold(const char* path, int milliseconds) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 3;
  sqlite3_busy_timeout(db, 10000);
  if (sqlite3_exec(db, "begin immediate; update t_object set Name = Name || '+' where Object_ID = "
                       "(select min(Object_ID) from t_object where Object_Type = 'Requirement')",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    return 4;
  std::printf("writing\n");
  std::fflush(stdout);
  usleep(static_cast<useconds_t>(milliseconds) * 1000);
  if (sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) != SQLITE_OK) return 4;
  sqlite3_close(db);
  std::printf("done\n");
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  try {
    std::string mode = argv[2];
    if (mode == "save") return SaveForever(argv[1], std::atoi(argv[3]));
    if (mode == "hold") return Hold(argv[1], std::atoi(argv[3]));
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
