/*
 * Checks the registry through its public calls and, where the layout matters, through the text of
 * the hive file left on disk. The tests build on the RegistryTest fixture, which points the
 * registry at a new folder before a test runs, so nothing written by one test reaches the next. A
 * typical test writes with SetValue or Edit, may call ReloadFromFile so that the next read has to
 * parse the file, and then compares what the reads return. Two parameterized suites run tables:
 * values that must survive the file, and writes that must be refused.
 */
#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support.h"
#include "testsupport/sandbox.h"

namespace fs = std::filesystem;
using namespace valdo::win;
using namespace valdo::win::test;
using valdo::testsupport::ReadFile;

namespace {

constexpr const char* kKey = "Software\\Valdo Systems\\Dorvane";

// The name becomes the end of the gtest test name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct RoundTripCase {
  const char* name;
  RegistryValue value;
};
// gtest finds this by argument-dependent lookup and shows the case by its name in messages;
// without it the object's raw bytes would be printed.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RegistryRoundTrip : public RegistryTest, public testing::WithParamInterface<RoundTripCase> {};

TEST_P(RegistryRoundTrip, ValueComesBackFromTheFile) {
  const RegistryValue& v = GetParam().value;
  registry::SetValue(Hive::CurrentUser, kKey, "Value", v);
  // Without the reload the comparison could pass on data still held in memory; with it, both the
  // writing and the parsing of the file are tested.
  ReloadFromFile(Hive::CurrentUser);
  // A value lost on the way comes back as nullopt, which equals no RegistryValue, so it fails here
  // just as a changed one does.
  EXPECT_EQ(registry::GetValue(Hive::CurrentUser, kKey, "Value"), v);
}

// Byte i is i * 7 modulo 256: 0, 7, 14 and so on to 252 at index 36, then 259 - 256 = 3 at index
// 37. As 7 and 256 share no factor, 256 neighbouring bytes all differ, so a dropped or shifted
// piece of a long value shows.
std::vector<uint8_t> Bytes(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

// The strings hold what a line-based text file has to escape or encode: backslashes, quotes, line
// breaks, a NUL and characters outside ASCII. The one with the NUL gives its length of 3, because
// a string built from the bare literal would end after the a. The empty cases check that an empty
// value is not taken for a missing one.
INSTANTIATE_TEST_SUITE_P(
    Types, RegistryRoundTrip,
    testing::Values(
        RoundTripCase{"string", RegistryValue::String("C:\\Program Files\\Dorvane\\")},
        RoundTripCase{"string_quotes", RegistryValue::String("say \"hi\" \\\\ and = ; [x]")},
        RoundTripCase{"string_empty", RegistryValue::String("")},
        RoundTripCase{"string_japanese", RegistryValue::String("要求管理 ü €")},
        RoundTripCase{"string_line_breaks", RegistryValue::String("one\r\ntwo\nthree")},
        RoundTripCase{"string_nul_inside", RegistryValue::String(std::string("a\0b", 3))},
        RoundTripCase{"expand_string", RegistryValue::ExpandString("%APPDATA%\\Dorvane ü")},
        RoundTripCase{"dword_zero", RegistryValue::Dword(0)},
        RoundTripCase{"dword_max", RegistryValue::Dword(0xFFFFFFFFu)},
        RoundTripCase{"qword", RegistryValue::Qword(0x0123456789ABCDEFull)},
        RoundTripCase{"binary_empty", RegistryValue::Binary({})},
        RoundTripCase{"binary_long_wrapped", RegistryValue::Binary(Bytes(300))},
        RoundTripCase{"multi_empty", RegistryValue::Multi({})},
        RoundTripCase{"multi", RegistryValue::Multi({"first", "with space", "ü日本"})}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// Pins the whole file byte for byte. Parent keys that no call named, such as Software, get
// sections of their own. Keys and values come out sorted and not in the order of the writes, with
// the default value first.
TEST_F(RegistryTest, FileIsInTheRegistryExportFormat) {
  registry::Edit(Hive::CurrentUser, [](registry::HiveEdit& e) {
    e.Set(kKey, "", RegistryValue::String("main"));
    e.Set(kKey, "Install Path", RegistryValue::String("C:\\Dorvane\\"));
    e.Set(kKey, "Count", RegistryValue::Dword(42));
    e.Set(kKey, "Big", RegistryValue::Qword(1));
    e.Set(kKey, "Bin", RegistryValue::Binary({0x00, 0xFF}));
    e.Set(kKey, "Exp", RegistryValue::ExpandString("%A%"));
    e.Set(kKey, "Multi", RegistryValue::Multi({"a", "b"}));
    e.CreateKey("Software\\Empty");
  });
  // Hex data is little-endian: the qword 1 is 01 and seven 00, while the dword 42 is written as
  // the plain number 0000002a. Texts in hex are UTF-16LE with their terminators, so the three
  // characters of %A% give eight bytes. In the list, a and b each end in 00,00 and one more 00,00
  // closes the list.
  EXPECT_EQ(ReadFile(HiveFile(Hive::CurrentUser)),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Empty]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Valdo Systems]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Valdo Systems\\Dorvane]\n"
            "@=\"main\"\n"
            "\"Big\"=hex(b):01,00,00,00,00,00,00,00\n"
            "\"Bin\"=hex:00,ff\n"
            "\"Count\"=dword:0000002a\n"
            "\"Exp\"=hex(2):25,00,41,00,25,00,00,00\n"
            "\"Install Path\"=\"C:\\\\Dorvane\\\\\"\n"
            "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
            "\n");
}

TEST_F(RegistryTest, LongHexDataIsWrappedAsTheExportFormatDoes) {
  // 100 bytes need 299 characters as pairs with commas, so the value cannot fit on one line of 80.
  registry::SetValue(Hive::CurrentUser, kKey, "Bin", RegistryValue::Binary(Bytes(100)));
  std::string text = ReadFile(HiveFile(Hive::CurrentUser));
  size_t start = text.find("\"Bin\"=hex:");
  ASSERT_NE(start, std::string::npos);
  // Bin is the last value of the last key, so its text runs up to the empty line that ends the
  // section.
  std::string value = text.substr(start, text.find("\n\n", start) - start);
  size_t lines = 0;
  // On the last line find returns npos, which min turns into the size of the text; pos then
  // becomes size + 1 and the loop ends.
  for (size_t pos = 0, end; pos < value.size(); pos = end + 1, ++lines) {
    end = std::min(value.find('\n', pos), value.size());
    std::string line = value.substr(pos, end - pos);
    EXPECT_LE(line.size(), 80u) << line;
    // A trailing backslash marks a line that goes on, so the last line is exempt.
    if (end < value.size()) {
      EXPECT_EQ(line.back(), '\\') << line;
    }
    // Only continuation lines are indented; the line at position 0 starts with the value's name.
    if (pos > 0) {
      EXPECT_EQ(line.substr(0, 2), "  ") << line;
    }
  }
  EXPECT_GT(lines, 1u);
}

// The second write differs from the first only in capitals and data. It must replace the data in
// place: a second entry, or the later spelling, would show in the enumerations.
TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstSpelling) {
  registry::SetString(Hive::CurrentUser, kKey, "Install Path", "first");
  registry::SetString(Hive::CurrentUser, "SOFTWARE\\valdo systems\\DORVANE", "INSTALL PATH", "second");
  EXPECT_EQ(registry::GetString(Hive::CurrentUser, "software\\VALDO SYSTEMS\\dorvane", "install path"), "second");
  EXPECT_EQ(registry::EnumValueNames(Hive::CurrentUser, kKey), std::vector<std::string>{"Install Path"});
  EXPECT_EQ(registry::EnumSubKeys(Hive::CurrentUser, "software"), std::vector<std::string>{"Valdo Systems"});
  EXPECT_TRUE(registry::KeyExists(Hive::CurrentUser, "SOFTWARE\\VALDO SYSTEMS"));
}

TEST_F(RegistryTest, DefaultValueIsTheEmptyName) {
  registry::SetString(Hive::ClassesRoot, "Tessaly.TLManager\\CLSID", "", "{0000}");
  EXPECT_EQ(registry::GetString(Hive::ClassesRoot, "tessaly.tlmanager\\clsid", ""), "{0000}");
  // In the file the default value stands as @ without quotes, not as an empty quoted name.
  EXPECT_NE(ReadFile(HiveFile(Hive::ClassesRoot)).find("[HKEY_CLASSES_ROOT\\Tessaly.TLManager\\CLSID]\n@=\"{0000}\"\n"),
            std::string::npos);
}

TEST_F(RegistryTest, SubkeysAndValuesEnumerateInAlphabeticalOrderWithoutCase) {
  for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2", "_x", "10"}) {
    registry::CreateKey(Hive::CurrentUser, std::string("Software\\Order\\") + name);
    registry::SetDword(Hive::CurrentUser, "Software\\Order", name, 1);
  }
  // Names compare as if in lower case: the underscore (0x5F) sorts before a (0x61), while folding
  // to capitals would put it after Z (0x5A). A plain byte comparison would place ALPHA2 ahead of
  // Alpha.
  std::vector<std::string> expected{"10", "_x", "Alpha", "ALPHA2", "beta", "gamma"};
  ReloadFromFile(Hive::CurrentUser);
  EXPECT_EQ(registry::EnumSubKeys(Hive::CurrentUser, "Software\\Order"), expected);
  EXPECT_EQ(registry::EnumValueNames(Hive::CurrentUser, "Software\\Order"), expected);
}

// Both writes name the same path, but the 32-bit one lands under Wow6432Node, so the two values
// live side by side. A read that names no view gets the 64-bit value.
TEST_F(RegistryTest, ThirtyTwoBitViewOfTheMachineHiveIsRedirected) {
  registry::SetString(Hive::LocalMachine, "Software\\Tarvolin", "Path", "32", View::Registry32);
  registry::SetString(Hive::LocalMachine, "Software\\Tarvolin", "Path", "64", View::Registry64);
  EXPECT_EQ(registry::GetString(Hive::LocalMachine, "Software\\Wow6432Node\\Tarvolin", "Path"), "32");
  EXPECT_EQ(registry::GetString(Hive::LocalMachine, "Software\\Tarvolin", "Path", View::Registry32), "32");
  EXPECT_EQ(registry::GetString(Hive::LocalMachine, "Software\\Tarvolin", "Path"), "64");
  // An explicit node is not redirected twice, and other hives have one view only.
  EXPECT_EQ(registry::GetString(Hive::LocalMachine, "Software\\WOW6432Node\\Tarvolin", "Path", View::Registry32), "32");
  registry::SetString(Hive::CurrentUser, "Software\\Tarvolin", "Path", "user", View::Registry32);
  EXPECT_EQ(registry::GetString(Hive::CurrentUser, "Software\\Tarvolin", "Path"), "user");
}

TEST_F(RegistryTest, DeletesAnswerWhetherThereWasSomething) {
  registry::SetDword(Hive::CurrentUser, "Software\\A\\B\\C", "v", 1);
  EXPECT_TRUE(registry::DeleteValue(Hive::CurrentUser, "Software\\A\\B\\C", "V"));
  EXPECT_FALSE(registry::DeleteValue(Hive::CurrentUser, "Software\\A\\B\\C", "v"));
  // Removes b together with its subkey C and leaves the parent A. The same call on the key that is
  // now gone answers false.
  EXPECT_TRUE(registry::DeleteTree(Hive::CurrentUser, "software\\a\\b"));
  EXPECT_FALSE(registry::KeyExists(Hive::CurrentUser, "Software\\A\\B\\C"));
  EXPECT_TRUE(registry::KeyExists(Hive::CurrentUser, "Software\\A"));
  EXPECT_FALSE(registry::DeleteTree(Hive::CurrentUser, "Software\\A\\B"));
}

TEST_F(RegistryTest, MissingThingsAreNoError) {
  EXPECT_EQ(registry::GetValue(Hive::LocalMachine, "Software\\Nothing", "x"), std::nullopt);
  EXPECT_TRUE(registry::EnumSubKeys(Hive::LocalMachine, "Software\\Nothing").empty());
  EXPECT_FALSE(registry::KeyExists(Hive::LocalMachine, "Software\\Nothing"));
  // A typed read of a value of another type counts as missing too: the dword 7 is nullopt to
  // GetString.
  registry::SetDword(Hive::CurrentUser, kKey, "n", 7);
  EXPECT_EQ(registry::GetString(Hive::CurrentUser, kKey, "n"), std::nullopt);  // not a text
  EXPECT_EQ(registry::GetDword(Hive::CurrentUser, kKey, "n"), 7u);
}

TEST_F(RegistryTest, EditMakesSeveralChangesInOneReplaceAndNoneWhenItThrows) {
  registry::SetDword(Hive::CurrentUser, kKey, "keep", 1);
  // The exception must pass through Edit to the caller, and the value set before the throw must be
  // dropped with it.
  EXPECT_THROW(registry::Edit(Hive::CurrentUser,
                              [](registry::HiveEdit& e) {
                                e.Set(kKey, "lost", RegistryValue::Dword(2));
                                throw std::runtime_error("changed my mind");
                              }),
               std::runtime_error);
  EXPECT_EQ(registry::GetValue(Hive::CurrentUser, kKey, "lost"), std::nullopt);

  registry::Edit(Hive::CurrentUser, [](registry::HiveEdit& e) {
    e.Set(kKey, "a", RegistryValue::Dword(1));
    e.Set(kKey, "b", RegistryValue::Dword(2));
    // A read inside the edit sees the changes made earlier in the same callback.
    EXPECT_EQ(e.Get(kKey, "a"), RegistryValue::Dword(1));
    EXPECT_TRUE(e.DeleteValue(kKey, "keep"));
  });
  EXPECT_EQ(registry::EnumValueNames(Hive::CurrentUser, kKey), (std::vector<std::string>{"a", "b"}));
}

struct BadWrite {
  const char* name;
  std::string key;
  std::string value;
  RegistryValue data;
};
void PrintTo(const BadWrite& c, std::ostream* os) { *os << c.name; }

class RegistryBadWrite : public RegistryTest, public testing::WithParamInterface<BadWrite> {};

TEST_P(RegistryBadWrite, IsRefusedAndNothingIsWritten) {
  const BadWrite& c = GetParam();
  EXPECT_THROW(registry::SetValue(Hive::CurrentUser, c.key, c.value, c.data), RegistryError);
  // The test's registry folder starts without hive files, so a file here would mean the refused
  // write had reached the disk.
  EXPECT_FALSE(fs::exists(HiveFile(Hive::CurrentUser)));
}

// A raw line break in a name would split its line in the file. An empty item looks like the end of
// a list, so a, empty, b would read back as a alone. The last case declares a Dword but carries
// text.
INSTANTIATE_TEST_SUITE_P(
    Input, RegistryBadWrite,
    testing::Values(
        BadWrite{"key_with_line_break", "Software\\a\nb", "v", RegistryValue::Dword(1)},
        BadWrite{"value_with_line_break", kKey, "v\r", RegistryValue::Dword(1)},
        BadWrite{"multi_with_empty_item", kKey, "v", RegistryValue::Multi({"a", "", "b"})},
        BadWrite{"type_and_data_disagree", kKey, "v", RegistryValue{ValueType::Dword, std::string("1")}}),
    [](const testing::TestParamInfo<BadWrite>& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, HiveNamesParseInLongAndShortForm) {
  EXPECT_EQ(registry::ParseHiveName("hkcu"), Hive::CurrentUser);
  EXPECT_EQ(registry::ParseHiveName("HKEY_LOCAL_MACHINE"), Hive::LocalMachine);
  EXPECT_EQ(registry::ParseHiveName("HKCR"), Hive::ClassesRoot);
  // A well-known root name that is not among the supported hives gives nullopt, not an exception.
  EXPECT_EQ(registry::ParseHiveName("HKEY_USERS"), std::nullopt);
}

}  // namespace
