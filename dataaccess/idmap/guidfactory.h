// GUIDFactory: new GUID texts for the rows the library inserts itself.
//
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 38 characters, upper-case hexadecimal, every
// field zero-padded. When no GUID can be made, "GUIDFactory::GetGUID !=0 " and the reason are
// logged and the text is empty. Stateless; thread-safe.
#pragma once

#include <string>

namespace tessaly::GUIDFactory {

std::string GetGUID();

}  // namespace tessaly::GUIDFactory
