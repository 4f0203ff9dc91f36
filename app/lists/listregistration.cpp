#include "lists/listregistration.h"

#include <map>
#include <memory>
#include <optional>

#include "controls/xrichedit.h"
#include "data/dorvanedata.h"
#include "editor/requestsheet.h"
#include "editor/requestsheetrules.h"
#include "shell/frame/panes.h"
#include "shell/pages/sheetproperty.h"
#include "shell/programs/programcommands.h"
#include "tessaly/requirement.h"
#include "trees/packagedialog.h"
#include "lists/listrecorddatas.h"
#include "lists/listrequirementdialog.h"
#include "lists/requirementlistdatas.h"
#include "search/searchreqdialog.h"
#include "shell/commands/framecommands.h"
#include "shell/commands/registry.h"
#include "resources/stringtable.h"
#include "shell/dorvanehint.h"
#include "shell/messagebox.h"
#include "platform/win/message_box.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

namespace {

// What the list part keeps for one main window while it lives: the services its providers and
// rows borrow (the list windows, children of the main window, are gone before it ends).
struct FrameLists {
  ListServices services;
  // The hidden pane that turns a requirement's detail into the RTF of attribute 289, made at
  // its first use; it goes with the window rather than the process, before the application.
  std::unique_ptr<CXRichEditCtrl> detailPane;
  std::optional<QFont> detailFont;
};

FrameLists& ListsOf(CMainFrame& frame) {
  static std::map<CMainFrame*, std::unique_ptr<FrameLists>> all;
  std::unique_ptr<FrameLists>& entry = all[&frame];
  if (!entry) {
    entry = std::make_unique<FrameLists>();
    CMainFrame* key = &frame;
    QObject::connect(&frame, &QObject::destroyed, [key] { all.erase(key); });
  }
  return *entry;
}

}  // namespace

const ListServices& ListServicesOf(CMainFrame& frame) {
  ListServices* s = &ListsOf(frame).services;
  CMainFrame* f = &frame;
  s->session = &frame.Session();
  s->data = frame.Data();
  s->threePane = [f] { return f->IsThreePane(); };
  s->broadcast = [f](QObject* sender, int kind, CDorvaneHint& hint) {
    hint.SetSender(sender);
    f->UpdateAllViews(kind, &hint);
  };
  s->selectedMemberNames = [f] { return f->m_aSelectedMemberNames; };
  FrameLists* lists = &ListsOf(frame);
  s->detailRtf = [f, lists](tessaly::_Requirement& requirement) {
    if (!lists->detailPane) {
      lists->detailPane = std::make_unique<CXRichEditCtrl>(f->Session());
      lists->detailPane->SetUseToolBar(false);
      lists->detailPane->Create();
      QFont font;
      if (CreateDetailFont(f->Session(), font, 0)) lists->detailFont = font;
    }
    CXRichEditCtrl& pane = *lists->detailPane;
    pane.SetRTFText(CXRichEditCtrl::TextFormat::Rtf, "");
    CRequestSheet::SetDetail(pane, requirement, lists->detailFont ? &*lists->detailFont : nullptr, f->Session());
    std::string rtf;
    pane.GetRTFText(CXRichEditCtrl::TextFormat::Rtf, rtf);
    return rtf;
  };
  // The requirement window starts at the page that lists the row's item; an item no page
  // lists opens nothing.
  s->openRequirementWindow = [f](int32_t requirement, int32_t element) {
    const auto& make = f->Registry().factories.requirementDialog;
    std::unique_ptr<RequirementDialog> dialog = make ? make(*f, kRequirementDialogNormal) : nullptr;
    if (!dialog || !dialog->SetRequirement(requirement)) return false;
    if (element != 0 && !dialog->SelectElement(element)) return false;
    dialog->Exec();
    return true;
  };
  s->openPackageProperties = [f](int32_t package) {
    CPackagePropertyDialog dialog(*f, f);
    dialog.SetPackageTLAID(package);
    dialog.DoModal();
  };
  return *s;
}

namespace {

const ListServices& ServicesOf(CMainFrame& frame) { return ListServicesOf(frame); }

// Search Tree: a new dialog in its tree-search mode each time; on OK the result list of its
// conditions, which owns it, so a later search never changes the rows of a list already open.
// A cancelled dialog goes at once.
std::unique_ptr<ListProvider> SearchTreeList(CMainFrame& frame, int32_t) {
  if (!frame.Data() || !frame.Data()->m_pRequirementAttributeFactory) return nullptr;
  auto dialog = std::make_shared<CSearchReqDialog>(kSearchTreeMode, frame.Session());
  if (dialog->DoModal() != valdo::win::IDOK) return nullptr;
  auto provider = CreateListRecordDatas(ListDataKind::Search, ServicesOf(frame));
  static_cast<CListChildSearchRecordDatas&>(*provider).SetSharedSearchDialog(dialog);
  return provider;
}

}  // namespace

void RegisterLists(ProgramRegistry& registry) {
  const std::pair<ListKind, ListDataKind> kinds[] = {
      {ListKind::ChildRequirement, ListDataKind::Requirement},
      {ListKind::ChildChange, ListDataKind::Change},
      {ListKind::ChildTodo, ListDataKind::Todo},
      {ListKind::ChildNoAssigned, ListDataKind::NoAssigned},
      {ListKind::ChildReviewRequired, ListDataKind::ReviewRequired},
      {ListKind::ChildNoApproved, ListDataKind::NoApproved},
      {ListKind::ChildPriority, ListDataKind::Priority},
      {ListKind::RequirementLog, ListDataKind::RequirementLog},
      {ListKind::Package, ListDataKind::Package},
      {ListKind::MemberRequirements, ListDataKind::MemberRequirements},
      {ListKind::Relation, ListDataKind::Relation},
      {ListKind::Related, ListDataKind::Related},
      {ListKind::Depend, ListDataKind::Depend},
      {ListKind::UMLItem, ListDataKind::UMLItem},
      {ListKind::File, ListDataKind::File},
      {ListKind::AssignedMember, ListDataKind::AssignedMember},
      {ListKind::TestItem, ListDataKind::TestItem},
      {ListKind::Comment, ListDataKind::Comment},
  };
  registry.factories.searchTreeList = SearchTreeList;
  registry.factories.listWindow = [](CMainFrame& frame, std::unique_ptr<ListProvider> provider,
                                     QWidget* parent) -> std::unique_ptr<ListWindow> {
    // Every provider the list commands get comes from this part.
    std::unique_ptr<CListRecordDatas> own(dynamic_cast<CListRecordDatas*>(provider.get()));
    if (!own) return nullptr;
    provider.release();
    auto window = std::make_unique<CListRequirementDialog>(std::move(own), parent);
    CMainFrame* f = &frame;
    window->SetStatusTextHandler([f](const std::string& text) { f->SetStatusText(text); });
    ListCommandHooks hooks;
    hooks.deleteItems = [f](int32_t element, int mode) { return DeleteItems(*f, element, mode); };
    hooks.chooseCategory = [f](const std::string& current, const std::string& label) -> std::optional<std::string> {
      const auto& choose = f->Registry().factories.changeCategoryDialog;
      if (!choose) return std::nullopt;
      return choose(*f, current, label);
    };
    hooks.editAttributes = [f](const std::vector<int32_t>& requirements) {
      if (const auto& edit = f->Registry().factories.requirementAttributesDialog) edit(*f, requirements);
    };
    hooks.drag = &frame.Drag();
    hooks.currentTreeItem = [f] { return f->GetCurrentTreeItem(); };
    hooks.draggedMemberName = [f] { return f->m_strSelectedMember; };
    hooks.frameCommand = [f](uint32_t id) { f->RunCommand(id); };
    hooks.newRequirement = [f](int32_t parent, int category) { f->NewRequirement(parent, category); };
    hooks.newPackage = [f](int32_t parent) {
      CPackagePropertyDialog dialog(*f, f);
      dialog.SetParentTLAID(parent);
      if (const int refusal = dialog.GetParentLockMessage()) {
        ShowMessageBox(ResourceString(static_cast<uint32_t>(refusal)));
        return;
      }
      dialog.DoModal();
    };
    hooks.newChange = [f](int32_t parent) { NewChangeUnder(*f, parent); };
    hooks.filterSheet = [f] { f->GetMainView()->FilterSheet(); };
    hooks.showDestinationRequirements = [f](int32_t requirement) { ShowDestinationRequirements(*f, requirement); };
    hooks.showSourceRequirements = [f](int32_t requirement) { ShowSourceRequirements(*f, requirement); };
    hooks.showRelationshipMap = [f](int32_t requirement) { ShowRelationshipMap(*f, requirement); };
    hooks.openFileLink = [f](const std::string& address) { ProgramCommands::Of(*f).OpenFileLink(address); };
    window->SetCommandHooks(std::move(hooks));
    return window;
  };
  // The list of the whole project that opens with it.
  registry.pages.requirementList = [](CMainFrame& frame) -> std::unique_ptr<SheetProperty> {
    return MakeListPage(frame, MakeListProvider(frame, ListKind::ChildRequirement));
  };
  for (auto [menuKind, dataKind] : kinds) {
    registry.factories.listProviders[menuKind] = [dataKind = dataKind](CMainFrame& frame) -> std::unique_ptr<ListProvider> {
      // No project, no column set: the provider cannot be made.
      if (!frame.Data() || !frame.Data()->m_pRequirementAttributeFactory) return nullptr;
      return CreateListRecordDatas(dataKind, ServicesOf(frame));
    };
  }
}

}  // namespace dorvane
