/*
 * Offers registry-style reads and writes on hives kept as trees of keys. Public calls first map
 * the path for the 32-bit view; reads then work on the tree from hive::Load, while writes pass a
 * change to hive::Edit. The helpers ending in "In" do the work on a root key, and those that write
 * report whether they altered it. That answer goes back to hive::Edit, so a write that changes
 * nothing is reported as such. Edit groups several changes into a single hive::Edit.
 */
#include "platform/win/registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "hive_key.h"
#include "hive_store.h"

namespace valdo::win::registry {

namespace {

using hive::Key;

// The platform's redirection of 32-bit programs below HKEY_LOCAL_MACHINE\Software.
constexpr std::string_view kWow64Node = "Wow6432Node";

// For the 32-bit view of HKEY_LOCAL_MACHINE, "Software\App" becomes "Software\Wow6432Node\App". A
// path that already names the node is left alone, so it is never inserted twice. Other hives and
// views keep their parts.
std::string Redirected(Hive h, std::string_view key, View view) {
  std::vector<std::string_view> parts = hive::SplitKeyPath(key);
  bool redirect = h == Hive::LocalMachine && view == View::Registry32 && !parts.empty() &&
                  hive::CompareNoCase(parts[0], "Software") == 0 &&
                  !(parts.size() > 1 && hive::CompareNoCase(parts[1], kWow64Node) == 0);
  if (redirect) parts.insert(parts.begin() + 1, kWow64Node);
  // The path is joined again from its parts, with one backslash between them, even when nothing
  // was redirected.
  std::string out;
  for (std::string_view p : parts) {
    if (!out.empty()) out += '\\';
    out += p;
  }
  return out;
}

// Only bytes below 0x20 count; UTF-8 bytes from 0x80 up pass, because the comparison is unsigned.
bool HasControl(std::string_view s, bool allowTab) {
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && !(allowTab && c == '\t')) return true;
  }
  return false;
}

// A name the file could not hold on one line is refused before anything is written.
void CheckKeyPath(std::string_view key) {
  if (HasControl(key, false)) throw RegistryError("registry: invalid key name \"" + std::string(key) + "\"");
}

// Unlike a key name, a value name may contain a tab.
void CheckValueName(std::string_view name) {
  if (HasControl(name, true)) throw RegistryError("registry: invalid value name \"" + std::string(name) + "\"");
}

void CheckValue(const RegistryValue& v) {
  // Stays false for a type that no case handles, so such a value is refused as well.
  bool fits = false;
  switch (v.type) {
    case ValueType::String:
    case ValueType::ExpandString: fits = std::holds_alternative<std::string>(v.data); break;
    case ValueType::Dword: fits = std::holds_alternative<uint32_t>(v.data); break;
    case ValueType::Qword: fits = std::holds_alternative<uint64_t>(v.data); break;
    case ValueType::Binary: fits = std::holds_alternative<std::vector<uint8_t>>(v.data); break;
    case ValueType::MultiString: {
      fits = std::holds_alternative<std::vector<std::string>>(v.data);
      // Leaves the switch before std::get, which would throw its own exception type on other data.
      if (!fits) break;
      // An empty or NUL-holding item would end the list early when read back.
      for (const std::string& s : std::get<std::vector<std::string>>(v.data))
        if (s.empty() || s.find('\0') != std::string::npos)
          throw RegistryError("registry: a multi-string value cannot hold an empty or NUL-holding item");
      break;
    }
  }
  if (!fits) throw RegistryError("registry: value type and data do not agree");
}

// The checks come before any change, so a refused value does not leave a new empty key behind.
// Storing a value equal to the present one returns false and leaves the tree untouched.
bool SetIn(Key& root, std::string_view key, std::string_view name, const RegistryValue& value) {
  CheckKeyPath(key);
  CheckValueName(name);
  CheckValue(value);
  if (const Key* k = hive::FindKey(root, key)) {
    const RegistryValue* old = k->FindValue(name);
    if (old && *old == value) return false;
  }
  hive::CreateKey(root, key).SetValue(name, value);
  return true;
}

// Returns false for a key that already exists, whose contents stay as they are.
bool CreateIn(Key& root, std::string_view key) {
  CheckKeyPath(key);
  if (hive::FindKey(root, key)) return false;
  hive::CreateKey(root, key);
  return true;
}

// A missing key and a missing value both give false; the key itself remains, even without values.
bool DeleteValueIn(Key& root, std::string_view key, std::string_view name) {
  Key* k = hive::FindKey(root, key);
  return k && k->EraseValue(name);
}

bool DeleteTreeIn(Key& root, std::string_view key) {
  std::vector<std::string_view> parts = hive::SplitKeyPath(key);
  if (parts.empty()) {  // the hive itself stays; everything in it goes
    bool had = !root.Empty();
    root.values.clear();
    root.subkeys.clear();
    return had;
  }
  // Walks down to the parent of the last part: for "A\B\C" it finds A, then B, and erases C with
  // everything below it. A missing step makes parent null, which ends the loop and gives false.
  Key* parent = &root;
  for (size_t i = 0; i + 1 < parts.size() && parent; ++i) parent = parent->FindSubKey(parts[i]);
  return parent && parent->EraseSubKey(parts.back());
}

// Returns a copy, so the caller holds no pointer into the tree. An absent key and an absent value
// look the same.
std::optional<RegistryValue> GetIn(const Key& root, std::string_view key, std::string_view name) {
  const Key* k = hive::FindKey(root, key);
  const RegistryValue* v = k ? k->FindValue(name) : nullptr;
  if (!v) return std::nullopt;
  return *v;
}

// Gives the names of the direct subkeys only; a key that does not exist gives an empty list, just
// as one without subkeys does.
std::vector<std::string> SubKeysIn(const Key& root, std::string_view key) {
  std::vector<std::string> names;
  if (const Key* k = hive::FindKey(root, key))
    for (const Key& sub : k->subkeys) names.push_back(sub.name);
  return names;
}

// The HiveEdit given to a caller of Edit. It refers to the root owned by hive::Edit, so it must
// not be kept after the callback returns. Its reads see the changes made earlier in the same
// callback.
class Editor : public HiveEdit {
 public:
  explicit Editor(Key& root) : root_(root) {}
  // Once true it stays true: a later call that alters nothing does not undo the mark.
  bool changed = false;

  std::optional<RegistryValue> Get(std::string_view key, std::string_view name) const override {
    return GetIn(root_, key, name);
  }
  std::vector<std::string> SubKeys(std::string_view key) const override { return SubKeysIn(root_, key); }
  void Set(std::string_view key, std::string_view name, const RegistryValue& value) override {
    changed |= SetIn(root_, key, name, value);
  }
  void CreateKey(std::string_view key) override { changed |= CreateIn(root_, key); }
  bool DeleteValue(std::string_view key, std::string_view name) override {
    return Note(DeleteValueIn(root_, key, name));
  }
  bool DeleteTree(std::string_view key) override { return Note(DeleteTreeIn(root_, key)); }

 private:
  bool Note(bool did) {
    changed |= did;
    return did;
  }
  Key& root_;
};

// One write of one hive: answers what op answered.
template <typename Op>
bool Write(Hive h, Op op) {
  bool result = false;
  // The assignment serves twice: its value tells hive::Edit whether the tree changed, and result
  // carries the same answer out to the caller.
  hive::Edit(h, [&](Key& root) { return result = op(root); });
  return result;
}

}  // namespace

std::optional<RegistryValue> GetValue(Hive h, std::string_view key, std::string_view name, View view) {
  return GetIn(*hive::Load(h), Redirected(h, key, view), name);
}

std::optional<std::string> GetString(Hive h, std::string_view key, std::string_view name, View view) {
  std::optional<RegistryValue> v = GetValue(h, key, name, view);
  // An ExpandString comes back as stored, with its variables not replaced. Other types count as
  // absent; numbers are not turned into text.
  if (!v || (v->type != ValueType::String && v->type != ValueType::ExpandString)) return std::nullopt;
  return std::get<std::string>(v->data);
}

std::optional<uint32_t> GetDword(Hive h, std::string_view key, std::string_view name, View view) {
  std::optional<RegistryValue> v = GetValue(h, key, name, view);
  // A Qword is not narrowed, even if its number would fit into 32 bits.
  if (!v || v->type != ValueType::Dword) return std::nullopt;
  return std::get<uint32_t>(v->data);
}

bool KeyExists(Hive h, std::string_view key, View view) {
  return hive::FindKey(*hive::Load(h), Redirected(h, key, view)) != nullptr;
}

std::vector<std::string> EnumSubKeys(Hive h, std::string_view key, View view) {
  return SubKeysIn(*hive::Load(h), Redirected(h, key, view));
}

std::vector<std::string> EnumValueNames(Hive h, std::string_view key, View view) {
  std::vector<std::string> names;
  if (const Key* k = hive::FindKey(*hive::Load(h), Redirected(h, key, view)))
    for (const auto& [name, value] : k->values) names.push_back(name);
  return names;
}

void SetValue(Hive h, std::string_view key, std::string_view name, const RegistryValue& value, View view) {
  // Redirected before the edit starts, so the callback needs only the finished path.
  std::string path = Redirected(h, key, view);
  Write(h, [&](Key& root) { return SetIn(root, path, name, value); });
}

void SetString(Hive h, std::string_view key, std::string_view name, std::string_view value, View view) {
  SetValue(h, key, name, RegistryValue::String(std::string(value)), view);
}

void SetDword(Hive h, std::string_view key, std::string_view name, uint32_t value, View view) {
  SetValue(h, key, name, RegistryValue::Dword(value), view);
}

void CreateKey(Hive h, std::string_view key, View view) {
  std::string path = Redirected(h, key, view);
  Write(h, [&](Key& root) { return CreateIn(root, path); });
}

bool DeleteValue(Hive h, std::string_view key, std::string_view name, View view) {
  std::string path = Redirected(h, key, view);
  return Write(h, [&](Key& root) { return DeleteValueIn(root, path, name); });
}

bool DeleteTree(Hive h, std::string_view key, View view) {
  std::string path = Redirected(h, key, view);
  return Write(h, [&](Key& root) { return DeleteTreeIn(root, path); });
}

// Takes no View, so the paths used inside the callback are not redirected; a caller who wants the
// 32-bit branch has to name Wow6432Node itself.
void Edit(Hive h, const std::function<void(HiveEdit&)>& change) {
  hive::Edit(h, [&](Key& root) {
    Editor editor(root);
    change(editor);
    return editor.changed;
  });
}

std::string Directory() {
  // This setting is used exactly as given and wins over the others; an empty one counts as unset.
  if (const char* d = std::getenv("VALDO_REGISTRY_DIR"); d && *d) return d;
  std::string config;
  // A relative XDG_CONFIG_HOME is ignored, as it would make the location depend on the current
  // folder.
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') {
    config = x;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
      // Without HOME, the user database supplies the home folder; if it has no entry for the user
      // either, "/" is used.
      const passwd* pw = ::getpwuid(::geteuid());
      home = pw ? pw->pw_dir : "/";
    }
    config = std::string(home) + "/.config";
  }
  return config + "/valdo-systems/registry";
}

std::string_view HiveName(Hive h) {
  switch (h) {
    case Hive::CurrentUser: return "HKEY_CURRENT_USER";
    case Hive::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case Hive::ClassesRoot: return "HKEY_CLASSES_ROOT";
  }
  // Reached only for a number that is none of the enumerators.
  return "";
}

// Accepts the short and the long form without regard to case: "hkcu" and "HKEY_Current_User" both
// give CurrentUser. The whole name must match, so one with a path behind it gives nullopt.
std::optional<Hive> ParseHiveName(std::string_view name) {
  static constexpr std::pair<std::string_view, Hive> kShort[] = {
      {"HKCU", Hive::CurrentUser}, {"HKLM", Hive::LocalMachine}, {"HKCR", Hive::ClassesRoot}};
  for (auto [shortName, h] : kShort)
    if (hive::CompareNoCase(name, shortName) == 0 || hive::CompareNoCase(name, HiveName(h)) == 0) return h;
  return std::nullopt;
}

}  // namespace valdo::win::registry
