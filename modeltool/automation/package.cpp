/*
 * Serves one row of the package table as an automation object. Property calls read and change a
 * record held in memory, and no change made that way reaches the database until Update stores it.
 * LoadPackage wraps a row that exists, while NewPackage wraps a record whose ID is still 0, and
 * that zero decides what the object answers before its first Update. The alias belongs to the
 * package's element, so storing and refreshing handle it as a separate step.
 */
#include <optional>

#include "modeltool/storage/values.h"
#include "objects.h"
#include "project_rows.h"
#include "row_object.h"
#include "tables.h"

namespace valdo::modeltool {
namespace {

namespace pkg = storage::pkg;
using storage::Database;

class Package final : public ToolObject<Package, IPackage>, private RowObject {
 public:
  Package(ProjectRef p, storage::Record row) : RowObject(std::move(p), std::move(row)) {
    // A package without a row has no element to read an alias from, so it starts with an empty one
    // and Alias() runs no query for ID 0.
    if (row_.id == 0) alias_.emplace();
  }

  static const com::DispatchTable<Package>& Table();

  int32_t get_PackageID() override { return static_cast<int32_t>(row_.id); }
  std::string get_PackageGUID() override { return text(pkg::tl_guid); }
  MODELTOOL_TEXT_PROPERTY(Name, pkg::Name)
  MODELTOOL_TEXT_PROPERTY(Notes, pkg::Notes)
  MODELTOOL_TEXT_PROPERTY(Version, pkg::Version)
  MODELTOOL_INT_PROPERTY(ParentID, pkg::Parent_ID)
  MODELTOOL_INT_PROPERTY(TreePos, pkg::TPos)
  std::string get_Alias() override {
    return ToolCall(lastError_, "Package::Alias", [&] { return Alias(); });
  }
  // Changes the cached value only; afterStore passes it on at the next Update, and a Refresh
  // before that replaces it with the stored alias.
  void put_Alias(const std::string& v) override { alias_ = v; }
  com::Variant get_Created() override { return dateOf(pkg::CreatedDate); }
  com::Variant get_Modified() override { return dateOf(pkg::ModifiedDate); }
  int32_t get_ObjectType() override { return otPackage; }

  ComPtr<IElement> get_Element() override {
    return ToolCall(lastError_, "Package::Element", [&]() -> ComPtr<IElement> {
      // An unstored package answers null here, where the collections raise an error; a stored one
      // whose element is not found (ID 0) answers null as well.
      if (row_.id == 0) return {};
      int64_t id = storage::PackageElementId(project_->database(), row_.id);
      return id ? LoadElement(project_, id) : ComPtr<IElement>();
    });
  }
  ComPtr<ICollection> get_Packages() override { return Owned(CollectionKind::ChildPackages); }
  ComPtr<ICollection> get_Elements() override { return Owned(CollectionKind::PackageElements); }
  ComPtr<ICollection> get_Diagrams() override { return Owned(CollectionKind::PackageDiagrams); }

  bool get_IsControlled() override { return int32(pkg::IsControlled) != 0; }
  void put_IsControlled(bool v) override { setInt(pkg::IsControlled, v ? 1 : 0); }
  MODELTOOL_INT_PROPERTY(VersionControlStatus, pkg::VCStatus)
  bool ApplyUserLock() override {
    return ApplyUserLockOf(*project_, lastError_, text(pkg::tl_guid), "Package");
  }
  bool ReleaseUserLock() override {
    return ReleaseUserLockOf(*project_, lastError_, text(pkg::tl_guid));
  }

  bool Update() override {
    if (text(pkg::Name).empty()) RaiseToolError(lastError_, "Package::Update", "A package needs a name.");
    setText(pkg::ModifiedDate, storage::NowText());
    return store("Package::Update");
  }
  void Refresh() override {
    reload("Package::Refresh");
    // The alias is read from t_object, not from the package row, so without this query a cached
    // value would outlive the Refresh.
    ToolCall(lastError_, "Package::Refresh", [&] { ReadAlias(); });
  }
  std::string GetLastError() override { return lastError_; }

 private:
  void insertRow(Database& db) override {
    // The row and its package element are made together; the record then holds the new row
    // with the notes and version given before the first Update.
    storage::Record wanted = row_;
    int64_t id = storage::InsertPackageRow(db, text(pkg::Name), row_.integer(pkg::Parent_ID),
                                           row_.integer(pkg::TPos));
    // Loading replaces the contents of row_, which is why the wanted values were copied first.
    // Fields left null are skipped below, so what the insert gave them stays.
    row_.load(db, id);
    for (int f : {pkg::Notes, pkg::Version})
      if (!wanted.isNull(f)) row_.setText(f, wanted.text(f));
    row_.update(db);
  }

  std::vector<std::string> guardGuids(Database&, bool inserted) override {
    // A row just inserted has a new GUID that no user can have locked yet, so only an existing
    // package names one to check.
    if (inserted) return {};
    return {text(pkg::tl_guid)};
  }

  // Going through Alias() matters for a loaded package whose alias was not asked for before: it is
  // read first, so the sync gets the present text and not an empty one.
  void afterStore(Database& db, bool) override { storage::SyncPackageElement(db, row_, Alias()); }

  // The alias lives on the package's element: read when first asked for, since most packages
  // are loaded only to reach their contents.
  const std::string& Alias() {
    if (!alias_) ReadAlias();
    return *alias_;
  }

  // pdata1 holds the package ID as text, hence the string binding: package 12 is looked up as
  // "12". With several matches the lowest Object_ID wins. No match leaves an empty string, which
  // counts as read, so Alias() does not query again.
  void ReadAlias() {
    auto st = project_->database().prepare(
        "select Alias from t_object where pdata1 = ? and Object_Type = 'Package' "
        "order by Object_ID limit 1");
    st.bind(1, std::to_string(row_.id));
    alias_ = st.step() ? st.text(0) : std::string();
  }

  ComPtr<ICollection> Owned(CollectionKind kind) {
    return ToolCall(lastError_, "Package::Collection", [&] {
      if (row_.id == 0) throw com::Error(kToolError, "The package is not stored yet; call Update first.");
      return MakeCollection(project_, kind, row_.id);
    });
  }

  std::optional<std::string> alias_;
};

const com::DispatchTable<Package>& Package::Table() {
  using P = Package;
  static const com::DispatchTable<Package> table{
      com::Property("Name", idName, &P::get_Name, &P::put_Name),
      com::Property("Packages", idPackages, &P::get_Packages),
      com::Property("Element", idElement, &P::get_Element),
      com::Property("Notes", idNotes, &P::get_Notes, &P::put_Notes),
      com::Property("PackageID", idPackageID, &P::get_PackageID),
      com::Property("PackageGUID", idPackageGUID, &P::get_PackageGUID),
      com::Property("ParentID", idParentID, &P::get_ParentID, &P::put_ParentID),
      com::Property("TreePos", idTreePos, &P::get_TreePos, &P::put_TreePos),
      com::Property("Alias", idAlias, &P::get_Alias, &P::put_Alias),
      com::Property("Version", idVersion, &P::get_Version, &P::put_Version),
      com::Property("Created", idCreated, &P::get_Created),
      com::Property("Modified", idModified, &P::get_Modified),
      com::Property("ObjectType", idObjectType, &P::get_ObjectType),
      com::Property("Elements", idElements, &P::get_Elements),
      com::Property("Diagrams", idDiagrams, &P::get_Diagrams),
      com::Property("IsControlled", idIsControlled, &P::get_IsControlled, &P::put_IsControlled),
      com::Property("VersionControlStatus", idVersionControlStatus, &P::get_VersionControlStatus,
                    &P::put_VersionControlStatus),
      com::Method("ApplyUserLock", idApplyUserLock, &P::ApplyUserLock),
      com::Method("ReleaseUserLock", idReleaseUserLock, &P::ReleaseUserLock),
      com::Method("Update", idUpdate, &P::Update),
      com::Method("Refresh", idRefresh, &P::Refresh),
      com::Method("GetLastError", idGetLastError, &P::GetLastError),
  };
  return table;
}

}  // namespace

// Gives null when no row has this ID, so callers must test the result.
ComPtr<IPackage> LoadPackage(const ProjectRef& p, int64_t id) {
  storage::Record row(storage::PackageTable());
  if (!row.load(p->database(), id)) return {};
  return ComPtr<IPackage>(new Package(p, std::move(row)));
}

ComPtr<IPackage> NewPackage(const ProjectRef& p, int64_t parentId, const std::string& name) {
  // Called for its check alone: a closed project raises its error here, before an object exists.
  p->database();
  storage::Record row(storage::PackageTable());
  row.setText(pkg::Name, name);
  row.setInteger(pkg::Parent_ID, parentId);
  row.setInteger(pkg::TPos, 0);
  return ComPtr<IPackage>(new Package(p, std::move(row)));
}

}  // namespace valdo::modeltool
