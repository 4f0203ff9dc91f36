// The file dialog's cleaning of suggested names and its filter conversion.
#include <gtest/gtest.h>

#include "controls/filedialogrules.h"

using namespace dorvane;

// Checks the plain text rules behind the file dialog, by tables of input and expected result.
// CleanInitialFileName splits a suggested path at its last separator and strips each part by its
// own rule. SanitizeFileName and SanitizeFolderName also limit the length, and QtNameFilters with
// FilterIndexOf turn a bar-separated filter into Qt's form and find an entry in it.
TEST(CleanInitialFileName, FolderAndNameLoseWhatTheyCannotHold) {
  struct Case {
    const char* name;
    const char* text;
    const char* folder;
    const char* file;
  } cases[] = {
      {"colon_and_question_mark", "/home/u/Plan: v2?.csv", "/home/u", "Plan v2.csv"},
      {"folder_keeps_drive_colon", "C:/Work/a*b/list.csv", "C:/Work/ab", "list.csv"},
      {"every_removed_character", "/tmp/a/b*c?d\"e<f>g|h:i.txt", "/tmp/a", "bcdefghi.txt"},
      {"only_removed_characters", "/tmp/*?\"<>|:", "/tmp", ""},
      {"no_folder", "report.csv", "", "report.csv"},
      {"split_at_last_separator", "a/b/c/d.txt", "a/b/c", "d.txt"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    // The colon is the difference between the parts: C:/Work/a*b loses its star but keeps the
    // drive colon, while Plan: v2?.csv loses both marks.
    const InitialFileName got = CleanInitialFileName(QString::fromUtf8(c.text));
    EXPECT_EQ(got.folder.toStdString(), c.folder) << c.name;
    EXPECT_EQ(got.name.toStdString(), c.file) << c.name;
  }
}

TEST(CleanInitialFileName, LongTextsAreCutTo4095) {
  const QString name(5000, QLatin1Char('n'));
  EXPECT_EQ(SanitizeFileName(name), name.left(4095));
  EXPECT_EQ(SanitizeFolderName(name).size(), 4095);
  // Cut after cleaning: removed characters do not count.
  EXPECT_EQ(SanitizeFileName(QString(100, QLatin1Char('?')) + QString(4095, QLatin1Char('x'))).size(), 4095);
  // Never half of a character outside the basic plane.
  QString wide(4094, QLatin1Char('x'));
  // Each of these characters takes two UTF-16 units, making 4098 in all. A cut at 4095 would split
  // the first pair, so the result stops at 4094.
  wide += QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x98\x80");
  const QString cut = SanitizeFileName(wide);
  EXPECT_EQ(cut.size(), 4094);
  EXPECT_FALSE(cut.back().isHighSurrogate());
}

TEST(Filter, PairsBecomeQtNameFiltersWithTheirIndex) {
  struct Case {
    const char* name;
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"all_files", "All files (*.*)|*.*||", {"All files (*)"}},
      {"csv_then_all", "CSV File (*.csv)|*.csv|All files (*.*)|*.*||", {"CSV File (*.csv)", "All files (*)"}},
      {"single_trailing_bar", "CSV File (*.csv)|*.csv|", {"CSV File (*.csv)"}},
      {"description_without_pattern", "Project files|*.qtl;*.qtlx||", {"Project files (*.qtl *.qtlx)"}},
      {"empty", "", {}},
      {"unpaired_description", "Lonely", {}},
  };
  // Patterns separated by semicolons come out separated by spaces, and a description without a
  // pattern after it gives no entry.
  for (const Case& c : cases) EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.name;

  const QStringList filters = QtNameFilters("CSV File (*.csv)|*.csv|Text (*.txt)|*.txt|All files (*.*)|*.*||");
  // Positions count from 1, which leaves 0 to mean not found.
  EXPECT_EQ(FilterIndexOf(filters, "CSV File (*.csv)"), 1);
  EXPECT_EQ(FilterIndexOf(filters, "All files (*)"), 3);
  EXPECT_EQ(FilterIndexOf(filters, "Other"), 0);
}
