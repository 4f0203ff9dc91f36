#include "requirement/objectpool.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace tessaly {

namespace {

constexpr size_t kBlockSize = size_t{2} << 20;

// A block aligned to its own size, so that it can be one large page and an object finds its
// block by its address.
void* MapBlock() {
  void* raw = ::mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  char* at = static_cast<char*>(raw);
  char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(at) + kBlockSize - 1) & ~(kBlockSize - 1));
  if (block > at) ::munmap(at, static_cast<size_t>(block - at));
  char* tail = block + kBlockSize;
  if (at + 2 * kBlockSize > tail) ::munmap(tail, static_cast<size_t>(at + 2 * kBlockSize - tail));
  ::madvise(block, kBlockSize, MADV_HUGEPAGE);
  return block;
}

}  // namespace

struct ObjectPool::Block {
  Block* previous = nullptr;
  Block* next = nullptr;
  void* freeSlot = nullptr;  // the freed slots, each holding the next one's address
  char* untouched;
  size_t live = 0;
  bool linked = false;
  explicit Block(size_t slot) : untouched(reinterpret_cast<char*>(this) + (sizeof(Block) + slot - 1) / slot * slot) {}
  bool HasRoom(size_t slot) const {
    return freeSlot || untouched + slot <= reinterpret_cast<const char*>(this) + kBlockSize;
  }
};

ObjectPool::ObjectPool(size_t objectSize)
    : slot_((objectSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t)) {}

void ObjectPool::Unlink(Block* block) noexcept {
  (block->previous ? block->previous->next : withRoom_) = block->next;
  if (block->next) block->next->previous = block->previous;
  block->previous = block->next = nullptr;
  block->linked = false;
}

void ObjectPool::LinkFirst(Block* block) noexcept {
  block->next = withRoom_;
  if (withRoom_) withRoom_->previous = block;
  withRoom_ = block;
  block->linked = true;
}

void* ObjectPool::Allocate() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!withRoom_) LinkFirst(new (MapBlock()) Block(slot_));
  Block* block = withRoom_;
  void* object;
  if (block->freeSlot) {
    object = block->freeSlot;
    block->freeSlot = *static_cast<void**>(object);
  } else {
    object = block->untouched;
    block->untouched += slot_;
  }
  if (block->live++ == 0 && block == spare_) spare_ = nullptr;
  if (!block->HasRoom(slot_)) Unlink(block);
  return object;
}

void ObjectPool::Free(void* object) noexcept {
  if (!object) return;
  std::lock_guard<std::mutex> lock(mutex_);
  auto* block = reinterpret_cast<Block*>(reinterpret_cast<uintptr_t>(object) & ~(kBlockSize - 1));
  *static_cast<void**>(object) = block->freeSlot;
  block->freeSlot = object;
  if (!block->linked) LinkFirst(block);
  if (--block->live != 0) return;
  // One empty block stays, so that an object made and dropped in turn maps no block each time.
  if (!spare_) {
    spare_ = block;
    return;
  }
  Unlink(block);
  ::munmap(block, kBlockSize);
}

}  // namespace tessaly
