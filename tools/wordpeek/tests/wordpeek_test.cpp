// Wordpeek against a headless office with a private profile: a document made by the test with
// the bookmarks "Intro" and "Goal", the bookmark selected (read back through the office), and
// the exit-code table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <com/sun/star/awt/Key.hpp>
#include <com/sun/star/awt/KeyEvent.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XExtendedToolkit.hpp>
#include <com/sun/star/awt/XMessageBox.hpp>
#include <com/sun/star/awt/XToolkitRobot.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "bookmarkdocument.h"
#include "office.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"
#include "wordpeekexit.h"

namespace dorvane::wordpeek {
namespace {

namespace fs = std::filesystem;
namespace uno = css::uno;
using namespace std::chrono_literals;
using testing::Utf8;

TEST(WordpeekVersion, LeadingNumberAgainstTheOldestRelease) {
  struct Case {
    const char* text;
    double oldest;
    bool supported;
  } cases[] = {{"12.0", 14.0, false}, {"14.0", 14.0, true}, {"16.0.4266", 14.0, true},
               {"7.4.7.2", kOldestOfficeVersion, true}, {"6.4", kOldestOfficeVersion, false},
               {"", kOldestOfficeVersion, false}, {"x7", kOldestOfficeVersion, false}};
  for (const Case& c : cases) EXPECT_EQ(IsSupportedVersion(c.text, c.oldest), c.supported) << c.text;
}

struct Outcome {
  int code = -1;
  std::string output;
};

class WordpeekOffice : public ::testing::Test {
 protected:
  // Headless, the office answers every box at once; otherwise it runs them on its display-less
  // backend until answered, as a user's office would.
  virtual bool Headless() const { return true; }
  void SetUp() override {
    if (!fs::exists("/usr/lib/libreoffice/program/soffice"))
      GTEST_SKIP() << "the office is not installed (libreoffice-writer)";
    setenv("VALDO_OFFICE_PIPE", ("wordpeek_test_" + std::to_string(::getpid())).c_str(), 1);
    setenv("VALDO_OFFICE_PROFILE", valdo::testsupport::NewFolder("profile").c_str(), 1);
    setenv("VALDO_OFFICE_HEADLESS", Headless() ? "1" : "0", 1);
    if (!Headless()) setenv("SAL_USE_VCLPLUGIN", "svp", 1);
    setenv("VALDO_DEBUG_OUTPUT", "1", 1);
    OfficeOptions options = OfficeOptionsFromEnvironment();
    options.startLimit = 90s;
    office_ = ConnectOffice(options);
    folder_ = valdo::testsupport::NewFolder("docs");
    document_ = (folder_ / "Plan.docx").string();
    MakeDocument();
  }
  void TearDown() override { QuitOffice(office_); }

  // "Introduction." under "Intro", "The goal." under "Goal", stored as .docx.
  void MakeDocument() { testing::MakeBookmarkDocument(office_, document_); }

  Outcome Peek(const std::vector<std::string>& arguments, const fs::path& workingDirectory = {}) {
    fs::path out = valdo::testsupport::NewFolder("out") / "out.txt";
    std::vector<std::string> argv{WORDPEEK_PATH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    valdo::win::ProcessOptions options;
    options.outputFile = out.string();
    options.workingDirectory = workingDirectory.string();
    auto r = valdo::win::RunProcess(argv, 120s, options);
    EXPECT_EQ(r.status, valdo::win::RunResult::Status::Exited);
    return {r.exitCode, valdo::testsupport::ReadFile(out)};
  }

  // The selected text of the open document, read through the office.
  std::string SelectedText() { return testing::SelectedText(office_, document_); }

  Office office_;
  fs::path folder_;
  std::string document_;
};

TEST_F(WordpeekOffice, OpensAtTheBookmarkAndEndsAsItsTableSays) {
  Outcome o = Peek({document_, "Goal"});
  EXPECT_EQ(o.code, kExitShown) << o.output;
  EXPECT_EQ(SelectedText(), "The goal.");
  EXPECT_EQ(o.output.find("Failed to goto bookmark."), std::string::npos) << o.output;

  o = Peek({"Plan.docx", "Intro"}, folder_);  // a bare name, from the current folder
  EXPECT_EQ(o.code, kExitShown) << o.output;
  EXPECT_EQ(SelectedText(), "Introduction.");

  o = Peek({document_, "Missing"});
  EXPECT_EQ(o.code, kExitShown) << o.output;
  EXPECT_NE(o.output.find("MessageBox [Dorvane][Failed to goto bookmark.]"), std::string::npos) << o.output;

  o = Peek({document_, "Goal", "extra"});
  EXPECT_EQ(o.code, kExitUsage);
  EXPECT_EQ(o.output, std::string(WORDPEEK_PATH) + " [docfile] [bookmark]");

  o = Peek({"", "Goal"}, folder_);
  EXPECT_EQ(o.code, kExitOpenFailed) << o.output;
  o = Peek({(folder_ / "None.docx").string(), "Goal"});
  EXPECT_EQ(o.code, kExitOpenFailed) << o.output;
}

class WordpeekBox : public WordpeekOffice {
 protected:
  bool Headless() const override { return false; }
};

// A bookmark the document lacks: the box is the office's own, over the document, with the
// caption and text of the table, and the viewer waits until the user answers it.
TEST_F(WordpeekBox, AMissingBookmarkShowsTheOfficesBoxUntilTheUserAnswers) {
  valdo::win::ProcessOptions options;
  options.outputFile = (valdo::testsupport::NewFolder("out") / "out.txt").string();
  auto viewer = valdo::win::Process::Start({WORDPEEK_PATH, document_, "Missing"}, options);
  auto toolkit = css::awt::Toolkit::create(office_.context);
  uno::Reference<css::awt::XExtendedToolkit> windows(toolkit, uno::UNO_QUERY_THROW);
  uno::Reference<css::awt::XMessageBox> box;
  for (int i = 0; i < 600 && !box.is(); ++i) {
    // The office's one listing of its top windows, marked deprecated without a successor.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    for (sal_Int32 w = 0; w < windows->getTopWindowCount() && !box.is(); ++w) {
      uno::Reference<css::awt::XMessageBox> candidate(windows->getTopWindow(w), uno::UNO_QUERY);
#pragma GCC diagnostic pop
      if (candidate.is() && Utf8(candidate->getMessageText()) == "Failed to goto bookmark.") box = candidate;
    }
    if (!box.is()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(box.is()) << valdo::testsupport::ReadFile(options.outputFile);
  EXPECT_EQ(Utf8(box->getCaptionText()), "Dorvane");
  EXPECT_FALSE(viewer->Wait(500ms).has_value()) << "the viewer waits for the answer";
  // The user presses Enter in the box.
  uno::Reference<css::awt::XToolkitRobot> user(toolkit, uno::UNO_QUERY_THROW);
  css::awt::KeyEvent enter;
  enter.Source = box;
  enter.KeyCode = css::awt::Key::RETURN;
  user->keyPress(enter);
  user->keyRelease(enter);
  EXPECT_EQ(viewer->Wait(60s), std::optional<int>(kExitShown));
}

}  // namespace
}  // namespace dorvane::wordpeek
