// The relationship map's part of the main window: the map command's factory (32810), which
// shows the selected requirement's map as a page of the main view or in a viewer window, by
// the option "MapViewInList" (CDorvaneData::ShowRelationshipMap).
#pragma once

#include <memory>

#include "data/relationshipmapviews.h"

namespace dorvane {

class CMainFrame;
class CImageData;
struct ProgramRegistry;

void RegisterRelationshipMap(ProgramRegistry& registry);

// The map's views over a main window (what the factory hands the data object).
std::unique_ptr<RelationshipMapViews> FrameMapViews(CMainFrame& frame);
// A map of the requirement with the main window's options, editor and screen.
std::unique_ptr<CImageData> NewFrameMap(CMainFrame& frame, valdo::com::ComPtr<tessaly::_Requirement> requirement);

}  // namespace dorvane
