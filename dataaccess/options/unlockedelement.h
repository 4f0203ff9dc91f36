// An element of the tool unlocked for the writes below it: the information package's element
// is kept locked in the tool, so whatever unlocks it locks it again however the scope ends.
// Relock() is the ordinary end (its failure reaches the caller); a scope left by a failure
// locks again in the destructor, logging a failure of that as "<where> Relock". LockIfUnlocked
// is the lock of such an element where none is held: one locked already is not written again.
#pragma once

#include <string>
#include <utility>

#include "manager/errorhandler.h"
#include "modeltool/element.h"
#include "platform/com/unknown.h"

namespace tessaly {

class UnlockedElement {
 public:
  UnlockedElement(valdo::com::ComPtr<valdo::modeltool::IElement> element, std::string where)
      : element_(std::move(element)), where_(std::move(where)) {
    element_->put_Locked(false);
  }
  ~UnlockedElement() {
    if (element_) GuardStep(Handler{where_ + " Relock"}, [&] { element_->put_Locked(true); });
  }
  UnlockedElement(const UnlockedElement&) = delete;
  UnlockedElement& operator=(const UnlockedElement&) = delete;

  void Relock() {
    auto element = std::move(element_);
    element->put_Locked(true);
  }

 private:
  valdo::com::ComPtr<valdo::modeltool::IElement> element_;
  std::string where_;
};

inline void LockIfUnlocked(valdo::modeltool::IElement& element) {
  if (!element.get_Locked()) element.put_Locked(true);
}

}  // namespace tessaly
