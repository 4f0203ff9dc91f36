#include "shell/commands/commandtable.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text/utf.h"

namespace dorvane {

namespace {

bool IsRequirement(int32_t handle) { return handle != 0 && ElementKindOf(handle) == ElementKind::Requirement; }

bool OptionIsFalse(const RuleFacts& facts, const char* key) {
  return valdo::text::EqualsNoCase(facts.Option(key), "false");
}

bool Writable(const RuleFacts& facts) { return !facts.ReadOnly(); }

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
    case CommandRule::APPR: {
      int32_t e = f.SelectedElement();
      return Writable(f) && IsRequirement(e) && !f.InTrash(e) && f.Status(e) == f.Option("FinishStatus");
    }
    case CommandRule::REQ: return IsRequirement(f.SelectedElement());
    case CommandRule::PROP: return !f.ThreePane() && IsRequirement(f.SelectedElement());
    case CommandRule::NEWCHG: {
      int32_t e = f.SelectedElement();
      return Writable(f) && IsRequirement(e) && !f.IsChange(e) && f.IsApproved(e);
    }
    case CommandRule::CAT: {
      if (!Writable(f) || f.CategoryCount() <= 1) return false;
      int32_t e = f.SelectedElement();
      return IsRequirement(e) && !f.IsChange(e);
    }
    case CommandRule::FIND: return f.CurrentPageSearchable();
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
    case CommandRule::TREEREQ: return IsRequirement(f.CurrentTreeItem());
    case CommandRule::NEWCMT: return Writable(f) && IsRequirement(f.SelectedElement());
    case CommandRule::TREELIST: {
      int32_t e = f.CurrentTreeItem();
      return e != 0 && (ElementKindOf(e) == ElementKind::Package || ElementKindOf(e) == ElementKind::Requirement);
    }
    case CommandRule::MAP: return Writable(f) && IsRequirement(f.SelectedRequirement());
    case CommandRule::TOOL: return f.ProjectOpen();  // the slot's own check is its enabler's
    case CommandRule::LTB:
    case CommandRule::TTB:
    case CommandRule::Custom: return true;
  }
  return false;
}

}  // namespace

CommandState EvaluateRule(CommandRule rule, const RuleFacts& facts) {
  CommandState state;
  state.enabled = Enabled(rule, facts);
  if (rule == CommandRule::LTB) state.checked = !OptionIsFalse(facts, "ListToolButton");
  if (rule == CommandRule::TTB) state.checked = !OptionIsFalse(facts, "TreeToolButton");
  return state;
}

void CommandTable::Add(CommandRow row) {
  if (row.id == 0) throw std::invalid_argument("CommandTable::Add: command id 0");
  if (Find(row.id)) throw std::invalid_argument("CommandTable::Add: command " + std::to_string(row.id) + " twice");
  rows_.push_back(std::move(row));
}

bool CommandTable::SetHandler(uint32_t id, CommandHandler handler, CommandEnabler enabler) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [id](const CommandRow& r) { return r.id == id; });
  if (it == rows_.end()) return false;
  it->handler = std::move(handler);
  if (enabler) it->enabler = std::move(enabler);
  return true;
}

const CommandRow* CommandTable::Find(uint32_t id) const {
  auto it = std::find_if(rows_.begin(), rows_.end(), [id](const CommandRow& r) { return r.id == id; });
  return it == rows_.end() ? nullptr : &*it;
}

std::vector<const CommandRow*> CommandTable::OrderedRows() const {
  std::vector<const CommandRow*> order;
  order.reserve(rows_.size());
  // Rows placed behind another row follow it, and the ones placed behind those, in the
  // order they were added.
  std::vector<uint32_t> lastBehind;  // parallel to order: the last row placed behind it
  auto positionOf = [&](uint32_t id) -> std::ptrdiff_t {
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i]->id == id) return static_cast<std::ptrdiff_t>(i);
    return -1;
  };
  for (const CommandRow& row : rows_) {
    std::ptrdiff_t anchor = row.after ? positionOf(row.after) : -1;
    if (anchor < 0) {
      order.push_back(&row);
      lastBehind.push_back(0);
      continue;
    }
    // Behind the anchor and the chain of rows already placed behind it.
    std::ptrdiff_t at = anchor;
    uint32_t chain = lastBehind[static_cast<size_t>(anchor)];
    if (chain) at = positionOf(chain);
    lastBehind[static_cast<size_t>(anchor)] = row.id;
    order.insert(order.begin() + at + 1, &row);
    lastBehind.insert(lastBehind.begin() + at + 1, 0);
  }
  return order;
}

std::vector<MenuSlot> CommandTable::MenuLayout(std::string_view menu) const {
  std::vector<MenuSlot> slots;
  std::string prefix = menu.empty() ? std::string() : std::string(menu) + "/";
  for (const CommandRow* row : OrderedRows()) {
    if (row->menu.empty()) continue;
    if (!menu.empty() && row->menu == menu) {
      slots.push_back({row, {}});
      continue;
    }
    if (row->menu.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = row->menu.substr(prefix.size());
    std::string caption = rest.substr(0, rest.find('/'));
    bool known = std::any_of(slots.begin(), slots.end(),
                             [&](const MenuSlot& s) { return !s.row && s.subMenu == caption; });
    if (!known) slots.push_back({nullptr, caption});
  }
  return slots;
}

CommandState CommandTable::StateOf(uint32_t id, CMainFrame& frame, const RuleFacts& facts) const {
  const CommandRow* row = Find(id);
  if (!row || (!row->handler && row->rule != CommandRule::LTB && row->rule != CommandRule::TTB))
    return {false, false};
  if (row->enabler) {
    CommandState own = row->enabler(frame);
    if (row->rule == CommandRule::Custom) return own;
    CommandState byRule = EvaluateRule(row->rule, facts);
    return {own.enabled && byRule.enabled, own.checked || byRule.checked};
  }
  return EvaluateRule(row->rule, facts);
}

bool CommandTable::Run(uint32_t id, CMainFrame& frame) const {
  const CommandRow* row = Find(id);
  if (!row || !row->handler) return false;
  row->handler(frame);
  return true;
}

std::span<const char* const> MainMenuCaptions() {
  static constexpr const char* kCaptions[] = {
      "&File", "&Edit", "&View", "&Search", "&Project", "&Tree", "&List", "&Matrix", "&Requirement", "T&ools", "&Help"};
  return kCaptions;
}

void AddShellCommandRows(CommandTable& table) {
  using R = CommandRule;
  struct Row {
    uint32_t id;
    const char* menu;
    const char* text;
    const char* key;
    CommandRule rule;
    bool separator;
  };
  static constexpr Row kRows[] = {
      {32904, "&File", "&New Project...", "", R::None, false},
      {32953, "&File", "Copy &Base Project...", "", R::None, false},
      {57601, "&File", "&Open...", "Ctrl+O", R::None, false},
      {32825, "&File", "Connect to &Server Repository...", "", R::None, false},
      {32820, "&File", "&Close", "", R::P, false},
      {32771, "&File", "&Reload", "", R::P, false},
      // Enabled on a list page with a report control (the main view's own rule).
      {57607, "&File", "&Print...", "", R::Custom, true},
      {57609, "&File", "Print Pre&view", "", R::Custom, false},
      {57606, "&File", "Print Setup...", "", R::None, false},
      {57616, "&File", "Open specified project", "", R::None, true},
      {57665, "&File", "E&xit", "", R::None, true},
      {57664, "&Help", "&About Dorvane...", "", R::None, false},
      {32967, "&Help", "&Open SampleProject", "", R::None, true},
      // The other recent entries and the tabbed panes' keys, outside the main menu.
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
    row.rule = r.rule;
    row.separatorBefore = r.separator;
    table.Add(std::move(row));
  }
}

}  // namespace dorvane
