// The requirement editor's registration with the main window: the editor pane of the
// three-pane layout and the stand-alone requirement window.
#pragma once

namespace dorvane {

struct ProgramRegistry;

void RegisterEditor(ProgramRegistry& registry);

}  // namespace dorvane
