// The small interface through which other parts of the program fill a menu with command items
// without knowing how it is shown (the "New <category>" items, for example). CommandMenu
// implements it; a test may implement it with a list.
//
// Ids address items anywhere in the menu, popups included, the first match in menu order;
// positions count the items of this menu only, separators and popups included, from 0.
#pragma once

#include <QIcon>
#include <QString>

namespace valdo::ui {

class EditableMenu {
 public:
  virtual ~EditableMenu() = default;

  virtual int ItemCount() const = 0;
  // A null icon means the command's image, when the menu knows one.
  virtual void AppendItem(unsigned id, const QString& text, const QIcon& icon = QIcon()) = 0;
  // A position below 0 or past the end appends.
  virtual void InsertItem(int position, unsigned id, const QString& text,
                          const QIcon& icon = QIcon()) = 0;
  // Each answers false when no item has the id.
  virtual bool RemoveItem(unsigned id) = 0;
  virtual bool Enable(unsigned id, bool enabled) = 0;  // disabled items are shown greyed
  virtual bool Check(unsigned id, bool checked) = 0;
};

}  // namespace valdo::ui
