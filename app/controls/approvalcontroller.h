// The approval dialog's decisions, without widgets: which requirement is shown, whether it
// may be approved, the approval itself and the walk to the next finished row of the list.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "tessaly/requirement.h"

namespace dorvane {

class CDorvaneData;
class DorvaneSession;
class DialogHost;

// What the dialog shows after ShowRequirement.
struct ApprovalView {
  bool hasRequirement = false;
  std::string id;
  std::string summary;
  std::string detail;  // RTF when the requirement has it, else its plain detail
  bool detailIsRtf = false;
  bool approveEnabled = true;
  bool nextEnabled = false;
  bool approveAndNextEnabled = false;
};

class ApprovalController {
 public:
  ApprovalController(CDorvaneData& data, DorvaneSession& session, DialogHost& host);

  // False (and nothing shown) when the element is no finished requirement; an element that is
  // no requirement leaves the current one, an unfinished one drops it.
  bool SetRequirement(int32_t handle);
  // Fills the view, shows the reason an approval is refused and asks the list for the next row.
  const ApprovalView& ShowRequirement();
  // Approves the current requirement; false when it was not saved (the reason shown).
  bool Approve();
  // Moves to the next finished row; false after "No requirement to be approved next.".
  bool Next();

  const ApprovalView& View() const { return m_view; }
  bool HasRequirement() const { return static_cast<bool>(m_pRequirement); }

 private:
  void NoNext();

  CDorvaneData& m_data;
  DorvaneSession& m_session;
  DialogHost& m_host;
  valdo::com::ComPtr<tessaly::_Requirement> m_pRequirement;
  int32_t m_nNextRequirement = 0;
  ApprovalView m_view;
};

}  // namespace dorvane
