// A data-access manager that passes every call to the real one and lets a test replace single
// members: the failures the real library cannot be brought to on a fixture (a trash package
// that vanishes, an option that cannot be read), and a count of the calls made.
#pragma once

#include <functional>
#include <map>
#include <string>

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

// Apart from SetProgressView, which has no replacement, the counted members work alike: the count
// goes up first, then a replacement, if set, takes the call and its answer goes back to the
// caller; otherwise the real manager gets the same arguments. A replaced call thus counts like a
// forwarded one, and leaves the real manager untouched unless the replacement calls it through
// Real().
class InterceptingManager final : public valdo::com::ComObject<tessaly::_TLManager> {
 public:
  // The pointer is not checked here, and forwarding dereferences it directly, so a test must pass
  // a manager that was really created.
  explicit InterceptingManager(valdo::com::ComPtr<tessaly::_TLManager> real) : real_(std::move(real)) {}

  // Reaches the real manager without counting and without replacements. A replacement that wants
  // the original behaviour must go through here: calling the same member on this object would run
  // the replacement again, without end.
  tessaly::_TLManager& Real() { return *real_; }
  // Calls made through this manager, by member name.
  std::map<std::string, int> calls;
  // Uses find rather than operator[], which would insert an entry and is not available on a const
  // map. After two calls of Init, Count("Init") is 2, while Count("Quit") is 0 and leaves no key
  // behind. A misspelled name also gives 0, so the text must match the key exactly.
  int Count(const std::string& member) const {
    auto it = calls.find(member);
    return it == calls.end() ? 0 : it->second;
  }

  // Names are resolved by the real manager, so the ids it hands out are the ones that Invoke below
  // passes back to it. Neither of the two is counted.
  valdo::com::HRESULT GetIDsOfNames(std::string_view name, valdo::com::DISPID& id) override {
    return real_->GetIDsOfNames(name, id);
  }
  // A call by dispatch id goes straight to the real manager. It does not pass through the
  // overrides below, so neither counts nor replacements apply to late-bound calls, only to calls
  // made through the typed interface.
  valdo::com::HRESULT Invoke(valdo::com::DISPID id, uint16_t flags, std::span<valdo::com::Variant> args,
                             valdo::com::Variant* result, valdo::com::ExcepInfo* info) override {
    return real_->Invoke(id, flags, args, result, info);
  }

  // Replacements: when set, called instead of the real member.
  std::function<void()> onOutputTessalyVersion;
  // An empty std::function tests as false, which is what lets a call through to the real manager.
  // Assigning nullptr to a replacement during a test therefore brings the forwarding back.
  std::function<void()> onOutputTLVersion;
  // Returning false acts out a failed Init while the real one is not run at all, so whatever it
  // would have set up is missing for later forwarded calls.
  std::function<bool()> onInit;
  std::function<void(int64_t)> onSetMainHWND;
  // Takes the same flag as the member, so a test can record the order of the true and false calls,
  // which the count alone does not show.
  std::function<void(bool)> onHoldRelations;
  std::function<void(const std::string&)> onStoreString;
  std::function<void()> onQuit;
  // The real manager knows nothing of a failure that a replacement made up. A test that expects a
  // matching error text has to replace this member too.
  std::function<std::string()> onGetLastError;
  std::function<int32_t()> onGetLibraryVersion;
  std::function<void()> onSet64BitTL;
  // The pointer goes back to the caller as it is, so an empty one can act out an object that is
  // not there. The same holds for the other replacements that return a ComPtr.
  std::function<com::ComPtr<_RefInfo>()> onGetReferenceInfo;
  std::function<com::ComPtr<_MultiLanguageSettings>()> onGetMultiLanguageSettings;
  std::function<bool(const std::string&)> onSetRootPackage;
  std::function<com::ComPtr<_Package>()> onGetRootPackage;
  std::function<bool(bool)> onSetNoReduce;
  std::function<com::ComPtr<_MemberList>()> onGetMemberList;
  std::function<com::ComPtr<_TermList>()> onGetTermList;
  std::function<com::ComPtr<_TemplateItemList>()> onGetTemplateItemList;
  // Receives the parent's id, so a replacement can answer differently for one parent and ask
  // Real() for the others.
  std::function<com::ComPtr<_ItemList>(int32_t)> onGetItemList;
  std::function<bool(bool)> onClearItemList;
  // Typed as IDispatch like the member itself, so the caller learns nothing more specific about
  // the object from the signature.
  std::function<com::ComPtr<com::IDispatch>()> onGetAutoIDCounter;
  // Two flags of the same type: swapping them in a replacement compiles without complaint. The
  // order is flag, then AddPackageIDFlag.
  std::function<bool(bool, bool)> onSetAddIDInDescriptionFlag;
  std::function<bool()> onStatusChangeAllItem;
  std::function<bool()> onRefreshAllItemForSysML;
  std::function<com::ComPtr<com::IDispatch>()> onGetIDMapper;
  std::function<bool()> onClearEachPackageAutoIDCounter;
  std::function<bool(const std::string&)> onOpenProjectWithDialog;
  std::function<void()> onOpenProjectSub;
  std::function<bool()> onOpenProjectAfterInit;
  std::function<void(bool)> onCloseProject;
  // Answers a Variant where most setters here answer bool. The two flag setters for category
  // prefix and package ID do the same.
  std::function<com::Variant(const std::string&)> onSetAuthor;
  std::function<std::string()> onGetLoginUserName;
  std::function<bool()> onSaveSetting;
  std::function<bool(const std::string&, const std::string&)> onSetOption;
  // The string is the only result, with no separate sign of failure. To fail one option and keep
  // the rest, compare the name and pass the others to Real().
  std::function<std::string(const std::string&)> onGetOptionByName;
  std::function<com::ComPtr<_OptionValue>(int16_t)> onGetOptionValue;
  std::function<int16_t()> onInitializeOptionValue;
  std::function<bool(const std::string&)> onDelOption;
  // The spelling follows the interface, and the counter key has it too:
  // Count("GetCasheMemberList").
  std::function<std::string()> onGetCasheMemberList;
  std::function<bool(const std::string&)> onSetCasheMemberList;
  std::function<std::string()> onGetBaselineName;
  std::function<bool(const std::string&)> onSetBaselineName;
  std::function<bool(bool)> onSetDiagramFrameFlag;
  std::function<com::Variant(bool)> onSetAddCategoryPrefixFlag;
  std::function<com::Variant(bool)> onSetAddPackageIDFlag;
  std::function<bool(const std::string&)> onSetWorkPackage;
  std::function<bool(const std::string&)> onSetTrashPackage;
  std::function<bool(const std::string&)> onSetUsecasePackage;
  std::function<std::string(int32_t)> onGetPackageList;
  std::function<int32_t(int32_t, const std::string&)> onCreatePackage;
  std::function<com::ComPtr<_Package>()> onGetUsecasePackage;
  // A replacement can keep state of its own, for example answer Real().GetTrashPackage() on the
  // first call and an empty pointer on the second, which acts out a package that disappears
  // between two reads.
  std::function<com::ComPtr<_Package>()> onGetTrashPackage;
  std::function<com::ComPtr<_Package>()> onGetWorkPackage;
  std::function<com::ComPtr<com::IDispatch>(int32_t)> onGetElementByTLAID;
  // The "on" prefix goes before the member name unchanged, so the small p stays here and in the
  // next replacement.
  std::function<std::string(int32_t)> onpackageTLIDtoGUID;
  std::function<int32_t(int32_t)> onpackageTLIDtoTLAID;
  std::function<int32_t(const std::string&)> onGetPackageTLAIDByName;
  std::function<std::string(int32_t)> onGetElementGUIDByTLAID;
  std::function<int32_t(int32_t)> onGetElementTLIDByTLAID;
  std::function<int32_t(const std::string&)> onGetElementTLAIDByGUID;
  // The object type comes first and the id second. Both are int32_t, so the compiler does not
  // notice a swap.
  std::function<int32_t(int32_t, int32_t)> onGetElementTLAIDByTLID;
  std::function<com::ComPtr<com::IDispatch>(int32_t)> onGetPackageByTLID;
  std::function<int32_t(int32_t, int32_t)> onGetReferenceItemTLAID;
  std::function<bool()> onRefreshIDCache;
  std::function<bool()> onGetIsReadOnly;
  std::function<bool()> onGetIsEnableVersionControl;
  std::function<com::ComPtr<_StringList>()> onGetUMLItemsTypeList;
  std::function<std::string()> onGetProjectGUID;
  std::function<bool(const std::string&, const std::string&)> onChangeLoginUserEx;
  // The second argument is optional and arrives as the caller gave it, so a replacement can tell
  // an omitted head from a given one.
  std::function<std::string(const std::string&, com::Optional<std::string>)> onGetTagAttribute;
  std::function<bool(const std::string&, const std::string&, const std::string&)> onSetTagAttribute;
  std::function<std::string(int32_t, bool)> onGetNowStateCount;
  std::function<std::string()> onGetBaselineList;
  std::function<std::string(const std::string&, const std::string&, const std::string&)> onCreateBaseline;
  std::function<bool(const std::string&)> onReadBaseline;
  std::function<bool(const std::string&)> onDeleteBaseline;
  // Four strings in a row: GUID, name, version, notes. CreateBaseline has the last three in the
  // same order but no GUID in front.
  std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)> onUpdateBaselineInfo;
  std::function<std::string(const std::string&)> onGetTurnoutInfoGUID;
  std::function<std::string(const std::string&)> onGetBaselineNoteByGUID;
  std::function<bool(const std::string&)> onSaveBaseLine;
  std::function<bool(const std::string&)> onOpenBaseLine;
  // The GUID comes before the file path; both are strings, so the order matters.
  std::function<bool(const std::string&, const std::string&)> onCompareBaseLine;
  std::function<std::string()> onGetExcelVersion;
  std::function<bool()> onCreateNewExcelDocument;
  std::function<bool(const std::string&)> onWriteExcelDocument;
  std::function<bool()> onWriteExcelDocumentNextLine;
  std::function<bool(const std::string&)> onSaveAndCloseExcelDocument;
  // Replacing this lets a test act out a failed renewal without a file being touched.
  std::function<bool(const std::string&)> onRenewGUID;
  std::function<bool()> onGetEnableUserSecurity;
  std::function<bool()> onGetRequireLockFlag;
  std::function<bool(int16_t)> onGetUserPermission;
  std::function<bool()> onChangeLoginUser;
  std::function<bool(const std::string&, const std::string&)> onChangeMemberName;
  // The Variant is passed by reference to the caller's value. A replacement that wants to look at
  // it after the call must keep a copy.
  std::function<std::string(const com::Variant&)> onLockRequirements;
  std::function<std::string(const std::string&)> onUnLockRequirements;
  std::function<com::ComPtr<_LockItemList>()> onGetSecurityLockStatuses;
  std::function<bool(int16_t)> onGetProjectOptionLock;
  std::function<bool()> onInitGetStateCounter;
  std::function<std::string()> onGetState;
  std::function<void()> onCheckAndSetUSDMSettings;
  std::function<bool(int32_t, const std::string&)> onSaveDiagram;
  std::function<bool()> onGetCanUseDirectConnection;
  std::function<bool(int32_t, int32_t)> onMakeClassFromTerm;
  std::function<bool(const std::string&)> onDeleteTagAttribute;
  // The tag comes first and the old name second, unlike ChangeMemberName, which takes old and then
  // new.
  std::function<bool(const std::string&, const std::string&)> onRenameExtendedAttribute;
  std::function<int32_t(int32_t)> onGetRequirementTlaidFromUseCase;
  std::function<bool(int32_t, int32_t, bool)> onSetRelationBetweenRequestAndUsecase;
  std::function<bool(int32_t, const std::string&)> onSynchronizeUsecase;
  std::function<int32_t(bool, bool)> onImportInnerRequirements;

  // Returning a call that yields void is allowed in a void function. Here the return matters: it
  // ends the member after the replacement, so the real one is not called in addition.
  void OutputTessalyVersion() override {
    ++calls["OutputTessalyVersion"];
    if (onOutputTessalyVersion) return onOutputTessalyVersion();
    return real_->OutputTessalyVersion();
  }
  void OutputTLVersion() override {
    ++calls["OutputTLVersion"];
    if (onOutputTLVersion) return onOutputTLVersion();
    return real_->OutputTLVersion();
  }
  // The count is raised before anything else runs, so a call is recorded even when the replacement
  // or the real member throws.
  bool Init() override {
    ++calls["Init"];
    if (onInit) return onInit();
    return real_->Init();
  }
  // The forwarding line has no return, which makes no difference in a void member: it is the last
  // statement.
  void HoldRelations(bool hold) override {
    ++calls["HoldRelations"];
    if (onHoldRelations) return onHoldRelations(hold);
    real_->HoldRelations(hold);
  }
  // Counted but not replaceable: the view always goes on to the real manager. It is moved, since
  // this object keeps no reference to it.
  void SetProgressView(valdo::com::ComPtr<tessaly::_ProgressView> view) override {
    ++calls["SetProgressView"];
    real_->SetProgressView(std::move(view));
  }
  // The window handle travels as a 64-bit integer and is handed on unchanged.
  void SetMainHWND(int64_t hMainWindow) override {
    ++calls["SetMainHWND"];
    if (onSetMainHWND) return onSetMainHWND(hMainWindow);
    return real_->SetMainHWND(hMainWindow);
  }
  // The text is passed by reference. A replacement that stores it for a later check must copy it,
  // as the caller's string may be gone by then.
  void StoreString(const std::string& str) override {
    ++calls["StoreString"];
    if (onStoreString) return onStoreString(str);
    return real_->StoreString(str);
  }
  // With a replacement set, the real manager is not told to quit. A test that needs it ended must
  // call Real().Quit() itself.
  void Quit() override {
    ++calls["Quit"];
    if (onQuit) return onQuit();
    return real_->Quit();
  }
  // Reading the error text counts as a call too, so a test can check whether the code under test
  // asked for it after a failure.
  std::string GetLastError() override {
    ++calls["GetLastError"];
    if (onGetLastError) return onGetLastError();
    return real_->GetLastError();
  }
  int32_t GetLibraryVersion() override {
    ++calls["GetLibraryVersion"];
    if (onGetLibraryVersion) return onGetLibraryVersion();
    return real_->GetLibraryVersion();
  }
  void Set64BitTL() override {
    ++calls["Set64BitTL"];
    if (onSet64BitTL) return onSet64BitTL();
    return real_->Set64BitTL();
  }
  // On the forwarding path the caller gets the real manager's own object, not a wrapped one. Calls
  // made on that object are outside this class and do not show up in the counts.
  com::ComPtr<_RefInfo> GetReferenceInfo() override {
    ++calls["GetReferenceInfo"];
    if (onGetReferenceInfo) return onGetReferenceInfo();
    return real_->GetReferenceInfo();
  }
  com::ComPtr<_MultiLanguageSettings> GetMultiLanguageSettings() override {
    ++calls["GetMultiLanguageSettings"];
    if (onGetMultiLanguageSettings) return onGetMultiLanguageSettings();
    return real_->GetMultiLanguageSettings();
  }
  // A replaced setter does not pass the GUID on. If GetRootPackage is left alone, it still asks
  // the real manager, which has not seen the new value; replace both where they must agree.
  bool SetRootPackage(const std::string& packageGUID) override {
    ++calls["SetRootPackage"];
    if (onSetRootPackage) return onSetRootPackage(packageGUID);
    return real_->SetRootPackage(packageGUID);
  }
  // Each call is forwarded anew and nothing is remembered here, so two calls give whatever the
  // real manager answers at each moment.
  com::ComPtr<_Package> GetRootPackage() override {
    ++calls["GetRootPackage"];
    if (onGetRootPackage) return onGetRootPackage();
    return real_->GetRootPackage();
  }
  bool SetNoReduce(bool flag) override {
    ++calls["SetNoReduce"];
    if (onSetNoReduce) return onSetNoReduce(flag);
    return real_->SetNoReduce(flag);
  }
  com::ComPtr<_MemberList> GetMemberList() override {
    ++calls["GetMemberList"];
    if (onGetMemberList) return onGetMemberList();
    return real_->GetMemberList();
  }
  com::ComPtr<_TermList> GetTermList() override {
    ++calls["GetTermList"];
    if (onGetTermList) return onGetTermList();
    return real_->GetTermList();
  }
  com::ComPtr<_TemplateItemList> GetTemplateItemList() override {
    ++calls["GetTemplateItemList"];
    if (onGetTemplateItemList) return onGetTemplateItemList();
    return real_->GetTemplateItemList();
  }
  // The count covers all parents together: asking once for 5 and once for 7 gives 2. To tell them
  // apart, record the argument in a replacement.
  com::ComPtr<_ItemList> GetItemList(int32_t ParentTLAID) override {
    ++calls["GetItemList"];
    if (onGetItemList) return onGetItemList(ParentTLAID);
    return real_->GetItemList(ParentTLAID);
  }
  // Replacing this leaves the real item list uncleared, so a later forwarded GetItemList works on
  // the state from before.
  bool ClearItemList(bool bCacheFlag) override {
    ++calls["ClearItemList"];
    if (onClearItemList) return onClearItemList(bCacheFlag);
    return real_->ClearItemList(bCacheFlag);
  }
  com::ComPtr<com::IDispatch> GetAutoIDCounter() override {
    ++calls["GetAutoIDCounter"];
    if (onGetAutoIDCounter) return onGetAutoIDCounter();
    return real_->GetAutoIDCounter();
  }
  // Both flags are handed on in the order in which they came, to the replacement as well as to the
  // real member.
  bool SetAddIDInDescriptionFlag(bool flag, bool AddPackageIDFlag) override {
    ++calls["SetAddIDInDescriptionFlag"];
    if (onSetAddIDInDescriptionFlag) return onSetAddIDInDescriptionFlag(flag, AddPackageIDFlag);
    return real_->SetAddIDInDescriptionFlag(flag, AddPackageIDFlag);
  }
  bool StatusChangeAllItem() override {
    ++calls["StatusChangeAllItem"];
    if (onStatusChangeAllItem) return onStatusChangeAllItem();
    return real_->StatusChangeAllItem();
  }
  bool RefreshAllItemForSysML() override {
    ++calls["RefreshAllItemForSysML"];
    if (onRefreshAllItemForSysML) return onRefreshAllItemForSysML();
    return real_->RefreshAllItemForSysML();
  }
  com::ComPtr<com::IDispatch> GetIDMapper() override {
    ++calls["GetIDMapper"];
    if (onGetIDMapper) return onGetIDMapper();
    return real_->GetIDMapper();
  }
  bool ClearEachPackageAutoIDCounter() override {
    ++calls["ClearEachPackageAutoIDCounter"];
    if (onClearEachPackageAutoIDCounter) return onClearEachPackageAutoIDCounter();
    return real_->ClearEachPackageAutoIDCounter();
  }
  // Counted apart from the other members for opening a project, so their counts show which of them
  // the code under test called itself.
  bool OpenProjectWithDialog(const std::string& projectPath) override {
    ++calls["OpenProjectWithDialog"];
    if (onOpenProjectWithDialog) return onOpenProjectWithDialog(projectPath);
    return real_->OpenProjectWithDialog(projectPath);
  }
  // Only calls that arrive at this object are counted. Steps that the real manager runs on itself
  // while opening a project do not come back through here.
  void OpenProjectSub() override {
    ++calls["OpenProjectSub"];
    if (onOpenProjectSub) return onOpenProjectSub();
    return real_->OpenProjectSub();
  }
  bool OpenProjectAfterInit() override {
    ++calls["OpenProjectAfterInit"];
    if (onOpenProjectAfterInit) return onOpenProjectAfterInit();
    return real_->OpenProjectAfterInit();
  }
  // A replacement sees whether saving the counter was asked for, which the count does not tell.
  // The real project stays open when the call is replaced.
  void CloseProject(bool doSaveCounter) override {
    ++calls["CloseProject"];
    if (onCloseProject) return onCloseProject(doSaveCounter);
    return real_->CloseProject(doSaveCounter);
  }
  // The Variant is returned untouched, whichever side produced it.
  com::Variant SetAuthor(const std::string& Author) override {
    ++calls["SetAuthor"];
    if (onSetAuthor) return onSetAuthor(Author);
    return real_->SetAuthor(Author);
  }
  std::string GetLoginUserName() override {
    ++calls["GetLoginUserName"];
    if (onGetLoginUserName) return onGetLoginUserName();
    return real_->GetLoginUserName();
  }
  bool SaveSetting() override {
    ++calls["SaveSetting"];
    if (onSaveSetting) return onSaveSetting();
    return real_->SaveSetting();
  }
  // A replacement that returns true without calling Real() reports success for a value that the
  // real manager never received, so a forwarded GetOptionByName cannot find it there.
  bool SetOption(const std::string& tagName, const std::string& tagValue) override {
    ++calls["SetOption"];
    if (onSetOption) return onSetOption(tagName, tagValue);
    return real_->SetOption(tagName, tagValue);
  }
  // Reading by name and reading by index through GetOptionValue have separate counts and
  // replacements. Replacing one does not change what the other answers.
  std::string GetOptionByName(const std::string& tagName) override {
    ++calls["GetOptionByName"];
    if (onGetOptionByName) return onGetOptionByName(tagName);
    return real_->GetOptionByName(tagName);
  }
  com::ComPtr<_OptionValue> GetOptionValue(int16_t i) override {
    ++calls["GetOptionValue"];
    if (onGetOptionValue) return onGetOptionValue(i);
    return real_->GetOptionValue(i);
  }
  // Returns a 16-bit number, not a bool, so a replacement's result is cut to int16_t if it is a
  // wider type.
  int16_t InitializeOptionValue() override {
    ++calls["InitializeOptionValue"];
    if (onInitializeOptionValue) return onInitializeOptionValue();
    return real_->InitializeOptionValue();
  }
  bool DelOption(const std::string& tagName) override {
    ++calls["DelOption"];
    if (onDelOption) return onDelOption(tagName);
    return real_->DelOption(tagName);
  }
  std::string GetCasheMemberList() override {
    ++calls["GetCasheMemberList"];
    if (onGetCasheMemberList) return onGetCasheMemberList();
    return real_->GetCasheMemberList();
  }
  // The key keeps the interface's spelling, as for the matching getter.
  bool SetCasheMemberList(const std::string& Value) override {
    ++calls["SetCasheMemberList"];
    if (onSetCasheMemberList) return onSetCasheMemberList(Value);
    return real_->SetCasheMemberList(Value);
  }
  std::string GetBaselineName() override {
    ++calls["GetBaselineName"];
    if (onGetBaselineName) return onGetBaselineName();
    return real_->GetBaselineName();
  }
  bool SetBaselineName(const std::string& BaselineName) override {
    ++calls["SetBaselineName"];
    if (onSetBaselineName) return onSetBaselineName(BaselineName);
    return real_->SetBaselineName(BaselineName);
  }
  bool SetDiagramFrameFlag(bool flag) override {
    ++calls["SetDiagramFrameFlag"];
    if (onSetDiagramFrameFlag) return onSetDiagramFrameFlag(flag);
    return real_->SetDiagramFrameFlag(flag);
  }
  // The replacement's type fixes the result: whatever the lambda returns is converted to a Variant
  // before it leaves here.
  com::Variant SetAddCategoryPrefixFlag(bool flag) override {
    ++calls["SetAddCategoryPrefixFlag"];
    if (onSetAddCategoryPrefixFlag) return onSetAddCategoryPrefixFlag(flag);
    return real_->SetAddCategoryPrefixFlag(flag);
  }
  com::Variant SetAddPackageIDFlag(bool flag) override {
    ++calls["SetAddPackageIDFlag"];
    if (onSetAddPackageIDFlag) return onSetAddPackageIDFlag(flag);
    return real_->SetAddPackageIDFlag(flag);
  }
  bool SetWorkPackage(const std::string& packageGUID) override {
    ++calls["SetWorkPackage"];
    if (onSetWorkPackage) return onSetWorkPackage(packageGUID);
    return real_->SetWorkPackage(packageGUID);
  }
  // Each special package has its own setter, getter, replacement and count; failing this one
  // leaves the work and use case packages forwarded as usual.
  bool SetTrashPackage(const std::string& packageGUID) override {
    ++calls["SetTrashPackage"];
    if (onSetTrashPackage) return onSetTrashPackage(packageGUID);
    return real_->SetTrashPackage(packageGUID);
  }
  bool SetUsecasePackage(const std::string& packageGUID) override {
    ++calls["SetUsecasePackage"];
    if (onSetUsecasePackage) return onSetUsecasePackage(packageGUID);
    return real_->SetUsecasePackage(packageGUID);
  }
  std::string GetPackageList(int32_t ParentID) override {
    ++calls["GetPackageList"];
    if (onGetPackageList) return onGetPackageList(ParentID);
    return real_->GetPackageList(ParentID);
  }
  // A replacement must supply the number that the caller takes as the result of the creation. No
  // package is made in the project unless it calls the real member.
  int32_t CreatePackage(int32_t ParentID, const std::string& Name) override {
    ++calls["CreatePackage"];
    if (onCreatePackage) return onCreatePackage(ParentID, Name);
    return real_->CreatePackage(ParentID, Name);
  }
  com::ComPtr<_Package> GetUsecasePackage() override {
    ++calls["GetUsecasePackage"];
    if (onGetUsecasePackage) return onGetUsecasePackage();
    return real_->GetUsecasePackage();
  }
  // The replacement is asked on every call, not only the first, which is what lets a test change
  // the answer in the middle of a run.
  com::ComPtr<_Package> GetTrashPackage() override {
    ++calls["GetTrashPackage"];
    if (onGetTrashPackage) return onGetTrashPackage();
    return real_->GetTrashPackage();
  }
  com::ComPtr<_Package> GetWorkPackage() override {
    ++calls["GetWorkPackage"];
    if (onGetWorkPackage) return onGetWorkPackage();
    return real_->GetWorkPackage();
  }
  com::ComPtr<com::IDispatch> GetElementByTLAID(int32_t TLAID) override {
    ++calls["GetElementByTLAID"];
    if (onGetElementByTLAID) return onGetElementByTLAID(TLAID);
    return real_->GetElementByTLAID(TLAID);
  }
  // The key starts with a small p like the member: Count("packageTLIDtoGUID") finds it, a capital
  // P gives 0.
  std::string packageTLIDtoGUID(int32_t packageTLID) override {
    ++calls["packageTLIDtoGUID"];
    if (onpackageTLIDtoGUID) return onpackageTLIDtoGUID(packageTLID);
    return real_->packageTLIDtoGUID(packageTLID);
  }
  int32_t packageTLIDtoTLAID(int32_t tlid) override {
    ++calls["packageTLIDtoTLAID"];
    if (onpackageTLIDtoTLAID) return onpackageTLIDtoTLAID(tlid);
    return real_->packageTLIDtoTLAID(tlid);
  }
  int32_t GetPackageTLAIDByName(const std::string& Name) override {
    ++calls["GetPackageTLAIDByName"];
    if (onGetPackageTLAIDByName) return onGetPackageTLAIDByName(Name);
    return real_->GetPackageTLAIDByName(Name);
  }
  std::string GetElementGUIDByTLAID(int32_t TLAID) override {
    ++calls["GetElementGUIDByTLAID"];
    if (onGetElementGUIDByTLAID) return onGetElementGUIDByTLAID(TLAID);
    return real_->GetElementGUIDByTLAID(TLAID);
  }
  // The mirror image of GetElementTLAIDByTLID below. The two are replaced separately, so a test
  // that invents ids must keep both directions consistent.
  int32_t GetElementTLIDByTLAID(int32_t TLAID) override {
    ++calls["GetElementTLIDByTLAID"];
    if (onGetElementTLIDByTLAID) return onGetElementTLIDByTLAID(TLAID);
    return real_->GetElementTLIDByTLAID(TLAID);
  }
  int32_t GetElementTLAIDByGUID(const std::string& sGUID) override {
    ++calls["GetElementTLAIDByGUID"];
    if (onGetElementTLAIDByGUID) return onGetElementTLAIDByGUID(sGUID);
    return real_->GetElementTLAIDByGUID(sGUID);
  }
  // The arguments keep the interface's order, type first, in both branches.
  int32_t GetElementTLAIDByTLID(int32_t objType, int32_t tlid) override {
    ++calls["GetElementTLAIDByTLID"];
    if (onGetElementTLAIDByTLID) return onGetElementTLAIDByTLID(objType, tlid);
    return real_->GetElementTLAIDByTLID(objType, tlid);
  }
  com::ComPtr<com::IDispatch> GetPackageByTLID(int32_t tlid) override {
    ++calls["GetPackageByTLID"];
    if (onGetPackageByTLID) return onGetPackageByTLID(tlid);
    return real_->GetPackageByTLID(tlid);
  }
  // Two ids of one type; they go on as objectid, then ID.
  int32_t GetReferenceItemTLAID(int32_t objectid, int32_t ID) override {
    ++calls["GetReferenceItemTLAID"];
    if (onGetReferenceItemTLAID) return onGetReferenceItemTLAID(objectid, ID);
    return real_->GetReferenceItemTLAID(objectid, ID);
  }
  bool RefreshIDCache() override {
    ++calls["RefreshIDCache"];
    if (onRefreshIDCache) return onRefreshIDCache();
    return real_->RefreshIDCache();
  }
  // Replacing this changes only what callers of this object are told. The real manager does not
  // become read-only and still carries out forwarded writes.
  bool GetIsReadOnly() override {
    ++calls["GetIsReadOnly"];
    if (onGetIsReadOnly) return onGetIsReadOnly();
    return real_->GetIsReadOnly();
  }
  bool GetIsEnableVersionControl() override {
    ++calls["GetIsEnableVersionControl"];
    if (onGetIsEnableVersionControl) return onGetIsEnableVersionControl();
    return real_->GetIsEnableVersionControl();
  }
  com::ComPtr<_StringList> GetUMLItemsTypeList() override {
    ++calls["GetUMLItemsTypeList"];
    if (onGetUMLItemsTypeList) return onGetUMLItemsTypeList();
    return real_->GetUMLItemsTypeList();
  }
  std::string GetProjectGUID() override {
    ++calls["GetProjectGUID"];
    if (onGetProjectGUID) return onGetProjectGUID();
    return real_->GetProjectGUID();
  }
  // The name and password given by the caller reach a replacement in clear text, but the count
  // stores just the member name.
  bool ChangeLoginUserEx(const std::string& Name, const std::string& Password) override {
    ++calls["ChangeLoginUserEx"];
    if (onChangeLoginUserEx) return onChangeLoginUserEx(Name, Password);
    return real_->ChangeLoginUserEx(Name, Password);
  }
  // The optional is taken by value and handed on by copy. Since one of the two branches returns,
  // it is used only once.
  std::string GetTagAttribute(const std::string& tagName, com::Optional<std::string> head) override {
    ++calls["GetTagAttribute"];
    if (onGetTagAttribute) return onGetTagAttribute(tagName, head);
    return real_->GetTagAttribute(tagName, head);
  }
  // Three strings go on in the order name, type, head; the compiler would not notice a change.
  bool SetTagAttribute(const std::string& tagName, const std::string& tagTypeString, const std::string& head) override {
    ++calls["SetTagAttribute"];
    if (onSetTagAttribute) return onSetTagAttribute(tagName, tagTypeString, head);
    return real_->SetTagAttribute(tagName, tagTypeString, head);
  }
  std::string GetNowStateCount(int32_t TLAID, bool SaveFlag) override {
    ++calls["GetNowStateCount"];
    if (onGetNowStateCount) return onGetNowStateCount(TLAID, SaveFlag);
    return real_->GetNowStateCount(TLAID, SaveFlag);
  }
  std::string GetBaselineList() override {
    ++calls["GetBaselineList"];
    if (onGetBaselineList) return onGetBaselineList();
    return real_->GetBaselineList();
  }
  // The returned string is the caller's only result, so a replacement has to answer in the form
  // that the calling code reads.
  std::string CreateBaseline(const std::string& sName, const std::string& sVersion, const std::string& sNotes) override {
    ++calls["CreateBaseline"];
    if (onCreateBaseline) return onCreateBaseline(sName, sVersion, sNotes);
    return real_->CreateBaseline(sName, sVersion, sNotes);
  }
  bool ReadBaseline(const std::string& sGUID) override {
    ++calls["ReadBaseline"];
    if (onReadBaseline) return onReadBaseline(sGUID);
    return real_->ReadBaseline(sGUID);
  }
  bool DeleteBaseline(const std::string& sGUID) override {
    ++calls["DeleteBaseline"];
    if (onDeleteBaseline) return onDeleteBaseline(sGUID);
    return real_->DeleteBaseline(sGUID);
  }
  // The GUID that selects the baseline comes first, then the new name, version and notes.
  bool UpdateBaselineInfo(const std::string& sGUID, const std::string& sName, const std::string& sVersion, const std::string& sNotes) override {
    ++calls["UpdateBaselineInfo"];
    if (onUpdateBaselineInfo) return onUpdateBaselineInfo(sGUID, sName, sVersion, sNotes);
    return real_->UpdateBaselineInfo(sGUID, sName, sVersion, sNotes);
  }
  std::string GetTurnoutInfoGUID(const std::string& sName) override {
    ++calls["GetTurnoutInfoGUID"];
    if (onGetTurnoutInfoGUID) return onGetTurnoutInfoGUID(sName);
    return real_->GetTurnoutInfoGUID(sName);
  }
  std::string GetBaselineNoteByGUID(const std::string& sGUID) override {
    ++calls["GetBaselineNoteByGUID"];
    if (onGetBaselineNoteByGUID) return onGetBaselineNoteByGUID(sGUID);
    return real_->GetBaselineNoteByGUID(sGUID);
  }
  // The interface writes BaseLine in the three file-related members and Baseline in the others.
  // The keys follow it, so Count("SaveBaseline") gives 0.
  bool SaveBaseLine(const std::string& filePath) override {
    ++calls["SaveBaseLine"];
    if (onSaveBaseLine) return onSaveBaseLine(filePath);
    return real_->SaveBaseLine(filePath);
  }
  bool OpenBaseLine(const std::string& filePath) override {
    ++calls["OpenBaseLine"];
    if (onOpenBaseLine) return onOpenBaseLine(filePath);
    return real_->OpenBaseLine(filePath);
  }
  bool CompareBaseLine(const std::string& sGUID, const std::string& filePath) override {
    ++calls["CompareBaseLine"];
    if (onCompareBaseLine) return onCompareBaseLine(sGUID, filePath);
    return real_->CompareBaseLine(sGUID, filePath);
  }
  std::string GetExcelVersion() override {
    ++calls["GetExcelVersion"];
    if (onGetExcelVersion) return onGetExcelVersion();
    return real_->GetExcelVersion();
  }
  // The spreadsheet members form a sequence: create, write, next line, save and close. If a test
  // replaces the first without the rest, the later calls still go to the real manager, which has
  // no document from it.
  bool CreateNewExcelDocument() override {
    ++calls["CreateNewExcelDocument"];
    if (onCreateNewExcelDocument) return onCreateNewExcelDocument();
    return real_->CreateNewExcelDocument();
  }
  bool WriteExcelDocument(const std::string& data) override {
    ++calls["WriteExcelDocument"];
    if (onWriteExcelDocument) return onWriteExcelDocument(data);
    return real_->WriteExcelDocument(data);
  }
  bool WriteExcelDocumentNextLine() override {
    ++calls["WriteExcelDocumentNextLine"];
    if (onWriteExcelDocumentNextLine) return onWriteExcelDocumentNextLine();
    return real_->WriteExcelDocumentNextLine();
  }
  bool SaveAndCloseExcelDocument(const std::string& filename) override {
    ++calls["SaveAndCloseExcelDocument"];
    if (onSaveAndCloseExcelDocument) return onSaveAndCloseExcelDocument(filename);
    return real_->SaveAndCloseExcelDocument(filename);
  }
  // The renewal works on the named file. Set a replacement to check the path or to refuse it, and
  // the file stays as it was.
  bool RenewGUID(const std::string& filename) override {
    ++calls["RenewGUID"];
    if (onRenewGUID) return onRenewGUID(filename);
    return real_->RenewGUID(filename);
  }
  bool GetEnableUserSecurity() override {
    ++calls["GetEnableUserSecurity"];
    if (onGetEnableUserSecurity) return onGetEnableUserSecurity();
    return real_->GetEnableUserSecurity();
  }
  bool GetRequireLockFlag() override {
    ++calls["GetRequireLockFlag"];
    if (onGetRequireLockFlag) return onGetRequireLockFlag();
    return real_->GetRequireLockFlag();
  }
  // The count does not tell which permission was asked for; a replacement receives the ID and can
  // refuse just one.
  bool GetUserPermission(int16_t ID) override {
    ++calls["GetUserPermission"];
    if (onGetUserPermission) return onGetUserPermission(ID);
    return real_->GetUserPermission(ID);
  }
  bool ChangeLoginUser() override {
    ++calls["ChangeLoginUser"];
    if (onChangeLoginUser) return onChangeLoginUser();
    return real_->ChangeLoginUser();
  }
  // Old name first, new name second, in both branches.
  bool ChangeMemberName(const std::string& sNameOld, const std::string& sNameNew) override {
    ++calls["ChangeMemberName"];
    if (onChangeMemberName) return onChangeMemberName(sNameOld, sNameNew);
    return real_->ChangeMemberName(sNameOld, sNameNew);
  }
  // The Variant is handed on by reference without looking into it, so its form is a matter between
  // the caller and whoever answers.
  std::string LockRequirements(const com::Variant& pids) override {
    ++calls["LockRequirements"];
    if (onLockRequirements) return onLockRequirements(pids);
    return real_->LockRequirements(pids);
  }
  // The key has a capital L, as in the interface. Unlocking is independent of a replaced
  // LockRequirements: left alone, it asks the real manager to release locks that it was never
  // asked to take.
  std::string UnLockRequirements(const std::string& unlocktarget) override {
    ++calls["UnLockRequirements"];
    if (onUnLockRequirements) return onUnLockRequirements(unlocktarget);
    return real_->UnLockRequirements(unlocktarget);
  }
  com::ComPtr<_LockItemList> GetSecurityLockStatuses() override {
    ++calls["GetSecurityLockStatuses"];
    if (onGetSecurityLockStatuses) return onGetSecurityLockStatuses();
    return real_->GetSecurityLockStatuses();
  }
  bool GetProjectOptionLock(int16_t iLock) override {
    ++calls["GetProjectOptionLock"];
    if (onGetProjectOptionLock) return onGetProjectOptionLock(iLock);
    return real_->GetProjectOptionLock(iLock);
  }
  // Like GetState below, this is forwarded on its own. Replacing only one of them leaves the other
  // working on the real manager's state.
  bool InitGetStateCounter() override {
    ++calls["InitGetStateCounter"];
    if (onInitGetStateCounter) return onInitGetStateCounter();
    return real_->InitGetStateCounter();
  }
  std::string GetState() override {
    ++calls["GetState"];
    if (onGetState) return onGetState();
    return real_->GetState();
  }
  // Has no result, so a test sees the call only through its count or a replacement.
  void CheckAndSetUSDMSettings() override {
    ++calls["CheckAndSetUSDMSettings"];
    if (onCheckAndSetUSDMSettings) return onCheckAndSetUSDMSettings();
    return real_->CheckAndSetUSDMSettings();
  }
  // With a replacement no file is written by the real manager; code that reads the path afterwards
  // needs one made by the test.
  bool SaveDiagram(int32_t diagramTLAID, const std::string& filePath) override {
    ++calls["SaveDiagram"];
    if (onSaveDiagram) return onSaveDiagram(diagramTLAID, filePath);
    return real_->SaveDiagram(diagramTLAID, filePath);
  }
  bool GetCanUseDirectConnection() override {
    ++calls["GetCanUseDirectConnection"];
    if (onGetCanUseDirectConnection) return onGetCanUseDirectConnection();
    return real_->GetCanUseDirectConnection();
  }
  // Package first, mode second, both int32_t.
  bool MakeClassFromTerm(int32_t Package_ID, int32_t mode) override {
    ++calls["MakeClassFromTerm"];
    if (onMakeClassFromTerm) return onMakeClassFromTerm(Package_ID, mode);
    return real_->MakeClassFromTerm(Package_ID, mode);
  }
  bool DeleteTagAttribute(const std::string& tagName) override {
    ++calls["DeleteTagAttribute"];
    if (onDeleteTagAttribute) return onDeleteTagAttribute(tagName);
    return real_->DeleteTagAttribute(tagName);
  }
  // Takes the tag and then the old name; the order is kept for the replacement and the real
  // member.
  bool RenameExtendedAttribute(const std::string& tag, const std::string& oldName) override {
    ++calls["RenameExtendedAttribute"];
    if (onRenameExtendedAttribute) return onRenameExtendedAttribute(tag, oldName);
    return real_->RenameExtendedAttribute(tag, oldName);
  }
  int32_t GetRequirementTlaidFromUseCase(int32_t ucTLAID) override {
    ++calls["GetRequirementTlaidFromUseCase"];
    if (onGetRequirementTlaidFromUseCase) return onGetRequirementTlaidFromUseCase(ucTLAID);
    return real_->GetRequirementTlaidFromUseCase(ucTLAID);
  }
  // The requirement comes before the use case. The last flag is passed on unchanged, so a
  // replacement can tell calls with true from calls with false.
  bool SetRelationBetweenRequestAndUsecase(int32_t reqTLAID, int32_t ucTLAID, bool rel) override {
    ++calls["SetRelationBetweenRequestAndUsecase"];
    if (onSetRelationBetweenRequestAndUsecase) return onSetRelationBetweenRequestAndUsecase(reqTLAID, ucTLAID, rel);
    return real_->SetRelationBetweenRequestAndUsecase(reqTLAID, ucTLAID, rel);
  }
  bool SynchronizeUsecase(int32_t SyncType, const std::string& reqType) override {
    ++calls["SynchronizeUsecase"];
    if (onSynchronizeUsecase) return onSynchronizeUsecase(SyncType, reqType);
    return real_->SynchronizeUsecase(SyncType, reqType);
  }
  // Externize first, OnlyUseCase second: two bools whose exchange would compile. The number
  // returned is the replacement's own if one is set.
  int32_t ImportInnerRequirements(bool Externize, bool OnlyUseCase) override {
    ++calls["ImportInnerRequirements"];
    if (onImportInnerRequirements) return onImportInnerRequirements(Externize, OnlyUseCase);
    return real_->ImportInnerRequirements(Externize, OnlyUseCase);
  }
 private:
  // Set once in the constructor and held as long as this object lives, so forwarding works to the
  // end even if the test has let go of its own pointer.
  valdo::com::ComPtr<tessaly::_TLManager> real_;
};

}  // namespace dorvane::testing
