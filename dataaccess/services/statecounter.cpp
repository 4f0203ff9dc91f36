/*
 * Gathers status statistics about the requirements of a package subtree and formats them as one
 * text. CountState picks a source, the direct connection or the repository's query call, and Count
 * sends its series of statements through it, the first one fixing the object set that the later
 * ones filter on. A source hands each row to a callback; the two differ in how they read and in a
 * few SQL spellings. The results stay in the object until the next count, so GetDataAsString can
 * be called at any time and gives zeros and empty lists before the first one.
 */
#include "services/statecounter.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "connection/dbconnection.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "open/userinterface.h"
#include "platform/com/variant.h"
#include "requirement/datetext.h"

namespace tessaly {

namespace {

// The keys of the statistics text: the main program's string ids of their captions.
constexpr const char* kKeys[14] = {"C312", "C313", "C314", "C315", "C564", "C400", "C401",
                                   "C402", "C319", "C492", "C318", "C316", "C565", "C317"};
// The values index counts_ and must keep the order of kKeys: C564 is 4, so its count is printed
// with kKeys[4]. Changing one list alone would put counts under the wrong keys.
enum Slot { C312, C313, C314, C315, C564, C400, C401, C402, C319, C492, C318, C316, C565, C317 };

// Today as the requirement objects write LastModifiedDate: "yyyy/mmm/dd", English month names.
std::string TodayAsTagDate() {
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  valdo::com::DateParts p = valdo::com::OleDateToParts(NowOleDate());
  char buffer[48];
  // Month 1 gives (1 + 11) % 12 = 0, Jan, and month 12 gives 11, Dec. The names come from the
  // table, so the process locale cannot change the text that is searched for.
  std::snprintf(buffer, sizeof buffer, "%04d/%s/%02d", p.year, kMonths[(p.month + 11) % 12], p.day);
  return buffer;
}

}  // namespace

// One counting path: the row count of a statement, the first column of its rows, and the
// spelling of the value column and the like wildcard.
class StateCounter::Source {
 public:
  virtual ~Source() = default;
  virtual const char* Name() const = 0;
  // Each statement reads over the whole package: a window showing the work repaints after each.
  void Rows(const std::string& sql, const std::function<void(const std::string&, const std::string&)>& row) {
    Read(sql, row);
    UserInterface::ProgressView().Pump();
  }
  virtual std::string ValueColumn() const = 0;
  virtual std::string Wildcard() const = 0;
  virtual std::string CountColumn() const = 0;
  // Counts by reading the rows, not with count(*), so an object that appears in two rows counts
  // twice unless the statement says distinct.
  int64_t RowCount(const std::string& sql) {
    int64_t n = 0;
    Rows(sql, [&](const std::string&, const std::string&) { ++n; });
    return n;
  }

 protected:
  virtual void Read(const std::string& sql, const std::function<void(const std::string&, const std::string&)>& row) = 0;
};

namespace {

class DirectSource final : public StateCounter::Source {
 public:
  explicit DirectSource(DbConnection& connection) : connection_(connection) {}
  const char* Name() const override { return "Counter::CountStateUsedConn"; }
  void Read(const std::string& sql, const std::function<void(const std::string&, const std::string&)>& row) override {
    // A statement with one column passes an empty second text, which the callbacks for such
    // statements ignore.
    DbConnection::Recordset rows = connection_.Open(sql);
    while (rows.Next()) row(rows.Text(0), rows.FieldCount() > 1 ? rows.Text(1) : std::string());
  }
  std::string ValueColumn() const override { return "value"; }
  std::string Wildcard() const override { return "%"; }
  std::string CountColumn() const override { return ""; }

 private:
  DbConnection& connection_;
};

class RepositorySource final : public StateCounter::Source {
 public:
  const char* Name() const override { return "Counter::CountStateUseRepository"; }
  void Read(const std::string& sql, const std::function<void(const std::string&, const std::string&)>& row) override {
    // The query call stands outside the try: a failure here ends the whole count, while an
    // unreadable answer only counts as no rows.
    std::string xml = Repository().SQLQuery(sql);
    GlobalFunctions::QueryResult result;
    try {
      result = GlobalFunctions::LoadQueryResult(xml, sql);
    } catch (...) {
      return;  // an answer that does not parse counts 0
    }
    for (pugi::xml_node r : result.Data().children()) {
      // Columns are taken by position, not by name, so the alias given to the count column is not
      // needed here. A missing second column gives an empty text, as pugixml answers for a null
      // node.
      pugi::xml_node first = r.first_child();
      row(first.text().get(), first.next_sibling().text().get());
    }
  }
  std::string ValueColumn() const override { return GlobalFunctions::QuoteColumnName("Value"); }
  std::string Wildcard() const override { return GlobalFunctions::GetLikeWildcard(); }
  std::string CountColumn() const override { return " as counter"; }
};

}  // namespace

void StateCounter::CountState(int32_t packageId) {
  TraceLog("Counter::CountState() start");
  GlobalVariables& g = Globals();
  if (g.DirectConnection) {
    TraceLog("Counter::CountState() g_conn is not nothing");
    // The source keeps only a reference, so the connection must stay open until Count returns.
    DirectSource source(*g.DirectConnection);
    Count(source, packageId);
  } else {
    TraceLog("Counter::CountState() g_conn is nothing");
    RepositorySource source;
    Count(source, packageId);
  }
  TraceLog("Counter::CountState() end");
}

// Fills the slots statement by statement. A failure jumps to the handler at the end, so the order
// decides what survives: slots filled before it keep their counts and later ones stay 0.
void StateCounter::Count(Source& source, int32_t packageId) {
  // Needed before each count, because C312 and C315 are incremented and the two grouped lists are
  // appended to.
  for (int64_t& c : counts_) c = 0;
  byType_.clear();
  byStatus_.clear();
  const std::string& types = Globals().TargetObjectTypes;
  try {
    // The inside of the later "in (...)": a subselect on Oracle, elsewhere a list of IDs, where
    // the objects 12 and 15 give "12,15".
    std::string set;
    // Here the database walks the package tree itself. The set stays a statement of fixed length
    // however many objects it finds, and is evaluated again inside each later query.
    if (Globals().DatabaseType == DbOracle) {
      set =
          "select Object_ID from t_object where object_type in (" + types +
          ") and Package_ID in (select Package_ID from t_package start with Package_ID = " + std::to_string(packageId) +
          " connect by prior Package_ID = Parent_ID)";
      counts_[C312] = source.RowCount(set);
    } else {
      std::string packages = GlobalFunctions::GetPackageSubtreeIDList(std::to_string(packageId), 0);
      source.Rows(
          "select Object_ID from t_object where object_type in (" + types + ") and Package_ID in (" + packages + ")",
          [&](const std::string& id, const std::string&) {
            // IDs enter the next statements only as integers.
            set += (set.empty() ? "" : ",") + std::to_string(std::stoll(id));
            ++counts_[C312];
          });
    }
    // An empty list would produce "in ()", which standard SQL does not allow, and without objects
    // the other counts are 0 anyway.
    if (counts_[C312] == 0) return;

    const std::string in = " in (" + set + ")";
    const std::string value = source.ValueColumn();
    const std::string w = source.Wildcard();
    // Ends in an open "and", so the caller has to append a condition on the value column.
    auto property = [&](const char* name) {
      return "select Object_ID from t_objectproperties where Object_ID" + in + " and Property = '" + name + "' and ";
    };
    const std::string forward = "select Connector_ID from t_connector where Direction = 'Source -> Destination' and ";

    // The stored text may carry a time after the date, as in "2001/Jan/01 10:00:00", so wildcards
    // stand on both sides.
    counts_[C313] = source.RowCount(property("LastModifiedDate") + value + " like '" + w + TodayAsTagDate() + w + "'");
    counts_[C314] = source.RowCount(property("IsReconsider") + value + " = 'True'");
    // Whole days are compared, so a limit of today is not past due. With now at 45000.6 the bound
    // is 45000: a limit of 45000.25 is not counted, one of 44999.9 is.
    double today = std::floor(NowOleDate());
    source.Rows("select " + value + " from t_objectproperties where Object_ID" + in + " and Property = 'TimeLimit'",
                [&](const std::string& text, const std::string&) {
                  double date = 0;
                  // Text that does not parse as a date, and a date of 0, are passed over and do
                  // not end the count.
                  if (ParseDateText(text, date) && date != 0 && std::floor(date) < today) ++counts_[C315];
                });
    // Counts assignments, while the next statement counts assigned objects: one object with two
    // resources adds 2 to C316 and 1 to C564.
    counts_[C316] = source.RowCount("select Object_ID from t_objectresource where Object_ID" + in);
    counts_[C564] = source.RowCount("select distinct Object_ID from t_objectresource where Object_ID" + in);
    counts_[C400] = source.RowCount("select Object_ID from t_object where Object_ID" + in + " and style like '" + w +
                                    "Locked=true;" + w + "'");
    counts_[C402] = source.RowCount(property("IsApproved") + value + " = 'True'");
    counts_[C401] = source.RowCount(property("IsFinished") + value + " = 'True'");
    counts_[C317] = source.RowCount(forward + "Connector_Type = 'NoteLink' and Start_Object_ID" + in);
    // Names holding "UML:" are left to C492, whatever their type, so no file row is counted in
    // both slots.
    counts_[C318] = source.RowCount("select Object_ID from t_objectfiles where Object_ID" + in +
                                    " and Type = 'File' and FileName not like '" + w + "UML:" + w + "'");
    counts_[C565] = source.RowCount("select Object_ID from t_objecttests where Object_ID" + in);
    // Both ends must lie in the set, so a relation that leaves the subtree is not counted. C317
    // above tests only the start of the connector.
    counts_[C319] =
        source.RowCount(forward + "Connector_Type in ('Dependency', 'Aggregation', 'Nesting') and Start_Object_ID" +
                        in + " and End_Object_ID" + in);
    counts_[C492] = source.RowCount("select Object_ID from t_objectfiles where Object_ID" + in +
                                    " and FileName like '" + w + "UML:" + w + "'");
    // Added to the file rows already in the slot: realisations that end at a counted object.
    counts_[C492] += source.RowCount(forward + "Connector_Type = 'Realisation' and End_Object_ID" + in);
    // A file groups in the order of the key; a server in any order unless asked.
    auto grouped = [&](const char* column, std::vector<std::pair<std::string, int64_t>>& map) {
      source.Rows(std::string("select ") + column + ", count(Object_ID)" + source.CountColumn() +
                      " from t_object where Object_ID" + in + " and " + column + " is not null group by " + column +
                      " order by " + column,
                  [&](const std::string& key, const std::string& count) {
                    // The null test in the statement still lets empty texts through on databases
                    // that tell the two apart, so they are dropped here.
                    if (!key.empty()) map.emplace_back(key, std::stoll(count));
                  });
    };
    grouped("status", byStatus_);
    grouped("stereotype", byType_);
  } catch (...) {
    TraceLog(std::string(source.Name()) + " ErrHandler2 " + CurrentFailure().description);
  }
}

std::string StateCounter::GetDataAsString() const {
  std::string text;
  // Each entry ends with a comma, the last one too, so a reader must accept a trailing comma.
  for (int i = 0; i < 14; ++i) text += std::string(kKeys[i]) + "=" + std::to_string(counts_[i]) + ",";
  // Two objects of type functional give "C320=[functional=2,],"; an empty list still prints its
  // key, as "C320=[],".
  auto list = [&](const char* key, const std::vector<std::pair<std::string, int64_t>>& map) {
    text += std::string(key) + "=[";
    for (const auto& [name, count] : map) text += name + "=" + std::to_string(count) + ",";
    text += "],";
  };
  list("C320", byType_);
  list("C321", byStatus_);
  return text;
}

}  // namespace tessaly
