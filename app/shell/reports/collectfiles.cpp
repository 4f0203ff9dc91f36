/*
 * Walks an element tree into a list of address and name entries, drops repeated addresses, then
 * writes each remaining entry into one folder as a file copy or a shortcut. Run fixes that order,
 * because copying numbers names as it meets them and a repeated address would produce a second
 * copy. Entries and name counters stay in the object after a run, so each run needs a new object.
 */
#include "shell/reports/collectfiles.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "tessaly/attached.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace dorvane {

namespace com = valdo::com;
namespace fs = std::filesystem;

namespace {

constexpr uint32_t kCollected = 297;
constexpr uint32_t kSomeNotCopied = 299;

void CollectList(CCollectFiles& c, const com::ComPtr<tessaly::_ElementList>& list) {
  if (!list) return;
  for (int32_t i = 0, n = list->Count(); i < n; ++i) c.CollectFromPackage(list->GetAt(i).Get());
}

bool SameFile(const fs::path& a, const fs::path& b) {
  // An error, such as a target that does not exist yet, counts as "not the same", so the copy goes
  // ahead.
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::string CleanLinkName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  return out;
}

// Only the last dot counts: "a.tar.gz" with 2 becomes "a.tar2.gz".
std::string NumberedFileName(const std::string& fileName, int n) {
  if (n == 0) return fileName;
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) dot = 0;
  return fileName.substr(0, dot) + std::to_string(n) + fileName.substr(dot);
}

int CreateInternetShortcut(const std::string& url, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // A stream need not set errno, so EIO keeps a failure from being returned as 0.
  if (!out) return errno ? errno : EIO;
  out << "[InternetShortcut]\r\nURL=" << url << "\r\n";
  // Flushing first makes a failed write of buffered text visible to the test below; the destructor
  // would hide it.
  out.flush();
  return out ? 0 : (errno ? errno : EIO);
}

uint32_t CCollectFiles::Run(const std::function<std::string()>& selectFolder, com::IDispatch* root) {
  const std::string folder = selectFolder();
  if (folder.empty()) return 0;
  CollectFromPackage(root);
  RemoveDuplicates();
  return CopyFiles(folder) ? kSomeNotCopied : kCollected;
}

void CCollectFiles::CollectFromPackage(com::IDispatch* element) {
  if (!element) return;
  com::ComPtr<com::IDispatch> held(element);
  // A requirement's own files are added before its children, which come back here through
  // CollectList.
  if (auto requirement = held.As<tessaly::_Requirement>()) {
    if (auto files = requirement->GetFileItemList())
      for (int32_t i = 0, n = files->Count(); i < n; ++i)
        if (auto item = files->GetAt(i)) Add(item->get_Address(), item->get_Name());
    CollectList(*this, requirement->GetChildList());
  } else if (auto package = held.As<tessaly::_Package>()) {
    CollectList(*this, package->GetChildList());
  } else if (auto list = held.As<tessaly::_ElementList>()) {
    CollectList(*this, list);
  }
}

void CCollectFiles::RemoveDuplicates() {
  std::unordered_set<std::string> seen;
  std::vector<Entry> kept;
  for (Entry& e : entries_)
    if (seen.insert(e.address).second) kept.push_back(std::move(e));
  entries_ = std::move(kept);
}

bool CCollectFiles::CopyFiles(const std::string& chosen) {
  const std::string folder = chosen.empty() || chosen.back() == '/' ? chosen : chosen + "/";
  bool failed = false;
  for (const Entry& e : entries_) {
    if (e.address.find("://") != std::string::npos) {
      const std::string name = CleanLinkName(e.name);
      // Counted by the cleaned name, so "x/y" and "x:y" share a counter and give "x_y.url" and
      // "x_y1.url".
      int& n = linkNames_[name];
      const std::string path = folder + name + (n ? std::to_string(n) : std::string()) + ".url";
      ++n;
      if (CreateInternetShortcut(e.address, path) != 0) failed = true;
      continue;
    }
    std::error_code ec;
    const fs::path source = fs::absolute(e.address, ec);
    // Opening the source tests that it can be read; a failure here uses up no number.
    if (ec || !std::ifstream(source)) {
      failed = true;
      continue;
    }
    const std::string fileName = source.filename().string();
    int& n = fileNames_[fileName];
    const fs::path target = folder + NumberedFileName(fileName, n);
    // Raised before the copy, so a skipped or failed copy still uses its number.
    ++n;
    // Replacing a file by itself would delete it first.
    if (SameFile(source, target)) continue;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) failed = true;
  }
  return failed;
}

}  // namespace dorvane
