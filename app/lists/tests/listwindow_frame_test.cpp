// The list window in the real main window over a project file of the stand-in: the list that
// opens with the project, a requirement list opened by its command's provider, the header tick,
// an in-place edit read back by the sqlite3 shell, the model's roles of a row, a row dragged
// onto another with the mouse, and Filter List and Find through the frame's commands.
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "frametesting.h"
#include "lists/listcheckcells.h"
#include "lists/listregistration.h"
#include "lists/listservices.h"
#include "lists/listrequirementdialog.h"
#include "lists/listrequirementrecord.h"
#include "ui/report/reportpaintmanager.h"
#include "modeltool/storage/fixture.h"
#include "search/searchreqdialog.h"
#include "shell/commands/framecommands.h"
#include "shell/frame/panes.h"
#include "shell/qtapartment.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "trees/packagedialog.h"
#include "testsupport/sandbox.h"
#include "dialogdriving.h"
#include "modal.h"
#include "resources/stringtable.h"
#include "search/searchregistration.h"
#include "shell/pages/sheetproperty.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportcontrol.h"
#include "ui/report/reportrecorditem.h"

namespace dorvane {
namespace {

TEST(ListWindowInTheMainWindow, TicksAndEditsInPlace) {
  QtApartment apartment;
  DorvaneSession session;
  testing::MessageBoxes boxes;
  const std::string path = (valdo::testsupport::NewFolder("project") / "Window.qtlx").string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 4, .tagsPerRequirement = 2,
                                                 .relations = 0, .historyPerRequirement = 0});
  CDorvaneData data(session);
  data.LoadAppSettings();
  ProgramRegistry registry;
  AddShellCommandRows(registry.commands);
  RegisterMainCommands(registry);
  RegisterLists(registry);
  // The open shows the member tree by running its command, whose factory no part fills here.
  registry.commands.SetHandler(32899, [](CMainFrame&) {});
  registry.pages.projectOptions = [](CMainFrame&, int) {};
  auto frame = testing::NewTestFrame(session, data, registry);
  ASSERT_TRUE(frame->OpenProject(path, false));
  // The open shows the list of the whole project.
  auto* opened = dynamic_cast<CListRequirementDialog*>(frame->GetMainView()->CurrentList());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->GetReportControl()->rowCount(), 4);
  EXPECT_EQ(opened->Provider().GetTargetId(), 0);
  session.OptionMap["ListCheckBox"] = "true";
  ASSERT_TRUE(ShowList(*frame, registry.factories.listProviders.at(ListKind::ChildRequirement)(*frame)));
  auto* list = dynamic_cast<CListRequirementDialog*>(frame->GetMainView()->CurrentList());
  ASSERT_TRUE(list);
  valdo::ui::ReportControl& control = *list->GetReportControl();
  ASSERT_EQ(control.rowCount(), 4);

  // The header tick checks every row; the model gives the tick, the icon and the colour.
  ASSERT_EQ(control.column(0)->internalName(), "_ColumnCheckBox");
  emit control.headerClicked(control.column(0));
  ASSERT_TRUE(list->GetCheckedRequirementIds());
  EXPECT_EQ(list->GetCheckedRequirementIds()->size(), 4u);
  const QModelIndex tick = control.model()->index(0, 0);
  EXPECT_EQ(control.model()->data(tick, Qt::CheckStateRole).toInt(), Qt::Checked);
  auto* row = dynamic_cast<CListRequirementRecord*>(control.row(0));
  ASSERT_TRUE(row);
  const QVariant colour = control.model()->data(control.model()->index(0, 1), Qt::ForegroundRole);
  EXPECT_EQ(colour.value<QBrush>().color(), valdo::ui::ReportPaintManager::fromColorRef(row->GetTextColor()));

  // The checked-row commands of the frame reach the dialogs' factories through the list.
  std::vector<std::vector<int32_t>> edited;
  std::vector<std::string> labels;
  registry.factories.requirementAttributesDialog = [&edited](CMainFrame&, const std::vector<int32_t>& ids) {
    edited.push_back(ids);
  };
  registry.factories.changeCategoryDialog = [&labels](CMainFrame&, const std::string& current,
                                                      const std::string& label) -> std::optional<std::string> {
    labels.push_back(current + "|" + label);
    return std::nullopt;
  };
  boxes.Clear();
  frame->RunCommand(32951);
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], *list->GetCheckedRequirementIds());
  frame->RunCommand(32975);
  EXPECT_EQ(labels, std::vector<std::string>{"|Change 4 requirements categories."});
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});

  // An in-place edit of the summary reaches the project file.
  valdo::ui::ReportColumn* summary = control.findColumn("178");
  ASSERT_TRUE(summary);
  boxes.Clear();  // the project open asks for status settings
  valdo::ui::ReportRecordItem* cell = row->item(summary->itemIndex());
  const valdo::ui::ReportItemArgs args = control.itemArgs(row, summary);
  ASSERT_TRUE(cell->onRequestEdit(args));
  cell->onEditChanged(args, "Edited in place");
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{});
  EXPECT_EQ(testing::RunSqlite(path, "select count(*) from t_object where Name like '%Edited in place'"), "1");

  // One row dragged onto another with the mouse: a connector between their elements.
  frame->resize(1000, 700);
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  auto* from = dynamic_cast<CListDorvaneRecord*>(control.row(1));
  auto* to = dynamic_cast<CListDorvaneRecord*>(control.row(2));
  ASSERT_TRUE(from && to);
  QWindow* window = frame->windowHandle();
  auto at = [&](valdo::ui::ReportRecord* record) {
    return window->mapFromGlobal(control.viewport()->mapToGlobal(control.cellRect(record, summary).center()));
  };
  const std::string before = testing::RunSqlite(path, "select count(*) from t_connector");
  QTest::mouseClick(window, Qt::LeftButton, {}, at(from));
  ASSERT_EQ(list->GetSelectedRequirementId(), from->GetRequirementId());
  if (control.isEditing()) control.cancelEdit();
  QTest::mousePress(window, Qt::LeftButton, {}, at(from));
  QTest::mouseMove(window, at(from) + QPoint(0, 12));
  ASSERT_TRUE(frame->Drag().isDragging()) << "the press and the move began a drag";
  EXPECT_EQ(frame->m_nDragState, kDragListRow);
  QTest::mouseMove(window, at(to));
  QTest::mouseRelease(window, Qt::LeftButton, {}, at(to));
  EXPECT_EQ(frame->m_nDragState, 0u);
  EXPECT_EQ(frame->StatusText().toStdString(), "Relationship created successfully.");
  EXPECT_EQ(std::stoi(testing::RunSqlite(path, "select count(*) from t_connector")), std::stoi(before) + 1);
  auto element = [&](CListDorvaneRecord* row) {
    return testing::RunSqlite(path, "select Name from t_object where Object_ID = " +
                                        std::to_string(data.m_pManager->GetElementTLIDByTLAID(row->GetRequirementId())));
  };
  EXPECT_EQ(testing::RunSqlite(path, "select s.Name || '>' || e.Name from t_connector c join t_object s on "
                                     "s.Object_ID = c.Start_Object_ID join t_object e on e.Object_ID = "
                                     "c.End_Object_ID order by c.Connector_ID desc limit 1"),
            element(from) + ">" + element(to));
  // Attribute 289: the detail as the editor loads it, read back as RTF.
  const ListServices& services = ListServicesOf(*frame);
  ASSERT_TRUE(services.detailRtf);
  auto requirement = data.GetElementByTLAID(from->GetRequirementId()).As<tessaly::_Requirement>();
  ASSERT_TRUE(requirement);
  requirement->put_DetailText("Plain words of the detail");
  const std::string rtf = services.detailRtf(*requirement);
  EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf.substr(0, 40);
  EXPECT_NE(rtf.find("Plain words of the detail"), std::string::npos);
  // For the record of this change: the window as it looks, when a file is asked for.
  if (const QByteArray shot = qgetenv("DORVANE_LIST_SCREENSHOT"); !shot.isEmpty()) frame->grab().save(QString(shot));
}

// Filter List and Find of the frame on the list that opened with the project.
class FilterInTheMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("project") / "Filter.qtlx").string();
    valdo::modeltool::storage::BuildFixture(path_, {.packages = 1, .requirements = 6, .tagsPerRequirement = 0,
                                                    .relations = 0, .historyPerRequirement = 0});
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    AddShellCommandRows(registry_.commands);
    RegisterMainCommands(registry_);
    RegisterSearch(registry_);
    RegisterLists(registry_);
    // The open shows the member tree by running its command, whose factory no part fills here.
    registry_.commands.SetHandler(32899, [](CMainFrame&) {});
    registry_.pages.projectOptions = [](CMainFrame&, int) {};
    frame_ = testing::NewTestFrame(session_, *data_, registry_);
    ASSERT_TRUE(frame_->OpenProject(path_, false));
    list_ = List();
    ASSERT_TRUE(list_);
  }
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  CListRequirementDialog* List() { return dynamic_cast<CListRequirementDialog*>(frame_->GetMainView()->CurrentList()); }
  SheetProperty* Page() { return frame_->GetMainView()->GetCurrentSheet(); }
  std::string Summary(CListRequirementDialog& list, int row) {
    auto* record = dynamic_cast<CListRequirementRecord*>(list.GetReportControl()->row(row));
    return record ? record->Requirement().get_Name() : std::string();
  }
  QtApartment apartment_;
  DorvaneSession session_;
  testing::MessageBoxes boxes_;
  std::string path_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
  CListRequirementDialog* list_ = nullptr;
};

TEST_F(FilterInTheMainWindow, InPlaceTwiceIntoANewTabFindAndCancel) {
  const int all = list_->GetReportControl()->rowCount();
  ASSERT_EQ(all, 6);
  const std::string first = Summary(*list_, 0);
  const std::string title = Page()->GetTitle();

  testing::OnNextModal<CSearchReqDialog>([](CSearchReqDialog& d) { testing::Click(d, "1258"); }, "2");
  frame_->RunCommand(32784);
  EXPECT_EQ(list_->GetReportControl()->rowCount(), all) << "Cancel leaves the list";
  EXPECT_EQ(Page()->GetTitle(), title);

  testing::OnNextModal<CSearchReqDialog>([&](CSearchReqDialog& d) {
    testing::Click(d, "1258");
    testing::Set(d, "1155", "1014", QString::fromStdString(first));
  }, "1");
  frame_->RunCommand(32784);
  ASSERT_EQ(list_->GetReportControl()->rowCount(), 1);
  EXPECT_EQ(Summary(*list_, 0), first);
  EXPECT_EQ(Page()->GetSuffix(), ResourceString(209));
  EXPECT_EQ(Page()->GetTitle(), title + " (Filtered)");
  testing::OnNextModal<CSearchReqDialog>([](CSearchReqDialog&) {}, "1");
  frame_->RunCommand(32784);
  EXPECT_EQ(Page()->GetSuffix(), " (Filtered)*");
  testing::OnNextModal<CSearchReqDialog>([](CSearchReqDialog&) {}, "1");
  frame_->RunCommand(32784);
  EXPECT_EQ(Page()->GetSuffix(), " (Filtered)*") << "a third time unchanged";

  // Into a new tab: the copy is filtered, the list it came from stays.
  testing::OnNextModal<CSearchReqDialog>([&](CSearchReqDialog& d) {
    testing::Click(d, "1155");
    testing::Set(d, "1059", "1062", "no such id");
  }, "1306");
  frame_->RunCommand(32784);
  ASSERT_EQ(frame_->GetMainView()->PageCount(), 2);
  ASSERT_TRUE(List());
  EXPECT_NE(List(), list_);
  EXPECT_EQ(List()->GetReportControl()->rowCount(), 0);
  EXPECT_EQ(list_->GetReportControl()->rowCount(), 1);
  frame_->GetMainView()->CloseSheet(1);
  ASSERT_EQ(List(), list_);

  // Find on a fresh list of the whole project: the second row, then nothing after it.
  ASSERT_TRUE(ShowList(*frame_, MakeListProvider(*frame_, ListKind::ChildRequirement)));
  CListRequirementDialog* whole = List();
  ASSERT_TRUE(whole);
  const std::string second = Summary(*whole, 1);
  testing::OnNextModal<CSearchReqDialog>(
      [&](CSearchReqDialog& d) { testing::Set(d, "1155", "1014", QString::fromStdString(second)); }, "1");
  frame_->RunCommand(32827);
  EXPECT_EQ(frame_->StatusText(), "Found.");
  EXPECT_EQ(whole->GetReportControl()->focusedRecord(), whole->GetReportControl()->row(1));
  frame_->RunCommand(32895);
  EXPECT_EQ(frame_->StatusText(), "Not found.");
  EXPECT_EQ(whole->GetReportControl()->focusedRecord(), whole->GetReportControl()->row(1)) << "the focus stays";
}


// Properties on a row of another list kind, through what the main window gives its lists: the
// requirement window starting at the row's item, and a package row's properties dialog.
class PropertiesInTheMainWindow : public FilterInTheMainWindow {};

class LoggingRequirementDialog : public RequirementDialog {
 public:
  explicit LoggingRequirementDialog(std::vector<std::string>& log) : log_(log) {}
  bool SetRequirement(int32_t e) override {
    log_.push_back("requirement " + std::to_string(e));
    return true;
  }
  void SetParentTLAID(int32_t) override { ADD_FAILURE() << "not a new change"; }
  int GetParentLockMessage() override { return 0; }
  std::string GetParentLockText(int) override { return {}; }
  void SetActivePage(int page) override { log_.push_back("page " + std::to_string(page)); }
  bool SelectElement(int32_t e) override {
    log_.push_back("element " + std::to_string(e));
    return (e & tessaly::kObjectTypeMask) != tessaly::TypePackage;
  }
  int Exec() override {
    log_.push_back("exec");
    return 1;
  }

 private:
  std::vector<std::string>& log_;
};

TEST_F(PropertiesInTheMainWindow, TheRequirementWindowStartsAtTheItemAndAPackageRowOpensItsDialog) {
  std::vector<std::string> log;
  registry_.factories.requirementDialog = [&log](CMainFrame&, int) -> std::unique_ptr<RequirementDialog> {
    return std::make_unique<LoggingRequirementDialog>(log);
  };
  auto* row = dynamic_cast<CListRequirementRecord*>(list_->GetReportControl()->row(0));
  ASSERT_TRUE(row);
  const int32_t requirement = row->GetRequirementId();
  const ListServices& services = ListServicesOf(*frame_);
  ASSERT_TRUE(services.openRequirementWindow);
  const int32_t comment = tessaly::TypeComment | 3, package = tessaly::TypePackage | 3;
  EXPECT_TRUE(services.openRequirementWindow(requirement, comment));
  EXPECT_FALSE(services.openRequirementWindow(requirement, package)) << "no page lists it: nothing opens";
  const std::string r = "requirement " + std::to_string(requirement);
  EXPECT_EQ(log, (std::vector<std::string>{r, "element " + std::to_string(comment), "exec", r,
                                           "element " + std::to_string(package)}));

  ASSERT_TRUE(services.openPackageProperties);
  const int32_t own = row->Requirement().GetParentPackageTLAID();
  int32_t shown = 0;
  testing::OnNextModal<CPackagePropertyDialog>([&](CPackagePropertyDialog& d) {
    shown = d.GetPackageTLAID();
    d.reject();
  });
  services.openPackageProperties(own);
  EXPECT_EQ(shown, own);
}

}  // namespace
}  // namespace dorvane
