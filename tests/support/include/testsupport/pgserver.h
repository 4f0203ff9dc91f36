// A throw-away PostgreSQL server for the tests of one process.
//
// Started on first use: initdb into a fresh folder, the server listening only on a Unix socket
// in that folder (no TCP port), with trust for the test user alone and a password for the
// second user; it dies with the test process. When the server programs are not installed the
// first use throws, and the test fails with the reason: the tests that need a server never pass
// without one.
#pragma once

#include <string>

namespace valdo::testsupport {

class PgServer {
 public:
  // The user the server trusts, and a user who must give kPasswordUserPassword.
  static constexpr const char* kTrustedUser = "dvtest";
  static constexpr const char* kPasswordUser = "dvpass";
  static constexpr const char* kPasswordUserPassword = "pw-Zq81";

  // The server of this process, started when called first.
  static PgServer& Get();

  // The folder of the server's socket (the "Data Source=" of a connection string).
  const std::string& SocketDir() const { return dir_; }

  // A new empty database owned by the user, named after the hint and a counter.
  std::string NewDatabase(const std::string& hint, const std::string& owner = kTrustedUser);

  // The server project string of the tool for the database; password only when given.
  std::string ProjectString(const std::string& database, const std::string& user = kTrustedUser,
                            const std::string* password = nullptr) const;
  // A new database and its project string (the trusted user).
  std::string NewProject(const std::string& hint);

  // Stops the server (fast shutdown) and starts it again on the same folder.
  void Stop();
  void Start();

  // Runs SQL as the trusted user on a database ("postgres" by default); throws on failure.
  void Run(const std::string& sql, const std::string& database = "postgres") const;

  ~PgServer();

 private:
  PgServer();
  std::string bin_;
  std::string dir_;
  int owner_ = 0;
  int pid_ = 0;
  int counter_ = 0;
};

}  // namespace valdo::testsupport
