// The document output's part of the main window: the Export Document dialog behind the menu
// commands "&RTF" and "&HTML".
#pragma once

namespace dorvane {

struct ProgramRegistry;

void RegisterDocumentOutput(ProgramRegistry& registry);

}  // namespace dorvane
