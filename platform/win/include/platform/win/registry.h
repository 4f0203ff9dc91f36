// The registry: the stand-in of the platform's per-user and per-machine settings store.
//
// Each hive (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_CLASSES_ROOT) is one text file in the
// registry-export format ("Windows Registry Editor Version 5.00", UTF-8) in the folder named by
// VALDO_REGISTRY_DIR, default $XDG_CONFIG_HOME/valdo-systems/registry. Key and value names
// compare without case (ASCII letters); the stored spelling is the one first written.
//
// Promises:
//  - Every read sees a whole file: a writer replaces the file atomically (temporary file,
//    fsync, rename), so a crash during a write leaves the previous file intact.
//  - Read-modify-write holds an exclusive lock on a lock file beside the hive, so two processes
//    that write different values at once lose neither.
//  - Subkeys and values enumerate in case-insensitive alphabetical order of their names.
//  - HKEY_LOCAL_MACHINE has a 32-bit view: with View::Registry32 a path below "Software" is
//    redirected to "Software\Wow6432Node", as the platform does for 32-bit programs.
// Thread-safe; parsed hives are cached per process and revalidated by the file's identity.
// I/O failures (unwritable folder, damaged file) throw RegistryError; a missing key or value
// is not an error (std::nullopt / false).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace valdo::win {

enum class Hive { CurrentUser, LocalMachine, ClassesRoot };
enum class View { Default, Registry64, Registry32 };

// Value types keep the platform's numbers (REG_SZ ...), which appear in the file format.
enum class ValueType : uint32_t {
  String = 1,       // REG_SZ
  ExpandString = 2, // REG_EXPAND_SZ
  Binary = 3,       // REG_BINARY
  Dword = 4,        // REG_DWORD
  MultiString = 7,  // REG_MULTI_SZ
  Qword = 11,       // REG_QWORD
};

struct RegistryValue {
  ValueType type = ValueType::String;
  // String/ExpandString: std::string; Dword: uint32_t; Qword: uint64_t;
  // Binary: std::vector<uint8_t>; MultiString: std::vector<std::string>.
  std::variant<std::string, uint32_t, uint64_t, std::vector<uint8_t>, std::vector<std::string>> data;

  static RegistryValue String(std::string s) { return {ValueType::String, std::move(s)}; }
  static RegistryValue ExpandString(std::string s) { return {ValueType::ExpandString, std::move(s)}; }
  static RegistryValue Dword(uint32_t v) { return {ValueType::Dword, v}; }
  static RegistryValue Qword(uint64_t v) { return {ValueType::Qword, v}; }
  static RegistryValue Binary(std::vector<uint8_t> b) { return {ValueType::Binary, std::move(b)}; }
  static RegistryValue Multi(std::vector<std::string> v) { return {ValueType::MultiString, std::move(v)}; }
  bool operator==(const RegistryValue&) const = default;
};

class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Key paths use backslashes, without the hive name: "Software\\Valdo Systems\\Dorvane".
// A value name "" is the key's default value ("@" in the file).
namespace registry {

std::optional<RegistryValue> GetValue(Hive hive, std::string_view key, std::string_view name,
                                      View view = View::Default);
// String and ExpandString values as text (no expansion); other types give nullopt.
std::optional<std::string> GetString(Hive hive, std::string_view key, std::string_view name,
                                     View view = View::Default);
std::optional<uint32_t> GetDword(Hive hive, std::string_view key, std::string_view name,
                                 View view = View::Default);
bool KeyExists(Hive hive, std::string_view key, View view = View::Default);
std::vector<std::string> EnumSubKeys(Hive hive, std::string_view key, View view = View::Default);
std::vector<std::string> EnumValueNames(Hive hive, std::string_view key, View view = View::Default);

// Writes create missing keys on the way.
void SetValue(Hive hive, std::string_view key, std::string_view name, const RegistryValue& value,
              View view = View::Default);
void SetString(Hive hive, std::string_view key, std::string_view name, std::string_view value,
               View view = View::Default);
void SetDword(Hive hive, std::string_view key, std::string_view name, uint32_t value,
              View view = View::Default);
void CreateKey(Hive hive, std::string_view key, View view = View::Default);
// Returns false when there was nothing to delete.
bool DeleteValue(Hive hive, std::string_view key, std::string_view name, View view = View::Default);
// Deletes the key with everything below it.
bool DeleteTree(Hive hive, std::string_view key, View view = View::Default);

// Several changes to one hive under one lock and one atomic replace.
class HiveEdit {
 public:
  virtual ~HiveEdit() = default;
  virtual std::optional<RegistryValue> Get(std::string_view key, std::string_view name) const = 0;
  virtual std::vector<std::string> SubKeys(std::string_view key) const = 0;
  virtual void Set(std::string_view key, std::string_view name, const RegistryValue& value) = 0;
  virtual void CreateKey(std::string_view key) = 0;
  virtual bool DeleteValue(std::string_view key, std::string_view name) = 0;
  virtual bool DeleteTree(std::string_view key) = 0;
};
void Edit(Hive hive, const std::function<void(HiveEdit&)>& change);

// The folder in use (after VALDO_REGISTRY_DIR and defaults).
std::string Directory();
// "HKEY_CURRENT_USER" ...; and back (also "HKCU", "HKLM", "HKCR"), case-insensitive.
std::string_view HiveName(Hive hive);
std::optional<Hive> ParseHiveName(std::string_view name);

}  // namespace registry
}  // namespace valdo::win
