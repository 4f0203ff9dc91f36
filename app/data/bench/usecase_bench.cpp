// Generate Use Cases (the use-case synchronisation from requirements) of projects of 3,000 and
// of 30,000 requirements (a package per 100) into an empty use-case package: its growth from the
// one to the other. An argument "small" runs the 3,000 alone.
#include <cstdio>
#include <string>

#include "benchapplication.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

namespace storage = valdo::modeltool::storage;

// The project with a package "Use Cases" below its model, named as the project's use-case package.
std::string Build(int requirements) {
  const std::string path =
      (valdo::testsupport::NewFolder("usecase") / ("u" + std::to_string(requirements) + ".qtl")).string();
  auto built = storage::BuildFixture(path, {.packages = requirements / 100, .requirements = requirements,
                                            .tagsPerRequirement = 6, .relations = 0, .historyPerRequirement = 0});
  const int64_t model = [&] {
    storage::Database db(path, storage::Database::OpenMode::Existing);
    auto s = db.prepare("select Parent_ID from t_package where Package_ID = ?");
    s.bind(1, built.rootPackageId);
    return s.step() ? s.int64(0) : int64_t{0};
  }();
  const int64_t useCases = storage::AddFixturePackage(path, "Use Cases", model, 9);
  storage::Database db(path, storage::Database::OpenMode::Existing);
  db.prepare("insert into t_objectproperties (Object_ID, Property, Value, tl_guid) select ?, 'UseCasePackageID', "
             "tl_guid, '{usecase-option}' from t_package where Package_ID = ?")
      .bind(1, built.infoElementId)
      .bind(2, useCases)
      .run();
  return path;
}

double Generate(dorvane::CDorvaneData& data, const std::string& path) {
  return dorvane::testing::TimedOnProject(data, path, [&] {
    if (!data.SynchronizeUsecase(0, false, [] {}))
      std::fprintf(stderr, "the generation failed: %s\n", data.GetLastError().c_str());
  });
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  data.LoadAppSettings();
  const bool small = argc > 1 && std::string(argv[1]) == "small";
  const double few = Generate(data, Build(3000));
  valdo::testsupport::Figure figure{"Generate Use Cases of 3,000 requirements (seconds; no reference)", "s"};
  figure.ours = few;
  figure.reference = 1;
  valdo::testsupport::PrintFigure(figure);
  if (small) return 0;
  valdo::testsupport::Figure growth{"Generate Use Cases growth: 30,000 / 3,000 requirements", "s", "13"};
  growth.ours = Generate(data, Build(30000));
  growth.reference = few;
  valdo::testsupport::PrintFigure(growth);
  return 0;
}
