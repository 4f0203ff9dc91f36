// Comments as note elements linked to their requirement, over a project file of the stand-in.
#include <gtest/gtest.h>

#include <functional>

#include "attached/commentitem.h"
#include "attached/tests/attachedfixture.h"
#include "package/tests/treebackends.h"
#include "modeltool/connector.h"

namespace tessaly::testing {
namespace {

namespace com = valdo::com;

using Comments = com::ComPtr<CommentItemList>;

// Makes a new list at each call, which lets tests compare two lists over the same requirement. A
// failed Initialize is reported, but the test goes on with the list.
Comments CommentsOf(int32_t elementId) {
  auto list = com::MakeCom<CommentItemList>();
  EXPECT_TRUE(list->Initialize(elementId)) << list->GetLastError();
  return list;
}

// The filled slots as "user|detail|flag" each.
std::vector<std::string> ShownComments(CommentItemList& list) {
  // Emptied slots are skipped, so a deleted comment leaves no entry. A saved private comment shows
  // as "ann|Too vague|0".
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (auto c = list.GetAt(i)) out.push_back(c->get_User() + "|" + c->get_Detail() + "|" + std::to_string(c->get_StatusFlag()));
  return out;
}

// The assertions return from this helper alone; after a failure the calling test still runs on.
void Write(CommentItemList& list, const std::string& user, const std::string& detail) {
  com::ComPtr<_CommentItem> c = list.AddNew();
  ASSERT_TRUE(c) << list.GetLastError();
  c->put_User(user);
  c->put_Detail(detail);
  ASSERT_TRUE(c->Update()) << c->GetLastError();
}

// One row of the reopen test: what to do to the comments, what must be shown afterwards, and how
// many notes must remain.
struct CommentCase {
  const char* name;
  std::function<void(CommentItemList&)> act;
  std::vector<std::string> afterReopen;
  int notes;  // note elements left in the project
};

class CommentLists : public AttachedProject, public ::testing::WithParamInterface<CommentCase> {};

// Reopening starts the handles and the identity map again, so the second list can show only what
// was really stored, not items still in memory.
TEST_P(CommentLists, KeepWhatWasDoneAcrossAReopen) {
  const int32_t req = Req(0);
  GetParam().act(*CommentsOf(req));
  Reopen();
  auto again = CommentsOf(req);
  EXPECT_EQ(ShownComments(*again), GetParam().afterReopen);
  // Notes are counted in the whole project and links from this requirement. Expecting the same
  // number for both shows that a deletion leaves neither a note without its link nor a link
  // without its note.
  EXPECT_EQ(CountOf("select Object_ID from t_object where Object_Type = 'Note'"), GetParam().notes);
  EXPECT_EQ(CountOf("select Connector_ID from t_connector where Connector_Type = 'NoteLink' and Start_Object_ID = " +
                    std::to_string(req)),
            GetParam().notes);
}

// The first case shows that AddNew alone already stores a note, with empty user and detail and
// flag 0. The others change or delete comments and check the slots as well as the stored result.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommentLists,
    ::testing::Values(
        CommentCase{"added_without_update_is_an_empty_private_note",
                    [](CommentItemList& l) { ASSERT_TRUE(l.AddNew()); }, {"||0"}, 1},
        CommentCase{"added_and_saved",
                    [](CommentItemList& l) { Write(l, "ann", "Too vague"); }, {"ann|Too vague|0"}, 1},
        CommentCase{"changed",
                    [](CommentItemList& l) {
                      // Saves once and then edits the item taken from the slot, so the second
                      // Update must change the existing note: one note is expected, not two.
                      Write(l, "ann", "Too vague");
                      com::ComPtr<_CommentItem> c = l.GetAt(0);
                      c->put_Detail("Clear now");
                      c->put_User("bob");
                      ASSERT_TRUE(c->Update()) << c->GetLastError();
                    },
                    {"bob|Clear now|0"}, 1},
        CommentCase{"deleted_by_index",
                    [](CommentItemList& l) {
                      Write(l, "ann", "first");
                      Write(l, "bob", "second");
                      ASSERT_TRUE(l.Delete(0)) << l.GetLastError();
                      // The deletion leaves two slots, and the first answers no object without
                      // setting an error, unlike an index outside the slots.
                      EXPECT_EQ(l.Count(), 2);
                      EXPECT_FALSE(l.GetAt(0));
                      EXPECT_EQ(l.GetLastError(), "");
                    },
                    {"bob|second|0"}, 1},
        CommentCase{"deleted_by_handle",
                    [](CommentItemList& l) {
                      Write(l, "ann", "first");
                      Write(l, "bob", "second");
                      // Deletes the second comment by its handle; the first must keep its slot.
                      ASSERT_TRUE(l.DeleteByTLAID(l.GetAt(1)->get_TLAID())) << l.GetLastError();
                      EXPECT_TRUE(l.GetAt(0));
                    },
                    {"ann|first|0"}, 1}),
    [](const ::testing::TestParamInfo<CommentCase>& info) { return std::string(info.param.name); });

class CommentBehaviour : public OnBackends<AttachedProject> {};

TEST_P(CommentBehaviour, IsANoteInTheRequirementsPackageLinkedFromTheRequirement) {
  auto list = CommentsOf(Req(0));
  com::ComPtr<_CommentItem> c = list->AddNew();
  ASSERT_TRUE(c);
  // The comment's handle leads to the element id of its note, which gives access to the stored
  // element itself.
  auto note = Repository().GetElementByID(IDFuctory::GetTLID(c->get_TLAID()).ToInt32());
  auto requirement = Repository().GetElementByID(Req(0));
  EXPECT_EQ(note->get_Type(), "Note");
  EXPECT_EQ(note->get_Name(), "");
  EXPECT_EQ(note->get_ParentID(), Req(0));
  EXPECT_EQ(note->get_PackageID(), requirement->get_PackageID());
  // In the result text each value ends with "|" and each row with ";", so this expects exactly one
  // link, running from the requirement to the note.
  EXPECT_EQ(Rows("select Direction, Start_Object_ID, End_Object_ID from t_connector where Connector_Type = 'NoteLink'"),
            "Source -> Destination|" + std::to_string(Req(0)) + "|" + std::to_string(note->get_ElementID()) + "|;");
  EXPECT_EQ(c->get_RequirementTlaid(), IDFuctory::NewTLAID(TypeRequirement, Req(0)));
  // Any flag other than 0 or 1 shows what is stored. The stereotype "Public" keeps just that the
  // comment is public, so the live object still answers 7, while the one read after reopening
  // answers 1.
  c->put_StatusFlag(7);
  ASSERT_TRUE(c->Update());
  EXPECT_EQ(Repository().GetElementByID(note->get_ElementID())->get_Stereotype(), "Public");
  EXPECT_EQ(c->get_StatusFlag(), 7);
  EXPECT_EQ(CommentsOf(Req(0))->GetAt(0)->get_StatusFlag(), 7) << "the same object from the identity map";
  Reopen();
  EXPECT_EQ(CommentsOf(Req(0))->GetAt(0)->get_StatusFlag(), 1);
}

TEST_P(CommentBehaviour, APublicCommentHasOneIssueNamedWithItsNoteUntilItIsDeleted) {
  auto list = CommentsOf(Req(0));
  com::ComPtr<_CommentItem> c = list->AddNew();
  c->put_User("ann");
  c->put_Detail("Too vague");
  c->put_StatusFlag(1);
  ASSERT_TRUE(c->Update()) << c->GetLastError();
  // The note's GUID is taken before the reopen, because the handle used to reach it belongs to the
  // open project.
  const std::string guid = Repository().GetElementByID(IDFuctory::GetTLID(c->get_TLAID()).ToInt32())->get_ElementGUID();
  Reopen();
  // Two further lists are filled on purpose: reading a public comment again must not add a second
  // issue. The query below expects a single row.
  CommentsOf(Req(0));
  CommentsOf(Req(0));
  EXPECT_EQ(Rows("select Problem, ProblemType, ReportedBy, ProblemNotes from t_objectproblems where Object_ID = " +
                 std::to_string(Req(0))),
            guid + "|Issue|ann|Too vague|;");
  auto again = CommentsOf(Req(0));
  // Deleting the comment must take its issue along, which the empty problem table then shows.
  ASSERT_TRUE(again->Delete(0)) << again->GetLastError();
  EXPECT_EQ(CountOf("select ProblemID from t_objectproblems"), 0);
}

// The second list is filled while the first holds an edited item. It must receive that same object
// from the identity map, so the edit is visible without having been saved; a separate copy would
// answer "saved".
TEST_P(CommentBehaviour, TwoListsShareTheirItemsAndAnUnsavedEdit) {
  Write(*CommentsOf(Req(1)), "ann", "saved");
  auto first = CommentsOf(Req(1));
  first->GetAt(0)->put_Detail("not saved yet");
  auto second = CommentsOf(Req(1));
  EXPECT_EQ(first->GetAt(0).Get(), second->GetAt(0).Get());
  EXPECT_EQ(second->GetAt(0)->get_Detail(), "not saved yet");
}

// With one slot, -1 and 1 are the nearest indexes outside on either side. The error text is
// checked before Count is called, since Count clears it.
TEST_P(CommentBehaviour, GetAtOutsideTheSlotsLogsAndKeepsTheSubscriptError) {
  CapturedDebugOutput log;
  Write(*CommentsOf(Req(0)), "ann", "one");
  auto list = CommentsOf(Req(0));
  for (int32_t index : {-1, 1}) {
    EXPECT_FALSE(list->GetAt(index));
    EXPECT_EQ(list->GetLastError(), "Subscript out of range");
  }
  EXPECT_TRUE(AnyLineContains(log.lines, "CommentItemList::GetAt ErrHandler [9][Subscript out of range]"));
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetLastError(), "") << "Count clears the last error";
  // Delete checks its index too and logs the same error number under its own name.
  EXPECT_FALSE(list->Delete(5));
  EXPECT_TRUE(AnyLineContains(log.lines, "CommentItemList::Delete ErrHandler [9]"));
}

// The link here runs from the note to the requirement, the reverse of what AddNew draws. Listing
// accepts it, but Delete answers false with "not match link".
TEST_P(CommentBehaviour, ALinkDrawnFromTheNoteListsTheCommentButDoesNotDeleteIt) {
  auto note = AddToolElement(Package(0), "", "Note", Req(0));
  auto link = Repository().GetElementByID(note->get_ElementID())->get_Connectors()->AddNew("", "NoteLink")
                  .As<tool::IConnector>();
  link->put_Direction("Source -> Destination");
  link->put_ClientID(note->get_ElementID());
  link->put_SupplierID(Req(0));
  ASSERT_TRUE(link->Update());
  auto list = CommentsOf(Req(0));
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(IDFuctory::GetTLID(list->GetAt(0)->get_TLAID()).ToInt32(), note->get_ElementID());
  EXPECT_FALSE(list->Delete(0));
  EXPECT_EQ(list->GetLastError(), "not match link");
}

// The parent is changed directly in the table, behind the list's back. The note is no longer under
// the requirement but still in its package, and the deletion must find it there.
TEST_P(CommentBehaviour, ANoteMovedIntoThePackageIsStillDeleted) {
  auto list = CommentsOf(Req(0));
  com::ComPtr<_CommentItem> c = list->AddNew();
  const int32_t noteId = IDFuctory::GetTLID(c->get_TLAID()).ToInt32();
  Repository().Execute("update t_object set ParentID = 0 where Object_ID = " + std::to_string(noteId));
  EXPECT_TRUE(list->DeleteByTLAID(c->get_TLAID())) << list->GetLastError();
  EXPECT_EQ(CountOf("select Object_ID from t_object where Object_ID = " + std::to_string(noteId)), 0);
}

// Here the note leaves the requirement and its package as well. The element still exists in the
// other package, but the deletion does not look there and reports "not match item".
TEST_P(CommentBehaviour, ANoteThatIsGoneAnswersNotMatchItem) {
  auto list = CommentsOf(Req(0));
  com::ComPtr<_CommentItem> c = list->AddNew();
  const int32_t noteId = IDFuctory::GetTLID(c->get_TLAID()).ToInt32();
  Repository().Execute("update t_object set ParentID = 0, Package_ID = " + std::to_string(Package(1)) +
                       " where Object_ID = " + std::to_string(noteId));
  EXPECT_FALSE(list->DeleteByTLAID(c->get_TLAID()));
  EXPECT_EQ(list->GetLastError(), "not match item");
}

// The GUID source may answer nothing; the lookup by that GUID must then not pick up some other
// element (here one whose GUID is empty) and link it as a comment.
TEST_P(CommentBehaviour, AnEmptyGeneratedGuidAddsNothing) {
  auto stray = AddToolElement(Package(0), "stray", "Class");
  // Gives an unrelated element an empty GUID, so a lookup with the empty generated GUID would have
  // something wrong to find.
  Repository().Execute("update t_object set tl_guid = '' where Object_ID = " + std::to_string(stray->get_ElementID()));
  CommentItemList::GuidSource previous = CommentItemList::ReplaceGuidSource([] { return std::string(); });
  auto list = CommentsOf(Req(0));
  CapturedDebugOutput log;
  EXPECT_FALSE(list->AddNew());
  // Restored before the remaining checks, so the replaced source does not reach other tests. The
  // check above does not end the test when it fails, so this line is still reached.
  CommentItemList::ReplaceGuidSource(previous);
  EXPECT_EQ(list->GetLastError(), "GUID Format Error.");
  EXPECT_TRUE(AnyLineContains(log.lines, "CommentItemList::AddNew ErrHandler [999][GUID Format Error.]"));
  // The failed call must leave nothing behind: no slot in the list, no note and no link in the
  // project.
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(CountOf("select Object_ID from t_object where Object_Type = 'Note'"), 0);
  EXPECT_EQ(CountOf("select Connector_ID from t_connector where Connector_Type = 'NoteLink'"), 0);
}


// Runs each CommentBehaviour test on both backends; the reopen cases above are instantiated
// separately.
VALDO_ON_BOTH_BACKENDS(CommentBehaviour);

}  // namespace
}  // namespace tessaly::testing
