// The manager's special packages: the information package (created when missing), the work,
// trash and use-case packages, their Package objects, the package listing and creation.
#include <functional>
#include <optional>
#include <vector>

#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "options/taggedvalues.h"
#include "options/unlockedelement.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "rootpackage/rootpackage.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// Names and texts that the project file carries. Part of the file format.
constexpr const char* kDorvaneModel = "Dorvane";
// SetDefaultablePackage looks for the default packages below this one, and ReadSpecialPackageIDs
// reads its element's tagged values.
constexpr const char* kInfoPackage = "##DorvaneInfo##";
constexpr const char* kDataModel = "DorvaneData";
constexpr const char* kWorkPackage = "Work";
// Entries of the text table: the information package's notes, the trash and use-case names.
constexpr int kInfoNotesText = 4;
constexpr int kTrashNameText = 15;
constexpr int kUseCaseNameText = 50;
// From this tool version on, adding below the information package needs its element unlocked.
constexpr int32_t kUnlockToAddVersion = 1623;
// The tool's package ID under which CreatePackage falls back to the model "DorvaneData".
constexpr int32_t kFallbackParentID = 1;

// A lookup by name that counts a raise as not found; the raise is logged as errNext when given.
com::ComPtr<tool::IPackage> ChildByName(tool::ICollection& packages, const std::string& name,
                                        const std::string& errNext = {}) {
  try {
    return packages.GetByName(name).As<tool::IPackage>();
  } catch (...) {
    // The failure is read inside the handler, while the raised error is still current, and an
    // empty result then tells the caller to create the package.
    Failure failure = CurrentFailure();
    if (!errNext.empty()) TraceLog(errNext + std::to_string(failure.number) + " " + failure.description);
    return {};
  }
}

// The caller still has to fill in the new package and pass it to Save. A result that is no package
// raises here, so callers use it without a check.
com::ComPtr<tool::IPackage> AddPackage(tool::ICollection& packages, const std::string& name) {
  auto package = packages.AddNew(name, "Package").As<tool::IPackage>();
  if (!package) Raise(kErrObjectNotSet);
  return package;
}

// Update reports a refusal by its return value. Turning that into a raise, with the tool's own
// text, ends the caller's remaining steps.
void Save(tool::IPackage& package) {
  if (!package.Update()) Raise(1, package.GetLastError());
}

com::ComPtr<tool::IElement> ElementOf(tool::IPackage& package) {
  com::ComPtr<tool::IElement> element = package.get_Element();
  if (!element) Raise(kErrObjectNotSet);
  return element;
}

// Whether a strict ancestor of the package (walking parent IDs up to a model) has the ID.
bool HasAncestor(int32_t packageId, int32_t ancestorId) {
  int32_t current = packageId;
  for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
    int32_t parent = Repository().GetPackageByID(current)->get_ParentID();
    if (parent == 0) return false;
    if (parent == ancestorId) return true;
    current = parent;
  }
  return false;  // a damaged tree (a package that is its own ancestor) ends the walk
}

com::ComPtr<com::IDispatch> AsDispatch(Package* p) { return com::ComPtr<com::IDispatch>(static_cast<_Package*>(p)); }

}  // namespace

// Holds references to the package and handle, so SetDefaultablePackage writes straight into the
// variables its caller names. It is meant to live only for that one call.
struct TLManager::SpecialPackageSlot {
  const char* member;  // "TLManager::SetWorkPackage"
  std::string defaultName;
  com::ComPtr<tool::IPackage>& package;
  TLAID& handle;
  bool trash;
};

// Has no guard of its own, so a raise reaches the calling method. InfoPackage is assigned last, so
// it stays as it was when an earlier step raises, and the next call that needs it searches again.
void TLManager::FindInfoPackage() {
  com::ComPtr<tool::ICollection> models = Repository().get_Models();
  com::ComPtr<tool::IPackage> model = ChildByName(*models, kDorvaneModel);
  com::ComPtr<tool::IPackage> info;
  if (!model) {
    model = AddPackage(*models, kDorvaneModel);
    model->put_TreePos(models->get_Count());
    // The model is saved with its tree position before the information package is added below it.
    Save(*model);
    info = AddPackage(*model->get_Packages(), kInfoPackage);
  } else {
    com::ComPtr<tool::ICollection> children = model->get_Packages();
    info = ChildByName(*children, kInfoPackage);
    if (!info) info = AddPackage(*children, kInfoPackage);
  }
  // The notes are written on each call, for a package just added and for one found, so they follow
  // the current text table. The Save below is also the first one for a new package.
  info->put_Notes(Globals().LocalizedTextTable[kInfoNotesText]);
  Save(*info);
  LockIfUnlocked(*ElementOf(*info));
  InfoPackage = info;
}

// Takes the package with the given GUID, or for "0" the one with the default name below the
// information package, adding it when missing. The answer is true once package and handle are both
// set, and false is what Guard answers for a raise. ReadSpecialPackageIDs relies on that false to
// try again with "0".
bool TLManager::SetDefaultablePackage(const std::string& packageGUID, const SpecialPackageSlot& slot) {
  GlobalVariables& g = Globals();
  return Guard(Handler{slot.member, &last_}, false, [&] {
                 last_.Clear();
                 // Only the text "0" asks for the default. An empty text goes to the GUID lookup
                 // like any other value.
                 if (packageGUID != "0") {
                   slot.package = Repository().GetPackageByGuid(packageGUID);
                 } else {
                   if (!InfoPackage) FindInfoPackage();
                   com::ComPtr<tool::ICollection> children = InfoPackage->get_Packages();
                   com::ComPtr<tool::IPackage> found =
                       ChildByName(*children, slot.defaultName, std::string(slot.member) + " ErrNext ");
                   if (!found) {
                     // Either condition is enough. Without user security, version 1622 adds
                     // directly and version 1623 unlocks first.
                     bool unlock = g.UserSecurityEnabled || g.ToolLibraryVersion >= kUnlockToAddVersion;
                     com::ComPtr<tool::IElement> infoElement = ElementOf(*InfoPackage);
                     // Declared outside the inner block so that the unlocking object lives until
                     // the new package has been added and saved.
                     std::optional<UnlockedElement> unlocked;
                     if (unlock) {
                       unlocked.emplace(infoElement, slot.member);
                       infoElement->Refresh();
                     }
                     found = AddPackage(*children, slot.defaultName);
                     Save(*found);
                     // Relocking comes after Save, because adding below the information package
                     // needs its element unlocked.
                     if (unlocked) unlocked->Relock();
                   }
                   // Assigned only after the new package is saved, so a raise while adding leaves
                   // the slot's previous package in place.
                   slot.package = found;
                 }
                 // For the trash, the old handle is dropped before the check for an empty package,
                 // so it does not outlive its package when the lookup gives none.
                 if (slot.trash) slot.handle = 0;
                 if (!slot.package) return false;
                 // A read-only file refuses the write; the element then stays as the file has it.
                 const std::string step = std::string(slot.member) + " Locked";
                 // The step has a guard and a log name of its own, so a refused lock does not keep
                 // the handle from being set or turn the answer to false.
                 GuardStep(Handler{step}, [&] { LockIfUnlocked(*ElementOf(*slot.package)); });
                 slot.handle = IDFuctory::NewTLAID(TypePackage, slot.package->get_PackageID());
                 return true;
               });
}

bool TLManager::SetWorkPackage(const std::string& packageGUID) {
  GlobalVariables& g = Globals();
  return SetDefaultablePackage(packageGUID,
                               {"TLManager::SetWorkPackage", kWorkPackage, g.WorkPackage, g.WorkPackageTLAID, false});
}

// The default name comes from the text table, so which package is found or created depends on the
// texts handed over before this call.
bool TLManager::SetTrashPackage(const std::string& packageGUID) {
  GlobalVariables& g = Globals();
  return SetDefaultablePackage(packageGUID, {"TLManager::SetTrashPackage", g.LocalizedTextTable[kTrashNameText],
                                             g.TrashPackage, g.TrashPackageTLAID, true});
}

// Unlike the work and trash packages, this one is never created: "0" only searches the direct
// children of the first model by name. RootPackage must be set before, because the result is
// checked against it.
bool TLManager::SetUsecasePackage(const std::string& packageGUID) {
  return Guard(Handler{"TLManager::SetUsecasePackage", &last_}, false, [&] {
    if (packageGUID != "0") {
      UseCasePackage = Repository().GetPackageByGuid(packageGUID);
    } else {
      auto model = Repository().get_Models()->GetAt(0).As<tool::IPackage>();
      if (!model) Raise(kErrObjectNotSet);
      com::ComPtr<tool::ICollection> children = model->get_Packages();
      children->Refresh();
      const std::string& name = Globals().LocalizedTextTable[kUseCaseNameText];
      for (int32_t i = 0, n = children->get_Count(); i < n; ++i) {
        auto child = children->GetAt(i).As<tool::IPackage>();
        if (child && child->get_Name() == name) {
          UseCasePackage = child;
          break;
        }
      }
    }
    // The handle of the former package is dropped before the checks. GetUsecasePackage stores a
    // new one when it makes the object.
    UseCaseTLAID = 0;
    if (!UseCasePackage) return false;
    if (!RootPackage) Raise(kErrObjectNotSet);
    int32_t useCaseId = UseCasePackage->get_PackageID();
    int32_t rootId = RootPackage->get_PackageID();
    // The two trees must not contain each other. If the root is package 5 with parent 3, a
    // use-case package 9 below 5 gives "ERR:403", and choosing package 3 gives "ERR:477". Both
    // cases drop the package again.
    if (HasAncestor(useCaseId, rootId)) {
      UseCasePackage.Reset();
      last_.Set("ERR:403");
      return false;
    }
    if (HasAncestor(rootId, useCaseId)) {
      UseCasePackage.Reset();
      last_.Set("ERR:477");
      return false;
    }
    last_.Clear();
    return true;
  });
}

// Answers 0 when the root and the work and trash packages are set, 1 when no root could be set
// from the stored option, and 2 when a root named by the project path, or the work or trash
// package, fails. A 2 replaces an earlier 1. InfoPackage must be set before the call.
int16_t TLManager::ReadSpecialPackageIDs() {
  com::ComPtr<tool::ICollection> tags = ElementOf(*InfoPackage)->get_TaggedValues();
  tags->Refresh();
  // Leaves value untouched when the tag is missing. Since one variable serves all the options, it
  // may still hold the previous option's text, so the answer must be tested before value is used.
  auto option = [&](const char* name, std::string& value) {
    com::ComPtr<tool::ITaggedValue> tag = OptionTags::Find(*tags, name);
    if (tag) value = OptionTags::Text(*tag);
    return static_cast<bool>(tag);
  };

  int16_t result = 0;
  std::string rootItem = RootPackageLookup::GetDorvaneRootFromPath(projectPath_);
  std::string value;
  // A root named in the project path takes precedence over the stored option. If it can't be set,
  // the method ends here and the other packages are not read.
  if (!rootItem.empty()) {
    std::string guid = RootPackageLookup::GetPackageGUIDFromNameString(rootItem, last_);
    if (guid.empty() || !SetRootPackage(guid)) return 2;
  } else {
    bool present = option("RootPackageID", value);
    result = present && SetRootPackage(value) ? 0 : 1;
  }
  // Comes after the root, which SetUsecasePackage needs. The use-case package is optional, so its
  // failure does not change the result.
  if (option("UseCasePackageID", value)) SetUsecasePackage(value);
  // A missing option and a GUID that can't be set both lead to the default package. Only when that
  // fails too is the result 2.
  if (!option("WorkPackageID", value) || !SetWorkPackage(value))
    if (!SetWorkPackage("0")) result = 2;
  if (!option("TrashPackageID", value) || !SetTrashPackage(value))
    if (!SetTrashPackage("0")) result = 2;
  return result;
}

TLAID TLManager::GetRootPackageTLAID() const { return Globals().RootPackageTLAID; }

// The getters: the registered object of the stored handle, else one made from the stored tool
// package and registered; adjust(object, made) marks it as its role needs.
namespace {

com::ComPtr<_Package> SpecialPackageObject(const char* member, LastError& last,
                                           const com::ComPtr<tool::IPackage>& package, TLAID& handle,
                                           const std::function<void(Package&, bool)>& adjust) {
  return Guard(Handler{member, &last}, com::ComPtr<_Package>(), [&] {
    com::ComPtr<com::IDispatch> found = DataFactory::GetByTLAID(handle);
    // An object of another class under this handle counts as not found, as does an empty lookup,
    // and a new Package is then made.
    com::ComPtr<Package> object(dynamic_cast<Package*>(found.Get()));
    bool made = false;
    if (!object) {
      // With neither object nor package the answer is empty, and the last error keeps its text.
      if (!package) return com::ComPtr<_Package>();
      object = com::MakeCom<Package>();
      object->SetAttributes(package);
      DataFactory::RegisterObject(AsDispatch(object.Get()));
      // Storing the new object's handle lets the next call find the registered object instead of
      // making a second one.
      handle = object->get_TLAID();
      made = true;
    }
    adjust(*object, made);
    last.Clear();
    return com::ComPtr<_Package>(object.Get());
  });
}

}  // namespace

com::ComPtr<_Package> TLManager::GetUsecasePackage() {
  return SpecialPackageObject("TLManager::GetUsecasePackage", last_, UseCasePackage, UseCaseTLAID,
                              [](Package& p, bool made) {
                                // An object that was already registered keeps its flag as it is.
                                if (made) p.SetIsTopPackage(true);
                              });
}

com::ComPtr<_Package> TLManager::GetTrashPackage() {
  GlobalVariables& g = Globals();
  return SpecialPackageObject("TLManager::GetTrashPackage", last_, g.TrashPackage, g.TrashPackageTLAID,
                              [](Package& p, bool) {
                                // Applied to found objects too, so a package registered earlier
                                // with a parent is also cut off from it here.
                                p.put_ParentTLAID(0);
                                p.SetIsTopPackage(true);
                              });
}

com::ComPtr<_Package> TLManager::GetWorkPackage() {
  GlobalVariables& g = Globals();
  return SpecialPackageObject("TLManager::GetWorkPackage", last_, g.WorkPackage, g.WorkPackageTLAID,
                              [](Package& p, bool) { p.put_ParentTLAID(0); });
}

// ParentID -1 lists the models. Each entry is name, ID and number of direct children, each
// followed by a tab: a package "Work" with ID 12 and no children gives "Work\t12\t0\t", so the
// list also ends with a tab.
std::string TLManager::GetPackageList(int32_t ParentID) {
  return Guard(Handler{"TLManager::GetPackageList", &last_}, std::string(), [&] {
    bool models = ParentID == -1;
    com::ComPtr<tool::ICollection> packages =
        models ? Repository().get_Models() : Repository().GetPackageByID(ParentID)->get_Packages();
    std::string list;
    for (int32_t i = 0, n = packages->get_Count(); i < n; ++i) {
      auto package = packages->GetAt(i).As<tool::IPackage>();
      if (!package) continue;
      std::string name = package->get_Name();
      // The manager's own model is left out only among the models; a package of that name further
      // down is listed.
      if (models && name == kDorvaneModel) continue;
      list += name + "\t" + std::to_string(package->get_PackageID()) + "\t" +
              std::to_string(package->get_Packages()->get_Count()) + "\t";
    }
    last_.Clear();
    return list;
  });
}

// Tries the given parent first. If that fails, ParentID 1 gets a second attempt below the model
// "DorvaneData", and any other parent gives -1 with the failure's description as last error.
int32_t TLManager::CreatePackage(int32_t ParentID, const std::string& Name) {
  auto create = [&](int32_t parentId) {
    com::ComPtr<tool::IPackage> parent = Repository().GetPackageByID(parentId);
    com::ComPtr<tool::ICollection> children = parent->get_Packages();
    com::ComPtr<tool::IPackage> package = AddPackage(*children, Name);
    package->put_TreePos(children->get_Count());
    Save(*package);
    // Also removes the description that a failed first attempt left behind.
    last_.Clear();
    return package->get_PackageID();
  };
  const Handler handler{"TLManager::CreatePackage", &last_};
  try {
    return create(ParentID);
  } catch (...) {
    Failure failure = CurrentFailure();
    WriteErrorLine(handler.where, failure);
    last_.Set(failure.description);
    if (ParentID != kFallbackParentID) return -1;
  }
  return Guard(handler, int32_t{-1}, [&] {
    com::ComPtr<tool::ICollection> models = Repository().get_Models();
    models->Refresh();
    com::ComPtr<tool::IPackage> model = ChildByName(*models, kDataModel);
    if (!model) {
      model = AddPackage(*models, kDataModel);
      // The model must be saved first, because create looks it up again by its package ID.
      Save(*model);
    }
    return create(model->get_PackageID());
  });
}

}  // namespace tessaly
