// CEnterPasswordDialog: "Enter ODBC Connection Password", asked when the database refuses the
// password of a repository connection. The password is typed hidden into edit 1003.
// AskPasswordWithDialog is the data object's password prompt (CDorvaneData::m_dialogs).
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;

namespace dorvane {

class CEnterPasswordDialog : public QDialog {
  Q_OBJECT
 public:
  explicit CEnterPasswordDialog(QWidget* parent = nullptr);

  // IDOK or IDCANCEL.
  int DoModal();
  std::string GetPassword() const { return m_strPassword; }

 private:
  std::string m_strPassword;
  QLineEdit* m_edit = nullptr;
};

// Shows the dialog once: the password after OK, none after Cancel.
std::optional<std::string> AskPasswordWithDialog();

}  // namespace dorvane
