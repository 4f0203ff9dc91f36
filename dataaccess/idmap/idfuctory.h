// IDFuctory: element handles (TLAID) and the two-way map between each handle and the key by
// which the modelling tool knows the object.
//
// A tool key is an integer (the tool's numeric ID) or a text; an integer key and a text of the
// same digits are different keys, texts compare exactly. Every object type has its own slot:
// a running number and the two maps; the same key under two types gives two handles. A handle
// is the running number OR the type bits; numbers start at 1 after Reset and are never issued
// twice before the next Reset (a removed handle's number stays used). The running number has
// 24 bits: a type that would issue more raises Overflow, so a handle never carries a wrong type.
// A type or handle without a slot (type bits 0, above the slots, or before the first Reset)
// raises, except GetTLID, a pure lookup. Nothing is caught here: failures reach the caller.
// One thread uses it (the library's thread); nothing is locked.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/com/variant.h"
#include "tessaly/types.h"

namespace tessaly::IDFuctory {

using ToolKey = std::variant<int32_t, std::string>;

// The key a variant holds: an integer (16 or 32 bits) or a text; raises Type mismatch otherwise.
ToolKey KeyFromVariant(const valdo::com::Variant& value);

// Makes typeCount slots (the open passes TypeMax) with counter 0 and empty maps.
void Reset(int16_t typeCount);
// The handle mapped to the key, or a new one.
TLAID NewTLAID(int32_t objectType, const ToolKey& key);
// Gives a mapped handle a new key (its place in the issue order stays). Raises error 1
// ("IDFuctory::SetTLID error" logged) for a handle that is not mapped, and when another handle
// of the type holds the new key; the maps do not change then.
void SetTLID(TLAID tlaid, const ToolKey& key);
// SetTLID for the key of the row the handle's object has just stored. The tool keeps those keys
// unique, so another handle that still holds the key is stale (its row's key was changed
// outside after it was read) and is forgotten instead of refusing the key.
void SetStoredTLID(TLAID tlaid, const ToolKey& key);
// Forgets the handle; a handle that is not mapped changes nothing.
void RemoveTLAID(TLAID tlaid);
// The handle's key, or the integer 0 for a handle that is not mapped.
valdo::com::Variant GetTLID(TLAID tlaid);
// The handles of the type in use, in the order they were issued.
std::vector<TLAID> GetTLAIDsOfType(int32_t objectType);
bool ExistsTLID(int32_t objectType, const ToolKey& key);

}  // namespace tessaly::IDFuctory
