/*
 * Provides the top-level automation object, through which a caller opens one project at a time and
 * reaches its contents. Opening turns a project string into something the storage layer can open,
 * checks the schema and, where security is on, the login, and only then makes the project current.
 * Lookups, collections, queries and batches work on that project, and most raise an error when
 * none is open. Closing runs in a fixed order: the event for add-ins, then the batch, the database
 * and the references. A slot shared with the project interface always names the project open now.
 */
#include "modeltool/repository.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <type_traits>

#include "modeltool/addin_host.h"
#include "modeltool/storage/integrity.h"
#include "modeltool/storage/queryxml.h"
#include "modeltool/storage/schema.h"
#include "modeltool/storage/server.h"
#include "modeltool/storage/values.h"
#include "note_format.h"
#include "objects.h"
#include "platform/text/connectionstring.h"
#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "user_security.h"

namespace valdo::modeltool {
namespace {

using storage::Database;

// The leading semicolon and the closing equals sign are part of each name, so a search for
// ";User=" does not hit an item such as ";DbUser=".
constexpr std::string_view kRootItem = ";DorvaneRoot=";
constexpr std::string_view kUserItem = ";User=";
constexpr std::string_view kPasswordItem = ";Password=";
constexpr size_t kSelectionHistoryLength = 100;

// The size test comes first because the subtraction below would wrap around for a text shorter
// than the suffix.
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         text::EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// The value of an item (";Name=value") of the items behind the path of a project string.
// A value in double quotes may hold ";" (a doubled quote stands for one); any other runs to
// the next ";".
std::optional<std::string> ItemValue(const std::string& projectString, std::string_view item) {
  // npos is the largest size_t, so min ignores items that are not present. With none present it
  // stays npos and the loop is not entered.
  size_t at = std::string::npos;
  for (std::string_view known : {kRootItem, kUserItem, kPasswordItem}) at = std::min(at, projectString.find(known));
  // The items are walked one by one instead of searching for the wanted name directly, so a quoted
  // value that happens to contain ";Password=" is passed over as part of its own item.
  while (at < projectString.size()) {
    size_t eq = projectString.find('=', at);
    size_t next = projectString.find(';', at + 1);
    if (eq == std::string::npos) break;
    // A piece without an equals sign is skipped. In "a.qtl;User=ann;flag;Password=x" the walk
    // reaches position 14, finds the next semicolon at 19 before the equals sign at 28, and goes
    // on from 19.
    if (next < eq) {
      at = next;
      continue;
    }
    text::FieldText value = text::ReadFieldValue(projectString, eq + 1);
    // Compares the whole stretch from the semicolon to the equals sign, case included. If an item
    // occurs twice, the first one counts.
    if (projectString.compare(at, eq + 1 - at, item) == 0) return value.value;
    at = value.end;
  }
  return std::nullopt;
}

// What Database opens for a project string: a server string as it is (the storage layer reads
// its "Connect=" item), otherwise the file path; raises for the kinds of file this tool cannot open.
std::string ProjectFilePath(const std::string& projectString) {
  if (storage::IsServerProjectString(projectString)) return projectString;
  // The path ends at the first known item: "m.qtl;User=ann" gives "m.qtl". A semicolon that starts
  // none of the three stays part of the path.
  size_t end = projectString.size();
  for (std::string_view item : {kRootItem, kUserItem, kPasswordItem})
    end = std::min(end, projectString.find(item));
  std::string path = projectString.substr(0, end);
  if (path.empty()) throw com::Error(kToolError, "No project file was given.");
  // Only the ending is examined, without regard to case. Files with any other ending go on to
  // Database, which has to judge them itself. ".ftlp" does not match ".tlp", because the dot is
  // part of the suffix.
  if (EndsWithNoCase(path, ".tlp") || EndsWithNoCase(path, ".tlpx"))
    throw com::Error(kToolError, "\"" + path + "\" is a Jet project file; Jet project files "
                                               "(.tlp, .tlpx) cannot be opened here, only "
                                               "SQLite project files (.qtl, .qtlx).");
  if (EndsWithNoCase(path, ".ftlp"))
    throw com::Error(kToolError, "\"" + path + "\" is a Firebird project file; it cannot be "
                                               "opened here, only SQLite project files (.qtl, .qtlx).");
  return path;
}

// One value for the whole process, shared by all Repository objects. It is 0 until
// SetToolMainWindow is called, and atomic so that threads can set and read it without a lock.
std::atomic<win::HWND> g_mainWindow{0};

// Takes the environment variable only if all of it is a positive decimal number; "0", "12x" and an
// empty value give the default.
int LibraryVersionSetting() {
  const char* v = std::getenv(kLibraryVersionVariable);
  if (v && *v) {
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (end && *end == '\0' && n > 0) return static_cast<int>(n);
  }
  return kDefaultLibraryVersion;
}

// The batch, the current diagram and the shared slot belong to the open project and are cleared
// with it. The add-in host, the progress object and the selection history stay across projects.
class Repository final : public ToolObject<Repository, IRepository> {
 public:
  // The environment is read once per object, so a later change of the variable does not affect an
  // existing Repository.
  Repository() : libraryVersion_(LibraryVersionSetting()) {}
  // No events here: nobody holds the object any more, so it cannot be handed to an add-in.
  ~Repository() override {
    if (host_) host_->Release();
    Close(false);
  }

  static const com::DispatchTable<Repository>& Table();

  // The project open so far is closed first, so a failed call leaves no project open. On false,
  // GetLastError holds the reason.
  bool OpenFile(const std::string& projectString) override {
    CloseFile();
    try {
      std::string path = ProjectFilePath(projectString);
      // Kept in a local until all checks have passed. Leaving early, by return or by exception,
      // destroys it together with its database, and project_ stays empty.
      auto project = std::make_shared<Project>();
      project->db = std::make_unique<Database>(path, Database::OpenMode::Project);
      // Runs before the security check, which already reads from the project's tables.
      storage::CheckSchema(*project->db);
      project->path = path;
      if (security::SecurityEnabled(*project->db)) {
        // On a server "Connect=" runs to the end: its password is the database's, not the user's.
        const std::string items = project->db->onServer()
                                      ? projectString.substr(0, projectString.find("Connect="))
                                      : projectString;
        // Without a password item no login is tried, and the result is the same as for a wrong
        // password. Without a user item the name comes from LoginName().
        auto password = ItemValue(items, kPasswordItem);
        auto user = password ? security::CheckLogin(*project->db,
                                                    ItemValue(items, kUserItem).value_or(LoginName()),
                                                    *password)
                             : std::nullopt;
        if (!user) {
          lastError_ = security::kWrongPassword;
          return false;
        }
        project->loginUserId = user->id;
        project->loginName = user->login;
      }
      // Hands on a progress object that was set while no project was open.
      project->progress = progress_;
      // The slot is filled from project_ in the next line, because the local is empty after the
      // move.
      project_ = std::move(project);
      *current_ = project_;
      lastError_.clear();
    } catch (const storage::StorageError& e) {
      lastError_ = e.what();
      return false;
    } catch (const com::Error& e) {
      lastError_ = e.Description();
      return false;
    }
    // Fired after the try block, when project_ is set and the old error cleared, so an add-in can
    // use the new project from its handler.
    Fire("TL_FileOpen");
    return true;
  }

  // Does nothing when no project is open, so it can be called repeatedly; OpenFile relies on that.
  void CloseFile() override { Close(true); }

  // Closes before releasing the host, so that add-ins still receive TL_FileClose.
  void Exit() override {
    Close(true);
    if (host_) host_->Release();
  }

  std::string get_ConnectionString() override { return project_ ? project_->path : std::string(); }

  // Gives an empty text both without a project and when the project has no such row; neither is an
  // error.
  std::string get_ProjectGUID() override {
    if (!project_) return {};
    return ToolCall(lastError_, "Repository::ProjectGUID", [&] {
      auto st = project_->database().prepare(
          "select \"Value\" from usys_system where Property = 'ProjectGUID'");
      return st.step() ? st.text(0) : std::string();
    });
  }

  std::string get_RepositoryType() override {
    if (!project_) return "";
    return project_->db && project_->db->onServer() ? kRepositoryTypeServer : kRepositoryTypeSqlite;
  }
  int32_t get_LibraryVersion() override { return libraryVersion_; }
  std::string GetLastError() override { return lastError_; }
  // The name from LoginName(), whatever project is open. The user logged in to the project comes
  // from GetCurrentLoginUser.
  std::string get_CurrentUser() override { return LoginName(); }
  bool get_SuppressSecurityDialog() override { return suppressSecurityDialog_; }
  void put_SuppressSecurityDialog(bool v) override { suppressSecurityDialog_ = v; }

  std::string SQLQuery(const std::string& select) override {
    return ToolCall(lastError_, "Repository::SQLQuery",
                    [&] { return storage::QueryToXml(Open().database(), select); });
  }

  // Runs one statement and returns no rows; SQLQuery is the way to read.
  void Execute(const std::string& statement) override {
    ToolCall(lastError_, "Repository::Execute", [&] {
      Database& db = Open().database();
      auto st = db.prepare(statement, false);
      // A statement that only reads is still allowed on a read-only project; a writing one is
      // refused before it runs.
      if (db.readOnly() && !st.readOnly()) db.requireWritable();
      st.run();
      // Catches a statement such as "begin", which would leave a transaction open behind the
      // caller's back. Inside a batch an open transaction is expected, so the check is left out
      // there.
      if (!batch_ && db.inTransaction()) {
        db.execScript("rollback");
        throw com::Error(kToolError, "Execute runs one statement; a transaction may not stay "
                                     "open after it (rolled back).");
      }
    });
  }

  void BeginBatch() override {
    ToolCall(lastError_, "Repository::BeginBatch", [&] {
      Database& db = Open().database();
      if (batch_) throw com::Error(kToolError, "A batch of writes is open already.");
      // Stored in batch_ only once the write group exists. If obtaining the group raises, the
      // local is dropped and no batch counts as open.
      auto batch = std::make_unique<Batch>();
      // On a read-only project the batch exists without a group, so a caller can still pair
      // BeginBatch with CommitBatch around mere reading.
      if (!db.readOnly()) batch->group.emplace(db, false, kBatchWriterWaitMs);
      batch_ = std::move(batch);
    });
  }
  void CommitBatch() override {
    ToolCall(lastError_, "Repository::CommitBatch", [&] {
      if (!batch_) throw com::Error(kToolError, "No batch of writes is open.");
      // Taken out of the member before the commit, so that no batch remains open even if the
      // commit raises. A caller must then start a new batch and not commit again.
      std::unique_ptr<Batch> batch = std::move(batch_);
      if (batch->group) batch->group->commit();
    });
  }
  // Unlike CommitBatch this accepts that no batch is open, so it can serve as clean-up after a
  // failure. The group is destroyed without commit() having been called.
  void RollbackBatch() override {
    if (!batch_) return;
    batch_.reset();
  }
  bool get_InBatch() override { return batch_ != nullptr; }

  ComPtr<IElement> GetElementByID(int32_t id) override {
    // Inside a batch (a save's) its tagged values and constraints are read with it, as the save
    // reads them next; no other connection of the program writes while a batch holds the lock.
    return ById("Repository::GetElementByID", "element", id, [&](int64_t key) {
      return batch_ ? LoadElementWithParts(project_, key) : LoadElement(project_, key);
    });
  }
  // The lookups by GUID share ByGuid and differ in table, key column and loader. The key column is
  // not named alike everywhere: attributes use ID and operations OperationID.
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
  ComPtr<ICollection> get_Terms() override { return Collection(CollectionKind::Terms); }

  // Loads the package and drops it again; what remains for the caller is the error if the ID does
  // not exist.
  void PreparePackage(int32_t packageId) override {
    GetPackageByID(packageId);
  }
  std::string get_InstanceGUID() override { return instanceGuid_; }

  std::string GetFormatFromField(const std::string& format, const std::string& note) override {
    return ToolCall(lastError_, "Repository::GetFormatFromField",
                    [&] { return NoteToFormat(format, note); });
  }
  std::string GetFieldFromFormat(const std::string& format, const std::string& text) override {
    return ToolCall(lastError_, "Repository::GetFieldFromFormat",
                    [&] { return FormatToNote(format, text); });
  }

  // Answers false when no project is open, where most other calls raise an error.
  bool get_IsSecurityEnabled() override {
    if (!project_) return false;
    return ToolCall(lastError_, "Repository::IsSecurityEnabled",
                    [&] { return security::SecurityEnabled(project_->database()); });
  }

  // Returns what OpenFile or ChangeLoginUser last recorded: the user's ID if getGuid is set,
  // otherwise the login name.
  std::string GetCurrentLoginUser(bool getGuid) override {
    if (!project_) return {};
    return getGuid ? project_->loginUserId : project_->loginName;
  }

  // Reports every expected failure by false and the last error. The recorded user changes only
  // after CheckLogin has accepted the new one, so a failed attempt keeps the earlier login.
  bool ChangeLoginUser(const std::string& name, const std::string& password) override {
    try {
      Database& db = Open().database();
      if (!security::SecurityEnabled(db))
        throw com::Error(kToolError, "User security is not enabled in this project; there is no login.");
      if (name.empty())
        throw com::Error(kToolError, "The tool's own login dialog is not available here; log in "
                                     "with a user name and a password.");
      auto user = security::CheckLogin(db, name, password);
      if (!user) {
        lastError_ = security::kWrongPassword;
        return false;
      }
      project_->loginUserId = user->id;
      project_->loginName = user->login;
      lastError_.clear();
      return true;
    } catch (const com::Error& e) {
      lastError_ = e.Description();
    } catch (const std::exception& e) {
      lastError_ = e.what();
    }
    return false;
  }

  ComPtr<ISecurity> get_Security() override {
    // The comma runs Open() just for its check and returns the second value.
    return ToolCall(lastError_, "Repository::Security", [&] { return Open(), MakeSecurity(project_); });
  }

  // Passes the shared slot, not the project, so the interface may be fetched before any project is
  // open and stays usable after a change of project.
  ComPtr<IProjectInterface> GetProjectInterface() override { return MakeProjectInterface(current_); }

  ComPtr<IDiagram> GetCurrentDiagram() override {
    return ToolCall(lastError_, "Repository::GetCurrentDiagram", [&]() -> ComPtr<IDiagram> {
      // No project or no current diagram gives an empty pointer, not an error. The return type is
      // spelled out because the empty braces alone would not tell the compiler what to return.
      if (!project_ || currentDiagram_ == 0) return {};
      auto diagram = LoadDiagram(project_, currentDiagram_);
      if (!diagram) currentDiagram_ = 0;  // deleted meanwhile
      return diagram;
    });
  }

  // The lookup raises for an unknown ID before the member is set, so currentDiagram_ is not
  // changed by a failed call. Opening means no more here than remembering the ID.
  bool OpenDiagram(int32_t diagramId) override {
    GetDiagramByID(diagramId);
    currentDiagram_ = diagramId;
    return true;
  }

  bool CloseDiagram(int32_t diagramId) override {
    // 0 stands for no current diagram; without the first test, CloseDiagram(0) would report
    // success while none is open.
    if (diagramId == 0 || diagramId != currentDiagram_) return false;
    currentDiagram_ = 0;
    return true;
  }

  // Only confirms that the diagram exists.
  bool ReloadDiagram(int32_t diagramId) override {
    GetDiagramByID(diagramId);
    return true;
  }

  void RefreshModelView(int32_t packageId) override {
    // 0 means the whole model, for which an open project is enough; any other ID must name an
    // existing package.
    if (packageId == 0)
      ToolCall(lastError_, "Repository::RefreshModelView", [&] { Open(); });
    else
      GetPackageByID(packageId);
  }

  void SelectInTool(const ComPtr<com::IDispatch>& object) override {
    ToolCall(lastError_, "Repository::SelectInTool", [&] {
      Open();
      std::string entry;
      // The interfaces are tried in turn and the first match decides. An element with ID 42 gives
      // "Element:42:" followed by its GUID.
      if (auto e = object.As<IElement>())
        entry = "Element:" + std::to_string(e->get_ElementID()) + ":" + e->get_ElementGUID();
      else if (auto p = object.As<IPackage>())
        entry = "Package:" + std::to_string(p->get_PackageID()) + ":" + p->get_PackageGUID();
      else if (auto d = object.As<IDiagram>())
        entry = "Diagram:" + std::to_string(d->get_DiagramID()) + ":" + d->get_DiagramGUID();
      else if (auto a = object.As<IAttribute>())
        entry = "Attribute:" + std::to_string(a->get_ID()) + ":" + a->get_GUID();
      else if (auto m = object.As<IMethod>())
        entry = "Method:" + std::to_string(m->get_ID()) + ":" + m->get_GUID();
      else
        throw com::Error(kToolError, "Only an element, package, diagram, attribute or method can "
                                     "be selected in the tool.");
      // Added first and trimmed afterwards: the 101st entry pushes out the oldest, so at most 100
      // remain.
      selections_.push_back(entry);
      if (selections_.size() > kSelectionHistoryLength) selections_.pop_front();
      win::OutputDebugString("TL selected " + entry);
    });
  }

  // Oldest entry first, one per line, without a line break at the end.
  std::string get_SelectionHistory() override {
    std::string out;
    for (const std::string& s : selections_) out += (out.empty() ? "" : "\n") + s;
    return out;
  }

  bool IsTechnologyInUse(const std::string& technology) override {
    return ToolCall(lastError_, "Repository::IsTechnologyInUse", [&] {
      // An empty name is no technology; it would otherwise search for "FQName=::".
      if (technology.empty()) return false;
      auto st = Open().database().prepare(
          "select count(*) from t_xref where Name = 'Stereotypes' and instr(Description, ?) > 0");
      // The closing "::" ends the name, so asking for "Foo" does not count stereotypes of
      // "FooBar".
      st.bind(1, "FQName=" + technology + "::");
      st.step();
      return st.int64(0) > 0;
    });
  }

  void LoadAddins() override {
    bool first = !host_;
    if (first) host_ = std::make_unique<AddinHost>();
    host_->Load();
    // Add-ins loaded for the first time have missed the event of a project already open, so it is
    // sent now. Later calls load again without repeating it.
    if (first && project_) Fire("TL_FileOpen");
  }

  std::string get_AddinStatus() override { return host_ ? host_->StatusText() : std::string(); }
  int64_t get_MainWindow() override { return static_cast<int64_t>(ToolMainWindow()); }

  void SetProgress(ComPtr<IToolProgress> progress) override {
    progress_ = std::move(progress);
    // An open project takes the new object at once; a project opened later gets it in OpenFile.
    if (project_) project_->progress = progress_;
  }

  // The Repository keeps ownership. The result is null until LoadAddins has been called.
  AddinHost* Host() { return host_.get(); }

 private:
  // Without a host there is no one to tell, so events before the first LoadAddins are dropped.
  void Fire(const char* event) {
    if (host_) host_->Fire(event, static_cast<IRepository*>(this));
  }

  void Close(bool fireEvent) {
    if (!project_) return;
    // Sent while the project is still fully open, so that handlers can read from it.
    if (fireEvent) Fire("TL_FileClose");
    // The write group was built on this database and has to go before the database does. A batch
    // still open is dropped uncommitted.
    batch_.reset();
    project_->db.reset();  // objects still held now answer "No project is open."
    project_.reset();
    current_->reset();
    currentDiagram_ = 0;
  }

  // The usual guard of the calls that need a project. The reference is valid only while project_
  // is set, so it must not be kept across a close.
  Project& Open() {
    if (!project_) throw com::Error(kToolError, "No project is open.");
    return *project_;
  }

  ComPtr<ICollection> Collection(CollectionKind kind) {
    return ToolCall(lastError_, "Repository::Collection",
                    [&] { return Open(), MakeCollection(project_, kind, 0); });
  }

  // The loader signals a missing row by an empty pointer, which becomes an error here; callers of
  // the lookups by ID therefore need no null check.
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
    auto object = ToolCall(lastError_, source, [&] {
      Database& db = Open().database();
      // 0 means not found, which relies on stored keys being non-zero.
      int64_t found = 0;
      // Stored GUIDs are upper case; a caller's lower-case text names the same object.
      const std::string upper = text::ToUpperAscii(guid);
      for (const std::string* candidate : {&guid, &upper}) {
        // Compares addresses to recognise the second round, and skips it when the GUID was upper
        // case already, saving a query that would give the same result.
        if (candidate == &upper && upper == guid) break;
        // Table and key names are pasted into the statement, because only values can be bound.
        // They must be fixed names from this class; the caller's GUID is bound.
        auto st = db.prepare(std::string("select ") + key + " from " + table +
                             " where tl_guid = ? order by " + key + " limit 1");
        st.bind(1, *candidate);
        if (st.step()) {
          found = st.int64(0);
          break;
        }
      }
      // Both branches need the same type, hence the empty pointer of the type the loader returns.
      return found ? load(found) : decltype(load(found)){};
    });
    // Raised here rather than inside, where it would be caught and raised again: a caller that
    // asks whether a GUID is free pays for one raise.
    if (!object) RaiseToolError(lastError_, source, std::string("No ") + what + " has the GUID " + guid + ".");
    return object;
  }

  // Empty means that no project is open. Objects handed out may hold further references, which is
  // why Close resets the database itself and not just this pointer.
  ProjectRef project_;
  ComPtr<IToolProgress> progress_;
  // The project the project interface works on: the one open now, whenever it is used.
  std::shared_ptr<ProjectRef> current_ = std::make_shared<ProjectRef>();
  std::string lastError_;
  int libraryVersion_;
  bool suppressSecurityDialog_ = false;
  // Made once per Repository object and unchanged when projects are opened or closed.
  std::string instanceGuid_ = storage::NewGuidText();
  // A batch holds the writer lock as long as a counter's draw would wait for it.
  static constexpr int kBatchWriterWaitMs = 60000;
  // The existence of this object means that a batch is open, even if the group is empty, as it is
  // on a read-only project.
  struct Batch {
    std::optional<storage::WriteGroup> group;
  };
  std::unique_ptr<Batch> batch_;
  // 0 means none. GetCurrentDiagram also sets it back to 0 when the diagram can no longer be
  // loaded.
  int32_t currentDiagram_ = 0;
  std::deque<std::string> selections_;
  // Created by the first LoadAddins and kept until the Repository is destroyed, also across
  // changes of project.
  std::unique_ptr<AddinHost> host_;
};

// SuppressSecurityDialog is the only property here with a setter; the others are read-only to
// script callers.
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
      com::Property("IsSecurityEnabled", idIsSecurityEnabled, &R::get_IsSecurityEnabled),
      com::Method("GetCurrentLoginUser", idGetCurrentLoginUser, &R::GetCurrentLoginUser),
      com::Method("ChangeLoginUser", idChangeLoginUser, &R::ChangeLoginUser),
      com::Property("Security", idSecurity, &R::get_Security),
      com::Method("GetProjectInterface", idGetProjectInterface, &R::GetProjectInterface),
      com::Method("GetCurrentDiagram", idGetCurrentDiagram, &R::GetCurrentDiagram),
      com::Method("OpenDiagram", idOpenDiagram, &R::OpenDiagram),
      com::Method("CloseDiagram", idCloseDiagram, &R::CloseDiagram),
      com::Method("ReloadDiagram", idReloadDiagram, &R::ReloadDiagram),
      com::Method("RefreshModelView", idRefreshModelView, &R::RefreshModelView),
      com::Method("SelectInTool", idSelectInTool, &R::SelectInTool),
      com::Property("SelectionHistory", idSelectionHistory, &R::get_SelectionHistory),
      com::Method("IsTechnologyInUse", idIsTechnologyInUse, &R::IsTechnologyInUse),
      com::Method("LoadAddins", idLoadAddins, &R::LoadAddins),
      com::Property("AddinStatus", idAddinStatus, &R::get_AddinStatus),
      com::Property("MainWindow", idMainWindow, &R::get_MainWindow),
      com::Property("Terms", idTerms, &R::get_Terms),
      com::Method("PreparePackage", idPreparePackage, &R::PreparePackage),
      com::Property("InstanceGUID", idInstanceGUID, &R::get_InstanceGUID),
      com::Method("BeginBatch", idBeginBatch, &R::BeginBatch),
      com::Method("CommitBatch", idCommitBatch, &R::CommitBatch),
      com::Method("RollbackBatch", idRollbackBatch, &R::RollbackBatch),
      com::Property("InBatch", idInBatch, &R::get_InBatch),
      com::Method("SetProgress", idSetProgress, &R::SetProgress),
  };
  return table;
}

}  // namespace

com::ComPtr<IRepository> CreateRepository() { return com::ComPtr<IRepository>(new Repository()); }

// Null for a null pointer, for another implementation of the interface, and for a Repository whose
// add-ins have not been loaded.
AddinHost* AddinHostOf(IRepository* repository) {
  auto* own = dynamic_cast<Repository*>(repository);
  return own ? own->Host() : nullptr;
}

// Applies to the whole process, so get_MainWindow of every Repository returns the new value from
// then on.
void SetToolMainWindow(win::HWND window) { g_mainWindow = window; }
win::HWND ToolMainWindow() { return g_mainWindow; }

}  // namespace valdo::modeltool
