// TagAttribute: the cache of the open project's tagged-value definitions (t_propertytypes: the
// tag name in property, its definition text in notes, such as "Type=Enum;\r\nValues=a,b;"), so
// that a tag's type is known without a query per tag.
//
// Module state, one per process: the dictionary (exact names) is made by the first Reset and
// lives until the library is unloaded; an open resets and fills it, a close leaves it. Only
// ReadDatas handles its failures (logged, false); the others pass theirs to the caller.
// Used on the manager's thread; nothing is locked.
#pragma once

#include <string>

namespace tessaly {

class DbConnection;

namespace TagAttribute {

// Makes the cache when there is none and empties it; true.
bool Reset();
// Loads every definition with a name and a text (over the connection, else through the tool's
// collection of definitions); a later one replaces an earlier one of the same name.
bool ReadDatas(DbConnection* connection);
// Moves the text of the old name (empty when not cached) to the new name.
void Rename(const std::string& oldName, const std::string& newName);
void SetAttribute(const std::string& name, const std::string& text);
// Raises "Element not found" for a name that is not cached.
void Remove(const std::string& name);
// GetTagNotesValue with "Type=": "String" for a tag without a definition or without a type.
std::string GetTagType(const std::string& name);
// The value after the first occurrence of key (case-sensitive) up to the next ";"; when the
// name is not cached or the key not found, "String" for the key "Type=" and "" for any other.
// Raises error 5 when the key occurs with no ";" after it.
std::string GetTagNotesValue(const std::string& name, const std::string& key);

}  // namespace TagAttribute
}  // namespace tessaly
