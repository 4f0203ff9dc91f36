// TestItem and TestItemList: the tests of one requirement (Tessaly.TestItem,
// Tessaly.TestItemList), kept as tests of the requirement element.
#pragma once

#include <string>

#include "attached/itemmerge.h"
#include "attached/slotlist.h"
#include "tessaly/attached.h"

namespace tessaly {

// A working copy of one test. Setters change the fields alone until Update writes them all. Class
// and name are also part of the key behind the test's handle, so changing either affects more than
// the displayed value.
class TestItem final : public com::DispatchObject<TestItem, _TestItem> {
 public:
  int32_t get_Class() override { return class_; }
  void put_Class(int32_t value) override { class_ = value; }
  std::string get_AcceptanceCriteria() override { return acceptanceCriteria_; }
  void put_AcceptanceCriteria(const std::string& value) override { acceptanceCriteria_ = value; }
  std::string get_CheckedBy() override { return checkedBy_; }
  void put_CheckedBy(const std::string& value) override { checkedBy_ = value; }
  double get_DateRun() override { return dateRun_; }
  void put_DateRun(double value) override { dateRun_ = value; }
  std::string get_Name() override { return name_; }
  void put_Name(const std::string& value) override { name_ = value; }
  std::string get_RunBy() override { return runBy_; }
  void put_RunBy(const std::string& value) override { runBy_ = value; }
  std::string get_Status() override { return status_; }
  void put_Status(const std::string& value) override { status_ = value; }
  std::string get_TestInput() override { return testInput_; }
  void put_TestInput(const std::string& value) override { testInput_ = value; }
  std::string get_TestResults() override { return testResults_; }
  void put_TestResults(const std::string& value) override { testResults_ = value; }
  std::string get_TestType() override { return testType_; }
  void put_TestType(const std::string& value) override { testType_ = value; }
  std::string get_Note() override { return note_; }
  void put_Note(const std::string& value) override { note_ = value; }
  // Neither handle has a setter: both are set when the item receives its test, and Update keeps
  // them.
  int32_t get_RequirementTlaid() override { return requirementTlaid_; }
  int32_t get_TLAID() override { return tlaid_; }
  bool Update() override;
  std::string GetLastError() override { return last_.Text(); }

  // Internal to the library; errors reach the caller.
  void SetAttributes(com::ComPtr<com::IDispatch> test, int32_t requirementElementId);
  // The values a save writes, as the tool names them (the merge with the stored entry).
  std::vector<ItemValue> Values();
  // Goes through the _TestItem base, so the pointer that gets registered is the interface of this
  // same object. A lookup in the identity map can then cast it back to the concrete item.
  com::ComPtr<com::IDispatch> AsDispatch() { return com::ComPtr<com::IDispatch>(static_cast<_TestItem*>(this)); }

  static const com::DispatchTable<TestItem>& Table();

 private:
  // The tool's test that Update writes to; empty until SetAttributes, and Update fails without it.
  com::ComPtr<com::IDispatch> test_;
  int32_t class_ = 0;
  std::string name_, note_, testType_, testInput_, acceptanceCriteria_, status_;
  // Passed to the tool as a date value, although it is held and exposed as a plain double.
  double dateRun_ = 0;
  std::string testResults_, runBy_, checkedBy_;
  // The requirement's handle, not its element id; the two must not be mixed when a key is built.
  int32_t requirementTlaid_ = 0;
  // Stays 0 until SetAttributes. A save does not change it, even when the class or name does.
  int32_t tlaid_ = 0;
  LastError last_;
  ReadState read_;
};

// The tests of one element at a time. Positions stay stable because a deletion empties its slot.
class TestItemList final : public com::DispatchObject<TestItemList, _TestItemList> {
 public:
  com::ComPtr<_TestItem> GetAt(int32_t index) override { return slots_.GetAt(index); }
  // Includes emptied slots and clears the last error, so callers should expect GetAt to answer no
  // object for some positions.
  int32_t Count() override { return slots_.Count(); }
  std::string GetLastError() override { return slots_.Last().Text(); }
  com::ComPtr<_TestItem> AddNew() override;
  bool Initialize(int32_t elementID) override;
  bool DeleteByTLAID(int32_t tlaid) override;

  static const com::DispatchTable<TestItemList>& Table();

 private:
  // The requirement's element id from the last Initialize. New tests are added to this element and
  // deletions search it.
  int32_t elementId_ = 0;
  SlotList<TestItem> slots_{"TestItemList"};
};

}  // namespace tessaly
