/*
 * Keeps a test process's files and settings in a temporary folder of its own. InitSandbox() makes
 * the folder and points the environment at it, so it belongs before any code that reads those
 * variables; SandboxDir() and NewFolder() call it on first use. RemoveSandbox() deletes the
 * folder, at the latest from an exit handler that acts only in the process that made it.
 * ScopedEnvironment changes one variable for the lifetime of an object.
 */
#include "testsupport/sandbox.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace valdo::testsupport {

namespace {
// Empty means that no sandbox exists; InitSandbox() and RemoveSandbox() both decide by it.
fs::path g_root;
std::atomic<int> g_counter{0};
pid_t g_owner = 0;

// A program that made a sandbox and ends without removing it (a benchmark, a child program)
// would leave its fixtures behind for good; a forked child leaves its parent's alone.
void RemoveOwnSandbox() {
  if (getpid() == g_owner) RemoveSandbox();
}
}  // namespace

const fs::path& SandboxDir() {
  if (g_root.empty()) InitSandbox();
  return g_root;
}

fs::path BinaryDir() { return VALDO_BINARY_DIR; }

void InitSandbox() {
  // A second call changes nothing, so an explicit call and the one in SandboxDir() can both
  // happen.
  if (!g_root.empty()) return;
  // Taken before TMPDIR is changed below; afterwards temporary files go into the sandbox's own
  // "tmp".
  std::string tmpl = (fs::temp_directory_path() / "valdo-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create the test sandbox");
  g_root = tmpl;
  g_owner = getpid();
  std::atexit(RemoveOwnSandbox);
  fs::path registry = g_root / "registry";
  fs::path runtime = g_root / "run";
  fs::path tmp = g_root / "tmp";
  fs::path home = g_root / "home";
  for (const fs::path& p : {registry, runtime, tmp, home}) fs::create_directories(p);
  // XDG_RUNTIME_DIR has to be accessible to its owner alone.
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  // Without the build's registry folder the loop is empty and the sandbox starts with no registry
  // files.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(VALDO_BUILD_REGISTRY_DIR, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".reg")
      fs::copy_file(entry.path(), registry / entry.path().filename(), ec);
  setenv("VALDO_REGISTRY_DIR", registry.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
}

void RemoveSandbox() {
  // With VALDO_KEEP_TEST_DIRS set the folder stays for a look after the run.
  if (g_root.empty() || std::getenv("VALDO_KEEP_TEST_DIRS")) return;
  std::error_code ec;
  fs::remove_all(g_root, ec);
  g_root.clear();
}

fs::path NewFolder(const std::string& hint) {
  // The counter keeps equal hints apart: "probe" gives "probe-1", then "probe-2".
  fs::path p = SandboxDir() / (hint + "-" + std::to_string(++g_counter));
  fs::create_directories(p);
  return p;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {
// An absent or empty value removes the variable.
void PutEnvironment(const std::string& name, const std::optional<std::string>& value) {
  if (value && !value->empty()) ::setenv(name.c_str(), value->c_str(), 1);
  else ::unsetenv(name.c_str());
}
}  // namespace

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
  // before_ stays unset when the variable did not exist, and the destructor then removes it again.
  if (const char* now = std::getenv(name)) before_ = now;
  PutEnvironment(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { PutEnvironment(name_, before_); }

}  // namespace valdo::testsupport
