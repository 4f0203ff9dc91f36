// Test sandbox: every test process runs in a folder of its own.
//
// Before any test runs, the test main creates a fresh folder under the system temp folder and
// points the environment at it: VALDO_REGISTRY_DIR (seeded with a copy of the build's registry,
// where the build registered its servers), XDG_RUNTIME_DIR (window and pipe endpoints),
// XDG_CONFIG_HOME, XDG_DATA_HOME (the desktop's recent documents), TMPDIR and HOME. Nothing a test does reaches the user's own registry or runtime folder, and tests
// run in parallel without seeing one another. The folder is removed at exit unless
// VALDO_KEEP_TEST_DIRS is set.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace valdo::testsupport {

// The sandbox root of this process (created by the test main).
const std::filesystem::path& SandboxDir();

// A new empty folder inside the sandbox, named after the hint.
std::filesystem::path NewFolder(const std::string& hint);

// The build tree: modules, programs and the build registry.
std::filesystem::path BinaryDir();

// Sets up the sandbox; called once by the test main (and by programs that test child processes).
void InitSandbox();
void RemoveSandbox();

// Writes a file with the given bytes, creating parent folders.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Sets an environment variable for its lifetime (an empty value removes it) and puts back what
// it held.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::string& value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace valdo::testsupport
