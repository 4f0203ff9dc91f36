// Driving a modal dialog from inside its own event loop: the steps run once the dialog is
// shown; a dialog still open after the time limit is closed, so a failed step cannot hang.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

namespace dorvane::testing {

inline void CloseOpenDialogs() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
}

// Runs steps inside the dialog's loop, then answers what DoModal answered.
template <class Dialog>
int RunModal(Dialog& dialog, std::function<void()> steps) {
  QTimer::singleShot(0, &dialog, [steps = std::move(steps)] { steps(); });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { CloseOpenDialogs(); });
  guard.start(15000);
  return dialog.DoModal();
}

// Runs steps on the next modal dialog that opens (a dialog opened by a button of another).
template <class Dialog>
void OnNextModal(std::function<void(Dialog&)> steps) {
  QTimer::singleShot(0, [steps = std::move(steps)] {
    if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) steps(*d);
  });
}

}  // namespace dorvane::testing
