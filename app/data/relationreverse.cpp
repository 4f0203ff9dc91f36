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
  // What is deleted for the new relation, kept to be put back as it was: its type, notes and
  // tagged values are no part of a new one.
  const std::string before = source.GetRelationRecord(targetId);
  if (before.empty() || !source.DeleteRelation(targetId)) {
    // Nothing was removed: the opposite relation stays as it was.
    if (const std::string error = source.GetLastError(); !error.empty()) attempt.error = error;
    return attempt;
  }
  attempt.reversed = true;
  attempt.done = source.AddRelation(targetId, 0);
  if (attempt.done) return attempt;
  attempt.error = source.GetLastError();
  if (!target || !source.RestoreRelations(before)) {
    attempt.restoreFailed = true;
    attempt.restoreError = target ? source.GetLastError() : std::string();
  }
  return attempt;
}

}  // namespace dorvane
