/*
 * Shows a requirement tree below a tool bar and handles its mouse, keys, colours and marks. The
 * tree view keeps the lock marks, circled items and drop highlight, and its delegate reads them
 * back whenever it paints an item. Presses, moves and releases share the remembered press, from
 * which the view decides between a drag and a context menu. The dialog sends tool buttons and
 * Ctrl+Up or Ctrl+Down through one command route, and loads a level of the model when its node
 * opens. Expanding a whole branch runs between HoldLayout and ReleaseLayout, so that the view is
 * not laid out again for each node.
 */
#include "trees/treedialog.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include "controls/progresswindow.h"
#include "data/session.h"
#include "platform/text/utf.h"
#include "resources/images.h"
#include "ui/images/imagestrip.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "tessaly/requirement.h"
#include "trees/projecttreemodel.h"

namespace dorvane {
namespace {

inline constexpr int kBitmapElementIcons = 366;
inline constexpr int kBitmapChangeItem = 380;
inline constexpr int kBitmapTreeToolbar = 328;

// Any text other than "true", in whatever case, counts as off, an empty one included.
bool OptionTrue(const DorvaneSession& session, const char* key) {
  return valdo::text::EqualsNoCase(session.Option(key), "true");
}

// Paints the lock marks and circles over the default painting of an item.
class MarkDelegate : public QStyledItemDelegate {
 public:
  // The tree is also the parent, so Qt deletes the delegate with it and the reference stays valid
  // for the delegate's whole life.
  explicit MarkDelegate(CDorvaneTreeCtrl& tree) : QStyledItemDelegate(&tree), tree_(tree) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const QRect r = option.rect;
    if (index == tree_.DropHighlight()) {
      painter->save();
      painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Highlight), 2));
      painter->setBrush(Qt::NoBrush);
      // The pen is two pixels wide, so the frame is drawn one pixel inside the item and does not
      // spill onto its neighbours.
      painter->drawRect(r.adjusted(1, 1, -1, -1));
      painter->restore();
    }
    if (tree_.IsCircled(index)) {
      // Centres the circle roughly in the row without letting it start above it: a row 20 high
      // gives an offset of 2. The circle ends at the item's left edge, so it does not cover the
      // text.
      const int offset = std::max(0, r.height() / 2 - 8);
      painter->save();
      painter->setPen(QPen(QColor(255, 0, 0), 1));
      painter->setBrush(Qt::NoBrush);
      painter->drawEllipse(QRect(QPoint(r.left() - 8, r.top() + offset), QPoint(r.left(), r.top() + offset + 8)));
      painter->restore();
    }
    // Marks are looked up by requirement handle, not by index, so every node that shows the same
    // requirement carries the mark.
    const int mark = tree_.ItemMark(index.data(ProjectTreeModel::HandleRole).toInt());
    if (mark == 0) return;
    // The mark has the shape of an exclamation mark, a bar of six pixels, a gap of two and a dot
    // of two. In a row 20 high it starts 5 below the top.
    const int top = r.top() + std::max(0, r.height() / 2 - 5);
    const int left = r.left();
    if (mark == kMarkLoginUser) {
      painter->fillRect(left - 2, top, 1, 6, QColor(80, 200, 255));
      painter->fillRect(left - 2, top + 8, 1, 2, QColor(80, 200, 255));
      painter->fillRect(left - 1, top, 1, 6, QColor(0, 80, 255));
      painter->fillRect(left - 1, top + 8, 1, 2, QColor(0, 80, 255));
    } else {
      painter->fillRect(left - 2, top, 2, 6, QColor(255, 63, 63));
      painter->fillRect(left - 2, top + 8, 2, 2, QColor(255, 63, 63));
    }
  }

 private:
  CDorvaneTreeCtrl& tree_;
};

// The tool tips of the buttons; the others have none.
QString ButtonTip(uint32_t id) {
  switch (id) {
    case kTreeProperties: return "Properties";
    case kTreeMoveUpButton: return "Move Up";
    case kTreeMoveDownButton: return "Move Down";
    case kExpandAll: return "Expand All";
    case kCollapseAll: return "Collapse All";
    case kTreeOptions: return "Tree Options";
    default: return {};
  }
}

}  // namespace

// Images are numbered by their position in the list, so the order of these three strips matters: a
// change here shifts the numbers of all images behind it.
valdo::ui::ImageList MakeElementImageList() {
  valdo::ui::ImageList list(QSize(16, 16));
  list.Append(valdo::ui::ImageStrip(LoadMaskedBitmap(kBitmapElementIcons, QColor(255, 0, 255), 5, 16), 16));
  list.Append(valdo::ui::ImageStrip(LoadMaskedBitmap(kBitmapChangeItem, QColor(0, 128, 128), 1, 16), 16));
  list.Append(valdo::ui::ImageStrip(LoadMaskedBitmap(kBitmapCategoryIcons, QColor(0, 128, 128), 14, 16), 16));
  return list;
}

CDorvaneTreeCtrl::CDorvaneTreeCtrl(DorvaneSession& session, QWidget* parent) : QTreeView(parent), session_(session) {
  setObjectName("1001");
  setHeaderHidden(true);
  // One column as wide as its visible texts, scrolled sideways rather than cut.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Lets Qt measure one row and use its height for all, which keeps large trees fast but requires
  // that no row be taller than the others.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // setItemDelegate does not take ownership; the delegate is freed because its constructor makes
  // the tree its parent.
  setItemDelegate(new MarkDelegate(*this));
  LoadColors();
}

// The first call stops painting and the column's fitting to its contents, which would measure
// texts at every layout. While a delayed layout is pending, QTreeView only records an expansion
// instead of laying it out. Each further call schedules the layout again, in case the last one has
// already run.
void CDorvaneTreeCtrl::HoldLayout() {
  if (!held_) {
    held_ = true;
    setUpdatesEnabled(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
  }
  scheduleDelayedItemsLayout();
}

void CDorvaneTreeCtrl::ReleaseLayout() {
  if (!held_) return;
  held_ = false;
  // The one real layout happens while the column is still not fitted and painting is off. Fitting
  // comes next, measured once on the finished rows, and painting last, so no half-built state
  // shows.
  executeDelayedItemsLayout();
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  setUpdatesEnabled(true);
}

// Only the Inactive colours are written, and the fallbacks are read from the Active ones. Calling
// this again after an option has changed therefore does not build on colours set by an earlier
// call.
void CDorvaneTreeCtrl::LoadColors() {
  customColors_ = false;
  QPalette palette = this->palette();
  auto read = [&](const char* key, QPalette::ColorRole fallback, QPalette::ColorRole role) {
    const std::string text = session_.Option(key);
    QColor colour;
    if (!text.empty()) {
      // A colour value as the platform stores it: red in the low byte.
      const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
      // For example 255 gives pure red and 16711680, which is 255 shifted left by 16 bits, gives
      // pure blue.
      colour = QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
      customColors_ = true;
    } else {
      colour = palette.color(QPalette::Active, fallback);
    }
    palette.setColor(QPalette::Inactive, role, colour);
    return colour;
  };
  selectedText_ = read("SelectedTextColor", QPalette::ButtonText, QPalette::HighlightedText);
  selectedBack_ = read("SelectedBackColor", QPalette::Button, QPalette::Highlight);
  // With neither option set, the selection looks the same with and without focus. One option alone
  // is enough to skip this, and the other colour then keeps its button fallback.
  if (!customColors_) {
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  }
  setPalette(palette);
  viewport()->update();
}

// Other kinds are ignored, so passing 0 does not take a mark away; ClearDecorations does that for
// all at once. Nothing is repainted here.
void CDorvaneTreeCtrl::SetItemMark(int32_t handle, int kind) {
  if (kind == kMarkLoginUser || kind == kMarkOtherUser) marks_[handle] = kind;
}

int CDorvaneTreeCtrl::ItemMark(int32_t handle) const {
  auto it = marks_.find(handle);
  return it == marks_.end() ? 0 : it->second;
}

void CDorvaneTreeCtrl::AddCircledItem(const QModelIndex& index) {
  if (!IsCircled(index)) circled_.emplace_back(index);
}

// Compares indexes rather than handles, because the same requirement can also appear elsewhere in
// the tree without a circle. The search is linear and runs for each painted item.
bool CDorvaneTreeCtrl::IsCircled(const QModelIndex& index) const {
  for (const auto& c : circled_)
    if (c == index) return true;
  return false;
}

void CDorvaneTreeCtrl::ClearDecorations() {
  marks_.clear();
  circled_.clear();
}

void CDorvaneTreeCtrl::SetDropHighlight(const QModelIndex& index) {
  if (dropHighlight_ == index) return;
  dropHighlight_ = index;
  // Repaints the whole viewport, so the frame around the previous item disappears along with the
  // new one appearing.
  viewport()->update();
}

void CDorvaneTreeCtrl::mousePressEvent(QMouseEvent* event) {
  pressButton_ = event->button();
  pressPoint_ = event->position().toPoint();
  pressIndex_ = indexAt(pressPoint_);
  QTreeView::mousePressEvent(event);
}

void CDorvaneTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  // With a button down the selection stays where the press put it: it is the drag's source.
  if (event->buttons() == Qt::NoButton) {
    QTreeView::mouseMoveEvent(event);
    return;
  }
  if (pressButton_ != Qt::NoButton && pressIndex_.isValid() &&
      (event->position().toPoint() - pressPoint_).manhattanLength() >= QApplication::startDragDistance()) {
    // The press is copied and cleared before the signal goes out. One press thus starts one drag
    // at most, and the release after a right-button drag is no longer taken for a right click.
    const QModelIndex index = pressIndex_;
    const bool right = pressButton_ == Qt::RightButton;
    pressButton_ = Qt::NoButton;
    pressIndex_ = QModelIndex();
    emit beginDrag(index, right);
  }
}

void CDorvaneTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  // A right click that did not become a drag asks for the context menu on release, so a
  // right-button drag can end in the drop menu instead.
  const bool rightClick = pressButton_ == Qt::RightButton && event->button() == Qt::RightButton;
  // Cleared only after rightClick has been worked out from it. The signal follows the base
  // handling, so the view has finished with the release before a menu opens.
  pressButton_ = Qt::NoButton;
  pressIndex_ = QModelIndex();
  QTreeView::mouseReleaseEvent(event);
  if (rightClick && contextMenuPolicy() == Qt::CustomContextMenu)
    emit customContextMenuRequested(event->position().toPoint());
}

// Only the event caused by the mouse is swallowed, or the menu would be asked for twice. One from
// the keyboard has another reason and takes the normal way.
bool CDorvaneTreeCtrl::viewportEvent(QEvent* event) {
  // The platform's context menu event of a mouse press: the release above stands for it.
  if (event->type() == QEvent::ContextMenu &&
      static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse &&
      contextMenuPolicy() == Qt::CustomContextMenu)
    return true;
  return QTreeView::viewportEvent(event);
}

void CDorvaneTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid()) {
    // The item becomes current before the callback runs, so code that works on the current item
    // sees the right one. If the callback returns false, the view's own double click handling
    // follows.
    setCurrentIndex(index);
    if (onDoubleClick && onDoubleClick(index)) return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

void CDorvaneTreeCtrl::focusOutEvent(QFocusEvent* event) {
  SetDropHighlight(QModelIndex());
  QTreeView::focusOutEvent(event);
}

void CDorvaneTreeCtrl::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    if (onEnter) onEnter();
    return;
  }
  // Escape stays in the tree: the pane does not close.
  if (event->key() == Qt::Key_Escape) return;
  // Ctrl+Up and Ctrl+Down belong to the pane (Move Up, Move Down), not to the tree's cursor.
  if (event->modifiers() & Qt::ControlModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    event->ignore();
    return;
  }
  QTreeView::keyPressEvent(event);
}

CTreeDialog::CTreeDialog(CMainFrame& frame, QWidget* parent)
    : QWidget(parent), frame_(frame), session_(frame.Session()), images_(MakeElementImageList()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName("328");
  toolBar_->setIconSize(QSize(16, 15));
  const QImage strip = LoadMaskedBitmap(kBitmapTreeToolbar, QColor(0, 128, 128), 6, 15);
  struct Button {
    uint32_t id;
    int image;
    bool enabled;
    bool separatorBefore;
  };
  const Button buttons[] = {{kTreeProperties, 0, false, false}, {kTreeMoveUpButton, 1, false, true},
                            {kTreeMoveDownButton, 2, false, false}, {kExpandAll, 3, true, false},
                            {kCollapseAll, 4, true, false}, {kTreeOptions, 5, false, true}};
  // The images lie side by side in the strip, 16 pixels each, so image 3 is cut out from x = 48.
  for (const Button& b : buttons) {
    if (b.separatorBefore) toolBar_->addSeparator();
    const QString tip = ButtonTip(b.id);
    QAction* action = toolBar_->addAction(tip);
    action->setObjectName(QString("cmd%1").arg(b.id));
    action->setToolTip(tip);
    action->setIcon(QIcon(QPixmap::fromImage(strip.copy(b.image * 16, 0, 16, 15))));
    action->setEnabled(b.enabled);
    // The lambda outlives both the loop and the local table, so it must hold its own copy of the
    // id.
    const uint32_t id = b.id;
    connect(action, &QAction::triggered, this, [this, id] { RouteCommand(id); });
    buttons_.emplace_back(b.id, action);
  }
  layout->addWidget(toolBar_);
  tree_ = new CDorvaneTreeCtrl(session_, this);
  layout->addWidget(tree_);
  // The filter sees the tree's key events before the tree does, which is how Ctrl+Up and Ctrl+Down
  // reach the dialog's commands.
  tree_->installEventFilter(this);
  // A level loads when its node opens, whether the view is shown or not.
  connect(tree_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (tree_->model()->canFetchMore(index)) tree_->model()->fetchMore(index);
  });
  ApplyTreeFont();
  // Hidden only for the text "false"; an empty or different value leaves the tool bar visible.
  if (valdo::text::EqualsNoCase(session_.Option("TreeToolButton"), "false")) ShowToolBar(false);
}

CTreeDialog::~CTreeDialog() = default;

QAction* CTreeDialog::ToolButton(uint32_t commandId) const {
  for (const auto& [id, action] : buttons_)
    if (id == commandId) return action;
  return nullptr;
}

void CTreeDialog::EnableToolButton(uint32_t commandId, bool enable) {
  if (QAction* action = ToolButton(commandId)) action->setEnabled(enable);
}

void CTreeDialog::ShowToolBar(bool show) {
  toolBar_->setVisible(show);
  toolBar_->setEnabled(show);
}

// The package id depends on both options: AddPackageID has no effect while ShowIDTree is off. Ids
// that will not be shown are not asked for, and empty texts are passed instead.
std::string CTreeDialog::GetItemText(tessaly::_Requirement& requirement) const {
  const bool showId = OptionTrue(session_, "ShowIDTree");
  const bool addPackageId = showId && OptionTrue(session_, "AddPackageID");
  return RequirementNodeText(showId, addPackageId, addPackageId ? requirement.GetParentPackageID() : std::string(),
                             showId ? requirement.GetRequirementID() : std::string(), requirement.get_Name());
}

void CTreeDialog::ApplyTreeFont() {
  auto it = session_.OptionMap.find("FontTree");
  if (it == session_.OptionMap.end()) return;
  QFont font(QString::fromStdString(it->second));
  // atoi gives 0 for an empty or non-numeric text, and then the font keeps its default size.
  const int size = std::atoi(session_.Option("FontTreeSize").c_str());
  if (size > 0) font.setPointSize(size);
  tree_->setFont(font);
}

void CTreeDialog::ExpandBranch(const QModelIndex& index, bool expand) {
  if (!index.isValid()) return;
  QAbstractItemModel* model = tree_->model();
  // Collapsing also goes through the children, or their expanded state would return the next time
  // the node is opened. It visits only rows already loaded and fetches nothing.
  if (!expand) {
    tree_->collapse(index);
    const int rows = model->rowCount(index);
    for (int r = 0; r < rows; ++r) ExpandBranch(model->index(r, 0, index), false);
    return;
  }
  // Only nodes with children are opened, each level loaded first; a fetch inserts rows below
  // its own node only, so the indexes still waiting stay valid.
  CProgressWindow progress(&frame_, QStringLiteral("Expand All"), 1);
  tree_->HoldLayout();
  // A stack in place of recursion, so the depth of the tree does not use up the call stack.
  std::vector<QModelIndex> waiting{index};
  while (!waiting.empty()) {
    const QModelIndex node = waiting.back();
    waiting.pop_back();
    if (model->hasChildren(node)) {
      if (model->canFetchMore(node)) model->fetchMore(node);
      tree_->expand(node);
      // Pushed from the last row to the first, so that the first child is taken off next and the
      // branch is worked through from top to bottom.
      for (int r = model->rowCount(node) - 1; r >= 0; --r) waiting.push_back(model->index(r, 0, node));
    }
    // The total grows as levels load: the nodes done, this one and those waiting. A start node
    // with three children gives 0 + 1 + 3 = 4 at the first step.
    progress.SetTotal(progress.Done() + 1 + static_cast<int>(waiting.size()));
    progress.Step();
    tree_->HoldLayout();
  }
  tree_->ReleaseLayout();
}

void CTreeDialog::OnUpdateSheet(int kind, CDorvaneHint* hint) {
  // Other option groups and a missing hint are ignored, since the colours are all that is taken
  // from the options again here.
  if (kind == hint::kOptionsChanged && hint && hint->GetValue() == kOptionGroupSelectionColors) tree_->LoadColors();
}

bool CTreeDialog::RouteCommand(uint32_t commandId) { return OnCommand(commandId); }

bool CTreeDialog::OnCommand(uint32_t commandId) {
  if (commandId == kExpandAll || commandId == kCollapseAll) {
    // Without a current item ExpandBranch returns at once, but the command still counts as
    // handled.
    ExpandBranch(tree_->currentIndex(), commandId == kExpandAll);
    return true;
  }
  return false;
}

bool CTreeDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tree_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
      // These are the general move commands, not the ids of the tool bar's move buttons. The key
      // is consumed whether or not the command was handled, so the tree's cursor does not move.
      RouteCommand(key->key() == Qt::Key_Up ? kMoveUp : kMoveDown);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace dorvane

#include "moc_treedialog.cpp"
