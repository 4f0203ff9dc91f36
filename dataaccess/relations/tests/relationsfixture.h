// Test helper: the tree fixture with relation helpers (connectors written and read as rows)
// and a requirement-ID mapper over the identity map.
#pragma once

#include <string>

#include "modeltool/connector.h"
#include "tessaly/elementlist.h"
#include "package/tests/treefixture.h"
#include "package/treeaccess.h"
#include "requirement/projectsettings.h"

namespace tessaly::testing {

// Finds the registered requirement whose displayed ID is the text, as the project's ID mapper
// answers for an ID of its map.
struct _TestIDMapper : valdo::com::IDispatch {
  static constexpr valdo::com::IID kIID{0x9B0E1D77, 0x3A52, 0x4C18, {0x8E, 0x60, 0x1F, 0x2D, 0x4B, 0x93, 0x07, 0xA6}};
  using Base = valdo::com::IDispatch;
};
class TestIDMapper final : public valdo::com::DispatchObject<TestIDMapper, _TestIDMapper> {
 public:
  valdo::com::ComPtr<valdo::com::IDispatch> GetElementByRequirementID(const std::string& id) {
    for (TLAID handle : IDFuctory::GetTLAIDsOfType(TypeRequirement)) {
      auto* r = dynamic_cast<Requirement*>(DataFactory::GetByTLAID(handle).Get());
      if (r && r->GetRequirementID() == id) return DataFactory::GetByTLAID(handle);
    }
    return {};
  }
  static const valdo::com::DispatchTable<TestIDMapper>& Table() {
    static const valdo::com::DispatchTable<TestIDMapper> table{
        valdo::com::Method("GetElementByRequirementID", 1, &TestIDMapper::GetElementByRequirementID),
    };
    return table;
  }
};

class RelationsProject : public TreeProject {
 protected:
  void SetUp() override {
    TreeProject::SetUp();
    Globals().LocalizedTextTable[2] = "Medium";
    for (int64_t id : fixture_.requirementIds) reqs_.push_back(RequirementOf(id));
  }
  void TearDown() override {
    reqs_.clear();
    Globals().SysMLMode = false;
    Globals().DirectConnection.reset();
    ProjectSettings::SetReaders({});
    TreeProject::TearDown();
  }

  int32_t ElementIdOf(size_t i) { return static_cast<int32_t>(fixture_.requirementIds[i]); }
  int32_t HandleOf(size_t i) { return reqs_[i]->get_TLAID(); }

  // A connector written through the tool, as another program would add it.
  void Connect(size_t from, size_t to, const std::string& type = "Dependency") {
    ConnectElement(from, ElementIdOf(to), type);
  }
  void ConnectElement(size_t from, int32_t endElement, const std::string& type = "Dependency") {
    auto element = Repository().GetElementByID(ElementIdOf(from));
    auto c = element->get_Connectors()->AddNew("", type).As<tool::IConnector>();
    c->put_SupplierID(endElement);
    c->put_Type(type);
    ASSERT_TRUE(c->Update());
  }

  // The relation rows as "start>end:type:stereotype;" with start and end as positions in reqs_
  // (or the element ID when it is none of them), in connector order.
  std::string Relations() {
    std::string out;
    GlobalFunctions::QueryResult r = GlobalFunctions::QueryXML(
        "select Start_Object_ID, End_Object_ID, Connector_Type, Stereotype from t_connector order by Connector_ID");
    if (!r) return out;
    for (pugi::xml_node row : r.Data().children()) {
      auto name = [&](int column) {
        std::string id = ColumnText(row, column);
        for (size_t i = 0; i < fixture_.requirementIds.size(); ++i)
          if (std::to_string(fixture_.requirementIds[i]) == id) return std::to_string(i);
        return "#" + id;
      };
      out += name(0) + ">" + name(1) + ":" + ColumnText(row, 2) + ":" + ColumnText(row, 3) + ";";
    }
    return out;
  }

  // The displayed IDs of a related-requirement list, blank-separated.
  static std::string IdsOf(const valdo::com::ComPtr<_ElementList>& list) {
    std::string out;
    if (!list) return "<none>";
    for (int32_t i = 0; i < list->Count(); ++i)
      out += (i ? " " : "") + list->GetAt(i).As<_Requirement>()->GetRequirementID();
    return out;
  }

  std::vector<valdo::com::ComPtr<Requirement>> reqs_;
};

}  // namespace tessaly::testing
