// Fault tests of the registry: damaged files, two writers at once, a writer killed mid-write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <thread>

#include "platform/win/registry.h"
#include "support.h"
#include "testsupport/sandbox.h"

using namespace valdo::win;
using namespace valdo::win::test;
using valdo::testsupport::ReadFile;
using valdo::testsupport::WriteFile;

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00\n\n";

// One unreadable hive file: text is written as it stands, and where is a part of the error message
// that tells the user the place or the kind of damage.
struct Damage {
  const char* name;
  std::string text;
  const char* where;  // expected in the message
};
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

// RegistryTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class CorruptHive : public RegistryTest, public testing::WithParamInterface<Damage> {};

TEST_P(CorruptHive, GivesAClearErrorAndIsNotOverwritten) {
  const Damage& d = GetParam();
  // Written behind the registry's back, before this test's first access to the hive.
  WriteFile(HiveFile(Hive::CurrentUser), d.text);
  try {
    // The damage must surface as an error. Reported as a missing value, it would look like an
    // ordinary empty registry to the caller.
    registry::GetValue(Hive::CurrentUser, "Software", "x");
    FAIL() << "no error for " << d.name;
  } catch (const RegistryError& e) {
    std::string what = e.what();
    // The message has to name the file as well as the place, so that somebody can find and mend
    // it.
    EXPECT_NE(what.find(HiveFile(Hive::CurrentUser).string()), std::string::npos) << what;
    EXPECT_NE(what.find(d.where), std::string::npos) << what;
  }
  // A write must not replace what could not be read: the user's data would be gone.
  EXPECT_THROW(registry::SetDword(Hive::CurrentUser, "Software", "x", 1), RegistryError);
  EXPECT_EQ(ReadFile(HiveFile(Hive::CurrentUser)), d.text);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CorruptHive,
    testing::Values(
        Damage{"no_header", "[HKEY_CURRENT_USER\\Software]\n", "line 1"},
        Damage{"binary_garbage", std::string("\x7f\x45\x4c\x46\x02\x01\x00\x00", 8), "line 1"},
        Damage{"truncated_text", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software]\n\"a\"=\"abc", "line 4"},
        Damage{"truncated_key", std::string(kHeader) + "[HKEY_CURRENT_USER\\Softw", "line 3"},
        Damage{"bad_dword", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:12x4\n", "line 4"},
        Damage{"bad_hex_byte", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software]\n\"a\"=hex:01,0g\n", "line 4"},
        Damage{"hex_continued_past_end", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software]\n\"a\"=hex:01,\\\n",
               "past the end"},
        Damage{"odd_utf16", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software]\n\"a\"=hex(2):41\n", "odd"},
        Damage{"unsupported_type", std::string(kHeader) + "[HKEY_CURRENT_USER\\Software]\n\"a\"=hex(5):01\n", "hex(5)"},
        Damage{"value_before_key", std::string(kHeader) + "\"a\"=\"b\"\n", "line 3"},
        Damage{"key_of_another_hive", std::string(kHeader) + "[HKEY_LOCAL_MACHINE\\Software]\n", "outside"},
        Damage{"deletion_entry", std::string(kHeader) + "[-HKEY_CURRENT_USER\\Software]\n", "deletion"}),
    [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

using SecondUser = RegistryTest;

// Both helpers write to the same key under names with different prefixes. If one saved a state
// read before the other's write, the other's name would vanish and the count would fall below 2 *
// 150 = 300.
TEST_F(SecondUser, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kEach = 150;
  auto a = StartHelper({"registry-writer", "a", std::to_string(kEach)});
  auto b = StartHelper({"registry-writer", "b", std::to_string(kEach)});
  EXPECT_EQ(a->Wait(std::chrono::seconds(60)), 0);
  EXPECT_EQ(b->Wait(std::chrono::seconds(60)), 0);
  // Comes after both writers have exited, so the check covers their last writes too.
  ReloadFromFile(Hive::CurrentUser);
  std::vector<std::string> names = registry::EnumValueNames(Hive::CurrentUser, "Software\\Race");
  EXPECT_EQ(names.size(), 2u * kEach);
  // The count alone would miss a wrong value, so each name is also checked for its own number.
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < kEach; ++i)
      EXPECT_EQ(registry::GetDword(Hive::CurrentUser, "Software\\Race", prefix + std::to_string(i)),
                static_cast<uint32_t>(i));
}

TEST_F(SecondUser, ThreadsOfOneProcessWritingAtOnceLoseNothing) {
  constexpr int kEach = 60;
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([t] {
      // The thread number is captured by value, since the loop goes on changing t. The names run
      // from "0-0" to "2-59", which makes 180 different ones.
      for (int i = 0; i < kEach; ++i)
        registry::SetDword(Hive::CurrentUser, "Software\\Race", std::to_string(t) + "-" + std::to_string(i), 1);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(registry::EnumValueNames(Hive::CurrentUser, "Software\\Race").size(), 3u * kEach);
}

using KilledWriter = RegistryTest;

// The inode of the hive file: every write makes a new one.
ino_t HiveInode() {
  struct stat st;
  // A missing file gives 0, so in a first round without a hive the creation of the file already
  // counts as a change.
  return ::stat(HiveFile(Hive::CurrentUser).c_str(), &st) == 0 ? st.st_ino : 0;
}

// Each round kills a writer at a random moment and then reads back several values that belong to
// one write. The rounds build on each other: the next writer starts from the file that the killed
// one left.
TEST_F(KilledWriter, LeavesACompleteEarlierState) {
  // The fixed seed repeats the same delays in each run, though where the kill lands still depends
  // on the scheduling.
  std::mt19937 random(12345);
  for (int round = 0; round < 12; ++round) {
    ino_t before = HiveInode();
    auto churn = StartHelper({"registry-churn"});
    // Kill only once this writer has replaced the file, at some point of a later write.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Ends after 20 seconds at the latest; the ASSERT_NE after the kill then reports a writer that
    // never replaced the file.
    while (HiveInode() == before && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Adds 0 to 29 ms, so the kills fall at different points of the writer's work.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 30));
    KillAndReap(*churn);
    ASSERT_NE(HiveInode(), before) << "the writer wrote nothing in round " << round;
    auto counter = registry::GetDword(Hive::CurrentUser, "Software\\Churn", "Counter");
    // Stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(counter);
    std::string n = std::to_string(*counter);
    // All values must come from the same write as Counter. For a Counter of 300 the text ends in
    // "300", the blob is filled with 300 mod 256 = 44, and the subkey holds "300"; a mixture of
    // two writes would disagree somewhere.
    EXPECT_EQ(registry::GetString(Hive::CurrentUser, "Software\\Churn", "Text"), std::string(64 * 1024, 'x') + n);
    EXPECT_EQ(registry::GetValue(Hive::CurrentUser, "Software\\Churn", "Blob"),
              RegistryValue::Binary(std::vector<uint8_t>(16 * 1024, static_cast<uint8_t>(*counter))));
    // The empty name is the key's default value.
    EXPECT_EQ(registry::GetString(Hive::CurrentUser, "Software\\Churn\\Last", ""), n);
  }
  // A leftover of the killed writer does not stop the next one.
  registry::SetDword(Hive::CurrentUser, "Software\\Churn", "After", 1);
  // Reading the value back shows that the write after the last kill took effect.
  EXPECT_EQ(registry::GetDword(Hive::CurrentUser, "Software\\Churn", "After"), 1u);
}

}  // namespace
