// The detail of a requirement in its forms, the rich-text detail tag, the linked document and
// the translations, over real projects on a file and on a server.
#include <gtest/gtest.h>

#include <fstream>

#include "connection/dbconnection.h"
#include "package/tests/treebackends.h"
#include "refdata/projectreference.h"
#include "richtext/requirementtxdata.h"

using namespace tessaly;
using namespace tessaly::testing;
using valdo::com::ComPtr;

namespace {

// Holds the same requirement twice, as the tool's element and as the library's Requirement, so
// that a test can write through one side and check what the other side reads.
class RichTextProject : public TreeProject {
 protected:
  // The base class runs first, because the element and the requirement are looked up in the
  // project by fixture_ IDs.
  void SetUp() override {
    TreeProject::SetUp();
    Globals().LocalizedTextTable[2] = "Medium";
    element_ = Repository().GetElementByID(static_cast<int32_t>(fixture_.requirementIds[0]));
    r_ = RequirementOf(fixture_.requirementIds[0]);
  }
  // Both references are dropped before the base class tears the project down. DirectConnection is
  // reset here because the direct cases set it in global state, where it would outlast the test.
  void TearDown() override {
    r_.Reset();
    element_.Reset();
    Globals().DirectConnection.reset();
    TreeProject::TearDown();
  }
  ComPtr<RequirementTXData> TX(const std::string& lang) { return r_->TranslationOf(lang); }
  // Each column ends in "|" and each row in ";". NULL is turned into the text NULL, so a column
  // without a value can be told from an empty one: "fr||NULL|NULL|;" is language fr with an empty
  // name and neither alias nor note. The ordering keeps the result stable with several languages.
  std::string TranslationRows() {
    return Rows("select LanguageCode, coalesce(Name, 'NULL'), coalesce(Alias, 'NULL'), coalesce(Note, 'NULL') from "
                "t_objecttranslation where Object_ID = " + std::to_string(fixture_.requirementIds[0]) +
                " order by LanguageCode");
  }

  ComPtr<tool::IElement> element_;
  ComPtr<Requirement> r_;
};

class RichTexts : public OnBackends<RichTextProject> {};

TEST_P(RichTexts, PlainTextAndRtfConvertIntoTheStoredNoteForm) {
  // The note is kept in a form with tags such as <b>, so "<", "&" and the line break show whether
  // plain text survives the way into that form and back.
  r_->put_DetailText("a < b & c\r\nsecond line");
  EXPECT_EQ(r_->get_DetailText(), "a < b & c\r\nsecond line");
  std::string rtf = r_->get_RTFEDDetail();
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
  EXPECT_EQ(rtf.substr(rtf.size() - 2), "\r\n");

  // The bold word comes back as plain text in one form and with its \b in the other, so the
  // formatting is held in the detail and left out only on the plain-text reading.
  r_->put_RTFEDDetail("{\\rtf1\\ansi Login{\\b  must} be checked}");
  EXPECT_EQ(r_->get_DetailText(), "Login must be checked");
  EXPECT_NE(r_->get_RTFEDDetail().find("\\b"), std::string::npos);
}

TEST_P(RichTexts, AnRtfPutDropsOneTrailingLineBreakAndAFailedOneKeepsTheDetail) {
  r_->put_RTFEDDetail("{\\rtf1\\ansi first\\par second\\par\\par\\par}");
  // The tool's own conversion of the same RTF serves as the yardstick. It ends in two line breaks
  // and the detail in one, so exactly one was dropped. Were there only one to begin with, dropping
  // one and dropping all would look alike, hence the ASSERT on the last four characters.
  std::string note = Repository().GetFieldFromFormat("RTF", "{\\rtf1\\ansi first\\par second\\par\\par\\par}");
  ASSERT_EQ(note.substr(note.size() - 4), "\r\n\r\n") << "the fixture RTF must end in two line breaks";
  EXPECT_EQ(r_->get_DetailText(), "first\r\nsecond\r\n");

  // Capturing starts after the successful put, so the logged line must come from the failing one.
  // That put does not throw: the earlier detail stays, and the failure shows only in the log and
  // in GetLastError.
  CapturedDebugOutput log;
  r_->put_RTFEDDetail("plain words, no RTF");
  EXPECT_EQ(r_->get_DetailText(), "first\r\nsecond\r\n");
  EXPECT_TRUE(AnyLineContains(log.lines, "Requirement::SetRTFEDDetail ErrHandler ["));
  EXPECT_NE(r_->GetLastError(), "");
}

// One way of reading the RTF detail: direct chooses whether a DirectConnection is set, tagged
// whether the element has the RTFDetail tag at all.
struct RtfDetailCase {
  const char* name;
  bool direct;
  bool tagged;
};

class RtfDetailCases : public CasesOnBackends<RtfDetailCase, RichTextProject> {};

TEST_P(RtfDetailCases, TheRtfDetailIsTheNoteOfItsTagOrEmpty) {
  if (Param().tagged) {
    // Value and Notes get different texts, so the expected "{\rtf1 kept}" can only come from the
    // notes of the tag.
    auto tag = element_->get_TaggedValues()->AddNew("RTFDetail", "TaggedValue").As<tool::ITaggedValue>();
    tag->put_Value("<memo>");
    tag->put_Notes("{\\rtf1 kept}");
    ASSERT_TRUE(tag->Update());
  }
  // Set only after the tag has been written with Update, so that the direct connection finds it in
  // the project.
  if (Param().direct) Globals().DirectConnection = OpenDirectConnection(path_);
  EXPECT_EQ(r_->get_RTFDetail(), Param().tagged ? "{\\rtf1 kept}" : "");
}

// The four cases pair both ways of reading with a present and a missing tag; a missing tag must
// give an empty text, not a failure, either way.
VALDO_CASES_ON_BOTH_BACKENDS(Cases, RtfDetailCases, RtfDetailCase{"tool_missing", false, false},
                             RtfDetailCase{"tool_present", false, true}, RtfDetailCase{"direct_missing", true, false},
                             RtfDetailCase{"direct_present", true, true});

TEST_P(RichTexts, TheLinkedDocumentIsReadFromTheToolAndItsFlagAndFileAreKept) {
  std::string file = (valdo::testsupport::NewFolder("doc") / "linked.rtf").string();
  std::ofstream(file) << "{\\rtf1\\ansi Linked {\\b bold} text\\par}";
  // Without a linked document the answer is an empty text. Once loaded, the file's RTF comes back
  // unchanged, while the TL form turns the bold group into <b> and drops the line break of the
  // closing \par.
  EXPECT_EQ(r_->GetLinkedDocumentString(), "");
  ASSERT_TRUE(element_->LoadLinkedDocument(file));
  EXPECT_EQ(r_->GetLinkedDocumentString(), "{\\rtf1\\ansi Linked {\\b bold} text\\par}");
  EXPECT_EQ(r_->GetTLRTFEDLinkedDocumentString(), "Linked <b>bold</b> text");

  EXPECT_FALSE(r_->IsUseLinkedDocument());
  // Called by name through the dispatch interface, as a script would do it; the empty Variant
  // shows that the method hands back no value. The flag is then read through the C++ method, so
  // both routes must reach the same state.
  EXPECT_TRUE(valdo::com::CallMethod(static_cast<_Requirement*>(r_.Get()), "SetUseLinkedDocument", {valdo::com::Variant(true)})
                  .IsEmpty());
  EXPECT_TRUE(r_->IsUseLinkedDocument());
  EXPECT_TRUE(r_->SetLoadLinkedDocumentFilename(file));
}

TEST_P(RichTexts, OneTranslationObjectPerLanguageCodeComparedExactly) {
  ComPtr<_RequirementTXData> ja = r_->GetTXData("ja");
  ASSERT_TRUE(ja);
  // Compares object identity, not content: a second object for the same language would hold its
  // own pending changes, apart from those of the first.
  EXPECT_EQ(r_->GetTXData("ja").Get(), ja.Get());
  EXPECT_NE(r_->GetTXData("JA").Get(), ja.Get());
  EXPECT_EQ(ja->get_LangCode(), "ja");
  // Three different requests were made but only "ja" and "JA" are distinct keys, so two objects
  // are cached.
  EXPECT_EQ(r_->CachedTranslations().size(), 2u);
}

// A part of a translation as the setter rule sees it.
struct PartCase {
  const char* name;
  // The accessors are held as functions so that one test body can check name, alias and note,
  // although their methods have different names.
  std::function<void(RequirementTXData&, const std::string&)> put;
  std::function<std::string(RequirementTXData&)> get;
  std::function<bool(RequirementTXData&)> modified;
};

// Runs the same rule for each part on each backend, since all three parts share the Part
// structure.
class SetterRule : public CasesOnBackends<PartCase, RichTextProject> {};

TEST_P(SetterRule, ANewTextIsPendingAndTheStoredTextWithdrawsIt) {
  // The texts go into the element before the translation object is taken, so that it has stored
  // texts to compare a put with.
  ASSERT_TRUE(element_->SetTXName("de", "Name"));
  ASSERT_TRUE(element_->SetTXAlias("de", "Alias"));
  ASSERT_TRUE(element_->SetTXNote("de", "Note"));
  auto tx = TX("de");
  const PartCase& c = Param();
  std::string stored = c.get(*tx);
  ASSERT_FALSE(stored.empty());
  // Putting the stored text is no change. Then "changed" is marked and read back as the effective
  // text, and putting the stored text once more removes the mark, so nothing would be left to
  // write.
  c.put(*tx, stored);
  EXPECT_FALSE(c.modified(*tx));
  c.put(*tx, "changed");
  EXPECT_TRUE(c.modified(*tx));
  EXPECT_EQ(c.get(*tx), "changed");
  c.put(*tx, stored);
  EXPECT_FALSE(c.modified(*tx));
  EXPECT_EQ(c.get(*tx), stored);
}

// The note case uses SetTXNoteText and GetTXNoteText, because the RTF pair converts the text and a
// put would not be compared with the same characters that were read.
VALDO_CASES_ON_BOTH_BACKENDS(
    Parts, SetterRule,
    PartCase{"name", [](RequirementTXData& t, const std::string& s) { t.put_TXName(s); },
             [](RequirementTXData& t) { return t.get_TXName(); },
             [](RequirementTXData& t) { return t.get_bNameModified(); }},
    PartCase{"alias", [](RequirementTXData& t, const std::string& s) { t.put_TXAlias(s); },
             [](RequirementTXData& t) { return t.get_TXAlias(); },
             [](RequirementTXData& t) { return t.get_bAliasModified(); }},
    PartCase{"note", [](RequirementTXData& t, const std::string& s) { t.SetTXNoteText(s); },
             [](RequirementTXData& t) { return t.GetTXNoteText(); },
             [](RequirementTXData& t) { return t.get_bNoteModified(); }});

TEST_P(RichTexts, UpdateWritesTheMarkedPartsAndAlwaysTheNameOfANewTranslation) {
  auto fresh = TX("fr");
  valdo::com::Variant none;
  // An empty Variant makes Update write to the translation's own element, which it then returns in
  // that Variant. No part is marked yet, but the new row still gets an empty name, while alias and
  // note stay NULL.
  ASSERT_TRUE(fresh->Update(none));
  EXPECT_TRUE(none.IsObject());  // the own element handed back
  EXPECT_EQ(TranslationRows(), "fr||NULL|NULL|;");

  fresh->put_TXAlias("alias fr");
  fresh->put_RTFEDTXNote("{\\rtf1\\ansi note {\\i fr}\\par}");
  EXPECT_TRUE(fresh->get_bNoteModified());
  EXPECT_EQ(fresh->GetTXNoteText(), "note <i>fr</i>");
  // Here the caller supplies the element as an object in the Variant. After the write the pending
  // texts have become the stored ones, so the marks are gone and the getters still give the new
  // texts.
  valdo::com::Variant target(element_.As<valdo::com::IDispatch>());
  ASSERT_TRUE(fresh->Update(target));
  EXPECT_EQ(TranslationRows(), "fr||alias fr|note <i>fr</i>|;");
  EXPECT_FALSE(fresh->get_bAliasModified());
  EXPECT_FALSE(fresh->get_bNoteModified());
  EXPECT_NE(fresh->get_RTFEDTXNote().find("\\i"), std::string::npos);

  // A second object reads what was written.
  DataFactory::ResetObjectCache();
  // The cache was reset, so this requirement is built anew and its texts must come from the
  // project, not from the object that wrote them.
  auto again = RequirementOf(fixture_.requirementIds[0])->TranslationOf("fr");
  EXPECT_EQ(again->get_TXAlias(), "alias fr");
  EXPECT_EQ(again->GetTXNoteText(), "note <i>fr</i>");
}

TEST_P(RichTexts, DifferencesAreReportedUnderTheLanguagesNumbers) {
  // The language list has to be in the table before LoadTranslationSettings reads it, as the
  // attribute numbers depend on it.
  Repository().Execute("insert into usys_system (Property, \"Value\") values ('DorvaneTransLang', 'ja;de;')");
  ProjectReference::LoadTranslationSettings();
  std::vector<std::string> seen;
  // All three AddDifferences calls add to the same list, so the final comparison also checks their
  // order.
  auto sink = [&](int32_t n, const std::string& before, const std::string& after) {
    seen.push_back(std::to_string(n) + ":" + before + ">" + after);
  };
  auto de = TX("de");
  // Nothing is marked yet, so the sink must not be called at all.
  de->AddDifferences(sink);
  EXPECT_TRUE(seen.empty());
  de->put_TXName("Name");
  de->SetTXNoteText("Notiz");
  de->AddDifferences(sink);
  auto xx = TX("xx");  // not a translation language of the project: base 0
  xx->put_TXAlias("a");
  xx->AddDifferences(sink);
  // The base number of de is 50003, so its name is 50003 + 0 and its note 50003 + 2; 50004 is
  // absent because the alias was not changed. The alias of xx is 0 + 1. The text before ">" is
  // empty as no translation had been stored.
  EXPECT_EQ(seen, (std::vector<std::string>{"50003:>Name", "50005:>Notiz", "1:>a"}));
  ProjectReference::ReleaseAtClose();
}


// Tests written with TEST_P run only once their suite is instantiated. The two suites with cases
// of their own are instantiated next to their case lists.
VALDO_ON_BOTH_BACKENDS(RichTexts);

}  // namespace
