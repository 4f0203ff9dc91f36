// A process-wide callback that may be swapped while other threads call it.
#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace valdo::win {

template <typename Function>
class Replaceable {
 public:
  // The current callback; null while the default applies.
  std::shared_ptr<const Function> Get() const {
    std::lock_guard lock(mutex_);
    return current_;
  }
  // Installs next (an empty one restores the default) and returns the previous callback.
  Function Set(Function next) {
    auto fresh = next ? std::make_shared<const Function>(std::move(next)) : nullptr;
    std::lock_guard lock(mutex_);
    std::shared_ptr<const Function> previous = std::exchange(current_, std::move(fresh));
    return previous ? *previous : Function{};
  }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const Function> current_;
};

}  // namespace valdo::win
