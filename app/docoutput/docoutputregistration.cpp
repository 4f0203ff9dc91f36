/*
 * Installs a factory that builds the export dialog on the frame's data and session and runs it
 * modally; package 0 keeps the dialog's default.
 */
#include "docoutput/docoutputregistration.h"

#include "docoutput/outdocumentdialog.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

void RegisterDocumentOutput(ProgramRegistry& registry) {
  registry.factories.documentOutput = [](CMainFrame& frame, int mode, int32_t package) {
    COutDocumentDialog dialog(*frame.Data(), frame.Session(), mode, &frame);
    if (package != 0) dialog.SetPackage(package);
    dialog.DoModal();
  };
}

}  // namespace dorvane
