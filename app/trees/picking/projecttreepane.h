// CProjectTreePane: the element-picking pane: the model of the modelling tool as a lazy tree
// of packages, elements, diagrams, attributes and operations with check boxes for the items
// linked to the requirement on show. The page that embeds it links and unlinks items as the
// pane reports checks, unchecks and selections (itemNotify); the pane only keeps the marks.
//
// Its context menu shows a diagram in a viewer window, asks the modelling tool's selection
// add-in that serves the project to select an item ("SelectItem,<GUID>" through the message
// library), and expands or collapses a branch. A self-contained widget (dialog 289, tree
// 1001). User-interface thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "controls/viewimage.h"
#include "trees/picking/pickingtreemodel.h"
#include "trees/picking/projectitem.h"

class QMenu;
class QTreeView;

namespace dorvane {

class CDorvaneData;
class CMainFrame;
class CMessage;
class CProjectItemListFactory;
class DorvaneSession;

// Kinds of itemNotify, as the page reads them.
inline constexpr int kItemSelected = -1;
inline constexpr int kItemChecked = 0;
inline constexpr int kItemUnchecked = 1;

class CProjectTreePane : public QWidget {
  Q_OBJECT
 public:
  // projectString: what the project was opened with (the direct reader's choice);
  // mainWindow: the owner of diagram viewers. A message binding that cannot be made (no
  // library, no project GUID) leaves "&Select in TL" disabled.
  CProjectTreePane(CDorvaneData& data, DorvaneSession& session, std::string projectString, QWidget* mainWindow,
                   QWidget* parent = nullptr);
  // The main window's data, session and project; the factories are released at its project close.
  CProjectTreePane(CMainFrame& frame, QWidget* parent = nullptr);
  ~CProjectTreePane() override;

  void SetEditable(bool editable);
  // The package where the type filter starts, and the element types hidden below it; for
  // rows read afterwards.
  void SetRootAndTypeFilter(const std::string& rootGuid, const std::set<std::string>& types);
  bool SetItemChecked(const std::string& guid, bool checked);
  void ClearChecks();
  // Rebuilds the tree (after clearing the factory's cache when asked); false, with an empty
  // tree, when the cache could not be cleared.
  bool RefreshTree(bool clearCache);
  ProjectItemHandle GetSelectedItem() const;
  void AllExpand();
  void RemoveUncheckedItems();
  void SetTreeFocus();

  QTreeView* Tree() const { return m_tree; }
  PickingTreeModel& Model() const { return *m_model; }
  bool HasMessageBinding() const { return m_message != nullptr; }
  // The context menu for a row, not shown (null for no row).
  std::unique_ptr<QMenu> ContextMenuFor(const QModelIndex& index);
  void OnView();
  void OnSelectInTL();
  void OnTreeExpand();
  void OnCollapseAll();
  // The last diagram viewer opened.
  CViewImage* LastViewer() const { return m_lastViewer; }

 signals:
  // A row was selected (kItemSelected), checked or unchecked by the user.
  void itemNotify(const QString& guid, dorvane::ProjectItemHandle item, int kind);

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnInitDialog();
  void OnContextMenu(const QPoint& pos);
  void CollapseBranch(const QModelIndex& index);

  CDorvaneData& m_data;
  DorvaneSession& m_session;
  std::string m_strProjectString;
  QWidget* m_mainWindow;
  std::unique_ptr<CMessage> m_message;
  std::string m_strProjectGUID;
  CProjectItemListFactory* m_factory = nullptr;
  PickingTreeModel* m_model;
  QTreeView* m_tree;
  bool m_bInitialized = false;
  QPointer<CViewImage> m_lastViewer;
};

}  // namespace dorvane
