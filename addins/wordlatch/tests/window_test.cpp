// The extension in Writer's own window on a virtual display, installed for the user by the
// install step of the repository: a real right click on selected paragraphs and on selected
// table cells, the context menu read from the office's own data (an interceptor of this test,
// registered over the office's bridge, keeps the menu it is handed), the entry chosen from the
// open menu with the keyboard, and the running main program creating the requirements. Two
// starts leave one entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/deployment/ExtensionManager.hpp>
#include <com/sun/star/deployment/XExtensionManager.hpp>
#include <com/sun/star/container/XIndexContainer.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/ui/XContextMenuInterception.hpp>
#include <com/sun/star/ui/XContextMenuInterceptor.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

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
using dorvane::wordlatch::testing::Approver;
using namespace dorvane::wordpeek;
using rtl::OString;
using rtl::OUString;
using namespace std::chrono_literals;

constexpr const char* kCaption = "Regist to Dorvane";

// The bridge to the office keeps threads of its own that this client never joins; the C++
// runtime's teardown after main could run under them (a crash after every result was printed,
// seen under load). Once the results are out, the program ends without that teardown.
class EndWithoutTeardown : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest& unit) override {
    if (::testing::GTEST_FLAG(list_tests)) return;
    std::cout.flush();
    std::fflush(nullptr);
    valdo::testsupport::RemoveSandbox();
    std::_Exit(unit.Passed() ? 0 : 1);
  }
};
const bool kEndWithoutTeardown = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new EndWithoutTeardown);
  return true;
}();

OUString U(const std::string& s) { return OStringToOUString(OString(s.c_str()), RTL_TEXTENCODING_UTF8); }
std::string S(const OUString& s) { return std::string(OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr()); }

// Keeps the menu the office hands it and leaves it as it is, so that it sees the entries every
// interceptor has put in once the menu is open.
class MenuRecorder : public cppu::WeakImplHelper1<css::ui::XContextMenuInterceptor> {
 public:
  css::ui::ContextMenuInterceptorAction SAL_CALL notifyContextMenuExecute(
      const css::ui::ContextMenuExecuteEvent& event) override {
    std::lock_guard lock(mutex_);
    menu_ = event.ActionTriggerContainer;
    return css::ui::ContextMenuInterceptorAction_IGNORED;
  }
  uno::Reference<css::container::XIndexAccess> Menu() {
    std::lock_guard lock(mutex_);
    return uno::Reference<css::container::XIndexAccess>(menu_, uno::UNO_QUERY);
  }

 private:
  std::mutex mutex_;
  uno::Reference<css::container::XIndexContainer> menu_;
};

struct Entries {
  int total = 0;
  int ours = 0;
  std::string command;  // of our entry
};

Entries Read(const uno::Reference<css::container::XIndexAccess>& menu) {
  Entries e;
  for (sal_Int32 i = 0; i < menu->getCount(); ++i) {
    uno::Reference<css::beans::XPropertySet> item(menu->getByIndex(i), uno::UNO_QUERY);
    if (!item.is() || !item->getPropertySetInfo()->hasPropertyByName(OUString("Text"))) continue;
    ++e.total;
    OUString text;
    item->getPropertyValue(OUString("Text")) >>= text;
    if (S(text) != kCaption) continue;
    ++e.ours;
    OUString command;
    item->getPropertyValue(OUString("CommandURL")) >>= command;
    e.command = S(command);
  }
  return e;
}

class WordlatchWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists("/usr/lib/libreoffice/program/soffice")) << "the office is not installed (libreoffice-writer)";
    // A display of this test's own.
    for (int n = 100 + ::getpid() % 800; !display_; ++n)
      if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
        display_ = n;
    win::ProcessOptions quiet;
    quiet.outputFile = (valdo::testsupport::NewFolder("xvfb") / "log.txt").string();
    xvfb_ = win::Process::Start({"Xvfb", ":" + std::to_string(display_), "-screen", "0", "1280x800x24", "-nolisten",
                                 "tcp"},
                                quiet);
    for (int i = 0; i < 200 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(display_)); ++i)
      std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists("/tmp/.X11-unix/X" + std::to_string(display_))) << "Xvfb did not start";
    setenv("DISPLAY", (":" + std::to_string(display_)).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SAL_USE_VCLPLUGIN", "gen", 1);
    // The user's own office profile, as the install step and the office find it.
    setenv("XDG_CONFIG_HOME", valdo::testsupport::NewFolder("config").c_str(), 1);
    setenv("XDG_DATA_HOME", (valdo::testsupport::SandboxDir() / "data").c_str(), 1);
    officeLog_ = valdo::testsupport::NewFolder("office") / "log.txt";
    setenv("VALDO_OFFICE_LOG", officeLog_.c_str(), 1);
    options_.pipeName = "wordlatch_window_" + std::to_string(::getpid());
    options_.headless = false;
    options_.startLimit = 120s;
  }
  void TearDown() override {
    Quit();
    if (program_ && !program_->Wait(0ms)) program_->Terminate();
    if (xvfb_) xvfb_->Terminate();
  }

  // The install or remove step for the user. The office's package tool refuses root a user's
  // installation: as root the test does over the office's bridge what the tool would do.
  int Step(const std::string& what) {
    if (::geteuid() == 0) {
      const bool install = what == "install";
      if (!office_.desktop.is()) Start();
      auto manager = css::deployment::ExtensionManager::get(office_.context);
      if (install)
        manager->addExtension(U(FileUrl(BINARY_DIR "/app/Wordlatch.oxt")), {}, OUString("user"), {}, new Approver);
      else
        manager->removeExtension(OUString("org.dorvane.wordlatch"), OUString("Wordlatch.oxt"), OUString("user"), {},
                                 new Approver);
      Quit();
      return 0;
    }
    win::ProcessOptions out;
    out.outputFile = (valdo::testsupport::NewFolder("step") / "log.txt").string();
    win::RunResult r = win::RunProcess({std::string(SOURCE_DIR) + "/scripts/office-addin", what, BINARY_DIR}, 300s, out);
    EXPECT_EQ(r.exitCode, 0) << what << ": " << valdo::testsupport::ReadFile(out.outputFile);
    return r.exitCode;
  }
  void Start() { office_ = ConnectOffice(options_); }
  void Quit() {
    if (!office_.desktop.is()) return;
    try {
      office_.desktop->terminate();
    } catch (const uno::Exception&) {
      // The bridge goes down with the office.
    }
    office_ = {};
    std::this_thread::sleep_for(3s);  // the profile is free once the office has gone
  }
  // A click of the pointer's button on the middle of the document's window.
  void Click(const std::string& button, const uno::Reference<css::frame::XModel>& model) {
    auto frame = model->getCurrentController()->getFrame();
    css::awt::Rectangle outer = frame->getContainerWindow()->getPosSize();
    css::awt::Rectangle inner = frame->getComponentWindow()->getPosSize();
    const int x = outer.X + inner.X + inner.Width / 2, y = outer.Y + inner.Y + inner.Height / 2;
    ASSERT_EQ(win::RunProcess({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", button}, 30s).exitCode,
              0)
        << "xdotool (package xdotool)";
  }
  void Keys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"xdotool", "key", "--delay", "200"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    ASSERT_EQ(win::RunProcess(argv, 30s).exitCode, 0);
  }
  // A visible Writer document; text at a size that fills the window, so that the middle of
  // the window lies on it.
  uno::Reference<css::frame::XModel> NewDocument() {
    uno::Reference<css::frame::XComponentLoader> loader(office_.desktop, uno::UNO_QUERY_THROW);
    auto doc = loader->loadComponentFromURL(OUString("private:factory/swriter"), OUString("_blank"), 0, {});
    return uno::Reference<css::frame::XModel>(doc, uno::UNO_QUERY_THROW);
  }
  static void Large(const uno::Reference<css::text::XText>& text) {
    auto all = text->createTextCursor();
    all->gotoStart(false);
    all->gotoEnd(true);
    uno::Reference<css::beans::XPropertySet>(all, uno::UNO_QUERY_THROW)->setPropertyValue(OUString("CharHeight"),
                                                                                          uno::Any(float(96)));
  }
  // A new document holding the paragraphs, all of them selected.
  uno::Reference<css::frame::XModel> SelectedParagraphs(const std::vector<std::string>& paragraphs) {
    auto model = NewDocument();
    auto text = uno::Reference<css::text::XTextDocument>(model, uno::UNO_QUERY_THROW)->getText();
    for (size_t i = 0; i < paragraphs.size(); ++i) {
      if (i > 0) text->insertControlCharacter(text->getEnd(), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
      text->insertString(text->getEnd(), U(paragraphs[i]), false);
    }
    Large(text);
    auto all = text->createTextCursor();
    all->gotoStart(false);
    all->gotoEnd(true);
    uno::Reference<css::view::XSelectionSupplier>(model->getCurrentController(), uno::UNO_QUERY_THROW)
        ->select(uno::Any(uno::Reference<css::text::XTextRange>(all, uno::UNO_QUERY_THROW)));
    return model;
  }
  // The menu a right click on the middle of the window opens, as the office hands it to the
  // interceptors, read while it is open.
  Entries RightClick(const uno::Reference<css::frame::XModel>& model, rtl::Reference<MenuRecorder>& recorder) {
    recorder = new MenuRecorder;
    uno::Reference<css::ui::XContextMenuInterception> interception(model->getCurrentController(), uno::UNO_QUERY_THROW);
    interception->registerContextMenuInterceptor(uno::Reference<css::ui::XContextMenuInterceptor>(recorder.get()));
    std::this_thread::sleep_for(1s);  // the window drawn
    Click("3", model);
    uno::Reference<css::container::XIndexAccess> menu;
    for (int i = 0; i < 300 && !(menu = recorder->Menu()).is(); ++i) std::this_thread::sleep_for(50ms);
    if (!menu.is()) {
      ADD_FAILURE() << "no context menu came up";
      return {};
    }
    std::this_thread::sleep_for(1s);  // every interceptor has run: the menu is open
    return Read(menu);
  }
  void StartProgram() {
    project_ = valdo::testsupport::NewFolder("project") / "Shop.qtlx";
    fs::copy_file(fs::path(DORVANE_PATH).parent_path() / "DorvaneSample.qtlx", project_);
    fs::permissions(project_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    win::ProcessOptions quiet;
    programLog_ = (valdo::testsupport::NewFolder("run") / "log.txt").string();
    quiet.outputFile = programLog_;
    program_ = win::Process::Start({DORVANE_PATH, project_.string()}, quiet);
    bool open = false;
    for (int i = 0; i < 600 && !open; ++i) {
      for (const win::WindowInfo& w : win::ProcessWindows(program_->Id()))
        open = open || (w.className == "DorvaneWindow" && w.title.find("Shop.qtlx") != std::string::npos);
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(open) << valdo::testsupport::ReadFile(programLog_);
  }
  // The number of requirements whose name holds the text after the ID, waiting a while for one.
  std::string Created(const std::string& like) {
    std::string count;
    for (int i = 0; i < 300 && count != "1"; ++i) {
      count = RunSqlite(project_.string(),
                        "select count(*) from t_object where Object_Type = 'Requirement' and Name like '% - " + like + "'");
      if (count != "1") std::this_thread::sleep_for(100ms);
    }
    return count;
  }

  int display_ = 0;
  std::unique_ptr<win::Process> xvfb_;
  fs::path officeLog_;
  OfficeOptions options_;
  Office office_;
  fs::path project_;
  std::string programLog_;
  std::unique_ptr<win::Process> program_;
};

TEST_F(WordlatchWindow, OneEntryAfterTwoStartsAndParagraphsAndCellsReachTheProgram) {
  try {
    ASSERT_EQ(Step("install"), 0);
    Start();
    Quit();
    Start();
    StartProgram();

    // Two selected paragraphs.
    const std::string first = "The pump shall stop within two seconds.";
    auto model = SelectedParagraphs({first, "It starts again by hand."});
    rtl::Reference<MenuRecorder> recorder;
    Entries entries = RightClick(model, recorder);
    EXPECT_GT(entries.total, 3) << "the office's own entries";
    EXPECT_EQ(entries.ours, 1);
    EXPECT_EQ(entries.command, "vnd.dorvane.wordlatch:regist");
    // The entry is the menu's last: chosen from the open menu, then the outcome's box closed.
    Keys({"Up", "Return"});
    std::this_thread::sleep_for(2s);
    Keys({"Return"});
    EXPECT_EQ(Created(first + "%"), "1") << valdo::testsupport::ReadFile(programLog_) << "\n--- office:\n"
                                          << valdo::testsupport::ReadFile(officeLog_);

    // Two selected cells of a table.
    auto tableModel = NewDocument();
    auto tableText = uno::Reference<css::text::XTextDocument>(tableModel, uno::UNO_QUERY_THROW)->getText();
    uno::Reference<css::lang::XMultiServiceFactory> factory(tableModel, uno::UNO_QUERY_THROW);
    uno::Reference<css::text::XTextTable> table(factory->createInstance(OUString("com.sun.star.text.TextTable")),
                                                uno::UNO_QUERY_THROW);
    table->initialize(1, 2);
    tableText->insertTextContent(tableText->getEnd(), uno::Reference<css::text::XTextContent>(table, uno::UNO_QUERY_THROW),
                                 false);
    uno::Reference<css::table::XCellRange> cells(table, uno::UNO_QUERY_THROW);
    const char* const cellTexts[] = {"Valve closes", "Alarm sounds"};
    for (int column = 0; column < 2; ++column) {
      uno::Reference<css::text::XText> cell(cells->getCellByPosition(column, 0), uno::UNO_QUERY_THROW);
      cell->setString(U(cellTexts[column]));
      Large(cell);
    }
    uno::Reference<css::view::XSelectionSupplier>(tableModel->getCurrentController(), uno::UNO_QUERY_THROW)
        ->select(uno::Any(cells->getCellRangeByName(OUString("A1:B1"))));
    entries = RightClick(tableModel, recorder);
    EXPECT_EQ(entries.ours, 1);
    Keys({"Up", "Return"});
    std::this_thread::sleep_for(2s);
    Keys({"Return"});
    EXPECT_EQ(Created(std::string(cellTexts[0]) + "%" + cellTexts[1]), "1")
        << valdo::testsupport::ReadFile(programLog_) << "\n--- office:\n"
        << valdo::testsupport::ReadFile(officeLog_);

  } catch (const uno::Exception& e) {
    FAIL() << "office call failed: " << S(e.Message) << "\n--- office:\n" << valdo::testsupport::ReadFile(officeLog_);
  }
}

// The remove step takes the entry away: after it, and a new start of the office, the menu of a
// selection holds the office's own entries and none of ours (which it held before the remove).
TEST_F(WordlatchWindow, NoEntryAfterTheRemoveStep) {
  try {
    ASSERT_EQ(Step("install"), 0);
    Start();
    rtl::Reference<MenuRecorder> recorder;
    auto model = SelectedParagraphs({"The pump shall stop."});
    Entries entries = RightClick(model, recorder);
    ASSERT_EQ(entries.ours, 1) << "installed, the entry is there";
    Keys({"Escape"});
    // Unsaved, the document would hold the office's end with its question.
    uno::Reference<css::util::XModifiable>(model, uno::UNO_QUERY_THROW)->setModified(false);
    Quit();

    ASSERT_EQ(Step("remove"), 0);
    Start();
    model = SelectedParagraphs({"The pump shall stop."});
    entries = RightClick(model, recorder);
    EXPECT_GT(entries.total, 3) << "the office's own entries";
    EXPECT_EQ(entries.ours, 0);
    Keys({"Escape"});
    uno::Reference<css::util::XModifiable>(model, uno::UNO_QUERY_THROW)->setModified(false);
  } catch (const uno::Exception& e) {
    FAIL() << "office call failed: " << S(e.Message) << "\n--- office:\n" << valdo::testsupport::ReadFile(officeLog_);
  }
}

}  // namespace
