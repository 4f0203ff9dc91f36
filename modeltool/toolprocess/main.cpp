// The tool process "TL.App": the modelling tool around the repository, with its add-ins,
// driven through its standard input (tool_driver.h).
//
//   tlapp --regserver [--64-bit]     register as the local server "TL.App" and create the
//                                    tool's options key (SAVE_IMAGE_FRAME 0 unless set)
//   tlapp --unregserver              remove the registration
//   tlapp [--64-bit] --addin <name> <ProgID>
//                                    register an add-in for the user: the subkey <name> of the
//                                    add-ins key, its default value the add-in's ProgID (what
//                                    the tool's installer does for each add-in)
//   tlapp [--64-bit] --remove-addin <name>
//                                    remove that entry
//   tlapp --transfer <project file> <server project string>
//                                    the project of the file, copied into an empty database
//                                    on a server (its GUIDs kept)
//   tlapp --new-server-project <base project file> <server project string>
//                                    a new project in an empty database, made from a base
//                                    project file (a project GUID of its own)
//   tlapp [--64-bit] [project]       run: load the add-ins, open the project when given,
//                                    print "READY <process id>", then serve commands until
//                                    "exit" or the end of the input
//   --serve                          run without reading the input, as the tool started for
//                                    a user: serve until a close message to the main window
//                                    or SIGTERM
//   --project-file=<file>            in place of the project: the file holds the project
//                                    string (a password too, kept out of the process list);
//                                    it is read and deleted
#include <signal.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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
#include "modeltool/storage/baseproject.h"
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

// The end of a serving tool: a byte on this pipe, written by a close message to the main window
// or by SIGTERM (write is safe in a signal handler).
int stopPipe[2] = {-1, -1};

void RequestStop() {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(stopPipe[1], &byte, 1);
}

void OnTerminate(int) { RequestStop(); }

// Waits for the end; false when it cannot be waited for.
bool ServeUntilStopped() {
  for (char byte;;) {
    const ssize_t n = ::read(stopPipe[0], &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool ReadAndDelete(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  in.close();
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return !text.empty();
}

// The user's entry of one add-in, made or removed.
int RegisterAddin(const std::string& name, const std::string* progId) {
  try {
    if (name.empty() || name.find('\\') != std::string::npos || (progId && progId->empty())) {
      std::cerr << "tlapp: an add-in needs a name without \"\\\" and a ProgID\n";
      return 2;
    }
    const std::string key = modeltool::AddinsKey() + "\\" + name;
    if (progId)
      win::registry::SetString(win::Hive::CurrentUser, key, "", *progId);
    else
      win::registry::DeleteTree(win::Hive::CurrentUser, key);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tlapp: " << e.what() << "\n";
    return 1;
  }
}

// A new project in an empty server database, from a project file.
int MakeServerProject(const std::string& file, const std::string& serverProject, bool newProject) {
  try {
    modeltool::storage::TransferProject(file, serverProject, newProject);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "tlapp: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string project;
  bool regserver = false, unregserver = false, usage = false, serve = false;
  // A command of words: --addin, --remove-addin, --transfer or --new-server-project.
  std::string command;
  std::vector<std::string> words;
  const std::pair<const char*, size_t> commands[] = {
      {"--addin", 2}, {"--remove-addin", 1}, {"--transfer", 2}, {"--new-server-project", 2}};
  for (size_t i = 0; i < args.size() && !usage; ++i) {
    const std::string& a = args[i];
    auto named = std::find_if(std::begin(commands), std::end(commands), [&](const auto& c) { return a == c.first; });
    if (a == "--64-bit") {
      setenv(modeltool::kToolBitnessVariable, "1", 1);
    } else if (a == "--serve") {
      serve = true;
    } else if (a == "--regserver") {
      regserver = true;
    } else if (a == "--unregserver") {
      unregserver = true;
    } else if (named != std::end(commands) && command.empty() && args.size() - i - 1 >= named->second) {
      command = a;
      words.assign(args.begin() + static_cast<long>(i) + 1, args.begin() + static_cast<long>(i + 1 + named->second));
      i += named->second;
    } else if (project.empty() && a.rfind("--", 0) != 0) {
      project = a;
    } else if (project.empty() && a.rfind(kProjectFileArgument, 0) == 0) {
      if (!ReadAndDelete(a.substr(kProjectFileArgument.size()), project)) {
        std::cerr << "tlapp: cannot read the project file\n";
        return 2;
      }
    } else {
      usage = true;
    }
  }
  if (usage || (regserver || unregserver) + !command.empty() + !project.empty() > 1 ||
      (serve && (regserver || unregserver || !command.empty()))) {
    std::cerr << "usage: tlapp --regserver [--64-bit] | --unregserver\n"
                 "       tlapp [--64-bit] --addin <name> <ProgID> | [--64-bit] --remove-addin <name>\n"
                 "       tlapp --transfer <project file> <server project string>\n"
                 "       tlapp --new-server-project <base project file> <server project string>\n"
                 "       tlapp [--64-bit] [--serve] [project | --project-file=<file>]\n";
    return 2;
  }
  if (regserver || unregserver) return Register(regserver);
  if (command == "--addin") return RegisterAddin(words[0], &words[1]);
  if (command == "--remove-addin") return RegisterAddin(words[0], nullptr);
  if (!command.empty()) return MakeServerProject(words[0], words[1], command == "--new-server-project");

  // The tool's main window, which other programs bring forward; served on its own thread,
  // which every way out of the program stops and joins.
  if (serve && (::pipe2(stopPipe, O_CLOEXEC) != 0 || ::signal(SIGTERM, OnTerminate) == SIG_ERR)) {
    std::cerr << "tlapp: cannot serve: " << std::strerror(errno) << "\n";
    return 1;
  }
  win::WindowEndpoint mainWindow(modeltool::kToolMainWindowClass, modeltool::kToolDialogTitle,
                                 [serve](const win::WindowMessage& m) -> win::LRESULT {
                                   if (serve && m.message == win::WM_CLOSE) RequestStop();
                                   return 0;
                                 });
  std::thread mainWindowThread([&] { mainWindow.Run(); });
  struct WindowThreadStop {
    win::WindowEndpoint& window;
    std::thread& thread;
    ~WindowThreadStop() {
      modeltool::SetToolMainWindow(0);
      window.Stop();
      thread.join();
    }
  } windowThreadStop{mainWindow, mainWindowThread};
  modeltool::SetToolMainWindow(mainWindow.Handle());

  com::ComPtr<modeltool::IRepository> repository = modeltool::CreateRepository();
  modeltool::ToolDriver driver(repository);
  auto exitRepository = [&] {
    modeltool::ToolApartment::Lock lock;
    repository->Exit();
  };
  {
    modeltool::ToolApartment::Lock lock;
    repository->LoadAddins();
  }
  if (!project.empty()) {
    std::string reply = driver.Execute("open " + project);
    if (reply != "OK") {
      std::cout << reply << std::endl;
      exitRepository();
      return 1;
    }
  }
  std::cout << "READY " << ::getpid() << std::endl;
  bool served = true;
  if (serve) {
    served = ServeUntilStopped();
  } else {
    for (std::string line; !driver.Done() && std::getline(std::cin, line);)
      std::cout << driver.Execute(line) << std::endl;
  }
  exitRepository();
  return served ? 0 : 1;
}
