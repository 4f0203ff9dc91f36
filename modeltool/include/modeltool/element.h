// The tool's element and the objects that hang below it: tagged values, constraints and
// resource assignments.
//
// An object is a snapshot of its row: property writes change the object only and are stored
// by Update (one transaction; a failure raises and leaves the project unchanged). The locked
// flag is stored at once: it is the "Locked=true;" / "Locked=false;" first item of the
// element's Style column. Refresh re-reads the row. Failures raise com::Error(kToolError) and
// are also kept for GetLastError. Objects are used on the thread that made them.
//
// User locks (projects with user security): ApplyUserLock and ReleaseUserLock take and give
// back the login user's lock (a t_seclocks row) and answer false with the reason for
// GetLastError instead of raising. While another user holds the lock of an element, its save,
// its delete, the stored-at-once writes and the saves of what hangs below it (tagged values,
// constraints, resources, attributes, methods, connectors it starts) raise.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct ICollection;

struct IElement : com::IDispatch {
  static constexpr com::IID kIID{0x82F0F0A5, 0x422F, 0x4E17, {0xB8, 0x76, 0xDA, 0x51, 0x06, 0x10, 0x07, 0xA5}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID {
    idName = 1, idAlias = 2, idStatus = 3, idPhase = 4, idVersion = 5, idStereotype = 6,
    idStereotypeEx = 7, idAuthor = 8, idPriority = 9, idDifficulty = 10, idTaggedValues = 11,
    idKeywords = 12, idNotes = 13, idTreePos = 14, idPackageID = 15, idParentID = 16,
    idElementGUID = 17, idLocked = 18, idClassifierID = 19, idCreated = 20, idModified = 21,
    idObjectType = 22, idConstraints = 23, idConnectors = 24, idElements = 25, idDiagrams = 26,
    idResources = 27, idAttributes = 28, idMethods = 29, idUpdate = 30, idRefresh = 31,
    idGetLastError = 32, idLoadLinkedDocument = 33, idSaveLinkedDocument = 34,
    idFQStereotype = 35, idType = 36, idGetTXName = 40, idGetTXAlias = 41, idGetTXNote = 42,
    idSetTXName = 43, idSetTXAlias = 44, idSetTXNote = 45, idElementID = 47,
    idApplyUserLock = 48, idReleaseUserLock = 49, idGetLinkedDocument = 84,
    idHasStereotype = 107,
    idMetaType = 112,
    idTests = 108, idFiles = 109, idIssues = 110,
  };

  virtual int32_t get_ElementID() = 0;
  virtual std::string get_ElementGUID() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;  // the stored note format
  virtual void put_Notes(const std::string& v) = 0;
  virtual std::string get_Alias() = 0;
  virtual void put_Alias(const std::string& v) = 0;
  virtual std::string get_Status() = 0;
  virtual void put_Status(const std::string& v) = 0;
  virtual std::string get_Phase() = 0;
  virtual void put_Phase(const std::string& v) = 0;
  virtual std::string get_Version() = 0;
  virtual void put_Version(const std::string& v) = 0;
  // The first stereotype's short name; a put replaces the whole list with one stereotype.
  virtual std::string get_Stereotype() = 0;
  virtual void put_Stereotype(const std::string& v) = 0;
  // All stereotypes, comma-separated, profile-qualified ones as "Profile::Name".
  virtual std::string get_StereotypeEx() = 0;
  virtual void put_StereotypeEx(const std::string& v) = 0;
  virtual std::string get_FQStereotype() = 0;
  // The kind the element was made as: the first profile stereotype of the list as the list
  // writes it ("Profile::Name"), else the element's type. Read-only.
  virtual std::string get_MetaType() = 0;
  virtual std::string get_Type() = 0;
  virtual void put_Type(const std::string& v) = 0;
  virtual std::string get_Author() = 0;
  virtual void put_Author(const std::string& v) = 0;
  virtual std::string get_Priority() = 0;
  virtual void put_Priority(const std::string& v) = 0;
  virtual std::string get_Difficulty() = 0;
  virtual void put_Difficulty(const std::string& v) = 0;
  virtual std::string get_Keywords() = 0;
  virtual void put_Keywords(const std::string& v) = 0;
  virtual int32_t get_TreePos() = 0;
  virtual void put_TreePos(int32_t v) = 0;
  virtual int32_t get_PackageID() = 0;
  virtual void put_PackageID(int32_t v) = 0;
  virtual int32_t get_ParentID() = 0;
  virtual void put_ParentID(int32_t v) = 0;
  virtual int32_t get_ClassifierID() = 0;
  virtual void put_ClassifierID(int32_t v) = 0;
  virtual bool get_Locked() = 0;
  virtual void put_Locked(bool v) = 0;  // stored at once
  virtual com::Variant get_Created() = 0;   // a date
  virtual com::Variant get_Modified() = 0;  // a date; set by Update
  virtual int32_t get_ObjectType() = 0;

  virtual com::ComPtr<ICollection> get_TaggedValues() = 0;
  virtual com::ComPtr<ICollection> get_Constraints() = 0;
  virtual com::ComPtr<ICollection> get_Connectors() = 0;
  virtual com::ComPtr<ICollection> get_Elements() = 0;
  virtual com::ComPtr<ICollection> get_Diagrams() = 0;
  virtual com::ComPtr<ICollection> get_Resources() = 0;
  virtual com::ComPtr<ICollection> get_Attributes() = 0;
  virtual com::ComPtr<ICollection> get_Methods() = 0;
  // ITest, IFile and IIssue items (modeltool/element_entries.h).
  virtual com::ComPtr<ICollection> get_Tests() = 0;
  virtual com::ComPtr<ICollection> get_Files() = 0;
  virtual com::ComPtr<ICollection> get_Issues() = 0;

  virtual bool Update() = 0;
  virtual void Refresh() = 0;
  virtual std::string GetLastError() = 0;

  // The linked document (RTF text), stored at once.
  virtual bool LoadLinkedDocument(const std::string& file) = 0;
  virtual bool SaveLinkedDocument(const std::string& file) = 0;
  virtual std::string GetLinkedDocument() = 0;

  // "Name" or "Profile::Name".
  virtual bool HasStereotype(const std::string& stereotype) = 0;

  virtual bool ApplyUserLock() = 0;
  virtual bool ReleaseUserLock() = 0;

  // Translations per language code (compared exactly). fallback true: the element's own text
  // when the language has none. Setters store at once.
  virtual std::string GetTXName(const std::string& language, bool fallback) = 0;
  virtual std::string GetTXAlias(const std::string& language, bool fallback) = 0;
  virtual std::string GetTXNote(const std::string& language, bool fallback) = 0;
  virtual bool SetTXName(const std::string& language, const std::string& text) = 0;
  virtual bool SetTXAlias(const std::string& language, const std::string& text) = 0;
  virtual bool SetTXNote(const std::string& language, const std::string& text) = 0;

 protected:
  ~IElement() = default;
};

// A tagged value of an element or of a connector. A value longer than the column allows is
// the caller's business (the library stores "<memo>" and the text in Notes).
struct ITaggedValue : com::IDispatch {
  static constexpr com::IID kIID{0x5F9802E0, 0x50B4, 0x4FBD, {0xBD, 0x73, 0xA7, 0xF2, 0x31, 0x38, 0x06, 0x58}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idPropertyID = 1, idElementID = 2, idName = 3, idValue = 4,
                              idNotes = 5, idPropertyGUID = 6, idObjectType = 7, idUpdate = 8,
                              idGetLastError = 9, idFQName = 11 };

  virtual int32_t get_PropertyID() = 0;
  virtual int32_t get_ElementID() = 0;  // the owning element or connector
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Value() = 0;
  virtual void put_Value(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  // The qualified name: "<Profile>::<stereotype>::<name>" for a tag of an element whose first
  // qualified stereotype comes from a profile ("SysML1.4::requirement::id"), else the name.
  virtual std::string get_FQName() = 0;
  virtual std::string get_PropertyGUID() = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~ITaggedValue() = default;
};

// A constraint of an element; the change history keeps its user, revision and date text here.
struct IConstraint : com::IDispatch {
  static constexpr com::IID kIID{0x32ACCC4D, 0x69F0, 0x4A9B, {0x8F, 0xAF, 0x03, 0xBA, 0x48, 0x3D, 0x91, 0x7C}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idName = 1, idType = 2, idNotes = 3, idStatus = 4,
                              idHistoryUser = 5, idRevision = 6, idDateText = 7, idParentID = 8,
                              idConstraintID = 9, idObjectType = 10, idUpdate = 11,
                              idGetLastError = 12 };

  virtual int32_t get_ConstraintID() = 0;
  virtual int32_t get_ParentID() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Type() = 0;
  virtual void put_Type(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual std::string get_Status() = 0;
  virtual void put_Status(const std::string& v) = 0;
  virtual std::string get_HistoryUser() = 0;
  virtual void put_HistoryUser(const std::string& v) = 0;
  virtual int32_t get_Revision() = 0;
  virtual void put_Revision(int32_t v) = 0;
  virtual std::string get_DateText() = 0;
  virtual void put_DateText(const std::string& v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IConstraint() = default;
};

// A resource assignment: a project member's name and role on an element, with the effort in
// hours and the dates. Update refuses a second assignment of the same member and role to the
// element with the error number kDuplicateEntry.
struct IResource : com::IDispatch {
  static constexpr com::IID kIID{0x47F7DEBA, 0xD075, 0x4C95, {0xA6, 0x5E, 0x18, 0x0A, 0x1E, 0x6D, 0xE2, 0xD9}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idResource = 1, idRole = 2, idNotes = 3, idResourceID = 4,
                              idParentID = 5, idUpdate = 6, idGetLastError = 7,
                              idObjectType = 8, idTime = 9, idPercentComplete = 10,
                              idDateStart = 11, idDateEnd = 12, idExpectedHours = 13,
                              idActualHours = 14 };

  virtual int32_t get_ResourceID() = 0;
  virtual int32_t get_ParentID() = 0;
  virtual std::string get_Resource() = 0;
  virtual void put_Resource(const std::string& v) = 0;
  virtual std::string get_Role() = 0;
  virtual void put_Role(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual int32_t get_Time() = 0;
  virtual void put_Time(int32_t v) = 0;
  virtual int32_t get_PercentComplete() = 0;
  virtual void put_PercentComplete(int32_t v) = 0;
  virtual com::Variant get_DateStart() = 0;  // a date, empty when none
  virtual void put_DateStart(const com::Variant& v) = 0;
  virtual com::Variant get_DateEnd() = 0;
  virtual void put_DateEnd(const com::Variant& v) = 0;
  virtual int32_t get_ExpectedHours() = 0;
  virtual void put_ExpectedHours(int32_t v) = 0;
  virtual int32_t get_ActualHours() = 0;
  virtual void put_ActualHours(int32_t v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IResource() = default;
};

}  // namespace valdo::modeltool
