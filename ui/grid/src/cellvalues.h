// Values kept per cell of a grid, by storage place (see gridstore.h).
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <vector>

namespace valdo::ui {

inline std::uint64_t CellKeyOf(int storageRow, int storageColumn) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(storageRow)) << 32) |
         static_cast<std::uint32_t>(storageColumn);
}
inline int KeyRow(std::uint64_t key) { return static_cast<int>(key >> 32); }
inline int KeyColumn(std::uint64_t key) { return static_cast<int>(key & 0xFFFFFFFFu); }

// One value per cell that has one: an open-addressing table (linear probing, tombstones on
// erase), since a node per value would cost an allocation for each of 100k header cells.
template <class T>
class SparseCells {
 public:
  const T* Find(std::uint64_t key) const {
    if (keys_.empty()) return nullptr;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) return &values_[i];
      if (keys_[i] == kEmpty) return nullptr;
    }
  }
  void Set(std::uint64_t key, T value) {
    if ((used_ + 1) * 4 > keys_.size() * 3) Grow();
    std::size_t tomb = kNone;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) {
        values_[i] = std::move(value);
        return;
      }
      if (keys_[i] == kTomb && tomb == kNone) tomb = i;
      if (keys_[i] == kEmpty) {
        const std::size_t at = tomb == kNone ? i : tomb;
        if (at == i) ++used_;
        keys_[at] = key;
        values_[at] = std::move(value);
        ++size_;
        return;
      }
    }
  }
  void Erase(std::uint64_t key) {
    if (keys_.empty()) return;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) {
        keys_[i] = kTomb;
        values_[i] = T();
        --size_;
        return;
      }
      if (keys_[i] == kEmpty) return;
    }
  }
  void Clear() { *this = SparseCells(); }
  std::size_t Size() const { return size_; }

  template <class F>
  void ForEach(F f) const {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] < kTomb) f(keys_[i], values_[i]);
    }
  }

  // Moves every value to the key that newKey gives it; values given no key are dropped.
  template <class NewKey>
  void Rekey(NewKey newKey) {
    SparseCells moved;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] >= kTomb) continue;
      if (std::optional<std::uint64_t> to = newKey(keys_[i])) moved.Set(*to, std::move(values_[i]));
    }
    *this = std::move(moved);
  }

 private:
  // Cell keys never reach these: a row or column number has 31 bits.
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  static constexpr std::uint64_t kTomb = kEmpty - 1;
  static constexpr std::size_t kNone = ~std::size_t{0};

  std::size_t Slot(std::uint64_t key) const {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
  }
  void Grow() {
    const std::size_t capacity = keys_.empty() ? 16 : (size_ * 4 > keys_.size() ? keys_.size() * 2 : keys_.size());
    std::vector<std::uint64_t> keys(capacity, kEmpty);
    std::vector<T> values(capacity);
    keys.swap(keys_);
    values.swap(values_);
    mask_ = capacity - 1;
    shift_ = 64 - std::countr_zero(capacity);
    used_ = size_ = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] < kTomb) Set(keys[i], std::move(values[i]));
    }
  }

  std::vector<std::uint64_t> keys_;
  std::vector<T> values_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t size_ = 0;  // values held
  std::size_t used_ = 0;  // slots not empty, tombstones included
};

// The values of one kind for every cell that has one. The cells of storage column 0, the fixed
// column of a grid that has one, are held densely by storage row, since a matrix gives every
// row header a title, a handle, a font and a format; all other cells are sparse.
template <class T>
class CellValues {
 public:
  const T* Find(std::uint64_t key) const {
    if (KeyColumn(key) != 0) return sparse_.Find(key);
    const std::size_t row = static_cast<std::size_t>(KeyRow(key));
    return row < present_.size() && present_[row] ? &dense_[row] : nullptr;
  }
  void Set(std::uint64_t key, T value) {
    if (KeyColumn(key) != 0) return sparse_.Set(key, std::move(value));
    const std::size_t row = static_cast<std::size_t>(KeyRow(key));
    if (row >= present_.size()) {
      present_.resize(row + 1, 0);
      dense_.resize(row + 1);
    }
    denseSize_ += !present_[row];
    present_[row] = 1;
    dense_[row] = std::move(value);
  }
  void Erase(std::uint64_t key) {
    if (KeyColumn(key) != 0) return sparse_.Erase(key);
    const std::size_t row = static_cast<std::size_t>(KeyRow(key));
    if (row >= present_.size() || !present_[row]) return;
    present_[row] = 0;
    dense_[row] = T();
    --denseSize_;
  }
  void Clear() { *this = CellValues(); }
  std::size_t Size() const { return denseSize_ + sparse_.Size(); }
  // Room for the fixed column's values of `rows` storage rows, taken in one piece.
  void ReserveRows(std::size_t rows) {
    dense_.reserve(rows);
    present_.reserve(rows);
  }

  template <class F>
  void ForEach(F f) const {
    for (std::size_t row = 0; row < present_.size(); ++row) {
      if (present_[row]) f(CellKeyOf(static_cast<int>(row), 0), dense_[row]);
    }
    sparse_.ForEach(f);
  }

  template <class NewKey>
  void Rekey(NewKey newKey) {
    CellValues moved;
    ForEach([&](std::uint64_t key, const T& value) {
      if (std::optional<std::uint64_t> to = newKey(key)) moved.Set(*to, value);
    });
    *this = std::move(moved);
  }

 private:
  std::vector<T> dense_;
  std::vector<char> present_;
  std::size_t denseSize_ = 0;
  SparseCells<T> sparse_;
};

}  // namespace valdo::ui
