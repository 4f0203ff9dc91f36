/*
 * Runs a test program's cases inside a sandbox; merely listing the tests makes none.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testsupport/sandbox.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  if (testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  valdo::testsupport::InitSandbox();
  int rc = RUN_ALL_TESTS();
  valdo::testsupport::RemoveSandbox();
  return rc;
}
