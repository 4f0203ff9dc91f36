// The field history of the search dialogs in the profile, through the find dialog's ID field.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "apptesting.h"
#include "data/session.h"
#include "search/searchhistory.h"
#include "search/searchreqdialog.h"
#include "shell/profile.h"

using namespace dorvane;

namespace {

// Checks how the search dialogs keep the latest values of a field in the profile, as ten numbered
// entries per field. Each case writes the entries, opens a find dialog, compares the list offered
// by the ID field, edits it, ends the dialog and reads the entries back. Both accepting and
// rejecting store a typed value. The entries must be written before the dialog is initialised,
// since that is when the list is loaded.
std::vector<std::string> Stored(const char* keyWord) {
  std::vector<std::string> out;
  for (int i = 0; i < 10; ++i) out.push_back(GetProfileString("Search", keyWord + std::to_string(i), ""));
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// Writes all ten entries, blanking those past the given values, so nothing from an earlier case
// remains.
void Store(const char* keyWord, const std::vector<std::string>& values) {
  for (int i = 0; i < 10; ++i)
    WriteProfileString("Search", keyWord + std::to_string(i), i < static_cast<int>(values.size()) ? values[i] : "");
}

QComboBox* IdBox(QWidget& dialog) { return dialog.findChild<QComboBox*>("1062"); }

// Selecting all first makes the keystrokes replace the prefilled value. Key events also raise
// textEdited, which setText would not.
void Type(QComboBox* box, const QString& text) {
  box->lineEdit()->selectAll();
  QTest::keyClicks(box->lineEdit(), text);
}

// One round of loading, editing and saving. Stored drops blank entries at the end but keeps those
// in between, so "after" must be written the same way.
struct HistoryCase {
  const char* name;
  std::vector<std::string> before;  // Id0 ... (an empty text is a gap)
  std::vector<std::string> offered; // the ID field's list at opening
  std::function<void(QComboBox*)> edit;
  bool ok;
  std::vector<std::string> after;
};

// New values go in front and push the others down one place; the tenth falls out.
TEST(SearchHistory, LoadAndSaveOfOneField) {
  std::vector<std::string> ten;
  for (int i = 0; i < 10; ++i) ten.push_back("v" + std::to_string(i));
  std::vector<std::string> newAndNine = {"new"};
  // Gives "new", v0 to v8: v9 is the oldest and has no place left.
  newAndNine.insert(newAndNine.end(), ten.begin(), ten.end() - 1);
  // In the gap case loading stops at the blank. Saving then writes z, a, b, c into entries 0 to 3,
  // filling the blank, and leaves "e" in entry 4 untouched.
  const std::vector<HistoryCase> cases = {
      {"empty_profile_nothing_typed", {}, {}, [](QComboBox*) {}, false, {}},
      {"typed_then_cancelled_is_kept", {}, {}, [](QComboBox* b) { Type(b, "REQ1"); }, false, {"REQ1"}},
      {"typed_again_no_duplicate_check", {"A", "B"}, {"A", "B"}, [](QComboBox* b) { Type(b, "B"); }, true,
       {"B", "A", "B"}},
      {"eleventh_drops_the_oldest", ten, ten, [](QComboBox* b) { Type(b, "new"); }, true, newAndNine},
      {"gap_at_three_loads_three_keeps_the_rest", {"a", "b", "c", "", "e"}, {"a", "b", "c"},
       [](QComboBox* b) { Type(b, "z"); }, true, {"z", "a", "b", "c", "e"}},
      {"chosen_entry_stays_in_place", {"A", "B"}, {"A", "B"},
       [](QComboBox* b) {
         b->setCurrentIndex(1);
         // setCurrentIndex does not emit activated, so the signal is sent by hand to act as a
         // user's pick.
         emit b->activated(1);
       },
       true, {"A", "B"}},
  };
  for (const HistoryCase& c : cases) {
    Store("Id", c.before);
    DorvaneSession session;
    CSearchReqDialog dialog(kFindMode, session);
    dialog.OnInitDialog();
    QComboBox* box = IdBox(dialog);
    ASSERT_NE(box, nullptr);
    // The ID field is disabled until its check box is ticked, and a disabled field takes no
    // typing.
    dialog.findChild<QCheckBox*>("1059")->click();
    std::vector<std::string> offered;
    for (int i = 0; i < box->count(); ++i) offered.push_back(box->itemText(i).toStdString());
    EXPECT_EQ(offered, c.offered) << c.name;
    EXPECT_EQ(box->currentText().toStdString(), c.offered.empty() ? "" : c.offered[0])
        << c.name << ": an empty field shows the most recent value";
    c.edit(box);
    c.ok ? dialog.accept() : dialog.reject();
    EXPECT_EQ(Stored("Id"), c.after) << c.name;
  }
}

// Shows that a cancelled value reaches another dialog object, and that a field never ticked does
// not rewrite its history.
TEST(SearchHistory, ACancelledValueIsOfferedAndShownNextTime) {
  Store("Id", {});
  Store("Outline", {"older"});
  DorvaneSession session;
  {
    // The inner scope destroys this dialog before the next one is built, so REQ7 cannot come from
    // its controls.
    CSearchReqDialog first(kFindMode, session);
    first.OnInitDialog();
    first.findChild<QCheckBox*>("1059")->click();
    Type(IdBox(first), "REQ7");
    first.reject();
  }
  CSearchReqDialog next(kFindMode, session);
  next.OnInitDialog();
  QComboBox* box = IdBox(next);
  ASSERT_EQ(box->count(), 1);
  EXPECT_EQ(box->itemText(0), "REQ7");
  EXPECT_EQ(box->currentText(), "REQ7");
  // Field 1014 keeps its history under "Outline" and shows the latest value even while its check
  // box is off.
  EXPECT_EQ(next.findChild<QComboBox*>("1014")->currentText(), "older");
  EXPECT_EQ(search::LoadFieldHistory("Search", "Outline"), std::vector<std::string>{"older"})
      << "a field left alone keeps its history as it was";
}

}  // namespace
