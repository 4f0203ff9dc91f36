// CDorvaneData: the requirements root and use-case packages chosen and stored, and classes
// made from the glossary in a chosen package.
#include <cstdlib>

#include "data/dorvanedata.h"
#include "data/datacallerror.h"
#include "data/managercall.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"

namespace dorvane {

namespace win = valdo::win;
using tessaly::_TLManager;

namespace {

constexpr uint32_t kMsgCancelSetting = 140;
constexpr uint32_t kTitleRequirementsPackage = 142;
constexpr uint32_t kTitleUseCasesPackage = 139;
constexpr uint32_t kTitleClassesPackage = 343;
constexpr uint32_t kMsgOperationFinished = 215;

// Refusals of the library that name a string of the program.
constexpr const char* kErrorKeyPrefix = "ERR:";

}  // namespace

std::unique_ptr<PackageChooser> CDorvaneData::NewPackageChooser(uint32_t titleId,
                                                                valdo::com::ComPtr<tessaly::_Package> initial) {
  if (!m_dialogs.createPackageChooser) return nullptr;
  std::unique_ptr<PackageChooser> chooser = m_dialogs.createPackageChooser(*this);
  if (!chooser) return nullptr;
  chooser->EnableAddNew(true);
  if (initial)
    chooser->SetInitialPackage(CallDataLayer(tessaly::_Package::kIID, [&] { return initial->get_TLAID(); }));
  chooser->SetTitle(titleId);
  return chooser;
}

bool CDorvaneData::SelectRootPackage() {
  if (!m_pRootPackageDialog) m_pRootPackageDialog = NewPackageChooser(kTitleRequirementsPackage, GetRootPackage());
  // A kept dialog still answers its former choice after a cancel: only "&Select" counts.
  bool selected = m_pRootPackageDialog && m_pRootPackageDialog->DoModal() == win::IDOK;
  int32_t id = selected ? m_pRootPackageDialog->GetSelectedPackageID() : 0;
  if (id == 0) {
    ShowMessageBox(ResourceString(kMsgCancelSetting));
    return false;
  }
  return SetRootPackage(id);
}

bool CDorvaneData::SelectUsecasePackage() {
  if (!m_pUsecasePackageDialog) m_pUsecasePackageDialog = NewPackageChooser(kTitleUseCasesPackage, GetUsecasePackage());
  // Asked again until the library takes a package or the user cancels.
  for (;;) {
    if (!m_pUsecasePackageDialog || m_pUsecasePackageDialog->DoModal() != win::IDOK) {
      ShowMessageBox(ResourceString(kMsgCancelSetting));
      return false;
    }
    if (SetUsecasePackage(m_pUsecasePackageDialog->GetSelectedPackageID())) return true;
  }
}

bool CDorvaneData::SetRootPackage(int32_t packageTlid) {
  std::string guid = Call([&](_TLManager& m) { return m.packageTLIDtoGUID(packageTlid); });
  if (Call([&](_TLManager& m) { return m.SetRootPackage(guid); })) return true;
  ShowLastError(false);
  return false;
}

bool CDorvaneData::SetUsecasePackage(int32_t packageTlid) {
  std::string guid = Call([&](_TLManager& m) { return m.packageTLIDtoGUID(packageTlid); });
  if (Call([&](_TLManager& m) { return m.SetUsecasePackage(guid); })) return true;
  std::string reason = GetLastError();
  if (reason.rfind(kErrorKeyPrefix, 0) == 0) {
    // A key without a number of the table is shown as it came.
    const char* digits = reason.c_str() + 4;
    char* end = nullptr;
    unsigned long id = std::strtoul(digits, &end, 10);
    const char* text = end != digits && *end == '\0' ? FindResourceString(static_cast<uint32_t>(id)) : nullptr;
    if (text) reason = text;
  }
  ShowMessageBox(reason);
  return false;
}

void CDorvaneData::MakeClassFromTerm() {
  std::unique_ptr<PackageChooser> chooser = NewPackageChooser(kTitleClassesPackage, nullptr);
  if (!chooser || chooser->DoModal() != win::IDOK) {
    ShowMessageBox(ResourceString(kMsgCancelSetting));
    return;
  }
  int32_t packageId = chooser->GetSelectedPackageID();
  if (Call([&](_TLManager& m) { return m.MakeClassFromTerm(packageId, 0); }))
    ShowMessageBox(ResourceString(kMsgOperationFinished));
  else
    ShowLastError(false);
}

void CDorvaneData::ResetPackageDialogs() {
  m_pRootPackageDialog.reset();
  m_pUsecasePackageDialog.reset();
}

}  // namespace dorvane
