// The value lists, in this process and as created by ProgID from the built module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debugcapture.h"
#include "platform/com/factory.h"
#include "refdata/optionvalue.h"
#include "refdata/stringlist.h"
#include "refdata/tlacollection.h"

using namespace tessaly;
using valdo::com::ComPtr;
using valdo::com::IDispatch;
using valdo::com::Variant;

using tessaly::testing::ErrorNumberOf;
using CapturedLines = tessaly::testing::CapturedDebugOutput;

// Initialize leaves one empty slot at index Count. Reading index 0 of an empty list therefore
// gives an empty text with no error, and index 1 is the first that fails.
TEST(StringList, FreshAfterInitializeHasOnlyTheSpareSlot) {
  auto list = valdo::com::MakeCom<StringList>();
  ASSERT_TRUE(list->Initialize());
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(list->GetAt(0), "");
  EXPECT_EQ(list->GetLastError(), "");
  // Capturing starts only here because the whole log is compared below: it must hold the line of
  // the failing GetAt and nothing else.
  CapturedLines log;
  EXPECT_EQ(list->GetAt(1), "");
  EXPECT_EQ(list->GetLastError(), "Subscript out of range");
  EXPECT_EQ(log.lines, std::vector<std::string>{"StringList::GetAt ErrHandler [9][Subscript out of range]"});
}

// The last error belongs to the latest call: Count, being successful, wipes what GetAt(-1) left,
// so a caller must read the error before calling again. GetAt(2) reads the spare slot after the
// two texts.
TEST(StringList, AddedTextsComeBackInOrderAndSuccessClearsTheLastError) {
  auto list = valdo::com::MakeCom<StringList>();
  list->Initialize();
  ASSERT_TRUE(list->Add("A"));
  ASSERT_TRUE(list->Add("B"));
  EXPECT_EQ(list->GetAt(-1), "");
  EXPECT_EQ(list->GetLastError(), "Subscript out of range");
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetLastError(), "");
  EXPECT_EQ(list->GetAt(0), "A");
  EXPECT_EQ(list->GetAt(1), "B");
  EXPECT_EQ(list->GetAt(2), "");
  ASSERT_TRUE(list->Initialize());
  EXPECT_EQ(list->Count(), 0);
}

// Without Initialize there is not even the spare slot, so both calls meet error 9. Count lets it
// through to the caller, while Add catches it, logs it and answers false.
TEST(StringList, NeverInitialisedCountFailsToTheCallerAndAddFailsAsItsOwnError) {
  auto list = valdo::com::MakeCom<StringList>();
  EXPECT_EQ(ErrorNumberOf([&] { list->Count(); }), 9);
  CapturedLines log;
  EXPECT_FALSE(list->Add("x"));
  EXPECT_EQ(log.lines, std::vector<std::string>{"StringList::Add ErrHandler [9][Subscript out of range]"});
}

// Objects of different classes may share one list. An index outside it gives an empty pointer, so
// callers test the pointer and need no error handling.
TEST(TLACollection, AnswersNoObjectOutsideItsItems) {
  auto list = valdo::com::MakeCom<TLACollection>();
  EXPECT_EQ(list->Count(), 0);
  ComPtr<IDispatch> a = valdo::com::MakeCom<OptionValue>();
  ComPtr<IDispatch> b = valdo::com::MakeCom<StringList>();
  EXPECT_TRUE(list->Add(a).IsEmpty());
  EXPECT_TRUE(list->Add(b).IsEmpty());
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetAt(0), a);
  EXPECT_EQ(list->GetAt(1), b);
  EXPECT_FALSE(list->GetAt(2));
  EXPECT_FALSE(list->GetAt(-1));
}

TEST(OptionValue, AnswersWhatTheLibrarySet) {
  auto option = valdo::com::MakeCom<OptionValue>();
  option->SetName("AutoIDType");
  option->SetValue("2");
  EXPECT_EQ(valdo::com::GetProperty(option.Get(), "Name").ToString(), "AutoIDType");
  // Written in lower case on purpose: members are found by name whatever the letter case.
  EXPECT_EQ(valdo::com::GetProperty(option.Get(), "value").ToString(), "2");
}

// Reaches the objects by member name through IDispatch, as an outside client does, so the dispatch
// tables and the passing on of errors are tested along with the lists.
TEST(ValueListsByProgId, ClientCreatedObjectsBehaveAsTheLibrarysOwn) {
  ComPtr<IDispatch> option = valdo::com::CreateInstance<IDispatch>("Tessaly.OptionValue");
  EXPECT_EQ(valdo::com::GetProperty(option.Get(), "Name").ToString(), "");
  EXPECT_EQ(valdo::com::GetProperty(option.Get(), "Value").ToString(), "");
  // The typed interface must be reachable too, not just the late-bound one.
  EXPECT_TRUE(option.As<_OptionValue>());

  ComPtr<IDispatch> strings = valdo::com::CreateInstance<IDispatch>("Tessaly.StringList");
  EXPECT_EQ(ErrorNumberOf([&] { valdo::com::CallMethod(strings.Get(), "Count"); }), 9);
  EXPECT_EQ(valdo::com::CallMethod(strings.Get(), "GetAt", {0}).ToString(), "");
  EXPECT_EQ(valdo::com::CallMethod(strings.Get(), "GetLastError").ToString(), "Subscript out of range");

  ComPtr<IDispatch> objects = valdo::com::CreateInstance<IDispatch>("Tessaly.TLACollection");
  valdo::com::CallMethod(objects.Get(), "Add", {Variant(option)});
  EXPECT_EQ(valdo::com::CallMethod(objects.Get(), "Count").ToInt32(), 1);
  // The very object that was added comes back, not a copy.
  EXPECT_EQ(valdo::com::CallMethod(objects.Get(), "GetAt", {0}).ToDispatch(), option);
  EXPECT_FALSE(valdo::com::CallMethod(objects.Get(), "GetAt", {1}).ToDispatch());
}
