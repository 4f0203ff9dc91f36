/*
 * Gives the tests a helper child process, a wait for its window and a registry folder of their
 * own. A test starts the helper, waits until its window can be found and talks to it; KillAndReap
 * ends a helper that will not end by itself.
 */
#include "support.h"

#include <stdlib.h>

#include <thread>

#include "platform/win/window_messages.h"
#include "testsupport/sandbox.h"

namespace valdo::win::test {

std::string HelperPath() { return WIN_TEST_HELPER; }

std::unique_ptr<Process> StartHelper(const std::vector<std::string>& args) {
  std::vector<std::string> argv{HelperPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return Process::Start(argv);
}

HWND WaitForWindow(const std::string& className, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (HWND w = FindWindow(className)) return w;
    // Checked after the lookup, so even a timeout of zero looks once.
    if (std::chrono::steady_clock::now() > end) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void KillAndReap(Process& p) {
  p.Terminate();
  p.Wait();
}

std::filesystem::path HiveFile(Hive hive) {
  return std::filesystem::path(registry::Directory()) / (std::string(registry::HiveName(hive)) + ".reg");
}

void ReloadFromFile(Hive hive) {
  std::filesystem::path p = HiveFile(hive);
  // The copy is made beside the hive and renamed over it, so the path never names a missing or
  // half-written file.
  std::filesystem::copy_file(p, p.string() + ".copy");
  std::filesystem::rename(p.string() + ".copy", p);
}

void RegistryTest::SetUp() {
  ::setenv("VALDO_REGISTRY_DIR", testsupport::NewFolder("registry").c_str(), 1);
}

}  // namespace valdo::win::test
