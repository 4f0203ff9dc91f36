/*
 * Picks the editing item for an attribute by testing its number first, then the read-only flag,
 * then its kind.
 */
#include "data/columns/attributeitemtype.h"

#include "data/columns/attributeitem.h"
#include "data/columns/columnformats.h"

namespace dorvane {

namespace {
constexpr int32_t kStatusAttribute = 180;
constexpr int32_t kDueDateAttribute = 184;
}  // namespace

AttributeItemType AttributeItemTypeOf(const CAttributeItem& item) {
  using namespace columns;
  // The two numbers come before the kind: 184 is a date, which the switch would turn into None,
  // and 180 would become a plain Choice.
  if (item.GetId() == kDueDateAttribute) return AttributeItemType::DateDue;
  if (item.GetId() == kStatusAttribute) return AttributeItemType::Status;
  // Revision (374) is a text kind with flags 0x500, so it ends here as Static, not as Edit.
  if (item.TestFlags(kFlagReadOnly)) return AttributeItemType::Static;
  switch (item.GetKind()) {
    case kKindText: return AttributeItemType::Edit;
    case kKindNumber: return AttributeItemType::Number;
    case kKindFlag: return AttributeItemType::Check;
    case kKindChoice: return AttributeItemType::Choice;
    case kKindMultiLine: return AttributeItemType::MultiLine;
    default: return AttributeItemType::None;
  }
}

}  // namespace dorvane
