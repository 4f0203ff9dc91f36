// The central data object's start against a manager that records every call: the texts
// handed over, the Init answers, the failures that end the process.
#include <gtest/gtest.h>


#include "apptesting.h"
#include "data/datacallerror.h"
#include "data/dorvanedata.h"
#include "fakemanager.h"
#include "resources/stringtable.h"

using namespace dorvane;
using dorvane::testing::FakeManager;
namespace com = valdo::com;

namespace {

// What the data object's end of the process became in the test.
struct ProcessEnded {
  int exitCode;
};

// Builds the data object with its outer calls replaced: the manager is a recording fake, the
// bitness is chosen by the test, and the end of the process becomes an exception.
class Startup : public ::testing::Test {
 protected:
  Startup() { fake_ = com::MakeCom<FakeManager>(); }

  std::unique_ptr<CDorvaneData> Start(bool is64 = false) {
    CDorvaneData::Startup startup;
    // fake_ and created_ are read when the hook is called, so a test can change both before it
    // calls Start.
    startup.createManager = [this] { return created_ ? com::ComPtr<tessaly::_TLManager>(fake_.Get()) : nullptr; };
    startup.is64BitTool = [is64] { return is64; };
    // The constructor counts on this call not returning, and the throw keeps to that. The
    // destructor does not run for an object whose constructor throws, so a Quit counted after a
    // failed start comes from the start itself.
    startup.endProcess = [](int code) { throw ProcessEnded{code}; };
    return std::make_unique<CDorvaneData>(session_, std::move(startup));
  }
  // The exit code when the start ends the process; -1 when it returns an object.
  int StartExpectingEnd(bool is64 = false) {
    // Catches the simulated end alone; any other exception goes on and fails the test.
    try {
      Start(is64);
    } catch (const ProcessEnded& e) {
      return e.exitCode;
    }
    return -1;
  }

  DorvaneSession session_;
  com::ComPtr<FakeManager> fake_;
  bool created_ = true;
  dorvane::testing::DebugLines debug_;
  dorvane::testing::MessageBoxes boxes_;
};

}  // namespace

// The bitness must be known to the manager before it gets a text. A 32-bit tool is the default and
// causes no call.
TEST_F(Startup, TheToolsBitnessComesBeforeTheFirstText) {
  struct Case {
    const char* name;
    bool is64;
    std::vector<std::string> firstCalls;
  } cases[] = {
      {"32-bit", false, {"StoreString", "StoreString"}},
      {"64-bit", true, {"Set64BitTL", "StoreString"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fake for each row, since calls and answers would otherwise carry over.
    fake_ = com::MakeCom<FakeManager>();
    fake_->answers["Init"] = true;
    auto data = Start(c.is64);
    ASSERT_GE(fake_->calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(fake_->calls.begin(), fake_->calls.begin() + 2), c.firstCalls);
    EXPECT_EQ(fake_->Count("Set64BitTL"), c.is64 ? 1u : 0u);
  }
}

// StoreString gets no position: the manager knows a text by its order of arrival. Empty positions
// must therefore be sent as well, because leaving out position 13 would move all later texts down
// by one.
TEST_F(Startup, TheManagerReceivesSixtyEightTextsInTheirOrder) {
  fake_->answers["Init"] = true;
  auto data = Start();
  const std::vector<std::string>& texts = fake_->storedTexts;
  ASSERT_EQ(texts.size(), 68u);
  EXPECT_EQ(texts[49], "Requirements") << "position 49 arrives as the 50th text";
  EXPECT_EQ(texts[50], "Use Cases");
  EXPECT_EQ(texts[0], "");
  for (int empty : {13, 16, 55, 56, 57, 63}) EXPECT_EQ(texts[empty], "") << "position " << empty;
  EXPECT_EQ(texts[59], "Please see Linked Document.");
  EXPECT_EQ(texts[60], "付属ドキュメントを参照してください。");
  EXPECT_EQ(texts[64], "Please see the \"text\" Tagged Value.");
  EXPECT_EQ(texts[65], "text タグ付き値を参照してください。");
  EXPECT_EQ(texts[67], "The document template has an unknown section: %s");
  const std::pair<int, const char*> named[] = {{1, "High"},     {2, "Medium"},       {3, "Low"},
                                               {15, "Trash"},   {43, "Linking to Tarvolin..."},
                                               {51, "Attribute"}, {52, "Operation"}, {53, "Diagram"},
                                               {62, "Requirement"}, {66, "Functional"}};
  for (const auto& [pos, text] : named) EXPECT_EQ(texts[pos], text) << "position " << pos;
  // A string number of 0 marks a position without a resource; any other number must be found in
  // the string table.
  for (int i = 0; i < 68; ++i) {
    uint32_t id = DataLayerTextTable()[i].stringId;
    if (id) {
      EXPECT_NE(FindResourceString(id), nullptr) << "string " << id << " of position " << i;
    }
  }
  // Init follows the last text; nothing else came between.
  ASSERT_GE(fake_->calls.size(), 69u);
  // Positions 0 to 67 take calls 0 to 67, as the 32-bit start makes no call before them; index 68
  // is the 69th call.
  EXPECT_EQ(fake_->calls[68], "Init");
  EXPECT_TRUE(boxes_.Shown().empty());
}

// "MSG:" with a number stands for that resource string, and other text is shown as it is. An empty
// reason or a number without a string falls back to the general message. The log keeps the raw
// reason in all cases, and the manager is still told to quit.
TEST_F(Startup, AFailedInitShowsItsReasonQuitsAndEndsWithAnErrorCode) {
  struct Case {
    const char* name;
    const char* lastError;
    std::string shown;
  } cases[] = {
      {"message_key", "MSG:459", "Fail to run Tarvolin."},
      {"description", "The tool cannot be reached.", "The tool cannot be reached."},
      {"nothing", "", "DLL Initialization failed."},
      {"key_without_string", "MSG:99999", "DLL Initialization failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_ = com::MakeCom<FakeManager>();
    fake_->answers["Init"] = false;
    fake_->answers["GetLastError"] = c.lastError;
    dorvane::testing::MessageBoxes boxes;
    dorvane::testing::DebugLines debug;
    EXPECT_EQ(StartExpectingEnd(), kStartupFailureExitCode);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.shown});
    EXPECT_EQ(boxes.Shown()[0].type, valdo::win::MB_OK);
    EXPECT_EQ(fake_->Count("Quit"), 1u);
    EXPECT_TRUE(debug.Has(std::string("CDorvaneData::CDorvaneData Init NG (") + c.lastError + ")"));
  }
  // Zero would tell the caller of the process that the start succeeded.
  EXPECT_NE(kStartupFailureExitCode, 0);
}

// After a good Init a last error that is not empty counts as a warning. A key without a string is
// shown as the key itself here, not as the general failure text, since the start has not failed.
TEST_F(Startup, AWarningAfterAGoodInitIsShownOnceAndTheStartGoesOn) {
  struct Case {
    const char* name;
    const char* warning;
    const char* shown;
  } cases[] = {
      {"message_key", "MSG:544", "The following error occurred, but the operation may be continued. Do you want to continue?"},
      {"unknown_number", "MSG:99999", "MSG:99999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_ = com::MakeCom<FakeManager>();
    fake_->answers["Init"] = true;
    fake_->answers["GetLastError"] = c.warning;
    dorvane::testing::MessageBoxes boxes;
    dorvane::testing::DebugLines debug;
    auto data = Start();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.shown});
    EXPECT_TRUE(debug.Has(std::string("CDorvaneData::CDorvaneData warning message when init (") + c.warning + ")"));
    // Checked while data is alive, because its destructor calls Quit.
    EXPECT_EQ(fake_->Count("Quit"), 0u);
    EXPECT_EQ(data->m_pManager.Get(), static_cast<tessaly::_TLManager*>(fake_.Get()));
  }
}

TEST_F(Startup, ARaiseOnTheFirstTextEndsWithMessage227AndALogLineCutAt255) {
  // Long enough that the error text passes 255 characters and the cut can be seen.
  std::string longText(400, 'x');
  fake_->raises.emplace("StoreString", com::Error(com::E_FAIL, longText));
  EXPECT_EQ(StartExpectingEnd(), kStartupFailureExitCode);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"DLL Initialization failed."});
  std::vector<std::string> lines = debug_.Containing("catch NG when first method call");
  ASSERT_EQ(lines.size(), 1u);
  // The expected line is built from the same error type with the manager's interface id, so the
  // test does not depend on how that text is worded.
  std::string what = DataCallError(com::E_FAIL, longText, tessaly::_TLManager::kIID).what();
  EXPECT_EQ(lines[0], "CDorvaneData::CDorvaneData catch NG when first method call (" + what.substr(0, 255) + ")");
  // The fake records a call before it raises, so the failed StoreString is listed here although no
  // text was stored.
  EXPECT_EQ(fake_->calls, std::vector<std::string>{"StoreString"}) << "no Init, no Quit";
  EXPECT_EQ(fake_->storedTexts.size(), 0u);
}

TEST_F(Startup, RaisesAfterTheFirstCallEndTheStartToo) {
  struct Case {
    const char* name;
    const char* member;
    size_t quits;
  } cases[] = {{"later_text", "StoreString", 0}, {"init_raises", "Init", 1}};
  // Quit is due from the moment Init has been called, even if Init raised; a failure among the
  // texts before it ends the start without one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_ = com::MakeCom<FakeManager>();
    fake_->raises.emplace(c.member, com::Error(com::E_FAIL, "broken"));
    dorvane::testing::DebugLines debug;
    // With a 64-bit tool the first call is Set64BitTL, so a raising text is a later call.
    EXPECT_EQ(StartExpectingEnd(true), kStartupFailureExitCode);
    EXPECT_EQ(debug.Containing("CDorvaneData::CDorvaneData catch NG (").size(), 1u);
    EXPECT_EQ(fake_->Count("Quit"), c.quits);
  }
}

// Without a manager there is nothing to quit, so the message, the log line and the exit code are
// all that happens.
TEST_F(Startup, NoManagerShowsMessage227AndEnds) {
  created_ = false;
  EXPECT_EQ(StartExpectingEnd(), kStartupFailureExitCode);
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"DLL Initialization failed."});
  EXPECT_TRUE(debug_.Has("CDorvaneData::CDorvaneData IDispatchPtr is NULL"));
  EXPECT_TRUE(fake_->calls.empty());
}

TEST_F(Startup, AStartedObjectHoldsThePriorityNamesAndFourteenCategoryIcons) {
  fake_->answers["Init"] = true;
  auto data = Start();
  EXPECT_EQ(data->m_aPriorityNames, (std::vector<std::string>{"High", "Medium", "Low"}));
  ASSERT_EQ(data->m_imgCategoryIcons.Count(), 14);
  EXPECT_EQ(data->m_imgCategoryIcons.ImageSize(), QSize(16, 15));
  for (int i = 0; i < 14; ++i) {
    QImage icon = data->m_imgCategoryIcons.Image(i);
    EXPECT_EQ(icon.size(), QSize(16, 15)) << i;
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "the mask colour is transparent";
    EXPECT_EQ(qAlpha(icon.pixel(8, 8)), 255) << "the picture is kept";
    EXPECT_FALSE(data->m_imgCategoryIcons.Icon(i).isNull());
  }
  // The icons have the indexes 0 to 13; one past the end gives a null image, not an error.
  EXPECT_TRUE(data->m_imgCategoryIcons.Image(14).isNull());
  EXPECT_TRUE(data->m_bReadOnly);
  EXPECT_EQ(data->m_nExcelVersion, 0);
  EXPECT_EQ(data->m_pRootPackage.Get(), nullptr);
  EXPECT_EQ(data->GetProjectGUID(), "");
  // Destroys the object now, so that its last call can be read from the fake.
  data.reset();
  EXPECT_EQ(fake_->calls.back(), "Quit") << "the destructor quits the manager";
}

// A destructor is noexcept by default, so an exception leaving it would end the program; the error
// of Quit has to be caught inside.
TEST_F(Startup, AFailingQuitDoesNotStopTheDestruction) {
  fake_->answers["Init"] = true;
  fake_->raises.emplace("Quit", com::Error(com::E_FAIL, "gone"));
  auto data = Start();
  EXPECT_NO_THROW(data.reset());
  EXPECT_EQ(fake_->Count("Quit"), 1u);
}
