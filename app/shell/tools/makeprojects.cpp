// Writes the projects the program keeps in its folder: the base projects a new project is
// copied from (DorvaneBase.qtlx, and DorvaneBaseSysML.qtlx for SysML) and the sample project
// (DorvaneSample.qtlx: thirty requirements of varied types, statuses and priorities in three
// packages, relations of several kinds, a member, a comment, a file, a test, a glossary term and
// a baseline, the latter made by the library itself). Every project carries one document
// template. Each is opened and closed by the
// program itself, so it already holds what an open adds (the Work and Trash packages, the
// options, the category, the tag definitions) and a user's first open writes nothing of its
// own. The GUIDs and the times of the build are then replaced by fixed ones, and the traces of
// the build's own session (its login time, its statistics of the day) removed: the files are
// the same whatever day they are built.
//   makeprojects <folder> <program> <registry folder>
#include <QApplication>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "baselines/filetime.h"
#include "baselines/ziplibrary.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "data/sysmltypes.h"
#include "shell/qtapartment.h"
#include "tessaly/attached.h"
#include "tessaly/idmapper.h"
#include "tessaly/manager.h"
#include "tessaly/projectlists.h"
#include "tessaly/requirement.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "modeltool/storage/values.h"
#include "platform/text/utf.h"
#include "platform/win/process.h"
#include "platform/win/window_messages.h"
#include "platform/win/window_state.h"
#include "requirementsdocument.h"

namespace fs = std::filesystem;
namespace storage = valdo::modeltool::storage;

namespace {

using namespace std::chrono_literals;

// The instant and the user every shipped project was made at and by.
constexpr const char* kFixedDateTime = "2025-04-01 09:00:00";
constexpr const char* kFixedTagDateTime = "2025/Apr/01 09:00:00";
constexpr const char* kFixedOleDateTime = "45748.375";
constexpr const char* kBuildUser = "Dorvane";
constexpr const char* kFixedGuidPrefix = "{D0A7A5E0-0000-4000-8000-";

struct Program {
  fs::path path;
  fs::path registry;
};

// A session of its own for the program and the library: registry, runtime and home folders
// beside the project, with the build's registrations of the modules.
fs::path EnterSession(const Program& program, const fs::path& project) {
  const fs::path session = project.parent_path() / (project.filename().string() + ".session");
  fs::remove_all(session);
  for (const char* folder : {"registry", "run", "tmp", "home"}) fs::create_directories(session / folder);
  fs::permissions(session / "run", fs::perms::owner_all, fs::perm_options::replace);
  for (const auto& entry : fs::directory_iterator(program.registry))
    if (entry.path().filename() == "HKEY_CLASSES_ROOT.reg")
      fs::copy_file(entry.path(), session / "registry" / entry.path().filename());
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("VALDO_REGISTRY_DIR", (session / "registry").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (session / "run").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (session / "home" / ".config").c_str(), 1);
  setenv("XDG_DATA_HOME", (session / "home" / "data").c_str(), 1);
  setenv("HOME", (session / "home").c_str(), 1);
  setenv("TMPDIR", (session / "tmp").c_str(), 1);
  setenv("USER", kBuildUser, 1);
  return session;
}

// Opens the project in the program, offscreen, and closes its window.
void OpenAndClose(const Program& program, const fs::path& project) {
  const fs::path session = EnterSession(program, project);
  valdo::win::ProcessOptions options;
  options.outputFile = (session / "log.txt").string();
  auto process = valdo::win::Process::Start({program.path.string(), project.string()}, options);
  valdo::win::HWND window = 0;
  for (auto end = std::chrono::steady_clock::now() + 120s; !window && std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(50ms)) {
    if (process->Wait(0ms)) break;
    for (const valdo::win::WindowInfo& w : valdo::win::ProcessWindows(process->Id()))
      if (w.className == "DorvaneWindow" && w.title.find(project.filename().string()) != std::string::npos)
        window = w.window;
  }
  if (!window || !valdo::win::PostMessage(window, valdo::win::WM_CLOSE, 0, 0) || process->Wait(120s) != 0) {
    process->Terminate();
    throw std::runtime_error("the program did not open and close " + project.string() + " (see " +
                             options.outputFile + ")");
  }
  fs::remove_all(session);
}

// The days the build ran on, in the program's local time.
struct BuildDays {
  std::vector<std::tm> days;
  bool contains(int year, int month, int day) const {
    for (const std::tm& d : days)
      if (d.tm_year + 1900 == year && d.tm_mon + 1 == month && d.tm_mday == day) return true;
    return false;
  }
  bool containsOle(long serial) const {
    for (const std::tm& d : days) {
      std::tm copy = d;
      copy.tm_hour = 12;
      const time_t t = timegm(&copy);
      if (serial == static_cast<long>(t / 86400) + 25569) return true;
    }
    return false;
  }
};

std::tm LocalDay(std::time_t t) {
  std::tm day{};
  localtime_r(&t, &day);
  return day;
}

int MonthOf(const std::string& name) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; ++i)
    if (name == kMonths[i]) return i + 1;
  return 0;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// The text with every GUID replaced by its fixed one and every time of the build by the fixed
// instant, in each form the project keeps.
std::string Normalized(std::string text, std::map<std::string, std::string>& guids, const BuildDays& days) {
  static const std::regex guid(R"(\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\})");
  static const std::regex iso(R"((\d{4})-(\d{2})-(\d{2}) \d{2}:\d{2}:\d{2})");
  static const std::regex tag(R"((\d{4})/([A-Z][a-z]{2})/(\d{2}) \d{2}:\d{2}:\d{2})");
  static const std::regex ole(R"((\d{5})\.\d+)");
  auto replace = [&text](const std::regex& pattern, auto&& with) {
    std::string out;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
      out.append(last, (*it)[0].first);
      out += with(*it);
      last = (*it)[0].second;
    }
    out.append(last, text.cend());
    text = std::move(out);
  };
  replace(guid, [&](const std::smatch& m) {
    std::string key = m.str();
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A GUID fixed by an earlier pass stays.
    if (key.rfind(kFixedGuidPrefix, 0) == 0) return key;
    auto [it, added] = guids.try_emplace(key, "");
    if (added) {
      char fixed[40];
      std::snprintf(fixed, sizeof fixed, "%s%012zu}", kFixedGuidPrefix, guids.size());
      it->second = fixed;
    }
    return it->second;
  });
  replace(iso, [&](const std::smatch& m) {
    return days.contains(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])) ? std::string(kFixedDateTime) : m.str();
  });
  replace(tag, [&](const std::smatch& m) {
    return days.contains(std::stoi(m[1]), MonthOf(m[2]), std::stoi(m[3])) ? std::string(kFixedTagDateTime) : m.str();
  });
  static const std::regex slashed(R"((\d{4})/(\d{2})/(\d{2}) \d{2}:\d{2}:\d{2})");
  replace(slashed, [&](const std::smatch& m) {
    return days.contains(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])) ? std::string("2025/04/01 09:00:00")
                                                                           : m.str();
  });
  static const std::regex day(R"((\d{4})/(\d{2})/(\d{2})(?![ \d]))");
  replace(day, [&](const std::smatch& m) {
    return days.contains(std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])) ? std::string("2025/04/01") : m.str();
  });
  if (std::smatch m; std::regex_match(text, m, ole) && days.containsOle(std::stol(m[1]))) text = kFixedOleDateTime;
  return text;
}

void Normalize(const fs::path& path, const BuildDays& days, std::map<std::string, std::string>& guids) {
  storage::Database db(path.string(), storage::Database::OpenMode::Existing);
  db.execScript("begin");
  // What every open and close writes for its own user and day goes again at the next.
  db.execScript("delete from t_objectproperties where Property like 'LastLoginDateTime\\_%' escape '\\'");
  db.execScript("delete from t_objectproperties where Value = '<memo>' and Property glob "
                "'[0-9][0-9][0-9][0-9]/[0-9][0-9]/[0-9][0-9]'");
  const passwd* pw = getpwuid(geteuid());
  const std::string builder = pw && pw->pw_name ? pw->pw_name : "";
  std::vector<std::string> tables;
  for (auto st = db.prepare("select name from sqlite_master where type = 'table' and name not like 'sqlite%' "
                            "order by name", false);
       st.step();)
    tables.push_back(st.text(0));
  for (const std::string& table : tables) {
    const std::string quoted = "\"" + table + "\"";
    std::vector<std::string> columns;
    auto info = db.prepare("select name from pragma_table_info(?)", false);
    info.bind(1, table);
    while (info.step()) columns.push_back(info.text(0));
    for (const std::string& column : columns) {
      const std::string c = "\"" + column + "\"";
      std::vector<std::pair<std::string, std::string>> changes;
      for (auto st = db.prepare("select distinct " + c + " from " + quoted + " where typeof(" + c +
                                    ") = 'text' order by rowid",
                                false);
           st.step();) {
        std::string value = st.text(0);
        std::string fixed = !builder.empty() && value == builder ? std::string(kBuildUser) : Normalized(value, guids, days);
        if (fixed != value) changes.emplace_back(std::move(value), std::move(fixed));
      }
      for (const auto& [from, to] : changes)
        db.prepare("update " + quoted + " set " + c + " = ? where " + c + " = ?", false).bind(1, to).bind(2, from).run();
    }
  }
  // A baseline is a zip of the project's XMI text (UTF-16LE): its GUIDs and times go the same
  // way, and the archive is dated with the fixed instant.
  const fs::path work = path.parent_path() / (path.filename().string() + ".baseline");
  std::vector<std::pair<std::string, std::string>> archives;
  for (auto st = db.prepare("select DocID, BinContent from t_document where DocType = 'Baseline' order by DocID",
                            false);
       st.step();)
    archives.emplace_back(st.text(0), st.blob(1));
  for (const auto& [id, bytes] : archives) {
    fs::remove_all(work);
    fs::create_directories(work);
    WriteBytes(work / "in.zip", bytes);
    if (!dorvane::CZipLibrary::Decompress((work / "in.zip").string(), (work / "").string()))
      throw std::runtime_error("a baseline of " + path.string() + " cannot be read");
    const std::string text = valdo::text::Utf16LeBytesToUtf8(ReadBytes(work / "str.dat"));
    WriteBytes(work / "str.dat", valdo::text::Utf8ToUtf16LeBytes(Normalized(text, guids, days)));
    if (!dorvane::CZipLibrary::Compress((work / "out.zip").string(), (work / "str.dat").string(), "str.dat"))
      throw std::runtime_error("a baseline of " + path.string() + " cannot be written");
    db.prepare("update t_document set BinContent = ? where DocID = ?", false)
        .bindBlob(1, ReadBytes(work / "out.zip"))
        .bind(2, id)
        .run();
  }
  fs::remove_all(work);
  db.execScript("commit");
}

void AddTypesAndStatuses(const fs::path& path, const storage::FixtureProject& project, bool sysML);

// The requirement with the ID, by the library.
valdo::com::ComPtr<tessaly::_Requirement> RequirementOf(dorvane::CDorvaneData& data, const std::string& id) {
  auto mapper = data.GetIDMapper().As<tessaly::_IDMapper>();
  if (!mapper || !mapper->InitRequirementIDMap()) throw std::runtime_error("the ID map cannot be read");
  auto found = mapper->GetElementByRequirementID(id);
  auto requirement = found ? found.As<tessaly::_Requirement>() : valdo::com::ComPtr<tessaly::_Requirement>();
  if (!requirement) throw std::runtime_error("the sample has no requirement " + id);
  return requirement;
}

void Check(bool ok, const std::string& what, const std::string& reason) {
  if (!ok) throw std::runtime_error(what + " failed: " + reason);
}

// Opens the project by the library as the program does, hands it to work and closes it.
void WithLibrary(const Program& program, const fs::path& path, const std::function<void(dorvane::CDorvaneData&)>& work) {
  const fs::path session = EnterSession(program, path);
  {
    dorvane::QtApartment apartment;
    dorvane::DorvaneSession state;
    dorvane::CDorvaneData data(state);
    data.LoadAppSettings();
    Check(data.Open(path.string(), false), "the library's open", data.GetLastError());
    work(data);
    data.CloseProject();
  }
  fs::remove_all(session);
}

// What a user adds to a project, made by the library as the program makes it: a member, a
// comment, a file, a test and a glossary term.
void Furnish(dorvane::CDorvaneData& data) {
  auto first = RequirementOf(data, "00001");
  auto member = first->GetMemberItemList()->AddNew("alice");
  Check(member && member->Update(), "a member", member ? member->GetLastError() : "");
  auto comment = first->GetCommentItemList()->AddNew();
  Check(comment != nullptr, "a comment", first->GetLastError());
  // By the member, as the editor's Comments page signs a comment with its user.
  comment->put_User("alice");
  comment->put_Detail("The response time is measured at the user's desk, not at the server.");
  comment->put_StatusFlag(1);
  Check(comment->Update(), "a comment", comment->GetLastError());
  auto second = RequirementOf(data, "00002");
  auto file = second->GetFileItemList()->AddNew();
  Check(file != nullptr, "a file", second->GetLastError());
  file->put_Name("Interface specification");
  file->put_Address("https://example.invalid/interface-specification.pdf");
  Check(file->Update(), "a file", file->GetLastError());
  auto test = second->GetTestItemList()->AddNew();
  Check(test != nullptr, "a test", second->GetLastError());
  test->put_Name("Login within two seconds");
  test->put_TestType("Standard");
  test->put_Status("Not Run");
  test->put_AcceptanceCriteria("The main window shows within two seconds.");
  Check(test->Update(), "a test", test->GetLastError());
  auto terms = data.m_pManager->GetTermList();
  auto term = terms ? terms->AddNew("Response time") : valdo::com::ComPtr<tessaly::_Term>();
  Check(term != nullptr, "a glossary term", terms ? terms->GetLastError() : "");
  term->put_TermType("Business");
  term->put_Meaning("The time from a user's action to the program's complete answer on the screen.");
  Check(term->Update(), "a glossary term", term->GetLastError());
}

// A baseline of the whole project, taken when every GUID is fixed: the archive lists rows in the
// order of their GUIDs.
void TakeBaseline(dorvane::CDorvaneData& data) {
  Check(!data.CreateBaseline("First release", "1.0", "The requirements as first agreed.").empty(), "a baseline",
        data.GetLastError());
}

// The ID settings of the category the open made continue the IDs the requirements have
// ("REQ00001" ...), as a user would set them for the project.
void ContinueIds(const fs::path& path, const storage::FixtureProject& project) {
  storage::Database db(path.string(), storage::Database::OpenMode::Existing);
  char next[16];
  std::snprintf(next, sizeof next, "%05zu", project.requirementIds.size() + 1);
  db.prepare("update t_xref set Namespace = 'REQ', \"Partition\" = ? where Type = 'DorvaneCategory'").bind(1, next).run();
}

// Builds into a temporary name and renames, so an interrupted build leaves no half file.
void Make(const fs::path& target, const storage::FixtureSpec& spec, bool sysML, const Program& program) {
  fs::path temp = target;
  temp += ".part";
  fs::remove(temp);
  storage::FixtureProject project = storage::BuildFixture(temp.string(), spec);
  {
    // The fixture's requirements record a last change older than their creation: the shipped
    // ones were last changed when they were made.
    storage::Database db(temp.string(), storage::Database::OpenMode::Existing);
    db.prepare("update t_objectproperties set Value = ? where Property = 'LastModifiedDate'")
        .bind(1, std::string_view(kFixedTagDateTime))
        .run();
  }
  AddTypesAndStatuses(temp, project, sysML);
  BuildDays days;
  days.days.push_back(LocalDay(std::time(nullptr)));
  OpenAndClose(program, temp);
  if (!project.requirementIds.empty()) {
    WithLibrary(program, temp, Furnish);
    ContinueIds(temp, project);
    // The library's saves above leave what a later open would add to them.
    OpenAndClose(program, temp);
  }
  days.days.push_back(LocalDay(std::time(nullptr)));
  std::map<std::string, std::string> guids;
  Normalize(temp, days, guids);
  if (!project.requirementIds.empty()) {
    WithLibrary(program, temp, TakeBaseline);
    OpenAndClose(program, temp);
    days.days.push_back(LocalDay(std::time(nullptr)));
    Normalize(temp, days, guids);
  }
  fs::rename(temp, target);
}

void AddTypesAndStatuses(const fs::path& path, const storage::FixtureProject& project, bool sysML) {
  storage::Database db(path.string(), storage::Database::OpenMode::Existing);
  // The statuses and types a new project starts with; the program's status options take
  // their defaults from these names.
  for (const char* status : {"Proposed", "Approved", "Implemented", "Validated", "Mandatory"})
    db.prepare("insert into t_statustypes(Status, Description) values(?, ?)").bind(1, status).bind(2, status).run();
  if (sysML) {
    // A SysML project's types are the SysML stereotypes, as the SysML switch would leave them.
    int position = 1;
    for (const dorvane::SysMLType& type : dorvane::kSysMLRequirementTypes)
      db.prepare("insert into t_requiretypes(Requirement, Description, NumericWeight, Notes) values(?, ?, ?, ?)")
          .bind(1, type.name)
          .bind(2, type.name)
          .bind(3, position++)
          .bind(4, type.note)
          .run();
  } else {
    for (const char* type : {"Functional", "Non-functional", "Constraint"})
      db.prepare("insert into t_requiretypes(Requirement, Description) values(?, ?)").bind(1, type).bind(2, type).run();
  }
  // The requirements carry their types as stereotypes, as a save by the library leaves them, so
  // that the open finds no type to fill in; types and statuses vary over the sample.
  static const char* kTypes[] = {"Functional", "Non-functional", "Constraint"};
  static const char* kStatuses[] = {"Proposed", "Approved", "Implemented", "Validated"};
  static const char* kPriorities[] = {"High", "Medium", "Low"};
  db.prepare("update t_objectproperties set Value = 'Requirement' where Property = 'RequirementCategory'").run();
  // "REQ" is the category's ID prefix (ContinueIds): the requirement keeps the number.
  db.prepare("update t_objectproperties set Value = substr(Value, 4) where Property = 'RequirementID' and Value glob "
             "'REQ[0-9]*'")
      .run();
  for (size_t i = 0; i < project.requirementIds.size(); ++i) {
    const char* type = kTypes[i % std::size(kTypes)];
    db.prepare("update t_object set Stereotype = ?1, StereotypeEx = ?1, Status = ?2, pdata2 = ?3 where Object_ID = ?4")
        .bind(1, type)
        .bind(2, kStatuses[(i / 2) % std::size(kStatuses)])
        .bind(3, kPriorities[(i / 3) % std::size(kPriorities)])
        .bind(4, project.requirementIds[i])
        .run();
    db.prepare("insert into t_xref(XrefID, Name, Type, Visibility, \"Partition\", Description, Client) "
               "select ?, 'Stereotypes', 'element property', 'Public', '0', ?, tl_guid from t_object where Object_ID = ?")
        .bind(1, storage::NewGuidText())
        .bind(2, std::string("@STEREO;Name=") + type + ";@ENDSTEREO;")
        .bind(3, project.requirementIds[i])
        .run();
  }
  // Requirements related in the other kinds than the builder's dependencies.
  const size_t n = project.requirementIds.size();
  for (size_t i = 0; n >= 8 && i < 4; ++i)
    db.prepare("insert into t_connector(Direction, Connector_Type, SourceAccess, DestAccess, Start_Object_ID, "
               "End_Object_ID, CreatedDate, tl_guid) values('Source -> Destination', ?, 'Public', 'Public', ?, ?, "
               "?, ?)")
        .bind(1, i % 2 ? "Nesting" : "Aggregation")
        .bind(2, project.requirementIds[n - 1 - i])
        .bind(3, project.requirementIds[i])
        .bind(4, kFixedDateTime)
        .bind(5, storage::NewGuidText())
        .run();
  // One document template, so that a document of the project can be made from the start.
  db.prepare("insert into t_document(DocID, DocName, Notes, ElementID, ElementType, StrContent, DocType, Author, "
             "\"Version\", IsActive, DocDate) values(?, 'Requirements Document', 'Every requirement of a package "
             "with its attributes.', 'VSDOCSTYLE', 'Template', ?, 'SSDOCSTYLE', ?, '1.0', 1, ?)")
      .bind(1, storage::NewGuidText())
      .bind(2, dorvane::shipped::RequirementsDocumentTemplate())
      .bind(3, kBuildUser)
      .bind(4, kFixedDateTime)
      .run();
  if (sysML) {
    db.prepare("insert into t_objectproperties(Object_ID, Property, \"Value\", tl_guid) values(?, 'IsSysML', 'true', ?)")
        .bind(1, project.infoElementId)
        .bind(2, storage::NewGuidText())
        .run();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: makeprojects <folder> <program> <registry folder>\n");
    return 2;
  }
  // The library's images need an application object; nothing is shown.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  dorvane::SetFileTimeProvider([](const std::string&) -> std::optional<std::time_t> {
    std::tm fixed{};
    strptime(kFixedDateTime, "%Y-%m-%d %H:%M:%S", &fixed);
    fixed.tm_isdst = -1;
    return std::mktime(&fixed);
  });
  try {
    fs::path folder = argv[1];
    const Program program{fs::absolute(argv[2]), fs::absolute(argv[3])};
    fs::create_directories(folder);
    storage::FixtureSpec empty{.packages = 0, .requirements = 0, .tagsPerRequirement = 0, .relations = 0,
                               .historyPerRequirement = 0};
    Make(folder / "DorvaneBase.qtlx", empty, false, program);
    Make(folder / "DorvaneBaseSysML.qtlx", empty, true, program);
    Make(folder / "DorvaneSample.qtlx",
         {.packages = 3, .requirements = 30, .tagsPerRequirement = 6, .relations = 8, .historyPerRequirement = 1},
         false, program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "makeprojects: %s\n", e.what());
    return 1;
  }
  return 0;
}
