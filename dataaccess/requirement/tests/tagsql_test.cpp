// A requirement's tags over the direct connection: one transaction per save, the memo rule,
// the "id" spelling and the clean-up of duplicate rows.
#include <gtest/gtest.h>

#include "connection/dbconnection.h"
#include "package/tests/treebackends.h"

using namespace tessaly;
using namespace tessaly::testing;

namespace {

// Adds a direct database connection to the base fixture's project, which sends the tag reads and
// saves through SQL instead of the tool's collections. The connection needs the path the base
// SetUp provides, and it is closed before the base takes the project down.
class DirectTags : public OnBackends<> {
 protected:
  void SetUp() override {
    OnBackends::SetUp();
    Globals().DirectConnection = OpenDirectConnection(path_);
  }
  void TearDown() override {
    Globals().DirectConnection.reset();
    OnBackends::TearDown();
  }
  // Value is coalesced here as well as Notes, because a direct save stores an empty text as NULL:
  // "Empty|NULL|NULL|;".
  std::string TagRows(int64_t element) {
    return Rows("select Property, coalesce(\"Value\", 'NULL'), coalesce(Notes, 'NULL') from t_objectproperties "
                "where Object_ID = " + std::to_string(element) + " order by PropertyID");
  }
};

}  // namespace

// RequirementCategory stays the second row, so its stored row was updated and not replaced. Its
// 129 characters go to Notes behind "<memo>", while the 128 of Exact still fit in Value.
TEST_P(DirectTags, ASaveUpdatesStoredRowsInsertsNewOnesAndKeepsTheMemoRule) {
  int64_t id = fixture_.requirementIds[0];
  auto r = RequirementOf(id);
  EXPECT_EQ(r->GetTagValue("RequirementCategory"), "Functional");  // read by SQL
  const std::string t128(128, 'a'), t129(129, 'b');
  r->SetTagValue("RequirementCategory", t129);
  r->SetTagValue("Exact", t128);
  r->SetTagValue("Empty", "");
  r->SaveTagValues();
  EXPECT_EQ(TagRows(id), "RequirementID|REQ00001|NULL|;RequirementCategory|<memo>|" + t129 + "|;Exact|" + t128 +
                             "|NULL|;Empty|NULL|NULL|;");
  DataFactory::ResetObjectCache();
  EXPECT_EQ(RequirementOf(id)->GetTagValue("RequirementCategory"), t129);
}

// The save has to find the stored "ID" row although its own name for it is "id". A match by exact
// spelling would insert a second row, and the query on the lowered name would then show two.
TEST_P(DirectTags, AStoredIdTagIsReadAndWrittenBackAsLowerCaseId) {
  int64_t id = fixture_.requirementIds[1];
  Repository().Execute("insert into t_objectproperties(Object_ID, Property, \"Value\") values(" + std::to_string(id) +
                       ", 'ID', 'SYS-7')");
  auto r = RequirementOf(id);
  EXPECT_EQ(r->GetTagValue("id"), "SYS-7");
  r->SaveTagValues();
  EXPECT_EQ(Rows("select Property, \"Value\" from t_objectproperties where lower(Property) = 'id' and Object_ID = " +
                 std::to_string(id)),
            "id|SYS-7|;");
}

// After the save one row is left, holding the new value: neither "one" nor "two" survives, and the
// clean-up leaves a line in the debug output.
TEST_P(DirectTags, DuplicateRowsOfANameAreCleanedUpKeepingTheFirst) {
  int64_t id = fixture_.requirementIds[2];
  for (const char* v : {"one", "two"})
    Repository().Execute("insert into t_objectproperties(Object_ID, Property, \"Value\") values(" +
                         std::to_string(id) + ", 'RiskLevel', '" + v + "')");
  auto r = RequirementOf(id);
  r->SetTagValue("RiskLevel", "High");
  CapturedDebugOutput debug;
  r->SaveTagValues();
  EXPECT_TRUE(AnyLineContains(debug.lines, "Requirement::SaveTagValues have duplicate tag [1]"));
  EXPECT_EQ(Rows("select \"Value\" from t_objectproperties where Property = 'RiskLevel' and Object_ID = " +
                 std::to_string(id)),
            "High|;");
}

TEST_P(DirectTags, ANewRequirementInsertsWithoutTryingAnUpdate) {
  int64_t id = fixture_.requirementIds[0];
  auto r = RequirementOf(id);
  // Status 0 marks the requirement as new, so the save inserts without looking for stored rows.
  // This element already has a RequirementID row, hence the count of 2; with an update tried first
  // it would stay 1.
  r->put_ObjStatus(0);
  r->SaveTagValues();
  EXPECT_EQ(Rows("select count(*) from t_objectproperties where Property = 'RequirementID' and Object_ID = " +
                 std::to_string(id)),
            "2|;");
}

// Tags that are all plain values: the stored names updated, the others inserted with a GUID
// each, an empty value as NULL; on a server the update, the inserts and the commit in one
// exchange.
TEST_P(DirectTags, PlainValuesUpdateTheStoredNamesAndInsertTheOthersInOneExchange) {
  int64_t id = fixture_.requirementIds[0];
  auto r = RequirementOf(id);
  // Reading a tag before the exchanges are sampled keeps that read out of the count below.
  ASSERT_EQ(r->GetTagValue("RequirementCategory"), "Functional");
  r->SetTagValue("RequirementCategory", "Changed");
  r->SetTagValue("Fresh", "new");
  r->SetTagValue("Blank", "");
  DbConnection& direct = *Globals().DirectConnection;
  const uint64_t before = direct.Exchanges();
  r->SaveTagValues();
  if (OnServer()) EXPECT_EQ(direct.Exchanges() - before, 1u);
  const std::string stored =
      "RequirementID|REQ00001|NULL|;RequirementCategory|Changed|NULL|;Fresh|new|NULL|;Blank|NULL|NULL|;";
  EXPECT_EQ(TagRows(id), stored);
  const std::string guids = Rows("select tl_guid from t_objectproperties where Property in ('Fresh', 'Blank') and "
                                 "Object_ID = " + std::to_string(id) + " order by PropertyID");
  // A GUID in braces is 38 characters and Rows adds "|;", which makes 40 for each of the two rows.
  // The second GUID therefore starts at position 40.
  ASSERT_EQ(guids.size(), 2 * 40u) << guids;
  EXPECT_NE(guids.substr(0, 38), guids.substr(40, 38));
  // Fresh was inserted by the save just before. The object has to remember it as stored, or this
  // save would insert a second row of the name.
  r->SetTagValue("Fresh", "again");
  CapturedDebugOutput debug;
  r->SaveTagValues();
  EXPECT_EQ(TagRows(id), "RequirementID|REQ00001|NULL|;RequirementCategory|Changed|NULL|;Fresh|again|NULL|;Blank|NULL|NULL|;");
  EXPECT_FALSE(AnyLineContains(debug.lines, "have duplicate tag")) << "a name inserted before is updated";
}

// The trigger refuses only the tag Second, so First is acceptable by itself. That neither is in
// the table afterwards shows that the save stands or falls as a whole; the error is logged and
// then goes on to the caller.
TEST_P(DirectTags, AFailingSaveRollsBackEveryTagAndReachesTheCaller) {
  int64_t id = fixture_.requirementIds[3];
  // The two databases need different trigger syntax. In SQLite raise(abort) undoes only the
  // failing statement, so rows of earlier statements go only if the save itself rolls back.
  if (OnServer())
    RunOnServer(
        "create function refuse_second() returns trigger language plpgsql as $$ begin if new.property = 'Second' "
        "then raise exception 'refused'; end if; return new; end $$; create trigger refuse_second before insert on "
        "t_objectproperties for each row execute function refuse_second()");
  else
    Repository().Execute("create trigger refuse_second before insert on t_objectproperties when new.Property = "
                         "'Second' begin select raise(abort, 'refused'); end");
  auto r = RequirementOf(id);
  r->SetTagValue("First", "1");
  r->SetTagValue("Second", "2");
  CapturedDebugOutput debug;
  EXPECT_THROW(r->SaveTagValues(), valdo::com::Error);
  EXPECT_TRUE(AnyLineContains(debug.lines, "Requirement::SaveTagValues ConnErrHandler ["));
  EXPECT_EQ(Rows("select count(*) from t_objectproperties where Property in ('First', 'Second')"), "0|;");
}

VALDO_ON_BOTH_BACKENDS(DirectTags);
