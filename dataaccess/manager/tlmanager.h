// TLManager: the manager object (Tessaly.TLManager), the main program's entry to the library.
//
// This file holds the manager's lifetime: the connection with the modelling tool (Init, Quit),
// the version lines, the text table and the last error. Creating an instance runs nothing:
// every field starts empty. Later parts of the manager (projects, options, packages, lookups)
// add their members here and to the dispatch table.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "tessaly/manager.h"

namespace tessaly {

class TLManager final : public com::DispatchObject<TLManager, _TLManager> {
 public:
  void OutputTessalyVersion() override;
  void OutputTLVersion() override;
  bool Init() override;
  void SetMainHWND(int64_t hMainWindow) override;
  void StoreString(const std::string& str) override;
  void Quit() override;
  std::string GetLastError() override;
  int32_t GetLibraryVersion() override;
  void Set64BitTL() override;
  com::ComPtr<_RefInfo> GetReferenceInfo() override;
  com::ComPtr<_MultiLanguageSettings> GetMultiLanguageSettings() override;
  bool SetRootPackage(const std::string& packageGUID) override;
  com::ComPtr<_Package> GetRootPackage() override;
  bool SetNoReduce(bool flag) override;

  static const com::DispatchTable<TLManager>& Table();

 private:
  // Init step 2: the repository from the connector, else created directly.
  void ObtainRepository();

  LastError last_;
  // The root package's handle is Globals().RootPackageTLAID (the tree objects read it).
  com::ComPtr<tool::IPackage> RootPackage;
  com::ComPtr<tool::IPackage> UseCasePackage;
  TLAID UseCaseTLAID = 0;
  com::ComPtr<tool::IPackage> InfoPackage;
  // Option name to option text (exact keys): made by Init, emptied at open, close and Quit.
  std::optional<std::unordered_map<std::string, std::string>> OptionCache;
  int64_t mainWindow_ = 0;
};

}  // namespace tessaly
