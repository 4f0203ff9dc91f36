// Server project strings: a repository name, " --- ", then items separated by ";". The item
// "Connect=" carries the database's connection string in the tool's form and runs to the end:
//   Sales --- DBType=4;Connect=Provider=PostgreSQL OLE DB Provider;Data Source=db1;
//   Database=sales;User ID=req;Password=secret;
// Only PostgreSQL servers are reached; every other provider is refused with a clear text.
// Texts about a server name the repository, the server and the database, never the password.
#pragma once

#include <string>
#include <string_view>

namespace valdo::modeltool::storage {

// StorageError codes of the server backend.
inline constexpr int kServerFailed = 0x50470001;       // the server answered with an error
inline constexpr int kServerUnreachable = 0x50470002;  // no connection, or it broke
inline constexpr int kServerWrongPassword = 0x50470003;
inline constexpr int kServerBadString = 0x50470004;
// A lock (the project's writer lock, mostly) was not granted within the wait.
inline constexpr int kServerLockTimeout = 0x50470005;
// A security policy that a write took as the previous write had read it differed on the server:
// nothing was written, and the write runs again reading it.
inline constexpr int kServerPolicyChanged = 0x50470006;

// A connection that broke (kServerUnreachable) is told as kLostConnectionText, the
// description of the database and server, kLostConnectionReason and the server's reason.
inline constexpr std::string_view kLostConnectionText = "The connection to the ";
inline constexpr std::string_view kLostConnectionReason = " failed: ";
// Whether an error text, as it reaches a caller of the tool, tells such a broken connection.
inline bool NamesLostConnection(std::string_view text) {
  return text.substr(0, kLostConnectionText.size()) == kLostConnectionText &&
         text.find(kLostConnectionReason) != std::string_view::npos;
}

// The last-error text of an open refused for its password: the main program asks again.
inline constexpr const char* kWrongPasswordText = "WrongPassword";

struct ServerAddress {
  std::string repository;  // the name before " --- "
  std::string host;        // a host name, an address or a socket folder ("/...")
  std::string port;
  std::string database;
  std::string user;
  std::string password;
  bool hasPassword = false;

  // "database "sales" on server "db1"" (with the port when one was given).
  std::string Describe() const;
};

bool IsServerProjectString(std::string_view projectString);

// The address of a server project string; throws StorageError(kServerBadString) naming the
// missing or unsupported item.
ServerAddress ParseServerProjectString(std::string_view projectString);

// The address in a "Connect=" text (the part after "Connect="); repository names it in errors.
ServerAddress ParseConnectText(std::string_view connect, std::string_view repository = {});

}  // namespace valdo::modeltool::storage
