// Renumbering every requirement ID of projects of 3,000 and of 30,000 requirements (a package
// per 100) from 1 under the scheme "All", as the project options do it: its growth from the one
// to the other. An argument "small" runs the 3,000 alone.
#include <cstdio>
#include <string>

#include "benchapplication.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/fixture.h"
#include "tessaly/idcounter.h"
#include "tessaly/package.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

double Renumber(dorvane::CDorvaneData& data, int requirements) {
  const std::string path =
      (valdo::testsupport::NewFolder("renumber") / ("r" + std::to_string(requirements) + ".qtl")).string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = requirements / 100, .requirements = requirements,
                                                 .tagsPerRequirement = 6, .relations = 0, .historyPerRequirement = 0});
  return dorvane::testing::TimedOnProject(data, path, [&] {
    auto counter = data.GetAutoIDCounter();
    counter->put_AutoIDType(1);
    counter->Update();
    if (!data.m_pRootPackage->ReAssignID()) std::fprintf(stderr, "the renumbering failed\n");
  });
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  data.LoadAppSettings();
  const double few = Renumber(data, 3000);
  valdo::testsupport::Figure figure{"Renumber 3,000 requirements from 1 (seconds; no reference)", "s"};
  figure.ours = few;
  figure.reference = 1;
  valdo::testsupport::PrintFigure(figure);
  if (argc > 1 && std::string(argv[1]) == "small") return 0;
  valdo::testsupport::Figure growth{"Renumber growth: 30,000 / 3,000 requirements", "s", "13"};
  growth.ours = Renumber(data, 30000);
  growth.reference = few;
  valdo::testsupport::PrintFigure(growth);
  return 0;
}
