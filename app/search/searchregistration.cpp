#include "search/searchregistration.h"

#include "search/searchreqdialog.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

void RegisterSearch(ProgramRegistry& registry) {
  // No parent: the frame keeps the dialog between Find and Find Next and hands itself to Run.
  registry.factories.findDialog = [](CMainFrame& frame) -> std::unique_ptr<ListFindDialog> {
    return std::make_unique<CSearchReqDialog>(kFindMode, frame.Session());
  };
}

}  // namespace dorvane
