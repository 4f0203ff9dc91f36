// The list part's registration: a provider for every list command of the main window, each
// with the services of the window it opens in, and the Search Tree command's result list.
#pragma once

namespace dorvane {

struct ProgramRegistry;

void RegisterLists(ProgramRegistry& registry);

}  // namespace dorvane
