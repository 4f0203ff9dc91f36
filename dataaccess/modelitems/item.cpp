// Item: the makers, one per kind of model object.
#include "modelitems/item.h"

#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "modeltool/collection.h"
#include "modeltool/diagram.h"
#include "modeltool/element.h"
#include "modeltool/feature.h"
#include "modeltool/package.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The style extension of a diagram that the requirements profile draws.
constexpr std::string_view kExtendedDiagramMarker = "KDGDgm=Extended::";

// The tool reports owner id 0 for an object that has no owning element. That case keeps the handle
// 0, so a ParentTLAID of 0 means "no owning element" and never names an element with id 0.
int32_t OwnerHandle(int32_t elementId) {
  return elementId == 0 ? 0 : IDFuctory::NewTLAID(TypeItemElement, elementId);
}

// A null collection counts as 0, so the sums below need no null test per kind.
int32_t CountOf(const com::ComPtr<tool::ICollection>& c) { return c ? c->get_Count() : 0; }

}  // namespace

// Reusing the registered object is what makes a refill visible to its holders. An object that does
// not answer _Item is passed over and a new Item is made. The static_cast is unchecked: it relies
// on Item being the class behind a registered _Item.
com::ComPtr<Item> ItemForHandle(int32_t tlaid) {
  if (com::ComPtr<com::IDispatch> known = DataFactory::GetByTLAID(tlaid)) {
    if (auto item = known.As<_Item>()) return com::ComPtr<Item>(static_cast<Item*>(item.Get()));
  }
  return com::MakeCom<Item>();
}

// The item may be a registered one that already holds values, so fields with no counterpart in a
// diagram are cleared or zeroed rather than skipped.
void Item::MakeDiagramItem(Item& item, tool::IDiagram& d) {
  item.TLAID = IDFuctory::NewTLAID(TypeItemDiagram, d.get_DiagramID());
  item.ParentTLAID = OwnerHandle(d.get_ParentID());
  item.Tpos = 0;
  item.ObjectType = d.get_ObjectType();
  item.DiagramOriginalType = d.get_Type() + " Diagram";
  item.ElementType = item.DiagramOriginalType;
  std::string style = d.get_StyleEx();
  // For a Custom diagram whose style holds "KDGDgm=Extended::Requirements;" the text between
  // marker and semicolon is taken, giving "Requirements Diagram", while DiagramOriginalType stays
  // "Custom Diagram". Without the marker or the closing semicolon both fields stay equal.
  if (size_t at = style.find(kExtendedDiagramMarker); at != std::string::npos) {
    size_t from = at + kExtendedDiagramMarker.size();
    if (size_t end = style.find(';', from); end != std::string::npos)
      item.ElementType = style.substr(from, end - from) + " Diagram";
  }
  item.Stereotype.clear();
  item.Name = d.get_Name();
  item.Alias.clear();
  item.Phase.clear();
  item.Version = d.get_Version();
  item.Author = d.get_Author();
  item.Notes = d.get_Notes();
  item.GUID = d.get_DiagramGUID();
  item.ChildCount = 0;
  item.IsRoot = false;
}

void Item::MakePackageItem(Item& item, tool::IPackage& p) {
  item.TLAID = IDFuctory::NewTLAID(TypeItemPackage, p.get_PackageID());
  // A nested package gets 0 here too, so this field cannot tell a model from a package below one;
  // IsRoot does.
  item.ParentTLAID = 0;
  item.Tpos = p.get_TreePos();
  item.ObjectType = p.get_ObjectType();
  item.ElementType = "Package";
  item.Stereotype.clear();
  item.Name = p.get_Name();
  item.Alias = p.get_Alias();
  item.Phase.clear();
  item.Version = p.get_Version();
  item.Author.clear();
  item.Notes = p.get_Notes();
  item.GUID = p.get_PackageGUID();
  item.ChildCount = CountOf(p.get_Packages()) + CountOf(p.get_Elements()) + CountOf(p.get_Diagrams());
  item.IsRoot = p.get_ParentID() == 0;
}

// Name decides between two ways of reading the remaining fields. The usual one lets an error of
// the tool leave the maker, with the fields written so far already changed; the one for unnamed
// objects carries on past errors.
void Item::MakeElementItem(Item& item, tool::IElement& e) {
  item.TLAID = IDFuctory::NewTLAID(TypeItemElement, e.get_ElementID());
  item.ParentTLAID = OwnerHandle(e.get_ParentID());
  item.Tpos = e.get_TreePos();
  item.ObjectType = e.get_ObjectType();
  item.ElementType = e.get_Type();
  item.Stereotype = e.get_Stereotype();
  item.Name = e.get_Name();
  if (item.Name.empty() && item.ElementType == "Object") {
    // From here on a failure is passed over: the fields concerned keep their previous values.
    try {
      // An unnamed object classified by Pump becomes ":Pump". If the lookup throws, the assignment
      // does not happen, and the name stays the empty one read above, not one from an earlier
      // filling.
      item.Name = ":" + Repository().GetElementByID(e.get_ClassifierID())->get_Name();
    } catch (...) {
    }
    // Each field has its own try, so one failing getter does not stop the reads after it. The
    // value is read before the field is assigned; on a new item a failed read therefore leaves the
    // default.
    auto keep = [](auto&& read, auto& field) {
      try {
        field = read();
      } catch (...) {
      }
    };
    keep([&] { return e.get_Alias(); }, item.Alias);
    keep([&] { return e.get_Phase(); }, item.Phase);
    keep([&] { return e.get_Version(); }, item.Version);
    keep([&] { return e.get_Author(); }, item.Author);
    keep([&] { return e.get_Notes(); }, item.Notes);
    keep([&] { return e.get_ElementGUID(); }, item.GUID);
    // The four counts form one read: if one of them fails, the whole previous ChildCount is kept,
    // not a partial sum.
    keep([&] {
      return CountOf(e.get_Elements()) + CountOf(e.get_Diagrams()) + CountOf(e.get_Attributes()) +
             CountOf(e.get_Methods());
    }, item.ChildCount);
    item.IsRoot = false;
    return;
  }
  item.Alias = e.get_Alias();
  item.Phase = e.get_Phase();
  item.Version = e.get_Version();
  item.Author = e.get_Author();
  item.Notes = e.get_Notes();
  item.GUID = e.get_ElementGUID();
  item.ChildCount = CountOf(e.get_Elements()) + CountOf(e.get_Diagrams()) + CountOf(e.get_Attributes()) +
                    CountOf(e.get_Methods());
  item.IsRoot = false;
}

// Attributes and operations differ here only in kind and handleType, which have to be passed as a
// matching pair. The handle type also keeps an attribute and an operation with the same tool id
// apart.
void Item::MakeFeatureItem(Item& item, tool::IFeature& f, const char* kind, int32_t handleType) {
  item.TLAID = IDFuctory::NewTLAID(handleType, f.get_ID());
  item.ParentTLAID = OwnerHandle(f.get_ParentID());
  item.Tpos = f.get_Pos();
  item.ObjectType = f.get_ObjectType();
  item.ElementType = kind;
  item.Stereotype = f.get_Stereotype();
  item.Name = f.get_Name();
  item.Alias = f.get_Alias();
  item.Phase.clear();
  item.Version.clear();
  item.Author.clear();
  item.Notes = f.get_Notes();
  item.GUID = f.get_GUID();
  item.ChildCount = 0;
  item.IsRoot = false;
}

void Item::MakeAttributeItem(Item& item, tool::IAttribute& a) { MakeFeatureItem(item, a, "Attribute", TypeItemAttribute); }

void Item::MakeOperationItem(Item& item, tool::IMethod& m) { MakeFeatureItem(item, m, "Operation", TypeItemMethod); }

// Built on the first call and shared by all items. The properties are given getters only, so
// callers by name cannot write them. ItemList::Add reads "Tpos" and the cache fill reads "TLAID"
// by these names, so a renamed entry would break both at run time.
const com::DispatchTable<Item>& Item::Table() {
  using Id = ItemDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  static const com::DispatchTable<Item> table{
      com::Property("TLAID", id(Id::TLAID), &Item::get_TLAID),
      com::Property("ParentTLAID", id(Id::ParentTLAID), &Item::get_ParentTLAID),
      com::Property("GUID", id(Id::GUID), &Item::get_GUID),
      com::Property("Tpos", id(Id::Tpos), &Item::get_Tpos),
      com::Property("ObjectType", id(Id::ObjectType), &Item::get_ObjectType),
      com::Property("ElementType", id(Id::ElementType), &Item::get_ElementType),
      com::Property("Stereotype", id(Id::Stereotype), &Item::get_Stereotype),
      com::Property("DiagramOriginalType", id(Id::DiagramOriginalType), &Item::get_DiagramOriginalType),
      com::Property("Name", id(Id::Name), &Item::get_Name),
      com::Property("Alias", id(Id::Alias), &Item::get_Alias),
      com::Property("Phase", id(Id::Phase), &Item::get_Phase),
      com::Property("Version", id(Id::Version), &Item::get_Version),
      com::Property("Author", id(Id::Author), &Item::get_Author),
      com::Property("Notes", id(Id::Notes), &Item::get_Notes),
      com::Property("ChildCount", id(Id::ChildCount), &Item::get_ChildCount),
      com::Method("GetLastError", id(Id::GetLastError), &Item::GetLastError),
      com::Method("GetIsRoot", id(Id::GetIsRoot), &Item::GetIsRoot),
  };
  return table;
}

}  // namespace tessaly
