// The manager's project options: tagged values of the information package's element, the
// option cache and list, the four special-package options, the member-tree text, the baseline
// name and the run-time flags.
#include <algorithm>
#include <array>
#include <vector>

#include "manager/textfunctions.h"
#include "manager/tlmanager.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "options/taggedvalues.h"
#include "options/unlockedelement.h"
#include "refdata/optionvalue.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// Options that are cached but never listed for the main program.
constexpr std::array<std::string_view, 10> kUnlistedOptions{
    "MembersTree", "AutoIDType", "IDSuffix", "IDHierarchyMasterCounter", "IDHierarchySeparator",
    "IDHierarchyChildFormat", "TrashPackageID", "RootPackageID", "WorkPackageID", "UseCasePackageID"};
constexpr std::string_view kTemplatePrefix = "Template_";

bool IsListed(const std::string& name) {
  // The comparison covers the first nine characters: "Template_List" is hidden, while "Templates"
  // differs in the ninth and stays listed.
  if (name.compare(0, kTemplatePrefix.size(), kTemplatePrefix) == 0) return false;
  return std::find(kUnlistedOptions.begin(), kUnlistedOptions.end(), name) == kUnlistedOptions.end();
}

// The special status an option name mirrors, or none.
std::string* MirroredStatus(const std::string& name) {
  // The result points into the process-wide globals, so a write through it changes the shared
  // status at once.
  auto& statuses = Globals().SpecialStatuses;
  if (name == "ApproveStatus") return &statuses.Approve;
  if (name == "FinishStatus") return &statuses.Finish;
  if (name == "InitialStatus") return &statuses.Initial;
  return nullptr;
}

// Turns a missing package or element into a raised error, so callers can dereference the result
// without a check.
com::ComPtr<tool::IElement> ElementOf(const com::ComPtr<tool::IPackage>& package) {
  if (!package) Raise(kErrObjectNotSet);
  com::ComPtr<tool::IElement> element = package->get_Element();
  if (!element) Raise(kErrObjectNotSet);
  return element;
}

com::ComPtr<tool::ICollection> RefreshedTags(tool::IElement& element) {
  com::ComPtr<tool::ICollection> tags = element.get_TaggedValues();
  // Refreshing before a search lets changes made by other writers show up and keeps the positions
  // used below current.
  tags->Refresh();
  return tags;
}

void DeleteDescending(tool::ICollection& tags, std::vector<int32_t>& positions) {
  // From the back, so that a tool that closes gaps at once keeps the other positions valid.
  std::sort(positions.rbegin(), positions.rend());
  for (int32_t at : positions) tags.DeleteAt(at, false);
}

}  // namespace

TLManager::~TLManager() {
  // Another manager may have become the active one since; its pointer must stay.
  if (Globals().ActiveManager == this) Globals().ActiveManager = nullptr;
}

bool TLManager::SetOption(const std::string& tagName, const std::string& tagValue) {
  GlobalVariables& g = Globals();
  // Both variables live outside the guarded body so that the failure hook can see how far the
  // write got.
  com::ComPtr<tool::IElement> element;
  bool unlocked = false;
  FailureHook hook = [&](const Failure&) {
    std::string locked = "False";
    // Reading the lock state calls the tool again and may fail too. Its own step keeps such a
    // failure from preventing the relock below.
    GuardStep(Handler{"TLManager::SetOption", nullptr}, [&] {
      if (element) locked = GlobalFunctions::BoolToString(element->get_Locked());
    });
    TraceLog("TLManager::SetOption Locked = [" + locked + "]");
    TraceLog("TLManager::SetOption tag = [" + tagName + "][" + tagValue + "]");
    // The information element stays locked in the tool whatever failed after unlocking it.
    if (unlocked) GuardStep(Handler{"TLManager::SetOption", nullptr}, [&] { element->put_Locked(true); });
  };
  return Guard(
      Handler{"TLManager::SetOption", &last_}, false,
      [&] {
        TraceLog("TLManager::SetOption [" + tagName + "][" + tagValue + "]");
        // This also creates a missing package, so the first option can be stored in a project that
        // has none.
        if (!InfoPackage) FindInfoPackage();
        if (std::string* status = MirroredStatus(tagName)) *status = tagValue;
        // One rule with the open's: only the exact text "false" turns IDs in names off, so the
        // flag after a write equals what the next open reads from the same stored text.
        if (tagName == "AddIDInDescription") g.AddIDInDescriptionFlag = tagValue != "false";
        if (tagName == "IsSysML") {
          SetIsSysML(tagValue);
          DetectSysMLVersion();
        }
        element = ElementOf(InfoPackage);
        // An option that holds the value already is not written again: the open hands back the
        // options it read, and each write would stamp the information element as changed.
        if (com::ComPtr<tool::ITaggedValue> stored = OptionTags::Find(*RefreshedTags(*element), tagName);
            stored && OptionTags::Text(*stored) == tagValue) {
          // The cache may not hold the option yet even though the project does, so it is filled on
          // this path too.
          KeepOptionInCache(tagName, tagValue);
          last_.Clear();
          return true;
        }
        element->put_Locked(false);
        // Set before Update, so a refused update still makes the hook lock the element again.
        unlocked = true;
        if (!element->Update()) Raise(1, element->GetLastError());
        element->Refresh();
        // The tagged values are fetched anew after the element's refresh instead of reusing the
        // collection from the comparison above.
        com::ComPtr<tool::ICollection> tags = RefreshedTags(*element);
        OptionTags::Store(*OptionTags::FindOrAdd(*tags, tagName), tagValue);
        element->put_Locked(true);
        // Cleared only after the relock has succeeded; if the relock raises, the hook tries once
        // more.
        unlocked = false;
        // Comes after the store, so a failed write leaves no text in the cache that the project
        // does not hold.
        KeepOptionInCache(tagName, tagValue);
        last_.Clear();
        return true;
      },
      hook);
}

void TLManager::KeepOptionInCache(const std::string& name, const std::string& value) {
  // A cache started here holds only the options written so far; InitializeOptionValue loads the
  // rest.
  if (!OptionCache) OptionCache.emplace();
  (*OptionCache)[name] = value;
}

std::string TLManager::ReadOption(const std::string& tagName) {
  com::ComPtr<tool::ICollection> tags = RefreshedTags(*ElementOf(InfoPackage));
  com::ComPtr<tool::ITaggedValue> tag = OptionTags::Find(*tags, tagName);
  // A missing option and one stored empty read the same. A missing information package raises
  // instead, and the callers' guards handle that.
  return tag ? OptionTags::Text(*tag) : std::string();
}

std::string TLManager::GetOptionByName(const std::string& tagName) {
  return Guard(Handler{"TLManager::GetOptionByName", &last_}, std::string(), [&] { return ReadOption(tagName); });
}

com::ComPtr<_OptionValue> TLManager::GetOptionValue(int16_t i) {
  // Indexes run from 0 up to and including the count that InitializeOptionValue returned. With
  // three options, index 3 answers the empty end slot and 4 raises.
  if (i < 0 || static_cast<size_t>(i) >= OptionValueList.size()) Raise(kErrSubscript);
  return OptionValueList[static_cast<size_t>(i)];
}

int16_t TLManager::InitializeOptionValue() {
  // The list always keeps one empty slot at its back: each listed option fills it and a new one is
  // appended. For the tagged values Alpha, MembersTree, Alpha, two names are cached, one is
  // listed, position 2 is deleted and the result is 1.
  OptionValueList.assign(1, {});
  if (OptionCache)
    OptionCache->clear();
  else
    OptionCache.emplace();
  if (!InfoPackage) return 0;

  com::ComPtr<tool::ICollection> tags = RefreshedTags(*ElementOf(InfoPackage));
  // Duplicates are collected first because deleting inside the loop could shift the positions
  // still to be visited.
  std::vector<int32_t> duplicates;
  for (int32_t i = 0, n = tags->get_Count(); i < n; ++i) {
    auto tag = tags->GetAt(i).As<tool::ITaggedValue>();
    if (!tag) Raise(kErrObjectNotSet);
    std::string name = tag->get_Name();
    std::string text = OptionTags::Text(*tag);
    // The cache doubles as the set of names already seen, which works only because it was emptied
    // above. The first tagged value of a name wins.
    if (OptionCache->count(name)) {
      duplicates.push_back(i);
      continue;
    }
    (*OptionCache)[name] = text;
    if (!IsListed(name)) continue;
    auto option = com::MakeCom<OptionValue>();
    option->SetName(name);
    option->SetValue(text);
    OptionValueList.back() = com::ComPtr<_OptionValue>(option.Get());
    OptionValueList.emplace_back();
    // The three status names are not among the unlisted options, so the skip above cannot bypass
    // this line.
    if (std::string* status = MirroredStatus(name)) *status = text;
  }
  DeleteDescending(*tags, duplicates);
  // The empty end slot is not counted.
  return static_cast<int16_t>(OptionValueList.size() - 1);
}

bool TLManager::DelOption(const std::string& tagName) {
  // There is no guard and no lookup of the information package here: a missing package raises to
  // the caller.
  com::ComPtr<tool::ICollection> tags = RefreshedTags(*ElementOf(InfoPackage));
  std::vector<int32_t> matches;
  for (int32_t i = 0, n = tags->get_Count(); i < n; ++i) {
    auto tag = tags->GetAt(i).As<tool::ITaggedValue>();
    if (tag && tag->get_Name() == tagName) matches.push_back(i);
  }
  DeleteDescending(*tags, matches);
  if (OptionCache) OptionCache->erase(tagName);
  // The result is true even when no tagged value had the name.
  return true;
}

bool TLManager::SaveSetting() {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::SaveSetting", &last_}, false, [&] {
    if (!InfoPackage) FindInfoPackage();
    com::ComPtr<tool::IElement> element = ElementOf(InfoPackage);

    struct Entry {
      const char* name;
      // Borrowed pointers: the manager's members and the globals keep the packages alive during
      // the call.
      tool::IPackage* package;
      bool optional;  // the use-case package may be missing; its option then stays
      bool written = false;
    };
    std::array<Entry, 4> entries{{{"RootPackageID", RootPackage.Get(), false},
                                  {"UseCasePackageID", UseCasePackage.Get(), true},
                                  {"WorkPackageID", g.WorkPackage.Get(), false},
                                  {"TrashPackageID", g.TrashPackage.Get(), false}}};
    // Only the options that do not name their packages yet are written: the open and the close
    // save them each time, and the element would be unlocked and locked for nothing.
    com::ComPtr<tool::ICollection> tags = RefreshedTags(*element);
    // Each pair points into entries, which is a fixed array, so the pointers stay valid until the
    // writes below.
    std::vector<std::pair<com::ComPtr<tool::ITaggedValue>, const Entry*>> stale;
    for (int32_t i = 0, n = tags->get_Count(); i < n; ++i) {
      auto tag = tags->GetAt(i).As<tool::ITaggedValue>();
      if (!tag) continue;
      std::string name = tag->get_Name();
      for (Entry& entry : entries) {
        if (name != entry.name) continue;
        if (!entry.package) {
          // Leaves the option of a missing use-case package as it is stored.
          if (entry.optional) break;
          // Raised before the element is unlocked, so a stored option without its package stops
          // the save with nothing written.
          Raise(kErrObjectNotSet);
        }
        if (tag->get_Value() != entry.package->get_PackageGUID()) stale.emplace_back(tag, &entry);
        // Means that an option of this name exists, whether right or stale. Without it the loop
        // that adds options below would create a second one.
        entry.written = true;
      }
    }
    // An entry without a package does not count as missing, so a work package that was never set
    // and never stored is no error.
    const bool missing =
        std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.package && !e.written; });
    if (stale.empty() && !missing) {
      last_.Clear();
      return true;
    }
    UnlockedElement unlocked(element, "TLManager::SaveSetting");
    for (const auto& [tag, entry] : stale) {
      // The GUID goes straight into the value without the length rule; in braces it has 38
      // characters, well below the limit of 128.
      tag->put_Value(entry->package->get_PackageGUID());
      OptionTags::Save(*tag);
    }
    for (Entry& entry : entries) {
      if (entry.written || !entry.package) continue;
      auto tag = tags->AddNew(entry.name, "TaggedValue").As<tool::ITaggedValue>();
      if (!tag) Raise(kErrObjectNotSet);
      tag->put_Value(entry.package->get_PackageGUID());
      OptionTags::Save(*tag);
    }
    unlocked.Relock();
    last_.Clear();
    return true;
  });
}

std::string TLManager::GetCasheMemberList() {
  return Guard(Handler{"TLManager::GetCasheMemberList", &last_}, std::string(), [&] {
    std::string text = ReadOption("MembersTree");
    // Cleared only after a successful read, so a failed one keeps its error text.
    last_.Clear();
    return text;
  });
}

bool TLManager::SetCasheMemberList(const std::string& Value) {
  return Guard(Handler{"TLManager::SetCasheMemberList", &last_}, false, [&] {
    // Checked here because SetOption would otherwise create the information package just to hold
    // this text.
    if (!InfoPackage) {
      last_.Set("no data package");
      return false;
    }
    // SetOption has its own guard and sets the last error itself; its result is passed on
    // unchanged.
    return SetOption("MembersTree", Value);
  });
}

std::string TLManager::GetBaselineName() {
  return Guard(Handler{"TLManager::GetBaselineName", &last_}, std::string(), [&] {
    com::ComPtr<tool::ICollection> tags = RefreshedTags(*ElementOf(RootPackage));
    com::ComPtr<tool::ITaggedValue> tag = OptionTags::Find(*tags, "BaselineName");
    last_.Clear();
    // Read as the plain value, matching SetBaselineName, so a baseline named "<memo>" comes back
    // as itself.
    return tag ? tag->get_Value() : std::string();
  });
}

bool TLManager::SetBaselineName(const std::string& BaselineName) {
  return Guard(Handler{"TLManager::SetBaselineName", &last_}, false, [&] {
    com::ComPtr<tool::ICollection> tags = RefreshedTags(*ElementOf(RootPackage));
    // The name hangs on the root package's element, so neither the information package nor the
    // option cache takes part.
    com::ComPtr<tool::ITaggedValue> tag = OptionTags::FindOrAdd(*tags, "BaselineName");
    tag->put_Value(BaselineName);
    OptionTags::Save(*tag);
    last_.Clear();
    return true;
  });
}

bool TLManager::SetDiagramFrameFlag(bool flag) {
  // The three flag setters change only the process-wide settings and store nothing in the project.
  Globals().DiagramFrameFlag = flag;
  return true;
}

com::Variant TLManager::SetAddCategoryPrefixFlag(bool flag) {
  TraceLog("AddCategoryPrefix is [" + GlobalFunctions::BoolToString(flag) + "]");
  Globals().AddCategoryPrefixFlag = flag;
  return {};
}

com::Variant TLManager::SetAddPackageIDFlag(bool flag) {
  TraceLog("AddPackageID is [" + GlobalFunctions::BoolToString(flag) + "]");
  Globals().AddPackageIDFlag = flag;
  return {};
}

std::string TLManager::GetOptionByNameFromCache(const std::string& name) {
  return Guard(Handler{"TLManager::GetOptionByNameFromCache", &last_}, std::string(), [&] {
    // A cache that was never built and an unknown name both answer an empty text. The project is
    // not consulted, so options stored by others appear only after InitializeOptionValue.
    if (!OptionCache) return std::string();
    auto found = OptionCache->find(name);
    return found == OptionCache->end() ? std::string() : found->second;
  });
}

}  // namespace tessaly
