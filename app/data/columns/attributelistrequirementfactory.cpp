/*
 * Builds the requirement column set: built-in attributes from a constant table, followed by
 * whatever user and translation attributes are added later. Project choices and options then
 * overwrite defaults, choice lists and the ID sort mode of the built-in items. Lists for display,
 * for choosing columns and for the attribute page are filtered from the same allItems_, so they
 * all borrow items this set owns. Names resolve in two ways: through nameMap_, which knows several
 * spellings, or by comparing captions.
 */
#include "data/columns/attributelistrequirementfactory.h"

#include <set>

#include "data/columns/attributeitem.h"
#include "data/columns/columnformats.h"
#include "data/columns/multilanguagesettings.h"
#include "data/columns/userattributes.h"
#include "platform/text/utf.h"
#include "resources/stringtable.h"

namespace dorvane {

using namespace columns;

namespace {

// One row of constructor arguments for a built-in CAttributeItem. The caption is not here: the
// item loads it from the string table under its id.
struct BuiltIn {
  int32_t id, kind, flags, width;
  const char* defaultValue;
  int32_t group;
};

// The 52 built-in attributes in definition order. Version and Phase default to "Success" as
// the column set always has; projects normally replace it (InitialVersion, InitialPhase).
constexpr BuiltIn kBuiltIns[] = {
    {177, kKindText, 0, 70, "", 0},
    {178, kKindText, 0, 300, "", 2},
    {717, kKindText, 0, 300, "", 2},
    {374, kKindText, 0x500, 45, "1", 0},
    {217, kKindText, 0, 45, "Success", 0},
    {379, kKindText, 0, 45, "Success", 0},
    {184, kKindDate, 0, 135, "Not defined", 0},
    {664, kKindIcon, 0x2500, 45, "", 2},
    {652, kKindChoice, 0x100, 70, "", 2},
    {218, kKindChoice, 0, 70, "Functional", 0},
    {180, kKindChoice, 0, 70, "Proposed", 0},
    {220, kKindFlag, 0x200, 30, "false", 0},
    {365, kKindFlag, 0, 30, "false", 0},
    {221, kKindFlag, 0x100, 30, "false", 0},
    {364, kKindFlag, 0x100, 30, "false", 0},
    {371, kKindText, 0x100, 90, "", 0},
    {185, kKindMultiLine, 0, 350, "", 2},
    {623, kKindMultiLine, 0x500, 350, "", 2},
    {289, kKindText, 0, 90, "", 3},
    {179, kKindChoice, 0, 70, "Medium", 0},
    {223, kKindChoice, 0, 70, "Medium", 0},
    {225, kKindChoice, 0, 70, "Medium", 0},
    {224, kKindChoice, 0, 70, "Medium", 0},
    {181, kKindNumber, 0, 70, "0", 0},
    {244, kKindComputed, 0x500, 70, "", 0},
    {526, kKindText, 0, 90, "", 0},
    {344, kKindText, 0x100, 70, "", 0},
    {418, kKindText, 0x100, 70, "", 0},
    {704, kKindText, 0x500, 70, "", 3},
    {705, kKindText, 0x500, 70, "", 3},
    {182, kKindDate, 0x1100, 135, "", 0},
    {272, kKindText, 0x1100, 90, "", 0},
    {183, kKindDate, 0x500, 135, "", 0},
    {222, kKindText, 0x500, 90, "", 0},
    {226, kKindText, 0x100, 90, "", 0},
    {711, kKindText, 0x100, 70, "", 4},
    {334, kKindText, 0x100, 70, "", 4},
    {383, kKindText, 0x100, 70, "", 4},
    {515, kKindText, 0x500, 70, "", 4},
    {516, kKindText, 0x500, 70, "", 4},
    {517, kKindText, 0x500, 70, "", 4},
    {718, kKindText, 0x500, 70, "", 4},
    {518, kKindText, 0x500, 70, "", 4},
    {519, kKindText, 0x500, 70, "", 4},
    {520, kKindText, 0x500, 70, "", 4},
    {692, kKindText, 0x500, 90, "", 2},
    {186, kKindText, 0x500, 90, "", 3},
    {198, kKindText, 0x500, 90, "", 2},
    {532, kKindText, 0x500, 90, "", 2},
    {719, kKindText, 0x500, 90, "", 3},
    {187, kKindText, 0x500, 90, "", 3},
    {643, kKindPlaceholder, 0x800, 90, "", 3},
};
// A row added or removed must be matched here, or the build stops.
static_assert(std::size(kBuiltIns) == 52);

// The order is the display order, not the definition order: 664 leads here although it is the
// eighth row of the table above.
constexpr int32_t kDefaultColumns[] = {664, 177, 218, 178, 179, 180, 225, 223, 224};

// The names by which GetAttrByName finds a built-in attribute, in Japanese and English. Variants
// such as a doubled space are listed as entries of their own. An attribute without a row here
// cannot be found by a built-in name, only by its caption through GetAttrByHeaderText.
struct Names {
  int32_t id;
  std::initializer_list<const char*> names;
};

const Names kNames[] = {
    {177, {"ID"}},
    {178, {"概要", "Summary"}},
    {717, {"別名", "Alias"}},
    {374, {"リビジョン", "Revision"}},
    {217, {"バージョン", "Version"}},
    {379, {"フェーズ", "Phase"}},
    {184, {"期限", "Date Due", "Date  Due"}},
    {652, {"要求カテゴリ", "Category", "Requirement Category", "Requirement  Category"}},
    {218, {"種類", "Type"}},
    {180, {"状態", "Status"}},
    {220, {"ロックフラグ", "Lock"}},
    {365, {"要再検討フラグ", "Must Review", "Must  Review", "Review Required", "Review  Required"}},
    {221, {"承認済みフラグ", "Approved"}},
    {364, {"検討済みフラグ", "Reviewd", "Reviewed"}},
    {371, {"承認者", "Approved by", "Approved  by"}},
    {185, {"詳細", "Detail"}},
    {179, {"優先度", "Priority"}},
    {223, {"難易度", "Difficulty"}},
    {225, {"リスク", "Risk"}},
    {224, {"安定度", "Stability"}},
    {181, {"作業量", "Effort"}},
    {244, {"優先度値", "Priority Value", "Priority  Value"}},
    {526, {"キーワード", "KeyWords", "Key Words", "Key  Words", "Keywords", "Key words", "Key  words"}},
    {344, {"親要求ID", "親要求 ID", "Parent IDs", "Parent  IDs", "Parent ID", "Parent  ID"}},
    {418, {"所属パッケージ", "所属パッケージ名", "Package", "Package Name", "Package  Name"}},
    {182, {"登録日時", "Created"}},
    {272, {"登録者", "Author"}},
    {183, {"更新日時", "最終更新日時", "Last Updated", "Last  Updated"}},
    {222, {"最終更新者", "Modified By", "Modified  By", "Updated By", "Updated  By"}},
    {711, {"子要求ID", "子要求 ID", "Child Requirement IDs", "Child Requirement  IDs", "Child  Requirement IDs",
           "Child  Requirement  IDs"}},
    {334, {"影響元ID", "影響元 ID", "Source Requirement IDs", "Source Requirement  IDs", "Source  Requirement IDs",
           "Source  Requirement  IDs"}},
    {383, {"影響先ID", "影響先 ID", "Destination Requirement IDs", "Destination Requirement  IDs",
           "Destination  Requirement IDs", "Destination  Requirement  IDs"}},
};

// The number alone tells a user attribute from the others; both ends of the range belong to it.
bool IsUserAttributeNumber(int32_t id) { return id >= kUserAttributeFirst && id <= kUserAttributeLast; }

// A flag option that is set and not "false" in any case.
const std::string* OptionNotFalse(const ColumnOptionMap& options, const char* key) {
  auto it = options.find(key);
  // A missing key and "FALSE" both give null. An empty text is not "false" and counts as set. The
  // pointer leads into the option map, so it is good only while that entry stays there.
  return it != options.end() && !valdo::text::EqualsNoCase(it->second, "false") ? &it->second : nullptr;
}

}  // namespace

CAttributeListRequirementFactory::CAttributeListRequirementFactory(const ColumnOptionMap& options)
    : CAttributeListFactory(options) {
  // The items must exist before the loop below, which looks the default columns up by number.
  for (const BuiltIn& b : kBuiltIns)
    Own(std::make_unique<CAttributeItem>(b.id, b.kind, b.flags, b.width, b.defaultValue, b.group));
  for (int32_t id : kDefaultColumns) {
    defaultItems_.Add(allItems_.GetAttrByID(id));
    // Each default column but the icon column 664 is marked as editable in place. The marks are
    // copied when GetVisibleItems clones the defaults.
    if (id != 664) defaultItems_.MarkColumn(id);
  }
  // Many names lead to one number: "Summary" and "概要" both give 178.
  for (const Names& n : kNames)
    for (const char* name : n.names) nameMap_[name] = n.id;
}

// User attributes go first, taken out of allItems_ as they are deleted; the base destructor then
// deletes the items that remain.
CAttributeListRequirementFactory::~CAttributeListRequirementFactory() { RemoveUserAttributes(); }

std::string CAttributeListRequirementFactory::GetSettingKey(const ListName& listName) const {
  const std::string& name = listName.Text();
  // The empty name, string 455, "default" and "#LocalSetting" all mean the unnamed list and share
  // the bare key. Any other name gets a key of its own, so a list "Open" is saved under the bare
  // key plus "_Open".
  if (name.empty() || name == ResourceString(455) || name == "default" || name == "#LocalSetting")
    return kRequirementListKey;
  std::string key(kRequirementListKey);
  key += '_';
  key += name;
  return key;
}

std::unique_ptr<CAttributeList> CAttributeListRequirementFactory::GetVisibleItems(const ListName& listName) const {
  std::unique_ptr<CAttributeList> list = CAttributeListFactory::GetVisibleItems(listName);
  // The base call has just switched the marks off. Without this line IsColumnMarked would answer
  // false for each column, whatever the saved text or the defaults had marked.
  list->SetUseColumnMarks(true);
  list->SetRequirementList(true);
  return list;
}

std::unique_ptr<CAttributeList> CAttributeListRequirementFactory::GetHiddenItems(const CAttributeList& visible,
                                                                                 bool withListFileColumns) const {
  auto hidden = std::make_unique<CAttributeList>();
  hidden->SetRequirementList(true);
  for (CAttributeItem* item : allItems_.Items()) {
    // Columns meant for list files alone are left out unless the caller asks for them.
    if (item->TestGroup(kGroupListFileOnly) && !withListFileColumns) continue;
    // A placeholder is offered even when the visible list has one already, since a list may hold
    // it more than once.
    if (item->TestFlags(kFlagPlaceholder) || !visible.HasAttr(item->GetId())) hidden->Add(item);
  }
  return hidden;
}

std::unique_ptr<CAttributeList> CAttributeListRequirementFactory::GetItemsInListOrder(
    const CAttributeList* order, bool withoutRelationColumns) const {
  auto list = std::make_unique<CAttributeList>();
  list->SetRequirementList(true);
  // Both loops apply this filter, so an item kept off the attribute page stays off it even when
  // the given order names it.
  auto shown = [&](const CAttributeItem& item) {
    return !item.TestGroup(kGroupNotOnAttributePage) && !(item.TestGroup(kGroupRelationColumns) && withoutRelationColumns);
  };
  std::set<int32_t> taken;
  if (order) {
    for (CAttributeItem* entry : order->Items()) {
      if (!entry) continue;
      // Entries are matched by number and replaced by this set's own item, so the result never
      // borrows from the list passed as order. A number this set lacks is skipped.
      CAttributeItem* item = allItems_.GetAttrByID(entry->GetId());
      if (item && shown(*item)) list->Add(item);
      // Used only by the second loop, to keep it from adding an item again. With the order 180,
      // 218 the result starts 180, 218, 177 and goes on in definition order. A null order gives
      // plain definition order.
      taken.insert(entry->GetId());
    }
  }
  for (CAttributeItem* item : allItems_.Items())
    if (!taken.count(item->GetId()) && shown(*item)) list->Add(item);
  return list;
}

std::unique_ptr<CAttributeList> CAttributeListRequirementFactory::GetUserAttributeItems() const {
  auto list = std::make_unique<CAttributeList>();
  for (CAttributeItem* item : allItems_.Items())
    if (IsUserAttributeNumber(item->GetId())) list->Add(item);
  return list;
}

void CAttributeListRequirementFactory::RemoveUserAttributes() {
  // Runs from the end so that an erase does not shift the entries still to be visited.
  for (int i = allItems_.GetCount() - 1; i >= 0; --i) {
    CAttributeItem* item = allItems_.GetAt(i);
    if (!IsUserAttributeNumber(item->GetId())) continue;
    // Removal must come before the delete, because RemoveAt reads the item's number. Lists handed
    // out earlier still point to these items, so they must not be used for them afterwards.
    allItems_.RemoveAt(i);
    Release(item);
  }
}

CAttributeItem* CAttributeListRequirementFactory::GetAttrByName(const std::string& name) const {
  auto it = nameMap_.find(name);
  // The name gives a number and the number gives the item. A name whose attribute has been removed
  // still has its number in the map, but the second lookup then fails and the result is null.
  return it == nameMap_.end() ? nullptr : allItems_.GetAttrByID(it->second);
}

CAttributeItem* CAttributeListRequirementFactory::GetAttrByHeaderText(const std::string& heading) const {
  // Compares captions as shown to the user, not the spellings of nameMap_. When two items share a
  // caption, the one defined first is returned.
  for (CAttributeItem* item : allItems_.Items())
    if (item->GetCaption() == heading) return item;
  return nullptr;
}

// Writes into the shared items, so lists already handed out see the new values too. The lookups
// are not tested for null: each number used here is in the built-in table, and a row taken out of
// it must be taken out here as well.
void CAttributeListRequirementFactory::ApplyProjectDefaults(const ProjectChoices& choices) {
  const std::pair<int32_t, const char*> initial[] = {
      {217, "InitialVersion"}, {379, "InitialPhase"}, {218, "InitialType"}, {180, "InitialStatus"}};
  for (const auto& [id, key] : initial)
    if (const std::string* value = OptionNotFalse(options_, key)) allItems_.GetAttrByID(id)->SetDefaultValue(*value);
  allItems_.GetAttrByID(222)->SetDefaultValue(choices.loginUserName);
  // Priority, difficulty, stability and risk all take the same list of names.
  for (int32_t id : {179, 223, 224, 225}) allItems_.GetAttrByID(id)->SetChoices(choices.priorityNames);
  allItems_.GetAttrByID(180)->SetChoices(choices.statusNames);
  allItems_.GetAttrByID(218)->SetChoices(choices.typeNames);
  // Any set value but "false" turns numeric sorting on, even an empty one; a missing option sorts
  // the IDs as text.
  allItems_.GetAttrByID(177)->SetSortMode(OptionNotFalse(options_, "ReqIDSortAsNumber") ? kSortIdAsNumber : kSortAsText);
}

// Takes the item over: it is in allItems_ from here on and is deleted with the set. Its caption
// becomes a name for GetAttrByName and replaces an equal name entered earlier, so a user attribute
// captioned "Priority" is then found in place of 179. GetAttrByHeaderText keeps to definition
// order and is not affected by this.
void CAttributeListRequirementFactory::AddItem(CAttributeItem* item) {
  allItems_.Add(item);
  nameMap_[item->GetCaption()] = item->GetId();
}

void CAttributeListRequirementFactory::AddTranslationColumns(const CMultiLanguageSettings& settings) {
  // The pointers are entered as they are, without a copy, behind the attributes already present.
  for (CAttributeItem* item : settings.aTransItems) AddItem(item);
}

void CAttributeListRequirementFactory::AddUserAttributes(const CUserAttributes& attributes) {
  // Each attribute makes a new item, and release() hands it to the set. Nothing added earlier is
  // removed here; that is the work of RemoveUserAttributes.
  for (int i = 0; i < attributes.GetCount(); ++i) AddItem(attributes.GetAt(i)->CreateAttributeItem().release());
}

}  // namespace dorvane
