#include "options/optiontype.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "options/optiontexts.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/refinfo.h"

namespace dorvane {

namespace win = valdo::win;

namespace {
constexpr int kHintTypes = 4;

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
}  // namespace

COptionType::COptionType(const OptionContext& context, QWidget* parent)
    : OptionPage(Q(OptionText(299)), parent), context_(context) {
  setObjectName("Types");
}

void COptionType::MakeWidgets() {
  auto* grid = new QGridLayout;
  name_ = new QLineEdit(this);
  description_ = new QLineEdit(this);
  note_ = new QPlainTextEdit(this);
  note_->setTabChangesFocus(true);
  grid->addWidget(new QLabel(tr("Type:"), this), 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(new QLabel(tr("Description:"), this), 1, 0);
  grid->addWidget(description_, 1, 1);
  grid->addWidget(note_, 2, 0, 1, 2);

  new_ = new QPushButton(tr("&New"), this);
  save_ = new QPushButton(tr("&Save"), this);
  delete_ = new QPushButton(tr("&Delete"), this);
  up_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), tr("Up"), this);
  down_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), tr("Down"), this);
  extended_ = new QPushButton(tr("Add TL Extended Requirement Types"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {new_, save_, delete_, up_, down_}) buttons->addWidget(b);
  buttons->addStretch();

  list_ = new QTreeWidget(this);
  list_->setColumnCount(2);
  list_->setHeaderLabels({Q(OptionText(218)), Q(OptionText(499))});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->header()->resizeSection(0, 140);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  layout->addWidget(list_, 1);
  layout->addWidget(extended_, 0, Qt::AlignLeft);

  connect(new_, &QPushButton::clicked, this, &COptionType::OnNew);
  connect(save_, &QPushButton::clicked, this, &COptionType::OnSave);
  connect(delete_, &QPushButton::clicked, this, &COptionType::OnDelete);
  connect(up_, &QPushButton::clicked, this, [this] { OnMove(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { OnMove(+1); });
  connect(extended_, &QPushButton::clicked, this, &COptionType::OnAddExtendedTypes);
  connect(name_, &QLineEdit::textEdited, this, &COptionType::OnFieldChanged);
  connect(description_, &QLineEdit::textEdited, this, &COptionType::OnFieldChanged);
  connect(note_, &QPlainTextEdit::textChanged, this, [this] {
    if (!filling_) OnFieldChanged();
  });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (filling_) return;
    int row = SelectedRow();
    if (row >= 0) {
      OnRowSelected(row);
    } else {
      up_->setEnabled(false);
      down_->setEnabled(false);
      delete_->setEnabled(false);
    }
  });
}

void COptionType::OnInitPage() {
  if (context_.projectOpen && context_.data) {
    LoadList();
  } else {
    SetReadOnly();
  }
  ApplyReadOnly();
}

void COptionType::LoadList() {
  bool sysml = context_.session && COptionBoolStr::IsTrue(context_.session->Option("IsSysML"));
  model_.Load(context_.data->m_pRefInfo, sysml);
  save_->setEnabled(false);
  selected_ = 0;
  FillRows(model_.Count() > 0 ? 0 : -1);
  extended_->setEnabled(model_.ExtendedTypesAllowed() && !IsReadOnly());
  if (model_.Count() > 0) {
    OnRowSelected(0);
  } else {
    for (QPushButton* b : {delete_, up_, down_}) b->setEnabled(false);
  }
}

void COptionType::FillRows(int select) {
  filling_ = true;
  list_->clear();
  for (int i = 0; i < model_.Count(); ++i) {
    const COptionTypeData& row = model_.Row(i);
    list_->addTopLevelItem(new QTreeWidgetItem({Q(row.m_strName), Q(row.m_strDescription)}));
  }
  if (select >= 0 && select < model_.Count()) {
    list_->setCurrentItem(list_->topLevelItem(select));
    list_->topLevelItem(select)->setSelected(true);
  }
  filling_ = false;
}

int COptionType::SelectedRow() const {
  QList<QTreeWidgetItem*> items = list_->selectedItems();
  return items.isEmpty() ? -1 : list_->indexOfTopLevelItem(items.front());
}

void COptionType::SetMoveButtons(int row) {
  if (IsReadOnly()) return;
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row < model_.Count() - 1);
}

void COptionType::OnRowSelected(int row) {
  if (!CheckUnsaved()) {
    FillRows(selected_ - 1);
    return;
  }
  selected_ = row + 1;
  if (!IsReadOnly()) {
    SetMoveButtons(row);
    delete_->setEnabled(true);
    save_->setEnabled(false);
  }
  name_->setReadOnly(true);
  const COptionTypeData& data = model_.Row(row);
  filling_ = true;
  name_->setText(Q(data.m_strName));
  description_->setText(Q(data.m_strDescription));
  note_->setPlainText(Q(data.m_strNote));
  filling_ = false;
}

void COptionType::OnNew() {
  filling_ = true;
  name_->clear();
  description_->clear();
  note_->clear();
  list_->clearSelection();
  filling_ = false;
  name_->setReadOnly(false);
  for (QPushButton* b : {delete_, up_, down_, save_}) b->setEnabled(false);
  selected_ = 0;
  name_->setFocus();
}

void COptionType::OnFieldChanged() {
  if (IsReadOnly()) return;
  if (!name_->text().isEmpty()) save_->setEnabled(true);
}

void COptionType::OnSave() {
  save_->setEnabled(false);
  name_->setReadOnly(true);
  int row = selected_ - 1;
  if (row < 0) {
    NameCheck check;
    row = model_.SaveNew(S(name_->text()), S(description_->text()), S(note_->toPlainText()), check);
    if (row < 0) {
      ShowMessageBox(OptionText(check == NameCheck::Duplicate ? 285 : 567), win::MB_OK | win::MB_ICONEXCLAMATION);
      save_->setEnabled(true);
      name_->setReadOnly(false);
      return;
    }
  } else {
    model_.SaveRow(row, S(description_->text()), S(note_->toPlainText()));
  }
  selected_ = row + 1;
  FillRows(row);
  SetMoveButtons(row);
  if (!IsReadOnly()) delete_->setEnabled(true);
  SetModified();
}

void COptionType::OnDelete() {
  int row = selected_ - 1;
  if (row < 0) return;
  const std::string name = model_.Row(row).m_strName;
  if (QuerySiblings(sibling::kTypeInUse, name) != 0) {
    ShowMessageBox(OptionText(462), win::MB_OK | win::MB_ICONEXCLAMATION);
    return;
  }
  std::string reason;
  if (!model_.Delete(row, reason)) {
    ShowMessageBox(reason.empty() ? OptionText(462) : reason, win::MB_OK | win::MB_ICONEXCLAMATION);
    return;
  }
  int next = std::min(row, model_.Count() - 1);
  selected_ = next + 1;
  FillRows(next);
  if (next >= 0) {
    OnRowSelected(next);
  } else {
    OnNew();
  }
  SetModified();
}

void COptionType::OnMove(int delta) {
  int row = selected_ - 1;
  if (!model_.Move(row, delta)) return;
  row += delta;
  selected_ = row + 1;
  FillRows(row);
  SetMoveButtons(row);
  SetModified();
}

void COptionType::OnAddExtendedTypes() {
  model_.AddExtendedTypes();
  int last = model_.Count() - 1;
  FillRows(last);
  if (last >= 0) OnRowSelected(last);
  extended_->setEnabled(false);
  SetModified();
}

bool COptionType::CheckUnsaved() {
  if (!save_->isEnabled()) return true;
  return ShowMessageBox(OptionText(667), win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2) == win::IDYES;
}

bool COptionType::OnKillActive() { return CheckUnsaved(); }

bool COptionType::OnApply() {
  if (!model_.Changed()) return true;
  std::string renumberError = model_.Renumber();
  if (!renumberError.empty()) {
    TraceLog("COptionType::TposRenumbering() ERROR [%s]\n", renumberError.c_str());
    ShowMessageBox(OptionText(502), win::MB_OK | win::MB_ICONERROR);
  }
  std::string error;
  if (!model_.Commit(error)) {
    TraceLog("COptionType::OnApply() ERROR2 [%s]\n", error.c_str());
    ShowMessageBox(OptionText(502), win::MB_OK | win::MB_ICONERROR);
    return false;
  }
  context_.data->LoadRequirementTypes();
  CDorvaneData& data = *context_.data;
  if (data.m_pRequirementAttributeFactory)
    data.m_pRequirementAttributeFactory->ApplyProjectDefaults(
        {context_.session ? context_.session->m_strLoginUserName : std::string(), data.m_aPriorityNames,
         data.m_aStatusNames, data.m_aTypeNames});
  if (context_.updateAllViews) {
    auto hint = std::make_unique<CDorvaneHint>();
    hint->SetValue(kHintTypes);
    context_.updateAllViews(hint::kOptionsChanged, hint.get());
  }
  return true;
}

void COptionType::OnCancel() {
  if (!model_.Cancel()) TraceLog("COptionType::OnCancel ERROR\n");
}

bool COptionType::OnQueryCancel() { return QuerySiblings(sibling::kMayCancel) == 0; }

intptr_t COptionType::OnQuerySiblings(int code, const std::string& name) {
  switch (code) {
    case sibling::kTypeUnknown:
      return model_.Find(name, false) < 0 ? 1 : 0;
    case sibling::kUnsavedLists:
      if (!model_.Changed()) return 0;
      if (Sheet()) Sheet()->BringForward(0);
      return ShowMessageBox(OptionText(733), win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2) == win::IDYES
                 ? 2
                 : 1;
    case sibling::kReloadLists:
      if (context_.projectOpen && context_.data) LoadList();
      return 0;
    default:
      return 0;
  }
}

void COptionType::ApplyReadOnly() {
  if (!IsReadOnly() || !list_) return;
  name_->setReadOnly(true);
  description_->setReadOnly(true);
  note_->setReadOnly(true);
  for (QPushButton* b : {up_, down_, new_, save_, delete_, extended_}) b->setEnabled(false);
}

}  // namespace dorvane
