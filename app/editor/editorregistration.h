// The requirement editor's registration with the main window: the editor pane of the
// three-pane layout and the stand-alone window for a new requirement.
#pragma once

namespace dorvane {

struct ProgramRegistry;

void RegisterEditor(ProgramRegistry& registry);

}  // namespace dorvane
