// Generate Use Cases (the use-case synchronisation from requirements) of projects of 3,000 and
// of 30,000 requirements (a package per 100) into an empty use-case package: its growth from the
// one to the other, in CPU time (the generation is single-threaded and its commits wait for no
// disk), the clock's for information, from three rounds of the two sizes one after the other,
// each on a fresh copy of the built project; the seconds of 3,000 are the best of the three. An
// argument "small" runs the 3,000 alone.
#include <cstdio>
#include <filesystem>
#include <string>

#include "benchapplication.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

namespace fs = std::filesystem;
namespace storage = valdo::modeltool::storage;
using valdo::testsupport::Took;

constexpr int kRounds = 3;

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

// One generation into a fresh copy of the built project.
Took Generate(dorvane::CDorvaneData& data, const std::string& built) {
  const std::string path = (fs::path(built).parent_path() / "run.qtl").string();
  fs::copy_file(built, path, fs::copy_options::overwrite_existing);
  Took took;
  dorvane::testing::TimedOnProject(data, path, [&] {
    took = valdo::testsupport::Measured([&] {
      if (!data.SynchronizeUsecase(0, false, [] {}))
        std::fprintf(stderr, "the generation failed: %s\n", data.GetLastError().c_str());
    });
  });
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  data.LoadAppSettings();
  const bool small = argc > 1 && std::string(argv[1]) == "small";
  const std::string few = Build(3000);
  const std::string many = small ? std::string() : Build(30000);
  // Rounds of the two sizes one after the other, so that both meet the same load.
  Took fewBest;
  valdo::testsupport::GrowthRounds growth;
  for (int round = 0; round < kRounds; ++round) {
    const Took fewRun = Generate(data, few);
    fewBest.Keep(fewRun);
    if (!small) growth.Add(Generate(data, many), fewRun);
  }
  valdo::testsupport::Figure figure{"Generate Use Cases of 3,000 requirements (seconds; no reference)", "s"};
  figure.ours = fewBest.wall;
  figure.reference = 1;
  valdo::testsupport::PrintFigure(figure);
  if (small) return 0;
  growth.Print("Generate Use Cases", "30,000 / 3,000 requirements", "13");
  return 0;
}
