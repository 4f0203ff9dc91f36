// ReadState: what an object of the library read from the project, kept as one fingerprint per
// field and per tagged value. Two users of one project each hold a working copy; a save writes
// the values its own user changed since the read and, for every other value, what it finds
// stored at the save, so that it never puts back what the other user changed meanwhile.
//
// A fingerprint is 64 bits: a copy of every text read would double the memory of an open
// project, and a value that comes back to what was read by chance counts as unchanged only
// when its 64-bit hash collides with the old one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/tagcache.h"

namespace tessaly {

using Fingerprint = uint64_t;

Fingerprint FingerprintOf(std::string_view text);
Fingerprint FingerprintOf(int64_t value);
Fingerprint FingerprintOf(double value);
inline Fingerprint FingerprintOf(bool value) { return FingerprintOf(int64_t{value ? 1 : 0}); }
inline Fingerprint FingerprintOf(int32_t value) { return FingerprintOf(int64_t{value}); }
inline Fingerprint FingerprintOf(const std::string& text) { return FingerprintOf(std::string_view(text)); }
inline Fingerprint FingerprintOf(const char* text) { return FingerprintOf(std::string_view(text)); }
Fingerprint FingerprintOf(const void* object);

class ReadState {
 public:
  // Nothing read: every value counts as the user's own (a new object, or one filled by hand).
  bool Known() const { return ownCount_ != 0; }
  void Forget();
  // The fields' fingerprints in the order of the owner's field table: as the object holds them,
  // and as a load of the stored element reads them (empty: the same), and its tags.
  void Keep(std::vector<Fingerprint> own, const std::vector<Fingerprint>& stored, const TagCache* tags);
  // Whether field (its position in the owner's table) still holds the value read.
  bool Unchanged(size_t field, Fingerprint now) const;
  // Whether a load of the stored element still reads field as it did.
  bool StoredUnchanged(size_t field, Fingerprint now) const;
  bool TagUnchanged(std::string_view name, std::string_view text) const;

 private:
  std::vector<Fingerprint> fields_;
  size_t ownCount_ = 0;
  // The stored fingerprints that differ from the own ones, by field: few or none.
  std::vector<std::pair<uint32_t, Fingerprint>> stored_;
  // Sorted fingerprints of name and text together.
  std::vector<Fingerprint> tags_;
};

// The tags of own that still hold what was read take the stored text, or leave the cache
// when the stored element no longer has them (unless unreadByStored says the stored copy does
// not read that name): the save then writes the user's own tags and the others as stored.
void MergeTags(TagCache& own, const TagCache& stored, const ReadState& read,
               bool (*unreadByStored)(std::string_view) = nullptr);

// Whether a save takes the stored value of field: its user has not changed it since the read,
// and another user has.
inline bool TakesStored(const ReadState& read, size_t field, Fingerprint own, Fingerprint stored) {
  return read.Unchanged(field, own) && !read.StoredUnchanged(field, stored);
}

}  // namespace tessaly
