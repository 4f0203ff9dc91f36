#include "modeltool/repository.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <type_traits>

#include "modeltool/storage/queryxml.h"
#include "modeltool/storage/schema.h"
#include "note_format.h"
#include "objects.h"
#include "platform/text/utf.h"

namespace valdo::modeltool {
namespace {

using storage::Database;

constexpr std::string_view kServerSeparator = " --- ";
constexpr std::string_view kRootItem = ";DorvaneRoot=";

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         text::EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// The file path of a project string; raises for the kinds of project this tool cannot open.
std::string ProjectFilePath(const std::string& projectString) {
  if (projectString.find(kServerSeparator) != std::string::npos)
    throw com::Error(kToolError,
                     "The repository \"" + projectString.substr(0, projectString.find(kServerSeparator)) +
                         "\" is on a database server; server repositories cannot be opened here, "
                         "only project files (.qtl, .qtlx).");
  std::string path = projectString.substr(0, projectString.find(kRootItem));
  if (path.empty()) throw com::Error(kToolError, "No project file was given.");
  if (EndsWithNoCase(path, ".tlp") || EndsWithNoCase(path, ".tlpx"))
    throw com::Error(kToolError, "\"" + path + "\" is a Jet project file; Jet project files "
                                               "(.tlp, .tlpx) cannot be opened here, only "
                                               "SQLite project files (.qtl, .qtlx).");
  if (EndsWithNoCase(path, ".ftlp"))
    throw com::Error(kToolError, "\"" + path + "\" is a Firebird project file; it cannot be "
                                               "opened here, only SQLite project files (.qtl, .qtlx).");
  return path;
}

int LibraryVersionSetting() {
  const char* v = std::getenv(kLibraryVersionVariable);
  if (v && *v) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (end && *end == '\0' && n > 0) return static_cast<int>(n);
  }
  return kDefaultLibraryVersion;
}

std::string LoginName() {
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

class Repository final : public com::DispatchObject<Repository, IRepository> {
 public:
  Repository() : libraryVersion_(LibraryVersionSetting()) {}
  ~Repository() override { CloseFile(); }

  static const com::DispatchTable<Repository>& Table();

  bool OpenFile(const std::string& projectString) override {
    CloseFile();
    try {
      std::string path = ProjectFilePath(projectString);
      auto project = std::make_shared<Project>();
      project->db = std::make_unique<Database>(path, Database::OpenMode::Existing);
      storage::CheckSchema(*project->db);
      project->path = path;
      project_ = std::move(project);
      lastError_.clear();
      return true;
    } catch (const storage::StorageError& e) {
      lastError_ = e.what();
    } catch (const com::Error& e) {
      lastError_ = e.Description();
    }
    return false;
  }

  void CloseFile() override {
    if (project_) project_->db.reset();  // objects still held now answer "No project is open."
    project_.reset();
  }

  void Exit() override { CloseFile(); }

  std::string get_ConnectionString() override { return project_ ? project_->path : std::string(); }

  std::string get_ProjectGUID() override {
    if (!project_) return {};
    return ToolCall(lastError_, "Repository::ProjectGUID", [&] {
      auto st = project_->database().prepare(
          "select \"Value\" from usys_system where Property = 'ProjectGUID'");
      return st.step() ? st.text(0) : std::string();
    });
  }

  std::string get_RepositoryType() override {
    return project_ ? kRepositoryTypeSqlite : "";
  }
  int32_t get_LibraryVersion() override { return libraryVersion_; }
  std::string GetLastError() override { return lastError_; }
  std::string get_CurrentUser() override { return LoginName(); }
  bool get_SuppressSecurityDialog() override { return suppressSecurityDialog_; }
  void put_SuppressSecurityDialog(bool v) override { suppressSecurityDialog_ = v; }

  std::string SQLQuery(const std::string& select) override {
    return ToolCall(lastError_, "Repository::SQLQuery",
                    [&] { return storage::QueryToXml(Open().database(), select); });
  }

  void Execute(const std::string& statement) override {
    ToolCall(lastError_, "Repository::Execute", [&] {
      Database& db = Open().database();
      auto st = db.prepare(statement, false);
      if (db.readOnly() && !sqlite3_stmt_readonly(st.raw())) db.requireWritable();
      st.run();
      if (db.inTransaction()) {
        db.execScript("rollback");
        throw com::Error(kToolError, "Execute runs one statement; a transaction may not stay "
                                     "open after it (rolled back).");
      }
    });
  }

  ComPtr<IElement> GetElementByID(int32_t id) override {
    return ById("Repository::GetElementByID", "element", id,
                [&](int64_t key) { return LoadElement(project_, key); });
  }
  ComPtr<IElement> GetElementByGuid(const std::string& guid) override {
    return ByGuid("Repository::GetElementByGuid", "element", "t_object", "Object_ID", guid,
                  [&](int64_t key) { return LoadElement(project_, key); });
  }
  ComPtr<IPackage> GetPackageByID(int32_t id) override {
    return ById("Repository::GetPackageByID", "package", id,
                [&](int64_t key) { return LoadPackage(project_, key); });
  }
  ComPtr<IPackage> GetPackageByGuid(const std::string& guid) override {
    return ByGuid("Repository::GetPackageByGuid", "package", "t_package", "Package_ID", guid,
                  [&](int64_t key) { return LoadPackage(project_, key); });
  }
  ComPtr<IDiagram> GetDiagramByID(int32_t id) override {
    return ById("Repository::GetDiagramByID", "diagram", id,
                [&](int64_t key) { return LoadDiagram(project_, key); });
  }
  ComPtr<IDiagram> GetDiagramByGuid(const std::string& guid) override {
    return ByGuid("Repository::GetDiagramByGuid", "diagram", "t_diagram", "Diagram_ID", guid,
                  [&](int64_t key) { return LoadDiagram(project_, key); });
  }
  ComPtr<IAttribute> GetAttributeByID(int32_t id) override {
    return ById("Repository::GetAttributeByID", "attribute", id,
                [&](int64_t key) { return LoadAttribute(project_, key); });
  }
  ComPtr<IAttribute> GetAttributeByGuid(const std::string& guid) override {
    return ByGuid("Repository::GetAttributeByGuid", "attribute", "t_attribute", "ID", guid,
                  [&](int64_t key) { return LoadAttribute(project_, key); });
  }
  ComPtr<IMethod> GetMethodByID(int32_t id) override {
    return ById("Repository::GetMethodByID", "method", id,
                [&](int64_t key) { return LoadMethod(project_, key); });
  }
  ComPtr<IMethod> GetMethodByGuid(const std::string& guid) override {
    return ByGuid("Repository::GetMethodByGuid", "method", "t_operation", "OperationID", guid,
                  [&](int64_t key) { return LoadMethod(project_, key); });
  }

  ComPtr<ICollection> get_Models() override { return Collection(CollectionKind::Models); }
  ComPtr<ICollection> get_ProjectMembers() override {
    return Collection(CollectionKind::ProjectMembers);
  }
  ComPtr<ICollection> get_PropertyTypes() override {
    return Collection(CollectionKind::PropertyTypes);
  }

  std::string GetFormatFromField(const std::string& format, const std::string& note) override {
    return ToolCall(lastError_, "Repository::GetFormatFromField",
                    [&] { return NoteToFormat(format, note); });
  }
  std::string GetFieldFromFormat(const std::string& format, const std::string& text) override {
    return ToolCall(lastError_, "Repository::GetFieldFromFormat",
                    [&] { return FormatToNote(format, text); });
  }

 private:
  Project& Open() {
    if (!project_) throw com::Error(kToolError, "No project is open.");
    return *project_;
  }

  ComPtr<ICollection> Collection(CollectionKind kind) {
    return ToolCall(lastError_, "Repository::Collection",
                    [&] { return Open(), MakeCollection(project_, kind, 0); });
  }

  template <class Load>
  std::invoke_result_t<Load&, int64_t> ById(const char* source, const char* what, int32_t id, Load&& load) {
    return ToolCall(lastError_, source, [&] {
      Open();
      auto object = load(id);
      if (!object)
        throw com::Error(kToolError, std::string("No ") + what + " has the ID " +
                                         std::to_string(id) + ".");
      return object;
    });
  }

  template <class Load>
  std::invoke_result_t<Load&, int64_t> ByGuid(const char* source, const char* what, const char* table, const char* key,
              const std::string& guid, Load&& load) {
    return ToolCall(lastError_, source, [&] {
      Database& db = Open().database();
      int64_t found = 0;
      // Stored GUIDs are upper case; a caller's lower-case text names the same object.
      for (const std::string& candidate : {guid, text::ToUpperAscii(guid)}) {
        auto st = db.prepare(std::string("select ") + key + " from " + table +
                             " where tl_guid = ? order by " + key + " limit 1");
        st.bind(1, candidate);
        if (st.step()) {
          found = st.int64(0);
          break;
        }
      }
      auto object = found ? load(found) : decltype(load(found)){};
      if (!object)
        throw com::Error(kToolError, std::string("No ") + what + " has the GUID " + guid + ".");
      return object;
    });
  }

  ProjectRef project_;
  std::string lastError_;
  int libraryVersion_;
  bool suppressSecurityDialog_ = false;
};

const com::DispatchTable<Repository>& Repository::Table() {
  using R = Repository;
  static const com::DispatchTable<Repository> table{
      com::Property("Models", idModels, &R::get_Models),
      com::Method("OpenFile", idOpenFile, &R::OpenFile),
      com::Method("CloseFile", idCloseFile, &R::CloseFile),
      com::Method("Exit", idExit, &R::Exit),
      com::Property("ConnectionString", idConnectionString, &R::get_ConnectionString),
      com::Property("RepositoryType", idRepositoryType, &R::get_RepositoryType),
      com::Method("GetLastError", idGetLastError, &R::GetLastError),
      com::Method("Execute", idExecute, &R::Execute),
      com::Method("GetPackageByID", idGetPackageByID, &R::GetPackageByID),
      com::Method("GetAttributeByID", idGetAttributeByID, &R::GetAttributeByID),
      com::Method("GetMethodByID", idGetMethodByID, &R::GetMethodByID),
      com::Method("GetElementByID", idGetElementByID, &R::GetElementByID),
      com::Property("ProjectMembers", idProjectMembers, &R::get_ProjectMembers),
      com::Property("PropertyTypes", idPropertyTypes, &R::get_PropertyTypes),
      com::Method("GetDiagramByID", idGetDiagramByID, &R::GetDiagramByID),
      com::Property("CurrentUser", idCurrentUser, &R::get_CurrentUser),
      com::Property("SuppressSecurityDialog", idSuppressSecurityDialog,
                    &R::get_SuppressSecurityDialog, &R::put_SuppressSecurityDialog),
      com::Method("GetPackageByGuid", idGetPackageByGuid, &R::GetPackageByGuid),
      com::Property("LibraryVersion", idLibraryVersion, &R::get_LibraryVersion),
      com::Method("GetElementByGuid", idGetElementByGuid, &R::GetElementByGuid),
      com::Method("GetDiagramByGuid", idGetDiagramByGuid, &R::GetDiagramByGuid),
      com::Method("GetAttributeByGuid", idGetAttributeByGuid, &R::GetAttributeByGuid),
      com::Method("GetMethodByGuid", idGetMethodByGuid, &R::GetMethodByGuid),
      com::Method("SQLQuery", idSQLQuery, &R::SQLQuery),
      com::Property("ProjectGUID", idProjectGUID, &R::get_ProjectGUID),
      com::Method("GetFormatFromField", idGetFormatFromField, &R::GetFormatFromField),
      com::Method("GetFieldFromFormat", idGetFieldFromFormat, &R::GetFieldFromFormat),
  };
  return table;
}

}  // namespace

com::ComPtr<IRepository> CreateRepository() { return com::ComPtr<IRepository>(new Repository()); }

}  // namespace valdo::modeltool
