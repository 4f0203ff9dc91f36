/*
 * Shows a requirement's attributes as items of an option tree and turns edits there into change
 * notices and saves. InitList builds the items from the model's rows; InitData fills in the stored
 * texts and may rebuild the list first. Edits arrive in OnTreeItemChanged, which handles due date,
 * lock and review itself and has other values compared with the stored ones. The attribute id,
 * kept as item data, ties an item to its entry in rows_, so tree and rows must be rebuilt
 * together. The model reads the tree through Items, so calculations and saves use what is on
 * screen.
 */
#include "editor/requestattribute.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

#include "controls/colorref.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/editorcontroller.h"
#include "options/optionboolstr.h"
#include "resources/stringtable.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/messagebox.h"
#include "shell/pages/sheetpage.h"
#include "shell/tracelog.h"
#include "ui/optiontree/checkitem.h"
#include "ui/optiontree/choiceitem.h"
#include "ui/optiontree/dateitem.h"
#include "ui/optiontree/edititem.h"
#include "ui/optiontree/multilineedititem.h"
#include "ui/optiontree/optiontree.h"
#include "ui/optiontree/staticitem.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportcontrol.h"
#include "resources/qtext.h"
#include "editor/editorids.h"

namespace dorvane {

using valdo::ui::CheckItem;
using valdo::ui::ChoiceItem;
using valdo::ui::DateItem;
using valdo::ui::OptionTreeItem;

namespace {

constexpr int kTreeId = 99;
constexpr int kEmptyTextId = 1407;
constexpr uint32_t kUserAttributesCaption = 380;
constexpr uint32_t kAttributesCaption = 618;
using editorids::kUnexpectedError;
using editorids::kIdAttribute;
using editorids::kStatusAttribute;
constexpr int32_t kDueDateAttribute = 184;
using editorids::kLockAttribute;
constexpr int32_t kApprovedAttribute = 221;
using editorids::kReviewRequiredAttribute;
constexpr int32_t kApprovedByAttribute = 371;
// Stands for "no item had the focus" in InitData, so no item may carry this number as its data.
constexpr uint32_t kNoFocusedItem = 100000;
constexpr uint32_t kCopyAttributeName = 32944;
constexpr uint32_t kCopyAttributeValue = 32945;


// Read from the palette at each call, so a changed palette takes effect the next time a background
// is set.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

}  // namespace

// The tree's items as the model reads them.
class CRequestAttribute::Items : public AttributePageItems {
 public:
  // Keeps the page and no item pointers; items are looked up on each call, so this object survives
  // a rebuilt tree.
  explicit Items(const CRequestAttribute& page) : page_(page) {}

  bool HasItem(int32_t id) const override { return page_.Item(id) != nullptr; }
  AttributeItemState State(int32_t id) const override {
    AttributeItemState state;
    OptionTreeItem* item = page_.Item(id);
    // An id without an item gives the default state, so callers that must tell the difference ask
    // HasItem.
    if (!item) return state;
    if (auto* check = dynamic_cast<CheckItem*>(item)) state.checked = check->IsChecked();
    // The due date is two items: the box gives checked, and its child, the picker, gives the text
    // in ISO form. An empty picker leaves the text empty even if the box is ticked.
    if (id == kDueDateAttribute) {
      auto* date = item->ChildCount() > 0 ? dynamic_cast<DateItem*>(item->Child(0)) : nullptr;
      if (date && !date->IsEmpty()) state.text = date->Date().toString(Qt::ISODate).toStdString();
    } else if (item->GetKind() != OptionTreeItem::Kind::Check) {
      state.text = item->ValueText().toStdString();
    }
    return state;
  }
  void SetChecked(int32_t id, bool checked) override {
    if (auto* check = dynamic_cast<CheckItem*>(page_.Item(id))) check->SetChecked(checked);
  }

 private:
  const CRequestAttribute& page_;
};

CRequestAttribute::CRequestAttribute(bool userAttributesOnly, int templateId, EditorController& editor, QWidget* parent)
    : CRequestSheet(templateId, "Attributes", editor, parent),
      model_(userAttributesOnly, editor),
      items_(std::make_unique<Items>(*this)) {
  // The option is a decimal number. An empty or non-numeric one yields 0, which MarkChanged takes
  // as "no colour".
  changedColor_ = static_cast<uint32_t>(std::strtoul(Session().Option("ModifiedBkColor").c_str(), nullptr, 10));
  TraceLog("CRequestAttribute::CRequestAttribute");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(7, 7, 7, 7);
  empty_ = new QLabel(tr("No User-defined Attributes."), this);
  empty_->setObjectName(QString::number(kEmptyTextId));
  empty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  layout->addWidget(empty_);
  tree_ = new valdo::ui::OptionTree(this);
  tree_->setObjectName(QString::number(kTreeId));
  layout->addWidget(tree_);
  empty_->hide();
  connect(tree_, &valdo::ui::OptionTree::itemChanged, this, &CRequestAttribute::OnTreeItemChanged);
  connect(tree_, &valdo::ui::OptionTree::contextMenu, this, &CRequestAttribute::OnTreeContextMenu);
  connect(tree_, &valdo::ui::OptionTree::focusLost, this, [this](OptionTreeItem* item) {
    TraceLog("CRequestAttribute::OnTreeItemKillFocus %d", item ? static_cast<int>(item->ItemData()) : 0);
    // Drops the selection when the lock item loses the focus; other items keep theirs.
    if (item && item->ItemData() == static_cast<uint32_t>(kLockAttribute)) tree_->Select(nullptr);
  });
}

CRequestAttribute::~CRequestAttribute() = default;

void CRequestAttribute::InitDialog() {
  CRequestSheet::InitDialog();
  if (model_.UserAttributesOnly()) setWindowTitle(Q(ResourceString(kUserAttributesCaption)));
  InitList();
}

// Searches the direct children of the first top item, so the date picker, one level further down,
// is not found by its own data and is reached through its box. Before InitList has run the result
// is null.
OptionTreeItem* CRequestAttribute::Item(int32_t id) const {
  if (tree_->TopItemCount() == 0) return nullptr;
  OptionTreeItem* top = tree_->TopItem(0);
  for (int i = 0; i < top->ChildCount(); ++i)
    if (top->Child(i)->ItemData() == static_cast<uint32_t>(id)) return top->Child(i);
  return nullptr;
}

// The pointer leads into rows_ and is valid only until InitList assigns that vector again.
const AttributePageRow* CRequestAttribute::Row(int32_t id) const {
  for (const AttributePageRow& row : rows_)
    if (row.id == id) return &row;
  return nullptr;
}

std::unique_ptr<CAttributeList> CRequestAttribute::CurrentListOrder() const {
  CMainFrame* frame = Editor().Context().frame;
  const auto& factory = Data().m_pRequirementAttributeFactory;
  CDorvaneView* view = frame ? frame->GetMainView() : nullptr;
  ListWindow* list = view ? view->CurrentList() : nullptr;
  // Null tells the model that there is no list order to follow, for example when no list with
  // requirement columns is shown.
  if (!list || !factory || !list->IsRequirementColumnSet() || !list->GetReportControl()) return nullptr;
  auto order = std::make_unique<CAttributeList>();
  const valdo::ui::ReportControl& report = *list->GetReportControl();
  for (int i = 0; i < report.columnCount(); ++i) {
    const valdo::ui::ReportColumn* column = report.column(i);
    bool number = false;
    // The internal name of an attribute column is its id as text: "184" gives 184. A hidden column
    // or a name that is no number leaves the flag false and is passed over.
    const int32_t id = column && column->isVisible() ? column->internalName().toInt(&number) : 0;
    if (number && factory->AllItems().HasAttr(id)) order->Add(factory->AllItems().GetAttrByID(id));
  }
  return order;
}

void CRequestAttribute::InitList() {
  // Deletes the items, so pointers to them taken earlier must not be used after this call.
  tree_->Clear();
  lockReadOnly_ = false;
  auto top = std::make_unique<valdo::ui::StaticItem>(
      Q(ResourceString(model_.UserAttributesOnly() ? kUserAttributesCaption : kAttributesCaption)));
  OptionTreeItem* root = tree_->InsertItem(nullptr, std::move(top));
  tree_->Expand(root);
  const std::unique_ptr<CAttributeList> order = CurrentListOrder();
  rows_ = model_.BuildRows(order.get());
  for (const AttributePageRow& row : rows_) AddItem(root, row);
  // Tree and label exclude each other: with no rows the user sees the label in place of an empty
  // heading.
  tree_->setVisible(!rows_.empty());
  empty_->setVisible(rows_.empty());
}

void CRequestAttribute::AddItem(OptionTreeItem* top, const AttributePageRow& row) {
  const QString label = Q(row.caption);
  const uint32_t data = static_cast<uint32_t>(row.id);
  const CAttributeItem* attribute =
      Data().m_pRequirementAttributeFactory ? Data().m_pRequirementAttributeFactory->AllItems().GetAttrByID(row.id) : nullptr;
  // New items start with the attribute's default text; the ID gets none. InitData later puts the
  // stored text in its place.
  const std::string initial = attribute && row.id != kIdAttribute ? attribute->GetDefaultValue() : std::string();
  const AttributeItemState shown = AttributePageModel::ShownState(row, initial);
  switch (row.type) {
    case AttributeItemType::DateDue: {
      auto* box = tree_->InsertItem(top, std::make_unique<CheckItem>(label, data));
      box->SetChecked(shown.checked);
      // The picker carries its own item data and not the attribute's id, so that OnTreeItemChanged
      // can tell a changed date from a changed box.
      auto* date = tree_->InsertItem<DateItem>(box, std::make_unique<DateItem>(label, kDueDateItemData));
      if (shown.checked && !shown.text.empty()) date->SetValueText(Q(shown.text));
      // The date can be edited only while the box is ticked; OnTreeItemChanged and SetReadOnly
      // keep to the same rule.
      date->SetReadOnly(!shown.checked);
      tree_->Expand(box);
      return;
    }
    case AttributeItemType::Status:
    case AttributeItemType::Choice: {
      auto* choice = tree_->InsertItem(top, std::make_unique<ChoiceItem>(label, data));
      // There may be fewer colours than choices: with three choices and two colours, the third
      // gets an invalid QColor, meaning none of its own.
      for (size_t i = 0; i < row.choices.size(); ++i)
        choice->AddEntry(Q(row.choices[i]), i < row.choiceColors.size() ? ColorRefToQColor(row.choiceColors[i]) : QColor());
      choice->SetValueText(Q(shown.text));
      return;
    }
    case AttributeItemType::Static:
      tree_->InsertItem(top, std::make_unique<valdo::ui::StaticItem>(label, data))->SetValueText(Q(shown.text));
      return;
    case AttributeItemType::Edit:
    case AttributeItemType::Number: {
      auto* edit = tree_->InsertItem(top, std::make_unique<valdo::ui::EditItem>(label, data));
      // Text and number rows share one item class and differ in this setting.
      edit->SetNumbersOnly(row.type == AttributeItemType::Number);
      edit->SetValueText(Q(shown.text));
      return;
    }
    case AttributeItemType::Check:
      tree_->InsertItem(top, std::make_unique<CheckItem>(label, data))->SetChecked(shown.checked);
      return;
    case AttributeItemType::MultiLine:
      tree_->InsertItem(top, std::make_unique<valdo::ui::MultiLineEditItem>(label, data))->SetValueText(Q(shown.text));
      return;
    case AttributeItemType::None:  // such rows are never built
      return;
  }
}

void CRequestAttribute::ShowText(const AttributePageRow& row, const std::string& text) {
  OptionTreeItem* item = Item(row.id);
  if (!item) return;
  const AttributeItemState shown = AttributePageModel::ShownState(row, text);
  // The stored value is about to be shown, so the mark of an earlier change no longer applies; an
  // invalid colour removes it.
  item->SetBackground(QColor());
  switch (row.type) {
    case AttributeItemType::DateDue: {
      // The cast relies on AddItem, which makes a CheckItem for a due date row and for a check
      // row.
      auto& box = static_cast<CheckItem&>(*item);
      box.SetChecked(shown.checked);
      auto* date = box.ChildCount() > 0 ? dynamic_cast<DateItem*>(box.Child(0)) : nullptr;
      if (date) {
        date->SetBackground(QColor());
        if (!shown.text.empty()) date->SetValueText(Q(shown.text));
      }
      return;
    }
    case AttributeItemType::Check:
      static_cast<CheckItem&>(*item).SetChecked(shown.checked);
      return;
    default:
      item->SetValueText(Q(shown.text));
      // Automatic numbering owns the ID, so the field is locked again whenever its text is shown.
      if (row.id == kIdAttribute && model_.IsAutoID()) item->SetReadOnly(true);
      return;
  }
}

void CRequestAttribute::InitData() {
  TraceLog("CRequestAttribute::InitData START");
  // Painting stays off until finish runs, so a new early return must call finish first or the tree
  // stays frozen.
  tree_->SetRedraw(false);
  OptionTreeItem* focused = tree_->FocusItem();
  // Remembers the item's number and not its pointer, because InitList below may delete the item.
  const uint32_t remembered = focused ? focused->ItemData() : kNoFocusedItem;
  tree_->Select(nullptr);
  const bool threePane = Editor().Context().isThreePane && Editor().Context().isThreePane();
  // The rows follow the list's columns only in the three-pane layout with the option on. The user
  // can move those columns between loads, hence the rebuild here.
  if (threePane && COptionBoolStr::IsTrue(Session().Option("AttributeOrderMatchListOrder"))) InitList();

  auto finish = [this] {
    tree_->SetRedraw(true);
  };
  if (tree_->TopItemCount() == 0) {
    TraceLog("CRequestAttribute::InitData ERROR2");
    ShowMessageBox(ResourceString(kUnexpectedError));
    finish();
    return;
  }
  OptionTreeItem* top = tree_->TopItem(0);
  // A heading without attributes is a normal state and ends quietly, unlike the missing heading
  // above, which is reported to the user.
  if (top->ChildCount() == 0) {
    TraceLog(model_.UserAttributesOnly() ? "CRequestAttribute::InitData No User Attribute"
                                         : "CRequestAttribute::InitData NOTICE (called after project file closed)");
    finish();
    return;
  }
  if (!Data().m_pRequirementAttributeFactory) {
    finish();
    return;
  }
  for (int i = 0; i < top->ChildCount(); ++i) {
    const AttributePageRow* row = Row(static_cast<int32_t>(top->Child(i)->ItemData()));
    if (!row) continue;
    const std::string text = model_.StoredText(*row);
    TraceLog("CRequestAttribute::InitData %d [%s]", row->id, text.c_str());
    ShowText(*row, text);
  }
  // Runs after the loop because the calculation draws on values that must already be the stored
  // ones.
  UpdateCalculatedValues();
  model_.ReadLoadFlags();
  if (remembered != kNoFocusedItem) {
    // After a rebuild the attribute may be gone; then nothing is selected again.
    if (OptionTreeItem* item = tree_->FindItemByData(remembered)) {
      tree_->Select(item);
      tree_->SetFocusItem(item);
    }
  }
  finish();
}

void CRequestAttribute::UpdateCalculatedValues() {
  // The variables are asked of the editor and not of this page, which adds its own share in
  // CollectPriorityVariables.
  const CalcValues variables = Editor().CollectPriorityVariables();
  for (const auto& [id, text] : model_.CalculatedTexts(rows_, variables))
    if (OptionTreeItem* item = Item(id)) item->SetValueText(Q(text));
}

void CRequestAttribute::CollectPriorityVariables(CalcValues& variables) {
  // The values are read from the tree through items_, so edits not yet saved count as well.
  model_.CollectPriorityVariables(*items_, variables);
}

void CRequestAttribute::SetInitialFocus() {
  UpdateCalculatedValues();
  CRequestSheet::SetInitialFocus();
}

void CRequestAttribute::EndEdit() { tree_->EndEdit(); }

bool CRequestAttribute::OnApply(bool /*silent*/) {
  // Must come before Apply, which reads the values from the tree, so that an edit still open is
  // finished first.
  EndEdit();
  if (model_.Apply(rows_, *items_)) return true;
  // The save was refused on this page, so it is brought to the front for the user.
  ActivatePage();
  return false;
}

void CRequestAttribute::SetReadOnly(bool readOnly) {
  const bool autoId = model_.IsAutoID();
  for (const AttributePageRow& row : rows_) {
    OptionTreeItem* item = Item(row.id);
    if (!item) continue;
    bool itemReadOnly = readOnly;
    // The lock box stays usable in a read-only editor, because clearing it is how the user makes
    // the editor writable again. SetLockReadOnly is what disables it.
    if (row.id == kLockAttribute) itemReadOnly = false;
    else if (row.id == kIdAttribute) itemReadOnly = autoId || readOnly;
    else if (row.type == AttributeItemType::Static) itemReadOnly = true;
    item->SetReadOnly(itemReadOnly);
    // Only multi-line rows get the button colour when read-only; for the others this call also
    // removes a change mark.
    item->SetBackground(itemReadOnly && row.type == AttributeItemType::MultiLine ? ButtonFace() : QColor());
    if (row.type == AttributeItemType::DateDue && item->ChildCount() > 0) {
      auto& box = static_cast<CheckItem&>(*item);
      // The picker needs both a writable editor and a ticked box: an unticked due date keeps it
      // read-only even when the page is editable.
      item->Child(0)->SetReadOnly(readOnly || !box.IsChecked());
    }
  }
}

void CRequestAttribute::SetLockReadOnly(bool readOnly) {
  if (auto* lock = dynamic_cast<CheckItem*>(Item(kLockAttribute))) {
    lock->SetReadOnly(readOnly);
    // A lock box the user may no longer change goes back to the state it was loaded with, dropping
    // a tick not yet saved.
    if (readOnly) lock->SetChecked(model_.LockedAtLoad());
  }
  // While this is set, OnTreeItemChanged ignores notices from the whole tree, not just from the
  // lock. InitList clears it again.
  lockReadOnly_ = readOnly;
}

void CRequestAttribute::SetReviewRequired(bool required) {
  if (auto* review = dynamic_cast<CheckItem*>(Item(kReviewRequiredAttribute))) review->SetChecked(required);
}

void CRequestAttribute::MarkChanged(OptionTreeItem& item, bool changed) {
  if (!changed) {
    // Only the mark is removed. The modified notice is not taken back, since other fields may
    // still differ.
    item.SetBackground(QColor());
    return;
  }
  // Without a colour the item looks unchanged, but the modification is still reported below.
  if (changedColor_ != 0) item.SetBackground(ColorRefToQColor(changedColor_));
  NotifyModified();
}

void CRequestAttribute::OnTreeItemChanged(OptionTreeItem* item) {
  if (lockReadOnly_ || !item) return;
  const uint32_t data = item->ItemData();
  TraceLog("CRequestAttribute::OnTreeItemChanged %d", static_cast<int>(data));
  if (data == kDueDateItemData) {
    // The picker's data is no attribute id, so it has no row to compare with and is checked
    // against the stored due date directly.
    MarkChanged(*item, model_.IsDueDateChanged(items_->State(kDueDateAttribute).text));
    return;
  }
  const auto id = static_cast<int32_t>(data);
  if (id == kDueDateAttribute) {
    // Only the picker is switched here; the box itself still goes on to the comparison at the end.
    if (item->ChildCount() > 0) item->Child(0)->SetReadOnly(!static_cast<CheckItem&>(*item).IsChecked());
  } else if (id == kLockAttribute) {
    // Returns afterwards because OnLockChanged decides for itself whether the value is compared.
    OnLockChanged(*item);
    return;
  } else if (id == kReviewRequiredAttribute) {
    auto& box = static_cast<CheckItem&>(*item);
    if (!model_.OnReviewRequiredChanged(box.IsChecked())) {
      // The review flag was not allowed to be cleared, so the tick comes back and the row is not
      // marked as changed.
      box.SetChecked(true);
      return;
    }
  }
  CompareWithStored(id);
}

void CRequestAttribute::OnLockChanged(OptionTreeItem& item) {
  auto& box = static_cast<CheckItem&>(item);
  const bool checked = box.IsChecked();
  switch (model_.OnLockChanged(checked)) {
    case AttributePageModel::LockAnswer::Revert:
      // Puts back the state from before the click: a refused clearing is ticked again, a refused
      // tick is cleared.
      box.SetChecked(!checked);
      return;
    case AttributePageModel::LockAnswer::Proceed:
      // The editor follows the box at once: ticked makes it read-only, cleared makes it writable,
      // before anything is saved.
      SetEditorReadOnly(checked);
      CompareWithStored(kLockAttribute);
      return;
    case AttributePageModel::LockAnswer::ResetStatus:
      // Status, approval and approver are reset in the tree items, because OnApply takes its
      // values from there. Items the page does not have are skipped.
      if (OptionTreeItem* status = Item(kStatusAttribute)) status->SetValueText(Q(model_.InitialStatus()));
      if (OptionTreeItem* approved = Item(kApprovedAttribute)) approved->SetValueText("False");
      if (OptionTreeItem* by = Item(kApprovedByAttribute)) by->SetValueText(QString());
      // The save reloads the pages and rebuilds these items: not while the tree is still
      // delivering this notice.
      QTimer::singleShot(0, this, [this] { Editor().Update(true); });
      return;
  }
}

void CRequestAttribute::CompareWithStored(int32_t id) {
  const AttributePageRow* row = Row(id);
  OptionTreeItem* item = Item(id);
  // Static rows cannot be edited, so they are never marked.
  if (!row || !item || row->type == AttributeItemType::Static) return;
  if (id == kIdAttribute && model_.IsAutoID()) item->SetReadOnly(true);
  MarkChanged(*item, model_.IsChanged(*row, items_->State(id)));
  // The edited value may feed a calculation, so the calculated rows are brought up to date after
  // each comparison, whether or not it found a change.
  UpdateCalculatedValues();
}

void CRequestAttribute::OnTreeContextMenu(OptionTreeItem* item, const QPoint& globalPos) {
  // The heading has no parent and no attribute to copy, so it gets no menu.
  if (!item || !item->Parent()) return;
  tree_->Select(nullptr);
  tree_->Select(item);
  // Both menu actions take their text from the focus item, so the clicked item must have the focus
  // before the menu opens.
  tree_->SetFocusItem(item);
  QMenu menu(this);
  menu.setObjectName("optiontree_popup");
  QAction* value = menu.addAction(tr("Copy Attribute Value"));
  value->setObjectName(QString("cmd%1").arg(kCopyAttributeValue));
  QAction* name = menu.addAction(tr("Copy Attribute Name"));
  name->setObjectName(QString("cmd%1").arg(kCopyAttributeName));
  // Looks the item up when the action runs and does not hold on to the clicked one, which might
  // have been deleted by then.
  connect(value, &QAction::triggered, this, [this] {
    if (OptionTreeItem* focused = tree_->FocusItem()) CopyTextToClipboard(focused->ValueText());
  });
  connect(name, &QAction::triggered, this, [this] {
    if (OptionTreeItem* focused = tree_->FocusItem()) CopyTextToClipboard(focused->Label());
  });
  // Waits until the menu closes, which is why the menu can be a local object.
  menu.exec(globalPos);
}

void CRequestAttribute::CopyTextToClipboard(const QString& text) {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard) return;
  // Cleared even when there is nothing to copy: an empty value leaves an empty clipboard, not the
  // text copied before.
  clipboard->clear();
  if (!text.isEmpty()) clipboard->setText(text);
}

}  // namespace dorvane

#include "moc_requestattribute.cpp"
