// The member tree's rules, apart from its window: the nodes (the project node, divisions and
// members) in a QStandardItemModel, their placement from the members' organizations and the
// cached member tree, the published name lists and the edits the pane's commands make.
//
// Every change is written at once: members through the member store, the division structure
// as the cached member tree. A read-only project is shown but never written, also not by a
// rebuild. User-interface thread only.
#pragma once

#include <QIcon>
#include <QStandardItemModel>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "trees/memberstreetext.h"

namespace dorvane {

class CDorvaneData;

struct MemberRecord {
  std::string name;
  std::string organization;
};

// The project's members as the tree changes them. Each call writes at once; false when the
// data-access library refused (its reason in LastError).
class MemberStore {
 public:
  virtual ~MemberStore() = default;
  // Every member, in the list's order.
  virtual std::vector<MemberRecord> ReadAll() = 0;
  // A member of that name without letter case.
  virtual bool Exists(const std::string& name) = 0;
  // The member found by name without letter case.
  virtual bool SetOrganization(const std::string& name, const std::string& organization) = 0;
  virtual bool Rename(const std::string& oldName, const std::string& newName) = 0;
  virtual bool Add(const std::string& name, const std::string& organization) = 0;
  // Exact name.
  virtual bool Delete(const std::string& name) = 0;
  virtual std::string LastError() = 0;
  // The cached member tree and the renaming of assignments.
  virtual std::string ReadCachedTree() = 0;
  virtual bool WriteCachedTree(const std::string& text) = 0;
  virtual bool ChangeMemberName(const std::string& oldName, const std::string& newName) = 0;
};

// The store of the open project (the data object's member list and MembersTree).
std::unique_ptr<MemberStore> MakeProjectMemberStore(CDorvaneData& data);

// What an edit answers; the pane turns it into its message.
enum class MemberEdit {
  Done,
  Nothing,          // nothing to do (no selection, unchanged name, no sibling, refused target)
  Duplicate,        // 285 "Duplicate names."
  SelectDivision,   // 155 "Please select division to add."
  CannotDelete,     // 162 "Unable to delete (%s)"
  DeleteFailed,     // 407 "Failed to remove" with the library's reason
  UpdateFailed,     // 502 "unexpected error occurred."
  ReadOnly,
};

class MemberTreeModel : public QStandardItemModel {
  Q_OBJECT
 public:
  // Item data of the nodes (KindRole) and their images.
  enum Kind { kMember = 0, kDivision = 1, kProject = 2 };
  static constexpr int KindRole = Qt::UserRole + 1;
  static constexpr int ImageRole = Qt::UserRole + 2;
  static constexpr const char* kDefaultProjectName = "Project";

  MemberTreeModel(QObject* parent = nullptr);

  // The store is not owned; null shows an empty tree (no project open).
  void SetStore(MemberStore* store) { store_ = store; }
  // The node icons by image (0 project node, 1 division, 2 member).
  void SetIcons(std::vector<QIcon> icons) { icons_ = std::move(icons); }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool IsReadOnly() const { return readOnly_; }
  // Debug lines of the rebuild (duplicates in the cached tree).
  void SetDebugSink(std::function<void(const std::string&)> sink) { debug_ = std::move(sink); }

  // Builds the tree from the members and the cached member tree; stores the result unless
  // read-only. Answers the project node (invalid without a store).
  QModelIndex Rebuild();

  static Kind KindOf(const QModelIndex& index);
  static bool IsMember(const QModelIndex& index) { return index.isValid() && KindOf(index) == kMember; }
  QModelIndex ProjectNode() const { return index(0, 0); }
  QString TextOf(const QModelIndex& index) const { return index.data().toString(); }

  // The division names from below the project node down to the item's division, by "/".
  std::string DivisionPath(const QModelIndex& index) const;
  // The node of an organization below the project node, divisions created on the way.
  QModelIndex FindOrCreateDivisionPath(const std::string& organization);
  bool IsDivisionNameUsed(const std::string& name) const;
  // The whole tree in the grammar of the cached member tree.
  std::string TreeText() const;
  bool SaveMembersTree();

  // Published names: every member, and with useGroup the project node and the divisions too;
  // every division.
  void NameLists(bool useGroup, std::vector<std::string>& assignable, std::vector<std::string>& divisions) const;
  // The item's text, then for a division or the project node every text below it, depth first.
  std::vector<std::string> SelectionNames(const QModelIndex& index) const;

  // The commands' edits; `made` answers the node added or the node now holding the entry.
  MemberEdit Rename(const QModelIndex& item, const std::string& newName);
  MemberEdit AddMember(const QModelIndex& parent, const std::string& name, QModelIndex* made = nullptr);
  MemberEdit AddDivision(const QModelIndex& parent, const std::string& name, QModelIndex* made = nullptr);
  // The checks of CanDelete and ConfirmDelete are the pane's.
  MemberEdit Delete(const QModelIndex& item);
  // -1 up, +1 down.
  MemberEdit Move(const QModelIndex& item, int direction, QModelIndex* made = nullptr);
  // Drop of a member or a division of this tree onto target.
  bool CanDropOn(const QModelIndex& dragged, const QModelIndex& target) const;
  MemberEdit Drop(const QModelIndex& dragged, const QModelIndex& target, QModelIndex* made = nullptr);

 private:
  QStandardItem* MakeNode(const std::string& text, Kind kind) const;
  void AddParsed(QStandardItem* parent, const std::vector<MembersTreeEntry>& entries, const std::string& path);
  bool IsNameTaken(const std::string& name) const;
  static void MoveChildren(QStandardItem* from, QStandardItem* to);

  MemberStore* store_ = nullptr;
  std::vector<QIcon> icons_;
  bool readOnly_ = false;
  std::function<void(const std::string&)> debug_;
  // During a rebuild: the members (exact name → still to be placed) and the lookup without
  // case, one read for the whole rebuild.
  std::unordered_map<std::string, bool> pending_;
  std::unordered_map<std::string, MemberRecord> byLowerName_;
  // The rebuilt tree differs from the stored text (entries left out or members added).
  bool rebuildChanged_ = false;
};

}  // namespace dorvane
