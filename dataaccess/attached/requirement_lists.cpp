// The requirement's attached-item lists: a new list at every call, filled with the element's
// entries.
#include "attached/commentitem.h"
#include "attached/fileitem.h"
#include "attached/itemkeys.h"
#include "attached/memberitem.h"
#include "attached/reference.h"
#include "attached/testitem.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace {

// Converts the requirement's TLAID to its element number and fills a fresh list from it. If
// Initialize fails, the list's error text is copied to the requirement, because the list is
// dropped and its error with it; the caller gets null. On success the earlier error text stays.
template <class List, class Interface>
com::ComPtr<Interface> FilledList(TLAID requirement, LastError& last) {
  auto list = com::MakeCom<List>();
  if (!list->Initialize(ItemKeys::NumberOf(requirement))) {
    last.Set(list->GetLastError());
    return {};
  }
  return com::ComPtr<Interface>(list);
}

}  // namespace

com::ComPtr<_CommentItemList> Requirement::GetCommentItemList() {
  return FilledList<CommentItemList, _CommentItemList>(TLAID, LastError_);
}

com::ComPtr<_FileItemList> Requirement::GetFileItemList() {
  return FilledList<FileItemList, _FileItemList>(TLAID, LastError_);
}

com::ComPtr<_TestItemList> Requirement::GetTestItemList() {
  return FilledList<TestItemList, _TestItemList>(TLAID, LastError_);
}

com::ComPtr<_MemberItemList> Requirement::GetMemberItemList() {
  return FilledList<MemberItemList, _MemberItemList>(TLAID, LastError_);
}

// Each call makes another list, but unchanged Reference objects can be shared between lists, so an
// edit through one may show in another.
com::ComPtr<_ReferenceList> Requirement::GetReferenceList() {
  return FilledList<ReferenceList, _ReferenceList>(TLAID, LastError_);
}

}  // namespace tessaly
