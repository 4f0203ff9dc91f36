/*
 * Asks for a line of text and keeps it in m_strName. DoModal copies the caller's public members
 * into the widgets and then runs the modal loop, so they must be set before it. From then on each
 * edit flows back through OnChangeName, which also switches OK, and OnOK checks the text once more
 * before accepting.
 */
#include "controls/entername.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/stringtable.h"
#include "shell/messagebox.h"

namespace dorvane {

namespace {
constexpr uint32_t kMsgEnterName = 144;  // "Please enter name."
}

CEnterName::CEnterName(QWidget* parent) : QDialog(parent) {
  setWindowTitle("title");
  m_prompt = new QLabel(this);
  m_prompt->setObjectName("1087");
  m_edit = new QLineEdit(this);
  m_edit->setObjectName("1006");
  m_btnOK = new QPushButton("OK", this);
  m_btnOK->setObjectName("1");
  m_btnOK->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("2");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_btnOK);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_prompt);
  layout->addWidget(m_edit);
  layout->addLayout(buttons);
  setMinimumWidth(240);

  connect(m_edit, &QLineEdit::textChanged, this, &CEnterName::OnChangeName);
  connect(m_btnOK, &QPushButton::clicked, this, &CEnterName::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CEnterName::DoModal() {
  // Done here and not in the constructor, because the caller fills the members after construction.
  OnInitDialog();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

void CEnterName::OnInitDialog() {
  setWindowTitle(QString::fromStdString(m_strTitle));
  m_prompt->setText(QString::fromStdString(m_strPrompt));
  {
    // Keeps OnChangeName from treating the preset as typing.
    QSignalBlocker quiet(m_edit);
    m_edit->setText(QString::fromStdString(m_strName));
  }
  m_edit->setFocus();
  // With the signal blocked, this line alone gives OK its starting state, also when the dialog is
  // shown again.
  m_btnOK->setEnabled(false);
}

void CEnterName::OnChangeName() {
  // m_strName follows each edit, so after Cancel it holds what was typed and no longer the preset.
  m_strName = m_edit->text().toStdString();
  m_btnOK->setEnabled(!m_strName.empty());
}

void CEnterName::OnOK() {
  m_strName = m_edit->text().toStdString();
  if (m_strName.empty()) {
    ShowMessageBox(ResourceString(kMsgEnterName));
    return;
  }
  accept();
}

}  // namespace dorvane

#include "moc_entername.cpp"
