// The attached items of the Tessaly type library: the comments, files, references, test items
// and member assignments of one requirement, each an item class with a list class.
//
// A list is made by the requirement's getter (GetCommentItemList ...) and filled by Initialize
// with the requirement's tool element ID. Its slots keep their positions while the list lives:
// a delete empties a slot and never removes it, so Count counts emptied slots too and GetAt of
// an emptied slot answers no object. Item objects are shared through the identity map: two
// lists of one requirement hold the same objects, so an unsaved edit survives a new read.
// A reference is the exception: it is edited in memory and written by Update, and a list read
// again replaces a changed, unsaved reference by a fresh one.
//
// Members never raise but those named (ReferenceList::Update, GetByTLAID, GetByGUID): a failure
// logs "<Class>::<Member> ErrHandler [n][d]", keeps the reason (or a message key "MSG:<id>")
// for GetLastError and answers false, no object or 0. Dates are OLE dates, Booleans cross
// IDispatch as -1/0. Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_TestItem{
    0xE5742D24, 0xFC34, 0x49C8, {0xA0, 0x66, 0xC9, 0xDE, 0x06, 0xAF, 0x38, 0xFC}};
inline constexpr com::CLSID CLSID_MemberItem{
    0x7734D506, 0x6619, 0x4739, {0xB0, 0x5C, 0xA2, 0x70, 0x19, 0x80, 0x4D, 0x73}};
inline constexpr com::CLSID CLSID_CommentItem{
    0xF497C881, 0x66B1, 0x4EC1, {0xA3, 0xCE, 0xA4, 0xA3, 0x1C, 0x98, 0x53, 0xF7}};
inline constexpr com::CLSID CLSID_TestItemList{
    0xA96DACA5, 0x5259, 0x4FDB, {0x82, 0x90, 0x82, 0x56, 0xC2, 0x0E, 0x2E, 0xF3}};
inline constexpr com::CLSID CLSID_MemberItemList{
    0xF12E658D, 0x1FB8, 0x4C2B, {0xA1, 0x94, 0x17, 0x56, 0x41, 0xC0, 0xD2, 0x15}};
inline constexpr com::CLSID CLSID_CommentItemList{
    0x5696D0B2, 0x7A10, 0x4D65, {0x8B, 0xF8, 0xBC, 0xBF, 0xC4, 0xFE, 0xCB, 0x98}};
inline constexpr com::CLSID CLSID_Reference{
    0x8BF22186, 0xA7EA, 0x47B4, {0x99, 0xF7, 0xD6, 0x8C, 0x9B, 0xE7, 0x36, 0x8A}};
inline constexpr com::CLSID CLSID_ReferenceList{
    0xF628B104, 0xC4E8, 0x4F8E, {0x98, 0xA5, 0xA3, 0xBE, 0x74, 0x8B, 0xAC, 0x31}};
inline constexpr com::CLSID CLSID_FileItemList{
    0x951C86BE, 0xB2E5, 0x4D7F, {0xB6, 0x14, 0x32, 0x74, 0xEC, 0x90, 0x41, 0xA3}};
inline constexpr com::CLSID CLSID_FileItem{
    0x408FA336, 0x1C0C, 0x46DC, {0x98, 0x12, 0xC2, 0x2A, 0xB1, 0x60, 0x4D, 0xFA}};

inline constexpr const char* kProgIdTestItem = "Tessaly.TestItem";
inline constexpr const char* kProgIdMemberItem = "Tessaly.MemberItem";
inline constexpr const char* kProgIdCommentItem = "Tessaly.CommentItem";
inline constexpr const char* kProgIdTestItemList = "Tessaly.TestItemList";
inline constexpr const char* kProgIdMemberItemList = "Tessaly.MemberItemList";
inline constexpr const char* kProgIdCommentItemList = "Tessaly.CommentItemList";
inline constexpr const char* kProgIdReference = "Tessaly.Reference";
inline constexpr const char* kProgIdReferenceList = "Tessaly.ReferenceList";
inline constexpr const char* kProgIdFileItemList = "Tessaly.FileItemList";
inline constexpr const char* kProgIdFileItem = "Tessaly.FileItem";

struct _TestItem : com::IDispatch {
  static constexpr com::IID kIID{0x5155253E, 0x163A, 0x4461, {0xB0, 0x70, 0x89, 0xC4, 0xF5, 0x96, 0x18, 0x54}};
  using Base = com::IDispatch;
  virtual int32_t get_Class() = 0;
  virtual void put_Class(int32_t value) = 0;
  virtual std::string get_AcceptanceCriteria() = 0;
  virtual void put_AcceptanceCriteria(const std::string& value) = 0;
  virtual std::string get_CheckedBy() = 0;
  virtual void put_CheckedBy(const std::string& value) = 0;
  virtual double get_DateRun() = 0;
  virtual void put_DateRun(double value) = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_RunBy() = 0;
  virtual void put_RunBy(const std::string& value) = 0;
  virtual std::string get_Status() = 0;
  virtual void put_Status(const std::string& value) = 0;
  virtual std::string get_TestInput() = 0;
  virtual void put_TestInput(const std::string& value) = 0;
  virtual std::string get_TestResults() = 0;
  virtual void put_TestResults(const std::string& value) = 0;
  virtual std::string get_TestType() = 0;
  virtual void put_TestType(const std::string& value) = 0;
  virtual std::string get_Note() = 0;
  virtual void put_Note(const std::string& value) = 0;
  virtual int32_t get_RequirementTlaid() = 0;
  virtual int32_t get_TLAID() = 0;
  // False with "MSG:720" when the tool refuses a second test of the same name.
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~_TestItem() = default;
};

struct _MemberItem : com::IDispatch {
  static constexpr com::IID kIID{0x467E4D8E, 0xCF01, 0x49A0, {0x8F, 0x8A, 0xF2, 0x3C, 0x49, 0x25, 0xFD, 0x5C}};
  using Base = com::IDispatch;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_Role() = 0;
  virtual void put_Role(const std::string& value) = 0;
  virtual int32_t get_Time() = 0;
  virtual void put_Time(int32_t value) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& value) = 0;
  virtual int32_t get_PercentComplete() = 0;
  virtual void put_PercentComplete(int32_t value) = 0;
  virtual double get_DateStart() = 0;
  virtual void put_DateStart(double value) = 0;
  virtual double get_DateEnd() = 0;
  virtual void put_DateEnd(double value) = 0;
  virtual int32_t get_ExpectedHours() = 0;
  virtual void put_ExpectedHours(int32_t value) = 0;
  virtual int32_t get_ActualHours() = 0;
  virtual void put_ActualHours(int32_t value) = 0;
  virtual int32_t get_RequirementTlaid() = 0;
  virtual int32_t get_TLAID() = 0;
  // False with "MSG:566" when the tool refuses the same member twice in one role.
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~_MemberItem() = default;
};

struct _CommentItem : com::IDispatch {
  static constexpr com::IID kIID{0xA29DFB57, 0xA674, 0x427C, {0x83, 0x88, 0x1C, 0x01, 0xE6, 0x5C, 0xAF, 0xF0}};
  using Base = com::IDispatch;
  virtual std::string get_User() = 0;
  virtual void put_User(const std::string& value) = 0;
  virtual double get_RegisteredDate() = 0;
  virtual double get_UpdatedDate() = 0;
  virtual std::string get_Detail() = 0;
  virtual void put_Detail(const std::string& value) = 0;
  // 1 public, 0 private; any other non-zero value is saved as public.
  virtual int32_t get_StatusFlag() = 0;
  virtual void put_StatusFlag(int32_t value) = 0;
  virtual int32_t get_RequirementTlaid() = 0;
  virtual int32_t get_TLAID() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~_CommentItem() = default;
};

struct _TestItemList : com::IDispatch {
  static constexpr com::IID kIID{0x818D0CC3, 0x1293, 0x46DE, {0x9A, 0x5E, 0x76, 0xD8, 0x84, 0xEF, 0x1F, 0x74}};
  using Base = com::IDispatch;
  virtual com::ComPtr<_TestItem> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  virtual com::ComPtr<_TestItem> AddNew() = 0;
  virtual bool Initialize(int32_t elementID) = 0;
  // False when no test of the requirement matches the handle's class and name.
  virtual bool DeleteByTLAID(int32_t tlaid) = 0;

 protected:
  ~_TestItemList() = default;
};

struct _MemberItemList : com::IDispatch {
  static constexpr com::IID kIID{0xCCD05844, 0xA18E, 0x415D, {0xB9, 0xF8, 0x18, 0xAD, 0xC1, 0x49, 0x27, 0x9B}};
  using Base = com::IDispatch;
  virtual com::ComPtr<_MemberItem> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  // A new assignment: Time 0, start and end now (saved by its Update).
  virtual com::ComPtr<_MemberItem> AddNew(const std::string& name) = 0;
  virtual bool Initialize(int32_t elementID) = 0;
  virtual bool Delete(int32_t index) = 0;
  // True also when nothing matched.
  virtual bool DeleteByName(const std::string& name, const std::string& role) = 0;

 protected:
  ~_MemberItemList() = default;
};

struct _CommentItemList : com::IDispatch {
  static constexpr com::IID kIID{0x44AAA3AC, 0xED7C, 0x4BF6, {0x93, 0x5B, 0xCA, 0x3C, 0x02, 0xDE, 0x76, 0x9C}};
  using Base = com::IDispatch;
  virtual com::ComPtr<_CommentItem> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  // A new private comment, stored at once (its note element and its link).
  virtual com::ComPtr<_CommentItem> AddNew() = 0;
  virtual bool Initialize(int32_t elementID) = 0;
  virtual bool Delete(int32_t index) = 0;
  // False with "not match link" or "not match item" when the link or the note is missing.
  virtual bool DeleteByTLAID(int32_t tlaid) = 0;

 protected:
  ~_CommentItemList() = default;
};

struct _Reference : com::IDispatch {
  static constexpr com::IID kIID{0xE7FFE0A1, 0xDFDF, 0x4F7E, {0x83, 0xE3, 0xA3, 0x64, 0x33, 0x1C, 0x00, 0x93}};
  using Base = com::IDispatch;
  virtual int32_t get_ParentTLAID() = 0;
  virtual std::string get_Comment() = 0;
  virtual void put_Comment(const std::string& value) = 0;
  virtual std::string get_Stereotype() = 0;
  virtual void put_Stereotype(const std::string& value) = 0;
  virtual bool get_IsActiveStereotype() = 0;
  virtual int32_t get_ReferenceItemTLAID() = 0;
  virtual std::string get_ReferenceItemGUID() = 0;
  virtual int32_t get_RequirementTlaid() = 0;
  virtual int32_t get_TLAID() = 0;
  // True when the connector runs from the requirement to the item.
  virtual bool get_Direction() = 0;
  virtual std::string GetLastError() = 0;
  // objectid: 0 (ID is a handle), 4 element, 5 package, 8 diagram, 23 attribute, 24 method.
  virtual com::Variant SetReferenceItemIDs(int32_t objectid, int32_t id, const std::string& guid) = 0;
  virtual bool Init(int32_t elementID) = 0;
  // Writes the reference, or removes it when marked deleted; "MSG:558" / "MSG:559:<name>" for
  // a package that cannot be referenced.
  virtual bool Update() = 0;
  // Marks the reference for deletion; Update carries it out.
  virtual bool Delete() = 0;
  virtual bool IsDeleted() = 0;

 protected:
  ~_Reference() = default;
};

struct _ReferenceList : com::IDispatch {
  static constexpr com::IID kIID{0xD234E64E, 0x349D, 0x4BC0, {0x98, 0x3F, 0x38, 0xA3, 0x6F, 0xCF, 0x92, 0x21}};
  using Base = com::IDispatch;
  virtual com::ComPtr<_Reference> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  // A new reference of the requirement; nothing is written before its Update.
  virtual com::ComPtr<_Reference> AddNew() = 0;
  virtual bool Add(com::ComPtr<_Reference> reference) = 0;
  virtual bool Initialize(int32_t elementID) = 0;
  // Updates every reference in order; stops at the first failure with its reason. Raises.
  virtual bool Update() = 0;
  // By the referenced item's handle or GUID; no object when none. Both raise.
  virtual com::ComPtr<_Reference> GetByTLAID(int32_t tlaid) = 0;
  virtual com::ComPtr<_Reference> GetByGUID(const std::string& guid) = 0;

 protected:
  ~_ReferenceList() = default;
};

struct _FileItem : com::IDispatch {
  static constexpr com::IID kIID{0xD6AAA025, 0xF150, 0x4B7B, {0xBC, 0xE8, 0x31, 0x09, 0x6C, 0x40, 0x15, 0xC2}};
  using Base = com::IDispatch;
  virtual std::string get_Address() = 0;
  virtual void put_Address(const std::string& value) = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_FileID() = 0;
  virtual void put_FileID(const std::string& value) = 0;
  virtual std::string get_Note() = 0;
  virtual void put_Note(const std::string& value) = 0;
  virtual int32_t get_Size() = 0;
  virtual void put_Size(int32_t value) = 0;
  virtual double get_FileDate() = 0;
  virtual int32_t get_RequirementTlaid() = 0;
  virtual int32_t get_TLAID() = 0;
  // False with "MSG:562" when the tool refuses a duplicate path.
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;
  // The linked file or model item changed after the link was last saved.
  virtual bool IsNew() = 0;

 protected:
  ~_FileItem() = default;
};

struct _FileItemList : com::IDispatch {
  static constexpr com::IID kIID{0x626F4F00, 0xD442, 0x4E72, {0x93, 0xA5, 0xFA, 0x90, 0x6D, 0xFE, 0xB2, 0x35}};
  using Base = com::IDispatch;
  virtual com::ComPtr<_FileItem> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  virtual com::ComPtr<_FileItem> AddNew() = 0;
  virtual bool Initialize(int32_t elementID) = 0;
  // Deletes the link whose address is name; false when none has it.
  virtual bool DeleteByName(const std::string& name) = 0;

 protected:
  ~_FileItemList() = default;
};

}  // namespace tessaly
