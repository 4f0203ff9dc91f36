/*
 * Lets the user edit one custom tree and keep it as a stored definition or view it without
 * storing. The constructor fills the controls, and CustomTreeDefinitions holds the list and its
 * selection. Each action reads the controls into choice_, lets the definitions change the
 * settings, then refills the name list and the controls from them and tells the caller. View takes
 * the same path through ReadControls but leaves the definitions alone, so the caller finds the
 * result in choice_.
 */
#include "trees/customtreedialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/dorvanecombobox.h"
#include "data/columns/userattributes.h"
#include "data/session.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "trees/attributegrouping.h"

namespace dorvane {

namespace {
QString Text(uint32_t id) { return QString::fromStdString(ResourceString(id)); }

// A value the combo does not list, such as a user attribute that no longer exists, leaves the
// current choice as it was.
void SelectByData(QComboBox* combo, int value) {
  const int index = combo->findData(value);
  if (index >= 0) combo->setCurrentIndex(index);
}

// No selection counts as 0, the same value as the blank row of the second attribute combo.
int DataOf(const QComboBox* combo) { return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt(); }
}  // namespace

CCustomTreeDialog::CCustomTreeDialog(DorvaneSession& session, std::function<void()> settingsChanged, QWidget* parent)
    : QDialog(parent), session_(session), settingsChanged_(std::move(settingsChanged)) {
  setWindowTitle("Custom Tree");
  name_ = new CDorvaneComboBox(this);
  name_->setEditable(true);
  // Typed names must not become rows by themselves: a row's index is passed to Select and has to
  // match the index of the entry.
  name_->setInsertPolicy(QComboBox::NoInsert);
  attribute1_ = new CDorvaneComboBox(this);
  sort1_ = new CDorvaneComboBox(this);
  all1_ = new QCheckBox("Display values even if those are not used", this);
  attribute2_ = new CDorvaneComboBox(this);
  sort2_ = new CDorvaneComboBox(this);
  all2_ = new QCheckBox("Display values even if those are not used", this);
  add_ = new QPushButton("Add", this);
  delete_ = new QPushButton("Delete", this);
  change_ = new QPushButton("Change", this);

  auto* form = new QFormLayout;
  form->addRow("Name:", name_);
  form->addRow("Layer 1 Attribute:", attribute1_);
  form->addRow("", sort1_);
  form->addRow("", all1_);
  form->addRow("Layer 2 Attribute:", attribute2_);
  form->addRow("", sort2_);
  form->addRow("", all2_);
  auto* action = new QGroupBox("Action", this);
  auto* actions = new QHBoxLayout(action);
  actions->addWidget(add_);
  actions->addWidget(delete_);
  actions->addWidget(change_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* view = buttons->addButton("&View", QDialogButtonBox::AcceptRole);
  view->setDefault(true);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(action);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &CCustomTreeDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(add_, &QPushButton::clicked, this, &CCustomTreeDialog::OnAdd);
  connect(change_, &QPushButton::clicked, this, &CCustomTreeDialog::OnChange);
  connect(delete_, &QPushButton::clicked, this, &CCustomTreeDialog::OnDelete);

  // The definitions keep a reference to the session's option map, so the session must outlive the
  // dialog.
  definitions_ = std::make_unique<CustomTreeDefinitions>(session_.OptionMap);
  FillNames();

  std::vector<std::pair<QString, int>> attributes;
  for (int32_t id : GroupingAttributes()) attributes.emplace_back(Text(static_cast<uint32_t>(id)), id);
  if (session_.m_pUserAttributes)
    for (int i = 0; i < session_.m_pUserAttributes->GetCount(); ++i) {
      const CUserAttribute* a = session_.m_pUserAttributes->GetAt(i);
      attributes.emplace_back(QString::fromStdString(a->GetName()), a->GetId());
    }
  // The blank row lets the user go back to a single layer; the first combo has none, as layer 1
  // needs an attribute.
  attribute2_->addItem("", 0);
  for (const auto& [text, id] : attributes) {
    attribute1_->addItem(text, id);
    attribute2_->addItem(text, id);
  }
  attribute1_->setCurrentIndex(0);
  attribute2_->setCurrentIndex(-1);
  for (CDorvaneComboBox* sort : {sort1_, sort2_}) {
    // The numbers 0 to 2 are what the definitions store, so they must keep their meaning when rows
    // are moved or added.
    sort->addItem(Text(366), 0);
    sort->addItem(Text(367), 1);
    sort->addItem(Text(368), 2);
    sort->setCurrentIndex(0);
  }
  // Connected after the combos are filled, so that filling them does not run the slot for each
  // change; the call at the end sets the first state.
  connect(attribute1_, &QComboBox::currentIndexChanged, this, &CCustomTreeDialog::UpdateAllValuesBoxes);
  connect(attribute2_, &QComboBox::currentIndexChanged, this, &CCustomTreeDialog::UpdateAllValuesBoxes);
  // activated comes only from the user's choice, not from setCurrentIndex in FillNames, so a
  // refill does not load the controls a second time.
  connect(name_, &QComboBox::activated, this, [this](int index) {
    definitions_->Select(index);
    LoadSelected();
  });
  UpdateAllValuesBoxes();
  UpdateButtons();
}

CCustomTreeDialog::~CCustomTreeDialog() = default;

void CCustomTreeDialog::FillNames() {
  // Clearing and filling would otherwise report index and text changes for a list that is only
  // half built.
  QSignalBlocker block(name_);
  name_->clear();
  for (const CustomTreeDefinitions::Entry& e : definitions_->Entries())
    name_->addItem(QString::fromStdString(e.text), e.slot);
  name_->setCurrentIndex(definitions_->Selected());
}

void CCustomTreeDialog::UpdateButtons() {
  add_->setEnabled(definitions_->CanAdd());
  change_->setEnabled(definitions_->CanChange());
  delete_->setEnabled(definitions_->CanChange());
}

void CCustomTreeDialog::UpdateAllValuesBoxes() {
  // A disabled box keeps its check mark, and ReadControls still reads it.
  all1_->setEnabled(HasPossibleValues(DataOf(attribute1_)));
  all2_->setEnabled(HasPossibleValues(DataOf(attribute2_)));
}

void CCustomTreeDialog::LoadSelected() {
  // Comes before the early return, because the placeholder has no layers but must still enable Add
  // and disable the other two. The controls then keep their values as a start for the new
  // definition.
  UpdateButtons();
  std::optional<AttributeTreeLayers> layers = definitions_->SelectedLayers();
  if (!layers) return;
  SelectByData(attribute1_, layers->firstAttribute);
  SelectByData(attribute2_, layers->secondAttribute);
  SelectByData(sort1_, layers->firstSort);
  SelectByData(sort2_, layers->secondSort);
  all1_->setChecked(layers->firstShowEmpty);
  all2_->setChecked(layers->secondShowEmpty);
}

void CCustomTreeDialog::Refuse(int message) {
  lastMessage_ = message;
  ShowMessageBox(ResourceString(static_cast<uint32_t>(message)));
}

// Fills choice_ before checking it, so after a refusal choice_ holds the refused values and
// lastMessage_ the reason.
bool CCustomTreeDialog::ReadControls() {
  lastMessage_ = 0;
  choice_.name = name_->currentText().toStdString();
  choice_.layers = AttributeTreeLayers{DataOf(attribute1_), DataOf(attribute2_), DataOf(sort1_),
                                       DataOf(sort2_),      all1_->isChecked(),  all2_->isChecked()};
  if (int message = CustomTreeDefinitions::Validate(choice_)) {
    Refuse(message);
    return false;
  }
  return true;
}

void CCustomTreeDialog::OnAdd() {
  // CanAdd is asked first, so an action that is not possible shows no message about the name or
  // the attributes.
  if (!definitions_->CanAdd() || !ReadControls()) return;
  // The result can be ignored, because ReadControls has just passed the same choice through
  // Validate.
  definitions_->Add(choice_);
  FillNames();
  // Add has moved the selection from the placeholder to the new definition, so this also turns Add
  // off and Change and Delete on.
  LoadSelected();
  if (settingsChanged_) settingsChanged_();
}

void CCustomTreeDialog::OnChange() {
  if (!definitions_->CanChange() || !ReadControls()) return;
  definitions_->Change(choice_);
  // The name may have changed, so the list is built again from the entries.
  FillNames();
  LoadSelected();
  if (settingsChanged_) settingsChanged_();
}

void CCustomTreeDialog::OnDelete() {
  // The controls are not read: deleting depends on the selection alone, and a name being typed
  // does not matter.
  if (!definitions_->CanChange()) return;
  definitions_->Delete();
  FillNames();
  LoadSelected();
  if (settingsChanged_) settingsChanged_();
}

void CCustomTreeDialog::accept() {
  // A refused choice keeps the dialog open for correction.
  if (ReadControls()) QDialog::accept();
}

}  // namespace dorvane

#include "moc_customtreedialog.cpp"
