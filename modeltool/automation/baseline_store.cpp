/*
 * Keeps baselines of packages as rows of t_document and moves package content to and from XMI
 * files. Creating, comparing and exporting start from a snapshot captured from the database;
 * merging and importing parse XMI into a snapshot and hand it to RestoreInto, which checks locks
 * and writes within one transaction. The services that walk the elements report through a
 * ServiceSteps that lives for the whole call. Failures these functions detect themselves leave as
 * tool errors through Fail.
 */
#include "baseline_store.h"


#include <ctime>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

#include "archive.h"
#include "compare.h"
#include "modeltool/storage/values.h"
#include "platform/com/error.h"
#include "platform/text/utf.h"
#include "project_rows.h"
#include "snapshot.h"
#include "tool_progress.h"

namespace valdo::modeltool {
namespace {

using storage::Database;

// Never returns, which lets functions with a result end in a call to it without a return
// statement.
[[noreturn]] void Fail(const std::string& text) { throw com::Error(kToolError, text); }

// The steps of one baseline service on the host's progress: each pass over the elements adds
// them to the total as it learns of them.
class ServiceSteps {
 public:
  explicit ServiceSteps(const Project& project) : tool_(project) {
    // The total grows with each pass: more(10) followed by more(5) sets it to 10 and then to 15.
    steps_.more = [this](int32_t n) { tool_.SetTotal(total_ += n); };
    steps_.step = [this] { tool_.Step(); };
    steps_.wait = [this] { tool_.Step(0); };
  }
  // The callbacks hold this, so a copy would go on driving the object it was copied from.
  ServiceSteps(const ServiceSteps&) = delete;
  ServiceSteps& operator=(const ServiceSteps&) = delete;
  const baselines::Steps& Steps() const { return steps_; }

 private:
  ToolSteps tool_;
  int32_t total_ = 0;
  baselines::Steps steps_;
};

// The package of a GUID (letter case does not matter); raises when there is none.
int64_t PackageId(Database& db, const std::string& guid) {
  // The GUID is tried as given first and in upper case second, so an exact match takes precedence.
  // Should several packages share it, the lowest Package_ID is taken.
  for (const std::string& candidate : {guid, text::ToUpperAscii(guid)}) {
    auto st = db.prepare("select Package_ID from t_package where tl_guid = ? order by Package_ID limit 1");
    st.bind(1, candidate);
    if (st.step()) return st.int64(0);
  }
  Fail("No package has the GUID " + guid + ".");
}

// Year first and zero-padded, so that sorting DocDate as text, as BaselineListXml does, is sorting
// by time.
std::string DocDateNow() { return LocalTimeText("%Y/%m/%d %H:%M:%S"); }

// The XMI text of the baseline row (its archive unpacked); raises when there is no such row.
std::string BaselineXmi(Database& db, const std::string& docId, std::string* elementId,
                        const baselines::Steps& steps) {
  auto st = db.prepare(
      "select BinContent, coalesce(ElementID, '') from t_document where DocID = ? and DocType = 'Baseline'");
  st.bind(1, docId);
  if (!st.step()) Fail("No baseline has the GUID " + docId + ".");
  std::string archive = st.blob(0);
  // Optional: CompareBaseline passes null because it does not check which package the baseline
  // belongs to.
  if (elementId) *elementId = st.text(1);
  try {
    return baselines::UnpackArchive(archive, steps);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

// A write into the package: refused while its element is locked or another user holds a lock
// in it.
void CheckWritable(const Project& project, Database& db, int64_t packageId) {
  // A result of 0 means the package has no element row to carry a lock, and only the check of the
  // tree below applies.
  if (int64_t element = storage::PackageElementId(db, packageId)) {
    auto st = db.prepare("select coalesce(Style, '') from t_object where Object_ID = ?");
    st.bind(1, element);
    if (st.step() && storage::StyleHasLock(st.text(0)))
      Fail("The package is locked; unlock it before its content is replaced.");
  }
  GuardWrite(project, db, storage::PackageTreeGuids(db, packageId));
}

void RestoreInto(const Project& project, const std::string& packageGuid, const baselines::Snapshot& snapshot,
                 const baselines::Steps& steps) {
  Database& db = project.database();
  // Opened before the lookup and the lock checks, so that they and the writes belong to one
  // transaction. An exception leaves before the commit.
  storage::Transaction tx(db);
  int64_t target = PackageId(db, packageGuid);
  CheckWritable(project, db, target);
  try {
    baselines::Restore(db, target, snapshot, steps);
  } catch (const storage::StorageError&) {
    // Storage errors keep their own type for the callers; only other exceptions are turned into
    // tool errors.
    throw;
  } catch (const std::exception& e) {
    Fail(e.what());
  }
  tx.commit();
}

baselines::Snapshot ParseXmi(const std::string& bytes, const baselines::Steps& steps) {
  try {
    return baselines::FromXmi(bytes, steps);
  } catch (const std::exception& e) {
    Fail(e.what());
  }
}

}  // namespace

std::string BaselineListXml(const Project& project, const std::string& packageGuid) {
  pugi::xml_document doc;
  pugi::xml_node list = doc.append_child("Baselines");
  // Both sides are upper-cased, so the case of the GUID does not matter here, and rowid settles
  // the order of baselines created in the same second.
  auto st = project.database().prepare(
      "select DocID, coalesce(DocName, ''), coalesce(\"Version\", ''), coalesce(Notes, '') from t_document "
      "where DocType = 'Baseline' and upper(ElementID) = upper(?) order by DocDate, rowid");
  st.bind(1, packageGuid);
  while (st.step()) {
    pugi::xml_node b = list.append_child("Baseline");
    b.append_attribute("guid") = st.text(0).c_str();
    b.append_attribute("name") = st.text(1).c_str();
    b.append_attribute("version") = st.text(2).c_str();
    b.append_attribute("notes") = st.text(3).c_str();
  }
  std::ostringstream out;
  // Written without indentation, line breaks or an XML declaration. A package without baselines
  // gives the empty Baselines element.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

std::string CreateBaselineRow(const Project& project, const std::string& packageGuid, const std::string& version,
                              const std::string& notes) {
  Database& db = project.database();
  // Covers the capture as well as the insert, so the row is stored in the same transaction that
  // read its content.
  storage::Transaction tx(db);
  int64_t packageId = PackageId(db, packageGuid);
  ServiceSteps steps(project);
  baselines::Snapshot snapshot = baselines::Capture(db, packageId, steps.Steps());
  baselines::ArchiveWriter packed;
  // The XMI goes into the archive piece by piece, so the whole text is never assembled here.
  // Finish has to come after the last piece.
  baselines::WriteXmi(snapshot, steps.Steps(), [&](std::string_view piece) { packed.Write(piece); });
  std::string archive = packed.Finish();
  std::string docId = storage::NewGuidText();
  auto st = db.prepare(
      "insert into t_document (DocID, DocName, Notes, Style, ElementID, ElementType, DocType, \"Version\", "
      "DocDate, BinContent) values (?, ?, ?, 'Zip=1;', ?, 'Package', 'Baseline', ?, ?, ?)",
      false);
  // The name and GUID come from the captured package and not from the caller's spelling of the
  // GUID.
  st.bind(1, docId).bind(2, snapshot.packageName).bind(3, notes).bind(4, snapshot.packageGuid);
  st.bind(5, version).bind(6, DocDateNow());
  st.bindBlob(7, archive);
  st.run();
  tx.commit();
  return docId;
}

void DeleteBaselineRow(const Project& project, const std::string& docId) {
  Database& db = project.database();
  auto st = db.prepare("delete from t_document where DocID = ? and DocType = 'Baseline'");
  st.bind(1, docId);
  st.run();
  // Deleting nothing is no error in SQL, so the row count is what tells an unknown DocID.
  if (db.changes() == 0) Fail("No baseline has the GUID " + docId + ".");
}

void MergeBaseline(const Project& project, const std::string& packageGuid, const std::string& docId) {
  ServiceSteps steps(project);
  std::string owner;
  std::string xmi = BaselineXmi(project.database(), docId, &owner, steps.Steps());
  // Checked before anything is parsed or written, since a restore replaces the content of the
  // target package.
  if (!text::EqualsNoCase(owner, packageGuid)) Fail("The baseline " + docId + " was not taken of this package.");
  // The XMI is parsed before RestoreInto opens its transaction, so unreadable content fails with
  // the model untouched.
  RestoreInto(project, packageGuid, ParseXmi(xmi, steps.Steps()), steps.Steps());
}

std::string CompareBaseline(const Project& project, const std::string& packageGuid, const std::string& docId) {
  Database& db = project.database();
  ServiceSteps steps(project);
  baselines::Snapshot baseline = ParseXmi(BaselineXmi(db, docId, nullptr, steps.Steps()), steps.Steps());
  storage::Transaction tx(db);  // one consistent read
  baselines::Snapshot model = baselines::Capture(db, PackageId(db, packageGuid), steps.Steps());
  // The comparison works on the two snapshots in memory, so the transaction ends before it starts.
  tx.commit();
  return baselines::CompareSnapshots(model, baseline, steps.Steps());
}

void ExportXmiFile(const Project& project, const std::string& packageGuid, const std::string& path) {
  if (path.empty()) Fail("No XMI file was given.");
  Database& db = project.database();
  baselines::Snapshot snapshot;
  ServiceSteps steps(project);
  {
    storage::Transaction tx(db);
    snapshot = baselines::Capture(db, PackageId(db, packageGuid), steps.Steps());
    tx.commit();
  }
  // Binary mode keeps the bytes as they are; newline translation would break two-byte characters.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // The byte order mark of little-endian UTF-16.
  out << "\xFF\xFE";
  baselines::WriteXmi(snapshot, steps.Steps(),
                      [&](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
  out.close();
  // Tested after close, which flushes, so one test covers a failed open, a failed write and a full
  // disk.
  if (!out) Fail("The XMI file \"" + path + "\" cannot be written.");
}

void ImportXmiFile(const Project& project, const std::string& packageGuid, const std::string& path) {
  std::string bytes;
  if (!baselines::ReadWholeFile(path, bytes)) Fail("The XMI file \"" + path + "\" cannot be read.");
  ServiceSteps steps(project);
  RestoreInto(project, packageGuid, ParseXmi(bytes, steps.Steps()), steps.Steps());
}

// Drops the braces and replaces the dashes: "{AB-12}" becomes "TLID_AB_12".
std::string MergeIdentifier(const std::string& guid) {
  std::string id = "TLID_";
  for (char c : guid)
    if (c != '{' && c != '}') id += c == '-' ? '_' : c;
  return id;
}

std::string GuidOfMergeIdentifier(const std::string& id) {
  if (id.rfind("TLID_", 0) != 0) return id;  // a GUID as it is
  // Skips the five characters of the prefix: "TLID_AB_12" becomes "{AB-12}".
  std::string g = id.substr(5);
  for (char& c : g)
    if (c == '_') c = '-';
  return "{" + g + "}";
}

}  // namespace valdo::modeltool
