// Document output of the whole requirements tree of projects of 3,000 and of 30,000
// requirements (a package per 100), as the Export Document dialog runs it: the library's
// GenerateDocument, and for RTF the reference resolution over the file after it. The RTF goes
// through the shipped template. Each requirement has tags and a formatted note; a tenth of them
// have a rich-text detail, a reference to another requirement in their note, a dependency;
// some a file, a member or a public comment; a change history of none, one or two entries.
// Rows: the seconds at 3,000 and the growth 30,000 / 3,000 for each form (in CPU time, and on the
// clock for information), the two sizes run in turn. An argument "small" runs the 3,000 alone;
// "profile rtf|html n" runs one form at n requirements once, with the longest stretch in which the
// program would not repaint (and keeps the document at a fourth argument's path, the project at a
// fifth's).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "benchapplication.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "tessaly/manager.h"
#include "tessaly/package.h"
#include "tessaly/userinterface.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "tools/requirementsdocument.h"

namespace {

namespace fs = std::filesystem;
namespace storage = valdo::modeltool::storage;

constexpr int kRtf = 0, kHtml = 1;
constexpr int kRounds = 5;
// "Add section numbers" and "Add package ID to requirement ID", as a user leaves them on.
constexpr int kOptionBits = 16 | 64;

std::string Build(int requirements) {
  const std::string path =
      (valdo::testsupport::NewFolder("document") / ("d" + std::to_string(requirements) + ".qtl")).string();
  storage::BuildFixture(path, {.packages = requirements / 100, .requirements = requirements, .tagsPerRequirement = 8,
                               .relations = requirements / 10, .historyPerRequirement = 2});
  storage::Database db(path, storage::Database::OpenMode::Existing);
  db.execScript("begin");
  db.prepare("insert into t_document(DocID, DocName, ElementID, StrContent, IsActive) values("
             "'{document-template}', ?, 'VSDOCSTYLE', ?, 1)")
      .bind(1, std::string(dorvane::shipped::kRequirementsDocumentName))
      .bind(2, dorvane::shipped::RequirementsDocumentTemplate())
      .run();
  db.execScript(
      "update t_object set Note = '<b>The system</b> shall do thing ' || Object_ID || '.' || char(13, 10) || "
      "'<ul><li>when it is asked</li><li>within <i>two</i> seconds</li></ul>' where Object_Type = 'Requirement';"
      // A tenth refer to the requirement before them, as analysts link their texts.
      "update t_object set Note = Note || ' See {DV_ID' || (select p.tl_guid from t_object p where p.Object_ID = "
      "t_object.Object_ID - 1) || '}.' where Object_Type = 'Requirement' and Object_ID % 10 = 0;"
      "insert into t_objectproperties(Object_ID, Property, \"Value\", Notes, tl_guid) select Object_ID, "
      "'RTFDetail', '<memo>', '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 The detail of ' || Name || "
      "' with {\\b bold} words.\\par}', printf('{D0000000-0000-4000-8000-%012d}', Object_ID) from t_object "
      "where Object_Type = 'Requirement' and Object_ID % 10 = 5;"
      // Histories of none, one and two entries.
      "delete from t_objectconstraint where Object_ID % 3 = 0;"
      "delete from t_objectconstraint where Object_ID % 3 = 1 and ConstraintID % 2 = 0;"
      // A file to every twentieth, a member to every fiftieth, a public comment to every twenty-fifth.
      "insert into t_objectfiles(Object_ID, FileName, Type, Note) select Object_ID, 'https://intranet/specs/' || "
      "Object_ID || '.pdf', 'Web Address', '[Source ' || Object_ID || '][F' || Object_ID || "
      "'][2024/03/15 14:05:09]' || char(13, 10) || 'Where the requirement comes from.' from t_object where "
      "Object_Type = 'Requirement' and Object_ID % 20 = 3;"
      "insert into t_objectresource(Object_ID, Resource, Role, DateStart, DateEnd) select Object_ID, 'Ada Analyst', "
      "'Author', '2024-03-15', '2024-03-15' from t_object where Object_Type = 'Requirement' and Object_ID % 50 = 7;"
      "create temporary table commented as select Object_ID as owner, Package_ID as package from t_object where "
      "Object_Type = 'Requirement' and Object_ID % 25 = 11;"
      "insert into t_object(Object_Type, Name, Author, Note, Package_ID, Stereotype, CreatedDate, ModifiedDate, "
      "tl_guid) select 'Note', '', 'Rita Reviewer', 'Reviewed: the wording is clear.', package, 'Public', "
      "'2024-03-15 14:05:09', '2024-03-15 14:05:09', printf('{C0000000-0000-4000-8000-%012d}', owner) from commented;"
      "insert into t_connector(Direction, Connector_Type, Start_Object_ID, End_Object_ID, tl_guid) select "
      "'Source -> Destination', 'NoteLink', c.owner, n.Object_ID, printf('{E0000000-0000-4000-8000-%012d}', c.owner) "
      "from commented c join t_object n on n.tl_guid = printf('{C0000000-0000-4000-8000-%012d}', c.owner);"
      "commit;");
  return path;
}

// The longest stretch of the work without a call at which the program would repaint: a count
// on the library's progress view, or the reference resolution's pump.
class GapWatch final : public valdo::com::ComObject<tessaly::_ProgressView> {
 public:
  void Show(int64_t) override {}
  void Hide() override {}
  void SetMessage(const std::string&) override {}
  void SetMaximum(float) override {}
  void SetValue(float) override { Mark(); }
  void Pump() override { Mark(); }
  void Mark() {
    const auto now = std::chrono::steady_clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
  }
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  double longest = 0;
};

using valdo::testsupport::CpuSeconds;
using valdo::testsupport::Took;

Took Generate(dorvane::CDorvaneData& data, const std::string& path, int type, size_t* bytes = nullptr,
              GapWatch* gaps = nullptr) {
  const fs::path file = fs::path(path).replace_extension(type == kRtf ? ".rtf" : ".htm");
  Took took;
  double cpuStart = 0;
  took.wall = dorvane::testing::TimedOnProject(data, path, [&] {
    if (gaps) data.m_pManager->SetProgressView(valdo::com::ComPtr<tessaly::_ProgressView>(gaps));
    cpuStart = CpuSeconds();
    if (gaps) gaps->Mark(), gaps->longest = 0;
    auto root = data.GetRootPackage();
    if (!root->GenerateDocument(type, file.string(), kOptionBits, dorvane::shipped::kRequirementsDocumentName)) {
      std::fprintf(stderr, "the document failed: %s\n", root->GetLastError().c_str());
      std::exit(1);
    }
    if (type == kRtf) data.ReplaceTermReferences(file.string(), true, [gaps] {
      if (gaps) gaps->Mark();
    });
    if (gaps) gaps->Mark(), data.m_pManager->SetProgressView(nullptr);
    took.cpu = CpuSeconds() - cpuStart;
  });
  if (bytes) *bytes = fs::file_size(file);
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  data.LoadAppSettings();
  if (argc > 3 && std::string(argv[1]) == "profile") {
    const int type = std::string(argv[2]) == "rtf" ? kRtf : kHtml;
    // A fifth argument: the project there, built when missing (so that runs compare byte for byte).
    std::string path;
    if (argc > 5 && fs::exists(argv[5])) {
      path = argv[5];
    } else {
      path = Build(std::atoi(argv[3]));
      if (argc > 5) fs::copy_file(path, argv[5]), path = argv[5];
    }
    size_t bytes = 0;
    auto gaps = valdo::com::MakeCom<GapWatch>();
    const Took took = Generate(data, path, type, &bytes, gaps.Get());
    std::printf("%s of %s requirements: %.3f s (CPU %.3f s), %zu bytes, longest without a repaint %.3f s\n", argv[2],
                argv[3], took.wall, took.cpu, bytes, gaps->longest);
    // A fourth argument keeps the document there.
    if (argc > 4)
      fs::copy_file(fs::path(path).replace_extension(type == kRtf ? ".rtf" : ".htm"), argv[4],
                    fs::copy_options::overwrite_existing);
    return 0;
  }
  const bool small = argc > 1 && std::string(argv[1]) == "small";
  const std::string few = Build(3000);
  const std::string many = small ? std::string() : Build(30000);
  for (int type : {kRtf, kHtml}) {
    const std::string form = type == kRtf ? "RTF" : "HTML";
    // The growth is of the work, in the process's CPU time, from five rounds of the two sizes one
    // after the other (a run of 3,000 varies by half from round to round on a busy machine); the
    // seconds of 3,000 are the best of the five.
    Took fewBest;
    valdo::testsupport::GrowthRounds growth;
    for (int i = 0; i < kRounds; ++i) {
      const Took fewRun = Generate(data, few, type);
      fewBest.Keep(fewRun);
      if (!small) growth.Add(Generate(data, many, type), fewRun);
    }
    valdo::testsupport::Figure figure{"Document output " + form + " of 3,000 requirements (seconds; no reference)", "s"};
    figure.ours = fewBest.wall;
    figure.reference = 1;
    valdo::testsupport::PrintFigure(figure);
    if (small) continue;
    growth.Print("Document output " + form, "30,000 / 3,000 requirements", "13");
  }
  return 0;
}
