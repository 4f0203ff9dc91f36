// The import/export dialog offscreen over the fixture project and real list windows: the
// control rules, Browse, Open File and Run with its progress lines.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/inoutlistdialog.h"
#include "exchangefixture.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/pages/sheetproperty.h"
#include "tessaly/projectlists.h"

namespace dorvane {
namespace {

// A tree page among the pages: no list.
class TreeTab : public TreePage {
 public:
  QWidget* Window() override { return &widget_; }
  void OnUpdateSheet(int, CDorvaneHint*) override {}

 private:
  QWidget widget_;
};

// Each test sees the dialog through numbered controls and three recorders: asked_ for the file
// chooser, opened_ for opened files and boxes_ for message boxes. SetUp builds the pages and two
// specifications first, because Open hands both to the dialog it creates.
class ExchangeDialog : public testing::ExchangeFixture {
 protected:
  void SetUp() override {
    ExchangeFixture::SetUp();
    // The order of these calls gives the page numbers. Open passes page 0 by default, so a test
    // starts on the requirement list unless it picks another page.
    pages_.Open(std::make_unique<SheetProperty>("Requirements P1", "%s", Window(ListDataKind::Requirement, "P1"), kListPage),
                false);
    pages_.Open(std::make_unique<SheetProperty>("Files", "%s", Window(ListDataKind::File), kListPage), false);
    pages_.Open(std::make_unique<SheetProperty>("Tree", "%s", std::make_unique<TreeTab>(), kTreePage), false);
    auto list = data_->GetTemplateItemList();
    specFile_ = NewPath("spec-out.csv");
    // The two specifications differ on purpose in each value the dialog takes over: Out has
    // direction 1, a default file and key 0, while In has direction 0, no file and key 2.
    AddSpec(*list, "Out", 1, specFile_, "177;178;", 0);
    AddSpec(*list, "In", 0, "", "177;178;", 2);
    // Clearing last means Texts() in a test holds only what came up after the setup.
    boxes_.Clear();
  }
  // It returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper only,
  // and the caller goes on.
  static void AddSpec(tessaly::_TemplateItemList& list, const std::string& name, int16_t direction,
                      const std::string& file, const std::string& fields, int16_t key) {
    auto spec = list.AddNew();
    spec->put_Name(name);
    spec->put_Direction(direction);
    // The default file name is kept in Style, the attribute numbers in Template, each ended by a
    // semicolon, and the key choice in UpdateItem.
    spec->put_Style(file);
    spec->put_Template(fields);
    spec->put_UpdateItem(key);
    ASSERT_TRUE(spec->Update());
  }
  // The pages are handed over before show(), so the control states a test reads already reflect
  // the chosen page. Calling this again would replace the dialog along with its hooks.
  void Open(int direction, int format, int page = 0) {
    dialog_ = std::make_unique<CInoutListDialog>(direction, format, *data_, session_);
    dialog_->SetListPages(&pages_, page);
    // Stands in for the file chooser, so no native window opens. The filter has bars of its own
    // and ends in two, which together with the joining one gives the "|||" before the extension in
    // the expected texts.
    dialog_->m_chooseFile = [this](bool save, const std::string& filter, const std::string& extension,
                                   const std::string& proposed) {
      asked_.push_back((save ? "save|" : "open|") + filter + "|" + extension + "|" + proposed);
      // Read at the time of the call, so a test can change the answer between two clicks. An empty
      // string plays a cancel.
      return chosen_;
    };
    dialog_->m_openFile = [this](const std::string& path) { opened_.push_back(path); };
    dialog_->show();
  }
  template <typename W>
  W* Control(int id) {
    // Controls carry their number as object name, so 1278 is found as "1278". The wrong widget
    // type for W also yields null, and the failure then prints the number.
    W* w = dialog_->findChild<W*>(QString::number(id));
    EXPECT_TRUE(w) << id;
    return w;
  }
  bool Enabled(int id) { return Control<QWidget>(id)->isEnabled(); }
  bool Checked(int id) { return Control<QAbstractButton>(id)->isChecked(); }
  void Click(int id) { Control<QAbstractButton>(id)->click(); }
  void ChooseIn(int boxId, const QString& text) {
    QComboBox* box = Control<QComboBox>(boxId);
    box->setCurrentIndex(box->findText(text));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // signal is sent by hand to reach the dialog's handler.
    emit box->activated(box->currentIndex());
  }
  void SetFile(const std::string& path) { Control<QLineEdit>(1278)->setText(QString::fromStdString(path)); }
  std::string File() { return Control<QLineEdit>(1278)->text().toStdString(); }

  // Declared before dialog_, which keeps a pointer to it, so the dialog is destroyed first.
  SheetList pages_;
  std::string specFile_;
  std::unique_ptr<CInoutListDialog> dialog_;
  std::vector<std::string> asked_;
  std::string chosen_;
  std::vector<std::string> opened_;
};

// Run, button 1, stays off until both a file and a specification are given. The test supplies them
// one at a time to show that the file alone is not enough.
TEST_F(ExchangeDialog, AnImportKeepsCsvChecksSpecAndWaitsForASpecificationAndAFile) {
  Open(kExchangeImport, kExchangeCsv);
  EXPECT_EQ(Control<QComboBox>(1198)->currentText(), "CSV");
  EXPECT_FALSE(Enabled(1198));
  EXPECT_FALSE(Enabled(1277));
  EXPECT_TRUE(Checked(1279));
  EXPECT_FALSE(Checked(1100));
  EXPECT_FALSE(Enabled(1100));
  for (int id : {1363, 1411, 1479}) EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(1290));
  EXPECT_TRUE(Checked(1287));
  EXPECT_FALSE(Enabled(1));
  EXPECT_FALSE(Control<QWidget>(1271)->isVisible());
  SetFile(NewPath("in.csv"));
  EXPECT_FALSE(Enabled(1)) << "no specification chosen";
  // In has no default file, so the name typed before survives and completes the pair that enables
  // Run.
  ChooseIn(1068, "In");
  EXPECT_TRUE(Enabled(1));
  // Key 2 moves the choice from 1287, checked at the start, to 1289.
  EXPECT_TRUE(Checked(1289)) << "the key of the chosen one";
  EXPECT_EQ(dialog_->GetUpdateIdentifyItem(), 2);
}

TEST_F(ExchangeDialog, ASpecificationSetsDirectionFileAndKey) {
  Open(kExchangeImport, kExchangeCsv);
  // Out has direction 1, so choosing it turns the import into an export. Its stored file name is
  // what enables Run here, as nothing was typed.
  ChooseIn(1068, "Out");
  EXPECT_EQ(dialog_->GetDirection(), kExchangeExport);
  EXPECT_TRUE(Checked(1097));
  EXPECT_EQ(File(), specFile_);
  EXPECT_FALSE(Enabled(1290));
  EXPECT_TRUE(Enabled(1198));
  EXPECT_TRUE(Enabled(1));
  ChooseIn(1068, "In");
  EXPECT_EQ(dialog_->GetDirection(), kExchangeImport);
  EXPECT_TRUE(Checked(1094));
  EXPECT_EQ(File(), specFile_) << "an empty default name keeps the file";
}

TEST_F(ExchangeDialog, TheFormatEmptiesTheFileAndPagesDecideTheColumns) {
  Open(kExchangeExport, kExchangeCsv);
  EXPECT_TRUE(Checked(1100));
  EXPECT_TRUE(Enabled(1279));
  SetFile("/tmp/a.csv");
  // Only the format changes here, yet the name set just before is gone: a .csv name does not
  // outlive the switch to Excel.
  ChooseIn(1198, "Excel");
  EXPECT_EQ(File(), "");
  EXPECT_EQ(dialog_->GetFormat(), kExchangeExcel);

  // This list turns the specification choice off, so the check falls back to 1100. Browse, 1274,
  // stays usable because the page can still be exported.
  ChooseIn(1277, "Files");
  EXPECT_FALSE(Enabled(1279)) << "a list without requirements takes no specification";
  EXPECT_TRUE(Checked(1100));
  EXPECT_FALSE(Enabled(1068));
  EXPECT_FALSE(Enabled(1272));
  EXPECT_TRUE(Enabled(1274));

  ChooseIn(1277, "Tree");
  EXPECT_FALSE(Enabled(1100));
  EXPECT_FALSE(Enabled(1274));
  EXPECT_FALSE(Enabled(1278));
  EXPECT_FALSE(Enabled(1198));
  // setText works on a disabled field too. With a name present, the tree page is the remaining
  // reason for Run being off.
  SetFile("/tmp/a.csv");
  EXPECT_FALSE(Enabled(1)) << "an export needs a list page";
  EXPECT_FALSE(Enabled(1250));
}

TEST_F(ExchangeDialog, AReadOnlyProjectNeitherImportsNorEditsSpecifications) {
  data_->m_bReadOnly = true;
  Open(kExchangeImport, kExchangeCsv);
  EXPECT_FALSE(Enabled(1272));
  // The specification and the file are the two things that enable Run for a writable project, so
  // with both given it is the read-only flag that holds it back.
  ChooseIn(1068, "In");
  SetFile(NewPath("in.csv"));
  EXPECT_FALSE(Enabled(1));
  data_->m_bReadOnly = false;
}

TEST_F(ExchangeDialog, BrowseOffersTheFormatsFilterAndProposesThePageAndSpecification) {
  Open(kExchangeExport, kExchangeCsv);
  chosen_ = NewPath("chosen.csv");
  Click(1274);
  Click(1279);
  ASSERT_TRUE(Enabled(1068));
  ChooseIn(1068, "Out");
  ASSERT_TRUE(Enabled(1068));
  ASSERT_EQ(Control<QComboBox>(1068)->currentText(), "Out");
  // Choosing Out filled in its own file. Emptying the field shows the proposal built from the page
  // title and the specification, "Requirements P1(Out)".
  SetFile("");
  Click(1274);
  ChooseIn(1198, "Excel");
  chosen_ = "";
  Click(1274);
  EXPECT_EQ(asked_, (std::vector<std::string>{"save|CSV File (*.csv)|*.csv|||csv|Requirements P1",
                                              "save|CSV File (*.csv)|*.csv|||csv|Requirements P1(Out)",
                                              "save|XLSX File (*.xlsx)|*.xlsx|||xlsx|Requirements P1(Out)"}));
  EXPECT_EQ(File(), "") << "a cancel keeps the empty name";
  Click(1094);
  chosen_ = NewPath("in.csv");
  Click(1274);
  // The format was Excel a moment ago, but going to import brings the CSV filter back, and no name
  // is proposed for a file to open.
  EXPECT_EQ(asked_.back(), "open|CSV File (*.csv)|*.csv|||csv|");
  EXPECT_EQ(File(), chosen_);
}

TEST_F(ExchangeDialog, OpenFileNeedsANameAndGoesToTheFileLink) {
  Open(kExchangeExport, kExchangeCsv);
  // Called directly so that the method's own check of the name is reached without depending on the
  // state of button 1250.
  dialog_->OnOpenFile();
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"The file is not correctly specified."});
  SetFile("/data/list.csv");
  Click(1250);
  // One entry proves that the earlier call with the empty name stopped at the message and did not
  // reach the hook.
  EXPECT_EQ(opened_, std::vector<std::string>{"/data/list.csv"});
}

TEST_F(ExchangeDialog, RunExportsAndASecondRunAppendsAfterAskingToReplace) {
  // The option has to be set before Open, since the state of 1479 is read right after the dialog
  // is shown.
  session_.OptionMap["ListOutUTF8"] = "false";
  Open(kExchangeExport, kExchangeCsv);
  EXPECT_FALSE(Checked(1479));
  EXPECT_TRUE(Checked(1363));
  chosen_ = NewPath("list.csv");
  // The name comes through Browse on purpose: the first run then replaces or creates the file
  // without a question.
  Click(1274);
  Click(1411);
  Click(1);
  // Nine lines: start, target, header, five rows and the result.
  const std::vector<std::string> first = {"Start", "Target File \"" + chosen_ + "\"", "Header is exported.",
                                          "Line 1 is exported.", "Line 2 is exported.", "Line 3 is exported.",
                                          "Line 4 is exported.", "Line 5 is exported.", "Success for Export."};
  EXPECT_EQ(dialog_->ProgressLines(), first);
  EXPECT_TRUE(std::filesystem::exists(chosen_));
  EXPECT_EQ(session_.OptionMap["ListOutBOOLType"], "true");
  EXPECT_EQ(session_.OptionMap["ListOutUTF8"], "false");
  EXPECT_TRUE(boxes_.Texts().empty()) << "the save dialog chose it";
  EXPECT_TRUE(Enabled(1));
  EXPECT_TRUE(Enabled(2));

  // A name the save dialog did not choose is not replaced without a question.
  SetFile(NewPath("typed.csv"));
  valdo::testsupport::WriteFile(File(), "keep me");
  boxes_.Answer(File(), valdo::win::IDNO);
  Click(1);
  EXPECT_EQ(valdo::testsupport::ReadFile(File()), "keep me");
  // Answering No leaves the progress list as it was, without even a second "Start".
  EXPECT_EQ(dialog_->ProgressLines(), first);
  boxes_.Answer(File(), valdo::win::IDYES);
  Click(1);
  // The second run adds its nine lines below the first nine, so 18 are expected.
  EXPECT_EQ(dialog_->ProgressLines().size(), 2 * first.size());
  EXPECT_NE(valdo::testsupport::ReadFile(File()), "keep me");
  // One question for the refused run and one for the accepted run.
  EXPECT_EQ(boxes_.Texts().size(), 2u);
  EXPECT_TRUE(dialog_->isVisible()) << "the dialog stays open";
}

TEST_F(ExchangeDialog, AWorkbookWithACutCellReportsFailureAndNamesTheCell) {
  auto plain = Requirement("Plain");
  // 40000 characters are more than the 32767 an Excel cell can hold, so the export has to cut this
  // one.
  ASSERT_TRUE(plain->SetAttributeString(178, std::string(40000, 'x'), true));
  ASSERT_TRUE(plain->UpdateWithRelation(false)) << plain->GetLastError();
  Open(kExchangeExport, kExchangeExcel);
  chosen_ = NewPath("list.xlsx");
  Click(1274);
  Click(1);
  const std::vector<std::string> lines = dialog_->ProgressLines();
  ASSERT_GE(lines.size(), 2u);
  // The result line comes before the notes about cut cells, so it is the last but one here.
  EXPECT_EQ(lines[lines.size() - 2], "Fail for Export.");
  EXPECT_EQ(lines.back(), "(R1 " + ResourceString(178) + ": cut to 32767 characters)");
  EXPECT_TRUE(std::filesystem::exists(chosen_)) << "the workbook stays written";
}

TEST_F(ExchangeDialog, RunImportsThroughTheChosenSpecification) {
  selected_ = Handle("P2");
  Open(kExchangeImport, kExchangeCsv);
  // The hooks belong to the dialog that Open has just created, so they can only be set after it
  // and must be in place before Run.
  dialog_->m_importHooks.selectedTreeElement = [this] { return selected_; };
  dialog_->m_importHooks.importFinished = [this] { ++finished_; };
  const std::string path = NewPath("in.csv");
  // The two columns match the specification's "177;178;" in order. The file starts with the UTF-8
  // mark and ends its lines with CR LF.
  valdo::testsupport::WriteFile(path, "\xEF\xBB\xBF\"ID\",\"Summary\"\r\n\"R1\",\"From the dialog\"\r\n");
  ChooseIn(1068, "In");
  SetFile(path);
  Click(1);
  const std::vector<std::string> lines = dialog_->ProgressLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Start");
  EXPECT_EQ(lines.back(), "Import finished.");
  EXPECT_EQ(finished_, 1);
  // The stored name joins both columns, "R1" and "From the dialog", with " - ".
  EXPECT_EQ(Sql("select Name from t_object where Name like '%From the dialog'"), "R1 - From the dialog");
}

}  // namespace
}  // namespace dorvane
