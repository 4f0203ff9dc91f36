// Renumbering every requirement ID of projects of 3,000 and of 30,000 requirements (a package
// per 100) from 1 under the scheme "All", as the project options do it, and of one package of
// 3,000 and of 30,000 requirements from its own counter under the scheme "by package", as its
// properties do it: the growth of each from the one to the other, in CPU time (the renumbering is
// single-threaded and its commits wait for no disk), the clock's for information, from three
// rounds of the two sizes one after the other, each on a fresh copy of the built project; the
// seconds of 3,000 are the best of the three. An argument "small" runs the 3,000 alone.
#include <cstdio>
#include <filesystem>
#include <string>

#include "benchapplication.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/fixture.h"
#include "tessaly/elementlist.h"
#include "tessaly/idcounter.h"
#include "tessaly/package.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

namespace fs = std::filesystem;
using valdo::testsupport::Took;

// The counter schemes the two renumberings run under.
constexpr int16_t kSchemeAll = 1, kSchemeByPackage = 3;
constexpr int kRounds = 3;

std::string Build(int requirements, bool onePackage) {
  const std::string path = (valdo::testsupport::NewFolder("renumber") /
                            ((onePackage ? "p" : "r") + std::to_string(requirements) + ".qtl"))
                               .string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = onePackage ? 1 : requirements / 100,
                                                 .requirements = requirements, .tagsPerRequirement = 6,
                                                 .relations = 0, .historyPerRequirement = 0});
  return path;
}

// One renumbering of a fresh copy of the built project.
Took Renumber(dorvane::CDorvaneData& data, const std::string& built, bool onePackage) {
  const std::string path = (fs::path(built).parent_path() / "run.qtl").string();
  fs::copy_file(built, path, fs::copy_options::overwrite_existing);
  Took took;
  dorvane::testing::TimedOnProject(data, path, [&] {
    took = valdo::testsupport::Measured([&] {
      auto counter = data.GetAutoIDCounter();
      counter->put_AutoIDType(onePackage ? kSchemeByPackage : kSchemeAll);
      counter->Update();
      bool renumbered = false;
      if (onePackage) {
        auto package = data.m_pRootPackage->GetChildList()->GetAt(0).As<tessaly::_Package>();
        if (package) {
          package->UpdatePackageAutoIDEnabled(true);
          package->UpdatePackageAutoIDCounter("00001");
          renumbered = package->ReAssignID();
        }
      } else {
        renumbered = data.m_pRootPackage->ReAssignID();
      }
      if (!renumbered) std::fprintf(stderr, "the renumbering failed\n");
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
  for (const bool onePackage : {false, true}) {
    const std::string few = Build(3000, onePackage);
    const std::string many = small ? std::string() : Build(30000, onePackage);
    // Rounds of the two sizes one after the other, so that both meet the same load.
    Took fewBest;
    valdo::testsupport::GrowthRounds growth;
    for (int round = 0; round < kRounds; ++round) {
      const Took fewRun = Renumber(data, few, onePackage);
      fewBest.Keep(fewRun);
      if (!small) growth.Add(Renumber(data, many, onePackage), fewRun);
    }
    valdo::testsupport::Figure figure{onePackage ? "Renumber a package of 3,000 requirements from its counter (seconds; "
                                                   "no reference)"
                                                 : "Renumber 3,000 requirements from 1 (seconds; no reference)",
                                      "s"};
    figure.ours = fewBest.wall;
    figure.reference = 1;
    valdo::testsupport::PrintFigure(figure);
    if (small) continue;
    growth.Print(onePackage ? "Renumber a package," : "Renumber", "30,000 / 3,000 requirements", "13");
  }
  return 0;
}
