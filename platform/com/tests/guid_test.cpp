/*
 * Checks the text form of GUIDs in both directions and the fixed bits of newly made ones.
 */
#include "platform/com/guid.h"

#include <gtest/gtest.h>

#include <set>

using namespace valdo::com;

TEST(Guid, FormatsBracedUpperCaseAndParsesBack) {
  GUID g{0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};
  EXPECT_EQ(GuidToString(g), "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(GuidFromString("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"), g);
}

TEST(Guid, RejectsMalformedText) {
  // In order: empty, no braces, one digit short, an underscore for a hyphen, a letter beyond F,
  // and the first hyphen one place late.
  const char* bad[] = {"", "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
                       "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F}", "{0A1B2C3D-4E5F-6071-8293_A4B5C6D7E8F9}",
                       "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", "{0A1B2C3D4-E5F-6071-8293-A4B5C6D7E8F9}"};
  for (const char* t : bad) EXPECT_FALSE(GuidFromString(t)) << t;
}

TEST(Guid, NewGuidsAreDistinctVersion4) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    GUID g = NewGuid();
    EXPECT_EQ(g.Data3 >> 12, 4);
    // The top two bits must be 10, so this byte lies between 0x80 and 0xBF.
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    seen.insert(GuidToString(g));
  }
  EXPECT_EQ(seen.size(), 1000u);
}
