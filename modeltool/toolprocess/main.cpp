// The tool process "TL.App": the modelling tool around the repository, with its add-ins,
// driven through its standard input (tool_driver.h).
//
//   tlapp --regserver [--64-bit]     register as the local server "TL.App" and create the
//                                    tool's options key (SAVE_IMAGE_FRAME 0 unless set)
//   tlapp --unregserver              remove the registration
//   tlapp [--64-bit] [project]       run: load the add-ins, open the project when given,
//                                    print "READY <process id>", then serve commands until
//                                    "exit" or the end of the input
//   --project-file=<file>            in place of the project: the file holds the project
//                                    string (a password too, kept out of the process list);
//                                    it is read and deleted
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "modeltool/tool_apartment.h"
#include "modeltool/tool_registry.h"
#include "platform/com/server.h"
#include "platform/win/registry.h"
#include "platform/win/window_endpoint.h"
#include "tool_dialogs.h"
#include "tool_driver.h"

namespace {

using namespace valdo;

com::ComPtr<com::IUnknown> NotInProcess() {
  throw com::Error(com::CO_E_SERVER_EXEC_FAILURE,
                   "TL.App is a program: start it, it cannot be created inside another process.");
}

const com::ServerClass kAppClass{modeltool::kClsidApp, modeltool::kProgIdApp, "The modelling tool",
                                 &NotInProcess};

int Register(bool add) {
  try {
    if (!add) return com::server::Unregister({&kAppClass, 1}) == com::S_OK ? 0 : 1;
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    if (com::RegisterLocalServer(kAppClass, self) != com::S_OK) return 1;
    // The tool's own options key, which the connector writes into but never creates; images
    // without a frame unless the user has chosen otherwise.
    std::string options = modeltool::ToolOptionsKey();
    win::registry::CreateKey(win::Hive::CurrentUser, options);
    if (!win::registry::GetValue(win::Hive::CurrentUser, options, modeltool::kSaveImageFrameValue))
      win::registry::SetDword(win::Hive::CurrentUser, options, modeltool::kSaveImageFrameValue, 0);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tlapp: " << e.what() << "\n";
    return 1;
  }
}

constexpr std::string_view kProjectFileArgument = "--project-file=";

bool ReadAndDelete(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string project;
  bool regserver = false, unregserver = false;
  for (const std::string& a : args) {
    if (a == "--64-bit")
      setenv(modeltool::kToolBitnessVariable, "1", 1);
    else if (a == "--regserver")
      regserver = true;
    else if (a == "--unregserver")
      unregserver = true;
    else if (project.empty() && a.rfind("--", 0) != 0)
      project = a;
    else if (project.empty() && a.rfind(kProjectFileArgument, 0) == 0) {
      if (!ReadAndDelete(a.substr(kProjectFileArgument.size()), project)) {
        std::cerr << "tlapp: cannot read the project file\n";
        return 2;
      }
    } else {
      std::cerr << "usage: tlapp --regserver [--64-bit] | --unregserver | [--64-bit] [project]\n";
      return 2;
    }
  }
  if (regserver || unregserver) return Register(regserver);

  // The tool's main window, which other programs bring forward; served on its own thread.
  win::WindowEndpoint mainWindow(modeltool::kToolMainWindowClass, modeltool::kToolDialogTitle,
                                 [](const win::WindowMessage&) -> win::LRESULT { return 0; });
  std::thread mainWindowThread([&] { mainWindow.Run(); });
  modeltool::SetToolMainWindow(mainWindow.Handle());

  com::ComPtr<modeltool::IRepository> repository = modeltool::CreateRepository();
  modeltool::ToolDriver driver(repository);
  {
    modeltool::ToolApartment::Lock lock;
    repository->LoadAddins();
  }
  if (!project.empty()) {
    std::string reply = driver.Execute("open " + project);
    if (reply != "OK") {
      std::cout << reply << std::endl;
      return 1;
    }
  }
  std::cout << "READY " << ::getpid() << std::endl;
  for (std::string line; !driver.Done() && std::getline(std::cin, line);)
    std::cout << driver.Execute(line) << std::endl;
  {
    modeltool::ToolApartment::Lock lock;
    repository->Exit();
  }
  modeltool::SetToolMainWindow(0);
  mainWindow.Stop();
  mainWindowThread.join();
  return 0;
}
