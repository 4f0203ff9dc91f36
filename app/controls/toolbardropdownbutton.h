// CToolBarDropDownButton: the toolbar button of command 32800 (new requirement) with a
// drop-down arrow whose menu holds one "New <category>" item per requirement category. The
// menu is rebuilt from the central data object (AppendNewRequirementMenu: all categories, at
// most 15) each time it opens, so categories added or renamed since show at once. A chosen
// item is sent as commandChosen(30030 + the category's index); the button itself runs the
// command's action. GUI thread only.
#pragma once

#include <QToolButton>
#include <memory>

class QAction;

namespace valdo::ui {
class CommandMenu;
}

namespace dorvane {

class CDorvaneData;

// The command whose button this is.
inline constexpr unsigned kNewRequirementCommand = 32800;

class CToolBarDropDownButton : public QToolButton {
  Q_OBJECT

 public:
  // newRequirement: the action of command 32800 (the button's own click); may be null.
  CToolBarDropDownButton(CDorvaneData& data, QAction* newRequirement, QWidget* parent = nullptr);
  ~CToolBarDropDownButton() override;

  // The menu as it stands (filled at its last opening).
  valdo::ui::CommandMenu& DropDownMenu() const { return *menu_; }
  // Fills the menu as an opening does.
  void Rebuild();

 signals:
  void commandChosen(unsigned id);

 private:
  CDorvaneData& data_;
  std::unique_ptr<valdo::ui::CommandMenu> menu_;
};

}  // namespace dorvane
