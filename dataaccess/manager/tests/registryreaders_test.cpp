/*
 * Writes values through the registry layer and reads them back with the two readers, at and just
 * beyond the size each buffer can hold. Values that are missing, too long or of another type must
 * end in the default text or in false, not in an error.
 */
#include "manager/registryreaders.h"

#include <gtest/gtest.h>

using namespace tessaly;
using valdo::win::Hive;
using valdo::win::RegistryValue;
namespace registry = valdo::win::registry;

namespace {
constexpr const char* kKey = "Software\\Valdo Systems\\Test";
}

TEST(GetRegistryString, AnswersTheValueOrTheDefault) {
  registry::SetString(Hive::LocalMachine, kKey, "Plain", "1.1");
  // The terminating NUL takes one of the 1024 places, so 1023 characters are the longest text that
  // fits.
  registry::SetString(Hive::LocalMachine, kKey, "Fits", std::string(1023, 'x'));
  registry::SetString(Hive::LocalMachine, kKey, "TooLong", std::string(1024, 'x'));
  // The explicit length of 5 keeps the embedded NUL; without it the string would already end after
  // ab.
  registry::SetString(Hive::LocalMachine, kKey, "Nul", std::string("ab\0cd", 5));
  registry::SetDword(Hive::LocalMachine, kKey, "Number", 7);
  struct Case {
    const char* key;
    const char* name;
    std::string expected;
  } cases[] = {
      {kKey, "Plain", "1.1"},
      {kKey, "Fits", std::string(1023, 'x')},
      {kKey, "TooLong", "default"},
      {kKey, "Nul", "ab"},
      {kKey, "Number", "default"},
      {kKey, "Missing", "default"},
      {"Software\\Valdo Systems\\NoSuchKey", "Plain", "default"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetRegistryString(Hive::LocalMachine, c.key, c.name, "default"), c.expected) << c.name;
  // Plain was written under the other root only, so the default comes back, here an empty text.
  EXPECT_EQ(GetRegistryString(Hive::CurrentUser, kKey, "Plain", ""), "");
}

TEST(GetRegistryBinary, ReadsRawBytesThatAreThereAndFit) {
  registry::SetValue(Hive::CurrentUser, kKey, "One", RegistryValue::Binary({1, 2}));
  registry::SetValue(Hive::CurrentUser, kKey, "Full", RegistryValue::Binary(std::vector<uint8_t>(64, 9)));
  registry::SetValue(Hive::CurrentUser, kKey, "Over", RegistryValue::Binary(std::vector<uint8_t>(65, 9)));
  // This value exists but holds no bytes, and it is reported like a missing one.
  registry::SetValue(Hive::CurrentUser, kKey, "Empty", RegistryValue::Binary({}));
  struct Case {
    const char* name;
    bool read;
    size_t size;
  } cases[] = {{"One", true, 2}, {"Full", true, 64}, {"Over", false, 0}, {"Empty", false, 0}, {"Missing", false, 0}};
  for (const Case& c : cases) {
    // A new vector for each case, so that a size of 0 cannot be hidden by bytes from the case
    // before.
    std::vector<uint8_t> bytes;
    EXPECT_EQ(GetRegistryBinary(kKey, c.name, bytes), c.read) << c.name;
    EXPECT_EQ(bytes.size(), c.size) << c.name;
  }
}
