// CListRequirementDialog's mouse, keys, drags and menus: what the user does on a list page
// besides editing cells.
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

#include "data/dorvanedata.h"
#include "data/memberassign.h"
#include "data/relationreverse.h"
#include "lists/listcheckcells.h"
#include "lists/listctrlrules.h"
#include "lists/listrequirementdialog.h"
#include "lists/listrequirementids.h"
#include "lists/listrequirementrecord.h"
#include "lists/otherrecords.h"
#include "resources/commandimages.h"
#include "resources/images.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/attached.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "platform/win/message_box.h"
#include "ui/menu/commandmenu.h"
#include "ui/menu/menuresource.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportcontrol.h"

namespace dorvane {

namespace {

namespace win = valdo::win;
using valdo::ui::CommandMenu;

// Drags of the member tree come by the system's drag service with their kind in this type.
constexpr const char* kDragKindMime = "application/x-dorvane-drag-kind";

constexpr uint32_t kStringRelationCreated = 146;
constexpr uint32_t kStringRelationFailed = 147;
constexpr uint32_t kStringNewRequirement = 164;
constexpr uint32_t kStringAssignedMember = 198;
constexpr uint32_t kStringEnterPath = 201;
constexpr uint32_t kStringAlreadyAssigned = 202;
constexpr uint32_t kStringAssigned = 203;
constexpr uint32_t kStringAlreadyRelated = 211;
constexpr uint32_t kStringRelationRestoreFailed = 258;
constexpr uint32_t kStringUnexpected = 502;
constexpr uint32_t kStringReverseQuestion = 708;

// The ids OnFrameCommand and OnCommand receive from the menus below. kCmdProperties opens the
// focused record, while kCommandProperties, used by the plain row menus, opens the selected row,
// so the two are not interchangeable.
constexpr uint32_t kCmdProperties = 32806;
constexpr uint32_t kCmdApproval = 32805;
constexpr uint32_t kCmdChangeRequirementCategory = 32974;
constexpr uint32_t kCmdLocate = 32854;
constexpr uint32_t kCmdNewPackage = 32836;
constexpr uint32_t kCmdNewRequirement = 32800;
constexpr uint32_t kCmdNewChange = 32801;
constexpr uint32_t kCmdFind = 32827;
constexpr uint32_t kCmdFilter = 32784;
constexpr uint32_t kCmdDestination = 32843;
constexpr uint32_t kCmdSource = 32844;
constexpr uint32_t kCmdRelationshipMap = 32810;
constexpr uint32_t kCmdDeleteRelationship = 32859;
constexpr uint32_t kCmdDelete = 32780;
constexpr uint32_t kCmdOpenFile = 32902;
constexpr uint32_t kCmdCheckedAttributes = 32951;
constexpr uint32_t kCmdCheckedCategory = 32975;
constexpr uint32_t kCmdCheckedDelete = 32952;
constexpr uint32_t kCmdSortAsNumber = 32965;
constexpr uint32_t kCmdSortAsString = 32966;
// Bases of two id ranges, each kMaxNewRequirementItems long, for the category entries of the New
// Requirement menus. The id less its base is the category index: 30032 is category 2 below the
// selected row, 30047 is category 2 below the list's target. OnFrameCommand tests the row range
// first, so the ranges must not overlap.
constexpr uint32_t kFirstRowNewCommand = 30030;
constexpr uint32_t kFirstEmptyAreaNewCommand = 30045;
using listids::kAttributeId;
using listids::kSortAsNumber;
// Popup numbers a row answers from GetContextMenu; they choose the branch in MakeContextMenu.
// Numbers not named here get the default menu, and -1 means no menu.
constexpr int kPopupRequirementRow = 2;
constexpr int kPopupRelationRow = 5;
constexpr int kPopupPackageRow = 21;

// One menu line for Append. The text is not read for a separator and may then be null.
struct Entry {
  uint32_t id;  // 0: a separator
  const char* text;
};

void Append(CommandMenu& menu, std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) {
    if (e.id)
      menu.AppendItem(e.id, QString::fromUtf8(e.text));
    else
      menu.AppendSeparator();
  }
}

// This can only disable, so the separate conditions in MakeContextMenu add up and a later one does
// not undo an earlier one.
void Grey(CommandMenu& menu, std::initializer_list<uint32_t> ids) {
  for (uint32_t id : ids) menu.Enable(id, false);
}

// The kind travels as decimal text. Missing data, a foreign format and text that is no number all
// give 0, which eventFilter takes as "not our drag".
uint32_t DragKindOf(const QMimeData* mime) {
  if (!mime || !mime->hasFormat(kDragKindMime)) return 0;
  return mime->data(kDragKindMime).toUInt();
}

}  // namespace

void CListRequirementDialog::SetCommandHooks(ListCommandHooks hooks) {
  // The old controller has to drop the viewport before hooks_ is overwritten, because its pointer
  // is gone afterwards and it would go on calling this list.
  if (hooks_.drag) hooks_.drag->removeTarget(control_->viewport());
  hooks_ = std::move(hooks);
  if (hooks_.drag) hooks_.drag->addTarget(control_->viewport(), this);
}

// A list without data counts as read-only, so callers that test this first need no null check of
// their own before offering a change.
bool CListRequirementDialog::ReadOnly() const { return !services_.data || services_.data->m_bReadOnly; }

// True only for a package or requirement target that reports itself in the trash. No target, no
// data and other element types all answer false.
bool CListRequirementDialog::TargetInTrash() const {
  const int32_t target = provider_->GetTargetId();
  if (target == 0 || !services_.data) return false;
  auto element = services_.data->GetElementByTLAID(target);
  if (auto package = element.As<tessaly::_Package>()) return package->IsInTrash();
  if (auto requirement = element.As<tessaly::_Requirement>()) return requirement->IsInTrash();
  return false;
}

// Position of the provider's category in the data's name list: with names A, B, C the name C gives
// 2. An empty or unknown name falls back to 0, the same answer as for the first category, so 0
// does not prove a match.
int CListRequirementDialog::ProviderCategoryIndex() const {
  const std::string name = provider_->GetCategoryName();
  if (name.empty() || !services_.data) return 0;
  const auto& names = services_.data->m_aCategoryNames;
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? 0 : static_cast<int>(it - names.begin());
}

// --- drags

void CListRequirementDialog::FocusWithoutSelecting(valdo::ui::ReportRecord* record) {
  // A record without a row in the view has a negative index and can't take the focus.
  if (!record || record->rowIndex() < 0) return;
  // NoUpdate moves the current row and leaves the selection alone. The selection is the source of
  // a list row drag, so selecting the row under the pointer would turn each target into its own
  // source.
  control_->selectionModel()->setCurrentIndex(control_->model()->index(record->rowIndex(), 0),
                                              QItemSelectionModel::NoUpdate);
}

bool CListRequirementDialog::BeginDrag(bool rightButton) {
  // Read-only data stops a left-button drag, which could create a relationship, but not a
  // right-button one, which has no effect when it ends on a list.
  if (!hooks_.drag || (!rightButton && ReadOnly())) return false;
  if (GetSelectedListRequirementId() == 0) return false;
  hooks_.drag->begin(kDragListRow, rightButton);
  hooks_.drag->setCursor(LoadResourceCursor(kCursorRelate));
  SetStatus("");
  return true;
}

// The handle a relationship would start from: the tree's element for a requirement drag, otherwise
// the list's selected requirement. It is read anew at each call, not stored when the drag begins;
// 0 means there is no source and callers then refuse the drop.
int32_t CListRequirementDialog::DragSource(uint32_t kind) const {
  if (kind == kDragRequirement) return hooks_.currentTreeItem ? hooks_.currentTreeItem() : 0;
  return GetSelectedListRequirementId();
}

// Decides whether a drop is possible at the point, for dragOver and for the system drag events
// alike. It also moves the focus to the row it hits, even when the answer is 0. Its conditions
// match those in drop and DropRelation; change them together, or the cursor will promise something
// the drop refuses.
int CListRequirementDialog::DropCursorAt(uint32_t word, const QPoint& point) {
  if (word == 0) return 0;
  auto* row = dynamic_cast<CListDorvaneRecord*>(control_->hitTest(point).record);
  if (!row) return 0;
  // The word can carry modifier bits beside the kind, so they are masked off before the
  // comparison.
  const uint32_t kind = word & kDragKindMask;
  int cursor = 0;
  switch (kind) {
    case kDragRequirement:
    case kDragListRow: {
      const int32_t target = row->GetRequirementId();
      const int32_t source = DragSource(kind);
      // A requirement can't be related to itself: source 12 over a row of requirement 12 gives 0,
      // over a row of requirement 15 the relate cursor. Rows without a requirement report 0 and
      // are refused too.
      cursor = source == 0 || target == 0 || source == target ? 0 : kCursorRelate;
      break;
    }
    case kDragMember:
      cursor = kCursorAssignMember;
      break;
    case kDragDivision:
      cursor = services_.OptionIsTrue("UseGroup") ? kCursorAssignGroup : 0;
      break;
    default:
      break;
  }
  // Done after the source was read and for refused rows as well, so the focus follows the pointer
  // through the whole drag.
  FocusWithoutSelecting(row);
  return cursor;
}

void CListRequirementDialog::dragOver(uint32_t word, const QPoint& point) {
  if (word == 0 || !hooks_.drag) return;
  const int cursor = DropCursorAt(word, point);
  hooks_.drag->setCursor(cursor ? LoadResourceCursor(cursor) : DragController::noDropCursor());
}

// Runs the button-up rule on a local copy of the word and returns the value of the first drop-menu
// message it would send, or 0 when it sends none.
uint32_t CListRequirementDialog::dropMenuValue(uint32_t word) const {
  int state = static_cast<int>(word);
  CDorvaneListCtrlRules rules(state);
  for (const ListCtrlMessage& sent : rules.OnRButtonUp().sent)
    if (sent.message == UM_DRAG_DROP_MENU) return static_cast<uint32_t>(sent.wParam);
  return 0;
}

void CListRequirementDialog::drop(uint32_t value, const QPoint& point) {
  if (value == 0) return;
  // The row is looked up again at the drop point, so nothing depends on an earlier dragOver. A
  // drop on the empty area ends here and leaves the status text as it was.
  auto* row = dynamic_cast<CListDorvaneRecord*>(control_->hitTest(point).record);
  if (!row) return;
  SetStatus("");
  switch (value & kDragKindMask) {
    case kDragRequirement:
    case kDragListRow:
      DropRelation(value & kDragKindMask, *row);
      break;
    case kDragDivision:
      if (services_.OptionIsTrue("UseGroup")) DropMember(*row);
      break;
    case kDragMember:
      DropMember(*row);
      break;
    default:
      break;
  }
}

void CListRequirementDialog::DropRelation(uint32_t kind, CListDorvaneRecord& row) {
  const int32_t target = row.GetRequirementId();
  const int32_t source = DragSource(kind);
  if (source == 0 || target == 0 || source == target || !services_.data) return;
  // The source may be any tree element; one that is not a requirement, such as a package, ends the
  // drop without a message.
  auto requirement = services_.data->GetElementByTLAID(source).As<tessaly::_Requirement>();
  if (!requirement) return;
  auto opposite = services_.data->GetElementByTLAID(target).As<tessaly::_Requirement>();
  // The callback runs if the helper needs consent to replace an opposite relationship. The second
  // button, No, is the default, so pressing Enter by habit keeps the existing relationship; any
  // answer but Yes counts as refusal.
  const RelationAttempt attempt = AddRelationOrReverse(*requirement, opposite.Get(), target, [] {
    return ShowMessageBox(ResourceString(kStringReverseQuestion), win::MB_YESNO | win::MB_DEFBUTTON2) == win::IDYES;
  });
  if (attempt.done) {
    SetStatus(ResourceString(kStringRelationCreated));
    // Sent only after success, with source before target, so that the views can add the new
    // relationship.
    Broadcast(hint::kRelationAdded, source, target);
    return;
  }
  const std::string error = ResolveMessageKey(attempt.error);
  SetStatus(ResourceString(kStringRelationFailed) + " " +
            (attempt.error == "Defined Already" ? ResourceString(kStringAlreadyRelated) : error));
  // The opposite relationship was deleted for the new one and could not be put back.
  if (attempt.restoreFailed)
    ShowMessageBox(ResourceString(kStringRelationFailed) + "\n" + error + "\n" +
                   ResourceString(kStringRelationRestoreFailed) + "\n" + ResolveMessageKey(attempt.restoreError));
}

void CListRequirementDialog::DropMember(CListDorvaneRecord& row) {
  // The drag itself carries only its kind; the name comes from the main window at drop time.
  // Without the hook or with an empty name nothing is assigned.
  const std::string name = hooks_.draggedMemberName ? hooks_.draggedMemberName() : std::string();
  if (name.empty() || !services_.data) return;
  auto requirement = services_.data->GetElementByTLAID(row.GetRequirementId()).As<tessaly::_Requirement>();
  if (!requirement) return;
  const MemberAssignment assigned = AssignMember(*requirement, name, ResourceString(kStringAssignedMember));
  // NoList and Failed return before the broadcast below. Already and Assigned both break and reach
  // it, so the views refresh the entry even when the member was there before.
  switch (assigned.outcome) {
    case MemberAssignment::Outcome::NoList:
      return;
    case MemberAssignment::Outcome::Failed:
      ShowMessageBox(ResourceString(kStringUnexpected));
      return;
    case MemberAssignment::Outcome::Already:
      SetStatus(ResourceString(kStringAlreadyAssigned));
      break;
    case MemberAssignment::Outcome::Assigned:
      SetStatus(ResourceString(kStringAssigned));
      break;
  }
  Broadcast(hint::kRefreshElement, assigned.entry, requirement->get_TLAID());
}

bool CListRequirementDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only the viewport's events are handled here. In the cases below, true consumes the event,
  // while a break passes it to the base class.
  if (watched != control_->viewport()) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    // The press is only remembered, not consumed, so the control can still select the row that a
    // following drag will use as its source.
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      pressAt_ = mouse->position().toPoint();
      pressButton_ = mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton ? mouse->button()
                                                                                              : Qt::NoButton;
      // A press on the empty area arms no drag, which leaves the movement to the control.
      if (!control_->hitTest(pressAt_).record) pressButton_ = Qt::NoButton;
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (hooks_.drag && hooks_.drag->isDragging()) return true;  // no rubber band while dragging
      // A drag needs the remembered button still down and enough movement, measured as the sum of
      // both axes. With a start distance of 10, a move by (6, 3) is 9 and waits, a move by (6, 4)
      // is 10 and starts.
      if (pressButton_ == Qt::NoButton || !(mouse->buttons() & pressButton_) ||
          (mouse->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
        break;
      const bool right = pressButton_ == Qt::RightButton;
      // Cleared before BeginDrag, so a refused drag is not tried again at each further move of the
      // same press.
      pressButton_ = Qt::NoButton;
      if (BeginDrag(right)) return true;
      break;
    }
    case QEvent::MouseButtonRelease:
      pressButton_ = Qt::NoButton;
      break;
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Only double clicks that hit no record are passed on from here, with a null record that
      // OnDblclkList reads as the empty area.
      if (mouse->button() == Qt::LeftButton && !control_->hitTest(mouse->position().toPoint()).record)
        OnDblclkList(nullptr, mouse->position().toPoint());
      break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const uint32_t kind = DragKindOf(drag->mimeData());
      if (kind == 0) return false;
      // Entering is accepted at any point, because Qt sends no move events to a widget that
      // refused the enter. Each move then decides for the row under the pointer.
      if (event->type() == QEvent::DragEnter || DropCursorAt(kind, drag->position().toPoint()))
        drag->acceptProposedAction();
      else
        drag->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* dropped = static_cast<QDropEvent*>(event);
      const uint32_t kind = DragKindOf(dropped->mimeData());
      if (kind == 0) return false;
      const QPoint at = dropped->position().toPoint();
      // The point is tested again, since the drop may land where no accepted move came before it.
      if (!DropCursorAt(kind, at)) {
        dropped->ignore();
        return true;
      }
      dropped->acceptProposedAction();
      drop(kind & kDragKindMask, at);
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

// --- mouse and keys

void CListRequirementDialog::OnClickList(valdo::ui::ReportRecord* record, valdo::ui::ReportColumn*) {
  TraceLog("CListRequirementDialog::OnClickList1\n");
  auto* row = dynamic_cast<CListDorvaneRecord*>(record);
  // A click without a list row, or a call with a null record, falls back to the selected row.
  if (!row) row = GetSelectedRow();
  // Rows without a requirement are not announced, so the other views keep their selection.
  if (row && row->GetRequirementId() != 0) Broadcast(hint::kSelectElement, row->GetRequirementId());
}

void CListRequirementDialog::OnDblclkList(valdo::ui::ReportRecord* record, const QPoint& point) {
  TraceLog("CListRequirementDialog::OnDblclkList1\n");
  auto* row = dynamic_cast<CListDorvaneRecord*>(record);
  if (!row && point.y() < 0) return;  // the column header
  // Other lists open the properties of the row itself, and a double click on their empty area does
  // nothing.
  if (!provider_->IsRequirementList()) {
    if (row) row->OpenProperties(this);
    return;
  }
  // In this mode a double click only acts as a click. It returns for the empty area too, so no new
  // requirement is offered there.
  if (doubleClickForEdit_) {
    OnClickList(record, nullptr);
    return;
  }
  if (row) {
    if (services_.openRequirementWindow) services_.openRequirementWindow(row->GetRequirementId(), 0);
    return;
  }
  // On the empty area a new requirement is made below the list's target, in the list's own
  // category, unless the data is read-only or the target is in the trash.
  if (!ReadOnly() && !TargetInTrash() && hooks_.newRequirement)
    hooks_.newRequirement(provider_->GetTargetId(), ProviderCategoryIndex());
}

void CListRequirementDialog::OnKeyReleased(int key, Qt::KeyboardModifiers) {
  // The key runs the same command as the menu's Delete entry.
  if (key == Qt::Key_Delete) OnCommand(kCmdDelete);
}

// --- menus

std::unique_ptr<CommandMenu> CListRequirementDialog::MakeContextMenu(CListDorvaneRecord* row) {
  auto menu = std::make_unique<CommandMenu>();
  // No entries are loaded here; the call gives the menu its command images before Append adds the
  // items.
  menu->Load(std::vector<valdo::ui::MenuEntry>{}, &CommandImages());
  CDorvaneData* data = services_.data;
  const bool readOnly = ReadOnly();
  if (!row) {
    // The empty area has a menu only in a requirement list with data whose target is outside the
    // trash.
    if (!provider_->IsRequirementList() || TargetInTrash() || !data) return nullptr;
    Append(*menu, {{kCmdFind, "Find..."}, {kCmdFilter, "&Filter List..."}, {0, nullptr}});
    // Ids from the empty-area base make OnFrameCommand use the provider's target as parent, not
    // the selected row.
    data->AppendNewRequirementMenu(*menu, kFirstEmptyAreaNewCommand, readOnly ? MF_GRAYED : 0,
                                   std::string_view(provider_->GetCategoryName()));
    return menu;
  }
  CListColumnCheckBox* check = CheckColumn();
  const RowContextMenu popup = row->GetContextMenu(check && check->GetCheckedCount() > 0);
  switch (popup.popup) {
    case kPopupRequirementRow: {
      // The leading separator divides the Checked Requirements popup, inserted above it next, from
      // the rest.
      Append(*menu, {{0, nullptr},
                     {kCmdProperties, "&Properties..."},
                     {kCmdApproval, "&Approval"},
                     {kCmdChangeRequirementCategory, "C&hange Requirement Category..."},
                     {0, nullptr},
                     {kCmdNewPackage, "Ne&w Package..."},
                     {kCmdNewRequirement, "&New Requirement..."},
                     {kCmdNewChange, "New Chan&ge..."},
                     {0, nullptr},
                     {kCmdLocate, "Locate in Project &Tree"},
                     {kCmdDestination, "&Destination Requirements"},
                     {kCmdSource, "&Source Requirements"},
                     {kCmdRelationshipMap, "Show Relationship &Map"},
                     {0, nullptr},
                     {kCmdFind, "Find..."},
                     {kCmdFilter, "&Filter List..."},
                     {0, nullptr},
                     {kCmdDeleteRelationship, "Delete Relationship"},
                     {kCmdDelete, "Delete"}});
      CommandMenu* checked = menu->InsertPopup(0, QStringLiteral("Checked Requirements"));
      Append(*checked, {{kCmdCheckedAttributes, "Edit Attributes"},
                        {kCmdCheckedCategory, "Change Category..."},
                        {kCmdCheckedDelete, "Delete"}});
      menu->SetDefaultItem(kCmdProperties);
      // With nothing checked, the popup and its separator both go. Position 0 is removed twice
      // because the separator moves up once the popup is gone.
      if (!(check && check->GetCheckedCount() > 0)) {
        menu->RemoveAt(0);
        menu->RemoveAt(0);
      }
      if (services_.threePane && services_.threePane()) Grey(*menu, {kCmdProperties});
      if (services_.OptionIsTrue("SameSelectItem")) Grey(*menu, {kCmdLocate});
      auto* requirementRow = dynamic_cast<CListRequirementRecord*>(row);
      tessaly::_Requirement* requirement = requirementRow ? &requirementRow->Requirement() : nullptr;
      const bool approved = requirement && requirement->get_IsApproved();
      // Approval is offered only for a finished requirement that is not yet approved and not in
      // the trash. Rows of another class give a null requirement and grey it as well.
      if (!(requirement && requirement->get_IsFinished() && !approved && !requirement->IsInTrash()))
        Grey(*menu, {kCmdApproval});
      if (requirement && requirement->get_IsChange())
        Grey(*menu, {kCmdNewPackage, kCmdNewRequirement, kCmdNewChange, kCmdChangeRequirementCategory});
      // A change can be started only from an approved requirement; a change itself was already
      // greyed above.
      if (!approved) Grey(*menu, {kCmdNewChange});
      if (readOnly) Grey(*menu, {kCmdNewRequirement});
      const size_t categories = data ? data->m_aCategoryNames.size() : 0;
      // Unless there is exactly one category, the plain New Requirement item is replaced in place
      // by a popup with one entry set from the data. With one category the plain item stays and
      // passes -1 for the category.
      if (data && categories != 1) {
        // The state must be read before the item is removed, and after the change and read-only
        // greying above, because the popup's entries take it over. A new condition for this
        // command belongs before this line.
        const bool greyed = !menu->IsEnabled(kCmdNewRequirement);
        const int at = menu->PositionOf(kCmdNewRequirement);
        menu->RemoveAt(at);
        CommandMenu* sub = menu->InsertPopup(at, QString::fromStdString(ResourceString(kStringNewRequirement)));
        data->AppendNewRequirementMenu(*sub, kFirstRowNewCommand, greyed ? MF_GRAYED : 0);
      }
      // With one category or none there is nothing to change to, so both category commands are
      // removed, the second from the checked popup.
      if (categories <= 1) {
        menu->RemoveItem(kCmdChangeRequirementCategory);
        menu->RemoveItem(kCmdCheckedCategory);
      }
      if (readOnly)
        Grey(*menu, {kCmdCheckedAttributes, kCmdCheckedCategory, kCmdCheckedDelete, kCmdChangeRequirementCategory,
                     kCmdApproval, kCmdNewPackage, kCmdNewRequirement, kCmdNewChange, kCmdRelationshipMap,
                     kCmdDeleteRelationship, kCmdDelete});
      break;
    }
    case kPopupRelationRow:
      Append(*menu, {{kCmdDeleteRelationship, "Delete Relationship"}});
      break;
    case kPopupPackageRow:
      Append(*menu, {{kCmdLocate, "Locate in Project &Tree"}});
      break;
    case -1:
      return nullptr;
    default:
      Append(*menu, {{kCommandProperties, "&Properties..."}});
      if (dynamic_cast<CListFileRecord*>(row)) Append(*menu, {{kCmdOpenFile, "&Open"}});
      Append(*menu, {{0, nullptr}, {kCmdLocate, "Locate in Project &Tree"}});
      break;
  }
  // A row's own default replaces the one set above, but only if its command is still in this menu
  // after the removals.
  if (popup.defaultCommand && menu->HasItem(popup.defaultCommand)) menu->SetDefaultItem(popup.defaultCommand);
  // The relation row's menu has not passed the read-only greying of the requirement branch, so its
  // Delete Relationship is greyed here.
  if (readOnly) Grey(*menu, {kCmdRelationshipMap, kCmdDeleteRelationship});
  return menu;
}

std::unique_ptr<CommandMenu> CListRequirementDialog::MakeHeaderMenu(valdo::ui::ReportColumn* column) {
  if (!column) return nullptr;
  auto menu = std::make_unique<CommandMenu>();
  // The check column is tested first; of the remaining columns only the one of kAttributeId has a
  // menu.
  if (dynamic_cast<CListColumnCheckBox*>(column)) {
    Append(*menu, {{kCommandCheckAll, "Check All"},
                   {kCommandClearAll, "Clear All"},
                   {kCommandInvert, "Invert"},
                   {kCommandCheckEditable, "Check Editable"}});
    return menu;
  }
  auto* id = dynamic_cast<CListRequirementReportColumn*>(column);
  if (!id || id->GetAttributeId() != kAttributeId) return nullptr;
  Append(*menu, {{kCmdSortAsNumber, "Sort as Number"}, {kCmdSortAsString, "Sort as String"}});
  // Any mode other than kSortAsNumber shows as string, so exactly one of the two items is checked.
  const bool number = id->GetSortMode() == kSortAsNumber;
  menu->Check(kCmdSortAsNumber, number);
  menu->Check(kCmdSortAsString, !number);
  return menu;
}

void CListRequirementDialog::ShowMenu(std::unique_ptr<CommandMenu> menu, const QPoint& globalPoint) {
  if (!menu) return;
  // An id of 0 means the menu was closed without a choice, and no command runs.
  if (const unsigned id = menu->TrackPopup(globalPoint)) OnCommand(id);
}

// --- the commands that hand their element to another window

bool CListRequirementDialog::OnFrameCommand(uint32_t id) {
  // An unset hook is skipped but the command still counts as handled. The arguments are evaluated
  // before the hook is tested, so they must be valid to compute without it.
  const auto call = [](const auto& hook, auto... args) {
    if (hook) hook(args...);
  };
  if (id >= kFirstRowNewCommand && id < kFirstRowNewCommand + kMaxNewRequirementItems) {
    call(hooks_.newRequirement, GetSelectedElementId(), static_cast<int>(id - kFirstRowNewCommand));
    return true;
  }
  if (id >= kFirstEmptyAreaNewCommand && id < kFirstEmptyAreaNewCommand + kMaxNewRequirementItems) {
    // The trash is checked again when the command runs; a target in the trash swallows the command
    // and still returns true.
    if (!TargetInTrash())
      call(hooks_.newRequirement, provider_->GetTargetId(), static_cast<int>(id - kFirstEmptyAreaNewCommand));
    return true;
  }
  switch (id) {
    case kCmdProperties: {
      // An open cell editor is closed first, so the properties window does not open over an
      // unfinished edit.
      if (control_->isEditing()) control_->endEdit();
      if (auto* row = dynamic_cast<CListDorvaneRecord*>(control_->focusedRecord())) row->OpenProperties(this);
      return true;
    }
    case kCommandProperties:
      if (CListDorvaneRecord* row = GetSelectedRow()) row->OpenProperties(this);
      return true;
    case kCmdApproval:
    case kCmdChangeRequirementCategory:
    case kCmdFind:
      call(hooks_.frameCommand, id);
      return true;
    case kCmdNewPackage:
      call(hooks_.newPackage, GetSelectedElementId());
      return true;
    case kCmdNewRequirement:
      // The index -1 leaves the category to the main window, which takes the left pane's choice.
      call(hooks_.newRequirement, GetSelectedElementId(), -1);
      return true;
    case kCmdNewChange:
      call(hooks_.newChange, GetSelectedElementId());
      return true;
    case kCmdFilter:
      call(hooks_.filterSheet);
      return true;
    case kCmdDestination:
      call(hooks_.showDestinationRequirements, GetSelectedListRequirementId());
      return true;
    case kCmdSource:
      call(hooks_.showSourceRequirements, GetSelectedListRequirementId());
      return true;
    case kCmdRelationshipMap:
      call(hooks_.showRelationshipMap, GetSelectedRequirementId());
      return true;
    case kCmdOpenFile: {
      auto* file = dynamic_cast<CListFileRecord*>(GetSelectedRow());
      // A row that is no file, or has no file item, ends the command quietly; an item with an
      // empty address asks for a path instead.
      if (!file || !file->GetFileItem()) return true;
      const std::string address = file->GetFileItem()->get_Address();
      if (address.empty())
        ShowMessageBox(ResourceString(kStringEnterPath));
      else
        call(hooks_.openFileLink, address);
      return true;
    }
    default:
      // Tells the caller that the id is not one of these, so it can be handled elsewhere.
      return false;
  }
}

}  // namespace dorvane
