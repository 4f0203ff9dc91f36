// The comparison of a package now (the model) with a baseline of it, as the tool's comparison
// document:
//
//   <CompareResult><ComparePackage name=".."><Element name="<top package>" status="..">
//     <Element name=".." status="Identical|Changed|Model only|Baseline only|Moved|Moved and Changed">
//       <Properties><Property name="Type" status=".." model=".." baseline=".."/>...</Properties>
//       <Section name="Tagged Values"><TaggedValue status=".."><Props>
//         <Property name="Name" ../><Property name="Notes" ../><Property name="Value" ../>
//       </Props></TaggedValue></Section>
//       <Element ...>  (children: packages, elements, child elements)
//
// Elements are matched by GUID; an element that changed parent is shown where the model has
// it, marked Moved. Every compared element has a Type property (empty in the model for a
// baseline-only element). Readers tell sections from elements by the name attribute alone, so
// an element whose name reads like a section name ("Links", "Tagged Values" ...) gets a zero-
// width space (U+200B) after its name: it shows the same and stays an element.
#pragma once

#include <string>

namespace valdo::modeltool::baselines {

struct Snapshot;
struct Steps;

// The document as UTF-8 text with the declaration encoding="UTF-16" (callers write it so); a step
// per compared element.
std::string CompareSnapshots(const Snapshot& model, const Snapshot& baseline, const Steps& steps);

}  // namespace valdo::modeltool::baselines
