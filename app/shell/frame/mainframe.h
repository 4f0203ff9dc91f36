// CMainFrame: the program's one main window ("DorvaneWindow"): toolbar, status bar, menus
// built from the command table, the tree pane on the left and the main view on the right,
// with the editor pane below the main view in the three-pane layout (setting ThreePain).
//
// It owns the update router through which every view and page broadcasts, the project life
// cycle (OpenProject, CloseProject, ReloadProject), the window's endpoint through which other
// programs reach it (its title follows the window title; WM_CLOSE closes the window; other
// messages go to the handlers later parts register) and the state the commands share.
// It is the main window's side of an open for the central data object (ProjectShell).
// User-interface thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/projectshell.h"
#include "platform/win/window_endpoint.h"
#include "shell/commands/commandtable.h"
#include "shell/dragcontroller.h"
#include "shell/frame/menubuilders.h"
#include "shell/pages/sheetpage.h"
#include "shell/updaterouter.h"

class QLabel;
class QPrinter;
class QSocketNotifier;
class QSplitter;
class QToolBar;

namespace valdo::ui {
class CommandMenu;
}

namespace valdo::win {
class Process;
}

namespace dorvane {

class CDorvaneData;
class CDorvaneHint;
class CDorvaneRecentFileList;
class CDorvaneView;
class CLeftView;
class CPipeReceiver;
class GuiThreadCalls;
class DorvaneSession;
class EditorPane;
struct ProgramRegistry;

// Pane kinds.
inline constexpr int kNoPane = 0;
inline constexpr int kTreePane = 1;
inline constexpr int kMainViewPane = 2;
inline constexpr int kEditorPane = 4;

// The look names of AppLookStyle, in the order of the looks; an unknown name (or one that
// differs only in letter case) selects the first.
const std::vector<std::string>& LookNames();
int LookIndex(const std::string& name);

class CMainFrame : public QMainWindow, public ProjectShell {
  Q_OBJECT
 public:
  struct Services {
    DorvaneSession* session = nullptr;
    CDorvaneData* data = nullptr;  // null: a frame without data access (no project can open)
    ProgramRegistry* registry = nullptr;
    CDorvaneRecentFileList* recentFiles = nullptr;  // null: no recent list
    std::string programFolder;                      // ends in '/'
    // The data object's open and close; default: CDorvaneData's.
    std::function<bool(const std::string& text, bool newProject)> openProject;
    std::function<void()> closeProject;
    // Publishes the window to other programs ("DorvaneWindow"); off in tests of one window.
    bool publishWindow = true;
  };

  explicit CMainFrame(Services services);
  ~CMainFrame() override;

  // --- Panes.
  CLeftView* GetLeftView() const { return leftView_; }
  CDorvaneView* GetMainView() const { return mainView_; }
  EditorPane* GetRequirementView() const { return editorPane_; }
  QWidget* GetPaneByKind(int kind) const;
  int GetActivePaneKind() const;
  int GetLeftPaneWidth() const;
  int GetUpperPaneHeight() const;
  bool IsThreePane() const { return threePane_; }
  void CyclePaneFocus(int kind, bool backwards);

  // --- Selection.
  int32_t GetActiveElement(bool requirementOnly) const;
  int32_t GetActiveElementId() const { return GetActiveElement(false); }
  int32_t GetActiveRequirementId() const { return GetActiveElement(true); }
  int32_t GetCurrentTreeItem() const;
  int32_t GetCurrentListSelection() const;
  int32_t GetCurrentListRequirement() const;
  std::vector<int32_t> GetCurrentListSelectedIds() const;
  int32_t GetAdjacentListItem(int direction, bool requirementOnly) const;
  int32_t GetEditorRequirement() const;

  // --- Status bar, looks, settings.
  void SetStatusText(const std::string& text);
  QString StatusText() const;
  // The status-bar prompt of a menu item; the recent-file entries (57616 to 57631) name the
  // project they open, password masked. Empty for every other command.
  std::string GetMessageString(uint32_t id) const;
  QString BaselinePaneText() const;
  void StoreInstallInfo();
  void OnApplicationLook();
  int CurrentLook() const { return look_; }

  // --- Broadcasts (Part of every view's update): a document update with a hint that the
  // caller owns.
  UpdateRouter& Router() { return router_; }
  void UpdateAllViews(int kind, CDorvaneHint* hint);

  // --- Commands.
  ProgramRegistry& Registry() const { return *registry_; }
  // Offers the command to the current tree page, then runs its handler; nothing when disabled.
  void RunCommand(uint32_t id);
  CommandState StateOfCommand(uint32_t id);
  // Refreshes the enable and check state of the toolbar and key actions.
  void UpdateCommandStates();
  // The stored custom trees changed: the Tree menu is built again at its next opening.
  void InvalidateTreeMenu() { treeMenuBuilt_ = false; }
  valdo::ui::CommandMenu* MainMenu() const { return mainMenu_.get(); }
  // The frame's action of a command (named "cmd<id>"); null when the table has no row.
  QAction* CommandAction(uint32_t id) const;

  // --- Project life cycle.
  // Opens an existing (newProject false) or new project; false when it did not open. A call
  // into the library that fails as a call (DataCallError) ends an open or a close: it is
  // logged and shown, and the project is closed in the library.
  bool OpenProject(const std::string& text, bool newProject);
  void CloseProject(bool closeBaselineWindow);
  void ReloadProject(bool closeBaselineWindow);
  const std::string& CurrentProject() const { return m_strCurrentFilePath; }
  // A new requirement below the parent; category -1 asks the current tree page.
  void NewRequirement(int32_t parent, int category);
  // Opens the page in the main view (the requirement list of a project open and the list
  // commands).
  void ShowListPage(std::unique_ptr<class SheetProperty> page);
  bool IsBusy() const { return busy_ != 0; }

  // --- Other programs.
  valdo::win::HWND Handle() const;
  using MessageHandler = std::function<valdo::win::LRESULT(const valdo::win::WindowMessage&)>;
  void SetWindowMessageHandler(valdo::win::UINT message, MessageHandler handler);
  // The messages other programs send (othermessages.cpp). From another process
  // UM_UPDATE_ALL_VIEWS takes only the kinds that select or refresh one element or reload the
  // browser items; UM_SELECT_REQUIREMENT opens the tree's selection only when it is the
  // element given (0: whatever is selected).
  valdo::win::LRESULT OnCopyData(const valdo::win::WindowMessage& message);
  valdo::win::LRESULT OnIsProjectOpen();
  valdo::win::LRESULT OnUserRegistFromWordAddin();
  valdo::win::LRESULT OnUpdateViewsMessage(int kind, int32_t value, bool fromOtherProcess);
  valdo::win::LRESULT OnSelectRequirementMessage(int page, int32_t element);
  // Raises the window over the others and records it as the foreground window.
  void BringToForeground();
  // The pipe "dv<process id>" served while the window is published; null otherwise.
  CPipeReceiver* PipeReceiver() const { return pipeReceiver_.get(); }

  // --- ProjectShell.
  void SetProjectTitle(const std::string& title) override;
  void AddToRecentFileList(const std::string& projectString) override;
  int64_t MainWindowHandle() const override;
  void SetBaselinePaneText(const std::string& baselineName) override;
  void UpdateAllViews(int kind, int64_t hintValue) override;
  std::unique_ptr<Progress> ShowProgress(const std::string& caption) override;
  // Hands the library the program's progress view (or takes it back) for its long services.
  void HandLibraryProgressView(bool hand);

  DorvaneSession& Session() const { return *session_; }
  CDorvaneData* Data() const { return data_; }
  CDorvaneRecentFileList* RecentFiles() const { return recentFiles_; }
  const std::string& ProgramFolder() const { return programFolder_; }

  // State the commands share.
  std::string m_strPendingOpenPath;   // handed in by another program for the next File > Open
  std::string m_strPendingWordText;
  int32_t m_nClipboardElement = 0;    // Copy and Cut
  int m_nClipboardMode = 0;           // 1 copy, 0 cut
  bool m_bReloadRequired = false;
  uint32_t m_nDragState = 0;
  // The one drag of the program over m_nDragState: tree tabs and list windows start it and
  // take its drops.
  DragController& Drag() { return drag_; }
  std::string m_strDragMemberName;
  bool m_bOptionsAccepted = false;
  // The modeless baseline window while it is open; closed at project close when asked.
  QPointer<QWidget> m_pBaselineWindow;
  // The find dialog, kept from the first Find until a Find is cancelled.
  std::unique_ptr<ListFindDialog> m_pFindDialog;
  // The member selected in the member tree and the member names it stands for (the member
  // tree keeps them up to date).
  std::string m_strSelectedMember;
  std::vector<std::string> m_aSelectedMemberNames;
  // What the member tree offers for assignment (members; with UseGroup also the project node
  // and the divisions) and every division name.
  std::vector<std::string> m_aAssignableMemberNames;
  std::vector<std::string> m_aDivisionNames;

  // The facts the enable rules read of the selected requirement, read from the project once
  // per selection and kept until the selection changes or a view update comes.
  struct RequirementFacts {
    bool found = false;
    bool inTrash = false;
    bool isChange = false;
    bool isApproved = false;
    std::string status;
  };
  const RequirementFacts& FactsOf(int32_t requirement) const;
  void ForgetRequirementFacts() { factsValid_ = false; }
  // How many times the facts were read from the project.
  int RequirementFactReads() const { return factReads_; }

 signals:
  void projectOpened();
  // The project is about to close: the windows that belong to it go now, while their project
  // is still open to let go of what they hold.
  void projectClosing();
  void projectClosed();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class Facts;

  void CreateToolBar();
  void CreateStatusBar();
  void CreatePanes();
  void RestorePlacement();
  void BuildMainMenu();
  void OnMenuPopup(valdo::ui::CommandMenu& popup);
  void OnMenuItemHovered(QAction* action);
  void OnMenuHidden();
  // Every command action below root gets the prompt and tooltip of its string-table entry.
  void ApplyCommandTips(QObject& root);
  void PublishWindow();
  bool OpenProjectSteps(const std::string& requested, bool newProject);
  void ReportDataCallError(const char* where, const class DataCallError& error);
  void CloseInLibraryAfterError();
  valdo::win::LRESULT OnWindowMessage(const valdo::win::WindowMessage& message);
  void OnFocusChanged(QWidget* now);
  void RecordEnabled(bool enabled);
  void AttachShellHandlers();
  void AttachOtherProgramHandlers();
  void StartPipeReceiver();
  // Ends the pipe's connections and the calls they handed over; at close and destruction.
  void StopAnsweringOtherPrograms();
  void SavePlacement();

  DorvaneSession* session_;
  CDorvaneData* data_;
  ProgramRegistry* registry_;
  CDorvaneRecentFileList* recentFiles_;
  std::string programFolder_;
  std::function<bool(const std::string&, bool)> open_;
  std::function<void()> close_;
  bool publish_;

  UpdateRouter router_;
  DragController drag_{m_nDragState};
  bool threePane_ = false;
  QSplitter* mainSplitter_ = nullptr;
  QSplitter* rightSplitter_ = nullptr;
  CLeftView* leftView_ = nullptr;
  CDorvaneView* mainView_ = nullptr;
  EditorPane* editorPane_ = nullptr;
  std::unique_ptr<PageView> editorView_;
  int activePane_ = kNoPane;
  bool panesSized_ = false;

  QToolBar* toolBar_ = nullptr;
  QLabel* messagePane_ = nullptr;
  // What the message pane showed before a menu prompt covered it.
  std::optional<QString> textBeforePrompt_;
  QLabel* baselinePane_ = nullptr;
  std::unique_ptr<valdo::ui::CommandMenu> mainMenu_;
  std::map<uint32_t, QAction*> actions_;
  bool treeMenuBuilt_ = false;
  bool toolsMenuBuilt_ = false;
  RequirementMenuUpdater requirementMenu_;
  int look_ = 0;

  std::string m_strCurrentFilePath;
  int busy_ = 0;

  mutable RequirementFacts facts_;
  mutable int32_t factsHandle_ = 0;
  mutable bool factsValid_ = false;
  mutable int factReads_ = 0;

  std::unique_ptr<valdo::win::WindowEndpoint> endpoint_;
  QSocketNotifier* endpointNotifier_ = nullptr;
  std::map<valdo::win::UINT, MessageHandler> messageHandlers_;
  class PipeWindow;
  std::unique_ptr<GuiThreadCalls> guiCalls_;
  std::unique_ptr<PipeWindow> pipeWindow_;
  std::unique_ptr<CPipeReceiver> pipeReceiver_;
};

// The program's progress view handed to the library of the data (or taken back): the steps of a
// library service count on the running command's progress window.
void HandLibraryProgressView(CDorvaneData& data, bool hand);

}  // namespace dorvane
