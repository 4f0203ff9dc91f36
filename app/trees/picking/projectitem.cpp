/*
 * Chooses the browser icon of a model element and reads its properties, from the data layer or
 * from fields filled beforehand. GetImageIndex asks the item for its object type, then only for
 * the property that type's icon depends on, and passes both to ProjectItemImageIndex, which picks
 * a fixed index or looks in one of two constant tables. The CProjectItem getters go through
 * CallDataLayer and Item(), so an empty pointer raises an error instead of being dereferenced. A
 * browser item needs a resolver to turn its tool id into a handle.
 */
#include "trees/picking/projectitem.h"

#include <map>
#include <stdexcept>

#include "data/datacallerror.h"

namespace dorvane {

namespace {

// Indices into the project-browser image list (bitmaps 243 then 292).
constexpr int kRootPackageImage = 1, kPackageImage = 4, kAttributeImage = 23, kOperationImage = 22,
              kElementImage = 25, kDiagramImage = 13;

const std::map<std::string, int>& ElementImages() {
  // Built once on the first call and handed out by reference, so a lookup copies nothing. Kinds
  // may share an icon: Class and Entity both give 5.
  static const std::map<std::string, int> images = {
      {"Class", 5},          {"Actor", 6},          {"UseCase", 7},       {"Interface", 8},
      {"ProvidedInterface", 8}, {"Requirement", 19}, {"Activity", 21},    {"Event", 198},
      {"Artifact", 82},      {"StateNode", 68},     {"MessageEndpoint", 68}, {"Sequence", 57},
      {"Task", 239},         {"Collaboration", 60}, {"Port", 95},         {"Part", 118},
      {"Signal", 196},       {"Change", 53},        {"Issue", 52},        {"Entity", 5},
      {"Screen", 11},        {"GUIElement", 16},    {"UMLDiagram", 99},   {"State", 20},
      {"Feature", 190},      {"Risk", 238}};
  return images;
}

const std::map<std::string, int>& DiagramImages() {
  static const std::map<std::string, int> images = {
      {"Logical Diagram", 175},        {"Package Diagram", 176},     {"Object Diagram", 177},
      {"Component Diagram", 178},      {"Deployment Diagram", 179},  {"Use Case Diagram", 180},
      {"Activity Diagram", 181},       {"CompositeStructure Diagram", 182},
      {"Statechart Diagram", 183},     {"Collaboration Diagram", 184}, {"Sequence Diagram", 185},
      {"Timing Diagram", 186},         {"InteractionOverview Diagram", 187},
      {"Custom Diagram", 188},         {"Analysis Diagram", 189}};
  return images;
}

int Lookup(const std::map<std::string, int>& table, const std::string& key, int fallback) {
  auto it = table.find(key);
  return it == table.end() ? fallback : it->second;
}

}  // namespace

// An element of type Requirement gives 19, while requirement in lower case misses the table and
// gives 25. A root package gives 1, another package 4. Arguments that the object type does not use
// are ignored.
int ProjectItemImageIndex(int32_t objectType, bool isRoot, const std::string& elementType,
                          const std::string& diagramOriginalType) {
  switch (objectType) {
    case kObjectPackage:
      return isRoot ? kRootPackageImage : kPackageImage;
    case kObjectAttribute:
      return kAttributeImage;
    case kObjectOperation:
      return kOperationImage;
    case kObjectElement:
      return Lookup(ElementImages(), elementType, kElementImage);
    case kObjectDiagram:
      // An extended diagram keeps the icon of the kind it was made from.
      return Lookup(DiagramImages(), diagramOriginalType, kDiagramImage);
    default:
      return -1;
  }
}

void ProjectItem::GetImageIndex(int& image, int& selectedImage) const {
  const int32_t type = GetObjectType();
  int index = -1;
  // Each branch reads just the property it needs, since for a CProjectItem every getter is a
  // separate data-layer call.
  switch (type) {
    case kObjectPackage: index = ProjectItemImageIndex(type, IsRoot(), {}, {}); break;
    case kObjectElement: index = ProjectItemImageIndex(type, false, GetElementType(), {}); break;
    case kObjectDiagram: index = ProjectItemImageIndex(type, false, {}, GetDiagramOriginalType()); break;
    default: index = ProjectItemImageIndex(type, false, {}, {}); break;
  }
  if (index < 0) return;
  image = selectedImage = index;
}

CProjectItem::CProjectItem(valdo::com::ComPtr<tessaly::_Item> item) : m_item(std::move(item)) {}

tessaly::_Item& CProjectItem::Item() const {
  if (!m_item) throw DataCallError(valdo::com::E_POINTER, "CProjectItem: no item", tessaly::_Item::kIID);
  return *m_item;
}

// Item() runs inside the lambda, so its null check also happens under CallDataLayer, like the
// property call itself.
#define ITEM_CALL(expr) CallDataLayer(tessaly::_Item::kIID, [&] { return Item().expr; })

std::string CProjectItem::GetAlias() const { return ITEM_CALL(get_Alias()); }
std::string CProjectItem::GetGUID() const { return ITEM_CALL(get_GUID()); }
std::string CProjectItem::GetElementType() const { return ITEM_CALL(get_ElementType()); }
std::string CProjectItem::GetStereotype() const { return ITEM_CALL(get_Stereotype()); }
int32_t CProjectItem::GetParentItemID() const { return ITEM_CALL(get_ParentTLAID()); }
// Here both ids come from the same property; a browser item returns its tool id from GetItemID and
// a resolved handle from GetTLAID.
int32_t CProjectItem::GetItemID() const { return ITEM_CALL(get_TLAID()); }
int32_t CProjectItem::GetTLAID() const { return ITEM_CALL(get_TLAID()); }
std::string CProjectItem::GetName() const { return ITEM_CALL(get_Name()); }
int32_t CProjectItem::GetObjectType() const { return ITEM_CALL(get_ObjectType()); }
int32_t CProjectItem::GetChildCount() const { return ITEM_CALL(get_ChildCount()); }
bool CProjectItem::IsRoot() const { return ITEM_CALL(GetIsRoot()); }
std::string CProjectItem::GetDiagramOriginalType() const { return ITEM_CALL(get_DiagramOriginalType()); }
#undef ITEM_CALL

int32_t CProjectBrowserItem::GetTLAID() const {
  // Tests the shared pointer first and then the function in it, because calling an empty
  // std::function throws.
  return m_resolver && *m_resolver ? (*m_resolver)(m_nObjectType, m_nItemID) : 0;
}

}  // namespace dorvane
