/*
 * Ties a tool button to a command menu it owns: each opening refills the menu from the data
 * object, and a chosen item leaves as the commandChosen signal.
 */
#include "controls/toolbardropdownbutton.h"

#include <QAction>
#include <QMenu>

#include "data/dorvanedata.h"
#include "ui/menu/commandmenu.h"
#include "ui/menu/menuresource.h"

namespace dorvane {

CToolBarDropDownButton::CToolBarDropDownButton(CDorvaneData& data, QAction* newRequirement, QWidget* parent)
    : QToolButton(parent), data_(data), menu_(std::make_unique<valdo::ui::CommandMenu>()) {
  setObjectName(QStringLiteral("%1").arg(kNewRequirementCommand));
  if (newRequirement) setDefaultAction(newRequirement);
  setPopupMode(QToolButton::MenuButtonPopup);
  setMenu(menu_->Menu());
  menu_->SetPopupHandler([this](valdo::ui::CommandMenu&) { Rebuild(); });
  menu_->SetCommandHandler([this](unsigned id) { emit commandChosen(id); });
}

CToolBarDropDownButton::~CToolBarDropDownButton() {
  // Members, menu_ among them, are destroyed before the QToolButton base, so the button lets go of
  // the menu first.
  setMenu(nullptr);
}

void CToolBarDropDownButton::Rebuild() {
  menu_->Load(std::vector<valdo::ui::MenuEntry>{});
  data_.AppendNewRequirementMenu(*menu_);
}

}  // namespace dorvane

#include "moc_toolbardropdownbutton.cpp"
