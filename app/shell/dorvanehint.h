// The update hint: what a window passes with an update of all views.
//
// A window that changed something (or wants another window to select something) creates a
// CDorvaneHint on the heap, fills it, broadcasts it with an update kind and deletes it when the
// synchronous broadcast returns; receivers never keep it. The kind travels beside the hint
// (the hint number of the document update, wParam of UM_UPDATE_SHEET and UM_UPDATE_ALL_VIEWS).
// The numbers below are a contract between every window of the program. User-interface thread.
#pragma once

#include <cstdint>

#include "platform/win/window_messages.h"

class QObject;

namespace dorvane {

// Update kinds.
namespace hint {
inline constexpr int kElementChanged = 1;       // value: the element handle
inline constexpr int kElementDeleted = 2;       // value: handle; param: a requirement to refresh
inline constexpr int kSelectElement = 3;        // value: handle
inline constexpr int kRefreshElement = 4;       // value: handle; param: a requirement to refresh too
inline constexpr int kElementTrashed = 5;       // value: handle, children first
inline constexpr int kRelationAdded = 6;        // value: one requirement; param: the other
inline constexpr int kRelationDeleted = 7;      // value: one requirement; param: the other
inline constexpr int kMemberSettingsChanged = 8;
inline constexpr int kOpenAtAttachedItem = 9;   // value: requirement; param: the item's element
inline constexpr int kMembersChanged = 10;
inline constexpr int kSelectFromOutside = 11;   // value: handle
inline constexpr int kCheckRow = 13;            // value: handle
inline constexpr int kUncheckRow = 14;          // value: handle
inline constexpr int kAskRowCheck = 15;         // value: handle; data: in -1, out 1, 0 or -1
inline constexpr int kShowInEditorPane = 16;    // value: requirement; param: page index
inline constexpr int kColumnWidth = 17;         // value: attribute number; param: width
inline constexpr int kBrowserItemsReloaded = 18;
inline constexpr int kRowsImported = 19;
inline constexpr int kUserLockBegins = 20;      // value: handle; param: include child packages
inline constexpr int kUserLockEnded = 21;
inline constexpr int kFrameCommand = 256;       // value: command id (below)
inline constexpr int kOptionsChanged = 4096;    // value: option group; data: group 18's layout name

// Values of kFrameCommand.
inline constexpr int kProjectOpened = 57601;
inline constexpr int kProjectClosed = 57602;
inline constexpr int kNewRequirement = 32800;   // param: the category index
inline constexpr int kLoginUserChanged = 32788;
inline constexpr int kLocateInProjectTree = 32854;  // param: the element
}  // namespace hint

// Window messages of the main program.
inline constexpr valdo::win::UINT UM_UPDATE_SHEET = valdo::win::WM_USER + 1;
inline constexpr valdo::win::UINT UM_REGIST_FROM_WORD_ADDIN = valdo::win::WM_USER + 12;
inline constexpr valdo::win::UINT UM_IS_PROJECT_OPEN = valdo::win::WM_USER + 13;
inline constexpr valdo::win::UINT UM_UPDATE_ALL_VIEWS = valdo::win::WM_USER + 17;
inline constexpr valdo::win::UINT UM_SELECT_REQUIREMENT = valdo::win::WM_USER + 19;
inline constexpr valdo::win::UINT UM_CLOSE_REQUIREMENT_WINDOW = valdo::win::WM_USER + 20;
// dwData of the WM_COPYDATA records the main window takes: text for a new requirement
// (UTF-16LE) and a project path for the next File > Open (ANSI code page).
inline constexpr valdo::win::ULONG_PTR kCopyDataWordText = 1036;
inline constexpr valdo::win::ULONG_PTR kCopyDataOpenPath = 57601;

class CDorvaneHint {
 public:
  CDorvaneHint() = default;
  virtual ~CDorvaneHint() = default;

  void SetSender(QObject* sender) { m_pSender = sender; }
  void SetValue(int32_t value) { m_nValue = value; }
  void SetParam(int32_t param) { m_nParam = param; }
  void SetData(void* data) { m_pData = data; }
  QObject* GetSender() const { return m_pSender; }
  int32_t GetValue() const { return m_nValue; }
  int32_t GetParam() const { return m_nParam; }
  void* GetData() const { return m_pData; }

 private:
  QObject* m_pSender = nullptr;  // the page that caused the update; receivers skip it
  int32_t m_nValue = 0;
  int32_t m_nParam = 0;
  void* m_pData = nullptr;
};

}  // namespace dorvane
