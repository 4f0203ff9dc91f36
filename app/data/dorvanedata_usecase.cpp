// Use-case synchronisation and the placement of a relationship map.
#include <QCursor>
#include <QGuiApplication>

#include "data/dorvanedata.h"
#include "data/managercall.h"
#include "data/relationshipmapviews.h"
#include "platform/win/message_box.h"
#include "resources/stringtable.h"
#include "shell/messagebox.h"
#include "shell/waitcursor.h"

namespace dorvane {

namespace {

constexpr uint32_t kMsgFinished = 215;          // "Operation is finished."
constexpr uint32_t kMsgReload = 216;            // "You need to reload the project.\nReload the project."
constexpr uint32_t kMapTitle = 359;             // "Requirement Relationships"
constexpr int32_t kSyncToUsecases = 0, kSyncFromUsecases = 1, kSyncToUsecasesAlone = 2;

}  // namespace

// The option sets the default and Shift turns it round: "TRUE" gives true without Shift and false
// with it, while an empty option gives false without Shift and true with it.
bool RelationshipMapInPage(const std::string& mapViewInList, bool shiftHeld) {
  const bool page = QString::fromStdString(mapViewInList).compare("true", Qt::CaseInsensitive) == 0;
  return page != shiftHeld;
}

// Mode 0 writes towards the use cases and any other value reads from them, but only mode 1 asks
// for a reload. m_strResultMessage is set on failure as well as on success. noSynchronize counts
// in mode 0 alone.
bool CDorvaneData::SynchronizeUsecase(int mode, bool noSynchronize, const std::function<void()>& reloadProject) {
  bool ok = false;
  {
    // The block ends the wait cursor's life before a message box can open below.
    WaitCursor wait;
    if (mode == 0)
      ok = Call([&](tessaly::_TLManager& m) {
        return m.SynchronizeUsecase(noSynchronize ? kSyncToUsecasesAlone : kSyncToUsecases,
                                    m_session.Option("StatusToUsecase"));
      });
    else
      ok = Call([](tessaly::_TLManager& m) { return m.SynchronizeUsecase(kSyncFromUsecases, std::string()); });
  }
  if (!ok) {
    m_strResultMessage = ResolveMessageKey(GetLastError());
    return false;
  }
  m_strResultMessage = ResourceString(kMsgFinished);
  if (mode == 1) {
    ShowMessageBox(ResourceString(kMsgReload), valdo::win::MB_OK);
    if (reloadProject) reloadProject();
  }
  return true;
}

// Answers true on every path, so a caller cannot tell from the result whether a map was shown.
bool CDorvaneData::ShowRelationshipMap(valdo::com::ComPtr<tessaly::_Requirement> requirement,
                                       RelationshipMapViews& views) {
  if (!requirement) return true;
  // Shift is read before the view is built, so letting go of the key during a slow build doesn't
  // change where the map opens.
  const bool page = RelationshipMapInPage(m_session.Option("MapViewInList"), views.ShiftHeld());
  std::unique_ptr<RelationshipMapViews::Map> map = views.NewMap(requirement);
  if (!map || map->MakeRequirementView() != 1) return true;
  if (page) {
    const std::string name = requirement->get_Name();
    views.OpenPage(std::move(map), name, name + "_" + ResourceString(kMapTitle));
  } else {
    views.OpenWindow(std::move(map), ResourceString(kMapTitle));
  }
  return true;
}

}  // namespace dorvane
