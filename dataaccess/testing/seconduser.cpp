// A second user of a project for the tests, in a process of its own with a repository object of
// its own. It prints one line per answer.
// Usage:
//   tessaly_second_user <project file> draw <count> [<scheme> <element ID>]
//     without a scheme: numbers of the tool's requirement counter, drawn directly;
//     scheme "tool", "category", "package" or "hierarchy": the project is opened as the main
//     program opens it and the generator draws under that scheme for the requirement;
//   tessaly_second_user <project file> create <count>
//     the project is opened as the main program opens it and that many requirements created
//     below the root package: "<GUID> <requirement ID>" as the save told it;
//   tessaly_second_user <project file> reopen <count>
//     the project opened (and its tree walked) and closed that many times;
//   tessaly_second_user <project file> write <first save number>
//     the project is opened as the main program opens it (with IDs in the names) and saves run
//     until the process is killed: in turn a new requirement (below the previous new one, the
//     save relating them) and a change of the previous new one. Each save prints
//     "begin <n> new|change" before and "end <n> True|False <GUID> <ID>" after it; a save of
//     number n writes "<n>" as version, "s<n>" as approving user and "detail s<n>" as detail,
//     and a change counts itself in the work amount. A save that says to reload the project
//     reopens it (File > Reload) and goes on;
//   tessaly_second_user <project file> optionlock <state>...
//     the project is opened as the main program opens it and the project-options lock asked
//     for each state in turn (0 release, 1 take, 2 keep alive): "<state> True|False".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "idcounter/autoidcounter.h"
#include "idcounter/tlidcounter.h"
#include "idmap/idfuctory.h"
#include "mainprogramtexts.h"
#include "manager/datafactory.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "manager/tlmanager.h"
#include "modeltool/ids.h"
#include "platform/com/factory.h"
#include "requirement/requirement.h"
#include "tessaly/idcounter.h"
#include "tessaly/types.h"

namespace {

using namespace tessaly;

int DrawFromTheToolCounter(const char* path, int count) {
  Globals().g_Repository = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
  if (!Repository().OpenFile(path)) return 3;
  GlobalFunctions::SetDBTypeByRepositoryType();
  auto counter = com::MakeCom<TLIDCounter>();
  counter->Init("Requirement", "REQ", false);
  for (int n = count; n > 0; --n) std::printf("%s\n", counter->CountUP().c_str());
  Repository().Exit();
  return 0;
}

// The manager with its texts, the project opened through it; null when the open failed.
com::ComPtr<TLManager> OpenAsTheMainProgram(const char* path) {
  auto manager = com::MakeCom<TLManager>();
  for (int i = 0; i < kLocalizedTextSize; ++i) manager->StoreString(testing::MainProgramText(i));
  Globals().g_Repository = com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
  if (!manager->Init()) return {};
  // While another user writes, the open is refused ("MSG:332"); a user tries again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (manager->OpenProjectWithDialog(path)) return manager;
    if (manager->GetLastError() != "MSG:332") break;
    manager->CloseProject(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr, "open: %s\n", manager->GetLastError().c_str());
  return {};
}

void Close(TLManager& manager) {
  manager.CloseProject(false);
  manager.Quit();
}

int AskOptionLock(const char* path, char** states, int count) {
  com::ComPtr<TLManager> manager = OpenAsTheMainProgram(path);
  if (!manager) return 3;
  for (int i = 0; i < count; ++i) {
    int16_t state = static_cast<int16_t>(std::atoi(states[i]));
    std::printf("%d %s\n", state, manager->GetProjectOptionLock(state) ? "True" : "False");
  }
  Close(*manager);
  return 0;
}

int CreateRequirements(const char* path, int count) {
  com::ComPtr<TLManager> manager = OpenAsTheMainProgram(path);
  if (!manager) return 3;
  for (int i = 0; i < count; ++i) {
    auto requirement = com::MakeCom<Requirement>();
    requirement->put_ParentTLAID(Globals().RootPackageTLAID);
    requirement->put_Name("Created " + std::to_string(i));
    if (!requirement->UpdateWithRelation(false)) {
      std::fprintf(stderr, "save: %s\n", requirement->GetLastError().c_str());
      return 5;
    }
    std::printf("%s %s\n", requirement->get_GUID().c_str(), requirement->GetRequirementID().c_str());
    std::fflush(stdout);
  }
  Close(*manager);
  return 0;
}

int WriteUntilKilled(const char* path, int first) {
  com::ComPtr<TLManager> manager = OpenAsTheMainProgram(path);
  if (!manager) return 3;
  if (!manager->SetAddIDInDescriptionFlag(true, false)) return 4;
  com::ComPtr<Requirement> previous;
  for (int n = first;; ++n) {
    const bool change = previous && n % 2 == 1;
    com::ComPtr<Requirement> r = change ? previous : com::MakeCom<Requirement>();
    if (!change) {
      r->put_ParentTLAID(previous ? previous->get_TLAID() : Globals().RootPackageTLAID);
      r->put_Name("Written " + std::to_string(n));
    } else {
      r->put_WorkAmount(r->get_WorkAmount() + 1);
    }
    r->put_Version(std::to_string(n));
    r->put_ApprovedUser("s" + std::to_string(n));
    r->put_DetailText("detail s" + std::to_string(n));
    std::printf("begin %d %s\n", n, change ? "change" : "new");
    std::fflush(stdout);
    const bool saved = r->UpdateWithRelation(!change && previous);
    std::printf("end %d %s %s %s\n", n, saved ? "True" : "False", r->get_GUID().c_str(),
                r->GetRequirementID().c_str());
    std::fflush(stdout);
    if (saved) {
      if (!change) previous = r;
      continue;
    }
    std::fprintf(stderr, "save %d: %s\n", n, r->GetLastError().c_str());
    if (r->GetLastError().find(kReloadAdvice) == std::string::npos) return 5;
    // File > Reload: the project opened again, once the server answers.
    previous = nullptr;
    manager->CloseProject(false);
    manager->Quit();
    manager = nullptr;
    for (int attempt = 0; !manager && attempt < 3000; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      manager = OpenAsTheMainProgram(path);
    }
    if (!manager) return 3;
    std::printf("reloaded\n");
    std::fflush(stdout);
  }
}

int Reopen(const char* path, int count) {
  for (int i = 0; i < count; ++i) {
    com::ComPtr<TLManager> manager = OpenAsTheMainProgram(path);
    if (!manager) return 3;
    Close(*manager);
  }
  return 0;
}

int DrawUnderAScheme(const char* path, int count, const char* scheme, int32_t elementId) {
  struct {
    const char* name;
    int16_t type;
  } const schemes[] = {{"tool", AutoIDByTL}, {"category", AutoIDByCategory}, {"package", AutoIDByPackage},
                       {"hierarchy", AutoIDByHierarchy}};
  int16_t type = 0;
  for (const auto& s : schemes)
    if (std::strcmp(s.name, scheme) == 0) type = s.type;
  if (!type) return 2;
  com::ComPtr<TLManager> manager = OpenAsTheMainProgram(path);
  if (!manager) return 3;
  auto* ids = dynamic_cast<AutoIDCounter*>(Globals().CurrentAutoIDCounter.Get());
  com::ComPtr<com::IDispatch> requirement = DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeRequirement, elementId));
  if (!ids || !requirement) return 4;
  ids->put_AutoIDType(type);
  for (int n = count; n > 0; --n) std::printf("%s\n", ids->CountUP(requirement).c_str());
  Close(*manager);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[2];
  try {
    if (mode == "draw" && argc == 4) return DrawFromTheToolCounter(argv[1], std::atoi(argv[3]));
    if (mode == "draw" && argc == 6) return DrawUnderAScheme(argv[1], std::atoi(argv[3]), argv[4], std::atoi(argv[5]));
    if (mode == "optionlock") return AskOptionLock(argv[1], argv + 3, argc - 3);
    if (mode == "create" && argc == 4) return CreateRequirements(argv[1], std::atoi(argv[3]));
    if (mode == "write" && argc == 4) return WriteUntilKilled(argv[1], std::atoi(argv[3]));
    if (mode == "reopen" && argc == 4) return Reopen(argv[1], std::atoi(argv[3]));
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
