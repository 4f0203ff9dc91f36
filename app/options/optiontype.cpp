/*
 * Fills in what is particular to requirement types on a list page: columns, the note field, and a
 * button that adds a set of extended types. Edits go into model_, and after a commit the project's
 * type names are reloaded and the views told. Other pages' questions are answered from the model.
 */
#include "options/optiontype.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "options/optiontexts.h"

namespace dorvane {

namespace {
constexpr int kHintTypes = 4;
constexpr int kTypesTab = 0;

}  // namespace

COptionType::COptionType(const OptionContext& context, QWidget* parent)
    : RefListPage(Q(OptionText(299)), context, kTypesTab, "COptionType", tr("Type:"), parent) {
  setObjectName("Types");
}

QStringList COptionType::Headers() const { return {Q(OptionText(218)), Q(OptionText(499))}; }

QStringList COptionType::RowTexts(int row) const {
  const COptionTypeData& data = model_.Row(row);
  return {Q(data.m_strName), Q(data.m_strDescription)};
}

void COptionType::MakeFields(QGridLayout* grid, int& gridRow) {
  note_ = new QPlainTextEdit(this);
  note_->setObjectName("1075");
  note_->setTabChangesFocus(true);
  grid->addWidget(note_, gridRow++, 0, 1, 2);
  // QPlainTextEdit also sends textChanged for text set by the program, so OnFieldChanged can run
  // when ShowFields fills the note.
  connect(note_, &QPlainTextEdit::textChanged, this, &COptionType::OnFieldChanged);
}

void COptionType::MakeExtras(QVBoxLayout* layout) {
  extended_ = new QPushButton(tr("Add TL Extended Requirement Types"), this);
  extended_->setObjectName("1475");
  layout->addWidget(extended_, 0, Qt::AlignLeft);
  connect(extended_, &QPushButton::clicked, this, &COptionType::OnAddExtendedTypes);
}

void COptionType::LoadModel() {
  bool sysml = context_.session && COptionBoolStr::IsTrue(context_.session->Option("IsSysML"));
  model_.Load(context_.data->m_pRefInfo, sysml);
}

void COptionType::AfterLoad() { extended_->setEnabled(model_.ExtendedTypesAllowed() && !IsReadOnly()); }

void COptionType::ShowFields(int row) {
  const COptionTypeData& data = model_.Row(row);
  description_->setText(Q(data.m_strDescription));
  note_->setPlainText(Q(data.m_strNote));
}

void COptionType::ClearFields() { note_->clear(); }

int COptionType::SaveFields(int row, NameCheck& check) {
  // A negative row means a new entry, and only then are the name and check passed on. An existing
  // row takes just its description and note, so its name stays.
  if (row < 0) return model_.SaveNew(S(name_->text()), S(description_->text()), S(note_->toPlainText()), check);
  model_.SaveRow(row, S(description_->text()), S(note_->toPlainText()));
  return row;
}

void COptionType::OnAddExtendedTypes() {
  model_.AddExtendedTypes();
  // With an empty model this is -1 and no row is selected.
  int last = model_.Count() - 1;
  FillRows(last);
  if (last >= 0) OnRowSelected(last);
  // Off after one use; AfterLoad decides again when the list is next loaded.
  extended_->setEnabled(false);
  SetModified();
}

void COptionType::AfterCommit() {
  // The names are reloaded before the hint, so views that respond read the new list.
  context_.data->LoadRequirementTypes();
  ApplyRequirementDefaults();
  SendOptionsHint(context_, kHintTypes);
}

intptr_t COptionType::OnQuerySiblings(int code, const std::string& name) {
  switch (code) {
    case sibling::kTypeUnknown:
      // Asks the model, so a type added here but not yet committed already counts as known.
      return model_.Find(name, false) < 0 ? 1 : 0;
    case sibling::kReloadLists:
      if (context_.projectOpen && context_.data) LoadList();
      return 0;
    default:
      return RefListPage::OnQuerySiblings(code, name);
  }
}

void COptionType::ApplyOwnReadOnly() {
  note_->setReadOnly(true);
  extended_->setEnabled(false);
}

}  // namespace dorvane

#include "moc_optiontype.cpp"
