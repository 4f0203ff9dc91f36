// A row of the report control: it owns its cells, addressed by index (a column shows the cell
// of its item index), and may colour all of them before each draw. Records are owned by the
// control once added; UI thread only.
//
// Cells made with add<Item>() live in storage of the record itself, a few blocks per record
// rather than one allocation per cell, which is what keeps filling 100k rows of many cells
// fast; cells handed over with addItem() keep their own allocation. A record may put off making
// its cells until one is first asked for (deferItems), so that rows never shown cost none.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "ui/report/reportrecorditem.h"

namespace valdo::ui {

class ReportRecord {
 public:
  ReportRecord();
  virtual ~ReportRecord();
  ReportRecord(const ReportRecord&) = delete;
  ReportRecord& operator=(const ReportRecord&) = delete;

  // Appends a cell and answers it.
  ReportRecordItem* addItem(std::unique_ptr<ReportRecordItem> item);
  // Makes a cell in the record's own storage and appends it.
  template <class Item, class... Args>
  Item* add(Args&&... args) {
    static_assert(std::is_base_of_v<ReportRecordItem, Item>);
    static_assert(alignof(Item) <= alignof(std::max_align_t));
    if (itemsDeferred_) makeDeferredItems();
    reserveSlot();
    void* place = allocateItem(sizeof(Item), alignof(Item));
    Item* item = new (place) Item(std::forward<Args>(args)...);
    items_.push_back(item);
    return item;
  }
  // Room for count more cells taking bytes in all (roomFor of each), so that a row that knows
  // its cells before it makes them takes one block of their size rather than blocks that
  // double; a call before the first cell makes the first block that size.
  void reserveItems(size_t count, size_t bytes);
  template <class Item>
  static constexpr size_t roomFor() {
    constexpr size_t align = alignof(std::max_align_t);
    return (sizeof(Item) + align - 1) / align * align;
  }
  // Null when there is no cell at that index.
  ReportRecordItem* item(int index) const {
    if (itemsDeferred_) makeDeferredItems();
    return index >= 0 && index < itemCount() ? items_[static_cast<size_t>(index)] : nullptr;
  }
  int itemCount() const {
    if (itemsDeferred_) makeDeferredItems();
    return static_cast<int>(items_.size());
  }
  // Also drops a deferral: the record has no cells until it makes new ones.
  void removeAllItems();
  // The record put off making its cells and none was asked for since.
  bool itemsDeferred() const { return itemsDeferred_; }
  // Whether there is a cell at that index and it is editable; a record that puts off its cells
  // answers without making them.
  virtual bool isItemEditable(int index) const {
    const ReportRecordItem* cell = item(index);
    return cell && cell->isEditable();
  }

  // A record that is not editable makes every cell of the row read-only.
  bool isEditable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }

  // Asked after the cell's own metrics, before every draw of one of the row's cells.
  virtual void getItemMetrics(const ReportItemArgs& args, ReportItemMetrics& metrics) const;

  // The control that holds the record (null before it is added) and the record's position in
  // the shown order (-1 while not shown).
  ReportControl* control() const { return control_; }
  int rowIndex() const;

 protected:
  // The record makes its cells in createDeferredItems() when a cell or the count is first asked
  // for, or one is added, rather than now.
  void deferItems() { itemsDeferred_ = true; }
  virtual void createDeferredItems() {}

 private:
  void makeDeferredItems() const;
  friend class ReportControl;
  struct Block;
  void* allocateItem(size_t size, size_t align);
  void addBlock(size_t capacity);
  void reserveSlot();
  // Whether a cell was made by add(): destroyed in place, its storage goes with the record.
  bool inBlock(const ReportRecordItem* item) const;

  std::vector<ReportRecordItem*> items_;
  Block* blocks_ = nullptr;
  ReportControl* control_ = nullptr;
  int row_ = -1;   // slot in the control's shown rows
  int held_ = -1;  // slot in the control's records
  bool editable_ = true;
  bool removed_ = false;
  bool itemsDeferred_ = false;
};

}  // namespace valdo::ui
