/*
 * Shows the project's members in a tree of divisions and carries each edit to the member store and
 * the cached tree text. Rebuild reads the members, places them as the cached text says, and puts
 * the rest below the division named by their organization. The edits ask the store first and
 * change the nodes only when it agrees; SaveMembersTree then writes the text from the nodes. A
 * member's place is thus kept twice, as its organization in the store and as its position in the
 * text, and Rebuild brings the two together.
 */
#include "trees/membertreemodel.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "data/dorvanedata.h"
#include "platform/text/utf.h"
#include "tessaly/projectlists.h"
#include "resources/qtext.h"

namespace dorvane {
namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

// Passes the model's requests to the project's member list. The data object is held by reference
// and must outlive the store.
class ProjectMemberStore : public MemberStore {
 public:
  explicit ProjectMemberStore(CDorvaneData& data) : data_(data) {}
  std::vector<MemberRecord> ReadAll() override {
    std::vector<MemberRecord> out;
    auto& list = data_.m_pMemberList;
    if (!list) return out;
    const int32_t count = list->Count();
    out.reserve(count);
    // Positions that give no member are skipped, so the result can be shorter than count.
    for (int32_t i = 0; i < count; ++i)
      if (auto m = list->GetAt(i)) out.push_back({m->get_Name(), m->get_Organization()});
    return out;
  }
  bool Exists(const std::string& name) override { return Find(name) != nullptr; }
  bool SetOrganization(const std::string& name, const std::string& organization) override {
    auto m = Find(name);
    if (!m) return false;
    m->put_Organization(organization);
    return Checked(*m);
  }
  bool Rename(const std::string& oldName, const std::string& newName) override {
    // A name that is not found answers false without touching error_, so LastError may still hold
    // the text of an earlier failure.
    auto m = Find(oldName);
    if (!m) return false;
    m->put_Name(newName);
    return Checked(*m);
  }
  bool Add(const std::string& name, const std::string& organization) override {
    if (!data_.m_pMemberList) return false;
    auto m = data_.m_pMemberList->AddNew(name);
    if (!m) {
      // Without a member object the error text has to come from the list.
      error_ = data_.m_pMemberList->GetLastError();
      return false;
    }
    m->put_Organization(organization);
    return Checked(*m);
  }
  bool Delete(const std::string& name) override {
    if (!data_.m_pMemberList) return false;
    if (data_.m_pMemberList->DeleteByName(name)) return true;
    error_ = data_.m_pMemberList->GetLastError();
    return false;
  }
  std::string LastError() override { return error_; }
  std::string ReadCachedTree() override { return data_.GetCasheMemberList(); }
  bool WriteCachedTree(const std::string& text) override { return data_.SetCasheMemberList(text); }
  bool ChangeMemberName(const std::string& oldName, const std::string& newName) override {
    return data_.ChangeMemberName(oldName, newName);
  }

 private:
  valdo::com::ComPtr<tessaly::_Member> Find(const std::string& name) {
    if (!data_.m_pMemberList) return {};
    return data_.m_pMemberList->GetByName(name);
  }
  // Every change to a member's fields ends here. The error text is copied at once, because the
  // caller releases the member when it returns.
  bool Checked(tessaly::_Member& m) {
    if (m.Update()) return true;
    error_ = m.GetLastError();
    return false;
  }
  CDorvaneData& data_;
  std::string error_;
};

}  // namespace

std::unique_ptr<MemberStore> MakeProjectMemberStore(CDorvaneData& data) {
  return std::make_unique<ProjectMemberStore>(data);
}

MemberTreeModel::MemberTreeModel(QObject* parent) : QStandardItemModel(parent) {}

MemberTreeModel::Kind MemberTreeModel::KindOf(const QModelIndex& index) {
  return static_cast<Kind>(index.data(KindRole).toInt());
}

// The node belongs to the caller until it is appended to a parent, which then owns it. Editing in
// place is off, since it would change the text without going through Rename and the store.
QStandardItem* MemberTreeModel::MakeNode(const std::string& text, Kind kind) const {
  auto* item = new QStandardItem(Q(text));
  item->setEditable(false);
  item->setData(int(kind), KindRole);
  const int image = kind == kProject ? 0 : kind == kDivision ? 1 : 2;
  item->setData(image, ImageRole);
  // With fewer icons than image numbers the node goes without a picture, but ImageRole is still
  // set.
  if (image < int(icons_.size())) item->setData(icons_[image], Qt::DecorationRole);
  return item;
}

// Replaces all nodes, so indexes taken before the call are no longer valid; the returned one is
// the new project node.
QModelIndex MemberTreeModel::Rebuild() {
  clear();
  pending_.clear();
  byLowerName_.clear();
  if (!store_) return {};
  std::vector<MemberRecord> members = store_->ReadAll();
  pending_.reserve(members.size());
  byLowerName_.reserve(members.size());
  for (MemberRecord& m : members) {
    // true means still to be placed. The name must be read here, before the next line moves the
    // record away.
    pending_.emplace(m.name, true);
    byLowerName_.emplace(valdo::text::ToLowerAscii(m.name), std::move(m));
  }
  const std::string cached = store_->ReadCachedTree();
  rebuildChanged_ = false;
  if (cached.empty())
    invisibleRootItem()->appendRow(MakeNode(kDefaultProjectName, kProject));
  else
    AddParsed(invisibleRootItem(), MembersTreeText::Parse(cached), {});
  // A text without any entry still gives the one project node the members go below.
  if (rowCount() == 0) invisibleRootItem()->appendRow(MakeNode(kDefaultProjectName, kProject));

  // The members the stored tree did not place go below their divisions in the order of their names.
  std::vector<std::string_view> unplaced;
  for (const auto& [name, toPlace] : pending_)
    if (toPlace) unplaced.push_back(name);
  // By bytes, so "Zoe" comes before "adam". Without the sort the order would follow the container
  // and not the names.
  std::sort(unplaced.begin(), unplaced.end());
  for (std::string_view nameView : unplaced) {
    const std::string name(nameView);
    auto it = byLowerName_.find(valdo::text::ToLowerAscii(name));
    if (it == byLowerName_.end()) continue;
    // The search starts at the project node on each pass, so divisions made for one member are
    // found again for the next.
    QModelIndex node = FindOrCreateDivisionPath(it->second.organization);
    itemFromIndex(node)->appendRow(MakeNode(name, kMember));
    rebuildChanged_ = true;
  }
  pending_.clear();
  byLowerName_.clear();
  // A tree read back as it was stored is not written again.
  if (rebuildChanged_ || cached.empty()) SaveMembersTree();
  return ProjectNode();
}

// Each division is filled before it joins the tree, so the model announces one row per division
// and not one per member.
void MemberTreeModel::AddParsed(QStandardItem* parent, const std::vector<MembersTreeEntry>& entries,
                                const std::string& path) {
  // Only the outermost call gets the root; the nested calls get the node they are filling.
  const bool top = parent == invisibleRootItem();
  for (const MembersTreeEntry& e : entries) {
    if (e.division) {
      QStandardItem* node = MakeNode(e.text, top ? kProject : kDivision);
      // The project's own name is not part of a path. For project P with A and B nested below it,
      // the paths are "", "A" and "A/B".
      AddParsed(node, e.children, top ? std::string() : path.empty() ? e.text : path + "/" + e.text);
      parent->appendRow(node);
      continue;
    }
    // The exact name decides whether the entry is a member; the lower-case map is used only to get
    // at its record.
    auto flag = pending_.find(e.text);
    // Entries the rebuild leaves out change the stored text.
    if (flag == pending_.end()) {  // no longer a member of the project
      rebuildChanged_ = true;
      continue;
    }
    if (!flag->second) {
      if (debug_) debug_("MemberView::MakeTree duplicate Member");
      rebuildChanged_ = true;
      continue;
    }
    auto record = byLowerName_.find(valdo::text::ToLowerAscii(e.text));
    if (record == byLowerName_.end()) {
      rebuildChanged_ = true;
      continue;
    }
    const std::string& organization = record->second.organization;
    bool place = organization == path;
    // Take a member with organization "B" listed below "A/B": the path ends with "/B", so the
    // member stays there and its organization becomes "A/B". The slash in the test keeps "B" from
    // matching a division "AB".
    if (!place && path.size() > organization.size() && path.ends_with("/" + organization)) {
      // The cached place lies inside a division that was moved below another one.
      place = true;
      // The member stays at this place even when the organization cannot be written.
      // rebuildChanged_ is not set, because the tree text itself is the same.
      if (!readOnly_ && store_->SetOrganization(e.text, path)) record->second.organization = path;
    }
    // The entry stays pending, so Rebuild appends the member below the division of its
    // organization and sets rebuildChanged_ there. The store's organization wins over the cached
    // place.
    if (!place) continue;
    parent->appendRow(MakeNode(e.text, kMember));
    flag->second = false;
  }
}

// A member answers the path of its division. The loop stops at the node without a parent, so the
// project node gives an empty path and a member below "A/B" gives "A/B".
std::string MemberTreeModel::DivisionPath(const QModelIndex& index) const {
  QModelIndex current = IsMember(index) ? index.parent() : index;
  std::string path;
  while (current.isValid() && current.parent().isValid()) {
    path = path.empty() ? Utf8(TextOf(current)) : Utf8(TextOf(current)) + "/" + path;
    current = current.parent();
  }
  return path;
}

QModelIndex MemberTreeModel::FindOrCreateDivisionPath(const std::string& organization) {
  QStandardItem* current = item(0);
  if (!current) {
    current = MakeNode(kDefaultProjectName, kProject);
    invisibleRootItem()->appendRow(current);
  }
  // An empty organization means directly below the project node.
  if (organization.empty()) return indexFromItem(current);
  size_t start = 0;
  // Goes down one step for each part between slashes: for "A/B" it looks for "A" below the project
  // and then for "B" below "A", creating what is missing.
  while (true) {
    const size_t slash = organization.find('/', start);
    const QString step = Q(organization.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
    QStandardItem* next = nullptr;
    for (int r = 0; r < current->rowCount() && !next; ++r) {
      QStandardItem* child = current->child(r);
      // Members are passed over, so a member with the same text is never taken for a division.
      if (child->data(KindRole).toInt() != kMember && child->text() == step) next = child;
    }
    if (!next) {
      next = MakeNode(Utf8(step), kDivision);
      current->appendRow(next);
    }
    current = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return indexFromItem(current);
}

// Looks through the whole tree, so a name counts as used even under another parent. The project
// node's text counts too, and the comparison respects case.
bool MemberTreeModel::IsDivisionNameUsed(const std::string& name) const {
  const QStandardItem* top = item(0);
  if (!top) return false;
  const QString wanted = Q(name);
  std::function<bool(const QStandardItem*)> below = [&](const QStandardItem* node) {
    for (int r = 0; r < node->rowCount(); ++r) {
      const QStandardItem* child = node->child(r);
      if (child->data(KindRole).toInt() == kMember) continue;
      if (child->text() == wanted || below(child)) return true;
    }
    return false;
  };
  return top->text() == wanted || below(top);
}

std::string MemberTreeModel::TreeText() const {
  std::function<MembersTreeEntry(const QStandardItem*)> entry = [&](const QStandardItem* node) {
    // The project node is marked as a division as well, because the text format has one mark for
    // both.
    MembersTreeEntry e{Utf8(node->text()), node->data(KindRole).toInt() != kMember, {}};
    if (e.division)
      for (int r = 0; r < node->rowCount(); ++r) e.children.push_back(entry(node->child(r)));
    return e;
  };
  std::vector<MembersTreeEntry> top;
  for (int r = 0; r < rowCount(); ++r) top.push_back(entry(item(r)));
  return MembersTreeText::Write(top);
}

bool MemberTreeModel::SaveMembersTree() {
  if (readOnly_ || !store_) return false;
  // The text is made from the nodes as they are now, so an edit must change them before it calls
  // this.
  return store_->WriteCachedTree(TreeText());
}

// Both lists are in display order, parents before their children. With useGroup the project node
// and the divisions are assignable as well, but the project node never appears in divisions.
void MemberTreeModel::NameLists(bool useGroup, std::vector<std::string>& assignable,
                                std::vector<std::string>& divisions) const {
  assignable.clear();
  divisions.clear();
  std::function<void(const QStandardItem*)> walk = [&](const QStandardItem* node) {
    for (int r = 0; r < node->rowCount(); ++r) {
      const QStandardItem* child = node->child(r);
      const int kind = child->data(KindRole).toInt();
      if (kind == kMember || useGroup) assignable.push_back(Utf8(child->text()));
      if (kind == kDivision) divisions.push_back(Utf8(child->text()));
      if (kind != kMember) walk(child);
    }
  };
  walk(invisibleRootItem());
}

std::vector<std::string> MemberTreeModel::SelectionNames(const QModelIndex& index) const {
  std::vector<std::string> names;
  if (!index.isValid()) return names;
  // The chosen node comes first; for a project or division node all names below it follow, at
  // every depth and with the subdivisions included.
  names.push_back(Utf8(TextOf(index)));
  if (IsMember(index)) return names;
  std::function<void(const QStandardItem*)> walk = [&](const QStandardItem* node) {
    for (int r = 0; r < node->rowCount(); ++r) {
      names.push_back(Utf8(node->child(r)->text()));
      walk(node->child(r));
    }
  };
  walk(itemFromIndex(index));
  return names;
}

// Members and divisions share one set of names: the store knows the members, the tree knows the
// divisions and the project.
bool MemberTreeModel::IsNameTaken(const std::string& name) const {
  return (store_ && store_->Exists(name)) || IsDivisionNameUsed(name);
}

MemberEdit MemberTreeModel::Rename(const QModelIndex& item, const std::string& newName) {
  if (!item.isValid() || !store_) return MemberEdit::Nothing;
  if (readOnly_) return MemberEdit::ReadOnly;
  const std::string oldName = Utf8(TextOf(item));
  if (newName == oldName) return MemberEdit::Nothing;
  const bool member = IsMember(item);
  // A name the tree text cannot hold gets the same answer as one already in use.
  if (IsNameTaken(newName) || !MembersTreeText::IsStorableName(newName, !member)) return MemberEdit::Duplicate;
  QStandardItem* node = itemFromIndex(item);
  // The store comes first, so a refused member name leaves the tree as it was. The project node
  // takes neither branch, as its text is in no organization.
  if (member) {
    if (!store_->Rename(oldName, newName)) return MemberEdit::UpdateFailed;
  } else if (KindOf(item) == kDivision) {
    // The members' full paths are completed by the next rebuild.
    for (int r = 0; r < node->rowCount(); ++r)
      if (node->child(r)->data(KindRole).toInt() == kMember &&
          !store_->SetOrganization(Utf8(node->child(r)->text()), newName))
        return MemberEdit::UpdateFailed;
  }
  node->setText(Q(newName));
  store_->ChangeMemberName(oldName, newName);
  SaveMembersTree();
  return MemberEdit::Done;
}

MemberEdit MemberTreeModel::AddMember(const QModelIndex& parent, const std::string& name, QModelIndex* made) {
  if (!parent.isValid() || !store_) return MemberEdit::Nothing;
  if (IsMember(parent)) return MemberEdit::SelectDivision;
  if (readOnly_) return MemberEdit::ReadOnly;
  if (IsNameTaken(name) || !MembersTreeText::IsStorableName(name, false)) return MemberEdit::Duplicate;
  // For a parent at the project node the path is empty, which Rebuild reads as directly below the
  // project.
  if (!store_->Add(name, DivisionPath(parent))) return MemberEdit::UpdateFailed;
  QStandardItem* node = MakeNode(name, kMember);
  itemFromIndex(parent)->appendRow(node);
  // The index can be taken only after appendRow, since a node outside the model has none.
  if (made) *made = indexFromItem(node);
  SaveMembersTree();
  return MemberEdit::Done;
}

MemberEdit MemberTreeModel::AddDivision(const QModelIndex& parent, const std::string& name, QModelIndex* made) {
  if (!parent.isValid() || !store_) return MemberEdit::Nothing;
  if (IsMember(parent)) return MemberEdit::SelectDivision;
  if (readOnly_) return MemberEdit::ReadOnly;
  if (IsDivisionNameUsed(name) || store_->Exists(name) || !MembersTreeText::IsStorableName(name, true))
    return MemberEdit::Duplicate;
  // The member store is not told: a division without members exists only in the tree and its
  // cached text.
  QStandardItem* node = MakeNode(name, kDivision);
  itemFromIndex(parent)->appendRow(node);
  if (made) *made = indexFromItem(node);
  SaveMembersTree();
  return MemberEdit::Done;
}

MemberEdit MemberTreeModel::Delete(const QModelIndex& item) {
  if (!item.isValid() || !store_) return MemberEdit::Nothing;
  if (readOnly_) return MemberEdit::ReadOnly;
  const Kind kind = KindOf(item);
  // A division must be emptied first, so no member loses its place by deleting its parent. The
  // project node always stays.
  if (kind == kProject || (kind == kDivision && rowCount(item) > 0)) return MemberEdit::CannotDelete;
  if (kind == kMember && !store_->Delete(Utf8(TextOf(item)))) return MemberEdit::DeleteFailed;
  // This destroys the node, and item must not be used afterwards.
  removeRow(item.row(), item.parent());
  SaveMembersTree();
  return MemberEdit::Done;
}

MemberEdit MemberTreeModel::Move(const QModelIndex& item, int direction, QModelIndex* made) {
  if (!item.isValid()) return MemberEdit::Nothing;
  const int target = item.row() + direction;
  QStandardItem* parent = item.parent().isValid() ? itemFromIndex(item.parent()) : invisibleRootItem();
  if (target < 0 || target >= parent->rowCount()) return MemberEdit::Nothing;
  // takeRow removes the row without destroying it, so the node keeps its children. From a, b, c
  // with a moved by 1, b, c remain and inserting at 1 gives b, a, c: target is the final row in
  // both directions.
  QList<QStandardItem*> row = parent->takeRow(item.row());
  parent->insertRow(target, row);
  // The old index is no longer valid after the take, so the caller needs this one to keep the node
  // selected.
  if (made) *made = indexFromItem(row.front());
  SaveMembersTree();
  return MemberEdit::Done;
}

bool MemberTreeModel::CanDropOn(const QModelIndex& dragged, const QModelIndex& target) const {
  if (!dragged.isValid() || !target.isValid() || IsMember(target) || target == dragged) return false;
  // A target below the dragged node is refused, since the branch would end up inside itself. This
  // also rules out dragging a single project node, as every other node lies below it.
  for (QModelIndex up = target.parent(); up.isValid(); up = up.parent())
    if (up == dragged) return false;
  return true;
}

// Takes the first row each time, which keeps the order; whole branches move, and ownership goes
// with them.
void MemberTreeModel::MoveChildren(QStandardItem* from, QStandardItem* to) {
  while (from->rowCount() > 0) to->appendRow(from->takeRow(0));
}

MemberEdit MemberTreeModel::Drop(const QModelIndex& dragged, const QModelIndex& target, QModelIndex* made) {
  if (!store_ || !CanDropOn(dragged, target)) return MemberEdit::Nothing;
  if (readOnly_) return MemberEdit::ReadOnly;
  const std::string text = Utf8(TextOf(dragged));
  // Removing the dragged row can shift the target: with the dragged node in row 0 and the target
  // in row 1 of the same parent, the target ends in row 0. The persistent index follows it; a
  // plain one would not.
  QPersistentModelIndex to(target);
  QStandardItem* node = nullptr;
  if (IsMember(dragged)) {
    if (!store_->Exists(text)) return MemberEdit::Nothing;
    if (!store_->SetOrganization(text, DivisionPath(target))) return MemberEdit::UpdateFailed;
    node = MakeNode(text, kMember);
    removeRow(dragged.row(), dragged.parent());
  } else {
    // The members keep their organizations until the next rebuild completes them.
    node = MakeNode(text, kDivision);
    QStandardItem* old = itemFromIndex(dragged);
    // Must come before removeRow, which destroys the old node with whatever is still below it.
    MoveChildren(old, node);
    removeRow(dragged.row(), dragged.parent());
  }
  // Appends at the end, so dropping a node on its present parent makes it the last child.
  itemFromIndex(to)->appendRow(node);
  if (made) *made = indexFromItem(node);
  SaveMembersTree();
  return MemberEdit::Done;
}

}  // namespace dorvane

#include "moc_membertreemodel.cpp"
