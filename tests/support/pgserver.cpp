/*
 * Gives tests a PostgreSQL server reached through a socket in its own folder. Get() yields one
 * object per process: it borrows the run's shared server when that answers a ping, else it starts
 * a server of its own from a copied initdb template. StartOwn() has to come before the first
 * Get(), and it is what allows Stop() and Start() afterwards. Statements go through Run(), which
 * keeps a single cached connection to the database "postgres" and opens a short one for other
 * databases. The destructor drops the databases made on a shared server, or ends its own server
 * and removes the folder.
 */
#include "testsupport/pgserver.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace valdo::testsupport {
namespace fs = std::filesystem;
namespace {

// An empty dir has to be refused first: joined with "initdb" it would give a relative path and
// test the current folder.
bool HasInitdb(const std::string& dir) { return !dir.empty() && fs::exists(fs::path(dir) / "initdb"); }

// Yields an empty string when the command cannot be started, which HasInitdb() then refuses.
std::string ProgramOutput(const char* command) {
  std::string out;
  if (FILE* p = popen(command, "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Tries the environment variable, then pg_config, then the folders under /usr/lib/postgresql. A
// candidate without initdb is passed over, even one named by the variable.
std::string FindServerPrograms() {
  if (const char* env = std::getenv("VALDO_PG_BINDIR"); env && HasInitdb(env)) return env;
  std::string configured = ProgramOutput("pg_config --bindir 2>/dev/null");
  if (HasInitdb(configured)) return configured;
  // With an error code a missing folder gives an empty loop, so the message below is thrown rather
  // than a filesystem error.
  std::error_code ec;
  std::string best;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    std::string bin = (entry.path() / "bin").string();
    // Paths compare as text, so ".../16/bin" is preferred to ".../15/bin".
    if (HasInitdb(bin) && bin > best) best = bin;
  }
  if (best.empty())
    throw std::runtime_error(
        "The PostgreSQL server programs (initdb, postgres) are not installed; install the package "
        "postgresql (scripts/install-deps) or point VALDO_PG_BINDIR at them. The server tests cannot run.");
  return best;
}

// The server refuses to run as root: then it runs as the system's postgres user.
struct RunAs {
  uid_t uid = 0;
  gid_t gid = 0;
  bool drop = false;
};

RunAs ServerUser() {
  RunAs r;
  // Without root the server simply runs as the caller; uid and gid stay 0 and count only when drop
  // is set.
  if (::geteuid() != 0) return r;
  const passwd* pw = ::getpwnam("postgres");
  if (!pw) throw std::runtime_error("Running as root, and there is no user \"postgres\" to run the test server as.");
  r.uid = pw->pw_uid;
  r.gid = pw->pw_gid;
  r.drop = true;
  return r;
}

// Starts program with args as the server user; with dieWithUs it is stopped when we die.
pid_t Spawn(const RunAs& as, const std::vector<std::string>& args, const std::string& log, bool dieWithUs) {
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The group goes first, since after setuid the process may no longer change it. Both come
    // before prctl because a change of credentials clears the parent-death signal.
    if (as.drop && (::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)) _exit(126);
    if (dieWithUs) {
      ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
    } else {
      // Nothing of the caller's session may hold it or wait for it.
      ::setsid();
      if (int null = ::open("/dev/null", O_RDONLY); null >= 0) ::dup2(null, 0);
    }
    // Append mode keeps the output of earlier programs and of earlier starts in the same log.
    FILE* out = std::fopen(log.c_str(), "a");
    if (out) {
      ::dup2(fileno(out), 1);
      ::dup2(fileno(out), 2);
    }
    // The pointers borrow from args, which the child's copy of memory keeps until execv replaces
    // it.
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and the buffered output copied
    // from the parent.
    _exit(127);
  }
  return pid;
}

// Keeps at most the last 2000 bytes; a log that cannot be opened gives an empty text.
std::string Tail(const std::string& path) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// libpq takes a host that begins with a slash as the folder of a Unix socket, so dir has to be an
// absolute path.
std::string ConnInfo(const std::string& dir, const std::string& database) {
  return "host=" + dir + " dbname=" + database + " user=" + PgServer::kTrustedUser + " connect_timeout=5";
}

// Set by StartOwn() and read once, when Get() makes its server.
bool g_startOwn = false;
// Set as soon as Get() begins to make the server; from then on StartOwn() refuses.
bool g_given = false;

// The folder of the run's shared server, when one answers.
std::string SharedServerDir() {
#ifdef VALDO_TEST_PGSERVER_FILE
  std::ifstream in(VALDO_TEST_PGSERVER_FILE);
  std::string dir;
  // No file, or an empty first line, means no shared server, and the caller starts its own.
  if (!std::getline(in, dir) || dir.empty()) return {};
  // The file may name a server that has since ended, so its folder counts only when the server
  // answers.
  if (PQping(ConnInfo(dir, "postgres").c_str()) != PQPING_OK) return {};
  return dir;
#else
  return {};
#endif
}


// initdb takes a second; its result is the same every time, so the first test process of the
// machine makes it once (under a lock) and every server starts from a copy.
void CopyTemplate(const std::string& bin, const RunAs& as, const std::string& dir) {
  // The path becomes part of the template's name, "/usr/lib/postgresql/16/bin" giving
  // "_usr_lib_postgresql_16_bin", so each installation and each user has a template of its own.
  std::string key = bin;
  for (char& c : key)
    if (c == '/') c = '_';
  const std::string templ = "/tmp/tlpg-template" + key + "-" + std::to_string(as.drop ? as.uid : ::geteuid());
  const std::string lockPath = templ + ".lock";
  int lock = ::open(lockPath.c_str(), O_CREAT | O_RDWR, 0600);
  if (lock < 0) throw std::runtime_error("cannot open " + lockPath);
  ::flock(lock, LOCK_EX);
  const std::string log = dir + "/initdb.log";
  // Runs one program to its end. On failure it closes the lock before throwing, so other test
  // processes do not wait on this one.
  auto run = [&](const std::vector<std::string>& args, const char* what) {
    pid_t pid = Spawn(as, args, log, false);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ::close(lock);
      throw std::runtime_error(std::string(what) + " failed:\n" + Tail(log));
    }
  };
  // "ready" is written last. A template without it comes from an initdb that failed or was
  // interrupted, and is removed and made anew.
  if (!fs::exists(templ + "/ready")) {
    std::error_code ec;
    fs::remove_all(templ, ec);
    fs::create_directory(templ);
    // initdb runs as the server user and has to be able to write here.
    if (as.drop && ::chown(templ.c_str(), as.uid, as.gid) != 0) {
      ::close(lock);
      throw std::runtime_error("cannot hand the server template folder to the postgres user");
    }
    run({bin + "/initdb", "-D", templ + "/data", "-U", PgServer::kTrustedUser, "-A", "trust", "-N", "-E", "UTF8",
         "--locale=C.UTF-8"},
        "initdb");
    std::ofstream(templ + "/ready") << "ok\n";
  }
  // -a keeps owner and modes, which matters because postgres refuses a data folder that belongs to
  // another user or is open too widely. The lock is still held, so the template is complete while
  // it is copied.
  run({"/bin/cp", "-a", templ + "/data", dir + "/data"}, "copying the server template");
  ::close(lock);
}

}  // namespace

// The static's initializer runs once, also with several threads calling. If it throws, the next
// call tries again.
PgServer& PgServer::Get() {
  static std::unique_ptr<PgServer> server = [] {
    g_given = true;
    if (!g_startOwn) {
      if (std::string dir = SharedServerDir(); !dir.empty()) return std::unique_ptr<PgServer>(new PgServer(dir));
    }
    return std::unique_ptr<PgServer>(new PgServer(false));
  }();
  return *server;
}

void PgServer::StartOwn() {
  if (g_given) throw std::logic_error("PgServer::StartOwn() must come before the first PgServer::Get()");
  g_startOwn = true;
}

// Starts a detached server and returns its folder, the handle that Shutdown() takes later,
// possibly in another process. With owner_ at 0 no process id matches, so the destructor leaves
// server and folder alone.
std::string PgServer::Launch() {
  PgServer server(true);
  server.owner_ = 0;  // it outlives us
  return server.dir_;
}

void PgServer::Shutdown(const std::string& dir) {
  // The first line of postmaster.pid is the server's process id. If the file is missing or the
  // signal fails, only the folder is removed.
  std::ifstream pidFile(dir + "/data/postmaster.pid");
  pid_t pid = 0;
  if (pidFile >> pid && pid > 0 && ::kill(pid, SIGINT) == 0) {
    // The server need not be our child, so waitpid is no help; signal 0 only asks whether the
    // process exists. The wait ends after 600 x 50 ms = 30 s.
    for (int i = 0; i < 600 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// Borrows a running server: pid_ is not set here, and Start() and Stop() refuse.
PgServer::PgServer(std::string sharedDir) : dir_(std::move(sharedDir)), shared_(true), owner_(::getpid()) {}

// The order matters: the folder must belong to the server user before the template is copied in,
// the access rules must be in place before the start, and the role can only be made once the
// server answers.
PgServer::PgServer(bool detached) : bin_(FindServerPrograms()), detached_(detached), owner_(::getpid()) {
  RunAs as = ServerUser();
  std::string tmpl = "/tmp/tlpg-XXXXXX";
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create the test server's folder");
  dir_ = tmpl;
  if (as.drop && ::chown(dir_.c_str(), as.uid, as.gid) != 0)
    throw std::runtime_error("cannot hand the test server's folder to the postgres user");
  CopyTemplate(bin_, as, dir_);
  {
    // Replaces the rules initdb wrote. A user named in neither line is refused.
    std::ofstream hba(dir_ + "/data/pg_hba.conf", std::ios::trunc);
    hba << "local all " << kTrustedUser << " trust\n"
        << "local all " << kPasswordUser << " scram-sha-256\n";
  }
  Start();
  std::ostringstream role;
  role << "create role " << kPasswordUser << " login password '" << kPasswordUserPassword << "'";
  Run(role.str());
}

void PgServer::Start() {
  if (shared_) throw std::logic_error("the test run's shared server cannot be restarted: call PgServer::StartOwn()");
  RunAs as = ServerUser();
  const std::string log = dir_ + "/server.log";
  // An empty listen_addresses leaves only the socket in dir_. The three settings turned off give
  // up crash safety for speed, which a throwaway server can afford.
  pid_ = Spawn(as,
               {bin_ + "/postgres", "-D", dir_ + "/data", "-k", dir_, "-c", "listen_addresses=", "-c", "fsync=off",
                "-c", "full_page_writes=off", "-c", "synchronous_commit=off", "-c",
                detached_ ? "max_connections=300" : "max_connections=60"},
               log, !detached_);
  const std::string info = ConnInfo(dir_, "postgres");
  for (int i = 0; i < 300; ++i) {
    if (PQping(info.c_str()) == PQPING_OK) return;
    int status = 0;
    // A server that has exited is reaped here, and pid_ goes back to 0 so that no later call
    // signals a process id that may be reused.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = 0;
      throw std::runtime_error("The test server stopped at its start:\n" + Tail(log));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("The test server did not answer within 15 s:\n" + Tail(log));
}

void PgServer::Stop(bool immediately) {
  if (shared_) throw std::logic_error("the test run's shared server cannot be stopped: call PgServer::StartOwn()");
  if (pid_ <= 0) return;
  // The cached connection would be dead after the stop, and the next Run() would fail on it.
  CloseAdmin();
  // SIGQUIT is the immediate shutdown pg_ctl sends.
  ::kill(pid_, immediately ? SIGQUIT : SIGINT);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = 0;
}

PgServer::~PgServer() {
  // A forked child that exits leaves the server to the process that started it.
  if (::getpid() != owner_) return;
  if (shared_) {
    // The server outlives this process, so its databases have to go one by one; "force" ends
    // sessions that tests left open.
    for (const std::string& name : databases_) {
      try {
        Run("drop database if exists " + name + " with (force)");
      } catch (const std::exception&) {
        // The run's clean-up removes the whole server.
      }
    }
    CloseAdmin();
    return;
  }
  CloseAdmin();
  // The data is deleted next, so the immediate shutdown loses nothing that matters.
  if (pid_ > 0) {
    ::kill(pid_, SIGQUIT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (!std::getenv("VALDO_KEEP_TEST_DIRS")) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

// Returns an open connection that the caller must end with PQfinish, or throws.
PGconn* PgServer::Connect(const std::string& database) const {
  PGconn* c = PQconnectdb(ConnInfo(dir_, database).c_str());
  if (PQstatus(c) != CONNECTION_OK) {
    // Copied first, because PQfinish frees the connection's message.
    std::string message = PQerrorMessage(c);
    PQfinish(c);
    throw std::runtime_error("cannot reach the test server: " + message);
  }
  return c;
}

// The server's own database is asked for every test's database and its drop: one connection
// serves them all (a connection costs the server a process start).
PGconn* PgServer::Admin() const {
  if (!admin_) admin_ = Connect("postgres");
  return admin_;
}

// Checks that sql succeeded and discards its rows. A cached connection found broken is closed, so
// the next call opens a new one.
void PgServer::Run(const std::string& sql, const std::string& database) const {
  const bool admin = database == "postgres";
  PGconn* c = admin ? Admin() : Connect(database);
  PGresult* r = PQexec(c, sql.c_str());
  ExecStatusType st = PQresultStatus(r);
  // Taken before PQclear, which frees the result's text.
  std::string message = PQresultErrorMessage(r);
  PQclear(r);
  if (!admin) PQfinish(c);
  else if (PQstatus(c) != CONNECTION_OK) CloseAdmin();
  if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
    throw std::runtime_error("test server SQL failed (" + sql + "): " + message);
}

void PgServer::CloseAdmin() const {
  if (admin_) PQfinish(admin_);
  admin_ = nullptr;
}

// In process 4711 a first call with the hint "My-Db" gives "t4711_1_my_db". Only lower-case
// letters, digits and underscores remain, so the name needs no quotes in SQL.
std::string PgServer::NewDatabase(const std::string& hint, const std::string& owner) {
  std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++counter_) + "_";
  for (char c : hint) name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  // PostgreSQL cuts names at 63 bytes. Process id and counter stand in front, so shortening a long
  // hint cannot make two names equal.
  name = name.substr(0, 60);
  // Copying the template's files costs the server a third of what writing them through its log
  // costs (the default of version 15, the first that offers the choice).
  std::string sql = "create database " + name + " owner " + owner;
  if (PQserverVersion(Admin()) >= 150000) sql += " strategy file_copy";
  Run(sql);
  // Recorded only after the creation succeeded; the destructor drops these on a shared server.
  databases_.push_back(name);
  return name;
}

// A null password leaves the entry out, while an empty one still writes "Password=;".
std::string PgServer::ProjectString(const std::string& database, const std::string& user,
                                    const std::string* password) const {
  std::string s = "Test " + database + " --- DBType=4;Connect=Provider=PostgreSQL OLE DB Provider;Data Source=" +
                  dir_ + ";Database=" + database + ";User ID=" + user + ";";
  if (password) s += "Password=" + *password + ";";
  return s;
}

std::string PgServer::NewProject(const std::string& hint) { return ProjectString(NewDatabase(hint)); }

}  // namespace valdo::testsupport
