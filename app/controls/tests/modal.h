// Driving a modal dialog from inside its own event loop: the steps run once the dialog is
// shown; a dialog still open after the time limit is closed, so a failed step cannot hang.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "controls/progresswindow.h"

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

// Runs steps on the next modal dialog that opens (a dialog opened by a button of another). The
// progress window of long work done before the dialog opens is passed over: its timers run.
template <class Dialog>
void OnNextModal(std::function<void(Dialog&)> steps) {
  QTimer::singleShot(0, [steps = std::move(steps)]() mutable {
    if (qobject_cast<CProgressWindow*>(QApplication::activeModalWidget())) {
      OnNextModal<Dialog>(std::move(steps));
      return;
    }
    auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr) << "no such dialog open";
    steps(*d);
  });
}

// Runs steps on the next modal dialog, then ends it with the button of that control number.
template <class Dialog>
void OnNextModal(std::function<void(Dialog&)> steps, const char* button) {
  OnNextModal<Dialog>([steps = std::move(steps), button](Dialog& d) {
    steps(d);
    auto* b = d.template findChild<QAbstractButton*>(button);
    ASSERT_NE(b, nullptr) << button;
    b->click();
  });
}

}  // namespace dorvane::testing
