// TrashAccess: the trash package opened for one move and locked again on every way out.
//
// The trash package's element stays locked in the tool; a move into or out of the trash
// clears the flag (and, with user security, takes the user lock of the trash package) and
// must put both back whether the move succeeds or fails midway.
#pragma once

#include <cstdint>

namespace tessaly {

class TrashAccess {
 public:
  TrashAccess() = default;
  TrashAccess(const TrashAccess&) = delete;
  TrashAccess& operator=(const TrashAccess&) = delete;
  ~TrashAccess() { CloseQuietly(); }

  // With user security the user lock of the trash package, then its element unlocked.
  void Open();
  // The element locked again and the user lock released; nothing when not opened.
  void Close();
  // Close for failure paths: a failure here is passed over (the first failure is reported).
  void CloseQuietly() noexcept;
  bool IsOpen() const { return opened_; }

  // The trash package's tool ID; 0 when the project has none.
  static int32_t TrashPackageId();

 private:
  bool opened_ = false;
};

}  // namespace tessaly
