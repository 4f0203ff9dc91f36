// The menu commands on the real main window offscreen, over a fixture project, with the
// windows they open made by recording factories.
#include <gtest/gtest.h>

namespace dorvane::frame_commands_test {
namespace {
}  // namespace
}  // namespace dorvane::frame_commands_test
