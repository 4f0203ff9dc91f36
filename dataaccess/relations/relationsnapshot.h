// A held read of the relations of the whole project.
//
// A view that asks the related requirements of every requirement (the matrix, the relationship
// trees) holds the relations for the time of its build: the first GetRelatedRequirements after
// Hold(true) reads every relation connector at once, with the same filters the one-by-one
// read applies, and every later call of the build answers from it in place of a query (and its
// fingerprint query) per call. Hold(false) drops the read; the next hold reads anew, so a build
// never sees the relations of an earlier one. While held, the log monitor is looked up for the
// first log line only (valdo::win::LogMonitorLookupHold). Used on the library's thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tessaly {
class LastError;
}

namespace tessaly::RelationSnapshot {

void Hold(bool hold);
bool Held();

// The element IDs at the other end of the relations of one element as the query of
// GetRelatedRequirements gives them for the kind (its incoming and Dirty bits), in connector
// order; reads the project, for every kind at once, at the first call of a hold. None when that
// read's answer does not parse (the reason kept in last; the next call reads again). Only while
// held; the span lasts until the hold ends.
std::optional<std::span<const int32_t>> OtherEnds(int32_t elementId, int32_t reqType, LastError& last);

}  // namespace tessaly::RelationSnapshot
