// MemberItem and MemberItemList: the members assigned to one requirement (Tessaly.MemberItem,
// Tessaly.MemberItemList), kept as resource assignments of the requirement element.
#pragma once

#include <string>

#include "attached/itemmerge.h"
#include "attached/slotlist.h"
#include "tessaly/attached.h"

namespace tessaly {

// The setters replace the values held here without checking them and without noting that anything
// changed. The requirement id and the item's own TLAID have no setter in the interface, so outside
// callers can read them but not move an item to another requirement.
class MemberItem final : public com::DispatchObject<MemberItem, _MemberItem> {
 public:
  std::string get_Name() override { return name_; }
  void put_Name(const std::string& value) override { name_ = value; }
  std::string get_Role() override { return role_; }
  void put_Role(const std::string& value) override { role_ = value; }
  int32_t get_Time() override { return time_; }
  void put_Time(int32_t value) override { time_ = value; }
  std::string get_Notes() override { return notes_; }
  void put_Notes(const std::string& value) override { notes_ = value; }
  int32_t get_PercentComplete() override { return percentComplete_; }
  void put_PercentComplete(int32_t value) override { percentComplete_ = value; }
  double get_DateStart() override { return dateStart_; }
  void put_DateStart(double value) override { dateStart_ = value; }
  double get_DateEnd() override { return dateEnd_; }
  void put_DateEnd(double value) override { dateEnd_ = value; }
  int32_t get_ExpectedHours() override { return expectedHours_; }
  void put_ExpectedHours(int32_t value) override { expectedHours_ = value; }
  int32_t get_ActualHours() override { return actualHours_; }
  void put_ActualHours(int32_t value) override { actualHours_ = value; }
  int32_t get_RequirementTlaid() override { return requirementTlaid_; }
  int32_t get_TLAID() override { return tlaid_; }
  // Reports failure through its result; the matching text is kept in last_ and read with
  // GetLastError.
  bool Update() override;
  std::string GetLastError() override { return last_.Text(); }

  // Internal to the library.
  void SetAttributes(com::ComPtr<com::IDispatch> assignment, int32_t requirementElementId);
  // The values a save writes, as the tool names them (the merge with the stored entry).
  std::vector<ItemValue> Values();
  // Lends the pointer without handing over a reference, so it must not be released and must not
  // outlive the item's own hold on the assignment.
  com::IDispatch* Assignment() const { return assignment_.Get(); }
  // The cast goes through _MemberItem to name the interface whose IDispatch is meant, and the
  // returned pointer holds its own reference to the item.
  com::ComPtr<com::IDispatch> AsDispatch() { return com::ComPtr<com::IDispatch>(static_cast<_MemberItem*>(this)); }

  static const com::DispatchTable<MemberItem>& Table();

 private:
  com::ComPtr<com::IDispatch> assignment_;
  std::string name_, role_;
  int32_t time_ = 0;
  std::string notes_;
  int32_t percentComplete_ = 0;
  double dateStart_ = 0, dateEnd_ = 0;
  int32_t expectedHours_ = 0, actualHours_ = 0;
  int32_t requirementTlaid_ = 0;
  int32_t tlaid_ = 0;
  LastError last_;
  ReadState read_;
};

// Access by index, the count and the error text all come from slots_, so bounds handling and error
// state live there and not in this class.
class MemberItemList final : public com::DispatchObject<MemberItemList, _MemberItemList> {
 public:
  com::ComPtr<_MemberItem> GetAt(int32_t index) override { return slots_.GetAt(index); }
  int32_t Count() override { return slots_.Count(); }
  std::string GetLastError() override { return slots_.Last().Text(); }
  com::ComPtr<_MemberItem> AddNew(const std::string& name) override;
  bool Initialize(int32_t elementID) override;
  bool Delete(int32_t index) override;
  // Takes the role together with the name, because a name alone need not single out one
  // assignment.
  bool DeleteByName(const std::string& name, const std::string& role) override;

  static const com::DispatchTable<MemberItemList>& Table();

 private:
  int32_t elementId_ = 0;
  SlotList<MemberItem> slots_{"MemberItemList"};
};

}  // namespace tessaly
