/*
 * Gives report cells their default behavior and gives a record the storage for its cells. A cell
 * lies either in a block owned by the record, in space handed out by allocateItem, or on the heap,
 * passed in through addItem. Both kinds stand in items_, and inBlock tells them apart when
 * removeAllItems destroys them. Deferred cells are created before addItem appends another, so
 * their positions come first.
 */
#include "ui/report/reportrecorditem.h"

#include "ui/report/reportrecord.h"

#include <algorithm>
#include <cstdint>

namespace valdo::ui {

ReportRecordItem::~ReportRecordItem() = default;

QString ReportRecordItem::caption() const { return {}; }

int ReportRecordItem::compare(const ReportRecordItem& other) const {
  return caption().compare(other.caption(), Qt::CaseInsensitive);
}

void ReportRecordItem::getItemMetrics(const ReportItemArgs&, ReportItemMetrics& metrics) const {
  if (iconIndex_ >= 0) metrics.iconIndex = iconIndex_;
}

bool ReportRecordItem::onClick(const ReportItemArgs&) { return false; }

bool ReportRecordItem::onRequestEdit(const ReportItemArgs&) { return true; }

void ReportRecordItem::onEditChanged(const ReportItemArgs&, const QString&) {}

void ReportRecordItem::onEditCanceled(const ReportItemArgs&) {}

// Storage for cells, chained newest first; its bytes follow the header.
struct alignas(std::max_align_t) ReportRecord::Block {
  Block* next;
  size_t capacity;
  size_t used;
  // The header's size is a multiple of its alignment, so the first byte after it suits any type up
  // to max_align_t.
  std::byte* data() { return reinterpret_cast<std::byte*>(this + 1); }
};

namespace {

// Room for a row of about fifteen text cells in one block.
constexpr size_t kFirstBlock = 640;

}  // namespace

ReportRecord::ReportRecord() = default;

ReportRecord::~ReportRecord() {
  removeAllItems();
  // removeAllItems keeps one block for reuse, so it has to be freed here.
  for (Block* block = blocks_; block;) {
    Block* next = block->next;
    ::operator delete(block);
    block = next;
  }
}

void ReportRecord::removeAllItems() {
  itemsDeferred_ = false;
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    // A cell in a block gets only its destructor call, as its memory goes with the block; this
    // must be decided while the blocks still exist.
    if (inBlock(*it))
      (*it)->~ReportRecordItem();
    else
      delete *it;
  }
  items_.clear();
  // Keep the newest (largest) block for the cells made next.
  if (!blocks_) return;
  for (Block* block = blocks_->next; block;) {
    Block* next = block->next;
    ::operator delete(block);
    block = next;
  }
  blocks_->next = nullptr;
  blocks_->used = 0;
}

// Returns raw storage and tries the newest block only. With used 40 and align 16 the start is (40
// + 15) / 16 * 16 = 48. Without reservations the blocks grow 640, 1280, 2560, or more for a larger
// cell.
void* ReportRecord::allocateItem(size_t size, size_t align) {
  auto fits = [&](Block* block) {
    const size_t start = (block->used + align - 1) / align * align;
    return start + size <= block->capacity ? start : SIZE_MAX;
  };
  size_t start = blocks_ ? fits(blocks_) : SIZE_MAX;
  if (start == SIZE_MAX) {
    addBlock(std::max({kFirstBlock, blocks_ ? 2 * blocks_->capacity : size_t{0}, size + align}));
    start = 0;
  }
  blocks_->used = start + size;
  return blocks_->data() + start;
}

void ReportRecord::addBlock(size_t capacity) {
  static_assert(sizeof(Block) % alignof(std::max_align_t) == 0);
  auto* block = static_cast<Block*>(::operator new(sizeof(Block) + capacity));
  block->next = blocks_;
  block->capacity = capacity;
  block->used = 0;
  blocks_ = block;
}

void ReportRecord::reserveItems(size_t count, size_t bytes) {
  items_.reserve(items_.size() + count);
  if (bytes == 0 || (blocks_ && blocks_->capacity - blocks_->used >= bytes)) return;
  addBlock(bytes);
}

void ReportRecord::reserveSlot() {
  if (items_.size() == items_.capacity())
    items_.reserve(std::max<size_t>(16, 2 * items_.capacity()));
}

void ReportRecord::makeDeferredItems() const {
  // Records are made on the heap and owned by the control, never const themselves.
  auto* self = const_cast<ReportRecord*>(this);
  // Cleared first: addItem tests this flag and would otherwise call back in here without end.
  self->itemsDeferred_ = false;
  self->createDeferredItems();
}

ReportRecordItem* ReportRecord::addItem(std::unique_ptr<ReportRecordItem> item) {
  if (itemsDeferred_) makeDeferredItems();
  // Growing before the push means that a failed allocation leaves the cell with its unique_ptr.
  reserveSlot();
  items_.push_back(item.get());
  return item.release();
}

bool ReportRecord::inBlock(const ReportRecordItem* item) const {
  const auto* address = reinterpret_cast<const std::byte*>(item);
  for (Block* block = blocks_; block; block = block->next)
    if (address >= block->data() && address < block->data() + block->capacity) return true;
  return false;
}

void ReportRecord::getItemMetrics(const ReportItemArgs&, ReportItemMetrics&) const {}

}  // namespace valdo::ui
