// Fills the factories of the attribute, category and relationship trees and of the custom
// tree dialog.
#pragma once

namespace dorvane {

struct ProgramRegistry;

void RegisterSideTrees(ProgramRegistry& registry);

}  // namespace dorvane
