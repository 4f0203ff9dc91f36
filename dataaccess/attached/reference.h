// Reference and ReferenceList: a requirement's references to model items (Tessaly.Reference,
// Tessaly.ReferenceList). An element or package is referenced by a connector from the item to
// the requirement, a diagram, attribute or method by a file entry of the requirement named
// with the item's URI ("UML:8:<diagram GUID>", "UML:23:<element GUID>:<attribute GUID>",
// "UML:24:<element GUID>:<method GUID>"). A reference changes memory only; Update writes it or,
// when it is marked deleted, removes it.
#pragma once

#include <string>

#include "attached/slotlist.h"
#include "modeltool/connector.h"
#include "tessaly/attached.h"

namespace tessaly {

class Reference final : public com::DispatchObject<Reference, _Reference> {
 public:
  int32_t get_ParentTLAID() override;
  std::string get_Comment() override { return comment_; }
  void put_Comment(const std::string& value) override;
  std::string get_Stereotype() override { return stereotype_; }
  void put_Stereotype(const std::string& value) override;
  bool get_IsActiveStereotype() override;
  int32_t get_ReferenceItemTLAID() override { return itemTlaid_; }
  std::string get_ReferenceItemGUID() override { return itemGuid_; }
  int32_t get_RequirementTlaid() override { return get_ParentTLAID(); }
  int32_t get_TLAID() override { return tlaid_; }
  bool get_Direction() override { return direction_; }
  std::string GetLastError() override { return last_.Text(); }
  com::Variant SetReferenceItemIDs(int32_t objectid, int32_t id, const std::string& guid) override;
  bool Init(int32_t elementID) override;
  bool Update() override;
  bool Delete() override;
  bool IsDeleted() override { return deleted_; }

  // Internal to the library.
  bool IsChanged() const { return changed_; }
  std::string GetURI();
  // Fill from a file entry's name or from a connector; false when it is no reference.
  bool SetURI(const std::string& uri);
  bool SetConnector(const com::ComPtr<valdo::modeltool::IConnector>& connector);
  // The comment as read from the repository (leaves the reference unchanged).
  void SetStoredComment(const std::string& comment) { comment_ = comment; }
  com::ComPtr<com::IDispatch> AsDispatch() { return com::ComPtr<com::IDispatch>(static_cast<_Reference*>(this)); }

  static const com::DispatchTable<Reference>& Table();

 private:
  bool UpdateConnector();
  bool UpdateEntry();

  int32_t ownerId_ = 0;
  std::string comment_;
  std::string stereotype_;
  int32_t itemTlaid_ = 0;
  std::string itemGuid_;
  bool direction_ = false;
  int32_t tlaid_ = 0;
  bool stored_ = false;
  bool deleted_ = false;
  bool changed_ = false;
  LastError last_;
};

class ReferenceList final : public com::DispatchObject<ReferenceList, _ReferenceList> {
 public:
  com::ComPtr<_Reference> GetAt(int32_t index) override { return slots_.GetAt(index); }
  int32_t Count() override { return slots_.Count(); }
  std::string GetLastError() override { return slots_.Last().Text(); }
  com::ComPtr<_Reference> AddNew() override;
  bool Add(com::ComPtr<_Reference> reference) override;
  bool Initialize(int32_t elementID) override;
  bool Update() override;
  com::ComPtr<_Reference> GetByTLAID(int32_t tlaid) override;
  com::ComPtr<_Reference> GetByGUID(const std::string& guid) override;

  static const com::DispatchTable<ReferenceList>& Table();

 private:
  int32_t elementId_ = 0;
  SlotList<Reference> slots_{"ReferenceList"};
};

}  // namespace tessaly
