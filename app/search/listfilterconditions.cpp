/*
 * Describes the six list filters as tables and tests one list row against the conditions a user
 * has set. FilterRowObjects::Of first collects the objects named by the table's getter bits;
 * TestConditions then walks the table's fields and the set's conditions by the same index and
 * feeds each outcome to a ConditionChain. Text values come through the reader function stored in
 * the field, while dates, the public flag and changed attributes are read from the objects
 * directly. The tables are static objects made at first use, so a condition set can keep a pointer
 * to its table.
 */
#include "search/listfilterconditions.h"

#include <ctime>
#include <stdexcept>

#include "data/columns/userattributes.h"
#include "resources/stringtable.h"
#include "search/searchrecord.h"
#include "platform/com/variant.h"

namespace dorvane {

using search::ConditionChain;

namespace {

// Object picks the pointer within the row and Getter the method called on it. Each instantiation
// is an ordinary function with the FilterTextReader signature, so its address can stand in a
// table.
template <auto Object, auto Getter>
std::string Read(const FilterRowObjects& row, bool& present) {
  auto* object = (row.*Object).Get();
  // Keeps a missing object apart from an empty value: both return an empty string, but an empty
  // condition text may hold only for the latter.
  present = object != nullptr;
  return object ? (object->*Getter)() : std::string();
}

// Written out by hand because the item stores its class as a number, which must become a name
// before it can be compared with text.
std::string ReadTestCategory(const FilterRowObjects& row, bool& present) {
  present = row.testItem != nullptr;
  return present ? TestCategoryName(row.testItem->get_Class()) : std::string();
}

using R = FilterRowObjects;
using Kind = FilterKind;
// These two readers are shared by all six tables, which is why each table's getter bits include
// kRequirement.
constexpr FilterTextReader kReqId = Read<&R::requirement, &tessaly::_Requirement::GetRequirementID>;
constexpr FilterTextReader kReqName = Read<&R::requirement, &tessaly::_Requirement::get_Name>;

constexpr uint32_t kFirstTestCategory = 539;  // 539 Unit ... 543 Scenario

}  // namespace

// Calls just the getters whose bits are set: the member filter passes 2 | 1 = 3, so only the
// requirement and the member are fetched. A null row leaves every pointer empty, and then each
// condition fails.
FilterRowObjects FilterRowObjects::Of(const CSearchRecord* row, unsigned getters) {
  FilterRowObjects o;
  if (!row) return o;
  if (getters & kRequirement) o.requirement = row->GetRequirement();
  if (getters & kMember) o.member = row->GetMemberItem();
  if (getters & kComment) o.comment = row->GetCommentItem();
  if (getters & kFile) o.file = row->GetFileItem();
  if (getters & kReference) o.reference = row->GetReference();
  if (getters & kItem) o.item = row->GetItem();
  if (getters & kTestItem) o.testItem = row->GetTestItem();
  if (getters & kLog) o.log = row->GetRequirementLog();
  return o;
}

// Each field lists its check box, value control, label, history key, kind and reader. The order of
// the fields is both the order of testing and the order of the dialog's rows. Four fields need
// three connective labels, one between each pair of neighbours.
const FilterTable& AssignedMemberFilterTable() {
  static const FilterTable table{
      307, "Assigned member list Filter", "SearchAssignedMember", R::kMember | R::kRequirement,
      {{1330, 1335, "Role", "Role", Kind::Text, Read<&R::member, &tessaly::_MemberItem::get_Role>},
       {1331, 1337, "Member", "Member", Kind::Text, Read<&R::member, &tessaly::_MemberItem::get_Name>},
       {1059, 1062, "Req. ID", "Id", Kind::Text, kReqId},
       {1155, 1014, "Req. Sum.", "Outline", Kind::Text, kReqName}},
      {1215, 1216, 1217}, true};
  return table;
}

// The date and the public flag have no reader because TestConditions handles their kinds without
// calling one. A Text or TestCategory field must have a reader, as it is called unchecked.
const FilterTable& CommentFilterTable() {
  static const FilterTable table{
      308, "Comment list Filter", "SearchComment", R::kComment | R::kRequirement,
      {{1331, 1337, "Member", "Member", Kind::Text, Read<&R::comment, &tessaly::_CommentItem::get_User>},
       {1332, 1084, "Date", nullptr, Kind::CommentDate, nullptr},
       {1161, 1004, "Comment", "Comment", Kind::Text, Read<&R::comment, &tessaly::_CommentItem::get_Detail>},
       {1333, 1338, "Public", nullptr, Kind::PublicFlag, nullptr},
       {1059, 1062, "Req. ID", "Id", Kind::Text, kReqId},
       {1155, 1014, "Req. Sum.", "Outline", Kind::Text, kReqName}},
      {1215, 1216, 1217, 1218, 1219}, true};
  return table;
}

// A reader works only if the getter bits name its object: without kFile the first four fields
// would find no file and fail for every row.
const FilterTable& FileFilterTable() {
  static const FilterTable table{
      306, "File list Filter", "SearchFile", R::kFile | R::kRequirement,
      {{1161, 1004, "Comment", "Comment", Kind::Text, Read<&R::file, &tessaly::_FileItem::get_Note>},
       {1327, 1326, "File ID", "FileId", Kind::Text, Read<&R::file, &tessaly::_FileItem::get_FileID>},
       {1177, 1068, "File Name", "Name", Kind::Text, Read<&R::file, &tessaly::_FileItem::get_Name>},
       {1328, 1008, "File Path", "Path", Kind::Text, Read<&R::file, &tessaly::_FileItem::get_Address>},
       {1059, 1062, "Req. ID", "Id", Kind::Text, kReqId},
       {1155, 1014, "Req. Sum.", "Outline", Kind::Text, kReqName}},
      {1215, 1216, 1217, 1218, 1219}, true};
  return table;
}

// The relation and the item each have a stereotype of their own, read from different objects and
// kept under different history keys, so the two lists of earlier texts do not mix.
const FilterTable& ItemFilterTable() {
  static const FilterTable table{
      290, "UML Item list Filter", "SearchItem", R::kRequirement | R::kReference | R::kItem,
      {{1161, 1004, "Rel. Comment", "Comment", Kind::Text, Read<&R::reference, &tessaly::_Reference::get_Comment>},
       {1162, 1005, "Rel. Stereotype", "RelStereotype", Kind::Text,
        Read<&R::reference, &tessaly::_Reference::get_Stereotype>},
       {1059, 1062, "Req. ID", "Id", Kind::Text, kReqId},
       {1155, 1014, "Req. Sum.", "Outline", Kind::Text, kReqName},
       {1177, 1068, "Item Name", "Name", Kind::Text, Read<&R::item, &tessaly::_Item::get_Name>},
       {1163, 1006, "Item Stereotype", "Stereotype", Kind::Text, Read<&R::item, &tessaly::_Item::get_Stereotype>},
       {1159, 1198, "Item Type", "Type", Kind::Text, Read<&R::item, &tessaly::_Item::get_ElementType>}},
      {1215, 1216, 1217, 1218, 1219, 1231}, false};
  return table;
}

// Fourteen fields take only twelve labels: eleven between the first twelve rows and one before the
// heading that the two run dates share. The history keys are stored names, so changing the
// spelling of one parts the field from its saved texts.
const FilterTable& TestItemFilterTable() {
  // "Results" keeps its history under a key word of its own choosing.
  static const FilterTable table{
      311, "Test Item list Filter", "SearchTestItem", R::kRequirement | R::kTestItem,
      {{1059, 1062, "Req. ID", "Id", Kind::Text, kReqId},
       {1155, 1014, "Req. Sum.", "Outline", Kind::Text, kReqName},
       {1177, 1068, "Test Name", "Name", Kind::Text, Read<&R::testItem, &tessaly::_TestItem::get_Name>},
       {1357, 1359, "Category", "Category", Kind::TestCategory, ReadTestCategory},
       {1159, 1198, "Type", "Type", Kind::Text, Read<&R::testItem, &tessaly::_TestItem::get_TestType>},
       {1157, 1067, "Status", "Status", Kind::Text, Read<&R::testItem, &tessaly::_TestItem::get_Status>},
       {1334, 1355, "Run By", "RunBy", Kind::Text, Read<&R::testItem, &tessaly::_TestItem::get_RunBy>},
       {1336, 1360, "Checked By", "CheckedBy", Kind::Text, Read<&R::testItem, &tessaly::_TestItem::get_CheckedBy>},
       {1339, 1075, "Description", "Note", Kind::Text, Read<&R::testItem, &tessaly::_TestItem::get_Note>},
       {1341, 1361, "Input", "Input", Kind::Text, Read<&R::testItem, &tessaly::_TestItem::get_TestInput>},
       {1343, 1033, "Accept. Criteria", "AcceptanceCliteria", Kind::Text,
        Read<&R::testItem, &tessaly::_TestItem::get_AcceptanceCriteria>},
       {1345, 1036, "Results", "Results", Kind::Text, Read<&R::testItem, &tessaly::_TestItem::get_TestResults>},
       {1105, 1110, "after", nullptr, Kind::RunAfter, nullptr},
       {1103, 1107, "before", nullptr, Kind::RunBefore, nullptr}},
      {1215, 1216, 1217, 1218, 1219, 1220, 1232, 1233, 1234, 1235, 1236, 1238}, false};
  return table;
}

// Five labels serve six fields: three between the first four rows, one before the heading shared
// by the two dates, and one for the "Update Value" row that the dialog adds itself.
const FilterTable& UpdateLogFilterTable() {
  static const FilterTable table{
      345, "UpdateLog Filter", "SearchUpdateLog", R::kRequirement | R::kLog,
      {{1059, 1062, "Req. ID", "Id", Kind::Text, kReqId},
       {1155, 1014, "Req. Sum.", "Outline", Kind::Text, kReqName},
       {1413, 1085, "Update by", "Person", Kind::Text, Read<&R::log, &tessaly::_RequirementLog::get_ModifiedUser>},
       {1416, 1418, "Update Attr.", "Attr", Kind::LogAttribute, nullptr},
       {1105, 1110, "After", nullptr, Kind::LogAfter, nullptr},
       {1103, 1107, "Before", nullptr, Kind::LogBefore, nullptr}},
      {1215, 1216, 1217, 1218, 1219}, false};
  return table;
}

std::string TestCategoryName(int32_t testClass) {
  // Keeps the sum below inside the five category strings: class 1 gives 539, class 3 gives 541,
  // and 0 or 6 gives an empty text.
  if (testClass < 1 || testClass > 5) return {};
  return ResourceString(kFirstTestCategory + static_cast<uint32_t>(testClass - 1));
}

std::string ChangedAttributeName(int32_t number, const CUserAttributes* attributes) {
  // Numbers in this range are user-defined attributes. Without a definition, or without any
  // attribute list, 60005 is shown as "60005", so it can still be found by its number.
  if (number >= 60001 && number <= 60999) {
    const CUserAttribute* def = attributes ? attributes->Find(number) : nullptr;
    return def ? def->GetName() : std::to_string(number);
  }
  // The sign is tested before the cast, since a negative number would turn into a huge string
  // number.
  return number > 0 ? ResourceString(static_cast<uint32_t>(number)) : std::string();
}

// Makes one condition per table field, all switched off; the shared index between the two lists
// rests on this size.
FilterConditionSet::FilterConditionSet(const FilterTable& s) : table(&s), fields(s.fields.size()) {
  // The comment's value starts at the moment the dialog is made.
  std::time_t now = std::time(nullptr);
  // localtime_r fills this local structure instead of a shared one. It counts years from 1900 and
  // months from 0, hence the two additions below.
  std::tm local{};
  localtime_r(&now, &local);
  commentDate.value = valdo::com::OleDateFromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                   local.tm_hour, local.tm_min, local.tm_sec);
}

// Finds the condition by its control number, so callers need not know the field order. An unknown
// number throws instead of quietly changing another field. The reference holds only as long as the
// fields vector is not resized.
FilterCondition& FilterConditionSet::Field(int checkBox) {
  for (size_t i = 0; i < table->fields.size(); ++i)
    if (table->fields[i].checkBox == checkBox) return fields[i];
  throw std::invalid_argument("FilterConditionSet::Field: no check box " + std::to_string(checkBox));
}

bool FilterConditionSet::HasCondition() const {
  for (const FilterCondition& f : fields)
    if (f.on) return true;
  return false;
}

namespace {

bool LogChangedAttributeMatches(tessaly::_RequirementLog& log, const std::string& text,
                                const CUserAttributes* attributes) {
  // An empty text names no attribute, so it fails before the log is read.
  if (text.empty()) return false;
  // The count is asked again before every step.
  for (int16_t i = 0; i < log.GetDifferenceCount(); ++i) {
    // GetDifference fills all three values, but only the term, the attribute's number, is used.
    valdo::com::Variant term, before, after;
    log.GetDifference(i, term, before, after);
    // One fitting attribute is enough. With an undefined attribute 60005, the text "600" matches
    // its number shown as a name.
    if (search::Contains(ChangedAttributeName(term.ToInt32(), attributes), text)) return true;
  }
  return false;
}

}  // namespace

// Gives the joined result before exclusion; Matches applies the exclude flag afterwards. The
// attributes may be null, in which case user-defined attributes go by their numbers.
bool FilterConditionSet::TestConditions(const FilterRowObjects& row, const CUserAttributes* attributes) const {
  ConditionChain chain(useAnd);
  for (size_t i = 0; i < fields.size(); ++i) {
    const FilterField& f = table->fields[i];
    const FilterCondition& c = fields[i];
    // The test is passed as a callable beside the condition's switch, leaving it to the chain
    // whether to run it.
    chain.Check(c.on, [&] {
      bool present = false;
      switch (f.kind) {
        case Kind::Text: {
          std::string value = f.read(row, present);
          // Presence is checked first, so a row without the object fails even when the condition
          // text is empty.
          return present && search::TextHolds(value, c.text);
        }
        case Kind::TestCategory: {
          std::string value = f.read(row, present);
          // Unlike Text, an empty condition holds for any test item here, even one whose class has
          // no name.
          return present && (c.text.empty() || search::Contains(value, c.text));
        }
        case Kind::CommentDate:
          if (!row.comment) return false;
          return commentBefore ? search::DateBefore(row.comment->get_UpdatedDate(), commentDate)
                               : search::DateAfter(row.comment->get_UpdatedDate(), commentDate);
        case Kind::PublicFlag:
          // Any text other than "True" asks for 0, so a flag such as 2 matches neither choice.
          return row.comment && row.comment->get_StatusFlag() == (c.text == "True" ? 1 : 0);
        // The set's after and before values serve both the run dates and the log dates; no table
        // has both pairs, so they cannot clash.
        case Kind::RunAfter: return row.testItem && search::DateAfter(row.testItem->get_DateRun(), after);
        case Kind::RunBefore: return row.testItem && search::DateBefore(row.testItem->get_DateRun(), before);
        case Kind::LogAttribute: return row.log && LogChangedAttributeMatches(*row.log, c.text, attributes);
        case Kind::LogAfter: return row.log && search::DateAfter(row.log->get_ModifiedDate(), after);
        case Kind::LogBefore: return row.log && search::DateBefore(row.log->get_ModifiedDate(), before);
      }
      return false;
    });
  }
  return chain.Result();
}

}  // namespace dorvane
