/*
 * Runs a small modal dialog with one hidden edit and hands the typed text back as an optional
 * string. The OK handler copies the text into m_strPassword before it accepts, and GetPassword
 * reads that copy. AskPasswordWithDialog wraps the whole exchange for callers that need no dialog
 * object.
 */
#include "controls/enterpassword.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/win/message_box.h"

namespace dorvane {

CEnterPasswordDialog::CEnterPasswordDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Enter ODBC Connection Password");
  m_edit = new QLineEdit(this);
  m_edit->setObjectName("1003");
  m_edit->setEchoMode(QLineEdit::Password);
  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("1");
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  cancel->setObjectName("2");

  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Password:", this), 0, 0);
  layout->addWidget(m_edit, 0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 1, 0, 1, 2);
  setMinimumWidth(280);

  connect(ok, &QPushButton::clicked, this, [this] {
    // Copied on OK only; Cancel leaves m_strPassword as it was.
    m_strPassword = m_edit->text().toStdString();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CEnterPasswordDialog::DoModal() {
  m_edit->setFocus();
  return exec() == QDialog::Accepted ? valdo::win::IDOK : valdo::win::IDCANCEL;
}

std::optional<std::string> AskPasswordWithDialog() {
  // The active window becomes the parent; when the application has none, the dialog opens without
  // a parent.
  CEnterPasswordDialog dialog(QApplication::activeWindow());
  if (dialog.DoModal() != valdo::win::IDOK) return std::nullopt;
  // An empty password confirmed with OK comes back as an empty string, which differs from the
  // nullopt of Cancel.
  return dialog.GetPassword();
}

}  // namespace dorvane

#include "moc_enterpassword.cpp"
