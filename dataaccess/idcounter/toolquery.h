// The modelling tool's answer to one select, for readers that treat an answer that does not
// parse as a case of their own rather than as an error.
#pragma once

#include <string>

#include "manager/queryxml.h"

namespace tessaly {

// parsed is false (and the result empty) when the answer does not parse; a failure of the
// query call itself raises.
GlobalFunctions::QueryResult ToolQuery(const std::string& sql, bool& parsed);

}  // namespace tessaly
