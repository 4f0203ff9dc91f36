/*
 * Lets one thread at a time through a process-wide lock that its owner may take again, with depth
 * counting the levels. Unlocked gives up every level for its lifetime, so other threads can enter,
 * and then takes the same number back.
 */
#include "modeltool/tool_apartment.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace valdo::modeltool {
namespace {

struct State {
  std::mutex mutex;
  std::condition_variable free;
  std::thread::id owner;
  int depth = 0;
};

State& Shared() {
  static State state;
  return state;
}

void Take(int depth) {
  State& s = Shared();
  std::unique_lock<std::mutex> guard(s.mutex);
  auto self = std::this_thread::get_id();
  if (s.depth > 0 && s.owner == self) {
    s.depth += depth;
    return;
  }
  s.free.wait(guard, [&] { return s.depth == 0; });
  s.owner = self;
  s.depth = depth;
}

// Gives up to `depth` levels (all when negative); answers how many were held.
int Give(int depth) {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.mutex);
  // A thread that does not own the lock gives up nothing, so Unlocked then has nothing to restore.
  if (s.depth == 0 || s.owner != std::this_thread::get_id()) return 0;
  int given = depth < 0 ? s.depth : depth;
  s.depth -= given;
  if (s.depth == 0) {
    s.owner = {};
    s.free.notify_one();
  }
  return given;
}

}  // namespace

ToolApartment::Lock::Lock() { Take(1); }
ToolApartment::Lock::~Lock() { Give(1); }

ToolApartment::Unlocked::Unlocked() : depth_(Give(-1)) {}
ToolApartment::Unlocked::~Unlocked() {
  if (depth_ > 0) Take(depth_);
}

}  // namespace valdo::modeltool
