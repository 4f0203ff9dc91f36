/*
 * Lets the user edit the project's own attributes in a list model and stores them in one go on
 * apply. Until then New, Save, Delete and the move buttons change only model_ and the page. Three
 * members carry the state: selected_ is the row behind the fields or -1, changed_ says that the
 * model differs from the store, and filling_ silences the handlers while code fills the widgets.
 * The enabled Save button doubles as the mark for unsaved field text, which CheckUnsaved reads.
 */
#include "options/optionuserattribute.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/userattributes.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "options/optiontexts.h"
#include "shell/messagebox.h"

namespace dorvane {

namespace win = valdo::win;

namespace {
// OnApply sends the first hint before it touches the columns and the other two after the new
// definitions are stored.
constexpr int kHintAttributesChanging = 20, kHintAttributesStored = 21, kHintAttributesReloaded = 6;
constexpr uint32_t kMsgOrder = 273, kMsgConfirmDelete = 149, kMsgUnsaved = 667;

QString KindCaption(int32_t kind) {
  // A kind missing from the table is shown with the first caption, so the list cell is never
  // blank.
  for (const auto& [value, caption] : UserAttributeList::Kinds())
    if (value == kind) return Q(caption);
  return Q(UserAttributeList::Kinds().front().second);
}
}  // namespace

COptionUserAttribute::COptionUserAttribute(const OptionContext& context, QWidget* parent)
    : OptionPage(tr("User-Defined Attributes"), parent), context_(context) {
  setObjectName("UserDefinedAttributes");
}

void COptionUserAttribute::MakeWidgets() {
  name_ = new QLineEdit(this);
  name_->setObjectName("1003");
  kind_ = new QComboBox(this);
  kind_->setObjectName("1198");
  // The kind number goes along as item data, because the sort below moves the entries: an index in
  // this box says nothing about the kind.
  for (const auto& [value, caption] : UserAttributeList::Kinds()) kind_->addItem(Q(caption), value);
  kind_->model()->sort(0);
  value_ = new QLineEdit(this);
  value_->setObjectName("1259");
  new_ = new QPushButton(tr("&New"), this);
  new_->setObjectName("1200");
  save_ = new QPushButton(tr("&Save"), this);
  save_->setObjectName("1031");
  delete_ = new QPushButton(tr("&Delete"), this);
  delete_->setObjectName("1243");
  up_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), tr("Up"), this);
  up_->setObjectName("1442");
  down_ = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), tr("Down"), this);
  down_->setObjectName("1443");
  list_ = new QTreeWidget(this);
  list_->setObjectName("1002");
  list_->setHeaderLabels({Q(OptionText(353)), Q(OptionText(373))});
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Name:"), this), 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(new QLabel(tr("Type:"), this), 0, 2);
  grid->addWidget(kind_, 0, 3);
  grid->addWidget(value_, 1, 0, 1, 4);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {new_, save_, delete_, up_, down_}) buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  layout->addWidget(list_, 1);

  connect(name_, &QLineEdit::textEdited, this, &COptionUserAttribute::OnFieldChanged);
  connect(value_, &QLineEdit::textEdited, this, &COptionUserAttribute::OnFieldChanged);
  // activated fires only on a choice by the user, so setting the index from code does not enable
  // Save.
  connect(kind_, &QComboBox::activated, this, &COptionUserAttribute::OnFieldChanged);
  connect(new_, &QPushButton::clicked, this, &COptionUserAttribute::OnNew);
  connect(save_, &QPushButton::clicked, this, &COptionUserAttribute::OnSave);
  connect(delete_, &QPushButton::clicked, this, &COptionUserAttribute::OnDelete);
  connect(up_, &QPushButton::clicked, this, [this] { OnMove(-1); });
  connect(down_, &QPushButton::clicked, this, [this] { OnMove(+1); });
  connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
    // FillRows and OnNew change the selection themselves; without this check each refill would
    // load fields or ask about unsaved text.
    if (filling_) return;
    QList<QTreeWidgetItem*> items = list_->selectedItems();
    if (!items.isEmpty()) {
      OnRowSelected(list_->indexOfTopLevelItem(items.front()));
    } else {
      for (QPushButton* b : {up_, down_, delete_}) b->setEnabled(false);
    }
  });
}

void COptionUserAttribute::OnInitPage() {
  // Without an open project and its attributes there is nothing to edit, and the model stays
  // unloaded.
  if (!context_.projectOpen || !context_.session || !context_.session->m_pUserAttributes) {
    SetReadOnly();
    return;
  }
  model_.Load(*context_.session->m_pUserAttributes);
  kind_->setCurrentIndex(kind_->findText("Enum"));
  // Save has to be off before OnRowSelected(0) below, or CheckUnsaved would ask about text left
  // from before the load.
  for (QPushButton* b : {up_, down_, save_, delete_}) b->setEnabled(false);
  value_->setEnabled(false);
  changed_ = false;
  selected_ = -1;
  // FillRows selects the row silently, so the fields must be filled by the explicit call that
  // follows.
  FillRows(model_.Count() > 0 ? 0 : -1);
  if (model_.Count() > 0) OnRowSelected(0);
}

void COptionUserAttribute::FillRows(int select) {
  filling_ = true;
  list_->clear();
  for (int i = 0; i < model_.Count(); ++i)
    list_->addTopLevelItem(new QTreeWidgetItem({Q(model_.At(i).name), KindCaption(model_.At(i).kind)}));
  // An index outside the list, such as -1 after a delete, leaves no row selected.
  if (select >= 0 && select < model_.Count()) {
    list_->setCurrentItem(list_->topLevelItem(select));
    list_->topLevelItem(select)->setSelected(true);
  }
  filling_ = false;
}

// Reads the item data and not the index, which the sorting has changed.
int32_t COptionUserAttribute::ChosenKind() const { return kind_->currentData().toInt(); }

void COptionUserAttribute::SetMoveButtons(int row) {
  if (IsReadOnly()) return;
  // The ends of the list bound the moves: with 3 rows, row 0 can only go down and row 2 only up,
  // while -1 turns both buttons off.
  up_->setEnabled(row > 0);
  down_->setEnabled(row >= 0 && row < model_.Count() - 1);
}

void COptionUserAttribute::OnFieldChanged() {
  if (IsReadOnly() || filling_) return;
  if (!name_->text().isEmpty()) save_->setEnabled(true);
  // Only some kinds have a value text, so the edit follows the chosen kind at once.
  value_->setEnabled(UserAttributeList::HasValueText(ChosenKind()));
}

void COptionUserAttribute::OnRowSelected(int row) {
  if (!CheckUnsaved()) {
    // The user wants to keep the unsaved text: the highlight returns to the former row and the
    // fields stay untouched.
    FillRows(selected_);
    return;
  }
  selected_ = row;
  SetMoveButtons(row);
  if (!IsReadOnly()) delete_->setEnabled(true);
  const UserAttributeList::Row& r = model_.At(row);
  filling_ = true;
  name_->setText(Q(r.name));
  // The index is found by caption, since the table order and the sorted box differ.
  kind_->setCurrentIndex(kind_->findText(KindCaption(r.kind)));
  value_->setText(Q(model_.ValueText(r.number)));
  filling_ = false;
  if (!IsReadOnly()) value_->setEnabled(UserAttributeList::HasValueText(r.kind));
  // Turned off last: the fields now match the model, so nothing counts as unsaved.
  save_->setEnabled(false);
}

void COptionUserAttribute::OnNew() {
  filling_ = true;
  name_->clear();
  value_->clear();
  list_->clearSelection();
  filling_ = false;
  for (QPushButton* b : {save_, delete_, up_, down_}) b->setEnabled(false);
  // With -1 the next OnSave has no existing row to hand to the model.
  selected_ = -1;
}

void COptionUserAttribute::OnSave() {
  uint32_t message = 0;
  int row = model_.Save(selected_, S(name_->text()), ChosenKind(), S(value_->text()), message);
  // A negative row means that the model refused the entry and put the text id into message. Save
  // stays enabled, so the input still counts as unsaved and can be corrected.
  if (row < 0) {
    ShowMessageBox(OptionText(message), win::MB_OK | win::MB_ICONEXCLAMATION);
    return;
  }
  // Taken from the model before the refill, because a new entry had -1 until now.
  selected_ = row;
  MarkChanged();
  save_->setEnabled(false);
  FillRows(row);
  SetMoveButtons(row);
  delete_->setEnabled(true);
}

void COptionUserAttribute::OnDelete() {
  if (selected_ < 0) return;
  std::string question = OptionText(kMsgConfirmDelete);
  // The name replaces the first "%s" by hand; a text without the placeholder is shown as it is. It
  // is read here, while the row still exists.
  if (size_t at = question.find("%s"); at != std::string::npos) question.replace(at, 2, model_.At(selected_).name);
  if (ShowMessageBox(question, win::MB_OKCANCEL | win::MB_ICONQUESTION) != win::IDOK) return;
  model_.Delete(selected_);
  selected_ = -1;
  FillRows(-1);
  for (QPushButton* b : {up_, down_, save_, delete_}) b->setEnabled(false);
  MarkChanged();
}

void COptionUserAttribute::OnMove(int delta) {
  if (!model_.Move(selected_, delta)) return;
  // The selection follows the moved row: row 2 with delta -1 becomes row 1, and a further click
  // moves the same attribute again.
  selected_ += delta;
  FillRows(selected_);
  SetMoveButtons(selected_);
  MarkChanged();
}

void COptionUserAttribute::MarkChanged() {
  changed_ = true;
  SetModified();
}

bool COptionUserAttribute::CheckUnsaved() {
  // Every path that loads or stores the fields disables Save, so a disabled button means there is
  // nothing to lose.
  if (!save_->isEnabled()) return true;
  // Yes lets the caller go on without saving the text; No is the default button, so a hasty Enter
  // keeps the user here.
  return ShowMessageBox(OptionText(kMsgUnsaved), win::MB_YESNO | win::MB_ICONQUESTION | win::MB_DEFBUTTON2) ==
         win::IDYES;
}

bool COptionUserAttribute::OnKillActive() { return CheckUnsaved(); }

bool COptionUserAttribute::OnQueryCancel() {
  // The other pages are asked only once this one agrees; a result of 0 means that none objects.
  return CheckUnsaved() && QuerySiblings(sibling::kMayCancel) == 0;
}

bool COptionUserAttribute::OnApply() {
  // Having nothing to store counts as success, so an untouched page does not hold up the apply.
  if (!changed_ || !context_.projectOpen || !context_.session || !context_.session->m_pUserAttributes) return true;
  CUserAttributes& attributes = *context_.session->m_pUserAttributes;
  auto definitions = model_.Definitions();
  // Only a notice: the apply continues whatever the order is.
  if (model_.OrderWarning()) ShowMessageBox(OptionText(kMsgOrder), win::MB_OK | win::MB_ICONEXCLAMATION);
  SendOptionsHint(context_, kHintAttributesChanging);
  CAttributeListRequirementFactory* factory = context_.data ? context_.data->m_pRequirementAttributeFactory.get() : nullptr;
  // The old columns are taken out before the definitions change and are built again from the
  // stored ones further down.
  if (factory) factory->RemoveUserAttributes();
  std::vector<const CUserAttribute*> list;
  // These pointers are borrowed: definitions owns the objects and must live until SaveDefinitions
  // has returned.
  for (const auto& d : definitions) list.push_back(d.get());
  // Deletions go first, by the names stored before this apply, so that they never reach a
  // definition this apply writes under a freed name; the renames then, and the store last.
  std::vector<std::string> deleted = attributes.Delete(model_.Deleted());
  // Receives the names actually reported as deleted, which is why the result of the previous step
  // is kept.
  attributes.Rename(model_.Renames(), list, deleted);
  attributes.SaveDefinitions(list);
  // Tells the model only after the store, so that its deletions and renames stay recorded until
  // they have been carried out.
  model_.Applied();
  if (factory) factory->AddUserAttributes(attributes);
  SendOptionsHint(context_, kHintAttributesStored);
  SendOptionsHint(context_, kHintAttributesReloaded);
  changed_ = false;
  return true;
}

void COptionUserAttribute::ApplyReadOnly() {
  // The page can become read-only before MakeWidgets has run, when the widget pointers are still
  // null.
  if (!list_) return;
  // The element type is spelled out because the pointers are of different widget classes, from
  // which the compiler could not deduce one.
  for (QWidget* w : std::initializer_list<QWidget*>{name_, new_, save_, list_, delete_, up_, down_, kind_, value_})
    w->setEnabled(false);
}

}  // namespace dorvane

#include "moc_optionuserattribute.cpp"
