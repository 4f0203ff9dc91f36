// The item an attribute is edited with, wherever a requirement's attributes are edited as a
// tree of items (the editor's Attributes page, the dialog over several requirements): the due
// date and the status by their numbers, a read-only attribute as a static text, the others by
// their kind. No widgets.
#pragma once

namespace dorvane {

class CAttributeItem;

enum class AttributeItemType { None, DateDue, Status, Static, Edit, Number, Check, Choice, MultiLine };

// None for the kinds no item edits (dates other than the due date, icons, computed values).
AttributeItemType AttributeItemTypeOf(const CAttributeItem& item);

}  // namespace dorvane
