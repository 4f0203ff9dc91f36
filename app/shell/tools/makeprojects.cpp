// Writes the projects the program keeps in its folder: the base projects a new project is
// copied from (DorvaneBase.qtlx, and DorvaneBaseSysML.qtlx for SysML) and the sample project
// (DorvaneSample.qtlx: the requirements of a meeting-room booking service, samplecontent.cpp,
// written, progressed and approved by the library in one session per member of its team, with
// the comment, file, test, glossary term and baseline its team added). Every project carries
// one document template. Each is opened and closed by the
// program itself, so it already holds what an open adds (the Work and Trash packages, the
// options, the category, the tag definitions) and a user's first open writes nothing of its
// own. The GUIDs and the times of the build are then replaced by fixed ones, and the traces of
// the build's own session (its login time, its statistics of the day) removed: the files are
// the same whatever day they are built.
//   makeprojects <folder> <program> <registry folder>
#include <QApplication>
#include <algorithm>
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
#include "controls/approvalcontroller.h"
#include "controls/dialoghost.h"
#include "baselines/ziplibrary.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "data/sysmltypes.h"
#include "options/optionboolstr.h"
#include "shell/qtapartment.h"
#include "tessaly/attached.h"
#include "tessaly/elementlist.h"
#include "tessaly/manager.h"
#include "tessaly/projectlists.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "tools/samplecontent.h"
#include "trees/memberstreetext.h"
#include "trees/membertreemodel.h"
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
namespace sample = dorvane::sample;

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

void Check(bool ok, const std::string& what, const std::string& reason) {
  if (!ok) throw std::runtime_error(what + " failed: " + reason);
}

// Opens the project by the library as the program does for the user, hands it to work and
// closes it: what the work saves is the user's.
void WithLibrary(const Program& program, const fs::path& path, const std::string& user,
                 const std::function<void(dorvane::CDorvaneData&, dorvane::DorvaneSession&)>& work) {
  const fs::path session = EnterSession(program, path);
  {
    dorvane::QtApartment apartment;
    dorvane::DorvaneSession state;
    dorvane::CDorvaneData data(state);
    data.LoadAppSettings();
    Check(data.Open(path.string(), false), "the library's open", data.GetLastError());
    if (!user.empty()) {
      // As the tool's options would name the user whose desk the program runs at.
      data.m_pManager->SetAuthor(user);
      state.m_strLoginUserName = user;
    }
    work(data, state);
    data.CloseProject();
  }
  fs::remove_all(session);
}

using RequirementPtr = valdo::com::ComPtr<tessaly::_Requirement>;

// The sample's requirement with that summary, by the library.
RequirementPtr RequirementNamed(dorvane::CDorvaneData& data, const std::string& summary) {
  std::vector<valdo::com::ComPtr<tessaly::_ElementList>> lists{data.GetRootPackage()->GetChildList()};
  while (!lists.empty()) {
    auto list = lists.back();
    lists.pop_back();
    for (int32_t i = 0; list && i < list->Count(); ++i) {
      auto item = list->GetAt(i);
      if (auto package = item.As<tessaly::_Package>()) lists.push_back(package->GetChildList());
      if (auto requirement = item.As<tessaly::_Requirement>()) {
        if (requirement->get_Name() == summary) return requirement;
        lists.push_back(requirement->GetChildList());
      }
    }
  }
  throw std::runtime_error("the sample has no requirement \"" + summary + "\"");
}

// Every requirement of the sample, in its order.
void ForEachSampleRequirement(const std::function<void(const sample::SampleRequirement&)>& each) {
  std::function<void(const sample::SamplePackage&)> walk = [&](const sample::SamplePackage& package) {
    for (const sample::SamplePackage& inner : package.packages) walk(inner);
    for (const sample::SampleRequirementEntry& entry : package.requirements) each(entry.requirement);
  };
  for (const sample::SamplePackage& package : sample::kSpecification) walk(package);
}

// The project's members in the member tree's divisions, as the member tree adds them.
void AddTeam(dorvane::CDorvaneData& data) {
  auto store = dorvane::MakeProjectMemberStore(data);
  dorvane::MembersTreeEntry project{sample::kProjectNode, true, {}};
  for (const sample::Person& person : sample::kTeam) {
    Check(store->Add(person.name, person.division), "a member", store->LastError());
    auto division = std::find_if(project.children.begin(), project.children.end(),
                                 [&](const dorvane::MembersTreeEntry& e) { return e.text == person.division; });
    if (division == project.children.end())
      division = project.children.insert(project.children.end(), {person.division, true, {}});
    division->children.push_back({person.name, false, {}});
  }
  Check(store->WriteCachedTree(dorvane::MembersTreeText::Write({project})), "the member tree", store->LastError());
}

// A new requirement below the parent as the editor makes one: the category, the Summary page's
// fields with the project's initial values, the Detail page's levels, the number from the
// category's counter.
RequirementPtr NewRequirement(const dorvane::DorvaneSession& session, valdo::com::ComPtr<tessaly::_ElementList> children,
                              const sample::SampleRequirement& spec) {
  auto element = children ? children->AddNew(tessaly::TypeRequirement) : valdo::com::ComPtr<valdo::com::IDispatch>();
  RequirementPtr requirement = element ? element.As<tessaly::_Requirement>() : RequirementPtr();
  Check(requirement != nullptr, "a requirement", children ? children->GetLastError() : "");
  requirement->put_RequirementCategoryName("Requirement");
  requirement->put_Name(spec.summary);
  requirement->put_Version(session.Option("InitialVersion"));
  requirement->put_Phase(session.Option("InitialPhase"));
  requirement->put_RequirementType(spec.type);
  requirement->put_Status(session.Option("InitialStatus"));
  requirement->put_DetailText(spec.detail);
  requirement->put_Difficulty(spec.difficulty);
  requirement->put_Priority(spec.priority);
  requirement->put_RiskLevel("Medium");
  requirement->put_Stability("Medium");
  requirement->put_RequirementID("");
  Check(requirement->UpdateWithRelation(dorvane::COptionBoolStr::IsTrue(session.Option("AutoAddRealize"))),
        std::string("the requirement \"") + spec.summary + "\"", requirement->GetLastError());
  // The editor holds the requirement it has stored while it shows it and gives it back when it
  // closes, which marks the element as not locked.
  requirement->SetExclusiveLock(true);
  requirement->SetExclusiveLock(false);
  if (spec.assigned) {
    auto member = requirement->GetMemberItemList()->AddNew(spec.assigned);
    Check(member && member->Update(), "an assignment", member ? member->GetLastError() : "");
  }
  return requirement;
}

void AddPackage(const dorvane::DorvaneSession& session, valdo::com::ComPtr<tessaly::_ElementList> children,
                const sample::SamplePackage& spec) {
  auto element = children ? children->AddNew(tessaly::TypePackage) : valdo::com::ComPtr<valdo::com::IDispatch>();
  auto package = element ? element.As<tessaly::_Package>() : valdo::com::ComPtr<tessaly::_Package>();
  Check(package != nullptr, "a package", children ? children->GetLastError() : "");
  package->put_Name(spec.name);
  package->put_Note(spec.purpose);
  Check(package->Update(), std::string("the package \"") + spec.name + "\"", package->GetLastError());
  for (const sample::SamplePackage& inner : spec.packages) AddPackage(session, package->GetChildList(), inner);
  RequirementPtr last;
  for (const sample::SampleRequirementEntry& entry : spec.requirements) {
    if (entry.level == 0)
      last = NewRequirement(session, package->GetChildList(), entry.requirement);
    else
      NewRequirement(session, last->GetChildList(), entry.requirement);
  }
}

// The analyst writes the requirements document: the team, the packages, the requirements and how they
// relate.
void WriteSpecification(dorvane::CDorvaneData& data, dorvane::DorvaneSession& session) {
  AddTeam(data);
  for (const sample::SamplePackage& package : sample::kSpecification)
    AddPackage(session, data.GetRootPackage()->GetChildList(), package);
  // The aggregations and nestings by the relation type of the options, as a user who sets it
  // for a while; the options are set back after.
  const std::string typeFlag = session.Option("AutoAddRelTypeFlag");
  const std::string type = session.Option("AutoAddRelType");
  for (const sample::SampleRelation& relation : sample::kRelations) {
    constexpr int32_t kTrace = 2, kTypeFromOptions = 16;
    int32_t flag = 0;
    if (relation.kind == sample::SampleRelation::Trace) flag = kTrace;
    if (relation.kind == sample::SampleRelation::Aggregation || relation.kind == sample::SampleRelation::Nesting) {
      Check(data.SetOption("AutoAddRelTypeFlag", "true") &&
                data.SetOption("AutoAddRelType", relation.kind == sample::SampleRelation::Aggregation ? "1" : "2"),
            "the relation type", data.GetLastError());
      flag = kTypeFromOptions;
    }
    RequirementPtr from = RequirementNamed(data, relation.from);
    Check(from->AddRelation(RequirementNamed(data, relation.to)->get_TLAID(), flag),
          std::string("the relation of \"") + relation.from + "\"", from->GetLastError());
    Check(data.SetOption("AutoAddRelTypeFlag", typeFlag) && data.SetOption("AutoAddRelType", type), "the relation type",
          data.GetLastError());
  }
}

// Whether the requirement has come that far.
bool Reached(const sample::SampleRequirement& spec, const char* status) {
  const std::vector<std::string> order{"Proposed", "Implemented", "Validated", "Approved"};
  auto at = [&](const std::string& s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
  return at(spec.status) >= at(status);
}

// The member builds what is assigned to them and tests it: the finish status locks the
// requirement, as the Summary page's save does.
std::function<void(dorvane::CDorvaneData&, dorvane::DorvaneSession&)> Progress(const std::string& member) {
  return [member](dorvane::CDorvaneData& data, dorvane::DorvaneSession& session) {
    ForEachSampleRequirement([&](const sample::SampleRequirement& spec) {
      if (!spec.assigned || spec.assigned != member || !Reached(spec, "Implemented")) return;
      RequirementPtr requirement = RequirementNamed(data, spec.summary);
      // As the editor holds the requirement it shows.
      requirement->SetExclusiveLock(true);
      const bool finished = Reached(spec, "Validated");
      requirement->put_Status(finished ? session.Option("FinishStatus") : std::string(spec.status));
      if (finished) {
        requirement->put_IsReconsider(false);
        requirement->put_IsLocked(true);
      }
      Check(requirement->UpdateWithRelation(false), std::string("the progress of \"") + spec.summary + "\"",
            requirement->GetLastError());
      requirement->SetExclusiveLock(false);
    });
  };
}

// The approver approves the validated requirements that are approved, through the approval
// dialog's own steps.
class NoViews : public dorvane::DialogHost {
 public:
  void UpdateAllViews(int, int32_t) override {}
  int32_t GetAdjacentListItem(int32_t, bool) override { return 0; }
};

void Approve(dorvane::CDorvaneData& data, dorvane::DorvaneSession& session) {
  NoViews views;
  dorvane::ApprovalController approval(data, session, views);
  ForEachSampleRequirement([&](const sample::SampleRequirement& spec) {
    if (!Reached(spec, "Approved")) return;
    const std::string what = std::string("the approval of \"") + spec.summary + "\"";
    Check(approval.SetRequirement(RequirementNamed(data, spec.summary)->get_TLAID()), what, "it is not finished");
    Check(approval.Approve(), what, data.GetLastError());
  });
}

// What the team attached to the requirements, made by the library as the program makes it: a
// comment of the approver, a file, a test and a glossary term.
void Furnish(dorvane::CDorvaneData& data, dorvane::DorvaneSession&) {
  auto first = RequirementNamed(data, "Show the free rooms within two seconds");
  auto comment = first->GetCommentItemList()->AddNew();
  Check(comment != nullptr, "a comment", first->GetLastError());
  // By the member, as the editor's Comments page signs a comment with its user.
  comment->put_User(sample::kApprover);
  comment->put_Detail("The two seconds are measured at the user's desk, not at the server.");
  comment->put_StatusFlag(1);
  Check(comment->Update(), "a comment", comment->GetLastError());
  auto second = RequirementNamed(data, "Sign in with the company account");
  auto file = second->GetFileItemList()->AddNew();
  Check(file != nullptr, "a file", second->GetLastError());
  file->put_Name("Company sign-in interface");
  file->put_Address("https://example.invalid/company-sign-in.pdf");
  Check(file->Update(), "a file", file->GetLastError());
  auto test = second->GetTestItemList()->AddNew();
  Check(test != nullptr, "a test", second->GetLastError());
  test->put_Name("Sign in with a company account");
  test->put_TestType("Standard");
  test->put_Status("Not Run");
  test->put_AcceptanceCriteria("A user with a company account is signed in and sees the room search.");
  Check(test->Update(), "a test", test->GetLastError());
  auto terms = data.m_pManager->GetTermList();
  auto term = terms ? terms->AddNew("Organiser") : valdo::com::ComPtr<tessaly::_Term>();
  Check(term != nullptr, "a glossary term", terms ? terms->GetLastError() : "");
  term->put_TermType("Business");
  term->put_Meaning("The person a booking is made for: the one who may move or cancel it.");
  Check(term->Update(), "a glossary term", term->GetLastError());
}

// A baseline of the whole project, taken when every GUID is fixed: the archive lists rows in the
// order of their GUIDs.
void TakeBaseline(dorvane::CDorvaneData& data, dorvane::DorvaneSession&) {
  Check(!data.CreateBaseline("First release", "1.0", "The requirements as first agreed.").empty(), "a baseline",
        data.GetLastError());
}

// The requirements' IDs continue the category's prefix ("REQ00001" ...), as a user would set it
// for the project before the first requirement.
void StartIds(const fs::path& path) {
  storage::Database db(path.string(), storage::Database::OpenMode::Existing);
  db.execScript("update t_xref set Namespace = 'REQ', \"Partition\" = '00001' where Type = 'DorvaneCategory'");
}

// The sample's team at work, each in a session of their own.
void MakeSample(const Program& program, const fs::path& path) {
  StartIds(path);
  WithLibrary(program, path, sample::kAnalyst, WriteSpecification);
  std::vector<std::string> builders;
  ForEachSampleRequirement([&](const sample::SampleRequirement& spec) {
    if (spec.assigned && std::find(builders.begin(), builders.end(), spec.assigned) == builders.end())
      builders.push_back(spec.assigned);
  });
  for (const std::string& member : builders) WithLibrary(program, path, member, Progress(member));
  WithLibrary(program, path, sample::kApprover, Approve);
  WithLibrary(program, path, sample::kApprover, Furnish);
}

// Builds into a temporary name and renames, so an interrupted build leaves no half file. The
// temporary name keeps the ending: the library opens a project by its ending, and one it does not
// know as a project file it reaches only through the tool, not as the program reaches the file.
void Make(const fs::path& target, bool sysML, bool withSample, const Program& program) {
  const fs::path temp = target.parent_path() / (target.stem().string() + ".part" + target.extension().string());
  fs::remove(temp);
  storage::FixtureProject project = storage::BuildFixture(
      temp.string(),
      {.packages = 0, .requirements = 0, .tagsPerRequirement = 0, .relations = 0, .historyPerRequirement = 0});
  AddTypesAndStatuses(temp, project, sysML);
  BuildDays days;
  days.days.push_back(LocalDay(std::time(nullptr)));
  OpenAndClose(program, temp);
  if (withSample) {
    MakeSample(program, temp);
    // The library's saves above leave what a later open would add to them.
    OpenAndClose(program, temp);
  }
  days.days.push_back(LocalDay(std::time(nullptr)));
  std::map<std::string, std::string> guids;
  Normalize(temp, days, guids);
  if (withSample) {
    WithLibrary(program, temp, sample::kApprover, TakeBaseline);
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
    Make(folder / "DorvaneBase.qtlx", false, false, program);
    Make(folder / "DorvaneBaseSysML.qtlx", true, false, program);
    Make(folder / "DorvaneSample.qtlx", false, true, program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "makeprojects: %s\n", e.what());
    return 1;
  }
  return 0;
}
