#include "data/relationreverse.h"

#include "tessaly/requirement.h"

namespace dorvane {

RelationAttempt AddRelationOrReverse(tessaly::_Requirement& source, tessaly::_Requirement* target, int32_t targetId,
                                     const std::function<bool()>& askReverse) {
  RelationAttempt attempt;
  attempt.done = source.AddRelation(targetId, 0);
  if (attempt.done) return attempt;
  attempt.error = source.GetLastError();
  if (attempt.error != "Defined Reverse" || !askReverse || !askReverse()) return attempt;
  if (!source.DeleteRelation(targetId)) {
    // Nothing was removed: the opposite relation stays as it was.
    attempt.error = source.GetLastError();
    return attempt;
  }
  attempt.reversed = true;
  attempt.done = source.AddRelation(targetId, 0);
  if (attempt.done) return attempt;
  attempt.error = source.GetLastError();
  const int32_t sourceId = source.get_TLAID();
  // "Defined Already": the old relation is there after all.
  if (!target || (!target->AddRelation(sourceId, 0) && target->GetLastError() != "Defined Already")) {
    attempt.restoreFailed = true;
    attempt.restoreError = target ? target->GetLastError() : std::string();
  }
  return attempt;
}

}  // namespace dorvane
