/*
 * Implements the program's main window: it builds the panes, toolbar, menu and status bar and runs
 * their commands. A command from a menu, a button or a key arrives in RunCommand, which offers it
 * to the left view, then checks its state and hands it to the command table. States come from
 * rules that read the frame through Facts, with the properties of one requirement cached between
 * broadcasts. UpdateAllViews drops that cache and sends a hint through the router to the views.
 * When published, the window also answers messages of other programs through an endpoint read from
 * the event loop.
 */
#include "shell/frame/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QToolBar>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include "controls/progresswindow.h"
#include "controls/toolbardropdownbutton.h"
#include "data/dorvanedata.h"
#include "data/projectstring.h"
#include "tessaly/requirement.h"
#include "data/session.h"
#include "options/optionboolstr.h"
#include "platform/win/registry.h"
#include "platform/win/window_state.h"
#include "resources/commandimages.h"
#include "resources/stringtable.h"
#include "shell/commands/registry.h"
#include "shell/dorvanehint.h"
#include "shell/frame/othermessages.h"
#include "shell/frame/panes.h"
#include "shell/frame/projectcommands.h"
#include "shell/frame/recentdocuments.h"
#include "shell/frame/recentfilelist.h"
#include "shell/messagebox.h"
#include "shell/pages/sheetpage.h"
#include "shell/profile.h"
#include "shell/project/projecttext.h"
#include "shell/tracelog.h"
#include "shell/version.h"
#include "shell/windowplacement.h"
#include "ui/images/dpiscale.h"
#include "ui/menu/commandmenu.h"
#include "ui/menu/menuresource.h"
#include "resources/qtext.h"

namespace dorvane {

namespace win = valdo::win;

namespace {

constexpr const char* kWindowClass = "DorvaneWindow";
constexpr int kDefaultLeftWidth = 200;
constexpr int kEditorPaneHeight = 400;

// Command ids of the frame's own handling.
constexpr uint32_t kCmdNewRequirement = 32800;


// The editor pane as a view of the router: it forwards to the editor and shows itself on a
// project open, hides on a close.
class EditorPaneView : public PageView {
 public:
  explicit EditorPaneView(EditorPane& pane) : pane_(pane) {}
  ViewKind Kind() const override { return ViewKind::EditorPane; }
  int PageCount() const override { return 0; }
  QObject* PageWindow(int) const override { return nullptr; }
  void SendToPage(int, int, CDorvaneHint*) override {}
  void CloseAllPages() override {}
  void OnEditorUpdate(int kind, CDorvaneHint* hint) override {
    // Open and close notices go on as fresh hints that carry just the value; for other updates the
    // pane gets the caller's own hint. Before :: the compiler looks up namespaces and types and
    // passes over the parameter, so hint::kFrameCommand compiles although a pointer named hint is
    // in scope.
    if (kind == hint::kFrameCommand && hint && hint->GetValue() == hint::kProjectOpened) {
      CDorvaneHint opened;
      opened.SetValue(hint::kProjectOpened);
      pane_.OnUpdateSheet(kind, &opened);
      pane_.Window()->show();
      return;
    }
    if (kind == hint::kFrameCommand && hint && hint->GetValue() == hint::kProjectClosed) {
      CDorvaneHint closed;
      closed.SetValue(hint::kProjectClosed);
      pane_.OnUpdateSheet(kind, &closed);
      pane_.Window()->hide();
      return;
    }
    pane_.OnUpdateSheet(kind, hint);
  }

 private:
  EditorPane& pane_;
};

}  // namespace

const std::vector<std::string>& LookNames() {
  // The position of a name is its look number: OnApplicationLook uses it as an index into kTints,
  // which has one colour per name. A name added, removed or moved here needs the same change
  // there, or a look gets another's tint or reads past the table's end.
  static const std::vector<std::string> kNames = {
      "Windows 2000",        "Office XP",           "Windows XP",          "Office 2003",
      "Visual Studio 2005",  "Visual Studio 2008",  "Windows 7",           "Office 2007 (Blue)",
      "Office 2007 (Black)", "Office 2007 (Silver)", "Office 2007 (Aqua)"};
  return kNames;
}

int LookIndex(const std::string& name) {
  const auto& names = LookNames();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return 0;
}

// The rules' view of the frame.
class CMainFrame::Facts : public RuleFacts {
 public:
  explicit Facts(const CMainFrame& f) : f_(f) {}
  bool ProjectOpen() const override { return !f_.m_strCurrentFilePath.empty(); }
  bool ReadOnly() const override { return !f_.data_ || f_.data_->m_bReadOnly; }
  bool UserSecurity() const override { return f_.data_ && f_.data_->m_bUserSecurity; }
  bool ThreePane() const override { return f_.threePane_; }
  int CategoryCount() const override { return f_.data_ ? static_cast<int>(f_.data_->m_aCategoryNames.size()) : 0; }
  int32_t SelectedElement() const override { return f_.GetActiveElement(false); }
  int32_t SelectedRequirement() const override { return f_.GetActiveElement(true); }
  // This and the next three questions share one cached read: FactsOf reads the requirement once
  // and answers the rest from facts_ while the same number is asked.
  bool InTrash(int32_t r) const override { return f_.FactsOf(r).inTrash; }
  bool IsChange(int32_t r) const override { return f_.FactsOf(r).isChange; }
  bool IsApproved(int32_t r) const override { return f_.FactsOf(r).isApproved; }
  std::string Status(int32_t r) const override { return f_.FactsOf(r).status; }
  int32_t CurrentTreeItem() const override { return f_.GetCurrentTreeItem(); }
  bool ClipboardSet() const override { return f_.m_nClipboardElement != 0; }
  bool HasCurrentPage() const override { return f_.mainView_->GetCurrentSheet() != nullptr; }
  bool CurrentPageHasRequirementColumns() const override {
    ListWindow* list = f_.mainView_->CurrentList();
    return list && list->IsRequirementColumnSet();
  }
  bool CurrentPageSearchable() const override { return f_.mainView_->IsRequirementList(); }
  bool CurrentPageHasFilter() const override { return f_.mainView_->HasFilter(); }
  bool HasFindDialog() const override { return f_.m_pFindDialog != nullptr; }
  bool TreeSearchEnabled() const override { return f_.leftView_->IsSearchTreeEnabled(); }
  std::string Option(const std::string& key) const override { return f_.session_->Option(key); }

 private:
  const CMainFrame& f_;
};

CMainFrame::CMainFrame(Services s)
    : session_(s.session),
      data_(s.data),
      registry_(s.registry),
      recentFiles_(s.recentFiles),
      programFolder_(std::move(s.programFolder)),
      open_(std::move(s.openProject)),
      close_(std::move(s.closeProject)),
      publish_(s.publishWindow),
      router_([session = s.session](const std::string& key) { return session->Option(key); }) {
  setObjectName(QString::fromLatin1(kWindowClass));
  // The data object's own open and close unless told otherwise.
  if (!open_ && data_) open_ = [data = data_](const std::string& text, bool newProject) { return data->Open(text, newProject); };
  if (!close_ && data_) close_ = [data = data_] { data->CloseProject(); };
  setWindowTitle(Q(ResourceString(131)));
  // Must come before CreateToolBar, which looks its buttons up in actions_, and before
  // BuildMainMenu, which reads the rows of the command table; ids without an action would be left
  // off the toolbar.
  AttachShellHandlers();
  // Every window of the program opens with its whole frame on its screen.
  WatchTopLevelPlacement();
  RestorePlacement();
  CreateToolBar();
  CreateStatusBar();
  CreatePanes();
  BuildMainMenu();
  OnApplicationLook();
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
  if (data_) data_->SetShell(this);
  AttachOtherProgramHandlers();
  if (publish_) {
    PublishWindow();
    StartPipeReceiver();
  }
  UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
  // The panes go after this body; their focus changes must not reach the frame any more.
  disconnect(qApp, nullptr, this, nullptr);
  // closeEvent makes this call too, so on the usual way out it runs twice and has to bear a second
  // call. After it the data object loses its pointer to the frame, which is about to become
  // invalid.
  StopAnsweringOtherPrograms();
  if (data_) data_->SetShell(nullptr);
  // The notifier watches the endpoint's descriptor, so it goes first; the other way round it would
  // watch a descriptor whose owner is gone.
  delete endpointNotifier_;
  endpoint_.reset();
}

// --- Construction.

void CMainFrame::RestorePlacement() {
  valdo::ui::DpiScale dpi = valdo::ui::DpiScale::Screen();
  int defaultWidth = static_cast<int>(dpi.FactorX() * 800);
  int defaultHeight = static_cast<int>(dpi.FactorY() * 600);
  int left = GetProfileInt(kSettingsSection, "Left", 0);
  int top = GetProfileInt(kSettingsSection, "Top", 0);
  int right = GetProfileInt(kSettingsSection, "Right", defaultWidth);
  int bottom = GetProfileInt(kSettingsSection, "Bottom", defaultHeight);
  // Right and Bottom are stored one past the last pixel, while a QRect made from two points
  // includes both corners. Left 0 and Right 800 give corners 0 and 799, a width of 800; closeEvent
  // adds the one back when it writes.
  QRect rect(QPoint(left, top), QPoint(right - 1, bottom - 1));
  if (right - left > 0 && bottom - top > 0) {
    setGeometry(rect);
  } else {
    // Edges that are equal or swapped give no usable rectangle; then the size is the default and
    // no position is set.
    resize(defaultWidth, defaultHeight);
  }
}

void CMainFrame::CreateToolBar() {
  toolBar_ = addToolBar(QString());  // caption string 103 is not in the table
  toolBar_->setObjectName(QStringLiteral("128"));
  toolBar_->setMovable(true);
  // Toolbar 128, 0 a separator; the pictures are the command table's.
  constexpr uint32_t kButtons[] = {32904, 57601, 0, kCmdNewRequirement, 0, 57607, 0, 57664};
  for (uint32_t id : kButtons) {
    if (id == 0) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* action = CommandAction(id);
    if (!action) continue;
    // The drop-down button is built on the data object, so without one this command falls through
    // to a plain button with the same action.
    if (id == kCmdNewRequirement && data_) {
      auto* button = new CToolBarDropDownButton(*data_, action, toolBar_);
      connect(button, &CToolBarDropDownButton::commandChosen, this, [this](unsigned chosen) { RunCommand(chosen); });
      toolBar_->addWidget(button);
      continue;
    }
    toolBar_->addAction(action);
  }
}

void CMainFrame::CreateStatusBar() {
  messagePane_ = new QLabel(this);
  messagePane_->setObjectName(QStringLiteral("statusMessage"));
  baselinePane_ = new QLabel(this);
  baselinePane_->setObjectName(QStringLiteral("statusBaseline"));
  baselinePane_->setFixedWidth(200);
  statusBar()->addWidget(messagePane_, 1);
  statusBar()->addPermanentWidget(baselinePane_);
}

void CMainFrame::CreatePanes() {
  threePane_ = GetProfileInt(kSettingsSection, "ThreePain", 0) != 0;
  TraceLog("bThreePane = %d", threePane_ ? 1 : 0);
  mainSplitter_ = new QSplitter(Qt::Horizontal, this);
  mainSplitter_->setObjectName(QStringLiteral("mainSplitter"));
  mainSplitter_->setChildrenCollapsible(false);
  leftView_ = new CLeftView(mainSplitter_);
  mainSplitter_->addWidget(leftView_);
  setCentralWidget(mainSplitter_);
  if (threePane_) {
    rightSplitter_ = new QSplitter(Qt::Vertical, mainSplitter_);
    rightSplitter_->setObjectName(QStringLiteral("rightSplitter"));
    rightSplitter_->setChildrenCollapsible(false);
    mainView_ = new CDorvaneView(*session_, rightSplitter_);
    rightSplitter_->addWidget(mainView_);
    if (registry_ && registry_->pages.editorPane) {
      std::unique_ptr<EditorPane> pane = registry_->pages.editorPane(*this, rightSplitter_);
      editorPane_ = pane.release();  // the splitter owns the widget
    }
    // Without an editor pane a blank widget takes its place, so the right splitter still has the
    // two parts that showEvent sizes. The pane's own object name is kept when it has one.
    QWidget* lower = editorPane_ ? editorPane_->Window() : new QWidget(rightSplitter_);
    lower->setObjectName(lower->objectName().isEmpty() ? QStringLiteral("272") : lower->objectName());
    rightSplitter_->addWidget(lower);
    if (editorPane_) editorView_ = std::make_unique<EditorPaneView>(*editorPane_);
    mainSplitter_->addWidget(rightSplitter_);
  } else {
    mainView_ = new CDorvaneView(*session_, mainSplitter_);
    mainSplitter_->addWidget(mainView_);
  }
  mainSplitter_->setStretchFactor(1, 1);
  router_.AddView(leftView_);
  router_.AddView(mainView_);
  if (editorView_) router_.AddView(editorView_.get());
  leftView_->SetOutOfTabsHandler([this](bool backwards) { CyclePaneFocus(kTreePane, backwards); });
  mainView_->SetOutOfTabsHandler([this](bool backwards) { CyclePaneFocus(kMainViewPane, backwards); });
  connect(mainView_, &TabPane::currentPageChanged, this, [this] { UpdateCommandStates(); });
  connect(leftView_, &TabPane::currentPageChanged, this, [this] { UpdateCommandStates(); });
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Sizing is done on the first show alone, because the splitters get their real size then; a
  // later show must not undo what the user has dragged since.
  if (panesSized_) return;
  panesSized_ = true;
  // The stored pane sizes, in the client area the window has now.
  int leftWidth = GetProfileInt(kSettingsSection, "SHOWLEFTSIZE", kDefaultLeftWidth);
  int upperHeight = GetProfileInt(kSettingsSection, "SHOWDOWNSIZE", 0);
  if (layout()) layout()->activate();
  QSize client = mainSplitter_->size();
  // With a client width of 1000, a stored left width of 200 and a 5-pixel handle, the right side
  // gets 795. The floor of 1 keeps it above zero when the window is narrower than the stored tree.
  mainSplitter_->setSizes({leftWidth, std::max(client.width() - leftWidth - mainSplitter_->handleWidth(), 1)});
  if (rightSplitter_) {
    int height = client.height() - rightSplitter_->handleWidth();
    // Zero means no stored height. It is also what SavePlacement writes for a frame without a
    // right splitter, so the first three-pane start after a two-pane one comes here too. With 600
    // pixels to share, the upper part gets 200 and the editor 400.
    if (upperHeight == 0) upperHeight = height - kEditorPaneHeight;
    rightSplitter_->setSizes({upperHeight, height - upperHeight});
  }
}

void CMainFrame::BuildMainMenu() {
  // The menu resource from the command table: every menu path with its rows.
  std::function<std::vector<valdo::ui::MenuEntry>(const std::string&)> entries = [&](const std::string& path) {
    // The function calls itself for a submenu with the path extended by its name, say from "&File"
    // to "&File/Export"; that is why it is a std::function that captures itself by reference.
    std::vector<valdo::ui::MenuEntry> out;
    for (const MenuSlot& slot : registry_->commands.MenuLayout(path)) {
      if (!slot.row) {
        out.push_back(valdo::ui::MenuEntry::Popup(Q(slot.subMenu), entries(path + "/" + slot.subMenu)));
        continue;
      }
      // A separator asked for by the first entry is dropped, so a menu does not open with a line.
      if (slot.row->separatorBefore && !out.empty()) out.push_back(valdo::ui::MenuEntry::Separator());
      QString text = Q(slot.row->text);
      if (!slot.row->key.empty()) text += QStringLiteral("\t") + Q(slot.row->key);
      out.push_back(valdo::ui::MenuEntry::Item(slot.row->id, text, slot.row->rule == CommandRule::Off ? unsigned{valdo::ui::kMenuGrayed} : 0u));
    }
    return out;
  };
  valdo::ui::MenuResource resource;
  resource.id = 128;
  for (const char* caption : MainMenuCaptions()) {
    std::vector<valdo::ui::MenuEntry> items = entries(caption);
    // A caption with no rows gets no popup. OnMenuPopup later finds its popups by caption, so one
    // changed in MainMenuCaptions has to change there too.
    if (!items.empty()) resource.entries.push_back(valdo::ui::MenuEntry::Popup(QString::fromUtf8(caption), std::move(items)));
  }
  mainMenu_ = std::make_unique<valdo::ui::CommandMenu>();
  mainMenu_->Load(resource, &CommandImages());
  mainMenu_->SetCommandHandler([this](unsigned id) { RunCommand(id); });
  mainMenu_->SetCommandStateProvider([this](unsigned id) -> std::optional<valdo::ui::CommandState> {
    if (id >= 57616 && id <= 57631) return std::nullopt;  // the recent list sets its own
    CommandState state = StateOfCommand(id);
    valdo::ui::CommandState out;
    out.enabled = state.enabled;
    if (const CommandRow* row = registry_->commands.Find(id))
      if (row->rule == CommandRule::LTB || row->rule == CommandRule::TTB || row->enabler) out.checked = state.checked;
    return out;
  });
  mainMenu_->SetPopupHandler([this](valdo::ui::CommandMenu& popup) { OnMenuPopup(popup); });
  mainMenu_->AttachTo(menuBar());
  ApplyCommandTips(*mainMenu_->Menu());
  std::function<void(valdo::ui::CommandMenu&)> follow = [&](valdo::ui::CommandMenu& menu) {
    connect(menu.Menu(), &QMenu::hovered, this, &CMainFrame::OnMenuItemHovered);
    connect(menu.Menu(), &QMenu::aboutToHide, this, &CMainFrame::OnMenuHidden);
    for (int i = 0; i < menu.ItemCount(); ++i)
      if (valdo::ui::CommandMenu* sub = menu.SubMenu(i)) follow(*sub);
  };
  for (int i = 0; i < mainMenu_->ItemCount(); ++i)
    if (valdo::ui::CommandMenu* sub = mainMenu_->SubMenu(i)) follow(*sub);
}

namespace {

// A command's string-table entry: the status-bar prompt, a line feed, the tooltip.
std::pair<QString, QString> PromptAndTip(uint32_t id) {
  // An entry "Open a project\nOpen" gives the prompt "Open a project" and the tip "Open". Without
  // a line feed the whole text is the prompt and the tip is empty; id 0 or an id without an entry
  // gives two empty strings.
  const char* entry = id ? FindResourceString(id) : nullptr;
  if (!entry) return {};
  const QString text = QString::fromUtf8(entry);
  const qsizetype feed = text.indexOf(QLatin1Char('\n'));
  if (feed < 0) return {text, QString()};
  return {text.left(feed), text.mid(feed + 1)};
}

}  // namespace

void CMainFrame::ApplyCommandTips(QObject& root) {
  for (QAction* action : root.findChildren<QAction*>()) {
    if (!action->objectName().startsWith(QLatin1String("cmd"))) continue;
    const auto [prompt, tip] = PromptAndTip(action->data().toUInt());
    if (prompt.isEmpty()) continue;
    action->setStatusTip(prompt);
    // Without a tooltip in the table the menu text serves: "&Open\tCtrl+O" loses its ampersand and
    // the part from the tab on, and becomes "Open".
    action->setToolTip(tip.isEmpty() ? action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0) : tip);
  }
}

std::string CMainFrame::GetMessageString(uint32_t id) const {
  // Sixteen ids belong to the recent files, whose prompt is the display name from the list: the
  // third id gives DisplayName(2). Without a recent list they go through the string table like the
  // rest.
  if (id >= kFirstRecentFileCommand && id <= kFirstRecentFileCommand + 15 && recentFiles_)
    return recentFiles_->DisplayName(static_cast<int>(id - kFirstRecentFileCommand));
  return PromptAndTip(id).first.toStdString();
}

bool CMainFrame::event(QEvent* e) {
  // A key of a command may follow a selection that no broadcast announced (keyboard moves in a
  // tree or a list): its state is asked before the key is matched, as a menu asks on opening.
  if (e->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(e);
    // The refresh asks the state of each command, so it is kept to keys with Ctrl or Alt and the
    // function keys; plain typing does not pay for it.
    const bool commandKey = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) ||
                            (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F35);
    if (commandKey) UpdateCommandStates();
    return QMainWindow::event(e);
  }
  // Prompts of toolbar buttons and menu items go to the message pane, which the menus restore.
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (tip.isEmpty()) {
      OnMenuHidden();
    } else {
      // The text is saved on the first prompt alone; moving on to the next item must not save the
      // first item's prompt as the text to restore.
      if (!textBeforePrompt_) textBeforePrompt_ = messagePane_->text();
      SetStatusText(tip.toStdString());
    }
    // Ends the event here. QMainWindow would show the tip as a temporary status-bar message, which
    // hides the message pane while it lasts.
    return true;
  }
  return QMainWindow::event(e);
}

void CMainFrame::OnMenuItemHovered(QAction* action) {
  const std::string prompt = GetMessageString(action ? action->data().toUInt() : 0u);
  if (prompt.empty()) {
    OnMenuHidden();
    return;
  }
  if (!textBeforePrompt_) textBeforePrompt_ = messagePane_->text();
  SetStatusText(prompt);
}

void CMainFrame::OnMenuHidden() {
  if (!textBeforePrompt_) return;
  messagePane_->setText(*textBeforePrompt_);
  textBeforePrompt_.reset();
}

void CMainFrame::OnMenuPopup(valdo::ui::CommandMenu& popup) {
  auto is = [&](const char* caption) { return mainMenu_->SubMenu(QString::fromUtf8(caption)) == &popup; };
  // The Tree and Tools menus get their extra items once, on the first opening, and the flags stop
  // a second opening from adding them again. The Requirement and File menus are brought up to date
  // on each opening.
  if (is("&Tree") && !treeMenuBuilt_) {
    BuildTreeMenu(popup, [this](const std::string& key) { return session_->Option(key); });
    treeMenuBuilt_ = true;
  } else if (is("T&ools") && !toolsMenuBuilt_) {
    if (registry_->pages.toolMenuEntries) BuildToolsMenu(popup, registry_->pages.toolMenuEntries(*this));
    toolsMenuBuilt_ = true;
  } else if (is("&Requirement")) {
    RequirementMenuUpdater::State state;
    state.listCheckBox = COptionBoolStr::IsTrue(session_->Option("ListCheckBox"));
    state.categoryCount = data_ ? static_cast<int>(data_->m_aCategoryNames.size()) : 0;
    state.projectOpen = !m_strCurrentFilePath.empty();
    if (data_)
      state.appendNewRequirementItems = [this](valdo::ui::EditableMenu& menu, bool grayed) {
        return data_->AppendNewRequirementMenu(menu, 0, grayed ? MF_GRAYED : 0);
      };
    requirementMenu_.Update(popup, state);
  } else if (is("&File") && recentFiles_) {
    recentFiles_->UpdateMenu(popup);
  }
  // Items the builders put in.
  ApplyCommandTips(*popup.Menu());
}

QAction* CMainFrame::CommandAction(uint32_t id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::AttachShellHandlers() {
  CommandTable& t = registry_->commands;
  AttachProjectCommands(t);
  // One action per row that has a key or a toolbar button: the window's accelerators.
  for (const CommandRow& row : t.Rows()) {
    auto* action = new QAction(Q(row.text).remove(QLatin1Char('&')), this);
    // Rows without a key get an action as well, without a shortcut. ApplyCommandTips selects
    // actions by this object name, and the id stored as data below is what it looks the prompt up
    // by.
    action->setObjectName(QStringLiteral("cmd%1").arg(row.id));
    action->setIcon(CommandIcon(row.id));
    if (!row.key.empty()) {
      QList<QKeySequence> keys{QKeySequence(Q(row.key))};
      if (!row.altKey.empty()) keys.append(QKeySequence(Q(row.altKey)));
      action->setShortcuts(keys);
      action->setShortcutContext(Qt::WindowShortcut);
    }
    action->setData(row.id);
    uint32_t id = row.id;
    connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
    // A shortcut works only while its action belongs to a widget, so the action is added to the
    // frame even when no toolbar or menu holds it.
    addAction(action);
    actions_[id] = action;
  }
  ApplyCommandTips(*this);
}

// --- Commands.

CommandState CMainFrame::StateOfCommand(uint32_t id) {
  Facts facts(*this);
  bool enabled = false;
  // The tree shown on the left has the first say: when it knows the command its answer stands,
  // with no check mark, and the table's rule is not asked.
  if (TreePage* tree = leftView_ ? leftView_->CurrentTree() : nullptr)
    if (tree->CommandEnabledState(id, enabled)) return {enabled, false};
  return registry_->commands.StateOf(id, *this, facts);
}

void CMainFrame::RunCommand(uint32_t id) {
  // A long command keeps the window painting; nothing else starts before it ends.
  if (busy_ || LongWork::IsRunning()) return;
  // This comes before the state check, so a command that the left view takes on is not subject to
  // the test below.
  if (leftView_ && leftView_->RouteCommand(id)) return;
  // The state is asked again at this point, because the action's enabled flag dates from the last
  // refresh and the selection may have moved since.
  if (!StateOfCommand(id).enabled) return;
  registry_->commands.Run(id, *this);
  UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates() {
  for (auto& [id, action] : actions_) {
    CommandState state = StateOfCommand(id);
    action->setEnabled(state.enabled);
    const CommandRow* row = registry_->commands.Find(id);
    if (row && (row->rule == CommandRule::LTB || row->rule == CommandRule::TTB)) {
      action->setCheckable(true);
      action->setChecked(state.checked);
    }
  }
}

const CMainFrame::RequirementFacts& CMainFrame::FactsOf(int32_t requirement) const {
  // One requirement is cached at a time. The rules can ask several facts of the same one while a
  // refresh goes through the commands, and UpdateAllViews clears factsValid_ when the data may
  // have changed.
  if (factsValid_ && factsHandle_ == requirement) return facts_;
  facts_ = RequirementFacts();
  factsHandle_ = requirement;
  // The entry is marked valid before the read, so a requirement that cannot be found or read is
  // remembered too, with whatever was read by then. It is not tried again until another number is
  // asked or a broadcast clears the cache.
  factsValid_ = true;
  if (!data_ || requirement == 0 || m_strCurrentFilePath.empty()) return facts_;
  ++factReads_;
  try {
    // The number may belong to an element that is no requirement, since GetActiveElement returns
    // the tree's selection whatever its kind. The conversion then gives null and the facts stay at
    // their defaults.
    auto object = data_->GetElementByTLAID(requirement).As<tessaly::_Requirement>();
    if (!object) return facts_;
    facts_.found = true;
    facts_.inTrash = object->IsInTrash();
    facts_.isChange = object->get_IsChange();
    facts_.isApproved = object->get_IsApproved();
    facts_.status = object->get_Status();
  } catch (const std::exception& e) {
    TraceLog("CMainFrame::FactsOf [%s]", e.what());
  }
  return facts_;
}

// --- Panes.

QWidget* CMainFrame::GetPaneByKind(int kind) const {
  switch (kind) {
    case kTreePane: return leftView_;
    case kMainViewPane: return mainView_;
    case kEditorPane: return threePane_ && editorPane_ ? editorPane_->Window() : nullptr;
    default: return nullptr;
  }
}

int CMainFrame::GetActivePaneKind() const { return activePane_; }

void CMainFrame::OnFocusChanged(QWidget* now) {
  const int before = activePane_;
  // Climbs from the focused widget to the nearest ancestor that is a pane. When none is found, as
  // with a null widget or a toolbar button, activePane_ keeps its value, so a command still
  // applies to the pane used last.
  for (QWidget* w = now; w; w = w->parentWidget()) {
    if (w == leftView_) {
      activePane_ = kTreePane;
      break;
    }
    if (w == mainView_) {
      activePane_ = kMainViewPane;
      break;
    }
    if (editorPane_ && w == editorPane_->Window()) {
      activePane_ = kEditorPane;
      break;
    }
  }
  if (activePane_ != before) UpdateCommandStates();
}

int CMainFrame::GetLeftPaneWidth() const { return mainSplitter_->sizes().value(0); }

int CMainFrame::GetUpperPaneHeight() const { return rightSplitter_ ? rightSplitter_->sizes().value(0) : 0; }

void CMainFrame::CyclePaneFocus(int kind, bool backwards) {
  std::vector<int> order = {kTreePane, kMainViewPane};
  if (threePane_ && editorPane_) order.push_back(kEditorPane);
  auto at = std::find(order.begin(), order.end(), kind);
  if (at == order.end()) return;
  int n = static_cast<int>(order.size());
  int index = static_cast<int>(at - order.begin());
  // Adding n - 1 steps back one place without a negative remainder. With three panes, backwards
  // from the tree is (0 + 2) % 3 = 2, the editor, and forwards from the editor is (2 + 1) % 3 = 0,
  // the tree.
  int next = order[static_cast<size_t>((index + (backwards ? n - 1 : 1)) % n)];
  activePane_ = next;
  if (next == kEditorPane) {
    // Going backwards enters a pane at its last tab and going forwards at its first, so the tabs
    // of the panes together form one ring.
    editorPane_->SelectPage(backwards ? kLastTab : 0);
    editorPane_->Window()->setFocus();
    return;
  }
  TabPane* pane = next == kTreePane ? static_cast<TabPane*>(leftView_) : mainView_;
  pane->SelectTab(backwards ? kLastTab : 0);
  if (pane->PageCount() == 0) pane->setFocus();
}

// --- Selection.

int32_t CMainFrame::GetActiveElement(bool requirementOnly) const {
  switch (activePane_) {
    case kTreePane: return leftView_->GetSelectedElement();
    // requirementOnly makes a difference in the main view alone: the tree gives its selected
    // element either way and the editor its requirement.
    case kMainViewPane: return requirementOnly ? mainView_->GetSelectedRequirement() : mainView_->GetSelectedElement();
    case kEditorPane: return editorPane_ ? editorPane_->GetRequirement() : 0;
    default: return 0;
  }
}

int32_t CMainFrame::GetCurrentTreeItem() const { return leftView_->GetSelectedElement(); }
int32_t CMainFrame::GetCurrentListSelection() const { return mainView_->GetSelectedElement(); }
int32_t CMainFrame::GetCurrentListRequirement() const { return mainView_->GetSelectedRequirement(); }
std::vector<int32_t> CMainFrame::GetCurrentListSelectedIds() const { return mainView_->GetSelectedIds(); }
int32_t CMainFrame::GetAdjacentListItem(int direction, bool requirementOnly) const {
  return mainView_->GetAdjacentElement(direction, requirementOnly);
}
int32_t CMainFrame::GetEditorRequirement() const { return editorPane_ ? editorPane_->GetRequirement() : 0; }

// --- Status bar, looks, settings.

void CMainFrame::SetStatusText(const std::string& text) { messagePane_->setText(Q(text)); }
QString CMainFrame::StatusText() const { return messagePane_->text(); }
QString CMainFrame::BaselinePaneText() const { return baselinePane_->text(); }

namespace {

class WindowProgress : public ProjectShell::Progress {
 public:
  WindowProgress(QWidget* owner, const std::string& caption) : window_(owner, Q(caption), 0) {}
  void Report(int done, int total) override {
    window_.SetTotal(total);
    window_.SetDone(done);
  }

 private:
  CProgressWindow window_;
};

// The library's progress view: while a long command of the program runs a library service, the
// service's steps count on the command's window and let the program repaint between them. The
// open keeps its own progress: with no window running, nothing happens.
class LibraryProgress final : public valdo::com::ComObject<tessaly::_ProgressView> {
 public:
  // The window belongs to the command that opened it, so the library neither shows nor hides it
  // nor changes its text; these three do nothing.
  void Show(int64_t) override {}
  void Hide() override {}
  void SetMessage(const std::string&) override {}
  void SetMaximum(float maximum) override {
    // The window is looked up at each call and not stored, because this view can outlive a
    // command's window. Fractions are cut off: 12.7 becomes 12.
    if (CProgressWindow* window = CProgressWindow::Current()) window->SetTotal(static_cast<int>(maximum));
  }
  void SetValue(float value) override {
    if (CProgressWindow* window = CProgressWindow::Current()) window->SetDone(static_cast<int>(value));
  }
  void Pump() override {
    if (CProgressWindow* window = CProgressWindow::Current()) window->Pump();
  }
};

}  // namespace

void HandLibraryProgressView(CDorvaneData& data, bool hand) {
  if (!data.m_pManager) return;
  if (hand)
    data.m_pManager->SetProgressView(valdo::com::MakeCom<LibraryProgress>());
  else
    data.m_pManager->SetProgressView(nullptr);
}

void CMainFrame::HandLibraryProgressView(bool hand) {
  // The namespace is spelled out because the member of the same name hides the free function.
  if (data_) dorvane::HandLibraryProgressView(*data_, hand);
}

std::unique_ptr<ProjectShell::Progress> CMainFrame::ShowProgress(const std::string& caption) {
  return std::make_unique<WindowProgress>(this, caption);
}

void CMainFrame::SetBaselinePaneText(const std::string& baselineName) {
  baselinePane_->setText(baselineName.empty() ? QString() : Q(FormatText(ResourceString(293).c_str(), baselineName.c_str())));
}

void CMainFrame::StoreInstallInfo() {
  try {
    // Both values go in one edit. The build number is padded to three digits, so 42 would be
    // stored as "042". A registry error is swallowed and the caller is not told.
    win::registry::Edit(win::Hive::CurrentUser, [&](win::registry::HiveEdit& edit) {
      edit.Set(kProfileRoot, "Install Path", win::RegistryValue::String(programFolder_));
      edit.Set(kProfileRoot, "Version", win::RegistryValue::String(FormatText("%03d", kVersionBuild)));
    });
  } catch (const win::RegistryError&) {
  }
}

void CMainFrame::OnApplicationLook() {
  std::string name = session_->Option("AppLookStyle");
  if (name.empty()) name = GetProfileString(kSettingsSection, "AppLookStyle", "Windows 2000");
  look_ = LookIndex(name);
  // Our looks: the first two keep the system's style; the others tint the palette as the
  // looks of those names are known by their colours.
  static const QColor kTints[] = {QColor(),          QColor(),          QColor(236, 233, 216), QColor(196, 218, 250),
                                  QColor(240, 240, 240), QColor(207, 214, 229), QColor(233, 236, 241),
                                  QColor(191, 219, 255), QColor(83, 83, 83), QColor(208, 212, 221),
                                  QColor(210, 230, 228)};
  // Starts from the application's palette each time, not the frame's, so the tint of the previous
  // look does not stay behind.
  QPalette palette = QApplication::palette();
  if (kTints[look_].isValid()) palette.setColor(QPalette::Window, kTints[look_]);
  setPalette(palette);
  setProperty("look", Q(LookNames()[static_cast<size_t>(look_)]));
  update();
}

// --- Broadcasts.

void CMainFrame::UpdateAllViews(int kind, CDorvaneHint* hint) {
  // A change may concern the selected requirement: its facts are read again.
  factsValid_ = false;
  // The cache is cleared before the views hear the hint, so a command state asked from within a
  // handler already sees the new facts.
  router_.UpdateAllViews(nullptr, kind, hint);
  // A new selection changes what the toolbar and the keys may do.
  if (kind == hint::kSelectElement) UpdateCommandStates();
}

void CMainFrame::UpdateAllViews(int kind, int64_t hintValue) {
  CDorvaneHint hint;
  // The value is cut to 32 bits. The hint lives on the stack for this one broadcast, so a view
  // must copy what it wants to keep.
  hint.SetValue(static_cast<int32_t>(hintValue));
  UpdateAllViews(kind, &hint);
}

// --- ProjectShell.

void CMainFrame::SetProjectTitle(const std::string& title) { setWindowTitle(Q(title)); }

void CMainFrame::AddToRecentFileList(const std::string& projectString) {
  if (recentFiles_) recentFiles_->Add(projectString);
  // The desktop's list holds files: a repository on a server is none, and the login fields
  // behind a path are no part of its file.
  if (!IsConnectionString(projectString)) AddToRecentDocuments(ProjectFilePath(projectString));
}

int64_t CMainFrame::MainWindowHandle() const { return static_cast<int64_t>(Handle()); }

// --- Other programs.

win::HWND CMainFrame::Handle() const { return endpoint_ ? endpoint_->Handle() : 0; }

void CMainFrame::SetWindowMessageHandler(win::UINT message, MessageHandler handler) {
  // One handler per message: a second registration replaces the first. Window notices and WM_CLOSE
  // are dealt with earlier in OnWindowMessage and do not reach this table.
  messageHandlers_[message] = std::move(handler);
}

void CMainFrame::PublishWindow() {
  try {
    endpoint_ = std::make_unique<win::WindowEndpoint>(
        kWindowClass, windowTitle().toStdString(), [this](const win::WindowMessage& m) { return OnWindowMessage(m); });
  } catch (const std::exception& e) {
    // A failure is logged and the frame goes on unpublished: endpoint_ stays empty and Handle
    // gives 0.
    TraceLog("CMainFrame::PublishWindow [%s]", e.what());
    return;
  }
  // Qt's event loop watches the endpoint's descriptor, so messages of other programs are handled
  // on the frame's thread, between its own events.
  endpointNotifier_ = new QSocketNotifier(endpoint_->Fd(), QSocketNotifier::Read);
  connect(endpointNotifier_, &QSocketNotifier::activated, this, [this] {
    if (endpoint_) endpoint_->ProcessPending();
  });
  connect(this, &QWidget::windowTitleChanged, this, [this](const QString& title) {
    if (endpoint_) endpoint_->SetTitle(title.toStdString());
  });
}

win::LRESULT CMainFrame::OnWindowMessage(const win::WindowMessage& m) {
  switch (win::ReadWindowNotice(m)) {
    case win::WindowNotice::Activate:
      raise();
      activateWindow();
      return 0;
    case win::WindowNotice::Restore:
      if (isMinimized()) showNormal();
      return 0;
    case win::WindowNotice::Minimize: showMinimized(); return 0;
    case win::WindowNotice::Show: show(); return 0;
    case win::WindowNotice::Hide: hide(); return 0;
    case win::WindowNotice::Enable: setEnabled(true); return 0;
    case win::WindowNotice::Disable: setEnabled(false); return 0;
    case win::WindowNotice::None: break;
  }
  if (m.message == win::WM_CLOSE) {
    // Closed from the loop, not from inside the sender's call.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return 0;
  }
  auto it = messageHandlers_.find(m.message);
  if (it != messageHandlers_.end()) return it->second(m);
  return 0;
}

void CMainFrame::RecordEnabled(bool enabled) {
  // The state is kept in two places, the Qt window and the published handle, and both have to
  // change together or they would contradict each other.
  setEnabled(enabled);
  if (Handle()) win::EnableWindow(Handle(), enabled);
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && Handle())
    win::ShowWindow(Handle(), isMinimized() ? win::SW_SHOWMINIMIZED : win::SW_SHOW);
}

// --- Closing.

void CMainFrame::SavePlacement() {
  int showCommand = isMaximized() ? 3 : 5;
  WriteProfileInt(kSettingsSection, "SHOWMAXIMIZED", showCommand);
  WriteProfileInt(kSettingsSection, "SHOWLEFTSIZE", GetLeftPaneWidth());
  WriteProfileInt(kSettingsSection, "SHOWDOWNSIZE", GetUpperPaneHeight());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // A running command may still use the frame and the project, so the close is refused and has to
  // be asked for again.
  if (busy_) {
    event->ignore();
    return;
  }
  SavePlacement();
  if (!m_strCurrentFilePath.empty()) {
    if (threePane_) {
      // The views hear of the close while the project is still open, before CloseProject runs
      // below; EditorPaneView updates the editor and then hides it.
      CDorvaneHint hint;
      hint.SetValue(hint::kProjectClosed);
      UpdateAllViews(hint::kFrameCommand, &hint);
    }
    // Disabled and hidden first, so no user input reaches a frame whose project is being closed.
    RecordEnabled(false);
    hide();
    CloseProject(true);
  }
  // The normal position, whatever the state.
  QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  WriteProfileInt(kSettingsSection, "Left", normal.left());
  WriteProfileInt(kSettingsSection, "Top", normal.top());
  // right() and bottom() name the last pixel inside, and one is added to store the edge: a window
  // that starts at 100 and is 800 wide has right() 899 and is stored as 900.
  WriteProfileInt(kSettingsSection, "Right", normal.right() + 1);
  WriteProfileInt(kSettingsSection, "Bottom", normal.bottom() + 1);
  if (data_) data_->SaveAppSettings();
  StopAnsweringOtherPrograms();
  event->accept();
}

}  // namespace dorvane

#include "moc_mainframe.cpp"
