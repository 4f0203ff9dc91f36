#include "lists/listregistration.h"

#include <map>
#include <memory>

#include "data/dorvanedata.h"
#include "lists/listrecorddatas.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/mainframe.h"

namespace dorvane {

namespace {

// The services of one main window. Providers and rows borrow them, so they live as long as
// the program; a window made at the address of an earlier one takes its entry over.
const ListServices& ServicesOf(CMainFrame& frame) {
  static std::map<CMainFrame*, std::unique_ptr<ListServices>> all;
  std::unique_ptr<ListServices>& s = all[&frame];
  if (!s) s = std::make_unique<ListServices>();
  CMainFrame* f = &frame;
  s->session = &frame.Session();
  s->data = frame.Data();
  s->threePane = [f] { return f->IsThreePane(); };
  s->broadcast = [f](QObject* sender, int kind, CDorvaneHint& hint) {
    hint.SetSender(sender);
    f->UpdateAllViews(kind, &hint);
  };
  s->selectedMemberNames = [f] { return f->m_aSelectedMemberNames; };
  // The requirement window shows the requirement; it has no way yet to open at an element's page.
  s->openRequirementWindow = [f](int32_t requirement, int32_t) {
    const auto& make = f->Registry().factories.requirementDialog;
    std::unique_ptr<RequirementDialog> dialog = make ? make(*f, kRequirementDialogNormal) : nullptr;
    if (!dialog || !dialog->SetRequirement(requirement)) return false;
    dialog->Exec();
    return true;
  };
  return *s;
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
  for (auto [menuKind, dataKind] : kinds) {
    registry.factories.listProviders[menuKind] = [dataKind](CMainFrame& frame) -> std::unique_ptr<ListProvider> {
      // No project, no column set: the provider cannot be made.
      if (!frame.Data() || !frame.Data()->m_pRequirementAttributeFactory) return nullptr;
      return CreateListRecordDatas(dataKind, ServicesOf(frame));
    };
  }
}

}  // namespace dorvane
