// The "App. Look" and "Colors" pages of the local sheet offscreen: the setting texts as a
// table, then the look and fonts stored and announced, and the colours with their empty,
// white and cancelled cases, as the registry file of the test's folder holds them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "controls/colorbutton.h"
#include "controls/colorstatic.h"
#include "options/lookoptionrules.h"
#include "options/optioncolor.h"
#include "options/optionfont.h"
#include "options/optionview.h"
#include "options/optionview1.h"
#include "platform/win/registry.h"
#include "shell/profile.h"
#include "shell/toolinstallation.h"
#include <QLabel>
#include "sheetharness.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

using Look = LookOptionRules;

// Checks the conversions between stored option texts and shown values without building a sheet.
// The LocalPages tests further down then follow the same rules through the pages, into the
// session's option map and the registry text. An empty or unknown look falls back to "Windows
// 2000", and the comparison is exact, so a difference in case alone counts as unknown.
TEST(LookOptionRules, StoredTextsAndTheirSpecialCases) {
  EXPECT_EQ(Look::ShownLook(""), "Windows 2000");
  EXPECT_EQ(Look::ShownLook("Office 2003"), "Office 2003");
  EXPECT_EQ(Look::ShownLook("office 2003"), "Windows 2000") << "names compare with case";
  EXPECT_EQ(Look::ShownLook("Motif"), "Windows 2000");
  const struct {
    const char* text;
    int size;
  } sizes[] = {{"8", 8}, {"", 0}, {"large", 0}, {"12pt", 12}};
  // Leading digits count and the rest is ignored, so "12pt" gives 12; a text without leading
  // digits gives 0.
  for (const auto& s : sizes) EXPECT_EQ(Look::FontSize(s.text), s.size) << s.text;
  // The half point is lost, which is why the page test below picks 10.5 and expects "10" to be
  // stored.
  EXPECT_EQ(Look::KeptPoints(10.5), 10);
  EXPECT_EQ(Look::FontLabel("MS Shell Dlg", 8), "MS Shell Dlg,8");
  const struct {
    const char* text;
    uint32_t color;
  } colors[] = {{"9868950", 9868950}, {"", 0}, {"blue", 0}, {"255", 255}};
  // Colours are stored as decimal numbers; an empty text or a colour name reads as 0.
  for (const auto& c : colors) EXPECT_EQ(Look::ColorValue(c.text), c.color) << c.text;
  // A colour equal to the second argument becomes an empty text, meaning that it follows the
  // default. Otherwise the number is written in decimal: 0x123456 is 1193046.
  EXPECT_EQ(Look::ColorOrEmpty(0x123456, 0x123456), "");
  EXPECT_EQ(Look::ColorOrEmpty(0x123456, 0), "1193046");
  // Zero and empty both show as white, and white is stored as "0", so white survives a round trip.
  // A stored "0" therefore cannot stand for black in this setting.
  EXPECT_EQ(Look::ShownModifiedBackground("0"), 0xFFFFFFu);
  EXPECT_EQ(Look::ShownModifiedBackground(""), 0xFFFFFFu);
  EXPECT_EQ(Look::ShownModifiedBackground("16436871"), 16436871u);
  EXPECT_EQ(Look::StoredModifiedBackground(0xFFFFFF), "0");
  EXPECT_EQ(Look::StoredModifiedBackground(16436871), "16436871");
}

// Runs the local-options sheet with its colour dialog, font dialog and look change replaced by
// hooks that record their calls. Tests put texts into the session's option map before calling
// Sheet(), work the pages, apply, and then compare the map, the registry text and the hints.
class LocalPages : public testing::SheetTest {
 protected:
  void SetUp() override {
    path_ = testing::NewFixture("local");
    Open(path_);
  }
  std::unique_ptr<COptionDialog> Sheet(OptionContext context) {
    // The hook reads color_ when it is called, so a test can change the answer while the sheet is
    // open; an empty optional plays a cancelled dialog. The font hook below works the same way
    // with font_.
    context.chooseColor = [this](uint32_t, QWidget*) {
      ++colorDialogs_;
      return color_;
    };
    context.chooseFont = [this](const QFont&, bool printer, QWidget*) {
      // Recorded before the answer is returned, so cancelled dialogs are counted as well.
      printerFonts_.push_back(printer);
      return font_;
    };
    context.applyLook = [this] { ++looksApplied_; };
    auto sheet = std::make_unique<COptionDialog>(std::move(context), COptionDialog::kLocalOptions);
    sheet->show();
    return sheet;
  }
  // Looks for the quoted pair anywhere in the registry text, whatever key it stands under. The
  // quotes keep "FontPrint" from matching "FontPrintSize", and an empty value matches only an
  // entry that is present and empty.
  static bool Holds(const std::string& key, const std::string& value) {
    return Registry().find("\"" + key + "\"=\"" + value + "\"") != std::string::npos;
  }

  std::optional<uint32_t> color_;
  std::optional<QFont> font_;
  int colorDialogs_ = 0, looksApplied_ = 0;
  std::vector<bool> printerFonts_;
};

TEST_F(LocalPages, TheLookAndTheFontsAreStoredAndAnnounced) {
  // The empty look is shown as "Windows 2000", and OK stores that text although the box is never
  // touched.
  h_->session.OptionMap["AppLookStyle"] = "";
  auto sheet = Sheet(Context());
  auto* look = testing::PageOf<COptionFont>(*sheet);
  ASSERT_TRUE(look && look->IsMade());
  EXPECT_FALSE(look->IsReadOnly());
  EXPECT_EQ(look->LookBox()->currentText(), "Windows 2000");
  EXPECT_EQ(look->LookBox()->count(), 11);
  EXPECT_EQ(look->FontEdit(COptionFont::kMatrix)->text(), "Microsoft Sans Serif,8");

  font_.reset();
  QTest::mouseClick(look->SelectButton(COptionFont::kTree), Qt::LeftButton);
  EXPECT_FALSE(sheet->ApplyButton()->isEnabled()) << "a cancelled font dialog changes nothing";
  QFont chosen("DejaVu Sans");
  chosen.setPointSizeF(10.5);
  font_ = chosen;
  QTest::mouseClick(look->SelectButton(COptionFont::kPrint), Qt::LeftButton);
  // The tree font asks with false and the print font with true, in click order; the cancelled
  // first dialog is in the list too.
  EXPECT_EQ(printerFonts_, (std::vector<bool>{false, true}));
  EXPECT_EQ(look->FontEdit(COptionFont::kPrint)->text(), "DejaVu Sans,10");
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(h_->session.Option("AppLookStyle"), "Windows 2000");
  EXPECT_EQ(h_->session.Option("FontPrintSize"), "10");
  EXPECT_TRUE(Holds("AppLookStyle", "Windows 2000"));
  EXPECT_TRUE(Holds("FontPrint", "DejaVu Sans"));
  EXPECT_TRUE(Holds("FontPrintSize", "10"));
  // A look and a font were both stored, yet the look is applied once and one hint 14 goes out.
  EXPECT_EQ(looksApplied_, 1);
  EXPECT_EQ(OptionHints(), std::vector<int>{14});
}

TEST_F(LocalPages, ColoursFollowTheSystemWhereStoredEmptyAndWhiteIsStoredAsZero) {
  // The texts must be in the map before the sheet is built, since the buttons are expected to show
  // them from the start.
  auto& map = h_->session.OptionMap;
  map["ModifiedBkColor"] = "0";
  map["SelectedTextColor"] = "255";
  map["UseTLColor"] = "";
  auto sheet = Sheet(Context());
  auto* colors = testing::PageOf<COptionColor>(*sheet);
  ASSERT_TRUE(colors);
  EXPECT_EQ(colors->Button(1401)->GetBkColor(), 0xFFFFFFu) << "0 shows white";
  EXPECT_FALSE(colors->ProjectColorsBox()->isChecked());
  EXPECT_EQ(colors->Button(1419)->GetTextColor(), 255u);

  color_.reset();
  QTest::mouseClick(colors->Button(1204), Qt::LeftButton);
  EXPECT_EQ(colorDialogs_, 1);
  EXPECT_FALSE(sheet->ApplyButton()->isEnabled()) << "a cancelled colour dialog changes nothing";

  // Picks the very colour the system uses for button text, so the Apply below has to turn it into
  // an empty text. Only 1419 is clicked, but 1420 shows the same setting and must change with it.
  color_ = GetSysColorRef(SystemColor::ButtonText);
  QTest::mouseClick(colors->Button(1419), Qt::LeftButton);
  EXPECT_EQ(colors->Button(1420)->GetTextColor(), *color_) << "both selected-item buttons";
  // Taken before the box is ticked: project colours disable the buttons, but the local colour text
  // must come through Apply unchanged.
  const std::string approved = h_->session.Option("ApprovedColor");
  colors->ProjectColorsBox()->click();
  EXPECT_FALSE(colors->Button(1204)->isEnabled());
  EXPECT_FALSE(colors->Button(1202)->isEnabled());
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(map["SelectedTextColor"], "") << "the system's button-text colour is stored empty";
  EXPECT_EQ(map["ModifiedBkColor"], "0") << "white is stored as 0";
  EXPECT_EQ(map["UseTLColor"], "true");
  EXPECT_EQ(map["ApprovedColor"], approved) << "written unchanged";
  EXPECT_TRUE(Holds("UseTLColor", "true"));
  // The entry has to be present with an empty value; a missing one would fail.
  EXPECT_TRUE(Holds("SelectedTextColor", ""));
  EXPECT_EQ(OptionHints(), (std::vector<int>{1, 17}));
  sheet->done(QDialog::Accepted);
}

TEST_F(LocalPages, ViewFlagsTellOnlyTheViewsTheyConcern) {
  // Each row lists the boxes to click and the exact hints, in order, that one Apply must then
  // send. The rows share one session, so settings stored by one remain for the next.
  const struct {
    const char* label;
    std::vector<int> clicks;
    std::vector<int> hints;
  } rows[] = {
      {"only the root-package expansion", {1458}, {}},
      {"a list flag", {1392}, {11}},
      {"a tree flag", {1133}, {11}},
      {"the category prefix", {1454}, {11, 7}},
  };
  for (const auto& r : rows) {
    // The hints pile up over the test, so those of the previous row are dropped before this one is
    // judged.
    hints_.clear();
    auto sheet = Sheet(Context());
    auto* view = testing::PageOf<COptionView>(*sheet);
    ASSERT_TRUE(view) << r.label;
    for (int id : r.clicks) view->Box(id)->click();
    ASSERT_TRUE(sheet->Apply()) << r.label;
    EXPECT_EQ(OptionHints(), r.hints) << r.label;
    // Rejected here does not take back what Apply has stored; the checks after the loop depend on
    // that.
    sheet->done(QDialog::Rejected);
  }
  EXPECT_EQ(h_->session.Option("RootPackageTreeOnlyExpand"), "true");
  EXPECT_TRUE(Holds("RootPackageTreeOnlyExpand", "true")) << "saved all the same";
  EXPECT_EQ(h_->session.Option("AddCategoryPrefix"), "false");

  // The layout comes from the context, not from a stored setting. Box 1404 is checked alongside to
  // show that the page as a whole stays enabled.
  OptionContext threePane = Context();
  threePane.threePane = true;
  auto sheet = Sheet(threePane);
  auto* view = testing::PageOf<COptionView>(*sheet);
  EXPECT_FALSE(view->Box(1406)->isEnabled()) << "direct edit is off in the three-pane layout";
  EXPECT_TRUE(view->Box(1404)->isEnabled());
  sheet->done(QDialog::Rejected);
}

TEST(MapTexts, StoredTextsSelectTheirEntriesIgnoringCase) {
  const struct {
    const char* stored;
    // Each text goes through both functions, so one that means something to one of them must fall
    // back in the other. "DEST" is direction 1 but layout 2, the fallback, and "right" is layout 3
    // but direction 0. Empty and "false" fall back in both.
    int direction, layout;
  } rows[] = {{"false", 0, 2}, {"src", 2, 2}, {"DEST", 1, 2}, {"right", 0, 3}, {"Up", 0, 0}, {"", 0, 2}};
  for (const auto& r : rows) {
    EXPECT_EQ(MapDirectionPosition(r.stored), r.direction) << r.stored;
    EXPECT_EQ(MapLayoutPosition(r.stored), r.layout) << r.stored;
  }
  EXPECT_EQ(MapDirectionText(0), "BOTH");
  EXPECT_EQ(MapLayoutText(2), "LEFT");
}

TEST_F(LocalPages, View1StoresTheMapTheToolsOptionsAndSaysWhatNeedsARestartOrAReload) {
  namespace reg = valdo::win::registry;
  const std::string toolKey = ToolInstallation::Instance().GetTLRegistryPath("OPTIONS");
  // The default user name lives under the tool's own registry key, not in the option map, so it is
  // planted there for the page to read.
  reg::SetString(valdo::win::Hive::CurrentUser, toolKey, "AUTHOR", "Old Name");
  // The remembered colour restart is kept outside the page object, so it is cleared here and again
  // at the end to keep tests apart. The call halfway through keeps it out of the reload check.
  COptionView1::ForgetColorRestart();
  WriteProfileInt(kSettingsSection, "ThreePain", 0);
  auto& map = h_->session.OptionMap;
  map["MapDirection"] = "false";
  map["MapLayout"] = "false";
  // The page reports through this pointer, so the flag is declared before the sheet and outlives
  // it.
  bool reloadPending = false;
  OptionContext context = Context();
  context.reloadPending = &reloadPending;
  auto sheet = Sheet(context);
  auto* view = testing::PageOf<COptionView1>(*sheet);
  ASSERT_TRUE(view);
  EXPECT_EQ(view->DirectionBox()->currentText(), "Both");
  EXPECT_EQ(view->LayoutBox()->currentText(), "Left");
  EXPECT_EQ(view->DefaultUserEdit()->text(), "Old Name");
  EXPECT_FALSE(view->ReasonLabel(1317)->isVisible());

  // The layout box checked and unchecked again: no restart.
  view->Box(1311)->click();
  view->Box(1311)->click();
  // Box 1311 is back where it started, while this one has really changed, so the Apply has
  // something to store and still must not ask.
  view->Box(1309)->click();
  ASSERT_TRUE(sheet->Apply());
  // Both the restart and the reload message begin with these words, so zero rules out either.
  EXPECT_EQ(Shown("You must"), 0);
  // The direction and layout boxes were never touched, yet the stored "false" is replaced by the
  // texts of the entries they showed.
  EXPECT_EQ(map["MapDirection"], "BOTH");
  EXPECT_EQ(map["MapLayout"], "LEFT");
  EXPECT_TRUE(OptionHints().empty()) << "no attribute display changed";

  // The status colouring toggled twice still asks for a restart, and goes on asking.
  view->Box(1315)->click();
  // Unlike the layout box, two clicks back to the old state still count as a change here.
  view->Box(1315)->click();
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(boxes_.Shown().back().text, "You must restart Dorvane for a part of change to take effect.");
  EXPECT_TRUE(view->ReasonLabel(1319)->isVisible());
  EXPECT_EQ(view->ReasonLabel(1319)->text(), "requires restart");

  // A new default user name asks for a reload.
  COptionView1::ForgetColorRestart();
  // Selecting everything makes the typed name replace "Old Name" instead of being added to it.
  view->DefaultUserEdit()->selectAll();
  QTest::keyClicks(view->DefaultUserEdit(), "New Name");
  view->Box(1283)->click();
  // Compared with the box's own state, so the check holds whichever way the click turned it.
  EXPECT_EQ(view->Box(1292)->isEnabled(), view->Box(1283)->isChecked());
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(boxes_.Shown().back().text, "You must reload the project for a part of changes to take effect.");
  EXPECT_TRUE(reloadPending);
  EXPECT_EQ(view->ReasonLabel(1316)->text(), "requires reload");
  for (int id : {1316, 1317, 1319}) {
    auto* reason = qobject_cast<CColorStatic*>(view->ReasonLabel(id));
    ASSERT_NE(reason, nullptr) << id << " is the program's colour static";
    // The colour number has red in its low byte, so 0x0000FF is red, not blue.
    EXPECT_EQ(reason->TextColor(), 0x0000FFu) << "red";
  }
  // Hints have been collected since the test began, and the first Apply sent none; 16 arrives once
  // box 1283 has been clicked.
  EXPECT_EQ(OptionHints(), std::vector<int>{16});
  EXPECT_EQ(reg::GetString(valdo::win::Hive::CurrentUser, toolKey, "AUTHOR").value_or(""), "New Name");
  // The fallback 9 makes a missing value fail, where 0 would let it pass. Two clicks on 1315 left
  // the colouring off, hence 0.
  EXPECT_EQ(reg::GetDword(valdo::win::Hive::CurrentUser, toolKey, "STATUS_AS_COLOR").value_or(9), 0u);

  // The three-pane layout asks for a restart and is stored as "ThreePain".
  view->Box(1311)->click();
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(boxes_.Shown().back().text, "You must restart Dorvane for a part of change to take effect.");
  EXPECT_TRUE(view->ReasonLabel(1317)->isVisible());
  // The value was set to 0 at the start, so 1 can only come from this Apply.
  EXPECT_EQ(GetProfileInt(kSettingsSection, "ThreePain", 0), 1);
  EXPECT_TRUE(Holds("MapDirection", "BOTH"));
  sheet->done(QDialog::Accepted);
  COptionView1::ForgetColorRestart();
}

}  // namespace
}  // namespace dorvane
