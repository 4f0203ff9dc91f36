/*
 * Fills a combo box with the given category names, lets the user pick one and hands the picked
 * text back as a string. DoModal refills the controls before the dialog is shown, so the label and
 * the current category must be set before that call. The result is stored on the way through OnOK;
 * a rejected dialog leaves the string that OnInitDialog cleared.
 */
#include "multiedit/requirementchangecategory.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/win/message_box.h"

namespace dorvane {

CRequirementChangeCategory::CRequirementChangeCategory(std::vector<std::string> categories, QWidget* parent)
    : QDialog(parent), m_categories(std::move(categories)) {
  setWindowTitle("Change Requirement Category");
  m_label = new QLabel(this);
  m_label->setObjectName("1407");
  m_cmbCategory = new QComboBox(this);
  m_cmbCategory->setObjectName("1359");
  m_cmbCategory->setEditable(false);
  m_btnOK = new QPushButton("OK", this);
  m_btnOK->setObjectName("1");
  m_btnOK->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("2");

  auto* form = new QFormLayout;
  form->addRow(m_label);
  form->addRow("New Req. Category:", m_cmbCategory);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_btnOK);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  setMinimumWidth(320);

  // Only a selection the user changes enables OK; the preselection is made with signals held.
  connect(m_cmbCategory, &QComboBox::currentIndexChanged, this, [this] { m_btnOK->setEnabled(true); });
  connect(m_btnOK, &QPushButton::clicked, this, &CRequirementChangeCategory::OnOK);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CRequirementChangeCategory::DoModal() {
  OnInitDialog();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

void CRequirementChangeCategory::OnInitDialog() {
  m_strNewCategory.clear();
  m_label->setText(QString::fromStdString(m_strLabel));
  QSignalBlocker quiet(m_cmbCategory);
  m_cmbCategory->clear();
  for (const std::string& name : m_categories) m_cmbCategory->addItem(QString::fromStdString(name));
  int index = -1;
  // Each name begins with the empty string, so without this test an empty current category would
  // preselect entry 0.
  if (!m_strCurrentCategory.empty())
    index = m_cmbCategory->findText(QString::fromStdString(m_strCurrentCategory),
                                    Qt::MatchStartsWith);  // letter case is ignored without MatchCaseSensitive
  // The first entry added to an empty combo box becomes current by itself. The index is therefore
  // set even when it is -1; otherwise an unknown category would show the first name.
  m_cmbCategory->setCurrentIndex(index);
  m_btnOK->setEnabled(false);
}

void CRequirementChangeCategory::OnOK() {
  // Without a selection the dialog stays open, and no empty text is answered as a choice.
  if (m_cmbCategory->currentIndex() < 0) return;
  m_strNewCategory = m_cmbCategory->currentText().toStdString();
  accept();
}

}  // namespace dorvane

#include "moc_requirementchangecategory.cpp"
