// The main frame's one command table: every command of the main menu, the accelerators and
// the toolbars, by its command number, with its menu text, its key, its enable rule and its
// handler. Menus, toolbar states and accelerators are built from it.
//
// A row names the menu it belongs to by its path of captions ("&File", "&File/&Export"; ""
// for a command outside the main menu); rows of one menu appear in the order they were added.
// A row without a handler is shown greyed. AddShellCommandRows puts every row of the main
// frame in the table; a part of the program attaches its handlers to those rows with SetHandler
// in its registration function, called once by RegisterProgramCommands (registry.h) before the
// frame builds its menus. Add is for rows the main frame does not have.
//
// The rules are evaluated against RuleFacts, which the frame answers from its state at each
// refresh; a row with the rule Custom asks its own enabler. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dorvane {

class CMainFrame;

// Enable rules of the commands (what each demands is in EvaluateRule).
enum class CommandRule {
  None,  // always enabled
  Off,   // no handler anywhere: always greyed
  P, W, DEL, PASTE, PAGE, IMP, CHK, APPR, REQ, PROP, NEWCHG, CAT, FIND, NEXT, FILTER, REPL,
  TREESEARCH, LOGIN, MEMBER, COPY, TREEREQ, NEWCMT, TREELIST, MAP, TOOL, LTB, TTB,
  Custom,  // the row's enabler decides
};

struct CommandState {
  bool enabled = true;
  bool checked = false;
};

// Element kinds of an element handle: its bits 24 to 30.
enum class ElementKind : int {
  None = 0, Package = 1, Requirement = 2, UseCase = 3, Comment = 4, File = 5, Member = 6,
  Term = 7, TestItem = 8,
};
inline ElementKind ElementKindOf(int32_t handle) {
  return static_cast<ElementKind>((static_cast<uint32_t>(handle) >> 24) & 0x7F);
}

// What the rules read; asked lazily, so a rule pays only for what it needs.
class RuleFacts {
 public:
  virtual ~RuleFacts() = default;
  virtual bool ProjectOpen() const = 0;
  virtual bool ReadOnly() const = 0;
  virtual bool UserSecurity() const = 0;
  virtual bool ThreePane() const = 0;
  virtual int CategoryCount() const = 0;
  // The selected element of the active pane (own-element mode), and in requirement mode.
  virtual int32_t SelectedElement() const = 0;
  virtual int32_t SelectedRequirement() const = 0;
  // Facts of a requirement (the selected one).
  virtual bool InTrash(int32_t requirement) const = 0;
  virtual bool IsChange(int32_t requirement) const = 0;
  virtual bool IsApproved(int32_t requirement) const = 0;
  virtual std::string Status(int32_t requirement) const = 0;
  virtual int32_t CurrentTreeItem() const = 0;
  virtual bool ClipboardSet() const = 0;
  virtual bool HasCurrentPage() const = 0;
  // The main view's current page is a list page with a requirement column set.
  virtual bool CurrentPageHasRequirementColumns() const = 0;
  virtual bool CurrentPageSearchable() const = 0;
  virtual bool CurrentPageHasFilter() const = 0;
  virtual bool HasFindDialog() const = 0;
  virtual bool TreeSearchEnabled() const = 0;
  // An option of the option map ("" when absent).
  virtual std::string Option(const std::string& key) const = 0;
};

CommandState EvaluateRule(CommandRule rule, const RuleFacts& facts);

using CommandHandler = std::function<void(CMainFrame& frame)>;
using CommandEnabler = std::function<CommandState(CMainFrame& frame)>;

struct CommandRow {
  uint32_t id = 0;
  std::string menu;   // path of menu captions; "" outside the main menu
  std::string text;   // menu text without the key hint
  std::string key;    // "Ctrl+O", "Ctrl+Shift+Tab", "F3"; "" for none
  CommandRule rule = CommandRule::None;
  CommandHandler handler;
  CommandEnabler enabler;        // for CommandRule::Custom
  bool separatorBefore = false;  // a separator above the item in its menu
  uint32_t after = 0;            // placed right after this row (0: after the rows added so far)
  std::string altKey;            // a second key of the command ("Ctrl+Shift+R")
};

// Command ranges: the saved custom trees, the user-defined tools' menu items and their keys.
inline constexpr uint32_t kFirstCustomTreeCommand = 30000;
inline constexpr uint32_t kFirstToolCommand = 30010;
inline constexpr uint32_t kFirstToolKeyCommand = 30020;

// One place of a menu: a command row, or a sub-menu by its caption.
struct MenuSlot {
  const CommandRow* row = nullptr;  // null for a sub-menu
  std::string subMenu;              // the caption of the sub-menu (its full path is menu/caption)
};

class CommandTable {
 public:
  // Throws std::invalid_argument for id 0 or an id already in the table.
  void Add(CommandRow row);
  // Attaches the handler (and, when given, an enabler) to the row of that id; false when the
  // table has no such row.
  bool SetHandler(uint32_t id, CommandHandler handler, CommandEnabler enabler = {});

  const CommandRow* Find(uint32_t id) const;
  const std::vector<CommandRow>& Rows() const { return rows_; }
  // The rows in menu order: the order they were added, a row with "after" right behind
  // that row (and behind the rows placed there before it).
  std::vector<const CommandRow*> OrderedRows() const;
  // The places of one menu path in menu order: its own rows, and each sub-menu at the place
  // of its first row. "" gives the top-level captions as sub-menus.
  std::vector<MenuSlot> MenuLayout(std::string_view menu) const;

  // The state of a command: its rule (or enabler) over the facts; a row without handler is
  // greyed; an unknown id is greyed.
  CommandState StateOf(uint32_t id, CMainFrame& frame, const RuleFacts& facts) const;
  // Runs the command's handler; false when there is none (nothing happens).
  bool Run(uint32_t id, CMainFrame& frame) const;

 private:
  std::vector<CommandRow> rows_;
};

// The captions of the main menu bar, in their order (the Tree menu is at position 5, the
// Requirement menu at 8, the Tools menu at 9).
std::span<const char* const> MainMenuCaptions();

// Every row of the main frame's command table, handlers left empty: the frame attaches the
// shell's own, the parts of the program theirs (SetHandler, in their Register function).
void AddShellCommandRows(CommandTable& table);

}  // namespace dorvane
