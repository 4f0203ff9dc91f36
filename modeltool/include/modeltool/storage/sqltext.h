// SQL text built from names: the one place where an identifier is quoted, and the column list
// that decides which names a table accepts. Texts from outside (an imported file, a stored
// baseline) reach SQL only as bound values, or as names checked against the table's own list.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace valdo::modeltool::storage {

class Database;

// The identifier in double quotes, an inner '"' doubled: always one name, whatever it holds.
std::string QuoteIdentifier(std::string_view name);

// The names of the table's columns as the file declares them (compared without case, as SQLite
// compares them); empty for a table that does not exist.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};
using ColumnSet = std::set<std::string, NoCaseLess>;
ColumnSet TableColumns(Database& db, std::string_view table);

}  // namespace valdo::modeltool::storage
