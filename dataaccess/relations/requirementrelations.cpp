// Relations between requirements: connectors of the three relation types between their
// elements, the named states kept as connector tags, and the cached lists of related
// requirements per kind.
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "connection/dbconnection.h"
#include "elementlist/elementlist.h"
#include "idmap/guidfactory.h"
#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/integerrows.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "modeltool/connector.h"
#include "package/treeaccess.h"
#include "platform/win/log_monitor.h"
#include "relations/relationsnapshot.h"
#include "requirement/projectsettings.h"
#include "requirement/requirement.h"

namespace tessaly {

namespace tool = valdo::modeltool;

namespace {

// Database type codes whose relations are written through the tool, not by SQL.
constexpr int16_t kDbJet = 2;
constexpr int16_t kDbAccess2007 = 8;
constexpr int16_t kDbOracle = 3;

// Flag bits of AddRelation.
constexpr int32_t kFlagReverse = 1;
constexpr int32_t kFlagTrace = 2;
constexpr int32_t kFlagTypeFromOptions = 16;

// Kind bits of GetRelatedRequirements.
constexpr int32_t kKindIncoming = 1;
constexpr int32_t kKindDirtyOnly = 2;
constexpr int32_t kKindKeepChange = 4;

constexpr const char* kRelationTypes[] = {"Dependency", "Aggregation", "Nesting"};

bool IsRelationType(const std::string& type) {
  for (const char* t : kRelationTypes)
    if (type == t) return true;
  return false;
}

bool RunsBetween(tool::IConnector& c, int32_t a, int32_t b) {
  int32_t start = c.get_ClientID(), end = c.get_SupplierID();
  return (start == a && end == b) || (start == b && end == a);
}

// Follows the refreshed connector collection of an element, relation connectors only.
template <class Visit>
void ForEachRelation(const com::ComPtr<tool::ICollection>& connectors, Visit&& visit) {
  for (int32_t i = 0, n = connectors->get_Count(); i < n; ++i) {
    auto c = connectors->GetAt(i).As<tool::IConnector>();
    if (c && IsRelationType(c->get_Type()) && !visit(i, *c)) return;
  }
}

com::ComPtr<tool::ICollection> RefreshedConnectors(tool::IElement& element) {
  com::ComPtr<tool::ICollection> connectors = element.get_Connectors();
  connectors->Refresh();
  return connectors;
}

std::string RelationTypeFromOptions() {
  if (ProjectSettings::Option("AutoAddRelTypeFlag") != "true") return "Dependency";
  int32_t kind = 0;
  try {
    size_t used = 0;
    std::string text = ProjectSettings::Option("AutoAddRelType");
    long long value = std::stoll(text, &used);
    if (used == text.size()) kind = static_cast<int32_t>(value);
  } catch (const std::exception&) {
    kind = 0;  // a value that does not convert leaves the default type
  }
  if (kind == 1) return "Aggregation";
  if (kind == 2) return "Nesting";
  return "Dependency";
}

void InsertConnectorBySql(DbConnection& connection, const std::string& type, const std::string& stereotype,
                          int32_t start, int32_t end) {
  const bool oracle = Globals().DatabaseType == kDbOracle;
  std::string sql = "insert into t_connector(";
  if (oracle) sql += "Connector_ID,";
  sql += "Direction,Connector_Type,SourceAccess,DestAccess,Start_Object_ID,End_Object_ID,tl_guid";
  if (!stereotype.empty()) sql += ",StereoType";
  sql += ") values(";
  if (oracle) sql += "CONNECTOR_ID_SEQ.NEXTVAL,";
  sql += "'Source -> Destination','" + GlobalFunctions::EscapeSQLString(type) + "','Public','Public'," + std::to_string(start) + "," +
         std::to_string(end) + ",'" + GlobalFunctions::EscapeSQLString(GUIDFactory::GetGUID()) + "'";
  if (!stereotype.empty()) sql += ",'" + GlobalFunctions::EscapeSQLString(stereotype) + "'";
  sql += ")";
  DbTransaction transaction(connection);
  connection.Execute(sql);
  transaction.Commit();
}

Requirement* RequirementIn(const com::ComPtr<com::IDispatch>& object) {
  return dynamic_cast<Requirement*>(object.Get());
}

// True (logged) for an entry of a related list that lies in the trash.
bool LeftOutAsTrashed(const com::ComPtr<com::IDispatch>& entry, Requirement* requirement) {
  // A matrix build asks this for every relation of the project: the library's own answer directly.
  if (!(requirement ? requirement->IsInTrash() : valdo::com::CallMethod(entry.Get(), "IsInTrash").ToBool()))
    return false;
  TraceLog("Requirement::GetRelatedRequirements Requirement in Trash");
  return true;
}

// The record of GetRelationRecord: fields as "<byte count>:<bytes>", so that every text comes
// back byte for byte whatever it holds.
void PutField(std::string& record, const std::string& text) {
  record += std::to_string(text.size());
  record += ':';
  record += text;
}

std::string TakeField(const std::string& record, size_t& pos) {
  const size_t colon = record.find(':', pos);
  if (colon == std::string::npos || colon == pos) Raise(kErrInvalidArgument, "Relation record damaged");
  size_t size = 0;
  for (size_t i = pos; i < colon; ++i) {
    if (record[i] < '0' || record[i] > '9') Raise(kErrInvalidArgument, "Relation record damaged");
    size = size * 10 + static_cast<size_t>(record[i] - '0');
  }
  if (size > record.size() - colon - 1) Raise(kErrInvalidArgument, "Relation record damaged");
  pos = colon + 1 + size;
  return record.substr(colon + 1, size);
}

int32_t TakeNumber(const std::string& record, size_t& pos) {
  const std::string text = TakeField(record, pos);
  try {
    size_t used = 0;
    const long long value = std::stoll(text, &used);
    if (used == text.size()) return static_cast<int32_t>(value);
  } catch (const std::exception&) {
  }
  Raise(kErrInvalidArgument, "Relation record damaged");
}

}  // namespace

Requirement::OppositeSide Requirement::ResolveOpposite(int32_t oppositeTLAID, bool replaceChange) {
  OppositeSide sides;
  sides.own = &ToolElement();
  sides.oppositeId = ToolKeyOf(oppositeTLAID);
  if ((oppositeTLAID & kObjectTypeMask) == TypePackage)
    sides.oppositeId = Repository().GetPackageByID(sides.oppositeId)->get_Element()->get_ElementID();
  com::ComPtr<tool::IElement> oppositeElement = Repository().GetElementByID(sides.oppositeId);
  auto opposite = com::MakeCom<Requirement>();
  opposite->SetAttributes(oppositeElement);
  if (replaceChange) {
    if (IsChange) {
      sides.ownHeld = Repository().GetElementByID(ToolKeyOf(ParentTLAID));
      sides.own = sides.ownHeld.Get();
    }
    if (opposite->IsChange) sides.oppositeId = oppositeElement->get_ParentID();
  }
  return sides;
}

bool Requirement::AddRelation(int32_t oppositeTLAID, int32_t flag) {
  return Guard(Handler{"Requirement::AddRelation", &LastError_}, false, [&] {
    std::string type = (flag & kFlagTypeFromOptions) ? RelationTypeFromOptions() : "Dependency";
    OppositeSide sides = ResolveOpposite(oppositeTLAID, (flag & kFlagTrace) == 0);
    tool::IElement& own = *sides.own;
    const int32_t ownId = own.get_ElementID();
    if (ownId == sides.oppositeId) {
      LastError_.Set("MSG:356");
      return false;
    }
    const bool reverse = (flag & kFlagReverse) != 0;
    const int32_t start = reverse ? sides.oppositeId : ownId;
    const int32_t end = reverse ? ownId : sides.oppositeId;

    com::ComPtr<tool::ICollection> connectors = RefreshedConnectors(own);
    std::string refusal;
    ForEachRelation(connectors, [&](int32_t, tool::IConnector& c) {
      int32_t s = c.get_ClientID(), e = c.get_SupplierID();
      if (s == start && e == end) refusal = "Defined Already";
      else if (s == end && e == start) refusal = "Defined Reverse";
      return refusal.empty();
    });
    if (!refusal.empty()) {
      LastError_.Set(refusal);
      return false;
    }

    std::string stereotype = type == "Dependency" && Globals().SysMLMode ? "deriveReqt" : "";
    if (flag & kFlagTrace) {
      type = "Dependency";
      stereotype = "trace";
    }

    GlobalVariables& g = Globals();
    if (!g.DirectConnection || g.DatabaseType == kDbJet || g.DatabaseType == kDbAccess2007) {
      auto connector = connectors->AddNew("", "Connector").As<tool::IConnector>();
      if (!connector) Raise(kErrObjectNotSet);
      connector->put_ClientID(start);
      connector->put_SupplierID(end);
      connector->put_Direction("Source -> Destination");
      connector->put_Type(type);
      if (!stereotype.empty()) connector->put_Stereotype(stereotype);
      if (!connector->Update()) Raise(kErrInvalidArgument, connector->GetLastError());
    } else {
      InsertConnectorBySql(*g.DirectConnection, type, stereotype, start, end);
    }
    LastError_.Clear();
    return true;
  });
}

bool Requirement::SetRelationState(int32_t oppositeTLAID, const std::string& name, const std::string& value) {
  return Guard(Handler{"Requirement::SetRelationState", &LastError_}, false, [&] {
    TraceLog("Requirement::SetRelationState [" + Name + "][" + name + "]");
    const int32_t ownId = ToolElement().get_ElementID(), oppositeId = ToolKeyOf(oppositeTLAID);
    com::ComPtr<tool::IConnector> match;
    ForEachRelation(RefreshedConnectors(ToolElement()), [&](int32_t, tool::IConnector& c) {
      if (RunsBetween(c, ownId, oppositeId)) match = com::ComPtr<tool::IConnector>(&c);
      return !match;
    });
    if (!match) {
      LastError_.Set("Not found Relation");
      return false;
    }
    if (name == "Dirty") {
      ClearRelatedRequirementsCache();
      if (Requirement* opposite = RequirementIn(DataFactory::GetByTLAID(oppositeTLAID)))
        opposite->ClearRelatedRequirementsCache();
    }
    com::ComPtr<tool::ICollection> tags = match->get_TaggedValues();
    tags->Refresh();
    com::ComPtr<tool::ITaggedValue> tag;
    for (int32_t i = 0, n = tags->get_Count(); i < n && !tag; ++i) {
      auto t = tags->GetAt(i).As<tool::ITaggedValue>();
      if (t && t->get_Name() == name) tag = t;
    }
    if (!tag) tag = tags->AddNew(name, "").As<tool::ITaggedValue>();
    if (!tag) Raise(kErrObjectNotSet);
    tag->put_Value(value);
    if (!tag->Update()) Raise(kErrInvalidArgument, tag->GetLastError());
    LastError_.Clear();
    return true;
  });
}

std::string Requirement::GetRelationState(int32_t oppositeTLAID, const std::string& name) {
  return Guard(Handler{"Requirement::GetRelationState", &LastError_}, std::string(), [&] {
    const int32_t ownId = ToolElement().get_ElementID(), oppositeId = ToolKeyOf(oppositeTLAID);
    std::optional<std::string> found;
    ForEachRelation(RefreshedConnectors(ToolElement()), [&](int32_t, tool::IConnector& c) {
      if (!RunsBetween(c, ownId, oppositeId)) return true;
      com::ComPtr<tool::ICollection> tags = c.get_TaggedValues();
      for (int32_t i = 0, n = tags->get_Count(); i < n && !found; ++i) {
        auto t = tags->GetAt(i).As<tool::ITaggedValue>();
        if (t && t->get_Name() == name) found = t->get_Value();
      }
      return !found;
    });
    if (!found) {
      LastError_.Set("Not found Relation");
      return std::string();
    }
    LastError_.Clear();
    return *found;
  });
}

bool Requirement::DeleteRelation(int32_t oppositeTLAID) {
  return Guard(Handler{"Requirement::DeleteRelation", &LastError_}, false, [&] {
    OppositeSide sides = ResolveOpposite(oppositeTLAID, true);
    const int32_t ownId = sides.own->get_ElementID();
    if (ownId == sides.oppositeId) {
      LastError_.Set("MSG:356");
      return false;
    }
    com::ComPtr<tool::ICollection> connectors = RefreshedConnectors(*sides.own);
    // Positions are gathered first and deleted from the last one, so that no position moves
    // under the walk whatever the collection does with the positions of deleted items.
    std::vector<int32_t> doomed;
    ForEachRelation(connectors, [&](int32_t index, tool::IConnector& c) {
      if (RunsBetween(c, ownId, sides.oppositeId)) doomed.push_back(index);
      return true;
    });
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) connectors->DeleteAt(*it, false);
    connectors->Refresh();
    LastError_.Clear();
    return true;
  });
}

std::string Requirement::GetRelationRecord(int32_t oppositeTLAID) {
  return Guard(Handler{"Requirement::GetRelationRecord", &LastError_}, std::string(), [&] {
    OppositeSide sides = ResolveOpposite(oppositeTLAID, true);
    const int32_t ownId = sides.own->get_ElementID();
    std::string record;
    ForEachRelation(RefreshedConnectors(*sides.own), [&](int32_t, tool::IConnector& c) {
      if (!RunsBetween(c, ownId, sides.oppositeId)) return true;
      PutField(record, std::to_string(c.get_ClientID()));
      PutField(record, std::to_string(c.get_SupplierID()));
      for (const std::string& text : {c.get_Type(), c.get_Stereotype(), c.get_Direction(), c.get_Name(), c.get_Notes()})
        PutField(record, text);
      com::ComPtr<tool::ICollection> tags = c.get_TaggedValues();
      tags->Refresh();
      std::vector<std::pair<std::string, std::string>> pairs;
      for (int32_t i = 0, n = tags->get_Count(); i < n; ++i)
        if (auto t = tags->GetAt(i).As<tool::ITaggedValue>()) pairs.emplace_back(t->get_Name(), t->get_Value());
      PutField(record, std::to_string(pairs.size()));
      for (const auto& [name, value] : pairs) {
        PutField(record, name);
        PutField(record, value);
      }
      return true;
    });
    LastError_.Clear();
    return record;
  });
}

bool Requirement::RestoreRelations(const std::string& record) {
  return Guard(Handler{"Requirement::RestoreRelations", &LastError_}, false, [&] {
    size_t pos = 0;
    while (pos < record.size()) {
      const int32_t start = TakeNumber(record, pos), end = TakeNumber(record, pos);
      const std::string type = TakeField(record, pos), stereotype = TakeField(record, pos);
      const std::string direction = TakeField(record, pos), name = TakeField(record, pos);
      const std::string notes = TakeField(record, pos);
      const int32_t tagCount = TakeNumber(record, pos);
      std::vector<std::pair<std::string, std::string>> tags;
      for (int32_t i = 0; i < tagCount; ++i) {
        std::string tagName = TakeField(record, pos);
        tags.emplace_back(std::move(tagName), TakeField(record, pos));
      }
      com::ComPtr<tool::IElement> element = Repository().GetElementByID(start);
      if (!element) Raise(kErrObjectNotSet);
      auto connector = RefreshedConnectors(*element)->AddNew(name, "Connector").As<tool::IConnector>();
      if (!connector) Raise(kErrObjectNotSet);
      connector->put_ClientID(start);
      connector->put_SupplierID(end);
      connector->put_Direction(direction);
      connector->put_Type(type);
      connector->put_Stereotype(stereotype);
      connector->put_Name(name);
      connector->put_Notes(notes);
      if (!connector->Update()) Raise(kErrInvalidArgument, connector->GetLastError());
      com::ComPtr<tool::ICollection> values = connector->get_TaggedValues();
      for (const auto& [tagName, value] : tags) {
        auto tag = values->AddNew(tagName, "").As<tool::ITaggedValue>();
        if (!tag) Raise(kErrObjectNotSet);
        tag->put_Value(value);
        if (!tag->Update()) Raise(kErrInvalidArgument, tag->GetLastError());
      }
      for (int32_t id : {start, end})
        if (Requirement* r = RequirementIn(DataFactory::GetByTLAID(IDFuctory::NewTLAID(TypeRequirement, id))))
          r->ClearRelatedRequirementsCache();
    }
    ClearRelatedRequirementsCache();
    LastError_.Clear();
    return true;
  });
}

void Requirement::ClearRelatedRequirementsCache() {
  RelatedFingerprint.clear();
  TraceLog("Requirement::ClearRelatedRequirementsCache [" + Name + "]");
}

com::ComPtr<ElementList> Requirement::FilterTrashed(ElementList& list) {
  auto kept = com::MakeCom<ElementList>();
  kept->Initialize(TLAID);
  for (int32_t i = 0, n = list.Count(); i < n; ++i) {
    com::ComPtr<com::IDispatch> entry = list.GetAt(i);
    if (!LeftOutAsTrashed(entry, RequirementIn(entry))) kept->Add(entry);
  }
  return kept;
}

namespace {

// The reads of the related requirements log as they always have.
constexpr const char* kRelatedWhere = "TLManager::GetRelatedRequirements";

// The query of the related requirements of a kind: the other ends of the relation connectors
// of one element.
std::string RelatedQuery(int32_t reqType, const std::string& ownId) {
  const bool incoming = (reqType & kKindIncoming) != 0;
  const std::string matchColumn = incoming ? "conn.End_Object_ID" : "conn.Start_Object_ID";
  const std::string readColumn = incoming ? "conn.Start_Object_ID" : "conn.End_Object_ID";
  std::string sql = "select " + readColumn + " from t_connector conn, t_object obj";
  if (reqType & kKindDirtyOnly) sql += ", t_connectortag ctag";
  sql += " where " + readColumn + " = obj.Object_ID";
  if (reqType & kKindDirtyOnly)
    sql += " and conn.Connector_ID = ctag.ElementID and ctag.Property = 'Dirty' and ctag." +
           GlobalFunctions::QuoteColumnName("VALUE") + " = '1'";
  sql += " and conn.connector_type in ('Dependency','Aggregation','Nesting') and obj.object_type in (" +
         Globals().TargetObjectTypes + ")";
  sql += " and " + matchColumn + " = " + ownId;
  // Connector order, so that a held read and a read of one element list the same ends alike.
  return sql + " order by conn.Connector_ID";
}

// The four reads of a held build in two queries. The first gives the element IDs of the target
// types, through the type's index: each connector end is looked up in them here, which costs
// less than a lookup per end in the database (and far less than a join fetching two element
// rows per connector from all over the table). Neither end needs an element, as the one-by-one
// read asks nothing of the end it does not read.
std::string HeldTargetsQuery() {
  return "select Object_ID as o from t_object where Object_Type in (" + Globals().TargetObjectTypes + ")";
}

// The second: every relation connector with both ends and how many Dirty tags set to "1" it
// carries (the one-by-one read joins those tags, so a connector comes once per such tag in the
// suspect kinds). Short column names keep the answer small where it comes as XML.
std::string HeldConnectorsQuery() {
  return "select conn.Start_Object_ID as s, conn.End_Object_ID as e, (select count(*) from t_connectortag ctag "
         "where ctag.ElementID = conn.Connector_ID and ctag.Property = 'Dirty' and ctag." +
         GlobalFunctions::QuoteColumnName("VALUE") +
         " = '1') as d from t_connector conn where conn.connector_type in ('Dependency','Aggregation','Nesting') "
         "order by conn.Connector_ID";
}

// The other ends of one kind by element ID: every pair of the project as it was read, then
// sorted by element once, so that a build of the whole project costs no allocation per element.
class HeldKind {
 public:
  void Add(int32_t element, int32_t other) { pairs_.emplace_back(element, other); }
  // Groups the pairs by element, each group in the order it was read.
  void Seal() {
    std::stable_sort(pairs_.begin(), pairs_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    elements_.reserve(pairs_.size());
    others_.reserve(pairs_.size());
    for (const auto& [element, other] : pairs_) {
      elements_.push_back(element);
      others_.push_back(other);
    }
    pairs_ = {};
  }
  std::span<const int32_t> Of(int32_t element) const {
    auto [from, to] = std::equal_range(elements_.begin(), elements_.end(), element);
    return {others_.data() + (from - elements_.begin()), static_cast<size_t>(to - from)};
  }

 private:
  std::vector<std::pair<int32_t, int32_t>> pairs_;
  std::vector<int32_t> elements_;
  std::vector<int32_t> others_;
};

// By the incoming and Dirty bits of a kind.
using HeldEnds = std::array<HeldKind, 4>;

struct HeldRelations {
  bool held = false;
  // A held build logs a line per call: the log monitor is looked up once for all of them.
  std::unique_ptr<valdo::win::LogMonitorLookupHold> monitorLookup;
  // None until the read of the hold has succeeded whole.
  std::optional<HeldEnds> ends;
};

HeldRelations& HeldState() {
  static HeldRelations held;
  return held;
}

// One connector of the held query into the ends of the four kinds.
void AddHeldConnector(HeldEnds& ends, int32_t start, int32_t end, bool startIsTarget, bool endIsTarget,
                      int32_t dirtyTags) {
  if (startIsTarget) {
    ends[kKindIncoming].Add(end, start);
    for (int32_t i = 0; i < dirtyTags; ++i) ends[kKindIncoming | kKindDirtyOnly].Add(end, start);
  }
  if (endIsTarget) {
    ends[0].Add(start, end);
    for (int32_t i = 0; i < dirtyTags; ++i) ends[kKindDirtyOnly].Add(start, end);
  }
}

}  // namespace

namespace RelationSnapshot {

void Hold(bool hold) {
  HeldRelations& h = HeldState();
  h = HeldRelations{};
  h.held = hold;
  if (hold) h.monitorLookup = std::make_unique<valdo::win::LogMonitorLookupHold>();
}

bool Held() { return HeldState().held; }

std::optional<std::span<const int32_t>> OtherEnds(int32_t elementId, int32_t reqType, LastError& last) {
  HeldRelations& h = HeldState();
  if (!h.ends) {
    // Filled apart and kept only whole: a read that fails midway is read again, not added to.
    std::vector<int32_t> targets;
    if (!ForEachIntegerRow(HeldTargetsQuery(), last, kRelatedWhere, [&](auto column) { targets.push_back(column(0)); }))
      return std::nullopt;
    std::sort(targets.begin(), targets.end());
    auto isTarget = [&](int32_t id) { return std::binary_search(targets.begin(), targets.end(), id); };
    HeldEnds read;
    if (!ForEachIntegerRow(HeldConnectorsQuery(), last, kRelatedWhere, [&](auto column) {
          const int32_t start = column(0), end = column(1);
          AddHeldConnector(read, start, end, isTarget(start), isTarget(end), column(2));
        }))
      return std::nullopt;
    for (HeldKind& kind : read) kind.Seal();
    h.ends = std::move(read);
  }
  return (*h.ends)[reqType & (kKindIncoming | kKindDirtyOnly)].Of(elementId);
}

}  // namespace RelationSnapshot

com::ComPtr<_ElementList> Requirement::GetRelatedRequirements(int32_t reqType) {
  return Guard(Handler{"Requirement::GetRelatedRequirements", &LastError_}, com::ComPtr<_ElementList>(), [&] {
    TraceLog("Requirement::GetRelatedRequirements [" + Name + "]");
    // The element ID from the handle: a list page asks this for every row, so no element is fetched.
    const int32_t ownElement = ToolKeyOf(TLAID);
    auto related = com::MakeCom<ElementList>();
    related->Initialize(TLAID);

    std::vector<int32_t> read;
    std::span<const int32_t> ends;
    const bool held = RelationSnapshot::Held();
    if (held) {
      std::optional<std::span<const int32_t>> heldEnds = RelationSnapshot::OtherEnds(ownElement, reqType, LastError_);
      if (!heldEnds) return com::ComPtr<_ElementList>(related.Get());
      ends = *heldEnds;
    } else {
      const std::string ownId = std::to_string(ownElement);
      const std::string matchColumn = (reqType & kKindIncoming) ? "conn.End_Object_ID" : "conn.Start_Object_ID";
      if (!RelatedCache) RelatedFingerprint.clear();
      std::string fingerprint = Repository().SQLQuery(
          "select count(Connector_ID) as c, max(Connector_ID) as m from t_connector conn where " + matchColumn +
          " = " + ownId);
      if (!RelatedCache || fingerprint != RelatedFingerprint) {
        RelatedCache.emplace();
        RelatedFingerprint = fingerprint;
      }
      if (auto cached = RelatedCache->find(reqType); cached != RelatedCache->end()) {
        LastError_.Clear();
        return com::ComPtr<_ElementList>(FilterTrashed(*cached->second).Get());
      }
      const char* none = Globals().DatabaseType == kDbOracle ? "<C>0</C>" : "<c>0</c>";
      if (fingerprint.find(none) != std::string::npos) return com::ComPtr<_ElementList>(related.Get());

      QueryAnswer answer;
      if (!QueryData(answer, RelatedQuery(reqType, ownId), LastError_, kRelatedWhere) || !answer.data)
        return com::ComPtr<_ElementList>(related.Get());
      for (pugi::xml_node row : answer.data.children()) read.push_back(ColumnInt(row, 0));
      ends = read;
    }

    for (int32_t elementId : ends) {
      int32_t handle = IDFuctory::NewTLAID(TypeRequirement, elementId);
      com::ComPtr<com::IDispatch> object = DataFactory::GetByTLAID(handle);
      Requirement* requirement = RequirementIn(object);
      if (requirement && (reqType & kKindKeepChange) == 0) {
        if (requirement->GetTagValue("IsChange") == "True") {
          TraceLog("Requirement::GetRelatedRequirements Requirement is Change");
          object.Reset();
        } else if (handle == ParentTLAID && IsChange) {
          TraceLog("Requirement::GetRelatedRequirements Requirement is parent. self is Change");
          object.Reset();
        }
      }
      if (!object) {
        TraceLog("Requirement::GetRelatedRequirements Warning 1");
        continue;
      }
      // A held read is not cached, so its list is the answer and leaves the trash out at once.
      if (held && LeftOutAsTrashed(object, requirement)) continue;
      related->Add(object);
    }
    LastError_.Clear();
    if (held) return com::ComPtr<_ElementList>(related.Get());
    // The cache stays with the fingerprint it was made for.
    (*RelatedCache)[reqType] = related;
    return com::ComPtr<_ElementList>(FilterTrashed(*related).Get());
  });
}

bool Requirement::ApplyRelationList(const std::string& text, int32_t kind) {
  if (!IDMapper) return false;
  bool allApplied = true;
  size_t at = 0;
  while (at <= text.size()) {
    size_t blank = text.find(' ', at);
    std::string part = text.substr(at, blank == std::string::npos ? std::string::npos : blank - at);
    at = blank == std::string::npos ? text.size() + 1 : blank + 1;
    if (part.empty()) continue;

    bool remove = part[0] == '-' && !(part.size() > 1 && part[1] == '-');
    std::string id = part[0] == '-' ? part.substr(1) : part;
    com::ComPtr<com::IDispatch> found =
        valdo::com::CallMethod(IDMapper.Get(), "GetElementByRequirementID", {com::Variant(id)}).ToDispatch();
    if (!found) {
      LastError_.Set("Can't Found Requirement (" + id + ")");
      allApplied = false;
      continue;
    }
    int32_t handle = valdo::com::GetProperty(found.Get(), "TLAID").ToInt32();
    if (remove) {
      if (!DeleteRelation(handle)) {
        LastError_.Set("deleteRelation Failed (" + id + ")");
        allApplied = false;
      }
    } else if (!AddRelation(handle, kind) && LastError_.Text().compare(0, 8, "Defined ") != 0) {
      LastError_.Set("AddRelation Failed (" + id + ")");
      allApplied = false;
    }
  }
  return allApplied;
}

}  // namespace tessaly
