// DataFactory: the identity map, one wrapper object per element handle while a project is
// open.
//
// The map holds a counted reference to every registered object, so each lives at least until
// the map is replaced. Builders use one pattern: GetByTLAID; when it answers none, create the
// wrapper, fill it and RegisterObject it; then use the object found or made. The map does not
// exist before the first open; every open replaces it (ResetObjectCache), close leaves it.
#pragma once

#include "platform/com/dispatch.h"
#include "tessaly/types.h"

namespace tessaly::DataFactory {

namespace com = valdo::com;

// Replaces the map by a new, empty one; true.
bool ResetObjectCache();

// Stores the object under its TLAID property (read by name), replacing an object registered
// under the same handle; true. Raises before the first open.
bool RegisterObject(const com::ComPtr<com::IDispatch>& object);

// The object registered under the handle, or none. Never raises: a failure (no map before
// the first open) writes the error line and answers none.
com::ComPtr<com::IDispatch> GetByTLAID(TLAID tlaid);

}  // namespace tessaly::DataFactory
