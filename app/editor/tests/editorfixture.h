// What the editor's tests share: the requirements of an open project in tree order.
#pragma once

#include <vector>

#include "data/dorvanedata.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane::testing {

inline std::vector<valdo::com::ComPtr<tessaly::_Requirement>> AllRequirements(CDorvaneData& data) {
  std::vector<valdo::com::ComPtr<tessaly::_Requirement>> out;
  std::vector<valdo::com::ComPtr<tessaly::_ElementList>> lists{data.GetRootPackage()->GetChildList()};
  while (!lists.empty()) {
    auto list = lists.back();
    lists.pop_back();
    for (int32_t i = 0; i < list->Count(); ++i) {
      auto item = list->GetAt(i);
      if (auto p = item.As<tessaly::_Package>()) lists.push_back(p->GetChildList());
      if (auto r = item.As<tessaly::_Requirement>()) out.push_back(r);
    }
  }
  return out;
}

}  // namespace dorvane::testing
