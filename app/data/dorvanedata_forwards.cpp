// CDorvaneData: the members that forward one call to the manager (the forwarding rule is
// managercall.h).
#include "data/dorvanedata.h"
#include "data/managercall.h"
#include "resources/stringtable.h"
#include "tessaly/idcounter.h"
#include "tessaly/item.h"
#include "tessaly/locks.h"
#include "tessaly/valuelists.h"

namespace dorvane {

namespace com = valdo::com;
using tessaly::_TLManager;

namespace {
// The name under which the requirements root keeps its "turnout" baseline.
constexpr uint32_t kTurnoutInfoName = 577;
}  // namespace

// The manager's false goes straight back with no message. Of the members here only CreatePackage,
// GetCasheMemberList and GetPackageList call ShowLastError, so callers of the others have to
// report a failure themselves.
bool CDorvaneData::ChangeMemberName(const std::string& oldName, const std::string& newName) {
  return Call([&](_TLManager& m) { return m.ChangeMemberName(oldName, newName); });
}

void CDorvaneData::ClearEachPackageAutoIDCounter() {
  Call([](_TLManager& m) { m.ClearEachPackageAutoIDCounter(); });
}

bool CDorvaneData::ClearItemList(bool cacheFlag) {
  return Call([&](_TLManager& m) { return m.ClearItemList(cacheFlag); });
}

bool CDorvaneData::CompareBaseLine(const std::string& baselineGuid, const std::string& filePath) {
  return Call([&](_TLManager& m) { return m.CompareBaseLine(baselineGuid, filePath); });
}

std::string CDorvaneData::CreateBaseline(const std::string& name, const std::string& version, const std::string& note) {
  return Call([&](_TLManager& m) { return m.CreateBaseline(name, version, note); });
}

// Turns the manager's failure value -1 into 0, after showing the error. SetupInformationPackage
// relies on both: it tests for 0 and gives up without a message of its own. A new id such as 57
// passes through unchanged.
int32_t CDorvaneData::CreatePackage(int32_t parentTlid, const std::string& name) {
  int32_t id = Call([&](_TLManager& m) { return m.CreatePackage(parentTlid, name); });
  if (id != -1) return id;
  ShowLastError(false);
  return 0;
}

// Only the manager is told; m_session.OptionMap and m_mapStoredOptions are not touched here. If
// the key is still in both with equal values, SaveProjectSettings sees no difference and does not
// write it back; a value changed in the session map would be written again at the close.
void CDorvaneData::DelOption(const std::string& key) {
  Call([&](_TLManager& m) { m.DelOption(key); });
}

bool CDorvaneData::DeleteBaseline(const std::string& baselineGuid) {
  return Call([&](_TLManager& m) { return m.DeleteBaseline(baselineGuid); });
}

// The manager hands the counter back under another interface type, so As asks for the typed one.
// The members below that end in As do the same; those without it return the pointer just as the
// manager gave it.
com::ComPtr<tessaly::_AutoIDCounter> CDorvaneData::GetAutoIDCounter() {
  return Call([](_TLManager& m) { return m.GetAutoIDCounter(); }).As<tessaly::_AutoIDCounter>();
}

std::string CDorvaneData::GetBaselineList() {
  return Call([](_TLManager& m) { return m.GetBaselineList(); });
}

// The name is assigned only after the call has returned, so if Call throws, the caller's string
// keeps its old content.
void CDorvaneData::GetBaselineName(std::string& name) {
  name = Call([](_TLManager& m) { return m.GetBaselineName(); });
}

// The library stores this name as a project option by itself, and the session's option map is not
// updated here. SaveProjectSettings writes only the options that differ from the stored copy,
// which keeps an old name in the map from replacing the new one.
bool CDorvaneData::SetBaselineName(const std::string& name) {
  return Call([&](_TLManager& m) { return m.SetBaselineName(name); });
}

std::string CDorvaneData::GetBaselineNoteByGUID(const std::string& baselineGuid) {
  return Call([&](_TLManager& m) { return m.GetBaselineNoteByGUID(baselineGuid); });
}

bool CDorvaneData::GetCanUseDirectConnection() {
  return Call([](_TLManager& m) { return m.GetCanUseDirectConnection(); });
}

std::string CDorvaneData::GetCasheMemberList() {
  std::string list = Call([](_TLManager& m) { return m.GetCasheMemberList(); });
  // An empty list may be a valid answer, so it counts as a failure only when the manager also has
  // an error text. The caller gets the empty string in both cases.
  if (list.empty() && !GetLastError().empty()) ShowLastError(false);
  return list;
}

com::ComPtr<com::IDispatch> CDorvaneData::GetElementByTLAID(int32_t handle) {
  return Call([&](_TLManager& m) { return m.GetElementByTLAID(handle); });
}

int32_t CDorvaneData::GetElementTLIDByTLAID(int32_t handle) {
  return Call([&](_TLManager& m) { return m.GetElementTLIDByTLAID(handle); });
}

std::string CDorvaneData::GetElementGUIDByTLAID(int32_t handle) {
  return Call([&](_TLManager& m) { return m.GetElementGUIDByTLAID(handle); });
}

com::ComPtr<com::IDispatch> CDorvaneData::GetIDMapper() {
  return Call([](_TLManager& m) { return m.GetIDMapper(); });
}

bool CDorvaneData::GetEnableUserSecurity() {
  return Call([](_TLManager& m) { return m.GetEnableUserSecurity(); });
}

bool CDorvaneData::GetIsEnableVersionControl() {
  return Call([](_TLManager& m) { return m.GetIsEnableVersionControl(); });
}

// Asks the manager each time and keeps no copy. The list members call it directly after their own
// request; a further manager call in between could change which error is reported.
std::string CDorvaneData::GetLastError() {
  return Call([](_TLManager& m) { return m.GetLastError(); });
}

int32_t CDorvaneData::GetLibraryVersion() {
  return Call([](_TLManager& m) { return m.GetLibraryVersion(); });
}

std::string CDorvaneData::GetNowStateCount(int32_t packageHandle, bool saveFlag) {
  return Call([&](_TLManager& m) { return m.GetNowStateCount(packageHandle, saveFlag); });
}

com::ComPtr<tessaly::_Package> CDorvaneData::GetPackageByTLID(int32_t tlid) {
  return Call([&](_TLManager& m) { return m.GetPackageByTLID(tlid); }).As<tessaly::_Package>();
}

int32_t CDorvaneData::GetPackageTLAIDByName(const std::string& name) {
  return Call([&](_TLManager& m) { return m.GetPackageTLAIDByName(name); });
}

// Replaces the content of list and never appends. SetupInformationPackage passes -1 as the parent
// to get the models, then reads the first id from the text: "Model\t12\t3\t" gives 12.
void CDorvaneData::GetPackageList(int32_t parentTlid, std::string& list) {
  list = Call([&](_TLManager& m) { return m.GetPackageList(parentTlid); });
  if (list.empty() && !GetLastError().empty()) ShowLastError(false);
}

com::ComPtr<tessaly::_ItemList> CDorvaneData::GetItemList(int32_t parentHandle) {
  return Call([&](_TLManager& m) { return m.GetItemList(parentHandle); });
}

bool CDorvaneData::GetProjectOptionLock(int16_t request) {
  return Call([&](_TLManager& m) { return m.GetProjectOptionLock(request); });
}

com::ComPtr<com::IDispatch> CDorvaneData::GetReferenceInfo() {
  return Call([](_TLManager& m) { return m.GetReferenceInfo(); }).As<com::IDispatch>();
}

int32_t CDorvaneData::GetReferenceItemTLAID(int32_t objectKind, int32_t tlid) {
  return Call([&](_TLManager& m) { return m.GetReferenceItemTLAID(objectKind, tlid); });
}

// Returns what the manager holds now and does not set m_pRootPackage. That member, not this call,
// decides whether SaveProjectSettings does anything.
com::ComPtr<tessaly::_Package> CDorvaneData::GetRootPackage() {
  return Call([](_TLManager& m) { return m.GetRootPackage(); });
}

// The argument goes on unchanged, so telling a handle from a step is left to the library.
int32_t CDorvaneData::GetRequirementTlaidFromUseCase(int32_t useCaseHandleOrStep) {
  return Call([&](_TLManager& m) { return m.GetRequirementTlaidFromUseCase(useCaseHandleOrStep); });
}

com::ComPtr<com::IDispatch> CDorvaneData::GetSecurityLockStatuses() {
  return Call([](_TLManager& m) { return m.GetSecurityLockStatuses(); }).As<com::IDispatch>();
}

com::ComPtr<tessaly::_TemplateItemList> CDorvaneData::GetTemplateItemList() {
  return Call([](_TLManager& m) { return m.GetTemplateItemList(); });
}

com::ComPtr<tessaly::_Package> CDorvaneData::GetTrashPackage() {
  return Call([](_TLManager& m) { return m.GetTrashPackage(); });
}

std::string CDorvaneData::GetTurnoutInfoGUID() {
  // The lookup name is resource text, so editing or translating that string changes which baseline
  // is searched for.
  std::string name = ResourceString(kTurnoutInfoName);
  return Call([&](_TLManager& m) { return m.GetTurnoutInfoGUID(name); });
}

com::ComPtr<com::IDispatch> CDorvaneData::GetUMLItemsTypeList() {
  return Call([](_TLManager& m) { return m.GetUMLItemsTypeList(); }).As<com::IDispatch>();
}

com::ComPtr<tessaly::_Package> CDorvaneData::GetUsecasePackage() {
  return Call([](_TLManager& m) { return m.GetUsecasePackage(); });
}

}  // namespace dorvane

namespace dorvane {

bool CDorvaneData::ReadBaseline(const std::string& baselineGuid) {
  return Call([&](_TLManager& m) { return m.ReadBaseline(baselineGuid); });
}

bool CDorvaneData::RefreshIDCache() {
  return Call([](_TLManager& m) { return m.RefreshIDCache(); });
}

bool CDorvaneData::SaveBaseLine(const std::string& filePath) {
  return Call([&](_TLManager& m) { return m.SaveBaseLine(filePath); });
}

bool CDorvaneData::SaveDiagram(int32_t diagramHandle, const std::string& filePath) {
  return Call([&](_TLManager& m) { return m.SaveDiagram(diagramHandle, filePath); });
}

void CDorvaneData::SetAddCategoryPrefixFlag(bool flag) {
  Call([&](_TLManager& m) { m.SetAddCategoryPrefixFlag(flag); });
}

bool CDorvaneData::SetAddIDInDescriptionFlag(bool addId, bool addPackageId) {
  return Call([&](_TLManager& m) { return m.SetAddIDInDescriptionFlag(addId, addPackageId); });
}

void CDorvaneData::SetAddPackageIDFlag(bool flag) {
  Call([&](_TLManager& m) { m.SetAddPackageIDFlag(flag); });
}

bool CDorvaneData::SetCasheMemberList(const std::string& text) {
  return Call([&](_TLManager& m) { return m.SetCasheMemberList(text); });
}

void CDorvaneData::SetNoReduce(bool flag) {
  Call([&](_TLManager& m) { m.SetNoReduce(flag); });
}

void CDorvaneData::HoldRelations(bool hold) {
  Call([&](_TLManager& m) { m.HoldRelations(hold); });
}

// If this call throws, the object was never constructed and its destructor does not run, so no
// release is sent. The data object must outlive the guard, which calls it again at the end of the
// scope. No count is kept here: an inner guard sends false even while an outer one lives.
CDorvaneData::RelationsHeld::RelationsHeld(CDorvaneData& data) : data_(data) { data_.HoldRelations(true); }

CDorvaneData::RelationsHeld::~RelationsHeld() {
  // A destructor is noexcept by default, so an exception leaving it would end the program, even
  // during the unwinding of another error.
  try {
    data_.HoldRelations(false);
  } catch (const DataCallError&) {
    // The hold was taken through the same manager, so only a manager gone since can refuse;
    // with it went the read.
  }
}

bool CDorvaneData::SetRelationBetweenRequestAndUsecase(int32_t requirementHandle, int32_t useCaseHandle, bool related) {
  return Call([&](_TLManager& m) { return m.SetRelationBetweenRequestAndUsecase(requirementHandle, useCaseHandle, related); });
}

void CDorvaneData::UnLockRequirements(const std::string& target) {
  Call([&](_TLManager& m) { m.UnLockRequirements(target); });
}

// All three texts go over in one call, so a caller changing only the note passes the name and
// version too.
bool CDorvaneData::UpdateBaselineInfo(const std::string& baselineGuid, const std::string& name,
                                      const std::string& version, const std::string& note) {
  return Call([&](_TLManager& m) { return m.UpdateBaselineInfo(baselineGuid, name, version, note); });
}

// Leads from the tlid that CreatePackage returns to the handle that members such as
// GetElementByTLAID take. Both are int32_t, so the compiler does not notice when one is passed for
// the other. GetElementTLIDByTLAID goes the opposite way.
int32_t CDorvaneData::packageTLIDtoTLAID(int32_t packageTlid) {
  return Call([&](_TLManager& m) { return m.packageTLIDtoTLAID(packageTlid); });
}

}  // namespace dorvane
