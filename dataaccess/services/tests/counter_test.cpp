// The status counter by name, over a real project, on both counting paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>

#include "connection/dbconnection.h"
#include "modeltool/repository.h"
#include "options/tests/managerproject.h"
#include "package/tests/treebackends.h"
#include "platform/com/error.h"
#include "services/counter.h"
#include "tessaly/package.h"

namespace tessaly::testing {
namespace {

// Runs each test on the backends named in the instantiation at the end, with a project from
// ManagerProject.
class StatusCounter : public OnBackends<ManagerProject> {};

// Today as "yyyy/mmm/dd" (how LastModifiedDate is written) or "yyyy-mm-dd".
std::string Today(bool monthName) {
  // Written out, so that the expected month does not depend on the locale, as it could with
  // strftime.
  static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  if (monthName)
    std::snprintf(text, sizeof text, "%04d/%s/%02d", local.tm_year + 1900, kMonths[local.tm_mon], local.tm_mday);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

// Calls by name through IDispatch, as a script would, so the dispatch table is tested together
// with the counting.
std::string CountByName(com::ComPtr<_Package> package) {
  com::ComPtr<Counter> counter = com::MakeCom<Counter>();
  com::CallMethod(counter.Get(), "CountState", {com::Variant(com::ComPtr<com::IDispatch>(package))});
  return com::CallMethod(counter.Get(), "GetDataAsString").ToString();
}

// Builds one data set with hits and near misses for the counts, then expects the same text from
// both paths. Counting only reads, so the second pass can use the same data.
TEST_P(StatusCounter, EveryCountOfTheRootPackageTreeIsTheSameOnBothPaths) {
  ASSERT_TRUE(manager_->SetRootPackage(fixture_.rootPackageGuid));
  const auto& ids = fixture_.requirementIds;
  ASSERT_EQ(ids.size(), 4u);
  std::string a = std::to_string(ids[0]), b = std::to_string(ids[1]), c = std::to_string(ids[2]),
              d = std::to_string(ids[3]);
  tool::IRepository& repository = Repository();
  // An element of the tree that is no requirement: what it has is not counted.
  repository.Execute("insert into t_object (Object_Type, Name, Package_ID) values ('Class', 'Outside', " +
                     std::to_string(fixture_.rootPackageId) + ")");
  // The outsider gets rows that would match, such as a property, an assignment and a file, so a
  // statement without the object filter would show a higher count.
  std::string x = Value("select Object_ID from t_object where Name = 'Outside'");
  auto property = [&](const std::string& id, const std::string& name, const std::string& value) {
    return "(" + id + ", '" + name + "', '" + value + "')";
  };
  // Gives C313=1 from a, as b was modified long ago; C401=2 from a and b; C402=1 from c; C314=1
  // from a. For C315=1 only a is past due: b's limit is empty, c's is no date, and d's is today.
  repository.Execute(
      "insert into t_objectproperties (Object_ID, Property, \"Value\") values " +
      property(a, "LastModifiedDate", Today(true) + " 10:00:00") + ", " +
      property(b, "LastModifiedDate", "2001/Jan/01 10:00:00") + ", " + property(a, "IsFinished", "True") + ", " +
      property(b, "IsFinished", "True") + ", " + property(c, "IsFinished", "False") + ", " +
      property(c, "IsApproved", "True") + ", " + property(a, "IsReconsider", "True") +
      ", " + property(b, "IsReconsider", "False") + ", " + property(a, "TimeLimit", "2001-01-01") + ", " +
      property(b, "TimeLimit", "") + ", " + property(c, "TimeLimit", "soon") + ", " +
      property(d, "TimeLimit", Today(false)) + ", " + property(x, "IsReconsider", "True"));
  // Puts a and b into one group of each list: Approved=2 and functional=2.
  repository.Execute("update t_object set Status = 'Approved', Stereotype = 'functional' where Object_ID in (" + a +
                     ", " + b + ")");
  // The empty stereotype must not form a group, while the status still gives Proposed=1.
  repository.Execute("update t_object set Status = 'Proposed', Stereotype = '' where Object_ID = " + c);
  // Null values are left out of both lists, and the style text gives C400=1.
  repository.Execute("update t_object set Status = null, Stereotype = null, Style = 'Locked=true;' where Object_ID = " + d);
  // Three rows on two counted objects: C316=3 and C564=2.
  repository.Execute("insert into t_objectresource (Object_ID, Resource) values (" + a + ", 'ann'), (" + a +
                     ", 'bob'), (" + b + ", 'ann'), (" + x + ", 'ann')");
  // The names of a and c go to C492, although c's row has the type File; only b's document is left
  // for C318=1.
  repository.Execute("insert into t_objectfiles (Object_ID, FileName, Type) values (" + a + ", 'UML:Class1', 'UML'), (" +
                     b + ", 'spec.doc', 'File'), (" + c + ", 'UML:Part', 'File'), (" + x + ", 'other.doc', 'File')");
  repository.Execute("insert into t_objecttests (Object_ID, Test) values (" + a + ", 'T1'), (" + d + ", 'T2')");
  auto connector = [&](const std::string& from, const std::string& to, const std::string& type,
                       const std::string& direction = "Source -> Destination") {
    return "('" + direction + "', '" + type + "', " + from + ", " + to + ")";
  };
  // C319=2 comes from a to b and b to c: the link from c to d has the other direction, and the one
  // from c to x ends outside. The realisation into a raises C492 from 2 to 3. C317=1 is the note
  // link that starts at a, not the one that starts at x.
  repository.Execute("insert into t_connector (Direction, Connector_Type, Start_Object_ID, End_Object_ID) values " +
                     connector(a, b, "Dependency") + ", " + connector(b, c, "Aggregation") + ", " +
                     connector(c, d, "Nesting", "Destination -> Source") + ", " + connector(c, x, "Dependency") +
                     ", " + connector(x, a, "Realisation") + ", " + connector(a, x, "NoteLink") + ", " +
                     connector(x, b, "NoteLink"));

  const std::string expected =
      "C312=4,C313=1,C314=1,C315=1,C564=2,C400=1,C401=2,C402=1,C319=2,C492=3,C318=1,C316=3,C565=2,C317=1,"
      "C320=[functional=2,],C321=[Approved=2,Proposed=1,],";
  // The tool path must come first, because the connection opened for the second pass stays set and
  // would be chosen from then on.
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct" : "tool");
    CapturedDebugOutput log;
    if (direct) Globals().DirectConnection = OpenDirectConnection(path_);
    EXPECT_EQ(CountByName(manager_->GetRootPackage()), expected);
    EXPECT_TRUE(Logged(log, direct ? "Counter::CountState() g_conn is not nothing" : "Counter::CountState() g_conn is nothing"));
    // A failing statement raises nothing and leaves only a log line, so its absence is checked as
    // well.
    EXPECT_FALSE(Logged(log, "ErrHandler2"));
  }
}

// Calling without a package must raise an error and not count nothing. The fresh counter still
// lists every key, so a reader finds the same layout before a count.
TEST_P(StatusCounter, ACountWithoutAPackageFailsAndAFreshCounterAnswersZeros) {
  com::ComPtr<Counter> counter = com::MakeCom<Counter>();
  EXPECT_THROW(com::CallMethod(counter.Get(), "CountState", {com::Variant()}), valdo::com::Error);
  EXPECT_EQ(counter->GetDataAsString(),
            "C312=0,C313=0,C314=0,C315=0,C564=0,C400=0,C401=0,C402=0,C319=0,C492=0,C318=0,C316=0,C565=0,C317=0,"
            "C320=[],C321=[],");
}

// GoogleTest runs a TEST_P only for a fixture that is instantiated.
VALDO_ON_BOTH_BACKENDS(StatusCounter);

}  // namespace
}  // namespace tessaly::testing
