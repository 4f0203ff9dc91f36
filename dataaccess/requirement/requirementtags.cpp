// Requirement: the tag cache, its reads and writes through the tool's tagged values, and the
// extended attributes.
#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "package/treeaccess.h"
#include "platform/text/utf.h"
#include "refdata/tagattribute.h"
#include "requirement/projectsettings.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

constexpr const char* kNotFoundMatchTag = "Not Found Match Tag";

// "id" in any case is kept as "id".
std::string CacheKey(const std::string& name) {
  return valdo::text::ToLowerAscii(name) == "id" ? std::string("id") : name;
}

bool IsMemoType(const std::string& name) { return TagAttribute::GetTagType(name) == "Memo"; }

bool IsStoredAsMemo(const std::string& name) { return name == "RTFDetail" || IsMemoType(name); }

// Deletes every row of the element whose name occurs more than once, but the one with the
// lowest PropertyID.
std::string DuplicateTagCleanup(const std::string& id) {
  const std::string tail = " and not t1.PropertyID = (select Min(t2.PropertyID) from t_objectproperties t2 where "
                           "t1.Property = t2.Property and t2.Object_ID = " +
                           id + " group by t2.Property having count(*) > 1)";
  switch (Globals().DatabaseType) {
    case DbMySql:
      return "delete from t_objectproperties where PropertyID in (select PropertyID from (select PropertyID from "
             "t_objectproperties t1 where t1.Object_ID = " +
             id +
             " and not t1.PropertyID = (select min(t2.PropertyID) from t_objectproperties t2 where t1.property = "
             "t2.property and t1.object_id = t2.object_id)) as t3)";
    case DbSqlServer:
      return "delete t1 from t_objectproperties t1 where t1.Object_ID = " + id + tail;
    case DbSqlite:
      // SQLite takes an alias in a delete only after "as".
      return "delete from t_objectproperties as t1 where t1.Object_ID = " + id + tail;
    default:
      return "delete from t_objectproperties t1 where t1.Object_ID = " + id + tail;
  }
}

}  // namespace

TagCache& Requirement::Tags() {
  if (!TagCache_) {
    TagCache_.emplace();
    ReadAllToCache(false);
  }
  return *TagCache_;
}

const std::string& Requirement::TagText(std::string_view name) {
  static const std::string kNone;
  LastError_.Clear();
  const std::string* text = Tags().Find(name);
  if (text) return *text;
  LastError_.Set(kNotFoundMatchTag);
  return kNone;
}

std::string Requirement::GetTagValue(std::string_view name) { return TagText(name); }

void Requirement::SetTagValue(const std::string& name, const std::string& value) {
  if (name.empty()) return;
  Tags().Set(name, value);
}

void Requirement::ReadAllToCache(bool preferTool) {
  if (!TagCache_) TagCache_.emplace();
  if (DbConnection* direct = Globals().DirectConnection.get()) {
    // A Jet connection would refresh its read cache first; project files here are SQLite.
    if (!preferTool) {
      ReadTagValues(*direct);
      return;
    }
  }
  if (!Element) return;
  com::ComPtr<tool::ICollection> values = Element->get_TaggedValues();
  values->Refresh();
  for (int32_t i = 0, n = values->get_Count(); i < n; ++i) {
    auto tag = values->GetAt(i).As<tool::ITaggedValue>();
    std::string name = tag->get_Name();
    if (name == "RTFDetail" || name == "UseCaseRefID" || name == "AutoIDCounter") continue;
    std::string key = CacheKey(name);
    TagCache_->Set(key, ReadToolTagText(*tag, IsMemoType(key)));
  }
}

void Requirement::ReadTagValues(DbConnection& connection) {
  if (TLAID == 0) return;
  DbConnection::Recordset rows = connection.Open(
      "select property, value, notes from t_objectproperties where not property = 'RTFDetail' and not property = "
      "'UseCaseRefID' and Object_ID = " +
      std::to_string(ToolKeyOf(TLAID)));
  while (rows.Next()) {
    std::string key = CacheKey(rows.Text(0));
    std::string value = rows.Text(1);
    TagCache_->Set(key, value == kMemoMarker || IsMemoType(key) ? rows.Text(2) : value);
  }
}

void Requirement::SaveTagValues() {
  if (!TagCache_) return;
  if (DbConnection* direct = Globals().DirectConnection.get())
    SaveTagValuesOver(*direct);
  else
    SaveTagValuesThroughTool();
}

void Requirement::SaveTagValuesThroughTool() {
  com::ComPtr<tool::ICollection> values = ToolElement().get_TaggedValues();
  StoreToolTags(*values, TagCache_->Entries(), &IsStoredAsMemo);
}

void Requirement::SaveTagValuesOver(DbConnection& connection) {
  const std::string id = std::to_string(ToolKeyOf(TLAID));
  bool duplicates = false;
  try {
    DbTransaction transaction(connection);
    // Every update first, then the inserts of the names no row held, which go with the commit:
    // at most two exchanges on a server however many tags there are.
    const auto& entries = TagCache_->Entries();
    // On a server each statement is a round of work for it: the plain values go in one update.
    const bool grouped = connection.OnServer();
    std::vector<SqlCommand> updates;
    std::vector<size_t> updated;
    std::vector<std::pair<std::string, std::string>> plain;
    std::vector<size_t> plainAt;
    std::map<std::string, int> names;
    for (const auto& entry : entries) ++names[entry.first];
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& [name, text] = entries[i];
      const std::string type = TagAttribute::GetTagType(name);
      if (auto update = TagUpdateCommand(id, name, type, text)) {
        if (grouped && names[name] == 1 && IsPlainTagUpdate(name, type, text)) {
          plain.emplace_back(name, text);
          plainAt.push_back(i);
          continue;
        }
        updates.push_back(std::move(*update));
        updated.push_back(i);
      }
    }
    if (!plain.empty() && plain.size() == entries.size()) {
      // Every tag a plain value: the update, the insert of the names no row holds and the commit
      // in one exchange. Each name is either updated or inserted, so a name of more than one row
      // shows in the count of rows updated.
      std::vector<int> counts =
          transaction.CommitWith({*PlainTagsUpdateCommand(id, plain, false), PlainTagsInsertCommand(id, plain)});
      duplicates = counts[0] > static_cast<int>(plain.size()) - counts[1];
    } else {
      std::vector<bool> stored(entries.size(), false);
      if (std::optional<SqlCommand> update = PlainTagsUpdateCommand(id, plain)) {
        std::map<std::string, int> changed;
        DbConnection::Recordset rows = connection.Open(update->sql, update->params);
        while (rows.Next()) ++changed[rows.Text(0)];
        for (size_t k = 0; k < plain.size(); ++k) {
          const int count = changed[plain[k].first];
          if (count > 0) stored[plainAt[k]] = true;
          if (count > 1) duplicates = true;
        }
      }
      std::vector<int> counts = connection.ExecuteAll(updates);
      for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > 0) stored[updated[i]] = true;
        if (counts[i] > 1) duplicates = true;
      }
      std::vector<SqlCommand> inserts;
      for (size_t i = 0; i < entries.size(); ++i)
        if (!stored[i])
          inserts.push_back(TagInsertCommand(id, entries[i].first, TagAttribute::GetTagType(entries[i].first),
                                             entries[i].second));
      transaction.CommitWith(inserts);
    }
  } catch (...) {
    WriteErrorLine("Requirement::SaveTagValues", CurrentFailure(), "ConnErrHandler");
    throw;
  }
  if (!duplicates) return;
  try {
    DbTransaction transaction(connection);
    int deleted = connection.Execute(DuplicateTagCleanup(id));
    transaction.Commit();
    TraceLog("Requirement::SaveTagValues have duplicate tag [" + std::to_string(deleted) + "]");
  } catch (...) {
    // The tags are saved; only the clean-up of the extra rows failed.
    WriteErrorLine("Requirement::SaveTagValues", CurrentFailure(), "ConnErrHandler2");
  }
}

void Requirement::AddTagDirectly(const std::string& name, const std::string& type, const std::string& value) {
  if (DbConnection* direct = Globals().DirectConnection.get()) {
    try {
      DbTransaction transaction(*direct);
      SaveOneTagValue(*direct, std::to_string(ToolKeyOf(TLAID)), name, type, value);
      transaction.Commit();
    } catch (...) {
      WriteErrorLine("Requirement::AddTagDirectly", CurrentFailure(), "ConnErrHandler");
      throw;
    }
  } else {
    com::ComPtr<tool::ICollection> values = ToolElement().get_TaggedValues();
    com::ComPtr<tool::ITaggedValue> tag = FindOrAddToolTag(*values, name);
    StoreToolTagText(*tag, value, type == "Memo");
  }
  Tags().Set(name, value);
}

void Requirement::DeleteTagValue(const std::string& name) {
  com::ComPtr<tool::ICollection> values = ToolElement().get_TaggedValues();
  values->Refresh();
  // From the last position down, so that a collection renumbering after a delete skips nothing.
  for (int32_t i = values->get_Count() - 1; i >= 0; --i)
    if (values->GetAt(i).As<tool::ITaggedValue>()->get_Name() == name) values->DeleteAt(i, false);
  values->Refresh();
  if (TagCache_) TagCache_->Remove(name);
}

std::string Requirement::GetExtendedAttribute(const std::string& name) {
  std::string value = GetTagValue(name);
  if (value.empty() && TagAttribute::GetTagNotesValue(name, "Type=") == "Integer") return "0";
  return value;
}

bool Requirement::SetExtendedAttribute(const std::string& name, const std::string& value) {
  return Guard(Handler{"Requirement::SetExtendedAttribute"}, false, [&] {
    SetTagValue(name, value);
    return true;
  });
}

void Requirement::DelExtendedAttribute(const std::string& name) {
  GuardStep(Handler{"Requirement::DelExtendedAttribute"}, [&] {
    if (ObjStatus & StatusNoNew) DeleteTagValue(name);
  });
}

bool Requirement::RenameExtendedAttribute(const std::string& oldName, const std::string& newName) {
  return Guard(Handler{"Requirement::RenameExtendedAttribute"}, false, [&] {
    std::string value = GetExtendedAttribute(oldName);
    if (value.empty()) return true;
    using GlobalFunctions::EscapeSQLString;
    Repository().Execute("update t_objectproperties set Property = '" + EscapeSQLString(newName) +
                         "' where t_objectproperties.Object_ID = " + std::to_string(ToolKeyOf(TLAID)) +
                         " and t_objectproperties.Property = '" + EscapeSQLString(oldName) + "'");
    Tags().Remove(oldName);
    Tags().Set(newName, value);
    return true;
  });
}

void Requirement::RewriteTextTag() {
  int16_t type = Globals().DatabaseType;
  if (type != DbJet && type != DbAccess2007) return;
  try {
    com::ComPtr<tool::ICollection> values = ToolElement().get_TaggedValues();
    values->Refresh();
    if (auto text = values->GetByName("text").As<tool::ITaggedValue>()) {
      TraceLog("RewriteTextTag");
      text->put_Notes(GetTagValue("text"));
      text->Update();
    } else if (auto approved = values->GetByName("ApprovedUser").As<tool::ITaggedValue>()) {
      TraceLog("RewriteTextTag(ApprovedUser)");
      approved->put_Value(GetTagValue("ApprovedUser"));
      approved->Update();
    }
  } catch (...) {
    // Every error is passed over: the rewrite only repairs what the Jet driver cut short.
  }
}

}  // namespace tessaly
