// A small project for the matrix: one package of four requirements with relations one way,
// both ways and suspect, opened by the real data-access module.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matrix/griddata.h"
#include "matrix/memorygrid.h"
#include "projectharness.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"

namespace dorvane::testing {

// Writes a project straight into the SQLite file, opens it through the real data module and lets a
// test build a matrix on an in-memory grid and read it back as text. SetUp inserts its
// requirements and connectors before Open and fetches the handles after it, in the same order, so
// one index (0 to 3 for A to D) serves Connect, Requirement and ConnectorCount. Build makes the
// rows and then the columns in the shared grid_, which Marks and ColumnTexts read. What the model
// announces through services_ collects in hints_.
class MatrixProject : public ::testing::Test {
 protected:
  // A "A-1 Alpha", B "B-2 Beta", C "Gamma" (no ID), D "D-4 Delta".
  // A -> B; B -> C and C -> B; D -> A suspect; nothing else.
  void SetUp() override {
    // The harness supplies just the package; requirements and relations stay at 0 so that the ones
    // added below are the only ones.
    path_ = NewFixture("matrix", {.packages = 1, .requirements = 0, .tagsPerRequirement = 2, .relations = 0,
                                  .historyPerRequirement = 0});
    auto fixture = Sqlite(path_, "select Package_ID from t_package where Name = 'Package 1'");
    package_ = std::stoll(fixture);
    namespace storage = valdo::modeltool::storage;
    ids_ = {storage::AddFixtureRequirement(path_, package_, "A-1", "Alpha", 1),
            storage::AddFixtureRequirement(path_, package_, "B-2", "Beta", 2),
            storage::AddFixtureRequirement(path_, package_, "", "Gamma", 3),
            storage::AddFixtureRequirement(path_, package_, "D-4", "Delta", 4)};
    Connect(0, 1);
    Connect(1, 2);
    Connect(2, 1);
    Connect(3, 0);
    // The tag goes to the connector with the highest ID, the one inserted last, so D -> A must
    // stay the last Connect call or another relation becomes the suspect one.
    Sqlite(path_, "insert into t_connectortag(ElementID, Property, Value) values((select max(Connector_ID) from "
                  "t_connector), 'Dirty', '1')");
    // A requirement without ID stays so.
    Sqlite(path_, "insert into t_objectproperties(Object_ID, Property, Value) values((select Object_ID from t_object "
                  "where Name = '##DorvaneInfo##'), 'AutoIDType', '0')");
    // A derived fixture can still change the database file here: ids_ and package_ are set,
    // handles_ is empty until the project is open.
    BeforeOpen();
    // On failure the macro returns from SetUp, which leaves handles_ empty.
    ASSERT_TRUE(h_.data->Open(path_, false)) << h_.data->GetLastError();
    for (int64_t id : ids_)
      handles_.push_back(h_.data->m_pManager->GetElementTLAIDByTLID(tessaly::TypeRequirement, static_cast<int32_t>(id)));
    boxes_.Clear();
  }
  void TearDown() override { h_.data->CloseProject(); }
  virtual void BeforeOpen() {}

  void Connect(int from, int to) {
    // The two indexes make the GUID: Connect(1, 2) gives one that starts with {C0120000. It is
    // unique per ordered pair as long as the indexes have one digit.
    Sqlite(path_, "insert into t_connector(Direction, Connector_Type, SourceAccess, DestAccess, Start_Object_ID, "
                  "End_Object_ID, tl_guid) values('Source -> Destination', 'Dependency', 'Public', 'Public', " +
                      std::to_string(ids_[from]) + ", " + std::to_string(ids_[to]) + ", '{C0" + std::to_string(from) +
                      std::to_string(to) + "0000-0000-0000-0000-000000000000}')");
  }
  valdo::com::ComPtr<tessaly::_Requirement> Requirement(int i) {
    return h_.data->GetElementByTLAID(handles_.at(i)).As<tessaly::_Requirement>();
  }
  // The rows the window makes: every requirement of the project.
  void MakeRows() {
    MatrixRows rows;
    AddMatrixRows(h_.data->GetRootPackage()->GetChildList(), true, {}, false, rows);
    grid_.SetRows(rows);
  }
  std::unique_ptr<CGridData> Build(int kind, int key = 0, int direction = 1) {
    MakeRows();
    // The model works on the fixture's own grid_ and services_, so it must not be used after the
    // fixture is gone.
    auto model = CreateGridData(kind, services_);
    model->SetGrid(&grid_);
    model->SetColumnSortMode(key, direction);
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function with a result; the
    // model comes back even when the build fails.
    EXPECT_EQ(model->BuildColumns("", 0, "", true, {}, false), 0);
    return model;
  }
  // The marks as text, one line per row: "|"-separated.
  std::string Marks() {
    std::string out;
    // Row 0 and column 0 hold the headings, so marks start at 1. Three columns with the middle one
    // read-only give "x|y#|z" and a line end.
    for (int r = 1; r < grid_.GetRowCount(); ++r) {
      for (int c = 1; c < grid_.GetColumnCount(); ++c) {
        if (c > 1) out += "|";
        out += MarkText(grid_.GetItemImage(r, c));
        if (grid_.IsReadOnly(r, c)) out += "#";
      }
      out += "\n";
    }
    return out;
  }
  std::vector<std::string> ColumnTexts() {
    std::vector<std::string> out;
    for (int c = 1; c < grid_.GetColumnCount(); ++c) out.push_back(grid_.GetItemText(0, c));
    return out;
  }
  int ConnectorCount(int from, int to) {
    // Counts one direction only: after SetUp (0, 1) gives 1 and (1, 0) gives 0, while B and C give
    // 1 each way.
    return std::stoi(Sqlite(path_, "select count(*) from t_connector where Start_Object_ID = " +
                                       std::to_string(ids_[from]) + " and End_Object_ID = " + std::to_string(ids_[to])));
  }

  std::string path_;
  int64_t package_ = 0;
  std::vector<int64_t> ids_;
  std::vector<int32_t> handles_;
  DataHarness h_;
  ScriptedBoxes boxes_;
  std::vector<std::tuple<int, int64_t, int64_t>> hints_;
  // Members are initialised in the order of declaration, and this one dereferences h_.data, so it
  // must stay below h_.
  MatrixServices services_{*h_.data, h_.session,
                           [this](int kind, int64_t value, int64_t param) { hints_.emplace_back(kind, value, param); },
                           {}, false};
  MemoryMatrixGrid grid_;
};

}  // namespace dorvane::testing
