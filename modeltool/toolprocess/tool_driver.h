// The driver of the tool process: one command line in, one reply line out.
//
// The tool process ("TL.App") reads commands from its standard input, one a line, and answers
// each with one line on its standard output: "OK", "OK <result>" or "ERROR <reason>". It stands
// in for the tool's user: each command does what the user's action would do in the tool and
// fires the add-in events that action fires. Texts in replies have CR, LF and TAB written as
// \r, \n and \t (a backslash as \\).
//
//   open <project string>         open a project (TL_FileOpen)
//   close                         close it (TL_FileClose)
//   newdiagram <packageID> <type> <name...>
//                                 add a diagram to the package and open it
//                                 (TL_OnPostNewDiagram with DiagramID);
//                                 "OK <diagramID> <1 when an add-in answered handled, else 0>"
//   opendiagram <diagramID>       open a diagram
//   drop <elementID> <x> <y>      drop an element from the project tree at (x, y) on the open
//                                 diagram: TL_OnPreDropFromTree (Type 4, ID, PositionX,
//                                 PositionY, DiagramID); an add-in answering false cancels it
//                                 ("OK cancelled"); otherwise the element's object is placed
//                                 with its top-left corner at (x, -y), 110 x 70, and
//                                 TL_OnPostNewDiagramObject (ID, DiagramID, InstanceID)
//                                 follows; "OK <instanceID>"
//   newobject <elementID>         place the element on the open diagram at (10, -10)
//                                 (TL_OnPostNewDiagramObject); "OK <instanceID>"
//   compartments <elementGUID>    TL_QueryAvailableCompartments, then TL_GetCompartmentData
//                                 (name, GUID, 4) of each add-in for the compartment it named;
//                                 "OK" followed by " <name>\t<data>" per answer
//   selections                    what add-ins selected in the tool (repository DISPID 63):
//                                 "OK" followed by " <Kind>:<ID>:<GUID>" per selection
//   addins                        what the add-in host loaded and held back:
//                                 "OK <status lines joined by " | ">"
//   dialog [title]                show a dialog box of class "#32770" titled "Tarvolin" (or the
//                                 title given) in place of the one shown before; "OK <handle>"
//   dialogkeys                    "OK <n>": the Enter keys (WM_KEYDOWN VK_RETURN) it received
//   closedialog                   close it
//   cover                         a window that takes the foreground over it; "OK <handle>"
//   foreground                    "OK <handle>": the window in front (0 when none)
//   mainwindow                    "OK <handle>": the tool's main window
//   pid                           "OK <process id>"
//   exit                          "OK"; the process then ends (end of input does the same)
//
// Every command runs under the tool's apartment lock (tool_apartment.h), so add-in threads
// that call into the tool meanwhile wait for it.
#pragma once

#include <memory>
#include <string>

#include "modeltool/repository.h"
#include "tool_dialogs.h"

namespace valdo::modeltool {

class ToolDriver {
 public:
  explicit ToolDriver(com::ComPtr<IRepository> repository);
  std::string Execute(const std::string& line);
  bool Done() const { return done_; }

 private:
  std::string Run(const std::string& command, const std::string& rest);
  com::ComPtr<IDiagram> OpenDiagramOrRaise();
  int32_t PlaceObject(const com::ComPtr<IDiagram>& diagram, int32_t elementId, int x, int y);

  std::string RunDialogCommand(const std::string& command, const std::string& rest);

  com::ComPtr<IRepository> repository_;
  std::unique_ptr<ToolDialogs> dialogs_;
  bool done_ = false;
};

// Replies escape CR, LF, TAB and the backslash.
std::string EscapeReplyText(const std::string& text);

}  // namespace valdo::modeltool
