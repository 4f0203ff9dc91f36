/*
 * Shows the statuses of model_ in the list and lets the user edit description and colour. A colour
 * chosen in OnColor lives only on the button until SaveFields passes it to the model. AfterCommit
 * then refreshes the data layer before it sends the hint. Other pages can ask through
 * OnQuerySiblings whether a status name exists.
 */
#include "options/optiontypestatus.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "controls/colorbutton.h"
#include "data/dorvanedata.h"
#include "options/optiontexts.h"

namespace dorvane {

namespace {
constexpr int kHintStatuses = 5;
constexpr int kStatusesTab = 1;

}  // namespace

COptionTypeStatus::COptionTypeStatus(const OptionContext& context, QWidget* parent)
    : RefListPage(tr("Statuses"), context, kStatusesTab, "COptionTypeStatus", tr("Status:"), parent) {
  setObjectName("Statuses");
}

QStringList COptionTypeStatus::Headers() const { return {Q(OptionText(180)), Q(OptionText(499))}; }

QStringList COptionTypeStatus::RowTexts(int row) const {
  const COptionTypeStatusData& data = model_.Row(row);
  return {Q(data.m_strName), Q(data.m_strDescription)};
}

void COptionTypeStatus::MakeFields(QGridLayout* grid, int& gridRow) {
  color_ = new CColorButton(this);
  color_->setObjectName("1438");
  // Black is also the colour of a fresh COptionTypeStatusData, so an untouched button and a new
  // status agree.
  color_->SetBkColor(kBlack);
  grid->addWidget(new QLabel(tr("Color:"), this), gridRow, 0);
  grid->addWidget(color_, gridRow++, 1, Qt::AlignLeft);
  connect(color_, &QPushButton::clicked, this, &COptionTypeStatus::OnColor);
}

void COptionTypeStatus::LoadModel() { model_.Load(context_.data->m_pRefInfo); }

void COptionTypeStatus::ShowFields(int row) {
  const COptionTypeStatusData& data = model_.Row(row);
  description_->setText(Q(data.m_strDescription));
  color_->SetBkColor(data.m_nColor);
}

void COptionTypeStatus::ClearFields() { color_->SetBkColor(kBlack); }

void COptionTypeStatus::OnColor() {
  std::optional<uint32_t> chosen = ChooseColor(context_, color_->GetBkColor(), this);
  // An empty result means that no colour was chosen; button and Save state stay as they were.
  if (!chosen) return;
  color_->SetBkColor(*chosen);
  // Setting the colour by code reports no edit, so Save is enabled here by hand, and only with a
  // name present, since a status cannot be stored without one.
  if (!IsReadOnly() && !name_->text().isEmpty()) SaveButton()->setEnabled(true);
}

int COptionTypeStatus::SaveFields(int row, NameCheck& check) {
  // A negative row stands for a new entry, and SaveNew supplies the row to return. An existing row
  // passes only description and colour, so check plays no part there.
  if (row < 0) return model_.SaveNew(S(name_->text()), S(description_->text()), color_->GetBkColor(), check);
  model_.SaveRow(row, S(description_->text()), color_->GetBkColor());
  return row;
}

void COptionTypeStatus::AfterCommit() {
  // The statuses are read again first, so that the defaults applied next and the receivers of the
  // hint work with the committed list.
  context_.data->LoadRequirementStatuses();
  ApplyRequirementDefaults();
  SendOptionsHint(context_, kHintStatuses);
}

intptr_t COptionTypeStatus::OnQuerySiblings(int code, const std::string& name) {
  // The answer is 1 for a missing name and 0 for one in the list; codes not handled here go on to
  // the base page.
  if (code == sibling::kStatusUnknown) return model_.Find(name, false) < 0 ? 1 : 0;
  return RefListPage::OnQuerySiblings(code, name);
}

void COptionTypeStatus::ApplyOwnReadOnly() { color_->setEnabled(false); }

}  // namespace dorvane

#include "moc_optiontypestatus.cpp"
