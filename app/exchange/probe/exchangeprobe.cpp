// The list exchange from the command line, for scripts that check it with other programs:
//   dorvane_exchange_probe make <project>            a stand-in project of three requirements
//                                                    whose texts hold non-ASCII letters, quotes,
//                                                    commas and line breaks
//   dorvane_exchange_probe export <project> <csv> <xlsx>   the requirement list of the project
//   dorvane_exchange_probe import <project> <csv>    records matched by GUID
// The columns are GUID, ID, Summary and Detail. Exit code 0 on success.
#include <QApplication>

#include <cstdio>
#include <string>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "exchange/csvlistctrl.h"
#include "lists/listrecorddatas.h"
#include "lists/listrequirementdialog.h"
#include "lists/listservices.h"
#include "modeltool/storage/fixture.h"
#include "shell/qtapartment.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"

namespace {

using namespace dorvane;

// Export and import share this list, because fields belong to columns by position only. 226 is the
// GUID column, which the import needs to match its records.
const std::vector<uint32_t> kColumns = {226, 177, 178, 185};

class Lines : public ExchangeProgress {
 public:
  void AddProgressLine(const std::string& text) override { std::printf("  %s\n", text.c_str()); }
};

// The first child of the root that is a package, or null if there is none. Make and Import use the
// result unchecked, so their project must hold one.
valdo::com::ComPtr<tessaly::_Package> FirstPackage(CDorvaneData& data) {
  auto children = data.GetRootPackage()->GetChildList();
  for (int32_t i = 0; children && i < children->Count(); ++i)
    if (auto package = children->GetAt(i).As<tessaly::_Package>()) return package;
  return {};
}

// Builds the fixture file, then opens it like any project and replaces the texts of its three
// requirements through the data objects.
int Make(const std::string& path, CDorvaneData& data) {
  valdo::modeltool::storage::BuildFixture(
      path, {.packages = 1, .requirements = 3, .tagsPerRequirement = 2, .relations = 0, .historyPerRequirement = 0});
  if (!data.Open(path, false)) return 1;
  // Each row is Summary and Detail in UTF-8: C3 A9 is an e with acute accent, E2 80 93 an en dash.
  // Quotes, commas and the CR LF make fields that only survive a CSV file when quoted.
  const char* texts[][2] = {{"Caf\xC3\xA9 cr\xC3\xA8me, \"first\"", "Line one\r\nline two, with a comma"},
                            {"Second; with a semicolon", "A \"quoted\" word"},
                            {"Third \xE2\x80\x93 dash", "plain"}};
  auto children = FirstPackage(data)->GetChildList();
  for (int32_t i = 0; i < children->Count() && i < 3; ++i) {
    auto requirement = children->GetAt(i).As<tessaly::_Requirement>();
    requirement->SetAttributeString(178, texts[i][0], true);
    requirement->SetAttributeString(185, texts[i][1], true);
    if (!requirement->UpdateWithRelation(false)) return 1;
  }
  data.CloseProject();
  return 0;
}

int Export(const std::string& path, const std::string& csv, const std::string& xlsx, CDorvaneData& data,
           DorvaneSession& session) {
  if (!data.Open(path, false)) return 1;
  ListServices services;
  services.session = &session;
  services.data = &data;
  services.selectedMemberNames = [] { return std::vector<std::string>{}; };
  auto provider = CreateListRecordDatas(ListDataKind::Requirement, services);
  CListRequirementDialog window(std::move(provider));
  ListWindowRows rows(window);
  Lines lines;
  bool ok = true;
  // A fresh exporter for each format, so no setting or error text of the CSV run reaches the
  // workbook run.
  for (bool excel : {false, true}) {
    CCsvListCtrl run(data, session);
    run.SetColumnIds(kColumns);
    run.SetDialog(&lines);
    // Without date and user the header holds the captions alone and does not differ from one day
    // to the next.
    run.SetOutputDateAndPerson(false);
    // The export stands before "&& ok", so the workbook is still written after the CSV failed; the
    // exit code is 0 only if both succeeded.
    ok = (excel ? run.OutputExcel(rows, xlsx) : run.OutputFile(rows, csv)) && ok;
  }
  data.CloseProject();
  return ok ? 0 : 1;
}

int Import(const std::string& path, const std::string& csv, CDorvaneData& data, DorvaneSession& session) {
  if (!data.Open(path, false)) return 1;
  // The import refuses to start without a selected package. There is no project tree here, so the
  // hook below answers with this handle, copied into it.
  const int32_t package = FirstPackage(data)->get_TLAID();
  CCsvListCtrl run(data, session);
  Lines lines;
  run.SetColumnIds(kColumns);
  // 1 is kKeyGuid: a record changes the requirement with its GUID, and one whose GUID is not found
  // becomes a new requirement.
  run.SetUpdateIdentifyItem(1);
  run.SetDialog(&lines);
  ImportHooks hooks;
  hooks.selectedTreeElement = [package] { return package; };
  run.SetImportHooks(hooks);
  const bool ok = run.InputFile(csv);
  data.CloseProject();
  return ok ? 0 : 1;
}

}  // namespace

// The QApplication comes first because the export creates a list window, and Qt widgets need the
// application object. argc counts the program name too, so "make" with its project makes 3.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QtApartment apartment;
  const std::string command = argc > 1 ? argv[1] : "";
  DorvaneSession session;
  CDorvaneData data(session);
  data.LoadAppSettings();
  if (command == "make" && argc == 3) return Make(argv[2], data);
  if (command == "export" && argc == 5) return Export(argv[2], argv[3], argv[4], data, session);
  if (command == "import" && argc == 4) return Import(argv[2], argv[3], data, session);
  std::fprintf(stderr, "usage: %s make <project> | export <project> <csv> <xlsx> | import <project> <csv>\n", argv[0]);
  // Wrong usage gives 2, so that a script can tell it from a failed run, which gives 1.
  return 2;
}
