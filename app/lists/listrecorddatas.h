// List data providers: what one kind of list page shows.
//
// A provider names the list's target element, which packages and requirements of the walk get
// rows and which rows stand for them, the list's columns, the page's tab and title texts, how a
// created or changed element is recognised as the list's own, the column the filled list is
// sorted by and its filter dialog. It holds no rows: the list window walks the tree the provider
// describes (ListFiller) and keeps the rows. Providers come from CreateListRecordDatas by kind;
// Clone makes one of the same kind.
//
// Data-layer failures raise DataCallError out of the provider (the window's callers catch it);
// a provider built while no project is open raises too. Objects handed in are used during the
// call only. User-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lists/listdorvanerecord.h"
#include "lists/listservices.h"
#include "platform/com/dispatch.h"
#include "shell/commands/factories.h"

namespace tessaly {
struct _ElementList;
struct _Package;
struct _Requirement;
}  // namespace tessaly

namespace dorvane {

class CAttributeList;
class CAttributeListFactory;
class CCacheStatuses;
class CSearchDialog;

using DispatchPtr = valdo::com::ComPtr<valdo::com::IDispatch>;
using ElementListPtr = valdo::com::ComPtr<tessaly::_ElementList>;
using RecordArray = std::vector<std::unique_ptr<CListDorvaneRecord>>;
// A row array, or none (nullopt).
using RecordsOrNone = std::optional<RecordArray>;

// Every list kind; the creation order of CreateListRecordDatas.
enum class ListDataKind {
  Base,
  Child,
  Requirement,
  Change,
  NoApproved,
  NoAssigned,
  Priority,
  ReviewRequired,
  Search,
  Todo,
  MemberRequirements,
  AssignedMember,
  Comment,
  File,
  Relation,
  RequirementLog,
  TestItem,
  UMLItem,
  Relationship,
  Depend,
  Related,
  Package,
};
inline constexpr int kListDataKindCount = static_cast<int>(ListDataKind::Package) + 1;

// String 239, shown when the walk's top object or a requirement's rows cannot be had.
inline constexpr uint32_t kMessageRequirementMayBeDeleted = 239;

class CListRecordDatas : public ListProvider {
 public:
  explicit CListRecordDatas(const ListServices& services);
  ~CListRecordDatas() override;
  CListRecordDatas(const CListRecordDatas&) = delete;
  CListRecordDatas& operator=(const CListRecordDatas&) = delete;

  virtual ListDataKind kind() const { return ListDataKind::Base; }
  // A relationship trace (the window handles relation changes for it apart).
  virtual bool IsRelationship() const { return false; }

  virtual bool AcceptPackage(tessaly::_Package& package);
  virtual bool AcceptRequirement(tessaly::_Requirement& requirement);
  virtual bool ContainsElement(int32_t handle);
  virtual bool IsPackageInTarget(tessaly::_Package& package);
  virtual bool IsRequirementInTarget(tessaly::_Requirement& requirement);
  // A package, a requirement or an element list; none.
  virtual DispatchPtr GetTopObject();
  virtual ElementListPtr GetPackageChildren(tessaly::_Package& package);
  virtual ElementListPtr GetRequirementChildren(tessaly::_Requirement& requirement);
  virtual RecordsOrNone CreatePackageRecords(tessaly::_Package& package);
  virtual RecordsOrNone CreateRequirementRecords(tessaly::_Requirement& requirement);
  virtual bool IsRequirementList() const;
  // The attribute whose column sorts the filled list, decreasing; 0 keeps the walk's order.
  virtual int32_t GetSortAttribute() const;
  void SetTarget(int32_t handle) override;
  virtual void MakeAttributeList();
  // At the start of every fill, before GetTopObject.
  virtual void LoadOptions();
  virtual std::unique_ptr<CListDorvaneRecord> CreateRecordById(int32_t handle);
  std::unique_ptr<CListRecordDatas> Clone() const;
  virtual ListFilterKind GetSearchDialogKind() const { return ListFilterKind::None; }
  // A new filter dialog of the list's kind without parent (requirements: list-filter mode);
  // none for a list without one.
  std::unique_ptr<CSearchDialog> CreateSearchDialog() const;
  virtual RecordClass GetRecordClass() const { return RecordClass::None; }

  int32_t GetTargetId() const override { return m_nTargetId; }
  std::string GetTabName() const override { return m_strTabName; }
  std::string GetTitle() const override { return m_strTitle; }
  std::string GetAllDataTitle() const override { return m_strAllDataTitle; }
  std::string GetColumnSetKey() const { return m_strColumnSetKey; }
  void SetColumnSetKey(const std::string& key) { m_strColumnSetKey = key; }
  std::string GetCategoryName() const { return m_strCategoryName; }
  void SetCategoryName(const std::string& name) override { m_strCategoryName = name; }
  CAttributeList* GetAttributeList() const { return m_pAttributeList.get(); }
  CCacheStatuses* GetStatusCache() const { return m_pStatusCache; }
  void SetStatusCache(CCacheStatuses* cache) { m_pStatusCache = cache; }
  bool GetIgnorePackageSettings() const { return m_bIgnorePackageSettings; }
  void SetIgnorePackageSettings(bool flag) override;
  void MakeColumnSetKey();
  const ListServices& Services() const { return services_; }

 protected:
  // The family that walks the target's subtree and resolves the column-set key from packages.
  virtual bool UsesPackageSettings() const { return false; }
  // Copies what Clone hands from one provider of a kind to another.
  virtual void CopyInto(CListRecordDatas& copy) const;
  CDorvaneData& Data() const { return *services_.data; }
  int32_t RootHandle() const;
  // The element of a handle, none when the library has none.
  DispatchPtr ElementOf(int32_t handle) const;

  const ListServices& services_;
  std::string m_strTabName;
  std::string m_strTitle;
  std::string m_strAllDataTitle;
  CCacheStatuses* m_pStatusCache = nullptr;
  bool m_bIgnorePackageSettings = false;
  // Borrowed from the central data object, or owned by ownedFactory_.
  CAttributeListFactory* m_pFactory = nullptr;
  std::unique_ptr<CAttributeListFactory> ownedFactory_;
  std::string m_strColumnSetKey;
  int32_t m_nTargetId = 0;
  std::string m_strCategoryName;
  std::unique_ptr<CAttributeList> m_pAttributeList;
};

// The lists that walk the target's subtree and accept every requirement; no rows of its own.
class CListChildRecordDatas : public CListRecordDatas {
 public:
  explicit CListChildRecordDatas(const ListServices& services);
  ListDataKind kind() const override { return ListDataKind::Child; }
  bool AcceptRequirement(tessaly::_Requirement& requirement) override;
  bool IsRequirementInTarget(tessaly::_Requirement& requirement) override;
  DispatchPtr GetTopObject() override;
  ElementListPtr GetPackageChildren(tessaly::_Package& package) override;
  ElementListPtr GetRequirementChildren(tessaly::_Requirement& requirement) override;
  void SetTarget(int32_t handle) override;

 protected:
  bool UsesPackageSettings() const override { return true; }
  // Titles of the kind from the string table (a 0 id leaves a title empty).
  void SetTitles(uint32_t titleId, uint32_t allDataTitleId);
  // Installs an own factory and builds the columns from it.
  void UseFactory(std::unique_ptr<CAttributeListFactory> factory);
};

std::unique_ptr<CListRecordDatas> CreateListRecordDatas(ListDataKind kind, const ListServices& services);

// Requirement rows need the central data object's column set: DataCallError (E_POINTER)
// while no project is open.
CAttributeListFactory& RequirementColumnSet(CDorvaneData& data);

}  // namespace dorvane
