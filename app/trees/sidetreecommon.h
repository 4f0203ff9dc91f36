// What the attribute and relationship trees share: the commands their menus offer, the image
// of a requirement node and opening the requirement window from a node.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

class QAction;
class QMenu;
class QObject;

#include "platform/com/dispatch.h"

namespace tessaly {
struct _ElementList;
struct _Requirement;
}

namespace dorvane {

class CMainFrame;

namespace treecmd {
inline constexpr uint32_t kProperties = 32806;
inline constexpr uint32_t kNewRequirement = 32800;
inline constexpr uint32_t kDestinationRequirements = 32843;
inline constexpr uint32_t kSourceRequirements = 32844;
inline constexpr uint32_t kRelationshipMap = 32810;
inline constexpr uint32_t kRequirementList = 32789;
}  // namespace treecmd

// The menu text of a main-window command (the command table's), for the trees' popups.
QString CommandText(CMainFrame& frame, uint32_t commandId);
// A popup item for a main-window command: its text and picture (the command table's), named
// "cmd" and its number; run, when given, is called in context when it is chosen.
QAction* AddCommandItem(QMenu& menu, CMainFrame& frame, uint32_t commandId, const QObject* context = nullptr,
                        std::function<void()> run = {});
// The element image of a requirement node: 5 for a change item, else 6 + its category icon.
int RequirementNodeImage(tessaly::_Requirement& requirement);
// Modal, unless the window is in three-pane mode (the editor pane shows the selection there).
void OpenRequirementWindow(CMainFrame& frame, int32_t handle);
// Visits the requirements of a child list in order, each before its own children; packages
// pass on their children. A visit answering false stops the list it is in (an enclosing walk
// goes on); other elements write the debug line.
void WalkRequirements(valdo::com::ComPtr<tessaly::_ElementList> list,
                      const std::function<bool(tessaly::_Requirement&)>& visit);

}  // namespace dorvane
