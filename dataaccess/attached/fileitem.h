// FileItem and FileItemList: the files and addresses linked to one requirement
// (Tessaly.FileItem, Tessaly.FileItemList), kept as file entries of the requirement element
// (entries named "UML:..." are references to model items, not files).
#pragma once

#include <string>

#include "attached/slotlist.h"
#include "package/readstate.h"
#include "tessaly/attached.h"

namespace tessaly {

class FileItem final : public com::DispatchObject<FileItem, _FileItem> {
 public:
  std::string get_Address() override { return address_; }
  void put_Address(const std::string& value) override { address_ = value; }
  std::string get_Name() override { return name_; }
  void put_Name(const std::string& value) override { name_ = value; }
  std::string get_FileID() override { return fileID_; }
  void put_FileID(const std::string& value) override { fileID_ = value; }
  std::string get_Note() override { return note_; }
  void put_Note(const std::string& value) override { note_ = value; }
  int32_t get_Size() override { return size_; }
  void put_Size(int32_t value) override { size_ = value; }
  double get_FileDate() override { return fileDate_; }
  int32_t get_RequirementTlaid() override { return requirementTlaid_; }
  int32_t get_TLAID() override { return tlaid_; }
  bool Update() override;
  std::string GetLastError() override { return last_.Text(); }
  bool IsNew() override;

  // Internal to the library.
  void SetAttributes(com::ComPtr<com::IDispatch> entry, int32_t requirementElementId);
  com::ComPtr<com::IDispatch> AsDispatch() { return com::ComPtr<com::IDispatch>(static_cast<_FileItem*>(this)); }

  static const com::DispatchTable<FileItem>& Table();

 private:
  com::ComPtr<com::IDispatch> entry_;
  std::string address_, name_, fileID_, note_;
  int32_t size_ = 0;
  double fileDate_ = 0;
  double registered_ = 0;
  int32_t requirementTlaid_ = 0;
  int32_t tlaid_ = 0;
  LastError last_;
  // Address, name, file ID and note as read; a save takes what another user changed since.
  std::vector<Fingerprint> Prints() const;
  void MergeStored();
  ReadState read_;
};

class FileItemList final : public com::DispatchObject<FileItemList, _FileItemList> {
 public:
  com::ComPtr<_FileItem> GetAt(int32_t index) override { return slots_.GetAt(index); }
  int32_t Count() override { return slots_.Count(); }
  std::string GetLastError() override { return slots_.Last().Text(); }
  com::ComPtr<_FileItem> AddNew() override;
  bool Initialize(int32_t elementID) override;
  bool DeleteByName(const std::string& name) override;

  static const com::DispatchTable<FileItemList>& Table();

 private:
  int32_t elementId_ = 0;
  SlotList<FileItem> slots_{"FileItemList"};
};

}  // namespace tessaly
