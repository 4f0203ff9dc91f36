/*
 * Keeps the shell's commands as rows of id, menu path, caption, keys and enabling rule, and
 * answers from them how a menu is laid out, what state a command has and which handler runs.
 * AddShellCommandRows fills a table with rows that have no handler yet; SetHandler attaches
 * handlers afterwards and finds only rows already added. MenuLayout derives the entries of one
 * menu from the rows' paths, in the sequence OrderedRows gives. StateOf joins the row's rule,
 * evaluated against RuleFacts, with the row's own enabler. Run calls the handler without asking
 * for the state, so a caller that must respect it asks StateOf first.
 */
#include "shell/commands/commandtable.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text/utf.h"

namespace dorvane {

namespace {

// Handle 0 stands for no element and is ruled out before its kind is looked up.
bool IsRequirement(int32_t handle) { return handle != 0 && ElementKindOf(handle) == ElementKind::Requirement; }

// Only the word "false", in any letter case, counts as false. Any other text, the empty one
// included, leaves the option on.
bool OptionIsFalse(const RuleFacts& facts, const char* key) {
  return valdo::text::EqualsNoCase(facts.Option(key), "false");
}

// Says nothing about whether a project is open; rule W therefore tests ProjectOpen as well.
bool Writable(const RuleFacts& facts) { return !facts.ReadOnly(); }

// One case for each rule, without a default, so that a compiler can warn when a new rule is not
// handled here. Within a case the && chains stop at the first failure: questions about an element,
// such as InTrash, are put only once it is known to be a requirement.
bool Enabled(CommandRule rule, const RuleFacts& f) {
  switch (rule) {
    case CommandRule::None: return true;
    case CommandRule::Off: return false;
    case CommandRule::P: return f.ProjectOpen();
    case CommandRule::W: return f.ProjectOpen() && Writable(f);
    case CommandRule::DEL: {
      int32_t e = f.SelectedElement();
      return Writable(f) && IsRequirement(e) && !f.InTrash(e);
    }
    case CommandRule::PASTE: return f.ClipboardSet();
    case CommandRule::PAGE: return f.HasCurrentPage();
    case CommandRule::IMP: {
      int32_t e = f.SelectedElement();
      return Writable(f) && e != 0 && ElementKindOf(e) == ElementKind::Package;
    }
    case CommandRule::CHK: return Writable(f) && f.CurrentPageHasRequirementColumns();
    // The requirement must already have the status named by the option FinishStatus. If that is
    // "Validated", a requirement at "Approved" leaves the command disabled.
    case CommandRule::APPR: {
      int32_t e = f.SelectedElement();
      return Writable(f) && IsRequirement(e) && !f.InTrash(e) && f.Status(e) == f.Option("FinishStatus");
    }
    case CommandRule::REQ: return IsRequirement(f.SelectedElement());
    // Unavailable in the three-pane layout, whatever is selected. Being read-only does not matter
    // here, unlike for the rules that change data.
    case CommandRule::PROP: return !f.ThreePane() && IsRequirement(f.SelectedElement());
    // A change is made from an approved requirement, and not from one that is itself a change.
    case CommandRule::NEWCHG: {
      int32_t e = f.SelectedElement();
      return Writable(f) && IsRequirement(e) && !f.IsChange(e) && f.IsApproved(e);
    }
    // With one category or none there is nothing to change to, so a count of 1 disables the
    // command and 2 goes on to the selection, which must be a requirement and not a change.
    case CommandRule::CAT: {
      if (!Writable(f) || f.CategoryCount() <= 1) return false;
      int32_t e = f.SelectedElement();
      return IsRequirement(e) && !f.IsChange(e);
    }
    case CommandRule::FIND: return f.CurrentPageSearchable();
    // Repeating a search needs the find dialog to exist as well as a page that can be searched.
    case CommandRule::NEXT: return f.HasFindDialog() && f.CurrentPageSearchable();
    case CommandRule::FILTER: return f.CurrentPageHasFilter();
    case CommandRule::REPL: return Writable(f) && f.CurrentPageSearchable();
    case CommandRule::TREESEARCH: return f.TreeSearchEnabled();
    case CommandRule::LOGIN: return f.ProjectOpen() && f.UserSecurity();
    case CommandRule::MEMBER: {
      int32_t e = f.SelectedElement();
      return e != 0 && ElementKindOf(e) == ElementKind::Member;
    }
    case CommandRule::COPY: {
      int32_t e = f.SelectedElement();
      return Writable(f) && IsRequirement(e) && !f.IsChange(e);
    }
    // Asks for the tree's current item, not the selected element; TREELIST does the same, and the
    // two can differ from what DEL or COPY act on.
    case CommandRule::TREEREQ: return IsRequirement(f.CurrentTreeItem());
    case CommandRule::NEWCMT: return Writable(f) && IsRequirement(f.SelectedElement());
    case CommandRule::TREELIST: {
      int32_t e = f.CurrentTreeItem();
      return e != 0 && (ElementKindOf(e) == ElementKind::Package || ElementKindOf(e) == ElementKind::Requirement);
    }
    case CommandRule::MAP: return Writable(f) && IsRequirement(f.SelectedRequirement());
    case CommandRule::TOOL: return f.ProjectOpen();  // the slot's own check is its enabler's
    // These are enabled at all times. The two toolbar toggles get their tick in EvaluateRule, and
    // Custom leaves the decision to the row's enabler in StateOf.
    case CommandRule::LTB:
    case CommandRule::TTB:
    case CommandRule::Custom: return true;
  }
  // Reached only by a value that has no case above; such a command stays disabled.
  return false;
}

}  // namespace

// Adds the tick to the enabled state. Only the two toolbar toggles have one by rule, and it is on
// unless their option reads "false": "False" clears it, an empty text keeps it.
CommandState EvaluateRule(CommandRule rule, const RuleFacts& facts) {
  CommandState state;
  state.enabled = Enabled(rule, facts);
  if (rule == CommandRule::LTB) state.checked = !OptionIsFalse(facts, "ListToolButton");
  if (rule == CommandRule::TTB) state.checked = !OptionIsFalse(facts, "TreeToolButton");
  return state;
}

// Throws std::invalid_argument before anything is stored, so a refused row leaves the table as it
// was. Pointers from Find, OrderedRows and MenuLayout lead into rows_; treat them as good only
// until the next Add.
void CommandTable::Add(CommandRow row) {
  // Id 0 has to stay free: OrderedRows reads 0 in a row's after as "no anchor" and 0 in lastBehind
  // as "nothing placed behind it yet".
  if (row.id == 0) throw std::invalid_argument("CommandTable::Add: command id 0");
  // Ids must be unique because Find and SetHandler stop at the first match and would never reach a
  // second row.
  if (Find(row.id)) throw std::invalid_argument("CommandTable::Add: command " + std::to_string(row.id) + " twice");
  rows_.push_back(std::move(row));
}

// Returns false and stores nothing when no row has the id. The handler is replaced in any case, so
// passing an empty one makes the command unavailable again.
bool CommandTable::SetHandler(uint32_t id, CommandHandler handler, CommandEnabler enabler) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [id](const CommandRow& r) { return r.id == id; });
  if (it == rows_.end()) return false;
  it->handler = std::move(handler);
  // An empty enabler keeps the one set earlier; it can be replaced this way but not removed.
  if (enabler) it->enabler = std::move(enabler);
  return true;
}

// Linear search; null when the id is unknown, which StateOf and Run both check for.
const CommandRow* CommandTable::Find(uint32_t id) const {
  auto it = std::find_if(rows_.begin(), rows_.end(), [id](const CommandRow& r) { return r.id == id; });
  return it == rows_.end() ? nullptr : &*it;
}

// Builds the sequence in one pass over the rows as added, moving those with an anchor up behind
// it. With A, B, then X and Y both after A, the result is A, X, Y, B.
std::vector<const CommandRow*> CommandTable::OrderedRows() const {
  std::vector<const CommandRow*> order;
  order.reserve(rows_.size());
  // Rows placed behind another row follow it, and the ones placed behind those, in the
  // order they were added.
  std::vector<uint32_t> lastBehind;  // parallel to order: the last row placed behind it
  // The index in the sequence built so far, or -1. Positions are searched afresh each time because
  // insertions shift them.
  auto positionOf = [&](uint32_t id) -> std::ptrdiff_t {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i]->id == id) return static_cast<std::ptrdiff_t>(i);
    return -1;
  };
  for (const CommandRow& row : rows_) {
    // An anchor counts only if it is already placed. A row whose anchor is unknown or was added
    // later goes to the end, like a row without one.
    std::ptrdiff_t anchor = row.after ? positionOf(row.after) : -1;
    if (anchor < 0) {
      order.push_back(&row);
      lastBehind.push_back(0);
      continue;
    }
    // Behind the anchor and the chain of rows already placed behind it.
    std::ptrdiff_t at = anchor;
    // In the example, X finds 0 here and goes to index 1, directly behind A. Y then finds X, which
    // is at index 1, and goes to index 2.
    uint32_t chain = lastBehind[static_cast<size_t>(anchor)];
    if (chain) at = positionOf(chain);
    lastBehind[static_cast<size_t>(anchor)] = row.id;
    order.insert(order.begin() + at + 1, &row);
    // Both vectors must grow at the same index, or lastBehind would belong to the wrong rows from
    // here on.
    lastBehind.insert(lastBehind.begin() + at + 1, 0);
  }
  return order;
}

// Lists the direct entries of one menu: a slot with a row for a command, a slot with only a
// caption for a submenu. For "&File", the row at "&File/&Import" yields the submenu "&Import". An
// empty menu name yields the top-level captions instead. A submenu stands where its first row
// stands, however its other rows are spread.
std::vector<MenuSlot> CommandTable::MenuLayout(std::string_view menu) const {
  std::vector<MenuSlot> menuSlots;
  // The slash makes the comparison end at a whole path part, so a menu whose name merely begins
  // with the same letters does not match.
  std::string prefix = menu.empty() ? std::string() : std::string(menu) + "/";
  for (const CommandRow* row : OrderedRows()) {
    // Rows without a path have keys or belong to popups and are in no menu; with an empty prefix
    // they would otherwise pass the comparison below.
    if (row->menu.empty()) continue;
    if (!menu.empty() && row->menu == menu) {
      menuSlots.push_back({row, {}});
      continue;
    }
    if (row->menu.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = row->menu.substr(prefix.size());
    // Only the next path part is kept: below "T&ools", the path "T&ools/&Tarvolin features/&Import
    // from current Project" gives "&Tarvolin features". Without a further slash, find returns npos
    // and substr takes the whole rest.
    std::string caption = rest.substr(0, rest.find('/'));
    // Slots with a row are left out of the comparison, so only submenus are matched and each
    // caption is listed once.
    bool known = std::any_of(menuSlots.begin(), menuSlots.end(),
                             [&](const MenuSlot& s) { return !s.row && s.subMenu == caption; });
    if (!known) menuSlots.push_back({nullptr, caption});
  }
  return menuSlots;
}

// Unknown commands and commands without a handler are disabled and unticked. The two toolbar
// toggles are excepted, so that their tick is reported even before a handler is set.
CommandState CommandTable::StateOf(uint32_t id, CMainFrame& frame, const RuleFacts& facts) const {
  const CommandRow* row = Find(id);
  if (!row || (!row->handler && row->rule != CommandRule::LTB && row->rule != CommandRule::TTB))
    return {false, false};
  if (row->enabler) {
    CommandState own = row->enabler(frame);
    if (row->rule == CommandRule::Custom) return own;
    CommandState byRule = EvaluateRule(row->rule, facts);
    // Both sides must allow the command, while either may tick it: an enabler's {true, false} with
    // a rule's {false, true} gives {false, true}.
    return {own.enabled && byRule.enabled, own.checked || byRule.checked};
  }
  return EvaluateRule(row->rule, facts);
}

// True means that a handler was called, not that its work succeeded.
bool CommandTable::Run(uint32_t id, CMainFrame& frame) const {
  const CommandRow* row = Find(id);
  if (!row || !row->handler) return false;
  row->handler(frame);
  return true;
}

// The array is static, so the returned span stays valid after the call. The captions match the
// first path part of the rows below to the letter, ampersand included; MenuLayout compares them
// exactly, so change both together.
std::span<const char* const> MainMenuCaptions() {
  static constexpr const char* kCaptions[] = {
      "&File", "&Edit", "&View", "&Search", "&Project", "&Tree", "&List", "&Matrix", "&Requirement", "T&ools", "&Help"};
  return kCaptions;
}

// Call it once for each table: a second call throws in Add at the first row, whose id is already
// there. The order of the list is the order of the menus, since OrderedRows keeps rows in the
// sequence they were added.
void AddShellCommandRows(CommandTable& table) {
  using R = CommandRule;
  struct Row {
    uint32_t id;
    const char* menu;
    const char* text;
    const char* key;
    CommandRule rule;
    bool separator;
    // Last and with a default, so that rows without a second key can leave it out; the requirement
    // list is the one that gives it.
    const char* altKey = "";
  };
  // In menu order. The Tree menu keeps its first six rows ahead of the custom trees (inserted
  // at position 6 when the menu opens) and the Tools menu its placeholder 30010 at position 3
  // (replaced by the user-defined tools).
  static const Row kRows[] = {
      {32904, "&File", "&New Project...", "", R::None, false},
      {32953, "&File", "Copy &Base Project...", "", R::None, false},
      {57601, "&File", "&Open...", "Ctrl+O", R::None, false},
      {32825, "&File", "Connect to &Server Repository...", "", R::None, false},
      {32820, "&File", "&Close", "", R::P, false},
      {32771, "&File", "&Reload", "", R::P, false},
      // Only on a list page with a report control (the main view's rule, the handler's enabler).
      {57607, "&File", "&Print...", "", R::Custom, true},
      {57609, "&File", "Print Pre&view", "", R::Custom, false},
      {57606, "&File", "Print Setup...", "", R::None, false},
      {32829, "&File/&Import", "&CSV", "", R::IMP, true},
      {32905, "&File/&Export", "&RTF", "", R::P, false},
      {32775, "&File/&Export", "&HTML", "", R::P, false},
      {32774, "&File/&Export", "&CSV", "", R::PAGE, true},
      {32776, "&File/&Export", "&EXCEL", "", R::PAGE, false},
      {32858, "&File", "&Collect Related Files", "", R::P, true},
      {57616, "&File", "Open specified project", "", R::None, true},
      {57665, "&File", "E&xit", "", R::None, true},

      {57634, "&Edit", "&Copy", "Ctrl+C", R::COPY, false},
      {57635, "&Edit", "Cu&t", "Ctrl+X", R::COPY, false},
      {57637, "&Edit", "&Paste", "Ctrl+V", R::PASTE, false},
      {32780, "&Edit", "Delete", "", R::DEL, true},

      {59392, "&View", "Tool&bar", "", R::Custom, false},
      {59393, "&View", "&Status Bar", "", R::Custom, false},
      {32946, "&View", "&TreeToolButtons", "", R::TTB, true},
      {32947, "&View", "&ListToolButtons", "", R::LTB, false},

      {32827, "&Search", "&Find...", "Ctrl+F", R::FIND, false},
      {32895, "&Search", "Find &Next", "F3", R::NEXT, false},
      {32896, "&Search", "Find &Prev.", "Shift+F3", R::NEXT, false},
      {32784, "&Search", "Filter &List...", "Ctrl+L", R::FILTER, true},
      {32921, "&Search", "&Replace...", "Ctrl+H", R::REPL, true},
      {32828, "&Search", "Search &Tree...", "Ctrl+T", R::TREESEARCH, true},

      {32939, "&Project", "Manage Baselines...", "", R::P, false},
      {32882, "&Project", "&Glossary", "Ctrl+G", R::P, true},
      {32788, "&Project/&Security", "&Change Login User", "", R::LOGIN, true},
      {32824, "&Project/&Security", "Change &Password", "", R::Off, false},
      {32879, "&Project/Statisti&cs", "&Display Current Status Report", "", R::P, false},
      {32880, "&Project/Statisti&cs", "&Export Report as CSV", "", R::P, false},
      {32881, "&Project/Statisti&cs", "Duplicate &ID Check", "", R::P, true},

      {32898, "&Tree", "&Project Tree", "", R::P, false},
      {32899, "&Tree", "&Member Tree", "", R::P, false},
      {32897, "&Tree", "by &Type", "", R::P, false},
      {32901, "&Tree", "by &Status ", "", R::P, false},
      {32973, "&Tree", "by &Category", "", R::P, false},
      {32900, "&Tree", "C&ustom tree...", "", R::P, false},
      {32982, "&Tree", "&Destination Tree", "", R::P, false},
      {32983, "&Tree", "S&ource Tree", "", R::P, false},

      {32789, "&List", "&Requirement List", "Ctrl+R", R::TREELIST, false, "Ctrl+Shift+R"},
      {32790, "&List", "Chan&ge List", "", R::TREELIST, false},
      {32793, "&List", "To-&Do List", "Ctrl+D", R::TREELIST, false},
      {32850, "&List", "Member &Unassigned List", "", R::TREELIST, false},
      {32949, "&List", "Re&view Required List", "", R::TREELIST, false},
      {32804, "&List", "Waiting for &Approval List", "", R::TREELIST, false},
      {32794, "&List", "List with &Priority Value", "", R::TREELIST, false},
      {32796, "&List", "Update &Log List", "", R::TREELIST, false},
      {32920, "&List", "&Package List", "", R::TREELIST, true},
      {32847, "&List", "&Member Requirements", "", R::MEMBER, false},
      {32855, "&List", "R&elationship List", "", R::TREELIST, true},
      {32843, "&List", "&Destination Requirements", "", R::TREEREQ, false},
      {32844, "&List", "&Source Requirements", "", R::TREEREQ, false},
      {32909, "&List", "UML &Item List", "", R::TREELIST, true},
      {32852, "&List", "&File List", "", R::TREELIST, false},
      {32930, "&List", "Assigned &Member List", "", R::TREELIST, false},
      {32792, "&List", "&Test Item List", "", R::TREELIST, false},
      {32791, "&List", "&Comment List", "", R::TREELIST, false},

      {32948, "&Matrix", "&Matrix", "", R::P, false},
      {32798, "&Matrix", "&Requirements Matrix", "", R::P, true},
      {32799, "&Matrix", "M&ember Matrix", "", R::P, false},
      {32876, "&Matrix", "&Use Case Matrix", "", R::P, false},
      {32907, "&Matrix", "UML &Item Matrix", "", R::P, false},

      {32806, "&Requirement", "&Properties...", "", R::PROP, false},
      {32974, "&Requirement", "C&hange Requirement Category...", "", R::CAT, false},
      // Handled by the pages (RouteCommand), not by the frame.
      {32836, "&Requirement", "Ne&w Package...", "Ctrl+P", R::None, true},
      {32800, "&Requirement", "&New Requirement...", "Ctrl+N", R::None, false},
      {32801, "&Requirement", "New Chan&ge...", "", R::NEWCHG, false},
      {32802, "&Requirement", "New &Comment...", "", R::NEWCMT, true},
      {32805, "&Requirement", "&Approval...", "", R::APPR, false},
      {32807, "&Requirement", "Set C&onstraints between Requirements...", "", R::Off, true},
      {32808, "&Requirement", "Set Re&lationships between Requirements...", "", R::Off, false},
      {32810, "&Requirement", "Show Relationship &Map", "Ctrl+M", R::MAP, true},

      {32826, "T&ools", "Run Tarvolin", "", R::P, false},
      {32811, "T&ools/&Tarvolin features", "&Generate Use Cases...", "", R::W, false},
      {32883, "T&ools/&Tarvolin features", "Generate &Classes from Glossary...", "", R::W, false},
      {32812, "T&ools/&Tarvolin features/&Import from current Project", "&Generate Requirements from Use Cases...", "",
       R::W, false},
      {32875, "T&ools/&Tarvolin features/&Import from current Project", "&Import Internal Requirements...", "", R::W,
       false},
      {32834, "T&ools/&Tarvolin features/Import from &another Project", "&Requirements", "", R::Off, false},
      {32833, "T&ools/&Tarvolin features/Import from &another Project", "&Use Cases", "", R::Off, false},
      {32923, "T&ools", "Run Execution Log &Viewer", "", R::None, false},
      {30010, "T&ools", "Custom1", "", R::TOOL, true},
      {32823, "T&ools", "&Project Options...", "", R::P, true},
      {32922, "T&ools", "&Local Options...", "", R::None, false},

      {57667, "&Help", "&Help", "", R::None, false},
      {32818, "&Help", "Dorvane &Website", "", R::None, true},
      {32819, "&Help", "&Check for Newer Dorvane Build", "", R::None, false},
      {32967, "&Help", "&Open SampleProject", "", R::None, true},
      {57664, "&Help", "&About Dorvane...", "", R::None, true},

      // Outside the main menu: the package popup's Delete, the checked-requirements popup of
      // the requirement list (forwarded to the list window), the other recent entries and the
      // tabbed panes' keys.
      {32848, "", "Delete", "", R::None, false},
      {32951, "", "Edit Attributes", "", R::CHK, false},
      {32975, "", "Change Category...", "", R::CHK, false},
      {32952, "", "Delete", "", R::CHK, false},
      {57617, "", "", "", R::None, false},
      {57618, "", "", "", R::None, false},
      {57619, "", "", "", R::None, false},
      {32936, "", "Next Tab", "Ctrl+Tab", R::None, false},
      {32937, "", "Previous Tab", "Ctrl+Shift+Tab", R::None, false},
      {32845, "", "&Close", "Ctrl+W", R::None, false},
      {32853, "", "Close &All", "", R::None, false},
  };
  for (const Row& r : kRows) {
    CommandRow row;
    row.id = r.id;
    row.menu = r.menu;
    row.text = r.text;
    row.key = r.key;
    row.altKey = r.altKey;
    row.rule = r.rule;
    row.separatorBefore = r.separator;
    table.Add(std::move(row));
  }
  // The saved custom trees (the Tree menu shows them by name when it opens), the other tool
  // slots (the Tools menu shows the tools that exist) and the tools' keys Ctrl+F1 to Ctrl+F10.
  for (uint32_t n = 0; n < 10; ++n) {
    // Has neither path nor text, so MenuLayout passes over it; it exists so that the id has a rule
    // and can be given a handler.
    CommandRow tree;
    tree.id = kFirstCustomTreeCommand + n;
    tree.rule = R::P;
    table.Add(std::move(tree));
    // The first tool slot already has its row in the list above, as the Tools menu's placeholder,
    // and Add refuses an id that comes twice.
    if (n > 0) {
      CommandRow tool;
      tool.id = kFirstToolCommand + n;
      tool.rule = R::TOOL;
      table.Add(std::move(tool));
    }
    CommandRow key;
    key.id = kFirstToolKeyCommand + n;
    // Slots count from 0 and function keys from 1: n = 0 gives Ctrl+F1 and n = 9 gives Ctrl+F10.
    key.key = "Ctrl+F" + std::to_string(n + 1);
    table.Add(std::move(key));
  }
}

}  // namespace dorvane
