// ItemList and ItemListCache.
#include "modelitems/itemlist.h"

#include <map>
#include <optional>

#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/tracelog.h"
#include "modelitems/item.h"
#include "modeltool/collection.h"
#include "modeltool/diagram.h"
#include "modeltool/element.h"
#include "modeltool/feature.h"
#include "modeltool/package.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// The name of the model that holds the system's own packages; it is not a model item.
constexpr std::string_view kOwnModelName = "Dorvane";
// Stands for the root both as a parent handle and as a tool id: Initialize leaves toolId at this
// value, and CollectItems tests it before it looks at the handle type.
constexpr int32_t kRootParent = -1;

// Walks a collection by index, passing every member of interface I to visit.
template <class I, class Visit>
void Walk(const com::ComPtr<tool::ICollection>& collection, Visit&& visit) {
  if (!collection) return;
  for (int32_t i = 0, n = collection->get_Count(); i < n; ++i) {
    com::ComPtr<I> member = collection->GetAt(i).template As<I>();
    if (member) visit(*member);
  }
}

}  // namespace

// The index one past the end is a quiet end mark. With three items, 0 to 2 give items, 3 gives
// null and clears the last error, and -1 or 4 raise, which Guard turns into null with the error
// kept.
com::ComPtr<com::IDispatch> ItemList::GetAt(int32_t index) {
  return Guard(Handler{"ItemList::GetAt", &m_LastError}, com::ComPtr<com::IDispatch>(), [&] {
    if (index < 0 || index > static_cast<int32_t>(m_Items.size())) Raise(kErrSubscript);
    m_LastError.Clear();
    if (index == static_cast<int32_t>(m_Items.size())) return com::ComPtr<com::IDispatch>();
    return m_Items[static_cast<size_t>(index)];
  });
}

// An empty list that was initialized answers 0 without an error. A list that was neither
// initialized nor added to also answers 0, but through the raise, so only the last error tells the
// two apart.
int32_t ItemList::Count() {
  return Guard(Handler{"ItemList::Count", &m_LastError}, int32_t{0}, [&] {
    if (!m_Initialized && m_Items.empty()) Raise(kErrObjectNotSet);
    m_LastError.Clear();
    return static_cast<int32_t>(m_Items.size());
  });
}

bool ItemList::Add(com::ComPtr<com::IDispatch> element) {
  return Guard(Handler{"ItemList::Add", &m_LastError}, false, [&] {
    if (!element) Raise(kErrObjectNotSet);
    // Read before the push: the element is moved from there, and a failed read leaves the list as
    // it was.
    int32_t tpos = com::GetProperty(element.Get(), "Tpos").ToInt32();
    m_Items.push_back(std::move(element));
    m_MaxTpos = tpos;
    m_LastError.Clear();
    return true;
  });
}

// Splits the handle into its type bits and the tool's id: a handle made from TypeItemElement and 7
// yields just these two again. The root has to be tested first, since -1 has every bit set and
// would not mask to a valid type. A handle with a text key fails in the conversion to a number.
bool ItemList::Initialize(int32_t parentTLAID) {
  return Guard(Handler{"ItemList::Initialize", &m_LastError}, false, [&] {
    int32_t handleType = TypeItemPackage;
    int32_t toolId = kRootParent;
    if (parentTLAID != kRootParent) {
      handleType = parentTLAID & kObjectTypeMask;
      toolId = IDFuctory::GetTLID(parentTLAID).ToInt32();
    }
    // Refused before the clear below, so a list filled earlier keeps its items.
    if (handleType != TypeItemPackage && handleType != TypeItemElement) {
      TraceLog("ItemList::Initialize No Package, No Element");
      return false;
    }
    m_Items.clear();
    // Set before the walk. If the walk raises, Initialize answers false but the items collected up
    // to then remain, and Count reports them.
    m_Initialized = true;
    bool done = CollectItems(handleType, toolId);
    m_LastError.Clear();
    return done;
  });
}

bool ItemList::CollectItems(int32_t handleType, int32_t toolId) {
  // The item is filled before it is registered, so a new one whose maker raises never enters the
  // identity map. For a known handle the same object is refilled and appended.
  auto append = [&](int32_t kind, int32_t objectId, auto&& make) {
    int32_t tlaid = IDFuctory::NewTLAID(kind, objectId);
    com::ComPtr<Item> item = ItemForHandle(tlaid);
    make(*item);
    com::ComPtr<com::IDispatch> asDispatch(static_cast<_Item*>(item.Get()));
    DataFactory::RegisterObject(asDispatch);
    // Add reports failure by its result instead of raising. Raising again with its text makes
    // Initialize fail instead of leaving a gap in the list.
    if (!Add(asDispatch)) Raise(kErrObjectNotSet, m_LastError.Text());
  };
  auto diagram = [&](tool::IDiagram& d) {
    append(TypeItemDiagram, d.get_DiagramID(), [&](Item& i) { Item::MakeDiagramItem(i, d); });
  };
  auto package = [&](tool::IPackage& p) {
    append(TypeItemPackage, p.get_PackageID(), [&](Item& i) { Item::MakePackageItem(i, p); });
  };
  auto element = [&](tool::IElement& e) {
    append(TypeItemElement, e.get_ElementID(), [&](Item& i) { Item::MakeElementItem(i, e); });
  };

  if (toolId == kRootParent) {
    Walk<tool::IPackage>(Repository().get_Models(), [&](tool::IPackage& model) {
      if (model.get_Name() != kOwnModelName) package(model);
    });
  } else if (handleType == TypeItemPackage) {
    com::ComPtr<tool::IPackage> owner = Repository().GetPackageByID(toolId);
    // Only objects without an owning element belong to the package's list. An element with
    // ParentID 42 is skipped here and turns up in the list made for element 42.
    Walk<tool::IDiagram>(owner->get_Diagrams(), [&](tool::IDiagram& d) {
      if (d.get_ParentID() == 0) diagram(d);
    });
    Walk<tool::IPackage>(owner->get_Packages(), package);
    Walk<tool::IElement>(owner->get_Elements(), [&](tool::IElement& e) {
      if (e.get_ParentID() == 0) element(e);
    });
  } else {
    com::ComPtr<tool::IElement> owner = Repository().GetElementByID(toolId);
    // Compared with each diagram's and element's ParentID below, so that only direct children are
    // listed.
    int32_t ownerId = owner->get_ElementID();
    Walk<tool::IDiagram>(owner->get_Diagrams(), [&](tool::IDiagram& d) {
      if (d.get_ParentID() == ownerId) diagram(d);
    });
    Walk<tool::IElement>(owner->get_Elements(), [&](tool::IElement& e) {
      if (e.get_ParentID() == ownerId) element(e);
    });
    Walk<tool::IAttribute>(owner->get_Attributes(), [&](tool::IAttribute& a) {
      append(TypeItemAttribute, a.get_ID(), [&](Item& i) { Item::MakeAttributeItem(i, a); });
    });
    Walk<tool::IMethod>(owner->get_Methods(), [&](tool::IMethod& m) {
      append(TypeItemMethod, m.get_ID(), [&](Item& i) { Item::MakeOperationItem(i, m); });
    });
  }
  m_LastError.Clear();
  return true;
}

const com::DispatchTable<ItemList>& ItemList::Table() {
  using Id = ItemListDispId;
  auto id = [](Id i) { return static_cast<com::DISPID>(i); };
  static const com::DispatchTable<ItemList> table{
      com::Property("MaxTpos", id(Id::MaxTpos), &ItemList::get_MaxTpos, &ItemList::put_MaxTpos),
      com::Method("GetAt", id(Id::GetAt), &ItemList::GetAt),
      com::Method("Count", id(Id::Count), &ItemList::Count),
      com::Method("GetLastError", id(Id::GetLastError), &ItemList::GetLastError),
      com::Method("Add", id(Id::Add), &ItemList::Add),
      com::Method("Initialize", id(Id::Initialize), &ItemList::Initialize),
  };
  return table;
}

namespace ItemListCache {
namespace {

// An absent map means no Reset has happened yet, and GetItemList then gives nothing and sets no
// error. An empty map is a working cache that fills on demand.
struct CacheState {
  std::optional<std::map<int32_t, com::ComPtr<ItemList>>> lists;
  LastError last;
};

CacheState& State() {
  static CacheState state;
  return state;
}

}  // namespace

// Drops the cache's references only: a list that a caller still holds lives on with its old
// contents. The last error is not cleared.
bool Reset() {
  State().lists.emplace();
  return true;
}

std::string GetLastError() { return State().last.Text(); }

com::ComPtr<ItemList> GetItemList(int32_t parentTLAID) {
  CacheState& s = State();
  if (!s.lists) return {};
  if (auto found = s.lists->find(parentTLAID); found != s.lists->end()) return found->second;
  auto list = com::MakeCom<ItemList>();
  // The failed list is dropped, so its reason is copied first. As no entry is stored, the next
  // call for this parent tries again.
  if (!list->Initialize(parentTLAID)) {
    s.last.Set(list->GetLastError());
    return {};
  }
  s.lists->emplace(parentTLAID, list);
  return list;
}

void CacheAllItemList() { CacheAllItemListSub(kRootParent); }

// Goes from the root to the models and on to the packages below them, and relies on GetItemList to
// store each list. Lists already cached are walked again but not rebuilt. A package whose list
// cannot be made is logged and left, and the caller's loop goes on with its siblings.
void CacheAllItemListSub(int32_t parentTLAID) {
  GuardStep(Handler{"ItemListCache::CacheAllItemListSub", &State().last}, [&] {
    com::ComPtr<ItemList> list = GetItemList(parentTLAID);
    if (!list) {
      TraceLog("ItemListCache::CacheAllItemListSub itemlist Is Nothing");
      return;
    }
    for (int32_t i = 0; i < list->Count(); ++i) {
      int32_t tlaid = com::GetProperty(list->GetAt(i).Get(), "TLAID").ToInt32();
      // Only package items are followed, so the lists of elements stay to be made on demand.
      if ((tlaid & kObjectTypeMask) == TypeItemPackage) CacheAllItemListSub(tlaid);
    }
  });
}

}  // namespace ItemListCache

}  // namespace tessaly
