// The root package of the requirements tree and the lookups that turn a project string's root
// item, a package GUID or a dotted name path ("Model.Requirements.Sub") into a package
// (members of the manager, kept apart from its lifetime code).
//
// The lookups with failure handling write "TLManager::<Member> ErrHandler [n][d]", keep the
// description in the manager's last error and answer "" or false. A dotted path cannot name a
// package whose name holds a full stop. Used on the manager's thread only.
#pragma once

#include <string>
#include <string_view>

#include "manager/errorhandler.h"
#include "modeltool/package.h"
#include "platform/com/dispatch.h"

namespace tessaly {

class Package;

namespace RootPackageLookup {

// The value of the ";DorvaneRoot=" item of a project string, "" without one.
std::string GetDorvaneRootFromPath(std::string_view projectString);
// The GUID of the package a GUID or a dotted name path names ("" for a model's own name).
std::string GetPackageGUIDFromNameString(const std::string& text, LastError& last);
// The package ID (decimal text) of the package a GUID or a dotted name path names.
std::string GetPackageIDFromNameStringUseXML(const std::string& text, LastError& last);

// The manager's root package: the tool's package and its handle (Globals().RootPackageTLAID).
struct State {
  valdo::com::ComPtr<valdo::modeltool::IPackage>& rootPackage;
  LastError& last;
};

// By GUID, or by the default name (text 49) under the first model for "0"; a model is refused.
bool SetRootPackage(const std::string& packageGUID, State state);
// The registered root Package (made from the tool's root package when missing); none without one.
valdo::com::ComPtr<Package> GetRootPackage(State state);

}  // namespace RootPackageLookup
}  // namespace tessaly
