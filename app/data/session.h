// The session: what the main window and the central data object share while the program runs.
//
// The option map holds every option read while the program runs: the 83 application settings
// (appsettings.h) from start-up on, and while a project is open its project options too. Keys
// compare exactly, with case; flags are "true"/"false" (COptionBoolStr), colours decimal
// numbers. The application object makes the one session before the central data object and
// the main window, which both keep a reference. User-interface thread only.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace dorvane {

class CMultiLanguageSettings;
class CUserAttributes;

using OptionMapType = std::map<std::string, std::string>;

// A date-time that may be unset (null) or invalid, as the login times are.
struct SessionDateTime {
  enum class Status { Valid, Invalid, Null };
  Status status = Status::Null;
  QDateTime value;
};

class DorvaneSession {
 public:
  DorvaneSession();
  ~DorvaneSession();
  DorvaneSession(const DorvaneSession&) = delete;
  DorvaneSession& operator=(const DorvaneSession&) = delete;

  // The option map; a missing key reads as the empty text.
  OptionMapType OptionMap;
  std::string Option(const std::string& key) const;

  // 1: the rich-text pane uses the outside-control mode; 0: its font and table buttons are
  // greyed. Set when a project opens.
  int32_t bUseExFormat = 0;
  // The "New <category>" menu must be rebuilt from the category cache when it next opens.
  bool m_bNewCategoryMenuOutOfDate = true;
  // The modelling tool's current login user.
  std::string m_strLoginUserName;
  SessionDateTime m_dtLastLogin;
  SessionDateTime m_dtLogin;
  // The open project's user-defined attributes and translation settings; made with the
  // session, loaded by every open, kept for the program's run.
  std::unique_ptr<CUserAttributes> m_pUserAttributes;
  std::unique_ptr<CMultiLanguageSettings> m_pMultiLanguageSettings;
};

}  // namespace dorvane
