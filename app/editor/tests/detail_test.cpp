// The Detail page in a real editor over a real project file: its levels, Effort, keywords and
// the priority value computed from every page's current values.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>

#include "controls/dorvanecolorcombobox.h"
#include "ui/richtext/richtexteditor.h"
#include "controls/xedit.h"
#include "controls/xrichedit.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestdetail.h"
#include "editorfixture.h"
#include "projectharness.h"
#include "editor/requestsheetrules.h"
#include "testsupport/sandbox.h"
#include <fstream>

namespace dorvane::testing {
namespace {

namespace com = valdo::com;
using tessaly::_Requirement;

// A later page that shows its own, unsaved value of a variable.
class RiskPage : public CRequestSheet {
 public:
  RiskPage(EditorController& editor, QWidget* parent) : CRequestSheet(109, "Attributes", editor, parent) {}
  // The pages write into one map by name, so a page asked later replaces the value an earlier one
  // put under "Risk".
  void CollectPriorityVariables(CalcValues& variables) override { variables["Risk"] = risk; }
  // Static, because the editor builds the page through the registered function and the test has to
  // set the value before any page exists.
  static inline double risk = 0;
};

// Requirement 0 stands for a new one; the two stored requirements serve the tests that need saved
// values. As in the Comments tests, the editor is made on first use, which also lets a test
// register a further page kind and then start a new editor.
class DetailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = NewFixture("detail", {.packages = 1, .requirements = 2, .tagsPerRequirement = 2, .relations = 0,
                                  .historyPerRequirement = 0});
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    h_.session.OptionMap["ViewMode2"] = "false";
    RegisterPageKind(PageKind::Detail, [](const PageRow& row, EditorController& e, QWidget* p) -> CRequestSheet* {
      return new CRequestDetail(row.templateId, e, p);
    });
    boxes_.Clear();
  }
  void TearDown() override {
    editor_.reset();
    RegisterPageKind(PageKind::Detail, nullptr);
    // The priority test alone registers an Attribute page. Clearing it here takes it off even when
    // that test stops early at a failed assertion.
    RegisterPageKind(PageKind::Attribute, nullptr);
    h_.data->CloseProject();
  }
  EditorController& C() {
    if (!editor_) editor_ = MakeShownEditor(*h_.data, h_.session, modified_);
    return editor_->Controller();
  }
  CRequestDetail& Open(int32_t tlaid) {
    C().SetRequirement(tlaid, true);
    C().InitData(false);
    // Loading may report its own states, so the record starts empty for what the test changes
    // afterwards.
    modified_.clear();
    // Index 1 is the Detail page in the normal view, which SetUp fixes by setting ViewMode2 to
    // "false".
    auto* page = dynamic_cast<CRequestDetail*>(editor_->Page(1));
    EXPECT_NE(page, nullptr);
    return *page;
  }
  com::ComPtr<_Requirement> Stored(int n) { return AllRequirements(*h_.data).at(n); }

  std::string path_;
  DataHarness h_;
  MessageBoxes boxes_;
  std::unique_ptr<CRequest> editor_;
  std::vector<bool> modified_;
};

// A linked document is read in the form the detail's plan uses, and only then.
TEST_F(DetailTest, TheLinkedDocumentIsReadOnlyInTheFormTheDetailUses) {
  const std::filesystem::path file = valdo::testsupport::NewFolder("linked") / "linked.rtf";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // it is loaded.
  std::ofstream(file) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Linked words.\\par}";
  auto linked = Stored(0);
  ASSERT_TRUE(linked->SetLoadLinkedDocumentFilename(file.string()));
  ASSERT_TRUE(linked->UpdateWithRelation(false)) << linked->GetLastError();
  // These two checks matter for the empty results below: without a linked document in use they
  // would pass for the wrong reason.
  ASSERT_TRUE(linked->IsUseLinkedDocument());
  ASSERT_NE(linked->GetLinkedDocumentString(), "");

  DetailSources extended = ReadDetailSources(*linked, true);
  EXPECT_NE(extended.linkedDocument, "");
  EXPECT_EQ(extended.tlLinkedDocument, "") << "the tool's form is not used with the extended format";
  DetailSources plain = ReadDetailSources(*linked, false);
  EXPECT_EQ(plain.linkedDocument, "") << "the program's form is used only with the extended format";
  EXPECT_NE(plain.tlLinkedDocument, "");
  // The flag is changed on the object and not stored. The same read gave a text a moment ago, so
  // the empty result comes from the flag.
  linked->SetUseLinkedDocument(false);
  DetailSources unused = ReadDetailSources(*linked, false);
  EXPECT_EQ(unused.linkedDocument, "");
  EXPECT_EQ(unused.tlLinkedDocument, "") << "no linked document in use: none read";
}

TEST_F(DetailTest, ANewRequirementShowsMediumAndNoEffortAndLoadingIsNoChange) {
  CRequestDetail& page = Open(0);
  for (CDorvaneColorComboBox* list : {page.Priority(), page.Difficulty(), page.Risk(), page.Stability()})
    EXPECT_EQ(list->GetText(), "Medium") << list->objectName().toStdString();
  EXPECT_EQ(page.Effort()->GetText(), "0");
  EXPECT_TRUE(page.Keywords()->GetText().isEmpty());
  EXPECT_EQ(page.Priority()->count(), 3) << "the level names once, however often it loads";
  // A second load into the same page would show level names being appended again: the count would
  // grow beyond 3.
  C().InitData(false);
  EXPECT_EQ(page.Priority()->count(), 3);
  // A false may be reported while loading; what must not come is a true. Open emptied the record
  // at its end, so this covers the second load.
  EXPECT_EQ(std::count(modified_.begin(), modified_.end(), true), 0);
  modified_.clear();
  page.Keywords()->setText("a");
  page.Keywords()->setText("ab");
  EXPECT_EQ(modified_, std::vector<bool>{true}) << "keywords tell the editor once per load";
  page.Effort()->setText("4");
  page.Effort()->setText("5");
  // Counted since the last clear: one true for the keywords and one for each of the two effort
  // changes.
  EXPECT_EQ(std::count(modified_.begin(), modified_.end(), true), 3) << "every effort change tells it";
}

TEST_F(DetailTest, EffortIsStoredOnlyAsAPlainIntegerAndARefusalWritesNothing) {
  // "012" and " 12" are texts a lenient conversion would accept, and "99999999999" is beyond 32
  // bits. In the refused rows the value is not used.
  const struct {
    const char* text;
    bool stored;
    int32_t value;
  } rows[] = {{"12", true, 12}, {"-3", true, -3}, {"012", false, 0}, {" 12", false, 0},
              {"", false, 0},   {"-", false, 0},  {"99999999999", false, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string("\"") + r.text + "\"");
    com::ComPtr<_Requirement> stored = Stored(0);
    // Each row starts from Low and 7 again, because an accepted row before it has stored High and
    // its own number.
    stored->put_Difficulty("Low");
    stored->put_WorkAmount(7);
    ASSERT_TRUE(stored->UpdateWithRelation(false));
    CRequestDetail& page = Open(stored->get_TLAID());
    ASSERT_EQ(page.Effort()->GetText(), "7");
    // A second field is changed as well, so a refused effort also shows whether another field was
    // written before the check.
    page.Difficulty()->SelectOrSetText("High");
    page.Effort()->setText(QString::fromUtf8(r.text));
    boxes_.Clear();
    EXPECT_EQ(C().Update(false), r.stored);
    if (r.stored) {
      EXPECT_TRUE(boxes_.Texts().empty());
      EXPECT_EQ(Stored(0)->get_WorkAmount(), r.value);
      EXPECT_EQ(Stored(0)->get_Difficulty(), "High");
    } else {
      EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Effort convert to number is failed."});
      // The object itself is asked, so even a value set in memory without a store would be
      // noticed.
      EXPECT_EQ(stored->get_Difficulty(), "Low") << "nothing written before the check";
      EXPECT_EQ(stored->get_WorkAmount(), 7);
    }
  }
}

TEST_F(DetailTest, ThePriorityValueFollowsTheCurrentValuesOfEveryPage) {
  // The figures below rest on this expression, so a different default has to stop the test here.
  ASSERT_EQ(h_.session.Option("PriorityValueCalcExpr"), "($Priority*5+$Risk*5)*$Effort");
  com::ComPtr<_Requirement> stored = Stored(1);
  stored->put_Priority("Urgent");
  stored->put_RiskLevel("Medium");
  stored->put_WorkAmount(2);
  ASSERT_TRUE(stored->UpdateWithRelation(false));
  CRequestDetail& page = Open(stored->get_TLAID());
  EXPECT_EQ(page.Priority()->GetText(), "Urgent") << "a level outside the list is still shown";
  // Urgent counts 0 and Medium 2: (0*5 + 2*5) * 2 = 20. With High, which counts 3, it is (3*5 +
  // 2*5) * 2 = 50, and with effort 1 it is 25.
  EXPECT_EQ(page.PriorityValue()->GetText(), "20") << "it counts 0";
  page.Priority()->SelectOrSetText("High");
  EXPECT_EQ(page.PriorityValue()->GetText(), "50");
  page.Effort()->setText("1");
  EXPECT_EQ(page.PriorityValue()->GetText(), "25");
  EXPECT_EQ(stored->get_WorkAmount(), 2) << "nothing written until the save";

  // A later page's unsaved value wins over the Detail page's own.
  editor_.reset();
  RiskPage::risk = 3;
  RegisterPageKind(PageKind::Attribute, [](const PageRow&, EditorController& e, QWidget* p) -> CRequestSheet* {
    return new RiskPage(e, p);
  });
  CRequestDetail& again = Open(stored->get_TLAID());
  again.InitDataAtSelect();
  // The effort typed before was not saved, so the stored 2 applies again. The Detail page's own
  // Medium would have given 20.
  EXPECT_EQ(again.PriorityValue()->GetText(), "30") << "(0*5 + 3*5) * 2";
}

TEST_F(DetailTest, AnUnchangedDetailIsNotWrittenAndAChangedOneIs) {
  com::ComPtr<_Requirement> stored = Stored(0);
  stored->put_RTFEDDetail("{\\rtf1 kept}");
  ASSERT_TRUE(stored->UpdateWithRelation(false));
  // The comparison uses what the object returns after the store, so it does not matter whether the
  // store changed the form of the text.
  const std::string kept = stored->get_RTFEDDetail();
  ASSERT_NE(kept.find("kept"), std::string::npos);
  CRequestDetail& page = Open(stored->get_TLAID());
  // Changing the keywords gives the save something to store while the detail stays untouched.
  page.Keywords()->setText("alpha beta");
  ASSERT_TRUE(C().Update(false));
  EXPECT_EQ(Stored(0)->get_RTFEDDetail(), kept);
  EXPECT_EQ(Stored(0)->get_KeyWords(), "alpha beta");

  CRequestDetail& again = Open(stored->get_TLAID());
  TypeText(again.Pane()->Editor(), "typed detail");
  ASSERT_TRUE(C().Update(false));
  // The page writes its own RTF around the typed words, so the test looks for the words alone.
  EXPECT_NE(Stored(0)->get_RTFEDDetail().find("typed detail"), std::string::npos);
}

TEST_F(DetailTest, ReadOnlyDisablesTheFieldsButNotThePriorityValue) {
  CRequestDetail& page = Open(Stored(0)->get_TLAID());
  page.SetReadOnly(true);
  // The list type is written out because the controls have different classes and a plain braced
  // list would find no common type.
  for (QWidget* w : std::initializer_list<QWidget*>{page.Priority(), page.Difficulty(), page.Risk(), page.Stability(),
                                                   page.Effort(), page.Keywords()})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_TRUE(page.PriorityValue()->isEnabled());
  page.SetReadOnly(false);
  EXPECT_TRUE(page.Effort()->isEnabled());
}

}  // namespace
}  // namespace dorvane::testing
