/*
 * Builds the approval window and turns button clicks into calls on the controller, whose view it
 * then copies into the widgets. DoModal is the entry point: it restores the size, shows the
 * current requirement, runs the event loop and saves the size. A requirement has to be set before
 * DoModal for the fields to have content. The widgets hold no state of their own; after a step to
 * another requirement, Refresh brings them back in line with the view.
 */
#include "controls/approvedialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <charconv>

#include "controls/xrichedit.h"
#include "platform/win/message_box.h"
#include "shell/profile.h"

namespace dorvane {

namespace {
// Accepts only a whole positive number: "640" gives 640, while an empty text, "640px", " 640",
// "0", "-5" or a number too large for int gives the fallback.
int ProfileInt(const char* key, int fallback) {
  std::string text = GetProfileString(kSettingsSection, key, "");
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : fallback;
}
}  // namespace

CApproveDialog::CApproveDialog(CDorvaneData& data, DorvaneSession& session, DialogHost& host, QWidget* parent)
    : QDialog(parent), m_controller(data, session, host), m_session(session) {
  setObjectName("166");
  setWindowTitle("Approval");
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("ID:", this), 0, 0);
  m_pId = new QLabel(this);
  m_pId->setObjectName("1062");
  grid->addWidget(m_pId, 0, 1);
  grid->addWidget(new QLabel("Summary:", this), 1, 0);
  m_pSummary = new QLabel(this);
  m_pSummary->setObjectName("1068");
  grid->addWidget(m_pSummary, 1, 1);
  grid->addWidget(new QLabel("Detail:", this), 2, 0, Qt::AlignTop);
  m_pDetail = new CXRichEditCtrl(session, this);
  m_pDetail->setObjectName("1017");
  m_pDetail->SetUseToolBar(false);
  m_pDetail->Create();
  m_pDetail->SetReadOnly(true);
  grid->addWidget(m_pDetail, 2, 1);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(1, 1);

  auto* question = new QLabel("Approve this Requirement?", this);
  question->setObjectName("1320");
  m_pApprove = new QPushButton("Approve", this);
  m_pApprove->setObjectName("1170");
  // Qt reads a single & as a mnemonic mark, so && is what shows one ampersand.
  m_pApproveAndNext = new QPushButton("Approve && Next", this);
  m_pApproveAndNext->setObjectName("1444");
  m_pNext = new QPushButton("Next", this);
  m_pNext->setObjectName("1044");
  m_pClose = new QPushButton("Close", this);
  m_pClose->setObjectName("2");
  // QDialog would otherwise let Enter press an auto-default button, which could approve a
  // requirement without a click on it.
  for (QPushButton* b : {m_pApprove, m_pApproveAndNext, m_pNext, m_pClose}) b->setAutoDefault(false);

  auto* row = new QHBoxLayout;
  row->addWidget(m_pApprove);
  row->addWidget(m_pApproveAndNext);
  row->addWidget(m_pNext);
  auto* closeRow = new QHBoxLayout;
  closeRow->addStretch();
  closeRow->addWidget(m_pClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(question);
  layout->addLayout(row);
  layout->addLayout(closeRow);

  connect(m_pApprove, &QPushButton::clicked, this, &CApproveDialog::OnApprove);
  connect(m_pApproveAndNext, &QPushButton::clicked, this, &CApproveDialog::OnApproveAndNext);
  connect(m_pNext, &QPushButton::clicked, this, &CApproveDialog::OnNext);
  connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
  // The template's size, 186 x 134 dialog units at 8 points.
  resize(std::max(sizeHint().width(), 280), std::max(sizeHint().height(), 218));
  // This size serves twice: as the lower limit of the window and as the fallback when the profile
  // holds no usable size.
  m_initialSize = size();
  setMinimumSize(m_initialSize);
}

CApproveDialog::~CApproveDialog() = default;

int CApproveDialog::DoModal() {
  OnInitDialog();
  // Escape and the window's close button end in reject as well, so they also answer IDCANCEL.
  int answer = exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
  // Runs after either answer, so a resized window is remembered even when nothing was approved.
  SaveWindowSize();
  return answer;
}

void CApproveDialog::OnInitDialog() {
  // A stored size below the minimum is raised by Qt: with a minimum width of 280, a stored 200
  // opens at 280.
  resize(ProfileInt("ApproveDlgCX", m_initialSize.width()), ProfileInt("ApproveDlgCY", m_initialSize.height()));
  ShowRequirement();
  // Has to follow ShowRequirement, which gives the focus to "Next"; the dialog opens with it on
  // "Close".
  m_pClose->setFocus();
}

void CApproveDialog::ShowRequirement() {
  // Rebuilds the view, which can show a message box, so the widgets are filled only after the user
  // has answered it.
  m_controller.ShowRequirement();
  Refresh();
  m_pNext->setFocus();
}

void CApproveDialog::Refresh() {
  const ApprovalView& view = m_controller.View();
  m_pId->setText(QString::fromStdString(view.id));
  m_pSummary->setText(QString::fromStdString(view.summary));
  // The flag and the text come from the same view; passing RTF as plain text would show its
  // control words.
  m_pDetail->SetDetail(view.detailIsRtf ? CXRichEditCtrl::TextFormat::Rtf : CXRichEditCtrl::TextFormat::PlainText,
                       view.detail);
  m_pApprove->setEnabled(view.approveEnabled);
  m_pApproveAndNext->setEnabled(view.approveAndNextEnabled);
  m_pNext->setEnabled(view.nextEnabled);
}

void CApproveDialog::OnApprove() {
  m_controller.Approve();
  accept();
}

void CApproveDialog::OnApproveAndNext() {
  m_controller.Approve();
  OnNext();
}

void CApproveDialog::OnNext() {
  m_controller.Next();
  // Next has already rebuilt the view on success, or cleared the two "next" flags on failure, so
  // copying it is enough. Calling ShowRequirement here would repeat its messages.
  Refresh();
}

void CApproveDialog::SaveWindowSize() {
  WriteProfileStrings(kSettingsSection, {{"ApproveDlgCX", std::to_string(width())},
                                         {"ApproveDlgCY", std::to_string(height())}});
}

}  // namespace dorvane

#include "moc_approvedialog.cpp"
