/*
 * Turns handles, row columns and type names into checked values, and climbs the tree by handle.
 * The column readers for XML rows and for PreReadRow both end in the same text parser, so a bad
 * number fails alike from either source. The climbs fetch each object from the identity map and
 * read its ParentTLAID by name, which lets packages and requirements be walked without knowing
 * their classes.
 */
#include "package/treeaccess.h"

#include <charconv>
#include <pugixml.hpp>
#include <unordered_set>

#include "idmap/idfuctory.h"
#include "manager/datafactory.h"
#include "manager/errorhandler.h"
#include "manager/globalvariables.h"
#include "manager/sqldialect.h"
#include "package/prereadrows.h"
#include "modeltool/element.h"
#include "tessaly/types.h"

namespace tessaly {

int32_t ToolKeyOf(int32_t tlaid) { return IDFuctory::GetTLID(tlaid).ToInt32(); }

int32_t ColumnInt(std::string_view text) {
  int32_t value = 0;
  // The whole text has to be used up: \"7a\" stops after the 7 and raises, as do \" 7\", \"+7\"
  // and 2147483648, because from_chars skips no blanks, takes no plus sign and reports overflow.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) Raise(kErrTypeMismatch);
  return value;
}

namespace {

pugi::xml_node Column(const pugi::xml_node& row, int index) {
  pugi::xml_node column = row.first_child();
  for (int i = 0; column && i < index; ++i) column = column.next_sibling();
  if (!column) Raise(kErrSubscript);
  return column;
}


const char* Column(const PreReadRow& row, int index) {
  const char* text = row.Text(index);
  if (!text) Raise(kErrSubscript);
  return text;
}

}  // namespace

std::string ColumnText(const pugi::xml_node& row, int index) { return Column(row, index).text().get(); }
int32_t ColumnInt(const pugi::xml_node& row, int index) { return ColumnInt(Column(row, index).text().get()); }
std::string ColumnText(const PreReadRow& row, int index) { return Column(row, index); }
int32_t ColumnInt(const PreReadRow& row, int index) { return ColumnInt(Column(row, index)); }

valdo::com::ComPtr<valdo::modeltool::IElement> FindElementByGuid(const std::string& guid) {
  try {
    return Repository().GetElementByGuid(guid);
  } catch (const valdo::com::Error&) {
    // Any error of the lookup becomes none here, not just that of an unknown GUID.
    return {};
  }
}

bool IsTargetObjectType(const std::string& elementType) {
  // The apostrophes make the match one of whole names: with 'Requirement' in the list, Require is
  // searched as 'Require' and not found.
  return Globals().TargetObjectTypes.find("'" + GlobalFunctions::EscapeSQLString(elementType) + "'") !=
         std::string::npos;
}

int32_t NearestRequirementAbove(int32_t h) {
  for (int depth = 0; h != 0 && (h & kObjectTypeMask) == TypePackage; ++depth) {
    if (depth >= kMaxTreeDepth) Raise(kErrOverflow);
    valdo::com::ComPtr<valdo::com::IDispatch> package = DataFactory::GetByTLAID(h);
    if (!package) Raise(kErrObjectNotSet);
    h = valdo::com::GetProperty(package.Get(), "ParentTLAID").ToInt32();
  }
  return h;
}

bool IsSelfOrAncestor(int32_t self, int32_t parent, int32_t tlaid) {
  if (tlaid == self) return true;
  // Starting with self means that a chain leading back to self ends with false instead of going
  // round.
  std::unordered_set<int32_t> seen{self};
  for (int32_t h = parent; h != 0;) {
    if (h == tlaid) return true;
    if (!seen.insert(h).second) return false;
    valdo::com::ComPtr<valdo::com::IDispatch> object = DataFactory::GetByTLAID(h);
    // A handle without a registered object ends the climb quietly here, whereas
    // NearestRequirementAbove raises.
    if (!object) return false;
    h = valdo::com::GetProperty(object.Get(), "ParentTLAID").ToInt32();
  }
  return false;
}

}  // namespace tessaly
