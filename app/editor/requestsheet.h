// CRequestSheet: the base of every page of the requirement editor (CRequest). A page is a
// child widget the editor creates for a row of its page set, keeps in tab order and drives
// through the seventeen virtual operations below; the base behaviour of each is given beside
// it. A page never talks to the editor's host: it reaches the editor (EditorController) for
// the requirement, the ID counter, the parent element and the modified and read-only notices.
//
// The base also gives a page its splitter bar (when the page has a hidden placeholder widget
// named "130": InitDialog puts the bar there and lays it out with PlaceSplitter, remembering
// the offset under "SplitterValue<page name>" of the "Settings" section), the list pages'
// entry buttons ("1065", "1082", "1083"), column widths and unsaved-entry question, the keys
// of the editor (Ctrl+Tab; accelerator table 293 run as the window's "cmd<id>" actions), the
// detail loader SetDetail and the detail font. GUI thread only.
#pragma once

#include "data/columns/calc.h"

#include <QWidget>
#include <cstdint>
#include <string>

#include "editor/requestsheetrules.h"
#include "platform/com/unknown.h"
#include "tessaly/idcounter.h"
#include "tessaly/requirement.h"

class QFont;
class QKeyEvent;

namespace valdo::ui {
class SplitterBar;
}

namespace dorvane {

class CDorvaneData;
class CDorvaneHint;
class CXRichEditCtrl;
class DorvaneSession;
class EditorController;

// Control ids of the list pages' entry buttons.
inline constexpr int kEntryNewButton = 1065;
inline constexpr int kEntryUpdateButton = 1082;
inline constexpr int kEntryDeleteButton = 1083;

class CRequestSheet : public QWidget {
  Q_OBJECT

 public:
  // templateId: the page's dialog template; caption: its tab text.
  CRequestSheet(int templateId, const QString& caption, EditorController& editor, QWidget* parent = nullptr);
  ~CRequestSheet() override;

  // --- The virtual operations, in slot order.
  virtual int GetImageIndex() const { return -1; }
  virtual int GetDialogID() const { return templateId_; }
  virtual void SetReadOnly(bool) {}
  virtual void SetLockReadOnly(bool) {}
  virtual void SetReviewRequired(bool) {}
  virtual void UpdateFont() {}
  // After a save: true when the page dropped its lists and reloads them when shown; false
  // makes the editor call InitData at once.
  virtual bool ResetLoaded() { return false; }
  virtual void InitData() {}
  virtual void InitDataAtSelect() {}
  virtual void SetInitialFocus() { setFocus(); }
  // Writes the page into the requirement object; false refuses the save (after telling the
  // user unless silent).
  virtual bool OnApply(bool /*silent*/) { return true; }
  virtual void EndEdit() {}
  virtual bool IsEntrySaved() { return true; }
  virtual void SetEntriesReadOnly(bool readOnly);
  virtual void SelectItem(int32_t /*tlaid*/) {}
  virtual void ResizeControls();
  virtual void OnSplitterMoved(int delta);

  // The editor runs it once after construction, before the first InitData.
  virtual void InitDialog();
  // UM_UPDATE_SHEET passed on by the editor to every page (nothing in the base); the hint
  // belongs to its sender and lives only during the call.
  virtual void OnUpdateSheet(int /*kind*/, CDorvaneHint* /*hint*/) {}
  // UM_RELOAD_LOOKUPS: the member names or other choice lists changed (nothing in the base).
  virtual void OnReloadLookups() {}
  // The page's current, unsaved values that computed attributes may use, by attribute
  // caption or user attribute name (an existing key is overwritten). Nothing in the base.
  virtual void CollectPriorityVariables(CalcValues& /*variables*/) {}

  // --- For the pages.
  void SetEntryButtons(int mode);
  // Asks string 668 when the entries are editable and hold a change; false unless Yes.
  bool ConfirmDiscardEntry();
  // The question itself (string 668, Yes and No, No the default): true for Yes.
  static bool AskDiscardEntry();
  int LoadColumnWidth(const std::string& listName, int column) const;
  void SaveColumnWidth(const std::string& listName, int column, int width) const;
  static int GetSettingInt(const std::string& key);
  static void WriteSettingInt(const std::string& key, int value);
  valdo::com::ComPtr<tessaly::_Requirement> GetRequirement() const;
  bool IsNewRequirement() const;
  valdo::com::ComPtr<tessaly::_AutoIDCounter> GetAutoIDCounter() const;
  std::string GetPackageIDPrefix(tessaly::_Requirement* requirement) const;
  // Makes this page the editor's current tab (before a page reports a check it failed).
  void ActivatePage();
  void SetEditorReadOnly(bool readOnly);
  // The page now differs from the stored requirement: the host enables its save buttons.
  void NotifyModified();
  // Ctrl+Tab and the accelerators of table 293; true when the key was consumed.
  bool TranslateEditorKey(QKeyEvent& event);
  // The command of table 293 for the key; 0 for none.
  static uint32_t EditorAccelerator(int key, Qt::KeyboardModifiers modifiers);

  // The requirement's detail into the pane, in the order PlanDetail gives; font null: none.
  static void SetDetail(CXRichEditCtrl& pane, tessaly::_Requirement& requirement, const QFont* font,
                        const DorvaneSession& session);

  EditorController& Editor() const { return editor_; }
  CDorvaneData& Data() const;
  const DorvaneSession& Session() const;

  // The splitter's state, for the pages and the tests.
  valdo::ui::SplitterBar* Splitter() const { return m_wndSplitter; }
  int SplitterPos() const { return m_nSplitterPos; }
  const std::string& PageName() const { return m_strPageName; }
  bool EntriesReadOnly() const { return m_bEntriesReadOnly; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  // A page laid out in two parts, the entry above the bar and the list below: the page
  // takes its design size and a placeholder 130 at barTop (from the top), and the layout puts
  // the parts on either side of the bar.
  void SplitInto(QWidget* above, QWidget* below, QSize design, int barTop);

  bool m_bEntriesReadOnly = false;
  bool m_bEntryModified = false;
  int m_nSplitterMinTop = 0;
  int m_nSplitterMinBottom = 0;
  int m_nSplitterPos = 0;
  valdo::ui::SplitterBar* m_wndSplitter = nullptr;
  // The bar's template geometry: left inset, right inset (0 or negative), height, and its top
  // from the anchor edge.
  int m_nSplitterLeft = 0;
  int m_nSplitterRight = 0;
  int m_nSplitterHeight = 0;
  int m_nSplitterTop = 0;
  int m_nSplitterAnchor = 1;
  std::string m_strPageName;

 private:
  EditorController& editor_;
  int templateId_;
  QWidget* splitAbove_ = nullptr;
  QWidget* splitBelow_ = nullptr;
};

}  // namespace dorvane
