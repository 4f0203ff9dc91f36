// The handlers of the main frame's menu commands: Edit, View, Search, the Tree, List and
// Matrix menus, document output and list exchange, and the Requirement menu.
#include <QApplication>
#include <QGuiApplication>
#include <QStatusBar>
#include <QToolBar>
#include <map>

#include "controls/approvedialog.h"
#include "controls/commentdialog.h"
#include "controls/dialoghost.h"
#include "controls/progresswindow.h"
#include "controls/replacedialog.h"
#include "data/categorystore.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "platform/text/utf.h"
#include "resources/stringtable.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/multideleteconfirm.h"
#include "shell/commands/projectelements.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/executecommand.h"
#include "shell/frame/mainframe.h"
#include "shell/frame/panes.h"
#include "shell/messagebox.h"
#include "shell/pages/sheetproperty.h"
#include "shell/tempfiles.h"
#include "shell/tracelog.h"
#include "shell/waitcursor.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace com = valdo::com;
namespace win = valdo::win;

namespace {

// The registry's own object, not a copy, so a factory filled in later is seen at the next call.
CommandFactories& Factories(CMainFrame& f) { return f.Registry().factories; }

// A factory's answer; nothing while no part has filled it (the frame also runs some commands
// directly, without asking their state).
template <class R, class... P, class... A>
R Invoke(const std::function<R(P...)>& factory, A&&... args) {
  // Calling an empty std::function would throw. R{} is a null unique_ptr or an empty optional, so
  // the check a caller makes for Cancel or failure covers the missing factory too.
  if (!factory) {
    if constexpr (std::is_void_v<R>)
      return;
    else
      return R{};
  }
  return factory(std::forward<A>(args)...);
}

// Null for 0, for another kind of element, without a project and when the lookup throws, so
// callers need to test only the pointer.
com::ComPtr<tessaly::_Requirement> RequirementOf(CMainFrame& f, int32_t handle) {
  if (!f.Data() || handle == 0 || ElementKindOf(handle) != ElementKind::Requirement) return {};
  try {
    return f.Data()->GetElementByTLAID(handle).As<tessaly::_Requirement>();
  } catch (const std::exception& e) {
    TraceLog("GetElementByTLAID %08X [%s]", static_cast<unsigned>(handle), e.what());
    return {};
  }
}

// The enabler of a command whose window comes from a factory: greyed while it is missing.
CommandEnabler Needs(std::function<bool(const CommandFactories&)> present) {
  // The test runs at each state query, not at registration, so it does not matter whether a part
  // fills its factory before or after this command is registered. The command is never shown
  // checked.
  return [present = std::move(present)](CMainFrame& f) { return CommandState{present(Factories(f)), false}; };
}

// --- Delete, copy and paste.

class FrameDeleteHost : public DeleteHost {
 public:
  explicit FrameDeleteHost(CMainFrame& f) : f_(f) {}
  std::string Option(const std::string& key) const override { return f_.Session().Option(key); }
  bool RequireLock() const override { return f_.Data() && f_.Data()->m_bRequireLock; }
  int Message(const std::string& text, unsigned type) override { return ShowMessageBox(text, type); }
  SeriesAnswer AskSeries(const std::string& label) override {
    CMultiDeleteConfirm dialog(&f_);
    dialog.SetMessageTexts(label);
    SeriesAnswer answer;
    answer.yes = dialog.DoModal() == win::IDYES;
    // The choice is read whatever the button was, because Cancel comes with a No and still has to
    // end the series.
    answer.choice = dialog.GetChoice();
    return answer;
  }
  void UpdateAllViews(int kind, int32_t handle) override { f_.UpdateAllViews(kind, static_cast<int64_t>(handle)); }
  // Keeps the command under the requirement's handle until RunDeleteCommand asks for it. The
  // project is not tested here: DeleteItems makes this host only when there is one.
  void PrepareDeleteCommand(int32_t requirement) override {
    auto command = std::make_unique<CExecuteCommand>(*f_.Data(), f_.Session());
    command->Make(requirement, CExecuteCommand::kDelete, CExecuteCommand::kRequirement);
    commands_[requirement] = std::move(command);
  }
  // Runs a prepared command once and drops it; a requirement without one is passed over. Commands
  // whose delete failed are dropped with the host.
  void RunDeleteCommand(int32_t requirement) override {
    auto it = commands_.find(requirement);
    if (it == commands_.end()) return;
    it->second->Execute();
    commands_.erase(it);
  }
  // Qt keeps override cursors on a stack, so each call with true needs exactly one with false, or
  // the wait cursor stays on the whole application.
  void SetWaitCursor(bool on) override {
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  // Called only for a permanent delete, so a move into the trash shows no progress window and
  // progress_ stays null.
  void BeginSteps(int total) override {
    progress_ = std::make_unique<CProgressWindow>(&f_, QStringLiteral("Delete"), total);
  }
  void Step() override {
    if (progress_) progress_->Step();
  }
  void EndSteps() override { progress_.reset(); }

 private:
  CMainFrame& f_;
  std::map<int32_t, std::unique_ptr<CExecuteCommand>> commands_;
  std::unique_ptr<CProgressWindow> progress_;
};

class FramePasteHost : public PasteHost {
 public:
  explicit FramePasteHost(CMainFrame& f) : f_(f) {}
  std::string Option(const std::string& key) const override { return f_.Session().Option(key); }
  void Message(const std::string& text) override { ShowMessageBox(text); }
  void UpdateAllViews(int kind, int32_t handle) override { f_.UpdateAllViews(kind, static_cast<int64_t>(handle)); }
  void Log(const std::string& line) override { TraceLogText(line); }
  std::string TempRtfFile() override { return MakeTempFileName() + ".rtf"; }

 private:
  CMainFrame& f_;
};

void Paste(CMainFrame& f) {
  if (!f.Data()) return;
  // No value and 0 differ: 0 is the root package, while no value means that the active pane offers
  // no place to paste, which is left to the PasteController.
  std::optional<int32_t> target;
  switch (f.GetActivePaneKind()) {
    case kTreePane: target = f.GetCurrentTreeItem(); break;
    case kMainViewPane: target = 0; break;  // list pages paste under the root package
    default: break;
  }
  ProjectPasteElements elements(*f.Data());
  FramePasteHost host(f);
  PasteController(f.m_nClipboardElement, f.m_nClipboardMode, elements, host).Paste(target);
}

// The frame's answers for the shared dialogs.
class FrameDialogHost : public DialogHost {
 public:
  explicit FrameDialogHost(CMainFrame& f) : f_(f) {}
  void UpdateAllViews(int kind, int32_t handle) override { f_.UpdateAllViews(kind, static_cast<int64_t>(handle)); }
  // The requirement of the row below the focused one of the current list page; a walk over
  // finished requirements ends at one that is not.
  int32_t GetAdjacentListItem(int32_t, bool finishedOnly) override {
    int32_t next = f_.GetAdjacentListItem(0, true);
    if (!finishedOnly || next == 0) return next;
    // The walk does not look further down for a finished requirement: with an unfinished one in
    // the next row the answer is 0, even if the row after it is finished. A row that cannot be
    // loaded as a requirement ends it as well.
    auto requirement = RequirementOf(f_, next);
    return requirement && requirement->get_IsFinished() ? next : 0;
  }

 private:
  CMainFrame& f_;
};

// --- Tree pages.

void AddTreePage(CMainFrame& f, const std::function<std::unique_ptr<TreePage>()>& make, const std::string& title) {
  // Covers the building of the page and its insertion. A null page, from a missing factory or a
  // failed one, leaves the left pane as it was.
  WaitCursor wait;
  std::unique_ptr<TreePage> page = make();
  if (!page) return;
  f.GetLeftView()->AddSheet(std::make_unique<SheetProperty>(title, "", std::move(page), kTreePage));
}

void AttributeTree(CMainFrame& f, const AttributeTreeLayers& layers, const std::string& title) {
  // The lambda may hold references to the arguments because AddTreePage calls it before it returns
  // and does not keep it.
  AddTreePage(f, [&] { return Invoke(Factories(f).attributeTree, f, layers); }, title);
}

void OpenSavedCustomTree(CMainFrame& f, int n) {
  // Command 30003 comes here with n = 3 and reads the option "CustomTree3". A definition that does
  // not parse, an absent one included, gives the message and no page.
  std::optional<CustomTreeChoice> tree = ParseCustomTree(f.Session().Option(FormatText("CustomTree%d", n)));
  if (!tree) {
    ShowMessageBox(ResourceString(404));
    return;
  }
  AttributeTree(f, tree->layers, tree->name);
}

// --- Lists.

struct ListCommand {
  uint32_t id;
  ListKind kind;
};

// The lists that need nothing but the current tree item as their target. RegisterMainCommands
// makes handler and enabler from each row, so a new list of this sort needs only a row here and a
// row in the command table. Lists with another target, title or category have handlers of their
// own.
constexpr ListCommand kTreeItemLists[] = {
    {32790, ListKind::ChildChange},    {32793, ListKind::ChildTodo},     {32850, ListKind::ChildNoAssigned},
    {32949, ListKind::ChildReviewRequired}, {32804, ListKind::ChildNoApproved}, {32794, ListKind::ChildPriority},
    {32796, ListKind::RequirementLog}, {32855, ListKind::Relation},      {32909, ListKind::UMLItem},
    {32852, ListKind::File},           {32930, ListKind::AssignedMember}, {32792, ListKind::TestItem},
    {32791, ListKind::Comment},
};

// A provider alone is not enough, since ShowList needs the window too. A kind that is in the map
// with an empty function counts as missing, as it does in MakeListProvider.
bool CanList(const CommandFactories& f, ListKind kind) {
  auto it = f.listProviders.find(kind);
  return f.listWindow && it != f.listProviders.end() && it->second;
}

void ShowTargetList(CMainFrame& f, ListKind kind, int32_t target) {
  WaitCursor wait;
  std::unique_ptr<ListProvider> provider = MakeListProvider(f, kind);
  if (!provider) return;
  // The target must be set before ShowList, which chooses the tab name and title by whether the
  // provider has one.
  provider->SetTarget(target);
  ShowList(f, std::move(provider));
}

// --- Find.

void RunFind(CMainFrame& f) {
  // Without a current list page nothing is searched, but the dialog is kept, so Find Next works
  // once a list page is current.
  ListWindow* list = f.GetMainView()->CurrentList();
  if (list && f.m_pFindDialog) list->Find(*f.m_pFindDialog);
}

void Find(CMainFrame& f) {
  // An existing dialog is used again, so a second Find opens the same object that the last search
  // used.
  if (!f.m_pFindDialog) f.m_pFindDialog = Invoke(Factories(f).findDialog, f);
  if (!f.m_pFindDialog) return;
  if (!f.m_pFindDialog->Run(&f)) {
    // Cancel drops the dialog, and with it the conditions: Find Next does nothing until Find has
    // been confirmed again.
    f.m_pFindDialog.reset();
    return;
  }
  RunFind(f);
}

void FindAgain(CMainFrame& f, int direction) {
  if (!f.m_pFindDialog) return;
  // The direction stays set in the kept dialog, so it must be set before every repeated search, as
  // here.
  f.m_pFindDialog->SetDirection(direction);
  RunFind(f);
}

// --- Requirement menu.

void Properties(CMainFrame& f) {
  int32_t element = f.GetActiveElement(false);
  if (element == 0) return;
  std::unique_ptr<RequirementDialog> window = Invoke(Factories(f).requirementDialog, f, kRequirementDialogNormal);
  // The requirement is loaded before the window runs; when that fails, the window is dropped
  // without being shown.
  if (window && window->SetRequirement(element)) window->Exec();
}

void NewChange(CMainFrame& f) { NewChangeUnder(f, f.GetActiveElement(false)); }

}  // namespace

void NewChangeUnder(CMainFrame& f, int32_t element) {
  auto requirement = RequirementOf(f, element);
  // The menu state may be older than the requirement's.
  if (!requirement || requirement->get_IsChange() || !requirement->get_IsApproved()) return;
  std::unique_ptr<RequirementDialog> window = Invoke(Factories(f).requirementDialog, f, kRequirementDialogNewChange);
  if (!window) return;
  // The parent has to be set first, because the refusal asked for next is that parent's.
  window->SetParentTLAID(element);
  // Any answer but 0 is a refusal, and its text is shown in place of the window.
  if (int refusal = window->GetParentLockMessage()) {
    ShowMessageBox(window->GetParentLockText(refusal));
    return;
  }
  window->Exec();
}

namespace {

void NewComment(CMainFrame& f) {
  // Null for a package or an empty selection as well, so the command then does nothing.
  auto requirement = RequirementOf(f, f.GetActiveElement(false));
  if (!requirement) return;
  FrameDialogHost host(f);
  CComment dialog(f.Session(), host, requirement, &f);
  dialog.DoModal();
}

void Approval(CMainFrame& f) {
  int32_t element = f.GetActiveElement(false);
  if (element == 0 || !f.Data()) return;
  FrameDialogHost host(f);
  CApproveDialog dialog(*f.Data(), f.Session(), host, &f);
  // Loading comes before DoModal, so a requirement that cannot be loaded gives a message and no
  // dialog.
  if (!dialog.SetRequirement(element)) {
    ShowMessageBox("ERROR");
    return;
  }
  dialog.DoModal();
}

void ChangeCategory(CMainFrame& f) {
  if (!f.Data()) return;
  // The lambdas hold the frame by reference, which is enough because they are used only during the
  // call below. With no dialog factory the choice comes back empty and is taken as Cancel.
  CategoryChange parts;
  parts.message = [](const std::string& text) { ShowMessageBox(text); };
  parts.updateAllViews = [&f](int kind, int32_t handle) { f.UpdateAllViews(kind, static_cast<int64_t>(handle)); };
  parts.choose = [&f](const std::string& current, const std::string& label) {
    return Invoke(Factories(f).changeCategoryDialog, f, current, label);
  };
  ChangeRequirementCategory(*f.Data(), f.GetActiveElement(false), parts);
}

// --- View.

QToolBar* ToolBar(CMainFrame& f) { return f.findChild<QToolBar*>(QStringLiteral("128")); }

// Flips the option: any value but "false" becomes "false", "false" becomes "true".
bool FlipOption(CMainFrame& f, const char* key) {
  // An absent or empty option counts as shown, so the first use of the command hides the buttons.
  // The result is the new state, which the callers hand straight to the pane.
  bool show = valdo::text::EqualsNoCase(f.Session().Option(key), "false");
  f.Session().OptionMap[key] = show ? "true" : "false";
  return show;
}

}  // namespace

// --- Shared operations.

int DeleteItems(CMainFrame& frame, int32_t element, int mode) {
  // Without a project the mode goes back unchanged, so a series is neither cancelled nor switched
  // to "Yes to All".
  if (!frame.Data()) return mode;
  ProjectDeleteElements elements(*frame.Data());
  // The host lives for one element, so each element of a series has its own prepared commands and
  // progress window; only the returned mode links them.
  FrameDeleteHost host(frame);
  return DeleteController(elements, host).DeleteItems(element, mode);
}

std::unique_ptr<ListProvider> MakeListProvider(CMainFrame& frame, ListKind kind) {
  const CommandFactories& f = Factories(frame);
  // Looked up with find, as the factories are const here and operator[] would add an empty entry
  // for a missing kind.
  auto it = f.listProviders.find(kind);
  if (it == f.listProviders.end() || !it->second) return nullptr;
  return it->second(frame);
}

std::unique_ptr<SheetProperty> MakeListPage(CMainFrame& frame, std::unique_ptr<ListProvider> provider,
                                            const std::string* tabName, const std::string* title) {
  const CommandFactories& f = Factories(frame);
  if (!provider || !f.listWindow) return nullptr;
  std::string tab, pageTitle;
  // One text alone is ignored: both must be given to replace the provider's.
  if (tabName && title) {
    tab = *tabName;
    pageTitle = *title;
  } else if (provider->GetTargetId() != 0) {
    tab = provider->GetTabName();
    pageTitle = provider->GetTitle();
  } else {
    // Without a target the tab name stays empty and only the page has a title.
    pageTitle = provider->GetAllDataTitle();
  }
  // The key is read now, not when the command was chosen, and the provider must be told before it
  // is moved into the window on the next line.
  if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) provider->SetIgnorePackageSettings(true);
  std::unique_ptr<ListWindow> window = f.listWindow(frame, std::move(provider), frame.GetMainView());
  if (!window) return nullptr;
  return std::make_unique<SheetProperty>(tab, pageTitle, std::move(window), kListPage);
}

bool ShowList(CMainFrame& frame, std::unique_ptr<ListProvider> provider, const std::string* tabName,
              const std::string* title) {
  // The provider is used up even when the answer is false, so a caller cannot try again with it.
  std::unique_ptr<SheetProperty> page = MakeListPage(frame, std::move(provider), tabName, title);
  if (!page) return false;
  frame.ShowListPage(std::move(page));
  return true;
}

void ViewRequireList(CMainFrame& frame, int32_t element) {
  TraceLog("CMainFrame::ViewRequireList START");
  {
    WaitCursor wait;
    std::unique_ptr<ListProvider> provider = MakeListProvider(frame, ListKind::ChildRequirement);
    if (provider) {
      provider->SetTarget(element);
      if (element != 0 && ElementKindOf(element) == ElementKind::Package && frame.Data()) {
        // A failed lookup is only logged: the list still opens, without the limit to a category.
        try {
          if (auto package = frame.Data()->GetElementByTLAID(element).As<tessaly::_Package>()) {
            std::string category = package->GetSpecifyRequirementCategoryName();
            // "#NonSpecify" stands for no category on the package; passed on as it is, it would be
            // taken as a category name, while "" lists all.
            provider->SetCategoryName(category == "#NonSpecify" ? std::string() : category);
          }
        } catch (const std::exception& e) {
          TraceLog("CMainFrame::ViewRequireList [%s]", e.what());
        }
      }
      ShowList(frame, std::move(provider));
    }
  }
  TraceLog("CMainFrame::ViewRequireList END");
}

void ShowMemberRequirements(CMainFrame& frame) {
  WaitCursor wait;
  std::unique_ptr<ListProvider> provider = MakeListProvider(frame, ListKind::MemberRequirements);
  if (!provider) return;
  // Only the first selected name goes into the title. The test for empty is needed because front()
  // on an empty vector is undefined.
  const std::string first = frame.m_aSelectedMemberNames.empty() ? std::string() : frame.m_aSelectedMemberNames.front();
  const std::string tab;
  const std::string title = FormatText(ResourceString(195).c_str(), first.c_str());
  // The empty tab name is passed on purpose along with the title: MakeListPage takes the caller's
  // texts only when it gets both.
  ShowList(frame, std::move(provider), &tab, &title);
}

void ShowSourceRequirements(CMainFrame& frame, int32_t element) { ShowTargetList(frame, ListKind::Depend, element); }

void ShowDestinationRequirements(CMainFrame& frame, int32_t element) {
  ShowTargetList(frame, ListKind::Related, element);
}

// Refreshes every requirement of one list before going below it, then finishes each child list
// with all its descendants before the next. With A and B in the list, A1 below A, A2 below A1 and
// B1 below B, the order is A, B, A1, A2, B1. A null list ends the descent.
void RefreshElementsRecursive(com::ComPtr<tessaly::_ElementList> list, const std::function<void(int32_t)>& refresh) {
  if (!list) return;
  std::vector<com::ComPtr<tessaly::_ElementList>> below;
  for (int32_t i = 0, n = list->Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> element = list->GetAt(i);
    if (auto requirement = element.As<tessaly::_Requirement>()) {
      refresh(requirement->get_TLAID());
      // The children are read after the requirement's own refresh has run, so they are those it
      // has at that point.
      below.push_back(requirement->GetChildList());
    } else if (auto package = element.As<tessaly::_Package>()) {
      below.push_back(package->GetChildList());
    }
  }
  for (auto& children : below) RefreshElementsRecursive(children, refresh);
}

void RefreshElementsRecursive(CMainFrame& frame, com::ComPtr<tessaly::_ElementList> list) {
  RefreshElementsRecursive(std::move(list), [&frame](int32_t requirement) {
    frame.UpdateAllViews(hint::kRefreshElement, static_cast<int64_t>(requirement));
  });
}

void ShowRelationshipMap(CMainFrame& frame, int32_t requirement) {
  // A missing factory is tested here as well, because callers other than the menu do not go
  // through the command's enabler.
  if (requirement == 0 || !Factories(frame).relationshipMap) return;
  WaitCursor wait;
  Invoke(Factories(frame).relationshipMap, frame, requirement);
}

// "Plan,5,7,0,0,1,0," gives the name Plan, attributes 5 and 7, no sorting, and empty values shown
// on the first layer only. Without the last comma just six fields are found and the answer is
// none. A comma inside the name would shift the fields in the same way.
std::optional<CustomTreeChoice> ParseCustomTree(const std::string& definition) {
  std::vector<std::string> fields;
  // Each field ends with a comma; what follows the last one is not a field.
  for (size_t start = 0;;) {
    size_t comma = definition.find(',', start);
    if (comma == std::string::npos) break;
    fields.push_back(definition.substr(start, comma - start));
    start = comma + 1;
  }
  if (fields.size() != 7) return std::nullopt;
  // Text that is not a number gives 0, which means no attribute, unsorted or false, so a bad
  // number does not reject the definition.
  auto number = [&](size_t i) { return static_cast<int>(std::strtol(fields[i].c_str(), nullptr, 10)); };
  CustomTreeChoice tree;
  tree.name = fields[0];
  // The order is that of the members of AttributeTreeLayers: both attributes, both sorts, then
  // both flags. Changing that struct changes how saved definitions are read.
  tree.layers = {number(1), number(2), number(3), number(4), number(5) != 0, number(6) != 0};
  return tree;
}

// All refusals come before the dialog, so the user never chooses a category that is then turned
// down for a lock seen beforehand. Locks give a message; a wrong kind, a failed lookup and a
// change item end it silently.
void ChangeRequirementCategory(CDorvaneData& data, int32_t element, const CategoryChange& parts) {
  if (element == 0 || ElementKindOf(element) != ElementKind::Requirement) return;
  com::ComPtr<tessaly::_Requirement> requirement;
  try {
    requirement = data.GetElementByTLAID(element).As<tessaly::_Requirement>();
  } catch (const std::exception& e) {
    TraceLog("CMainFrame::OnChangeRequirementCategory [%s]", e.what());
  }
  if (!requirement) return;
  if (requirement->get_IsLocked()) {
    parts.message(ResourceString(154));
    return;
  }
  if (requirement->get_IsChange()) return;
  // Where the project requires locks, only status 2, locked by the login user, may go on.
  if (data.m_bRequireLock && requirement->GetSecurityLockStatus() != 2) {
    parts.message(ResourceString(690));
    return;
  }
  const std::string current = requirement->get_RequirementCategoryName();
  std::optional<std::string> chosen = parts.choose(current, requirement->GetRequirementID() + " " + requirement->get_Name());
  if (!chosen) return;
  const CategoryStore stored = StoreRequirementCategory(*requirement, *chosen, NumbersByCategory(data));
  // Only an unchanged category skips the update. A failed store is reported first, and the views
  // are then told to refresh the requirement all the same.
  if (stored == CategoryStore::Unchanged) return;
  if (stored == CategoryStore::Failed)
    parts.message(FormatText(ResourceString(287).c_str(), requirement->GetLastError().c_str()));
  parts.updateAllViews(hint::kRefreshElement, element);
}

void RegisterMainCommands(ProgramRegistry& registry) {
  // The rows must be in the table already, since SetHandler only attaches to an existing row. Its
  // answer is not looked at here, so a number without a row goes unnoticed.
  CommandTable& t = registry.commands;
  using F = const CommandFactories&;

  // Edit.
  t.SetHandler(57634, [](CMainFrame& f) {
    // Only the handle and the mode are kept; the element itself is not read until Paste.
    f.m_nClipboardElement = f.GetActiveElement(false);
    f.m_nClipboardMode = kClipboardCopy;
  });
  // Differs from Copy in the mode alone: this handler leaves the element in its place.
  t.SetHandler(57635, [](CMainFrame& f) {
    f.m_nClipboardElement = f.GetActiveElement(false);
    f.m_nClipboardMode = kClipboardCut;
  });
  t.SetHandler(57637, Paste);
  // Two commands with one handler. The returned mode is dropped, as there is no next element.
  for (uint32_t id : {32780u, 32848u})
    t.SetHandler(id, [](CMainFrame& f) { DeleteItems(f, f.GetActiveElement(false), kDeleteSingle); });

  // View.
  t.SetHandler(
      59392, [](CMainFrame& f) { if (QToolBar* bar = ToolBar(f)) bar->setVisible(bar->isHidden()); },
      [](CMainFrame& f) { return CommandState{true, ToolBar(f) && !ToolBar(f)->isHidden()}; });
  // isHidden tells whether the bar itself was hidden, even while the frame is not on screen, when
  // isVisible would be false for a bar that is switched on. The tool bar above is handled in the
  // same way.
  t.SetHandler(
      59393, [](CMainFrame& f) { f.statusBar()->setVisible(f.statusBar()->isHidden()); },
      [](CMainFrame& f) { return CommandState{true, !f.statusBar()->isHidden()}; });
  // The option is flipped first, and its new value is what the pane gets.
  t.SetHandler(32946, [](CMainFrame& f) { f.GetLeftView()->ShowTreeToolButtons(FlipOption(f, "TreeToolButton")); });
  t.SetHandler(32947, [](CMainFrame& f) { f.GetMainView()->SetListToolButtons(FlipOption(f, "ListToolButton")); });

  // Search.
  t.SetHandler(32827, Find, Needs([](F f) { return bool(f.findDialog); }));
  t.SetHandler(32895, [](CMainFrame& f) { FindAgain(f, 0); });
  t.SetHandler(32896, [](CMainFrame& f) { FindAgain(f, 1); });
  t.SetHandler(32784, [](CMainFrame& f) {
    WaitCursor wait;
    f.GetMainView()->FilterSheet();
  });
  t.SetHandler(32921, [](CMainFrame& f) {
    if (!f.Data()) return;
    FrameDialogHost host(f);
    CReplaceDialog dialog(*f.Data(), host, [] { return MakeTempFileName() + ".rtf"; }, &f);
    dialog.DoModal();
  });
  t.SetHandler(
      32828,
      [](CMainFrame& f) {
        int32_t item = f.GetCurrentTreeItem();
        std::unique_ptr<ListProvider> provider = Invoke(Factories(f).searchTreeList, f, item);
        if (!provider) return;
        // Starts only here because the factory call above runs the search dialog, which should not
        // have the wait cursor over it.
        WaitCursor wait;
        provider->SetTarget(item);
        ShowList(f, std::move(provider));
      },
      Needs([](F f) { return f.searchTreeList && f.listWindow; }));

  // Tree pages.
  t.SetHandler(
      32899, [](CMainFrame& f) { AddTreePage(f, [&] { return Invoke(Factories(f).memberTree, f); }, ResourceString(585)); },
      Needs([](F f) { return bool(f.memberTree); }));
  // One layer: the second attribute is 0, nothing is sorted, and empty values are shown on the
  // first layer.
  t.SetHandler(
      32897, [](CMainFrame& f) { AttributeTree(f, {218, 0, 0, 0, true, false}, ResourceString(360)); },
      Needs([](F f) { return bool(f.attributeTree); }));
  // Two layers, 217 above 180, both unsorted and both showing empty values.
  t.SetHandler(
      32901, [](CMainFrame& f) { AttributeTree(f, {217, 180, 0, 0, true, true}, ResourceString(361)); },
      Needs([](F f) { return bool(f.attributeTree); }));
  t.SetHandler(
      32973, [](CMainFrame& f) { AddTreePage(f, [&] { return Invoke(Factories(f).categoryTree, f); }, ResourceString(661)); },
      Needs([](F f) { return bool(f.categoryTree); }));
  // Mode 1 gives command 32982 with title 706, mode 0 gives 32983 with 707. The handler copies the
  // mode, since it outlives the loop.
  for (int mode : {1, 0})
    t.SetHandler(
        mode ? 32982 : 32983,
        [mode](CMainFrame& f) {
          AddTreePage(f, [&] { return Invoke(Factories(f).relationshipTree, f, mode); }, ResourceString(mode ? 706 : 707));
        },
        Needs([](F f) { return bool(f.relationshipTree); }));
  t.SetHandler(
      32900,
      [](CMainFrame& f) {
        std::optional<CustomTreeChoice> choice;
        {
          // The inner block ends this wait cursor with the dialog; AttributeTree sets its own
          // while the page is built.
          WaitCursor wait;
          choice = Invoke(Factories(f).customTreeDialog, f);
        }
        if (choice) AttributeTree(f, choice->layers, choice->name);
      },
      Needs([](F f) { return f.customTreeDialog && f.attributeTree; }));
  // The numbers 30000 to 30009, which fill the range up to kFirstToolCommand (30010). Ten is
  // therefore the limit for saved trees unless the tool commands move.
  for (int n = 0; n < 10; ++n)
    t.SetHandler(kFirstCustomTreeCommand + static_cast<uint32_t>(n), [n](CMainFrame& f) { OpenSavedCustomTree(f, n); },
                 Needs([](F f) { return bool(f.attributeTree); }));

  // Lists.
  t.SetHandler(32789, [](CMainFrame& f) { ViewRequireList(f, f.GetCurrentTreeItem()); },
               Needs([](F f) { return CanList(f, ListKind::ChildRequirement); }));
  for (const ListCommand& c : kTreeItemLists) {
    // A copy for the two lambdas, which are called long after the loop has ended.
    ListKind kind = c.kind;
    t.SetHandler(c.id, [kind](CMainFrame& f) { ShowTargetList(f, kind, f.GetCurrentTreeItem()); },
                 Needs([kind](F f) { return CanList(f, kind); }));
  }
  t.SetHandler(
      32920,
      [](CMainFrame& f) {
        WaitCursor wait;
        // No target is set, so the page normally takes the provider's title for all data. A null
        // provider is passed on too: ShowList answers false and opens nothing.
        ShowList(f, MakeListProvider(f, ListKind::Package));
      },
      Needs([](F f) { return CanList(f, ListKind::Package); }));
  t.SetHandler(32847, ShowMemberRequirements, Needs([](F f) { return CanList(f, ListKind::MemberRequirements); }));
  t.SetHandler(32843, [](CMainFrame& f) { ShowDestinationRequirements(f, f.GetCurrentTreeItem()); },
               Needs([](F f) { return CanList(f, ListKind::Related); }));
  t.SetHandler(32844, [](CMainFrame& f) { ShowSourceRequirements(f, f.GetCurrentTreeItem()); },
               Needs([](F f) { return CanList(f, ListKind::Depend); }));

  // The checked requirements of the current list page, acted on by its window.
  for (uint32_t id : {32951u, 32975u, 32952u})
    t.SetHandler(id, [id](CMainFrame& f) {
      // The number itself goes to the list window, which tells the three commands apart; without a
      // current list page nothing happens.
      if (ListWindow* list = f.GetMainView()->CurrentList()) list->OnCommand(id);
    });

  // Matrices.
  struct Matrix {
    uint32_t id;
    int kind;
  };
  for (Matrix m : {Matrix{32948, -1}, Matrix{32876, 0}, Matrix{32798, 1}, Matrix{32799, 2}, Matrix{32907, 3}}) {
    int kind = m.kind;
    t.SetHandler(
        m.id,
        [kind](CMainFrame& f) {
          std::optional<WaitCursor> wait;
          // Kind 0 opens without a wait cursor. The optional stands outside the test so that the
          // cursor of the other kinds lasts until the window has been made.
          if (kind != 0) wait.emplace();
          Invoke(Factories(f).matrixWindow, f, kind);
        },
        Needs([](F f) { return bool(f.matrixWindow); }));
  }

  // Document output and list exchange.
  for (int mode : {0, 1})
    t.SetHandler(
        mode ? 32775 : 32905,
        [mode](CMainFrame& f) {
          int32_t item = f.GetCurrentTreeItem();
          // Only a selected package is preset; with a requirement or nothing selected in the tree,
          // 0 is passed.
          int32_t package = item != 0 && ElementKindOf(item) == ElementKind::Package ? item : 0;
          Invoke(Factories(f).documentOutput, f, mode, package);
        },
        Needs([](F f) { return bool(f.documentOutput); }));
  struct Exchange {
    uint32_t id;
    ListExchange mode;
  };
  for (Exchange e : {Exchange{32774, ListExchange::ExportCsv}, Exchange{32776, ListExchange::ExportExcel},
                     Exchange{32829, ListExchange::ImportCsv}}) {
    // Copied out of the loop variable so that the stored handler holds the mode by value.
    ListExchange mode = e.mode;
    t.SetHandler(
        e.id,
        [mode](CMainFrame& f) {
          WaitCursor wait;
          Invoke(Factories(f).listExchange, f, mode);
        },
        Needs([](F f) { return bool(f.listExchange); }));
  }

  // Tools.
  t.SetHandler(32883, [](CMainFrame& f) {
    // The enabler is not the only way in: a handler may be run without its state being asked, so
    // the project is tested here too.
    if (!f.Data()) return;
    WaitCursor wait;
    f.Data()->MakeClassFromTerm();
  });

  // Requirement menu.
  t.SetHandler(32806, Properties, Needs([](F f) { return bool(f.requirementDialog); }));
  t.SetHandler(32801, NewChange, Needs([](F f) { return bool(f.requirementDialog); }));
  t.SetHandler(32802, NewComment);
  t.SetHandler(32805, Approval);
  // Asks for the active element with true, unlike the other commands of this menu; a 0 from it is
  // ignored by ShowRelationshipMap.
  t.SetHandler(32810, [](CMainFrame& f) { ShowRelationshipMap(f, f.GetActiveElement(true)); },
               Needs([](F f) { return bool(f.relationshipMap); }));
  t.SetHandler(32974, ChangeCategory, Needs([](F f) { return bool(f.changeCategoryDialog); }));
}

}  // namespace dorvane
