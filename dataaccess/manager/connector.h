// The binding of the connector library Quillet's two exports.
//
// The library is loaded by its file name (kConnectorFileName) from the folder of this module
// at the first call of an export, and each export is bound by name at its own first call; both
// stay bound. A missing library raises "File not found" (53), a missing export "Can't find DLL
// entry point" (453), in the calling member.
//   ConnectRepository: the modelling tool's repository object created with the tool's other
//                      add-ins held back (the caller owns the reference), or none.
//   CloseRepository:   the connector forgets its own pointer; answers 1.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/dispatch.h"

namespace tessaly::connector {

inline constexpr const char* kConnectorFileName = "Quillet.so";

// The exports' C signatures.
using ConnectRepositoryFn = valdo::com::IDispatch* (*)();
using CloseRepositoryFn = int32_t (*)();

valdo::com::ComPtr<valdo::com::IDispatch> ConnectRepository();
int32_t CloseRepository();

// Where the library is looked for.
std::string LibraryPath();

// Whether the exports are to be called: always once the connector is part of the build
// (TESSALY_CONNECTOR_IN_BUILD), a missing library then failing the call; before that only
// when a library lies at LibraryPath(), so that Init takes its fall-back of creating the
// repository itself.
bool Available();

}  // namespace tessaly::connector
