/*
 * Holds the page's edits in memory between two applies. Load copies the stored attributes, Save,
 * Delete and Move change the copy, and Definitions, Renames and Deleted describe the result for
 * the apply. Applied must follow a finished apply, since it forgets the renames and deletions.
 * Value texts are kept by number and not by row, so moving a row does not disturb them.
 */
#include "options/userattributelist.h"

#include <algorithm>

#include "data/columns/calc.h"
#include "data/columns/userattributes.h"
#include "platform/text/utf.h"

namespace dorvane {

namespace {
constexpr uint32_t kMsgFormula = 424, kMsgDuplicate = 285, kMsgNoNumber = 372;
}  // namespace

const std::vector<std::pair<int32_t, std::string>>& UserAttributeList::Kinds() {
  static const std::vector<std::pair<int32_t, std::string>> kinds = {
      {1, "String"}, {2, "Numeric"}, {4, "Enum"}, {8, "Boolean"}, {32, "Text"}, {512, "Calculation"}};
  return kinds;
}

void UserAttributeList::Load(const CUserAttributes& stored) {
  rows_.clear();
  values_.clear();
  deleted_.clear();
  renames_.clear();
  stored_.clear();
  for (int i = 0; i < stored.GetCount(); ++i) {
    const CUserAttribute* a = stored.GetAt(i);
    rows_.push_back({a->GetId(), a->GetName(), a->GetKind()});
    if (HasValueText(a->GetKind())) values_[a->GetId()] = a->GetValueText();
    stored_.insert(a->GetId());
  }
}

std::string UserAttributeList::ValueText(int32_t number) const {
  auto it = values_.find(number);
  return it == values_.end() ? std::string() : it->second;
}

// Finds the lowest number used neither by a row nor by a deletion still to be applied. With rows
// 60001 and 60003 and 60002 deleted, it gives 60004; 0 means none is left.
int32_t UserAttributeList::FreeNumber() const {
  for (int32_t n = kFirstNumber; n <= kLastNumber; ++n) {
    bool used = std::any_of(rows_.begin(), rows_.end(), [n](const Row& r) { return r.number == n; }) ||
                std::find(deleted_.begin(), deleted_.end(), n) != deleted_.end();
    if (!used) return n;
  }
  return 0;
}

// Each refusal returns before anything is changed, so after -1 the list is as it was.
int UserAttributeList::Save(int row, const std::string& name, int32_t kind, const std::string& valueText,
                            uint32_t& message) {
  message = 0;
  if (kind == kCalculation && CCalc().SetExpression(valueText) == 0) {
    message = kMsgFormula;
    return -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (i != row && valdo::text::EqualsNoCase(rows_[static_cast<size_t>(i)].name, name)) {
      message = kMsgDuplicate;
      return -1;
    }
  if (row >= 0) {
    Row& r = rows_[static_cast<size_t>(row)];
    // Only the first old name since the last apply is kept, as the project still knows the
    // attribute by it: Price to Amount to Total records Price. The comparison is exact, so a
    // change of case counts as a rename.
    if (r.name != name && stored_.count(r.number) && !renames_.count(r.number)) renames_[r.number] = r.name;
    r.name = name;
    r.kind = kind;
  } else {
    int32_t number = FreeNumber();
    if (number == 0) {
      message = kMsgNoNumber;
      return -1;
    }
    rows_.push_back({number, name, kind});
    row = Count() - 1;
  }
  // Stored for every kind; Definitions passes it on only for the kinds that have a value text.
  values_[rows_[static_cast<size_t>(row)].number] = valueText;
  return row;
}

// The row must exist, as the index is not checked. Its number stays reserved until Applied.
void UserAttributeList::Delete(int row) {
  deleted_.push_back(rows_[static_cast<size_t>(row)].number);
  rows_.erase(rows_.begin() + row);
}

bool UserAttributeList::Move(int row, int delta) {
  int to = row + delta;
  if (row < 0 || row >= Count() || to < 0 || to >= Count()) return false;
  std::swap(rows_[static_cast<size_t>(row)], rows_[static_cast<size_t>(to)]);
  return true;
}

bool UserAttributeList::OrderWarning() const {
  for (int i = 0; i < Count(); ++i) {
    const Row& r = rows_[static_cast<size_t>(i)];
    if (r.kind != kCalculation) continue;
    CCalc calc;
    // A formula that does not parse names no variables to compare, so it is passed over.
    if (calc.SetExpression(ValueText(r.number)) == 0) continue;
    // Only later rows matter. "$Base * 2" in row 0 with the calculation Base in row 1 gives the
    // warning; the other way round does not.
    for (int j = i + 1; j < Count(); ++j) {
      const Row& later = rows_[static_cast<size_t>(j)];
      if (later.kind == kCalculation && calc.UsesVariable(later.name)) return true;
    }
  }
  return false;
}

std::vector<std::unique_ptr<CUserAttribute>> UserAttributeList::Definitions() const {
  std::vector<std::unique_ptr<CUserAttribute>> definitions;
  for (const Row& r : rows_) {
    auto d = std::make_unique<CUserAttribute>(r.number);
    d->SetName(r.name);
    d->SetKind(r.kind);
    if (HasValueText(r.kind)) d->SplitValues(ValueText(r.number));
    definitions.push_back(std::move(d));
  }
  return definitions;
}

void UserAttributeList::Applied() {
  renames_.clear();
  deleted_.clear();
  stored_.clear();
  for (const Row& r : rows_) stored_.insert(r.number);
}

}  // namespace dorvane
