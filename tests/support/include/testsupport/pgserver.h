// A throw-away PostgreSQL server for the tests.
//
// Under ctest every test process uses the one server of the run (started by the set-up test
// pgserver_up, stopped by pgserver_down): a database per test, dropped when the process ends.
// Elsewhere, or when that server does not answer, a process starts its own on first use: initdb
// into a fresh folder (copied from a template made once per machine), the server listening only
// on a Unix socket in that folder (no TCP port), trust for the test user alone and a password for
// the second user; it dies with the test process. When the server programs are not installed the
// first use throws, and the test fails with the reason: the tests that need a server never pass
// without one.
#pragma once

#include <string>
#include <vector>

struct pg_conn;

namespace valdo::testsupport {

class PgServer {
 public:
  // The user the server trusts, and a user who must give kPasswordUserPassword.
  static constexpr const char* kTrustedUser = "dvtest";
  static constexpr const char* kPasswordUser = "dvpass";
  static constexpr const char* kPasswordUserPassword = "pw-Zq81";

  // The server of this process: the run's shared one when it answers, else its own.
  static PgServer& Get();
  // Makes Get() start a server of this process even where a shared one runs: for a test that
  // stops its server. Call before the first Get().
  static void StartOwn();

  // For the run's set-up and clean-up: starts a server that outlives this process and returns
  // its folder; stops such a server and removes its folder.
  static std::string Launch();
  static void Shutdown(const std::string& dir);

  // The folder of the server's socket (the "Data Source=" of a connection string).
  const std::string& SocketDir() const { return dir_; }

  // A new empty database owned by the user, named after the hint and a counter.
  std::string NewDatabase(const std::string& hint, const std::string& owner = kTrustedUser);

  // The server project string of the tool for the database; password only when given.
  std::string ProjectString(const std::string& database, const std::string& user = kTrustedUser,
                            const std::string* password = nullptr) const;
  // A new database and its project string (the trusted user).
  std::string NewProject(const std::string& hint);

  // Stops the server (fast shutdown; immediately: as "pg_ctl stop -m immediate", which ends
  // every session at once and leaves recovery to the next start) and starts it again on the
  // same folder; a server of this process only.
  void Stop(bool immediately = false);
  void Start();

  // Runs SQL as the trusted user on a database ("postgres" by default); throws on failure.
  void Run(const std::string& sql, const std::string& database = "postgres") const;

  ~PgServer();

 private:
  explicit PgServer(bool detached);
  explicit PgServer(std::string sharedDir);
  pg_conn* Connect(const std::string& database) const;
  pg_conn* Admin() const;
  void CloseAdmin() const;
  std::string bin_;
  std::string dir_;
  bool detached_ = false;
  bool shared_ = false;
  int owner_ = 0;
  int pid_ = 0;
  int counter_ = 0;
  std::vector<std::string> databases_;
  // The open connection to the server's own database, for Run() there.
  mutable pg_conn* admin_ = nullptr;
};

}  // namespace valdo::testsupport
