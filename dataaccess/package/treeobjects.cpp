/*
 * Keeps one library object per tool object by asking the identity map before making a new one.
 * Both builders turn the tool ID into a handle, look it up, and on a miss create, fill and
 * register an object, in that order. ForEachChild then sorts a list's entries by their class for
 * callers that walk the tree.
 */
#include "package/treeobjects.h"

#include <string>

#include "elementlist/elementlist.h"
#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/tracelog.h"
#include "package/package.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace com = valdo::com;
namespace tool = valdo::modeltool;

com::ComPtr<Package> RegisteredPackage(int32_t packageId, const com::ComPtr<tool::IPackage>& known,
                                       const char* missLine) {
  com::ComPtr<com::IDispatch> found = DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, packageId));
  // An entry of another class counts as a miss, just as an empty result does.
  if (auto* package = dynamic_cast<Package*>(found.Get())) return com::ComPtr<Package>(package);
  if (missLine) TraceLog(std::string(missLine) + std::to_string(packageId) + "]");
  auto package = com::MakeCom<Package>();
  package->SetAttributes(known ? known : Repository().GetPackageByID(packageId));
  // Registered last, so that an error while filling leaves no half-filled package in the identity
  // map.
  DataFactory::RegisterObject(com::ComPtr<com::IDispatch>(static_cast<_Package*>(package.Get())));
  return package;
}

void ListRequirement(ElementList& list, int32_t elementId, com::ComPtr<tool::IElement> element, const char* missLine,
                     bool raiseMaxTpos) {
  com::ComPtr<com::IDispatch> found = DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeRequirement, elementId));
  auto* requirement = dynamic_cast<Requirement*>(found.Get());
  if (!requirement) {
    if (missLine) TraceLog(std::string(missLine) + std::to_string(elementId) + "]");
    if (!element) element = Repository().GetElementByID(elementId);
    // AddNew both creates the requirement and puts it in the list, which is why list.Add is called
    // just for one found in the identity map.
    com::ComPtr<com::IDispatch> added = list.AddNew(TypeRequirement);
    requirement = dynamic_cast<Requirement*>(added.Get());
    if (!requirement) Raise(kErrObjectNotSet, list.GetLastError());
    requirement->SetAttributes(element);
    DataFactory::RegisterObject(added);
    if (raiseMaxTpos) list.put_MaxTpos(requirement->get_Tpos());
  } else {
    list.Add(found);
  }
  // Runs for found and new requirements alike, after any registration.
  requirement->FillMissingDefaults();
}

void ForEachChild(_ElementList& list, const std::function<void(Requirement&)>& onRequirement,
                  const std::function<void(Package&)>& onPackage) {
  // The count is taken once, so entries appended by a callback are not visited. An entry that is
  // neither a requirement nor a package is passed over.
  for (int32_t i = 0, n = list.Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> child = list.GetAt(i);
    if (auto* requirement = dynamic_cast<Requirement*>(child.Get()))
      onRequirement(*requirement);
    else if (auto* package = dynamic_cast<Package*>(child.Get()))
      onPackage(*package);
  }
}

}  // namespace tessaly
