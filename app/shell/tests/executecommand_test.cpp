// The post-change command over a real project: the options that decide whether it runs, the
// templates filled from the requirement's columns, the data file as UTF-16LE, the change
// lines of the latest history entry, the user's approval, and a real program run with its
// output in the log.
#include "shell/executecommand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/text/utf.h"
#include "projectharness.h"
#include "shell/profile.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;

// Each test gets its own project with one package and two requirements, and works on the first
// requirement. Options go into the session before a CExecuteCommand is made; Make then decides
// whether it runs and prepares the arguments, Execute starts the program, and WaitForCompletion
// must return before the log or the program's effects are checked.
class ExecuteCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("hook", {.packages = 1, .requirements = 2, .tagsPerRequirement = 2, .relations = 0,
                                .historyPerRequirement = 0});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    // Relies on the fixture's shape: the root's first child is the package, whose first child is
    // the requirement.
    auto list = h_.data->GetRootPackage()->GetChildList()->GetAt(0).As<tessaly::_Package>()->GetChildList();
    requirement_ = list->GetAt(0).As<_Requirement>();
    ASSERT_TRUE(requirement_);
    tlaid_ = requirement_->get_TLAID();
  }
  void TearDown() override { h_.data->CloseProject(); }
  // Sets only the keys given and leaves the others as they were, so a later call in the same test
  // can change one option and keep the rest.
  void Options(std::initializer_list<std::pair<const char*, const char*>> options) {
    for (const auto& [k, v] : options) h_.session.OptionMap[k] = v;
  }
  // A shell script in a folder whose name holds a blank.
  static std::filesystem::path Script(const std::string& body) {
    std::filesystem::path folder = valdo::testsupport::NewFolder("hook dir") / "with space";
    std::filesystem::create_directories(folder);
    std::filesystem::path script = folder / "hook script.sh";
    // The temporary stream is closed at the end of this statement, so the script is fully written
    // and no longer open for writing when it is run.
    std::ofstream(script) << "#!/bin/sh\n" << body;
    ::chmod(script.c_str(), 0755);
    return script;
  }
  // Reads in binary and converts to UTF-8, so that the tests can compare the data file with
  // ordinary literals.
  static std::string ReadUtf16(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return valdo::text::Utf16LeBytesToUtf8(bytes);
  }

  std::string path_;
  DataHarness h_;
  // Boxes are answered Yes unless a test says otherwise, so the approval question does not stop
  // the tests that run a program.
  MessageBoxes boxes_{valdo::win::IDYES};
  com::ComPtr<_Requirement> requirement_;
  int32_t tlaid_ = 0;
};

// One row of the table: name becomes the test's suffix, flag is the option's text as stored, type
// and item go to Make, and runs is the expected answer.
struct FlagCase {
  const char* name;
  const char* flag;
  int type;
  int item;
  bool runs;
};
class ExecuteCommandFlags : public ExecuteCommandTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ExecuteCommandFlags, TheChangeTypesBitAndTheItemDecide) {
  Options({{"ExecuteCommandFlag", GetParam().flag}, {"ExecuteCommand", "/bin/true"}});
  CExecuteCommand command(*h_.data, h_.session);
  EXPECT_EQ(command.Make(tlaid_, GetParam().type, GetParam().item), GetParam().runs);
  EXPECT_EQ(command.IsActive(), GetParam().runs);
  // Rows that do not run still expect true here; the others start /bin/true, approved by the
  // fixture's Yes.
  EXPECT_TRUE(command.Execute()) << "an inactive command has nothing to run";
}

using C = CExecuteCommand;
// The flag is a number read as bits: 6 is 4 + 2 and lacks the 1 that lets an add run, so the first
// row is refused while update and delete pass. In the last two rows 7 has all three bits set, and
// the pairing of change type and item alone refuses them.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExecuteCommandFlags,
    ::testing::Values(FlagCase{"SixSkipsAdd", "6", C::kAdd, C::kRequirement, false},
                      FlagCase{"SixRunsUpdate", "6", C::kUpdate, C::kRequirementAttribute, true},
                      FlagCase{"SixRunsDelete", "6", C::kDelete, C::kRequirement, true},
                      FlagCase{"OneRunsAdd", "1", C::kAdd, C::kRequirement, true},
                      FlagCase{"NoLeadingDigits", "x7", C::kAdd, C::kRequirement, false},
                      FlagCase{"Empty", "", C::kUpdate, C::kRequirementAttribute, false},
                      FlagCase{"AddOfAnAttributeNever", "7", C::kAdd, C::kRequirementAttribute, false},
                      FlagCase{"UpdateOfARequirementNever", "7", C::kUpdate, C::kRequirement, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExecuteCommandTest, AnEmptyCommandIsLoggedAndNothingRuns) {
  DebugLines debug;
  // The flag admits an add, so the refusal has to come from the command text.
  Options({{"ExecuteCommandFlag", "1"}, {"ExecuteCommand", ""}});
  CExecuteCommand command(*h_.data, h_.session);
  EXPECT_FALSE(command.Make(tlaid_, C::kAdd, C::kRequirement));
  EXPECT_FALSE(command.IsActive());
  EXPECT_FALSE(debug.Containing("CExecuteCommand::Make Command String Is Empty").empty());
}

TEST_F(ExecuteCommandTest, TemplatesReplaceColumnHeadingsAndKeepOtherNames) {
  CExecuteCommand command(*h_.data, h_.session);
  std::string out;
  // ReplaceVariable is called without Make, as it needs only the requirement and the template. The
  // eight dollars pair up; a pair whose name is no column heading stays in the text with its
  // dollars.
  ASSERT_TRUE(command.ReplaceVariable(tlaid_, "[$ID$] $Summary$ $NoSuchColumn$ $$tail", out));
  EXPECT_EQ(out, "[" + requirement_->GetRequirementID() + "] " + requirement_->get_Name() + " $NoSuchColumn$ $$tail");
  // An odd number of dollars leaves one without a partner, and the whole template is refused.
  EXPECT_FALSE(command.ReplaceVariable(tlaid_, "$ID$ $", out)) << "three dollars";
  // An ID that finds no requirement fails the call instead of passing the template through
  // unfilled.
  EXPECT_FALSE(command.ReplaceVariable(0x2000000 | 0xFFFFF, "$ID$", out)) << "no requirement";
}

TEST_F(ExecuteCommandTest, TheDataFileIsUtf16AndTheParameterNamesIt) {
  Options({{"ExecuteCommandFlag", "1"},
           {"ExecuteCommand", "/bin/true"},
           {"ExecuteCommandParameter", "-f $datafile$ \"$Change Type$\" $ID$"},
           {"DataFileTemplate", "$Change Item$/$Change Type$ $ID$ ü $datafile$"}});
  CExecuteCommand command(*h_.data, h_.session);
  ASSERT_TRUE(command.Make(tlaid_, C::kAdd, C::kRequirement));
  const std::string id = requirement_->GetRequirementID();
  auto args = command.CommandArguments();
  // The five are the program, -f, the data file's path, the quoted text and the ID. The quotes
  // hold "$Change Type$" together as one argument despite its blank and are themselves dropped.
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(args[1], "-f");
  EXPECT_EQ(args[3], "$Change Type$") << "only the data file knows the change names";
  EXPECT_EQ(args[4], id);
  EXPECT_EQ(std::filesystem::path(args[2]).extension(), ".txt");
  // The reverse of the parameter's rule: the change names are filled in here, while $datafile$ is
  // left as written.
  EXPECT_EQ(ReadUtf16(args[2]), "Requirement/add " + id + " ü $datafile$");
  std::ifstream raw(args[2], std::ios::binary);
  // With a mark, a UTF-16LE file would begin with the bytes FF FE; here the first byte is already
  // the R of "Requirement".
  EXPECT_EQ(raw.get(), 'R') << "no byte-order mark";
}

TEST_F(ExecuteCommandTest, TheDefaultTemplateListsTheChangeOfTheLatestHistoryEntry) {
  const std::string before = requirement_->get_Name();
  requirement_->put_Name("Renamed by the hook test");
  requirement_->put_DetailText("new detail");
  // The change has to be stored before Make, because the change lines come from the latest history
  // entry.
  ASSERT_TRUE(requirement_->UpdateWithRelation(false)) << requirement_->GetLastError();
  Options({{"ExecuteCommandFlag", "2"}, {"ExecuteCommand", "/bin/true"}, {"ExecuteCommandParameter", "$datafile$"}});
  // Removed rather than set to some text, so that the built-in template is used.
  h_.session.OptionMap.erase("DataFileTemplate");
  CExecuteCommand command(*h_.data, h_.session);
  ASSERT_TRUE(command.Make(tlaid_, C::kUpdate, C::kRequirementAttribute));
  const std::string text = ReadUtf16(command.CommandArguments().at(1));
  // rfind with position 0 matches only at the very start, so this is a "begins with" test.
  EXPECT_EQ(text.rfind("Requirement Attribute update\r\n\r\nUpdated By: ", 0), 0u) << text;
  EXPECT_NE(text.find("Summary: Renamed by the hook test\r\n"), std::string::npos) << text;
  // The Summary line above gives the present value; this one is the change itself, old value to
  // new.
  EXPECT_NE(text.find(" -> Renamed by the hook test\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Detail : \""), std::string::npos) << "detail values are quoted: " << text;
  EXPECT_EQ(text.find("Last Updated :"), std::string::npos) << text;
}

TEST_F(ExecuteCommandTest, AProgramInAFolderWithSpacesRunsAndItsOutputIsLogged) {
  // One line goes to each output stream, to show that both reach the log.
  std::filesystem::path script = Script("echo \"arg1=$1\"\necho \"to error\" >&2\n");
  Options({{"ExecuteCommandFlag", "1"},
           {"ExecuteCommand", script.c_str()},
           {"ExecuteCommandParameter", "\"$ID$ quoted\""}});
  DebugLines debug;
  CExecuteCommand command(*h_.data, h_.session);
  ASSERT_TRUE(command.Make(tlaid_, C::kAdd, C::kRequirement));
  ASSERT_TRUE(command.Execute());
  // Execute only starts the program; the log lines below are certain only after this wait.
  ASSERT_TRUE(command.WaitForCompletion(std::chrono::seconds(20)));
  EXPECT_TRUE(debug.Has("CExecuteCommand::Execute log [arg1=" + requirement_->GetRequirementID() + " quoted]"))
      << ::testing::PrintToString(debug.Lines());
  EXPECT_TRUE(debug.Has("CExecuteCommand::Execute log [to error]"));
  EXPECT_TRUE(debug.Has("CExecuteCommand::Execute Success"));
  ASSERT_EQ(boxes_.Shown().size(), 1u);
  EXPECT_NE(boxes_.Texts()[0].find(script.string()), std::string::npos) << "the box shows the command";

  // Only the command changes; flag and parameter stay from above. A program that cannot be started
  // makes Execute return false, unlike a refused one, which counts as skipped.
  Options({{"ExecuteCommand", (script.parent_path() / "missing").c_str()}});
  CExecuteCommand missing(*h_.data, h_.session);
  ASSERT_TRUE(missing.Make(tlaid_, C::kAdd, C::kRequirement));
  EXPECT_FALSE(missing.Execute());
  EXPECT_TRUE(debug.Has("CExecuteCommand::Execute NG"));
}

TEST_F(ExecuteCommandTest, RepositoryValuesStayInsideTheirArgumentAndAreNotRewritten) {
  // The name holds blanks, quotes and two variable names, everything that could split an argument
  // or be replaced a second time.
  requirement_->put_Name("two words \"$Change Type$\" $datafile$");
  ASSERT_TRUE(requirement_->UpdateWithRelation(false)) << requirement_->GetLastError();
  Options({{"ExecuteCommandFlag", "1"},
           {"ExecuteCommand", "/bin/true"},
           {"ExecuteCommandParameter", "$Summary$ $datafile$"},
           {"DataFileTemplate", "[$Summary$] $Change Type$"}});
  CExecuteCommand command(*h_.data, h_.session);
  ASSERT_TRUE(command.Make(tlaid_, C::kAdd, C::kRequirement));
  auto args = command.CommandArguments();
  // Program, name and data file: the name stays one argument although $Summary$ stands unquoted in
  // the parameter.
  ASSERT_EQ(args.size(), 3u) << ::testing::PrintToString(args);
  EXPECT_EQ(args[1], "two words \"$Change Type$\" $datafile$");
  // The template's own $Change Type$ becomes add, while the same text inside the name is left
  // alone.
  EXPECT_EQ(ReadUtf16(args[2]), "[two words \"$Change Type$\" $datafile$] add");
}

TEST_F(ExecuteCommandTest, OnlyACommandTheUserApprovedForThisProjectRuns) {
  // The script creates this file, so its existence tells whether the program really ran.
  std::filesystem::path marker = valdo::testsupport::NewFolder("hook marker") / "ran";
  std::filesystem::path script = Script("echo ran >> \"" + marker.string() + "\"\n");
  Options({{"ExecuteCommandFlag", "1"}, {"ExecuteCommand", script.c_str()}, {"ExecuteCommandParameter", "$ID$"}});
  DebugLines debug;
  // Every run makes a new CExecuteCommand, so an answer that holds from one run to the next must
  // be kept outside the object.
  auto run = [&] {
    CExecuteCommand command(*h_.data, h_.session);
    EXPECT_TRUE(command.Make(tlaid_, C::kAdd, C::kRequirement));
    EXPECT_TRUE(command.Execute()) << "a refused command is skipped, not failed";
    // Waiting succeeds even when nothing was started, which lets refused and approved runs share
    // this lambda.
    EXPECT_TRUE(command.WaitForCompletion(std::chrono::seconds(20)));
  };
  // The No serves the first box only; the box for the changed command gets the fixture's Yes, and
  // the marker appears.
  boxes_.Answer("This project runs a command", valdo::win::IDNO);
  run();
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_FALSE(debug.Containing("CExecuteCommand::Execute not approved").empty());
  run();
  EXPECT_EQ(boxes_.Shown().size(), 1u) << "the refusal is kept";
  EXPECT_FALSE(std::filesystem::exists(marker));

  // The program is the same and only its parameter differs, which is enough for the earlier answer
  // not to apply.
  Options({{"ExecuteCommandParameter", "$ID$ changed"}});
  run();
  EXPECT_EQ(boxes_.Shown().size(), 2u) << "a changed command asks again";
  EXPECT_TRUE(std::filesystem::exists(marker));
  run();
  EXPECT_EQ(boxes_.Shown().size(), 2u) << "the approval is kept";
  // The approval is stored in the profile under a key made from the project's GUID, so it belongs
  // to this project.
  EXPECT_NE(GetProfileString(kSettingsSection, ExecuteCommandApprovalKey(h_.data->GetProjectGUID()), ""), "");
}

TEST_F(ExecuteCommandTest, AProgramThatOutlivesTheLimitIsLeftRunningAndLogged) {
  // A limit of one second against a script that sleeps four, so the limit is reached first.
  WriteProfileInt(kSettingsSection, "ExecuteCommandTimeout", 1);
  std::filesystem::path script = Script("sleep 4\n");
  Options({{"ExecuteCommandFlag", "1"}, {"ExecuteCommand", script.c_str()}});
  DebugLines debug;
  CExecuteCommand command(*h_.data, h_.session);
  ASSERT_TRUE(command.Make(tlaid_, C::kAdd, C::kRequirement));
  ASSERT_TRUE(command.Execute()) << "Execute returns at once";
  EXPECT_FALSE(debug.Has("CExecuteCommand::Execute Success"));
  // Returns true once the limit has passed, though the program itself has not ended.
  ASSERT_TRUE(command.WaitForCompletion(std::chrono::seconds(20)));
  EXPECT_EQ(debug.Containing("CExecuteCommand::Execute still running after 1 s, left running").size(), 1u);
  EXPECT_FALSE(debug.Has("CExecuteCommand::Execute Success"));
  // The limit lives in the profile, not in the session's options, so the test sets it to 60
  // itself.
  WriteProfileInt(kSettingsSection, "ExecuteCommandTimeout", 60);
}

}  // namespace
}  // namespace dorvane::testing
