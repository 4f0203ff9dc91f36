// The text table the main program fills through StoreString, read back inside the library.
#include <gtest/gtest.h>

#include "debugcapture.h"
#include "manager/globalvariables.h"
#include "manager/tlmanager.h"

using namespace tessaly;

TEST(StoreString, The69thTextIsDroppedWithBufferOver) {
  tessaly::testing::CapturedDebugOutput log;
  auto manager = valdo::com::MakeCom<TLManager>();
  for (int i = 0; i < 69; ++i) manager->StoreString("text " + std::to_string(i));
  // A second manager of the same process shares the table: it stays full.
  valdo::com::MakeCom<TLManager>()->StoreString("late");

  const GlobalVariables& g = Globals();
  EXPECT_EQ(g.LocalizedTextCount, 68);
  for (int i = 0; i < 68; ++i) EXPECT_EQ(g.LocalizedTextTable[i], "text " + std::to_string(i));
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{"TLManager::StoreString Buffer Over", "TLManager::StoreString Buffer Over"}));
}
