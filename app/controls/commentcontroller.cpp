/*
 * Collects the texts a comment dialog shows and stores a new comment on a requirement. The
 * constructor takes date, ID and summary once, so later changes to the requirement do not show.
 * Store checks its input, adds an entry to the comment list, fills it and commits it with Update,
 * then tells the views.
 */
#include "controls/commentcontroller.h"

#include <QLocale>

#include "controls/dialoghost.h"
#include "data/session.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/attached.h"

namespace dorvane {

namespace {
constexpr uint32_t kMsgEnterComments = 252;
constexpr uint32_t kMsgUnexpectedError = 502;
}  // namespace

CommentController::CommentController(DorvaneSession& session, DialogHost& host,
                                     valdo::com::ComPtr<tessaly::_Requirement> requirement)
    : m_session(session), m_host(host), m_pRequirement(std::move(requirement)) {
  if (m_pRequirement) {
    m_strDate = FormatOpeningTime(QDateTime::currentDateTime());
    m_strId = m_pRequirement->GetRequirementID();
    m_strSummary = m_pRequirement->get_Name();
  }
  // Set even without a requirement, so CanStore depends on the login user alone.
  m_strMember = m_session.m_strLoginUserName;
}

std::string CommentController::FormatOpeningTime(const QDateTime& when) {
  return QLocale::system().toString(when, QLocale::ShortFormat).toStdString();
}

CommentController::Result CommentController::Store(const std::string& text, bool isPublic) {
  // This case is only traced, with no message to the user.
  if (!m_pRequirement) {
    TraceLog("CComment::OnOK NG0");
    return Result::NoRequirement;
  }
  if (text.empty()) {
    ShowMessageBox(ResourceString(kMsgEnterComments));
    return Result::EmptyText;
  }
  auto list = m_pRequirement->GetCommentItemList();
  if (!list) {
    ShowMessageBox(ResourceString(kMsgUnexpectedError));
    TraceLog("CComment::OnOK NG1");
    return Result::Failed;
  }
  auto comment = list->AddNew();
  if (!comment) {
    ShowMessageBox(ResourceString(kMsgUnexpectedError));
    TraceLog("CComment::OnOK NG2");
    return Result::Failed;
  }
  comment->put_Detail(text);
  comment->put_StatusFlag(isPublic ? 1 : 0);
  comment->put_User(m_strMember);
  // The handle is read now because the failure path releases the comment before deleting it by
  // handle.
  const int32_t handle = comment->get_TLAID();
  // AddNew stored a private, empty comment already: a refused update takes it back, so that
  // no comment the user never wrote stays behind. Only one that cannot be taken back is
  // announced.
  if (!comment->Update()) {
    // The error text has to be fetched before Reset gives up the comment.
    std::string reason = ResolveMessageKey(comment->GetLastError());
    comment.Reset();
    const bool removed = list->DeleteByTLAID(handle);
    ShowMessageBox(reason.empty() ? ResourceString(kMsgUnexpectedError) : reason);
    TraceLog("CComment::OnOK NG3");
    // The entry is still in the list, so the views must learn of it although the store failed.
    if (!removed) m_host.UpdateAllViews(hint::kElementChanged, handle);
    return Result::Failed;
  }
  m_nStored = handle;
  m_host.UpdateAllViews(hint::kElementChanged, handle);
  return Result::Stored;
}

}  // namespace dorvane
