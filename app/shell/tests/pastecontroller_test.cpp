// Copy, Cut and Paste: the clipboard's rules over a fake project, then copies and moves in a
// real project file.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "modeltool/storage/fixture.h"
#include "projectharness.h"
#include "shell/commands/pastecontroller.h"
#include "shell/commands/projectelements.h"
#include "shell/dorvanehint.h"
#include "shell/tempfiles.h"
#include "tessaly/types.h"

namespace dorvane::paste_test {
namespace {

namespace storage = valdo::modeltool::storage;

// Handles of one kind share their top byte here: 0x01 for the two packages, 0x02 for the three
// requirements and 0x04 for the comment. A handle added for a test should keep to this.
constexpr int32_t kRoot = 0x01000001;
constexpr int32_t kPkg = 0x01000002;
constexpr int32_t kReq = 0x02000003;
constexpr int32_t kChild = 0x02000004;
constexpr int32_t kOther = 0x02000005;
constexpr int32_t kComment = 0x04000006;

// Stands in for the frame and keeps everything the controller tells it. The updates are pairs of
// hint kind and element handle.
class RecordingPasteHost : public PasteHost {
 public:
  // An option that was not set reads as an empty text, so a test names just the options it needs.
  std::string Option(const std::string& key) const override { return options.count(key) ? options.at(key) : ""; }
  void Message(const std::string& text) override { messages.push_back(text); }
  void UpdateAllViews(int kind, int32_t handle) override { updates.emplace_back(kind, handle); }
  void Log(const std::string& line) override { log.push_back(line); }
  std::string TempRtfFile() override { return MakeTempFileName() + ".rtf"; }
  std::map<std::string, std::string> options;
  std::vector<std::string> messages, log;
  std::vector<std::pair<int, int32_t>> updates;
};

// kReq with kChild below it; kOther elsewhere.
class FakePasteElements : public PasteElements {
 public:
  bool IsRequirement(int32_t h) override { return h == kReq || h == kChild || h == kOther; }
  // The target comes first: (kChild, kReq) is true because kChild lies below kReq, while (kReq,
  // kChild) is false.
  bool IsSelfOrBelow(int32_t target, int32_t element) override {
    return target == element || (element == kReq && target == kChild);
  }
  // The attempt is recorded before the answer, so a refused move is in moves too. An empty
  // moveReason means success.
  bool Move(int32_t r, int32_t target, std::string& reason) override {
    moves.emplace_back(r, target);
    reason = moveReason;
    return moveReason.empty();
  }
  // The answer plays the handle of the new requirement; a test sets copyAnswer to 0 to make the
  // copy fail.
  int32_t Copy(int32_t r, int32_t target, bool relation, const std::string& file) override {
    copies.emplace_back(r, target);
    relations.push_back(relation);
    files.push_back(file);
    return copyAnswer;
  }
  int32_t RootPackage() override { return root; }
  std::string moveReason;
  int32_t copyAnswer = 0x02000099;
  int32_t root = kRoot;
  std::vector<std::pair<int32_t, int32_t>> moves, copies;
  std::vector<bool> relations;
  std::vector<std::string> files;
};

// The controller works on the fixture's own clipboard and mode, so a test reads them directly
// after each step. It has to stay the last member, since members are built in order of declaration
// and it is given the four above it.
struct PasteFixture : ::testing::Test {
  int32_t clipboard = 0;
  int mode = 0;
  FakePasteElements elements;
  RecordingPasteHost host;
  PasteController controller{clipboard, mode, elements, host};
};

// A target of 0 stands for a page without a tree item, and the copy then goes to the root package.
// The option set to "TRUE" arrives as the relation flag of both copies.
TEST_F(PasteFixture, AListPagePastesUnderTheRootPackageAndCopyKeepsTheClipboard) {
  controller.Copy(kReq);
  host.options["AutoAddRealize"] = "TRUE";
  controller.Paste(0);
  controller.Paste(kPkg);
  EXPECT_EQ(elements.copies, (std::vector<std::pair<int32_t, int32_t>>{{kReq, kRoot}, {kReq, kPkg}}));
  EXPECT_EQ(elements.relations, (std::vector<bool>{true, true}));
  EXPECT_EQ(elements.files[0].substr(elements.files[0].size() - 4), ".rtf");
  // The hint carries the handle of the new requirement, 0x02000099, and not that of the copied
  // one, once for each paste.
  EXPECT_EQ(host.updates, (std::vector<std::pair<int, int32_t>>(2, {hint::kElementChanged, 0x02000099})));
  EXPECT_EQ(clipboard, kReq) << "the same requirement can be pasted again";
  EXPECT_EQ(mode, kClipboardCopy);
}

// Cut and copy behave alike here: each round adds one log line, which makes two, and changes
// nothing else.
TEST_F(PasteFixture, PasteOntoItselfOnlyWritesTheLogLine) {
  for (auto cut : {false, true}) {
    cut ? controller.Cut(kReq) : controller.Copy(kReq);
    controller.Paste(kReq);
  }
  EXPECT_EQ(host.log, std::vector<std::string>(2, "CMainFrame::OnEditPaste parent item is myself"));
  EXPECT_TRUE(elements.copies.empty());
  EXPECT_TRUE(elements.moves.empty());
  EXPECT_TRUE(host.updates.empty());
  EXPECT_EQ(clipboard, kReq);
}

// kChild lies below kReq, so the move would hang the requirement below itself. The refusal keeps
// the clipboard, and the cut can still be pasted elsewhere.
TEST_F(PasteFixture, ACutPastedBelowItselfIsRefused) {
  controller.Cut(kReq);
  controller.Paste(kChild);
  EXPECT_TRUE(elements.moves.empty());
  EXPECT_EQ(clipboard, kReq);
  // A copy below itself is a plain copy.
  controller.Copy(kReq);
  controller.Paste(kChild);
  EXPECT_EQ(elements.copies.size(), 1u);
}

TEST_F(PasteFixture, AMoveEmptiesTheClipboardARefusedOneKeepsItAndSaysWhy) {
  controller.Cut(kReq);
  elements.moveReason = "MSG:676";
  controller.Paste(kPkg);
  // The reason "MSG:676" is replaced by its text and joined to the fixed beginning without a blank
  // between them.
  EXPECT_EQ(host.messages, std::vector<std::string>{"Failed to removeThe parent element is locked by Project Security."});
  EXPECT_TRUE(host.updates.empty()) << "nothing moved, nothing to refresh";
  EXPECT_EQ(clipboard, kReq);
  elements.moveReason.clear();
  // No second Cut is needed: the refused paste left kReq on the clipboard. After the move that
  // succeeds the clipboard is 0, so the same cut cannot be pasted twice.
  controller.Paste(kOther);
  EXPECT_EQ(host.updates, (std::vector<std::pair<int, int32_t>>{{hint::kRefreshElement, kReq}}));
  EXPECT_EQ(clipboard, 0);
}

// A missing target and -1 both leave a cut as it was. They differ from 0, which means the root
// package, and from a target of a wrong kind, which empties the clipboard without moving anything.
TEST_F(PasteFixture, NothingHappensWithoutARequirementOrTarget) {
  controller.Paste(kPkg);  // empty clipboard
  controller.Copy(kComment);
  controller.Paste(kPkg);  // not a requirement
  controller.Cut(kReq);
  controller.Paste(std::nullopt);  // the lower requirement view
  controller.Paste(-1);
  EXPECT_TRUE(elements.moves.empty());
  EXPECT_TRUE(elements.copies.empty());
  EXPECT_EQ(clipboard, kReq);
  // A target of another kind empties a cut.
  controller.Paste(kComment);
  EXPECT_EQ(clipboard, 0);
  EXPECT_TRUE(elements.moves.empty());
}

// A handle of 0 from Copy means failure. The log line tells the target's kind: "Copy NG" for a
// requirement, "Copy NG2" for a package. No hint goes out, as there is no new element to show.
TEST_F(PasteFixture, AFailedCopyIsLoggedByTargetKind) {
  elements.copyAnswer = 0;
  controller.Copy(kReq);
  controller.Paste(kOther);
  controller.Paste(kPkg);
  EXPECT_EQ(host.log, (std::vector<std::string>{"CMainFrame::OnEditPaste Copy NG", "CMainFrame::OnEditPaste Copy NG2"}));
  EXPECT_TRUE(host.updates.empty());
}

// --- A real project ---------------------------------------------------------------------------

class PasteProject : public ::testing::Test {
 protected:
  // The child is added to the file before the project is opened, so the open finds it below the
  // first requirement. The elements and the controller come after that because they work on the
  // open project's data.
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("paste") / "paste.qtlx").string();
    fixture_ = storage::BuildFixture(
        path_, {.packages = 2, .requirements = 2, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    child_ = storage::AddFixtureRequirement(path_, fixture_.packageIds[0], "C1", "Child", 3, fixture_.requirementIds[0]);
    ASSERT_TRUE(h_.data->Open(path_, false));
    elements_ = std::make_unique<ProjectPasteElements>(*h_.data);
    controller_ = std::make_unique<PasteController>(clipboard_, mode_, *elements_, host_);
  }
  void TearDown() override { h_.data->CloseProject(); }
  int32_t Req(int64_t id) {
    return h_.data->m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, static_cast<int32_t>(id));
  }
  int32_t Pkg(int64_t id) {
    return h_.data->m_pManager->GetElementTLAIDByTLID(tessaly::TypePackage, static_cast<int32_t>(id));
  }
  // The output keeps its final line break, which is why the expected texts below end in "\n".
  std::string Sql(const std::string& sql) { return testing::Sqlite(path_, sql); }

  dorvane::testing::MessageBoxes boxes_;
  testing::DataHarness h_;
  std::string path_;
  storage::FixtureProject fixture_;
  int64_t child_ = 0;
  // Like mode_, handed to the controller when it is built; the tests read here what it left.
  int32_t clipboard_ = 0;
  int mode_ = 0;
  RecordingPasteHost host_;
  std::unique_ptr<ProjectPasteElements> elements_;
  std::unique_ptr<PasteController> controller_;
};

// Three pastes in a row on one project: a copy into the second package, a cut that is refused
// below its own child, and the same cut completed in the second package.
TEST_F(PasteProject, ACopyIsANewRowAndACutMovesTheRowButNeverBelowItself) {
  const int64_t first = fixture_.requirementIds[0];
  const std::string second = std::to_string(fixture_.packageIds[1]);
  controller_->Copy(Req(first));
  controller_->Paste(Pkg(fixture_.packageIds[1]));
  ASSERT_EQ(host_.updates.size(), 1u);
  EXPECT_EQ(host_.updates[0].first, hint::kElementChanged);
  // The name is matched by its end because the copy gets an ID of its own in front. The package in
  // the condition tells the copy from the original, which still lies in the first one.
  EXPECT_EQ(Sql("select count(*) from t_object where Name like '% - Requirement 1' and Package_ID = " + second), "1\n")
      << "a copy with an ID of its own";

  controller_->Cut(Req(first));
  controller_->Paste(Req(child_));
  EXPECT_EQ(Sql("select Package_ID from t_object where Object_ID = " + std::to_string(first)),
            std::to_string(fixture_.packageIds[0]) + "\n")
      << "a requirement cut and pasted below its own child stays where it was";
  // The refused paste kept the cut, and the next paste uses it without a new Cut.
  EXPECT_EQ(clipboard_, Req(first));

  controller_->Paste(Pkg(fixture_.packageIds[1]));
  // Looked at before the file, so a refused move shows its reason.
  EXPECT_TRUE(host_.messages.empty()) << host_.messages.front();
  EXPECT_EQ(Sql("select Package_ID from t_object where Object_ID = " + std::to_string(first)), second + "\n");
  EXPECT_EQ(host_.updates.back(), (std::pair<int, int32_t>{hint::kRefreshElement, Req(first)}));
  EXPECT_EQ(clipboard_, 0);
}

}  // namespace
}  // namespace dorvane::paste_test
