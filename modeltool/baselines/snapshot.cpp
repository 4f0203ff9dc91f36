/*
 * Reads the rows of a package tree into a Snapshot and writes such a snapshot back over a live
 * package. Capture lists the packages, then their elements, and selects the other tables through
 * those lists; connector ends and diagram objects also get GUIDs, by which they are found when
 * numbers no longer fit. Restore works in stages that need each other's results: packages,
 * elements, their parents, removal of what the snapshot lacks, element parts, connectors and
 * diagrams. Each stage that gives out live numbers records them in a map from the snapshot's
 * numbers, and later rows are rewritten through these maps before they are stored.
 */
#include "snapshot.h"


#include <iterator>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "modeltool/storage/database.h"
#include "modeltool/storage/sqltext.h"
#include "project_rows.h"

namespace valdo::modeltool::baselines {
namespace {

using storage::Database;

// Tables whose rows hang below one element: name, key column ("" when the element's ID is the
// key) and the column naming the element.
struct OwnedTable {
  const char* name;
  const char* key;
};
// Capture and Restore both run over this list, so a table added here is saved and put back without
// further code, provided its rows name their element in Object_ID.
constexpr OwnedTable kElementParts[] = {
    {"t_objectproperties", "PropertyID"}, {"t_objectconstraint", "ConstraintID"},
    {"t_objectresource", "ResourceID"},   {"t_objectfiles", "FileID"},
    {"t_objecttests", "TestID"},          {"t_objectscenarios", "ScenarioID"},
    {"t_objectrequires", "ReqID"},         {"t_objectproblems", "ProblemID"},
    {"t_objectdocument", ""},             {"t_objecttranslation", ""},
    {"t_attribute", "ID"},                {"t_operation", "OperationID"},
};

// {3, 7} gives "3,7". An empty list gives "0", which keeps "in (...)" well formed and matches no
// row as long as keys are positive.
std::string IdList(const std::vector<int64_t>& ids) {
  std::string out;
  for (int64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out.empty() ? "0" : out;
}

Value ColumnValue(const storage::Statement& st, int i) {
  Value v;
  switch (st.columnType(i)) {
    case storage::ColumnType::Integer:
      v.kind = Value::Integer;
      v.integer = st.int64(i);
      break;
    case storage::ColumnType::Real:
      v.kind = Value::Real;
      v.real = st.real(i);
      break;
    case storage::ColumnType::Text:
      v.kind = Value::Text;
      v.text = st.text(i);
      break;
    case storage::ColumnType::Blob:
      v.kind = Value::Blob;
      // Blob bytes share the text field, so kind alone tells them from text and has to be kept up
      // to BindValue.
      v.text = st.blob(i);
      break;
    case storage::ColumnType::Null:
      break;
  }
  return v;
}

// Parameters count from 1, while the columns in ColumnValue count from 0.
void BindValue(storage::Statement& st, int index, const Value& v) {
  switch (v.kind) {
    case Value::Null: st.bindNull(index); break;
    case Value::Integer: st.bind(index, v.integer); break;
    case Value::Real: st.bind(index, v.real); break;
    case Value::Text: st.bind(index, std::string_view(v.text)); break;
    case Value::Blob: st.bindBlob(index, v.text); break;
  }
}

// A step per row read when the rows are elements, a wait now and then otherwise.
std::vector<Row> Select(Database& db, const std::string& sql, const Steps& steps = {}, bool elements = false) {
  std::vector<Row> rows;
  Pace pace(steps);
  auto st = db.prepare(sql, false);
  while (st.step()) {
    Row row;
    int n = st.columnCount();
    // Most callers select *, so a row carries whatever columns the table has at that time, each
    // under its name.
    for (int i = 0; i < n; ++i) row.columns.emplace_back(st.columnName(i), ColumnValue(st, i));
    rows.push_back(std::move(row));
    if (elements)
      steps.Step();
    else
      pace.Next();
  }
  return rows;
}

// The list is complete before it is returned, so a caller may delete from the same table while
// going through it.
std::vector<int64_t> Ids(Database& db, const std::string& sql) {
  std::vector<int64_t> ids;
  auto st = db.prepare(sql, false);
  while (st.step()) ids.push_back(st.int64(0));
  return ids;
}

// The writes of one restore. A row's column names come from a stored baseline or an imported
// file: only the table's own columns are accepted, each at most once; the columns of each table
// are read once per restore, not once per row.
struct Writer {
  Database& db;
  std::map<std::string, storage::ColumnSet> columns;

  // Insert and Update call this before they build any SQL, so a column name the table does not
  // know ends the restore with an exception instead of reaching a statement.
  void RequireOwnColumns(const std::string& table, const Row& row) {
    auto it = columns.find(table);
    if (it == columns.end()) it = columns.emplace(table, storage::TableColumns(db, table)).first;
    const storage::ColumnSet& own = it->second;
    storage::ColumnSet seen;
    for (const auto& [name, value] : row.columns) {
      if (!own.count(name))
        throw std::runtime_error("The baseline names a column \"" + name + "\" that the table " + table +
                                 " does not have.");
      if (!seen.insert(name).second)
        throw std::runtime_error("The baseline names the column \"" + name + "\" of the table " + table +
                                 " twice in one row.");
    }
  }
};

Value IntegerValue(int64_t n) {
  Value v;
  v.kind = Value::Integer;
  v.integer = n;
  return v;
}
Value TextValue(std::string s) {
  Value v;
  v.kind = Value::Text;
  v.text = std::move(s);
  return v;
}

// The row with some columns replaced (or added).
Row With(const Row& row, const std::map<std::string, Value>& changes) {
  Row out = row;
  // A change takes effect only where the row already has that column; the result has the same
  // columns in the same order.
  for (auto& [name, value] : out.columns)
    if (auto it = changes.find(name); it != changes.end()) value = it->second;
  return out;
}

bool KeyTaken(Database& db, const std::string& table, const std::string& key, int64_t id) {
  auto st = db.prepare("select 1 from " + storage::QuoteIdentifier(table) + " where " + storage::QuoteIdentifier(key) +
                       " = ?");
  st.bind(1, id);
  return st.step();
}

// Inserts the row; answers its key. A restored row keeps the key it had, so that what refers to
// it by number still does and the project holds the rows as the snapshot does; only a key that
// another row holds now (a file of another project) is left to the table to give.
int64_t Insert(Writer& w, const std::string& table, const Row& row, const std::string& key) {
  Database& db = w.db;
  w.RequireOwnColumns(table, row);
  const Value* own = key.empty() ? nullptr : row.Find(key);
  // Say the snapshot's key is 12: if no row has 12 now, the row is stored as 12; otherwise the key
  // column is left out and the table gives a number. A key that is null, not an integer or not
  // above 0 is left out too.
  const bool keepKey = own && own->kind == Value::Integer && own->integer > 0 && !KeyTaken(db, table, key, own->integer);
  std::string names, marks;
  std::vector<const Value*> values;
  for (const auto& [name, value] : row.columns) {
    // With an empty key no column name matches, so the whole row is stored as it is.
    if (name == key && !keepKey) continue;
    names += (names.empty() ? "" : ", ") + storage::QuoteIdentifier(name);
    marks += marks.empty() ? "?" : ", ?";
    // These point into the row, which must stay unchanged until the values are bound.
    values.push_back(&value);
  }
  // The rows of a table share their text: prepared once.
  auto st = db.prepare("insert into " + storage::QuoteIdentifier(table) + " (" + names + ") values (" + marks + ")");
  for (size_t i = 0; i < values.size(); ++i) BindValue(st, static_cast<int>(i + 1), *values[i]);
  st.run();
  return keepKey ? own->integer : db.lastInsertId();
}

void Update(Writer& w, const std::string& table, const Row& row, const std::string& key, int64_t id,
            const std::set<std::string>& keep) {
  Database& db = w.db;
  w.RequireOwnColumns(table, row);
  std::string sets;
  std::vector<const Value*> values;
  for (const auto& [name, value] : row.columns) {
    // The key and the columns in keep retain their live values, as do columns that the row does
    // not have.
    if (name == key || keep.count(name)) continue;
    sets += (sets.empty() ? "" : ", ") + storage::QuoteIdentifier(name) + " = ?";
    values.push_back(&value);
  }
  // An update without any assignment would not be valid SQL.
  if (sets.empty()) return;
  auto st = db.prepare("update " + storage::QuoteIdentifier(table) + " set " + sets + " where " +
                       storage::QuoteIdentifier(key) + " = ?");
  int i = 1;
  for (const Value* v : values) BindValue(st, i++, *v);
  // After the loop i is one past the last assigned column: with three columns they take 1 to 3 and
  // the ID takes 4.
  st.bind(i, id);
  st.run();
}

int64_t IdByGuid(Database& db, const char* table, const char* key, const std::string& guid) {
  // When several rows share the GUID, the lowest key is taken, so repeated calls agree. 0 stands
  // for no such row.
  auto st = db.prepare(std::string("select ") + key + " from " + table + " where tl_guid = ? order by " + key +
                       " limit 1");
  st.bind(1, guid);
  return st.step() ? st.int64(0) : 0;
}

// The live row of the GUID updated from the row, or the row inserted; answers the live key.
int64_t Upsert(Writer& w, const char* table, const char* key, const Row& row) {
  // The GUID decides, not the number: a row that has another number in the project by now is
  // updated in place and keeps that number, which is why the live key is returned.
  int64_t live = IdByGuid(w.db, table, key, row.Text("tl_guid"));
  if (live)
    Update(w, table, row, key, live, {});
  else
    live = Insert(w, table, row, key);
  return live;
}

std::string GuidOf(Database& db, const char* table, const char* key, int64_t id) {
  auto st = db.prepare(std::string("select tl_guid from ") + table + " where " + key + " = ?");
  st.bind(1, id);
  return st.step() ? st.text(0) : std::string();
}

// The package and every package below it, top first (breadth first).
std::vector<int64_t> PackageTree(Database& db, int64_t top) {
  // The list is its own queue: children are appended and have their turn later. If 1 holds 2 and
  // 3, and 2 holds 4, the result is 1, 2, 3, 4. The loop goes by index because appending may move
  // the storage, and it ends only if Parent_ID forms no circle.
  std::vector<int64_t> all{top};
  for (size_t i = 0; i < all.size(); ++i) {
    auto st = db.prepare("select Package_ID from t_package where Parent_ID = ? order by TPos, Package_ID");
    st.bind(1, all[i]);
    while (st.step()) all.push_back(st.int64(0));
  }
  return all;
}

// The elements of the packages (package elements of the child packages included) and the top
// package's own element.
std::vector<int64_t> ElementsOf(Database& db, const std::vector<int64_t>& packages) {
  // The top package's own element lies in the package above, outside the list, so it is found by
  // its pdata1, compared as text. The list must not be empty, since its first entry is read as the
  // top.
  std::string list = IdList(packages);
  return Ids(db, "select Object_ID from t_object where Package_ID in (" + list +
                     ") or (Object_Type = 'Package' and pdata1 = '" + std::to_string(packages.front()) +
                     "') order by Object_ID");
}

}  // namespace

const Value* Row::Find(const std::string& column) const {
  for (const auto& [name, value] : columns)
    if (name == column) return &value;
  return nullptr;
}

std::string Row::Text(const std::string& column) const {
  // An absent column, a null and an empty text all give an empty string, so callers cannot tell
  // them apart here.
  const Value* v = Find(column);
  if (!v) return {};
  switch (v->kind) {
    case Value::Integer: return std::to_string(v->integer);
    // to_string writes six decimals, so 1.5 reads as "1.500000".
    case Value::Real: return std::to_string(v->real);
    case Value::Text:
    case Value::Blob: return v->text;
    case Value::Null: break;
  }
  return {};
}

int64_t Row::Integer(const std::string& column) const {
  const Value* v = Find(column);
  if (!v) return 0;
  if (v->kind == Value::Integer) return v->integer;
  if (v->kind == Value::Real) return static_cast<int64_t>(v->real);
  // Numbers may be stored as text, as package numbers in pdata1 are. The whole text must be a
  // number: "12" gives 12, but "12a" stops after 2 of 3 characters and gives 0. Text without
  // digits or beyond 64 bits makes stoll throw and gives 0 as well.
  if (v->kind == Value::Text) {
    try {
      size_t used = 0;
      int64_t n = std::stoll(v->text, &used);
      return used == v->text.size() ? n : 0;
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

const std::vector<Row>& Snapshot::RowsOf(const std::string& table) const {
  // Static, so that the reference returned for a table the snapshot lacks stays valid; callers
  // then simply loop over nothing.
  static const std::vector<Row> none;
  auto it = tables.find(table);
  return it == tables.end() ? none : it->second;
}

Snapshot Capture(Database& db, int64_t packageId, const Steps& steps) {
  Snapshot s;
  {
    auto st = db.prepare("select tl_guid, coalesce(Name, '') from t_package where Package_ID = ?");
    st.bind(1, packageId);
    if (!st.step()) throw std::runtime_error("No package has the ID " + std::to_string(packageId) + ".");
    s.packageGuid = st.text(0);
    s.packageName = st.text(1);
  }
  std::vector<int64_t> packages = PackageTree(db, packageId);
  std::string packageList = IdList(packages);
  {
    // Keep the breadth-first order: parents come before their children.
    std::vector<Row> rows;
    // One query per package, because a single query over the list would not keep this order.
    // Restore and the comparison take the first row as the top.
    for (int64_t id : packages) {
      auto one = Select(db, "select * from t_package where Package_ID = " + std::to_string(id));
      rows.insert(rows.end(), one.begin(), one.end());
    }
    s.tables["t_package"] = std::move(rows);
  }
  std::vector<int64_t> elements = ElementsOf(db, packages);
  std::string elementList = IdList(elements);
  // Announces exactly the steps that the next Select makes, one per element row; the other tables
  // only pace.
  steps.More(elements.size());
  s.tables["t_object"] =
      Select(db, "select * from t_object where Object_ID in (" + elementList + ") order by Object_ID", steps, true);
  for (const OwnedTable& t : kElementParts)
    s.tables[t.name] =
        Select(db, std::string("select * from ") + t.name + " where Object_ID in (" + elementList + ")", steps);
  // These rows name their element by GUID in Client, not by number, hence the inner query.
  s.tables["t_xref"] = Select(db,
                              "select * from t_xref where Name = 'Stereotypes' and Client in (select tl_guid from "
                              "t_object where Object_ID in (" + elementList + "))",
                              steps);
  // A connector belongs to the element it starts from. One that only ends in this package is not
  // captured, and Restore does not remove it either.
  auto connectors = Select(db, "select * from t_connector where Start_Object_ID in (" + elementList +
                                   ") order by Connector_ID",
                           steps);
  Pace pace(steps);
  for (Row& c : connectors) {
    pace.Next();
    // The far end may lie outside the package, where Restore has no number to map; the GUID lets
    // it find the live element.
    c.refs["start"] = GuidOf(db, "t_object", "Object_ID", c.Integer("Start_Object_ID"));
    c.refs["end"] = GuidOf(db, "t_object", "Object_ID", c.Integer("End_Object_ID"));
  }
  s.tables["t_connector"] = std::move(connectors);
  s.tables["t_connectortag"] = Select(db,
                                      "select * from t_connectortag where ElementID in (select Connector_ID from "
                                      "t_connector where Start_Object_ID in (" + elementList + "))");
  s.tables["t_diagram"] = Select(db, "select * from t_diagram where Package_ID in (" + packageList + ")");
  auto diagramObjects = Select(db,
                               "select * from t_diagramobjects where Diagram_ID in (select Diagram_ID from "
                               "t_diagram where Package_ID in (" + packageList + "))");
  // A diagram can show elements of other packages, so these rows need the GUID as well.
  for (Row& o : diagramObjects) o.refs["object"] = GuidOf(db, "t_object", "Object_ID", o.Integer("Object_ID"));
  s.tables["t_diagramobjects"] = std::move(diagramObjects);
  return s;
}

void Restore(Database& db, int64_t target, const Snapshot& s, const Steps& steps) {
  Writer w{db, {}};
  // Each element is done twice: its own row, then what hangs below it.
  steps.More(2 * s.RowsOf("t_object").size());
  Pace pace(steps);
  const auto& packageRows = s.RowsOf("t_package");
  // Checked before the first write, and needed by the code below, which reads the first package
  // row without asking.
  if (packageRows.empty()) throw std::runtime_error("The baseline holds no package.");
  // What the target holds now.
  std::vector<int64_t> livePackages = PackageTree(db, target);
  // The live packages, elements and diagrams are all listed before the first write, so rows that
  // the restore inserts are not among the candidates for removal.
  std::vector<int64_t> liveElements = ElementsOf(db, livePackages);
  std::vector<int64_t> liveDiagrams =
      Ids(db, "select Diagram_ID from t_diagram where Package_ID in (" + IdList(livePackages) + ")");

  // Packages: the snapshot's top package is the target.
  std::unordered_map<int64_t, int64_t> packageMap;
  std::set<std::string> keptPackages;
  const std::string topSnapshotGuid = packageRows.front().Text("tl_guid");
  for (const Row& p : packageRows) {
    int64_t old = p.Integer("Package_ID");
    keptPackages.insert(p.Text("tl_guid"));
    if (&p == &packageRows.front()) {
      packageMap[old] = target;
      // The target keeps its own GUID, parent and position, so a baseline taken from another copy
      // of the package can be restored over it without changing its identity or place.
      Row own = With(p, {{"tl_guid", TextValue(GuidOf(db, "t_package", "Package_ID", target))}});
      Update(w, "t_package", own, "Package_ID", target, {"Parent_ID", "TPos"});
      continue;
    }
    // Rows come parents first, so a parent within the snapshot is mapped by now. A package whose
    // parent is unknown goes directly below the target.
    auto parent = packageMap.find(p.Integer("Parent_ID"));
    Row placed = With(p, {{"Parent_ID", IntegerValue(parent == packageMap.end() ? target : parent->second)}});
    packageMap[old] = Upsert(w, "t_package", "Package_ID", placed);
  }

  // Elements, matched by GUID; parents are set once every element has its live ID.
  std::unordered_map<int64_t, int64_t> elementMap;
  std::set<std::string> keptElements;
  const std::string targetGuid = GuidOf(db, "t_package", "Package_ID", target);
  for (const Row& o : s.RowsOf("t_object")) {
    steps.Step();
    std::map<std::string, Value> changes;
    bool isTopElement = o.Text("Object_Type") == "Package" &&
                        o.Integer("pdata1") == packageRows.front().Integer("Package_ID");
    if (auto pk = packageMap.find(o.Integer("Package_ID")); pk != packageMap.end())
      changes["Package_ID"] = IntegerValue(pk->second);
    // The element of a package names it by number in pdata1 and must follow when that number
    // changes: package 7 stored as 31 turns "7" into "31".
    if (o.Text("Object_Type") == "Package")
      if (auto pk = packageMap.find(o.Integer("pdata1")); pk != packageMap.end())
        changes["pdata1"] = TextValue(std::to_string(pk->second));
    changes["ParentID"] = IntegerValue(0);
    std::string guid = o.Text("tl_guid");
    int64_t live = 0;
    if (isTopElement) {
      // Found through the target and not by GUID, since the target may be another package than the
      // captured one.
      live = storage::PackageElementId(db, target);
      if (!live) continue;  // a model has no package element
      guid = targetGuid;
      changes["tl_guid"] = TextValue(guid);
      Update(w, "t_object", With(o, changes), "Object_ID", live, {"Package_ID", "TPos", "Style"});
    } else {
      live = Upsert(w, "t_object", "Object_ID", With(o, changes));
    }
    // For the top element this is the target's GUID, the one its live row carries, so the removal
    // below recognises it.
    keptElements.insert(guid);
    elementMap[o.Integer("Object_ID")] = live;
  }
  for (const Row& o : s.RowsOf("t_object")) {
    pace.Next();
    int64_t parent = o.Integer("ParentID");
    if (parent == 0) continue;
    auto p = elementMap.find(parent);
    auto self = elementMap.find(o.Integer("Object_ID"));
    // The first pass stored every parent as 0, so an element whose parent has no live number stays
    // directly in its package.
    if (p == elementMap.end() || self == elementMap.end()) continue;
    db.prepare("update t_object set ParentID = ? where Object_ID = ?").bind(1, p->second).bind(2, self->second).run();
  }

  // What the snapshot does not hold goes: elements first, then packages from the bottom.
  for (int64_t id : liveElements) {
    pace.Next();
    std::string guid = GuidOf(db, "t_object", "Object_ID", id);
    // GuidOf also answers empty for a row that no longer exists, so an element that went with an
    // earlier deletion is passed over.
    if (guid.empty() || keptElements.count(guid)) continue;
    auto st = db.prepare("select Object_Type from t_object where Object_ID = ?");
    st.bind(1, id);
    if (st.step() && st.text(0) == "Package") continue;  // goes with its package
    // The parents are already restored at this point. A kept element that had been put below one
    // that goes is back in its own place and is not deleted with it.
    storage::DeleteElementTree(db, id);
  }
  // The list is top first, so going backwards meets the packages below before those that hold
  // them.
  for (auto it = livePackages.rbegin(); it != livePackages.rend(); ++it) {
    if (*it == target) continue;
    std::string guid = GuidOf(db, "t_package", "Package_ID", *it);
    if (!guid.empty() && !keptPackages.count(guid)) storage::DeletePackageTree(db, *it);
  }

  // What hangs below each restored element is the snapshot's.
  std::string restored;
  for (const auto& [old, live] : elementMap) restored += (restored.empty() ? "" : ",") + std::to_string(live);
  if (restored.empty()) restored = "0";
  // The rows of each table by the element that owns them (its ID in the snapshot).
  std::vector<std::unordered_map<int64_t, std::vector<const Row*>>> partsOf(std::size(kElementParts));
  // All old parts go before any is inserted. That frees their numbers, so Insert can give the
  // snapshot's rows the keys they had.
  for (size_t i = 0; i < std::size(kElementParts); ++i) {
    const OwnedTable& t = kElementParts[i];
    if (std::string(t.name) == "t_attribute") {
      for (int64_t a : Ids(db, "select ID from t_attribute where Object_ID in (" + restored + ")"))
        storage::DeleteAttributeRow(db, a);
    } else if (std::string(t.name) == "t_operation") {
      for (int64_t m : Ids(db, "select OperationID from t_operation where Object_ID in (" + restored + ")"))
        storage::DeleteOperationRow(db, m);
    } else {
      db.execScript(std::string("delete from ") + t.name + " where Object_ID in (" + restored + ")");
    }
    // Pointers into the snapshot, which Restore leaves unchanged, so no row is copied here.
    for (const Row& r : s.RowsOf(t.name)) partsOf[i][r.Integer("Object_ID")].push_back(&r);
  }
  // Element by element, so that the host hears of each.
  for (const Row& o : s.RowsOf("t_object")) {
    steps.Step();
    auto owner = elementMap.find(o.Integer("Object_ID"));
    // Elements that were skipped above have no live row to hang anything on, such as the top
    // package's element when the target has none.
    if (owner == elementMap.end()) continue;
    for (size_t i = 0; i < std::size(kElementParts); ++i) {
      auto rows = partsOf[i].find(owner->first);
      if (rows == partsOf[i].end()) continue;
      for (const Row* r : rows->second)
        Insert(w, kElementParts[i].name, With(*r, {{"Object_ID", IntegerValue(owner->second)}}), kElementParts[i].key);
      // Once inserted, the rows are dropped from the map, so they cannot be inserted a second time
      // for the same number.
      partsOf[i].erase(rows);
    }
  }
  // The deletes have a loop of their own: if an element has two rows, deleting and inserting in
  // one loop would remove the first again when the second is handled.
  for (const Row& x : s.RowsOf("t_xref")) {
    pace.Next();
    std::string client = x.Text("Client");
    if (client == topSnapshotGuid) client = targetGuid;
    db.prepare("delete from t_xref where Name = 'Stereotypes' and Client = ?").bind(1, client).run();
  }
  for (const Row& x : s.RowsOf("t_xref")) {
    pace.Next();
    // The top keeps the target's GUID, so rows that name it by the snapshot's GUID are redirected.
    std::string client = x.Text("Client") == topSnapshotGuid ? targetGuid : x.Text("Client");
    // The row is stored under its old XrefID, so a live row with that ID goes first, even one
    // whose Client or Name differs from those deleted above.
    db.prepare("delete from t_xref where XrefID = ?").bind(1, x.Text("XrefID")).run();
    Insert(w, "t_xref", With(x, {{"Client", TextValue(client)}}), "");
  }

  // Connectors that start at a restored element are the snapshot's.
  std::set<std::string> keptConnectors;
  for (const Row& c : s.RowsOf("t_connector")) keptConnectors.insert(c.Text("tl_guid"));
  for (int64_t c : Ids(db, "select Connector_ID from t_connector where Start_Object_ID in (" + restored + ")")) {
    pace.Next();
    // A connector that the snapshot also holds stays for now, so that Upsert finds it by GUID and
    // its number survives.
    if (!keptConnectors.count(GuidOf(db, "t_connector", "Connector_ID", c))) storage::DeleteConnectorRow(db, c);
  }
  std::unordered_map<int64_t, int64_t> connectorMap;
  // The map comes first because it knows where each captured element went, even the top, whose
  // GUID may differ now. Elements outside the package are found by the GUID that Capture noted. 0
  // means that neither way led to an element.
  auto liveElement = [&](const Row& r, const char* column, const char* ref) -> int64_t {
    if (auto e = elementMap.find(r.Integer(column)); e != elementMap.end()) return e->second;
    auto g = r.refs.find(ref);
    return g == r.refs.end() || g->second.empty() ? 0 : IdByGuid(db, "t_object", "Object_ID", g->second);
  };
  for (const Row& c : s.RowsOf("t_connector")) {
    pace.Next();
    int64_t start = liveElement(c, "Start_Object_ID", "start"), end = liveElement(c, "End_Object_ID", "end");
    if (!start || !end) continue;  // an end that no longer exists
    Row placed = With(c, {{"Start_Object_ID", IntegerValue(start)}, {"End_Object_ID", IntegerValue(end)}});
    int64_t live = Upsert(w, "t_connector", "Connector_ID", placed);
    connectorMap[c.Integer("Connector_ID")] = live;
    // Cleared for each live connector before the next loop inserts the snapshot's tags, or
    // repeated restores would pile them up.
    db.prepare("delete from t_connectortag where ElementID = ?").bind(1, live).run();
  }
  for (const Row& t : s.RowsOf("t_connectortag")) {
    pace.Next();
    // Tags of a connector that was left out for a missing end are left out with it.
    if (auto c = connectorMap.find(t.Integer("ElementID")); c != connectorMap.end())
      Insert(w, "t_connectortag", With(t, {{"ElementID", IntegerValue(c->second)}}), "PropertyID");
  }

  // Diagrams of the restored packages.
  std::set<std::string> keptDiagrams;
  for (const Row& d : s.RowsOf("t_diagram")) keptDiagrams.insert(d.Text("tl_guid"));
  for (int64_t d : liveDiagrams)
    if (!keptDiagrams.count(GuidOf(db, "t_diagram", "Diagram_ID", d))) storage::DeleteDiagramRow(db, d);
  std::unordered_map<int64_t, int64_t> diagramMap;
  for (const Row& d : s.RowsOf("t_diagram")) {
    pace.Next();
    std::map<std::string, Value> changes;
    if (auto p = packageMap.find(d.Integer("Package_ID")); p != packageMap.end())
      changes["Package_ID"] = IntegerValue(p->second);
    // A diagram may lie below an element. If it had none, or that element was not restored, it
    // gets 0 and lies directly in its package.
    auto parent = elementMap.find(d.Integer("ParentID"));
    changes["ParentID"] = IntegerValue(parent == elementMap.end() ? 0 : parent->second);
    Row placed = With(d, changes);
    int64_t live = Upsert(w, "t_diagram", "Diagram_ID", placed);
    diagramMap[d.Integer("Diagram_ID")] = live;
    db.prepare("delete from t_diagramobjects where Diagram_ID = ?").bind(1, live).run();
  }
  for (const Row& o : s.RowsOf("t_diagramobjects")) {
    pace.Next();
    auto d = diagramMap.find(o.Integer("Diagram_ID"));
    int64_t element = liveElement(o, "Object_ID", "object");
    // An object is dropped when its diagram was not restored or its element is gone from the
    // project.
    if (d == diagramMap.end() || !element) continue;
    Insert(w, "t_diagramobjects",
           With(o, {{"Diagram_ID", IntegerValue(d->second)}, {"Object_ID", IntegerValue(element)}}), "Instance_ID");
  }
}

}  // namespace valdo::modeltool::baselines
