// ListFiller: the walk of a list page over its provider, as the list window fills itself.
//
// LoadOptions, then the top object: a requirement or package the provider accepts gets its rows
// and its children are walked, unless the provider yielded no row array at all (string 239);
// one it does not accept is walked into directly; an element list is walked in order. A requirement list lists a requirement once (so
// a relationship trace stops at requirements already listed), the package list a package once.
// The handles listed are remembered for the window's later updates. Data-layer failures raise
// DataCallError. User-interface thread only.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "lists/listrecorddatas.h"

namespace dorvane {

struct ListFill {
  RecordArray rows;
  // Every listed requirement and every row's element (and its requirement for a reference).
  std::unordered_set<int32_t> shown;
  // String 239 was due: no top object, or a requirement yielded no rows.
  bool requirementMissing = false;
};

class ListFiller {
 public:
  explicit ListFiller(CListRecordDatas& provider) : provider_(provider) {}
  ListFill Fill();

 private:
  void Walk(valdo::com::IDispatch* object);
  void WalkList(tessaly::_ElementList* list);
  bool AddRows(RecordsOrNone rows);

  CListRecordDatas& provider_;
  ListFill fill_;
  bool requirementList_ = false;
};

}  // namespace dorvane
