/*
 * Fills a condition set from attribute numbers, tests it and writes it out as a line of text. The
 * table of text fields ties these together: its caption number is both the attribute number
 * SetCondition looks for and the string BuildConditionText prints. The testing itself is left to a
 * ReqConditionMatcher built from the set. The before, after and preset dates share one dateKind,
 * so whatever sets it decides which requirement date all three compare.
 */
#include "search/reqconditionset.h"

#include "data/columns/userattributes.h"
#include "resources/stringtable.h"
#include "search/reqconditionmatcher.h"
#include "search/userdatetime.h"

namespace dorvane {

using search::SearchDate;

// Indexed by ReqTextField, so the rows must keep the order of that enum, as must the matcher's
// getter table. The fourth column is the number SetCondition compares: 178 switches on Summary.
const std::array<ReqTextFieldInfo, kReqTextFieldCount> kReqTextFields = {{
    {1059, 1062, "ID", 177, "Id"},
    {1155, 1014, "Summary", 178, "Outline"},
    {1152, 1017, "Detail", 185, "Detail"},
    {1357, 1359, "Category", 652, "Category"},
    {1159, 1198, "Type", 218, "Type"},
    {1157, 1067, "Status", 180, "Status"},
    {1122, 1019, "Updated By", 222, "Updateman"},
    {1124, 1021, "Created By", 272, "Createman"},
    {1126, 1352, "KeyWords", 526, "Keywords"},
    {1089, 1064, "Version", 217, "Version"},
    {1256, 1254, "Phase", 379, "Phase"},
    {1112, 1015, "Priority", 179, "Priority"},
    {1113, 1077, "Difficulty", 223, "Difficult"},
    {1091, 1026, "Risk", 225, "Risk"},
    {1115, 1031, "Stability", 224, "Save"},
    {1117, 1024, "Effort", 181, "Load"},
}};

namespace {

constexpr int kAttrCreated = 182;
constexpr int kAttrLastUpdated = 183;
constexpr int kAttrDateDue = 184;
// 674 and 675 name the same two requirement dates as 183 and 182, but preset a whole day to match
// instead of an upper limit.
constexpr int kAttrLastUpdatedDate = 674;
constexpr int kAttrCreatedDate = 675;
constexpr int kAttrReviewRequired = 365;
constexpr int kAttrLock = 220;
constexpr int kFirstUserAttribute = 60001;
constexpr int kLastUserAttribute = 60099;

// Attribute numbers a preset may name that have no condition of their own.
constexpr int kAcceptedWithoutEffect[] = {220, 221, 244, 344, 364, 371, 374};

// A text that is no date leaves the zero date, marked invalid.
SearchDate ReadDate(const std::string& text) {
  SearchDate d;
  d.valid = search::ParseUserDateTime(text, d.value);
  // The condition stays on even so; with a preset date, the matcher then looks for requirements
  // without a date.
  if (!d.valid) d.value = 0.0;
  return d;
}

uint32_t DateCaption(int kind) {
  switch (kind) {
    case kDateRegistered: return kAttrCreated;
    case kDateModified: return kAttrLastUpdated;
    case kDateDue: return kAttrDateDue;
    default: return 0;
  }
}

}  // namespace

// Tries the text fields first, then the range of user-defined attributes, then the fixed numbers.
// Calls add up, since nothing is switched off, but a second value for the same condition replaces
// the first.
bool ReqConditionSet::SetCondition(int attributeNumber, const std::string& value) {
  for (size_t i = 0; i < kReqTextFields.size(); ++i) {
    if (static_cast<int>(kReqTextFields[i].caption) == attributeNumber) {
      text[i].on = true;
      text[i].text = value;
      return true;
    }
  }
  // Both ends belong to the range. The set holds one user-defined attribute, so presetting 60002
  // after 60001 leaves only 60002.
  if (attributeNumber >= kFirstUserAttribute && attributeNumber <= kLastUserAttribute) {
    userAttr.on = true;
    userAttr.number = attributeNumber;
    userAttr.text = value;
    return true;
  }
  switch (attributeNumber) {
    case kAttrCreated:
    case kAttrLastUpdated:
      before.on = true;
      before.date = ReadDate(value);
      // Also moves any date condition already on to this date, as dateKind is shared.
      dateKind = attributeNumber == kAttrCreated ? kDateRegistered : kDateModified;
      return true;
    case kAttrDateDue:
    case kAttrCreatedDate:
    case kAttrLastUpdatedDate:
      preset.on = true;
      preset.date = ReadDate(value);
      dateKind = attributeNumber == kAttrDateDue ? kDateDue
                 : attributeNumber == kAttrCreatedDate ? kDateRegistered
                                                       : kDateModified;
      return true;
    case kAttrReviewRequired:
      review.on = true;
      // Case counts and the position does not: "True" anywhere in the value wants TRUE, while
      // "true" wants FALSE. The index follows, so that the two-entry list shows the same choice.
      review.wanted = value.find("True") != std::string::npos;
      review.index = review.wanted ? 0 : 1;
      return true;
    default:
      break;
  }
  // TRUE here means only that the number is known; the set is unchanged.
  for (int n : kAcceptedWithoutEffect)
    if (n == attributeNumber) return true;
  return false;
}

// A set holding nothing but a preset date answers FALSE, although the matcher does test that date.
bool ReqConditionSet::HasCondition() const {
  for (const TextCondition& t : text)
    if (t.on) return true;
  return userAttr.on || review.on || lock.on || checkBox.on || before.on || after.on;
}

// Going through the matcher keeps a single implementation of the test, at the price of folding and
// copying the needles on each call.
bool ReqConditionSet::TestConditions(tessaly::_Requirement* r, bool checkState) const {
  return ReqConditionMatcher(*this).TestConditions(r, checkState);
}

// Joins one term per condition with the connective. Two text terms under "or" with Exclude give:
// not (A ~ "x" or B ~ "y"); with Exact Match the sign is = instead of ~. The preset date adds no
// term.
std::string ReqConditionSet::BuildConditionText(const CUserAttributes* attributes) const {
  std::string line;
  const char* termFormat = exactMatch ? "%s = \"%s\"" : "%s ~ \"%s\"";
  auto append = [&](const std::string& term) {
    // The connective goes in front of a term only when the line has one already, so no term needs
    // to know whether it is the last.
    if (!line.empty()) line += useAnd ? " and " : " or ";
    line += term;
  };
  auto term = [&](const std::string& caption, const std::string& value) {
    append(FormatText(termFormat, caption.c_str(), value.c_str()));
  };
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i].on) term(ResourceString(kReqTextFields[i].caption), text[i].text);
  if (review.on) term(ResourceString(kAttrReviewRequired), review.wanted ? "True" : "False");
  if (userAttr.on) {
    // The number also stands in when the list is given but does not contain the attribute.
    const CUserAttribute* def = attributes ? attributes->Find(userAttr.number) : nullptr;
    term(def ? def->GetName() : std::to_string(userAttr.number), userAttr.text);
  }
  if (lock.on) term(ResourceString(kAttrLock), lock.wanted ? "Locked" : "Unlock");
  const std::string dateCaption = ResourceString(DateCaption(dateKind));
  if (before.on)
    append(FormatText("%s < \"%s\"", dateCaption.c_str(), search::FormatUserDateTime(before.date.value).c_str()));
  if (after.on)
    append(FormatText("%s > \"%s\"", dateCaption.c_str(), search::FormatUserDateTime(after.date.value).c_str()));
  // Brackets the whole line, since Exclude turns the joined result and not the single terms. An
  // empty line stays empty rather than becoming "not ()".
  if (exclude && !line.empty()) line = FormatText("not (%s)", line.c_str());
  return line;
}

bool MatchRequirement(const ReqConditionSet& conditions, const valdo::com::ComPtr<tessaly::_Requirement>& requirement) {
  return conditions.Matches(requirement.Get(), false);
}

}  // namespace dorvane
