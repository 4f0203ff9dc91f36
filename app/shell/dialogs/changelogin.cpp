/*
 * Changes the login user of an open project and provides the dialog that asks for the name and
 * password. ChangeLoginUser chooses by library version between its own prompt loop and a single
 * call of the tool's login, and reaches both through LoginServices, so the loop touches no widget.
 * The dialog reads its registry defaults once, at the end of its constructor, and writes them back
 * in accept(). That write comes before the caller can try the login, so a stored name need not be
 * one that logged in.
 */
#include "shell/dialogs/changelogin.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/win/registry.h"
#include "resources/stringtable.h"
#include "shell/tracelog.h"

namespace dorvane {

namespace win = valdo::win;

namespace {

constexpr uint32_t kUnknownUser = 594;
constexpr uint32_t kThreeFailures = 595;
constexpr int kAttempts = 3;
constexpr int32_t kOwnLoginVersion = 1600;

}  // namespace

LoginDefaults ReadLoginDefaults(const std::string& optionsKey) {
  LoginDefaults d;
  try {
    if (!win::registry::KeyExists(win::Hive::CurrentUser, optionsKey)) return d;
    // A missing value counts as 1 and leaves the box checked; a stored 0, or a number such as 2,
    // clears it.
    std::optional<uint32_t> save = win::registry::GetDword(win::Hive::CurrentUser, optionsKey, "SAVE_LASTUSER");
    if (!save || *save == 1) {
      d.user = win::registry::GetString(win::Hive::CurrentUser, optionsKey, "LASTUSER").value_or("");
      d.remember = true;
    } else {
      d.remember = false;
    }
  } catch (const win::RegistryError&) {
  }
  // After a registry error d holds what was set before it: if LASTUSER throws, user is still empty
  // and remember still true.
  return d;
}

void StoreLoginDefaults(const std::string& optionsKey, const std::string& user, bool remember) {
  // Each value has its own try block, so a failed write of the flag does not keep the name from
  // being written.
  try {
    win::registry::SetDword(win::Hive::CurrentUser, optionsKey, "SAVE_LASTUSER", remember ? 1 : 0);
  } catch (const win::RegistryError&) {
    TraceLog("CLoginDialog::OnOK SAVE_LASTUSER write error");
  }
  // An older LASTUSER stays in the registry here; ReadLoginDefaults does not read it while the
  // flag is 0.
  if (!remember) return;
  try {
    win::registry::SetString(win::Hive::CurrentUser, optionsKey, "LASTUSER", user);
  } catch (const win::RegistryError&) {
    TraceLog("CLoginDialog::OnOK LASTUSER write error");
  }
}

bool ChangeLoginUser(LoginServices& s) {
  bool loggedIn = false;
  if (s.LibraryVersion() >= kOwnLoginVersion) {
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      std::optional<LoginServices::Credentials> c = s.AskLogin();
      // Cancel ends the loop without a message, whichever attempt it is.
      if (!c) break;
      loggedIn = s.ChangeLoginUserEx(c->user, c->password);
      // Overwritten right after its one use, before a message box can hold up the loop.
      c->password.assign(c->password.size(), '\0');
      if (loggedIn) break;
      s.Message(ResourceString(kUnknownUser));
      // The third refusal shows two messages, 594 and then 595; the first two show only 594.
      if (attempt == kAttempts) s.Message(ResourceString(kThreeFailures));
    }
  } else {
    loggedIn = s.ChangeLoginUser();
    if (!loggedIn) {
      const std::string reason = ResolveMessageKey(s.LastError());
      if (!reason.empty()) s.Message(reason);
    }
  }
  // Sent on every outcome, cancel and failure included, so receivers cannot take it as proof of a
  // new user.
  s.AnnounceLoginChange();
  return loggedIn;
}

CLoginDialog::CLoginDialog(const std::string& optionsKey, QWidget* parent) : QDialog(parent), optionsKey_(optionsKey) {
  setObjectName(QStringLiteral("381"));
  setWindowTitle(QStringLiteral("Login to TL Repository"));
  user_ = new QLineEdit(this);
  user_->setObjectName(QStringLiteral("1003"));
  password_ = new QLineEdit(this);
  password_->setObjectName(QStringLiteral("1007"));
  password_->setEchoMode(QLineEdit::Password);
  remember_ = new QCheckBox(QStringLiteral("Remember UserID"), this);
  remember_->setObjectName(QStringLiteral("1055"));
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("Login"), QDialogButtonBox::AcceptRole)->setDefault(true);
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("UserID:"), user_);
  form->addRow(QStringLiteral("Password:"), password_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(remember_);
  layout->addWidget(buttons);

  const LoginDefaults d = ReadLoginDefaults(optionsKey_);
  user_->setText(QString::fromStdString(d.user));
  remember_->setChecked(d.remember);
}

std::string CLoginDialog::UserName() const { return user_->text().toStdString(); }
std::string CLoginDialog::Password() const { return password_->text().toStdString(); }
bool CLoginDialog::Remember() const { return remember_->isChecked(); }

// Stores while the fields still hold the input, then closes. Cancel goes to reject() and stores
// nothing.
void CLoginDialog::accept() {
  StoreLoginDefaults(optionsKey_, UserName(), Remember());
  QDialog::accept();
}

}  // namespace dorvane

#include "moc_changelogin.cpp"
