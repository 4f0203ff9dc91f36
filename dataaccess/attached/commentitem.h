// CommentItem and CommentItemList: the comments of one requirement (Tessaly.CommentItem,
// Tessaly.CommentItemList). A comment is a note element of the tool linked to the requirement
// by a "NoteLink" connector; a public comment is also mirrored as an issue of the requirement
// element, named with the note's GUID.
#pragma once

#include <functional>
#include <string>

#include "attached/slotlist.h"
#include "modeltool/element.h"
#include "package/readstate.h"
#include "tessaly/attached.h"

namespace tessaly {

class CommentItem final : public com::DispatchObject<CommentItem, _CommentItem> {
 public:
  std::string get_User() override { return user_; }
  void put_User(const std::string& value) override { user_ = value; }
  double get_RegisteredDate() override { return registeredDate_; }
  double get_UpdatedDate() override { return updatedDate_; }
  std::string get_Detail() override { return detail_; }
  void put_Detail(const std::string& value) override { detail_ = value; }
  int32_t get_StatusFlag() override { return statusFlag_; }
  void put_StatusFlag(int32_t value) override { statusFlag_ = value; }
  int32_t get_RequirementTlaid() override { return requirementTlaid_; }
  int32_t get_TLAID() override { return tlaid_; }
  bool Update() override;
  std::string GetLastError() override { return last_.Text(); }

  // Internal to the library.
  void SetAttributes(com::ComPtr<valdo::modeltool::IElement> note, int32_t requirementElementId);
  com::ComPtr<com::IDispatch> AsDispatch() { return com::ComPtr<com::IDispatch>(static_cast<_CommentItem*>(this)); }

  static const com::DispatchTable<CommentItem>& Table();

 private:
  // The issue that mirrors a public comment: made when missing and the comment is public,
  // written from the comment when it exists (and always when rewrite).
  void SyncIssue(bool rewrite);
  // User, detail and status as read; a save takes what another user changed since and this
  // object did not.
  std::vector<Fingerprint> Prints() const;
  void MergeStored();

  com::ComPtr<valdo::modeltool::IElement> note_;
  std::string user_;
  double registeredDate_ = 0;
  double updatedDate_ = 0;
  std::string detail_;
  int32_t statusFlag_ = 0;
  int32_t requirementTlaid_ = 0;
  int32_t tlaid_ = 0;
  LastError last_;
  ReadState read_;
};

class CommentItemList final : public com::DispatchObject<CommentItemList, _CommentItemList> {
 public:
  com::ComPtr<_CommentItem> GetAt(int32_t index) override { return slots_.GetAt(index); }
  int32_t Count() override { return slots_.Count(); }
  std::string GetLastError() override { return slots_.Last().Text(); }
  com::ComPtr<_CommentItem> AddNew() override;
  bool Initialize(int32_t elementID) override;
  bool Delete(int32_t index) override;
  bool DeleteByTLAID(int32_t tlaid) override;

  // Where new note elements get their GUIDs (GUIDFactory::GetGUID); tests replace it.
  using GuidSource = std::function<std::string()>;
  static GuidSource ReplaceGuidSource(GuidSource source);

  static const com::DispatchTable<CommentItemList>& Table();

 private:
  bool DeleteComment(int32_t tlaid);

  int32_t elementId_ = 0;
  SlotList<CommentItem> slots_{"CommentItemList"};
};

}  // namespace tessaly
