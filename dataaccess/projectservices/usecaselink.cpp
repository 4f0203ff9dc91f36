/*
 * Finds, recognises and draws the connector that ties a requirement to its use case in the
 * modelling tool. SysMLMode, read from the globals on each call, picks the form, so
 * IsLinkConnector recognises what AddLink has drawn as long as the mode stays the same.
 */
#include "projectservices/usecaselink.h"

#include "idmap/idfuctory.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "modeltool/collection.h"
#include "modeltool/connector.h"
#include "modeltool/element.h"

namespace tessaly::usecaselink {

namespace {

// The link connector's form, part of the model the tool shows.
constexpr const char* kForward = "Source -> Destination";
constexpr const char* kRealisation = "Realisation";
constexpr const char* kSysMLLinkType = "Dependency";
constexpr const char* kSysMLLinkStereotype = "refine";

}  // namespace

com::ComPtr<tool::IElement> ElementOf(TLAID handle) {
  int32_t id = IDFuctory::GetTLID(handle).ToInt32();
  // Id 0 stands for no element, so the tool is not asked; a lookup that throws ends the same way,
  // and callers must test the pointer.
  if (id == 0) return {};
  try {
    return Repository().GetElementByID(id);
  } catch (...) {
    return {};
  }
}

bool Joins(tool::IConnector& c, int32_t a, int32_t b) {
  return (c.get_ClientID() == a && c.get_SupplierID() == b) || (c.get_ClientID() == b && c.get_SupplierID() == a);
}

bool IsLinkConnector(tool::IConnector& c) {
  if (Globals().SysMLMode) return c.get_Type() == kSysMLLinkType && c.get_Stereotype() == kSysMLLinkStereotype;
  return c.get_Type() == kRealisation;
}

bool IsRealisationOf(tool::IConnector& c, int32_t useCaseId) {
  return c.get_Type() == kRealisation && c.get_Direction() == kForward && c.get_SupplierID() == useCaseId;
}

void AddLink(tool::ICollection& requirementConnectors, int32_t useCaseId) {
  bool sysml = Globals().SysMLMode;
  auto link = requirementConnectors.AddNew("", sysml ? kSysMLLinkType : kRealisation).As<tool::IConnector>();
  if (!link) Raise(kErrObjectNotSet);
  link->put_SupplierID(useCaseId);
  link->put_Direction(kForward);
  // Set before Update so that it is saved with the rest; without it IsLinkConnector would not
  // match in SysML mode.
  if (sysml) link->put_Stereotype(kSysMLLinkStereotype);
  if (!link->Update()) Raise(1, link->GetLastError());
}

}  // namespace tessaly::usecaselink
