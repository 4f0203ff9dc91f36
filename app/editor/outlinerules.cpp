/*
 * Decides whether a requirement's summary fields may be saved, writes them, and tracks why the
 * requirement is locked. A save runs CheckApply first, which fills the plan and may alter the
 * fields, and then Write, which takes both. The lock flags are worked out from the requirement by
 * UpdateStatusLockState, on loading and after writing. OnLockCleared reads those flags to choose
 * its question, and a status reset it grants is remembered for the next CheckApply.
 */
#include "editor/outlinerules.h"

#include <strings.h>

#include "data/session.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "tessaly/elementlist.h"
#include "editor/editorids.h"

namespace dorvane {

namespace {

constexpr uint32_t kFunctional = 165;
constexpr uint32_t kProposed = 166;
using editorids::kSummaryCaption;
constexpr uint32_t kApproveNeedsApproval = 238;
constexpr uint32_t kUnlockResetsStatus = 240;
using editorids::kFinishLocks;
using editorids::kEnterSummary;
constexpr uint32_t kUnlockOthersLock = 358;
constexpr uint32_t kReviewSourcesExist = 503;
constexpr uint32_t kTooLong = 508;
constexpr const char* kNoName = "(no name)";
// GetRelatedRequirements: the requirements related through connectors marked for review.
constexpr int32_t kReviewSources = 2;

// Counts the bytes that begin a character: UTF-8 continuation bytes have 10 as their top bits and
// are skipped, so the two bytes C3 A9 count as one.
size_t CharacterCount(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Any answer other than Yes, including a closed box, counts as No.
bool Ask(uint32_t id, valdo::win::UINT type) {
  return ShowMessageBox(ResourceString(id), valdo::win::MB_YESNO | type) == valdo::win::IDYES;
}

// A status is the approve or finish status only when the project names one: a requirement
// without status is neither because the option is empty.
bool IsOptionStatus(const std::string& status, const std::string& option) { return !option.empty() && status == option; }

}  // namespace

void OutlineRules::BeginNew() {
  m_bLockedByStatus = false;
  m_bLocked = false;
  m_bStatusReset = false;
  m_bLoadedLock = false;
}

void OutlineRules::Loaded(tessaly::_Requirement& requirement) {
  m_bLoadedLock = requirement.get_IsLocked();
  UpdateStatusLockState(requirement);
  m_bStatusReset = false;
}

void OutlineRules::UpdateStatusLockState(tessaly::_Requirement& requirement) {
  const std::string status = requirement.get_Status();
  // Keeps the two reasons apart: m_bLocked is set for either one, m_bLockedByStatus for the status
  // alone, which lets OnLockCleared tell them apart.
  m_bLockedByStatus =
      IsOptionStatus(status, session_.Option("ApproveStatus")) || IsOptionStatus(status, session_.Option("FinishStatus"));
  m_bLocked = m_bLockedByStatus || requirement.get_IsLocked();
}

std::string OutlineRules::InitialValue(const char* key) const {
  const std::string value = session_.Option(key);
  // The option may hold "false" instead of a value; that, in any case, and an empty option both
  // give "1.0".
  return value.empty() || strcasecmp(value.c_str(), "false") == 0 ? "1.0" : value;
}

std::string OutlineRules::InitialStatus() const {
  const std::string value = session_.Option("InitialStatus");
  return value.empty() ? ResourceString(kProposed) : value;
}

std::string OutlineRules::InitialType() const {
  const std::string value = session_.Option("InitialType");
  return value.empty() ? ResourceString(kFunctional) : value;
}

bool OutlineRules::CheckApply(bool quiet, tessaly::_Requirement& requirement, bool isNew, OutlineFields& fields,
                              ApplyPlan& plan, const std::function<void()>& activatePage) const {
  using namespace valdo::win;
  // Clears what an earlier check left, so an old finishLocks cannot carry over.
  plan = {};
  plan.name = fields.summary;
  if (plan.name.empty()) {
    if (!quiet) {
      activatePage();
      ShowMessageBox(ResourceString(kEnterSummary));
      return false;
    }
    plan.name = kNoName;
  }
  // A quiet save stores a long summary unasked. Otherwise 240 characters pass and 241 raise the
  // question.
  if (!quiet && CharacterCount(plan.name) > kSummaryLimit) {
    activatePage();
    const std::string caption = ResourceString(kSummaryCaption);
    const int limit = static_cast<int>(kSummaryLimit);
    const std::string text = FormatText(ResourceString(kTooLong).c_str(), caption.c_str(), limit, limit);
    if (ShowMessageBox(text, MB_YESNO) != IDYES) return false;
  }
  const std::string& finish = session_.Option("FinishStatus");
  // Asks when the finish status is newly reached, not when a requirement that already has it is
  // saved again. After a status reset it asks even if the stored status is still the same. Quiet
  // saves ask too.
  if (IsOptionStatus(fields.status, finish) && (isNew || requirement.get_Status() != fields.status || m_bStatusReset)) {
    if (!Ask(kFinishLocks, MB_ICONEXCLAMATION)) return false;
    // These changes go into the caller's fields, and Write stores them from there without looking
    // at finishLocks.
    fields.reviewRequired = false;
    fields.lockTicked = true;
    plan.finishLocks = true;
  }
  // Checked before anything is written: the object is shared with every view.
  if (IsOptionStatus(fields.status, session_.Option("ApproveStatus")) && !requirement.get_IsApproved()) {
    activatePage();
    ShowMessageBox(ResourceString(kApproveNeedsApproval));
    return false;
  }
  return true;
}

void OutlineRules::Write(tessaly::_Requirement& requirement, const OutlineFields& fields, const ApplyPlan& plan,
                         bool autoID, const std::string& prefix) {
  if (!autoID) requirement.put_RequirementID(StripPrefix(fields.id, prefix));
  requirement.put_Name(plan.name);
  if (fields.hasAlias) requirement.put_Alias(fields.alias);
  requirement.put_Version(fields.version);
  requirement.put_Phase(fields.phase);
  requirement.put_RequirementType(fields.type);
  requirement.put_Status(fields.status);
  // With the due date switched off, 0.0 is stored whatever date the picker holds.
  requirement.put_TimeLimit(fields.dueDate ? fields.dueDateValue : 0.0);
  requirement.put_IsReconsider(fields.reviewRequired);
  requirement.put_IsLocked(fields.lockTicked);
  // Must follow the writes above, because it reads status and lock back from the requirement.
  UpdateStatusLockState(requirement);
}

bool OutlineRules::StatusPickModifies(const std::string& text, tessaly::_Requirement* requirement) {
  return !text.empty() && requirement && text != requirement->get_Status();
}

bool OutlineRules::ConfirmReviewCleared(tessaly::_Requirement* requirement) {
  if (!requirement) return true;
  valdo::com::ComPtr<tessaly::_ElementList> sources = requirement->GetRelatedRequirements(kReviewSources);
  // A missing list counts like an empty one: there is nothing to ask about.
  if (!sources || sources->Count() <= 0) return true;
  return Ask(kReviewSourcesExist, valdo::win::MB_DEFBUTTON2);
}

LockClearing OutlineRules::OnLockCleared(bool holdsExclusiveLock) {
  using namespace valdo::win;
  // Tested before the plain lock, because a status lock sets m_bLocked as well and would otherwise
  // raise the question about another user's lock.
  if (m_bLockedByStatus) {
    if (!Ask(kUnlockResetsStatus, MB_ICONWARNING | MB_DEFBUTTON2)) return LockClearing::Keep;
    // Stays set until the next Loaded or BeginNew, so that CheckApply asks again if the user picks
    // the finish status once more.
    m_bStatusReset = true;
    m_bLockedByStatus = false;
    m_bLocked = false;
    return LockClearing::ResetStatus;
  }
  if (!holdsExclusiveLock && m_bLocked) {
    if (!Ask(kUnlockOthersLock, MB_ICONWARNING | MB_DEFBUTTON2)) return LockClearing::Keep;
    m_bLocked = false;
  }
  return LockClearing::Unlock;
}

std::string OutlineRules::StripPrefix(const std::string& id, const std::string& prefix) {
  // Removes the prefix once and only at the front: with "AB-", "AB-7" becomes "7", "AB-AB-7"
  // becomes "AB-7" and "X7" stays.
  if (!prefix.empty() && id.rfind(prefix, 0) == 0) return id.substr(prefix.size());
  return id;
}

}  // namespace dorvane
