/*
 * Holds one status in two sets of values, the stored and the current one, and writes it to its
 * t_statustypes row. The setters and Delete only change the current set; Update checks it, passes
 * it to Write and then makes it the stored set. The status name is itself the key of the row, so
 * it is fixed once the row exists. Colour and place have no column: SetAttributes takes them from
 * two dictionaries that RefInfo reads, and RefInfo::UpdateStatus saves them for the whole list.
 */
#include "refdata/requirementstatus.h"

#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "refdata/namerules.h"

namespace tessaly {

void RequirementStatus::put_Name(const std::string& value) {
  current_.name = value;
  changed_ = true;
}

void RequirementStatus::put_Description(const std::string& value) {
  current_.description = value;
  changed_ = true;
}

// Marks the status changed, yet the row is then written without the colour, which belongs to the
// list's colour option.
void RequirementStatus::put_Color(int32_t value) {
  current_.color = value;
  changed_ = true;
}

// Goes into both sets without marking a change, so Cancel keeps the new place and Update does not
// rewrite the row for it.
void RequirementStatus::put_Tpos(int32_t value) { current_.tpos = stored_.tpos = value; }

bool RequirementStatus::Delete() {
  current_.deleted = true;
  changed_ = true;
  return true;
}

// Takes back a pending deletion too, since the mark is one of the copied values.
bool RequirementStatus::Cancel() {
  current_ = stored_;
  return true;
}

bool RequirementStatus::SetAttributes(const FieldRow& row, bool fromTool, const TextDictionary& colours,
                                      const TextDictionary& order) {
  Values v;
  v.name = TextOf(row.at(0));
  v.description = TextOf(row.at(1));
  // Colour and place are looked up by name, so the name must have been read from the row first.
  v.color = LongEntry(colours, v.name, fromTool);
  v.tpos = LongEntry(order, v.name, fromTool);
  stored_ = current_ = v;
  inTable_ = storedFlag_ = true;
  changed_ = false;
  return true;
}

void RequirementStatus::Write(DbConnection* connection) {
  const std::string& name = current_.name;
  const std::string& description = current_.description;
  if (!connection) {
    std::string where = " where status = " + SqlLiteral(name);
    if (current_.deleted)
      Repository().Execute("delete from t_statustypes" + where);
    else if (inTable_)
      Repository().Execute("update t_statustypes set description = " + SqlLiteral(description) + where);
    else
      Repository().Execute("insert into t_statustypes (status, description) values (" + SqlLiteral(name) + ", " +
                           SqlLiteralOrNull(description) + ")");
    return;
  }
  DbTransaction transaction(*connection);
  // Looked up inside the transaction that also writes. A row removed by another user is neither
  // updated nor deleted, and a name stored meanwhile is not inserted twice: its row stays as it
  // is.
  bool found =
      !DirectRows(*connection, "select status, description from t_statustypes where status=?", {name}).rows.empty();
  if (current_.deleted) {
    if (found) connection->Execute("delete from t_statustypes where status=?", {name});
  } else if (inTable_) {
    if (found)
      connection->Execute("update t_statustypes set description=? where status=?", {TextOrNull(description), name});
  } else if (!found) {
    connection->Execute("insert into t_statustypes(status, description) values(?, ?)", {name, TextOrNull(description)});
  }
  transaction.Commit();
}

bool RequirementStatus::Update(DbConnection* connection) {
  return Guard(Handler{"RequirementStatus::Update", &last_}, false, [&] {
    if (!changed_) return true;
    // Never stored, so there is no row to delete and Write is not called.
    if (current_.deleted && !inTable_) {
      changed_ = false;
      stored_.deleted = true;
      return true;
    }
    // The row is found by name, so a deletion must use the stored one. If "Approved" was renamed
    // to "Accepted" and then deleted, the row "Approved" goes. This has to precede the next check,
    // which would refuse the renamed status.
    if (current_.deleted) current_.name = stored_.name;
    // Write looks for the row by the current name and would miss it, or hit another status, under
    // a changed one.
    if (inTable_ && current_.name != stored_.name)
      Raise(kErrInvalidArgument,
            "The stored status \"" + stored_.name + "\" keeps its name; it cannot become \"" + current_.name + "\".");
    if (!current_.deleted) RequireStorableName(current_.name, kStatusNameForbidden, "The status name");
    Write(connection);
    // Reached only if Write did not raise; after a failure the change is still pending and can be
    // tried again. A deleted status counts as having no row, so a later write would insert it.
    inTable_ = !current_.deleted;
    stored_ = current_;
    changed_ = false;
    storedFlag_ = true;
    return true;
  });
}

const com::DispatchTable<RequirementStatus>& RequirementStatus::Table() {
  using T = RequirementStatus;
  using I = _RequirementStatus;
  static const com::DispatchTable<RequirementStatus> table{
      com::Property("Name", I::idName, &T::get_Name, &T::put_Name),
      com::Property("Description", I::idDescription, &T::get_Description, &T::put_Description),
      com::Property("Color", I::idColor, &T::get_Color, &T::put_Color),
      com::Property("Tpos", I::idTpos, &T::get_Tpos, &T::put_Tpos),
      com::Method("Delete", I::idDelete, &T::Delete),
      com::Method("IsNew", I::idIsNew, &T::IsNew),
      com::Method("GetLastError", I::idGetLastError, &T::GetLastError),
      com::Method("Cancel", I::idCancel, &T::Cancel),
  };
  return table;
}

}  // namespace tessaly
