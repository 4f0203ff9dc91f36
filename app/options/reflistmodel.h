// RefListModel: the rules the three reference-data pages (types, statuses, categories) share,
// over their edit buffers and without widgets.
//
// The model holds one buffer per row in list order. Saving a row writes its buffer into the
// data layer's object in memory; nothing reaches the project until Commit
// (_RefInfo::Update(kind)); Cancel (_RefInfo::Cancel(kind)) throws every uncommitted edit away.
// The changed flag tells whether the list holds uncommitted edits.
//
// A buffer offers m_strName, m_nOrder, m_bDeleted, Update() -> bool and GetLastError().
// User-interface thread; failed library calls raise the library's error.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/dispatch.h"
#include "tessaly/refinfo.h"

namespace dorvane {

// Whether an entry may be saved: "Duplicate names." (case-insensitive match), "The name is too
// long." (more than `limit` characters), "The prefix cannot contain spaces." (categories).
enum class NameCheck { Ok, Duplicate, TooLong, PrefixHasSpace };
NameCheck CheckNewEntryName(const std::vector<std::string>& existing, const std::string& name, size_t limit);
// The string id that tells the user about a refused entry (0 for Ok).
uint32_t NameCheckMessage(NameCheck check);

// The order rule of types and statuses: ascending, 0 (no position) after every other.
bool CompareTypeOrder(int32_t a, int32_t b);

// What a page needs of its list, whatever the buffer.
class RefListBase {
 public:
  RefListBase() = default;
  RefListBase(RefListBase&&) = default;
  RefListBase& operator=(RefListBase&&) = default;
  virtual ~RefListBase() = default;
  virtual int Count() const = 0;
  virtual std::string Name(int index) const = 0;
  // The row whose name matches (exact, or ignoring letter case); -1 when none.
  virtual int Find(const std::string& name, bool ignoreCase) const = 0;
  virtual bool Changed() const = 0;
  // Asks the data layer whether the entry is unused; when it is, marks it deleted and removes
  // the row. False with the library's reason in `reason` ("MSG:<n>" resolved, else "").
  virtual bool Delete(int index, std::string& reason) = 0;
  // Moves a row one place (delta -1 or +1); false at the ends.
  virtual bool Move(int index, int delta) = 0;
  // Gives every row its position (1, 2, 3 ...) and saves it; the first failure's text, or "".
  virtual std::string Renumber() = 0;
  // Commits the list; false (with the library's reason in `error`) keeps the edits and the
  // changed flag.
  virtual bool Commit(std::string& error) = 0;
  // Throws uncommitted edits away; false when the data layer refused.
  virtual bool Cancel() = 0;
};

namespace reflist {
// The refusal text of _RefInfo::IsNotUseInfo: the string a "MSG:<n>" names, else "".
std::string RefusalReason(tessaly::_RefInfo& refInfo);
bool IsNotUsed(tessaly::_RefInfo& refInfo, int32_t kind, const std::string& name, std::string& reason);
bool Commit(tessaly::_RefInfo& refInfo, int32_t kind, std::string& error);
bool Cancel(tessaly::_RefInfo* refInfo, int32_t kind);
// The walk over a kind's objects: first with the kind, then with the next-item kind.
valdo::com::ComPtr<valdo::com::IDispatch> First(tessaly::_RefInfo& refInfo, int32_t kind);
valdo::com::ComPtr<valdo::com::IDispatch> Next(tessaly::_RefInfo& refInfo);
}  // namespace reflist

template <class Data>
class RefListModel : public RefListBase {
 public:
  int Count() const override { return static_cast<int>(rows_.size()); }
  const Data& Row(int index) const { return *rows_[static_cast<size_t>(index)]; }
  std::string Name(int index) const override { return Row(index).m_strName; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& r : rows_) names.push_back(r->m_strName);
    return names;
  }
  int Find(const std::string& name, bool ignoreCase) const override;
  bool Changed() const override { return changed_; }

  bool Delete(int index, std::string& reason) override {
    Data& row = *rows_[static_cast<size_t>(index)];
    if (!reflist::IsNotUsed(*refInfo_, kind_, row.m_strName, reason)) return false;
    row.m_bDeleted = true;
    row.Update();
    rows_.erase(rows_.begin() + index);
    changed_ = true;
    return true;
  }
  bool Move(int index, int delta) override {
    int to = index + delta;
    if (index < 0 || index >= Count() || to < 0 || to >= Count()) return false;
    std::swap(rows_[static_cast<size_t>(index)], rows_[static_cast<size_t>(to)]);
    changed_ = true;
    return true;
  }
  std::string Renumber() override {
    std::string firstError;
    for (int i = 0; i < Count(); ++i) {
      Data& row = *rows_[static_cast<size_t>(i)];
      row.m_nOrder = i + 1;
      if (!row.Update() && firstError.empty()) firstError = row.GetLastError();
    }
    return firstError;
  }
  bool Commit(std::string& error) override {
    if (!reflist::Commit(*refInfo_, kind_, error)) return false;
    changed_ = false;
    return true;
  }
  bool Cancel() override { return reflist::Cancel(refInfo_.Get(), kind_); }

 protected:
  explicit RefListModel(int32_t kind) : kind_(kind) {}

  // Reads the kind's objects of type T into buffers made by make(refInfo, object), sorted by
  // the order rule when asked; clears the changed flag.
  template <class T, class Make>
  void LoadRows(valdo::com::ComPtr<tessaly::_RefInfo> refInfo, bool sortByOrder, Make make) {
    refInfo_ = std::move(refInfo);
    rows_.clear();
    if (refInfo_) {
      for (auto o = reflist::First(*refInfo_, kind_); o; o = reflist::Next(*refInfo_)) {
        auto object = o.template As<T>();
        if (!object) break;
        rows_.push_back(make(refInfo_, object));
      }
    }
    if (sortByOrder)
      std::stable_sort(rows_.begin(), rows_.end(),
                       [](const auto& a, const auto& b) { return CompareTypeOrder(a->m_nOrder, b->m_nOrder); });
    changed_ = false;
  }
  // Appends a buffer already written into the data layer; the new row's index.
  int Append(std::unique_ptr<Data> buffer) {
    rows_.push_back(std::move(buffer));
    changed_ = true;
    return Count() - 1;
  }
  Data& MutableRow(int index) { return *rows_[static_cast<size_t>(index)]; }
  void MarkChanged() { changed_ = true; }

  int32_t kind_;
  valdo::com::ComPtr<tessaly::_RefInfo> refInfo_;
  std::vector<std::unique_ptr<Data>> rows_;
  bool changed_ = false;
};

bool NamesEqual(const std::string& a, const std::string& b, bool ignoreCase);

template <class Data>
int RefListModel<Data>::Find(const std::string& name, bool ignoreCase) const {
  for (int i = 0; i < Count(); ++i)
    if (NamesEqual(rows_[static_cast<size_t>(i)]->m_strName, name, ignoreCase)) return i;
  return -1;
}

}  // namespace dorvane
