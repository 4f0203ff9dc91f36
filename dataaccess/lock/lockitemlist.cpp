/*
 * Takes a snapshot of the lock rows and hands it out item by item. Load joins t_seclocks to the
 * element and package tables, over the direct connection when the project has one and otherwise
 * through the tool's SQL call and its XML result. Both paths give each row to AddItem, which
 * compares the holder with Globals().LoginUserID, so the login user must be known before a load.
 * GetAt and Count only read what the last Load left.
 */
#include "lock/lockitemlist.h"

#include <charconv>

#include "connection/dbconnection.h"
#include "idmap/idfuctory.h"
#include "lock/lockitem.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/tracelog.h"

namespace tessaly {

namespace {

// A package has a t_object row too; the Object_Type test keeps it out of this pass, so that only
// the package query lists it. Both queries select the tool ID first and the holder second, and
// Load reads the columns by that position.
constexpr const char* kElementLocksSql =
    "select t_object.Object_ID, t_seclocks.UserID from t_seclocks, t_object where t_seclocks.EntityID = "
    "t_object.tl_guid and not t_object.Object_Type = 'Package'";
constexpr const char* kPackageLocksSql =
    "select t_package.Package_ID, t_seclocks.UserID from t_seclocks, t_package where t_seclocks.EntityID = "
    "t_package.tl_guid";

// The whole text must be one decimal number that fits int32_t: "42" gives 42, while "", "42a" and
// an overflowing number raise a type mismatch.
int32_t ToolIdText(std::string_view text) {
  int32_t id = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size()) Raise(kErrTypeMismatch);
  return id;
}

}  // namespace

com::ComPtr<_LockItem> LockItemList::GetAt(int32_t index) {
  return Guard(Handler{"LockItemList::GetAt"}, com::ComPtr<_LockItem>(), [&] {
    if (index < 0 || index > static_cast<int32_t>(items_.size())) Raise(kErrSubscript);
    // The index one past the end is the spare slot. With 3 items, 0 to 2 give items, 3 gives an
    // empty pointer without an error, and -1 and 4 raise.
    if (index == static_cast<int32_t>(items_.size())) return com::ComPtr<_LockItem>();
    return com::ComPtr<_LockItem>(items_[index]);
  });
}

int32_t LockItemList::Count() { return static_cast<int32_t>(items_.size()); }

void LockItemList::AddItem(int32_t tlaid, const std::string& userId) {
  auto item = com::MakeCom<LockItem>();
  item->SetValues(tlaid, userId == Globals().LoginUserID ? LockStatusLoginUser : LockStatusOtherUser);
  items_.push_back(std::move(item));
}

void LockItemList::Load() {
  // The window messages are not pumped here: a message handled inside the load could close
  // the project under it.
  items_.clear();
  // The old items are already gone here, so a failure part way leaves the rows added until then,
  // not the earlier snapshot.
  GuardStep(Handler{"LockItemList::Load"}, [&] {
    struct Pass {
      const char* sql;
      int32_t type;
      const char* parseLine;
    };
    const Pass passes[] = {{kElementLocksSql, TypeRequirement, "LockItemList::Load XML parse Error"},
                           {kPackageLocksSql, TypePackage, "LockItemList::Load XML parse Error 2"}};
    if (DbConnection* direct = Globals().DirectConnection.get()) {
      for (const Pass& pass : passes) {
        DbConnection::Recordset rows = direct->Open(pass.sql);
        while (rows.Next()) AddItem(IDFuctory::NewTLAID(pass.type, ToolIdText(rows.Text(0))), rows.Text(1));
      }
      return;
    }
    for (const Pass& pass : passes) {
      std::string xml = Repository().SQLQuery(pass.sql);
      GlobalFunctions::QueryResult rows;
      try {
        rows = GlobalFunctions::LoadQueryResult(xml, pass.sql);
      } catch (const valdo::com::Error&) {
        // A result that cannot be parsed ends the whole load, with a trace line that tells which
        // pass it was; items of an earlier pass stay.
        TraceLog(pass.parseLine);
        return;
      }
      // No result for elements must not end the load, since a project can have locked packages
      // only.
      if (!rows) {
        if (pass.type == TypePackage) return;
        continue;
      }
      for (pugi::xml_node row : rows.Data().children()) {
        pugi::xml_node id = row.first_child();
        AddItem(IDFuctory::NewTLAID(pass.type, ToolIdText(id.text().get())), id.next_sibling().text().get());
      }
    }
  });
}

// Load and AddItem are left out of the table, so a caller that dispatches through it can read the
// snapshot but not refill it.
const com::DispatchTable<LockItemList>& LockItemList::Table() {
  static const com::DispatchTable<LockItemList> table{
      com::Method("GetAt", 1, &LockItemList::GetAt),
      com::Method("Count", 2, &LockItemList::Count),
  };
  return table;
}

const com::DispatchTable<LockItem>& LockItem::Table() {
  static const com::DispatchTable<LockItem> table{
      com::Property("TLAID", 1, &LockItem::get_TLAID),
      com::Property("Status", 2, &LockItem::get_Status),
  };
  return table;
}

}  // namespace tessaly
