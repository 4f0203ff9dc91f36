// Tests, file entries and issues of an element; the effort and dates of resource assignments,
// the phone numbers of project members and the stereotype list of connectors; the refusal of
// duplicate entries.
#include <gtest/gtest.h>

#include <functional>

#include "modeltool/connector.h"
#include "modeltool/element_entries.h"
#include "modeltool/ids.h"
#include "repository_fixture.h"

namespace valdo::modeltool::testing {
namespace {

// Row passes the answer of a query through Body, so a test can compare stored rows with one
// literal XML string.
class EntriesTest : public RepositoryTest {
 protected:
  std::string Row(const std::string& sql) { return Body(Query(sql)); }
};

// The type comes from the second argument of AddNew and lands in TestType, while CheckedBy lands
// in the column CheckBy. The query has no where clause, so the literal also demands that this test
// is the sole row of the table.
TEST_P(EntriesTest, TestsAreStoredWithTheirValuesAndDate) {
  auto e = AddElement(Model(), "R");
  auto test = e->get_Tests()->AddNew("Login works", "Unit").As<ITest>();
  ASSERT_TRUE(test);
  test->put_Class(2);
  test->put_Input("user, password");
  test->put_AcceptanceCriteria("logged in");
  test->put_Status("Pass");
  test->put_DateRun(com::Variant::Date(com::OleDateFromParts(2024, 3, 5, 14, 7, 9)));
  test->put_Results("ok");
  test->put_RunBy("ann");
  test->put_CheckedBy("bob");
  ASSERT_TRUE(test->Update());
  EXPECT_EQ(Row("select Test, TestClass, TestType, InputData, AcceptanceCriteria, Status, DateRun, Results, "
                       "RunBy, CheckBy from t_objecttests"),
            "<Result><Data><Row><Test>Login works</Test><TestClass>2</TestClass><TestType>Unit</TestType>"
            "<InputData>user, password</InputData><AcceptanceCriteria>logged in</AcceptanceCriteria>"
            "<Status>Pass</Status><DateRun>2024-03-05 14:07:09</DateRun><Results>ok</Results><RunBy>ann</RunBy>"
            "<CheckBy>bob</CheckBy></Row></Data></Result>");
  // Fetching the element again by its ID shows what was stored, not what the object in hand still
  // remembers.
  auto again = Item<ITest>(repo_->GetElementByID(e->get_ElementID())->get_Tests(), 0);
  EXPECT_EQ(again->get_DateRun().ToDate(), com::OleDateFromParts(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(again->get_ParentID(), e->get_ElementID());
  // Day zero of OLE dates is 30 December 1899 at midnight. It serves here as the way to clear a
  // date, so reading it back must give an empty variant.
  again->put_DateRun(com::Variant::Date(0));
  ASSERT_TRUE(again->Update());
  EXPECT_TRUE(Item<ITest>(e->get_Tests(), 0)->get_DateRun().IsEmpty()) << "the zero date is no date";
}

TEST_P(EntriesTest, FilesAndIssuesKeepWhatTheirUsersWrite) {
  auto e = AddElement(Model(), "R");
  auto f = e->get_Files()->AddNew("/tmp/spec.txt", "File").As<IFile>();
  // The line break is a carriage return plus a line feed. An XML reader would fold a bare pair
  // into one line feed, so the result has to carry the carriage return as a character reference,
  // as the literal below expects.
  f->put_Notes("[Spec][D-12][2024/Mar/05 14:07:09]\r\nnote");
  f->put_Size("12");
  f->put_FileDate("2024-03-05 14:07:09");
  ASSERT_TRUE(f->Update());
  auto issue = e->get_Issues()->AddNew("{GUID}", "Issue").As<IIssue>();
  issue->put_Person("ann");
  // A date without a time is stored with midnight written out, here as 2024-03-04 00:00:00.
  issue->put_Date1(com::Variant::Date(com::OleDateFromParts(2024, 3, 4)));
  // A text variant is accepted too, provided that it reads as a date.
  issue->put_Date2(com::Variant("2024-03-06 10:00:00"));
  issue->put_Notes("Too vague");
  ASSERT_TRUE(issue->Update());
  EXPECT_EQ(Row("select FileName, Type, Note, FileSize, FileDate from t_objectfiles"),
            "<Result><Data><Row><FileName>/tmp/spec.txt</FileName><Type>File</Type>"
            "<Note>[Spec][D-12][2024/Mar/05 14:07:09]&#13;\nnote</Note><FileSize>12</FileSize>"
            "<FileDate>2024-03-05 14:07:09</FileDate></Row></Data></Result>");
  EXPECT_EQ(Row("select Problem, ProblemType, ReportedBy, DateReported, DateResolved, ProblemNotes "
                       "from t_objectproblems"),
            "<Result><Data><Row><Problem>{GUID}</Problem><ProblemType>Issue</ProblemType><ReportedBy>ann</ReportedBy>"
            "<DateReported>2024-03-04 00:00:00</DateReported><DateResolved>2024-03-06 10:00:00</DateResolved>"
            "<ProblemNotes>Too vague</ProblemNotes></Row></Data></Result>");
  // The lookup goes by the first argument of AddNew, here the text {GUID}. The hour 10 is given
  // without minutes and seconds, which count as zero.
  EXPECT_EQ(e->get_Issues()->GetByName("{GUID}").As<IIssue>()->get_Date2().ToDate(),
            com::OleDateFromParts(2024, 3, 6, 10));
  // The refusal comes from the setter itself, before any Update, and the earlier date stays in
  // place.
  EXPECT_THROW(issue->put_Date1(com::Variant("yesterday")), com::Error);
  EXPECT_EQ(issue->get_Date1().ToDate(), com::OleDateFromParts(2024, 3, 4)) << "a text that is no date is refused";
}

TEST_P(EntriesTest, DeletingAnElementRemovesItsEntries) {
  auto e = AddElement(Model(), "R");
  // The entries are saved first, so that the tables hold something for the deletion to remove.
  e->get_Tests()->AddNew("t", "Unit").As<ITest>()->Update();
  e->get_Files()->AddNew("f", "File").As<IFile>()->Update();
  e->get_Issues()->AddNew("i", "Issue").As<IIssue>()->Update();
  Model()->get_Elements()->DeleteAt(0, true);
  // Counts cannot be negative, so a sum of zero proves that each of the three tables is empty.
  EXPECT_EQ(Row("select (select count(*) from t_objecttests) + (select count(*) from t_objectfiles) + "
                       "(select count(*) from t_objectproblems) as n"),
            "<Result><Data><Row><n>0</n></Row></Data></Result>");
}

TEST_P(EntriesTest, ResourceAssignmentsKeepEffortAndDates) {
  auto e = AddElement(Model(), "R");
  // The role is left empty at AddNew and set through its property afterwards.
  auto r = e->get_Resources()->AddNew("Ann", "").As<IResource>();
  r->put_Role("Reviewer");
  r->put_Time(8);
  r->put_ExpectedHours(16);
  r->put_ActualHours(4);
  r->put_PercentComplete(25);
  r->put_DateStart(com::Variant::Date(com::OleDateFromParts(2024, 3, 4)));
  r->put_DateEnd(com::Variant::Date(com::OleDateFromParts(2024, 3, 8, 17, 30)));
  ASSERT_TRUE(r->Update());
  auto again = Item<IResource>(repo_->GetElementByID(e->get_ElementID())->get_Resources(), 0);
  // Joining the six values lets one failure show them together. FormatOleDate leaves out a
  // midnight time, so the start reads 2024-03-04 and the end reads 2024-03-08 17:30:00.
  EXPECT_EQ(std::to_string(again->get_Time()) + "|" + std::to_string(again->get_ExpectedHours()) + "|" +
                std::to_string(again->get_ActualHours()) + "|" + std::to_string(again->get_PercentComplete()) + "|" +
                com::FormatOleDate(again->get_DateStart().ToDate()) + "|" +
                com::FormatOleDate(again->get_DateEnd().ToDate()),
            "8|16|4|25|2024-03-04|2024-03-08 17:30:00");
}

TEST_P(EntriesTest, ProjectMembersKeepTheirPhoneNumbers) {
  // Members hang on the repository, so no element is needed. The four numbers differ, which would
  // reveal two swapped columns.
  auto m = repo_->get_ProjectMembers()->AddNew("Ann", "Author").As<IProjectMember>();
  m->put_Phone1("+49 1");
  m->put_Phone2("+49 2");
  m->put_Mobile("+49 3");
  m->put_Fax("+49 4");
  ASSERT_TRUE(m->Update());
  EXPECT_EQ(Row("select Phone1, Phone2, Mobile, Fax from t_projectmembers"),
            "<Result><Data><Row><Phone1>+49 1</Phone1><Phone2>+49 2</Phone2><Mobile>+49 3</Mobile>"
            "<Fax>+49 4</Fax></Row></Data></Result>");
  EXPECT_EQ(Item<IProjectMember>(repo_->get_ProjectMembers(), 0)->get_Fax(), "+49 4");
}

TEST_P(EntriesTest, AConnectorsStereotypeListSetsItsFirstStereotype) {
  auto a = AddElement(Model(), "A");
  auto b = AddElement(Model(), "B");
  auto c = a->get_Connectors()->AddNew("", "Realisation").As<IConnector>();
  c->put_SupplierID(b->get_ElementID());
  // The first name in the list becomes the plain stereotype, and the blank after the comma is
  // dropped: reading back gives trace, then trace,SysML1.4::satisfy.
  c->put_StereotypeEx("trace, SysML1.4::satisfy");
  ASSERT_TRUE(c->Update());
  auto again = Item<IConnector>(repo_->GetElementByID(a->get_ElementID())->get_Connectors(), 0);
  EXPECT_EQ(again->get_Stereotype() + "|" + again->get_StereotypeEx(), "trace|trace,SysML1.4::satisfy");
}

// One kind of entry whose second copy the tool refuses, and what makes a copy.
struct DuplicateCase {
  // Serves as the suffix of the test's name and as the property read through GetProperty, so it
  // must be spelled like the element's collection.
  const char* name;
  // Returns a new entry that is not yet saved. Calls with an empty variant must give equal
  // entries, and any other text must give one that differs.
  std::function<ComPtr<com::IDispatch>(IElement&, const std::string& variant)> add;
};

// The test parameter is the kind of entry here, so the class takes RepositoryFileTest as its base
// and brings its own parameter interface.
class Duplicates : public RepositoryFileTest, public ::testing::WithParamInterface<DuplicateCase> {};

// Calls Update by name, since the kinds of entry share no more than IDispatch here. A com::Error
// passes through to the caller.
bool Save(const ComPtr<com::IDispatch>& entry) { return com::CallMethod(entry.Get(), "Update").ToBool(); }

TEST_P(Duplicates, AreRefusedWithTheDuplicateNumberAndLeaveNothingBehind) {
  auto e = AddElement(Model(), "R");
  ASSERT_TRUE(Save(GetParam().add(*e, "")));
  ASSERT_TRUE(Save(GetParam().add(*e, "other"))) << "an entry that differs is no duplicate";
  // Making the copy succeeds. The refusal is expected at the save, which is why this line stands
  // outside the try block.
  auto copy = GetParam().add(*e, "");
  try {
    Save(copy);
    // Reached when the save does not throw, whatever it returned. The failure is recorded and the
    // test goes on.
    ADD_FAILURE() << "the copy was saved";
  } catch (const com::Error& error) {
    EXPECT_EQ(error.Code(), kDuplicateEntry);
    EXPECT_NE(com::CallMethod(copy.Get(), "GetLastError").ToString(), "");
  }
  auto other = AddElement(Model(), "S");
  EXPECT_TRUE(Save(GetParam().add(*other, ""))) << "another element may have the same entry";
  e->Refresh();
  // Two are the first entry and the one that differs. A copy left behind would make three.
  EXPECT_EQ(com::GetProperty(e.Get(), GetParam().name).ToDispatch().As<ICollection>()->get_Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Duplicates,
    ::testing::Values(
        DuplicateCase{"Tests",
                      [](IElement& e, const std::string& v) -> ComPtr<com::IDispatch> {
                        auto t = e.get_Tests()->AddNew("Login works", "Unit").As<ITest>();
                        // Name and type stay the same, so the class alone has to tell the two
                        // tests apart.
                        t->put_Class(v.empty() ? 1 : 2);  // the same name in another class differs
                        return t;
                      }},
        DuplicateCase{"Files",
                      [](IElement& e, const std::string& v) -> ComPtr<com::IDispatch> {
                        // The variant is appended to the path, giving /tmp/spec.txt and
                        // /tmp/spec.txtother.
                        return e.get_Files()->AddNew("/tmp/spec.txt" + v, "File");
                      }},
        DuplicateCase{"Resources",
                      [](IElement& e, const std::string& v) -> ComPtr<com::IDispatch> {
                        auto r = e.get_Resources()->AddNew("Ann", "").As<IResource>();
                        // The same person may be assigned twice as long as the role differs.
                        r->put_Role(v.empty() ? "Reviewer" : "Author");
                        return r;
                      }}),
    [](const ::testing::TestParamInfo<DuplicateCase>& info) { return std::string(info.param.name); });

TEST_P(EntriesTest, ARenameIntoADuplicateIsRefusedAndTheEntryKeepsItsChange) {
  auto e = AddElement(Model(), "R");
  e->get_Files()->AddNew("a", "File").As<IFile>()->Update();
  auto b = e->get_Files()->AddNew("b", "File").As<IFile>();
  b->Update();
  b->put_Name("a");
  EXPECT_THROW(b->Update(), com::Error);
  // The object keeps the refused name, while the row below still says b. A caller can therefore
  // pick another name and call Update again.
  EXPECT_EQ(b->get_Name(), "a");
  EXPECT_EQ(Row("select FileName from t_objectfiles order by FileID"),
            "<Result><Data><Row><FileName>a</FileName></Row><Row><FileName>b</FileName></Row></Data></Result>");
}

}  // namespace
// Tests written with TEST_P run only once their suite is instantiated. Duplicates has its own
// instantiation above, so this line covers EntriesTest alone.
VALDO_ON_BOTH_BACKENDS(EntriesTest);

}  // namespace valdo::modeltool::testing
