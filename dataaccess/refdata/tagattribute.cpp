/*
 * Keeps tag definitions in one process-wide map and cuts single values out of their texts. Reset
 * must run before anything else, because the other functions reach the map through Existing, which
 * raises while there is none. ReadDatas adds to what is there, so a fresh load needs a Reset
 * first.
 */
#include "refdata/tagattribute.h"

#include <memory>
#include <string_view>
#include <unordered_map>

#include "connection/dbconnection.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "refdata/querypaths.h"

namespace tessaly::TagAttribute {

namespace {

constexpr int32_t kErrElementNotFound = 32811;

using Cache = std::unordered_map<std::string, std::string>;

// The pointer tells a cache that was never made from one that is merely empty.
std::unique_ptr<Cache>& Dictionary() {
  static std::unique_ptr<Cache> cache;
  return cache;
}

Cache& Existing() {
  if (!Dictionary()) Raise(kErrObjectNotSet);
  return *Dictionary();
}

constexpr std::string_view kTypeKey = "Type=";

// A "Type=" item must end in ";"; a definition without one would fail every read of its type.
bool TypeItemIsOpen(const std::string& text) {
  // "Type=Enum" is open, "Type=Enum;" is not; a text without "Type=" passes.
  size_t at = text.find(kTypeKey);
  return at != std::string::npos && text.find(';', at + kTypeKey.size()) == std::string::npos;
}

void Keep(const std::string& name, const std::string& text, const char* path) {
  if (name.empty() || text.empty()) return;
  if (TypeItemIsOpen(text)) {
    // The path, "conn" or "nothing", serves only as a label in the log.
    TraceLog(std::string("TagAttribute::ReadDatas(") + path + ") " + name + " skipped, \"Type=\" without \";\": " +
             text);
    return;
  }
  Existing()[name] = text;
  TraceLog(std::string("TagAttribute::ReadDatas(") + path + ") " + name + " " + text);
}

}  // namespace

bool Reset() {
  if (!Dictionary()) Dictionary() = std::make_unique<Cache>();
  Dictionary()->clear();
  return true;
}

bool ReadDatas(DbConnection* connection) {
  return Guard(Handler{"TagAttribute::ReadDatas"}, false, [&] {
    if (connection) {
      for (const FieldRow& row : DirectRows(*connection, "select property, notes from t_propertytypes").rows)
        Keep(TextOf(row.at(0)), TextOf(row.at(1)), "conn");
      return true;
    }
    com::ComPtr<tool::ICollection> definitions = Repository().get_PropertyTypes();
    if (!definitions) Raise(kErrObjectNotSet);
    // Refresh precedes get_Count, so that the loop's bound belongs to the refreshed collection.
    definitions->Refresh();
    int32_t count = definitions->get_Count();
    for (int32_t i = 0; i < count; ++i) {
      com::ComPtr<tool::IPropertyType> definition = definitions->GetAt(i).As<tool::IPropertyType>();
      if (!definition) Raise(kErrTypeMismatch);
      Keep(definition->get_Tag(), definition->get_Detail(), "nothing");
    }
    return true;
  });
}

void Rename(const std::string& oldName, const std::string& newName) {
  Cache& cache = Existing();
  std::string text;
  if (auto found = cache.find(oldName); found != cache.end()) {
    // The text is copied before erase destroys the entry, which also makes a rename to the same
    // name harmless to it.
    text = found->second;
    cache.erase(found);
  }
  cache[newName] = text;
}

void SetAttribute(const std::string& name, const std::string& text) { Existing()[name] = text; }

void Remove(const std::string& name) {
  if (Existing().erase(name) == 0) Raise(kErrElementNotFound, "Element not found");
}

std::string GetTagType(const std::string& name) { return GetTagNotesValue(name, "Type="); }

std::string GetTagNotesValue(const std::string& name, const std::string& key) {
  const Cache& cache = Existing();
  if (auto found = cache.find(name); found != cache.end()) {
    const std::string& text = found->second;
    if (size_t at = text.find(key); at != std::string::npos) {
      size_t start = at + key.size();
      size_t end = text.find(';', start);
      // Keep filters only open "Type=" items, so another key can still end here: "Values=" in
      // "Type=Enum;\r\nValues=a,b" raises, while "Type=" gives "Enum".
      if (end == std::string::npos) Raise(kErrInvalidArgument);
      return text.substr(start, end - start);
    }
  }
  // Reached for an unknown name and for a text without the key alike.
  return key == "Type=" ? "String" : "";
}

}  // namespace tessaly::TagAttribute
