/*
 * Mirrors the groups and placements of grouping_ in a Qt item model and turns clicks, menus, drags
 * and update hints into work on it. groupItems_ is indexed by group number and requirementItems_
 * by element handle; both hold plain pointers to items the model owns, so they must change
 * together with the model and with grouping_. RefreshTree rebuilds all of them from the project,
 * while hints about one element take out its node and place it again. A drop changes the stored
 * requirement only, then sends a refresh hint, and the node moves when OnUpdateSheet handles that
 * hint. The category tree reuses all this and adds the commands for new requirements.
 */
#include "trees/attributetree.h"

#include <QApplication>
#include <QMenu>

#include "data/attributevalues.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "lists/listregistration.h"
#include "lists/requirementlistdatas.h"
#include "resources/commandimages.h"
#include "resources/images.h"
#include "resources/stringtable.h"
#include "search/searchreqdialog.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/messagebox.h"
#include "shell/tracelog.h"
#include "tessaly/idcounter.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "trees/sidetreecommon.h"

namespace dorvane {

namespace com = valdo::com;
using namespace treecmd;

namespace {
// These command ids stand for category indexes 0 to 14: the index is the id less the first one, so
// 30032 means category 2.
constexpr uint32_t kFirstNewCategory = 30030;
constexpr uint32_t kLastNewCategory = 30044;
// Resource ids for LoadResourceCursor; DragCursor keeps 0 free to mean that no drop is possible.
constexpr int kCursorRequirement = 105;
constexpr int kCursorMember = 110;
constexpr int kCursorPackage = 111;

// Puts a and then b in place of the first "%s" still found. A format with a single placeholder
// ends the loop early and b is ignored, which is why callers pass {} for it.
std::string FormatCaption(const std::string& format, const std::string& a, const std::string& b) {
  std::string out = format;
  for (const std::string* part : {&a, &b}) {
    const size_t at = out.find("%s");
    if (at == std::string::npos) break;
    out.replace(at, 2, *part);
  }
  return out;
}
}  // namespace

// The tree starts with default layers and an empty model; SetLayers gives it its grouping and
// fills it.
CTreeAttribute::CTreeAttribute(CMainFrame& frame, CDorvaneData& data, QWidget* parent)
    : CTreeDialog(frame, parent), data_(data), grouping_({}) {
  Tree()->setModel(&model_);
  Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
  Tree()->setExpandsOnDoubleClick(true);
  connect(Tree(), &QTreeView::clicked, this, &CTreeAttribute::OnClicked);
  connect(Tree(), &QTreeView::activated, this, &CTreeAttribute::OnActivated);
  connect(Tree(), &QWidget::customContextMenuRequested, this, &CTreeAttribute::ShowContextMenu);
  // setModel gives the view a new selection model, so this connection has to come after it.
  connect(Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { OnCurrentChanged(current); });
  connect(Tree(), &CDorvaneTreeCtrl::beginDrag, this, &CTreeAttribute::OnBeginDrag);
  // The viewport is registered, not the tree, because indexAt in dragOver and drop expects
  // viewport coordinates.
  frame_.Drag().addTarget(Tree()->viewport(), this);
}

CTreeAttribute::~CTreeAttribute() {
  // The drag controller drops the target with its widget; the frame's controller may be gone
  // already when the frame closes its pages.
  Tree()->setModel(nullptr);
}

// The layers are fixed for the life of an AttributeGrouping, so a change replaces the whole object
// and rebuilds the nodes from it.
void CTreeAttribute::SetLayers(const AttributeTreeLayers& layers) {
  grouping_ = AttributeGrouping(layers);
  RefreshTree();
}

PossibleValueLists CTreeAttribute::Lists() const {
  return PossibleValueLists{data_.m_aPriorityNames, data_.m_aStatusNames, data_.m_aTypeNames, data_.m_aCategoryNames};
}

// Reads what grouping_ needs to place the requirement. In a one-layer tree the second value stays
// empty and its attribute is not read.
bool CTreeAttribute::EntryOf(tessaly::_Requirement& requirement, AttributeGrouping::Entry& entry) {
  entry.handle = requirement.get_TLAID();
  entry.id = requirement.GetRequirementID();
  entry.package = requirement.GetParentPackageTLAID();
  for (int layer = 1; layer <= (grouping_.TwoLayers() ? 2 : 1); ++layer) {
    const int32_t attribute = grouping_.Attribute(layer);
    entry.values[layer - 1] = requirement.GetAttributeString(attribute);
  }
  return true;
}

QStandardItem* CTreeAttribute::MakeGroupItem(int number) {
  const AttributeGrouping::Group& g = grouping_.GroupAt(number);
  auto* item = new QStandardItem(QString::fromStdString(g.text));
  item->setEditable(false);
  item->setIcon(ElementImages().Icon(1));
  item->setData(g.packageHandle != 0 ? g.packageHandle : number, kItemDataRole);
  item->setData(false, kIsRequirementRole);
  // kItemDataRole may hold a package handle instead of the group number, so the number has a role
  // of its own, which Drop reads. Group 7 for package 512 carries 512 there and 7 here.
  item->setData(number, kItemDataRole + 10);
  return item;
}

// Registers the new item under its handle at once, so the caller must append it to a group: from
// then on IndexOf and RemoveRequirement rely on it being in the model.
QStandardItem* CTreeAttribute::MakeRequirementItem(tessaly::_Requirement& requirement, const std::string& id) {
  auto* item = new QStandardItem(QString::fromStdString(GetItemText(requirement)));
  item->setEditable(false);
  item->setDragEnabled(true);
  const int image = RequirementNodeImage(requirement);
  item->setIcon(ElementImages().Icon(image));
  const int32_t handle = requirement.get_TLAID();
  item->setData(handle, kItemDataRole);
  item->setData(true, kIsRequirementRole);
  item->setData(QString::fromStdString(id), kIdRole);
  requirementItems_[handle] = item;
  return item;
}

// Rebuilds in three steps: collect an entry for each requirement, place them all, then create the
// items in sorted order. Placing comes first because the groups and their order are known only
// when the last requirement has its place.
void CTreeAttribute::RefreshTree() {
  // Clearing the model deletes its items, so the pointers in both lookup tables must go in the
  // same pass.
  model_.clear();
  Tree()->ClearDecorations();
  groupItems_.clear();
  requirementItems_.clear();
  grouping_.Clear();
  const PossibleValueLists lists = Lists();
  // Groups for possible values are created before the requirements are placed, so they take the
  // lowest numbers and a requirement with such a value joins the existing group.
  grouping_.AddAllFirstLayerValues(lists);
  std::vector<AttributeGrouping::Entry> entries;
  if (auto root = data_.GetRootPackage())
    WalkRequirements(root->GetChildList(), [&](tessaly::_Requirement& requirement) {
      AttributeGrouping::Entry entry;
      EntryOf(requirement, entry);
      entries.push_back(std::move(entry));
      return true;
    });
  std::unordered_map<int32_t, size_t> entryOf;
  for (size_t i = 0; i < entries.size(); ++i)
    if (grouping_.Place(entries[i], lists) >= 0) entryOf.emplace(entries[i].handle, i);

  const AttributeValueSources sources{&data_, &session_};
  const GroupTextCompare compare = [&](int32_t attribute, const std::string& a, const std::string& b) {
    return CompareAttributeValues(sources, attribute, a, b, sortkind::kByAttribute);
  };
  // Sized after all groups exist and filled by number, not by position. If group 2 sorts first,
  // its item is the top row but still sits at index 2, where AddRequirement looks for it.
  groupItems_.assign(grouping_.Groups().size(), nullptr);
  auto fillRequirements = [&](int group, QStandardItem* item) {
    for (int32_t handle : grouping_.SortedRequirements(group)) {
      // Placements hold handles only, so the element is fetched again and left out if it is no
      // requirement.
      auto requirement = data_.GetElementByTLAID(handle).As<tessaly::_Requirement>();
      if (requirement) item->appendRow(MakeRequirementItem(*requirement, grouping_.IdOf(handle)));
    }
  };
  for (int top : grouping_.SortedGroups(-1, compare)) {
    QStandardItem* item = groupItems_[size_t(top)] = MakeGroupItem(top);
    model_.appendRow(item);
    if (grouping_.TwoLayers()) {
      for (int second : grouping_.SortedGroups(top, compare)) {
        QStandardItem* child = groupItems_[size_t(second)] = MakeGroupItem(second);
        item->appendRow(child);
        fillRequirements(second, child);
      }
    } else {
      fillRequirements(top, item);
    }
  }
  // Opening the top level of a two-layer tree shows the second-layer groups. In a one-layer tree
  // the groups hold the requirements themselves and stay closed.
  if (grouping_.TwoLayers())
    for (int r = 0; r < model_.rowCount(); ++r) Tree()->expand(model_.index(r, 0));
  dragged_ = 0;
}

bool CTreeAttribute::IsRequirementNode(const QModelIndex& index) const {
  return index.isValid() && index.data(kIsRequirementRole).toBool();
}

QModelIndex CTreeAttribute::IndexOf(int32_t handle) const {
  auto it = requirementItems_.find(handle);
  return it == requirementItems_.end() ? QModelIndex() : it->second->index();
}

// Answers 0 for a group or when nothing is current, so a group number or package handle is not
// mistaken for a selected element.
int32_t CTreeAttribute::GetSelectedElementID() {
  const QModelIndex current = Tree()->currentIndex();
  return IsRequirementNode(current) ? current.data(kItemDataRole).toInt() : 0;
}

void CTreeAttribute::SortRequirementNodes(QStandardItem* group) {
  if (!group) return;
  // sortChildren compares by the model's sort role, which is the display text by default; the
  // nodes are to be ordered by ID.
  model_.setSortRole(kIdRole);
  group->sortChildren(0, Qt::AscendingOrder);
}

// Adds one requirement without a rebuild, first creating items for the groups that Place had to
// add. New groups go behind their siblings; RefreshTree is what sorts groups.
bool CTreeAttribute::AddRequirement(int32_t handle) {
  auto requirement = data_.GetElementByTLAID(handle).As<tessaly::_Requirement>();
  if (!requirement) return false;
  AttributeGrouping::Entry entry;
  EntryOf(*requirement, entry);
  std::vector<int> created;
  const int group = grouping_.Place(entry, Lists(), &created);
  for (int number : created) {
    QStandardItem* item = MakeGroupItem(number);
    // Appending keeps index and group number equal because created lists the new groups in
    // creation order. With four groups present, a new first-layer group 4 is pushed before its
    // child 5, which then finds its parent at index 4.
    groupItems_.push_back(item);
    const int parent = grouping_.GroupAt(number).parent;
    if (parent < 0)
      model_.appendRow(item);
    else
      groupItems_[size_t(parent)]->appendRow(item);
  }
  // Place answers -1 for a requirement that is already placed. Its node stays as it is, and the
  // answer is still true because the handle is a requirement.
  if (group < 0) return true;
  QStandardItem* groupItem = groupItems_[size_t(group)];
  groupItem->appendRow(MakeRequirementItem(*requirement, entry.id));
  SortRequirementNodes(groupItem);
  return true;
}

// Does nothing for a handle without a node. The group remains even when it becomes empty, as it
// does in grouping_, so that the group numbers stay valid.
void CTreeAttribute::RemoveRequirement(int32_t handle) {
  auto it = requirementItems_.find(handle);
  if (it == requirementItems_.end()) return;
  QStandardItem* item = it->second;
  requirementItems_.erase(it);
  // Without this, the next Place for the handle would answer -1 and AddRequirement would add no
  // node.
  grouping_.Remove(handle);
  // removeRow deletes the item, so the table entry is erased beforehand and item must not be used
  // afterwards.
  if (QStandardItem* parent = item->parent()) parent->removeRow(item->row());
}

void CTreeAttribute::SelectRequirement(int32_t handle) {
  const QModelIndex index = IndexOf(handle);
  if (!index.isValid()) return;
  Tree()->setCurrentIndex(index);
  Tree()->scrollTo(index);
}

// The hint's value is mostly an element handle, but for frame commands and options it says which
// one is meant. Without a hint it counts as 0.
void CTreeAttribute::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  CTreeDialog::OnUpdateSheet(kind, hint);
  const int32_t value = hint ? hint->GetValue() : 0;
  switch (kind) {
    // Also takes in a requirement that has no node yet: removing it does nothing and adding it
    // creates the node. Elements of other kinds are ignored.
    case hint::kElementChanged:
      if (data_.GetElementByTLAID(value).As<tessaly::_Requirement>()) {
        RemoveRequirement(value);
        AddRequirement(value);
      }
      break;
    case hint::kElementDeleted:
    case hint::kElementTrashed: RemoveRequirement(value); break;
    case hint::kRefreshElement: {
      // Unlike a changed element, a refreshed one is handled only if the tree already shows it.
      if (!requirementItems_.count(value)) break;
      Tree()->setUpdatesEnabled(false);
      // Must be read before the node is replaced, since removing the node moves the current index
      // elsewhere.
      const bool selected = Tree()->currentIndex() == IndexOf(value);
      if (data_.GetElementByTLAID(value).As<tessaly::_Requirement>()) {
        RemoveRequirement(value);
        AddRequirement(value);
        if (selected) SelectRequirement(value);
      }
      Tree()->setUpdatesEnabled(true);
      break;
    }
    case hint::kSelectElement:
    case hint::kSelectFromOutside: SelectRequirement(value); break;
    case hint::kFrameCommand:
      // The value already names the command here, so the handle travels in the hint's parameter.
      if (value == hint::kLocateInProjectTree && hint) SelectRequirement(hint->GetParam());
      break;
    case hint::kRowsImported: RefreshTree(); break;
    case hint::kOptionsChanged:
      if (value == 11 || value == 19)
        RefreshTree();
      else if (value == kOptionGroupFonts)
        ApplyTreeFont();
      break;
    default: break;
  }
}

void CTreeAttribute::OpenRequirement(int32_t handle) { OpenRequirementWindow(frame_, handle); }

// Announces the clicked requirement to the other views; a click on a group sends nothing.
void CTreeAttribute::OnClicked(const QModelIndex& index) {
  if (!IsRequirementNode(index)) return;
  CDorvaneHint hint;
  hint.SetSender(this);
  hint.SetValue(index.data(kItemDataRole).toInt());
  frame_.UpdateAllViews(hint::kSelectElement, &hint);
}

// Double click and the enter key: a requirement opens in its window; a group expands as usual.
void CTreeAttribute::OnActivated(const QModelIndex& index) {
  if (!IsRequirementNode(index)) return;
  // The selection is announced first, so the views have been told of the requirement before its
  // window opens.
  OnClicked(index);
  OpenRequirement(index.data(kItemDataRole).toInt());
}

void CTreeAttribute::OnCurrentChanged(const QModelIndex& current) {
  EnableToolButton(kTreeProperties, IsRequirementNode(current) && !frame_.IsThreePane());
}

// Leads public callers and the menu actions to the virtual OnCommand, so the category tree's
// override gets its commands first.
bool CTreeAttribute::RouteCommand(uint32_t commandId) { return OnCommand(commandId); }

bool CTreeAttribute::OnCommand(uint32_t commandId) {
  const QModelIndex current = Tree()->currentIndex();
  if (commandId == kTreeProperties) {
    frame_.RunCommand(kProperties);
    return true;
  }
  // The list needs a group as its subject; on a requirement, or with no current node, the command
  // goes on to the base class.
  if (commandId == kRequirementList && current.isValid() && !IsRequirementNode(current)) {
    ShowGroupList(current);
    return true;
  }
  return CTreeDialog::OnCommand(commandId);
}

// Opens a search list for the group, with one condition per layer. A first-layer group of a
// two-layer tree sets only the first condition, so its list is not narrowed by the second
// attribute.
void CTreeAttribute::ShowGroupList(const QModelIndex& group) {
  std::string value1 = group.data().toString().toStdString(), value2;
  if (group.parent().isValid()) {
    // The clicked node is the second layer here, so its text moves to value2 and the parent
    // supplies value1.
    value2 = value1;
    value1 = group.parent().data().toString().toStdString();
  }
  auto search = std::make_shared<CSearchReqDialog>(kSearchTreeMode, session_);
  search->SetSearchOptions(true, true, false, true);
  search->SetCondition(grouping_.Attribute(1), value1);
  if (!value2.empty()) search->SetCondition(grouping_.Attribute(2), value2);
  // The attribute number doubles as the string id of the attribute's name. Two layers give a
  // caption of the form "Type=A:Status=B".
  const std::string caption1 = ResourceString(static_cast<uint32_t>(grouping_.Attribute(1)));
  std::string caption = FormatCaption("%s=%s", caption1, value1);
  if (!value2.empty())
    caption += ":" + FormatCaption("%s=%s", ResourceString(static_cast<uint32_t>(grouping_.Attribute(2))), value2);
  auto provider = CreateListRecordDatas(ListDataKind::Search, ListServicesOf(frame_));
  // The cast relies on the Search kind yielding this class; both kinds of data must stay in step.
  static_cast<CListChildSearchRecordDatas&>(*provider).SetSharedSearchDialog(search);
  provider->SetCategoryName(GroupListCategory(group));
  const std::string tab = FormatCaption(ResourceString(378), caption, {});
  const std::string title;
  ShowList(frame_, std::move(provider), &tab, &title);
}

void CTreeAttribute::FillGroupMenu(QMenu& menu, const QModelIndex&) {
  AddCommandItem(menu, frame_, kRequirementList, this, [this] { RouteCommand(kRequirementList); });
  menu.addSeparator();
  AddCommandItem(menu, frame_, kExpandAll, this, [this] { RouteCommand(kExpandAll); });
  AddCommandItem(menu, frame_, kCollapseAll, this, [this] { RouteCommand(kCollapseAll); });
}

void CTreeAttribute::ShowContextMenu(const QPoint& pos) {
  const QModelIndex index = Tree()->indexAt(pos);
  if (!index.isValid()) return;
  // The menu commands work on the current node, so the node under the pointer becomes current
  // before the menu is built.
  Tree()->setCurrentIndex(index);
  QMenu menu(this);
  if (IsRequirementNode(index)) {
    QAction* properties = AddCommandItem(menu, frame_, kProperties, this, [this] { frame_.RunCommand(kProperties); });
    menu.setDefaultAction(properties);
    properties->setEnabled(!frame_.IsThreePane());
    for (uint32_t id : {kDestinationRequirements, kSourceRequirements, kRelationshipMap}) {
      QAction* action = AddCommandItem(menu, frame_, id, this, [this, id] { frame_.RunCommand(id); });
      if (id == kRelationshipMap && data_.m_bReadOnly) action->setEnabled(false);
    }
  } else {
    FillGroupMenu(menu, index);
  }
  menu.exec(Tree()->viewport()->mapToGlobal(pos));
}

// --- Drag and drop.

uint32_t CTreeAttribute::BeginDrag(const QModelIndex& index) {
  if (data_.m_bReadOnly || !index.isValid()) return 0;
  Tree()->setCurrentIndex(index);
  frame_.SetStatusText("");
  if (!IsRequirementNode(index)) return 0;
  dragged_ = index.data(kItemDataRole).toInt();
  return kDragAttributeRequirement;
}

void CTreeAttribute::OnBeginDrag(const QModelIndex& index, bool rightButton) {
  if (rightButton) return;
  const uint32_t kind = BeginDrag(index);
  if (kind == 0) return;
  frame_.Drag().begin(kind, false);
  frame_.Drag().setCursor(LoadResourceCursor(kCursorRequirement));
}

void CTreeAttribute::dragOver(uint32_t word, const QPoint& point) {
  if (word == 0) {
    Tree()->SetDropHighlight({});
    return;
  }
  const QModelIndex node = Tree()->indexAt(point);
  const int cursor = DragCursor(word, node);
  frame_.Drag().setCursor(cursor ? LoadResourceCursor(cursor) : DragController::noDropCursor());
  // The highlight follows the pointer even over nodes that refuse the drop; there the cursor alone
  // tells.
  Tree()->SetDropHighlight(node);
}

void CTreeAttribute::dragLeave() { Tree()->SetDropHighlight({}); }

void CTreeAttribute::drop(uint32_t value, const QPoint& point) {
  Tree()->SetDropHighlight({});
  if (value == 0) return;
  const QModelIndex node = Tree()->indexAt(point);
  // A row dragged from a list is identified by the frame's current list selection. For a drag from
  // this tree 0 is passed, and Drop takes dragged_ instead.
  const int32_t fromList = (value & kDragKindMask) == kDragListRow ? frame_.GetCurrentListSelection() : 0;
  Drop(value, node, fromList);
}

int CTreeAttribute::DragCursor(uint32_t state, const QModelIndex& target) const {
  if (state == 0 || !target.isValid()) return 0;
  switch (state & 0xff) {
    case kDragListRow:
    case kDragAttributeRequirement:
      // Refuses the same nodes as Drop: requirements, and in a two-layer tree the top groups,
      // which leave the second value open.
      if (IsRequirementNode(target) || (grouping_.TwoLayers() && !target.parent().isValid())) return 0;
      return kCursorRequirement;
    case 1: return kCursorRequirement;
    case 2: return kCursorMember;
    case 4: return kCursorPackage;
    default: return 0;
  }
}

// Writes the group's values to the requirement and leaves the nodes alone; they follow with the
// refresh hint. The answer is true only when the whole change was done.
bool CTreeAttribute::Drop(uint32_t state, const QModelIndex& target, int32_t requirementHandle) {
  const uint32_t kind = state & 0x7f;
  if (state == 0 || !target.isValid() || (kind != kDragListRow && kind != kDragAttributeRequirement))
    return false;
  if (IsRequirementNode(target)) return false;
  const int group = target.data(kItemDataRole + 10).toInt();
  const AttributeGrouping::DropTarget values = grouping_.DropTargetOf(group);
  if (!values.valid) return false;
  if (kind == kDragAttributeRequirement) requirementHandle = dragged_;
  auto requirement = data_.GetElementByTLAID(requirementHandle).As<tessaly::_Requirement>();
  if (!requirement) return false;
  int32_t autoIdType = 0;
  if (auto counter = data_.GetAutoIDCounter()) autoIdType = counter->get_AutoIDType();
  const DropOutcome outcome = ApplyDrop(*requirement, grouping_.Layers(), values, autoIdType);
  if (outcome.result == DropResult::Refused) ShowMessageBox(ResourceString(419));
  if (outcome.result == DropResult::StoreFailed) ShowMessageBox(ResourceString(420));
  // Tested apart from the result, because part of a change can reach the project file before a
  // later step fails, and the views must then show it.
  if (outcome.stored) {
    CDorvaneHint hint;
    hint.SetValue(requirementHandle);
    frame_.UpdateAllViews(hint::kRefreshElement, &hint);
  }
  return outcome.result == DropResult::Done;
}

// --- The category tree.

int CTreeCategories::GetNewRequirementCategory(int32_t) {
  const QModelIndex current = Tree()->currentIndex();
  if (!current.isValid()) return -1;
  auto it = data_.m_mapCategoryIndex.find(current.data().toString().toStdString());
  return it == data_.m_mapCategoryIndex.end() ? -1 : it->second;
}

// Answers false, leaving enabled untouched, for commands that are not about new requirements.
// Those need a writable project and are off while a requirement is current.
bool CTreeCategories::CommandEnabledState(uint32_t commandId, bool& enabled) {
  if (commandId != kNewRequirement && (commandId < kFirstNewCategory || commandId > kLastNewCategory)) return false;
  enabled = !data_.m_bReadOnly && !IsRequirementNode(Tree()->currentIndex());
  return true;
}

bool CTreeCategories::OnCommand(uint32_t commandId) {
  if (commandId == kNewRequirement || (commandId >= kFirstNewCategory && commandId <= kLastNewCategory)) {
    bool enabled = false;
    CommandEnabledState(commandId, enabled);
    // A disabled command still counts as handled, so it is not passed on to the base class.
    if (!enabled) return true;
    auto root = data_.GetRootPackage();
    // The plain command passes -1 for no particular category; 30033 passes 3.
    const int category = commandId == kNewRequirement ? -1 : static_cast<int>(commandId - kFirstNewCategory);
    frame_.NewRequirement(root ? root->get_TLAID() : 0, category);
    return true;
  }
  return CTreeAttribute::OnCommand(commandId);
}

// Puts the new-requirement command above the common group entries.
void CTreeCategories::FillGroupMenu(QMenu& menu, const QModelIndex& group) {
  const std::string name = group.data().toString().toStdString();
  const std::string text = FormatCaption(ResourceString(666), name, {});
  auto index = data_.m_mapCategoryIndex.find(name);
  QAction* action = nullptr;
  // Only indexes 0 to 14 have a command id of their own: index 3 becomes 30033. A category with
  // index 20, or a name not in the map, gets the plain command, which names no category.
  if (index != data_.m_mapCategoryIndex.end() && index->second >= 0 && index->second <= 14) {
    const uint32_t id = kFirstNewCategory + static_cast<uint32_t>(index->second);
    action = menu.addAction(QString::fromStdString(text), this, [this, id] { RouteCommand(id); });
    auto icon = data_.m_mapCategoryIcon.find(name);
    if (icon != data_.m_mapCategoryIcon.end()) action->setIcon(data_.m_imgCategoryIcons.Icon(icon->second));
  } else {
    action = menu.addAction(CommandIcon(kNewRequirement), QString::fromStdString(text), this,
                            [this] { RouteCommand(kNewRequirement); });
  }
  action->setObjectName("newRequirement");
  action->setEnabled(!data_.m_bReadOnly);
  menu.addSeparator();
  CTreeAttribute::FillGroupMenu(menu, group);
}

std::string CTreeCategories::GroupListCategory(const QModelIndex& group) const {
  return group.data().toString().toStdString();
}

}  // namespace dorvane

#include "moc_attributetree.cpp"
