/*
 * Reduces field values and tag texts to 64-bit hashes, keeps those of the last read and compares
 * later values with them. Keep replaces the whole record and Forget empties it; while nothing is
 * recorded, the comparisons answer that a value has changed. MergeTags builds on them: a tag of
 * the own cache that still matches its recorded hash follows the stored cache, and one that does
 * not is left alone.
 */
#include "package/readstate.h"

#include <algorithm>

namespace tessaly {

namespace {

// FNV-1a over the bytes, then a final mix so that texts that differ in their last byte differ
// in every bit.
constexpr Fingerprint kOffset = 14695981039346656037ull;
constexpr Fingerprint kPrime = 1099511628211ull;

Fingerprint Mix(Fingerprint h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

Fingerprint Bytes(Fingerprint h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * kPrime;
  return h;
}

Fingerprint TagFingerprint(std::string_view name, std::string_view text) {
  Fingerprint h = Bytes(kOffset, name.data(), name.size());
  const size_t length = name.size();
  h = Bytes(h, &length, sizeof length);  // "ab"+"c" and "a"+"bc" differ
  return Mix(Bytes(h, text.data(), text.size()));
}

}  // namespace

Fingerprint FingerprintOf(std::string_view text) { return Mix(Bytes(kOffset, text.data(), text.size())); }
// The seed differs from those of text, double and pointer: the integer 0 and the double 0.0 are
// both eight zero bytes, yet their prints differ.
Fingerprint FingerprintOf(int64_t value) { return Mix(Bytes(kOffset ^ 1, &value, sizeof value)); }
Fingerprint FingerprintOf(double value) { return Mix(Bytes(kOffset ^ 2, &value, sizeof value)); }
Fingerprint FingerprintOf(const void* object) {
  const auto address = reinterpret_cast<uintptr_t>(object);
  return Mix(Bytes(kOffset ^ 3, &address, sizeof address));
}

void ReadState::Forget() {
  fields_ = {};
  ownCount_ = 0;
  stored_ = {};
  tags_ = {};
}

void ReadState::Keep(std::vector<Fingerprint> own, const std::vector<Fingerprint>& stored, const TagCache* tags) {
  fields_ = std::move(own);
  fields_.shrink_to_fit();
  ownCount_ = fields_.size();
  stored_.clear();
  // A stored list of another length, the empty one included, leaves stored_ empty, so
  // StoredUnchanged then compares with the own prints.
  if (stored.size() == ownCount_)
    for (size_t i = 0; i < ownCount_; ++i)
      if (stored[i] != fields_[i]) stored_.emplace_back(static_cast<uint32_t>(i), stored[i]);
  stored_.shrink_to_fit();
  tags_.clear();
  if (tags) {
    tags_.reserve(tags->Size());
    for (const auto& [name, text] : tags->Entries()) tags_.push_back(TagFingerprint(name, text));
    std::sort(tags_.begin(), tags_.end());
  }
  tags_.shrink_to_fit();
}

bool ReadState::Unchanged(size_t field, Fingerprint now) const { return field < ownCount_ && fields_[field] == now; }

bool ReadState::StoredUnchanged(size_t field, Fingerprint now) const {
  if (field >= ownCount_) return false;
  for (const auto& [at, print] : stored_)
    if (at == field) return print == now;
  return fields_[field] == now;
}

// Known() rests on the field count, so tags kept without a field count as nothing read.
bool ReadState::TagUnchanged(std::string_view name, std::string_view text) const {
  return Known() && std::binary_search(tags_.begin(), tags_.end(), TagFingerprint(name, text));
}

void MergeTags(TagCache& own, const TagCache& stored, const ReadState& read, bool (*unreadByStored)(std::string_view)) {
  if (!read.Known()) return;
  // Changes are gathered first, because Set and Remove on own would alter the entries this loop
  // walks.
  std::vector<std::string> gone;
  std::vector<std::pair<std::string, std::string>> taken;
  for (const auto& [name, text] : own.Entries()) {
    if (!read.TagUnchanged(name, text)) continue;
    const std::string* now = stored.Find(name);
    if (!now) {
      // A name the stored copy does not read is missing there for that reason alone, so its
      // absence removes nothing.
      if (!unreadByStored || !unreadByStored(name)) gone.push_back(name);
    } else if (*now != text) {
      taken.emplace_back(name, *now);
    }
  }
  for (auto& [name, text] : taken) own.Set(std::move(name), std::move(text));
  for (const std::string& name : gone) own.Remove(name);
}

}  // namespace tessaly
