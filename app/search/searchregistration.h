// The find dialog offered to the main window's Find, Find Next and Find Previous.
#pragma once

namespace dorvane {

struct ProgramRegistry;

void RegisterSearch(ProgramRegistry& registry);

}  // namespace dorvane
