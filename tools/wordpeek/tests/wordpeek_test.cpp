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

#include "office.h"
#include "platform/win/process.h"
#include "testsupport/sandbox.h"
#include "wordpeekexit.h"

namespace dorvane::wordpeek {
namespace {

namespace fs = std::filesystem;
namespace uno = css::uno;
using rtl::OString;
using rtl::OUString;
using namespace std::chrono_literals;

OUString U(const std::string& s) { return OStringToOUString(OString(s.c_str()), RTL_TEXTENCODING_UTF8); }
std::string S(const OUString& s) { return std::string(OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr()); }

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
  void MakeDocument() {
    uno::Reference<css::frame::XComponentLoader> loader(office_.desktop, uno::UNO_QUERY_THROW);
    uno::Sequence<css::beans::PropertyValue> hidden(1);
    hidden.getArray()[0].Name = "Hidden";
    hidden.getArray()[0].Value <<= true;
    auto doc = loader->loadComponentFromURL(OUString("private:factory/swriter"), OUString("_blank"), 0, hidden);
    uno::Reference<css::text::XTextDocument> textDocument(doc, uno::UNO_QUERY_THROW);
    uno::Reference<css::lang::XMultiServiceFactory> factory(doc, uno::UNO_QUERY_THROW);
    auto text = textDocument->getText();
    for (auto [name, content] : {std::pair{"Intro", "Introduction."}, std::pair{"Goal", "The goal."}}) {
      text->insertString(text->getEnd(), U(content), false);
      auto range = text->createTextCursorByRange(text->getEnd());
      range->goLeft(static_cast<sal_Int16>(std::string(content).size()), true);
      uno::Reference<css::text::XTextContent> bookmark(factory->createInstance(OUString("com.sun.star.text.Bookmark")),
                                                       uno::UNO_QUERY_THROW);
      uno::Reference<css::container::XNamed>(bookmark, uno::UNO_QUERY_THROW)->setName(U(name));
      text->insertTextContent(uno::Reference<css::text::XTextRange>(range, uno::UNO_QUERY_THROW), bookmark, true);
      text->insertControlCharacter(text->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    }
    uno::Sequence<css::beans::PropertyValue> filter(1);
    filter.getArray()[0].Name = "FilterName";
    filter.getArray()[0].Value <<= OUString("MS Word 2007 XML");
    uno::Reference<css::frame::XStorable>(doc, uno::UNO_QUERY_THROW)->storeToURL(U(FileUrl(document_)), filter);
    uno::Reference<css::util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
  }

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
  std::string SelectedText() {
    uno::Reference<css::container::XEnumerationAccess> components(office_.desktop->getComponents(), uno::UNO_SET_THROW);
    auto all = components->createEnumeration();
    while (all->hasMoreElements()) {
      uno::Reference<css::frame::XModel> model(all->nextElement(), uno::UNO_QUERY);
      if (!model.is() || S(model->getURL()) != FileUrl(document_)) continue;
      uno::Reference<css::view::XSelectionSupplier> supplier(model->getCurrentController(), uno::UNO_QUERY_THROW);
      uno::Reference<css::container::XIndexAccess> ranges(supplier->getSelection(), uno::UNO_QUERY_THROW);
      uno::Reference<css::text::XTextRange> range(ranges->getByIndex(0), uno::UNO_QUERY_THROW);
      return S(range->getString());
    }
    return "<not open>";
  }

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
      if (candidate.is() && S(candidate->getMessageText()) == "Failed to goto bookmark.") box = candidate;
    }
    if (!box.is()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(box.is()) << valdo::testsupport::ReadFile(options.outputFile);
  EXPECT_EQ(S(box->getCaptionText()), "Dorvane");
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
