// What the Attributes page's tests share: a project file with the four statuses the special
// status options name, and user-defined attributes defined in the open project.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/columns/attributelistrequirementfactory.h"
#include "data/columns/userattributes.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "projectharness.h"

namespace dorvane::testing {

// Initial "Proposed", approve "Approved", finish "Validated" (the defaults of an open).
inline void AddStatuses(const std::string& path) {
  Sqlite(path, "delete from t_statustypes; insert into t_statustypes(Status, Description) values ('Proposed', ''),"
               " ('Reviewed', ''), ('Approved', ''), ('Validated', '')");
}

struct UserDefinition {
  int32_t number;
  const char* name;
  int32_t kind;
  const char* values;  // choices or formula
};

// Stores the definitions as the project's set and puts them into the column set.
inline void DefineUserAttributes(CDorvaneData& data, DorvaneSession& session,
                                 const std::vector<UserDefinition>& definitions) {
  std::vector<std::unique_ptr<CUserAttribute>> owned;
  std::vector<const CUserAttribute*> list;
  for (const UserDefinition& d : definitions) {
    owned.push_back(std::make_unique<CUserAttribute>(d.number));
    owned.back()->SetName(d.name);
    owned.back()->SetKind(d.kind);
    owned.back()->SplitValues(d.values);
    list.push_back(owned.back().get());
  }
  session.m_pUserAttributes->Attach(data.m_pManager);
  session.m_pUserAttributes->SaveDefinitions(list);
  data.m_pRequirementAttributeFactory->RemoveUserAttributes();
  data.m_pRequirementAttributeFactory->AddUserAttributes(*session.m_pUserAttributes);
}

}  // namespace dorvane::testing
