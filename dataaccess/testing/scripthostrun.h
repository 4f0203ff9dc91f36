// Test helper: runs the built script host and answers what it printed.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/win/process.h"
#include "testsupport/sandbox.h"

namespace tessaly::testing {

// Runs scripthost with the arguments (the script first); the calling test fails unless the host
// exits, with 0, within a minute.
inline std::string RunScriptHost(const std::string& scripthost, const std::vector<std::string>& arguments) {
  static int runs = 0;
  const std::string output =
      (valdo::testsupport::SandboxDir() / ("scripthost-output-" + std::to_string(++runs) + ".txt")).string();
  valdo::win::ProcessOptions options;
  options.outputFile = output;
  std::vector<std::string> command{scripthost};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const valdo::win::RunResult r = valdo::win::RunProcess(command, std::chrono::seconds(60), options);
  std::string printed = valdo::testsupport::ReadFile(output);
  EXPECT_EQ(r.status, valdo::win::RunResult::Status::Exited) << printed;
  EXPECT_EQ(r.exitCode, 0) << printed;
  return printed;
}

}  // namespace tessaly::testing
