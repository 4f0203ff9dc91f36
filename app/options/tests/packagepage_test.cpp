// The "Packages" page in the project sheet offscreen: the two package paths, a new use-case
// package set without a question, a new root package with the reload question answered No
// (asked again at the next OK) and Yes, and the page read-only.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "options/optionpackage.h"
#include "sheetharness.h"

namespace dorvane {
namespace {

namespace win = valdo::win;
using testing::Sqlite;

// Each test works on its own fixture project. SetUp seeds the status options because the tests
// that press OK expect the sheet to close, and a project lacking them would hold it open. Sheet()
// wires the reload callback to a counter, so a test can tell a reload that was only asked about
// from one that was carried out.
class PackagePage : public testing::SheetTest {
 protected:
  void SetUp() override {
    path_ = testing::NewFixture("packages");
    Open(path_);
    SeedStatusOptions();
  }
  // The context is taken by value, so adding the callback leaves the caller's copy alone. The
  // lambda captures the fixture, so the sheet must not outlive it.
  std::unique_ptr<COptionDialog> Sheet(OptionContext context) {
    context.reloadProject = [this] { ++reloads_; };
    auto sheet = std::make_unique<COptionDialog>(std::move(context), COptionDialog::kProjectOptions);
    sheet->show();
    return sheet;
  }
  static COptionPackage* Page(COptionDialog& sheet) { return testing::PageOf<COptionPackage>(sheet); }
  // A package of the model below the requirement root, by the tool's id.
  int32_t OtherPackage() {
    // The shell's answer is text ending in a newline; std::stoi stops there. It throws if the
    // table is empty, so the fixture must hold a package.
    std::string id = Sqlite(path_, "select max(Package_ID) from t_package");
    return std::stoi(id);
  }

  int reloads_ = 0;
};

TEST_F(PackagePage, AUseCasePackageIsSetWithoutAskingToReload) {
  auto sheet = Sheet(Context());
  COptionPackage* page = Page(*sheet);
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->RequirementsEdit()->text().isEmpty());
  const QString before = page->UseCasesEdit()->text();
  EXPECT_TRUE(page->RequirementsBrowse()->isEnabled());
  // The answer has to be queued before the click, since the click opens the chooser and consumes
  // it before returning.
  h_->chooser->answers.push_back({win::IDCANCEL, 0});
  QTest::mouseClick(page->UseCasesBrowse(), Qt::LeftButton);
  EXPECT_EQ(page->UseCasesEdit()->text(), before) << "a cancelled choice changes nothing";
  const int32_t package = OtherPackage();
  h_->chooser->answers.push_back({win::IDOK, package});
  QTest::mouseClick(page->UseCasesBrowse(), Qt::LeftButton);
  EXPECT_EQ(h_->chooser->shown, 2);
  EXPECT_EQ(h_->chooser->titles, std::vector<uint32_t>{139}) << "one dialog, kept";
  EXPECT_NE(page->UseCasesEdit()->text(), before);
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(Shown("You need to reload the project"), 0);
  EXPECT_EQ(reloads_, 0);
  auto useCase = h_->data->GetUsecasePackage();
  ASSERT_TRUE(useCase);
  // The packages are compared by GUID because the two calls may hand out different objects for the
  // same package.
  EXPECT_EQ(h_->data->GetPackageByTLID(package)->get_GUID(), useCase->get_GUID());
}

TEST_F(PackagePage, NoToTheReloadKeepsTheChoiceAndTheNextOKAsksAgain) {
  auto sheet = Sheet(Context());
  COptionPackage* page = Page(*sheet);
  ASSERT_TRUE(page);
  const int32_t package = OtherPackage();
  h_->chooser->answers.push_back({win::IDOK, package});
  QTest::mouseClick(page->RequirementsBrowse(), Qt::LeftButton);
  EXPECT_EQ(h_->chooser->titles, std::vector<uint32_t>{142});
  // With No the apply still succeeds but no reload runs. Nothing is browsed again before OK, so
  // the second question can come only from the choice still pending. Shown() counts over the whole
  // test, hence 1 and then 2.
  boxes_.Answer("You need to reload the project", win::IDNO);
  ASSERT_TRUE(sheet->Apply());
  EXPECT_EQ(Shown("You need to reload the project"), 1);
  EXPECT_EQ(reloads_, 0);
  boxes_.Answer("You need to reload the project", win::IDYES);
  QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
  EXPECT_EQ(Shown("You need to reload the project"), 2) << "asked again";
  EXPECT_EQ(reloads_, 1);
  EXPECT_FALSE(sheet->isVisible());
}

TEST_F(PackagePage, BrowseIsDisabledOnAReadOnlyPage) {
  OptionContext context = Context();
  // SetUp has really opened a project; this flag alone makes the page read-only.
  context.projectOpen = false;
  auto sheet = Sheet(context);
  COptionPackage* page = Page(*sheet);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->IsReadOnly());
  EXPECT_FALSE(page->RequirementsBrowse()->isEnabled());
  EXPECT_FALSE(page->UseCasesBrowse()->isEnabled());
  EXPECT_TRUE(page->UseCasesEdit()->text().isEmpty());
  // Leaves the dialog as a cancel would, without going through the OK checks.
  sheet->done(QDialog::Rejected);
}

}  // namespace
}  // namespace dorvane
