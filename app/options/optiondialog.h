// COptionDialog: the options sheet, a modal dialog of tabs (OptionPage) with OK, Cancel and
// Apply, in one of two modes: the project options (shared by everyone on the project, guarded
// by the project-options lock of the repository) or the local options (the user's own
// settings, never locked).
//
// The sheet saves nothing itself: every made page writes its values in its OnApply. In project
// mode the sheet takes the lock when the user has the option permission and keeps it alive with
// a timer (every 60 s); without permission, or when someone else holds the lock, every project
// page is read-only. The lock is released when the sheet finishes (OK, Cancel, closing).
//
// Sibling queries: a page asks the others (QuerySiblings); the sheet asks every made page in
// tab order and the first non-zero answer is the result. The codes are in namespace sibling.
//
// User-interface thread.
#pragma once

#include <QDialog>
#include <QFont>
#include <cstdint>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class QDialogButtonBox;
class QPushButton;
class QTabWidget;
class QTimer;

namespace dorvane {

class CDorvaneData;
class CDorvaneHint;
class DorvaneSession;
class OptionPage;

// What the pages and the sheet work on: the central data object (project mode), the option
// map, whether a project is open, and the broadcast of an update to every view.
struct OptionContext {
  CDorvaneData* data = nullptr;
  DorvaneSession* session = nullptr;
  bool projectOpen = false;
  std::function<void(int kind, CDorvaneHint* hint)> updateAllViews;
  // The colour dialog: the chosen colour (0x00BBGGRR), none when cancelled. Unset: the
  // system's colour dialog.
  std::function<std::optional<uint32_t>(uint32_t initial, QWidget* parent)> chooseColor;
  // The renumbering question (CConfirmRenumbering): IDYES, IDNO or IDCANCEL, and whether
  // "from cur. value" was the answer. Unset: the dialog.
  std::function<int(QWidget* parent, bool& fromCurrentValue)> confirmRenumbering;
  // Every requirement under the root package shown again (update kind 4 for each). Unset: none.
  std::function<void()> refreshAllRequirements;
  // The font dialog: the chosen font, none when cancelled; `printer`: printer fonts offered
  // too. Unset: the system's font dialog.
  std::function<std::optional<QFont>(const QFont& initial, bool printer, QWidget* parent)> chooseFont;
  // The main window takes the look stored in AppLookStyle. Unset: nothing.
  std::function<void()> applyLook;
  // The open project closed and opened again. Unset: nothing.
  std::function<void()> reloadProject;
  // The main window runs the three-pane layout (the editor pane below the lists).
  bool threePane = false;
  // The main window's flag that the project must be reopened (a new default user name).
  bool* reloadPending = nullptr;
};

// Announces a change of an option group: update kind 4096 with a hint of the value.
void SendOptionsHint(const OptionContext& context, int value);
// The colour the user chose, through the context's dialog.
std::optional<uint32_t> ChooseColor(const OptionContext& context, uint32_t initial, QWidget* parent);

// Codes of the sibling query.
namespace sibling {
inline constexpr int kMayCancel = 0;           // nonzero: keep the sheet open
inline constexpr int kTypeInUse = 1;           // name: a type about to be deleted
inline constexpr int kStatusInUse = 2;         // name: a status about to be deleted
inline constexpr int kTypeUnknown = 3;         // name: nonzero when the types page lacks it
inline constexpr int kStatusUnknown = 4;       // name: nonzero when the statuses page lacks it
inline constexpr int kUnsavedLists = 6;        // 1 keep the sheet open, 2 close without saving
inline constexpr int kReloadLists = 7;
}  // namespace sibling

class COptionDialog : public QDialog {
  Q_OBJECT
 public:
  enum Mode { kProjectOptions = 0, kLocalOptions = 1 };
  static constexpr int kLockRefreshMs = 60000;

  COptionDialog(OptionContext context, int mode, QWidget* parent = nullptr, int firstPage = 0);
  ~COptionDialog() override;

  // Adds the pages of the mode in tab order and sets the title.
  void AddPages(int mode);
  // Appends a page as the next tab; the sheet owns it (through Qt's parent).
  void AddPage(std::unique_ptr<OptionPage> page);
  int Mode() const { return mode_; }
  const OptionContext& Context() const { return context_; }

  // 0 release (and stop the timer), 1 take, 2 refresh; a true answer to 1 or 2 (re)starts the
  // refresh timer. The data object's answer.
  bool LockProjectOptions(int lockMode);
  bool IsLockHeld() const { return lockHeld_; }
  bool IsLockTimerActive() const;
  // The refresh period; tests shorten it before the sheet is shown.
  void SetLockRefreshPeriod(int milliseconds) { refreshMs_ = milliseconds; }

  int PageCount() const;
  OptionPage* Page(int index) const;
  int ActiveIndex() const;
  // Makes the page of the tab (once) and brings it forward; false when the active page
  // refuses to be left.
  bool SetActivePage(int index);
  // Like SetActivePage without asking the active page (a page that must come forward).
  void BringForward(int index);

  intptr_t QuerySiblings(int code, const std::string& name = {});
  void SetModified(bool modified);

  // The buttons' protocol: Apply runs every made page's OnApply in tab order and stops on the
  // first refusal (that page comes forward); OK applies and closes; Cancel asks the active
  // page's OnQueryCancel and, when it agrees, every made page's OnCancel, then closes.
  bool Apply();
  void done(int result) override;
  void reject() override;
  // Cancel without the active page's question (the sheet's project is closing).
  void CancelWithoutAsking();

  QPushButton* OkButton() const;
  QPushButton* CancelButton() const;
  QPushButton* ApplyButton() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  std::vector<OptionPage*> ProjectPagesInReadOnlyOrder() const;

  OptionContext context_;
  int mode_ = kProjectOptions;
  int firstPage_ = 0;
  bool lockHeld_ = false;
  bool initialised_ = false;
  bool finishing_ = false;
  int refreshMs_ = kLockRefreshMs;
  QTabWidget* tabs_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  QTimer* lockTimer_ = nullptr;
  std::vector<OptionPage*> pages_;
  int currentIndex_ = -1;
};

}  // namespace dorvane
