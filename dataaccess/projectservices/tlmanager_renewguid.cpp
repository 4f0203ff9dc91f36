// The manager's GUID renewal of a copied project file: every GUID-bearing row gets a new GUID
// (a package and its package element share one), and every reference that held an old GUID
// of the copy (the package options of the information package, use-case links and other
// tagged values, stereotype rows, baseline rows and the GUIDs inside each baseline, lock rows)
// is pointed at the new one, so
// nothing of the copy names a GUID that no longer exists. All in one transaction: a failure
// leaves the file as it was.
#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "connection/dbconnection.h"
#include "idmap/guidfactory.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "open/userinterface.h"
#include "platform/text/utf.h"
#include "projectservices/baselinearchive.h"

namespace tessaly {

namespace {

using GuidMap = std::unordered_map<std::string, std::string>;

std::string NewGuid() {
  std::string guid = GUIDFactory::GetGUID();
  if (guid.empty()) Raise(kErrInvalidArgument, "No new GUID can be made.");
  return guid;
}

bool EndsWithNoCase(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && valdo::text::EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Gives the column of every row the select names a new GUID; the select answers rowid and the
// old value.
// Rows renewed in the running renewal: the host's window counts them and may repaint between
// them (a copy of a large project has hundreds of thousands).
int32_t rowsRenewed = 0;

void RowRenewed() {
  if (++rowsRenewed % 100 == 0) UserInterface::ElementDone(rowsRenewed);
}

void Renew(DbConnection& db, const std::string& table, const std::string& column, const std::string& where,
           GuidMap& renewed) {
  std::vector<std::pair<std::string, std::string>> rows;
  {
    DbConnection::Recordset r = db.Open("select rowid, " + column + " from " + table + where);
    while (r.Next()) rows.emplace_back(r.Text(0), r.Text(1));
  }
  for (const auto& [rowid, old] : rows) {
    std::string guid = NewGuid();
    db.Execute("update " + table + " set " + column + " = ? where rowid = ?", {guid, std::stoll(rowid)});
    if (!old.empty()) renewed[valdo::text::ToUpperAscii(old)] = guid;
    RowRenewed();
  }
}

// Points every value of the column that names a renewed GUID at its new GUID.
void Repoint(DbConnection& db, const std::string& table, const std::string& column, const GuidMap& renewed) {
  std::vector<std::pair<std::string, std::string>> rows;
  {
    DbConnection::Recordset r = db.Open("select rowid, " + column + " from " + table + " where " + column +
                                        " like '{%}'");
    while (r.Next()) rows.emplace_back(r.Text(0), r.Text(1));
  }
  for (const auto& [rowid, value] : rows) {
    auto it = renewed.find(valdo::text::ToUpperAscii(value));
    if (it != renewed.end())
      db.Execute("update " + table + " set " + column + " = ? where rowid = ?", {it->second, std::stoll(rowid)});
  }
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" with sep in place of "-".
bool IsBareGuid(std::string_view text, char sep) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < 36; ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != sep : !IsHex(text[i])) return false;
  }
  return true;
}

// The new GUID of an old one: the renewed row's, else (a row the baseline froze that is gone
// since) one made now and kept, so that every baseline names it alike.
const std::string& RenewedGuid(GuidMap& renewed, const std::string& old) {
  auto [it, added] = renewed.try_emplace(valdo::text::ToUpperAscii(old));
  if (added) it->second = NewGuid();
  return it->second;
}

// The XMI text of a baseline with every GUID renewed: "{GUID}" wherever it stands (rows,
// references, stereotype rows) and the model's "TLXMIPK_" identifier, which names the package
// GUID without braces and with "_" for "-".
std::string RenewedXmi(const std::string& xmi, GuidMap& renewed) {
  constexpr std::string_view kModelIdPrefix = "TLXMIPK_";
  std::string out;
  out.reserve(xmi.size());
  for (size_t i = 0; i < xmi.size();) {
    if (xmi[i] == '{' && i + 38 <= xmi.size() && xmi[i + 37] == '}' &&
        IsBareGuid(std::string_view(xmi).substr(i + 1, 36), '-')) {
      out += RenewedGuid(renewed, xmi.substr(i, 38));
      i += 38;
      continue;
    }
    if (xmi.compare(i, kModelIdPrefix.size(), kModelIdPrefix) == 0 &&
        IsBareGuid(std::string_view(xmi).substr(i + kModelIdPrefix.size(), 36), '_')) {
      std::string guid = "{" + xmi.substr(i + kModelIdPrefix.size(), 36) + "}";
      std::replace(guid.begin(), guid.end(), '_', '-');
      std::string renewedId = RenewedGuid(renewed, guid).substr(1, 36);
      std::replace(renewedId.begin(), renewedId.end(), '-', '_');
      out += kModelIdPrefix;
      out += renewedId;
      i += kModelIdPrefix.size() + 36;
      continue;
    }
    out += xmi[i++];
  }
  return out;
}

// Every baseline's content names the GUIDs of the rows it froze: they follow the renewal, so
// that restoring a baseline in the copy brings back the copy's rows, not the source's.
void RenewBaselines(DbConnection& db, GuidMap& renewed) {
  std::vector<std::pair<std::string, std::string>> rows;
  {
    DbConnection::Recordset r =
        db.Open("select rowid, BinContent from t_document where DocType = 'Baseline' and BinContent is not null");
    while (r.Next()) rows.emplace_back(r.Text(0), r.Text(1));
  }
  for (const auto& [rowid, archive] : rows) {
    std::string xmi = valdo::text::Utf16LeBytesToUtf8(BaselineArchive::Unpack(archive));
    std::string content = valdo::text::Utf8ToUtf16LeBytes(RenewedXmi(xmi, renewed));
    db.Execute("update t_document set BinContent = ? where rowid = ?",
               {SqlBlob{BaselineArchive::Pack(content)}, std::stoll(rowid)});
  }
  TraceLog("TLManager::RenewGUID baselines [" + std::to_string(rows.size()) + "]");
}

}  // namespace

bool TLManager::RenewGUID(const std::string& filename) {
  return Guard(Handler{"TLManager::RenewGUID", &last_}, false, [&] {
    if (EndsWithNoCase(filename, ".tlp") || EndsWithNoCase(filename, ".tlpx"))
      Raise(kErrFileNotFound, "\"" + filename + "\" is a Jet project file; only SQLite project files (.qtl, .qtlx) "
                                                "can be renewed here.");
    DbConnection db(filename);
    DbTransaction transaction(db);
    GuidMap renewed;
    rowsRenewed = 0;
    Renew(db, "usys_system", "\"Value\"", " where property = 'ProjectGUID'", renewed);
    for (const char* table : {"t_attribute", "t_attributetag", "t_connector", "t_connectortag", "t_diagram"})
      Renew(db, table, "tl_guid", "", renewed);
    Renew(db, "t_object", "tl_guid", " where not object_type = 'Package'", renewed);
    for (const char* table : {"t_objectproperties", "t_objectscenarios", "t_operation", "t_operationparams",
                              "t_operationtag"})
      Renew(db, table, "tl_guid", "", renewed);

    std::string rootPackageId, rootOptionId;
    {
      DbConnection::Recordset r = db.Open(
          "select t_package.Package_ID, t_objectproperties.PropertyID from t_object, t_objectproperties, t_package "
          "where t_object.Object_ID = t_objectproperties.Object_ID and t_objectproperties.value = t_package.tl_guid "
          "and t_object.name = '##DorvaneInfo##' and t_object.object_type = 'Package' and "
          "t_objectproperties.property = 'RootPackageID'");
      if (r.Next()) {
        TraceLog("TLManager::RenewGUID RootPackageID exist");
        rootPackageId = r.Text(0);
        rootOptionId = r.Text(1);
      }
    }

    std::vector<std::pair<int64_t, std::string>> packages;
    {
      DbConnection::Recordset r = db.Open("select Package_ID, tl_guid from t_package");
      while (r.Next()) packages.emplace_back(std::stoll(r.Text(0)), r.Text(1));
    }
    for (const auto& [id, old] : packages) {
      std::string guid = NewGuid();
      db.Execute("update t_package set tl_guid = ? where Package_ID = ?", {guid, id});
      db.Execute("update t_object set tl_guid = ? where pdata1 = ? and object_type = 'Package'",
                 {guid, std::to_string(id)});
      if (!old.empty()) renewed[valdo::text::ToUpperAscii(old)] = guid;
      RowRenewed();
    }
    if (!rootPackageId.empty() && !rootOptionId.empty()) {
      DbConnection::Recordset r = db.Open("select tl_guid from t_package where Package_ID = ?", {std::stoll(rootPackageId)});
      std::string guid = r.Next() ? r.Text(0) : std::string();
      db.Execute("update t_objectproperties set \"Value\" = ? where PropertyID = ?", {guid, std::stoll(rootOptionId)});
    }
    Renew(db, "t_stereotypes", "tl_guid", "", renewed);

    // The references to the renewed rows.
    Repoint(db, "t_objectproperties", "\"Value\"", renewed);
    Repoint(db, "t_connectortag", "\"Value\"", renewed);
    Repoint(db, "t_xref", "Client", renewed);
    Repoint(db, "t_xref", "Supplier", renewed);
    Repoint(db, "t_document", "ElementID", renewed);
    Repoint(db, "t_seclocks", "EntityID", renewed);
    RenewBaselines(db, renewed);
    transaction.Commit();
    return true;
  });
}

}  // namespace tessaly
