// The use-case tool dialogs over a fake data object: the type choice, the options they
// store, the import's report and reload, the package line, and "&Run" on a closed project.
#include "shell/dialogs/usecasetools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace dorvane {
namespace {

// Stands in for the project: a test sets the public fields to choose the answers, runs a dialog,
// then reads the recorded calls and stored options.
class FakeData : public UseCaseServices {
 public:
  bool open = true;
  std::optional<std::string> package;
  std::optional<std::string> browseTo;
  std::vector<std::string> typeNames{"Functional", "Quality"};
  std::map<std::string, std::string> options;
  int32_t imported = 0;
  bool reloadFails = false;
  int reloads = 0;
  std::vector<std::string> messages;
  std::vector<std::string> synchronized;

  bool ProjectOpen() override { return open; }
  std::optional<std::string> UseCasePackagePath() override { return package; }
  void SelectUseCasePackage() override {
    // An empty browseTo acts as a cancelled choice and keeps the current package.
    if (browseTo) package = browseTo;
  }
  std::vector<std::string> TypeNames() override { return typeNames; }
  // Looking the key up first avoids creating an entry for an option that was only read.
  std::string Option(const std::string& key) override { return options.count(key) ? options[key] : ""; }
  void SetOption(const std::string& key, const std::string& value) override { options[key] = value; }
  bool SynchronizeUsecase(int direction, bool noSync) override {
    // Records the option as it stands during the call, which proves that a dialog stored it before
    // synchronizing. With direction 0, no sync and no type the entry is "0 nosync ", with a
    // trailing space.
    synchronized.push_back(std::to_string(direction) + (noSync ? " nosync " : " sync ") + Option("StatusToUsecase"));
    return true;
  }
  std::string ResultText() override { return "Operation is finished."; }
  int32_t ImportInnerRequirements() override { return imported; }
  std::string LastError() override { return "no luck"; }
  void Message(const std::string& text) override { messages.push_back(text); }
  void ReloadProject() override {
    ++reloads;
    // A failed reload leaves the project closed, which is what the dialog has to notice
    // afterwards.
    if (reloadFails) open = false;
  }
};

template <typename T>
T* Child(QWidget& w, const char* name) {
  // Controls are found by object name, here mostly numbers as text. An unknown name gives null,
  // which the callers dereference without a check.
  return w.findChild<T*>(QString::fromLatin1(name));
}
std::string Text(QWidget& w, const char* name) { return Child<QLabel>(w, name)->text().toStdString(); }

TEST(UseCaseTools, AnUnknownTypeSelectsTheFirstAndUncheckingStoresNoType) {
  FakeData data;
  data.package = "Model/Use Cases";
  data.options["StatusToUsecase"] = "No such type";
  CToolExportUsecase dialog(data);
  // The unknown name leaves the box unchecked. The list shows its first entry but is disabled, so
  // that entry is not in use.
  EXPECT_FALSE(Child<QCheckBox>(dialog, "1055")->isChecked());
  EXPECT_EQ(Child<QComboBox>(dialog, "1010")->currentText(), QStringLiteral("Functional"));
  EXPECT_FALSE(Child<QComboBox>(dialog, "1010")->isEnabled());
  EXPECT_EQ(Text(dialog, "1263"), "Model/Use Cases");

  data.options["StatusToUsecase"] = "quality";
  CToolExportUsecase chosen(data);
  EXPECT_TRUE(Child<QCheckBox>(chosen, "1055")->isChecked()) << "matched without case";
  EXPECT_EQ(Child<QComboBox>(chosen, "1010")->currentText(), QStringLiteral("Quality"));
  // The list still shows Quality, but with the box unchecked an empty type is stored.
  Child<QCheckBox>(chosen, "1055")->setChecked(false);
  Child<QCheckBox>(chosen, "1351")->setChecked(true);
  QTest::mouseClick(Child<QPushButton>(chosen, "IDOK"), Qt::LeftButton);
  EXPECT_EQ(data.options["StatusToUsecase"], "");
  // The second box, 1351, is what turns the call into "nosync".
  EXPECT_EQ(data.synchronized, std::vector<std::string>{"0 nosync "});
  EXPECT_EQ(Text(chosen, "1067"), "Operation is finished.");
  EXPECT_TRUE(Child<QPushButton>(chosen, "IDOK")->isEnabled());
}

TEST(UseCaseTools, AnImportOfNothingReportsZeroAndDoesNotReload) {
  FakeData data;
  data.package = "Model/Use Cases";
  // Upper case is accepted on reading, while the dialog writes lower case back, as the last checks
  // show.
  data.options["ExternizeImportedRequirements"] = "FALSE";
  CToolImportInnerRequirement dialog(data);
  EXPECT_FALSE(Child<QCheckBox>(dialog, "1178")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(dialog, "1302")->isChecked()) << "no option: set";
  QTest::mouseClick(Child<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
  EXPECT_EQ(Text(dialog, "1067"), "Operation is finished. (Imported 0 requirement(s))");
  EXPECT_EQ(data.reloads, 0);
  EXPECT_EQ(data.options["ExternizeImportedRequirements"], "false");
  // The option was absent and its box started checked, so running stores that default explicitly.
  EXPECT_EQ(data.options["ImportOnlyUsecaseInternalRequirements"], "true");
}

TEST(UseCaseTools, BrowsingToAPackageEnablesRun) {
  FakeData data;
  CToolImportUsecase dialog(data);
  EXPECT_EQ(Text(dialog, "1067"), "Please specify Use Case Package.");
  EXPECT_FALSE(Child<QPushButton>(dialog, "IDOK")->isEnabled());
  // Set only after the dialog is built, so the package can reach it only through the click on the
  // browse button.
  data.browseTo = "Model/Picked";
  QTest::mouseClick(Child<QPushButton>(dialog, "1041"), Qt::LeftButton);
  EXPECT_EQ(Text(dialog, "1263"), "Model/Picked");
  EXPECT_EQ(Text(dialog, "1067"), "");
  EXPECT_TRUE(Child<QPushButton>(dialog, "IDOK")->isEnabled());
}

TEST(UseCaseTools, AReloadThatFailedLeavesRunDisabled) {
  FakeData data;
  data.package = "Model/Use Cases";
  data.imported = 3;
  data.reloadFails = true;
  CToolImportInnerRequirement dialog(data);
  QTest::mouseClick(Child<QPushButton>(dialog, "IDOK"), Qt::LeftButton);
  // Any import above zero asks for the reload through this message, and the reload then happens
  // once.
  EXPECT_EQ(data.messages, std::vector<std::string>{"You need to reload the project.\nReload the project."});
  EXPECT_EQ(data.reloads, 1);
  // The result text survives the reload, even though the project is closed by then.
  EXPECT_EQ(Text(dialog, "1067"), "Operation is finished. (Imported 3 requirement(s))");
  EXPECT_FALSE(Child<QPushButton>(dialog, "IDOK")->isEnabled()) << "the project is closed now";

  FakeData closed;
  closed.open = false;
  // The package is given so that the closed project is the only reason for the disabled button.
  closed.package = "Model/Use Cases";
  CToolImportUsecase none(closed);
  EXPECT_FALSE(Child<QPushButton>(none, "IDOK")->isEnabled());
  // Calls the tool directly, past the disabled button: Run itself must refuse on a closed project,
  // so no synchronization is recorded.
  none.Tool().Run();
  EXPECT_TRUE(closed.synchronized.empty());
}

}  // namespace
}  // namespace dorvane
