#include "search/reqconditionset.h"

#include "data/columns/userattributes.h"
#include "resources/stringtable.h"
#include "search/userdatetime.h"
#include "tessaly/requirement.h"

namespace dorvane {

using search::ConditionChain;
using search::SearchDate;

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

constexpr int kAttrDetail = 185;
constexpr int kAttrCreated = 182;
constexpr int kAttrLastUpdated = 183;
constexpr int kAttrDateDue = 184;
constexpr int kAttrLastUpdatedDate = 674;
constexpr int kAttrCreatedDate = 675;
constexpr int kAttrReviewRequired = 365;
constexpr int kAttrLock = 220;
constexpr int kFirstUserAttribute = 60001;
constexpr int kLastUserAttribute = 60099;

// Attribute numbers a preset may name that have no condition of their own.
constexpr int kAcceptedWithoutEffect[] = {220, 221, 244, 344, 364, 371, 374};

std::string TextValue(tessaly::_Requirement& r, ReqTextField f) {
  switch (f) {
    case ReqTextField::Id: return r.GetRequirementID();
    case ReqTextField::Summary: return r.get_Name();
    case ReqTextField::Detail: return r.GetAttributeString(kAttrDetail);
    case ReqTextField::Category: return r.get_RequirementCategoryName();
    case ReqTextField::Type: return r.get_RequirementType();
    case ReqTextField::Status: return r.get_Status();
    case ReqTextField::UpdatedBy: return r.get_LastModifiedUser();
    case ReqTextField::CreatedBy: return r.get_CreateUser();
    case ReqTextField::KeyWords: return r.get_KeyWords();
    case ReqTextField::Version: return r.get_Version();
    case ReqTextField::Phase: return r.get_Phase();
    case ReqTextField::Priority: return r.get_Priority();
    case ReqTextField::Difficulty: return r.get_Difficulty();
    case ReqTextField::Risk: return r.get_RiskLevel();
    case ReqTextField::Stability: return r.get_Stability();
    case ReqTextField::Effort: return std::to_string(r.get_WorkAmount());
  }
  return {};
}

double DateOfKind(tessaly::_Requirement& r, int kind) {
  switch (kind) {
    case kDateRegistered: return r.get_RegisteredDate();
    case kDateModified: return r.get_ModifiedDate();
    case kDateDue: return r.get_TimeLimit();
    default: return 0.0;
  }
}

// A text that is no date leaves the zero date, marked invalid.
SearchDate ReadDate(const std::string& text) {
  SearchDate d;
  d.valid = search::ParseUserDateTime(text, d.value);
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

bool ReqConditionSet::SetCondition(int attributeNumber, const std::string& value) {
  for (size_t i = 0; i < kReqTextFields.size(); ++i) {
    if (static_cast<int>(kReqTextFields[i].caption) == attributeNumber) {
      text[i].on = true;
      text[i].text = value;
      return true;
    }
  }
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
      review.wanted = value.find("True") != std::string::npos;
      review.index = review.wanted ? 0 : 1;
      return true;
    default:
      break;
  }
  for (int n : kAcceptedWithoutEffect)
    if (n == attributeNumber) return true;
  return false;
}

bool ReqConditionSet::HasCondition() const {
  for (const TextCondition& t : text)
    if (t.on) return true;
  return userAttr.on || review.on || lock.on || checkBox.on || before.on || after.on;
}

bool ReqConditionSet::TestConditions(tessaly::_Requirement* r, bool checkState) const {
  ConditionChain chain(useAnd);
  for (size_t i = 0; i < text.size(); ++i) {
    chain.Check(text[i].on, [&] {
      return r && search::TextHolds(TextValue(*r, static_cast<ReqTextField>(i)), text[i].text, ignoreCase,
                                    exactMatch);
    });
  }
  chain.Check(before.on, [&] { return r && search::DateBefore(DateOfKind(*r, dateKind), before.date); });
  chain.Check(after.on, [&] { return r && search::DateAfter(DateOfKind(*r, dateKind), after.date); });
  chain.Check(preset.on, [&] {
    if (!r) return false;
    double value = DateOfKind(*r, dateKind);
    return preset.date.valid ? search::SameDay(value, preset.date.value) : value == 0.0;
  });
  chain.Check(userAttr.on, [&] {
    return r && search::TextHolds(r->GetAttributeString(userAttr.number), userAttr.text, ignoreCase, exactMatch);
  });
  chain.Check(review.on, [&] { return r && r->get_IsReconsider() == review.wanted; });
  chain.Check(lock.on, [&] { return r && r->get_IsLocked() == lock.wanted; });
  chain.Check(checkBox.on, [&] { return checkState == checkBox.wanted; });
  return chain.Result();
}

std::string ReqConditionSet::BuildConditionText(const CUserAttributes* attributes) const {
  std::string line;
  const char* termFormat = exactMatch ? "%s = \"%s\"" : "%s ~ \"%s\"";
  auto append = [&](const std::string& term) {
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
    const CUserAttribute* def = attributes ? attributes->Find(userAttr.number) : nullptr;
    term(def ? def->GetName() : std::to_string(userAttr.number), userAttr.text);
  }
  if (lock.on) term(ResourceString(kAttrLock), lock.wanted ? "Locked" : "Unlock");
  const std::string dateCaption = ResourceString(DateCaption(dateKind));
  if (before.on)
    append(FormatText("%s < \"%s\"", dateCaption.c_str(), search::FormatUserDateTime(before.date.value).c_str()));
  if (after.on)
    append(FormatText("%s > \"%s\"", dateCaption.c_str(), search::FormatUserDateTime(after.date.value).c_str()));
  if (exclude && !line.empty()) line = FormatText("not (%s)", line.c_str());
  return line;
}

bool MatchRequirement(const ReqConditionSet& conditions, const valdo::com::ComPtr<tessaly::_Requirement>& requirement) {
  return conditions.Matches(requirement.Get(), false);
}

}  // namespace dorvane
