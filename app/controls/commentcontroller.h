// The comment dialog's decisions, without widgets: what it shows at opening and the store of
// the new comment through the requirement's comment list.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <string>

#include "tessaly/requirement.h"

namespace dorvane {

class DorvaneSession;
class DialogHost;

class CommentController {
 public:
  // The requirement may be none (the dialog then stores nothing).
  CommentController(DorvaneSession& session, DialogHost& host, valdo::com::ComPtr<tessaly::_Requirement> requirement);

  // The texts shown, fixed when the dialog opens.
  const std::string& DateText() const { return m_strDate; }
  const std::string& IdText() const { return m_strId; }
  const std::string& SummaryText() const { return m_strSummary; }
  const std::string& MemberText() const { return m_strMember; }
  // Without a login user only Cancel is possible.
  bool CanStore() const { return !m_strMember.empty(); }

  enum class Result { Stored, NoRequirement, EmptyText, Failed };
  // Stores the comment; on Stored and NoRequirement the dialog ends, otherwise it stays open
  // (the reason has been shown).
  Result Store(const std::string& text, bool isPublic);
  // The handle of the comment stored last, 0 before.
  int32_t StoredHandle() const { return m_nStored; }

  // The opening time as the dialog shows it (the user's locale, date and time).
  static std::string FormatOpeningTime(const QDateTime& when);

 private:
  DorvaneSession& m_session;
  DialogHost& m_host;
  valdo::com::ComPtr<tessaly::_Requirement> m_pRequirement;
  std::string m_strDate, m_strId, m_strSummary, m_strMember;
  int32_t m_nStored = 0;
};

}  // namespace dorvane
