// RelationshipMapViews: what the central data object's relationship-map command needs of the
// map and of the main window: making the map of a requirement, and showing it as a page of
// the main view or in a viewer window of its own. The relationship map's part implements it;
// the data object owns no widget. User-interface thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/com/unknown.h"
#include "tessaly/requirement.h"

namespace dorvane {

class RelationshipMapViews {
 public:
  // One map, made for a requirement; the page or viewer that shows it takes it over.
  class Map {
   public:
    virtual ~Map() = default;
    // 1 when the map was made.
    virtual int MakeRequirementView() = 0;
  };

  virtual ~RelationshipMapViews() = default;
  virtual std::unique_ptr<Map> NewMap(valdo::com::ComPtr<tessaly::_Requirement> requirement) = 0;
  // Shift is held while the command runs.
  virtual bool ShiftHeld() const = 0;
  // A page of the main view titled by the requirement's name, saving as saveName by default.
  virtual void OpenPage(std::unique_ptr<Map> map, const std::string& title, const std::string& saveName) = 0;
  // A viewer window of its own over the main window, titled title.
  virtual void OpenWindow(std::unique_ptr<Map> map, const std::string& title) = 0;
};

// Where a map goes: a page when the option "MapViewInList" is true (in any case), a window
// otherwise; Shift swaps the two.
bool RelationshipMapInPage(const std::string& mapViewInList, bool shiftHeld);

}  // namespace dorvane
