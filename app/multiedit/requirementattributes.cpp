/*
 * Runs the dialog from lock to unlock. OnInitDialog builds the tree, loads the common values and
 * keeps each item's starting text in m_mapOriginal; colouring, the cancel question and OK all
 * compare against that map to decide what changed. The item data of a tree item is its attribute
 * number, which ties the tree, the map and the saved values together. Every way of closing passes
 * through done, whose Finish gives back the locks, with the destructor as the fallback for a
 * dialog that was never shown.
 */
#include "multiedit/requirementattributes.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <exception>

#include "controls/colorref.h"
#include "controls/progresswindow.h"
#include "data/columns/attributeitem.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/profile.h"
#include "shell/tracelog.h"
#include "shell/waitcursor.h"
#include "ui/optiontree/checkitem.h"
#include "ui/optiontree/choiceitem.h"
#include "ui/optiontree/dateitem.h"
#include "ui/optiontree/edititem.h"
#include "ui/optiontree/multilineedititem.h"
#include "ui/optiontree/optiontree.h"
#include "ui/optiontree/staticitem.h"
#include "resources/qtext.h"

namespace dorvane {

namespace {

using namespace multiedit;
using valdo::ui::CheckItem;
using valdo::ui::ChoiceItem;
using valdo::ui::DateItem;
using valdo::ui::EditItem;
using valdo::ui::MultiLineEditItem;
using valdo::ui::OptionTreeItem;
using valdo::ui::StaticItem;

constexpr uint32_t kAttributesCaption = 618;
constexpr uint32_t kSelectedCount = 609;
constexpr uint32_t kFailedToUpdate = 630;
constexpr uint32_t kConfirmCancel = 323;
constexpr COLORREF kDefaultModifiedColor = 16436871;
constexpr int kCreateWidth = 420;
constexpr int kCreateHeight = 460;


}  // namespace

CRequirementAttributes::CRequirementAttributes(CDorvaneData& data, DorvaneSession& session, DialogHost& host,
                                               QWidget* parent)
    : QDialog(parent), m_data(data), m_session(session), m_host(host), m_locks(data) {
  setWindowTitle("Attributes (Multi Selected)");
  m_tree = new valdo::ui::OptionTree(this);
  m_tree->setObjectName("98");
  m_count = new QLabel(this);
  m_count->setObjectName("1393");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("2");

  // The tree fills the window; the count and the buttons keep to the bottom edge.
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(m_count);
  bottom->addStretch();
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_tree, 1);
  layout->addLayout(bottom);

  resize(kCreateWidth, kCreateHeight);
  // The size at creation becomes the minimum, and OnInitDialog uses it as the floor for the stored
  // size.
  m_nCreateCX = width();
  m_nCreateCY = height();
  setMinimumSize(m_nCreateCX, m_nCreateCY);

  connect(m_tree, &valdo::ui::OptionTree::itemChanged, this, &CRequirementAttributes::OnTreeItemChanged);
  connect(ok, &QPushButton::clicked, this, &CRequirementAttributes::OnOK);
  connect(cancel, &QPushButton::clicked, this, &CRequirementAttributes::reject);
}

CRequirementAttributes::~CRequirementAttributes() { Finish(); }

bool CRequirementAttributes::LockRequirements(bool lock) {
  // Locking counts the selection, unlocking the locks really held, so the progress window gets the
  // right number of steps either way.
  const int count = static_cast<int>(lock ? m_elementIDs.size() : m_locks.Held().size());
  // With nothing to do no progress window appears, but m_locks is still called so that it decides
  // the result.
  if (count == 0) return lock ? m_locks.Lock(m_elementIDs) : m_locks.Unlock();
  // Taken before the window shows and given back after it closed: over its owner then.
  CProgressWindow progress(parentWidget() ? parentWidget() : this, QStringLiteral("Edit Attributes"), count);
  const auto step = [&progress] { progress.Step(); };
  if (lock) return m_locks.Lock(m_elementIDs, step);
  return m_locks.Unlock(step);
}

int CRequirementAttributes::DoModal() {
  // Finish works once per object and gives the locks back, so a dialog object is good for one
  // DoModal only.
  OnInitDialog();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

void CRequirementAttributes::OnInitDialog() {
  TraceLog("CRequirementAttributes::OnInitDialog START");
  setWindowIcon(QApplication::windowIcon());
  // Tells Finish that there is a size worth keeping; a dialog that was never shown leaves the
  // stored one alone.
  m_initialised = true;
  // A stored size can enlarge the window but not shrink it: with a created width of 420, a stored
  // 300 gives 420 and a stored 600 stays 600.
  resize(std::max(m_nCreateCX, GetProfileInt(kSettingsSection, "AttrsDlgCX", m_nCreateCX)),
         std::max(m_nCreateCY, GetProfileInt(kSettingsSection, "AttrsDlgCY", m_nCreateCY)));

  m_tree->Clear();
  m_mapOriginal.clear();
  // These point at items of the tree just cleared, and InsertItems sets them again only if the
  // list has a due-date attribute.
  m_dueBox = nullptr;
  m_dueDate = nullptr;
  m_root = m_tree->InsertItem(nullptr, std::make_unique<StaticItem>(Q(ResourceString(kAttributesCaption))));
  m_tree->Expand(m_root);

  // Both options are read before InsertItems, which leaves the approve status out of the choices;
  // the finish status is kept for OnOK.
  m_strFinishStatus = m_session.Option("FinishStatus");
  m_strApproveStatus = m_session.Option("ApproveStatus");
  InsertItems();
  LoadCommonValues();

  m_count->setText(Q(FormatText(ResourceString(kSelectedCount).c_str(), static_cast<int>(m_elementIDs.size()))));
  // strtoul answers 0 for an empty or non-numeric option, so 0 counts as not set and the default
  // colour is taken.
  const auto color = static_cast<COLORREF>(std::strtoul(m_session.Option("ModifiedBkColor").c_str(), nullptr, 10));
  m_modifiedColor = ColorRefToQColor(color != 0 ? color : kDefaultModifiedColor);
}

void CRequirementAttributes::InsertItems() {
  // Without the factory the tree keeps only its root, and the loops over the root's children then
  // find nothing to load or save.
  if (!m_data.m_pRequirementAttributeFactory) return;
  // Only the exact text "true" brings the relation columns in; a missing option leaves them out.
  const bool withoutRelationColumns = m_session.Option("DispETCAttrsInAttrtab") != "true";
  std::unique_ptr<CAttributeList> list =
      m_data.m_pRequirementAttributeFactory->GetItemsInListOrder(nullptr, withoutRelationColumns);
  // Colouring is on unless the option says "false", whereas the choice of the colour map below
  // needs an explicit "true".
  const bool colored = m_session.Option("ColoredStatus") != "false";
  const auto& statusColors =
      m_session.Option("UseTLColor") == "true" ? m_data.m_mapStatusColor : m_data.m_mapSpecialStatusColor;

  for (const CAttributeItem* attribute : list->Items()) {
    const QString caption = Q(attribute->GetCaption());
    const auto id = static_cast<uint32_t>(attribute->GetId());
    switch (MultiEditItemOf(*attribute)) {
      case AttributeItemType::None:
      case AttributeItemType::Static: break;
      case AttributeItemType::DateDue: {
        // Three-state until a common value is known; the date follows the box.
        m_dueBox = m_tree->InsertItem(m_root, std::make_unique<CheckItem>(caption, id));
        m_dueBox->SetTriState(true);
        m_dueBox->SetCheckState(Qt::PartiallyChecked);
        m_dueBox->SetChildrenFollowCheck(true);
        // The date hangs under the box and not under the root, so loops over the root's children
        // do not meet it; they reach it through m_dueBox.
        m_dueDate = m_tree->InsertItem(m_dueBox, std::make_unique<DateItem>(caption, kDateItemData));
        m_tree->Expand(m_dueBox);
        break;
      }
      case AttributeItemType::Status: {
        auto* item = m_tree->InsertItem(m_root, std::make_unique<ChoiceItem>(caption, id));
        // The blank first entry stands for "no common value". LoadCommonValues takes it away once
        // a common value is known.
        item->AddEntry(QString());
        for (const std::string& status : OfferedStatuses(attribute->GetChoices(), m_strApproveStatus)) {
          // A status that is missing from the map keeps this invalid colour, which means none of
          // its own.
          QColor color;
          if (colored)
            if (auto it = statusColors.find(status); it != statusColors.end()) color = ColorRefToQColor(it->second);
          item->AddEntry(Q(status), color);
        }
        break;
      }
      case AttributeItemType::Edit: m_tree->InsertItem(m_root, std::make_unique<EditItem>(caption, id)); break;
      case AttributeItemType::Number:
        m_tree->InsertItem(m_root, std::make_unique<EditItem>(caption, id))->SetNumbersOnly(true);
        break;
      case AttributeItemType::Choice: {
        auto* item = m_tree->InsertItem(m_root, std::make_unique<ChoiceItem>(caption, id));
        item->AddEntry(QString());
        for (const std::string& choice : attribute->GetChoices()) item->AddEntry(Q(choice));
        break;
      }
      case AttributeItemType::Check: {
        auto* item = m_tree->InsertItem(m_root, std::make_unique<CheckItem>(caption, id));
        // The third state shows that the requirements differ or are not known to agree; left
        // alone, it counts as unchanged.
        item->SetTriState(true);
        item->SetCheckState(Qt::PartiallyChecked);
        break;
      }
      case AttributeItemType::MultiLine:
        m_tree->InsertItem(m_root, std::make_unique<MultiLineEditItem>(caption, id));
        break;
    }
  }
}

void CRequirementAttributes::LoadCommonValues() {
  std::vector<int32_t> attributes;
  // Only attributes that got an item are compared, so this has to follow InsertItems.
  for (int i = 0; i < m_root->ChildCount(); ++i) attributes.push_back(static_cast<int32_t>(m_root->Child(i)->ItemData()));
  CommonValues common(std::move(attributes));
  // The temporary pointer lives until Add returns. A requirement that cannot be fetched arrives as
  // null and leaves every item without a common value.
  for (int32_t handle : m_elementIDs) common.Add(FetchRequirement(m_data, handle).Get());

  for (int i = 0; i < m_root->ChildCount(); ++i) {
    OptionTreeItem* item = m_root->Child(i);
    const auto id = static_cast<int32_t>(item->ItemData());
    auto entry = common.Texts().find(id);
    // No common value: the item keeps its blank entry or third state from InsertItems.
    if (entry == common.Texts().end()) continue;
    const std::string text = ShownCommonText(id, entry->second);
    if (item == m_dueBox) {
      // The value is known now, so the box needs only two states: ticked with a date, or unticked
      // when the requirements agree on having none.
      m_dueBox->SetTriState(false);
      const std::optional<QDate> due = DueDateOf(text);
      if (due) m_dueDate->SetDate(*due);
      m_dueBox->SetChecked(due.has_value());
      continue;
    }
    // Removes only one entry, and only if it is blank; a blank choice that the attribute itself
    // offers moves up and stays.
    if (auto* choice = dynamic_cast<ChoiceItem*>(item); choice && choice->EntryCount() > 0 && choice->EntryText(0).isEmpty())
      choice->RemoveEntry(0);
    if (auto* check = dynamic_cast<CheckItem*>(item)) check->SetTriState(false);
    item->SetValueText(Q(text));
  }

  // The starting texts are read back from the items after loading instead of being taken from the
  // requirements. A text that an item shows in its own form therefore does not count as a change.
  for (int i = 0; i < m_root->ChildCount(); ++i) {
    OptionTreeItem* item = m_root->Child(i);
    m_mapOriginal[item->ItemData()] = item->ValueText();
  }
  // The date has its own entry under key 1, beside that of its box under 184, so that either can
  // change alone.
  if (m_dueDate) m_mapOriginal[kDateItemData] = m_dueDate->ValueText();
}

void CRequirementAttributes::MarkChanged(OptionTreeItem* item) {
  const auto it = m_mapOriginal.find(item->ItemData());
  // An item without a starting text counts as changed. Setting a value back to its start clears
  // the colour again.
  const bool changed = it == m_mapOriginal.end() || it->second != item->ValueText();
  item->SetBackground(changed ? m_modifiedColor : QColor());
}

void CRequirementAttributes::OnTreeItemChanged(OptionTreeItem* item) {
  TraceLog("CRequirementAttributes::OnTreeItemChanged %d", static_cast<int>(item->ItemData()));
  if (item == m_dueBox && m_dueDate) {
    // The date matters only while the box is ticked, so unticking takes the colour off the date
    // and leaves the change to show on the box.
    if (m_dueBox->IsChecked())
      MarkChanged(m_dueDate);
    else
      m_dueDate->SetBackground(QColor());
  }
  MarkChanged(item);
}

bool CRequirementAttributes::CollectChangedItems(AttributeTexts* changed) const {
  // Before OnInitDialog there is no root and so nothing can have changed.
  if (!m_root) return false;
  bool any = false;
  for (int i = 0; i < m_root->ChildCount(); ++i) {
    const OptionTreeItem* item = m_root->Child(i);
    const auto id = static_cast<int32_t>(item->ItemData());
    const auto original = m_mapOriginal.find(item->ItemData());
    bool differs = original == m_mapOriginal.end() || original->second != item->ValueText();
    std::string value = item->ValueText().toStdString();
    if (item == m_dueBox) {
      // The box's own text does not show a new date. If the box was ticked from the start and only
      // the date moves, the second test is what makes 184 count as changed.
      const bool ticked = m_dueBox->IsChecked();
      const auto originalDate = m_mapOriginal.find(kDateItemData);
      differs = differs || (ticked && (originalDate == m_mapOriginal.end() || originalDate->second != m_dueDate->ValueText()));
      // The date is handed over in ISO form. An unticked box or an empty date gives an empty text,
      // which clears the due date on saving.
      value = ticked && !m_dueDate->IsEmpty() ? m_dueDate->Date().toString(Qt::ISODate).toStdString() : std::string();
    }
    if (!differs) continue;
    // Without a map the caller only wants a yes or no, so the first difference is enough.
    if (!changed) return true;
    any = true;
    (*changed)[id] = value;
  }
  return any;
}

void CRequirementAttributes::OnOK() {
  // Closes an open in-place editor first, so that its text is in the item before the items are
  // compared.
  m_tree->EndEdit();
  AttributeTexts changed;
  CollectChangedItems(&changed);
  if (m_data.m_pRequirementAttributeFactory) {
    // Checked before anything is written: a refused number leaves every requirement untouched and
    // the dialog open, with the locks still held.
    if (std::optional<std::string> refusal =
            CheckChangedValues(changed, m_data.m_pRequirementAttributeFactory->AllItems())) {
      ShowMessageBox(*refusal, valdo::win::MB_OK | valdo::win::MB_ICONEXCLAMATION);
      return;
    }
  }
  std::vector<int32_t> failed;
  {
    // The block ends the wait cursor and the progress window before a message box can appear.
    WaitCursor wait;
    CProgressWindow progress(this, QStringLiteral("Edit Attributes"), static_cast<int>(m_elementIDs.size()));
    failed = SaveChangedValues(m_data, m_host, m_elementIDs, changed, m_strFinishStatus, [&progress] { progress.Step(); });
  }
  // A partial failure is reported, but the dialog closes all the same; the requirements already
  // saved keep their new values.
  if (!failed.empty()) {
    TraceLog("CRequirementAttributes::OnOK ERROR");
    ShowMessageBox(ResourceString(kFailedToUpdate), valdo::win::MB_OK | valdo::win::MB_ICONEXCLAMATION);
  }
  accept();
}

void CRequirementAttributes::reject() {
  m_tree->EndEdit();
  // Cancel, Escape and the window's close button all come here. Only real changes raise the
  // question, and any answer but Yes keeps the dialog open and the locks held.
  if (CollectChangedItems(nullptr) &&
      ShowMessageBox(ResourceString(kConfirmCancel), valdo::win::MB_YESNO | valdo::win::MB_ICONQUESTION) !=
          valdo::win::IDYES)
    return;
  QDialog::reject();
}

void CRequirementAttributes::done(int result) {
  // The base class hides the window first; the progress window of the unlocking then appears after
  // the dialog has closed.
  QDialog::done(result);
  Finish();
}

void CRequirementAttributes::Finish() {
  // Both done and the destructor call this. The flag is set before any work, so the locks are
  // given back and the size written only once.
  if (m_finished) return;
  m_finished = true;
  bool released = false;
  // Nothing may escape here, because an exception leaving the destructor would end the program.
  try {
    released = LockRequirements(false);
  } catch (const std::exception& e) {
    TraceLog("CRequirementAttributes::LockRequirements(FALSE) [%s]", e.what());
  }
  if (!released) ShowMessageBox("ERROR");
  if (m_initialised) {
    WriteProfileInt(kSettingsSection, "AttrsDlgCX", width());
    WriteProfileInt(kSettingsSection, "AttrsDlgCY", height());
  }
}

}  // namespace dorvane

#include "moc_requirementattributes.cpp"
