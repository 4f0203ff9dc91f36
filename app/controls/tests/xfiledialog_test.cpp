// The file dialog driven as its user drives it: Qt's own dialog found while it is open,
// answered, and read back.
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "apptesting.h"
#include "controls/xfiledialog.h"
#include "platform/win/message_box.h"
#include "testsupport/sandbox.h"
#include "widgettesting.h"

using namespace dorvane;

namespace {

// Runs `answer` on the dialog once it is open.
void WhenOpen(std::function<void(QFileDialog&)> answer) {
  // DoModal blocks, so the answer is queued beforehand and runs inside the dialog's own event
  // loop. The function is captured by copy because WhenOpen has returned by then.
  QTimer::singleShot(0, [answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << "no file dialog open";
    answer(*dialog);
  });
}

}  // namespace

TEST(XFileDialog, CancellingAnswersIdCancelAndLogsErrorZero) {
  dorvane::testing::DebugLines lines;
  QWidget parent;
  // The filter string holds pairs of label and pattern separated by bars, with a double bar at the
  // end.
  CXFileDialog dialog(true, "csv", "", OFN_FILEMUSTEXIST, "CSV File (*.csv)|*.csv||", &parent);
  WhenOpen([](QFileDialog& d) { d.reject(); });
  EXPECT_EQ(dialog.DoModal(), valdo::win::IDCANCEL);
  EXPECT_EQ(lines.Containing("CXFileDialog::Do ERROR").size(), 1u);
  EXPECT_TRUE(lines.Has("CXFileDialog::Do ERROR [0]"));
  EXPECT_EQ(dialog.GetPathName(), "");
}

TEST(XFileDialog, ASuggestedNameIsCleanedAndTheChosenFileAndFilterComeBack) {
  const std::filesystem::path folder = valdo::testsupport::NewFolder("export");
  QWidget parent;
  // The colon and the question mark must go from the name, while the folder in front of it is
  // split off and kept as it is.
  const QString suggested = QString::fromStdString(folder.string()) + "/Plan: v2?.csv";
  CXFileDialog dialog(false, "csv", suggested, OFN_OVERWRITEPROMPT,
                      "CSV File (*.csv)|*.csv|All files (*.*)|*.*||", &parent);
  dialog.SetTitle(0);
  EXPECT_EQ(dialog.InitialName(), "Plan v2.csv");
  EXPECT_EQ(dialog.InitialFolder().toStdString(), folder.string());
  QString shownName;
  QString shownFolder;
  QStringList shownFilters;
  WhenOpen([&](QFileDialog& d) {
    // This is the object name of the name field in Qt's own dialog, so the lookup depends on Qt's
    // widget dialog being used and not a native one.
    shownName = d.findChild<QLineEdit*>("fileNameEdit")->text();
    shownFolder = d.directory().absolutePath();
    shownFilters = d.nameFilters();
    // The pattern *.* reaches Qt as *, so the filter has to be selected by its converted text.
    d.selectNameFilter("All files (*)");
    // accept is a protected slot of QFileDialog and can only be reached from here by name.
    QMetaObject::invokeMethod(&d, "accept");
  });
  ASSERT_EQ(dialog.DoModal(), valdo::win::IDOK);
  EXPECT_EQ(shownName, "Plan v2.csv");
  // The dialog is expected to show the resolved folder, so the expected path is resolved as well.
  EXPECT_EQ(shownFolder.toStdString(), std::filesystem::canonical(folder).string());
  EXPECT_EQ(shownFilters, (QStringList{"CSV File (*.csv)", "All files (*)"}));
  EXPECT_EQ(std::filesystem::path(dialog.GetPathName().toStdString()).filename(), "Plan v2.csv");
  EXPECT_EQ(dialog.GetFilterIndex(), 2) << "1-based";
}

TEST(XFileDialog, AnOpenDialogAnswersTheExistingFileItWasGiven) {
  const std::filesystem::path folder = valdo::testsupport::NewFolder("open");
  // The file must really exist, as the dialog is opened with OFN_FILEMUSTEXIST.
  valdo::testsupport::WriteFile(folder / "project.qtl", "x");
  QWidget parent;
  CXFileDialog dialog(true, "", QString::fromStdString((folder / "project.qtl").string()), OFN_FILEMUSTEXIST,
                      "Project files (*.qtl)|*.qtl||", &parent);
  dialog.SetTitle(0);
  WhenOpen([](QFileDialog& d) { QMetaObject::invokeMethod(&d, "accept"); });
  ASSERT_EQ(dialog.DoModal(), valdo::win::IDOK);
  // Both sides are resolved, so a symbolic link in the temporary path makes no difference.
  EXPECT_EQ(std::filesystem::canonical(dialog.GetPathName().toStdString()),
            std::filesystem::canonical(folder / "project.qtl"));
  EXPECT_EQ(dialog.GetFilterIndex(), 1);
}
