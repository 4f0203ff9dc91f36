// The list window in the real main window over a project file of the stand-in: a requirement
// list opened by its command's provider, the header tick, an in-place edit read back by the
// sqlite3 shell, and the model's roles of a row.
#include <QApplication>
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
#include "lists/listrequirementdialog.h"
#include "lists/listrequirementrecord.h"
#include "ui/report/reportpaintmanager.h"
#include "modeltool/storage/fixture.h"
#include "search/searchreqdialog.h"
#include "shell/commands/framecommands.h"
#include "shell/frame/panes.h"
#include "shell/qtapartment.h"
#include "testsupport/sandbox.h"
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
  RegisterLists(registry);
  auto frame = testing::NewTestFrame(session, data, registry);
  ASSERT_TRUE(frame->OpenProject(path, false));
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

}

}  // namespace
}  // namespace dorvane
