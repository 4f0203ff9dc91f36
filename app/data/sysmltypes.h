// The SysML requirement types: the stereotypes that are a SysML project's first seven
// requirement types, in their order. The SysML switch adds them; the SysML base project holds
// them from the start.
#pragma once

namespace dorvane {

struct SysMLType {
  const char* name;
  const char* note;
};
inline constexpr SysMLType kSysMLRequirementTypes[] = {
    {"requirement", ""},
    {"extendedRequirement", "An additional type that contains generally useful attributes for requirements."},
    {"functionalRequirement",
     "Requirement that specifies an operation or behavior that a system, or part of a system, must perform."},
    {"interfaceRequirement",
     "Requirement that specifies the ports for connecting systems and system parts and that optionally may include "
     "the item flows across the connector and/or interface constraints."},
    {"performanceRequirement",
     "Requirement that quantitatively measures the extent to which a system, or a system part, satisfies a required "
     "capability or condition."},
    {"physicalRequirement",
     "Requirement that specifies physical characteristics and/or physical constraints of the system, or a system "
     "part."},
    {"designConstraint",
     "Requirement that specifies a constraint on the implementation of the system or system part, such as \"the "
     "system must use a commercial off-the-shelf component\""},
};

}  // namespace dorvane
