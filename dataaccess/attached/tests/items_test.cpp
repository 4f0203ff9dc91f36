// Test items, member assignments and files of a requirement, the file head line, and the
// requirement's list getters, over a project file of the stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "attached/fileheadline.h"
#include "attached/fileitem.h"
#include "attached/memberitem.h"
#include "attached/testitem.h"
#include "attached/tests/attachedfixture.h"
#include "package/tests/treebackends.h"
#include "attached/toolobjects.h"
#include "manager/savebatch.h"
#include "requirement/datetext.h"
#include "tessaly/attached.h"

namespace tessaly::testing {
namespace {

namespace com = valdo::com;

// Checks that test items, member assignments and file entries of one requirement survive being
// saved, and that the file head line parses and formats as expected. Most cases change a list,
// call Reopen, build a second list for the same element and compare its rows as text joined by
// "|", so the verdict rests on what was stored and not on objects in memory. Parameterised suites
// hold the kinds of item side by side and feed them to one test body. Later suites cover refused
// duplicates, handles left over from a change made outside, saves rolled back with their batch,
// and the requirement's own list getters.
template <class List>
com::ComPtr<List> ListOf(int32_t elementId) {
  auto list = com::MakeCom<List>();
  EXPECT_TRUE(list->Initialize(elementId)) << list->GetLastError();
  return list;
}

using ItemProject = AttachedProject;

// Renders each item as class|name|type|status. GetAt can answer null for a slot whose item was
// deleted while Count still includes it, so the loop tests the pointer before it reads the fields.
std::vector<std::string> Tests(TestItemList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (auto t = list.GetAt(i))
      out.push_back(std::to_string(t->get_Class()) + "|" + t->get_Name() + "|" + t->get_TestType() + "|" + t->get_Status());
  return out;
}

// One scenario: act works on a freshly read list, and afterReopen is what Tests must give from
// another list once the project has been reopened.
struct TestCase {
  const char* name;
  std::function<void(TestItemList&)> act;
  std::vector<std::string> afterReopen;
};

class TestItemLists : public ItemProject, public ::testing::WithParamInterface<TestCase> {};

// Saves a test with fixed class, type and status, so an added "Login works" reads back as "2|Login
// works|Unit|Pass". The ASSERT macros need a function returning void, and a failed one leaves just
// this helper: the caller goes on with its next statement.
void AddTest(TestItemList& list, const std::string& name) {
  com::ComPtr<_TestItem> t = list.AddNew();
  ASSERT_TRUE(t) << list.GetLastError();
  t->put_Name(name);
  t->put_Class(2);
  t->put_TestType("Unit");
  t->put_Status("Pass");
  ASSERT_TRUE(t->Update()) << t->GetLastError();
}

// The list handed to act is a temporary that lives until the end of that statement. The list
// compared is built after Reopen, so a change that act made in memory but did not store would show
// up as a difference.
TEST_P(TestItemLists, KeepWhatWasDoneAcrossAReopen) {
  GetParam().act(*ListOf<TestItemList>(Req(0)));
  Reopen();
  EXPECT_EQ(Tests(*ListOf<TestItemList>(Req(0))), GetParam().afterReopen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestItemLists,
    ::testing::Values(
        TestCase{"added", [](TestItemList& l) { AddTest(l, "Login works"); }, {"2|Login works|Unit|Pass"}},
        TestCase{"renamed_keeps_its_handle_and_is_deleted_by_it",
                 [](TestItemList& l) {
                   AddTest(l, "Login works");
                   AddTest(l, "Logout works");
                   com::ComPtr<_TestItem> t = l.GetAt(0);
                   // The handle is taken before the rename and used after it. Slot 0 is "Login
                   // works"; it is saved as "Log in works", must still answer the same handle, and
                   // is then deleted by that handle, which leaves "Logout works".
                   const int32_t handle = t->get_TLAID();
                   t->put_Name("Log in works");
                   ASSERT_TRUE(t->Update());
                   EXPECT_EQ(t->get_TLAID(), handle);
                   EXPECT_TRUE(l.DeleteByTLAID(handle)) << l.GetLastError();
                 },
                 {"2|Logout works|Unit|Pass"}},
        TestCase{"a_handle_of_no_test_deletes_nothing",
                 [](TestItemList& l) {
                   AddTest(l, "Login works");
                   // The key is well formed but belongs to no test. The answer is False with an
                   // empty error text, which is how a caller tells "nothing found" from a failed
                   // deletion.
                   EXPECT_FALSE(l.DeleteByTLAID(IDFuctory::NewTLAID(TypeTest, std::string("1##0##none"))));
                   EXPECT_EQ(l.GetLastError(), "");
                 },
                 {"2|Login works|Unit|Pass"}}),
    [](const ::testing::TestParamInfo<TestCase>& info) { return std::string(info.param.name); });

// Renders each assignment as name|role|expected hours|actual hours|percent|start|end. The first
// ten characters of the formatted date are the day, as in 2024-03-04, so a time of day would not
// affect the comparison.
std::vector<std::string> Assignments(MemberItemList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (auto m = list.GetAt(i))
      out.push_back(m->get_Name() + "|" + m->get_Role() + "|" + std::to_string(m->get_ExpectedHours()) + "|" +
                    std::to_string(m->get_ActualHours()) + "|" + std::to_string(m->get_PercentComplete()) + "|" +
                    valdo::com::FormatOleDate(m->get_DateStart()).substr(0, 10) + "|" +
                    valdo::com::FormatOleDate(m->get_DateEnd()).substr(0, 10));
  return out;
}

// Looks at the defaults of a new assignment before overwriting them: no time spent, and a start
// date that is set and equal to the end date. The fixed values then give every saved row the tail
// "16|4|25|2024-03-04|2024-03-08", which the expected texts repeat.
void Assign(MemberItemList& list, const std::string& name, const std::string& role) {
  com::ComPtr<_MemberItem> m = list.AddNew(name);
  ASSERT_TRUE(m) << list.GetLastError();
  EXPECT_EQ(m->get_Time(), 0);
  EXPECT_GT(m->get_DateStart(), 0);
  EXPECT_EQ(m->get_DateStart(), m->get_DateEnd());
  m->put_Role(role);
  m->put_ExpectedHours(16);
  m->put_ActualHours(4);
  m->put_PercentComplete(25);
  m->put_DateStart(valdo::com::OleDateFromParts(2024, 3, 4));
  m->put_DateEnd(valdo::com::OleDateFromParts(2024, 3, 8));
  ASSERT_TRUE(m->Update()) << m->GetLastError();
}

struct AssignmentCase {
  const char* name;
  std::function<void(MemberItemList&)> act;
  std::vector<std::string> afterReopen;
};

class MemberItemLists : public ItemProject, public ::testing::WithParamInterface<AssignmentCase> {};

// Follows the same path as the test items: act on one list, reopen, and compare with a list built
// anew for the same element.
TEST_P(MemberItemLists, KeepWhatWasDoneAcrossAReopen) {
  GetParam().act(*ListOf<MemberItemList>(Req(0)));
  Reopen();
  EXPECT_EQ(Assignments(*ListOf<MemberItemList>(Req(0))), GetParam().afterReopen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemberItemLists,
    ::testing::Values(
        AssignmentCase{"added_with_role_effort_and_dates", [](MemberItemList& l) { Assign(l, "Ann", "Reviewer"); },
                       {"Ann|Reviewer|16|4|25|2024-03-04|2024-03-08"}},
        AssignmentCase{"deleted_by_index_after_another_deletion",
                       [](MemberItemList& l) {
                         Assign(l, "Ann", "Reviewer");
                         Assign(l, "Bob", "Author");
                         Assign(l, "Cid", "Tester");
                         // Indexes name slots, and a deletion does not move the slots behind it.
                         // With Ann, Bob and Cid in slots 0, 1 and 2, deleting 0 and then 2
                         // removes Ann and Cid and leaves Bob. If the list closed up after the
                         // first deletion, index 2 would no longer name Cid.
                         ASSERT_TRUE(l.Delete(0));
                         ASSERT_TRUE(l.Delete(2));
                       },
                       {"Bob|Author|16|4|25|2024-03-04|2024-03-08"}},
        AssignmentCase{"deleted_by_name_and_role",
                       [](MemberItemList& l) {
                         Assign(l, "Ann", "Reviewer");
                         Assign(l, "Ann", "Author");
                         // Ann holds two roles, so the name alone does not pick an assignment:
                         // name and role together do, and the Author row stays. The next call
                         // matches no row and still answers True, unlike DeleteByName of the file
                         // list, which answers False for an unknown address.
                         EXPECT_TRUE(l.DeleteByName("Ann", "Reviewer"));
                         EXPECT_TRUE(l.DeleteByName("Nobody", "Author"));
                       },
                       {"Ann|Author|16|4|25|2024-03-04|2024-03-08"}}),
    [](const ::testing::TestParamInfo<AssignmentCase>& info) { return std::string(info.param.name); });

// notes is the raw text given to Parse, bracketed the answer expected from it, and fields the
// parts it must fill in, joined by "|".
struct HeadLineCase {
  const char* name;
  const char* notes;
  bool bracketed;
  const char* fields;  // name|file ID|registered|note
};

class HeadLines : public ::testing::TestWithParam<HeadLineCase> {};

// The parts are compared whatever Parse answers, because a refused text must still arrive whole in
// the note. A registered date of 0 stands for no date and is written as "0"; other dates go
// through FormatTime, which brings both accepted spellings to one form.
TEST_P(HeadLines, ReadAsTheirFormSays) {
  FileHeadLine::Parts parts;
  EXPECT_EQ(FileHeadLine::Parse(GetParam().notes, parts), GetParam().bracketed);
  const std::string registered = parts.registered == 0 ? "0" : FileHeadLine::FormatTime(parts.registered);
  EXPECT_EQ(parts.name + "|" + parts.fileID + "|" + registered + "|" + parts.note, GetParam().fields);
}

// The head line counts as bracketed only when a line end follows it: without "\r\n" the complete
// text becomes the note and the other parts stay empty. An unreadable date or missing fields do
// not make it fail; "[Spec]\r\nx" gives the name Spec, an empty file ID, date 0 and note x. The
// numeric month 03 is read as the same date as Mar.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeadLines,
    ::testing::Values(
        HeadLineCase{"full", "[Spec][D-12][2024/Mar/05 14:07:09]\r\nsee chapter 2", true,
                     "Spec|D-12|2024/Mar/05 14:07:09|see chapter 2"},
        HeadLineCase{"numeric_date", "[Spec][D-12][2024/03/05 14:07:09]\r\n", true, "Spec|D-12|2024/Mar/05 14:07:09|"},
        HeadLineCase{"no_date", "[Spec][D-12][yesterday]\r\nx", true, "Spec|D-12|0|x"},
        HeadLineCase{"fewer_fields", "[Spec]\r\nx", true, "Spec||0|x"},
        HeadLineCase{"no_line_end", "[Spec][D-12][2024/Mar/05 14:07:09]", false,
                     "||0|[Spec][D-12][2024/Mar/05 14:07:09]"},
        HeadLineCase{"not_bracketed", "Spec\r\nx", false, "||0|Spec\r\nx"}),
    [](const ::testing::TestParamInfo<HeadLineCase>& info) { return std::string(info.param.name); });

// The reverse of the "full" case above: the month is written by name and "\r\n" parts the head
// line from the note. That line end has to be written, since Parse does not recognise a head line
// without it.
TEST(HeadLine, FormatsAsItReads) {
  FileHeadLine::Parts parts{"Spec", "D-12", valdo::com::OleDateFromParts(2024, 3, 5, 14, 7, 9), "note"};
  EXPECT_EQ(FileHeadLine::Format(parts), "[Spec][D-12][2024/Mar/05 14:07:09]\r\nnote");
}

class FileItems : public OnBackends<ItemProject> {};

// Takes one entry through its life on each back end: added, saved, read back, matched against the
// file on disk, deleted, and found gone after a second reopen.
TEST_P(FileItems, AreAddedReadBackCheckedForChangesAndDeleted) {
  const std::string path = (valdo::testsupport::SandboxDir() / "spec.txt").string();
  // The stream is a temporary, so the file is written out and closed at the end of this statement,
  // before its size is asked for. The text is 12 characters long, the number get_Size must answer
  // below.
  std::ofstream(path) << "twelve bytes";
  {
    auto list = ListOf<FileItemList>(Req(0));
    com::ComPtr<_FileItem> f = list->AddNew();
    // A new entry starts with a made-up address, which the test replaces with the real path before
    // saving.
    EXPECT_EQ(f->get_Address(), "FileItem1");
    f->put_Address(path);
    f->put_Name("Spec");
    f->put_FileID("D-12");
    f->put_Note("see chapter 2");
    ASSERT_TRUE(f->Update()) << f->GetLastError();
    // The first successful Update turns a new entry into a stored one, and IsNew must follow at
    // once, without the list being read again.
    EXPECT_FALSE(f->IsNew());
  }
  Reopen();
  auto list = ListOf<FileItemList>(Req(0));
  ASSERT_EQ(list->Count(), 1);
  com::ComPtr<_FileItem> f = list->GetAt(0);
  EXPECT_EQ(f->get_Address() + "|" + f->get_Name() + "|" + f->get_FileID() + "|" + f->get_Note(),
            path + "|Spec|D-12|see chapter 2");
  EXPECT_EQ(f->get_Size(), 12);
  // DeleteByName of this list compares the address and not the name: the entry is called "Spec",
  // yet it is the path that removes it. An address that is not there gives False with no error
  // text.
  EXPECT_FALSE(list->DeleteByName("/no/such/file"));
  EXPECT_EQ(list->GetLastError(), "");
  EXPECT_TRUE(list->DeleteByName(path));
  // The deleted entry leaves an empty slot in the list object. That the row itself is gone is
  // shown after the reopen, by the count of a new list.
  EXPECT_FALSE(list->GetAt(0));
  Reopen();
  EXPECT_EQ(ListOf<FileItemList>(Req(0))->Count(), 0);
}

// A second entry with the same key, which the tool refuses, and the message key it gives.
struct DuplicateCase {
  const char* name;
  std::function<std::pair<bool, std::string>(int32_t elementId)> addTwice;  // the second Update and its error
  const char* message;
};

// Saves first and reads the error afterwards from the same item, since the text belongs to that
// Update. The answer is kept in a local so the order stays plain.
template <class Item>
std::pair<bool, std::string> Outcome(Item& item) {
  const bool saved = item.Update();
  return {saved, item.GetLastError()};
}

class Duplicates : public ItemProject, public ::testing::WithParamInterface<DuplicateCase> {};

// addTwice checks its own first save, so a False answer here can be put down to the second one.
// The error is compared as a whole and must be the bare message key.
TEST_P(Duplicates, AreRefusedWithTheirMessageKey) {
  const auto [saved, error] = GetParam().addTwice(Req(0));
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, GetParam().message);
}

// Each kind has its own idea of sameness: name and class for a test, name and role for a member,
// the address for a file. The second test leaves type and status unset, and the second member
// leaves its hours unset, and both are still refused, so those fields do not take part. The file
// address need not exist on disk for the first save to succeed.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Duplicates,
    ::testing::Values(
        DuplicateCase{"test_of_the_same_name_and_class",
                      [](int32_t id) {
                        auto list = ListOf<TestItemList>(id);
                        AddTest(*list, "Login works");
                        com::ComPtr<_TestItem> t = list->AddNew();
                        t->put_Name("Login works");
                        t->put_Class(2);
                        return Outcome(*t);
                      },
                      "MSG:720"},
        DuplicateCase{"member_in_the_same_role",
                      [](int32_t id) {
                        auto list = ListOf<MemberItemList>(id);
                        Assign(*list, "Ann", "Reviewer");
                        com::ComPtr<_MemberItem> m = list->AddNew("Ann");
                        m->put_Role("Reviewer");
                        return Outcome(*m);
                      },
                      "MSG:566"},
        DuplicateCase{"file_of_the_same_address",
                      [](int32_t id) {
                        auto list = ListOf<FileItemList>(id);
                        com::ComPtr<_FileItem> first = list->AddNew();
                        first->put_Address("/no/such/spec.txt");
                        EXPECT_TRUE(first->Update()) << first->GetLastError();
                        com::ComPtr<_FileItem> f = list->AddNew();
                        f->put_Address("/no/such/spec.txt");
                        return Outcome(*f);
                      },
                      "MSG:562"}),
    [](const ::testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.name); });

// An item read again after its sibling's key was changed outside saves that sibling's old key:
// the stale handle of the old read still held it, and the save, though stored, answered False.
struct StaleKeyCase {
  const char* name;
  // Adds two items of the keys "A" and "B" to the requirement's list.
  std::function<void(int32_t elementId)> addTwo;
  // The outside change of "B" into "C", to which the element's condition is added.
  std::string renameOutside;
  // Reads the list again, gives "A" the key "B" and saves it: the answer, its error and
  // whether the handle stayed.
  std::function<std::tuple<bool, std::string, bool>(int32_t elementId)> rekey;
  // The keys the list reads, in order.
  std::function<std::vector<std::string>(int32_t elementId)> keys;
};

// Builds the case for one kind of item from a getter and a setter of its key. List and Item must
// be named at the call, because List appears in no parameter, and with Item given the capture-free
// lambdas can convert to the plain function pointers. The inner lambdas copy those pointers and so
// do not depend on this call after it returns.
template <class List, class Item>
StaleKeyCase StaleKey(const char* name, std::function<void(int32_t)> addTwo, std::string renameOutside,
                      std::string (*key)(Item&), void (*put)(Item&, const std::string&)) {
  auto rekey = [key, put](int32_t elementId) -> std::tuple<bool, std::string, bool> {
    auto list = ListOf<List>(elementId);
    for (int32_t i = 0; i < list->Count(); ++i) {
      auto item = list->GetAt(i);
      if (!item || key(*item) != "A") continue;
      // Remembered before the key changes, so that the comparison after Update shows whether the
      // item kept its identity under the new key.
      const int32_t handle = item->get_TLAID();
      put(*item, "B");
      const bool saved = item->Update();
      return {saved, item->GetLastError(), item->get_TLAID() == handle};
    }
    // Reached when no item has the key "A". The empty result carries False for both answers, so
    // the test body reports the case as failed as well.
    ADD_FAILURE() << "no item A";
    return {};
  };
  auto keys = [key](int32_t elementId) {
    std::vector<std::string> out;
    auto list = ListOf<List>(elementId);
    for (int32_t i = 0; i < list->Count(); ++i) out.push_back(key(*list->GetAt(i)));
    // The order in which the rows are read is not part of the check. Sorting lets the caller
    // compare with a fixed {"B", "C"}.
    std::sort(out.begin(), out.end());
    return out;
  };
  return {name, std::move(addTwo), std::move(renameOutside), rekey, keys};
}

class StaleKeys : public ItemProject, public ::testing::WithParamInterface<StaleKeyCase> {};

// The keys go from A and B to A and C by the outside change, and then to B and C by the save. That
// save must be clean in all three respects: answered True, no error text, and the same handle as
// before. The reopened list proves that neither row was lost or merged.
TEST_P(StaleKeys, AnItemReadAgainSavesAKeyAStaleHandleHeld) {
  const StaleKeyCase& c = GetParam();
  c.addTwo(Req(0));
  // The statement changes the table directly and not through an item, so the handles made by
  // addTwo are not told of the new key. Each renameOutside already ends in a where clause, which
  // is why the element's condition can be appended with "and".
  Repository().Execute(c.renameOutside + " and Object_ID = " + std::to_string(Req(0)));
  const auto [saved, error, sameHandle] = c.rekey(Req(0));
  EXPECT_TRUE(saved) << error;
  EXPECT_EQ(error, "");
  EXPECT_TRUE(sameHandle);
  Reopen();
  EXPECT_EQ(c.keys(Req(0)), (std::vector<std::string>{"B", "C"}));
}

// Both members share the role Reviewer and both tests the same class, so the item's name alone
// decides whether two keys are equal. Renaming B outside therefore really frees that key for A.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StaleKeys,
    ::testing::Values(
        StaleKey<TestItemList, _TestItem>(
            "test",
            [](int32_t id) {
              auto list = ListOf<TestItemList>(id);
              AddTest(*list, "A");
              AddTest(*list, "B");
            },
            "update t_objecttests set Test = 'C' where Test = 'B'", [](_TestItem& t) { return t.get_Name(); },
            [](_TestItem& t, const std::string& k) { t.put_Name(k); }),
        StaleKey<MemberItemList, _MemberItem>(
            "member",
            [](int32_t id) {
              auto list = ListOf<MemberItemList>(id);
              Assign(*list, "A", "Reviewer");
              Assign(*list, "B", "Reviewer");
            },
            "update t_objectresource set Resource = 'C' where Resource = 'B'",
            [](_MemberItem& m) { return m.get_Name(); }, [](_MemberItem& m, const std::string& k) { m.put_Name(k); }),
        StaleKey<FileItemList, _FileItem>(
            "file",
            [](int32_t id) {
              auto list = ListOf<FileItemList>(id);
              for (const char* address : {"A", "B"}) {
                com::ComPtr<_FileItem> f = list->AddNew();
                f->put_Address(address);
                ASSERT_TRUE(f->Update()) << f->GetLastError();
              }
            },
            "update t_objectfiles set FileName = 'C' where FileName = 'B'",
            [](_FileItem& f) { return f.get_Address(); }, [](_FileItem& f, const std::string& k) { f.put_Address(k); })),
    [](const ::testing::TestParamInfo<StaleKeyCase>& info) { return std::string(info.param.name); });

// A new item saved as a part of a batch that rolls back: its entry stood for a row gone with
// the batch, and the save repeated after the refused one said the object no longer exists.
struct RefusedCase {
  // newItem gives back an item that is filled in but not yet saved. It is typed as IDispatch so
  // that one test body can serve all three kinds by calling their methods by name.
  const char* name;
  std::function<com::ComPtr<com::IDispatch>(int32_t elementId)> newItem;
  std::function<int32_t(int32_t elementId)> count;
};

// Builds a new list at each call, so the number comes from what is stored at that moment and not
// from an earlier list.
template <class List>
int32_t CountOf(int32_t elementId) {
  return ListOf<List>(elementId)->Count();
}

class RefusedSaves : public ItemProject, public ::testing::WithParamInterface<RefusedCase> {};

// Saves the same object twice: first inside a batch that is dropped, then on its own. The first
// Update answers True although its row does not last, so the object must not go on believing it is
// stored, or the second save would look for a row that is no longer there.
TEST_P(RefusedSaves, ANewItemSavedAgainAfterItsBatchRolledBackIsStored) {
  const RefusedCase& c = GetParam();
  com::ComPtr<com::IDispatch> item = c.newItem(Req(0));
  ASSERT_TRUE(item);
  {
    // Nothing commits this batch, so leaving the block rolls it back together with the save made
    // inside it. The block has to end before the count is taken.
    SaveBatch refused;
    ASSERT_TRUE(com::CallMethod(item.Get(), "Update").ToBool());
  }
  EXPECT_EQ(c.count(Req(0)), 0) << "the batch rolled back";
  EXPECT_TRUE(com::CallMethod(item.Get(), "Update").ToBool()) << com::CallMethod(item.Get(), "GetLastError").ToString();
  Reopen();
  EXPECT_EQ(c.count(Req(0)), 1);
}

// In each case the list is a temporary that the lambda gives up once AddNew has returned, so the
// item must be able to save itself, twice, while the caller holds no list.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedSaves,
    ::testing::Values(
        RefusedCase{"test",
                    [](int32_t id) {
                      com::ComPtr<_TestItem> t = ListOf<TestItemList>(id)->AddNew();
                      t->put_Name("Login works");
                      return com::ComPtr<com::IDispatch>(t);
                    },
                    CountOf<TestItemList>},
        RefusedCase{"member",
                    [](int32_t id) {
                      com::ComPtr<_MemberItem> m = ListOf<MemberItemList>(id)->AddNew("Ann");
                      m->put_Role("Reviewer");
                      return com::ComPtr<com::IDispatch>(m);
                    },
                    CountOf<MemberItemList>},
        RefusedCase{"file",
                    [](int32_t id) {
                      com::ComPtr<_FileItem> f = ListOf<FileItemList>(id)->AddNew();
                      f->put_Address("/no/such/spec.txt");
                      return com::ComPtr<com::IDispatch>(f);
                    },
                    CountOf<FileItemList>}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

class ListGetters : public OnBackends<ItemProject> {};

// Two calls must give two objects, and the second must be filled from the stored state. The
// comment is only added, with no Update, and the next list already counts it.
TEST_P(ListGetters, HandOutNewFilledListsOrNoneWithTheListsReason) {
  auto requirement = RequirementOf(Req(0));
  com::ComPtr<_CommentItemList> comments = requirement->GetCommentItemList();
  ASSERT_TRUE(comments);
  ASSERT_TRUE(comments->AddNew());
  com::ComPtr<_CommentItemList> again = requirement->GetCommentItemList();
  EXPECT_NE(again.Get(), comments.Get());
  EXPECT_EQ(again->Count(), 1);
  EXPECT_TRUE(requirement->GetReferenceList());
  EXPECT_TRUE(requirement->GetMemberItemList());
  EXPECT_TRUE(requirement->GetTestItemList());
  EXPECT_TRUE(requirement->GetFileItemList());

  // Removes the element's row while the requirement object is still held. The getter then has
  // nothing to fill a list from: it answers null, and the reason can be read from the requirement
  // itself.
  Repository().Execute("delete from t_object where Object_ID = " + std::to_string(Req(0)));
  EXPECT_FALSE(requirement->GetCommentItemList());
  EXPECT_NE(requirement->GetLastError(), "");
}

}  // namespace
}  // namespace tessaly::testing

namespace tessaly::testing {
namespace {

class AssignmentsOfTheTool : public OnBackends<ItemProject> {};

// Assignments made in the tool list with their member and role; deleting by index after
// another deletion removes the assignment of that slot.
TEST_P(AssignmentsOfTheTool, ListAndDeleteByIndexAfterAnotherDeletion) {
  // The rows are made through the tool's own resource collection and not through MemberItemList,
  // so the list has to find and identify assignments it did not create.
  auto resources = Repository().GetElementByID(Req(0))->get_Resources();
  for (const char* name : {"Ann", "Bob", "Cid"}) {
    auto r = resources->AddNew(name, "").As<tool::IResource>();
    r->put_Role("Reviewer");
    ASSERT_TRUE(r->Update());
  }
  auto list = ListOf<MemberItemList>(Req(0));
  ASSERT_EQ(list->Count(), 3);
  // The handle leads back to a key made of element ID, member and role joined by "##". For an
  // element with ID 7, slot 1 would give "7##Bob##Reviewer".
  EXPECT_EQ(IDFuctory::GetTLID(list->GetAt(1)->get_TLAID()).ToString(), std::to_string(Req(0)) + "##Bob##Reviewer");
  ASSERT_TRUE(list->Delete(0)) << list->GetLastError();
  ASSERT_TRUE(list->Delete(2)) << list->GetLastError();
  Reopen();
  auto again = ListOf<MemberItemList>(Req(0));
  ASSERT_EQ(again->Count(), 1);
  EXPECT_EQ(again->GetAt(0)->get_Name() + "|" + again->GetAt(0)->get_Role(), "Bob|Reviewer");
}


// GoogleTest runs a TEST_P body only for an instantiated suite, so each fixture built on
// OnBackends needs such a line; a new one must be added here too.
VALDO_ON_BOTH_BACKENDS(FileItems);


VALDO_ON_BOTH_BACKENDS(ListGetters);


VALDO_ON_BOTH_BACKENDS(AssignmentsOfTheTool);

}  // namespace
}  // namespace tessaly::testing
