// The manager's tagged-value definitions (the tool's property types): reading and writing one
// entry of a definition's detail text, and registering user-defined attributes that another
// copy of the program defined in the project.
#include <map>

#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "refdata/tagattribute.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The marker of a user-defined attribute's definition. Part of the file format.
constexpr std::string_view kUserAttributeMarker = "DorvaneUserDefinedAttribute=True;";
constexpr const char* kExAttributesOption = "ExAttributes";
// The numbers of user-defined attributes; the attribute readers know no number above the last.
constexpr int kFirstUserAttribute = 60001;
constexpr int kLastUserAttribute = 60099;

void Save(tool::IPropertyType& definition) {
  if (!definition.Update()) Raise(1, definition.GetLastError());
}

// The detail text with the entry head + value + ";" in place of the head's entry, or appended.
std::string WithEntry(const std::string& detail, const std::string& head, const std::string& entry) {
  size_t at = detail.find(head);
  if (at == std::string::npos) return detail + "\r\n" + entry;
  size_t end = detail.find(';', at + head.size());
  std::string rest = end == std::string::npos ? detail.substr(at + head.size()) : detail.substr(end + 1);
  return detail.substr(0, at) + entry + rest;
}

}  // namespace

std::string TLManager::GetTagAttribute(const std::string& tagName, com::Optional<std::string> head) {
  return Guard(Handler{"TLManager::GetTagAttribute", nullptr}, std::string(),
               [&] { return TagAttribute::GetTagNotesValue(tagName, head.ValueOr("Type=")); });
}

bool TLManager::SetTagAttribute(const std::string& tagName, const std::string& tagTypeString,
                                const std::string& head) {
  return Guard(Handler{"TLManager::SetTagAttribute", nullptr}, false, [&] {
    com::ComPtr<tool::ICollection> definitions = Repository().get_PropertyTypes();
    definitions->Refresh();
    const std::string entry = head + tagTypeString + ";";
    for (int32_t i = 0, n = definitions->get_Count(); i < n; ++i) {
      auto definition = definitions->GetAt(i).As<tool::IPropertyType>();
      if (!definition || definition->get_Tag() != tagName) continue;
      std::string detail = definition->get_Detail();
      std::string changed = WithEntry(detail, head, entry);
      if (changed != detail) {
        definition->put_Detail(changed);
        Save(*definition);
      }
      TagAttribute::SetAttribute(tagName, changed);
      return true;
    }
    auto definition = definitions->AddNew(tagName, "PropertyType").As<tool::IPropertyType>();
    if (!definition) Raise(kErrObjectNotSet);
    definition->put_Detail(entry);
    Save(*definition);
    TagAttribute::SetAttribute(tagName, entry);
    return true;
  });
}

void TLManager::AddExAttribute(const std::string& tagName) {
  std::string numbers = ReadOption(kExAttributesOption);
  for (int key = kFirstUserAttribute; key <= kLastUserAttribute; ++key) {
    std::string digits = std::to_string(key);
    if (numbers.find(digits) != std::string::npos) continue;
    if (!SetOption(digits, tagName) || !SetOption(kExAttributesOption, numbers + digits + ","))
      Raise(1, last_.Text());
    return;
  }
  // Every number is in use: an attribute in use must keep its name.
  Raise(1, "No free user-defined attribute number for [" + tagName + "]");
}

void TLManager::SyncPropertyTypes() {
  GuardStep(Handler{"TLManager::SyncPropertyTypes", nullptr}, [&] {
    // Name to number of the user-defined attributes the options list (the first number wins).
    std::map<std::string, std::string> known;
    std::string numbers = ReadOption(kExAttributesOption);
    for (size_t start = 0, comma; (comma = numbers.find(',', start)) != std::string::npos; start = comma + 1) {
      std::string key = numbers.substr(start, comma - start);
      known.emplace(ReadOption(std::to_string(std::stoi(key))), key);
    }
    com::ComPtr<tool::ICollection> definitions = Repository().get_PropertyTypes();
    definitions->Refresh();
    for (int32_t i = 0, n = definitions->get_Count(); i < n; ++i) {
      auto definition = definitions->GetAt(i).As<tool::IPropertyType>();
      if (!definition || definition->get_Detail().find(kUserAttributeMarker) == std::string::npos) continue;
      std::string name = definition->get_Tag();
      if (known.count(name)) continue;
      AddExAttribute(name);
      known.emplace(name, "");
    }
  });
}

}  // namespace tessaly
