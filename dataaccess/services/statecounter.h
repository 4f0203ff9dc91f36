// StateCounter: the status statistics of a package subtree (how many requirements it holds,
// how many are updated today, past due, locked, approved ... and how many relations, files,
// assignments, tests and comments they have), counted by SQL over the direct connection when
// the project has one, else through the tool's SQL query call; both give the same counts.
//
// A counter lives for one count. A failing statement ends the counting with the counts made so
// far (logged "Counter::CountStateUsedConn ErrHandler2 " or "... CountStateUseRepository ...");
// nothing is raised. Counts are 64-bit. Used on the manager's thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessaly {

class StateCounter {
 public:
  // Counts the requirements of the package (the tool's package ID) and of all packages below.
  void CountState(int32_t packageId);
  // "C312=n,...,C317=n,C320=[type=n,...],C321=[status=n,...],".
  std::string GetDataAsString() const;

  // A counting path (the direct connection or the tool's SQL query call).
  class Source;

 private:
  void Count(Source& source, int32_t packageId);

  // In the order of the statistics text: C312 C313 C314 C315 C564 C400 C401 C402 C319 C492
  // C318 C316 C565 C317.
  int64_t counts_[14] = {};
  std::vector<std::pair<std::string, int64_t>> byType_, byStatus_;
};

}  // namespace tessaly
