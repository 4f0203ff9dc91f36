/*
 * Keeps the set of windows as files: each window is a socket named after its class, process id and
 * number, and its handle packs the last two, so a process can find the socket from the handle by
 * searching the folder. Listing caches the folder scan under its mutex. Find, List and Lookup hold
 * that mutex while they walk the entries and delete the files of dead processes they meet.
 * NewWindowNumber, PathOf and Forget take it through Lookup, so calling them with it held would
 * deadlock.
 */
#include "window_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/text/utf.h"
#include "runtime_folder.h"
#include "unique_fd.h"

namespace valdo::win::windows {

namespace {

// File format: the title file beside an endpoint's socket.
constexpr std::string_view kTitleSuffix = ".title";
// Folder times have the file system's coarse granularity: a listing is trusted only when the
// folder's last change lies this long before the scan, else a change in the same tick could
// go unseen.
constexpr std::int64_t kSettleNanoseconds = 1'000'000'000;

// One socket file with its name taken apart; mtime serves only to sort the listing.
struct Entry {
  std::string className;
  int pid = 0;
  std::uint32_t n = 0;
  std::string fileName;
  timespec mtime{};
};

// The whole string must be a number that fits the type of out: "12x" and an out-of-range value are
// both refused.
bool ParseNumber(std::string_view s, auto& out) {
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// Splits from the right because a class name may contain dots: "a.b.12.7" has its last dot at 6
// and the one before at 3, giving class "a.b", pid 12 and n 7. Names with a leading dot are
// sockets and titles still being prepared. On false, e may be partly filled.
bool ParseName(std::string_view name, Entry& e) {
  if (name.empty() || name.front() == '.' || name.ends_with(kTitleSuffix)) return false;
  size_t last = name.rfind('.');
  if (last == std::string_view::npos || last == 0) return false;
  size_t middle = name.rfind('.', last - 1);
  if (middle == std::string_view::npos || middle == 0) return false;
  e.className = std::string(name.substr(0, middle));
  e.fileName = std::string(name);
  return ParseNumber(name.substr(middle + 1, last - middle - 1), e.pid) &&
         ParseNumber(name.substr(last + 1), e.n) && e.pid > 0;
}

// Signal 0 only tests whether the process exists; EPERM means it does but belongs to someone else.
bool Alive(int pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

bool SameStat(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::int64_t Nanoseconds(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

bool Newer(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// A file that is missing or cannot be opened reads as empty text, so a window without a title file
// is still listed.
std::string ReadSmallFile(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  std::string text;
  if (!fd.Valid()) return text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd.Get(), buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  return text;
}

// The caller holds mutex for the call to Of and for as long as it uses the returned reference:
// another call may clear and refill the same vector.
class Listing {
 public:
  std::mutex mutex;

  // The entries of folder, newest first; read again only when the folder changed.
  std::vector<Entry>& Of(const std::string& folder, bool force) {
    struct stat now;
    if (::stat(folder.c_str(), &now) != 0) {
      folder_.clear();
      entries_.clear();
      return entries_;
    }
    // Adding, renaming or removing a file changes the folder's times. If it changed at 10.0 s and
    // was scanned at 10.4 s, the gap of 0.4 s is too short and the next call scans again; a scan
    // at 11.2 s is kept until the stat differs.
    bool trusted = folder_ == folder && SameStat(now, stat_) &&
                   Nanoseconds(scanned_) - Nanoseconds(stat_.st_mtim) > kSettleNanoseconds &&
                   Nanoseconds(scanned_) - Nanoseconds(stat_.st_ctim) > kSettleNanoseconds;
    if (force || !trusted) Scan(folder);
    return entries_;
  }

 private:
  void Scan(const std::string& folder) {
    // Cleared first, so a folder that cannot be opened leaves an empty listing that matches no
    // folder and is scanned again next time.
    folder_.clear();
    entries_.clear();
    ::clock_gettime(CLOCK_REALTIME, &scanned_);  // before the folder's times are read
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid() || ::fstat(dir.Get(), &stat_) != 0) return;
    folder_ = folder;
    if (!runtime::IsPrivateFolder(dir.Get())) return;  // nobody else's sockets are trusted
    // closedir closes the descriptor it was given, so it gets a duplicate; dir is still needed for
    // fstatat and closes itself.
    DIR* d = ::fdopendir(::dup(dir.Get()));
    if (!d) return;
    while (dirent* ent = ::readdir(d)) {
      Entry e;
      struct stat st;
      if (!ParseName(ent->d_name, e)) continue;
      // A file may vanish between readdir and here; it is skipped, as are symbolic links and
      // anything else that is not a socket.
      if (::fstatat(dir.Get(), ent->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(st.st_mode)) continue;
      e.mtime = st.st_mtim;
      entries_.push_back(std::move(e));
    }
    ::closedir(d);
    std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      // Equal times fall through to the file name, which keeps the order the same from one scan to
      // the next.
      if (Newer(a.mtime, b.mtime) || Newer(b.mtime, a.mtime)) return Newer(a.mtime, b.mtime);
      return a.fileName < b.fileName;
    });
  }

  std::string folder_;
  struct stat stat_ {};
  timespec scanned_{};
  std::vector<Entry> entries_;
};

Listing g_listing;

std::uint32_t NumberOf(HWND w) { return static_cast<std::uint32_t>(w & 0xFFFFFFFFu); }

// The entry of a window in the listing, dropping it (and its files) when its process is gone.
std::optional<std::string> Lookup(HWND window, bool forgetIt) {
  if (PidOf(window) <= 0 || NumberOf(window) == 0) return std::nullopt;
  std::string folder = runtime::WindowsFolder();
  std::lock_guard lock(g_listing.mutex);
  // The cached listing is tried first; only a miss pays for a forced scan, which catches a window
  // the cache does not have yet.
  for (bool force : {false, true}) {
    std::vector<Entry>& entries = g_listing.Of(folder, force);
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) {
      return e.pid == PidOf(window) && e.n == NumberOf(window);
    });
    if (it == entries.end()) continue;
    if (forgetIt || !Alive(it->pid)) {
      // Deleting the files changes the folder's times, so the next call scans again; erasing the
      // entry keeps this listing right until then.
      RemoveEndpoint(folder, it->fileName);
      entries.erase(it);
      return std::nullopt;
    }
    return folder + "/" + it->fileName;
  }
  return std::nullopt;
}

}  // namespace

std::string EndpointName(std::string_view className, int pid, std::uint32_t n) {
  return std::string(className) + "." + std::to_string(pid) + "." + std::to_string(n);
}

// Process id in the upper 32 bits, number in the lower: pid 2 and n 5 give 0x200000005. PidOf and
// NumberOf undo it.
HWND MakeHandle(int pid, std::uint32_t n) { return (static_cast<HWND>(pid) << 32) | n; }

std::uint32_t NewWindowNumber() {
  for (;;) {
    std::uint32_t n = 0;
    if (::getrandom(&n, sizeof n, 0) != sizeof n) n = static_cast<std::uint32_t>(::random());
    // Zero is excluded because Lookup treats it as no window; a number already used by this
    // process is drawn again.
    if (n != 0 && !Lookup(MakeHandle(::getpid(), n), false)) return n;
  }
}

void WriteTitle(const std::string& folder, const std::string& endpointName, std::string_view title) {
  std::string path = folder + "/" + endpointName + std::string(kTitleSuffix);
  // The leading dot keeps the unfinished file out of the listing. Readers see the old title or the
  // new one, never half of one, and a failed write leaves the old title in place.
  std::string fresh = folder + "/." + endpointName + std::string(kTitleSuffix);
  UniqueFd fd(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.Valid()) return;
  bool written = ::write(fd.Get(), title.data(), title.size()) == static_cast<ssize_t>(title.size());
  fd.Reset();
  if (!written || ::rename(fresh.c_str(), path.c_str()) != 0) ::unlink(fresh.c_str());
}

void RemoveEndpoint(const std::string& folder, const std::string& endpointName) {
  ::unlink((folder + "/" + endpointName).c_str());
  ::unlink((folder + "/" + endpointName + std::string(kTitleSuffix)).c_str());
}

// Returns the newest match, or 0. The cheap class comparison comes first, so the process check and
// the title read happen only for windows of that class.
HWND Find(std::string_view className, std::optional<std::string_view> title) {
  std::string folder = runtime::WindowsFolder();
  std::lock_guard lock(g_listing.mutex);
  std::vector<Entry>& entries = g_listing.Of(folder, false);
  for (auto it = entries.begin(); it != entries.end();) {
    if (!text::EqualsNoCase(it->className, className)) {
      ++it;
    } else if (!Alive(it->pid)) {
      RemoveEndpoint(folder, it->fileName);
      it = entries.erase(it);
    } else if (title && !text::EqualsNoCase(ReadSmallFile(folder + "/" + it->fileName + std::string(kTitleSuffix)), *title)) {
      ++it;
    } else {
      return MakeHandle(it->pid, it->n);
    }
  }
  return 0;
}

std::vector<Listed> List() {
  std::string folder = runtime::WindowsFolder();
  std::lock_guard lock(g_listing.mutex);
  std::vector<Entry>& entries = g_listing.Of(folder, false);
  std::vector<Listed> out;
  for (auto it = entries.begin(); it != entries.end();) {
    if (!Alive(it->pid)) {
      RemoveEndpoint(folder, it->fileName);
      it = entries.erase(it);
      continue;
    }
    out.push_back({MakeHandle(it->pid, it->n), it->className,
                   ReadSmallFile(folder + "/" + it->fileName + std::string(kTitleSuffix)), it->pid});
    ++it;
  }
  return out;
}

std::optional<std::string> PathOf(HWND window) { return Lookup(window, false); }

void Forget(HWND window) { Lookup(window, true); }

}  // namespace valdo::win::windows
