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
  attempt.reversed = true;
  source.DeleteRelation(targetId);
  attempt.done = source.AddRelation(targetId, 0);
  if (attempt.done) return attempt;
  attempt.error = source.GetLastError();
  const int32_t sourceId = source.get_TLAID();
  if (!target || !target->AddRelation(sourceId, 0)) {
    attempt.restoreFailed = true;
    attempt.restoreError = target ? target->GetLastError() : std::string();
  }
  return attempt;
}

}  // namespace dorvane
