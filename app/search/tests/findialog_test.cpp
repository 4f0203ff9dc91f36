// The find dialog offscreen: its modes, the buttons' rules, what survives a cancelled opening,
// and conditions entered through its controls matched over a real project's requirements.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "dialogdriving.h"
#include "modal.h"
#include "search/searchrecord.h"
#include "search/searchreqdialog.h"
#include "searchproject.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportrecord.h"
#include "ui/report/reportrecorditems.h"

using namespace dorvane;

namespace {

using dorvane::testing::Child;
using dorvane::testing::Click;
using dorvane::testing::Type;

// Drives the find dialog without a visible window and checks its controls, the conditions it
// collects and what those conditions match. Some tests call OnInitDialog directly and inspect
// children by control number; others pass a lambda to RunModal, which works the controls while the
// dialog is open, and then compare the ending code. The conditions live in the dialog object, so a
// test can end the dialog, ask it to match requirements or rows, and open it again. Session
// options and user attributes are set before the dialog is constructed.
bool Shown(QWidget& dialog, const char* name) { return !Child<QWidget>(dialog, name)->isHidden(); }
// isEnabled takes disabled ancestors into account, so a child inside a disabled group reads as
// disabled too.
bool Enabled(QWidget& dialog, const char* name) { return Child<QWidget>(dialog, name)->isEnabled(); }

// Runs one table row per mode and option value. The add-check button 1410 shows only in list
// filter mode with the option reading "true" in some letter case; "false", "yes" and a missing
// option hide it.
TEST(FindDialog, ModesCaptionsAndButtons) {
  struct ModeCase {
    int mode;
    // Null means the option is left out of the session's map, which differs from storing an empty
    // text.
    const char* option;  // ListCheckBox
    const char* caption;
    const char* runText;
    bool newTabShown, addCheckShown, checkRowShown, directionShown, subPackagesEnabled;
  };
  const ModeCase cases[] = {
      {kFindMode, "TRUE", "Find", "&Run", false, false, true, true, false},
      {kSearchTreeMode, "TRUE", "Search Tree", "&Run", false, false, false, false, true},
      {kListFilterMode, "TRUE", "Filter List", "&Run", true, true, true, false, false},
      {kListFilterMode, "True", "Filter List", "&Run", true, true, true, false, false},
      {kListFilterMode, "false", "Filter List", "&Run", true, false, true, false, false},
      {kListFilterMode, "yes", "Filter List", "&Run", true, false, true, false, false},
      {kListFilterMode, nullptr, "Filter List", "&Run", true, false, true, false, false},
      {kMatrixFilterMode, "true", "Filter", "OK", false, false, false, false, false},
  };
  for (const ModeCase& c : cases) {
    DorvaneSession session;
    // The option goes in before the dialog is built, and each case has its own session, so no
    // value leaks into the next one.
    if (c.option) session.OptionMap["ListCheckBox"] = c.option;
    CSearchReqDialog dialog(c.mode, session);
    dialog.OnInitDialog();
    // Labels failures with mode and option, since four list filter cases differ in the option
    // alone.
    const std::string at = std::to_string(c.mode) + "/" + (c.option ? c.option : "none");
    EXPECT_EQ(dialog.windowTitle().toStdString(), c.caption) << at;
    EXPECT_EQ(Child<QPushButton>(dialog, "1")->text().toStdString(), c.runText) << at;
    EXPECT_EQ(Shown(dialog, "1306"), c.newTabShown) << at;
    EXPECT_EQ(Shown(dialog, "1410"), c.addCheckShown) << at;
    for (const char* row : {"1409", "1039", "1246"}) EXPECT_EQ(Shown(dialog, row), c.checkRowShown) << at << " " << row;
    for (const char* d : {"1224", "1442", "1443"}) EXPECT_EQ(Shown(dialog, d), c.directionShown) << at << " " << d;
    EXPECT_EQ(Enabled(dialog, "1214"), c.subPackagesEnabled) << at;
    // Box 1214 is ticked in all modes but can be changed only in search tree mode.
    EXPECT_TRUE(Child<QCheckBox>(dialog, "1214")->isChecked()) << at;
    EXPECT_FALSE(Enabled(dialog, "1213")) << at;
    EXPECT_FALSE(Enabled(dialog, "1119")) << at << ": no user-defined attributes";

    // Nothing on: Run and its companions are disabled; only Exclude does not count.
    EXPECT_FALSE(Enabled(dialog, "1")) << at;
    // QAbstractButton::click does nothing on a disabled button, so the clicks in these tests also
    // rely on the button being enabled.
    Click(dialog, "1258");
    EXPECT_FALSE(Enabled(dialog, "1")) << at << ": Exclude alone";
    EXPECT_FALSE(Enabled(dialog, "1062")) << at;
    Click(dialog, "1059");
    EXPECT_TRUE(Enabled(dialog, "1")) << at;
    EXPECT_TRUE(Enabled(dialog, "1062")) << at << ": the field follows its check box";
    // In the other modes button 1306 is hidden and also stays disabled once a condition is on.
    EXPECT_EQ(Enabled(dialog, "1306"), c.mode == kListFilterMode) << at << ": a new tab only for a list filter";
    // Holds in all modes, also where 1410 is hidden: enabling follows the conditions, showing
    // follows mode and option.
    EXPECT_TRUE(Enabled(dialog, "1410")) << at;
    // The second click unticks the only condition, and Run must go back to disabled.
    Click(dialog, "1059");
    EXPECT_FALSE(Enabled(dialog, "1")) << at;
    dialog.reject();
  }
}

// Opens the same dialog object three times to see which state lasts: the "or" choice and the
// ticked condition carry over, while the new-tab and add-check answers belong to one opening.
TEST(FindDialog, ConnectiveLabelsAndEndingButtons) {
  DorvaneSession session;
  session.OptionMap["ListCheckBox"] = "true";
  CSearchReqDialog dialog(kListFilterMode, session);
  EXPECT_EQ(dorvane::testing::RunModal(dialog,
                                       [&] {
                                         EXPECT_TRUE(Child<QRadioButton>(dialog, "1210")->isChecked());
                                         EXPECT_EQ(Child<QLabel>(dialog, "1215")->text(), "and");
                                         // Radio button 1211 switches the connective, and all four
                                         // labels between the condition rows must follow.
                                         Click(dialog, "1211");
                                         for (const char* label : {"1215", "1223", "1231", "1246"})
                                           EXPECT_EQ(Child<QLabel>(dialog, label)->text(), "or") << label;
                                         // Some condition must be on first, because with none the
                                         // new-tab button is disabled and its click would do
                                         // nothing.
                                         Click(dialog, "1157");
                                         Click(dialog, "1306");
                                       }),
            valdo::win::IDOK);
  EXPECT_TRUE(dialog.IsNewTab());
  EXPECT_FALSE(dialog.IsAddCheck());
  EXPECT_FALSE(dialog.Conditions().useAnd);
  EXPECT_EQ(dorvane::testing::RunModal(dialog, [&] {
              EXPECT_FALSE(dialog.IsNewTab()) << "each opening clears it";
              EXPECT_EQ(Child<QLabel>(dialog, "1215")->text(), "or");
              // No condition is ticked here: the one from the first opening is still on and keeps
              // this button enabled.
              Click(dialog, "1410");
            }),
            valdo::win::IDOK);
  EXPECT_TRUE(dialog.IsAddCheck());
  EXPECT_FALSE(dialog.IsNewTab());
  EXPECT_EQ(dorvane::testing::RunModal(dialog, [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }), valdo::win::IDCANCEL);
}

// Cancel must collect the controls into the conditions just as Run does. The test reads them from
// the object first, then initialises the dialog again and reads them from the controls.
TEST(FindDialog, ACancelledFindKeepsWhatWasTyped) {
  DorvaneSession session;
  CSearchReqDialog dialog(kFindMode, session);
  EXPECT_EQ(dorvane::testing::RunModal(dialog,
                              [&] {
                                Click(dialog, "1155");
                                Type(dialog, "1014", "Login");
                                Click(dialog, "1212");
                                Click(dialog, "1442");
                                Click(dialog, "2");
                              }),
            valdo::win::IDCANCEL);
  EXPECT_TRUE(dialog.Conditions().Field(ReqTextField::Summary).on);
  EXPECT_EQ(dialog.Conditions().Field(ReqTextField::Summary).text, "Login");
  EXPECT_TRUE(dialog.IsSearchUpward());
  // Fills the controls again from the kept conditions, without a modal run.
  dialog.OnInitDialog();
  EXPECT_TRUE(Child<QCheckBox>(dialog, "1155")->isChecked());
  EXPECT_EQ(Child<QComboBox>(dialog, "1014")->currentText(), "Login");
  EXPECT_EQ(Child<QComboBox>(dialog, "1014")->itemText(0), "Login") << "and the history offers it";
  EXPECT_TRUE(Child<QCheckBox>(dialog, "1212")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(dialog, "1442")->isChecked());
  // No box was clicked since the new initialisation, so Run must be enabled from the restored
  // conditions alone.
  EXPECT_TRUE(Enabled(dialog, "1"));
  dialog.reject();
}

// A list row as the lists build them: the row's requirement and a check-box cell.
std::unique_ptr<dorvane::testing::TestRow> MakeRow(valdo::com::ComPtr<tessaly::_Requirement> r, bool checked) {
  // The requirement may be null; the row then has only its cells, which the check-box condition
  // can still match.
  auto row = std::make_unique<dorvane::testing::TestRow>(checked);
  row->o.requirement = std::move(r);
  return row;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own beside the
// plain FindDialog tests.
class FindDialogOverAProject : public dorvane::testing::SearchProject {};

// Types two conditions joined by "or" and matches them against requirements, then uses a second
// dialog to match list rows, where the row's check box is a condition of its own.
TEST_F(FindDialogOverAProject, ControlsFillTheConditionsThatMatch) {
  Open();
  // Must come before the dialog is used: the attribute check box 1119 is enabled, and its list
  // filled, only when the project defines attributes.
  DefineUserAttributes({{60001, "Cost"}, {60002, "Owner"}});
  Requirement(1)->put_Name("Login screen");
  // A near miss in lower case: typing "Login" must not find it, which shows that the summary
  // comparison minds case.
  Requirement(3)->put_Name("login");
  Requirement(4)->SetExtendedAttribute("Owner", "team A");
  session_.OptionMap["ListCheckBox"] = "true";
  CSearchReqDialog dialog(kListFilterMode, session_);
  EXPECT_EQ(dorvane::testing::RunModal(dialog,
                              [&] {
                                EXPECT_TRUE(Enabled(dialog, "1119"));
                                auto* attrs = Child<QComboBox>(dialog, "1029");
                                // A failed ASSERT here returns from the lambda only, not from the
                                // test.
                                ASSERT_EQ(attrs->count(), 2);
                                EXPECT_EQ(attrs->itemText(1), "Owner");
                                Click(dialog, "1155");
                                Type(dialog, "1014", "Login");
                                Click(dialog, "1211");
                                Click(dialog, "1119");
                                // Index 1 is Owner, the second attribute defined; the text typed
                                // next is compared with that attribute.
                                attrs->setCurrentIndex(1);
                                Type(dialog, "1020", "team");
                                Click(dialog, "1");
                              }),
            valdo::win::IDOK);
  std::string found;
  // Builds one digit per requirement in index order. Number 1 matches by its summary "Login
  // screen" and number 4 by its Owner "team A", giving "010010".
  for (int i = 0; i < kRequirements; ++i) found += dialog.MatchRequirement(Requirement(i)) ? '1' : '0';
  EXPECT_EQ(found, "010010");
  EXPECT_EQ(dialog.BuildConditionText(), "Summary ~ \"Login\" or Owner ~ \"team\"");

  // Rows: the check box of a row, and a row without a requirement.
  valdo::ui::ReportColumn checkColumn(1, "check", 20);
  CSearchReqDialog checked(kListFilterMode, session_);
  // A preset made before the opening survives it, so the lambda needs to add only "or" and the
  // check-box condition 1409.
  checked.SetCondition(178, "Login");
  EXPECT_EQ(dorvane::testing::RunModal(checked,
                              [&] {
                                Click(checked, "1211");
                                Click(checked, "1409");
                                Click(checked, "1");
                              }),
            valdo::win::IDOK);
  // With "Login" in the summary or a ticked box, requirement 0 fails both when unticked and passes
  // by its box when ticked.
  auto plain = MakeRow(Requirement(0), false), ticked = MakeRow(Requirement(0), true);
  // Requirement 1 passes by its summary though unticked. The two rows with a null requirement
  // differ only in their box, which alone decides them.
  auto summary = MakeRow(Requirement(1), false), noRequirement = MakeRow(nullptr, true), bare = MakeRow(nullptr, false);
  EXPECT_FALSE(checked.MatchRecord(plain.get(), &checkColumn));
  EXPECT_TRUE(checked.MatchRecord(ticked.get(), &checkColumn));
  EXPECT_FALSE(checked.MatchRecord(ticked.get(), nullptr)) << "without the list's check column no row is checked";
  EXPECT_TRUE(checked.MatchRecord(summary.get(), &checkColumn));
  EXPECT_TRUE(checked.MatchRecord(noRequirement.get(), &checkColumn)) << "the check box alone";
  EXPECT_FALSE(checked.MatchRecord(bare.get(), &checkColumn));
  // A plain ReportRecord is not a CSearchRecord and has no cells, so it must be turned down rather
  // than read as a row.
  valdo::ui::ReportRecord notARow;
  EXPECT_FALSE(checked.MatchRecord(&notARow, &checkColumn));
}

// Conditions set from code must match without OnInitDialog or a modal run ever taking place.
TEST_F(FindDialogOverAProject, PresetsOfAnAttributeTreeWithoutShowingTheDialog) {
  Open();
  Requirement(2)->put_Status("Done");
  Requirement(2)->put_Priority("High");
  Requirement(4)->put_Status("Done");
  CSearchReqDialog dialog(kSearchTreeMode, session_);
  dialog.SetSearchOptions(true, true, false, true);
  EXPECT_TRUE(dialog.IsIncludeSubPackages());
  EXPECT_TRUE(dialog.SetCondition(180, "Done"));
  EXPECT_TRUE(dialog.SetCondition(179, "High"));
  // An attribute number the dialog does not take is reported by false and must leave the two
  // earlier presets as they are.
  EXPECT_FALSE(dialog.SetCondition(186, "x"));
  EXPECT_TRUE(dialog.HasCondition());
  std::string found;
  // Requirement 2 has both values; requirement 4 is Done but has no High priority, so the default
  // "and" drops it.
  for (int i = 0; i < kRequirements; ++i) found += dialog.MatchRequirement(Requirement(i)) ? '1' : '0';
  EXPECT_EQ(found, "001000");
  EXPECT_EQ(dialog.BuildConditionText(), "Status = \"Done\" and Priority = \"High\"");
}

}  // namespace
