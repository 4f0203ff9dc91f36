// Changing the login user of an open project: the login dialog's defaults from the modelling
// tool's options ("SAVE_LASTUSER", "LASTUSER" under the tool's registry root + "OPTIONS",
// shared with the tool), the three attempts, and the older tools' own login.
//
// The password lives only in the dialog and in the one call that logs in; it is never logged
// or stored. User-interface thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace dorvane {

struct LoginDefaults {
  std::string user;
  bool remember = true;
};
// The tool's options below `optionsKey`: with SAVE_LASTUSER missing or 1 the remembered user
// and the box checked; otherwise the stored state and no user. A key that cannot be read
// gives the box checked and no user.
LoginDefaults ReadLoginDefaults(const std::string& optionsKey);
// SAVE_LASTUSER from the box; LASTUSER only while the box is checked. Failures are logged.
void StoreLoginDefaults(const std::string& optionsKey, const std::string& user, bool remember);

// What the command needs of the program.
class LoginServices {
 public:
  struct Credentials {
    std::string user;
    std::string password;
  };
  virtual ~LoginServices() = default;
  virtual int32_t LibraryVersion() = 0;
  // One login dialog; none when cancelled.
  virtual std::optional<Credentials> AskLogin() = 0;
  virtual bool ChangeLoginUserEx(const std::string& user, const std::string& password) = 0;
  // The tool's own login (older tools).
  virtual bool ChangeLoginUser() = 0;
  virtual std::string LastError() = 0;
  virtual void Message(const std::string& text) = 0;
  // Update kind 256 with the value 32788: the login user may have changed.
  virtual void AnnounceLoginChange() = 0;
};

// The whole command; true when the user logged in.
bool ChangeLoginUser(LoginServices& services);

// The login dialog (381, "Login to TL Repository"): user 1003, password 1007 (masked),
// "Remember UserID" 1055. Filled from the tool's options; OK stores them.
class CLoginDialog : public QDialog {
  Q_OBJECT
 public:
  CLoginDialog(const std::string& optionsKey, QWidget* parent = nullptr);
  std::string UserName() const;
  std::string Password() const;
  bool Remember() const;

  void accept() override;

 private:
  std::string optionsKey_;
  QLineEdit* user_ = nullptr;
  QLineEdit* password_ = nullptr;
  QCheckBox* remember_ = nullptr;
};

}  // namespace dorvane
