// Test helper: a project file made by the stand-in, opened as the library's repository, with
// the library's per-open state reset as a project open resets it.
#pragma once

#include <string>

#include "idmap/idfuctory.h"
#include "lock/lockfunctions.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "refdata/tagattribute.h"
#include "modeltool/collection.h"
#include "modeltool/ids.h"
#include "modeltool/repository.h"
#include "platform/com/factory.h"
#include "testsupport/sandbox.h"

namespace tessaly::testing {

namespace tool = valdo::modeltool;

// Opens path as Globals().g_Repository ("" for none) and resets the handles, the identity
// map, the lock counts and the tree state.
inline void OpenAsLibraryRepository(const std::string& projectString) {
  GlobalVariables& g = Globals();
  g.g_Repository = valdo::com::CreateInstance<tool::IRepository>(tool::kProgIdRepository);
  if (!g.g_Repository->OpenFile(projectString)) throw std::runtime_error(g.g_Repository->GetLastError());
  GlobalFunctions::SetDBTypeByRepositoryType();
  IDFuctory::Reset(TypeMax);
  DataFactory::ResetObjectCache();
  LockFunctions::ResetLockCounts();
  TagAttribute::Reset();
  g.RootPackageTLAID = 0;
  g.NoReduce = false;
  g.UserSecurityEnabled = false;
  g.RequireLockFlag = false;
  g.LoginUserID.clear();
  g.TargetObjectTypes = "'Requirement'";
  g.TrashPackage.Reset();
  g.TrashPackageTLAID = 0;
}

inline void CloseLibraryRepository() {
  GlobalVariables& g = Globals();
  if (g.g_Repository) g.g_Repository->Exit();
  g.g_Repository.Reset();
  g.TrashPackage.Reset();
}

// The rows of a query as "a|b|;c|d|;".
inline std::string Rows(const std::string& sql) {
  GlobalFunctions::QueryResult r = GlobalFunctions::QueryXML(sql);
  std::string out;
  if (!r) return out;
  for (pugi::xml_node row : r.Data().children()) {
    for (pugi::xml_node c : row.children()) out += std::string(c.text().get()) + "|";
    out += ";";
  }
  return out;
}

template <class I>
valdo::com::ComPtr<I> ItemAt(const valdo::com::ComPtr<tool::ICollection>& c, int32_t index) {
  return c->GetAt(index).As<I>();
}

}  // namespace tessaly::testing
