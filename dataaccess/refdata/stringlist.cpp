/*
 * Holds texts that library code adds and the dispatch interface reads. Initialize must come first,
 * since the other calls on the items fail without it; calling it again empties the list.
 */
#include "refdata/stringlist.h"

namespace tessaly {

std::string StringList::GetLastError() { return last_.Text(); }

std::string StringList::GetAt(int32_t index) {
  return Guard(Handler{"StringList::GetAt", &last_}, std::string(), [&] {
    // An index equal to the size is let through: with two items, 2 gives the empty text and 3
    // raises.
    if (!items_ || index < 0 || index > static_cast<int32_t>(items_->size())) Raise(kErrSubscript);
    last_.Clear();
    return index == static_cast<int32_t>(items_->size()) ? std::string() : (*items_)[index];
  });
}

int32_t StringList::Count() {
  // There is no Guard here, so the error reaches the caller.
  if (!items_) Raise(kErrSubscript);
  last_.Clear();
  return static_cast<int32_t>(items_->size());
}

bool StringList::Initialize() {
  return Guard(Handler{"StringList::Initialize", &last_}, false, [&] {
    items_.emplace();
    last_.Clear();
    return true;
  });
}

bool StringList::Add(const std::string& text) {
  return Guard(Handler{"StringList::Add", &last_}, false, [&] {
    if (!items_) Raise(kErrSubscript);
    items_->push_back(text);
    last_.Clear();
    return true;
  });
}

const com::DispatchTable<StringList>& StringList::Table() {
  static const com::DispatchTable<StringList> table{
      com::Method("GetLastError", 1, &StringList::GetLastError),
      com::Method("GetAt", 2, &StringList::GetAt),
      com::Method("Count", 3, &StringList::Count),
  };
  return table;
}

}  // namespace tessaly
