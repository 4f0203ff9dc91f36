/*
 * Loads, edits and stores one requirement category and draws numbers from its counter. Update
 * checks the edited record, hands it to Write and then makes it the stored one; Cancel copies the
 * other way. Both Write and the draw reach the row by one of two routes: statements with
 * parameters inside a transaction on a direct connection, or SQL with literals through the tool.
 * rowMark_ tells whether the category has a row and so chooses between insert and update, while
 * loaded_ fixes the name. CountUP stores a category without a row first, since a draw works on the
 * row.
 */
#include "refdata/requirementcategory.h"

#include <memory>
#include <optional>

#include "connection/dbconnection.h"
#include "idcounter/drawconnection.h"
#include "idmap/guidfactory.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "refdata/countertext.h"
#include "refdata/namerules.h"

namespace tessaly {

namespace {

// The element type of a category that names none.
constexpr const char* kDefaultObjectType = "Requirement";
constexpr const char* kRowFilter = "Type='DorvaneCategory' and XrefID=";

// Partition is a reserved word in some SQL dialects. The direct statements take the quoted name
// from here; those for the tool spell it [Partition].
std::string Partition() { return GlobalFunctions::QuoteColumnName("Partition"); }

std::string SelectRowSql() {
  return "select Name, Description, Visibility, Behavior, " + Partition() +
         ", Namespace, XrefID, Type from t_xref where " + kRowFilter + "?";
}
// Both arguments go into the text as they are, so the caller passes a quoted column and either "?"
// or a finished literal. The column order must match the indexes 0 to 6 that SetAttributes reads.
std::string SelectNamedSql(const std::string& partition, const std::string& name) {
  return "select Name, Description, Visibility, Behavior, " + partition +
         ", Namespace, XrefID from t_xref where Type='DorvaneCategory' and Name=" + name + " limit 1";
}

}  // namespace

void RequirementCategory::put_Name(const std::string& value) {
  edited_.name = value;
  Edit();
}
void RequirementCategory::put_ObjectType(const std::string& value) {
  edited_.objectType = value;
  Edit();
}
void RequirementCategory::put_IconID(int32_t value) {
  edited_.iconID = value;
  Edit();
}
void RequirementCategory::put_Description(const std::string& value) {
  edited_.description = value;
  Edit();
}
void RequirementCategory::put_IDCounter(const std::string& value) {
  edited_.idCounter = value;
  // Marks the column for writing even if the value equals the old one.
  counterPut_ = true;
  Edit();
}
void RequirementCategory::put_Prefix(const std::string& value) {
  edited_.prefix = value;
  Edit();
}
// Sets both records and does not mark the object modified: Cancel does not undo a new place, and
// Update has nothing to write for it, as the row has no column for the place.
void RequirementCategory::put_Tpos(int32_t value) { edited_.tpos = stored_.tpos = value; }

// Only marks the category; its row is removed by the next Update, and Cancel before that takes the
// mark back.
bool RequirementCategory::Delete() {
  edited_.deleted = true;
  Edit();
  return true;
}

bool RequirementCategory::Cancel() {
  edited_ = stored_;
  // Without this, the next update would write the counter column although the put value was
  // discarded.
  counterPut_ = false;
  return true;
}

void RequirementCategory::SetAttributes(const FieldRow& row, const PositionMap& positions) {
  Record r;
  r.name = TextOf(row.at(0));
  r.description = TextOf(row.at(1));
  r.objectType = TextOf(row.at(2));
  // The icon is stored as text; a value that is no number gives icon 0 and does not stop the
  // category from loading.
  try {
    r.iconID = row.at(3) ? ToLong(*row[3]) : 0;
  } catch (const valdo::com::Error&) {
    r.iconID = 0;
  }
  // Only a NULL counter becomes the first one; an empty text is kept as it is.
  r.idCounter = row.at(4) ? *row[4] : std::string(kFirstCounter);
  r.prefix = TextOf(row.at(5));
  xrefID_ = TextOf(row.at(6));
  auto place = positions.find(r.name);
  // A category missing from the enumeration goes behind the listed ones: with three positions it
  // gets place 4, and so does any other missing one.
  r.tpos = place != positions.end() ? place->second : static_cast<int32_t>(positions.size()) + 1;
  stored_ = edited_ = r;
  rowMark_ = loaded_ = true;
  modified_ = false;
}

void RequirementCategory::Write(DbConnection* connection) {
  const Record& e = edited_;
  std::string icon = std::to_string(e.iconID);
  // A new category is looked for and stored in one write transaction, so that two users
  // storing it at once make one row: over a connection of its own where the caller has none.
  std::optional<DrawConnection> own;
  // Updates and deletions without a connection do not open one and go through the tool below, as
  // does a new category if none could be opened. The object is declared out here because the
  // pointer is used until Write returns.
  if (!connection && !e.deleted && !rowMark_) connection = own.emplace().get();
  if (!connection) {
    std::string where = std::string(" where ") + kRowFilter + SqlLiteral(xrefID_);
    if (e.deleted) {
      Repository().Execute("delete from t_xref" + where);
    } else if (rowMark_) {
      // The counter column is named only if the counter was put, so the row otherwise keeps the
      // value that draws have reached.
      std::string counter = counterPut_ ? ", [Partition] = " + SqlLiteral(e.idCounter) : std::string();
      Repository().Execute("update t_xref set Description = " + SqlLiteralOrNull(e.description) +
                           ", Visibility = " + SqlLiteral(e.objectType) + ", Behavior = " + SqlLiteral(icon) +
                           counter + ", Namespace = " + SqlLiteral(e.prefix) + where);
    } else {
      LastError ignored;
      ResultRows same = ToolRows(SelectNamedSql("[Partition]", SqlLiteral(e.name)),
                                 {"Name", "Description", "Visibility", "Behavior", "Partition", "Namespace", "XrefID"},
                                 ignored);
      if (!same.rows.empty()) return TakeStoredRow(same.rows.front());
      std::string xref = GUIDFactory::GetGUID();
      Repository().Execute(
          "insert into t_xref (Name, Description, Visibility, Behavior, [Partition], Namespace, XrefID, Type) values (" +
          SqlLiteral(e.name) + ", " + SqlLiteralOrNull(e.description) + ", " + SqlLiteral(e.objectType) + ", " +
          SqlLiteral(icon) + ", " + SqlLiteral(e.idCounter) + ", " + SqlLiteral(e.prefix) + ", " + SqlLiteral(xref) +
          ", 'DorvaneCategory')");
      // Kept only after the insert went through; if it raises, the object has not taken on the ID
      // of a row that does not exist.
      xrefID_ = xref;
    }
    return;
  }
  DbTransaction transaction(*connection);
  const bool isNew = !e.deleted && !rowMark_;
  if (isNew) {
    ResultRows same = DirectRows(*connection, SelectNamedSql(Partition(), "?"), {e.name});
    // Leaves without a commit, as nothing was written; the object now stands for the row found.
    if (!same.rows.empty()) return TakeStoredRow(same.rows.front());
  }
  std::string xref = isNew ? GUIDFactory::GetGUID() : xrefID_;
  // False for a row that another user removed meanwhile. The deletion or update is then left out
  // and the call still succeeds, rather than bringing the row back.
  bool found = !isNew && !DirectRows(*connection, SelectRowSql(), {xref}).rows.empty();
  std::string where = std::string(" where ") + kRowFilter + "?";
  if (e.deleted) {
    if (found) connection->Execute("delete from t_xref" + where, {xref});
  } else if (rowMark_) {
    if (found && counterPut_)
      connection->Execute("update t_xref set Description=?, Visibility=?, Behavior=?, " + Partition() +
                              "=?, Namespace=?" + where,
                          {TextOrNull(e.description), e.objectType, icon, e.idCounter, e.prefix, xref});
    else if (found)
      connection->Execute("update t_xref set Description=?, Visibility=?, Behavior=?, Namespace=?" + where,
                          {TextOrNull(e.description), e.objectType, icon, e.prefix, xref});
  } else {
    connection->Execute("insert into t_xref(Name, Description, Visibility, Behavior, " + Partition() +
                            ", Namespace, XrefID, Type) values(?, ?, ?, ?, ?, ?, ?, 'DorvaneCategory')",
                        {e.name, TextOrNull(e.description), e.objectType, icon, e.idCounter, e.prefix, xref});
  }
  transaction.Commit();
  if (!e.deleted) xrefID_ = xref;
}

// Another user stored a category of this name since this one was made (two users opening a
// project without categories at once both add the default): one row per name, so its row and
// its counter are this category's.
void RequirementCategory::TakeStoredRow(const FieldRow& row) {
  // The one-entry map carries the place over: at place 3 the lookup of the same name gives 3
  // again, where an empty map would give 1. The other edited fields are replaced by those of the
  // row.
  SetAttributes(row, {{edited_.name, edited_.tpos}});
}

bool RequirementCategory::Update(DbConnection* connection) {
  // Keeps the failure's number and text for GetLastError and for CountUP, which raises it again.
  FailureHook keep = [&](const Failure& failure) { failure_ = failure; };
  return Guard(
      Handler{"RequirementCategory::Update"}, false,
      [&] {
        if (!modified_) return true;
        // Nothing to remove from the database; only the stored record is marked, which is what
        // IsDeleted reads.
        if (edited_.deleted && !rowMark_) {
          stored_.deleted = true;
          modified_ = false;
          return true;
        }
        // A deletion skips these checks, so a category can be removed whatever its edited name is.
        if (!edited_.deleted) {
          // loaded_ is set by loading and by the first successful update, so a new category may be
          // renamed freely until then.
          if (loaded_ && edited_.name != stored_.name)
            Raise(kErrInvalidArgument, "The stored category \"" + stored_.name +
                                           "\" keeps its name; it cannot become \"" + edited_.name + "\".");
          RequireStorableName(edited_.name, kCategoryNameForbidden, "The category name");
          if (edited_.objectType.empty()) edited_.objectType = kDefaultObjectType;
          if (edited_.idCounter.empty()) edited_.idCounter = kFirstCounter;
        }
        // The flags and the stored record change only once this returns. If it raises, the edits
        // and their marks remain and Update can be called again.
        Write(connection);
        counterPut_ = false;
        // After a deletion there is no row any more.
        rowMark_ = !edited_.deleted;
        stored_ = edited_;
        modified_ = false;
        loaded_ = true;
        return true;
      },
      keep);
}

bool RequirementCategory::GetNowCount() {
  DbConnection* connection = Globals().DirectConnection.get();
  if (!connection) return true;
  return Guard(Handler{"RequirementCategory::GetNowCount"}, false, [&] {
    ResultRows rows =
        DirectRows(*connection, "select " + Partition() + " from t_xref where " + kRowFilter + "?", {xrefID_});
    if (rows.rows.empty()) {
      // A missing row starts the count again, as in the draws below.
      KeepCounter(kFirstCounter);
      return true;
    }
    // Ends as a false result with the counter in memory unchanged, whereas DrawFromRow replaces a
    // NULL by the last known counter.
    if (!rows.rows.front().front()) Raise(94, "Invalid use of Null");
    std::string value = *rows.rows.front().front();
    TraceLog("RequirementCategory::GetNowCount = " + value);
    KeepCounter(value);
    return true;
  });
}

// One transaction on the file: the counter read, drawn from and written back, so another
// connection's draw comes wholly before or after this one.
std::string RequirementCategory::DrawFromRow(DbConnection& connection) {
  DbTransaction transaction(connection, kDrawWriterWait);
  ResultRows rows =
      DirectRows(connection, "select " + Partition() + " from t_xref where " + kRowFilter + "?", {xrefID_});
  if (rows.rows.empty()) {
    // Removed by another user: the count starts again and nothing is written.
    CounterDraw draw = DrawCounter(kFirstCounter);
    KeepCounter(draw.next);
    return draw.drawn;
  }
  const Field& stored = rows.rows.front().front();
  std::string current = stored ? *stored : stored_.idCounter;
  TraceLog("RequirementCategory::GetNowCount = " + current);
  CounterDraw draw = DrawCounter(current);
  // Writes the counter column alone, so pending edits of other fields wait for Update.
  connection.Execute("update t_xref set " + Partition() + "=? where " + kRowFilter + "?", {draw.next, xrefID_});
  transaction.Commit();
  // Follows the commit, so a failed write leaves the counter in memory where it was.
  KeepCounter(draw.next);
  return draw.drawn;
}

// Without a file to open (a server repository): the counter re-read through the tool, then its
// column alone written.
std::string RequirementCategory::DrawThroughTool() {
  std::string where = std::string(" where ") + kRowFilter + SqlLiteral(xrefID_);
  LastError ignored;
  ResultRows rows = ToolRows("select [Partition] from t_xref" + where, {""}, ignored);
  if (rows.rows.empty()) {
    CounterDraw draw = DrawCounter(kFirstCounter);
    KeepCounter(draw.next);
    return draw.drawn;
  }
  CounterDraw draw = DrawCounter(TextOf(rows.rows.front().front()));
  Repository().Execute("update t_xref set [Partition] = " + SqlLiteral(draw.next) + where);
  KeepCounter(draw.next);
  return draw.drawn;
}

std::string RequirementCategory::CountUP() {
  if (!rowMark_) {
    // Not stored yet: stored with its first counter (or found stored by another user since),
    // then drawn from its row as any other.
    GetNowCount();
    counterPut_ = true;
    // Needed because Update returns at once for an object that is not modified, and the category
    // would remain without a row.
    Edit();
    // Update reports a failure as false; raising it again passes the kept number and text to the
    // caller, and no number is drawn.
    if (!Update(Globals().DirectConnection.get())) Raise(failure_.number, failure_.description);
  }
  // Opened for this draw alone and closed on return; without a connection the tool does the work.
  DrawConnection connection;
  return connection.get() ? DrawFromRow(*connection.get()) : DrawThroughTool();
}

const com::DispatchTable<RequirementCategory>& RequirementCategory::Table() {
  using T = RequirementCategory;
  using I = _RequirementCategory;
  // Built at the first call and shared by all objects of the class.
  static const com::DispatchTable<RequirementCategory> table{
      com::Property("Name", I::idName, &T::get_Name, &T::put_Name),
      com::Property("ObjectType", I::idObjectType, &T::get_ObjectType, &T::put_ObjectType),
      com::Property("IconID", I::idIconID, &T::get_IconID, &T::put_IconID),
      com::Property("Description", I::idDescription, &T::get_Description, &T::put_Description),
      com::Property("IDCounter", I::idIDCounter, &T::get_IDCounter, &T::put_IDCounter),
      com::Property("Prefix", I::idPrefix, &T::get_Prefix, &T::put_Prefix),
      com::Property("Tpos", I::idTpos, &T::get_Tpos, &T::put_Tpos),
      com::Method("Delete", I::idDelete, &T::Delete),
      com::Method("IsNew", I::idIsNew, &T::IsNew),
      com::Method("GetLastError", I::idGetLastError, &T::GetLastError),
      com::Method("Cancel", I::idCancel, &T::Cancel),
  };
  return table;
}

}  // namespace tessaly
