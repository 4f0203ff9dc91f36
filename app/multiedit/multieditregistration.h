// The multi-selection dialogs' place in the main window: the factories of the attributes
// dialog over checked requirements and of the category dialog.
#pragma once

namespace dorvane {

struct ProgramRegistry;

void RegisterMultiEdit(ProgramRegistry& registry);

}  // namespace dorvane
