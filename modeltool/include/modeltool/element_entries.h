// Entries of an element's Tests, Files and Issues collections (t_objecttests, t_objectfiles,
// t_objectproblems). Snapshot and error rules as for IElement.
//
// Update refuses an entry that would duplicate another of the same element with the error
// number kDuplicateEntry: a test of the same name and class, a file of the same name. Dates
// are read as dates (empty when none) and taken as dates or date texts.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct ITest : com::IDispatch {
  static constexpr com::IID kIID{0x6B0E4C21, 0x93D7, 0x4A1E, {0x8C, 0x52, 0x1F, 0x7A, 0x30, 0xD4, 0x6E, 0x91}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idName = 1, idClass = 2, idType = 3, idNotes = 4, idInput = 5,
                              idAcceptanceCriteria = 6, idStatus = 7, idDateRun = 8,
                              idResults = 9, idRunBy = 10, idCheckedBy = 11, idTestID = 12,
                              idParentID = 13, idObjectType = 14, idUpdate = 15,
                              idGetLastError = 16 };

  virtual int32_t get_TestID() = 0;
  virtual int32_t get_ParentID() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual int32_t get_Class() = 0;
  virtual void put_Class(int32_t v) = 0;
  virtual std::string get_Type() = 0;
  virtual void put_Type(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual std::string get_Input() = 0;
  virtual void put_Input(const std::string& v) = 0;
  virtual std::string get_AcceptanceCriteria() = 0;
  virtual void put_AcceptanceCriteria(const std::string& v) = 0;
  virtual std::string get_Status() = 0;
  virtual void put_Status(const std::string& v) = 0;
  virtual com::Variant get_DateRun() = 0;
  virtual void put_DateRun(const com::Variant& v) = 0;
  virtual std::string get_Results() = 0;
  virtual void put_Results(const std::string& v) = 0;
  virtual std::string get_RunBy() = 0;
  virtual void put_RunBy(const std::string& v) = 0;
  virtual std::string get_CheckedBy() = 0;
  virtual void put_CheckedBy(const std::string& v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~ITest() = default;
};

// A file entry: its name is the path or address; size and file date are texts as written.
struct IFile : com::IDispatch {
  static constexpr com::IID kIID{0x2D94A7F3, 0x5C08, 0x4B6B, {0x9E, 0x13, 0x64, 0xB1, 0x0A, 0x7C, 0xE2, 0x58}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idName = 1, idType = 2, idNotes = 3, idSize = 4, idFileDate = 5,
                              idFileID = 6, idParentID = 7, idObjectType = 8, idUpdate = 9,
                              idGetLastError = 10 };

  virtual int32_t get_FileID() = 0;
  virtual int32_t get_ParentID() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Type() = 0;
  virtual void put_Type(const std::string& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual std::string get_Size() = 0;
  virtual void put_Size(const std::string& v) = 0;
  virtual std::string get_FileDate() = 0;
  virtual void put_FileDate(const std::string& v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IFile() = default;
};

// An issue (problem) of an element: who reported it, when, and when it was last dealt with.
struct IIssue : com::IDispatch {
  static constexpr com::IID kIID{0x7A31E9C4, 0x0F62, 0x4D87, {0xB5, 0x2A, 0xC8, 0x19, 0x4E, 0x63, 0x07, 0xDB}};
  using Base = com::IDispatch;
  enum Dispid : com::DISPID { idName = 1, idType = 2, idPerson = 3, idDate1 = 4, idDate2 = 5,
                              idNotes = 6, idIssueID = 7, idParentID = 8, idObjectType = 9,
                              idUpdate = 10, idGetLastError = 11 };

  virtual int32_t get_IssueID() = 0;
  virtual int32_t get_ParentID() = 0;
  virtual std::string get_Name() = 0;
  virtual void put_Name(const std::string& v) = 0;
  virtual std::string get_Type() = 0;
  virtual void put_Type(const std::string& v) = 0;
  virtual std::string get_Person() = 0;
  virtual void put_Person(const std::string& v) = 0;
  virtual com::Variant get_Date1() = 0;  // reported
  virtual void put_Date1(const com::Variant& v) = 0;
  virtual com::Variant get_Date2() = 0;  // resolved or last changed
  virtual void put_Date2(const com::Variant& v) = 0;
  virtual std::string get_Notes() = 0;
  virtual void put_Notes(const std::string& v) = 0;
  virtual int32_t get_ObjectType() = 0;
  virtual bool Update() = 0;
  virtual std::string GetLastError() = 0;

 protected:
  ~IIssue() = default;
};

}  // namespace valdo::modeltool
