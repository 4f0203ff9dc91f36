// What the parts of the program register with the main window before it builds its menus:
// the rows and handlers of the command table, and the factories of the pages the shell opens
// itself (the requirement list at project open, the editor pane of the three-pane layout).
//
// Every row of the command table is there before the parts register (AddShellCommandRows). Each
// part of the program has one registration function, void Register<Part>(ProgramRegistry&),
// that attaches the handlers of its own commands (CommandTable::SetHandler) and fills the
// factories it provides (factories.h), through which the main commands open its windows.
// RegisterProgramCommands, in the program's registrations.cpp, calls them all; a new part adds
// its one line there. A command whose handler or factory is missing stays greyed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "shell/commands/commandtable.h"
#include "shell/commands/factories.h"
#include "shell/frame/menubuilders.h"

class QWidget;

namespace dorvane {

class CMainFrame;
class EditorPane;
class SheetProperty;

struct PageFactories {
  // The requirement list page opened at project open (unless ListOpenAtProjectOpen is "false").
  std::function<std::unique_ptr<SheetProperty>(CMainFrame&)> requirementList;
  // The editor pane of the three-pane layout, a child of parent.
  std::function<std::unique_ptr<EditorPane>(CMainFrame&, QWidget* parent)> editorPane;
  // The stand-alone requirement window for a new requirement below parent (two-pane layout).
  std::function<void(CMainFrame&, int32_t parent, int category)> newRequirementWindow;
  // The project options sheet opened on a page (after an open with inconsistent statuses).
  std::function<void(CMainFrame&, int firstPage)> projectOptions;
  // The user-defined tools the Tools menu lists, in slot order (none while unset).
  std::function<std::vector<ToolMenuEntry>(CMainFrame&)> toolMenuEntries;
};

struct ProgramRegistry {
  CommandTable commands;
  PageFactories pages;
  // What the menu commands open (factories.h).
  CommandFactories factories;
};

// Fills the registry: the shell's own rows first, then every part's. Defined by the program.
void RegisterProgramCommands(ProgramRegistry& registry);

}  // namespace dorvane
