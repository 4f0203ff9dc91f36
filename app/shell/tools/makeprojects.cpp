// Writes the projects the program keeps in its folder: the base projects a new project is
// copied from (DorvaneBase.qtlx, and DorvaneBaseSysML.qtlx for SysML) and the sample project
// (DorvaneSample.qtlx, a few packages and requirements). Each already holds the program's
// information package, so it opens without a question.
//   makeprojects <folder>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/sysmltypes.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "modeltool/storage/values.h"

namespace fs = std::filesystem;
namespace storage = valdo::modeltool::storage;

namespace {

// Builds into a temporary name and renames, so an interrupted build leaves no half file.
void Make(const fs::path& target, const storage::FixtureSpec& spec, bool sysML) {
  fs::path temp = target;
  temp += ".part";
  fs::remove(temp);
  storage::FixtureProject project = storage::BuildFixture(temp.string(), spec);
  storage::Database db(temp.string(), storage::Database::OpenMode::Existing);
  // The statuses and types a new project starts with; the program's status options take
  // their defaults from these names.
  for (const char* status : {"Proposed", "Approved", "Implemented", "Validated", "Mandatory"})
    db.prepare("insert into t_statustypes(Status, Description) values(?, ?)").bind(1, status).bind(2, status).run();
  if (sysML) {
    // A SysML project's types are the SysML stereotypes, as the SysML switch would leave them.
    int position = 1;
    for (const dorvane::SysMLType& type : dorvane::kSysMLRequirementTypes)
      db.prepare("insert into t_requiretypes(Requirement, Description, NumericWeight, Notes) values(?, ?, ?, ?)")
          .bind(1, type.name)
          .bind(2, type.name)
          .bind(3, position++)
          .bind(4, type.note)
          .run();
  } else {
    for (const char* type : {"Functional", "Non-functional", "Constraint"})
      db.prepare("insert into t_requiretypes(Requirement, Description) values(?, ?)").bind(1, type).bind(2, type).run();
  }
  if (sysML) {
    db.prepare("insert into t_objectproperties(Object_ID, Property, \"Value\", tl_guid) values(?, 'IsSysML', 'true', ?)")
        .bind(1, project.infoElementId)
        .bind(2, storage::NewGuidText())
        .run();
  }
  fs::rename(temp, target);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makeprojects <folder>\n");
    return 2;
  }
  try {
    fs::path folder = argv[1];
    fs::create_directories(folder);
    storage::FixtureSpec empty{.packages = 0, .requirements = 0, .tagsPerRequirement = 0, .relations = 0,
                               .historyPerRequirement = 0};
    Make(folder / "DorvaneBase.qtlx", empty, false);
    Make(folder / "DorvaneBaseSysML.qtlx", empty, true);
    Make(folder / "DorvaneSample.qtlx",
         {.packages = 3, .requirements = 12, .tagsPerRequirement = 6, .relations = 4, .historyPerRequirement = 1},
         false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "makeprojects: %s\n", e.what());
    return 1;
  }
  return 0;
}
