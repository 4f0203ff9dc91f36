/*
 * Joins ChangeMarker, which decides tick and mark, to the base check box, which shows them.
 */
#include "controls/dorvanecolorcheckbox.h"

namespace dorvane {

CDorvaneColorCheckBox::CDorvaneColorCheckBox(QWidget* parent) : CDorvaneColorCheckBox(QString(), parent) {}

CDorvaneColorCheckBox::CDorvaneColorCheckBox(const QString& text, QWidget* parent)
    : CColorCheckBox(text, parent), changed_(GetSysColorRef(SystemColor::Window)) {}

void CDorvaneColorCheckBox::SetInitialCheck(int state) {
  marker_.SetInitialCheck(state);
  // The qualified call matters: the override of SetCheck would lead straight back here without
  // end.
  CColorCheckBox::SetCheck(marker_.Ticked() ? 1 : 0);
  ShowChanged(false);
}

void CDorvaneColorCheckBox::ShowChanged(bool changed) { SetBoxColor(changed ? changed_ : kWhite); }

void CDorvaneColorCheckBox::nextCheckState() {
  marker_.Click();
  // Calling the override here would make the clicked state the initial one and lose the mark.
  CColorCheckBox::SetCheck(marker_.Ticked() ? 1 : 0);
  ShowChanged(marker_.Marked());
}

}  // namespace dorvane

#include "moc_dorvanecolorcheckbox.cpp"
