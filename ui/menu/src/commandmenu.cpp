/*
 * Builds a tree of menus in which each CommandMenu wraps one QMenu and owns the CommandMenus of
 * its popups. The QAction objects are the only record of the items: the id is kept in the action's
 * data and the wanted check state in a property, and lookups walk the action lists. Entries come
 * in through Load or the insert methods, which create actions in NewItem and NewPopup. When a menu
 * opens, OnAboutToShow runs the popup handler and refreshes the states; a click reaches
 * OnTriggered, which queues the command unless TrackPopup is waiting for the answer. Images,
 * handlers and the tracking flag sit in one Shared block used by the whole tree.
 */
#include "ui/menu/commandmenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include "ui/images/imagemanager.h"
#include "ui/menu/menuresource.h"

namespace valdo::ui {

namespace {

// The check state an item should have, kept apart from QAction's own, which a click toggles.
constexpr char kCheckedProperty[] = "valdoChecked";

// An action without data gives 0, the value that stands for no command.
unsigned IdOf(const QAction* action) { return action->data().toUInt(); }

bool IsCommand(const QAction* action) {
  return !action->isSeparator() && action->menu() == nullptr;
}

// Sets the property and the visible check mark together. Changing only the mark would be undone at
// the next click, when OnTriggered restores it from the property.
void SetChecked(QAction* action, bool checked) {
  action->setProperty(kCheckedProperty, checked);
  // Only a checked item is checkable, so an unchecked one shows no empty box, as the
  // platform's menus show none.
  action->setCheckable(checked);
  // This follows setCheckable because only a checkable action can show a check.
  action->setChecked(checked);
}

}  // namespace

struct CommandMenu::Shared {
  ImageManager images;
  CommandStateProvider provider;
  PopupHandler popupHandler;
  CommandHandler handler;
  // True while TrackPopup runs. It is shared so that an item chosen in a nested popup is also kept
  // from the command handler.
  bool tracking = false;
};

CommandMenu::CommandMenu() : CommandMenu(std::make_shared<Shared>(), nullptr) {}

CommandMenu::CommandMenu(std::shared_ptr<Shared> shared, QMenu* parentMenu)
    : shared_(std::move(shared)), menu_(std::make_unique<QMenu>(parentMenu)) {
  // The lambda keeps a pointer to this object, so a CommandMenu must stay at its address. With the
  // QMenu as context, the connection ends when that menu is destroyed.
  QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { OnAboutToShow(); });
}

// Members are destroyed in reverse order, so popups_ goes before menu_. The popup QMenus are also
// Qt children of menu_; if menu_ went first it would delete them, and their unique_ptrs would
// delete them again.
CommandMenu::~CommandMenu() = default;

void CommandMenu::Load(const MenuResource& resource, const ImageManager* images) {
  Load(resource.entries, images);
}

void CommandMenu::Load(const std::vector<MenuEntry>& entries, const ImageManager* images) {
  // The images must be in place before AddEntries, since NewItem looks icons up there. The block
  // is shared, so loading a popup changes the images used for later items in the whole tree.
  // Handlers and provider are kept.
  shared_->images = images != nullptr ? *images : ImageManager();
  Clear();
  AddEntries(entries);
}

// A popup's action belongs to its own QMenu and goes with it; clear() then takes the items and
// separators, which menu_ owns. Pointers obtained from SubMenu or InsertPopup are invalid
// afterwards.
void CommandMenu::Clear() {
  popups_.clear();
  menu_->clear();
}

void CommandMenu::AddEntries(const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    QAction* action = nullptr;
    switch (entry.kind) {
      case MenuEntry::Kind::Separator:
        menu_->addSeparator();
        // Goes on to the next entry, passing over the flag test below, where action would still be
        // null.
        continue;
      case MenuEntry::Kind::Item:
        action = NewItem(entry.id, entry.text, QIcon());
        menu_->addAction(action);
        if (entry.flags & kMenuChecked) SetChecked(action, true);
        break;
      case MenuEntry::Kind::Popup: {
        CommandMenu* popup = NewPopup(entry.text, &action);
        // The popup fills itself by the same method, so entries may nest to further levels.
        popup->AddEntries(entry.entries);
        menu_->addAction(action);
        break;
      }
    }
    if (entry.flags & kMenuGrayed) action->setEnabled(false);
  }
}

// Creates the action but does not place it; the caller adds it to the menu. The QMenu is its
// parent and so owns it. Id 32800 gets the object name "cmd32800", by which findChild can reach
// it.
QAction* CommandMenu::NewItem(unsigned id, const QString& text, const QIcon& icon) {
  auto* action = new QAction(text, menu_.get());
  action->setData(id);
  action->setObjectName(QStringLiteral("cmd%1").arg(id));
  action->setIcon(icon.isNull() ? shared_->images.Icon(id) : icon);
  action->setProperty(kCheckedProperty, false);
  QObject::connect(action, &QAction::triggered, action, [this, action] { OnTriggered(action); });
  return action;
}

CommandMenu* CommandMenu::NewPopup(const QString& text, QAction** action) {
  // Uses new because make_unique cannot call the private constructor. The vector keeps popups in
  // order of creation, which may differ from their order in the menu.
  popups_.push_back(std::unique_ptr<CommandMenu>(new CommandMenu(shared_, menu_.get())));
  CommandMenu* popup = popups_.back().get();
  popup->menu_->setTitle(text);
  *action = popup->menu_->menuAction();
  return popup;
}

// With three entries, positions 0 to 2 insert before the entry there, while 3 or -1 finds no
// action and appends.
void CommandMenu::Place(QAction* action, int position) {
  QAction* before = ActionAt(position);
  if (before == nullptr) {
    menu_->addAction(action);
  } else {
    menu_->insertAction(before, action);
  }
}

QAction* CommandMenu::ActionAt(int position) const {
  const QList<QAction*> actions = menu_->actions();
  if (position < 0 || position >= actions.size()) return nullptr;
  return actions[position];
}

// Matches by the action's identity, not its caption, so popups with equal captions are told apart.
// Items and separators give nullptr.
CommandMenu* CommandMenu::ChildOf(const QAction* action) const {
  for (const auto& popup : popups_) {
    if (popup->menu_->menuAction() == action) return popup.get();
  }
  return nullptr;
}

// Searches depth first: a popup is searched to its end before the entry after it, which makes the
// first match the first in menu order. The holder is written only on a match, by the menu that
// contains the item.
QAction* CommandMenu::Find(unsigned id, const CommandMenu** holder) const {
  for (QAction* action : menu_->actions()) {
    if (action->isSeparator()) continue;
    if (action->menu() != nullptr) {
      if (const CommandMenu* popup = ChildOf(action)) {
        if (QAction* found = popup->Find(id, holder)) return found;
      }
      continue;
    }
    if (IdOf(action) == id) {
      if (holder != nullptr) *holder = this;
      return action;
    }
  }
  return nullptr;
}

void CommandMenu::AttachTo(QMenuBar* bar) const {
  bar->clear();
  // The bar receives the same QAction objects, not copies, so a caption or enable state changed
  // later shows in the bar as well.
  for (QAction* action : menu_->actions()) bar->addAction(action);
}

CommandMenu* CommandMenu::SubMenu(int position) const {
  const QAction* action = ActionAt(position);
  return action == nullptr ? nullptr : ChildOf(action);
}

// Looks only at direct popups and compares the whole caption, "&" included. When captions repeat,
// the popup created first is found, even if another stands before it in the menu.
CommandMenu* CommandMenu::SubMenu(const QString& caption) const {
  for (const auto& popup : popups_) {
    if (popup->menu_->title() == caption) return popup.get();
  }
  return nullptr;
}

int CommandMenu::ItemCount() const { return static_cast<int>(menu_->actions().size()); }

unsigned CommandMenu::ItemId(int position) const {
  const QAction* action = ActionAt(position);
  return action != nullptr && IsCommand(action) ? IdOf(action) : 0;
}

QString CommandMenu::ItemText(int position) const {
  const QAction* action = ActionAt(position);
  return action == nullptr ? QString() : action->text();
}

bool CommandMenu::IsSeparator(int position) const {
  const QAction* action = ActionAt(position);
  return action != nullptr && action->isSeparator();
}

int CommandMenu::PositionOf(unsigned id) const {
  const QList<QAction*> actions = menu_->actions();
  for (int i = 0; i < actions.size(); ++i) {
    if (IsCommand(actions[i]) && IdOf(actions[i]) == id) return i;
  }
  return -1;
}

// Compares the raw text, including "&" and the part after the tab. Popups can match too, by their
// caption.
int CommandMenu::PositionOfText(const QString& text) const {
  const QList<QAction*> actions = menu_->actions();
  for (int i = 0; i < actions.size(); ++i) {
    if (!actions[i]->isSeparator() && actions[i]->text() == text) return i;
  }
  return -1;
}

bool CommandMenu::RemoveAt(int position) {
  QAction* action = ActionAt(position);
  if (action == nullptr) return false;
  if (action->menu() != nullptr) {
    // The popup's QMenu owns its menu action; deleting it takes the item away.
    for (auto it = popups_.begin(); it != popups_.end(); ++it) {
      if ((*it)->menu_->menuAction() == action) {
        // After the erase both the iterator and the action are invalid, so the method returns at
        // once.
        popups_.erase(it);
        return true;
      }
    }
  }
  menu_->removeAction(action);
  delete action;
  return true;
}

// A popup can be disabled here, which the methods taking an id cannot do, since Find skips popup
// entries.
bool CommandMenu::EnableAt(int position, bool enabled) {
  QAction* action = ActionAt(position);
  if (action == nullptr || action->isSeparator()) return false;
  action->setEnabled(enabled);
  return true;
}

void CommandMenu::AppendItem(unsigned id, const QString& text, const QIcon& icon) {
  InsertItem(-1, id, text, icon);
}

void CommandMenu::InsertItem(int position, unsigned id, const QString& text, const QIcon& icon) {
  Place(NewItem(id, text, icon), position);
}

void CommandMenu::AppendSeparator() { InsertSeparator(-1); }

void CommandMenu::InsertSeparator(int position) {
  auto* separator = new QAction(menu_.get());
  separator->setSeparator(true);
  Place(separator, position);
}

CommandMenu* CommandMenu::AppendPopup(const QString& text) { return InsertPopup(-1, text); }

CommandMenu* CommandMenu::InsertPopup(int position, const QString& text) {
  QAction* action = nullptr;
  CommandMenu* popup = NewPopup(text, &action);
  Place(action, position);
  return popup;
}

bool CommandMenu::HasItem(unsigned id) const { return Find(id) != nullptr; }

bool CommandMenu::RemoveItem(unsigned id) {
  const CommandMenu* holder = nullptr;
  QAction* action = Find(id, &holder);
  if (action == nullptr) return false;
  // The action may sit in a nested popup, so it is removed from the menu that Find reported and
  // not from this one.
  holder->menu_->removeAction(action);
  delete action;
  return true;
}

bool CommandMenu::Enable(unsigned id, bool enabled) {
  QAction* action = Find(id);
  if (action == nullptr) return false;
  action->setEnabled(enabled);
  return true;
}

bool CommandMenu::Check(unsigned id, bool checked) {
  QAction* action = Find(id);
  if (action == nullptr) return false;
  SetChecked(action, checked);
  return true;
}

bool CommandMenu::IsEnabled(unsigned id) const {
  const QAction* action = Find(id);
  return action != nullptr && action->isEnabled();
}

// Reads the property instead of QAction::isChecked, which a click changes for a moment before
// OnTriggered restores it.
bool CommandMenu::IsChecked(unsigned id) const {
  const QAction* action = Find(id);
  return action != nullptr && action->property(kCheckedProperty).toBool();
}

QString CommandMenu::Text(unsigned id) const {
  const QAction* action = Find(id);
  return action == nullptr ? QString() : action->text();
}

bool CommandMenu::SetText(unsigned id, const QString& text) {
  QAction* action = Find(id);
  if (action == nullptr) return false;
  action->setText(text);
  return true;
}

bool CommandMenu::SetIcon(unsigned id, const QIcon& icon) {
  QAction* action = Find(id);
  if (action == nullptr) return false;
  action->setIcon(icon);
  return true;
}

QIcon CommandMenu::Icon(unsigned id) const {
  const QAction* action = Find(id);
  return action == nullptr ? QIcon() : action->icon();
}

bool CommandMenu::SetDefaultItem(unsigned id) {
  if (id == 0) {
    menu_->setDefaultAction(nullptr);
    return true;
  }
  // PositionOf looks in this menu only, so an id found just in a popup gives false and leaves the
  // present default as it was.
  const int position = PositionOf(id);
  if (position < 0) return false;
  menu_->setDefaultAction(ActionAt(position));
  return true;
}

unsigned CommandMenu::DefaultItem() const {
  const QAction* action = menu_->defaultAction();
  return action == nullptr ? 0 : IdOf(action);
}

void CommandMenu::SetCommandStateProvider(CommandStateProvider provider) {
  shared_->provider = std::move(provider);
}

void CommandMenu::SetPopupHandler(PopupHandler handler) {
  shared_->popupHandler = std::move(handler);
}

void CommandMenu::SetCommandHandler(CommandHandler handler) {
  shared_->handler = std::move(handler);
}

// An item keeps its state when the provider answers nothing, and its check mark when the answer
// leaves checked unset.
void CommandMenu::RefreshStates() {
  if (!shared_->provider) return;
  for (QAction* action : menu_->actions()) {
    if (!IsCommand(action)) continue;
    const std::optional<CommandState> state = shared_->provider(IdOf(action));
    if (!state) continue;
    action->setEnabled(state->enabled);
    if (state->checked) SetChecked(action, *state->checked);
  }
}

void CommandMenu::OnAboutToShow() {
  // Copied: a handler that sets another handler must not destroy the one running.
  if (PopupHandler handler = shared_->popupHandler) handler(*this);
  // This comes after the handler so that items the handler has just added get their states in the
  // same opening. Each nested popup does the same when it opens itself.
  RefreshStates();
}

void CommandMenu::OnTriggered(QAction* action) {
  // Qt has already toggled a checkable item when this signal arrives. A checked item that is
  // clicked would lose its mark, but the property is still true and puts it back; the program
  // changes the state through Check or the provider.
  SetChecked(action, action->property(kCheckedProperty).toBool());
  // While tracking, the choice is left to TrackPopup. Otherwise the queued call carries its own
  // copies of the handler and the id, so it needs neither the action nor this menu when it runs.
  if (shared_->tracking || !shared_->handler) return;
  // Delivered after the menu has closed, as a chosen command reaches its window, so that the
  // handler may change or delete this menu.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [handler = shared_->handler, id = IdOf(action)] { handler(id); },
      Qt::QueuedConnection);
}

unsigned CommandMenu::TrackPopup(const QPoint& globalPosition, const CommandHandler& target) {
  shared_->tracking = true;
  // exec runs its own event loop and returns the chosen action, also one from a nested popup, or
  // null when the menu is dismissed.
  const QAction* chosen = menu_->exec(globalPosition);
  // Cleared before the target is called, so commands triggered while the target runs go to the
  // command handler again.
  shared_->tracking = false;
  const unsigned id = chosen != nullptr && IsCommand(chosen) ? IdOf(chosen) : 0;
  if (id != 0 && target) target(id);
  return id;
}

}  // namespace valdo::ui
