/*
 * Holds the current requirement and the view built from it, and carries out approval and the walk
 * to the next row. SetRequirement chooses the object, ShowRequirement rebuilds the view and
 * remembers the next handle, and Next starts from that handle, so ShowRequirement has to run
 * before Next can find anything. Approve works on the current object and leaves the view as it
 * was. Messages are shown from here, while list and view changes go through the host.
 */
#include "controls/approvalcontroller.h"

#include "controls/dialoghost.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"

namespace dorvane {

namespace {
constexpr uint32_t kMsgAlreadyApproved = 242;
constexpr uint32_t kMsgStillUnderReview = 243;
constexpr uint32_t kMsgNoNextRequirement = 416;
constexpr uint32_t kMsgFailedToLock = 679;

// The library's reason, made readable; a generic one when it gave none.
std::string SaveFailure(tessaly::_Requirement& requirement) {
  std::string reason = ResolveMessageKey(requirement.GetLastError());
  return reason.empty() ? ResourceString(502) : reason;
}
}  // namespace

ApprovalController::ApprovalController(CDorvaneData& data, DorvaneSession& session, DialogHost& host)
    : m_data(data), m_session(session), m_host(host) {}

bool ApprovalController::SetRequirement(int32_t handle) {
  auto requirement = m_data.GetElementByTLAID(handle).As<tessaly::_Requirement>();
  if (!requirement) return false;
  m_pRequirement = requirement;
  // The new object replaces the current one before this test, so after a refusal here there is no
  // current requirement, and Approve returns false.
  if (!m_pRequirement->get_IsFinished()) {
    m_pRequirement = {};
    return false;
  }
  return true;
}

const ApprovalView& ApprovalController::ShowRequirement() {
  bool approvable = true;
  m_view = ApprovalView{};
  if (m_pRequirement) {
    m_view.hasRequirement = true;
    m_view.id = m_pRequirement->GetRequirementID();
    m_view.summary = m_pRequirement->get_Name();
    m_view.detail = m_pRequirement->get_RTFDetail();
    m_view.detailIsRtf = !m_view.detail.empty();
    // The plain text is fetched only when the RTF is empty; detailIsRtf tells the dialog which of
    // the two it got.
    if (!m_view.detailIsRtf) m_view.detail = m_pRequirement->get_DetailText();
    // A requirement in the trash is not approvable, and unlike the two status cases it shows no
    // message.
    if (m_pRequirement->IsInTrash()) {
      approvable = false;
    } else {
      const std::string status = m_pRequirement->get_Status();
      // The approved status is tested first, so an approved requirement gets its own message and
      // not the one for an unfinished status.
      if (status == m_session.Option("ApproveStatus")) {
        approvable = false;
        ShowMessageBox(ResourceString(kMsgAlreadyApproved));
      } else if (status != m_session.Option("FinishStatus")) {
        approvable = false;
        ShowMessageBox(ResourceString(kMsgStillUnderReview));
      }
    }
  }
  m_view.approveEnabled = approvable;
  // Zero means that there is no next row. "Approve and next" needs both a next row and an
  // approvable requirement.
  m_nNextRequirement = m_host.GetAdjacentListItem(0, true);
  if (m_nNextRequirement != 0) {
    m_view.nextEnabled = true;
    m_view.approveAndNextEnabled = approvable;
  }
  return m_view;
}

bool ApprovalController::Approve() {
  if (!m_pRequirement) return false;
  const bool security = m_data.GetEnableUserSecurity();
  // With user security on, the exclusive lock is taken before any field changes; a failure here
  // leaves the object untouched.
  if (security && !m_pRequirement->SetExclusiveLock(true)) {
    ShowMessageBox(ResourceString(kMsgFailedToLock));
    return false;
  }
  const std::string approveStatus = m_session.Option("ApproveStatus");
  m_pRequirement->put_IsApproved(true);
  m_pRequirement->put_IsLocked(true);
  m_pRequirement->put_ApprovedUser(m_session.m_strLoginUserName);
  m_pRequirement->put_Status(approveStatus);
  // A refused save (a version-control lock) must not be announced as an approval.
  const bool saved = m_pRequirement->UpdateWithRelation(false);
  // The reason is read before Refresh makes another call on the same object.
  std::string reason = saved ? std::string() : SaveFailure(*m_pRequirement);
  // The refused approval must not stay on the shared object for the views and the next save.
  if (!saved) m_pRequirement->Refresh();
  // Reached after both a saved and a refused update, so the lock is released before the message
  // box can wait for the user.
  if (security) m_pRequirement->SetExclusiveLock(false);
  if (!saved) {
    ShowMessageBox(reason);
    return false;
  }
  m_host.UpdateAllViews(hint::kRefreshElement, m_pRequirement->get_TLAID());
  return true;
}

bool ApprovalController::Next() {
  // The list's focus moves only on a successful step, so a refused handle would come back for
  // ever: a handle seen once ends the walk.
  std::set<int32_t> seen;
  for (int32_t handle = m_nNextRequirement; handle != 0; handle = m_host.GetAdjacentListItem(0, true)) {
    // If the list gives 7, it is refused, and the list gives 7 again, the insert fails and the
    // walk ends in NoNext.
    if (!seen.insert(handle).second) break;
    if (SetRequirement(handle)) {
      // The list has to select the new row first, because ShowRequirement asks it for the row
      // after the selected one.
      m_host.UpdateAllViews(hint::kSelectElement, handle);
      ShowRequirement();
      return true;
    }
  }
  NoNext();
  return false;
}

void ApprovalController::NoNext() {
  // Clearing the handle with the two flags keeps them in step: a further Next goes straight to the
  // message.
  m_nNextRequirement = 0;
  m_view.nextEnabled = false;
  m_view.approveAndNextEnabled = false;
  ShowMessageBox(ResourceString(kMsgNoNextRequirement));
}

}  // namespace dorvane
