// A package subtree frozen as rows: what a baseline holds, what the XMI export writes and what
// the XMI import and the baseline merge restore.
//
// A snapshot of package P holds P and every package below it, their elements (the package
// elements too, P's own included) with what hangs below them (tagged values, constraints,
// resources, files, tests, scenarios, linked documents, translations, attributes, methods,
// stereotype rows), the connectors that start at those elements with their tagged values, and
// the diagrams of those packages with their objects. Every column is kept with its type.
//
// Restore puts a snapshot back into a target package: objects are matched by GUID (a matched
// row keeps its ID and is moved back where the snapshot had it; an unmatched one is inserted
// under the ID it had, or a new one when another row holds that ID now), what the target holds
// now and the snapshot does not is deleted, and what hangs below each restored element is
// replaced by the snapshot's rows, under their own IDs where they are free. The snapshot's top package
// always becomes the target package itself, which keeps its parent, its position and the
// locked flag of its element. Callers run Capture and Restore inside one transaction.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "steps.h"

namespace valdo::modeltool::storage {
class Database;
}

namespace valdo::modeltool::baselines {

struct Value {
  enum Kind { Null, Integer, Real, Text, Blob };
  Kind kind = Null;
  int64_t integer = 0;
  double real = 0;
  std::string text;  // Text and Blob bytes
};

struct Row {
  std::vector<std::pair<std::string, Value>> columns;
  // GUIDs of rows outside the table that the row refers to ("start", "end", "object").
  std::map<std::string, std::string> refs;

  const Value* Find(const std::string& column) const;
  std::string Text(const std::string& column) const;   // "" for null
  int64_t Integer(const std::string& column) const;    // 0 for null or text that is no number
};

struct Snapshot {
  std::string packageGuid;  // the top package's GUID
  std::string packageName;
  std::map<std::string, std::vector<Row>> tables;  // table name to rows; packages top first

  const std::vector<Row>& RowsOf(const std::string& table) const;
};

// Raises storage::StorageError or std::runtime_error on failure.
Snapshot Capture(storage::Database& db, int64_t packageId, const Steps& steps = {});
void Restore(storage::Database& db, int64_t targetPackageId, const Snapshot& snapshot, const Steps& steps = {});

// The XMI text of a snapshot, in the encoding its declaration names (UTF-16 LE, without a
// byte-order mark), handed to utf16le a piece at a time; and back. The first "UML:Model"
// carries xmi.id = kModelIdPrefix followed by the package GUID without braces, "_" in place
// of "-".
inline constexpr const char* kModelIdPrefix = "TLXMIPK_";
void WriteXmi(const Snapshot& snapshot, const Steps& steps, const std::function<void(std::string_view)>& utf16le);
// Any encoding with a byte-order mark, or UTF-16 LE without one; raises when it is no XMI of
// this tool.
Snapshot FromXmi(const std::string& bytes, const Steps& steps = {});

}  // namespace valdo::modeltool::baselines
