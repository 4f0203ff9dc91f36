// PackageChooser: the package selection dialog as its callers drive it.
//
// A caller makes one chooser (through the factory the program installs in the central data
// object), configures it, shows it with DoModal once or many times and reads the result. The
// tree inside shows the modelling tool's packages; every package id here is the tool's numeric
// package id (the Package_ID of its package table), -1 the level above the models. The program's
// chooser is the dialog "Specify Package" (controls/selectpackage.h); tests install one that
// answers by script. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/com/unknown.h"
#include "tessaly/package.h"

namespace dorvane {

class CDorvaneData;

class PackageChooser {
 public:
  virtual ~PackageChooser() = default;

  // The window title (a string id; default 205 "Please select package.").
  virtual void SetTitle(uint32_t stringId) = 0;
  // Shows or hides "&Add New", which creates a package under the selected one.
  virtual void EnableAddNew(bool enable) = 0;
  // Shows the check box with that string as its caption; 0 hides it.
  virtual void SetCheckText(uint32_t stringId) = 0;
  virtual void SetCheck(bool checked) = 0;
  // Lets a model (a top-level item) be chosen when no root package is set.
  virtual void AllowModelRoot() = 0;
  // Restricts the tree to the package's subtree; null shows the whole model.
  virtual void SetRootPackage(valdo::com::ComPtr<tessaly::_Package> root) = 0;
  // Opens at that package (an element handle); 0 changes nothing.
  virtual void SetInitialPackage(int32_t packageHandle) = 0;
  // Opens at the last id of the path (tool package ids from the top down).
  virtual void SetSelectionPath(std::vector<int32_t> path) = 0;

  // IDOK after "&Select", IDCANCEL after "&Cancel" (the platform's numbers).
  virtual int DoModal() = 0;
  // The tool package id chosen by the last "&Select"; 0 until the first.
  virtual int32_t GetSelectedPackageID() const = 0;
  // The check box's state read by the last "&Select"; the initial state until then.
  virtual bool GetCheck() const = 0;
};

// Makes a chooser over the data object's project.
using PackageChooserFactory = std::function<std::unique_ptr<PackageChooser>(CDorvaneData&)>;

}  // namespace dorvane
