// A stand-in of the data-access manager for the tests that must force its failures: it keeps
// every member called (in order) and the texts handed over, answers what a test sets per
// member name, and raises where a test says so.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/dorvanedata.h"
#include "platform/com/error.h"
#include "tessaly/item.h"
#include "tessaly/locks.h"
#include "tessaly/manager.h"
#include "tessaly/multilanguage.h"
#include "tessaly/package.h"
#include "tessaly/projectlists.h"
#include "tessaly/refinfo.h"
#include "tessaly/valuelists.h"

namespace dorvane::testing {

namespace com = valdo::com;
using namespace tessaly;

// The manager members all pass through Enter, either directly or by way of Answer, so one call is
// first recorded, then raises if an entry in raises asks for it, and only then answers. Arguments
// are ignored except by StoreString, GetUserPermission and ImportInnerRequirements, which keep
// them for the test to compare. A new member has to follow the same path, or Count and the
// comparisons of the call list will miss it.
class FakeManager final : public com::ComObject<tessaly::_TLManager> {
 public:
  // Holds member names in call order, repeats included. A call that raises is in here too, since
  // the name is added before the throw. Tests may clear it between two steps to look at one step
  // alone.
  std::vector<std::string> calls;
  // Texts handed to StoreString, in order. A call that raised leaves no text, so this can be
  // shorter than the number of StoreString entries in calls.
  std::vector<std::string> storedTexts;
  // Answers by member name (converted to the member's result type); absent: false, 0, "".
  std::map<std::string, com::Variant> answers;
  // Members that raise this error instead of answering.
  std::map<std::string, com::Error> raises;
  // The permission ids that GetUserPermission grants; an id not in the set is refused, so an empty
  // set refuses everything.
  std::set<int16_t> grantedPermissions;
  // Ids in the order they were asked, repeats included, which lets a test prove that a second
  // permission was asked although the first was refused.
  std::vector<int16_t> askedPermissions;
  // The flags of each ImportInnerRequirements (Externize, OnlyUseCase).
  std::vector<std::pair<bool, bool>> importFlags;

  // Compares whole names with case, so a misspelt member counts as 0 and a test expecting no call
  // would pass wrongly. The comparison adds 0 or 1 per entry.
  size_t Count(const std::string& member) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c == member;
    return n;
  }

  // Late binding is closed here: no name resolves to an id and Invoke finds no member. Code under
  // test therefore has to use the typed members, and a call by name is not recorded in calls.
  com::HRESULT GetIDsOfNames(std::string_view, com::DISPID& id) override {
    id = com::DISPID_UNKNOWN;
    return com::DISP_E_UNKNOWNNAME;
  }
  com::HRESULT Invoke(com::DISPID, uint16_t, std::span<com::Variant>, com::Variant*, com::ExcepInfo*) override {
    return com::DISP_E_MEMBERNOTFOUND;
  }

  void OutputTessalyVersion() override { Enter("OutputTessalyVersion"); }
  void OutputTLVersion() override { Enter("OutputTLVersion"); }
  // Answers false unless a test sets it, so a data object cannot be started over a bare fake;
  // StartDataOver sets the entry first.
  bool Init() override { return Answer<bool>("Init", false); }
  void SetMainHWND(int64_t) override { Enter("SetMainHWND"); }
  void HoldRelations(bool) override { Enter("HoldRelations"); }
  void SetProgressView(valdo::com::ComPtr<tessaly::_ProgressView>) override { Enter("SetProgressView"); }
  // The text is kept after Enter, so a raise set for this member means that nothing was stored.
  void StoreString(const std::string& str) override {
    Enter("StoreString");
    storedTexts.push_back(str);
  }
  void Quit() override { Enter("Quit"); }
  // The text is an answer like the others and is not tied to a failing member. A test that forces
  // a refusal sets both entries, for example CreatePackage to -1 and GetLastError to the reason;
  // otherwise the reason is empty.
  std::string GetLastError() override { return Answer<std::string>("GetLastError", {}); }
  int32_t GetLibraryVersion() override { return Answer<int32_t>("GetLibraryVersion", 0); }
  void Set64BitTL() override { Enter("Set64BitTL"); }
  // Members that return an object, like this one, answer a null pointer even when answers holds an
  // entry for them, because Answer converts only flags, numbers and texts. They can still be made
  // to raise.
  com::ComPtr<_RefInfo> GetReferenceInfo() override { return Answer<com::ComPtr<_RefInfo>>("GetReferenceInfo", {}); }
  com::ComPtr<_MultiLanguageSettings> GetMultiLanguageSettings() override { return Answer<com::ComPtr<_MultiLanguageSettings>>("GetMultiLanguageSettings", {}); }
  bool SetRootPackage(const std::string&) override { return Answer<bool>("SetRootPackage", false); }
  com::ComPtr<_Package> GetRootPackage() override { return Answer<com::ComPtr<_Package>>("GetRootPackage", {}); }
  bool SetNoReduce(bool) override { return Answer<bool>("SetNoReduce", false); }
  com::ComPtr<_MemberList> GetMemberList() override { return Answer<com::ComPtr<_MemberList>>("GetMemberList", {}); }
  com::ComPtr<_TermList> GetTermList() override { return Answer<com::ComPtr<_TermList>>("GetTermList", {}); }
  com::ComPtr<_TemplateItemList> GetTemplateItemList() override { return Answer<com::ComPtr<_TemplateItemList>>("GetTemplateItemList", {}); }
  com::ComPtr<_ItemList> GetItemList(int32_t) override { return Answer<com::ComPtr<_ItemList>>("GetItemList", {}); }
  bool ClearItemList(bool) override { return Answer<bool>("ClearItemList", false); }
  com::ComPtr<com::IDispatch> GetAutoIDCounter() override { return Answer<com::ComPtr<com::IDispatch>>("GetAutoIDCounter", {}); }
  bool SetAddIDInDescriptionFlag(bool, bool) override { return Answer<bool>("SetAddIDInDescriptionFlag", false); }
  bool StatusChangeAllItem() override { return Answer<bool>("StatusChangeAllItem", false); }
  bool RefreshAllItemForSysML() override { return Answer<bool>("RefreshAllItemForSysML", false); }
  com::ComPtr<com::IDispatch> GetIDMapper() override { return Answer<com::ComPtr<com::IDispatch>>("GetIDMapper", {}); }
  bool ClearEachPackageAutoIDCounter() override { return Answer<bool>("ClearEachPackageAutoIDCounter", false); }
  bool OpenProjectWithDialog(const std::string&) override { return Answer<bool>("OpenProjectWithDialog", false); }
  void OpenProjectSub() override { Enter("OpenProjectSub"); }
  bool OpenProjectAfterInit() override { return Answer<bool>("OpenProjectAfterInit", false); }
  void CloseProject(bool) override { Enter("CloseProject"); }
  // A Variant result is not among the converted types either, so this answers an empty Variant
  // whatever the test puts into answers.
  com::Variant SetAuthor(const std::string&) override { return Answer<com::Variant>("SetAuthor", {}); }
  std::string GetLoginUserName() override { return Answer<std::string>("GetLoginUserName", {}); }
  bool SaveSetting() override { return Answer<bool>("SaveSetting", false); }
  bool SetOption(const std::string&, const std::string&) override { return Answer<bool>("SetOption", false); }
  // One answer serves all option names, since the name is dropped. A test that needs different
  // texts for two options has to change the entry between the calls.
  std::string GetOptionByName(const std::string&) override { return Answer<std::string>("GetOptionByName", {}); }
  com::ComPtr<_OptionValue> GetOptionValue(int16_t) override { return Answer<com::ComPtr<_OptionValue>>("GetOptionValue", {}); }
  int16_t InitializeOptionValue() override { return Answer<int16_t>("InitializeOptionValue", 0); }
  bool DelOption(const std::string&) override { return Answer<bool>("DelOption", false); }
  std::string GetCasheMemberList() override { return Answer<std::string>("GetCasheMemberList", {}); }
  bool SetCasheMemberList(const std::string&) override { return Answer<bool>("SetCasheMemberList", false); }
  std::string GetBaselineName() override { return Answer<std::string>("GetBaselineName", {}); }
  bool SetBaselineName(const std::string&) override { return Answer<bool>("SetBaselineName", false); }
  bool SetDiagramFrameFlag(bool) override { return Answer<bool>("SetDiagramFrameFlag", false); }
  com::Variant SetAddCategoryPrefixFlag(bool) override { return Answer<com::Variant>("SetAddCategoryPrefixFlag", {}); }
  com::Variant SetAddPackageIDFlag(bool) override { return Answer<com::Variant>("SetAddPackageIDFlag", {}); }
  bool SetWorkPackage(const std::string&) override { return Answer<bool>("SetWorkPackage", false); }
  bool SetTrashPackage(const std::string&) override { return Answer<bool>("SetTrashPackage", false); }
  bool SetUsecasePackage(const std::string&) override { return Answer<bool>("SetUsecasePackage", false); }
  // The same text comes back for any package id; an absent entry gives "", which is also what a
  // package without children looks like.
  std::string GetPackageList(int32_t) override { return Answer<std::string>("GetPackageList", {}); }
  // The default 0 already stands for a package that was not created, so a test of the successful
  // case must set an id such as 42.
  int32_t CreatePackage(int32_t, const std::string&) override { return Answer<int32_t>("CreatePackage", 0); }
  com::ComPtr<_Package> GetUsecasePackage() override { return Answer<com::ComPtr<_Package>>("GetUsecasePackage", {}); }
  com::ComPtr<_Package> GetTrashPackage() override { return Answer<com::ComPtr<_Package>>("GetTrashPackage", {}); }
  com::ComPtr<_Package> GetWorkPackage() override { return Answer<com::ComPtr<_Package>>("GetWorkPackage", {}); }
  com::ComPtr<com::IDispatch> GetElementByTLAID(int32_t) override { return Answer<com::ComPtr<com::IDispatch>>("GetElementByTLAID", {}); }
  std::string packageTLIDtoGUID(int32_t) override { return Answer<std::string>("packageTLIDtoGUID", {}); }
  int32_t packageTLIDtoTLAID(int32_t) override { return Answer<int32_t>("packageTLIDtoTLAID", 0); }
  int32_t GetPackageTLAIDByName(const std::string&) override { return Answer<int32_t>("GetPackageTLAIDByName", 0); }
  std::string GetElementGUIDByTLAID(int32_t) override { return Answer<std::string>("GetElementGUIDByTLAID", {}); }
  int32_t GetElementTLIDByTLAID(int32_t) override { return Answer<int32_t>("GetElementTLIDByTLAID", 0); }
  int32_t GetElementTLAIDByGUID(const std::string&) override { return Answer<int32_t>("GetElementTLAIDByGUID", 0); }
  int32_t GetElementTLAIDByTLID(int32_t, int32_t) override { return Answer<int32_t>("GetElementTLAIDByTLID", 0); }
  com::ComPtr<com::IDispatch> GetPackageByTLID(int32_t) override { return Answer<com::ComPtr<com::IDispatch>>("GetPackageByTLID", {}); }
  int32_t GetReferenceItemTLAID(int32_t, int32_t) override { return Answer<int32_t>("GetReferenceItemTLAID", 0); }
  bool RefreshIDCache() override { return Answer<bool>("RefreshIDCache", false); }
  bool GetIsReadOnly() override { return Answer<bool>("GetIsReadOnly", false); }
  bool GetIsEnableVersionControl() override { return Answer<bool>("GetIsEnableVersionControl", false); }
  com::ComPtr<_StringList> GetUMLItemsTypeList() override { return Answer<com::ComPtr<_StringList>>("GetUMLItemsTypeList", {}); }
  std::string GetProjectGUID() override { return Answer<std::string>("GetProjectGUID", {}); }
  bool ChangeLoginUserEx(const std::string&, const std::string&) override { return Answer<bool>("ChangeLoginUserEx", false); }
  std::string GetTagAttribute(const std::string&, com::Optional<std::string>) override { return Answer<std::string>("GetTagAttribute", {}); }
  bool SetTagAttribute(const std::string&, const std::string&, const std::string&) override { return Answer<bool>("SetTagAttribute", false); }
  std::string GetNowStateCount(int32_t, bool) override { return Answer<std::string>("GetNowStateCount", {}); }
  std::string GetBaselineList() override { return Answer<std::string>("GetBaselineList", {}); }
  std::string CreateBaseline(const std::string&, const std::string&, const std::string&) override { return Answer<std::string>("CreateBaseline", {}); }
  bool ReadBaseline(const std::string&) override { return Answer<bool>("ReadBaseline", false); }
  bool DeleteBaseline(const std::string&) override { return Answer<bool>("DeleteBaseline", false); }
  bool UpdateBaselineInfo(const std::string&, const std::string&, const std::string&, const std::string&) override { return Answer<bool>("UpdateBaselineInfo", false); }
  std::string GetTurnoutInfoGUID(const std::string&) override { return Answer<std::string>("GetTurnoutInfoGUID", {}); }
  std::string GetBaselineNoteByGUID(const std::string&) override { return Answer<std::string>("GetBaselineNoteByGUID", {}); }
  bool SaveBaseLine(const std::string&) override { return Answer<bool>("SaveBaseLine", false); }
  bool OpenBaseLine(const std::string&) override { return Answer<bool>("OpenBaseLine", false); }
  bool CompareBaseLine(const std::string&, const std::string&) override { return Answer<bool>("CompareBaseLine", false); }
  std::string GetExcelVersion() override { return Answer<std::string>("GetExcelVersion", {}); }
  bool CreateNewExcelDocument() override { return Answer<bool>("CreateNewExcelDocument", false); }
  bool WriteExcelDocument(const std::string&) override { return Answer<bool>("WriteExcelDocument", false); }
  bool WriteExcelDocumentNextLine() override { return Answer<bool>("WriteExcelDocumentNextLine", false); }
  bool SaveAndCloseExcelDocument(const std::string&) override { return Answer<bool>("SaveAndCloseExcelDocument", false); }
  bool RenewGUID(const std::string&) override { return Answer<bool>("RenewGUID", false); }
  bool GetEnableUserSecurity() override { return Answer<bool>("GetEnableUserSecurity", false); }
  bool GetRequireLockFlag() override { return Answer<bool>("GetRequireLockFlag", false); }
  // Looks only at grantedPermissions: an entry for this member in answers has no effect. The id is
  // noted after Enter, so a raising call appears in calls but not in askedPermissions.
  bool GetUserPermission(int16_t ID) override {
    Enter("GetUserPermission");
    askedPermissions.push_back(ID);
    return grantedPermissions.count(ID) > 0;
  }
  bool ChangeLoginUser() override { return Answer<bool>("ChangeLoginUser", false); }
  bool ChangeMemberName(const std::string&, const std::string&) override { return Answer<bool>("ChangeMemberName", false); }
  std::string LockRequirements(const com::Variant&) override { return Answer<std::string>("LockRequirements", {}); }
  std::string UnLockRequirements(const std::string&) override { return Answer<std::string>("UnLockRequirements", {}); }
  com::ComPtr<_LockItemList> GetSecurityLockStatuses() override { return Answer<com::ComPtr<_LockItemList>>("GetSecurityLockStatuses", {}); }
  bool GetProjectOptionLock(int16_t) override { return Answer<bool>("GetProjectOptionLock", false); }
  bool InitGetStateCounter() override { return Answer<bool>("InitGetStateCounter", false); }
  std::string GetState() override { return Answer<std::string>("GetState", {}); }
  void CheckAndSetUSDMSettings() override { Enter("CheckAndSetUSDMSettings"); }
  bool SaveDiagram(int32_t, const std::string&) override { return Answer<bool>("SaveDiagram", false); }
  bool GetCanUseDirectConnection() override { return Answer<bool>("GetCanUseDirectConnection", false); }
  bool MakeClassFromTerm(int32_t, int32_t) override { return Answer<bool>("MakeClassFromTerm", false); }
  bool DeleteTagAttribute(const std::string&) override { return Answer<bool>("DeleteTagAttribute", false); }
  bool RenameExtendedAttribute(const std::string&, const std::string&) override { return Answer<bool>("RenameExtendedAttribute", false); }
  int32_t GetRequirementTlaidFromUseCase(int32_t) override { return Answer<int32_t>("GetRequirementTlaidFromUseCase", 0); }
  bool SetRelationBetweenRequestAndUsecase(int32_t, int32_t, bool) override { return Answer<bool>("SetRelationBetweenRequestAndUsecase", false); }
  bool SynchronizeUsecase(int32_t, const std::string&) override { return Answer<bool>("SynchronizeUsecase", false); }
  // The flags are noted before Answer runs, so unlike the text of StoreString they are kept even
  // when the call raises.
  int32_t ImportInnerRequirements(bool externize, bool onlyUseCase) override {
    importFlags.emplace_back(externize, onlyUseCase);
    return Answer<int32_t>("ImportInnerRequirements", 0);
  }

 private:
  // Records first and raises second; in the other order a failing call would leave no trace, and a
  // test could not tell a failed call from one that was not made.
  void Enter(const std::string& member) {
    calls.push_back(member);
    auto r = raises.find(member);
    // Throws a copy and leaves the entry in place, so the member fails again on each further call
    // until the test erases it.
    if (r != raises.end()) throw r->second;
  }
  // Gives the test's answer for a member converted to the result type T, or the fallback passed by
  // the member when no entry exists. The type is chosen at compile time from the fallback type
  // named in the call, so a test may store the value in any form the Variant can convert.
  template <class T>
  T Answer(const std::string& member, T fallback) {
    // Must come before the lookup, so that a raise wins over an answer set for the same member.
    Enter(member);
    auto a = answers.find(member);
    if (a == answers.end()) return fallback;
    // These branches are resolved while compiling, which is why they can return different types:
    // only the branch that fits T is built. An entry "16.0" for GetExcelVersion leaves as text,
    // one of 42 for CreatePackage as an int32_t.
    if constexpr (std::is_same_v<T, bool>) {
      return a->second.ToBool();
    } else if constexpr (std::is_same_v<T, int32_t>) {
      return a->second.ToInt32();
    } else if constexpr (std::is_same_v<T, int16_t>) {
      return a->second.ToInt16();
    } else if constexpr (std::is_same_v<T, std::string>) {
      return a->second.ToString();
    } else {
      // Object pointers and Variants end here, and the entry found above is dropped. To let a test
      // hand out an object, add a branch for its type before this one.
      return fallback;
    }
  }
};

// A data object started over the fake (Init answering true), its start-up calls forgotten.
inline std::unique_ptr<CDorvaneData> StartDataOver(DorvaneSession& session, const com::ComPtr<FakeManager>& fake) {
  // Has to stand before the data object is made, because the start asks Init and the fake would
  // otherwise answer false. The entry stays set afterwards.
  fake->answers["Init"] = true;
  CDorvaneData::Startup startup;
  // The lambda holds its own reference to the fake and hands out that same object, so answers and
  // raises that a test sets after the start reach the data object, and its calls land in the
  // test's fake.
  startup.createManager = [fake] { return com::ComPtr<tessaly::_TLManager>(fake.Get()); };
  // Fixes the bitness answer, so the start takes the same path on whatever machine the tests run.
  startup.is64BitTool = [] { return false; };
  // A start that wants to end the process would take the whole test program with it; throwing
  // makes it an ordinary failure of one test.
  startup.endProcess = [](int) { throw std::logic_error("the start ended the process"); };
  auto data = std::make_unique<CDorvaneData>(session, std::move(startup));
  // Only the call list is emptied, and only after construction, so tests can compare it exactly
  // with their own calls. Anything the start left in storedTexts, askedPermissions or importFlags
  // remains.
  fake->calls.clear();
  return data;
}

}  // namespace dorvane::testing
