/*
 * Collects a find text, a replacement and the kinds of text to change, then runs a ReplaceWalker
 * with them. DoModal sets the starting state and blocks in exec; edits and clicks go through
 * UpdateReplaceButton, which keeps the button in step with CanReplace. OnOK does the whole run on
 * the interface thread behind a progress window, stores the outcome, reports what could not be
 * saved and only then accepts.
 */
#include "controls/replacedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/progresswindow.h"
#include "controls/xedit.h"
#include "platform/win/message_box.h"
#include "shell/messagebox.h"

namespace dorvane {

namespace {
QCheckBox* Check(QWidget* parent, const char* id, const char* text) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(id);
  return box;
}
}  // namespace

CReplaceDialog::CReplaceDialog(CDorvaneData& data, DialogHost& host, std::function<std::string()> tempRtfPath,
                               QWidget* parent)
    : QDialog(parent), m_data(data), m_host(host), m_tempRtfPath(std::move(tempRtfPath)) {
  setObjectName("297");
  setWindowTitle("Replace");
  m_pFind = new CXEdit(this);
  m_pFind->setObjectName("1003");
  m_pReplacement = new CXEdit(this);
  m_pReplacement->setObjectName("1007");
  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel("Find what:", this), 0, 0);
  fields->addWidget(m_pFind, 0, 1);
  fields->addWidget(new QLabel("Replace with:", this), 1, 0);
  fields->addWidget(m_pReplacement, 1, 1);

  auto* target = new QGroupBox("Target", this);
  auto* targetLayout = new QVBoxLayout(target);
  m_pSummaries = Check(target, "1303", "Requirement Summary");
  m_pDetails = Check(target, "1304", "Requirement Detail");
  m_pPackageNames = Check(target, "1305", "Package Name");
  for (QCheckBox* b : {m_pSummaries, m_pDetails, m_pPackageNames}) targetLayout->addWidget(b);
  auto* options = new QGroupBox("Options", this);
  auto* optionsLayout = new QVBoxLayout(options);
  // Neither box is kept in a member, since ReadOptions takes nothing from them.
  for (QCheckBox* b : {Check(options, "1212", "Ignore Case"), Check(options, "1213", "Match whole word only")}) {
    b->setEnabled(false);
    optionsLayout->addWidget(b);
  }
  auto* groups = new QHBoxLayout;
  groups->addWidget(target);
  groups->addWidget(options);

  m_pReplaceAll = new QPushButton("Replace All", this);
  m_pReplaceAll->setObjectName("1");
  m_pReplaceAll->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("2");
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(m_pReplaceAll);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* left = new QVBoxLayout;
  left->addLayout(fields);
  left->addLayout(groups);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);

  connect(m_pFind, &QLineEdit::textChanged, this, &CReplaceDialog::UpdateReplaceButton);
  // clicked fires for the user's clicks and not for setChecked, so code that sets a box must call
  // UpdateReplaceButton itself, as OnInitDialog does.
  for (QCheckBox* b : {m_pSummaries, m_pDetails, m_pPackageNames})
    connect(b, &QCheckBox::clicked, this, &CReplaceDialog::UpdateReplaceButton);
  connect(m_pReplaceAll, &QPushButton::clicked, this, &CReplaceDialog::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CReplaceDialog::DoModal() {
  OnInitDialog();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

void CReplaceDialog::OnInitDialog() {
  // Only this box is set here: on a second DoModal of the same object the texts and the other two
  // boxes still hold what the user left.
  m_pSummaries->setChecked(true);
  m_pFind->setFocus();
  UpdateReplaceButton();
}

ReplaceOptions CReplaceDialog::ReadOptions() const {
  ReplaceOptions o;
  o.find = m_pFind->GetText().toStdString();
  o.replacement = m_pReplacement->GetText().toStdString();
  o.summaries = m_pSummaries->isChecked();
  o.details = m_pDetails->isChecked();
  o.packageNames = m_pPackageNames->isChecked();
  return o;
}

void CReplaceDialog::UpdateReplaceButton() { m_pReplaceAll->setEnabled(CanReplace(ReadOptions())); }

void CReplaceDialog::OnOK() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  {
    // The inner scope destroys the progress window before the cursor is restored and before a
    // message box can open; otherwise the box would appear with that window still up and LongWork
    // still counted as running.
    CProgressWindow progress(this, QStringLiteral("Replace All"), 0);
    ReplaceWalker walker(m_data, m_host, ReadOptions(), m_tempRtfPath);
    m_outcome = walker.Run([&progress](int done, int total) {
      progress.SetTotal(total);
      // The opening call, with done 0, only sets the total, so the first counted repaint waits for
      // the first finished node.
      if (done > 0) progress.SetDone(done);
    });
  }
  QApplication::restoreOverrideCursor();
  if (!m_outcome.notSaved.empty()) {
    std::string text = "These items could not be saved:";
    for (const std::string& line : m_outcome.notSaved) text += "\n" + line;
    ShowMessageBox(text, valdo::win::MB_ICONWARNING);
  }
  // The dialog closes with IDOK even when items failed; the caller learns of them from Outcome().
  accept();
}

}  // namespace dorvane

#include "moc_replacedialog.cpp"
