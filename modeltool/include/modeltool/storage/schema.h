// The project file format: the tables of a project, created and recognised here.
//
// The table and column names are part of the file format: the data-access library and its
// callers read and write them with SQL. Text compares as SQLite compares it by default: "=",
// "in" and "order by" are exact (letter case counts), "like" ignores the case of ASCII
// letters. Dates written by the stand-in are local time as "yyyy-mm-dd hh:mm:ss".
// FILE-FORMAT.md beside the storage code describes the layout in words.
#pragma once

#include <string>

namespace valdo::modeltool::storage {

class Database;

// Constants of the file format: they cannot change without a compatibility break.
inline constexpr int kApplicationId = 0x544C5131;  // "TLQ1" in the SQLite header
inline constexpr int kFormatVersion = 1;           // PRAGMA user_version of files we write

// The statements that create every table and index of an empty project.
const std::string& SchemaSql();

// Creates the schema in an empty database and marks the file as a project (one transaction).
void CreateSchema(Database& db);

// Throws StorageError with a clear text when the file lacks the project tables or was written
// by a newer format than this code reads.
void CheckSchema(Database& db);

}  // namespace valdo::modeltool::storage
