/*
 * Stands between the attribute page's controls and the requirement being edited, with no controls
 * of its own. BuildRows chooses the rows, StoredText gives the text behind each one, ShownState
 * turns such a text into a control state, and IsChanged compares a state with the stored text
 * again. The lock and review questions rest on flags that ReadLoadFlags sets, so it has to run for
 * each element loaded before they are asked. CollectPriorityVariables feeds the values on the page
 * to CalculatedTexts. Apply checks the input first and then sets it on the requirement object; it
 * does not save the object itself.
 */
#include "editor/attributepagemodel.h"

#include <QString>
#include <cmath>
#include <optional>

#include "data/attributevalues.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/columnformats.h"
#include "data/columns/userattributes.h"
#include "data/datetext.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "editor/requestsheetrules.h"
#include "editor/requirementsaver.h"
#include "options/optionboolstr.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/idcounter.h"
#include "tessaly/requirement.h"
#include "editor/editorids.h"

namespace dorvane {

namespace com = valdo::com;
using namespace columns;

namespace {

using editorids::kIdAttribute;
// These attribute IDs are string table IDs as well: CollectPriorityVariables names a formula
// variable with ResourceString of the same number, so changing one here would change both the
// attribute and the name.
constexpr int32_t kPriorityAttribute = 179;
using editorids::kStatusAttribute;
constexpr int32_t kEffortAttribute = 181;
constexpr int32_t kDifficultyAttribute = 223;
constexpr int32_t kStabilityAttribute = 224;
constexpr int32_t kRiskAttribute = 225;
constexpr int32_t kPriorityValueAttribute = 244;
using editorids::kLockAttribute;
using editorids::kReviewRequiredAttribute;
constexpr uint32_t kNotDefined = 176;
constexpr uint32_t kApproveNeedsReview = 238;
using editorids::kFinishLocks;
using editorids::kNotANumber;
// Half a second as a fraction of a day.
constexpr double kHalfSecond = 5.787037037037037e-6;

bool IsTrue(const std::string& text) { return COptionBoolStr::IsTrue(text); }

// Not simply the opposite of IsTrue: only the word "false", in upper or lower case, counts. An
// empty ColoredStatus option therefore leaves the colours on in BuildRows.
bool IsFalse(const std::string& text) { return QString::fromStdString(text).compare("false", Qt::CaseInsensitive) == 0; }

std::string NotDefined() { return ResourceString(kNotDefined); }

}  // namespace

// The model goes on using the editor after construction, so the editor must outlive it.
AttributePageModel::AttributePageModel(bool userAttributesOnly, EditorController& editor)
    : userOnly_(userAttributesOnly), editor_(editor), lockRules_(editor.Session()) {}

AttributePageModel::~AttributePageModel() = default;

// Gives null when there is no factory or the factory does not have the attribute, which callers
// must expect. HasAttr is asked first so that GetAttrByID runs only for an ID that is there.
const CAttributeItem* AttributePageModel::Attribute(int32_t id) const {
  const auto& factory = editor_.Data().m_pRequirementAttributeFactory;
  if (!factory || !factory->AllItems().HasAttr(id)) return nullptr;
  return factory->AllItems().GetAttrByID(id);
}

// A page for user attributes takes them as the factory gives them and ignores both options.
// Otherwise the caller's order counts only while AttributeOrderMatchListOrder is on; when it is
// off, null is passed in its place. A null result means there is no factory, which BuildRows turns
// into an empty list.
std::unique_ptr<CAttributeList> AttributePageModel::AttributesToShow(const CAttributeList* order) const {
  const auto& factory = editor_.Data().m_pRequirementAttributeFactory;
  if (!factory) return nullptr;
  if (userOnly_) return factory->GetUserAttributeItems();
  const DorvaneSession& s = editor_.Session();
  const bool listOrder = IsTrue(s.Option("AttributeOrderMatchListOrder"));
  return factory->GetItemsInListOrder(listOrder ? order : nullptr, !IsTrue(s.Option("DispETCAttrsInAttrtab")));
}

std::vector<AttributePageRow> AttributePageModel::BuildRows(const CAttributeList* order) const {
  std::vector<AttributePageRow> rows;
  std::unique_ptr<CAttributeList> list = AttributesToShow(order);
  if (!list) return rows;
  const DorvaneSession& s = editor_.Session();
  const CDorvaneData& data = editor_.Data();
  // The two options have opposite defaults: colours are on unless switched off in so many words,
  // while the project's own colours are used only when UseTLColor is true.
  const bool colored = !IsFalse(s.Option("ColoredStatus"));
  const bool projectColors = IsTrue(s.Option("UseTLColor"));
  for (const CAttributeItem* item : list->Items()) {
    const AttributeItemType type = AttributeItemTypeOf(*item);
    if (type == AttributeItemType::None) continue;
    AttributePageRow row{item->GetId(), item->GetCaption(), item->GetKind(), type, item->GetChoices(), {}};
    if (type == AttributeItemType::Status) {
      TraceLog("CRequestAttribute::InitList ColoredStatus = %d %s", colored ? 1 : 0, s.Option("ColoredStatus").c_str());
      if (colored) {
        const auto& colors = projectColors ? data.m_mapStatusColor : data.m_mapSpecialStatusColor;
        for (const std::string& choice : row.choices) {
          auto it = colors.find(choice);
          // Exactly one colour is added for each choice, 0 where the map has none, so choiceColors
          // keeps the same indexes as choices. With colouring off it stays empty.
          row.choiceColors.push_back(it == colors.end() ? 0 : it->second);
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The box of a due date is ticked for any text but the "not defined" one, even if that text cannot
// be read as a date; the date text is then left empty. A valid date is shown as an ISO day,
// without its time.
AttributeItemState AttributePageModel::ShownState(const AttributePageRow& row, const std::string& text) {
  AttributeItemState state;
  switch (row.type) {
    case AttributeItemType::DateDue: {
      state.checked = text != NotDefined();
      double day = 0;
      if (ParseDateText(text, day)) state.text = DateTimeFromOle(day).date().toString(Qt::ISODate).toStdString();
      break;
    }
    case AttributeItemType::Static:
      state.text = row.kind == kKindFlag ? (IsTrue(text) ? "True" : "False") : text;
      break;
    case AttributeItemType::Number:
      // Going through the integer gives the number its plain decimal form, the same form Apply
      // insists on when it reads the field back.
      state.text = std::to_string(ReadInteger32(text));
      break;
    case AttributeItemType::Check:
      state.checked = IsTrue(text);
      break;
    default:
      state.text = text;
      break;
  }
  return state;
}

bool AttributePageModel::IsAutoID() const {
  com::ComPtr<tessaly::_AutoIDCounter> counter = editor_.GetAutoIDCounter();
  return counter && counter->get_Enabled();
}

// A new requirement is passed as null, because it has no place in the project yet; the parent's ID
// is handed over in both cases.
std::string AttributePageModel::PackagePrefix() const {
  com::ComPtr<tessaly::_Requirement> r = editor_.IsNewRequirement() ? nullptr : editor_.GetRequirement();
  return GetPackageIDPrefix(editor_.Data(), editor_.Session(), r.Get(), editor_.GetParentTLAID());
}

// The text IsChanged measures against. A new requirement gives the attribute's default, and for
// the ID the counter's next number, or nothing when numbering is not automatic. An existing ID is
// shown with its package prefix, so "12" with the prefix "PK-" reads "PK-12"; an empty ID stays
// empty and does not become a bare prefix.
std::string AttributePageModel::StoredText(const AttributePageRow& row) const {
  if (editor_.IsNewRequirement()) {
    if (row.id != kIdAttribute) {
      const CAttributeItem* item = Attribute(row.id);
      return item ? item->GetDefaultValue() : std::string();
    }
    com::ComPtr<tessaly::_AutoIDCounter> counter = editor_.GetAutoIDCounter();
    if (!counter || !counter->get_Enabled()) return {};
    return PackagePrefix() + counter->GetNewCounter(editor_.GetParentTLAID(), editor_.GetNewRequirementCategory());
  }
  com::ComPtr<tessaly::_Requirement> r = editor_.GetRequirement();
  if (!r) return {};
  std::string text = r->GetAttributeString(row.id);
  if (row.id == kIdAttribute && !text.empty()) text = PackagePrefix() + text;
  return text;
}

// Everything is reset before the early returns, so a new requirement does not inherit the flags of
// the element loaded before it. For a new one the review question stays off.
void AttributePageModel::ReadLoadFlags() {
  lockRules_.BeginNew();
  lockedAtLoad_ = askBeforeClearingReview_ = false;
  if (editor_.IsNewRequirement()) return;
  com::ComPtr<tessaly::_Requirement> r = editor_.GetRequirement();
  if (!r) return;
  lockRules_.Loaded(*r);
  lockedAtLoad_ = lockRules_.m_bLocked;
  askBeforeClearingReview_ = true;
}

// 0 stands for no due date, the same value Apply stores when the box is clear.
double AttributePageModel::DueDateAtLoad() const {
  if (editor_.IsNewRequirement()) return 0;
  com::ComPtr<tessaly::_Requirement> r = editor_.GetRequirement();
  return r ? r->get_TimeLimit() : 0;
}

// Static rows cannot be edited and so never count as changed. A due date counts when box and
// stored text disagree: ticked while the text is "not defined", or clear while it is something
// else.
bool AttributePageModel::IsChanged(const AttributePageRow& row, const AttributeItemState& state) const {
  const std::string stored = StoredText(row);
  switch (row.type) {
    case AttributeItemType::Static:
      return false;
    case AttributeItemType::Check:
      return state.checked ? !IsTrue(stored) : !stored.empty();
    case AttributeItemType::DateDue:
      // Whether a due date is set at all; the date itself is compared by its own item.
      return state.checked == (stored == NotDefined());
    default:
      return state.text != stored;
  }
}

bool AttributePageModel::IsDueDateChanged(const std::string& dateText) const {
  // A due date is a day; the stored one may carry a time of day another program wrote.
  double day = 0;
  // A text that is no date counts as a change. Half a second is added before cutting to the day,
  // so 45000.75 is still day 45000, but 45000.999999, less than a tenth of a second before
  // midnight, is taken as 45001.
  return !ParseDateText(dateText, day) || std::floor(day + kHalfSecond) != std::floor(DueDateAtLoad() + kHalfSecond);
}

// Setting the lock needs no question; only clearing it goes through the lock rules. Revert tells
// the caller that the lock stays, and ResetStatus that the status has to go back as well.
AttributePageModel::LockAnswer AttributePageModel::OnLockChanged(bool checked) {
  if (checked) return LockAnswer::Proceed;
  switch (lockRules_.OnLockCleared(editor_.IsLockHeld())) {
    case LockClearing::Keep:
      return LockAnswer::Revert;
    case LockClearing::Unlock:
      return LockAnswer::Proceed;
    case LockClearing::ResetStatus:
      break;
  }
  // Reached only for ResetStatus, as the other two answers have returned. A plain Unlock does not
  // ask the editor to pass the unlocking on.
  editor_.SetUnlockPropagation();
  return LockAnswer::ResetStatus;
}

// False means the clearing was refused. The question is dropped only after a yes, so a refusal
// brings it up again at the next attempt, while after consent it stays away until ReadLoadFlags
// runs again.
bool AttributePageModel::OnReviewRequiredChanged(bool checked) {
  if (checked || !askBeforeClearingReview_) return true;
  com::ComPtr<tessaly::_Requirement> r = editor_.GetRequirement();
  if (!OutlineRules::ConfirmReviewCleared(r.Get())) return false;
  askBeforeClearingReview_ = false;
  return true;
}

std::string AttributePageModel::InitialStatus() const { return lockRules_.InitialStatus(); }

// Only attributes with an item on the page add a value, and it is the value shown there, not the
// stored one, so the result follows edits before they are applied. Built-in attributes are keyed
// by their string table text and user attributes by their name.
void AttributePageModel::CollectPriorityVariables(const AttributePageItems& items, CalcValues& variables) const {
  const AttributeValueSources sources{&editor_.Data(), &editor_.Session()};
  for (int32_t id : {kPriorityAttribute, kDifficultyAttribute, kRiskAttribute, kStabilityAttribute})
    if (items.HasItem(id)) variables[ResourceString(static_cast<uint32_t>(id))] = GetLevelValue(sources, items.State(id).text);
  if (items.HasItem(kEffortAttribute))
    variables[ResourceString(kEffortAttribute)] = ReadInteger32(items.State(kEffortAttribute).text);
  const CUserAttributes* users = editor_.Session().m_pUserAttributes.get();
  if (users) {
    for (int i = 0; i < users->GetCount(); ++i) {
      const CUserAttribute* a = users->GetAt(i);
      if (!items.HasItem(a->GetId())) continue;
      // A number field is read as a whole integer, while a choice counts with the integer its text
      // begins with.
      if (a->GetKind() == kKindNumber) variables[a->GetName()] = ReadInteger32(items.State(a->GetId()).text);
      else if (a->GetKind() == kKindChoice) variables[a->GetName()] = ParseLeadingInteger(items.State(a->GetId()).text);
    }
  }
  // Comes last, when the number and choice values of the page are already in the map.
  AddCalculatedUserAttributes(sources, variables);
}

// Gives pairs of ID and text for the computed attributes among the rows, taking the variables as
// CollectPriorityVariables filled them.
std::vector<std::pair<int32_t, std::string>> AttributePageModel::CalculatedTexts(
    const std::vector<AttributePageRow>& rows, const CalcValues& variables) const {
  std::vector<std::pair<int32_t, std::string>> texts;
  auto shown = [&](int32_t id) {
    for (const AttributePageRow& row : rows)
      if (row.id == id) return true;
    return false;
  };
  if (const CUserAttributes* users = editor_.Session().m_pUserAttributes.get()) {
    for (int i = 0; i < users->GetCount(); ++i) {
      const CUserAttribute* a = users->GetAt(i);
      if (a->GetKind() != kKindComputed || !shown(a->GetId())) continue;
      auto it = variables.find(a->GetName());
      // A computed attribute without a variable shows "0". The cast cuts off the fraction toward
      // zero, so 3.9 becomes "3" and -3.9 becomes "-3".
      texts.emplace_back(a->GetId(), std::to_string(static_cast<int>(it == variables.end() ? 0.0 : it->second)));
    }
  }
  if (shown(kPriorityValueAttribute))
    if (const CAttributeItem* item = Attribute(kPriorityValueAttribute))
      texts.emplace_back(kPriorityValueAttribute, item->GetCalculatedText(variables));
  return texts;
}

// False stops Apply before it has written anything. A yes to the finish question also changes
// items on the page, so Apply must call this before it reads their states.
bool AttributePageModel::CheckStatusRules(tessaly::_Requirement& r, AttributePageItems& items) const {
  if (userOnly_ || !items.HasItem(kStatusAttribute)) return true;
  const DorvaneSession& s = editor_.Session();
  const std::string status = items.State(kStatusAttribute).text;
  const std::string finish = s.Option("FinishStatus");
  const std::string approve = s.Option("ApproveStatus");
  // An empty option switches the rule off; otherwise an empty status would match it. The question
  // comes only when the finish status is being taken on: for a new requirement, for a status
  // unlike the stored one, or after clearing the lock has reset it. Saving a finished requirement
  // again does not ask.
  if (!finish.empty() && status == finish &&
      (editor_.IsNewRequirement() || r.get_Status() != status || lockRules_.m_bStatusReset)) {
    using namespace valdo::win;
    if (ShowMessageBox(ResourceString(kFinishLocks), MB_YESNO | MB_ICONWARNING) != IDYES) return false;
    if (items.HasItem(kReviewRequiredAttribute)) items.SetChecked(kReviewRequiredAttribute, false);
    if (items.HasItem(kLockAttribute)) items.SetChecked(kLockAttribute, true);
  }
  // The approve status is accepted only for a requirement that is already approved; choosing it
  // here cannot bring the approval about.
  if (!approve.empty() && status == approve && !r.get_IsApproved()) {
    ShowMessageBox(ResourceString(kApproveNeedsReview));
    return false;
  }
  return true;
}

// Works in two passes: the first reads the page into a list of writes and refuses bad input, the
// second sets what differs. The due date is kept out of the list and set last, so a refused
// attribute leaves it untouched.
bool AttributePageModel::Apply(const std::vector<AttributePageRow>& rows, AttributePageItems& items) {
  com::ComPtr<tessaly::_Requirement> r = editor_.GetRequirement();
  if (!r) return false;
  if (!CheckStatusRules(*r, items)) return false;

  // Everything is checked before anything is written, so a refusal leaves the object as it was.
  struct Write {
    int32_t id;
    std::string text;
    bool flag = false;
  };
  std::vector<Write> writes;
  bool dueDateSet = false;
  double dueDate = 0;
  bool writeDueDate = false;
  const bool autoId = IsAutoID();
  const std::string prefix = PackagePrefix();
  for (const AttributePageRow& row : rows) {
    if (row.type == AttributeItemType::Static || !items.HasItem(row.id)) continue;
    // With automatic numbering the ID on the page is only a preview or the stored number, so it is
    // not written back.
    if (row.id == kIdAttribute && autoId) continue;
    const AttributeItemState state = items.State(row.id);
    switch (row.type) {
      case AttributeItemType::Edit:
      case AttributeItemType::MultiLine: {
        // Undoes the prefix StoredText added: "PK-12" is stored as "12". Without this the prefix
        // would become part of the ID and be added again at the next display.
        writes.push_back({row.id, row.id == kIdAttribute ? OutlineRules::StripPrefix(state.text, prefix) : state.text});
        break;
      }
      case AttributeItemType::Number: {
        const int32_t n = ReadInteger32(state.text);
        // The number has to read back as exactly the text typed. This refuses an empty field,
        // "007", "12a" and 3000000000, which does not fit into 32 bits.
        if (std::to_string(n) != state.text) {
          ShowMessageBox(FormatText(ResourceString(kNotANumber).c_str(), row.caption.c_str()));
          return false;
        }
        writes.push_back({row.id, std::to_string(n)});
        break;
      }
      case AttributeItemType::Choice:
      case AttributeItemType::Status:
        writes.push_back({row.id, state.text});
        break;
      case AttributeItemType::Check:
        // Marked as a flag so that the second pass compares by truth and not by spelling; a clear
        // box then matches any stored text that is not true.
        writes.push_back({row.id, state.checked ? "True" : "False", true});
        break;
      case AttributeItemType::DateDue:
        writeDueDate = true;
        dueDateSet = state.checked;
        // A checked box with no date at all means no due date, as the stored form has it; a
        // text that is no date is refused rather than stored as a day of its own.
        if (dueDateSet && !state.text.empty() && !ParseDateText(state.text, dueDate)) {
          ShowMessageBox(FormatText(ResourceString(kNotANumber).c_str(), row.caption.c_str()));
          return false;
        }
        break;
      default:
        break;
    }
  }

  for (const Write& w : writes) {
    const std::string current = r->GetAttributeString(w.id);
    // Unchanged values are left alone: the object refuses some of them when written again
    // (the approve status of an approved requirement).
    if (w.flag ? IsTrue(current) == (w.text == "True") : current == w.text) continue;
    if (!r->SetAttributeString(w.id, w.text, true)) {
      TraceLog("CRequestAttribute::OnApply SetAttributeString %d refused", w.id);
      ShowMessageBox(SaveErrorMessage(r->GetLastError()));
      // Earlier writes of this loop may already be in the object, so an existing requirement is
      // refreshed. A new one is left as it is.
      if (!editor_.IsNewRequirement()) r->Refresh();
      return false;
    }
  }
  if (writeDueDate) {
    // The date item holds days: a stored time of day on the same day is kept, not dropped.
    const double stored = r->get_TimeLimit();
    // A stored 45000.75 with day 45000 on the page stays 45000.75, while day 45001 is written as
    // 45001. A stored 0 is no date and must not pass for a day of its own.
    const bool sameDay = dueDateSet && stored != 0 && DateTimeFromOle(stored).date() == DateTimeFromOle(dueDate).date();
    r->put_TimeLimit(dueDateSet ? (sameDay ? stored : dueDate) : 0);
  }
  return true;
}

}  // namespace dorvane
