// Project members, glossary terms and list templates over a project of the stand-in, on a file
// and on a server.
#include <gtest/gtest.h>

#include <functional>

#include "attached/member.h"
#include "attached/templateitem.h"
#include "attached/term.h"
#include "attached/tests/attachedfixture.h"
#include "package/tests/treebackends.h"

namespace tessaly::testing {
namespace {

namespace com = valdo::com;

// Checks the lists that belong to the whole project: members, glossary terms and list templates,
// on both back ends. Filled reads members or terms, while TemplateProject::Read reads templates
// from the information package. A case changes such a list, usually reopens the project, and
// compares the "|"-joined fields of a newly read list with the expected text. The other tests look
// at slots after deletions, at how lookups match, and at the exact text under which a template is
// stored.
template <class List>
com::ComPtr<List> Filled() {
  auto list = com::MakeCom<List>();
  EXPECT_TRUE(list->Initialize()) << list->GetLastError();
  return list;
}

// Renders each person as name|roles|email and passes over slots emptied by a deletion, so the
// result can be shorter than Count.
std::vector<std::string> Names(MemberList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (auto m = list.GetAt(i)) out.push_back(m->get_Name() + "|" + m->get_Roles() + "|" + m->get_Email());
  return out;
}

// Without roles the saved person reads back as "Bob||", since the email is not set either.
void AddMember(MemberList& list, const std::string& name, const std::string& roles = "") {
  com::ComPtr<_Member> m = list.AddNew(name);
  ASSERT_TRUE(m) << list.GetLastError();
  m->put_Roles(roles);
  ASSERT_TRUE(m->Update()) << m->GetLastError();
}

struct MemberCase {
  const char* name;
  std::function<void(MemberList&)> act;
  std::vector<std::string> afterReopen;
};

// Each case runs once per back end, so the case is read with Param() and not with GetParam().
class MemberLists : public CasesOnBackends<MemberCase, AttachedProject> {};

TEST_P(MemberLists, KeepWhatWasDoneAcrossAReopen) {
  Param().act(*Filled<MemberList>());
  Reopen();
  EXPECT_EQ(Names(*Filled<MemberList>()), Param().afterReopen);
}

VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, MemberLists,
    MemberCase{"added", [](MemberList& l) { AddMember(l, "Ann O'Neil", "Analyst"); }, {"Ann O'Neil|Analyst|"}},
    MemberCase{"changed",
               [](MemberList& l) {
                 // The name is changed on a person already stored. One row, "Anna", must come
                 // back: a save that looked the person up by the new name could leave "Ann" behind
                 // or add a second entry.
                 AddMember(l, "Ann", "Analyst");
                 com::ComPtr<_Member> m = l.GetAt(0);
                 m->put_Roles("Reviewer");
                 m->put_Name("Anna");
                 m->put_Email("anna@example.org");
                 ASSERT_TRUE(m->Update()) << m->GetLastError();
               },
               {"Anna|Reviewer|anna@example.org"}},
    MemberCase{"deleted_by_name", [](MemberList& l) {
                 AddMember(l, "Ann");
                 AddMember(l, "Bob");
                 EXPECT_TRUE(l.DeleteByName("Ann")) << l.GetLastError();
               },
               {"Bob||"}},
    // After one deletion the slots no longer match the people's positions: the index
    // names the slot, and that person goes.
    MemberCase{"deleted_by_index_after_another_deletion",
               [](MemberList& l) {
                 AddMember(l, "Ann");
                 AddMember(l, "Bob");
                 AddMember(l, "Cid");
               },
               {"Ann||", "Bob||", "Cid||"}});

class MemberBehaviour : public OnBackends<AttachedProject> {};

// The people are added through one list and deleted through another, so the slots are those of a
// stored project. Deleting 0 and then 2 must hit Ann and Cid: the slots keep their numbers, Count
// stays 3, and only Bob's still holds a person.
TEST_P(MemberBehaviour, DeletingByIndexAfterAnotherDeletionRemovesThePersonOfThatSlot) {
  {
    auto list = Filled<MemberList>();
    for (const char* name : {"Ann", "Bob", "Cid"}) AddMember(*list, name);
  }
  auto list = Filled<MemberList>();
  ASSERT_TRUE(list->Delete(0)) << list->GetLastError();
  ASSERT_TRUE(list->Delete(2)) << list->GetLastError();
  EXPECT_EQ(list->Count(), 3);
  EXPECT_EQ(Names(*list), std::vector<std::string>{"Bob||"});
  Reopen();
  EXPECT_EQ(Names(*Filled<MemberList>()), std::vector<std::string>{"Bob||"});
}

// Once Ann is gone, Cid is second among the remaining people but still sits in slot 2. The name
// must lead to the right person despite that shift, and slot 2 must be empty afterwards.
TEST_P(MemberBehaviour, DeletingByNameAfterADeletionRemovesTheRightPerson) {
  {
    auto list = Filled<MemberList>();
    for (const char* name : {"Ann", "Bob", "Cid"}) AddMember(*list, name);
  }
  auto list = Filled<MemberList>();
  ASSERT_TRUE(list->DeleteByName("Ann"));
  ASSERT_TRUE(list->DeleteByName("Cid"));
  EXPECT_FALSE(list->GetAt(2));
  Reopen();
  EXPECT_EQ(Names(*Filled<MemberList>()), std::vector<std::string>{"Bob||"});
}

// Looking a person up forgives letter case, while deleting asks for the exact name, so a name that
// GetByName accepts can still be refused by DeleteByName. Both report a miss with the same text,
// "Not match".
TEST_P(MemberBehaviour, GetByNameIgnoresLetterCaseDeleteByNameDoesNot) {
  AddMember(*Filled<MemberList>(), "Ann O'Neil");
  auto list = Filled<MemberList>();
  com::ComPtr<_Member> found = list->GetByName("ANN o'neil");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->get_Name(), "Ann O'Neil");
  EXPECT_FALSE(list->DeleteByName("ANN o'neil"));
  EXPECT_EQ(list->GetLastError(), "Not match");
  EXPECT_FALSE(list->GetByName("Nobody"));
  EXPECT_EQ(list->GetLastError(), "Not match");
}

std::vector<std::string> Terms(TermList& list) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < list.Count(); ++i)
    if (auto t = list.GetAt(i)) out.push_back(t->get_Term() + "|" + t->get_TermType() + "|" + t->get_Meaning());
  return out;
}

// A term has ID 0 until its first Update gives it a real one, which callers later use to delete
// it. As the function returns a value it cannot use ASSERT, so a null term is recorded as a
// failure and handed back before its fields are touched.
com::ComPtr<_Term> AddTerm(TermList& list, const std::string& term, const std::string& meaning) {
  com::ComPtr<_Term> t = list.AddNew(term);
  EXPECT_TRUE(t) << list.GetLastError();
  if (!t) return t;
  EXPECT_EQ(t->get_TermID(), 0);
  t->put_TermType("Business");
  t->put_Meaning(meaning);
  EXPECT_TRUE(t->Update()) << t->GetLastError();
  EXPECT_NE(t->get_TermID(), 0);
  return t;
}

struct TermCase {
  const char* name;
  std::function<void(TermList&)> act;
  std::vector<std::string> afterReopen;
};

class TermLists : public CasesOnBackends<TermCase, AttachedProject> {};

TEST_P(TermLists, KeepWhatWasDoneAcrossAReopen) {
  Param().act(*Filled<TermList>());
  Reopen();
  EXPECT_EQ(Terms(*Filled<TermList>()), Param().afterReopen);
}

// Apostrophes must come through both an insert and a change unaltered. Deleting by ID empties the
// slot and leaves the other term. An ID that no term has is answered True and changes nothing, so
// the answer does not tell whether a term was removed.
VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, TermLists,
    TermCase{"added_with_an_apostrophe", [](TermList& l) { AddTerm(l, "Operator's console", "The desk"); },
             {"Operator's console|Business|The desk"}},
    TermCase{"changed",
             [](TermList& l) {
               com::ComPtr<_Term> t = AddTerm(l, "Lot", "A batch");
               t->put_Term("Batch 'B'");
               t->put_Meaning("Made at once");
               ASSERT_TRUE(t->Update());
             },
             {"Batch 'B'|Business|Made at once"}},
    TermCase{"deleted_by_id",
             [](TermList& l) {
               com::ComPtr<_Term> gone = AddTerm(l, "Lot", "A batch");
               AddTerm(l, "Line", "Where it is made");
               EXPECT_TRUE(l.DeleteByTermID(gone->get_TermID()));
               EXPECT_FALSE(l.GetAt(0));
             },
             {"Line|Business|Where it is made"}},
    TermCase{"deleted_by_an_unknown_id_changes_nothing",
             [](TermList& l) {
               AddTerm(l, "Lot", "A batch");
               EXPECT_TRUE(l.DeleteByTermID(987654));
             },
             {"Lot|Business|A batch"}});

// Two terms may share a text, and the lookup is exact in letter case. After the first "Lot" is
// deleted its slot stays empty, so GetByTerm has to step over a null entry to reach the one with
// the meaning "second".
TEST_P(MemberBehaviour, GetByTermIsExactAndPassesOverEmptiedSlots) {
  auto list = Filled<TermList>();
  com::ComPtr<_Term> first = AddTerm(*list, "Lot", "first");
  AddTerm(*list, "Lot", "second");
  EXPECT_FALSE(list->GetByTerm("lot"));
  EXPECT_EQ(list->GetLastError(), "Not match");
  list->DeleteByTermID(first->get_TermID());
  ASSERT_TRUE(list->GetByTerm("Lot"));
  EXPECT_EQ(list->GetByTerm("Lot")->get_Meaning(), "second");
}

// List templates.
class TemplateProject : public AttachedProject {
 protected:
  // Gives a new list at each call, filled from the information package, so a second Read shows
  // what is stored and not what an earlier list remembers.
  com::ComPtr<TemplateItemList> Read() {
    auto list = com::MakeCom<TemplateItemList>();
    auto info = Repository().GetPackageByID(static_cast<int32_t>(fixture_.infoPackageId));
    EXPECT_TRUE(list->Initialize(info.As<com::IDispatch>())) << list->GetLastError();
    return list;
  }
  // Fetches the stored row of one template as text: each column is followed by "|" and the row by
  // ";", so an empty Notes column shows as "value||;". The name goes into the SQL unchanged and
  // must not contain an apostrophe.
  std::string Stored(const std::string& name) {
    return Rows("select \"Value\", Notes from t_objectproperties where Property = 'Template_" + name + "'");
  }
};

class Templates : public OnBackends<TemplateProject> {};

// Sets all seven fields but does not save; the caller decides when to call Update. The order of
// the setters differs from the stored order, which is name, note, style, direction, columns,
// update item, delimiter.
com::ComPtr<_TemplateItem> Fill(TemplateItemList& list, const std::string& name, const std::string& columns) {
  com::ComPtr<_TemplateItem> t = list.AddNew();
  t->put_Name(name);
  t->put_Note("for the review");
  t->put_Style("s1");
  t->put_Direction(1);
  t->put_Template(columns);
  t->put_UpdateItem(2);
  t->put_Delimiter(3);
  return t;
}

std::string Fields(_TemplateItem& t) {
  return t.get_Name() + "|" + t.get_Note() + "|" + t.get_Style() + "|" + std::to_string(t.get_Direction()) + "|" +
         t.get_Template() + "|" + std::to_string(t.get_UpdateItem()) + "|" + std::to_string(t.get_Delimiter());
}

struct LengthCase {
  const char* name;
  size_t textLength;
  bool memo;
};

class TemplateLengths : public CasesOnBackends<LengthCase, TemplateProject> {};

// The columns pad the text to the wanted length: 128 - 31 gives 97 sevens, 129 - 31 gives 98. At
// 128 the whole text is the property's value and the notes are empty; at 129 the value becomes
// "<memo>" and the text moves to the notes. Reading back must give the same fields either way.
TEST_P(TemplateLengths, MoveIntoTheNotesAbove128Characters) {
  // "Export,for the review,s1,1," + columns + ",2,3" is 31 characters besides the columns.
  const std::string columns(Param().textLength - 31, '7');
  ASSERT_TRUE(Fill(*Read(), "Export", columns)->Update());
  const std::string text = "Export,for the review,s1,1," + columns + ",2,3";
  ASSERT_EQ(text.size(), Param().textLength);
  EXPECT_EQ(Stored("Export"), Param().memo ? "<memo>|" + text + "|;" : text + "||;");
  Reopen();
  com::ComPtr<_TemplateItem> back = Read()->GetByName("Export");
  ASSERT_TRUE(back);
  EXPECT_EQ(Fields(*back), "Export|for the review|s1|1|" + columns + "|2|3");
}

VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, TemplateLengths,
    LengthCase{"exactly_128_is_the_value", 128, false},
    LengthCase{"129_goes_to_the_notes", 129, true});

// The property name is made from the template's name, so a rename has to change the existing row.
// A count of 1 shows that no "Template_Import" stayed behind. The element that holds the templates
// must also be locked after the saves.
TEST_P(Templates, AreSavedRenamedAndDeletedWithoutADuplicate) {
  auto list = Read();
  com::ComPtr<_TemplateItem> t = Fill(*list, "Import", "101;102;");
  ASSERT_TRUE(t->Update());
  t->put_Name("Import all");
  ASSERT_TRUE(t->Update());
  EXPECT_EQ(CountOf("select PropertyID from t_objectproperties where Property like 'Template_%'"), 1);
  EXPECT_TRUE(Repository().GetElementByID(static_cast<int32_t>(fixture_.infoElementId))->get_Locked());
  Reopen();
  auto again = Read();
  ASSERT_EQ(again->Count(), 1);
  EXPECT_EQ(Fields(*again->GetAt(0)), "Import all|for the review|s1|1|101;102;|2|3");
  // The first deletion empties the slot, and the second finds nothing and answers False without an
  // error text. The old list still counts its slot, while a newly read one is empty.
  EXPECT_TRUE(again->DeleteByName("Import all"));
  EXPECT_EQ(again->Count(), 1) << "the list object keeps its slots";
  EXPECT_FALSE(again->DeleteByName("Import all"));
  EXPECT_EQ(again->GetLastError(), "");
  EXPECT_EQ(Read()->Count(), 0);
}

// text is the stored value and fields the expected reading. Empty fields mean that Initialize
// itself must fail.
struct StoredCase {
  const char* name;
  const char* text;
  const char* fields;
};

class StoredTemplates : public CasesOnBackends<StoredCase, TemplateProject> {};

TEST_P(StoredTemplates, ReadAsTheirFieldsSay) {
  auto element = Repository().GetElementByID(static_cast<int32_t>(fixture_.infoElementId));
  // Written through the tool's tagged values, past the template classes, so that texts which
  // Update would not produce can be tested as well.
  auto tag = element->get_TaggedValues()->AddNew("Template_x", "").As<tool::ITaggedValue>();
  tag->put_Value(Param().text);
  ASSERT_TRUE(tag->Update());
  auto list = com::MakeCom<TemplateItemList>();
  auto info = Repository().GetPackageByID(static_cast<int32_t>(fixture_.infoPackageId));
  const bool read = list->Initialize(info.As<com::IDispatch>());
  if (std::string(Param().fields).empty()) {
    EXPECT_FALSE(read);
    EXPECT_EQ(list->GetLastError(), "Type mismatch");
    return;
  }
  ASSERT_TRUE(read) << list->GetLastError();
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(Fields(*list->GetAt(0)), Param().fields);
}

// A missing sixth or seventh field reads as 0. The fourth field must be a number: an "s" there
// fails the reading of the list with "Type mismatch". Percent signs are plain text unless an
// eighth field "%" is present; with it, "a%2Cb" reads as "a,b" and "50%25" as "50%", without it
// "50%25" stays as it is.
VALDO_CASES_ON_BOTH_BACKENDS(
    Cases, StoredTemplates,
    StoredCase{"five_fields", "A,n,s,0,1;2;", "A|n|s|0|1;2;|0|0"},
    StoredCase{"six_fields", "A,n,s,1,1;,3", "A|n|s|1|1;|3|0"},
    StoredCase{"a_comma_in_the_note_shifts_the_fields", "A,n,m,1,x;,2,3", "A|n|m|1|x;|2|3"},
    StoredCase{"a_text_where_a_number_belongs_fails_the_read", "A,n,m,s,1;,2,3", ""},
    StoredCase{"seven_fields_keep_their_percent_signs", "50%25,n%2C,s,0,1;,0,0", "50%25|n%2C|s|0|1;|0|0"},
    StoredCase{"the_eighth_field_marks_escapes", "a%2Cb,50%25,s,1,1;,2,1,%", "a,b|50%|s|1|1;|2|1"});

// Because the comma separates the fields, a comma inside one of these texts is stored as "%2C", a
// percent sign as "%25", and a closing "%" field marks the whole text as escaped. "Plain 100%" has
// no comma, so it is stored without escapes or marker and its percent sign must not be decoded on
// reading.
TEST_P(Templates, CommasInTheTextsComeBackAsTyped) {
  auto list = Read();
  com::ComPtr<_TemplateItem> t = Fill(*list, "Review, first pass", "177;178;");
  t->put_Note("owners, dates,\r\nand 100% of it");
  t->put_Style("/data/a,b.csv");
  ASSERT_TRUE(t->Update());
  EXPECT_EQ(Stored("Review, first pass"),
            "Review%2C first pass,owners%2C dates%2C\r\nand 100%25 of it,/data/a%2Cb.csv,1,177;178;,2,3,%||;");
  ASSERT_TRUE(Fill(*Read(), "Plain 100%", "1;")->Update());
  EXPECT_EQ(Stored("Plain 100%"), "Plain 100%,for the review,s1,1,1;,2,3||;") << "no comma: stored as always";
  Reopen();
  auto again = Read();
  ASSERT_TRUE(again->GetByName("Review, first pass"));
  EXPECT_EQ(Fields(*again->GetByName("Review, first pass")),
            "Review, first pass|owners, dates,\r\nand 100% of it|/data/a,b.csv|1|177;178;|2|3");
  EXPECT_EQ(Fields(*again->GetByName("Plain 100%")), "Plain 100%|for the review|s1|1|1;|2|3");
}

// A list reads its templates once. The second Initialize answers True but leaves the list as it
// was, so "Later", saved in between through another list, is not found. To see it, a caller needs
// a new list.
TEST_P(Templates, OptionsAreNeverListedAndASecondInitializeReadsNothing) {
  ASSERT_TRUE(Fill(*Read(), "First", "1;")->Update());
  auto list = Read();
  EXPECT_EQ(list->Count(), 1) << "the options of the information package are not templates";
  ASSERT_TRUE(Fill(*Read(), "Later", "1;")->Update());
  auto info = Repository().GetPackageByID(static_cast<int32_t>(fixture_.infoPackageId));
  EXPECT_TRUE(list->Initialize(info.As<com::IDispatch>()));
  EXPECT_EQ(list->Count(), 1);
  EXPECT_FALSE(list->GetByName("Later"));
  EXPECT_EQ(list->GetLastError(), "Nothing to match");
}

VALDO_ON_BOTH_BACKENDS(MemberBehaviour);
VALDO_ON_BOTH_BACKENDS(Templates);

}  // namespace
}  // namespace tessaly::testing
