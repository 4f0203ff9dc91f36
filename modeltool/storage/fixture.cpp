/*
 * Fills a project database with generated rows for tests and benchmarks, and adds single packages
 * or requirements to an existing one. The bulk builder creates the base project, opens it, and
 * writes packages, requirements, their tags, history and relations in one transaction, returning
 * the ids that callers need to find those rows again. The smaller helpers each open their own
 * connection by path and commit before returning the new id, so they need a project that already
 * exists. Tag rows go through one shared writer class, which keeps a prepared statement for
 * repeated use.
 */
#include "modeltool/storage/fixture.h"

#include <cstdio>
#include <random>

#include "modeltool/storage/baseproject.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/values.h"
#include "project_rows.h"

namespace valdo::modeltool::storage {
namespace {

// The format must consume exactly one int. Results longer than 63 characters are cut off by
// snprintf, so keep the patterns short.
std::string Numbered(const char* format, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, n);
  return buf;
}

// Prepares the tag insert once and reuses it for each row, which matters when a large fixture
// writes many tags per requirement. It is built on the caller's connection, so its rows belong to
// whatever transaction is open there.
class TagWriter {
 public:
  explicit TagWriter(Database& db)
      : st_(db.prepare("insert into t_objectproperties(Object_ID, Property, \"Value\", Notes, "
                       "tl_guid) values(?, ?, ?, ?, ?)")) {}
  void add(int64_t owner, const std::string& name, const std::string& value,
           const std::string& notes = {}) {
    st_.bind(1, owner).bind(2, name).bind(3, value);
    // Empty notes are stored as NULL, not as an empty string. Binding in both branches also keeps
    // the notes of the previous row from carrying over into this one.
    if (notes.empty())
      st_.bindNull(4);
    else
      st_.bind(4, notes);
    st_.bind(5, NewGuidText());
    st_.run();
    st_.reset();
  }

 private:
  Statement st_;
};

}  // namespace

FixtureProject BuildFixture(const std::string& path, const FixtureSpec& spec) {
  CreateBaseProject(path);
  Database db(path, Database::OpenMode::Existing);
  FixtureProject out;
  Transaction tx(db);
  const std::string now = NowText();

  int64_t firstModel = 0;
  {
    // Looks up the lowest-numbered root package before another root is added below, so that one
    // can't be picked by mistake. If there is none, firstModel stays 0 and "Requirements" becomes
    // a root itself.
    auto st = db.prepare("select Package_ID from t_package where Parent_ID = 0 order by Package_ID");
    if (st.step()) firstModel = st.int64(0);
  }
  out.dorvaneModelId = InsertPackageRow(db, "Dorvane", 0, 0);
  out.infoPackageId = InsertPackageRow(db, "##DorvaneInfo##", out.dorvaneModelId, 0);
  out.infoElementId = PackageElementId(db, out.infoPackageId);
  out.rootPackageId = InsertPackageRow(db, "Requirements", firstModel, 0);
  {
    // The insert returns only the numeric id, but the RootPackageID tag below holds the package's
    // GUID, so it is read back here.
    auto st = db.prepare("select tl_guid from t_package where Package_ID = ?");
    st.bind(1, out.rootPackageId);
    st.step();
    out.rootPackageGuid = st.text(0);
  }
  db.prepare("update t_object set Style = 'Locked=true;' where Object_ID = ?")
      .bind(1, out.infoElementId)
      .run();

  TagWriter tags(db);
  tags.add(out.infoElementId, "DorvaneDBVersion", "100");
  tags.add(out.infoElementId, "RootPackageID", out.rootPackageGuid);
  tags.add(out.infoElementId, "AutoIDEnable", "True");

  for (int p = 0; p < spec.packages; ++p)
    out.packageIds.push_back(
        InsertPackageRow(db, Numbered("Package %d", p + 1), out.rootPackageId, p + 1));

  auto element = db.prepare(
      "insert into t_object(Object_Type, Name, Alias, Author, Note, Package_ID, Status, TPos, "
      "ParentID, CreatedDate, ModifiedDate, pdata2, pdata3, pdata5, Style, tl_guid) "
      "values('Requirement', ?, '', 'fixture', ?, ?, 'Proposed', ?, 0, ?, ?, 'Medium', 'Low', "
      "'', 'Locked=false;', ?)");
  auto history = db.prepare(
      "insert into t_objectconstraint(Object_ID, \"Constraint\", ConstraintType, Notes, Status, "
      "HistoryUser, Revision, DateText) values(?, ?, 'Constraint', ?, 'Approved', 'fixture', ?, "
      "'45366.5')");
  // Rounds up so that the index r / perPackage stays within packageIds. With 10 requirements and 3
  // packages this gives (10 + 2) / 3 = 4, and the packages receive 4, 4 and 2.
  const int perPackage =
      spec.packages > 0 ? (spec.requirements + spec.packages - 1) / spec.packages : 0;
  // Without packages there is nowhere to put a requirement, so none are made whatever the spec
  // asks for; the test also keeps the division by perPackage away from zero.
  for (int r = 0; r < spec.requirements && spec.packages > 0; ++r) {
    int64_t packageId = out.packageIds[r / perPackage];
    std::string id = Numbered("REQ%05d", r + 1);
    element.bind(1, id + " - Requirement " + std::to_string(r + 1))
        .bind(2, "The system shall do thing " + std::to_string(r + 1) + ".\r\nSecond line.")
        .bind(3, packageId)
        .bind(4, r % perPackage + 1)
        .bind(5, now)
        .bind(6, now)
        .bind(7, NewGuidText());
    element.run();
    element.reset();
    // Read before the tag and history inserts below, which run on the same connection and can
    // change the last inserted id.
    int64_t el = db.lastInsertId();
    out.requirementIds.push_back(el);

    const std::string standard[][2] = {{"RequirementID", id},
                                       {"RequirementCategory", "Functional"},
                                       {"IsApproved", "False"},
                                       {"IsFinished", "False"},
                                       {"LastModifiedUser", "fixture"},
                                       {"LastModifiedDate", "2024/Mar/15 14:05:09"}};
    for (int t = 0; t < spec.tagsPerRequirement; ++t) {
      // The first six tags come from the fixed table, in its order; further ones are numbered from
      // 1, so t = 6 writes "Attr1". A count below six leaves out the later standard tags.
      if (t < 6)
        tags.add(el, standard[t][0], standard[t][1]);
      else
        tags.add(el, Numbered("Attr%d", t - 5), Numbered("value %d", r));
    }
    for (int h = 0; h < spec.historyPerRequirement; ++h) {
      // Log names and revisions both start at 2: two entries per requirement give RequirementLog2
      // and RequirementLog3.
      history.bind(1, el)
          .bind(2, Numbered("RequirementLog%d", h + 2))
          .bind(3, "180##Proposed##Approved##")
          .bind(4, h + 2);
      history.run();
      history.reset();
    }
  }

  // A relation needs two different ends. With no requirements the upper bound size() - 1 would
  // wrap around, and with one the shift below would lead back to the same element.
  if (out.requirementIds.size() >= 2) {
    std::mt19937 random(spec.seed);
    std::uniform_int_distribution<size_t> pick(0, out.requirementIds.size() - 1);
    auto relation = db.prepare(
        "insert into t_connector(Direction, Connector_Type, SourceAccess, DestAccess, "
        "Start_Object_ID, End_Object_ID, CreatedDate, tl_guid) values('Source -> Destination', "
        "'Dependency', 'Public', 'Public', ?, ?, ?, ?)");
    for (int i = 0; i < spec.relations; ++i) {
      size_t a = pick(random), b = pick(random);
      // Turns a self-relation into one to the next requirement, wrapping at the end: with 5
      // requirements, a = b = 4 becomes 4 to 0. The same pair can still be drawn more than once.
      if (a == b) b = (b + 1) % out.requirementIds.size();
      relation.bind(1, out.requirementIds[a])
          .bind(2, out.requirementIds[b])
          .bind(3, now)
          .bind(4, NewGuidText());
      relation.run();
      relation.reset();
    }
  }
  tx.commit();
  // The planner's figures, as a server has them soon after a bulk load: its background analyse
  // would otherwise come a minute after a benchmark started reading. A small project reads as
  // fast without them, and analysing every table of the database takes a tenth of a second.
  constexpr int kBulkLoad = 1000;
  if (db.onServer() && spec.requirements >= kBulkLoad) db.execScript("analyze");
  return out;
}

int64_t AddFixturePackage(const std::string& path, const std::string& name, int64_t parentPackageId, int treePos) {
  Database db(path, Database::OpenMode::Existing);
  Transaction tx(db);
  int64_t id = InsertPackageRow(db, name, parentPackageId, treePos);
  tx.commit();
  return id;
}

// Writes only the two tags below and no history, unlike the bulk builder, and the caller chooses
// the parent element and tree position.
int64_t AddFixtureRequirement(const std::string& path, int64_t packageId, const std::string& requirementId,
                              const std::string& name, int treePos, int64_t parentElementId) {
  Database db(path, Database::OpenMode::Existing);
  Transaction tx(db);
  const std::string now = NowText();
  db.prepare(
        "insert into t_object(Object_Type, Name, Alias, Author, Note, Package_ID, Status, TPos, "
        "ParentID, CreatedDate, ModifiedDate, pdata2, pdata3, pdata5, Style, tl_guid) "
        "values('Requirement', ?, '', 'fixture', '', ?, 'Proposed', ?, ?, ?, ?, 'Medium', 'Low', "
        "'', 'Locked=false;', ?)")
      .bind(1, name)
      .bind(2, packageId)
      .bind(3, treePos)
      .bind(4, parentElementId)
      .bind(5, now)
      .bind(6, now)
      .bind(7, NewGuidText())
      .run();
  int64_t el = db.lastInsertId();
  TagWriter tags(db);
  tags.add(el, "RequirementID", requirementId);
  tags.add(el, "RequirementCategory", "Functional");
  tx.commit();
  return el;
}

int64_t AddFixtureSysMLRequirement(const std::string& path, int64_t packageId, const std::string& name,
                                   const std::string& stereotype,
                                   const std::vector<std::pair<std::string, std::string>>& tags,
                                   const std::string& type) {
  Database db(path, Database::OpenMode::Existing);
  Transaction tx(db);
  // The GUID is kept in a variable because the element row and the stereotype row must carry the
  // same one.
  const std::string now = NowText(), guid = NewGuidText();
  auto entries = ParseStereotypeList(stereotype);
  db.prepare(
        "insert into t_object(Object_Type, Name, Alias, Author, Note, Package_ID, Status, TPos, "
        "ParentID, CreatedDate, ModifiedDate, Stereotype, StereotypeEx, Style, tl_guid) "
        "values(?, ?, '', 'fixture', '', ?, 'Proposed', 0, 0, ?, ?, ?, ?, 'Locked=false;', ?)")
      .bind(1, type)
      .bind(2, name)
      .bind(3, packageId)
      .bind(4, now)
      .bind(5, now)
      .bind(6, entries.empty() ? std::string() : entries.front().name)
      .bind(7, StereotypeListText(entries))
      .bind(8, guid)
      .run();
  int64_t el = db.lastInsertId();
  WriteStereotypeRow(db, guid, entries);
  TagWriter writer(db);
  for (const auto& [tag, value] : tags) writer.add(el, tag, value);
  tx.commit();
  return el;
}

}  // namespace valdo::modeltool::storage
