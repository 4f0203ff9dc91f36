// CComment: the modal "Add Comment" dialog; it shows what CommentController fixed at opening
// and stores through it on OK. Controls by number: ID 1169, summary 1168, date 1084, member
// 1085, "Public" 1057, the comment box 1004, OK "1", Cancel "2".
#pragma once

#include <QDialog>

#include "controls/commentcontroller.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace dorvane {

class CXEditBox;

class CComment : public QDialog {
  Q_OBJECT

 public:
  CComment(DorvaneSession& session, DialogHost& host, valdo::com::ComPtr<tessaly::_Requirement> requirement,
           QWidget* parent = nullptr);

  // IDOK or IDCANCEL.
  int DoModal();
  CommentController& Controller() { return m_controller; }

 private:
  void OnOK();

  CommentController m_controller;
  QCheckBox* m_pPublic = nullptr;
  CXEditBox* m_pEdit = nullptr;
  QPushButton* m_pOK = nullptr;
};

}  // namespace dorvane
