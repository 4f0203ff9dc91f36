// The whole road over the real data-access module and the stand-in: baselines the tool made,
// read back over the direct connection and unpacked; rows written here, listed by the tool and
// by the sqlite3 shell; and the tool's comparison shown in the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <filesystem>

#include "ui/report/reportcontrol.h"
#include "apptesting.h"
#include "baselines/accesser2.h"
#include "baselines/baselineresult.h"
#include "filetimes.h"
#include "baselines/xmioperate.h"
#include "baselines/ziplibrary.h"
#include "data/dorvanedata.h"
#include "modeltool/storage/fixture.h"
#include "platform/win/process.h"
#include "tessaly/refinfo.h"
#include "testsupport/sandbox.h"

namespace dorvane {
namespace {

namespace fs = std::filesystem;
namespace com = valdo::com;
using valdo::testsupport::NewFolder;
using valdo::testsupport::ReadFile;

// Sets the data object, the direct connection of CAccesser2 and the sqlite3 shell to work on one
// project file, so that what one writes another must read. The fixture builds and opens a project
// for each test, and RunCommand starts the shell for queries and for edits. Baselines go both
// ways: made by the data object and unpacked here, or packed here and listed by the data object.
// The last test edits requirements after a baseline, has the comparison written to a file and
// follows that file into the tree and list of the result window.
struct RunOutput {
  int exitCode = -1;
  std::string text;
};

// The output goes through a file that is read once the process has ended. A command that does not
// exit by itself within 60 seconds fails here; a nonzero exit code is left to the caller, who gets
// it with the text.
RunOutput RunCommand(const std::vector<std::string>& command) {
  fs::path out = NewFolder("run") / "output.txt";
  valdo::win::ProcessOptions options;
  options.outputFile = out.string();
  valdo::win::RunResult r = valdo::win::RunProcess(command, std::chrono::seconds(60), options);
  EXPECT_EQ(r.status, valdo::win::RunResult::Status::Exited);
  return {r.exitCode, ReadFile(out)};
}

class OverTheModule : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (NewFolder("project") / "project.qtl").string();
    // The comparison test renames requirementIds[1] and [2], so fewer than three requirements
    // would break it.
    fixture_ = valdo::modeltool::storage::BuildFixture(
        path_, {.packages = 2, .requirements = 4, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
    data_ = std::make_unique<CDorvaneData>(session_);
    ASSERT_TRUE(data_->m_pManager->OpenProjectWithDialog(path_)) << data_->GetLastError();
  }
  void TearDown() override {
    if (data_) data_->m_pManager->CloseProject(false);
  }
  // Opens the file read-only, so a check cannot alter what it checks. Columns are joined by "|"
  // and each row ends in a newline, which expected texts must include; no rows give an empty
  // string.
  std::string Sql(const std::string& query) {
    RunOutput r = RunCommand({"sqlite3", "-readonly", "-separator", "|", path_, query});
    EXPECT_EQ(r.exitCode, 0) << r.text;
    return r.text;
  }
  std::string TrashGuid() { return data_->GetTrashPackage()->get_GUID(); }

  // Declared before data_, which is constructed from it, so that it is destroyed after data_.
  DorvaneSession session_;
  dorvane::testing::MessageBoxes boxes_;
  std::string path_;
  valdo::modeltool::storage::FixtureProject fixture_;
  std::unique_ptr<CDorvaneData> data_;
};

TEST_F(OverTheModule, TheToolsBaselineIsFoundWithItsTrashCompanionAndUnpacksToItsPackage) {
  std::string docId = data_->CreateBaseline("B1", "1.0", "first");
  ASSERT_FALSE(docId.empty()) << data_->GetLastError();
  // The companion row points back to its baseline by holding the baseline's DocID in its Version
  // column.
  std::string companion = Sql("select DocID from t_document where \"Version\" = '" + docId + "'");
  ASSERT_FALSE(companion.empty());

  CAccesser2 accesser;
  ASSERT_TRUE(accesser.SetRepositoryString(path_)) << accesser.GetErrorText();
  // Sql leaves a newline after the value and TrashInfoGUID does not, so one is added before
  // comparing.
  EXPECT_EQ(accesser.TrashInfoGUID(TrashGuid(), docId) + "\n", companion);
  EXPECT_EQ(accesser.TrashInfoGUID(TrashGuid(), "{00000000-0000-0000-0000-000000000000}"), "");
  EXPECT_EQ(accesser.TrashInfoGUID(fixture_.rootPackageGuid, docId), "") << "only the trash package's row";

  // The tool's archive, fetched and unpacked as the export does, holds the root package's XMI.
  CDocumentData row(docId);
  row.SetElementGuid(fixture_.rootPackageGuid);
  ASSERT_TRUE(accesser.GetDocument(row));
  fs::path folder = NewFolder("export");
  ASSERT_TRUE(row.WriteToFile((folder / "baseline.zip").string()));
  ASSERT_TRUE(CZipLibrary::Decompress((folder / "baseline.zip").string(), (folder / "dv1_").string()));
  std::string entry = ReadFile(folder / "dv1_str.dat");
  // An empty entry would pass the next check without proving anything, so the size is settled
  // first.
  ASSERT_GT(entry.size(), 2u);
  EXPECT_NE(entry.substr(0, 2), "\xFF\xFE") << "the entry holds no byte-order mark";
  // FF FE is the UTF-16 little-endian byte-order mark; it is put in front because the entry comes
  // without one and the file is to be read as XML.
  valdo::testsupport::WriteFile(folder / "baseline.xmi", "\xFF\xFE" + entry);
  std::string guid;
  ASSERT_TRUE(CXMIOperate::ReadModelGuid((folder / "baseline.xmi").string(), guid));
  EXPECT_EQ(guid, fixture_.rootPackageGuid);
}

TEST_F(OverTheModule, TheCurrentBaselineNameIsKeptInTheRootPackage) {
  // Starting from "unset" shows that GetBaselineName really writes an empty string when no name
  // has been stored.
  std::string name = "unset";
  data_->GetBaselineName(name);
  EXPECT_EQ(name, "");
  ASSERT_TRUE(data_->SetBaselineName("B1 1.0")) << data_->GetLastError();
  data_->GetBaselineName(name);
  EXPECT_EQ(name, "B1 1.0");
  EXPECT_EQ(Sql("select p.\"Value\" from t_objectproperties p join t_object o on o.Object_ID = p.Object_ID "
                "where o.tl_guid = '" + fixture_.rootPackageGuid + "' and p.Property = 'BaselineName'"),
            "B1 1.0\n");
}

TEST_F(OverTheModule, ARowWrittenHereIsListedByTheToolInDateOrderAndByTheShell) {
  std::string toolRow = data_->CreateBaseline("Tool made", "1.0", "");
  ASSERT_FALSE(toolRow.empty());
  // A baseline file from an earlier year, packed and stored as the import does it.
  fs::path folder = NewFolder("import");
  // The length is given because the text contains zero bytes: four characters of two bytes make 8,
  // while a plain C string would end after "<".
  valdo::testsupport::WriteFile(folder / "baseline.xmi", "\xFF\xFE" + std::string("<\0X\0/\0>\0", 8));
  CDocumentData record;
  {
    // Packing and reading back both happen while the fixed time is in force. It is given in local
    // time and expected in DocDate as the same local fields, so the result does not hang on the
    // time zone.
    dorvane::testing::FixedFileTime time(dorvane::testing::LocalTime(2020, 5, 6, 7, 8, 9));
    ASSERT_TRUE(
        CZipLibrary::Compress((folder / "baseline.zip").string(), (folder / "baseline.xmi").string(), "str.dat"));
    ASSERT_TRUE(record.ReadFromFile((folder / "baseline.zip").string()));
  }
  record.SetElementGuid(fixture_.rootPackageGuid);
  record.SetName("Imported");
  record.SetVersion("0.9");
  CAccesser2 accesser;
  ASSERT_TRUE(accesser.SetRepositoryString(path_));
  ASSERT_TRUE(accesser.AddDocument(record)) << accesser.GetErrorText();

  EXPECT_EQ(Sql("select Style, DocType, DocDate, length(BinContent) from t_document where DocID = '" +
                record.GetGuid() + "'"),
            "Zip=1;|Baseline|2020/05/06 07:08:09|" + std::to_string(record.GetSize()) + "\n");
  std::vector<std::unique_ptr<CBaselineData>> listed;
  CXMIOperate::ReadBaselineList(data_->GetBaselineList(), listed);
  ASSERT_EQ(listed.size(), 2u);
  // The imported row was inserted second but is dated 2020, so its first place comes from the date
  // and not from the order of insertion.
  EXPECT_EQ(listed[0]->GetName() + "|" + listed[1]->GetName(), "Imported|Tool made") << "the older row first";
  EXPECT_EQ(listed[0]->GetGuid(), record.GetGuid());
}

TEST_F(OverTheModule, TheToolsComparisonShowsTheRequirementChangedSinceTheBaselineInRed) {
  std::string docId = data_->CreateBaseline("B1", "1.0", "");
  ASSERT_FALSE(docId.empty()) << data_->GetLastError();
  // A requirement's name changes after the baseline.
  std::string before = Sql("select Name from t_object where Object_ID = " + std::to_string(fixture_.requirementIds[1]));
  before.pop_back();
  // Another is named like a section of the document; the tool marks such names, so it stays a requirement.
  RunOutput w = RunCommand({"sqlite3", path_,
                            "update t_object set Name = 'Renamed since' where Object_ID = " +
                                std::to_string(fixture_.requirementIds[1]) +
                                "; update t_object set Name = 'Tagged Values' where Object_ID = " +
                                std::to_string(fixture_.requirementIds[2])});
  ASSERT_EQ(w.exitCode, 0) << w.text;

  fs::path file = NewFolder("compare") / "dvcompare.xml";
  ASSERT_TRUE(data_->CompareBaseLine(docId, file.string())) << data_->GetLastError();

  // The categories' element types, as the data object keeps them after an open.
  auto refInfo = data_->GetReferenceInfo().As<tessaly::_RefInfo>();
  ASSERT_TRUE(refInfo);
  // The call with 7 starts the walk and the calls with 0 carry it on until a null entry ends it.
  // The map is filled before the window is made, because the window's context is taken from data_.
  for (auto entry = refInfo->GetReferenceInfoObject(7); entry; entry = refInfo->GetReferenceInfoObject(0))
    data_->m_mapCategoryObjectTypes[entry.As<tessaly::_RequirementCategory>()->get_ObjectType()] = 0;
  ASSERT_FALSE(data_->m_mapCategoryObjectTypes.empty());

  // QPointer turns null when the window is destroyed, which lets the end of the test see that
  // closing it also deletes it.
  QPointer<CBaselineResult> window = new CBaselineResult(ComparisonContextOf(*data_), nullptr);
  ASSERT_TRUE(window->ShowResult(file.string(), "B1"));
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  CBaselineResultTree* tree = window->Frame()->Tree();
  EXPECT_TRUE(tree->isEnabled());
  QList<QTreeWidgetItem*> changed =
      tree->findItems("Renamed since(Changed)", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(changed.size(), 1) << "the tree holds " << tree->topLevelItemCount() << " top items";
  EXPECT_EQ(tree->ItemColor(changed.front()), QColor(255, 0, 0));
  // The mark is a zero-width space (U+200B) after the name. The match is exact, so a search
  // without it would find nothing.
  QList<QTreeWidgetItem*> section =
      tree->findItems("Tagged Values\u200B(Changed)", Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_EQ(section.size(), 1);
  QList<QTreeWidgetItem*> red;
  // Only items without children count, so a coloured parent above a changed requirement does not
  // disturb the expected two.
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (tree->ItemColor(*it).isValid() && (*it)->childCount() == 0) red << *it;
  EXPECT_EQ(red.size(), 2) << "no other requirement differs";
  EXPECT_TRUE(red.contains(changed.front()) && red.contains(section.front()));
  // Making the item current is what fills the list pane that is read next.
  tree->setCurrentItem(changed.front());
  CBaselineResultListView* pane = window->Frame()->ListView();
  ASSERT_TRUE(pane->ShowsReport());
  bool nameRow = false;
  // The row's position is not assumed: one row must hold the caption, the old name and the new
  // name together.
  for (int r = 0; r < pane->Report()->rowCount(); ++r) {
    const valdo::ui::ReportRecord* row = pane->Report()->row(r);
    nameRow = nameRow || (row->item(0)->caption() == "Name" && row->item(1)->caption().toStdString() == before &&
                          row->item(2)->caption() == "Renamed since");
  }
  EXPECT_TRUE(nameRow);
  window->close();
  // No event loop runs here to carry out a deferred delete, so it is delivered by hand before the
  // pointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
}

}  // namespace
}  // namespace dorvane
