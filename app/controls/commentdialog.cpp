/*
 * Builds the dialog for adding a comment and leaves the decisions to CommentController. The
 * controller is constructed first, because the labels read their texts from it. OK passes the edit
 * text and the Public box to Store, whose result decides whether the dialog closes; DoModal turns
 * the outcome into IDOK or IDCANCEL.
 */
#include "controls/commentdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/xeditbox.h"
#include "platform/win/message_box.h"

namespace dorvane {

namespace {
QLabel* Value(QWidget* parent, const char* id, const std::string& text) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  label->setObjectName(id);
  return label;
}
}  // namespace

CComment::CComment(DorvaneSession& session, DialogHost& host, valdo::com::ComPtr<tessaly::_Requirement> requirement,
                   QWidget* parent)
    : QDialog(parent), m_controller(session, host, std::move(requirement)) {
  setObjectName("149");
  setWindowTitle("Add Comment");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("ID:", this), 0, 0);
  grid->addWidget(Value(this, "1169", m_controller.IdText()), 0, 1);
  grid->addWidget(new QLabel("Summary:", this), 0, 2);
  grid->addWidget(Value(this, "1168", m_controller.SummaryText()), 0, 3);
  grid->addWidget(new QLabel("Date:", this), 1, 0);
  grid->addWidget(Value(this, "1084", m_controller.DateText()), 1, 1);
  grid->addWidget(new QLabel("Member:", this), 1, 2);
  grid->addWidget(Value(this, "1085", m_controller.MemberText()), 1, 3);
  grid->addWidget(new QLabel("Comment:", this), 2, 0);
  m_pPublic = new QCheckBox("Public", this);
  m_pPublic->setObjectName("1057");
  grid->addWidget(m_pPublic, 2, 1);
  grid->setColumnStretch(3, 1);

  m_pEdit = new CXEditBox(session, this);
  m_pEdit->setObjectName("1004");
  m_pEdit->SetNotifyID(1004);
  m_pOK = new QPushButton("OK", this);
  m_pOK->setObjectName("1");
  m_pOK->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pOK);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(m_pEdit, 1);
  layout->addLayout(buttons);
  resize(430, 270);

  // Without a login user the text and the box are locked and OK is disabled, so Store cannot be
  // reached from here; Cancel keeps working.
  if (!m_controller.CanStore()) {
    m_pEdit->SetReadOnly(true);
    m_pPublic->setEnabled(false);
    m_pOK->setEnabled(false);
  }
  connect(m_pOK, &QPushButton::clicked, this, &CComment::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// IDOK means that the dialog was accepted, which also happens when there was no requirement and
// nothing was stored. Cancel ends in IDCANCEL.
int CComment::DoModal() {
  m_pEdit->setFocus();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

void CComment::OnOK() {
  switch (m_controller.Store(m_pEdit->GetText().toStdString(), m_pPublic->isChecked())) {
    case CommentController::Result::Stored:
    case CommentController::Result::NoRequirement:
      accept();
      break;
    // EmptyText and Failed leave the dialog open with the typed text in place, so the user can
    // correct it or try again.
    default:
      break;
  }
}

}  // namespace dorvane

#include "moc_commentdialog.cpp"
