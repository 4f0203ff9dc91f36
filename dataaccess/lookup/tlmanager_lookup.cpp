// The manager's element lookups: handles to objects, and conversions between handles, the
// tool's IDs and GUIDs.
#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modelitems/item.h"
#include "modeltool/repository.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "platform/win/message_box.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

constexpr const char* kMessageCaption = "Dorvane";
constexpr int32_t kTypeMask = 0x7F000000;

// A plain model item built from the tool's object of the handle's type and tool ID; none for
// a type that is not a model item's.
com::ComPtr<com::IDispatch> BuildModelItem(TLAID handle) {
  int32_t toolId = IDFuctory::GetTLID(handle).ToInt32();
  tool::IRepository& repository = Repository();
  auto item = com::MakeCom<Item>();
  switch (handle & kTypeMask) {
    case TypeItemDiagram:
      if (auto diagram = repository.GetDiagramByID(toolId)) Item::MakeDiagramItem(*item, *diagram);
      else return {};
      break;
    case TypeItemPackage:
      if (auto package = repository.GetPackageByID(toolId)) Item::MakePackageItem(*item, *package);
      else return {};
      break;
    case TypeItemElement:
      if (auto element = repository.GetElementByID(toolId)) Item::MakeElementItem(*item, *element);
      else return {};
      break;
    case TypeItemAttribute:
      if (auto attribute = repository.GetAttributeByID(toolId)) Item::MakeAttributeItem(*item, *attribute);
      else return {};
      break;
    case TypeItemMethod:
      if (auto method = repository.GetMethodByID(toolId)) Item::MakeOperationItem(*item, *method);
      else return {};
      break;
    default:
      return {};
  }
  return com::ComPtr<com::IDispatch>(static_cast<_Item*>(item.Get()));
}

// The registered Package of the handle, or one made from the tool's package and registered.
com::ComPtr<com::IDispatch> RegisteredPackageObject(TLAID handle, int32_t tlid) {
  com::ComPtr<com::IDispatch> found = DataFactory::GetByTLAID(handle);
  if (found) return found;
  com::ComPtr<tool::IPackage> package = Repository().GetPackageByID(tlid);
  if (!package) return {};
  auto object = com::MakeCom<Package>();
  object->SetAttributes(package);
  com::ComPtr<com::IDispatch> dispatch(static_cast<_Package*>(object.Get()));
  DataFactory::RegisterObject(dispatch);
  return dispatch;
}

}  // namespace

com::ComPtr<com::IDispatch> TLManager::GetElementByTLAID(int32_t TLAID) {
  const Handler step{"TLManager::GetElementByTLAID", nullptr};
  com::ComPtr<com::IDispatch> object;
  GuardStep(step, [&] { object = DataFactory::GetByTLAID(TLAID); });
  if (!object && TLAID >= TypeItemDiagram) {
    GuardStep(step, [&] {
      object = BuildModelItem(TLAID);
      if (object) DataFactory::RegisterObject(object);
    });
  }
  if (!object) {
    GuardStep(step, [&] {
      TraceLog("TLManager::GetElementByTLAID Not Found Object");
      valdo::win::MessageBox(static_cast<valdo::win::HWND>(mainWindow_),
                             "Not Found Object (" + std::to_string(TLAID) + ")", kMessageCaption, valdo::win::MB_OK);
    });
  }
  return object;
}

std::string TLManager::packageTLIDtoGUID(int32_t packageTLID) {
  return Guard(Handler{"TLManager::packageTLIDtoGUID", &last_}, std::string("-1"), [&] {
    std::string guid = Repository().GetPackageByID(packageTLID)->get_PackageGUID();
    last_.Clear();
    return guid;
  });
}

int32_t TLManager::packageTLIDtoTLAID(int32_t tlid) {
  TLAID handle = IDFuctory::NewTLAID(TypePackage, tlid);
  RegisteredPackageObject(handle, tlid);
  return handle;
}

com::ComPtr<com::IDispatch> TLManager::GetPackageByTLID(int32_t tlid) {
  return RegisteredPackageObject(IDFuctory::NewTLAID(TypePackage, tlid), tlid);
}

int32_t TLManager::GetPackageTLAIDByName(const std::string& Name) {
  std::vector<TLAID> handles;
  try {
    handles = IDFuctory::GetTLAIDsOfType(TypePackage);
  } catch (...) {
    return 0;
  }
  for (TLAID handle : handles) {
    try {
      auto package = DataFactory::GetByTLAID(handle).As<_Package>();
      if (package && package->get_Name() == Name) return handle;
    } catch (...) {
      // a step that fails is passed over, as every other lookup of this member
    }
  }
  return 0;
}

std::string TLManager::GetElementGUIDByTLAID(int32_t TLAID) {
  return Guard(Handler{"TLManager::GetElementGUIDByTLAID", nullptr}, std::string(), [&] {
    com::ComPtr<com::IDispatch> object = DataFactory::GetByTLAID(TLAID);
    if (!object) return std::string("non");
    return com::GetProperty(object.Get(), "GUID").ToString();
  });
}

int32_t TLManager::GetElementTLIDByTLAID(int32_t TLAID) { return IDFuctory::GetTLID(TLAID).ToInt32(); }

int32_t TLManager::GetElementTLAIDByGUID(const std::string& sGUID) {
  com::ComPtr<tool::IElement> element = FindElementByGuid(sGUID);
  // Only a requirement gets a requirement handle: a handle made for another element (a
  // package's own element) would let a later lookup by its tool ID take it for a requirement.
  if (!element || !IsTargetObjectType(element->get_Type())) return 0;
  return IDFuctory::NewTLAID(TypeRequirement, element->get_ElementID());
}

int32_t TLManager::GetElementTLAIDByTLID(int32_t objType, int32_t tlid) {
  return IDFuctory::ExistsTLID(objType, tlid) ? IDFuctory::NewTLAID(objType, tlid) : 0;
}

int32_t TLManager::GetReferenceItemTLAID(int32_t objectid, int32_t ID) {
  // The tool's object-type codes of referenced items, as its model browser passes them.
  switch (objectid) {
    case 0:
      return ID;
    case 4:
      return IDFuctory::NewTLAID(TypeItemElement, ID);
    case 5:
      return IDFuctory::NewTLAID(TypeItemPackage, ID);
    case 8:
      return IDFuctory::NewTLAID(TypeItemDiagram, ID);
    case 23:
      return IDFuctory::NewTLAID(TypeItemAttribute, ID);
    case 24:
      return IDFuctory::NewTLAID(TypeItemMethod, ID);
    default:
      return 0;
  }
}

bool TLManager::RefreshIDCache() {
  TraceLog("TLManager::RefreshIDCache No Need Cache");
  return true;
}

}  // namespace tessaly
