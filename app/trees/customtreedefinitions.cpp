/*
 * Keeps the custom tree name list and the settings texts in step. The constructor builds the
 * entries from the settings; Add, Change and Delete then act on the selected entry and write the
 * settings themselves. The selection comes first, since it decides which of these calls does
 * anything. An entry holds just a name and a slot, while the layers stay in the settings text and
 * are parsed again when asked for.
 */
#include "trees/customtreedefinitions.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text/utf.h"

namespace dorvane {

namespace {
constexpr int kPleaseEnterName = 144;
constexpr int kDifferentAttribute = 362;
constexpr int kCommaNotAllowed = 405;

// Text after the last comma is dropped: "a,b," gives two fields, "a,b" gives one. FormatCustomTree
// therefore closes the last field with a comma too.
std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(text.substr(start, comma - start));
  return fields;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  return valdo::text::EqualsNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}
}  // namespace

std::string CustomTreeSettingName(int slot) { return "CustomTree" + std::to_string(slot); }

std::string FormatCustomTree(const CustomTreeChoice& c) {
  const AttributeTreeLayers& l = c.layers;
  std::string text = c.name + ",";
  for (int v : {l.firstAttribute, l.secondAttribute, l.firstSort, l.secondSort, int(l.firstShowEmpty),
                int(l.secondShowEmpty)})
    text += std::to_string(v) + ",";
  return text;
}

CustomTreeDefinitions::CustomTreeDefinitions(Settings& settings) : settings_(settings) {
  for (int n = 0; n < kCustomTreeSlots; ++n) {
    // The lookup adds a missing key with an empty value, which counts as an unused slot just the
    // same.
    const std::string value = settings_[CustomTreeSettingName(n)];
    if (value.empty()) {
      // With slots 0 to 2 filled, n is 3 and the search for a free name starts at "Custom4".
      AppendPlaceholder(n + 1);
      selected_ = static_cast<int>(entries_.size()) - 1;
      return;
    }
    entries_.push_back(Entry{value.substr(0, value.find(',')), n});
  }
  selected_ = 0;
}

bool CustomTreeDefinitions::IsPlaceholderSelected() const {
  return selected_ >= 0 && selected_ < static_cast<int>(entries_.size()) && entries_[size_t(selected_)].slot < 0;
}

void CustomTreeDefinitions::Select(int index) {
  if (index >= 0 && index < static_cast<int>(entries_.size())) selected_ = index;
}

std::optional<AttributeTreeLayers> CustomTreeDefinitions::SelectedLayers() const {
  if (!CanChange()) return std::nullopt;
  const std::vector<std::string> f = Fields(settings_[CustomTreeSettingName(entries_[size_t(selected_)].slot)]);
  if (f.size() < 7) return std::nullopt;
  // atoi gives 0 for a field that is not a number, so such a text still yields layers.
  auto n = [&](size_t i) { return std::atoi(f[i].c_str()); };
  return AttributeTreeLayers{n(1), n(2), n(3), n(4), n(5) != 0, n(6) != 0};
}

int CustomTreeDefinitions::Validate(const CustomTreeChoice& c) {
  if (c.name.empty()) return kPleaseEnterName;
  if (c.name.find(',') != std::string::npos) return kCommaNotAllowed;
  if (c.layers.firstAttribute == c.layers.secondAttribute) return kDifferentAttribute;
  return 0;
}

int CustomTreeDefinitions::NextPlaceholderNumber(int first) const {
  for (int k = first;; ++k) {
    const std::string text = "Custom" + std::to_string(k);
    // The match is by prefix, so an entry "Custom12" blocks 1 as well as 12; a search from 1 then
    // answers 2.
    if (std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return StartsWithNoCase(e.text, text); }))
      return k;
  }
}

void CustomTreeDefinitions::AppendPlaceholder(int first) {
  entries_.push_back(Entry{"Custom" + std::to_string(NextPlaceholderNumber(first)), -1});
}

int CustomTreeDefinitions::Add(const CustomTreeChoice& choice) {
  if (!CanAdd()) return 0;
  if (int message = Validate(choice)) return message;
  // CanAdd has made sure that the selected entry is the placeholder, so no definition is lost
  // here.
  entries_.erase(entries_.begin() + selected_);
  int slot = 0;
  for (const Entry& e : entries_) slot = std::max(slot, e.slot + 1);
  entries_.push_back(Entry{choice.name, slot});
  settings_[CustomTreeSettingName(slot)] = FormatCustomTree(choice);
  // Taken before a new placeholder goes to the end, so the added definition is the one selected.
  const int added = static_cast<int>(entries_.size()) - 1;
  // Slots count from 0 and names from 1: after slot 3 the next free slot is 4 and the search
  // starts at "Custom5". After slot 9 none is free.
  if (slot < kCustomTreeSlots - 1) AppendPlaceholder(slot + 2);
  selected_ = added;
  return 0;
}

int CustomTreeDefinitions::Change(const CustomTreeChoice& choice) {
  if (!CanChange()) return 0;
  if (int message = Validate(choice)) return message;
  Entry& e = entries_[size_t(selected_)];
  e.text = choice.name;
  settings_[CustomTreeSettingName(e.slot)] = FormatCustomTree(choice);
  return 0;
}

void CustomTreeDefinitions::Delete() {
  if (!CanChange()) return;
  const int d = entries_[size_t(selected_)].slot;
  entries_.erase(entries_.begin() + selected_);
  int write = 0;
  // Moves the later texts down over the gap. With slots 0 to 3 filled and d = 1, slot 2 goes to 1
  // and slot 3 to 2; write ends at 3, and the loop below empties slots 3 to 9.
  for (int i = 0; i < kCustomTreeSlots; ++i) {
    if (i == d) continue;
    const std::string value = settings_[CustomTreeSettingName(i)];
    if (i != write) settings_[CustomTreeSettingName(write)] = value;
    if (value.empty()) break;
    ++write;
  }
  for (int i = write; i < kCustomTreeSlots; ++i) settings_[CustomTreeSettingName(i)] = "";
  const int definitions = static_cast<int>(
      std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.slot >= 0; }));
  // True only when all ten slots were in use, since otherwise a placeholder is already in the
  // list.
  if (definitions == kCustomTreeSlots - 1 &&
      std::none_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.slot < 0; }))
    AppendPlaceholder(kCustomTreeSlots);
  // The placeholder's -1 is below every d and stays as it is.
  for (Entry& e : entries_)
    if (e.slot >= d) --e.slot;
  selected_ = d > 0 ? d - 1 : 0;
}

}  // namespace dorvane
