/*
 * Serves the reference lists from memory and writes them back kind by kind. ReadAll fills the
 * lists; GetReferenceInfo and GetReferenceInfoObject then walk them, each with its own cursor,
 * which a call with a kind starts and calls with RefTypeNextItem move on. AddNewObject and
 * AddString change the lists in memory, Update reaches the writer of the kind through UpdateSub,
 * and Cancel takes new entries out again. The text lists share one loader, which uses the
 * connection when there is one and the tool's query call otherwise.
 */
#include "refdata/refinfo.h"

#include <pugixml.hpp>
#include <memory>
#include <set>

#include "connection/dbconnection.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "modeltool/repository.h"
#include "open/projectstring.h"
#include "refdata/detailguard.h"
#include "refdata/namerules.h"
#include "refdata/querypaths.h"
#include "tessaly/types.h"

namespace tessaly {

namespace {

// Queries of the text lists.
constexpr const char* kRolesSql = "select role from t_projectroles";
constexpr const char* kTemplatesSql =
    "select docname from t_document where ElementID = 'VSDOCSTYLE' and ( IsActive is null or IsActive = 1 ) order by "
    "docname";
constexpr const char* kRealisationSql = "select stereotype from t_stereotypes where appliesTo = 'Realisation'";
constexpr const char* kTestTypesSql = "select testtype from t_testtypes";

bool IsObjectKind(int32_t kind) {
  return kind == RefTypeRequirementType || kind == RefTypeRequirementStatus || kind == RefTypeRequirementCategory;
}

}  // namespace

// Null stands for a kind without a text list: GetReferenceInfo logs it as an error, TextList
// raises.
std::vector<std::string>* RefInfo::TextListOf(int32_t typeRef) {
  switch (typeRef) {
    case RefTypeRole:
      return &roles_;
    case RefTypeRTFTemplate:
      return &templates_;
    case RefTypeRealisationStereotype:
      return &realisationStereotypes_;
    case RefTypeTest:
      return &testTypes_;
    default:
      return nullptr;
  }
}

const std::vector<std::string>& RefInfo::TextList(int32_t typeRef) const {
  std::vector<std::string>* list = const_cast<RefInfo*>(this)->TextListOf(typeRef);
  if (!list) Raise(kErrSubscript);
  return *list;
}

// The default branch answers for the categories, so callers must first make sure that the kind
// passes IsObjectKind; ObjectAt relies on the same check.
size_t RefInfo::ObjectCount(int32_t typeRef) const {
  switch (typeRef) {
    case RefTypeRequirementType:
      return types_.Count();
    case RefTypeRequirementStatus:
      return statuses_.Count();
    default:
      return categories_.Count();
  }
}

com::ComPtr<com::IDispatch> RefInfo::ObjectAt(int32_t typeRef, size_t index) const {
  switch (typeRef) {
    case RefTypeRequirementType:
      return types_.Ref(index);
    case RefTypeRequirementStatus:
      return statuses_.Ref(index);
    default:
      return categories_.Ref(index);
  }
}

// A call with a kind sets the cursor to the start and falls through to return the first text. For
// a list of a and b, the kind gives a, the next item gives b, and the one after gives the empty
// text that marks the end.
std::string RefInfo::GetReferenceInfo(int32_t typeRef) {
  return Guard(Handler{"RefInfo::GetReferenceInfo", &last_}, std::string(), [&]() -> std::string {
    if (typeRef != RefTypeNextItem) {
      // Cleared before the kind is checked, so that after an unknown kind a call for the next item
      // cannot go on with the earlier list.
      strings_ = {};
      std::vector<std::string>* list = TextListOf(typeRef);
      if (!list) {
        TraceLog("RefInfo::GetReferenceInfo ERROR [" + std::to_string(typeRef) + "]");
        last_.Set("ERROR");
        return {};
      }
      strings_ = {typeRef, 0};
      if (list->empty()) return {};
    }
    // No walk is under way: none was started, or the last one has already reported its end.
    if (strings_.kind == 0) Raise(kErrObjectNotSet);
    // The cursor takes a kind only after its list was found, so the pointer is not null here.
    const std::vector<std::string>& list = *TextListOf(strings_.kind);
    if (strings_.count >= list.size()) {
      strings_ = {};
      return {};
    }
    last_.Clear();
    return list[strings_.count++];
  });
}

// Works as GetReferenceInfo does, with an empty pointer as the end mark. Its cursor is separate,
// so a walk over texts and one over objects can alternate without disturbing each other.
com::ComPtr<com::IDispatch> RefInfo::GetReferenceInfoObject(int32_t typeRef) {
  using Answer = com::ComPtr<com::IDispatch>;
  return Guard(Handler{"RefInfo::GetReferenceInfoObject", &last_}, Answer(), [&]() -> Answer {
    if (typeRef != RefTypeNextItem) {
      objects_ = {};
      if (!IsObjectKind(typeRef)) {
        TraceLog("RefInfo::GetReferenceInfoObjectCollection ERROR [" + std::to_string(typeRef) + "]");
        last_.Set("ERROR");
        return {};
      }
      objects_ = {typeRef, 0};
      if (ObjectCount(typeRef) == 0) return {};
    }
    if (objects_.kind == 0) Raise(kErrObjectNotSet);
    if (objects_.count >= ObjectCount(objects_.kind)) {
      objects_ = {};
      return {};
    }
    last_.Clear();
    // The cursor is a position, not a reference to an entry: entries appended during a walk are
    // still reached, while removing an earlier one shifts the rest and makes the walk pass over
    // one.
    return ObjectAt(objects_.kind, objects_.count++);
  });
}

// The name is checked before the object is made, so a refused name leaves the list unchanged. The
// name serves as the key in the list, and the project is not written until Update.
com::ComPtr<com::IDispatch> RefInfo::AddNewObject(int32_t typeRef, const std::string& Name) {
  using Answer = com::ComPtr<com::IDispatch>;
  // Other kinds get an empty pointer without a log entry, and the last error stays as it was.
  if (!IsObjectKind(typeRef)) return {};
  return Guard(Handler{"RefInfo::AddNewObject", &last_}, Answer(), [&]() -> Answer {
    switch (typeRef) {
      case RefTypeRequirementType: {
        RequireStorableName(Name, kTypeNameForbidden, "The type name");
        auto type = com::MakeCom<RequirementType>();
        types_.Add(type, Name);
        return Answer(type.Get());
      }
      case RefTypeRequirementStatus: {
        RequireStorableName(Name, kStatusNameForbidden, "The status name");
        auto status = com::MakeCom<RequirementStatus>();
        statuses_.Add(status, Name);
        return Answer(status.Get());
      }
      default: {
        RequireStorableName(Name, kCategoryNameForbidden, "The category name");
        auto category = com::MakeCom<RequirementCategory>();
        categories_.Add(category, Name);
        return Answer(category.Get());
      }
    }
  });
}

// Realisation stereotypes are the one text list that can grow here, as it is the one with a
// writer. A text may be added twice; UpdateRealisationStereotype stores it once.
bool RefInfo::AddString(int32_t typeRef, const std::string& str) {
  return Guard(Handler{"RefInfo::AddString", &last_}, false, [&] {
    if (typeRef != RefTypeRealisationStereotype) return false;
    realisationStereotypes_.push_back(str);
    return true;
  });
}

// Without a direct connection the writers receive null, which sends them down their other path.
bool RefInfo::Update(int32_t typeRef) { return UpdateSub(typeRef, Globals().DirectConnection.get()); }

bool RefInfo::UpdateSub(int32_t typeRef, DbConnection* connection) {
  return GuardWithDetail("RefInfo::UpdateSub", std::to_string(typeRef), &last_, false, [&] {
    switch (typeRef) {
      case RefTypeRequirementType:
        return UpdateTypes(connection);
      case RefTypeRequirementStatus:
        return UpdateStatus(connection);
      case RefTypeRealisationStereotype:
        return UpdateRealisationStereotype(connection);
      case RefTypeRequirementCategory:
        return UpdateCategories(connection);
      default:
        return false;
    }
  });
}

// Only adds rows: a stereotype that is in the table but not in the list stays there.
bool RefInfo::UpdateRealisationStereotype(DbConnection* connection) {
  return Guard(Handler{"RefInfo::UpdateRealisationStereotype", &last_}, false, [&] {
    // The tool keeps no collection of stereotypes: a project file, which gets no direct
    // connection, has them written over a connection of their own on the file.
    std::unique_ptr<DbConnection> own;
    // The connection opened here belongs to own and lasts until the lambda ends. A server project
    // without a direct connection has no file to open, so it raises, as does an empty connection
    // string.
    if (!connection) {
      const std::string project = Repository().get_ConnectionString();
      if (project.empty() || ProjectString::IsServerString(project)) Raise(kErrObjectNotSet);
      own = std::make_unique<DbConnection>(ProjectString::FilePath(project));
      connection = own.get();
    }
    std::set<std::string> stored;
    for (const FieldRow& row :
         DirectRows(*connection, "select stereotype, appliesto from t_stereotypes where appliesto = 'Realisation'").rows)
      stored.insert(TextOf(row.front()));
    for (const std::string& text : realisationStereotypes_) {
      // The insert into the set is both test and record. With a stored and a, b, b in the list, a
      // is passed over, the first b is written and the second b finds the first.
      if (!stored.insert(text).second) continue;
      connection->Execute("insert into t_stereotypes(Stereotype, AppliesTo) values(?, 'Realisation')", {text});
    }
    return true;
  });
}

template <class T>
bool RefInfo::CancelCollection(KeyedList<T>& list) {
  return Guard(Handler{"RefInfo::CancelCollection", &last_}, false, [&] {
    // Every entry is cancelled before any is removed, so a false leaves the list with all its
    // entries.
    for (size_t i = 0; i < list.Count(); ++i)
      if (!list.At(i).Cancel()) return false;
    // Runs from the end because removal shifts the later entries down. With new entries at 1 and
    // 2, a forward loop would remove 1 and then miss the one that moved into its place.
    for (size_t i = list.Count(); i-- > 0;)
      if (list.At(i).IsNew()) list.RemoveAt(i);
    return true;
  });
}

bool RefInfo::Cancel(int32_t typeRef) {
  return GuardWithDetail("RefInfo::Cancel", std::to_string(typeRef), &last_, false, [&] {
    switch (typeRef) {
      case RefTypeRequirementType:
        return CancelCollection(types_);
      case RefTypeRequirementStatus:
        return CancelCollection(statuses_);
      case RefTypeRequirementCategory:
        return CancelCollection(categories_);
      default:
        return false;
    }
  });
}

// True means that no element uses the value. False covers both use and failure; the last error
// tells them apart, with "User Info" standing for a value in use.
bool RefInfo::IsNotUseInfo(int32_t typeRef, const std::string& info) {
  if (!Globals().g_Repository) {
    TraceLog("RefInfo::IsNotUseInfo g_Repository is nothing");
    last_.Set("g_Repository is nothing");
    return false;
  }
  return Guard(Handler{"RefInfo::IsUseInfo", &last_, "ErrHandler", "MSG:502"}, false, [&] {
    if (!IsObjectKind(typeRef)) {
      TraceLog("RefInfo::IsNotUseInfo ERROR [" + std::to_string(typeRef) + "]");
      last_.Set("ERROR");
      return false;
    }
    // An empty type name counts as unused, without a query.
    if (typeRef == RefTypeRequirementType && info.empty()) return true;
    // The element types are spliced into the statement: each must stay one SQL text.
    std::string targets = "(" + CheckedLiteralList(Globals().TargetObjectTypes) + ")";
    std::string sql;
    if (typeRef == RefTypeRequirementType) {
      // Elements carry the stereotype and not the type name, so the name is translated first; a
      // type without a mapping is searched by its own name.
      std::string searched = StereotypeOfType(info);
      if (searched.empty()) searched = info;
      // Drops the qualifier up to the first "::", so Profile::Need is searched as Need. This
      // applies only to a mapped stereotype that differs from the name; a type name that itself
      // contains "::" is searched whole.
      if (size_t at = searched.find("::"); searched != info && at != std::string::npos) searched = searched.substr(at + 2);
      sql = "select distinct stereotype from t_object where stereotype = " + SqlLiteral(searched) +
            " and object_type in " + targets;
    } else if (typeRef == RefTypeRequirementStatus) {
      sql = "select distinct status from t_object where status = " + SqlLiteral(info) + " and object_type in " + targets;
    } else {
      // Value is a reserved word in some SQL dialects, so it is quoted for the one in use.
      std::string value = "t_objectproperties." + GlobalFunctions::QuoteColumnName("Value");
      sql = "select distinct " + value +
            " from t_objectproperties, t_object where t_objectproperties.Object_ID = t_object.Object_ID and "
            "t_objectproperties.Property = 'RequirementCategory' and " +
            value + " = " + SqlLiteral(info) + " and t_object.object_type in " + targets;
    }
    std::string xml = Repository().SQLQuery(sql);
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) {
      TraceLog("RefInfo::IsUseInfo XML parse Error");
      last_.Set("XML parse Error");
      return false;
    }
    // One Data element anywhere in the answer is enough to count as use; its content is not read.
    if (doc.select_node("//Data")) {
      last_.Set("User Info");
      return false;
    }
    return true;
  });
}

// The loaders' answers are not looked at, so a list that fails to load does not keep the later
// ones from being read. Call it once per object: the text lists are appended to, and a second call
// would double them.
void RefInfo::ReadAll(DbConnection* connection) {
  GetTypes(connection);
  GetStatus(connection);
  GetCategories(connection);
  GetRoles(connection);
  GetRTFTemplates(connection);
  GetRealisationStereotypes(connection);
  GetTestTypes(connection);
}

// All rows are fetched before the first is appended, so a failed query leaves the list as it was.
bool RefInfo::GetCollectionValues(DbConnection* connection, const std::string& sql, std::vector<std::string>& list) {
  if (!connection && !Globals().g_Repository) return false;
  return GuardWithDetail("RefInfo::GetCollectionValues", sql, &last_, false, [&] {
    ResultRows rows = connection ? DirectRows(*connection, sql) : ToolRows(sql, {""}, last_);
    // Only a field that is none is passed over; an empty text is kept as an entry.
    for (const FieldRow& row : rows.rows)
      if (!row.empty() && row.front()) list.push_back(*row.front());
    last_.Clear();
    return true;
  });
}

bool RefInfo::GetRoles(DbConnection* connection) { return GetCollectionValues(connection, kRolesSql, roles_); }
bool RefInfo::GetRTFTemplates(DbConnection* connection) {
  return GetCollectionValues(connection, kTemplatesSql, templates_);
}
bool RefInfo::GetRealisationStereotypes(DbConnection* connection) {
  return GetCollectionValues(connection, kRealisationSql, realisationStereotypes_);
}
bool RefInfo::GetTestTypes(DbConnection* connection) {
  return GetCollectionValues(connection, kTestTypesSql, testTypes_);
}

// The empty text means no mapping, and IsNotUseInfo depends on that to fall back to the type name.
std::string RefInfo::StereotypeOfType(const std::string& typeName) const {
  auto found = typeStereotype_.find(typeName);
  return found == typeStereotype_.end() ? std::string() : found->second;
}

std::string RefInfo::TypeOfStereotype(const std::string& stereotype) const {
  auto found = stereotypeType_.find(stereotype);
  return found == stereotypeType_.end() ? std::string() : found->second;
}

// The view is rebuilt on each call in the one shared vector, so a result kept by reference changes
// with the next call, and iterators into it no longer hold.
const std::vector<CategoryEntry>& RefInfo::Categories() const {
  categoryView_.clear();
  for (size_t i = 0; i < categories_.Count(); ++i) {
    RequirementCategory& category = categories_.At(i);
    categoryView_.push_back({category.get_Name(), category.get_ObjectType(), com::ComPtr<com::IDispatch>(&category)});
  }
  return categoryView_;
}

// The loaders, the connection-taking writers and the ReferenceData lookups are not listed, so this
// table gives late-bound callers no way to them.
const com::DispatchTable<RefInfo>& RefInfo::Table() {
  using T = RefInfo;
  using I = _RefInfo;
  static const com::DispatchTable<RefInfo> table{
      com::Method("GetLastError", I::idGetLastError, &T::GetLastError),
      com::Method("GetReferenceInfo", I::idGetReferenceInfo, &T::GetReferenceInfo),
      com::Method("GetReferenceInfoObject", I::idGetReferenceInfoObject, &T::GetReferenceInfoObject),
      com::Method("AddNewObject", I::idAddNewObject, &T::AddNewObject),
      com::Method("AddString", I::idAddString, &T::AddString),
      com::Method("Update", I::idUpdate, &T::Update),
      com::Method("Cancel", I::idCancel, &T::Cancel),
      com::Method("IsNotUseInfo", I::idIsNotUseInfo, &T::IsNotUseInfo),
  };
  return table;
}

}  // namespace tessaly
