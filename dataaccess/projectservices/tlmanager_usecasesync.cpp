// The requirements tree and the use-case tree kept in step: each requirement (package) gets a
// use case (package) linked by its UseCaseRefID tag and a link connector, or the other way.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "idcounter/tlidcounter.h"
#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "modeltool/collection.h"
#include "modeltool/connector.h"
#include "modeltool/element.h"
#include "modeltool/package.h"
#include "open/userinterface.h"
#include "package/package.h"
#include "package/packagecollection.h"
#include "projectservices/usecaselink.h"
#include "refdata/tlacollection.h"

namespace tessaly {

using GlobalFunctions::RemoveIDFromName;
using GlobalFunctions::SplitIDFromName;

namespace {

// The link tag's name, stored in projects.
constexpr const char* kLinkTag = "UseCaseRefID";
constexpr int32_t kTowardsRequirements = 1;
constexpr int32_t kAlwaysNew = 2;

// Text table entries: the rating words and the placeholder notes.
constexpr int kRatingHigh = 1, kRatingMedium = 2, kRatingLow = 3;
constexpr int kPlaceholderNotes[] = {59, 60, 64, 65};

// Elements done in the running synchronisation: the host's window counts them and may repaint
// between them.
int32_t elementsDone = 0;

void ElementDone() { UserInterface::ElementDone(++elementsDone); }

TLIDCounter& UseCaseCounter() {
  auto* counter = dynamic_cast<TLIDCounter*>(Globals().UseCaseIDCounter.Get());
  if (!counter) Raise(kErrObjectNotSet);
  return *counter;
}

template <class Each>
void ForEachElement(tool::IPackage& package, Each&& each) {
  com::ComPtr<TLACollection> elements = GetPackageCollectionModule::GetPackageCollection(package);
  for (int32_t i = 0, n = elements->Count(); i < n; ++i)
    if (auto e = elements->GetAt(i).As<tool::IElement>()) each(*e);
}

template <class Each>
void ForEachChildPackage(tool::IPackage& package, Each&& each) {
  com::ComPtr<tool::ICollection> children = package.get_Packages();
  children->Refresh();
  for (int32_t i = 0, n = children->get_Count(); i < n; ++i)
    if (auto p = children->GetAt(i).As<tool::IPackage>()) each(*p);
}

std::string TagValue(tool::IElement& element) {
  auto tag = element.get_TaggedValues()->GetByName(kLinkTag).As<tool::ITaggedValue>();
  return tag ? tag->get_Value() : std::string();
}

void AddTag(tool::IElement& element, const std::string& guid) {
  auto tag = element.get_TaggedValues()->AddNew(kLinkTag, "TaggedValue").As<tool::ITaggedValue>();
  if (!tag) Raise(kErrObjectNotSet);
  tag->put_Value(guid);
  if (!tag->Update()) Raise(1, tag->GetLastError());
}

void DeleteTags(tool::IElement& element) {
  com::ComPtr<tool::ICollection> tags = element.get_TaggedValues();
  tags->Refresh();
  for (int32_t i = 0, n = tags->get_Count(); i < n; ++i) {
    auto tag = tags->GetAt(i).As<tool::ITaggedValue>();
    if (tag && tag->get_Name() == kLinkTag) tags->DeleteAt(i, false);
  }
}

com::ComPtr<tool::IElement> ElementByGuid(const std::string& guid) {
  if (guid.empty()) return {};
  try {
    return Repository().GetElementByGuid(guid);
  } catch (...) {
    return {};
  }
}

com::ComPtr<tool::IPackage> PackageByGuid(const std::string& guid) {
  if (guid.empty()) return {};
  try {
    return Repository().GetPackageByGuid(guid);
  } catch (...) {
    return {};
  }
}

int32_t IdOf(tool::IElement& element) { return element.get_ElementID(); }
int32_t IdOf(tool::IPackage& package) { return package.get_PackageID(); }

// The items of one package (its elements of a type, or its child packages) by their keys (a
// name, a link tag), first in tree order first, from one read of the package: a walk of the
// package for each lookup read all of it again, as many reads as the package has items,
// squared. The run tells it what it renames, links and adds. Where it can no longer tell which
// of two items comes first (an added one beside another of its key), or a step failed half
// way, it reads the package again.
template <class Item>
class FirstInTreeOrder {
 public:
  using Visit = std::function<void(Item&)>;
  using Read = std::function<void(const Visit&)>;
  using Key = std::function<std::string(Item&)>;

  FirstInTreeOrder(Read read, std::vector<Key> keys) : read_(std::move(read)), keys_(std::move(keys)) {}

  // The items whose key `key` is `value`.
  std::vector<com::ComPtr<Item>> Find(size_t key, const std::string& value) {
    if (!current_) Load();
    std::vector<com::ComPtr<Item>> found;
    if (auto ids = byKey_[key].find(value); ids != byKey_[key].end())
      for (int32_t id : ids->second) found.push_back(entries_.at(id).item);
    return found;
  }

  // The item was added to the package after the read, or the package's item was renamed or
  // linked; an item of another package is no candidate.
  void Written(Item& item, bool added) {
    if (!current_) return;
    if (added)
      Place(item, kUnknownPlace);
    else if (auto entry = entries_.find(IdOf(item)); entry != entries_.end())
      Place(item, entry->second.order);
  }

  void Forget() { current_ = false; }

 private:
  static constexpr size_t kUnknownPlace = SIZE_MAX;
  struct Entry {
    com::ComPtr<Item> item;  // the object last written through: it holds what was written
    std::vector<std::string> keys;
    size_t order = kUnknownPlace;
  };

  void Load() {
    entries_.clear();
    byKey_.assign(keys_.size(), {});
    current_ = true;
    size_t order = 0;
    read_([&](Item& item) { Place(item, order++); });
  }

  void Place(Item& item, size_t order) {
    const int32_t id = IdOf(item);
    Entry& entry = entries_[id];
    for (size_t k = 0; k < entry.keys.size(); ++k) std::erase(byKey_[k][entry.keys[k]], id);
    entry.item = com::ComPtr<Item>(&item);
    entry.order = order;
    entry.keys.clear();
    for (size_t k = 0; k < keys_.size(); ++k) {
      entry.keys.push_back(keys_[k](item));
      std::vector<int32_t>& ids = byKey_[k][entry.keys.back()];
      auto at = ids.end();  // a read places each item after the others
      while (at != ids.begin() && entries_.at(*(at - 1)).order > order) --at;
      ids.insert(at, id);
      if (ids.size() > 1 && entries_.at(ids.back()).order == kUnknownPlace) current_ = false;
    }
  }

  Read read_;
  std::vector<Key> keys_;
  bool current_ = false;
  std::unordered_map<int32_t, Entry> entries_;
  std::vector<std::unordered_map<std::string, std::vector<int32_t>>> byKey_;
};

constexpr size_t kByName = 0, kByTag = 1;

// After a counterpart's attributes were set: a failed step may have left its object apart from
// its rows.
template <class Item>
void Synchronized(FirstInTreeOrder<Item>& items, Item& written, bool added, bool set) {
  if (set)
    items.Written(written, added);
  else
    items.Forget();
}

// The fields a requirement and its use case hold alike.
void CopySharedFields(tool::IElement& from, tool::IElement& to) {
  to.put_Author(from.get_Author());
  to.put_Phase(from.get_Phase());
  to.put_Priority(from.get_Priority());
  to.put_Status(from.get_Status());
  to.put_Version(from.get_Version());
}

bool IsTargetType(const std::string& type) {
  return Globals().TargetObjectTypes.find("'" + type + "'") != std::string::npos;
}

bool IsPlaceholder(const std::string& notes) {
  for (int entry : kPlaceholderNotes)
    if (!LocalizedText(entry).empty() && notes == LocalizedText(entry)) return true;
  return false;
}

com::ComPtr<tool::IElement> AddElement(tool::IPackage& package, const std::string& name, const std::string& type) {
  auto element = package.get_Elements()->AddNew(name, type).As<tool::IElement>();
  if (!element) Raise(kErrObjectNotSet);
  if (!element->Update()) Raise(1, element->GetLastError());
  return element;
}

com::ComPtr<tool::IPackage> AddPackage(tool::IPackage& parent, const std::string& name) {
  auto package = parent.get_Packages()->AddNew(name, "Package").As<tool::IPackage>();
  if (!package) Raise(kErrObjectNotSet);
  if (!package->Update()) Raise(1, package->GetLastError());
  return package;
}

// The new use cases show in the main program: its wrapper reads the tool's lists again.
void DropCachedLists(tool::IPackage& package) {
  auto held = DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypePackage, package.get_PackageID()));
  if (auto* wrapper = dynamic_cast<Package*>(held.Get())) wrapper->ClearChildCache();
}

// Requirement packages: the counterpart by tag, by name, or new; the tag set on the
// requirement package's element.
com::ComPtr<tool::IPackage> UseCasePackageFor(tool::IPackage& reqPackage, tool::IPackage& ucPackage, bool alwaysNew) {
  com::ComPtr<tool::IPackage> counterpart;
  com::ComPtr<tool::IElement> element = reqPackage.get_Element();
  if (!alwaysNew) {
    element->get_TaggedValues()->Refresh();
    std::string guid = TagValue(*element);
    if (!guid.empty()) {
      counterpart = PackageByGuid(guid);
      if (!counterpart) DeleteTags(*element);
    }
    if (!counterpart) {
      // The tool's lookup by name: a walk of the children read every one of them for each
      // requirement package, as many as the use-case package's children squared.
      counterpart = ucPackage.get_Packages()->GetByName(reqPackage.get_Name()).As<tool::IPackage>();
      if (counterpart) AddTag(*element, counterpart->get_PackageGUID());
    }
  }
  if (!counterpart) {
    counterpart = AddPackage(ucPackage, reqPackage.get_Name());
    AddTag(*element, counterpart->get_PackageGUID());
  }
  return counterpart;
}

// Keys of link tag and name: the requirement packages below one package.
FirstInTreeOrder<tool::IPackage> ChildPackagesOf(tool::IPackage& reqPackage) {
  return {[&reqPackage](const auto& visit) { ForEachChildPackage(reqPackage, visit); },
          {[](tool::IPackage& p) { return p.get_Name(); }, [](tool::IPackage& p) { return TagValue(*p.get_Element()); }}};
}

com::ComPtr<tool::IPackage> RequirementPackageFor(tool::IPackage& ucPackage, tool::IPackage& reqPackage,
                                                  FirstInTreeOrder<tool::IPackage>& children) {
  if (auto byTag = children.Find(kByTag, ucPackage.get_PackageGUID()); !byTag.empty()) return byTag.front();
  auto byName = children.Find(kByName, ucPackage.get_Name());
  const bool added = byName.empty();
  com::ComPtr<tool::IPackage> counterpart = added ? AddPackage(reqPackage, ucPackage.get_Name()) : byName.front();
  AddTag(*counterpart->get_Element(), ucPackage.get_PackageGUID());
  children.Written(*counterpart, added);
  return counterpart;
}

}  // namespace

bool TLManager::SynchronizeUsecase(int32_t SyncType, const std::string& reqType) {
  return Guard(Handler{"TLManager::SynchronizeUsecase", &last_}, false, [&] {
    if (!RootPackage) Raise(kErrObjectNotSet);
    if (!UseCasePackage) {
      // A reason the caller can show: the project names no use-case package yet.
      last_.Set(usecaselink::kMsgNoUseCasePackage);
      return false;
    }
    UseCaseCounter().GetNowCount();
    elementsDone = 0;
    bool ran = SynchronizeUseCaseRecursive(*RootPackage, *UseCasePackage, SyncType, reqType);
    // A failed step keeps its reason: the caller is told instead of seeing a clean run.
    if (!ran) return false;
    last_.Clear();
    return true;
  });
}

bool TLManager::SynchronizeUseCaseRecursive(tool::IPackage& reqPackage, tool::IPackage& ucPackage, int32_t kind,
                                            const std::string& reqType) {
  bool childrenRan = true;
  bool ran = Guard(Handler{"TLManager::SynchronizeUseCaseRecursive", &last_}, false, [&] {
    if (kind & kTowardsRequirements) {
      // Keys of name without its ID and of link tag.
      FirstInTreeOrder<tool::IElement> requirements(
          [&](const auto& visit) {
            ForEachElement(reqPackage, [&](tool::IElement& r) {
              if (r.get_Type() == "Requirement") visit(r);
            });
          },
          {[](tool::IElement& r) { return RemoveIDFromName(r.get_Name(), ""); }, &TagValue});
      ForEachElement(ucPackage, [&](tool::IElement& useCase) {
        if (useCase.get_Type() != "UseCase" || useCase.get_Name().empty()) return;
        const std::string guid = useCase.get_ElementGUID();
        com::ComPtr<tool::IElement> counterpart;
        if (auto byTag = requirements.Find(kByTag, guid); !byTag.empty()) counterpart = byTag.front();
        if (!counterpart) {
          for (const auto& r : requirements.Find(kByName, useCase.get_Name())) {
            std::string held = TagValue(*r);
            if (!held.empty()) {
              if (ElementByGuid(held)) continue;
              DeleteTags(*r);
            }
            counterpart = r;
            break;
          }
          if (counterpart) AddTag(*counterpart, guid);
        }
        const bool added = !counterpart;
        if (added) {
          counterpart = AddElement(reqPackage, useCase.get_Name(), "Requirement");
          AddTag(*counterpart, guid);
        }
        Synchronized(requirements, *counterpart, added, SetSyncAttributes(*counterpart, useCase, kind));
        ElementDone();
      });
      FirstInTreeOrder<tool::IPackage> children = ChildPackagesOf(reqPackage);
      ForEachChildPackage(ucPackage, [&](tool::IPackage& child) {
        com::ComPtr<tool::IPackage> counterpart = RequirementPackageFor(child, reqPackage, children);
        childrenRan = SynchronizeUseCaseRecursive(*counterpart, child, kind, reqType) && childrenRan;
      });
      return true;
    }
    const bool alwaysNew = (kind & kAlwaysNew) != 0;
    FirstInTreeOrder<tool::IElement> useCases(
        [&](const auto& visit) {
          ForEachElement(ucPackage, [&](tool::IElement& u) {
            if (u.get_Type() == "UseCase") visit(u);
          });
        },
        {[](tool::IElement& u) { return u.get_Name(); }});
    ForEachElement(reqPackage, [&](tool::IElement& requirement) {
      if (!IsTargetType(requirement.get_Type())) return;
      if (!reqType.empty() && requirement.get_Stereotype() != reqType) return;
      com::ComPtr<tool::IElement> counterpart;
      if (!alwaysNew) {
        std::string held = TagValue(requirement);
        if (!held.empty()) {
          counterpart = ElementByGuid(held);
          if (!counterpart) DeleteTags(requirement);
        }
        if (!counterpart) {
          auto byName = useCases.Find(kByName, RemoveIDFromName(requirement.get_Name(), ""));
          if (!byName.empty()) {
            counterpart = byName.front();
            AddTag(requirement, counterpart->get_ElementGUID());
          }
        }
      }
      const bool added = !counterpart;
      if (added) {
        counterpart = AddElement(ucPackage, "", "UseCase");
        AddTag(requirement, counterpart->get_ElementGUID());
      }
      Synchronized(useCases, *counterpart, added, SetSyncAttributes(requirement, *counterpart, kind));
      ElementDone();
    });
    ForEachChildPackage(reqPackage, [&](tool::IPackage& child) {
      com::ComPtr<tool::IPackage> counterpart = UseCasePackageFor(child, ucPackage, alwaysNew);
      childrenRan = SynchronizeUseCaseRecursive(child, *counterpart, kind, reqType) && childrenRan;
    });
    DropCachedLists(ucPackage);
    return true;
  });
  return ran && childrenRan;
}

bool TLManager::SetSyncAttributes(tool::IElement& requirement, tool::IElement& useCase, int32_t kind) {
  return Guard(Handler{"TLManager::SetSyncAttributes", &last_}, false, [&] {
    TLIDCounter& counter = UseCaseCounter();
    if (kind & kTowardsRequirements) {
      requirement.put_Name(RemoveIDFromName(useCase.get_Name(), counter.GetSuffix()));
      requirement.put_Notes(useCase.get_Notes());
      CopySharedFields(useCase, requirement);
      // The stand-in's element keeps the use case's rating in its difficulty field.
      const std::string rating = useCase.get_Difficulty();
      requirement.put_Difficulty(LocalizedText(rating == "3" ? kRatingHigh : rating == "1" ? kRatingLow : kRatingMedium));
      if (!requirement.Update()) Raise(1, requirement.GetLastError());
    } else {
      const std::string name = RemoveIDFromName(requirement.get_Name(), "");
      const std::string held = useCase.get_Name();
      std::string id, rest;
      if (!held.empty()) {
        bool split = SplitIDFromName(held, id, rest, counter.GetSuffix());
        useCase.put_Name(split ? counter.GetPrefix() + id + counter.GetSuffix() + name : name);
      } else if (counter.GetActive()) {
        useCase.put_Name(counter.GetPrefix() + counter.CountUP() + counter.GetSuffix() + name);
      } else {
        useCase.put_Name(name);
      }
      if (!IsPlaceholder(requirement.get_Notes())) useCase.put_Notes(requirement.get_Notes());
      CopySharedFields(requirement, useCase);
      const std::string difficulty = requirement.get_Difficulty();
      useCase.put_Difficulty(difficulty == LocalizedText(kRatingHigh) ? "3" : difficulty == LocalizedText(kRatingLow) ? "1" : "2");
      if (!useCase.Update()) Raise(1, useCase.GetLastError());
    }
    const int32_t r = requirement.get_ElementID(), u = useCase.get_ElementID();
    com::ComPtr<tool::ICollection> connectors = requirement.get_Connectors();
    for (int32_t i = 0, n = connectors->get_Count(); i < n; ++i) {
      auto c = connectors->GetAt(i).As<tool::IConnector>();
      if (c && usecaselink::Joins(*c, r, u)) return true;
    }
    usecaselink::AddLink(*connectors, u);
    return true;
  });
}

}  // namespace tessaly
