// The File menu's list exchange in the real main window over a project of the stand-in: a
// requirement list exported to CSV and to a workbook read back cell by cell, and an import
// whose deletion record goes through the main window's Delete with its question and trash.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "apptesting.h"
#include "data/columns/textfile.h"
#include "data/dorvanedata.h"
#include "exchange/listfileformat.h"
#include "exchange/exchangeregistration.h"
#include "exchange/inoutlistdialog.h"
#include "frametesting.h"
#include "lists/listregistration.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/message_box.h"
#include "shell/commands/framecommands.h"
#include "shell/frame/panes.h"
#include "shell/qtapartment.h"
#include "testsupport/sandbox.h"
#include "testsupport/xlsxsheet.h"
#include "trees/projectview.h"

namespace dorvane {
namespace {

// Runs the exchange through real menu commands. SetUp fills the registry, opens the project in the
// frame and shows the child requirement list, which is the page the export tests write. RunDialog
// then drives the dialog that a command opens.
class ExchangeInTheMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("project") / "Exchange.qtlx").string();
    // One package with three requirements, so an exported list has four rows with its header.
    built_ = valdo::modeltool::storage::BuildFixture(
        path_, {.packages = 1, .requirements = 3, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    data_.LoadAppSettings();
    // All registrations come before NewTestFrame, which builds the frame from the registry.
    AddShellCommandRows(registry_.commands);
    RegisterMainCommands(registry_);
    RegisterProjectTree(registry_);
    RegisterLists(registry_);
    RegisterListExchange(registry_);
    frame_ = testing::NewTestFrame(session_, data_, registry_);
    frame_->show();
    ASSERT_TRUE(frame_->OpenProject(path_, false));
    // The list needs the open project, so this follows OpenProject.
    ASSERT_TRUE(ShowList(*frame_, registry_.factories.listProviders.at(ListKind::ChildRequirement)(*frame_)));
    boxes_.Clear();
  }
  // Ends the frame while the session, the data and the registry it was built with still exist.
  void TearDown() override { frame_.reset(); }

  // Runs a File menu command; the dialog it shows is driven by steps, then closed.
  void RunDialog(uint32_t command, const std::function<void(CInoutListDialog&)>& steps) {
    bool driven = false;
    // Queued before the command runs, because RunCommand returns only once the dialog is closed.
    // The timer fires inside the dialog's own event loop and works on it from there.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<CInoutListDialog*>(w); dialog && dialog->isVisible()) {
          steps(*dialog);
          // The lines are copied before the closing click, as the dialog is out of reach once the
          // command returns.
          lines_ = dialog->ProgressLines();
          driven = true;
          // Without this click the dialog would stay open and RunCommand would keep waiting.
          dialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
        }
    });
    frame_->RunCommand(command);
    // Catches a command that opened no visible exchange dialog, in which case the steps and their
    // checks would have been skipped silently.
    EXPECT_TRUE(driven) << command;
  }
  static void Name(CInoutListDialog& dialog, const std::string& path) {
    dialog.findChild<QLineEdit*>(QStringLiteral("1278"))->setText(QString::fromStdString(path));
  }
  // The name has to be set first: click() does nothing on a disabled button.
  static void Run(CInoutListDialog& dialog) { dialog.findChild<QPushButton*>(QStringLiteral("1"))->click(); }
  std::string Sql(const std::string& sql) { return testing::RunSqlite(path_, sql); }

  // Members are built in this order and destroyed in reverse, so the apartment outlasts the rest
  // and session_ exists before data_ takes it.
  QtApartment apartment_;
  DorvaneSession session_;
  testing::MessageBoxes boxes_{valdo::win::IDYES};
  std::string path_;
  valdo::modeltool::storage::FixtureProject built_;
  CDorvaneData data_{session_};
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  std::vector<std::string> lines_;
};

TEST_F(ExchangeInTheMainWindow, ExportsTheListPageToCsvAndToAWorkbook) {
  const std::string csv = (valdo::testsupport::NewFolder("out") / "list.csv").string();
  RunDialog(32774, [&](CInoutListDialog& dialog) {
    EXPECT_EQ(dialog.GetDirection(), kExchangeExport);
    Name(dialog, csv);
    Run(dialog);
  });
  EXPECT_EQ(lines_.back(), "Success for Export.");
  const std::string bytes = valdo::testsupport::ReadFile(csv);
  // rfind with position 0 tests the start only, so this asks whether the file begins with the
  // UTF-8 mark.
  ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
  for (const char* id : {"\"REQ00001\"", "\"REQ00002\"", "\"REQ00003\""}) EXPECT_NE(bytes.find(id), std::string::npos) << id;

  const std::string xlsx = (valdo::testsupport::NewFolder("out") / "list.xlsx").string();
  RunDialog(32776, [&](CInoutListDialog& dialog) {
    EXPECT_EQ(dialog.GetFormat(), kExchangeExcel);
    Name(dialog, xlsx);
    Run(dialog);
  });
  EXPECT_EQ(lines_.back(), "Success for Export.");
  const valdo::testsupport::XlsxSheet sheet = valdo::testsupport::ReadXlsxSheet(xlsx);
  ASSERT_EQ(sheet.rows, 4);
  // The same cells as the CSV file's records, field by field (the header's date may differ).
  CTextFile file;
  ASSERT_EQ(file.OpenRead(csv), 0);
  struct More : listfile::LineSource {
    CTextFile& f;
    explicit More(CTextFile& file) : f(file) {}
    bool NextLine(std::string& line) override { return f.ReadLine(line); }
  } more(file);
  std::string line;
  int number = 0, row = 0;
  while (file.ReadLine(line)) {
    // number counts physical lines and is moved on by splitRecord, while row counts records. They
    // part when a field has line breaks, and the sheet is addressed by row.
    ++number;
    ++row;
    const std::vector<std::string> fields = listfile::splitRecord(line, ',', more, number);
    for (size_t c = 0; c < fields.size(); ++c) {
      // The header ends with date and user, so the last field but one is the date. The two exports
      // run one after the other and may show different times.
      if (row == 1 && c + 2 == fields.size()) continue;
      // Sheet columns count from 1, the fields from 0.
      EXPECT_EQ(sheet.Text(row, static_cast<int>(c + 1)), fields[c]) << row << "," << c + 1;
    }
    // The sheet must not have a cell to the right of the last CSV field either.
    EXPECT_EQ(sheet.cells.count({row, static_cast<int>(fields.size() + 1)}), 0u);
  }
  EXPECT_EQ(row, 4);
  EXPECT_EQ(sheet.Text(2, 1), "REQ00001");
}

TEST_F(ExchangeInTheMainWindow, AnImportDeletesThroughTheMainWindowsDelete) {
  session_.OptionMap["CanDelete"] = "true";
  session_.OptionMap["ConfirmDelete"] = "true";
  session_.OptionMap["UseTrash"] = "true";
  auto list = data_.GetTemplateItemList();
  auto spec = list->AddNew();
  spec->put_Name("Delete by ID");
  spec->put_Template("177;178;");
  // Key 2 makes the import find its records by the ID column.
  spec->put_UpdateItem(2);
  ASSERT_TRUE(spec->Update());
  // The package of the fixture is the tree's selection.
  auto* tree = dynamic_cast<CProjectView*>(frame_->GetLeftView()->Sheets().At(0)->GetDialog());
  ASSERT_TRUE(tree);
  const int32_t package =
      data_.m_pManager->GetElementTLAIDByTLID(tessaly::TypePackage, static_cast<int32_t>(built_.packageIds.at(0)));
  ASSERT_TRUE(tree->SelectElement(package));
  // The window must be active before the tree can take the focus. The check of the active pane
  // below makes sure of it, so that the import starts with the package selected in the tree pane.
  frame_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame_.get()));
  tree->Window()->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(frame_->GetActivePaneKind(), kTreePane);
  const std::string in = (valdo::testsupport::NewFolder("in") / "delete.csv").string();
  // The minus before the ID marks the record as a deletion of REQ00002.
  valdo::testsupport::WriteFile(in, "\xEF\xBB\xBF\"ID\",\"Summary\"\r\n\"-REQ00002\",\"gone\"\r\n");
  // Used twice with the same file, so the option is what differs between the two runs. Both end
  // with "Import finished.", refused or not.
  auto import = [&] {
    RunDialog(32829, [&](CInoutListDialog& dialog) {
      auto* specs = dialog.findChild<QComboBox*>(QStringLiteral("1068"));
      specs->setCurrentIndex(specs->findText("Delete by ID"));
      emit specs->activated(specs->currentIndex());
      Name(dialog, in);
      Run(dialog);
    });
    EXPECT_EQ(lines_.back(), "Import finished.");
  };
  // Gives the name of the package that holds REQ00002, so a move into the trash shows as a changed
  // name and not as a missing row.
  const std::string where = "select k.Name from t_object o join t_package k on k.Package_ID = o.Package_ID join "
                            "t_objectproperties p on p.Object_ID = o.Object_ID where p.Property = 'RequirementID' and "
                            "p.Value = 'REQ00002'";
  // The project's refusal of requirement deletes holds for the file too.
  session_.OptionMap["NotDeleteRequirement"] = "true";
  import();
  // The refusal is the only message, so the question about deleting was not asked.
  EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Unable to delete item by project option settings."});
  EXPECT_EQ(Sql(where), "Package 1");

  // Drops the refusal, so the count below covers the second run alone.
  boxes_.Clear();
  session_.OptionMap["NotDeleteRequirement"] = "false";
  boxes_.Answer("Are you sure you want to delete", valdo::win::IDYES);
  import();
  ASSERT_EQ(boxes_.Texts().size(), 1u);
  EXPECT_EQ(boxes_.Texts()[0].rfind("Are you sure you want to delete '", 0), 0u) << boxes_.Texts()[0];
  EXPECT_EQ(Sql(where), "Trash") << "moved into the trash package";
}

}  // namespace
}  // namespace dorvane
