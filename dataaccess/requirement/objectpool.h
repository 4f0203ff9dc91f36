// ObjectPool: memory for many objects of one size, in blocks of one large page each.
//
// A project holds a hundred thousand requirements or more, each about a kilobyte: past the
// heap's per-thread caches, every allocation of that size walked the heap's free lists, and
// its fresh memory came one small page at a time. Here an object is taken from a block's
// free slots or the block's untouched rest; a block whose objects are all gone is given back
// (one such is kept).
// Thread-safe.
#pragma once

#include <cstddef>
#include <mutex>

namespace tessaly {

class ObjectPool {
 public:
  explicit ObjectPool(size_t objectSize);
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // Room for one object of the pool's size; throws std::bad_alloc.
  void* Allocate();
  // Gives back room that Allocate answered.
  void Free(void* object) noexcept;

 private:
  struct Block;
  void Unlink(Block* block) noexcept;
  void LinkFirst(Block* block) noexcept;

  const size_t slot_;
  std::mutex mutex_;
  Block* withRoom_ = nullptr;  // the blocks that have a free slot or untouched room
  Block* spare_ = nullptr;     // an empty block kept
};

}  // namespace tessaly
