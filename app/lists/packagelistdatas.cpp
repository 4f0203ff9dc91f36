/*
 * Supplies the package list with its title, its columns, the place where the walk starts and the
 * rows. The walk begins with the children of the root package and goes down through the child
 * lists of packages and requirements; a package it meets becomes one row.
 */
#include "lists/packagelistdatas.h"

#include "data/columns/attributelistfactory.h"
#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "lists/otherrecords.h"
#include "resources/stringtable.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace com = valdo::com;

CListPackageRecordDatas::CListPackageRecordDatas(const ListServices& services) : CListRecordDatas(services) {
  m_strAllDataTitle = ResourceString(496);
  // services.session must be set. m_pFactory only borrows the factory that ownedFactory_ keeps
  // alive.
  ownedFactory_ = std::make_unique<CAttributeListPackageFactory>(services.session->OptionMap);
  m_pFactory = ownedFactory_.get();
  MakeAttributeList();
}

bool CListPackageRecordDatas::AcceptPackage(tessaly::_Package&) { return true; }

bool CListPackageRecordDatas::IsPackageInTarget(tessaly::_Package& package) {
  const int32_t root = RootHandle();
  // The root is ruled out by its own handle, so only packages under it count.
  return package.get_TLAID() != root && package.IsSelfOrParentTLAID(root);
}

DispatchPtr CListPackageRecordDatas::GetTopObject() {
  com::ComPtr<tessaly::_Package> root = Data().m_pRootPackage;
  if (!root) throw DataCallError(com::E_POINTER, "no requirements root package", tessaly::_Package::kIID);
  // Comes before GetChildList so that the list is fetched after the positions are written.
  if (!Data().m_bReadOnly) root->RenumberChildTpos();
  return root->GetChildList();
}

ElementListPtr CListPackageRecordDatas::GetPackageChildren(tessaly::_Package& package) { return package.GetChildList(); }

ElementListPtr CListPackageRecordDatas::GetRequirementChildren(tessaly::_Requirement& requirement) {
  return requirement.GetChildList();
}

RecordsOrNone CListPackageRecordDatas::CreatePackageRecords(tessaly::_Package& package) {
  RecordArray rows;
  // The row borrows the column set, so this object must outlive it.
  rows.push_back(std::make_unique<CListPackageRecord>(services_, com::ComPtr<tessaly::_Package>(&package),
                                                      m_pAttributeList.get()));
  return rows;
}

}  // namespace dorvane
