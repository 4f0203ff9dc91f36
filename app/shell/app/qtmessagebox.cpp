/*
 * Shows the platform layer's message boxes as modal Qt dialogs. The installed handler hands each
 * request to ShowBox, which reads the buttons and the icon from separate bit fields of the type,
 * runs the dialog and turns the clicked button back into the platform's answer code. The handler
 * then traces the caption, text and answer.
 */
#include "shell/app/qtmessagebox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/win/message_box.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace win = valdo::win;

namespace {

struct ButtonSpec {
  QMessageBox::StandardButton button;
  int answer;
};

// Pairs each Qt button with the answer it stands for: MB_YESNO gives Yes with IDYES and No with
// IDNO. An unlisted type falls back to OK alone, so the list is not empty.
std::vector<ButtonSpec> ButtonsOf(win::UINT type) {
  switch (type & win::MB_TYPEMASK) {
    case win::MB_OKCANCEL: return {{QMessageBox::Ok, win::IDOK}, {QMessageBox::Cancel, win::IDCANCEL}};
    case win::MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, win::IDABORT}, {QMessageBox::Retry, win::IDRETRY}, {QMessageBox::Ignore, win::IDIGNORE}};
    case win::MB_YESNOCANCEL:
      return {{QMessageBox::Yes, win::IDYES}, {QMessageBox::No, win::IDNO}, {QMessageBox::Cancel, win::IDCANCEL}};
    case win::MB_YESNO: return {{QMessageBox::Yes, win::IDYES}, {QMessageBox::No, win::IDNO}};
    case win::MB_RETRYCANCEL: return {{QMessageBox::Retry, win::IDRETRY}, {QMessageBox::Cancel, win::IDCANCEL}};
    default: return {{QMessageBox::Ok, win::IDOK}};
  }
}

int ShowBox(const win::MessageBoxRequest& r) {
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(r.caption));
  box.setText(QString::fromStdString(r.text));
  switch (r.type & win::MB_ICONMASK) {
    case win::MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case win::MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case win::MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case win::MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  std::vector<ButtonSpec> buttons = ButtonsOf(r.type);
  // The default comes as an answer code, not a position, so the loop finds its button through the
  // pairs.
  int defaultAnswer = win::DefaultButtonAnswer(r.type);
  for (const ButtonSpec& b : buttons) {
    QPushButton* button = box.addButton(b.button);
    if (b.answer == defaultAnswer) box.setDefaultButton(button);
  }
  box.exec();
  for (const ButtonSpec& b : buttons)
    if (box.clickedButton() == box.button(b.button)) return b.answer;
  // Closed without a button: Cancel where there is one, else the default.
  for (const ButtonSpec& b : buttons)
    if (b.answer == win::IDCANCEL) return win::IDCANCEL;
  return defaultAnswer;
}

}  // namespace

void InstallQtMessageBoxHandler() {
  // The platform name is known only once the application object exists, so this must run after
  // main has constructed it.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  win::SetMessageBoxHandler([](const win::MessageBoxRequest& r) {
    int answer = ShowBox(r);
    TraceLog("MessageBox [%s][%s] answered %d", r.caption.c_str(), r.text.c_str(), answer);
    return answer;
  });
}

}  // namespace dorvane
