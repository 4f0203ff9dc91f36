/*
 * Reads a requirement's links to model items from the tool's repository and writes them back, as
 * connectors for elements and packages and as file entries for diagrams, attributes and methods.
 * ReferenceList::Initialize walks both stores and turns accepted entries into Reference objects,
 * sharing an unchanged one already registered under the same id. Edits and Delete touch memory and
 * set changed_; Update then picks the store from the type bits of itemTlaid_. Init must come
 * before filling or saving, since ownerId_ decides a connector's direction and goes into a file
 * entry's key.
 */
#include "attached/reference.h"

#include <vector>

#include "manager/savebatch.h"
#include "attached/itemkeys.h"
#include "attached/toolobjects.h"
#include "idmap/idfuctory.h"
#include "manager/globalvariables.h"
#include "manager/tracelog.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "platform/text/utf.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// How references are stored: the connector's direction and types, the stereotype that counts
// any connector, the file entries' URI heads and the positions of the entry type texts in the
// user-interface text table.
constexpr std::string_view kForward = "Source -> Destination";
constexpr std::string_view kRealisation = "Realisation";
constexpr std::string_view kDependency = "Dependency";
constexpr std::string_view kTrace = "trace";
constexpr std::string_view kUriHead = "UML:";
constexpr std::string_view kFiles = "Files";
// These index Globals().LocalizedTextTable when UpdateEntry stores the type text of a new entry,
// so they must move together with that table.
constexpr int kAttributeText = 51;
constexpr int kOperationText = 52;
constexpr int kDiagramText = 53;

// A TLAID carries its object type in the bits under kObjectTypeMask. ItemKeys::NumberOf gives the
// number that the repository calls expect.
int32_t TypeOf(int32_t tlaid) { return tlaid & kObjectTypeMask; }
bool IsConnectorKind(int32_t tlaid) { return TypeOf(tlaid) == TypeItemElement || TypeOf(tlaid) == TypeItemPackage; }
// Saving searches for and creates this one type. Reading is wider: SetConnector accepts both types
// in either mode.
std::string_view ConnectorType() { return Globals().SysMLMode ? kDependency : kRealisation; }
const char* Flag(bool value) { return value ? "True" : "False"; }

// The element lies in the requirements tree: a package on the way up is the tree's root.
// A package that cannot be found counts as inside.
bool InRequirementsTree(tool::IElement& element) {
  // Without a configured root this is 0, which the loop cannot match because it ends at package 0,
  // so the walk answers false at the top. With root 5, an element in package 9 whose parent is 5
  // matches on the second round.
  const int32_t root = Globals().RootPackageTLAID ? ItemKeys::NumberOf(Globals().RootPackageTLAID) : 0;
  int32_t packageId = element.get_PackageID();
  while (packageId != 0) {
    if (packageId == root) return true;
    com::ComPtr<tool::IPackage> package;
    // Swallowing the error keeps one unreadable parent package from aborting the reading of a
    // whole list.
    try {
      package = Repository().GetPackageByID(packageId);
    } catch (const com::Error&) {
    }
    if (!package) return true;
    packageId = package->get_ParentID();
  }
  return false;
}

// The feature of the element (found by GUID) whose GUID is featureGuid; none when absent.
template <class Feature>
com::ComPtr<Feature> FeatureOf(const std::string& elementGuid, const std::string& featureGuid, bool methods) {
  // The methods flag must agree with Feature. Entries that do not convert to Feature are skipped,
  // so a mismatch would look like an absent feature.
  com::ComPtr<tool::IElement> element = Repository().GetElementByGuid(elementGuid);
  if (!element) return {};
  com::ComPtr<tool::ICollection> features = methods ? element->get_Methods() : element->get_Attributes();
  features->Refresh();
  for (int32_t i = 0; i < features->get_Count(); ++i) {
    auto feature = features->GetAt(i).As<Feature>();
    if (feature && feature->get_GUID() == featureGuid) return feature;
  }
  return {};
}

}  // namespace

int32_t Reference::get_ParentTLAID() { return ItemKeys::Requirement(ownerId_); }

// Sets changed_ so that Update writes the text. Reading from the repository uses SetStoredComment
// instead, which leaves the flag alone.
void Reference::put_Comment(const std::string& value) {
  comment_ = value;
  changed_ = true;
}

void Reference::put_Stereotype(const std::string& value) {
  stereotype_ = value;
  changed_ = true;
}

// True for elements and packages only, as their connectors carry a stereotype while UpdateEntry
// writes none.
bool Reference::get_IsActiveStereotype() { return IsConnectorKind(itemTlaid_); }

// The objectid tells how to read id: 0 means it already is a TLAID, while the tool's object types
// mark a repository number, so otPackage with 7 becomes the TLAID of package 7. Setting an item
// also lifts a pending Delete, so the next Update saves the reference.
com::Variant Reference::SetReferenceItemIDs(int32_t objectid, int32_t id, const std::string& guid) {
  switch (objectid) {
    case 0: itemTlaid_ = id; break;
    case tool::otElement: itemTlaid_ = IDFuctory::NewTLAID(TypeItemElement, id); break;
    case tool::otPackage: itemTlaid_ = IDFuctory::NewTLAID(TypeItemPackage, id); break;
    case tool::otDiagram: itemTlaid_ = IDFuctory::NewTLAID(TypeItemDiagram, id); break;
    case tool::otAttribute: itemTlaid_ = IDFuctory::NewTLAID(TypeItemAttribute, id); break;
    case tool::otMethod: itemTlaid_ = IDFuctory::NewTLAID(TypeItemMethod, id); break;
    default: break;
  }
  itemGuid_ = guid;
  deleted_ = false;
  changed_ = true;
  return {};
}

// Binds the reference to its requirement and marks it unchanged, but leaves item, comment and
// stored_ as they are. ReferenceList::Add depends on this when it calls Init on a reference that
// is already filled.
bool Reference::Init(int32_t elementID) {
  ownerId_ = elementID;
  changed_ = false;
  return true;
}

// The stored entry stays until Update runs. Without changed_, Update would return before it looks
// at deleted_.
bool Reference::Delete() {
  deleted_ = true;
  changed_ = true;
  return true;
}

// A false result makes Initialize skip the connector. Clearing stored_ first ensures that an early
// return leaves it false.
bool Reference::SetConnector(const com::ComPtr<tool::IConnector>& connector) {
  stored_ = false;
  if (connector->get_Direction() != kForward) return false;
  // The client end is tried as the item first. With ownerId_ 12, client 40 and supplier 12 give
  // item 40 and direction_ false; client 12 and supplier 40 give item 40 and direction_ true, but
  // only while the bidirectional flag is on.
  int32_t otherId = connector->get_ClientID();
  direction_ = false;
  if (otherId == ownerId_) {
    if (!Globals().ReferenceBidirectionRealizationFlag) return false;
    otherId = connector->get_SupplierID();
    direction_ = true;
  }
  com::ComPtr<tool::IElement> other = ToolObject::Element(otherId);
  const std::string type = connector->get_Type();
  if (connector->get_Stereotype() != kTrace && type != kDependency && type != kRealisation) return false;
  const std::string otherType = other->get_Type();
  // The quotes make the search match a whole quoted name and not part of a longer one. A listed
  // type is rejected only inside the requirements tree; the same type elsewhere is still a valid
  // item.
  if (Globals().TargetObjectTypes.find("'" + otherType + "'") != std::string::npos && InRequirementsTree(*other))
    return false;
  if (otherType != "Package") {
    itemTlaid_ = IDFuctory::NewTLAID(TypeItemElement, otherId);
    itemGuid_ = other->get_ElementGUID();
  } else {
    // The connector knows a package by its element number, but the TLAID needs the package number.
    // The search therefore goes through the children of the containing package: if element 31
    // belongs to package 7, the 7 goes into the TLAID.
    com::ComPtr<tool::ICollection> children = Repository().GetPackageByID(other->get_PackageID())->get_Packages();
    for (int32_t i = 0; i < children->get_Count(); ++i) {
      auto child = children->GetAt(i).As<tool::IPackage>();
      com::ComPtr<tool::IElement> childElement = child ? child->get_Element() : com::ComPtr<tool::IElement>();
      if (childElement && childElement->get_ElementID() == otherId) {
        itemTlaid_ = IDFuctory::NewTLAID(TypeItemPackage, child->get_PackageID());
        itemGuid_ = child->get_PackageGUID();
        break;
      }
    }
  }
  comment_ = connector->get_Notes();
  stereotype_ = connector->get_Stereotype();
  // Initialize looks up registered references by this same key, so both places must build it
  // alike.
  tlaid_ = IDFuctory::NewTLAID(TypeReference, connector->get_ConnectorID());
  changed_ = false;
  stored_ = true;
  return true;
}

// Exceptions are traced and turned into false, so one unreadable entry is skipped and the rest of
// the list still loads.
bool Reference::SetURI(const std::string& uri) {
  try {
    stored_ = false;
    // A name such as UML:8:X splits into UML, 8 and X, where the second piece selects the item's
    // kind. Attributes and methods need a fourth piece, as the third holds the owning element's
    // GUID.
    std::vector<std::string> parts = ItemKeys::Pieces(uri, ":");
    if (parts.size() < 3) return false;
    if (parts[1] == "8") {
      com::ComPtr<tool::IDiagram> diagram = Repository().GetDiagramByGuid(parts[2]);
      if (diagram) {
        itemTlaid_ = IDFuctory::NewTLAID(TypeItemDiagram, diagram->get_DiagramID());
        itemGuid_ = diagram->get_DiagramGUID();
      }
    } else if ((parts[1] == "23" || parts[1] == "24") && parts.size() >= 4) {
      const bool methods = parts[1] == "24";
      com::ComPtr<tool::IFeature> feature = methods ? com::ComPtr<tool::IFeature>(FeatureOf<tool::IMethod>(parts[2], parts[3], true))
                                                    : com::ComPtr<tool::IFeature>(FeatureOf<tool::IAttribute>(parts[2], parts[3], false));
      if (feature) {
        itemTlaid_ = IDFuctory::NewTLAID(methods ? TypeItemMethod : TypeItemAttribute, feature->get_ID());
        itemGuid_ = feature->get_GUID();
      }
    } else {
      return false;
    }
    // Reached with 0 when the kind is known but the item no longer exists. The test counts on
    // itemTlaid_ being 0 on entry, as it is for the new objects made in Initialize.
    if (itemTlaid_ == 0) return false;
    // The key is built from the requirement as well as the name, so two requirements that refer to
    // one diagram have separate keys.
    tlaid_ = IDFuctory::NewTLAID(TypeReference, ItemKeys::OfEntry(ownerId_, uri));
    stored_ = true;
    changed_ = false;
    return true;
  } catch (...) {
    Failure failure = CurrentFailure();
    TraceLog("Reference::SetURI ErrHandler [" + std::to_string(failure.number) + "][" + failure.description + "][" +
             uri + "]");
    return false;
  }
}

// Must produce exactly the form that SetURI splits, because UpdateEntry finds stored entries by
// comparing this text.
std::string Reference::GetURI() {
  const int32_t key = ItemKeys::NumberOf(itemTlaid_);
  std::string uri;
  switch (TypeOf(itemTlaid_)) {
    case TypeItemDiagram:
      uri = "UML:8:" + Repository().GetDiagramByID(key)->get_DiagramGUID();
      break;
    case TypeItemAttribute: {
      com::ComPtr<tool::IAttribute> attribute = Repository().GetAttributeByID(key);
      uri = "UML:23:" + ToolObject::Element(attribute->get_ParentID())->get_ElementGUID() + ":" + attribute->get_GUID();
      break;
    }
    case TypeItemMethod: {
      com::ComPtr<tool::IMethod> method = Repository().GetMethodByID(key);
      uri = "UML:24:" + ToolObject::Element(method->get_ParentID())->get_ElementGUID() + ":" + method->get_GUID();
      break;
    }
    default:
      break;
  }
  TraceLog("Reference::GetURI result = [" + uri + "][" + std::to_string(itemTlaid_) + "][" + std::to_string(key) + "]");
  return uri;
}

// Returns false before changing the repository when the package cannot be an end or the connector
// to delete is not found; Update then keeps changed_ set.
bool Reference::UpdateConnector() {
  TraceLog(std::string("Reference::Update CONNECTOR ") + Flag(deleted_));
  const int32_t key = ItemKeys::NumberOf(itemTlaid_);
  int32_t itemElementId = key;
  if (TypeOf(itemTlaid_) == TypeItemPackage) {
    com::ComPtr<tool::IPackage> package = Repository().GetPackageByID(key);
    // Connectors join elements, so a package is replaced by its element: package 7 with element 31
    // gives itemElementId 31. A package without a parent has no place as an end and is refused.
    if (package->get_ParentID() == 0) {
      TraceLog("Reference::Update Error Project Root Package Can't Rererence");
      last_.Set("MSG:558");
      return false;
    }
    com::ComPtr<tool::IElement> element = package->get_Element();
    if (!element) {
      TraceLog("Reference::Update Error No Element Package Can't Rererence");
      last_.Set("MSG:559:" + package->get_Name());
      return false;
    }
    itemElementId = element->get_ElementID();
  }
  // Applies only when the caller gave no stereotype. Order matters: the testcase check overrides
  // the UseCase result, so a use case marked testcase gets verify, and satisfy remains for the
  // other items.
  if (Globals().SysMLMode && stereotype_.empty()) {
    com::ComPtr<tool::IElement> item = ToolObject::Element(itemElementId);
    if (item->get_Type() == "UseCase") stereotype_ = "refine";
    if (valdo::text::EqualsNoCase(item->get_Stereotype(), "testcase")) stereotype_ = "verify";
    if (stereotype_.empty()) stereotype_ = "satisfy";
  }

  com::ComPtr<tool::ICollection> connectors = ToolObject::Element(ownerId_)->get_Connectors();
  connectors->Refresh();
  // A reference read from a connector that runs from the requirement is looked for in that
  // direction; otherwise its save would add a second connector beside it.
  const int32_t source = direction_ ? ownerId_ : itemElementId;
  const int32_t target = direction_ ? itemElementId : ownerId_;
  int32_t position = -1;
  com::ComPtr<tool::IConnector> connector;
  for (int32_t i = 0; i < connectors->get_Count() && position < 0; ++i) {
    auto candidate = connectors->GetAt(i).As<tool::IConnector>();
    // The supplier is compared only when the requirement is the client, since many of its
    // connectors can share that end and differ only in the item.
    if (candidate && candidate->get_Direction() == kForward && candidate->get_ClientID() == source &&
        (!direction_ || candidate->get_SupplierID() == target) && candidate->get_Type() == ConnectorType()) {
      position = i;
      connector = candidate;
    }
  }

  if (deleted_) {
    if (position < 0) return false;
    connectors->DeleteAt(position, true);
    stored_ = false;
    return true;
  }
  const bool added = position < 0;
  // Ends, direction and type are set only on a new connector, which runs from the item to the
  // requirement. One that was found gets just its notes and stereotype updated.
  if (added) {
    connector = connectors->AddNew("", "Connector").As<tool::IConnector>();
    if (!connector) Raise(kErrObjectNotSet);
    connector->put_SupplierID(ownerId_);
    connector->put_ClientID(itemElementId);
    connector->put_Direction(std::string(kForward));
    connector->put_Type(std::string(ConnectorType()));
  }
  connector->put_Notes(comment_);
  connector->put_Stereotype(stereotype_);
  ToolObject::PutOptionalText(connector.Get(), "StereotypeEx", ToolObject::Has(connector.Get(), "StereotypeEx") ? stereotype_ : "");
  ToolObject::Save(connector.Get());
  // Read after the save, because the id is built from the connector's number. A connector that was
  // found leaves tlaid_ as it was.
  if (added) tlaid_ = IDFuctory::NewTLAID(TypeReference, connector->get_ConnectorID());
  // Registration lets a later Initialize find this object by its id and share it.
  DataFactory::RegisterObject(AsDispatch());
  stored_ = true;
  return true;
}

// The entry is found by exact comparison with the rebuilt URI, so even a deletion first has to
// resolve the item through GetURI.
bool Reference::UpdateEntry() {
  TraceLog(std::string("Reference::Update URI ") + Flag(deleted_));
  const std::string uri = GetURI();
  com::ComPtr<tool::ICollection> files = ToolObject::Collection(ToolObject::Element(ownerId_).Get(), kFiles);
  files->Refresh();
  int32_t position = -1;
  com::ComPtr<com::IDispatch> entry;
  for (int32_t i = 0; i < files->get_Count() && position < 0; ++i) {
    com::ComPtr<com::IDispatch> candidate = ToolObject::EntryAt(*files, i);
    if (ToolObject::Text(candidate.Get(), "Name") == uri) {
      position = i;
      entry = candidate;
    }
  }
  if (deleted_) {
    if (position < 0) return false;
    files->DeleteAt(position, true);
    stored_ = false;
    // Comes after DeleteAt, so a delete that throws leaves the id in place.
    IDFuctory::RemoveTLAID(tlaid_);
    return true;
  }
  const std::string key = ItemKeys::OfEntry(ownerId_, uri);
  if (position < 0) {
    entry = files->AddNew("", "File");
    if (!entry) Raise(kErrObjectNotSet);
    ToolObject::Put(entry.Get(), "Name", com::Variant(uri));
    const int text = TypeOf(itemTlaid_) == TypeItemDiagram     ? kDiagramText
                     : TypeOf(itemTlaid_) == TypeItemAttribute ? kAttributeText
                                                               : kOperationText;
    ToolObject::Put(entry.Get(), "Type", com::Variant(Globals().LocalizedTextTable[text]));
    tlaid_ = IDFuctory::NewTLAID(TypeReference, key);
  } else if (tlaid_ != 0) {
    // An id already given out is kept and tied to the current key, so callers that hold it need
    // not learn a new one.
    IDFuctory::SetTLID(tlaid_, key);
  } else {
    tlaid_ = IDFuctory::NewTLAID(TypeReference, key);
  }
  ToolObject::Put(entry.Get(), "Notes", com::Variant(comment_));
  ToolObject::Save(entry.Get());
  DataFactory::RegisterObject(AsDispatch());
  stored_ = true;
  return true;
}

// Clears changed_ only after success, so a failed save can be repeated. A reference deleted before
// it was ever stored has nothing to remove and succeeds at once.
bool Reference::Update() {
  return Guard(Handler{"Reference::Update", &last_}, false, InOneWrite([&] {
    if (!changed_) return true;
    if (deleted_ && !stored_) {
      changed_ = false;
      return true;
    }
    const bool done = IsConnectorKind(itemTlaid_) ? UpdateConnector() : UpdateEntry();
    if (!done) return false;
    changed_ = false;
    return true;
  }));
}

// Late-bound callers reach the members by these names and numbers. The numbers must stay unique in
// the table, and changing one breaks callers that kept it.
const com::DispatchTable<Reference>& Reference::Table() {
  using R = Reference;
  static const com::DispatchTable<Reference> table{
      com::Property("ParentTLAID", 1, &R::get_ParentTLAID),
      com::Property("Comment", 2, &R::get_Comment, &R::put_Comment),
      com::Property("Stereotype", 3, &R::get_Stereotype, &R::put_Stereotype),
      com::Property("IsActiveStereotype", 4, &R::get_IsActiveStereotype),
      com::Property("ReferenceItemTLAID", 5, &R::get_ReferenceItemTLAID),
      com::Property("ReferenceItemGUID", 6, &R::get_ReferenceItemGUID),
      com::Property("RequirementTlaid", 7, &R::get_RequirementTlaid),
      com::Property("TLAID", 8, &R::get_TLAID),
      com::Property("Direction", 9, &R::get_Direction),
      com::Method("GetLastError", 10, &R::GetLastError),
      com::Method("SetReferenceItemIDs", 11, &R::SetReferenceItemIDs),
      com::Method("Init", 12, &R::Init),
      com::Method("Update", 13, &R::Update),
      com::Method("Delete", 14, &R::Delete),
      com::Method("IsDeleted", 15, &R::IsDeleted),
  };
  return table;
}

// File entries fill the first slots and connectors follow. The element number is stored before the
// loops because Add hands it to Init for each reference.
bool ReferenceList::Initialize(int32_t elementID) {
  const std::string where = slots_.Where("Initialize");
  return Guard(slots_.On(where), false, [&] {
    elementId_ = elementID;
    slots_.Clear();
    com::ComPtr<tool::IElement> requirement = ToolObject::Element(elementID);
    auto keep = [&](TLAID tlaid, auto&& fill) {
      com::ComPtr<com::IDispatch> found = DataFactory::GetByTLAID(tlaid);
      auto* registered = dynamic_cast<Reference*>(found.Get());
      com::ComPtr<Reference> reference;
      // An unchanged registered object is shared as it stands and not filled again. One with
      // unsaved edits is left to its holders, and a separate object is read from the repository.
      // For that one, Init must precede fill, which depends on ownerId_.
      if (registered && !registered->IsChanged()) {
        reference = com::ComPtr<Reference>(registered);
      } else {
        reference = com::MakeCom<Reference>();
        reference->Init(elementID);
        if (!fill(*reference)) return;
      }
      Add(com::ComPtr<_Reference>(reference));
      DataFactory::RegisterObject(reference->AsDispatch());
    };

    // A tool without file entries holds no references to diagrams, attributes or methods.
    if (com::ComPtr<tool::ICollection> files = ToolObject::OptionalCollection(requirement.Get(), kFiles)) {
      for (int32_t i = 0; i < files->get_Count(); ++i) {
        com::ComPtr<com::IDispatch> entry = ToolObject::EntryAt(*files, i);
        const std::string name = ToolObject::Text(entry.Get(), "Name");
        // Ordinary files are passed over here. A name shorter than the head, such as UML, compares
        // unequal and is skipped too.
        if (name.compare(0, kUriHead.size(), kUriHead) != 0) continue;
        keep(IDFuctory::NewTLAID(TypeReference, ItemKeys::OfEntry(elementID, name)), [&](Reference& r) {
          r.SetStoredComment(ToolObject::Text(entry.Get(), "Notes"));
          return r.SetURI(name);
        });
      }
    }
    com::ComPtr<tool::ICollection> connectors = requirement->get_Connectors();
    connectors->Refresh();
    for (int32_t i = 0; i < connectors->get_Count(); ++i) {
      auto connector = ToolObject::EntryAt(*connectors, i).As<tool::IConnector>();
      if (!connector) continue;
      keep(IDFuctory::NewTLAID(TypeReference, connector->get_ConnectorID()),
           [&](Reference& r) { return r.SetConnector(connector); });
    }
    slots_.Last().Clear();
    return true;
  });
}

// The new reference is unchanged, so Update passes over it until a setter or SetReferenceItemIDs
// is called.
com::ComPtr<_Reference> ReferenceList::AddNew() {
  const std::string where = slots_.Where("AddNew");
  return Guard(slots_.On(where), com::ComPtr<_Reference>(), [&] {
    auto reference = com::MakeCom<Reference>();
    reference->Init(elementId_);
    slots_.Append(reference);
    slots_.Last().Clear();
    return com::ComPtr<_Reference>(reference);
  });
}

// The list uses members beyond the interface, so null or another implementation of _Reference
// raises a type mismatch.
bool ReferenceList::Add(com::ComPtr<_Reference> reference) {
  auto* own = dynamic_cast<Reference*>(reference.Get());
  if (!own) Raise(kErrTypeMismatch);
  own->Init(elementId_);
  slots_.Append(com::ComPtr<Reference>(own));
  return true;
}

// Stops at the first failure and takes over its error text. References saved earlier stay written,
// and a repeated call passes over them because their changed_ is cleared.
bool ReferenceList::Update() {
  for (int32_t i = 0; i < slots_.Size(); ++i) {
    Reference* reference = slots_.At(i);
    if (reference && !reference->Update()) {
      slots_.Last().Set(reference->GetLastError());
      return false;
    }
  }
  return true;
}

// Compares the referenced item's id, not the reference's own TLAID; no match gives null.
com::ComPtr<_Reference> ReferenceList::GetByTLAID(int32_t tlaid) {
  int32_t at = slots_.Find([&](Reference& r) { return r.get_ReferenceItemTLAID() == tlaid; });
  return at < 0 ? com::ComPtr<_Reference>() : com::ComPtr<_Reference>(slots_.At(at));
}

// GUIDs are compared as plain text, so letter case and braces must agree.
com::ComPtr<_Reference> ReferenceList::GetByGUID(const std::string& guid) {
  int32_t at = slots_.Find([&](Reference& r) { return r.get_ReferenceItemGUID() == guid; });
  return at < 0 ? com::ComPtr<_Reference>() : com::ComPtr<_Reference>(slots_.At(at));
}

const com::DispatchTable<ReferenceList>& ReferenceList::Table() {
  using L = ReferenceList;
  static const com::DispatchTable<ReferenceList> table{
      com::Method("GetAt", 1, &L::GetAt),
      com::Method("Count", 2, &L::Count),
      com::Method("GetLastError", 3, &L::GetLastError),
      com::Method("AddNew", 4, &L::AddNew),
      com::Method("Add", 5, &L::Add),
      com::Method("Initialize", 6, &L::Initialize),
      com::Method("Update", 7, &L::Update),
      com::Method("GetByTLAID", 8, &L::GetByTLAID),
      com::Method("GetByGUID", 9, &L::GetByGUID),
  };
  return table;
}

}  // namespace tessaly
