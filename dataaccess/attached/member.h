// Member and MemberList: the project's people (Tessaly.Member, Tessaly.MemberList), mirrored
// from the tool's people collection.
#pragma once

#include <string>

#include "attached/slotlist.h"
#include "tessaly/projectlists.h"

namespace tessaly {

class Member final : public com::DispatchObject<Member, _Member> {
 public:
  std::string get_Name() override { return name_; }
  void put_Name(const std::string& value) override { name_ = value; }
  std::string get_Organization() override { return organization_; }
  void put_Organization(const std::string& value) override { organization_ = value; }
  std::string get_Phone1() override { return phone1_; }
  void put_Phone1(const std::string& value) override { phone1_ = value; }
  std::string get_Phone2() override { return phone2_; }
  void put_Phone2(const std::string& value) override { phone2_ = value; }
  std::string get_Mobile() override { return mobile_; }
  void put_Mobile(const std::string& value) override { mobile_ = value; }
  std::string get_Fax() override { return fax_; }
  void put_Fax(const std::string& value) override { fax_ = value; }
  std::string get_Email() override { return email_; }
  void put_Email(const std::string& value) override { email_ = value; }
  std::string get_Roles() override { return roles_; }
  void put_Roles(const std::string& value) override { roles_ = value; }
  std::string get_Notes() override { return notes_; }
  void put_Notes(const std::string& value) override { notes_ = value; }
  bool Update() override;
  void SetAttributes(com::ComPtr<com::IDispatch> entry) override;
  std::string GetLastError() override { return last_.Text(); }

  // The tool's ID of the person entry (0 while it is not stored).
  int32_t EntryID();

  static const com::DispatchTable<Member>& Table();

 private:
  com::ComPtr<com::IDispatch> entry_;
  std::string name_, organization_, phone1_, phone2_, mobile_, fax_, email_, roles_, notes_;
  LastError last_;
};

class MemberList final : public com::DispatchObject<MemberList, _MemberList> {
 public:
  com::ComPtr<_Member> GetAt(int32_t index) override { return slots_.GetAt(index); }
  int32_t Count() override { return slots_.Count(); }
  std::string GetLastError() override { return slots_.Last().Text(); }
  com::ComPtr<_Member> AddNew(const std::string& name) override;
  bool Initialize() override;
  bool Delete(int32_t index) override;
  bool DeleteByName(const std::string& name) override;
  com::ComPtr<_Member> GetByName(const std::string& name) override;

  static const com::DispatchTable<MemberList>& Table();

 private:
  // Deletes the person of the filled slot from the repository, found by its entry's ID, and
  // empties the slot; false with "Not match" when the repository no longer has it.
  bool DeleteSlot(int32_t index);

  SlotList<Member> slots_{"MemberList"};
};

}  // namespace tessaly
