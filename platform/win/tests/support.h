// What the tests of platform/win share: the helper child process and a registry of their own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/types.h"

namespace valdo::win::test {

std::string HelperPath();
std::unique_ptr<Process> StartHelper(const std::vector<std::string>& args);

// Polls FindWindow until the class appears; 0 after the timeout.
HWND WaitForWindow(const std::string& className, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Kills the child and waits until it is gone.
void KillAndReap(Process& p);

std::filesystem::path HiveFile(Hive hive);
// Makes the next read parse the file again: a new file with the same bytes.
void ReloadFromFile(Hive hive);

// Each test writes into a registry folder of its own.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace valdo::win::test
