#pragma once

namespace dorvane {
struct ProgramRegistry;
// The list import/export dialog of the File menu's CSV and EXCEL commands.
void RegisterListExchange(ProgramRegistry& registry);
}  // namespace dorvane
