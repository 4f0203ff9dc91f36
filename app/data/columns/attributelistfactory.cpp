/*
 * Builds the column sets and turns saved choices into lists. A constructor fills allItems_, which
 * owns the items, and defaultItems_, which borrows from it. GetVisibleItems asks the virtual
 * GetSettingKey for the option key, then parses the saved text or clones the defaults;
 * GetHiddenItems returns what is left over. The fixed sets differ only in their column tables and
 * keys.
 */
#include "data/columns/attributelistfactory.h"

#include <cstdlib>
#include <set>

#include "data/columns/attributeitem.h"
#include "data/columns/columnformats.h"
#include "resources/stringtable.h"

namespace dorvane {

using namespace columns;

// A number above 0xFFFF cannot be a string number and becomes its own decimal text: 65536 gives
// "65536".
ListName::ListName(uint32_t stringId) : text_(stringId <= 0xFFFF ? ResourceString(stringId) : std::to_string(stringId)) {}

CAttributeListFactory::CAttributeListFactory(const ColumnOptionMap& options) : options_(options) {}

CAttributeListFactory::~CAttributeListFactory() {
  // Deletes what is still in allItems_; defaultItems_ only borrows the same pointers and must not
  // be freed too.
  for (CAttributeItem* item : allItems_.Items()) delete item;
}

CAttributeItem* CAttributeListFactory::Own(std::unique_ptr<CAttributeItem> item) {
  CAttributeItem* raw = item.release();
  allItems_.Add(raw);
  return raw;
}

// The item must have left allItems_ before this, or the destructor would delete it a second time.
void CAttributeListFactory::Release(CAttributeItem* item) { delete item; }

void CAttributeListFactory::AddTextColumns(std::initializer_list<FixedColumn> columns,
                                           std::initializer_list<int32_t> defaults) {
  for (const FixedColumn& c : columns) {
    CAttributeItem* item = Own(std::make_unique<CAttributeItem>(c.id, kKindText, 0, c.width, std::string(), 0));
    // Without a defaults table each column is shown, in definition order.
    if (defaults.size() == 0) defaultItems_.Add(item);
  }
  // Runs after the loop because the numbers are looked up in allItems_. Each default must
  // therefore be in the column table; a number missing there would put a null entry in the list.
  for (int32_t id : defaults) defaultItems_.Add(allItems_.GetAttrByID(id));
}

// An empty key; the fixed sets below override it and ignore the list name, so all lists of one
// kind share a single saved choice.
std::string CAttributeListFactory::GetSettingKey(const ListName&) const { return {}; }

bool CAttributeListFactory::HasSavedItemList(const ListName& listName) const {
  return options_.count(GetSettingKey(listName)) != 0;
}

std::unique_ptr<CAttributeList> CAttributeListFactory::GetVisibleItems(const ListName& listName) const {
  auto it = options_.find(GetSettingKey(listName));
  // An option that is present but empty gives the defaults, although HasSavedItemList reports it
  // as saved. The test is on the text, not on the parsed result: a non-empty text with no usable
  // number gives an empty list.
  std::unique_ptr<CAttributeList> list =
      it != options_.end() && !it->second.empty() ? ParseItemList(',', it->second) : defaultItems_.Clone();
  list->SetUseColumnMarks(false);
  return list;
}

// The flag has no effect here; the requirement set's override uses it.
std::unique_ptr<CAttributeList> CAttributeListFactory::GetHiddenItems(const CAttributeList& visible, bool) const {
  auto hidden = std::make_unique<CAttributeList>();
  for (CAttributeItem* item : allItems_.Items())
    if (!visible.HasAttr(item->GetId())) hidden->Add(item);
  return hidden;
}

std::unique_ptr<CAttributeList> CAttributeListFactory::ParseItemList(char separator, std::string_view text) const {
  auto list = std::make_unique<CAttributeList>();
  std::set<int32_t> taken;
  size_t start = 0;
  // Only text ended by a separator is read: "178,177" gives 178 alone, "178,177," gives both.
  for (size_t sep; (sep = text.find(separator, start)) != std::string_view::npos; start = sep + 1) {
    std::string piece(text.substr(start, sep - start));
    int32_t value = std::atoi(piece.c_str());
    // The marker bit is taken off before the lookup. "65713,178,177," reads 65713 as 0x10000 +
    // 177, so 177 is added and marked, 178 follows unmarked, and the last 177 is dropped as a
    // repeat.
    int32_t id = value & ~kColumnMarker;
    // Tested before the mark is set, so the first occurrence decides: "177,65713," leaves 177
    // unmarked.
    if (taken.count(id)) continue;
    CAttributeItem* item = allItems_.GetAttrByID(id);
    if (!item) continue;
    if (value & kColumnMarker) list->MarkColumn(id);
    list->Add(item);
    // Placeholders are not recorded as taken, which lets one list hold the same placeholder
    // several times.
    if (!item->TestFlags(kFlagPlaceholder)) taken.insert(id);
  }
  return list;
}

CAttributeListPackageFactory::CAttributeListPackageFactory(const ColumnOptionMap& options)
    : CAttributeListFactory(options) {
  AddTextColumns({{495, 30}, {177, 20}, {190, 30}, {178, 120}});
}
std::string CAttributeListPackageFactory::GetSettingKey(const ListName&) const { return kPackageListKey; }

CAttributeListRelationFactory::CAttributeListRelationFactory(const ColumnOptionMap& options)
    : CAttributeListFactory(options) {
  // 177, 178 and 185 appear once for each end of the relation. The offset keeps their numbers
  // apart in the index and in saved choices, while the item's constructor strips it to find the
  // same caption.
  AddTextColumns({{177, 20},
                  {178, 100},
                  {185, 100},
                  {279, 10},
                  {177 + kOtherEndOffset, 20},
                  {178 + kOtherEndOffset, 100},
                  {185 + kOtherEndOffset, 100}});
}
std::string CAttributeListRelationFactory::GetSettingKey(const ListName&) const { return kRelationListKey; }

CAttributeListRequirementLogFactory::CAttributeListRequirementLogFactory(const ColumnOptionMap& options)
    : CAttributeListFactory(options) {
  AddTextColumns({{374, 10}, {375, 40}, {376, 20}, {173, 20}, {174, 80}});
}
std::string CAttributeListRequirementLogFactory::GetSettingKey(const ListName&) const {
  return kRequirementLogListKey;
}

CAttributeListAssignedMemberFactory::CAttributeListAssignedMemberFactory(const ColumnOptionMap& options)
    : CAttributeListFactory(options) {
  AddTextColumns({{173, 30}, {174, 40}, {191, 20}, {198, 80}});
}
std::string CAttributeListAssignedMemberFactory::GetSettingKey(const ListName&) const {
  return kAssignedMemberListKey;
}

CAttributeListFileFactory::CAttributeListFileFactory(const ColumnOptionMap& options)
    : CAttributeListFactory(options) {
  AddTextColumns({{229, 40}, {230, 60}, {231, 100}, {232, 100}, {173, 20}, {174, 100}});
}
std::string CAttributeListFileFactory::GetSettingKey(const ListName&) const { return kFileListKey; }

CAttributeListCommentFactory::CAttributeListCommentFactory(const ColumnOptionMap& options)
    : CAttributeListFactory(options) {
  // The defaults have an order of their own: 173 comes first although it is defined fifth. 169 and
  // 174 are not shown until chosen.
  AddTextColumns({{169, 10}, {170, 80}, {171, 40}, {172, 200}, {173, 20}, {174, 100}}, {173, 170, 171, 172});
}
std::string CAttributeListCommentFactory::GetSettingKey(const ListName&) const { return kCommentListKey; }

CAttributeListTestItemFactory::CAttributeListTestItemFactory(const ColumnOptionMap& options)
    : CAttributeListFactory(options) {
  // Nine of the thirteen columns are defaults; 555, 556, 557 and 538 start out hidden.
  AddTextColumns({{534, 100},
                  {554, 40},
                  {218, 40},
                  {180, 40},
                  {555, 40},
                  {556, 40},
                  {557, 40},
                  {535, 100},
                  {536, 100},
                  {537, 100},
                  {538, 100},
                  {173, 20},
                  {174, 100}},
                 {534, 554, 218, 180, 535, 536, 537, 173, 174});
}
std::string CAttributeListTestItemFactory::GetSettingKey(const ListName&) const { return kTestItemListKey; }

CAttributeListUMLItemFactory::CAttributeListUMLItemFactory(const ColumnOptionMap& options)
    : CAttributeListFactory(options) {
  // Six of the thirteen columns are defaults, in definition order; the others are offered through
  // GetHiddenItems.
  AddTextColumns({{173, 20},
                  {174, 100},
                  {279, 20},
                  {480, 50},
                  {616, 50},
                  {481, 40},
                  {698, 40},
                  {693, 40},
                  {695, 40},
                  {696, 40},
                  {697, 40},
                  {482, 100},
                  {699, 40}},
                 {173, 174, 279, 480, 481, 482});
}
std::string CAttributeListUMLItemFactory::GetSettingKey(const ListName&) const { return kUMLItemListKey; }

}  // namespace dorvane
