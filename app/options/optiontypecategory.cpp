/*
 * Ties the category rows of model_ to the list and entry fields that RefListPage lays out.
 * LoadModel fills the model from the reference data, ShowFields copies one row into the fields,
 * and SaveFields packs the fields into a CategoryFields for the model. AfterCommit then refreshes
 * the data layer's categories before it sends the hint. An element kind travels as a position, so
 * the captions, the combo box and the stored number must keep the same order.
 */
#include "options/optiontypecategory.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "controls/nametables.h"
#include "controls/smalliconcombobox.h"
#include "data/categorystore.h"
#include "data/dorvanedata.h"
#include "options/optiontexts.h"
#include "shell/messagebox.h"

namespace dorvane {

namespace {
constexpr int kHintCategories = 19;
constexpr int kCategoriesTab = 3;

}  // namespace

const std::vector<std::string>& ElementKindCaptions() {
  // Built once, on the first call, and shared by the list column and the combo box. The order of
  // the ids sets the element kind: position 0 shows text 592 and position 1 text 591, so sorting
  // the ids would give rows the wrong caption.
  static const std::vector<std::string> captions = [] {
    std::vector<std::string> texts;
    for (uint32_t id : {592u, 591u, 653u, 654u, 655u, 656u, 657u}) texts.push_back(OptionText(id));
    return texts;
  }();
  return captions;
}

COptionTypeCategory::COptionTypeCategory(const OptionContext& context, QWidget* parent)
    : RefListPage(tr("Categories"), context, kCategoriesTab, "COptionTypeCategory", tr("Category:"), parent) {
  setObjectName("Categories");
}

QStringList COptionTypeCategory::Headers() const {
  return {Q(OptionText(652)), Q(OptionText(659)), Q(OptionText(499))};
}

QStringList COptionTypeCategory::RowTexts(int row) const {
  const COptionTypeCategoryData& data = model_.Row(row);
  const auto& captions = ElementKindCaptions();
  // The cast turns a negative kind into a very large number, so the one upper bound below also
  // catches it: -1 shows captions[0], as does 7 with seven captions.
  size_t kind = static_cast<size_t>(data.m_nElementKind);
  return {Q(data.m_strName), Q(kind < captions.size() ? captions[kind] : captions[0]), Q(data.m_strDescription)};
}

QIcon COptionTypeCategory::RowIcon(int row) const {
  // Without project data the row gets an empty icon instead of reading the image list through a
  // null pointer.
  return context_.data ? context_.data->m_imgCategoryIcons.Icon(model_.Row(row).m_nIcon) : QIcon();
}

void COptionTypeCategory::MakeFields(QGridLayout* grid, int& gridRow) {
  kind_ = new QComboBox(this);
  kind_->setObjectName("1427");
  for (const std::string& caption : ElementKindCaptions()) kind_->addItem(Q(caption));
  kind_->setCurrentIndex(0);
  icon_ = new CSmallIconComboBox(this);
  icon_->setObjectName("1428");
  // Each entry carries its image number as its value. SaveFields stores that value and ShowFields
  // searches for it, so neither depends on the entry's position in the box.
  if (context_.data)
    for (int i = 0; i < context_.data->m_imgCategoryIcons.Count(); ++i)
      icon_->AddItem(context_.data->m_imgCategoryIcons.Icon(i), static_cast<uint32_t>(i));
  icon_->setCurrentIndex(0);
  prefix_ = new QLineEdit(this);
  prefix_->setObjectName("1445");
  counter_ = new QLineEdit(this);
  counter_->setObjectName("1446");
  counter_->setAlignment(Qt::AlignRight);
  counter_->setMaxLength(static_cast<int>(CategoryListModel::kCounterDigits));
  // The pattern also accepts an empty text. The edit is the validator's parent and deletes it.
  counter_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), counter_));
  const struct {
    const char* label;
    QWidget* field;
  } rows[] = {{"TL Element Type:", kind_}, {"Icon:", icon_}, {"Prefix:", prefix_}, {"Auto ID Counter:", counter_}};
  for (const auto& r : rows) {
    grid->addWidget(new QLabel(tr(r.label), this), gridRow, 0);
    // gridRow is the caller's counter: it moves on by one for each of the four fields, so whatever
    // is added next lands below them.
    grid->addWidget(r.field, gridRow++, 1);
  }
  connect(prefix_, &QLineEdit::textEdited, this, &COptionTypeCategory::OnFieldChanged);
  connect(counter_, &QLineEdit::textEdited, this, &COptionTypeCategory::OnFieldChanged);
  // Connected only after the boxes are filled and set to entry 0, so building the page reports no
  // change. Unlike textEdited, currentIndexChanged also fires when code such as ShowFields changes
  // the index.
  connect(kind_, &QComboBox::currentIndexChanged, this, &COptionTypeCategory::OnFieldChanged);
  connect(icon_, &QComboBox::currentIndexChanged, this, &COptionTypeCategory::OnFieldChanged);
}

// Needs context_.data to be set; the icon code above copes without it, this does not.
void COptionTypeCategory::LoadModel() { model_.Load(context_.data->m_pRefInfo); }

void COptionTypeCategory::AfterLoad() {
  // Two conditions must hold for typing here: the project numbers by category and the page is not
  // read-only. It is set again after each load, as the numbering may have changed.
  counter_->setReadOnly(!NumbersByCategory(*context_.data) || IsReadOnly());
}

void COptionTypeCategory::ShowFields(int row) {
  const COptionTypeCategoryData& data = model_.Row(row);
  kind_->setCurrentIndex(data.m_nElementKind);
  description_->setText(Q(data.m_strDescription));
  // A stored icon number that no entry carries, for example 40 with 12 images, makes SelectValue
  // return a negative index; the first icon is shown then.
  if (icon_->SelectValue(static_cast<uint32_t>(data.m_nIcon)) < 0) icon_->setCurrentIndex(0);
  prefix_->setText(Q(data.m_strPrefix));
  counter_->setText(Q(data.m_strCounter));
}

void COptionTypeCategory::ClearFields() {
  // The same start values as COptionTypeCategoryData::Init gives a buffer without a category
  // object, so both must change together.
  prefix_->setText("REQ");
  counter_->setText("001");
  kind_->setCurrentIndex(0);
  icon_->setCurrentIndex(0);
}

void COptionTypeCategory::SetNewEntryFieldsEnabled(bool enabled) { kind_->setEnabled(enabled && !IsReadOnly()); }

int COptionTypeCategory::SaveFields(int row, NameCheck& check) {
  CategoryFields fields;
  fields.name = S(name_->text());
  // A box with no current entry reports -1, which is stored as position 0.
  fields.elementKind = kind_->currentIndex() < 0 ? 0 : kind_->currentIndex();
  fields.icon = static_cast<int32_t>(icon_->GetSelectedValue());
  fields.description = S(description_->text());
  fields.prefix = S(prefix_->text());
  fields.counter = S(counter_->text());
  return model_.Save(row, fields, check);
}

void COptionTypeCategory::AfterCommit() {
  // The reload comes before the hint, so that whoever handles the hint finds the committed
  // categories.
  context_.data->LoadRequirementCategories();
  SendOptionsHint(context_, kHintCategories);
  if (model_.ElementKindsChanged())
    ShowMessageBox(OptionText(590), valdo::win::MB_OK | valdo::win::MB_ICONINFORMATION);
  // The next apply compares with what is now committed, not with the state at opening.
  model_.RecordElementKinds();
}

void COptionTypeCategory::ApplyUnchanged() {
  // The selection is read before LoadList, which loads the list anew.
  int row = SelectedIndex();
  LoadList();
  // Row 0, no selection and a row past the end of the reloaded list keep what LoadList left: with
  // row 4 selected and 3 rows loaded, nothing more is done.
  if (row <= 0 || row >= model_.Count()) return;
  FillRows(row);
  OnRowSelected(row);
}

void COptionTypeCategory::ApplyOwnReadOnly() {
  prefix_->setReadOnly(true);
  counter_->setReadOnly(true);
  kind_->setEnabled(false);
  icon_->setEnabled(false);
}

}  // namespace dorvane

#include "moc_optiontypecategory.cpp"
