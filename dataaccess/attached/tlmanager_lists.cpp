// The manager's project lists: members, glossary terms and list templates.
#include "attached/member.h"
#include "attached/templateitem.h"
#include "attached/term.h"
#include "manager/tlmanager.h"

namespace tessaly {

namespace {

// List is the class that is created and filled, Interface the one handed out. Guard receives an
// empty pointer as the result for a failure, and where names the method in the error report.
template <class List, class Interface>
com::ComPtr<Interface> FilledProjectList(const char* where, LastError& last) {
  return Guard(Handler{where, &last}, com::ComPtr<Interface>(), [&] {
    auto list = com::MakeCom<List>();
    list->Initialize();
    // Cleared only once Initialize has returned, so a raised failure does not pass through here.
    last.Clear();
    return com::ComPtr<Interface>(list);
  });
}

}  // namespace

com::ComPtr<_MemberList> TLManager::GetMemberList() {
  return FilledProjectList<MemberList, _MemberList>("TLManager::GetMemberList", last_);
}

com::ComPtr<_TermList> TLManager::GetTermList() {
  return FilledProjectList<TermList, _TermList>("TLManager::GetTermList", last_);
}

com::ComPtr<_TemplateItemList> TLManager::GetTemplateItemList() {
  // The info package is looked up on first need and then reused from the member.
  if (!InfoPackage) FindInfoPackage();
  auto list = com::MakeCom<TemplateItemList>();
  list->Initialize(InfoPackage.As<com::IDispatch>());
  return com::ComPtr<_TemplateItemList>(list);
}

}  // namespace tessaly
