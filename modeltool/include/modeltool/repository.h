// The repository: the automation object "TL.Repository" of the modelling-tool stand-in.
//
// It opens one project at a time: an SQLite project file (".qtl", ".qtlx"). A Jet project
// file (".tlp", ".tlpx") or a server connection string (a text with " --- ") cannot be opened
// here; OpenFile answers false and GetLastError says why. Items after the file path are not
// part of it: ";DorvaneRoot=..." is the library's, ";User=<login>" and ";Password=<password>"
// log in (a project with user security opens only with a user and the right password, else
// OpenFile answers false with "WrongPassword"; without ";User=" the user is the login name of
// the user running the tool, CurrentUser).
//
// Every write is atomic and, outside a batch, no transaction stays open between calls, so a
// second repository object on the same file (a second user) sees committed data and waits for a
// busy writer (busy timeout) instead of failing. A batch (BeginBatch ... CommitBatch) makes the
// writes of several calls one transaction: it holds the project's writer lock from its begin
// to its end, every write call inside it is a part of it (on a file a savepoint: a call that
// fails undoes only itself), the calls read what the batch wrote, and nothing of it is stored
// unless CommitBatch succeeds (RollbackBatch, CloseFile or a failing commit leave nothing). A read-only file opens; every write then raises with a
// clear text and changes nothing. Lookups by ID or GUID raise when there is no such object.
// SQLQuery takes one SELECT and answers the rows as XML (storage/queryxml.h); Execute takes
// one statement and raises with SQLite's message when it fails. Objects handed out are
// snapshots (element.h); after Execute, fetch again or Refresh to see the change.
// Failures raise com::Error(kToolError) and are kept for GetLastError.
//
// User security (security.h): each repository object stands for the user logged in through
// it; ChangeLoginUser switches that user (false with "WrongPassword" for a wrong login or
// password, the previous user staying). Writes through the tool's objects follow the user
// locks (element.h); Execute is raw SQL below the tool's security and follows none.
//
// The tool around the repository: LoadAddins (called once after creation) reads ExcludeAddins
// and loads the add-ins (addin_host.h); from then on OpenFile fires TL_FileOpen and CloseFile
// and Exit fire TL_FileClose on them. A repository that is never started this way hosts no
// add-ins. OpenDiagram makes a diagram the one open in the tool (GetCurrentDiagram);
// SelectInTool records the object selected in the tool (SelectionHistory).
// One thread uses a repository and the objects it hands out (tool_apartment.h for the tool
// process, where add-in threads call in).
#pragma once

#include <cstdint>
#include <string>

#include "modeltool/collection.h"
#include "modeltool/connector.h"
#include "modeltool/diagram.h"
#include "modeltool/element.h"
#include "modeltool/feature.h"
#include "modeltool/package.h"
#include "modeltool/progress.h"
#include "modeltool/project_interface.h"
#include "modeltool/security.h"
#include "platform/com/dispatch.h"
#include "platform/win/types.h"

namespace valdo::modeltool {

struct IRepository : com::IDispatch {
  static constexpr com::IID kIID{0x86C938C0, 0x7E26, 0x4D08, {0xBE, 0xBF, 0x87, 0x2D, 0x29, 0xE8, 0x68, 0xEB}};
  using Base = com::IDispatch;
  // Numbers fixed by the add-in contract first (1, 12, 15, 20, 26, 34, 55, 63, 65, 81, 82, 92,
  // 98, 107, 108, 109, 132); the others are this stand-in's own.
  enum Dispid : com::DISPID {
    idModels = 1, idOpenFile = 2, idCloseFile = 3, idExit = 4, idConnectionString = 5,
    idRepositoryType = 6, idGetLastError = 7, idExecute = 8, idGetPackageByID = 9,
    idGetAttributeByID = 10, idGetMethodByID = 11, idGetElementByID = 12,
    idProjectMembers = 13, idPropertyTypes = 14, idGetDiagramByID = 15, idCurrentUser = 16,
    idSuppressSecurityDialog = 17, idIsSecurityEnabled = 18, idGetCurrentLoginUser = 19,
    idGetCurrentDiagram = 20, idChangeLoginUser = 21, idSecurity = 22,
    idGetProjectInterface = 23, idOpenDiagram = 24, idCloseDiagram = 25,
    idGetPackageByGuid = 26, idReloadDiagram = 27, idRefreshModelView = 28,
    idSelectionHistory = 29, idAddinStatus = 30, idLibraryVersion = 34,
    idGetElementByGuid = 55, idSelectInTool = 63, idGetDiagramByGuid = 65,
    idGetAttributeByGuid = 81, idGetMethodByGuid = 82, idSQLQuery = 92, idProjectGUID = 98,
    idGetFormatFromField = 107, idGetFieldFromFormat = 108, idIsTechnologyInUse = 109,
    idLoadAddins = 132, idPreparePackage = 31, idInstanceGUID = 32, idTerms = 33,
    idMainWindow = 35, idBeginBatch = 36, idCommitBatch = 37, idRollbackBatch = 38,
    idInBatch = 39, idSetProgress = 40,
  };

  virtual bool OpenFile(const std::string& projectString) = 0;
  virtual void CloseFile() = 0;
  virtual void Exit() = 0;
  virtual std::string get_ConnectionString() = 0;  // "" when nothing is open
  virtual std::string get_ProjectGUID() = 0;       // "" when nothing is open
  virtual std::string get_RepositoryType() = 0;    // "SL3"
  virtual int32_t get_LibraryVersion() = 0;
  virtual std::string GetLastError() = 0;
  virtual std::string get_CurrentUser() = 0;  // the login name of the user running the tool
  virtual bool get_SuppressSecurityDialog() = 0;
  virtual void put_SuppressSecurityDialog(bool v) = 0;

  virtual std::string SQLQuery(const std::string& select) = 0;
  virtual void Execute(const std::string& statement) = 0;

  // The batch (above). BeginBatch waits up to a minute for another writer; it raises when a
  // batch is open already. On a read-only project the batch holds nothing (every write raises
  // as it would without one). CommitBatch raises when the commit fails (nothing is stored
  // then); both end the batch whatever they answer. RollbackBatch without a batch does nothing.
  virtual void BeginBatch() = 0;
  virtual void CommitBatch() = 0;
  virtual void RollbackBatch() = 0;
  virtual bool get_InBatch() = 0;

  virtual com::ComPtr<IElement> GetElementByID(int32_t id) = 0;
  virtual com::ComPtr<IElement> GetElementByGuid(const std::string& guid) = 0;
  virtual com::ComPtr<IPackage> GetPackageByID(int32_t id) = 0;
  virtual com::ComPtr<IPackage> GetPackageByGuid(const std::string& guid) = 0;
  virtual com::ComPtr<IDiagram> GetDiagramByID(int32_t id) = 0;
  virtual com::ComPtr<IDiagram> GetDiagramByGuid(const std::string& guid) = 0;
  virtual com::ComPtr<IAttribute> GetAttributeByID(int32_t id) = 0;
  virtual com::ComPtr<IAttribute> GetAttributeByGuid(const std::string& guid) = 0;
  virtual com::ComPtr<IMethod> GetMethodByID(int32_t id) = 0;
  virtual com::ComPtr<IMethod> GetMethodByGuid(const std::string& guid) = 0;

  virtual com::ComPtr<ICollection> get_Models() = 0;          // packages at the top
  virtual com::ComPtr<ICollection> get_ProjectMembers() = 0;  // IProjectMember items
  virtual com::ComPtr<ICollection> get_PropertyTypes() = 0;   // IPropertyType items
  // The project glossary (t_glossary): ITerm items in ID order; AddNew(term, type).
  virtual com::ComPtr<ICollection> get_Terms() = 0;

  // Note conversions: the stored note format to "TXT" (plain text) or "RTF", and back.
  virtual std::string GetFormatFromField(const std::string& format, const std::string& note) = 0;
  virtual std::string GetFieldFromFormat(const std::string& format, const std::string& text) = 0;

  // User security of the open project.
  virtual bool get_IsSecurityEnabled() = 0;
  // The login user's ID (getGuid true) or login name; "" when nobody is logged in.
  virtual std::string GetCurrentLoginUser(bool getGuid) = 0;
  // False with GetLastError "WrongPassword" for an unknown user or a wrong password (the
  // previous login stays); an empty name asks for the tool's own login dialog, which does not
  // exist here, and also answers false.
  virtual bool ChangeLoginUser(const std::string& name, const std::string& password) = 0;
  virtual com::ComPtr<ISecurity> get_Security() = 0;

  virtual com::ComPtr<IProjectInterface> GetProjectInterface() = 0;

  // The diagram open in the tool; none when no diagram is open.
  virtual com::ComPtr<IDiagram> GetCurrentDiagram() = 0;
  virtual bool OpenDiagram(int32_t diagramId) = 0;
  // Closes the diagram when it is the open one; answers whether it was.
  virtual bool CloseDiagram(int32_t diagramId) = 0;
  // Re-reads a diagram before its image is taken; the tool has no view to redraw, so this
  // only checks that the diagram exists (raises otherwise).
  virtual bool ReloadDiagram(int32_t diagramId) = 0;
  // Tells the tool's project view that a package changed (0: the whole model); it checks
  // that the package exists (raises otherwise).
  virtual void RefreshModelView(int32_t packageId) = 0;

  // Selects an element, package, diagram, attribute or method in the tool; raises for any
  // other object. Recorded in SelectionHistory: one line "Kind:ID:GUID" per selection,
  // oldest first, the last 100 kept.
  virtual void SelectInTool(const com::ComPtr<com::IDispatch>& object) = 0;
  virtual std::string get_SelectionHistory() = 0;

  // True when the project uses the technology (a profile such as "SysML1.4"): some element
  // carries a stereotype qualified with its name.
  virtual bool IsTechnologyInUse(const std::string& technology) = 0;

  // Made before a whole package goes to a baseline, an XMI export or a document: the tool
  // would save the package's open diagrams; here it checks that the package exists (raises
  // otherwise).
  virtual void PreparePackage(int32_t packageId) = 0;
  // The identity of this repository object (a GUID text made when it was created): who holds
  // a lock row written without user security.
  virtual std::string get_InstanceGUID() = 0;

  // Starts the tool around the repository: loads the add-ins (once).
  virtual void LoadAddins() = 0;
  // AddinHost::StatusText of the add-ins; "" before LoadAddins.
  virtual std::string get_AddinStatus() = 0;
  // The tool's main window (window_endpoint.h) as a number; 0 where the repository runs
  // outside the tool process. Add-ins reach the window through this, not by walking windows.
  virtual int64_t get_MainWindow() = 0;

  // The host's progress, which the long services of this repository's projects report their
  // steps to (progress.h); none: they report nowhere.
  virtual void SetProgress(com::ComPtr<IToolProgress> progress) = 0;

 protected:
  ~IRepository() = default;
};

// The tool process publishes its main window here; get_MainWindow answers it.
void SetToolMainWindow(win::HWND window);
win::HWND ToolMainWindow();

// A tagged-value definition (t_propertytypes): its tag name, description and definition text
// ("Type=Enum;\r\nValues=a,b;").
struct IPropertyType : com::IDispatch {
  static constexpr com::IID kIID{0x34EB4AAA, 0x4729, 0x4134, {0xB1, 0xD8, 0x74, 0xE7, 0x45, 0xF3, 0x16, 0xD9}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idTag = 1, idDescription = 2, idDetail = 3, idPropertyTypeID = 4,
                              idUpdate = 5, idGetLastError = 6, idObjectType = 7 };

  virtual int32_t get_PropertyTypeID() = 0;
  virtual std::string get_Tag() = 0;
  virtual void put_Tag(const std::string& v) = 0;
  virtual std::string get_Description() = 0;
  virtual void put_Description(const std::string& v) = 0;
  virtual std::string get_Detail() = 0;
  virtual void put_Detail(const std::string& v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IPropertyType() = default;
};

// A term of the project glossary: its name, type and meaning.
struct ITerm : com::IDispatch {
  static constexpr com::IID kIID{0x1E5C7A90, 0x4B2D, 0x4F8A, {0x9C, 0x13, 0x5A, 0x7E, 0x21, 0xB4, 0x6D, 0x08}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idTermID = 1, idTerm = 2, idType = 3, idMeaning = 4, idUpdate = 5,
                              idGetLastError = 6, idObjectType = 7 };

  virtual int32_t get_TermID() = 0;
  virtual std::string get_Term() = 0;
  virtual void put_Term(const std::string& v) = 0;
  virtual std::string get_Type() = 0;
  virtual void put_Type(const std::string& v) = 0;
  virtual std::string get_Meaning() = 0;
  virtual void put_Meaning(const std::string& v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~ITerm() = default;
};

// A member of the project (a person who can be assigned to elements).
struct IProjectMember : com::IDispatch {
  static constexpr com::IID kIID{0x939527CD, 0x80A1, 0x4C5C, {0x96, 0x64, 0x86, 0x80, 0xFB, 0xD3, 0x2A, 0xF1}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idName = 1, idRole = 2, idOrganisation = 3, idEmail = 4,
                              idNotes = 5, idMemberID = 6, idUpdate = 7, idGetLastError = 8,
                              idObjectType = 9, idPhone1 = 10, idPhone2 = 11, idMobile = 12,
                              idFax = 13 };

  virtual int32_t get_MemberID() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Role() = 0;
  virtual void put_Role(const std::string& v) = 0;
  virtual std::string get_Organisation() = 0;
  virtual void put_Organisation(const std::string& v) = 0;
  virtual std::string get_Email() = 0;
  virtual void put_Email(const std::string& v) = 0;
  virtual std::string get_Phone1() = 0;
  virtual void put_Phone1(const std::string& v) = 0;
  virtual std::string get_Phone2() = 0;
  virtual void put_Phone2(const std::string& v) = 0;
  virtual std::string get_Mobile() = 0;
  virtual void put_Mobile(const std::string& v) = 0;
  virtual std::string get_Fax() = 0;
  virtual void put_Fax(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IProjectMember() = default;
};

// Creates a repository object in this module (the server's class factory uses it; so do tests
// that link the automation library directly).
com::ComPtr<IRepository> CreateRepository();

class AddinHost;
// The add-in host of a repository made by CreateRepository in this module (the tool process
// fires its diagram events through it); null before LoadAddins or for another object.
AddinHost* AddinHostOf(IRepository* repository);

}  // namespace valdo::modeltool
