// The add-in host: which add-ins load, which are held back, and the events they get.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "addin_fixture.h"
#include "modeltool/addin_host.h"
#include "modeltool/event_properties.h"
#include "modeltool/tool_apartment.h"
#include "platform/win/debug_output.h"
#include "repository_fixture.h"

namespace valdo::modeltool::testing {
namespace {

using Lines = std::vector<std::string>;
using win::Hive;

// Debugger-output lines of the test.
class DebugLines {
 public:
  // The sink holds a pointer to this object, so the object must stay in place while the sink is
  // set.
  DebugLines() {
    win::SetDebugOutputSink([this](std::string_view text) {
      std::lock_guard<std::mutex> g(mutex_);
      lines_.emplace_back(text);
    });
  }
  // Removes the sink before the members it writes to are destroyed.
  ~DebugLines() { win::SetDebugOutputSink({}); }
  bool Has(const std::string& part) {
    std::lock_guard<std::mutex> g(mutex_);
    for (const auto& l : lines_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  // Guards lines_, as debug output may come from a thread other than the one that checks it.
  std::mutex mutex_;
  Lines lines_;
};

// Covers the normal course: load, open, close. FailingAddin can be created, as the next test
// shows, so only the exclusion list keeps it out here.
TEST(AddinHostTest, HeldBackAddinsAreNotCreatedOthersAreAndGetFileOpen) {
  AddinLog log;
  RegisterAddin(Hive::LocalMachine, "First", "TLTest.AddinA");
  RegisterAddin(Hive::LocalMachine, "Held", "TLTest.FailingAddin");
  RegisterAddin(Hive::CurrentUser, "Second", "TLTest.AddinB");
  // NotRegistered matches no entry; it must do no harm and still show up in the status, which
  // repeats the list as it was set.
  SetExcludeAddins("Held,NotRegistered");
  std::string path = NewBaseProject("addins");

  auto repo = CreateRepository();
  // The status is empty until the add-ins are loaded.
  EXPECT_EQ(repo->get_AddinStatus(), "");
  repo->LoadAddins();
  repo->LoadAddins();  // once only
  EXPECT_EQ(repo->get_AddinStatus(),
            "ExcludeAddins\tHeld,NotRegistered\n"
            "loaded\tFirst\tTLTest.AddinA\n"
            "held\tHeld\tTLTest.FailingAddin\texcluded by ExcludeAddins\n"
            "loaded\tSecond\tTLTest.AddinB");
  // A second round of loading would show here as repeated lines, and a wrongly created held add-in
  // as an extra one.
  EXPECT_EQ(log.Lines(), (Lines{"TLTest.AddinA created", "TLTest.AddinB created"}));

  ASSERT_TRUE(repo->OpenFile(path));
  // Read while the project is open, for use in the check after it is closed.
  std::string guid = repo->get_ProjectGUID();
  repo->CloseFile();  // AddinB has no TL_FileClose: passed over
  EXPECT_EQ(log.Lines(), (Lines{"TLTest.AddinA created", "TLTest.AddinB created", "TLTest.AddinA TL_FileOpen " + guid,
                                "TLTest.AddinB TL_FileOpen " + guid, "TLTest.AddinA TL_FileClose"}));
}

// Covers three kinds of trouble: no ProgID, a ProgID that can't be created, and an add-in that is
// created but fails in its event.
TEST(AddinHostTest, BrokenEntriesAreHeldBackWithTheReasonAndTheHostGoesOn) {
  AddinLog log;
  DebugLines debug;
  RegisterAddin(Hive::LocalMachine, "NoProgId", "");
  RegisterAddin(Hive::LocalMachine, "Unknown", "No.Such.ProgID");
  RegisterAddin(Hive::LocalMachine, "Failing", "TLTest.FailingAddin");
  RegisterAddin(Hive::CurrentUser, "Working", "TLTest.AddinA");
  std::string path = NewBaseProject("broken");

  auto repo = CreateRepository();
  repo->LoadAddins();
  std::string status = repo->get_AddinStatus();
  EXPECT_NE(status.find("ExcludeAddins\t\n"), std::string::npos) << status;  // the option is missing
  // The two tabs in a row enclose the empty ProgID field.
  EXPECT_NE(status.find("held\tNoProgId\t\tthe add-in key has no ProgID"), std::string::npos) << status;
  // The check stops at the bracket, so the error details after it are left open.
  EXPECT_NE(status.find("held\tUnknown\tNo.Such.ProgID\tcannot be created ["), std::string::npos) << status;
  // Counts as loaded because creating it works; its error comes only with the event below.
  EXPECT_NE(status.find("loaded\tFailing\tTLTest.FailingAddin"), std::string::npos) << status;
  EXPECT_TRUE(debug.Has("TL add-in host: held back Unknown (No.Such.ProgID): cannot be created"));

  ASSERT_TRUE(repo->OpenFile(path));
  EXPECT_TRUE(debug.Has("TL add-in host: Failing.TL_FileOpen failed [0x80004005][the test add-in fails here]"));
  // Entries under LocalMachine come before those under CurrentUser, so Failing is called before
  // Working. This last line therefore shows that the error did not end the round.
  EXPECT_EQ(log.Lines().back(), "TLTest.AddinA TL_FileOpen " + repo->get_ProjectGUID());
}

TEST(AddinHostTest, ANameUnderBothRootsCountsOnceFromLocalMachine) {
  AddinLog log;
  RegisterAddin(Hive::LocalMachine, "Same", "TLTest.AddinA");
  RegisterAddin(Hive::CurrentUser, "Same", "TLTest.AddinB");
  auto repo = CreateRepository();
  repo->LoadAddins();
  // AddinB stands under the same name for the current user and must not be created at all.
  EXPECT_EQ(log.Lines(), Lines{"TLTest.AddinA created"});
}

TEST(AddinHostTest, TheSixtyFourBitToolReadsItsOwnKeys) {
  AddinLog log;
  // Goes to the 32-bit key, the default of RegisterAddin, and must not be picked up.
  RegisterAddin(Hive::LocalMachine, "ThirtyTwo", "TLTest.AddinB");
  RegisterAddin(Hive::LocalMachine, "SixtyFour", "TLTest.AddinA", kAddinsKey64);
  RegisterAddin(Hive::CurrentUser, "Excluded", "TLTest.AddinB", kAddinsKey64);
  SetExcludeAddins("Excluded", kToolOptionsKey64);
  // Set before the repository is created and kept until the add-ins are loaded, then removed so
  // that later tests in this process run as the 32-bit tool again.
  setenv(kToolBitnessVariable, "1", 1);
  auto repo = CreateRepository();
  repo->LoadAddins();
  unsetenv(kToolBitnessVariable);
  // ThirtyTwo is missing altogether, not listed as held, and the exclusion list also comes from
  // the 64-bit options.
  EXPECT_EQ(repo->get_AddinStatus(),
            "ExcludeAddins\tExcluded\nloaded\tSixtyFour\tTLTest.AddinA\nheld\tExcluded\tTLTest.AddinB\t"
            "excluded by ExcludeAddins");
}

TEST(AddinHostTest, AProjectOpenBeforeTheStartIsAnnouncedAtTheStart) {
  AddinLog log;
  RegisterAddin(Hive::CurrentUser, "A", "TLTest.AddinA");
  auto repo = CreateRepository();
  ASSERT_TRUE(repo->OpenFile(NewBaseProject("early")));
  // Opening the project must not load add-ins by itself.
  EXPECT_TRUE(log.Lines().empty());
  repo->LoadAddins();
  // The late add-in still gets the open event, after its creation and with the GUID of the open
  // project.
  EXPECT_EQ(log.Lines(), (Lines{"TLTest.AddinA created", "TLTest.AddinA TL_FileOpen " + repo->get_ProjectGUID()}));
  // Exit with a project still open must announce the close as well.
  repo->Exit();
  EXPECT_EQ(log.Lines().back(), "TLTest.AddinA TL_FileClose");
}

TEST(EventPropertiesTest, ValuesByNameAndByIndex) {
  auto props = MakeEventProperties({{"DiagramID", com::Variant(int32_t{7})}, {"Type", com::Variant(int32_t{4})}});
  com::IDispatch* d = props.Get();
  // Member 1 is the number of properties; member 0, used below, fetches one by name or index.
  EXPECT_EQ(com::Invoke(d, 1, com::DISPATCH_PROPERTYGET).ToInt32(), 2);
  // The name is given in lower case on purpose: lookup ignores case.
  auto byName = com::Invoke(d, 0, com::DISPATCH_METHOD, {com::Variant("diagramid")}).ToDispatch();
  EXPECT_EQ(com::Invoke(byName.Get(), 0, com::DISPATCH_PROPERTYGET).ToInt32(), 7);
  // Indexes start at 0, so 1 is the second property, Type.
  auto byIndex = com::Invoke(d, 0, com::DISPATCH_METHOD, {com::Variant(int32_t{1})}).ToDispatch();
  EXPECT_EQ(com::GetProperty(byIndex.Get(), "Name").ToString(), "Type");
  // An unknown name gives an empty result, but an index out of range throws. With two properties,
  // 2 is the first index past the end.
  EXPECT_FALSE(com::Invoke(d, 0, com::DISPATCH_METHOD, {com::Variant("PositionX")}).ToDispatch());
  EXPECT_THROW(com::Invoke(d, 0, com::DISPATCH_METHOD, {com::Variant(int32_t{2})}), com::Error);
  // Item and collection are separate objects, so the item must not answer to the collection's
  // interface.
  EXPECT_TRUE(byName.As<IEventProperty>());
  EXPECT_FALSE(byName.As<IEventProperties>());
}

}  // namespace
}  // namespace valdo::modeltool::testing

namespace valdo::modeltool::testing {
namespace {

// A call by IDispatch from another thread (an add-in's pipe thread) waits while the tool's
// thread holds the apartment, and gets in while the tool waits for an add-in.
TEST(ToolApartmentTest, CallsFromOtherThreadsWaitForTheToolsThread) {
  auto repo = CreateRepository();
  // Must come before the thread starts: a failed ASSERT returns from the test, and destroying a
  // thread that was not joined ends the process.
  ASSERT_TRUE(repo->OpenFile(NewBaseProject("apartment")));
  std::atomic<bool> done{false};
  // Declared outside the block so that it can be joined after the lock is released.
  std::thread caller;
  {
    ToolApartment::Lock lock;
    caller = std::thread([&] {
      com::Invoke(repo.Get(), IRepository::idProjectGUID, com::DISPATCH_PROPERTYGET);
      done = true;
    });
    // Gives the other thread time to start and reach the apartment while it is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done) << "the call ran while the tool's thread held the apartment";
    {
      ToolApartment::Unlocked waitingForAnAddin;
      // Polls for at most 500 times 10 ms, about 5 seconds, and stops as soon as the call is
      // through.
      for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_TRUE(done) << "the call did not get in while the tool waited";
    }
  }
  // The lock is gone by now, so a call still waiting can finish and the join can't block on it.
  // The thread uses repo and done by reference, so it must end before they do.
  caller.join();
}

}  // namespace
}  // namespace valdo::modeltool::testing
