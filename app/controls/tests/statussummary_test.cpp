// The statistics text read into rows, by a table of texts, and the dialog over a fixture project.
#include <QHeaderView>
#include <QTreeWidget>

#include "controls/statussummary.h"
#include "dialogfixture.h"
#include "modal.h"

using namespace dorvane;
using dorvane::testing::DialogProject;
using dorvane::testing::RunModal;

namespace {

// Writes the fourteen flat entries in this order with rising counts, so a row's count tells which
// code it came from. With first at 1 the text runs from C312=1 to C317=14, and each entry ends
// with a comma.
std::string Flat(int first = 1) {
  std::string text;
  int n = first;
  for (int id : {312, 313, 314, 315, 564, 400, 401, 402, 319, 492, 318, 316, 565, 317})
    text += "C" + std::to_string(id) + "=" + std::to_string(n++) + ",";
  return text;
}

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST(StatusSummaryText, FlatEntriesThenGroupsWithTheirHeadingRows) {
  StatusSummary s = parseStatusSummary("Requirements,2026/12/15," + Flat() +
                                       "C320=[Functional=3,Safety=0,],C321=[Done=2,Proposed=1,],");
  EXPECT_EQ(s.packageName, "Requirements");
  EXPECT_EQ(s.date, QDate(2026, 12, 15));
  // Fourteen flat rows, then a heading and two entries for each of the two groups.
  ASSERT_EQ(s.rows.size(), 14u + 3 + 3);
  EXPECT_EQ(s.rows[0], (std::pair<std::string, std::string>{"Requirements", "1"}));
  // Code 564 is the fifth entry in Flat, hence row 4 and count 5.
  EXPECT_EQ(s.rows[4], (std::pair<std::string, std::string>{"Requirements (assigned to member)", "5"}));
  EXPECT_EQ(s.rows[13], (std::pair<std::string, std::string>{"comments", "14"}));
  // A heading is a row with an empty count. An entry with count 0, such as \"Safety\", is kept and
  // not skipped.
  EXPECT_EQ(Rows(s.rows.begin() + 14, s.rows.end()),
            (Rows{{"by Type", ""}, {"Functional", "3"}, {"Safety", "0"}, {"by Status", ""}, {"Done", "2"}, {"Proposed", "1"}}));
}

TEST(StatusSummaryText, NamesHoldingSeparatorsOrCodesSurvive) {
  struct Row {
    const char* name;
    std::string type;
    // The package name ends at the comma before the date, not at its first comma, so \"Pack, C313
    // ages\" has to come back whole.
    std::string package;
  } rows[] = {
      {"a type holding '=', ',' and a code", "a=b,C312", "Requirements"},
      {"a type holding '],'", "x],y", "Requirements"},
      {"a package holding a comma and a code", "Plain", "Pack, C313 ages"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StatusSummary s = parseStatusSummary(row.package + ",2026/01/02," + Flat() + "C320=[" + row.type +
                                         "=7,],C321=[Done=1,],");
    EXPECT_EQ(s.packageName, row.package);
    ASSERT_EQ(s.rows.size(), 14u + 4);
    // Row 14 is the type heading, so 15 is the type. Its count follows the last '=':
    // \"a=b,C312=7\" gives the name \"a=b,C312\" and the count 7.
    EXPECT_EQ(s.rows[15], (std::pair<std::string, std::string>{row.type, "7"}));
    // The C312 inside the type name must not be taken for the flat entry of that code.
    EXPECT_EQ(s.rows[0].first, "Requirements");
    EXPECT_EQ(s.rows[17], (std::pair<std::string, std::string>{"Done", "1"}));
  }
}

// A type or status named like an entry ("Phase=2,Final") stays one row when the project has it.
TEST(StatusSummaryText, KnownNamesHoldingACountStayOneRow) {
  const std::string text = "Requirements,2026/01/02," + Flat() + "C320=[Phase=2,Final=4,Plain=1,],C321=[Done=3,],";
  // Without the known names, \"Phase=2,Final=4\" could equally be two types with counts 2 and 4.
  // The first list holds the project's types, the second its statuses.
  StatusSummary s = parseStatusSummary(text, {{"Plain", "Phase=2,Final"}, {"Done"}});
  ASSERT_EQ(s.rows.size(), 14u + 5) << "the flat entries, two headings, two types, one status";
  // The rows follow the order of the text, not that of the known names, where \"Plain\" comes
  // first.
  EXPECT_EQ(Rows(s.rows.begin() + 14, s.rows.end()),
            (Rows{{"by Type", ""}, {"Phase=2,Final", "4"}, {"Plain", "1"}, {"by Status", ""}, {"Done", "3"}}));
}

TEST(StatusSummaryText, AnEmptyTextGivesNoNameAndNoRows) {
  StatusSummary s = parseStatusSummary("");
  EXPECT_EQ(s.packageName, "");
  EXPECT_TRUE(s.rows.empty());
  EXPECT_FALSE(s.date.isValid());
}

TEST(StatusSummaryText, ColumnWidthsFillTheListLessFour) {
  // For 200 the first column is 30 * 198 / 40 = 148 after integer division, and the second takes
  // the remaining 48. Giving it the remainder keeps the sum exact for widths that do not divide
  // evenly, such as 311.
  for (int width : {200, 311, 500}) {
    auto [first, second] = StatusColumnWidths(width);
    EXPECT_EQ(first + second, width - 4) << width;
    EXPECT_EQ(first, 30 * (width - 2) / 40);
  }
}

using StatusDialog = DialogProject;

TEST_F(StatusDialog, TheProjectIsStoredOncePerDayAndTheHeadingNamesTheRoot) {
  // The statuses must be in the project file before it is opened.
  Statuses({"Done", "Proposed"});
  Open();
  // Each run builds a new dialog over the same open project, so the second one meets the record
  // stored by the first.
  for (int run = 0; run < 2; ++run) {
    CShowProjectStatusCount dialog(data_);
    RunModal(dialog, [&] {
      EXPECT_EQ(dialog.HeadingText(), "Status of Requirements");
      QTreeWidget& list = dialog.List();
      // At least the fourteen flat rows and the two headings; the number of types and statuses
      // comes on top.
      ASSERT_GE(list.topLevelItemCount(), 16);
      EXPECT_EQ(list.topLevelItem(0)->text(0), "Requirements");
      EXPECT_EQ(list.topLevelItem(0)->text(1), "5");
      QList<QTreeWidgetItem*> byType = list.findItems("by Type", Qt::MatchExactly);
      QList<QTreeWidgetItem*> byStatus = list.findItems("by Status", Qt::MatchExactly);
      ASSERT_EQ(byType.size(), 1);
      ASSERT_EQ(byStatus.size(), 1);
      EXPECT_EQ(byType[0]->text(1), "");
      EXPECT_EQ(byStatus[0]->text(1), "");
      EXPECT_EQ(list.columnWidth(0) + list.columnWidth(1), list.width() - 4);
      // A column narrower than its text would cut the label, so each one is measured with the
      // list's own font.
      for (int i = 0; i < list.topLevelItemCount(); ++i)
        EXPECT_LE(list.fontMetrics().horizontalAdvance(list.topLevelItem(i)->text(0)), list.columnWidth(0))
            << list.topLevelItem(i)->text(0).toStdString() << " is cut";
      dialog.accept();
    });
  }
  // In LIKE an underscore matches exactly one character, so the pattern counts properties that
  // begin with a date written as yyyy/mm/dd. Two runs must leave one.
  EXPECT_EQ(SqlText("select count(*) from t_objectproperties where Property like '____/__/__%'"), "1");
}

TEST_F(StatusDialog, APackageIsNamedAndNotStored) {
  Open();
  CShowProjectStatusCount dialog(data_);
  // The dialog wants the package's handle, so the numeric id from the fixture is converted first.
  dialog.SetPackageID(data_.m_pManager->packageTLIDtoTLAID(static_cast<int32_t>(fixture_.packageIds[0])));
  RunModal(dialog, [&] {
    EXPECT_EQ(dialog.HeadingText(), "Status of Package 1");
    dialog.accept();
  });
  // The same count as for the whole project, but 0 here: showing a single package leaves no dated
  // record.
  EXPECT_EQ(SqlText("select count(*) from t_objectproperties where Property like '____/__/__%'"), "0");
}

}  // namespace
