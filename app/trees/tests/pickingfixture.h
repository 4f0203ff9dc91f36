// A real project file for the map and picking tests: the fixture's requirements with their
// relations, and beside the requirements' model a model "Design" of the modelling tool with
// packages, elements (one aliased, one with a note, an attribute and an operation) and
// diagrams, opened by a real main window offscreen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "frametesting.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/commands/registry.h"
#include "shell/frame/mainframe.h"
#include "shell/qtapartment.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {

namespace storage = valdo::modeltool::storage;

struct DesignModel {
  std::string modelGuid, pkgGuid, subGuid, p1Guid, c2Guid, noteGuid, attrGuid, diagramGuid, signalGuid;
};

inline int64_t InsertPackage(storage::Database& db, const std::string& name, int64_t parent, const std::string& guid,
                             int pos) {
  db.prepare("insert into t_package(Name, Parent_ID, tl_guid, TPos) values(?, ?, ?, ?)")
      .bind(1, name).bind(2, parent).bind(3, guid).bind(4, pos).run();
  const int64_t id = db.lastInsertId();
  // A package is an element of its parent too, as the tool keeps it.
  db.prepare("insert into t_object(Object_Type, Name, Package_ID, pdata1, tl_guid, TPos) values('Package', ?, ?, ?, ?, ?)")
      .bind(1, name).bind(2, parent).bind(3, std::to_string(id)).bind(4, guid).bind(5, pos).run();
  return id;
}

inline int64_t InsertElement(storage::Database& db, const std::string& type, const std::string& name,
                             const std::string& alias, int64_t package, int64_t parent, const std::string& guid, int pos) {
  db.prepare("insert into t_object(Object_Type, Name, Alias, Package_ID, ParentID, tl_guid, TPos) values(?, ?, ?, ?, ?, ?, ?)")
      .bind(1, type).bind(2, name).bind(3, alias).bind(4, package).bind(5, parent).bind(6, guid).bind(7, pos).run();
  return db.lastInsertId();
}

// Design / Pkg (diagram "Overview", Class P1(Pump), Class C2 with a note, an attribute and an
// operation, Signal S1, package Sub with Class Deep).
inline DesignModel AddDesignModel(const std::string& path) {
  DesignModel m{"{D0000000-0000-0000-0000-000000000001}", "{D0000000-0000-0000-0000-000000000002}",
                "{D0000000-0000-0000-0000-000000000003}", "{D0000000-0000-0000-0000-000000000004}",
                "{D0000000-0000-0000-0000-000000000005}", "{D0000000-0000-0000-0000-000000000006}",
                "{D0000000-0000-0000-0000-000000000007}", "{D0000000-0000-0000-0000-000000000008}",
                "{D0000000-0000-0000-0000-000000000009}"};
  storage::Database db(path, storage::Database::OpenMode::Existing);
  const int64_t model = InsertPackage(db, "Design", 0, m.modelGuid, 1);
  const int64_t pkg = InsertPackage(db, "Pkg", model, m.pkgGuid, 0);
  const int64_t sub = InsertPackage(db, "Sub", pkg, m.subGuid, 9);
  InsertElement(db, "Class", "P1", "Pump", pkg, 0, m.p1Guid, 1);
  const int64_t c2 = InsertElement(db, "Class", "C2", "", pkg, 0, m.c2Guid, 2);
  InsertElement(db, "Signal", "S1", "", pkg, 0, m.signalGuid, 3);
  InsertElement(db, "Note", "a note", "", pkg, c2, m.noteGuid, 0);
  InsertElement(db, "Class", "Deep", "", sub, 0, "{D0000000-0000-0000-0000-00000000000A}", 0);
  db.prepare("insert into t_attribute(Object_ID, Name, Pos, tl_guid) values(?, 'size', 0, ?)").bind(1, c2).bind(2, m.attrGuid).run();
  db.prepare("insert into t_diagram(Package_ID, ParentID, Diagram_Type, Name, tl_guid) values(?, 0, 'Logical', 'Overview', ?)")
      .bind(1, pkg).bind(2, m.diagramGuid).run();
  return m;
}

class MapProject : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = (valdo::testsupport::NewFolder("project") / "Map.qtlx").string();
    built_ = storage::BuildFixture(project_, {.packages = 2, .requirements = 6, .tagsPerRequirement = 6,
                                              .relations = 6, .historyPerRequirement = 0});
    design_ = AddDesignModel(project_);
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    Register(registry_);
    frame_ = NewTestFrame(session_, *data_, registry_);
  }
  void TearDown() override {
    frame_.reset();
    data_.reset();
  }
  virtual void Register(ProgramRegistry& registry) { AddShellCommandRows(registry.commands); }
  void Open() { ASSERT_TRUE(frame_->OpenProject(project_, false)); }

  QtApartment apartment_;
  DorvaneSession session_;
  MessageBoxes boxes_;
  DebugLines debug_;
  std::string project_;
  storage::FixtureProject built_;
  DesignModel design_;
  std::unique_ptr<CDorvaneData> data_;
  ProgramRegistry registry_;
  std::unique_ptr<CMainFrame> frame_;
};

}  // namespace dorvane::testing
