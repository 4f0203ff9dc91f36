/*
 * Decides whether shell commands are enabled and checked, and where they sit in the menus, using
 * plain facts in place of a running project. The rule tests change a few facts and call
 * EvaluateRule directly, while the table tests go through StateOf, which also takes the handler
 * and an optional enabler into account. The layout tests flatten a menu into strings, first for a
 * small hand-made table and then for the real one filled by AddShellCommandRows. The last
 * parameterised suite starts from a state where nearly everything is allowed and takes single
 * permissions away. Each test builds its own table and facts, so their order does not matter.
 */
#include "shell/commands/commandtable.h"

#include <gtest/gtest.h>

#include <map>

namespace dorvane {
namespace {

// The kind sits above bit 23 and the number below it. Requirement is 2, so Handle(Requirement, 7)
// is 0x02000007. A number above 0xFFFFFF would spill into the kind, because the two are joined
// with a plain OR.
constexpr int32_t Handle(ElementKind kind, int32_t n) { return (static_cast<int32_t>(kind) << 24) | n; }

// Facts as plain values; the selected element's facts are keyed by the handle.
struct Facts : RuleFacts {
  // The defaults describe an open, writable project without user security and with nothing
  // selected, so a case has to set only the facts in which it differs.
  bool open = true, readOnly = false, security = false, threePane = false;
  int categories = 1;
  int32_t selected = 0, selectedReq = 0, treeItem = 0;
  std::map<int32_t, bool> trash, change, approved;
  std::map<int32_t, std::string> status;
  bool clipboard = false, page = false, reqColumns = false, searchable = false, filter = false, find = false,
       treeSearch = false;
  std::map<std::string, std::string> options;

  bool ProjectOpen() const override { return open; }
  bool ReadOnly() const override { return readOnly; }
  bool UserSecurity() const override { return security; }
  bool ThreePane() const override { return threePane; }
  int CategoryCount() const override { return categories; }
  int32_t SelectedElement() const override { return selected; }
  int32_t SelectedRequirement() const override { return selectedReq; }
  // The count comes first because at() throws for a missing key and operator[] cannot be used in a
  // const method. A handle that no case mentioned therefore reads as false.
  bool InTrash(int32_t r) const override { return trash.count(r) && trash.at(r); }
  bool IsChange(int32_t r) const override { return change.count(r) && change.at(r); }
  bool IsApproved(int32_t r) const override { return approved.count(r) && approved.at(r); }
  std::string Status(int32_t r) const override { return status.count(r) ? status.at(r) : ""; }
  int32_t CurrentTreeItem() const override { return treeItem; }
  bool ClipboardSet() const override { return clipboard; }
  bool HasCurrentPage() const override { return page; }
  bool CurrentPageHasRequirementColumns() const override { return reqColumns; }
  bool CurrentPageSearchable() const override { return searchable; }
  bool CurrentPageHasFilter() const override { return filter; }
  bool HasFindDialog() const override { return find; }
  bool TreeSearchEnabled() const override { return treeSearch; }
  // An option that was not set comes back as an empty string, which the toggle test relies on to
  // tell "not set" from "FALSE".
  std::string Option(const std::string& k) const override { return options.count(k) ? options.at(k) : ""; }
};

CommandRow Row(uint32_t id, const char* menu, const char* text, const char* key, CommandRule rule) {
  CommandRow row;
  row.id = id;
  row.menu = menu;
  row.text = text;
  row.key = key;
  row.rule = rule;
  return row;
}

const int32_t kReq = Handle(ElementKind::Requirement, 7);
const int32_t kPkg = Handle(ElementKind::Package, 3);

// One row of the rule suite: set changes a default Facts, and enabled is what the rule must then
// answer.
struct RuleCase {
  const char* name;
  CommandRule rule;
  std::function<void(Facts&)> set;
  bool enabled;
};

class RuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, Enabled) {
  Facts f;
  GetParam().set(f);
  EXPECT_EQ(EvaluateRule(GetParam().rule, f).enabled, GetParam().enabled);
}

// Many rows come in pairs that differ in one fact, so a failure points at the condition concerned.
// APPR compares the status with FinishStatus exactly: "Done" matches "Done" but "done" does not.
// CAT needs more than one category, so 1 is off and 2 is on. MAP is on with a comment selected
// because selectedReq still names a requirement.
const RuleCase kRuleCases[] = {
    {"P_NoProject", CommandRule::P, [](Facts& f) { f.open = false; }, false},
    {"P_Open", CommandRule::P, [](Facts&) {}, true},
    {"W_ReadOnly", CommandRule::W, [](Facts& f) { f.readOnly = true; }, false},
    {"W_NoProject", CommandRule::W, [](Facts& f) { f.open = false; }, false},
    {"DEL_Requirement", CommandRule::DEL, [](Facts& f) { f.selected = kReq; }, true},
    {"DEL_InTrash", CommandRule::DEL, [](Facts& f) { f.selected = kReq; f.trash[kReq] = true; }, false},
    {"DEL_Package", CommandRule::DEL, [](Facts& f) { f.selected = kPkg; }, false},
    {"IMP_Package", CommandRule::IMP, [](Facts& f) { f.selected = kPkg; }, true},
    {"IMP_ReadOnly", CommandRule::IMP, [](Facts& f) { f.selected = kPkg; f.readOnly = true; }, false},
    {"APPR_FinishStatus", CommandRule::APPR,
     [](Facts& f) { f.selected = kReq; f.status[kReq] = "Done"; f.options["FinishStatus"] = "Done"; }, true},
    {"APPR_CaseCounts", CommandRule::APPR,
     [](Facts& f) { f.selected = kReq; f.status[kReq] = "done"; f.options["FinishStatus"] = "Done"; }, false},
    {"PROP_ThreePane", CommandRule::PROP, [](Facts& f) { f.selected = kReq; f.threePane = true; }, false},
    {"PROP_TwoPane", CommandRule::PROP, [](Facts& f) { f.selected = kReq; }, true},
    {"NEWCHG_ApprovedNotChange", CommandRule::NEWCHG, [](Facts& f) { f.selected = kReq; f.approved[kReq] = true; }, true},
    {"NEWCHG_Change", CommandRule::NEWCHG,
     [](Facts& f) { f.selected = kReq; f.approved[kReq] = true; f.change[kReq] = true; }, false},
    {"CAT_OneCategory", CommandRule::CAT, [](Facts& f) { f.selected = kReq; }, false},
    {"CAT_TwoCategories", CommandRule::CAT, [](Facts& f) { f.selected = kReq; f.categories = 2; }, true},
    {"NEXT_NoFindDialog", CommandRule::NEXT, [](Facts& f) { f.searchable = true; }, false},
    {"NEXT_FindDialog", CommandRule::NEXT, [](Facts& f) { f.searchable = true; f.find = true; }, true},
    {"LOGIN_NoSecurity", CommandRule::LOGIN, [](Facts&) {}, false},
    {"LOGIN_Security", CommandRule::LOGIN, [](Facts& f) { f.security = true; }, true},
    {"MEMBER", CommandRule::MEMBER, [](Facts& f) { f.selected = Handle(ElementKind::Member, 1); }, true},
    {"TREELIST_Package", CommandRule::TREELIST, [](Facts& f) { f.treeItem = kPkg; }, true},
    {"TREELIST_Comment", CommandRule::TREELIST, [](Facts& f) { f.treeItem = Handle(ElementKind::Comment, 1); }, false},
    {"MAP_RequirementMode", CommandRule::MAP,
     [](Facts& f) { f.selected = Handle(ElementKind::Comment, 1); f.selectedReq = kReq; }, true},
    {"Off", CommandRule::Off, [](Facts&) {}, false},
};

// The row's name becomes part of the test name, so it must be unique in the table and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, RuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandRuleTest, ToolButtonTogglesAreCheckedUnlessFalseInAnyCase) {
  Facts f;
  // No option is set yet, so the missing value counts as checked.
  EXPECT_TRUE(EvaluateRule(CommandRule::LTB, f).checked);
  f.options["ListToolButton"] = "FALSE";
  EXPECT_FALSE(EvaluateRule(CommandRule::LTB, f).checked);
  EXPECT_TRUE(EvaluateRule(CommandRule::TTB, f).checked);
  // Only the word false, in any case, clears the check mark. "no" is just another text and leaves
  // it set.
  f.options["TreeToolButton"] = "no";
  EXPECT_TRUE(EvaluateRule(CommandRule::TTB, f).checked);
}

TEST(CommandTableTest, RowsWithoutHandlerAreGreyedAndHandlersRun) {
  CommandTable table;
  AddShellCommandRows(table);
  Facts f;
  auto& frame = *reinterpret_cast<CMainFrame*>(&f);  // handlers here never touch the frame
  // The row exists and the project is open, yet the command is off because no handler has been
  // attached.
  EXPECT_FALSE(table.StateOf(57601, frame, f).enabled);
  int runs = 0;
  EXPECT_TRUE(table.SetHandler(57601, [&](CMainFrame&) { ++runs; }));
  EXPECT_TRUE(table.StateOf(57601, frame, f).enabled);
  EXPECT_TRUE(table.Run(57601, frame));
  // The count is one after both StateOf and Run, so asking for the state does not call the
  // handler.
  EXPECT_EQ(runs, 1);
  // SetHandler fills in existing rows and does not create one. Id 1 is not in the table, so
  // setting, running and asking for its state all give false, without an exception.
  EXPECT_FALSE(table.SetHandler(1, [](CMainFrame&) {}));
  EXPECT_FALSE(table.Run(1, frame));
  EXPECT_FALSE(table.StateOf(1, frame, f).enabled);
  // Close needs a project.
  table.SetHandler(32820, [](CMainFrame&) {});
  // The project stays closed from here until open is set again further down. The custom row and
  // the combined case are both judged in that state.
  f.open = false;
  EXPECT_FALSE(table.StateOf(32820, frame, f).enabled);
  // A custom enabler decides alone.
  CommandRow tool = Row(40010, "T&ools", "Extra", "", CommandRule::Custom);
  tool.handler = [](CMainFrame&) {};
  // The first value is enabled and the second checked. Returning false and true shows that both
  // reach the caller separately, with a check mark on a command that is off.
  tool.enabler = [](CMainFrame&) { return CommandState{false, true}; };
  table.Add(tool);
  EXPECT_FALSE(table.StateOf(40010, frame, f).enabled);
  EXPECT_TRUE(table.StateOf(40010, frame, f).checked);
  // The id 40010 is already taken, so adding the same row again throws instead of replacing the
  // first. A default row without any values is refused with the same exception type.
  EXPECT_THROW(table.Add(tool), std::invalid_argument);
  EXPECT_THROW(table.Add(CommandRow{}), std::invalid_argument);
  // A rule and an enabler must both allow.
  table.SetHandler(32939, [](CMainFrame&) {}, [](CMainFrame&) { return CommandState{true, false}; });
  // The enabler says yes, but the rule needs an open project. Once open is true again, the same
  // row comes on with nothing else changed.
  EXPECT_FALSE(table.StateOf(32939, frame, f).enabled);
  f.open = true;
  EXPECT_TRUE(table.StateOf(32939, frame, f).enabled);
}

// Turns each slot into one string: a slot with a row gives the row's id, a slot without one gives
// the sub-menu's caption. An empty menu path gives the captions of the menu bar.
std::vector<std::string> Layout(const CommandTable& table, const char* menu) {
  std::vector<std::string> out;
  for (const MenuSlot& s : table.MenuLayout(menu)) out.push_back(s.row ? std::to_string(s.row->id) : s.subMenu);
  return out;
}

TEST(CommandTableTest, MenuLayoutKeepsOrderPlacesRowsAfterAnchorsAndSubMenusAtFirstRow) {
  CommandTable table;
  CommandRow setup = Row(57606, "&File", "Print Setup...", "", CommandRule::None);
  table.Add(setup);
  table.Add(Row(57665, "&File", "E&xit", "", CommandRule::None));
  CommandRow import = Row(32829, "&File/&Import", "&CSV", "", CommandRule::IMP);
  import.after = 57606;
  table.Add(import);
  CommandRow rtf = Row(32905, "&File/&Export", "&RTF", "", CommandRule::P);
  rtf.after = 57606;
  table.Add(rtf);
  CommandRow html = Row(32775, "&File/&Export", "&HTML", "", CommandRule::P);
  html.after = 32905;
  table.Add(html);
  table.Add(Row(32882, "&Edit", "&Glossary", "Ctrl+G", CommandRule::P));
  table.Add(Row(57664, "&Help", "&About Dorvane...", "", CommandRule::None));

  // Exit was added second but ends up last, because the later rows are anchored after 57606.
  // Import and Export name the same anchor and still keep the order in which they were added, so a
  // later row does not push in front of an earlier one. The sub-menu itself takes the place of its
  // first row.
  EXPECT_EQ(Layout(table, "&File"), (std::vector<std::string>{"57606", "&Import", "&Export", "57665"}));
  EXPECT_EQ(Layout(table, "&File/&Export"), (std::vector<std::string>{"32905", "32775"}));
  EXPECT_EQ(Layout(table, ""), (std::vector<std::string>{"&File", "&Edit", "&Help"}));
}

// The whole table: every menu caption of the bar has rows, the sub-menus sit where their
// first row does, and the places the run-time menu builders count on hold.
TEST(CommandTableTest, MainTableMenus) {
  CommandTable table;
  AddShellCommandRows(table);
  std::vector<std::string> top = Layout(table, "");
  std::vector<std::string> captions(MainMenuCaptions().begin(), MainMenuCaptions().end());
  // The comparison covers order as well as content, so a menu whose first row is added too early
  // or too late fails here.
  EXPECT_EQ(top, captions);
  EXPECT_EQ(Layout(table, "&File"),
            (std::vector<std::string>{"32904", "32953", "57601", "32825", "32820", "32771", "57607", "57609", "57606",
                                      "&Import", "&Export", "32858", "57616", "57665"}));
  EXPECT_EQ(Layout(table, "&File/&Export"), (std::vector<std::string>{"32905", "32775", "32774", "32776"}));
  // Custom trees go in at position 6, the user-defined tools at the placeholder's position 3.
  EXPECT_EQ(Layout(table, "&Tree").size(), 8u);
  // Positions count from zero. 32900 at index 5 is the entry directly before position 6, so a row
  // added or removed earlier in this menu would shift the place where the custom trees go in.
  EXPECT_EQ(Layout(table, "&Tree")[5], "32900");
  // Index 3 holds 30010, the placeholder. A new row above it would move the user-defined tools.
  EXPECT_EQ(Layout(table, "T&ools"),
            (std::vector<std::string>{"32826", "&Tarvolin features", "32923", "30010", "32823", "32922"}));
  EXPECT_EQ(Layout(table, "T&ools/&Tarvolin features"),
            (std::vector<std::string>{"32811", "32883", "&Import from current Project", "Import from &another Project"}));
  EXPECT_EQ(Layout(table, "&List").size(), 18u);
  // The texts and keys other parts and the string table rely on.
  EXPECT_EQ(table.Find(32901)->text, "by &Status ");
  EXPECT_EQ(table.Find(32789)->key, "Ctrl+R");
  EXPECT_EQ(table.Find(32789)->altKey, "Ctrl+Shift+R");
  EXPECT_EQ(table.Find(32896)->key, "Shift+F3");
  EXPECT_EQ(table.Find(30029)->key, "Ctrl+F10");
  EXPECT_EQ(table.Find(30009)->rule, CommandRule::P);
  EXPECT_EQ(table.Find(30019)->rule, CommandRule::TOOL);
  for (uint32_t off : {32824u, 32807u, 32808u, 32834u, 32833u}) EXPECT_EQ(table.Find(off)->rule, CommandRule::Off) << off;
  for (uint32_t checked : {32951u, 32975u, 32952u}) EXPECT_EQ(table.Find(checked)->rule, CommandRule::CHK) << checked;
}

// The whole table's rules over the situations the menus must get right: each case names the
// commands that must be on and off (the table's rule alone, handlers aside).
struct MenuCase {
  const char* name;
  std::function<void(Facts&)> set;
  std::vector<uint32_t> on;
  std::vector<uint32_t> off;
  // Every row with one of these rules must be off.
  std::vector<CommandRule> offRules;
};

// A writable open project with an approved, finished requirement selected in a list page that
// can be searched, filtered and has checked-requirement columns, a package as tree item.
void Favourable(Facts& f) {
  // Some of these values repeat the defaults, so that this state stays complete even if the
  // defaults of Facts change. The selected element and the selected requirement are the same here,
  // and cases such as CommentRow set them apart.
  f.open = true;
  f.readOnly = false;
  f.security = true;
  f.categories = 3;
  f.selected = f.selectedReq = kReq;
  f.approved[kReq] = true;
  f.status[kReq] = "Done";
  f.options["FinishStatus"] = "Done";
  f.treeItem = kPkg;
  f.clipboard = f.page = f.reqColumns = f.searchable = f.filter = f.find = f.treeSearch = true;
}

class MenuStateTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuStateTest, RulesOfTheTable) {
  CommandTable table;
  AddShellCommandRows(table);
  Facts f;
  Favourable(f);
  // The case runs after Favourable, so it has to undo whatever it does not want. That is why
  // NoProject clears the selection and the page facts one by one.
  GetParam().set(f);
  // EXPECT_NE does not stop the test, so a missing row is reported and the lambda still returns
  // false. Without that check, a mistyped id in an off list would pass unnoticed.
  auto enabled = [&](uint32_t id) {
    const CommandRow* row = table.Find(id);
    EXPECT_NE(row, nullptr) << id;
    return row && EvaluateRule(row->rule, f).enabled;
  };
  for (uint32_t id : GetParam().on) EXPECT_TRUE(enabled(id)) << id << " should be on";
  for (uint32_t id : GetParam().off) EXPECT_FALSE(enabled(id)) << id << " should be off";
  // Goes through the whole table, so a row added later with one of these rules is covered without
  // being listed by id.
  for (const CommandRow& row : table.Rows())
    for (CommandRule rule : GetParam().offRules)
      if (row.rule == rule) {
        EXPECT_FALSE(EvaluateRule(row.rule, f).enabled) << row.id << " should be off";
      }
}

// The on lists matter as much as the off lists, because they show that a change does not switch
// off too much. A requirement in the trash loses 32780 and 32805 but keeps 57634 and 32806. In
// NoProject, security stays true from Favourable, so the LOGIN rows go off for want of a project.
const MenuCase kMenuCases[] = {
    {"NoProject",
     [](Facts& f) {
       f.open = false;
       f.readOnly = true;
       f.selected = f.selectedReq = f.treeItem = 0;
       f.page = f.reqColumns = f.searchable = f.filter = f.find = f.treeSearch = f.clipboard = false;
     },
     // New Project, Open, Connect, Local Options, Help, the web pages, the log monitor.
     {32904, 57601, 32825, 32922, 57667, 32818, 32819, 32923},
     {32939, 32823, 32826, 32789, 32780},
     {CommandRule::P, CommandRule::W, CommandRule::TOOL, CommandRule::LOGIN}},
    {"ReadOnly", [](Facts& f) { f.readOnly = true; },
     // Lists, trees, matrices and statistics stay.
     {32789, 32790, 32791, 32920, 32855, 32898, 32899, 32897, 32982, 32948, 32798, 32879, 32880, 32881, 32827, 32784},
     // Copy, Cut, Delete, New Change, New Comment, Approval, Category, the checked-requirement
     // commands, Replace, Import CSV, the relationship map, the three use-case tools.
     {57634, 57635, 32780, 32801, 32802, 32805, 32974, 32951, 32975, 32952, 32921, 32829, 32810, 32811, 32812, 32875},
     {CommandRule::W}},
    {"ChangeItem", [](Facts& f) { f.change[kReq] = true; }, {32806, 32802}, {57634, 57635, 32801, 32974}, {}},
    {"CommentRow",
     [](Facts& f) {
       // The row is a comment while the requirement it is shown with stays selected, so the
       // relationship map 32810 remains on and the commands for the element itself go off.
       f.selected = Handle(ElementKind::Comment, 4);
       f.selectedReq = kReq;
     },
     {32810}, {32780, 32806, 57634}, {}},
    {"ThreePane", [](Facts& f) { f.threePane = true; }, {32802, 32780}, {32806}, {}},
    {"Favourable", [](Facts&) {},
     {57634, 57635, 57637, 32780, 32801, 32802, 32805, 32806, 32810, 32974, 32951, 32895, 32921, 32828, 32788},
     // The five commands without any handler stay off whatever the state.
     {32824, 32807, 32808, 32834, 32833}, {CommandRule::Off}},
    {"TrashRequirement", [](Facts& f) { f.trash[kReq] = true; }, {57634, 32806}, {32780, 32805}, {}},
    {"OneCategory", [](Facts& f) { f.categories = 1; }, {32801}, {32974}, {}},
};

INSTANTIATE_TEST_SUITE_P(Menus, MenuStateTest, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandTableTest, ElementKindIsBits24To30) {
  EXPECT_EQ(ElementKindOf(Handle(ElementKind::TestItem, 0xFFFFFF)), ElementKind::TestItem);
  // Bit 31 is set, which makes the handle negative. Bits 24 to 31 hold 0x82, and without bit 31
  // that leaves 2, which is Requirement. A plain shift would carry the sign bit into the kind.
  EXPECT_EQ(ElementKindOf(static_cast<int32_t>(0x82000001u)), ElementKind::Requirement);
  EXPECT_EQ(ElementKindOf(0), ElementKind::None);
}

}  // namespace
}  // namespace dorvane
