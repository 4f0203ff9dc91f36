// Test fixture: the tree project of the package tests with the project's real ID counters in
// place: a manager as the active manager (its options), the reference data read as the open
// reads it, the tool's requirement counter and the generator, and the root package registered.
#pragma once

#include "idcounter/autoidcounter.h"
#include "idcounter/tlidcounter.h"
#include "manager/tlmanager.h"
#include "package/tests/treefixture.h"
#include "package/treeaccess.h"
#include "refdata/projectreference.h"

namespace tessaly::testing {

class CounterProject : public TreeProject {
 protected:
  void SetUp() override {
    TreeProject::SetUp();
    manager_ = valdo::com::MakeCom<TLManager>();
    Globals().ActiveManager = manager_.Get();
    ProjectReference::ResetAtOpen();
    ProjectReference::ReadAtPreRead(nullptr);
    tool_ = valdo::com::MakeCom<TLIDCounter>();
    tool_->Init("Requirement", "REQ", false);
    Globals().RequirementIDCounter = tool_.As<valdo::com::IDispatch>();
    ids_ = valdo::com::MakeCom<AutoIDCounter>();
    Globals().CurrentAutoIDCounter = ids_.As<valdo::com::IDispatch>();
    root_ = PackageOf(fixture_.rootPackageId);
    root_->SetIsRootPackage(true);
    Globals().RootPackageTLAID = root_->get_TLAID();
  }
  void TearDown() override {
    Globals().ActiveManager = nullptr;
    ProjectReference::ReleaseAtClose();
    TreeProject::TearDown();
  }

  valdo::com::ComPtr<Package> NewPackage(Package& parent, const std::string& name) {
    return PackageOf(AddToolPackage(parent.GetPackageTLID(), name)->get_PackageID());
  }
  // A stored requirement with the ID, registered; under a parent requirement when given.
  valdo::com::ComPtr<Requirement> NewRequirement(Package& package, const std::string& id,
                                                 Requirement* parent = nullptr) {
    auto element = AddToolElement(package.GetPackageTLID(), "R" + id, "Requirement",
                                  parent ? ToolKeyOf(parent->get_TLAID()) : 0);
    auto r = RequirementOf(element->get_ElementID());
    r->put_RequirementID(id);
    if (!id.empty()) r->AddTagDirectly("RequirementID", "String", id);
    return r;
  }
  std::string Notes() {
    return Rows("select Notes from t_trxtypes where Description = 'Autocount' and TRX = 'Requirement'");
  }

  valdo::com::ComPtr<TLManager> manager_;
  valdo::com::ComPtr<TLIDCounter> tool_;
  valdo::com::ComPtr<AutoIDCounter> ids_;
  valdo::com::ComPtr<Package> root_;
};

}  // namespace tessaly::testing
