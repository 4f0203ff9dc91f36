// The package list: every package below the requirements root package, one package row each.
// Requirements get no rows, but their children are walked.
#pragma once

#include "lists/listrecorddatas.h"

namespace dorvane {

class CListPackageRecordDatas : public CListRecordDatas {
 public:
  explicit CListPackageRecordDatas(const ListServices& services);
  ListDataKind kind() const override { return ListDataKind::Package; }
  bool AcceptPackage(tessaly::_Package& package) override;
  bool IsPackageInTarget(tessaly::_Package& package) override;
  // Renumbers the tree positions below the root first, unless the project is read-only (the
  // write would fail there).
  DispatchPtr GetTopObject() override;
  ElementListPtr GetPackageChildren(tessaly::_Package& package) override;
  ElementListPtr GetRequirementChildren(tessaly::_Requirement& requirement) override;
  RecordsOrNone CreatePackageRecords(tessaly::_Package& package) override;
  RecordClass GetRecordClass() const override { return RecordClass::Package; }
};

}  // namespace dorvane
