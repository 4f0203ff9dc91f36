// The option texts of table t_genopt: one row per AppliesTo key, the text in its column
// Option. Two formats, both written by joining entries and neither escaping them (names are
// kept free of the separators, namerules.h):
//  - position list text: key "=" value ";" … ("functional=1;performance=2;");
//  - status colour text: "sName=" name ",sColor=" colour ";" … ("sName=Approved,sColor=255;").
// GetCollection and SetCollection log their failure ("RefInfo::GetCollection ErrHandler [" …)
// and hand it on to their caller, whose handler reports it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "manager/errorhandler.h"

namespace tessaly {

class DbConnection;

// Option keys: stored in project files, they cannot change.
inline constexpr const char* kTypeOrderKey = "dv_type";
inline constexpr const char* kStatusOrderKey = "dv_status";
inline constexpr const char* kStatusColourKey = "Status";

// Exact keys, as the lists look their names up.
using TextDictionary = std::unordered_map<std::string, std::string>;

enum OptionFormat : int { StatusColourText = 1, PositionListText = 2 };

// The status colour text into the dictionary (name to colour text); an entry counts when it
// has both a name and a colour.
void ConvertCollection(std::string_view text, TextDictionary& dictionary);
// The position list text into the dictionary; entries without "=" are passed over.
void ConvertCollection2(std::string_view text, TextDictionary& dictionary);

// The entry of the key as a 32-bit integer, 0 when there is none; lenient: 0 also for a text
// that does not convert (the tool's path), else that raises (the direct path).
int32_t LongEntry(const TextDictionary& dictionary, const std::string& key, bool lenient);

// Parses the text of the key's first row (none: nothing) in the format into the dictionary.
void GetCollection(DbConnection* connection, std::string_view key, TextDictionary& dictionary, int format,
                   LastError& last);
// Stores the text in every row of the key, or in a new row when it has none.
void SetCollection(DbConnection* connection, std::string_view key, const std::string& text, LastError& last);

}  // namespace tessaly
