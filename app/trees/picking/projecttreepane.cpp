/*
 * Shows the model tree with check boxes and turns clicks and menu commands into notifications,
 * messages and viewer windows. No rows are read until the first show, RefreshTree or AllExpand
 * runs OnInitDialog, which fetches the factory for the project, hands it to the model and loads
 * the top level. The model holds the rows and marks; its check signal and the view's change of
 * current row both leave as itemNotify. The menu commands take no argument: they work on the
 * tree's current row, so OnContextMenu makes the clicked row current before it opens the menu.
 */
#include "trees/picking/projecttreepane.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

#include "controls/viewimage.h"
#include "data/dorvanedata.h"
#include "shell/frame/mainframe.h"
#include "shell/message/message.h"
#include "shell/tempfiles.h"
#include "shell/tracelog.h"
#include "trees/picking/itemlistfactory.h"
#include "trees/relmap/imagedata.h"

namespace dorvane {

namespace {

constexpr uint32_t kView = 32908, kSelectInTL = 32950, kExpandAll = 32915, kCollapseAll = 32916;
constexpr const char* kAddinPrefix = "tl";

// Qt keeps override cursors on a stack, so each set needs one restore; the destructor gives it on
// every way out of the scope, exceptions included.
class PaneWaitCursor {
 public:
  PaneWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~PaneWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The frame's project close ends the factories' use for that project, once per frame.
void ReleaseFactoriesAtClose(CMainFrame& frame) {
  // The mark lives on the frame, not on a pane, so a second pane on the same frame does not
  // connect again.
  if (frame.property("dorvanePickingRelease").toBool()) return;
  frame.setProperty("dorvanePickingRelease", true);
  QObject::connect(&frame, &CMainFrame::projectClosed, &frame, [] { ReleaseItemListFactories(); });
}

}  // namespace

CProjectTreePane::CProjectTreePane(CDorvaneData& data, DorvaneSession& session, std::string projectString,
                                   QWidget* mainWindow, QWidget* parent)
    : QWidget(parent),
      m_data(data),
      m_session(session),
      m_strProjectString(std::move(projectString)),
      m_mainWindow(mainWindow),
      m_model(new PickingTreeModel(this)),
      m_tree(new QTreeView(this)) {
  setObjectName(QStringLiteral("289"));
  m_message = std::make_unique<CMessage>();
  // The binding survives only if Init succeeds and the project has a GUID; later code tests
  // m_message for null instead of keeping a flag.
  if (!m_message->Init()) m_message.reset();
  m_strProjectGUID = m_data.GetProjectGUID();
  if (m_strProjectGUID.empty()) m_message.reset();

  m_tree->setObjectName(QStringLiteral("1001"));
  m_tree->setHeaderHidden(true);
  m_tree->setUniformRowHeights(true);
  m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // Must come before the currentChanged connection below: setModel gives the view a new selection
  // model, and a connection to an earlier one would miss the changes in this tree.
  m_tree->setModel(m_model);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_tree);

  m_tree->installEventFilter(this);
  connect(m_tree, &QWidget::customContextMenuRequested, this, &CProjectTreePane::OnContextMenu);
  connect(m_model, &PickingTreeModel::checkToggled, this,
          [this](const QString& guid, ProjectItemHandle item, int kind) { emit itemNotify(guid, item, kind); });
  connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& now) {
    if (now.isValid()) emit itemNotify(now.data(PickingTreeModel::GuidRole).toString(), m_model->ItemAt(now), kItemSelected);
  });
}

CProjectTreePane::CProjectTreePane(CMainFrame& frame, QWidget* parent)
    : CProjectTreePane(*frame.Data(), frame.Session(), frame.CurrentProject(), &frame, parent) {
  ReleaseFactoriesAtClose(frame);
}

CProjectTreePane::~CProjectTreePane() = default;

bool CProjectTreePane::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+Tab belongs to the page around the pane (it switches the editor's pages).
  if (watched == m_tree && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab && key->modifiers().testFlag(Qt::ControlModifier) && parentWidget()) {
      // The parent gets the key directly, and returning true stops the tree from handling it too.
      // Without a parent the key takes the normal way.
      QCoreApplication::sendEvent(parentWidget(), event);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void CProjectTreePane::showEvent(QShowEvent* event) {
  if (!m_bInitialized) OnInitDialog();
  QWidget::showEvent(event);
}

void CProjectTreePane::OnInitDialog() {
  // Set before reading, so a show event arriving during the read cannot start a second one.
  m_bInitialized = true;
  ItemListSource source = SourceOf(m_data);
  m_factory = &ItemListFactoryFor(m_strProjectString, std::move(source));
  m_model->SetFactory(m_factory);
  PaneWaitCursor wait;
  m_model->Reload();
}

void CProjectTreePane::SetEditable(bool editable) { m_model->SetEditable(editable); }

void CProjectTreePane::SetRootAndTypeFilter(const std::string& rootGuid, const std::set<std::string>& types) {
  m_model->SetRootAndTypeFilter(rootGuid, types);
}

bool CProjectTreePane::SetItemChecked(const std::string& guid, bool checked) {
  m_model->SetItemChecked(guid, checked);
  return true;
}

void CProjectTreePane::ClearChecks() { m_model->ClearChecks(); }

bool CProjectTreePane::RefreshTree(bool clearCache) {
  if (!m_bInitialized) OnInitDialog();
  PaneWaitCursor wait;
  // Only a ClearCache call that fails gives false; not asking for it, or having no factory, counts
  // as cleared.
  const bool cleared = !clearCache || !m_factory || m_factory->ClearCache();
  m_model->Clear();
  if (!cleared) return false;
  m_model->Reload();
  return true;
}

ProjectItemHandle CProjectTreePane::GetSelectedItem() const { return m_model->ItemAt(m_tree->currentIndex()); }

void CProjectTreePane::AllExpand() {
  if (!m_bInitialized) OnInitDialog();
  TraceLog("CProjectTreePane::AllExpand start");
  // expandAll does not fetch rows, so every level has to be read first.
  m_model->LoadAll();
  m_tree->expandAll();
  TraceLog("CProjectTreePane::AllExpand end");
}

void CProjectTreePane::RemoveUncheckedItems() {
  m_model->RemoveUncheckedItems();
  m_tree->expandAll();
}

void CProjectTreePane::SetTreeFocus() { m_tree->setFocus(); }

std::unique_ptr<QMenu> CProjectTreePane::ContextMenuFor(const QModelIndex& index) {
  if (!index.isValid()) return nullptr;
  ProjectItemHandle item = m_model->ItemAt(index);
  auto menu = std::make_unique<QMenu>(this);
  // Each action runs its slot without the index given here; the slot acts on the row that is
  // current when the action is triggered.
  auto add = [&](uint32_t command, const char* text, bool enabled, void (CProjectTreePane::*slot)()) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName("cmd" + QString::number(command));
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, slot);
  };
  const bool diagram = item && item->GetObjectType() == kObjectDiagram;
  bool target = false;
  if (m_message) {
    // The target is looked up for each menu, so the enabled state is as fresh as the menu. The
    // project is set before the search, and OnSelectInTL later sends without repeating either
    // step.
    m_message->SetTargetProjectGUID(m_strProjectGUID.c_str());
    target = m_message->FindTargetInstanceByPrefix(kAddinPrefix) != 0;
  }
  const bool children = m_model->hasChildren(index);
  add(kView, "&View", diagram, &CProjectTreePane::OnView);
  add(kSelectInTL, "&Select in TL", target, &CProjectTreePane::OnSelectInTL);
  menu->addSeparator();
  add(kExpandAll, "&Expand All", children, &CProjectTreePane::OnTreeExpand);
  add(kCollapseAll, "&Collapse All", children, &CProjectTreePane::OnCollapseAll);
  return menu;
}

void CProjectTreePane::OnContextMenu(const QPoint& pos) {
  QModelIndex index = m_tree->indexAt(pos);
  QPoint at = m_tree->viewport()->mapToGlobal(pos);
  if (!index.isValid()) {
    // From the keyboard: the selected row, below its text.
    index = m_tree->currentIndex();
    if (!index.isValid()) return;
    const QRect r = m_tree->visualRect(index);
    // For a row with left 40 and bottom 59 the menu opens at (50, 54) in the viewport.
    at = m_tree->viewport()->mapToGlobal(QPoint(r.left() + 10, r.bottom() - 5));
  } else {
    m_tree->setCurrentIndex(index);
  }
  if (std::unique_ptr<QMenu> menu = ContextMenuFor(index)) menu->exec(at);
}

void CProjectTreePane::OnSelectInTL() {
  ProjectItemHandle item = GetSelectedItem();
  if (!item || !m_message) return;
  // The library carries the line in the ANSI code page; its answer is not read.
  const std::string line = "SelectItem," + item->GetGUID();
  m_message->SendLineMessage(line.c_str());
}

void CProjectTreePane::OnView() {
  ProjectItemHandle item = GetSelectedItem();
  if (!item || item->GetObjectType() != kObjectDiagram) return;
  std::string path;
  try {
    path = MakeTempFileName() + ".png";
  } catch (const std::exception& e) {
    TraceLog("CProjectTreePane::OnView %s", e.what());
    return;
  }
  // SaveDiagram is given GetTLAID, not GetItemID, because for a browser item the latter is the
  // tool's own id.
  if (!m_data.SaveDiagram(item->GetTLAID(), path)) return;
  MapHost host;
  QWidget* owner = m_mainWindow;
  // The lambda keeps only the raw window pointer and asks for the resolution at each call, with 96
  // when no window was given.
  host.dotsPerInch = [owner] { return owner ? owner->logicalDpiX() : 96.0; };
  auto image = std::make_unique<CImageData>(std::move(host));
  image->LoadMetaFile(path);
  auto* viewer = new CViewImage(m_data, m_session, m_mainWindow);
  viewer->SetImage(std::move(image));
  viewer->SetTitle(item->GetName());
  viewer->show();
  m_lastViewer = viewer;
}

void CProjectTreePane::OnTreeExpand() {
  TraceLog("CProjectTreePane::OnTreeExpand start");
  const QModelIndex index = m_tree->currentIndex();
  if (index.isValid()) {
    // Reads the branch before expanding, so levels never opened until now are expanded too.
    m_model->LoadAll(index);
    m_tree->expandRecursively(index);
  }
  TraceLog("CProjectTreePane::OnTreeExpand end");
}

// Collapses children before their parent. Collapsing just the top row would keep the rows below
// marked as expanded, and they would show open again when it is reopened. With A above B above C,
// the order is C, B, A.
void CProjectTreePane::CollapseBranch(const QModelIndex& index) {
  for (int r = 0; r < m_model->rowCount(index); ++r) CollapseBranch(m_model->index(r, 0, index));
  m_tree->collapse(index);
}

void CProjectTreePane::OnCollapseAll() {
  const QModelIndex index = m_tree->currentIndex();
  if (index.isValid()) CollapseBranch(index);
}

}  // namespace dorvane

#include "moc_projecttreepane.cpp"
