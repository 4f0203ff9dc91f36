/*
 * Maps each list kind to its column factory, caption and setting key, and handles the saved column
 * text and the names of requirement sets. The constructor fills factories_ for all six kinds, and
 * Factory and SettingKey go through that table. Kinds are indexes from 0 to 5; others throw
 * invalid_argument.
 */
#include "options/listfieldrules.h"

#include <QString>
#include <stdexcept>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/columnformats.h"
#include "options/optiontexts.h"

namespace dorvane {

using namespace columns;

namespace {
constexpr uint32_t kLocalChoiceName = 455;
// Indexed by list kind, so the order must match the factories made in the constructor.
constexpr uint32_t kKindCaptions[ListFieldRules::kKindCount] = {305, 521, 307, 522, 700, 306};

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return Q(a).compare(Q(b), Qt::CaseInsensitive) == 0;
}
}  // namespace

ListFieldRules::ListFieldRules(const ColumnOptionMap& options, CAttributeListRequirementFactory* borrowed) {
  // A borrowed factory goes only into factories_. owned_[0] stays null, so it is not deleted here,
  // and it must outlive this object.
  if (borrowed) {
    factories_[0] = borrowed;
  } else {
    owned_[0] = std::make_unique<CAttributeListRequirementFactory>(options);
  }
  owned_[1] = std::make_unique<CAttributeListUMLItemFactory>(options);
  owned_[2] = std::make_unique<CAttributeListFileFactory>(options);
  owned_[3] = std::make_unique<CAttributeListAssignedMemberFactory>(options);
  owned_[4] = std::make_unique<CAttributeListTestItemFactory>(options);
  owned_[5] = std::make_unique<CAttributeListCommentFactory>(options);
  // The test for null keeps the borrowed pointer in slot 0 from being overwritten.
  for (int i = 0; i < kKindCount; ++i)
    if (owned_[i]) factories_[i] = owned_[i].get();
}

ListFieldRules::~ListFieldRules() = default;

uint32_t ListFieldRules::KindCaptionId(int kind) {
  if (kind < 0 || kind >= kKindCount) throw std::invalid_argument("list kind");
  return kKindCaptions[kind];
}

const CAttributeListFactory& ListFieldRules::Factory(int kind) const {
  if (kind < 0 || kind >= kKindCount) throw std::invalid_argument("list kind");
  return *factories_[kind];
}

std::string ListFieldRules::SettingKey(int kind, const std::string& name) const {
  // Only the requirement list has named sets; for the other kinds the name is ignored.
  return Factory(kind).GetSettingKey(kind == kRequirementKind ? ListName(name) : ListName());
}

std::string ListFieldRules::SavedItemList(const std::vector<std::pair<int32_t, bool>>& columns) {
  std::string text;
  // Each number is followed by a comma, the last one too; no columns give an empty text.
  for (const auto& [id, marked] : columns) text += std::to_string(marked ? id + kColumnMarker : id) + ",";
  return text;
}

bool ListFieldRules::CanMark(bool listUsesMarks, const CAttributeItem& item) {
  return listUsesMarks && !item.TestFlags(kFlagReadOnly | kFlagNotListEditable);
}

std::vector<std::string> ListFieldRules::NamedSets(const ColumnOptionMap& options) {
  const std::string prefix = kNamedSetPrefix;
  std::vector<std::string> names;
  // The map is sorted, so the keys with this prefix lie together: start at the first and stop at
  // the first key without it.
  for (auto it = options.lower_bound(prefix); it != options.end() && it->first.rfind(prefix, 0) == 0; ++it)
    names.push_back(it->first.substr(prefix.size()));
  return names;
}

bool ListFieldRules::IsRefusedName(const std::string& name, const std::vector<std::string>& existing) {
  if (SameIgnoringCase(name, OptionText(kLocalChoiceName))) return true;
  for (const std::string& other : existing)
    if (SameIgnoringCase(name, other)) return true;
  return false;
}

}  // namespace dorvane
