// The owner-drawn menu: a menu, a menu bar or a context menu built from a menu resource over
// QMenu, with the images of the commands that the toolbars share.
//
// Items are addressed by command id (anywhere below this menu, first match in menu order) or
// by position (this menu only, separators and popups counted). A popup item has no id (0), as
// a separator. Greyed items cannot be chosen and show the greyed form of their image; a checked
// item shows a check mark; the default item is shown bold.
//
// Before a popup shows, the popup handler runs (a menu that is rebuilt at each opening is filled
// there), then every command item of that popup asks the command-state provider for its enable
// and check state; a provider that answers nothing leaves the item as it is. Handlers and
// provider are shared by a menu and all its popups; set them on any of them.
//
// The text after "\t" is shown right-aligned as the key of the command. The menu never owns
// that key: the window's accelerator table runs it, so a key press runs its command once.
//
// A chosen item goes to the command handler; TrackPopup answers it instead (and sends it to the
// target given there). A CommandMenu owns its QMenu and its popups' CommandMenus; GUI thread only.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/menu/editablemenu.h"

class QAction;
class QMenu;
class QMenuBar;

namespace valdo::ui {

class ImageManager;
struct MenuEntry;
struct MenuResource;

// The state of a command while its menu opens; checked unset leaves the check mark alone.
struct CommandState {
  bool enabled = true;
  std::optional<bool> checked;
};

class CommandMenu;
using CommandStateProvider = std::function<std::optional<CommandState>(unsigned id)>;
using CommandHandler = std::function<void(unsigned id)>;
using PopupHandler = std::function<void(CommandMenu& popup)>;

class CommandMenu : public EditableMenu {
 public:
  CommandMenu();  // an empty menu
  ~CommandMenu() override;
  CommandMenu(const CommandMenu&) = delete;
  CommandMenu& operator=(const CommandMenu&) = delete;

  // Replaces the content by the resource's entries; items get the images of their commands
  // from the image manager (copied, so it need not outlive the menu; one copy serves the menu
  // and all its popups, nullptr clears it). Items inserted later without an icon get their
  // command's image from it too.
  void Load(const MenuResource& resource, const ImageManager* images = nullptr);
  void Load(const std::vector<MenuEntry>& entries, const ImageManager* images = nullptr);

  QMenu* Menu() const { return menu_.get(); }
  // The top-level entries become the menus of the bar (replacing what it held); call it again
  // after changing the top level. The bar does not own them.
  void AttachTo(QMenuBar* bar) const;

  // --- Popups. nullptr when the position holds no popup or no popup has the caption.
  CommandMenu* SubMenu(int position) const;
  CommandMenu* SubMenu(const QString& caption) const;

  // --- Items of this menu by position.
  int ItemCount() const override;
  unsigned ItemId(int position) const;  // 0 for separators, popups and positions outside
  QString ItemText(int position) const;
  bool IsSeparator(int position) const;
  int PositionOf(unsigned id) const;             // -1 when not in this menu
  int PositionOfText(const QString& text) const;  // the first item with exactly this text; -1
  bool RemoveAt(int position);                   // a popup goes with everything in it
  bool EnableAt(int position, bool enabled);

  // --- Adding. A position below 0 or past the end appends.
  void AppendItem(unsigned id, const QString& text, const QIcon& icon = QIcon()) override;
  void InsertItem(int position, unsigned id, const QString& text,
                  const QIcon& icon = QIcon()) override;
  void AppendSeparator();
  void InsertSeparator(int position);
  CommandMenu* AppendPopup(const QString& text);
  CommandMenu* InsertPopup(int position, const QString& text);

  // --- Items by command id, anywhere below this menu; false when none has the id.
  bool HasItem(unsigned id) const;
  bool RemoveItem(unsigned id) override;
  bool Enable(unsigned id, bool enabled) override;
  bool Check(unsigned id, bool checked) override;
  bool IsEnabled(unsigned id) const;
  bool IsChecked(unsigned id) const;
  QString Text(unsigned id) const;  // empty when none
  bool SetText(unsigned id, const QString& text);
  bool SetIcon(unsigned id, const QIcon& icon);
  QIcon Icon(unsigned id) const;
  // In this menu only; 0 clears it.
  bool SetDefaultItem(unsigned id);
  unsigned DefaultItem() const;

  // --- Commands and their states.
  void SetCommandStateProvider(CommandStateProvider provider);
  void SetPopupHandler(PopupHandler handler);
  void SetCommandHandler(CommandHandler handler);
  // Asks the provider for every command item of this menu (not of its popups).
  void RefreshStates();

  // Shows this menu at the point (global coordinates) until an item is chosen or the menu is
  // dismissed. Answers the chosen id, 0 when dismissed, and sends a chosen id to the target
  // when one is given. The command handler is not called.
  unsigned TrackPopup(const QPoint& globalPosition, const CommandHandler& target = nullptr);

 private:
  struct Shared;

  CommandMenu(std::shared_ptr<Shared> shared, QMenu* parentMenu);
  void Clear();
  void AddEntries(const std::vector<MenuEntry>& entries);
  QAction* ActionAt(int position) const;
  QAction* NewItem(unsigned id, const QString& text, const QIcon& icon);
  CommandMenu* NewPopup(const QString& text, QAction** action);
  void Place(QAction* action, int position);
  CommandMenu* ChildOf(const QAction* action) const;
  // The item with the id below this menu and the menu that holds it.
  QAction* Find(unsigned id, const CommandMenu** holder = nullptr) const;
  void OnAboutToShow();
  void OnTriggered(QAction* action);

  std::shared_ptr<Shared> shared_;
  std::unique_ptr<QMenu> menu_;
  std::vector<std::unique_ptr<CommandMenu>> popups_;
};

}  // namespace valdo::ui
