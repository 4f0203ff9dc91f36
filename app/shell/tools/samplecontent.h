// What the shipped sample project holds: the requirements of a meeting-room booking service,
// written as its team would have written them, and the people of that team. makeprojects makes it
// through the library, one session per person, in the order of the steps below.
#pragma once

#include <string>
#include <vector>

namespace dorvane::sample {

struct Person {
  const char* name;
  const char* division;
};

// The project's members, in the order of the member tree.
extern const std::vector<Person> kTeam;
// The member tree's project node.
inline constexpr const char* kProjectNode = "Room Booking";

// Who does what.
inline constexpr const char* kAnalyst = "Hanna Lind";    // writes the requirements
inline constexpr const char* kEngineer = "Lena Ek";      // builds and tests them
inline constexpr const char* kApprover = "Tomas Berg";   // approves them

struct SampleRequirement {
  const char* summary;
  const char* detail;
  const char* type;      // Functional, Non-functional or Constraint
  const char* priority;  // High, Medium or Low
  const char* difficulty;
  // What the team has done with it: "Proposed" (as written), "Implemented", "Validated"
  // (built and tested) or "Approved" (validated, then approved).
  const char* status;
  const char* assigned;  // the member who works on it, or nullptr
};

// A package with its requirements (a requirement's children follow it, indented by one level)
// and its sub-packages.
struct SampleRequirementEntry {
  int level;  // 0 below the package, 1 below the requirement before it
  SampleRequirement requirement;
};
struct SamplePackage {
  const char* name;
  const char* purpose;
  std::vector<SampleRequirementEntry> requirements;
  std::vector<SamplePackage> packages;
};

// The packages directly below the root package, in tree order.
extern const std::vector<SamplePackage> kSpecification;

// Relations between requirements, by summary: from depends on to.
struct SampleRelation {
  const char* from;
  const char* to;
  enum Kind { Dependency, Trace, Aggregation, Nesting } kind;
};
extern const std::vector<SampleRelation> kRelations;

}  // namespace dorvane::sample
