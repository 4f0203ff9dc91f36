// The schemes without state: the tool's counter, the category counters, the package counters.
#include "idcounter/autoidschemes.h"

#include "idcounter/tlidcounter.h"
#include "manager/datafactory.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/referencetexts.h"
#include "manager/tracelog.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "refdata/requirementcategory.h"
#include "tessaly/types.h"

namespace tessaly {

namespace {

using valdo::com::CallMethod;
using valdo::com::GetProperty;

// An unknown name and an object of another class both give null, because the cast of a null
// pointer is null. The pointer does not own the category; the count taken here ends on return.
RequirementCategory* CategoryNamed(const std::string& name) {
  com::ComPtr<com::IDispatch> found = GlobalFunctions::FindRequirementCategory(name, "", true);
  return dynamic_cast<RequirementCategory*>(found.Get());
}

// Gives null for a missing object as well as for a handle of something other than a package, and
// like CategoryNamed hands out no ownership.
Package* PackageAt(int32_t tlaid) {
  com::ComPtr<com::IDispatch> object = DataFactory::GetByTLAID(tlaid);
  return dynamic_cast<Package*>(object.Get());
}

}  // namespace

// Looked up at each call and not kept, so the schemes follow a change of the open project's
// counter.
TLIDCounter& RequirementCounter() {
  auto* counter = dynamic_cast<TLIDCounter*>(Globals().RequirementIDCounter.Get());
  if (!counter) Raise(kErrObjectNotSet);
  return *counter;
}

// --- the tool's own counter ---

std::string AutoIDCounterByTL::GetNewCounter(int32_t, const std::string&) { return RequirementCounter().GetCounter(); }

// The requirement is not used: parent and category have no influence on the number, so a null one
// is accepted here, unlike in the other schemes.
std::string AutoIDCounterByTL::CountUP(com::ComPtr<com::IDispatch>) { return RequirementCounter().CountUP(); }

// The empty answer means that the requirement keeps its ID; one counter serves every parent, so a
// move changes nothing.
std::string AutoIDCounterByTL::GetRenumberedID(int32_t, int32_t) { return {}; }

// Outside SysML mode the counter is switched on before it is updated, so that its Update already
// runs with the active state.
void AutoIDCounterByTL::Update() {
  TLIDCounter& counter = RequirementCounter();
  if (!Globals().SysMLMode) counter.SetActive(true);
  counter.Update();
}

// --- one counter per category ---

std::string AutoIDCounterByCategory::GetNewCounter(int32_t, const std::string& sCategoryName) {
  // An unknown category is only logged here, since this call merely shows an ID; CountUP raises in
  // the same case.
  RequirementCategory* category = CategoryNamed(sCategoryName);
  if (!category) {
    TraceLog("AutoIDCounterByCategory::Counter warning reqCategory is null. [" + sCategoryName + "]");
    return {};
  }
  return category->get_IDCounter();
}

// The category is found by the name that the requirement carries now, so the category must be set
// on it before the draw.
std::string AutoIDCounterByCategory::CountUP(com::ComPtr<com::IDispatch> req) {
  if (!req) Raise(kErrObjectNotSet);
  RequirementCategory* category = CategoryNamed(GetProperty(req.Get(), "RequirementCategoryName").ToString());
  if (!category) Raise(kErrObjectNotSet);
  return category->CountUP();
}

std::string AutoIDCounterByCategory::GetRenumberedID(int32_t, int32_t) { return {}; }

// --- one counter per package with its own counter ---

int32_t AutoIDCounterByPackage::FindAutoIDPackage(int32_t h) {
  if (h == 0) return 0;
  // A requirement has no counter of its own in this scheme, so the walk starts at its package;
  // from there on h is a package handle.
  if ((h & kObjectTypeMask) != TypePackage) {
    com::ComPtr<com::IDispatch> requirement = DataFactory::GetByTLAID(h);
    if (!requirement) Raise(kErrObjectNotSet);
    h = CallMethod(requirement.Get(), "GetParentPackageTLAID").ToInt32();
  }
  // The bound ends a walk over packages that form a circle, which would otherwise never reach 0.
  for (int depth = 0; h != 0; ++depth) {
    if (depth >= kMaxTreeDepth) Raise(kErrOverflow);
    Package* package = PackageAt(h);
    // A handle without a package object ends the walk as if the top were reached, whereas a
    // missing requirement above raises.
    if (!package) return 0;
    // The nearest package wins: with A over B over C, and the counter on in A and B only, a handle
    // in C gives B.
    if (package->GetPackageAutoIDEnable()) return h;
    h = package->GetParentPackageTLAID();
  }
  return 0;
}

std::string AutoIDCounterByPackage::GetNewCounter(int32_t ParentTLAID, const std::string&) {
  int32_t found = FindAutoIDPackage(ParentTLAID);
  return found ? PackageAt(found)->GetPackageAutoIDCounter() : std::string();
}

// Without a counting package on the way up the answer is "" and nothing is advanced.
std::string AutoIDCounterByPackage::CountUP(com::ComPtr<com::IDispatch> req) {
  if (!req) Raise(kErrObjectNotSet);
  int32_t found = FindAutoIDPackage(CallMethod(req.Get(), "GetParentPackageTLAID").ToInt32());
  return found ? PackageAt(found)->CountUpAutoIDCounter() : std::string();
}

// A new ID is drawn only when the target has a counting package and it differs from the one before
// the move. Moving between two subpackages that both use their parent's counter gives "", as does
// moving to where no counter applies; coming from such a place draws one.
std::string AutoIDCounterByPackage::GetRenumberedID(int32_t oldParentTLAID, int32_t newParentTLAID) {
  int32_t from = FindAutoIDPackage(oldParentTLAID);
  int32_t to = FindAutoIDPackage(newParentTLAID);
  if (to == 0) return {};
  Package* target = PackageAt(to);
  // The test for 0 must stay first, since PackageAt(0) would have no package to ask for its
  // handle.
  if (from == 0 || PackageAt(from)->get_TLAID() != target->get_TLAID()) return target->CountUpAutoIDCounter();
  return {};
}

// --- tables ---

namespace {

// Serves the schemes whose four methods have the same names and share the AutoIDSchemeDispId
// numbers; the hierarchy scheme also has properties and builds its own table.
template <class T>
com::DispatchTable<T> SchemeTable() {
  using Id = AutoIDSchemeDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  return com::DispatchTable<T>{
      com::Method("GetNewCounter", id(Id::GetNewCounter), &T::GetNewCounter),
      com::Method("CountUP", id(Id::CountUP), &T::CountUP),
      com::Method("GetRenumberedID", id(Id::GetRenumberedID), &T::GetRenumberedID),
      com::Method("Update", id(Id::Update), &T::Update),
  };
}

}  // namespace

// Each scheme keeps one table, built on the first call.
const com::DispatchTable<AutoIDCounterByTL>& AutoIDCounterByTL::Table() {
  static const auto table = SchemeTable<AutoIDCounterByTL>();
  return table;
}

const com::DispatchTable<AutoIDCounterByCategory>& AutoIDCounterByCategory::Table() {
  static const auto table = SchemeTable<AutoIDCounterByCategory>();
  return table;
}

const com::DispatchTable<AutoIDCounterByPackage>& AutoIDCounterByPackage::Table() {
  static const auto table = SchemeTable<AutoIDCounterByPackage>();
  return table;
}

}  // namespace tessaly
