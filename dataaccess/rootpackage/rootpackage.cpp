/*
 * Finds packages by GUID or by dotted name path and keeps track of which one is the root of the
 * requirements tree. Paths are resolved in two ways, by walking the tool's package objects to a
 * GUID or by one SQL query per part to a package ID. SetRootPackage stores the tool's package in
 * the caller's State and its handle in Globals().RootPackageTLAID; GetRootPackage later turns that
 * handle, or failing that the stored package, into the registered Package. Failures inside the
 * guarded functions end in the Guard, which records them and returns the empty or false default.
 */
#include "rootpackage/rootpackage.h"

#include <vector>

#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/globalvariables.h"
#include "manager/queryxml.h"
#include "manager/sqldialect.h"
#include "manager/tracelog.h"
#include "modeltool/collection.h"
#include "package/package.h"
#include "package/treeaccess.h"
#include "package/treeobjects.h"

namespace tessaly::RootPackageLookup {

namespace tool = valdo::modeltool;
namespace com = valdo::com;

namespace {

// The leading semicolon is part of the search text, so the item is found only after another entry,
// not at the very start of a project string.
constexpr std::string_view kRootItem = ";DorvaneRoot=";
// The text-table entry of the root package's default name ("Requirements").
constexpr int kRootPackageNameText = 49;

// Gives at least one part, so callers may use parts[0] unchecked: "" becomes one empty part, "A.B"
// becomes "A" and "B", and "A." ends in an empty part.
std::vector<std::string> SplitAtStops(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t stop = text.find('.', start);
    parts.push_back(text.substr(start, stop == std::string::npos ? std::string::npos : stop - start));
    if (stop == std::string::npos) return parts;
    start = stop + 1;
  }
}

// Raises instead of returning null, because the path walk dereferences the result in its next
// step; the Guard of the calling lookup turns this into a logged failure.
com::ComPtr<tool::IPackage> ChildNamed(tool::ICollection& packages, const std::string& name) {
  com::ComPtr<tool::IPackage> child = packages.GetByName(name).As<tool::IPackage>();
  if (!child) Raise(kErrObjectNotSet);
  return child;
}

}  // namespace

// For "a.qtl;DorvaneRoot={G};User=x" the item is found at 5 and is 13 characters long, leaving
// "{G};User=x", which is cut at its semicolon to "{G}". Without a further semicolon find gives
// npos and substr keeps the rest.
std::string GetDorvaneRootFromPath(std::string_view projectString) {
  size_t at = projectString.find(kRootItem);
  if (at == std::string_view::npos) return {};
  std::string_view value = projectString.substr(at + kRootItem.size());
  return std::string(value.substr(0, value.find(';')));
}

std::string GetPackageGUIDFromNameString(const std::string& text, LastError& last) {
  return Guard(Handler{"TLManager::GetPackageGUIDFromNameString", &last}, std::string(), [&] {
    TraceLog("TLManager::GetPackageGUIDFromNameString [" + text + "]");
    // An opening brace alone marks the text as a GUID. It is returned as it came, without checking
    // that such a package exists.
    if (!text.empty() && text.front() == '{') {
      last.Clear();
      return text;
    }
    std::vector<std::string> parts = SplitAtStops(text);
    com::ComPtr<tool::IPackage> current = Repository().get_Models()->GetByName(parts[0]).As<tool::IPackage>();
    // An unknown model and a path of one part both give "" without counting as failures, and last
    // keeps what it held. An unknown name further down raises in ChildNamed.
    if (!current || parts.size() == 1) return std::string();
    for (size_t i = 1; i < parts.size(); ++i) current = ChildNamed(*current->get_Packages(), parts[i]);
    last.Clear();
    return current->get_PackageGUID();
  });
}

std::string GetPackageIDFromNameStringUseXML(const std::string& text, LastError& last) {
  using GlobalFunctions::EscapeSQLString;
  return Guard(Handler{"TLManager::GetPackageIDFromNameStringUseXML", &last}, std::string(), [&] {
    TraceLog("TLManager::GetPackageIDFromNameStringUseXML [" + text + "]");
    // A GUID that matches no row gives "" and clears the last error, whereas an unknown part of a
    // name path raises. The ID is the first column of the first row.
    if (!text.empty() && text.front() == '{') {
      GlobalFunctions::QueryResult rows =
          GlobalFunctions::QueryXML("select Package_ID from t_package where tl_guid = '" + EscapeSQLString(text) + "'");
      std::string id;
      if (rows) {
        TraceLog("TLManager::GetPackageIDFromNameStringUseXML 1");
        id = rows.Data().first_child().first_child().text().get();
      }
      last.Clear();
      return id;
    }
    // Models are the packages with parent 0, so the first part must name a model. Each ID found
    // becomes the parent for the next query: for "Model.Requirements", if Model has ID 1, the
    // second query asks for Requirements with Parent_ID 1.
    std::string parentId = "0";
    for (const std::string& part : SplitAtStops(text)) {
      GlobalFunctions::QueryResult rows = GlobalFunctions::QueryXML(
          "select Package_ID from t_package where Name = '" + EscapeSQLString(part) + "' and Parent_ID = " + parentId);
      if (!rows) Raise(1, "No package [" + part + "]");
      TraceLog("TLManager::GetPackageIDFromNameStringUseXML 2 [" + part + "]");
      // The value goes into the next query without quotes, so it is passed through an integer
      // first.
      parentId = std::to_string(ColumnInt(rows.Data().first_child(), 0));
    }
    last.Clear();
    return parentId;
  });
}

// State is passed by value but holds references, so the assignments below change the manager's own
// root package and last error.
bool SetRootPackage(const std::string& packageGUID, State state) {
  GlobalVariables& g = Globals();
  return Guard(Handler{"TLManager::SetRootPackage", &state.last}, false, [&] {
    TraceLog("TLManager::SetRootPackage [" + packageGUID + "]");
    if (packageGUID != "0") {
      // If this lookup raises, neither the stored package nor the handle is touched. A model,
      // known by its parent ID 0, is found but then dropped, which leaves no root at all.
      state.rootPackage = Repository().GetPackageByGuid(packageGUID);
      if (state.rootPackage && state.rootPackage->get_ParentID() == 0) state.rootPackage.Reset();  // a model
    } else {
      auto model = Repository().get_Models()->GetAt(0).As<tool::IPackage>();
      com::ComPtr<tool::ICollection> packages = model->get_Packages();
      packages->Refresh();
      const std::string& name = g.LocalizedTextTable[kRootPackageNameText];
      // The first child with the default name wins. If none has it, the stored package stays as it
      // was, so a root set earlier is taken again and the call succeeds.
      for (int32_t i = 0, n = packages->get_Count(); i < n; ++i) {
        auto child = packages->GetAt(i).As<tool::IPackage>();
        if (child->get_Name() == name) {
          state.rootPackage = child;
          break;
        }
      }
    }
    // Cleared before the check, so that a call ending without a root leaves no handle to the
    // former one. That ending returns false without setting an error text.
    g.RootPackageTLAID = 0;
    if (!state.rootPackage) return false;
    g.RootPackageTLAID = IDFuctory::NewTLAID(TypePackage, state.rootPackage->get_PackageID());
    RegisteredPackage(state.rootPackage->get_PackageID(), state.rootPackage)->SetIsRootPackage(true);
    state.last.Clear();
    return true;
  });
}

com::ComPtr<Package> GetRootPackage(State state) {
  return Guard(Handler{"TLManager::GetRootPackage", &state.last}, com::ComPtr<Package>(), [&] {
    GlobalVariables& g = Globals();
    com::ComPtr<com::IDispatch> found = DataFactory::GetByTLAID(g.RootPackageTLAID);
    // The cast gives null both when nothing is registered under the handle and when the object is
    // not a Package; then the Package is made from the tool's package, if there is one.
    com::ComPtr<Package> root(dynamic_cast<Package*>(found.Get()));
    if (!root && !state.rootPackage) return root;
    if (!root) root = RegisteredPackage(state.rootPackage->get_PackageID(), state.rootPackage);
    // Sets the handle again, as the object may just have been registered, and parent 0 makes it
    // the top of the tree.
    g.RootPackageTLAID = root->get_TLAID();
    root->put_ParentTLAID(0);
    state.last.Clear();
    return root;
  });
}

}  // namespace tessaly::RootPackageLookup
