// Two users of one project, each a process of its own that opened the project as the main
// program does, read the same requirement, package or comment and save one after the other:
// what each changed is stored, and each history entry names what its own save changed. The
// stored rows are read afterwards by this process, a third user.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "attached/commentitem.h"
#include "attached/memberitem.h"
#include "attached/testitem.h"
#include "backends.h"
#include "modeltool/storage/fixture.h"
#include "package/tests/openproject.h"
#include "platform/win/process.h"
#include "requirement/requirement.h"
#include "testsupport/sandbox.h"

namespace {

using namespace tessaly;
using valdo::modeltool::testing::Backend;

// The files by which the users wait for each other: a folder of each test's own.
std::filesystem::path& MarkFolder() {
  static std::filesystem::path folder;
  return folder;
}
std::string Mark(const std::string& name) { return (MarkFolder() / name).string(); }

// One user: the second-user program running its steps.
class User {
 public:
  User(const std::string& project, const std::string& name, std::vector<std::string> steps)
      : output_((MarkFolder() / (name + ".txt")).string()) {
    std::vector<std::string> command{SECOND_USER_PATH, project, "edit", name};
    command.insert(command.end(), steps.begin(), steps.end());
    valdo::win::ProcessOptions options;
    options.outputFile = output_;
    process_ = valdo::win::Process::Start(command, options);
  }
  // What it printed, once it ended (the bound only guards against a hang).
  std::string Finish() {
    std::optional<int> code = process_->Wait(std::chrono::minutes(5));
    if (!code) process_->Terminate();
    EXPECT_EQ(code, std::optional<int>(0)) << valdo::testsupport::ReadFile(output_);
    return valdo::testsupport::ReadFile(output_);
  }

 private:
  std::string output_;
  std::unique_ptr<valdo::win::Process> process_;
};

// A project of one package with one requirement, on a file or on a server.
class TwoUsersProject : public ::testing::Test {
 protected:
  virtual Backend BackendParam() const = 0;
  void SetUp() override {
    path_ = valdo::modeltool::testing::NewLocation(BackendParam(), "twousers", "twousers.qtl");
    fixture_ = valdo::modeltool::storage::BuildFixture(
        path_, {.packages = 1, .requirements = 1, .tagsPerRequirement = 7, .relations = 0, .historyPerRequirement = 0});
    id_ = std::to_string(fixture_.requirementIds[0]);
    package_ = std::to_string(fixture_.packageIds[0]);
    MarkFolder() = valdo::testsupport::NewFolder("marks");
  }
  // The rows of a query, read by this process after both users ended.
  std::string Stored(const std::string& sql) {
    tessaly::testing::OpenAsLibraryRepository(path_);
    std::string rows = tessaly::testing::Rows(sql);
    tessaly::testing::CloseLibraryRepository();
    return rows;
  }
  std::string History() {
    return Stored("select HistoryUser, Notes from t_objectconstraint where Object_ID = " + id_ + " order by Revision");
  }
  // A comment, a test and a member of the requirement, saved before the users start.
  void AddItems() {
    tessaly::testing::OpenAsLibraryRepository(path_);
    const int32_t element = std::stoi(id_);
    auto comments = valdo::com::MakeCom<CommentItemList>();
    ASSERT_TRUE(comments->Initialize(element)) << comments->GetLastError();
    valdo::com::ComPtr<_CommentItem> comment = comments->AddNew();
    ASSERT_TRUE(comment);
    comment->put_User("carol");
    comment->put_Detail("First words");
    ASSERT_TRUE(comment->Update()) << comment->GetLastError();
    auto tests = valdo::com::MakeCom<TestItemList>();
    ASSERT_TRUE(tests->Initialize(element)) << tests->GetLastError();
    valdo::com::ComPtr<_TestItem> test = tests->AddNew();
    ASSERT_TRUE(test);
    test->put_Name("Smoke");
    test->put_Status("Not Run");
    ASSERT_TRUE(test->Update()) << test->GetLastError();
    auto members = valdo::com::MakeCom<MemberItemList>();
    ASSERT_TRUE(members->Initialize(element)) << members->GetLastError();
    valdo::com::ComPtr<_MemberItem> member = members->AddNew("erin");
    ASSERT_TRUE(member);
    member->put_Role("Tester");
    ASSERT_TRUE(member->Update()) << member->GetLastError();
    comment.Reset();
    test.Reset();
    member.Reset();
    comments.Reset();
    tests.Reset();
    members.Reset();
    tessaly::testing::CloseLibraryRepository();
  }
  std::string path_;
  valdo::modeltool::storage::FixtureProject fixture_;
  std::string id_, package_;
};

class TwoUsers : public TwoUsersProject, public ::testing::WithParamInterface<Backend> {
 protected:
  Backend BackendParam() const override { return GetParam(); }
};

// A reads, B reads, A saves, B saves: B's save comes after A's, from a copy read before it.
struct Interleaved {
  std::string a, b;
};
Interleaved SaveOneAfterTheOther(const std::string& project, const std::vector<std::string>& readA,
                                 const std::vector<std::string>& changeA, const std::vector<std::string>& readB,
                                 const std::vector<std::string>& changeB) {
  std::vector<std::string> a = readA, b = readB;
  a.insert(a.end(), {"signal", Mark("a-read"), "wait", Mark("b-read")});
  a.insert(a.end(), changeA.begin(), changeA.end());
  a.insert(a.end(), {"save", "signal", Mark("a-saved")});
  b.insert(b.end(), {"wait", Mark("a-read"), "signal", Mark("b-read"), "wait", Mark("a-saved")});
  b.insert(b.end(), changeB.begin(), changeB.end());
  b.insert(b.end(), {"save"});
  User userA(project, "alice", a);
  User userB(project, "bob", b);
  return {userA.Finish(), userB.Finish()};
}

}  // namespace

// A holds the exclusive lock (as its Requirement window does); B, who read the requirement
// before, saves a new status meanwhile: B's save leaves A's lock in place, and A's save of its
// summary afterwards keeps B's status.
TEST_P(TwoUsers, DifferentFieldsAreBothKeptWhileTheFirstUserHoldsTheExclusiveLock) {
  const std::string style = "select Style from t_object where Object_ID = " + id_;
  User userA(path_, "alice",
             {"req", id_, "signal", Mark("a-read"), "wait", Mark("b-read"), "lock", "signal", Mark("a-locked"), "wait",
              Mark("b-saved"), "set", "Name", "Renamed by A", "save", "unlock"});
  User userB(path_, "bob",
             {"req", id_, "signal", Mark("b-read"), "wait", Mark("a-locked"), "set", "Status", "Validated", "save",
              "query", style, "signal", Mark("b-saved")});
  const std::string a = userA.Finish(), b = userB.Finish();
  EXPECT_EQ(a, "lock True\nsaved True []\nunlock True\n");
  EXPECT_EQ(b.substr(0, b.find('\n')), "saved True []");
  EXPECT_NE(b.find("Locked=true;"), std::string::npos) << "B's save left A's lock: " << b;
  EXPECT_EQ(Stored("select Name, Status from t_object where Object_ID = " + id_), "REQ00001 - Renamed by A|Validated|;");
  EXPECT_EQ(Stored(style).rfind("Locked=false;", 0), 0u) << Stored(style);
  EXPECT_EQ(History(), "bob|180##Proposed##Validated##|;alice|178##Requirement 1##Renamed by A##|;");
}

namespace {

// What A and B take and change; the object is named by "%r" (the requirement), "%p" (its
// package), and the rows the third user finds afterwards, "%r" again standing for the
// requirement's element ID.
struct SaveCase {
  const char* name;
  std::vector<std::string> read, changeA, changeB;
  std::string query, stored;
  std::string history;  // the requirement's entries as "user|differences|;" each
};
void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.name; }

const std::vector<std::string> kRequirement{"req", "%r"};
const std::vector<std::string> kComment{"req", "%r", "item", "GetCommentItemList", "0"};
const std::vector<std::string> kTest{"req", "%r", "item", "GetTestItemList", "0"};
const std::vector<std::string> kMember{"req", "%r", "item", "GetMemberItemList", "0"};

const SaveCase kSaveCases[] = {
    {"different_fields_of_a_requirement", kRequirement, {"set", "Name", "Renamed by A"}, {"set", "Status", "Validated"},
     "select Name, Status from t_object where Object_ID = %r", "REQ00001 - Renamed by A|Validated|;",
     "alice|178##Requirement 1##Renamed by A##|;bob|180##Proposed##Validated##|;"},
    {"the_name_built_from_both", kRequirement, {"set", "Name", "Renamed by A"}, {"set", "RequirementID", "REQ00077"},
     "select Name from t_object where Object_ID = %r", "REQ00077 - Renamed by A|;",
     "alice|178##Requirement 1##Renamed by A##|;bob|177##REQ00001##REQ00077##|;"},
    {"one_field_by_both_keeps_the_later", kRequirement, {"set", "Name", "Named by A"}, {"set", "Name", "Named by B"},
     "select Name from t_object where Object_ID = %r", "REQ00001 - Named by B|;",
     "alice|178##Requirement 1##Named by A##|;bob|178##Named by A##Named by B##|;"},
    {"a_packages_name_and_notes", {"pkg", "%p"}, {"set", "Name", "Renamed by A"}, {"set", "Note", "Noted by B"},
     "select Name, Notes from t_package where Package_ID = %p", "Renamed by A|Noted by B|;", ""},
    {"a_comments_detail_and_user", kComment, {"set", "Detail", "Reworded by A"}, {"set", "User", "dave"},
     "select Author, Note from t_object where Object_Type = 'Note' and ParentID = %r", "dave|Reworded by A|;", ""},
    {"a_test_items_status_and_runner", kTest, {"set", "Status", "Passed"}, {"set", "RunBy", "bob"},
     "select Test, Status, RunBy from t_objecttests where Object_ID = %r", "Smoke|Passed|bob|;", ""},
    {"a_members_notes_and_role", kMember, {"set", "Notes", "Reviewing"}, {"set", "Role", "Lead"},
     "select Resource, Role, Notes from t_objectresource where Object_ID = %r", "erin|Lead|Reviewing|;", ""},
};

class TwoUsersSaving : public TwoUsersProject, public ::testing::WithParamInterface<std::tuple<SaveCase, Backend>> {
 protected:
  Backend BackendParam() const override { return std::get<1>(GetParam()); }
  std::string Named(std::string text) const {
    for (auto [mark, value] : {std::pair{"%r", id_}, std::pair{"%p", package_}})
      for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 2, value);
    return text;
  }
  std::vector<std::string> Named(std::vector<std::string> steps) const {
    for (std::string& step : steps) step = Named(step);
    return steps;
  }
};

}  // namespace

TEST_P(TwoUsersSaving, StoresWhatEachUserChanged) {
  const SaveCase& c = std::get<0>(GetParam());
  if (c.read.size() > 2) AddItems();
  Interleaved users = SaveOneAfterTheOther(path_, Named(c.read), c.changeA, Named(c.read), c.changeB);
  EXPECT_EQ(users.a, "saved True []\n");
  EXPECT_EQ(users.b, "saved True []\n");
  EXPECT_EQ(Stored(Named(c.query)), c.stored);
  // Each entry names its own change, compared with what was stored before it.
  if (!c.history.empty()) EXPECT_EQ(History(), c.history);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoUsersSaving,
                         ::testing::Combine(::testing::ValuesIn(kSaveCases),
                                            valdo::modeltool::testing::BothBackends()),
                         [](const auto& info) { return valdo::modeltool::testing::CaseBackendName(info); });

INSTANTIATE_TEST_SUITE_P(Backends, TwoUsers, valdo::modeltool::testing::BothBackends(),
                         valdo::modeltool::testing::BackendName);
