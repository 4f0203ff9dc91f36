// The extension in a real headless office with a private profile: installed, a document made
// by the test with a sentence selected, the entry's command dispatched, and the running main
// program (offscreen, on a copy of the sample project) creating the requirement.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/deployment/XExtensionManager.hpp>
#include <com/sun/star/deployment/DeploymentException.hpp>
#include <com/sun/star/deployment/ExtensionManager.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/task/XAbortChannel.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/ucb/CommandFailedException.hpp>
#include <com/sun/star/ucb/XProgressHandler.hpp>
#include <cppuhelper/implbase2.hxx>
#include <com/sun/star/ucb/XCommandEnvironment.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "apptesting.h"
#include "approver.h"
#include "office.h"
#include "platform/win/process.h"
#include "platform/win/window_state.h"
#include "testsupport/sandbox.h"

namespace {

namespace fs = std::filesystem;
namespace uno = css::uno;
namespace win = valdo::win;
using dorvane::testing::RunSqlite;
using namespace dorvane::wordpeek;
using rtl::OString;
using rtl::OUString;
using namespace std::chrono_literals;

using dorvane::wordlatch::testing::Approver;

// Checks the whole path from a selection in the office to a row in the project file. SetUp
// prepares the environment and the office's options, Run does the steps, and TearDown ends the
// office and the program. The order in Run matters: the extension is installed, the office
// restarted and the project opened before the command is dispatched, and the result is then polled
// for. Run is apart from the test body so that one try block can turn a UNO exception from any
// step into a failure with its message.
OUString U(const std::string& s) { return OStringToOUString(OString(s.c_str()), RTL_TEXTENCODING_UTF8); }

class WordlatchOffice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/lib/libreoffice/program/soffice"))
      GTEST_SKIP() << "the office is not installed (libreoffice-writer)";
    // The variables are set before either program starts, as a child process takes its environment
    // at its start.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("VALDO_DEBUG_OUTPUT", "1", 1);
    officeLog_ = valdo::testsupport::NewFolder("office") / "log.txt";
    setenv("VALDO_OFFICE_LOG", officeLog_.c_str(), 1);
    setenv("XDG_DATA_HOME", (valdo::testsupport::SandboxDir() / "data").c_str(), 1);
    // The process id keeps runs that take place at the same time from connecting to each other's
    // office.
    options_.pipeName = "wordlatch_test_" + std::to_string(::getpid());
    options_.profileUrl = FileUrl(valdo::testsupport::NewFolder("profile").string());
    options_.headless = true;
    options_.startLimit = 90s;
  }
  void TearDown() override {
    QuitOffice(office_);
    // Also runs after a skip or a failed assertion, when program_ may still be empty. Wait with 0
    // ms only asks whether the program has ended, and one that still runs is terminated.
    if (program_ && !program_->Wait(0ms)) program_->Terminate();
  }

  // Needs a connected office_. The document is written by the office itself, then closed, so that
  // Run opens it from disk like a user's file.
  fs::path MakeDocument(const std::string& sentence) {
    fs::path path = valdo::testsupport::NewFolder("docs") / "Spec.docx";
    uno::Reference<css::frame::XComponentLoader> loader(office_.desktop, uno::UNO_QUERY_THROW);
    uno::Sequence<css::beans::PropertyValue> hidden(1);
    hidden.getArray()[0].Name = "Hidden";
    hidden.getArray()[0].Value <<= true;
    auto doc = loader->loadComponentFromURL(OUString("private:factory/swriter"), OUString("_blank"), 0, hidden);
    auto text = uno::Reference<css::text::XTextDocument>(doc, uno::UNO_QUERY_THROW)->getText();
    text->insertString(text->getEnd(), U(sentence), false);
    // Splits the text into two paragraphs; getEnd() is asked for anew on each call, so every piece
    // lands after the previous one.
    text->insertControlCharacter(text->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    text->insertString(text->getEnd(), OUString("Another paragraph."), false);
    uno::Sequence<css::beans::PropertyValue> filter(1);
    filter.getArray()[0].Name = "FilterName";
    // The filter decides the format that is written; the .docx in the path does not.
    filter.getArray()[0].Value <<= OUString("MS Word 2007 XML");
    uno::Reference<css::frame::XStorable>(doc, uno::UNO_QUERY_THROW)->storeToURL(U(FileUrl(path.string())), filter);
    // With true, whoever objects to the closing takes over the duty to close the document later.
    uno::Reference<css::util::XCloseable>(doc, uno::UNO_QUERY_THROW)->close(true);
    return path;
  }

  void Run();
  fs::path officeLog_;

  OfficeOptions options_;
  Office office_;
  // Empty until Run has the project ready and starts the program.
  std::unique_ptr<win::Process> program_;
};

TEST_F(WordlatchOffice, ASelectedSentenceBecomesARequirementOfTheRunningProgram) {
  try {
    Run();
  } catch (const css::ucb::CommandFailedException& e) {
    // Reason is an Any that can hold any exception type; extracting it as the base type still
    // gives its message.
    uno::Exception reason;
    e.Reason >>= reason;
    css::deployment::DeploymentException deep;
    uno::Exception cause;
    // A DeploymentException carries a further exception in Cause, often the more telling one; when
    // there is none, the message stays empty.
    if (e.Reason >>= deep) deep.Cause >>= cause;
    FAIL() << "installing failed: " << OUStringToOString(reason.Message, RTL_TEXTENCODING_UTF8).getStr() << ": "
           << OUStringToOString(cause.Message, RTL_TEXTENCODING_UTF8).getStr();
  } catch (const css::deployment::DeploymentException& e) {
    uno::Exception cause;
    e.Cause >>= cause;
    FAIL() << "installing failed: " << OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr() << ": "
           << OUStringToOString(cause.Message, RTL_TEXTENCODING_UTF8).getStr();
  } catch (const uno::Exception& e) {
    // The other two types derive from uno::Exception, so this handler has to come last or it would
    // take their exceptions as well.
    FAIL() << "office call failed: " << OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8).getStr();
  }
}

void WordlatchOffice::Run() {
  office_ = ConnectOffice(options_);
  auto manager = css::deployment::ExtensionManager::get(office_.context);
  // Goes to the user repository, which lies in the private profile. Nobody can answer questions in
  // a headless office, so the Approver does.
  manager->addExtension(U(FileUrl(WORDLATCH_OXT)), {}, OUString("user"), {}, new Approver);
  // Loaded with the office's next start, as for a user who has just installed it.
  office_.desktop->terminate();
  office_.started = false;
  // The next office uses the same pipe name and profile, so the old one gets time to let go of
  // them.
  std::this_thread::sleep_for(2s);
  office_ = ConnectOffice(options_);

  fs::path project = valdo::testsupport::NewFolder("project") / "Shop.qtlx";
  // The program adds a requirement to the project, so it works on a copy and the sample stays
  // unchanged.
  fs::copy_file(fs::path(DORVANE_PATH).parent_path() / "DorvaneSample.qtlx", project);
  // The copy can take over a read-only mode from the sample, and the program has to write to it.
  fs::permissions(project, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
  win::ProcessOptions quiet;
  quiet.outputFile = (valdo::testsupport::NewFolder("run") / "log.txt").string();
  program_ = win::Process::Start({DORVANE_PATH, project.string()}, quiet);
  bool open = false;
  // Waits about a minute (600 times 100 ms). The title must name the file, because the window
  // alone does not show that the project is open.
  for (int i = 0; i < 600 && !open; ++i) {
    for (const win::WindowInfo& w : win::ProcessWindows(program_->Id()))
      open = open || (w.className == "DorvaneWindow" && w.title.find("Shop.qtlx") != std::string::npos);
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(open) << valdo::testsupport::ReadFile(quiet.outputFile);

  const std::string sentence = "The pump shall stop within two seconds.";
  fs::path document = MakeDocument(sentence);
  uno::Reference<css::frame::XComponentLoader> loader(office_.desktop, uno::UNO_QUERY_THROW);
  auto doc = loader->loadComponentFromURL(U(FileUrl(document.string())), OUString("_blank"), 0, {});
  uno::Reference<css::frame::XModel> model(doc, uno::UNO_QUERY_THROW);
  auto text = uno::Reference<css::text::XTextDocument>(doc, uno::UNO_QUERY_THROW)->getText();
  // Both paragraphs: the first is the name, the second the detail.
  auto cursor = text->createTextCursorByRange(text->getStart());
  // True extends the cursor from the start instead of moving it, which makes one range over both
  // paragraphs; SelectionText reads only the first range.
  cursor->gotoEnd(true);
  uno::Reference<css::view::XSelectionSupplier>(model->getCurrentController(), uno::UNO_QUERY_THROW)
      ->select(uno::Any(uno::Reference<css::text::XTextRange>(cursor, uno::UNO_QUERY_THROW)));

  auto helper = css::frame::DispatchHelper::create(office_.context);
  uno::Reference<css::frame::XDispatchProvider> frame(model->getCurrentController()->getFrame(), uno::UNO_QUERY_THROW);
  // Goes straight to the protocol handler without opening a menu. The URL must be exactly the one
  // that queryDispatch compares with.
  helper->executeDispatch(frame, OUString("vnd.dorvane.wordlatch:regist"), OUString(""), 0, {});

  std::string count;
  // The program acts on a posted message after the click has returned, so the row is polled for,
  // 300 times with 100 ms between. Name has to end in " - " and the sentence, Note has to contain
  // the second paragraph, and the count must be exactly 1.
  for (int i = 0; i < 300 && count != "1"; ++i) {
    count = RunSqlite(project.string(), "select count(*) from t_object where Object_Type = 'Requirement' and Name like '% - " +
                                            sentence + "' and Note like '%Another paragraph.%'");
    if (count != "1") std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(count, "1") << valdo::testsupport::ReadFile(quiet.outputFile) << "\n--- office:\n"
                        << valdo::testsupport::ReadFile(officeLog_);
}

}  // namespace
