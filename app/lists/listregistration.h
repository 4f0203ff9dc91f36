// The list part's registration: a provider for every list command of the main window, each
// with the services of the window it opens in, and the Search Tree command's result list.
#pragma once

namespace dorvane {

class CMainFrame;
struct ListServices;
struct ProgramRegistry;

void RegisterLists(ProgramRegistry& registry);
// The services the providers of the window's lists borrow; they live as long as the window.
const ListServices& ListServicesOf(CMainFrame& frame);

}  // namespace dorvane
