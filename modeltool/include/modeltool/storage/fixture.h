// The fixture builder: project files of realistic shape for tests and benchmarks.
//
// Builds on a base project (CreateBaseProject): the model "Dorvane" with the information
// package "##DorvaneInfo##" (project options as tagged values of its element, RootPackageID
// naming the root), the root package "Requirements" under the first model, and below it the
// packages, requirements with tagged values, dependency relations and change-history rows
// (constraints) that the data-access library's readers expect. Everything is written in one transaction.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace valdo::modeltool::storage {

struct FixtureSpec {
  int packages = 3;                 // packages directly below the root package
  int requirements = 30;            // spread evenly over the packages
  int tagsPerRequirement = 6;       // RequirementID, RequirementCategory, ... then "Attr<n>"
  int relations = 10;               // Dependency connectors between requirements
  int historyPerRequirement = 1;    // constraints "RequirementLog<n>"
  unsigned seed = 1;                // picks the related pairs
};

struct FixtureProject {
  int64_t dorvaneModelId = 0;
  int64_t infoPackageId = 0;
  int64_t infoElementId = 0;
  int64_t rootPackageId = 0;
  std::string rootPackageGuid;
  std::vector<int64_t> packageIds;
  std::vector<int64_t> requirementIds;  // in creation order; names "REQ00001 - ..."
};

// Creates a new project file at path. Throws StorageError.
FixtureProject BuildFixture(const std::string& path, const FixtureSpec& spec = {});

// Shapes FixtureSpec does not describe, added to a built file (each call in its own transaction).
// A package below parentPackageId at tree position treePos; answers its Package_ID.
int64_t AddFixturePackage(const std::string& path, const std::string& name, int64_t parentPackageId, int treePos);
// A requirement with its RequirementID and RequirementCategory tags in a package, below the
// requirement parentElementId when not 0; answers its Object_ID.
int64_t AddFixtureRequirement(const std::string& path, int64_t packageId, const std::string& requirementId,
                              const std::string& name, int treePos, int64_t parentElementId = 0);

// An element of the given type carrying a profile stereotype ("SysML1.4::requirement"), with
// the t_xref "Stereotypes" row the tool writes and the tagged values given, in that order;
// answers its Object_ID. Its tags have qualified names "SysML1.4::requirement::<name>".
int64_t AddFixtureSysMLRequirement(const std::string& path, int64_t packageId, const std::string& name,
                                   const std::string& stereotype,
                                   const std::vector<std::pair<std::string, std::string>>& tags,
                                   const std::string& type = "Requirement");

}  // namespace valdo::modeltool::storage
