/*
 * Shows the project's members and divisions in a tree page and turns commands, context menu
 * choices and drags into edits of MemberTreeModel, which writes them through the member store. A
 * command reads the current node, asks for a name if it needs one, calls the model and then
 * publishes the outcome to the main window's name fields and, for most edits, to the other views
 * as a hint. Nodes of this tree travel as Qt drags through eventFilter, while requirement rows can
 * also arrive through the frame's drag controller; both routes ask DragFeedback first and end in
 * DropOn.
 */
#include "trees/memberview.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include "controls/entername.h"
#include "data/dorvanedata.h"
#include "data/memberassign.h"
#include "resources/images.h"
#include "data/session.h"
#include "platform/text/utf.h"
#include "platform/win/debug_output.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/messagebox.h"
#include "tessaly/attached.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane {
namespace {

// Images are numbered 0 project, 1 division and anything else member, which is the reverse of
// MemberTreeModel::Kind, where a member is 0 and the project 2. Don't pass a Kind here.
QImage DrawIcon(int which) {
  QImage image(16, 16, QImage::Format_ARGB32);
  // A new QImage holds undefined pixels, so the background must be cleared before the shapes are
  // drawn.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(40, 40, 40));
  if (which == 0) {  // the project: a house of people
    p.setBrush(QColor(230, 190, 60));
    p.drawRect(2, 6, 12, 8);
    p.drawPolygon(QPolygon({QPoint(1, 7), QPoint(8, 1), QPoint(15, 7)}));
  } else if (which == 1) {  // a division: two heads
    p.setBrush(QColor(90, 140, 210));
    p.drawEllipse(1, 3, 6, 6);
    p.drawEllipse(9, 3, 6, 6);
    p.drawRect(1, 10, 14, 5);
  } else {  // a member: one head and shoulders
    p.setBrush(QColor(110, 170, 90));
    p.drawEllipse(5, 1, 6, 6);
    p.drawRoundedRect(3, 8, 10, 7, 2, 2);
  }
  return image;
}

// Only the word "true", in any letter case, switches an option on; "1", "yes" or an empty value
// count as off.
bool IsTrue(const DorvaneSession& session, const char* key) {
  return valdo::text::EqualsNoCase(session.Option(key), "true");
}

}  // namespace

// The append order fixes the image numbers that the constructor hands on to SetIcons, so a new
// icon belongs at the end.
valdo::ui::ImageList MakeMemberImageList() {
  valdo::ui::ImageList list;
  for (int i = 0; i < 3; ++i) list.Append(DrawIcon(i));
  return list;
}

CMemberView::CMemberView(CMainFrame& frame, CDorvaneData& data, QWidget* parent)
    : CTreeDialog(frame, parent),
      data_(data),
      store_(MakeProjectMemberStore(data)),
      model_(std::make_unique<MemberTreeModel>()),
      memberImages_(MakeMemberImageList()) {
  setObjectName("MemberView");
  model_->SetIcons({memberImages_.Icon(0), memberImages_.Icon(1), memberImages_.Icon(2)});
  model_->SetDebugSink([](const std::string& line) { valdo::win::OutputDebugString(line); });
  // The model has to be set before selectionModel() is used below, because setModel gives the view
  // a new selection model and a connection made earlier would stay on the old one.
  Tree()->setModel(model_.get());
  Tree()->setHeaderHidden(true);
  Tree()->setAcceptDrops(true);
  Tree()->viewport()->setAcceptDrops(true);
  Tree()->viewport()->installEventFilter(this);
  // Registering the viewport, not the tree, makes the points given to dragOver and drop viewport
  // points, which is what indexAt expects.
  frame_.Drag().addTarget(Tree()->viewport(), this);
  Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Tree(), &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex item = Tree()->indexAt(at);
    if (!item.isValid()) return;
    // The clicked node becomes current before the menu opens, since the commands act on Selected()
    // and not on the node under the pointer.
    Select(item);
    if (auto menu = MakeContextMenu(item)) {
      if (QAction* chosen = menu->exec(Tree()->viewport()->mapToGlobal(at)))
        RouteCommand(chosen->data().toUInt());
    }
  });
  connect(Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) { PublishSelection(current); });
  // No value means the dialog was cancelled; an empty string confirmed with OK is still a value
  // and goes on to the model.
  askName = [this](const std::string& title, const std::string& prompt,
                   const std::string& name) -> std::optional<std::string> {
    CEnterName dialog(this);
    dialog.m_strTitle = title;
    dialog.m_strPrompt = prompt;
    dialog.m_strName = name;
    if (dialog.DoModal() != valdo::win::IDOK) return std::nullopt;
    return dialog.m_strName;
  };
  EnableToolButton(kTreeProperties, true);
  EnableToolButton(kTreeMoveUpButton, true);
  EnableToolButton(kTreeMoveDownButton, true);
  // Comes last because it rebuilds, selects and publishes through the model, store and connections
  // set up above.
  RefreshTree();
}

CMemberView::~CMemberView() = default;

int32_t CMemberView::GetSelectedElementID() { return tessaly::TypeMember; }

// Read from the project data on each call, whereas the model works with a copy that this class
// hands over only in RefreshTree.
bool CMemberView::ReadOnly() const { return data_.m_bReadOnly; }

// Store and read-only flag must be set before Rebuild, which reads the members from the one and
// decides by the other whether the result may be written back. Without a root package the store is
// null, Rebuild answers an invalid index and an empty selection is published.
void CMemberView::RefreshTree() {
  model_->SetStore(data_.GetRootPackage() ? store_.get() : nullptr);
  model_->SetReadOnly(ReadOnly());
  const QModelIndex project = model_->Rebuild();
  RebuildNameLists();
  if (project.isValid()) {
    Tree()->expand(project);
    Select(project);
  } else {
    PublishSelection({});
  }
}

void CMemberView::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  CTreeDialog::OnUpdateSheet(kind, hint);
  if (kind == hint::kMemberSettingsChanged) RebuildNameLists();
  // The hint pointer is tested before its value is read, as a notification may come without one.
  // On closing, only the selection names are cleared here; the tree itself is renewed by
  // RefreshTree.
  if (kind == hint::kFrameCommand && hint && hint->GetValue() == hint::kProjectClosed) {
    frame_.m_strSelectedMember.clear();
    frame_.m_aSelectedMemberNames.clear();
  }
  if (kind == hint::kOptionsChanged && hint && hint->GetValue() == kOptionGroupFonts) ApplyTreeFont();
}

QModelIndex CMemberView::Selected() const { return Tree()->currentIndex(); }

// Publishes explicitly as well, because currentChanged is not emitted when the index is already
// the current one, and the frame's names would then keep their old value.
void CMemberView::Select(const QModelIndex& index) {
  Tree()->setCurrentIndex(index);
  PublishSelection(index);
}

void CMemberView::PublishSelection(const QModelIndex& item) {
  frame_.m_strSelectedMember = item.isValid() ? model_->TextOf(item).toStdString() : std::string();
  frame_.m_aSelectedMemberNames = model_->SelectionNames(item);
}

// The model fills the frame's two lists directly. With UseGroup on, the project node and the
// divisions join the members as assignable names, so this must run again whenever names or that
// option change.
void CMemberView::RebuildNameLists() {
  model_->NameLists(IsTrue(session_, "UseGroup"), frame_.m_aAssignableMemberNames, frame_.m_aDivisionNames);
}

// The hint lives on the stack for this call only, so a receiver must copy what it needs and not
// keep the pointer.
void CMemberView::Broadcast(int kind, int32_t value, int32_t param) {
  CDorvaneHint hint;
  hint.SetSender(this);
  hint.SetValue(value);
  hint.SetParam(param);
  frame_.UpdateAllViews(kind, &hint);
}

// Done, Nothing and ReadOnly pass without a message. The text is used only for CannotDelete;
// DeleteFailed takes its reason from the store's last error, so no other store call should come
// between the failed edit and this report.
void CMemberView::Report(MemberEdit result, const std::string& text) {
  switch (result) {
    case MemberEdit::Duplicate: ShowMessageBox(ResourceString(285)); break;
    case MemberEdit::SelectDivision: ShowMessageBox(ResourceString(155)); break;
    case MemberEdit::CannotDelete: ShowMessageBox(FormatText(ResourceString(162).c_str(), text.c_str())); break;
    case MemberEdit::DeleteFailed: ShowMessageBox(ResourceString(407) + "(" + store_->LastError() + ")"); break;
    case MemberEdit::UpdateFailed: ShowMessageBox(ResourceString(502)); break;
    default: break;
  }
}

// A command of this tree counts as handled even when the edit was refused or cancelled, so the
// base class never sees it. Toolbar buttons and menu entries have separate ids but share one
// action.
bool CMemberView::OnCommand(uint32_t commandId) {
  switch (commandId) {
    case kMemberChangeName:
    case kTreeProperties: ChangeName(); return true;
    case kMemberAdd: AddNode(false); return true;
    case kDivisionAdd: AddNode(true); return true;
    case kMemberDelete: DeleteItem(); return true;
    case kMoveUp:
    case kTreeMoveUpButton: MoveItem(-1); return true;
    case kMoveDown:
    case kTreeMoveDownButton: MoveItem(1); return true;
    case kShowAssignedRequirements: ShowMemberRequirements(frame_); return true;
    default: return CTreeDialog::OnCommand(commandId);
  }
}

void CMemberView::ChangeName() {
  const QModelIndex item = Selected();
  if (!item.isValid() || ReadOnly()) return;
  const std::string old = model_->TextOf(item).toStdString();
  std::optional<std::string> name =
      askName(FormatText(ResourceString(160).c_str(), old.c_str()), ResourceString(161), old);
  // An unchanged name ends here, before the model could look for duplicates. The comparison is
  // exact, so a change of letter case alone goes on to Rename.
  if (!name || *name == old) return;
  const MemberEdit result = model_->Rename(item, *name);
  if (result != MemberEdit::Done) return Report(result, old);
  RebuildNameLists();
  // Renaming leaves the current node where it is, so no currentChanged arrives to refresh the
  // published name.
  PublishSelection(item);
  Broadcast(hint::kMembersChanged);
}

void CMemberView::AddNode(bool division) {
  const QModelIndex item = Selected();
  if (!item.isValid() || ReadOnly()) return;
  // Tested before the dialog opens, so nobody types a name that has no division to go to.
  if (MemberTreeModel::IsMember(item)) return Report(MemberEdit::SelectDivision, {});
  std::optional<std::string> name = division ? askName(ResourceString(158), ResourceString(159), {})
                                             : askName(ResourceString(156), ResourceString(157), {});
  if (!name) return;
  QModelIndex made;
  const MemberEdit result = division ? model_->AddDivision(item, *name, &made) : model_->AddMember(item, *name, &made);
  if (result != MemberEdit::Done) return Report(result, *name);
  // The new node is selected and the lists rebuilt before the broadcast, so that views reacting to
  // the hint find the new names in the frame.
  Select(made);
  RebuildNameLists();
  Broadcast(hint::kMembersChanged);
}

void CMemberView::DeleteItem() {
  const QModelIndex item = Selected();
  if (!item.isValid() || ReadOnly()) return;
  if (!IsTrue(session_, "CanDelete")) {
    ShowMessageBox(ResourceString(148));
    return;
  }
  // Text is taken now because the index no longer denotes this node once it is deleted, and a
  // failure report may need it.
  const std::string text = model_->TextOf(item).toStdString();
  const auto kind = MemberTreeModel::KindOf(item);
  // The project node can't be deleted, and a division only when empty: one with a single member
  // left has rowCount 1 and is refused, so deleting never takes a whole branch along.
  if (kind == MemberTreeModel::kProject || (kind == MemberTreeModel::kDivision && model_->rowCount(item) > 0))
    return Report(MemberEdit::CannotDelete, text);
  if (IsTrue(session_, "ConfirmDelete") &&
      ShowMessageBox(ResourceString(163), valdo::win::MB_YESNO) != valdo::win::IDYES)
    return;
  const MemberEdit result = model_->Delete(item);
  if (result != MemberEdit::Done) return Report(result, text);
  RebuildNameLists();
  // The view picks another current node while the row is still being removed, so names published
  // at that moment can include the deleted entry; publishing again afterwards corrects them.
  PublishSelection(Selected());
  Broadcast(hint::kMembersChanged);
}

// Leaves the checks of selection and read-only state to the model and stays silent on every answer
// but Done. The selection then follows the node that now holds the entry.
void CMemberView::MoveItem(int direction) {
  QModelIndex made;
  if (model_->Move(Selected(), direction, &made) != MemberEdit::Done) return;
  Select(made);
  RebuildNameLists();
}

// The caller owns the menu, which has no parent widget. Each action carries its command id as
// data, which the constructor's handler routes, and an object name made from it, such as
// "cmd32837" for Change Name.
std::unique_ptr<QMenu> CMemberView::MakeContextMenu(const QModelIndex& item) {
  if (!item.isValid()) return nullptr;
  auto menu = std::make_unique<QMenu>();
  menu->setObjectName("human_tree_popup");
  struct Entry {
    uint32_t id;
    const char* text;
    bool edits;
    bool separatorAfter;
  };
  const Entry entries[] = {{kMemberChangeName, "&Change Name", true, false},
                           {kMemberAdd, "&Add Member", true, false},
                           {kDivisionAdd, "Add &Division", true, true},
                           {kShowAssignedRequirements, "Show Assigned &Requirements", false, true},
                           {kExpandAll, "&Expand All", false, false},
                           {kCollapseAll, "&Collapse All", false, true},
                           {kMoveUp, "Move &Up", false, false},
                           {kMoveDown, "Move D&own", false, true},
                           {kMemberDelete, "Delete", true, false}};
  for (const Entry& e : entries) {
    QAction* action = menu->addAction(QString::fromUtf8(e.text));
    action->setData(e.id);
    action->setObjectName(QString("cmd%1").arg(e.id));
    // Only entries marked as edits are greyed in a read-only project; the others stay available.
    if (e.edits && ReadOnly()) action->setEnabled(false);
    if (e.separatorAfter) menu->addSeparator();
  }
  return menu;
}

// Decides for both drag routes whether a drop is allowed. A member may go onto a division or the
// project node but not onto another member, a division goes where the model's CanDropOn agrees,
// and requirement rows go onto a member, or onto any node when UseGroup is on.
CMemberView::DropCursor CMemberView::DragFeedback(uint32_t kind, const QModelIndex& target) const {
  if (!target.isValid()) return DropCursor::No;
  const bool member = MemberTreeModel::IsMember(target);
  switch (kind & 0xFF) {
    case kDragMember:
      return target == dragged_ || member ? DropCursor::No : DropCursor::Member;
    case kDragDivision:
      return model_->CanDropOn(dragged_, target) ? DropCursor::Division : DropCursor::No;
    case kDragRequirementRows:
      return member || IsTrue(session_, "UseGroup") ? DropCursor::Assign : DropCursor::No;
    default: return DropCursor::No;
  }
}

// Sets the state the rest of the drag relies on: dragged_ for DragFeedback and DropOn, and the
// frame's drag state, from which eventFilter writes the drag data. Anything that is not a member,
// the project node included, is dragged as a division.
bool CMemberView::BeginDrag(const QModelIndex& item) {
  if (ReadOnly() || !item.isValid()) return false;
  Select(item);
  dragged_ = item;
  const uint32_t kind = MemberTreeModel::IsMember(item) ? kDragMember : kDragDivision;
  frame_.m_strSelectedMember = model_->TextOf(item).toStdString();
  frame_.SetStatusText({});
  frame_.m_nDragState = kind;
  return true;
}

void CMemberView::DropOn(uint32_t kind, const QModelIndex& target) {
  if (!kind || !target.isValid()) return;
  kind &= 0x7F;
  if (kind == kDragRequirementRows) return AssignRequirement(frame_.GetCurrentListSelection(), target);
  // dragged_ is a persistent index, so it follows its node through changes of the tree and turns
  // invalid if that node is removed during the drag; the drop then does nothing.
  if ((kind == kDragMember || kind == kDragDivision) && dragged_.isValid()) {
    QModelIndex made;
    const MemberEdit result = model_->Drop(dragged_, target, &made);
    // Other refusals end quietly, as a drop in the wrong place needs no message box.
    if (result == MemberEdit::UpdateFailed) Report(result, {});
    if (result == MemberEdit::Done) Tree()->expand(target);
  }
  dragged_ = QPersistentModelIndex();
  frame_.m_nDragState = 0;
  frame_.SetStatusText({});
}

// A handle of 0 means no requirement, and one that belongs to another kind of element gives a null
// requirement; both end without a message.
void CMemberView::AssignRequirement(int32_t handle, const QModelIndex& target) {
  if (!handle || !target.isValid()) return;
  if (!MemberTreeModel::IsMember(target) && !IsTrue(session_, "UseGroup")) return;
  auto requirement = data_.GetElementByTLAID(handle).As<tessaly::_Requirement>();
  const std::string name = model_->TextOf(target).toStdString();
  if (!requirement || name.empty()) return;
  const MemberAssignment assigned = AssignMember(*requirement, name, ResourceString(198));
  switch (assigned.outcome) {
    case MemberAssignment::Outcome::NoList: return;
    case MemberAssignment::Outcome::Failed: ShowMessageBox(ResourceString(502)); return;
    // An existing assignment is not an error: it gets its own status text and still leads to the
    // refresh broadcast below, with the assignment entry as value and the requirement's handle as
    // parameter.
    case MemberAssignment::Outcome::Already: frame_.SetStatusText(ResourceString(202)); break;
    case MemberAssignment::Outcome::Assigned: frame_.SetStatusText(ResourceString(203)); break;
  }
  Broadcast(hint::kRefreshElement, assigned.entry, handle);
}

QCursor CMemberView::CursorFor(DropCursor cursor) {
  switch (cursor) {
    case DropCursor::Member: return LoadResourceCursor(kCursorMoveMember);
    case DropCursor::Division: return LoadResourceCursor(kCursorMoveDivision);
    case DropCursor::Assign: return LoadResourceCursor(kCursorRelate);
    case DropCursor::No: break;
  }
  return DragController::noDropCursor();
}

void CMemberView::dragOver(uint32_t word, const QPoint& point) {
  // A word of 0 carries no drag kind, so only the highlight is removed and the cursor is left
  // alone.
  if (word == 0) {
    Tree()->SetDropHighlight({});
    return;
  }
  const QModelIndex target = Tree()->indexAt(point);
  frame_.Drag().setCursor(CursorFor(DragFeedback(word & kDragKindMask, target)));
  Tree()->SetDropHighlight(target);
}

void CMemberView::dragLeave() { Tree()->SetDropHighlight({}); }

void CMemberView::drop(uint32_t value, const QPoint& point) {
  Tree()->SetDropHighlight({});
  const QModelIndex target = Tree()->indexAt(point);
  // Checked again at the drop, because the controller delivers it wherever the button is released,
  // also over a node that showed the refusing cursor.
  if (DragFeedback(value & kDragKindMask, target) != DropCursor::No) DropOn(value & kDragKindMask, target);
}

// Answers 0 for drags without the program's own format and for text that is not a number; DropOn
// ignores that kind.
uint32_t CMemberView::DragKindOf(const QMimeData* mime) const {
  if (!mime || !mime->hasFormat(kDragKindMime)) return 0;
  return mime->data(kDragKindMime).toUInt();
}

bool CMemberView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Tree()->viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        // Only remembered, not consumed, so the tree still handles the click itself.
        pressAt_ = static_cast<QMouseEvent*>(event)->position().toPoint();
        break;
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The distance is the sum of both axes. With a start distance of 10, a press at (20, 30)
        // and a move to (26, 33) gives 9 and is still a click, while (26, 34) gives 10 and starts
        // the drag.
        if (!(mouse->buttons() & Qt::LeftButton) ||
            (mouse->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
          break;
        // Uses the node under the press, since the pointer may already be over a neighbour by now.
        if (!BeginDrag(Tree()->indexAt(pressAt_))) break;
        auto* drag = new QDrag(this);
        auto* mime = new QMimeData;
        mime->setData(kDragKindMime, QByteArray::number(frame_.m_nDragState));
        drag->setMimeData(mime);
        // The cursor of the kind dragged where it may drop, the refusing one elsewhere.
        const QCursor cursor = CursorFor(frame_.m_nDragState == kDragMember ? DropCursor::Member : DropCursor::Division);
        drag->setDragCursor(cursor.pixmap(), Qt::MoveAction);
        // Runs until the drag ends, so a drop on this tree passes through the Drop case below
        // before the next line. The result is ignored because DropOn has already moved the node;
        // the lines after it also tidy up after a cancelled drag.
        drag->exec(Qt::MoveAction);
        Tree()->SetDropHighlight({});
        frame_.m_nDragState = 0;
        return true;
      }
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // The cast suits both cases, as QDragEnterEvent derives from QDragMoveEvent. Returning
        // true keeps the tree view's own drag handling from overruling the decision made here.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QModelIndex target = Tree()->indexAt(drag->position().toPoint());
        if (DragFeedback(DragKindOf(drag->mimeData()), target) == DropCursor::No)
          drag->ignore();
        else
          drag->acceptProposedAction();
        Tree()->SetDropHighlight(target);
        return true;
      }
      case QEvent::DragLeave:
        Tree()->SetDropHighlight({});
        return true;
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const uint32_t kind = DragKindOf(drop->mimeData());
        const QModelIndex target = Tree()->indexAt(drop->position().toPoint());
        Tree()->SetDropHighlight({});
        if (DragFeedback(kind, target) == DropCursor::No) {
          drop->ignore();
        } else {
          DropOn(kind, target);
          drop->acceptProposedAction();
        }
        return true;
      }
      default: break;
    }
  }
  return CTreeDialog::eventFilter(watched, event);
}

// The page keeps references to the frame and its data, so both must outlive it; without data no
// page is made.
void RegisterMemberTree(ProgramRegistry& registry) {
  registry.factories.memberTree = [](CMainFrame& frame) -> std::unique_ptr<TreePage> {
    if (!frame.Data()) return nullptr;
    return std::make_unique<CMemberView>(frame, *frame.Data());
  };
}

}  // namespace dorvane

#include "moc_memberview.cpp"
