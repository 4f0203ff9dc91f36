// Damaged project files as a failed disk, a bad copy or a crash leave them, made from a sound
// project file in place, and the bytes of a file and its journal to compare before and after.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "testsupport/sandbox.h"

namespace valdo::modeltool::testing {

struct DamageCase {
  const char* name;
  // What the stand-in's refusal says; empty: the file opens.
  const char* reason;
};

// A file, its journal and a folder beside them, as they are now ("" for what is missing).
inline std::map<std::string, std::string> FileAndJournal(const std::string& path) {
  std::map<std::string, std::string> bytes;
  for (const char* suffix : {"", "-wal", "-journal"}) {
    std::error_code ec;
    const std::string p = path + suffix;
    bytes[suffix] = std::filesystem::is_regular_file(p, ec) ? testsupport::ReadFile(p) : std::string();
  }
  return bytes;
}

inline void ZeroPage(const std::string& path, int64_t page, int64_t pageSize) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp((page - 1) * pageSize);
  std::string zeros(static_cast<size_t>(pageSize), '\0');
  file.write(zeros.data(), pageSize);
}

// The table of damaged files; Damage makes one of them from the sound, closed project file at
// sound and answers the path to open.
inline const DamageCase kDamageCases[] = {
    {"stray_wal", "does not belong to the project file"},
    {"broken_index", "missing from index"},
    {"zeroed_page", "is damaged"},
    {"cut_file", "database disk image is malformed"},
    {"pipe", "is not a regular file"},
    {"folder", "is a folder, not a project file"},
};

inline std::string Damage(const std::string& kind, const std::string& sound) {
  namespace fs = std::filesystem;
  using storage::Database;
  const fs::path folder = fs::path(sound).parent_path();
  if (kind == "stray_wal") {
    // The journal of another project, left beside this one by a copy made while it was open.
    const std::string other = (folder / "other.qtlx").string();
    storage::BuildFixture(other, {.packages = 3, .requirements = 30, .tagsPerRequirement = 3, .relations = 5,
                                  .historyPerRequirement = 1});
    Database db(other, Database::OpenMode::Existing);
    db.execScript("update t_object set Note = 'written in another project'; update t_package set Notes = 'other'");
    fs::copy_file(other + "-wal", sound + "-wal", fs::copy_options::overwrite_existing);
    return sound;
  }
  if (kind == "broken_index") {
    // An index whose entries do not follow its definition: the quick check does not see it.
    Database db(sound, Database::OpenMode::Existing);
    auto version = db.prepare("pragma schema_version", false);
    const int64_t schema = version.step() ? version.int64(0) : 0;
    version.reset();
    // A new schema version makes connections open already read the changed definition.
    db.execScript("pragma writable_schema=on; update sqlite_master set sql = 'CREATE INDEX ix_object_package on "
                  "t_object(Name)' where name = 'ix_object_package'; pragma schema_version = " +
                  std::to_string(schema + 1) + "; pragma writable_schema=off");
    return sound;
  }
  if (kind == "zeroed_page" || kind == "cut_file") {
    int64_t page = 0, pageSize = 0, pages = 0;
    {
      Database db(sound, Database::OpenMode::Existing);
      auto st = db.prepare("select rootpage from sqlite_master where type = 'index' and tbl_name = 't_object' "
                           "order by rootpage desc limit 1", false);
      if (st.step()) page = st.int64(0);
      auto size = db.prepare("pragma page_size", false);
      if (size.step()) pageSize = size.int64(0);
      auto count = db.prepare("pragma page_count", false);
      if (count.step()) pages = count.int64(0);
    }
    if (kind == "zeroed_page")
      ZeroPage(sound, page, pageSize);
    else
      fs::resize_file(sound, static_cast<uintmax_t>(pages / 2 * pageSize));
    return sound;
  }
  if (kind == "pipe") {
    const std::string pipe = (folder / "pipe.qtlx").string();
    ::mkfifo(pipe.c_str(), 0600);
    return pipe;
  }
  const std::string inside = (folder / "folder.qtlx").string();
  fs::create_directory(inside);
  return inside;
}

}  // namespace valdo::modeltool::testing
