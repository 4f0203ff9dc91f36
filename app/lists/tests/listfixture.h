// One project for the list tests, built by the stand-in's fixture builder and opened by the
// central data object, with the tree below and the services of a list window.
//
//   Requirements
//     Package 1                       (the builder's; empty)
//     P1                              RequirementListName "Custom" (saved choice)
//       R1 Plain                      member alice, a comment
//         R1a Change                  IsChange: R1 has a change; a file
//       R2 Done                       finished and approved
//       R3 Finished                   finished, not approved
//       P1sub (listed first: packages come before requirements)                         RequirementListName "Unsaved" (no saved choice)
//         R5 Deep                     review required
//     P2                              tree position 7 (renumbered to 3)
//       R6 Traced                     R6 -> R7 -> R6 (a relation cycle); IsReconsider "TRUE"
//       R7 Back                       last changed by bob
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apptesting.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "lists/cachestatuses.h"
#include "lists/listfiller.h"
#include "lists/listrecorddatas.h"
#include "lists/listservices.h"
#include "lists/listcheckcells.h"
#include "lists/listrequirementrecord.h"
#include "lists/otherrecords.h"
#include "data/columns/attributelist.h"
#include "ui/report/reportcontrol.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/qtapartment.h"
#include "tessaly/attached.h"
#include "tessaly/counter.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "testsupport/sandbox.h"

namespace dorvane::testing {

namespace storage = valdo::modeltool::storage;

// Builds a fresh project file for each test, first by direct database inserts and then through the
// opened data object, and gives the tests lookups by element name. The order in SetUp matters: the
// raw rows are in the file before it is opened, the name index is filled before elements are
// looked up, and the status cache comes last. Provider() and Control() make what a list window
// would hold, and Walk() and RowOf() read the result back.
class ListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = (valdo::testsupport::NewFolder("project") / "Lists.qtlx").string();
    // The zero counts leave the builder with a single empty package; the rest of the tree is added
    // by hand below.
    auto built = storage::BuildFixture(path_, {.packages = 1, .requirements = 0, .tagsPerRequirement = 0,
                                               .relations = 0, .historyPerRequirement = 0});
    const int64_t root = built.rootPackageId;
    const int64_t p1 = storage::AddFixturePackage(path_, "P1", root, 2);
    const int64_t p1sub = storage::AddFixturePackage(path_, "P1sub", p1, 9);
    const int64_t p2 = storage::AddFixturePackage(path_, "P2", root, 7);
    const int64_t r1 = storage::AddFixtureRequirement(path_, p1, "R1", "Plain", 1);
    const int64_t r1a = storage::AddFixtureRequirement(path_, p1, "R1a", "Change", 1, r1);
    const int64_t r2 = storage::AddFixtureRequirement(path_, p1, "R2", "Done", 2);
    const int64_t r3 = storage::AddFixtureRequirement(path_, p1, "R3", "Finished", 3);
    const int64_t r5 = storage::AddFixtureRequirement(path_, p1sub, "R5", "Deep", 1);
    const int64_t r6 = storage::AddFixtureRequirement(path_, p2, "R6", "Traced", 1);
    const int64_t r7 = storage::AddFixtureRequirement(path_, p2, "R7", "Back", 2);
    {
      // The block ends this connection before the data object opens the same file.
      storage::Database db(path_, storage::Database::OpenMode::Existing);
      auto tag = [&](int64_t owner, const char* name, const char* value) {
        // The guid is made from owner and property, so it differs for each pair: owner 7 with
        // IsFinished gives {7IsFinished}.
        db.prepare("insert into t_objectproperties(Object_ID, Property, \"Value\", tl_guid) values(?, ?, ?, ?)")
            .bind(1, owner).bind(2, name).bind(3, value).bind(4, "{" + std::to_string(owner) + name + "}").run();
      };
      tag(r1a, "IsChange", "True");
      tag(r2, "IsFinished", "True");
      tag(r2, "IsApproved", "True");
      tag(r3, "IsFinished", "True");
      tag(r5, "IsReconsider", "True");
      // Written in capitals here and as "True" on R5, so code that reads the flag meets both
      // spellings.
      tag(r6, "IsReconsider", "TRUE");
      tag(r7, "LastModifiedUser", "bob");
      for (auto [a, b] : {std::pair{r6, r7}, std::pair{r7, r6}})
        db.prepare("insert into t_connector(Direction, Connector_Type, SourceAccess, DestAccess, Start_Object_ID, "
                   "End_Object_ID, CreatedDate, tl_guid) values('Source -> Destination', 'Dependency', 'Public', "
                   "'Public', ?, ?, '2024-01-01 00:00:00', ?)")
            .bind(1, a).bind(2, b).bind(3, "{c" + std::to_string(a) + "}").run();
    }
    (void)p2;
    data_ = std::make_unique<CDorvaneData>(session_);
    data_->LoadAppSettings();
    // A failed ASSERT leaves SetUp at once; GoogleTest then skips the test body but still runs
    // TearDown.
    ASSERT_TRUE(data_->Open(path_, false)) << data_->GetLastError();
    // Laid over the settings already loaded, so these values win for the test.
    for (const auto& [k, v] : options_) session_.OptionMap[k] = v;
    services_.session = &session_;
    services_.data = data_.get();
    services_.selectedMemberNames = [this] { return selectedMembers_; };
    // Package() and Requirement() look names up in the maps filled here, so this has to come
    // before their first use below.
    Index(data_->GetRootPackage()->GetChildList());
    Package("P1")->SetTagValue("RequirementListName", "Custom");
    Package("P1sub")->SetTagValue("RequirementListName", "Unsaved");
    // The saved choice belongs to P1 through its list name: the key is the prefix plus "Custom".
    // No such key is set here for "Unsaved".
    session_.OptionMap["RequirementListItemList_Custom"] = "177,178,";
    auto members = Requirement("Plain")->GetMemberItemList();
    ASSERT_TRUE(members);
    // No role is given, so alice has an empty one; the drop tests rely on it.
    auto alice = members->AddNew("alice");
    ASSERT_TRUE(alice && alice->Update()) << (alice ? alice->GetLastError() : "no member");
    auto comment = Requirement("Plain")->GetCommentItemList()->AddNew();
    ASSERT_TRUE(comment);
    comment->put_Detail("looked at");
    comment->put_StatusFlag(1);
    ASSERT_TRUE(comment->Update()) << comment->GetLastError();
    auto file = Requirement("Change")->GetFileItemList()->AddNew();
    ASSERT_TRUE(file);
    file->put_Name("data sheet");
    file->put_Address("https://example.invalid/sheet");
    ASSERT_TRUE(file->Update()) << file->GetLastError();
    cache_ = std::make_unique<CCacheStatuses>(services_);
  }
  // The cache was built on services that point at data_, so it goes first, and the project is
  // closed before its object is destroyed.
  void TearDown() override {
    cache_.reset();
    if (data_) data_->CloseProject();
    data_.reset();
  }

  // Walks the tree below a list depth first. Packages and requirements both land in handles_, but
  // only requirements in names_. Two elements with one name would share an entry, and the later
  // one would win. A null list ends the loop at once.
  void Index(valdo::com::ComPtr<tessaly::_ElementList> list) {
    for (int32_t i = 0; list && i < list->Count(); ++i) {
      auto element = list->GetAt(i);
      if (auto p = element.As<tessaly::_Package>()) {
        handles_[p->get_Name()] = p->get_TLAID();
        Index(p->GetChildList());
      } else if (auto r = element.As<tessaly::_Requirement>()) {
        handles_[r->get_Name()] = r->get_TLAID();
        names_[r->get_TLAID()] = r->get_Name();
        Index(r->GetChildList());
      }
    }
  }
  // An unknown name fails the test without stopping it and gives 0.
  int32_t Handle(const std::string& name) {
    auto it = handles_.find(name);
    if (it == handles_.end()) ADD_FAILURE() << "no element " << name;
    return it == handles_.end() ? 0 : it->second;
  }
  valdo::com::ComPtr<tessaly::_Package> Package(const std::string& name) {
    return data_->GetElementByTLAID(Handle(name)).As<tessaly::_Package>();
  }
  valdo::com::ComPtr<tessaly::_Requirement> Requirement(const std::string& name) {
    return data_->GetElementByTLAID(Handle(name)).As<tessaly::_Requirement>();
  }
  std::unique_ptr<CListRecordDatas> Provider(ListDataKind kind, int32_t target = -1) {
    auto provider = CreateListRecordDatas(kind, services_);
    if (target >= 0) provider->SetTarget(target);
    provider->SetStatusCache(cache_.get());
    return provider;
  }
  // The names of the rows' requirements (packages by name) in walk order.
  std::vector<std::string> Walk(CListRecordDatas& provider) {
    ListFill fill = ListFiller(provider).Fill();
    std::vector<std::string> out;
    for (const auto& row : fill.rows) {
      // Relation rows are written as "listed<-related" and skip the lookup by id.
      if (auto* relation = dynamic_cast<CListRelationRecord*>(row.get())) {
        out.push_back(relation->GetListed()->get_Name() + "<-" + relation->GetRelated()->get_Name());
        continue;
      }
      // A row whose requirement id is 0 goes by its element id. A package's id is missing from
      // names_, so it is searched by value in handles_; "?" remains if no element has it.
      int32_t id = row->GetRequirementId() ? row->GetRequirementId() : row->GetElementId();
      auto n = names_.find(id);
      if (n != names_.end()) {
        out.push_back(n->second);
      } else {
        std::string name = "?";
        for (const auto& [k, v] : handles_)
          if (v == id) name = k;
        out.push_back(name);
      }
    }
    return out;
  }

  // The statistics' "updated today" of the whole project, as the library counts it.
  std::string UpdatedToday() {
    valdo::com::ComPtr<valdo::com::IUnknown> unknown;
    if (valdo::com::FAILED(valdo::com::CoCreateInstance(tessaly::CLSID_Counter, nullptr, valdo::com::CLSCTX_ALL,
                                                        valdo::com::IUnknown::kIID, unknown.PutVoid())))
      return "no counter";
    auto counter = unknown.As<tessaly::_Counter>();
    if (!counter) return "no counter";
    counter->CountState(data_->GetRootPackage());
    const std::string text = counter->GetDataAsString();
    const size_t at = text.find("C313=");
    // The key is 5 characters long: with it at 10 and the next comma at 17, the value is the 2
    // characters from 15. With no comma the length is huge and substr stops at the end of the
    // text.
    return at == std::string::npos ? text : text.substr(at + 5, text.find(',', at) - at - 5);
  }
  // A report control holding the provider's fill, with the columns a list window gives it.
  std::unique_ptr<valdo::ui::ReportControl> Control(CListRecordDatas& provider) {
    auto control = std::make_unique<valdo::ui::ReportControl>();
    control->setAllowEdit(true);
    const CAttributeList& columns = *provider.GetAttributeList();
    // Counts the check box column in, so the first attribute gets index 1 when that column is
    // there and 0 otherwise.
    int first = 0;
    if (columns.IsRequirementList() && services_.OptionIsTrue("ListCheckBox")) {
      control->addColumn(std::make_unique<CListColumnCheckBox>());
      first = 1;
    }
    for (int i = 0; i < columns.GetCount(); ++i)
      control->addColumn(std::make_unique<CListRequirementReportColumn>(services_, first + i, *columns.GetAt(i), true));
    ListFill fill = ListFiller(provider).Fill();
    // Moves each record into the control, so fill.rows is left with empty pointers.
    for (auto& row : fill.rows) control->addRecord(std::move(row));
    control->populate();
    return control;
  }
  // The row of a requirement in a control.
  CListRequirementRecord* RowOf(valdo::ui::ReportControl& control, const std::string& name) {
    // Searches the records, not the displayed rows; records of another type are passed over.
    for (int i = 0; i < control.recordCount(); ++i)
      if (auto* row = dynamic_cast<CListRequirementRecord*>(control.record(i)); row && row->GetRequirementId() == Handle(name))
        return row;
    ADD_FAILURE() << "no row " << name;
    return nullptr;
  }

  // Members are destroyed in reverse order, so the apartment outlives the objects and pointers
  // declared after it, and the session outlives data_, which was built on it.
  QtApartment apartment_;
  DorvaneSession session_;
  MessageBoxes boxes_;
  std::string path_;
  std::map<std::string, std::string> options_{{"ListCheckBox", "true"}, {"AddPackageID", "false"}};
  std::unique_ptr<CDorvaneData> data_;
  ListServices services_;
  std::unique_ptr<CCacheStatuses> cache_;
  std::vector<std::string> selectedMembers_;
  std::map<std::string, int32_t> handles_;
  std::map<int32_t, std::string> names_;
};

}  // namespace dorvane::testing
