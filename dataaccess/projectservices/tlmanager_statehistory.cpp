// The stored daily status snapshots of the requirements root package read back as a history:
// one entry "yyyy/mm/dd,statistics" per day, older snapshots split over numbered pieces
// ("yyyy/mm/dd/00", "/01" ...) joined again.
#include <cstdio>
#include <set>

#include "manager/tlmanager.h"
#include "modeltool/collection.h"
#include "modeltool/element.h"
#include "options/taggedvalues.h"

namespace tessaly {

namespace {

// Positions count from 1, and a name shorter than a position fails: "2024/01/05" passes {5, 8} but
// not {5, 8, 11}, which "2024/01/05/00" passes.
bool SlashAt(const std::string& name, std::initializer_list<size_t> positions) {
  for (size_t p : positions)
    if (name.size() < p || name[p - 1] != '/') return false;
  return true;
}

}  // namespace

// Must run before GetState, which hands out the list built here. Entries follow the order of the
// tags, not of the dates.
bool TLManager::InitGetStateCounter() {
  stateHistory_.clear();
  stateHistoryPosition_ = 0;
  if (!RootPackage) Raise(kErrObjectNotSet);
  com::ComPtr<tool::IElement> element = RootPackage->get_Element();
  if (!element) Raise(kErrObjectNotSet);
  com::ComPtr<tool::ICollection> tags = element->get_TaggedValues();
  tags->Refresh();
  std::vector<com::ComPtr<tool::ITaggedValue>> all;
  for (int32_t i = 0, n = tags->get_Count(); i < n; ++i) all.push_back(tags->GetAt(i).As<tool::ITaggedValue>());
  // Indexes already consumed, so that a piece joined into an earlier entry does not start another
  // one.
  std::set<size_t> used;
  for (size_t i = 0; i < all.size(); ++i) {
    if (used.count(i) || !all[i]) continue;
    std::string name = all[i]->get_Name();
    // Tested before the shorter form, because a piece's name has slashes at 5 and 8 too.
    if (SlashAt(name, {5, 8, 11})) {
      std::string date = name.substr(0, 10), joined;
      // Searches by number from "/00" up, so the pieces may lie in any order; the first number not
      // found ends the day.
      for (int piece = 0;; ++piece) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "/%02d", piece);
        bool found = false;
        for (size_t k = 0; k < all.size(); ++k)
          if (all[k] && !used.count(k) && all[k]->get_Name() == date + suffix) {
            used.insert(k);
            joined += all[k]->get_Value();
            found = true;
            break;
          }
        if (!found) break;
      }
      stateHistory_.push_back(date + "," + joined);
    } else if (SlashAt(name, {5, 8})) {
      std::string value = all[i]->get_Value();
      // kMemoValue in the value means that the text is in the notes.
      stateHistory_.push_back(name + "," + (value == OptionTags::kMemoValue ? all[i]->get_Notes() : value));
    }
    used.insert(i);
  }
  stateHistoryPosition_ = 0;
  last_.Clear();
  return true;
}

// Each call moves one entry on. An empty string marks the end, since every stored entry holds at
// least a comma.
std::string TLManager::GetState() {
  last_.Clear();
  if (stateHistoryPosition_ >= stateHistory_.size()) return {};
  return stateHistory_[stateHistoryPosition_++];
}

}  // namespace tessaly
