// The shipped sample project as a newcomer meets it in the program: a small requirements project at
// work whose every shown status is the stored one, whose people are the project's members, and
// whose first save of a requirement stores only what was changed.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "apptesting.h"
#include "controls/dorvanecolorcombobox.h"
#include "controls/xedit.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestoutline.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"
#include "trees/memberview.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace com = valdo::com;
using testing::RunSqlite;

// Empty lines inside the text are kept, but a newline at the end adds none, and empty text gives
// an empty vector.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Every requirement of the project, in tree order.
std::vector<com::ComPtr<tessaly::_Requirement>> Requirements(CDorvaneData& data) {
  std::vector<com::ComPtr<tessaly::_Requirement>> out;
  // A null list ends the walk at once, so an element without a child list needs no check by the
  // caller.
  std::function<void(com::ComPtr<tessaly::_ElementList>)> walk = [&](com::ComPtr<tessaly::_ElementList> list) {
    for (int32_t i = 0; list && i < list->Count(); ++i) {
      auto item = list->GetAt(i);
      // A package is only descended into. A requirement is added before its children, which puts
      // parents ahead of them in the result.
      if (auto p = item.As<tessaly::_Package>()) walk(p->GetChildList());
      if (auto r = item.As<tessaly::_Requirement>()) {
        out.push_back(r);
        walk(r->GetChildList());
      }
    }
  };
  walk(data.GetRootPackage()->GetChildList());
  return out;
}

// Each requirement's element row and tagged values as "Object_ID|column=value" lines.
std::map<std::string, std::set<std::string>> StoredRequirements(const std::string& file) {
  // The select list is built from the table's own columns, so a column added to the schema is
  // compared without a change here. For the columns Object_ID and Name, element 7 gives the lines
  // "7|Object_ID=7" and "7|Name='Pump'". Since quote() writes NULL and '' differently, a change
  // from one to the other shows too.
  std::string columns;
  for (const std::string& c : Lines(RunSqlite(file, "select name from pragma_table_info('t_object')")))
    columns += (columns.empty() ? "" : " || char(10) || ") + ("Object_ID || '|" + c + "=' || quote(\"" + c + "\")");
  std::map<std::string, std::set<std::string>> out;
  const std::string elements = RunSqlite(file, "select " + columns + " from t_object where Object_Type = 'Requirement'");
  // The "tag " prefix keeps a tagged value apart from a column of the same name.
  const std::string tags = RunSqlite(file, "select p.Object_ID || '|tag ' || p.Property || '=' || quote(p.Value) from "
                                           "t_objectproperties p join t_object o on o.Object_ID = p.Object_ID where "
                                           "o.Object_Type = 'Requirement'");
  // Cut at the first bar only, so bars within a value survive: "7|Status='Approved'" is filed
  // under "7" as "Status='Approved'".
  for (const std::string& text : {elements, tags})
    for (const std::string& line : Lines(text)) out[line.substr(0, line.find('|'))].insert(line.substr(line.find('|') + 1));
  return out;
}

// Gives each test its own copy of the sample and a main window that has not opened it yet, so a
// test can first query the file as it was shipped.
class ShippedProjects : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("sample") / "Sample.qtlx").string();
    // The name is appended directly, so PROGRAM_FOLDER must end with a separator.
    fs::copy_file(std::string(PROGRAM_FOLDER) + "DorvaneSample.qtlx", path_);
    // The copy has the shipped file's permissions; without the right to write, the saves below
    // could not be stored.
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    RegisterProgramCommands(registry_);
    // The window receives plain pointers to the session, data and registry, so all three must
    // outlive it.
    CMainFrame::Services s;
    s.session = &session_;
    s.data = data_.get();
    s.registry = &registry_;
    s.programFolder = PROGRAM_FOLDER;
    s.publishWindow = false;
    frame_ = std::make_unique<CMainFrame>(std::move(s));
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  }
  // Users go before what they use: the editor and the main window hold pointers to the data, so
  // the data is freed last, while the session and registry members still exist.
  void TearDown() override {
    editor_.reset();
    frame_.reset();
    data_.reset();
  }
  // Reads the file from outside the program, so an answer shows what is stored and not what an
  // object holds in memory.
  std::string Ask(const std::string& sql) { return RunSqlite(path_, sql); }

  testing::MessageBoxes boxes_{valdo::win::IDOK};
  DorvaneSession session_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  std::unique_ptr<CRequest> editor_;
  std::string path_;
};

// The sample is a small project at work: requirements with real sentences in two levels of
// packages, child requirements, varied types, statuses and priorities, relations of several
// kinds, what users attach to requirements, a glossary term, a baseline, the team in the member
// tree; every shipped project has a document template.
TEST_F(ShippedProjects, TheSampleHoldsAProjectAtWork) {
  EXPECT_EQ(Ask("select count(*) from t_object where Object_Type = 'Requirement'"), "30");
  EXPECT_EQ(Ask("select count(*) from t_package p join t_package r on r.Package_ID = p.Parent_ID where r.Name = "
                "'Requirements'"),
            "5");
  // Here p is the package counted, q its parent and r the "Requirements" package above that;
  // direct children of r are not included.
  EXPECT_EQ(Ask("select count(*) from t_package p join t_package q on q.Package_ID = p.Parent_ID join t_package r on "
                "r.Package_ID = q.Parent_ID where r.Name = 'Requirements'"),
            "3")
      << "packages two levels down";
  EXPECT_EQ(Ask("select count(*) from t_object where Object_Type = 'Requirement' and ParentID <> 0"), "5")
      << "child requirements";
  // The stereotype is added after a slash only when there is one. For an empty stereotype the lone
  // '/' becomes NULL and then '', leaving "Dependency"; with "trace" the key is
  // "Dependency/trace". The keys are sorted so that the joined text comes out in a fixed order.
  EXPECT_EQ(Ask("select group_concat(k || '=' || n, ' ') from (select Connector_Type || ifnull(nullif('/' || "
                "ifnull(Stereotype, ''), '/'), '') k, count(*) n from t_connector group by 1 order by 1)"),
            "Aggregation=2 Dependency=13 Dependency/trace=2 Nesting=1 NoteLink=1");
  EXPECT_EQ(Ask("select count(distinct Stereotype) || ' ' || count(distinct Status) || ' ' || count(distinct pdata2) "
                "from t_object where Object_Type = 'Requirement'"),
            "3 4 3");
  EXPECT_EQ(Ask("select (select count(*) from t_objectfiles) || ' ' || (select count(*) from t_objecttests) || ' ' || "
                "(select count(*) from t_glossary) || ' ' || (select count(*) from t_projectmembers)"),
            "1 1 1 4");
  EXPECT_EQ(Ask("select count(*) from t_object where Object_Type = 'Note'"), "1") << "the comment";
  EXPECT_EQ(Ask("select count(*) from t_document where DocType = 'Baseline' and DocName = 'First release'"), "1");
  EXPECT_EQ(Ask("select count(*) from t_objectproperties where Property = 'RequirementID' and Value glob "
                "'000[0-3][0-9]'"),
            "30")
      << "the number, after the category's prefix";
  // Partition is an SQL keyword and must be quoted to be read as a column.
  EXPECT_EQ(Ask("select Namespace || ' ' || \"Partition\" from t_xref where Type = 'DorvaneCategory'"), "REQ 00031");
  // Every element has its time of creation: the comment's is what its list shows.
  EXPECT_EQ(Ask("select count(*) from t_object where CreatedDate is null or CreatedDate = ''"), "0");
  for (const char* name : {"DorvaneBase.qtlx", "DorvaneBaseSysML.qtlx", "DorvaneSample.qtlx"})
    EXPECT_EQ(RunSqlite(std::string(PROGRAM_FOLDER) + name,
                        "select DocName from t_document where ElementID = 'VSDOCSTYLE' and IsActive = 1"),
              "Requirements Document")
        << name;

  // Texts a newcomer reads, by people of the project.
  const std::regex placeholder(R"((Requirement|thing|Package) [0-9]+)");
  // Line breaks in notes become spaces so that each note stays one line and a placeholder split
  // over two lines, such as "Requirement" and "12", is still found.
  for (const std::string& text : Lines(Ask("select Name from t_object union all select Name from t_package union all "
                                           "select replace(Note, char(10), ' ') from t_object where Note <> ''")))
    EXPECT_FALSE(std::regex_search(text, placeholder)) << text;
  const std::vector<std::string> members = Lines(Ask("select Name from t_projectmembers order by 1"));
  const std::set<std::string> team(members.begin(), members.end());
  // Gathers the names wherever a person is recorded: author, last editor, approver, history and
  // resource. The unions drop repeated names, so each is checked once.
  const std::string users =
      "select Author from t_object where Object_Type = 'Requirement' union select Value from t_objectproperties where "
      "Property in ('LastModifiedUser', 'ApprovedUser') union select HistoryUser from t_objectconstraint union select "
      "Resource from t_objectresource";
  for (const std::string& user : Lines(Ask(users))) {
    if (user.empty()) continue;  // not approved
    EXPECT_NE(user, "fixture");
    EXPECT_TRUE(team.count(user)) << user << " is no member of the project";
  }
  EXPECT_EQ(Ask("select count(distinct Author) from t_object where Object_Type = 'Requirement'"), "1")
      << "the analyst wrote them";
  EXPECT_EQ(Ask("select count(distinct Value) from t_objectproperties where Property = 'LastModifiedUser'"), "4");
  // Approved through the approval: approved, locked, by the approver, in the history.
  EXPECT_EQ(Ask("select count(*) from t_object o join t_objectproperties a on a.Object_ID = o.Object_ID and "
                "a.Property = 'IsApproved' and a.Value = 'True' join t_objectproperties u on u.Object_ID = o.Object_ID "
                "and u.Property = 'ApprovedUser' and u.Value <> '' where o.Status = 'Approved' and o.Style like "
                "'%Locked=true;%'"),
            Ask("select count(*) from t_object where Status = 'Approved'"));

  // The project is opened only now, after the queries above, so that they saw the file before the
  // program could write to it.
  ASSERT_TRUE(frame_->OpenProject(path_, false)) << ::testing::PrintToString(boxes_.Texts());
  QApplication::processEvents();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{}) << "the sample's options are consistent";

  // The member tree shows the team in its divisions.
  const QList<CMemberView*> trees = frame_->findChildren<CMemberView*>();
  ASSERT_EQ(trees.size(), 1);
  std::set<std::string> shown;
  // Rows that are not members, such as divisions, are not collected but still descended into, as
  // members may sit below them at any depth.
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    const MemberTreeModel& model = trees[0]->Model();
    for (int i = 0; i < model.rowCount(parent); ++i) {
      const QModelIndex at = model.index(i, 0, parent);
      if (MemberTreeModel::IsMember(at)) shown.insert(at.data().toString().toStdString());
      walk(at);
    }
  };
  // An empty index stands for the root of the model, so the walk starts at the top rows.
  walk({});
  EXPECT_EQ(shown, team);

  // Each requirement in the editor: the status it shows is the stored one; its version changed
  // and saved, the save stores the version and who changed it when, and a history entry that
  // names the version alone. A locked requirement's version cannot be typed: the library
  // changes it as another program would.
  const auto before = StoredRequirements(path_);
  // Ordered by ConstraintID, so the entries added below are expected after the old ones, in the
  // order of the saves.
  const std::string history = "select Object_ID || '|' || Notes from t_objectconstraint order by ConstraintID";
  const std::vector<std::string> historyBefore = Lines(Ask(history));
  std::vector<bool> modified;
  EditorContext context;
  context.data = data_.get();
  context.session = &session_;
  // One editor serves all the requirements in turn, so anything left over from the one before
  // would show up as a wrong status or an unexpected change.
  editor_ = std::make_unique<CRequest>(0, context);
  editor_->resize(900, 600);
  editor_->show();
  std::vector<std::string> expectedHistory = historyBefore;
  int typed = 0, locked = 0;
  const auto requirements = Requirements(*data_);
  ASSERT_EQ(requirements.size(), 30u);
  for (const auto& r : requirements) {
    // The GUID ties the library's object to its row; the Object_ID found is the key used in the
    // snapshots and the history.
    const std::string id = Ask("select Object_ID from t_object where tl_guid = '" + r->get_GUID() + "'");
    ASSERT_FALSE(id.empty()) << r->get_Name();
    editor_->Controller().SetRequirement(r->get_TLAID(), false);
    editor_->Controller().InitData(false);
    auto* outline = dynamic_cast<CRequestOutline*>(editor_->Page(0));
    ASSERT_TRUE(outline);
    const std::string stored = Ask("select Status from t_object where Object_ID = " + id);
    EXPECT_EQ(outline->Status()->GetText().toStdString(), stored) << r->get_Name();
    // Adding to the stored version makes sure that it differs: "1.0" becomes "1.0.1". An equal
    // value would give the save nothing to store.
    const std::string version = r->get_Version(), next = version + ".1";
    if (!outline->Version()->isReadOnly()) {
      // The old text is removed and the new one typed key by key, so the change reaches the editor
      // the way a user's does and not through a setter.
      outline->Version()->setFocus();
      outline->Version()->selectAll();
      outline->Version()->del();
      QTest::keyClicks(outline->Version(), QString::fromStdString(next));
      EXPECT_TRUE(editor_->Controller().Update(false)) << r->get_Name();
      ++typed;
    } else {
      // This save goes past the editor, straight through the library object, but must leave the
      // same traces in the file, so both branches share the expectation below.
      r->put_Version(next);
      EXPECT_TRUE(r->UpdateWithRelation(false)) << r->GetLastError();
      ++locked;
    }
    // Old version first, then the new one: for element 12 going from "1.0" to "1.0.1" the line is
    // "12|217##1.0##1.0.1##". One entry is expected for each requirement.
    expectedHistory.push_back(id + "|217##" + version + "##" + next + "##");
  }
  // Both ways of saving must have occurred, or the comparison below would prove only one of them.
  EXPECT_GT(typed, 0);
  EXPECT_GT(locked, 0);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{});
  const auto after = StoredRequirements(path_);
  // The fields that a change of version may touch. They are left out on both sides of the
  // comparison; a difference in any other field fails the test.
  const std::set<std::string> bookkeeping{"Version", "ModifiedDate", "tag LastModifiedDate", "tag LastModifiedUser"};
  for (const auto& [id, rows] : before) {
    // The part before the first equals sign names the field: "tag LastModifiedUser='Ann'" gives
    // "tag LastModifiedUser".
    auto key = [](const std::string& row) { return row.substr(0, row.find('=')); };
    std::vector<std::string> changed;
    for (const std::string& row : rows)
      if (!after.at(id).count(row) && !bookkeeping.count(key(row))) changed.push_back("- " + row);
    // The second direction finds rows that are new, such as a tagged value added by the save. A
    // changed value appears in both directions, for instance "- Status='Proposed'" and "+
    // Status='Approved'".
    for (const std::string& row : after.at(id))
      if (!rows.count(row) && !bookkeeping.count(key(row))) changed.push_back("+ " + row);
    EXPECT_EQ(changed, std::vector<std::string>{}) << "element " << id;
  }
  // The whole history is compared, so an entry naming a further field, a second entry for one save
  // or a lost old entry fails here.
  EXPECT_EQ(Lines(Ask(history)), expectedHistory);
}

}  // namespace
}  // namespace dorvane
