// New GUIDs throughout a copied SQLite project file, before the modelling tool opens it.
//
// The project GUID and every row of the element, connector, diagram, attribute, operation,
// tag, scenario, package and stereotype tables get a fresh GUID; a package row and the element
// row standing for it (pdata1) share theirs, and the information package's tags that name a
// package by GUID (RootPackageID and the others) are pointed at the renewed rows. The whole
// renewal is one transaction: it either completes or leaves the file as it was.
//
// The file is opened directly with SQLite (read-write, never created). Runs on the calling
// thread; the file must not be open elsewhere for writing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dorvane {

// How many rows are renewed of how many, told now and then while the renewal runs.
using RenewalProgress = std::function<void(int64_t done, int64_t total)>;

// True when every row was renewed and committed; false (logged) when the file cannot be
// opened, is no project, or any statement or GUID draw fails, with nothing changed.
bool RenewProjectFileGuids(const std::string& path, const RenewalProgress& progress = {});

}  // namespace dorvane
