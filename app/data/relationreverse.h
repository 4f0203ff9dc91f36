// A relationship made by a drop: from the source requirement to the target, or, when only the
// opposite one exists and the user agrees, the opposite one turned round.
//
// The data layer refuses a relation while any relation joins the two, so turning one round
// deletes it first. When the new relation then fails, the old one is put back as it was (its
// direction, type, notes and tagged values), so a refused drop never loses what was there.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tessaly {
struct _Requirement;
}

namespace dorvane {

struct RelationAttempt {
  bool done = false;
  bool reversed = false;       // the opposite relation was deleted for this one
  std::string error;           // the source's GetLastError after the last failed add
  bool restoreFailed = false;  // the opposite relation could not be put back
  std::string restoreError;
};

// askReverse runs only on "Defined Reverse"; target may be null (nothing to put back then,
// which only a requirement deleted meanwhile can cause).
RelationAttempt AddRelationOrReverse(tessaly::_Requirement& source, tessaly::_Requirement* target, int32_t targetId,
                                     const std::function<bool()>& askReverse);

}  // namespace dorvane
