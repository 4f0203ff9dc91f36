#pragma once

namespace dorvane {
struct ProgramRegistry;
// The matrix windows of the main frame's five matrix commands.
void RegisterMatrix(ProgramRegistry& registry);
}  // namespace dorvane
