// ProjectTreeModel: the loaded part of the open project's requirements tree, as an item model
// without widgets. Nodes are the root package, the trash package, packages and requirements;
// every node keeps its element handle, its text and images, and the keys it sorts by, read
// once when the node is inserted or refreshed, so that sorting never calls the data layer.
//
// Levels load lazily: a node whose element has children reports hasChildren and loads them in
// fetchMore (the view calls it on expansion). The handle map finds the node of every loaded
// element. User-interface thread only.
#pragma once

#include <QAbstractItemModel>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/unknown.h"
#include "tessaly/elementlist.h"

namespace valdo::ui {
class ImageList;
}

namespace dorvane {

class CDorvaneData;
class DorvaneSession;

// Indexes of the element image list.
inline constexpr int kImageRootPackage = 0;
inline constexpr int kImagePackage = 1;
inline constexpr int kImagePackageOpen = 2;
inline constexpr int kImageTrashPackage = 4;
inline constexpr int kImageChangeItem = 5;
inline constexpr int kImageFirstCategory = 6;

// The text of a requirement node: with showId, the package ID (when addPackageId) and the
// requirement ID joined without separator, one space when anything came before, the name.
std::string RequirementNodeText(bool showId, bool addPackageId, const std::string& packageId,
                                const std::string& requirementId, const std::string& name);
// The text of a package node: with showId and an ID, the ID and one space, then the name.
std::string PackageNodeText(bool showId, const std::string& packageId, const std::string& name);

class ProjectTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum class Kind { Root, Trash, Package, Requirement };
  // The sort key a node caches.
  struct SortKey {
    bool isPackage = false;
    bool isRootPackage = false;
    std::string id;
    int32_t tpos = 0;
  };
  // Orders two nodes of one parent: packages before requirements, the root package first,
  // then by ID in character-code order or by tree position.
  static bool SortsBefore(const SortKey& a, const SortKey& b, bool byId);

  static constexpr int HandleRole = Qt::UserRole + 1;
  static constexpr int ImageRole = Qt::UserRole + 2;
  static constexpr int KindRole = Qt::UserRole + 3;

  // icons: the element image list; may be null (no icons).
  ProjectTreeModel(CDorvaneData& data, DorvaneSession& session, const valdo::ui::ImageList* icons,
                   QObject* parent = nullptr);
  ~ProjectTreeModel() override;

  // Throws the tree away and inserts the root and, when allowed, the trash with their first
  // levels. Answers the message to show ("" for none) when a children list could not be read.
  std::string Rebuild();
  void Clear();

  bool IsSortByID() const;
  // The node's index; invalid when the handle is not loaded.
  QModelIndex IndexOf(int32_t handle) const;
  bool IsMapped(int32_t handle) const { return map_.count(handle) != 0; }
  size_t MappedCount() const { return map_.size(); }
  int32_t HandleOf(const QModelIndex& index) const;
  Kind KindOf(const QModelIndex& index) const;
  // Whether the node's level is loaded (a node without children counts as loaded).
  bool IsLoaded(const QModelIndex& index) const;
  // Loads the node's level when it is not loaded yet.
  void Load(const QModelIndex& index);

  // Inserts a node for the element under the mapped parent, in sorted place; invalid when the
  // element is neither package nor requirement or the parent is not loaded.
  QModelIndex InsertElement(int32_t handle, const QModelIndex& parent);
  // Removes the node and its subtree, with their map entries.
  void RemoveNode(const QModelIndex& index);
  // Reads the node's text, images and keys anew and sorts it into place.
  void RefreshNode(const QModelIndex& index);
  // Moves the node with its subtree below the new parent. A new parent whose level is not
  // loaded yet loads it on expansion (with the node), so the node is removed then, as when
  // there is no new parent. Answers the node's new index, invalid when removed.
  QModelIndex MoveNode(const QModelIndex& index, const QModelIndex& newParent);
  // Sorts the children of a node; an invalid index sorts every loaded level.
  void SortChildren(const QModelIndex& parent);

  // The element of a handle as package or requirement (null when it is the other or neither).
  valdo::com::ComPtr<valdo::com::IDispatch> Element(int32_t handle) const;

  // QAbstractItemModel.
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  struct Node;
  Node* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOfNode(const Node* node) const;
  // A node for an element, with text, images and keys; null for an element of another kind.
  std::unique_ptr<Node> MakeNode(valdo::com::IDispatch* element, Kind packageKind) const;
  // Nodes of one children list (one level), sorted; logs and skips other elements.
  std::vector<std::unique_ptr<Node>> MakeLevel(tessaly::_ElementList& list) const;
  void FillNode(Node& node, valdo::com::IDispatch* element, Kind packageKind) const;
  void Unmap(const Node& node);
  void Map(Node& node);
  void SortLevel(Node& parent, bool byId);
  int InsertPosition(const Node& parent, const Node& node, bool byId) const;
  bool OptionTrue(const char* key) const;

  CDorvaneData& data_;
  DorvaneSession& session_;
  const valdo::ui::ImageList* icons_;
  std::unique_ptr<Node> top_;
  std::unordered_map<int32_t, Node*> map_;
};

}  // namespace dorvane
