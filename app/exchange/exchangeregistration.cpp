/*
 * Installs the factory that opens the list import/export dialog: it turns the chosen mode into a
 * direction and a format, hands over the frame's pages and hooks, and runs the dialog modally.
 */
#include "exchange/exchangeregistration.h"

#include "exchange/inoutlistdialog.h"
#include "lists/listregistration.h"
#include "lists/listservices.h"
#include "shell/commands/deletecontroller.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/programs/programcommands.h"

namespace dorvane {

void RegisterListExchange(ProgramRegistry& registry) {
  registry.factories.listExchange = [](CMainFrame& frame, ListExchange mode) {
    if (!frame.Data()) return;
    // ImportCsv gives import and CSV, ExportExcel gives export and Excel, and another mode falls
    // to export and CSV.
    const int direction = mode == ListExchange::ImportCsv ? kExchangeImport : kExchangeExport;
    const int format = mode == ListExchange::ExportExcel ? kExchangeExcel : kExchangeCsv;
    CInoutListDialog dialog(direction, format, *frame.Data(), frame.Session(), &frame);
    const SheetList& pages = frame.GetMainView()->Sheets();
    // The pages and hooks must be set before DoModal, because showing the dialog fills its tab box
    // from the pages.
    dialog.SetListPages(&pages, pages.Current());
    dialog.m_importHooks.selectedTreeElement = [&frame] { return frame.GetCurrentTreeItem(); };
    dialog.m_importHooks.deleteElement = [&frame](int32_t element) { DeleteItems(frame, element, kDeleteSingle); };
    dialog.m_importHooks.detailRtf = ListServicesOf(frame).detailRtf;
    dialog.m_importHooks.importFinished = [&frame] {
      CDorvaneHint hint;
      frame.UpdateAllViews(hint::kRowsImported, &hint);
    };
    dialog.m_openFile = [&frame](const std::string& path) { ProgramCommands::Of(frame).OpenFileLink(path); };
    dialog.DoModal();
  };
}

}  // namespace dorvane
