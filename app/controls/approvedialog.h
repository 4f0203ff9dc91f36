// CApproveDialog: the modal "Approval" dialog that approves finished requirements one by one;
// it shows what ApprovalController decides and forwards its buttons. Controls by number:
// ID 1062, summary 1068, the read-only detail pane 1017, question 1320, "Approve" 1170,
// "Approve && Next" 1444, "Next" 1044, "Close" 2. The size is kept in "ApproveDlgCX" and
// "ApproveDlgCY" of the profile's "Settings"; it cannot be made smaller than at creation.
#pragma once

#include <QDialog>
#include <cstdint>

#include "controls/approvalcontroller.h"

class QLabel;
class QPushButton;

namespace dorvane {

class CXRichEditCtrl;

class CApproveDialog : public QDialog {
  Q_OBJECT

 public:
  CApproveDialog(CDorvaneData& data, DorvaneSession& session, DialogHost& host, QWidget* parent = nullptr);
  ~CApproveDialog() override;

  bool SetRequirement(int32_t handle) { return m_controller.SetRequirement(handle); }
  // IDOK after "Approve", IDCANCEL after "Close".
  int DoModal();

  ApprovalController& Controller() { return m_controller; }

 private:
  void OnInitDialog();
  void ShowRequirement();
  void Refresh();
  void OnApprove();
  void OnApproveAndNext();
  void OnNext();
  void SaveWindowSize();

  ApprovalController m_controller;
  DorvaneSession& m_session;
  QLabel* m_pId = nullptr;
  QLabel* m_pSummary = nullptr;
  CXRichEditCtrl* m_pDetail = nullptr;
  QPushButton* m_pApprove = nullptr;
  QPushButton* m_pApproveAndNext = nullptr;
  QPushButton* m_pNext = nullptr;
  QPushButton* m_pClose = nullptr;
  QSize m_initialSize;
};

}  // namespace dorvane
