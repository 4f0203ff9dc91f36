// RefInfo: the reference-data registry of an open project (Tessaly.RefInfo).
//
// Seven lists: types, statuses and categories as entry objects under case-insensitive keys;
// roles, RTF templates, realisation stereotypes and test types as texts. Two maps between type
// names and stereotypes (exact keys) follow the type list. Filled once by ReadAll at open,
// served from memory, written back per kind by Update. The object is also the project's
// ReferenceData view (manager/referencedata.h) through which the text functions look up
// categories and stereotypes.
// Every public member catches its own failures (the library's Guard); the internal loaders
// and writers answer false after logging. Used on the manager's thread; nothing is locked.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "manager/errorhandler.h"
#include "manager/referencedata.h"
#include "refdata/keyedlist.h"
#include "refdata/requirementcategory.h"
#include "refdata/requirementstatus.h"
#include "refdata/requirementtype.h"
#include "tessaly/refinfo.h"

namespace tessaly {

class DbConnection;

class RefInfo final : public com::DispatchObject<RefInfo, _RefInfo>, public ReferenceData {
 public:
  std::string GetLastError() override { return last_.Text(); }
  std::string GetReferenceInfo(int32_t typeRef) override;
  com::ComPtr<com::IDispatch> GetReferenceInfoObject(int32_t typeRef) override;
  com::ComPtr<com::IDispatch> AddNewObject(int32_t typeRef, const std::string& Name) override;
  bool AddString(int32_t typeRef, const std::string& str) override;
  bool Update(int32_t typeRef) override;
  bool Cancel(int32_t typeRef) override;
  bool IsNotUseInfo(int32_t typeRef, const std::string& info) override;

  // ReferenceData.
  std::string StereotypeOfType(const std::string& typeName) const override;
  std::string TypeOfStereotype(const std::string& stereotype) const override;
  const std::vector<CategoryEntry>& Categories() const override;

  // Internal to the library; connection is the direct connection or none (the tool's calls).
  void ReadAll(DbConnection* connection);
  bool GetTypes(DbConnection* connection);
  bool GetStatus(DbConnection* connection);
  bool GetCategories(DbConnection* connection);
  // The category of that name that another program added to the project since this one read
  // the categories: read from its row and added to the list; none when there is no such row.
  com::ComPtr<com::IDispatch> ReadCategoryAddedElsewhere(const std::string& name);
  bool GetRoles(DbConnection* connection);
  bool GetRTFTemplates(DbConnection* connection);
  bool GetRealisationStereotypes(DbConnection* connection);
  bool GetTestTypes(DbConnection* connection);
  bool UpdateTypes(DbConnection* connection);
  bool UpdateStatus(DbConnection* connection);
  bool UpdateCategories(DbConnection* connection);
  bool UpdateRealisationStereotype(DbConnection* connection);
  bool UpdateSub(int32_t typeRef, DbConnection* connection);
  void MakeTypeNameStereotypeMap();

  using TypeMap = std::unordered_map<std::string, std::string>;
  const TypeMap& GetTypeStereotypeMap() const { return typeStereotype_; }
  const TypeMap& GetStereotypeTypeMap() const { return stereotypeType_; }
  const KeyedList<RequirementType>& TypeList() const { return types_; }
  const KeyedList<RequirementStatus>& StatusList() const { return statuses_; }
  const KeyedList<RequirementCategory>& CategoryList() const { return categories_; }
  const std::vector<std::string>& TextList(int32_t typeRef) const;

  // The categories in ascending Tpos, of equal ones the earlier first; raises for two names
  // that differ in letter case only.
  static KeyedList<RequirementCategory> SortCategoriesByTpos(KeyedList<RequirementCategory>& list);

  static const com::DispatchTable<RefInfo>& Table();

 private:
  bool GetCollectionValues(DbConnection* connection, const std::string& sql, std::vector<std::string>& list);
  template <class T>
  bool CancelCollection(KeyedList<T>& list);
  // Update of every entry in order (a false ends it with false), then the deleted ones dropped.
  template <class T>
  static bool UpdateEntries(KeyedList<T>& list, DbConnection* connection, bool (T::*deleted)() const) {
    for (size_t i = 0; i < list.Count(); ++i)
      if (!list.At(i).Update(connection)) return false;
    for (size_t i = list.Count(); i-- > 0;)
      if ((list.At(i).*deleted)()) list.RemoveAt(i);
    return true;
  }
  void AddCategory(const com::ComPtr<RequirementCategory>& category);
  void RenumberCategories();
  std::vector<std::string>* TextListOf(int32_t typeRef);
  // The number of entries of an object list, and one by position.
  size_t ObjectCount(int32_t typeRef) const;
  com::ComPtr<com::IDispatch> ObjectAt(int32_t typeRef, size_t index) const;

  LastError last_;
  std::vector<std::string> roles_, templates_, realisationStereotypes_, testTypes_;
  KeyedList<RequirementType> types_;
  KeyedList<RequirementStatus> statuses_;
  KeyedList<RequirementCategory> categories_;
  TypeMap typeStereotype_, stereotypeType_;
  // The lists being read by GetReferenceInfo and GetReferenceInfoObject (kind 0: none).
  struct Cursor {
    int32_t kind = 0;
    size_t count = 0;
  };
  Cursor strings_, objects_;
  mutable std::vector<CategoryEntry> categoryView_;
};

}  // namespace tessaly
