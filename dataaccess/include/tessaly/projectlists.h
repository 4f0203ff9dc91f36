// The project lists of the Tessaly type library: project members, glossary terms and list
// templates.
//
// The manager hands out each list filled (GetMemberList, GetTermList, GetTemplateItemList).
// Members and terms mirror the tool's people and glossary collections and have no handles;
// every Initialize makes new item objects. A list template is one tagged value
// "Template_<name>" of the information package's element, its seven fields joined by ",".
// List slots keep their positions: a delete empties a slot and never removes it.
//
// Members never raise but TemplateItem::Update and the templates' read, whose failures reach
// the caller as failed calls. Otherwise a failure logs "<Class>::<Member> ErrHandler [n][d]",
// keeps the reason for GetLastError ("Not match" and "Nothing to match" for lookups that find
// nothing) and answers false, no object or 0. Used on the library's thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly {

namespace com = valdo::com;

inline constexpr com::CLSID CLSID_Term{
    0x48B397C0, 0x39C7, 0x4DED, {0xA3, 0x22, 0xE8, 0x1F, 0x24, 0x12, 0x99, 0x34}};
inline constexpr com::CLSID CLSID_Member{
    0xA4C74BE5, 0x2C5A, 0x486D, {0xBB, 0x4C, 0x6E, 0xF5, 0x58, 0x4B, 0x14, 0x43}};
inline constexpr com::CLSID CLSID_MemberList{
    0xAA6133E5, 0x3D14, 0x400A, {0xAF, 0xB1, 0xEC, 0xC9, 0xCB, 0x78, 0xA2, 0x08}};
inline constexpr com::CLSID CLSID_TermList{
    0x0662C083, 0x6BFD, 0x404E, {0xA5, 0x8D, 0x2B, 0x3D, 0xDE, 0x90, 0xE1, 0x2D}};
inline constexpr com::CLSID CLSID_TemplateItemList{
    0xC3C90FC8, 0x33E2, 0x4DB1, {0xB0, 0xC1, 0x2B, 0x9E, 0xDA, 0x7C, 0xC1, 0x57}};
inline constexpr com::CLSID CLSID_TemplateItem{
    0x27B265EE, 0x476A, 0x413E, {0x82, 0x35, 0x50, 0x47, 0xE0, 0xAB, 0x27, 0x6B}};

inline constexpr const char* kProgIdTerm = "Tessaly.Term";
inline constexpr const char* kProgIdMember = "Tessaly.Member";
inline constexpr const char* kProgIdMemberList = "Tessaly.MemberList";
inline constexpr const char* kProgIdTermList = "Tessaly.TermList";
inline constexpr const char* kProgIdTemplateItemList = "Tessaly.TemplateItemList";
inline constexpr const char* kProgIdTemplateItem = "Tessaly.TemplateItem";

struct _Term : com::IDispatch {
  static constexpr com::IID kIID{0xB3A16B51, 0x083C, 0x448A, {0x8B, 0xFB, 0xB6, 0x73, 0xA9, 0x7B, 0x31, 0xD5}};
  using Base = com::IDispatch;
  virtual std::string get_Term() = 0;
  virtual void put_Term(const std::string& value) = 0;
  virtual std::string get_TermType() = 0;
  virtual void put_TermType(const std::string& value) = 0;
  virtual std::string get_Meaning() = 0;
  virtual void put_Meaning(const std::string& value) = 0;
  // The tool's ID of the term: 0 for a new term until its Update.
  virtual int32_t get_TermID() = 0;
  virtual bool Update() = 0;
  // Fills the term from the tool's glossary entry.
  virtual void SetAttributes(com::ComPtr<com::IDispatch> entry) = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~_Term() = default;
};

struct _Member : com::IDispatch {
  static constexpr com::IID kIID{0x183CF391, 0xFBF8, 0x411F, {0xAB, 0xB6, 0xBA, 0x79, 0x2C, 0xD0, 0x13, 0x25}};
  using Base = com::IDispatch;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_Organization() = 0;
  virtual void put_Organization(const std::string& value) = 0;
  virtual std::string get_Phone1() = 0;
  virtual void put_Phone1(const std::string& value) = 0;
  virtual std::string get_Phone2() = 0;
  virtual void put_Phone2(const std::string& value) = 0;
  virtual std::string get_Mobile() = 0;
  virtual void put_Mobile(const std::string& value) = 0;
  virtual std::string get_Fax() = 0;
  virtual void put_Fax(const std::string& value) = 0;
  virtual std::string get_Email() = 0;
  virtual void put_Email(const std::string& value) = 0;
  virtual std::string get_Roles() = 0;
  virtual void put_Roles(const std::string& value) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& value) = 0;
  virtual bool Update() = 0;
  // Fills the member from the tool's person entry.
  virtual void SetAttributes(com::ComPtr<com::IDispatch> entry) = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~_Member() = default;
};

struct _MemberList : com::IDispatch {
  static constexpr com::IID kIID{0x501D9C98, 0xC566, 0x49F5, {0xA1, 0xF8, 0x79, 0x63, 0x59, 0x6B, 0x8B, 0xA2}};
  using Base = com::IDispatch;
  virtual com::ComPtr<_Member> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  virtual com::ComPtr<_Member> AddNew(const std::string& name) = 0;
  virtual bool Initialize() = 0;
  virtual bool Delete(int32_t index) = 0;
  // Exact name; false with "Not match" when no member has it.
  virtual bool DeleteByName(const std::string& name) = 0;
  // Name compared without letter case; no object and "Not match" when none.
  virtual com::ComPtr<_Member> GetByName(const std::string& name) = 0;

 protected:
  ~_MemberList() = default;
};

struct _TermList : com::IDispatch {
  static constexpr com::IID kIID{0x387F3660, 0x3F97, 0x43EB, {0x94, 0xA2, 0xB5, 0xB3, 0xD2, 0xC6, 0x8F, 0xC5}};
  using Base = com::IDispatch;
  virtual com::ComPtr<_Term> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  virtual com::ComPtr<_Term> AddNew(const std::string& name) = 0;
  virtual bool Initialize() = 0;
  // True also when no term has the ID.
  virtual bool DeleteByTermID(int32_t termID) = 0;
  // Exact term (letter case counts); no object and "Not match" when none.
  virtual com::ComPtr<_Term> GetByTerm(const std::string& term) = 0;

 protected:
  ~_TermList() = default;
};

struct _TemplateItem : com::IDispatch {
  static constexpr com::IID kIID{0x3121C473, 0x0522, 0x46BC, {0xA2, 0x85, 0x7D, 0x90, 0x07, 0xCB, 0x51, 0x9E}};
  using Base = com::IDispatch;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& value) = 0;
  virtual std::string get_Note() = 0;
  virtual void put_Note(const std::string& value) = 0;
  virtual std::string get_Style() = 0;
  virtual void put_Style(const std::string& value) = 0;
  // 0 import, 1 export.
  virtual int16_t get_Direction() = 0;
  virtual void put_Direction(int16_t value) = 0;
  // Attribute numbers in decimal, each followed by ";".
  virtual std::string get_Template() = 0;
  virtual void put_Template(const std::string& value) = 0;
  // 0 none, 1 by GUID, 2 by ID text, 3 by ID value.
  virtual int16_t get_UpdateItem() = 0;
  virtual void put_UpdateItem(int16_t value) = 0;
  virtual int16_t get_Delimiter() = 0;
  virtual void put_Delimiter(int16_t value) = 0;
  // Stores the template; a failure reaches the caller as a failed call.
  virtual bool Update() = 0;

 protected:
  ~_TemplateItem() = default;
};

struct _TemplateItemList : com::IDispatch {
  static constexpr com::IID kIID{0x70B26E92, 0x3304, 0x4307, {0x99, 0xF5, 0x61, 0x21, 0x98, 0x2E, 0x38, 0x23}};
  using Base = com::IDispatch;
  virtual com::ComPtr<_TemplateItem> GetAt(int32_t index) = 0;
  virtual int32_t Count() = 0;
  virtual std::string GetLastError() = 0;
  // A new template; nothing is written before its Update.
  virtual com::ComPtr<_TemplateItem> AddNew() = 0;
  // Reads the templates of the tool package's element once per list object.
  virtual bool Initialize(com::ComPtr<com::IDispatch> package) = 0;
  // Removes the stored template; the list's slots stay as they are.
  virtual bool DeleteByName(const std::string& name) = 0;
  // Exact name; no object and "Nothing to match" when none.
  virtual com::ComPtr<_TemplateItem> GetByName(const std::string& name) = 0;

 protected:
  ~_TemplateItemList() = default;
};

}  // namespace tessaly
