// Numbers several files of the editor use: attribute numbers and string ids.
#pragma once

#include <cstdint>

namespace dorvane::editorids {

inline constexpr uint32_t kSummaryCaption = 174;
inline constexpr int32_t kIdAttribute = 177;
inline constexpr int32_t kStatusAttribute = 180;
inline constexpr int32_t kLockAttribute = 220;
inline constexpr uint32_t kFinishLocks = 241;
inline constexpr uint32_t kEnterSummary = 268;
inline constexpr int32_t kReviewRequiredAttribute = 365;
inline constexpr uint32_t kInternalErrorRestart = 377;
inline constexpr uint32_t kUnexpectedError = 502;
inline constexpr uint32_t kUnexpected = 502;
inline constexpr uint32_t kDiscardQuestion = 668;
inline constexpr uint32_t kNotANumber = 703;

}  // namespace dorvane::editorids
