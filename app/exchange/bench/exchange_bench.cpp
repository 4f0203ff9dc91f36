// The list exchange at size: a CSV export of 100,000 rows against writing the same texts with
// std::ofstream, and an import of 1,000 records against creating and saving 1,000 requirements
// through the library directly. Prints figures and their ratios.
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/columnformats.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "exchange/csvlistctrl.h"
#include "modeltool/storage/fixture.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "tessaly/requirement.h"
#include "tessaly/types.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds since the given moment, on a steady clock that changes of the system time do not
// disturb.
double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

namespace fs = std::filesystem;
using namespace dorvane;

// Rows held as texts: what the export reads of a list page, without the page.
class TextRows : public ExchangeRows {
 public:
  // Keeps only a reference to the columns, which must outlive this object. Each row needs one text
  // per column, in the order of the columns.
  TextRows(CAttributeList& columns, std::vector<std::vector<std::string>> rows)
      : columns_(columns), rows_(std::move(rows)) {}
  CAttributeList* GetAttributeList() const override { return &columns_; }
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  // The column is found by the address of its item, not by its ID, and its position picks the
  // text. An attribute that is not in the list gives an empty string. This search is part of the
  // export's measured time.
  std::string GetItemText(int row, const CAttributeItem& attribute) const override {
    for (size_t c = 0; c < columns_.Items().size(); ++c)
      if (columns_.Items()[c] == &attribute) return rows_[static_cast<size_t>(row)][c];
    return {};
  }
  // Lets the plain writer use the very strings the export reads.
  const std::vector<std::vector<std::string>>& Texts() const { return rows_; }

 private:
  CAttributeList& columns_;
  std::vector<std::vector<std::string>> rows_;
};

// Builds a project with one package and no requirements in a new folder and returns its path.
std::string Fixture(const std::string& name) {
  const std::string path = (valdo::testsupport::NewFolder(name) / (name + ".qtl")).string();
  valdo::modeltool::storage::BuildFixture(
      path, {.packages = 1, .requirements = 0, .tagsPerRequirement = 0, .relations = 0, .historyPerRequirement = 0});
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  valdo::testsupport::InitSandbox();
  QApplication app(argc, argv);
  // The first argument sets the rows to export, the second the records to import. atoi turns text
  // that is not a number into 0.
  const int exportRows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int importRecords = argc > 2 ? std::atoi(argv[2]) : 1000;
  DorvaneSession session;
  CDorvaneData data(session);
  data.LoadAppSettings();

  // --- Export: the same texts through the CSV writer and through a plain stream.
  using namespace columns;
  // The items are owned here, while the list holds pointers to them. Declared before the list,
  // they are also destroyed after it.
  std::vector<std::unique_ptr<CAttributeItem>> items;
  CAttributeList columns;
  // Pairs of column ID and kind. The seven texts of each row below follow this order.
  const int32_t kinds[][2] = {{177, kKindText}, {178, kKindText}, {180, kKindChoice}, {181, kKindNumber},
                              {184, kKindDate}, {220, kKindFlag},  {185, kKindMultiLine}};
  for (const auto& [id, kind] : kinds) {
    items.push_back(std::make_unique<CAttributeItem>(id, kind, 0, 70, "", 0));
    columns.Add(items.back().get());
  }
  std::vector<std::vector<std::string>> texts;
  texts.reserve(static_cast<size_t>(exportRows));
  // Row 3, for example, is "REQ3", "Requirement number 3 of the list", "Approved" since 3 % 3 is
  // 0, "3", the fixed date, "true" since 3 is odd, and the description. Its quotes and comma make
  // the CSV writer quote and escape.
  for (int r = 0; r < exportRows; ++r)
    texts.push_back({"REQ" + std::to_string(r), "Requirement number " + std::to_string(r) + " of the list",
                     r % 3 ? "Proposed" : "Approved", std::to_string(r % 17), "2024/05/01 10:00:00",
                     r % 2 ? "true" : "false", "A description, with a \"quote\" and a comma"});
  TextRows rows(columns, std::move(texts));
  const fs::path folder = valdo::testsupport::NewFolder("exchangebench");
  valdo::testsupport::Figure exportFigure{"csv export of " + std::to_string(exportRows) + " rows", "ms", "3"};
  // The first function is the reference, the second the program's own way; each returns its
  // milliseconds.
  valdo::testsupport::MeasureAlternating(
      exportFigure, 3,
      [&] {
        const auto start = Clock::now();
        // Opened as binary so that "\r\n" is written as it stands on every platform. The texts go
        // out without quoting, which makes this the bare cost of writing them.
        std::ofstream out(folder / "plain.csv", std::ios::binary);
        for (const auto& row : rows.Texts()) {
          for (size_t c = 0; c < row.size(); ++c) {
            if (c) out << ',';
            out << row[c];
          }
          out << "\r\n";
        }
        // Closing is timed too, because buffered text may reach the file only then.
        out.close();
        return Ms(start);
      },
      [&] {
        const auto start = Clock::now();
        // Making the exporter counts as part of the export.
        CCsvListCtrl run(data, session);
        if (!run.OutputFile(rows, (folder / "list.csv").string())) std::printf("the export failed\n");
        return Ms(start);
      });
  valdo::testsupport::PrintFigure(exportFigure);

  // --- Import: records through the import against the same requirements made directly.
  auto openPackage = [&](const std::string& path) -> valdo::com::ComPtr<tessaly::_Package> {
    // Opens the project in the shared data object and returns the first package under the root.
    // The result is empty when the project does not open or has no such child, and callers test
    // for that. Closing the project is left to the caller.
    if (!data.Open(path, false)) {
      std::printf("the project did not open: %s\n", data.GetLastError().c_str());
      return {};
    }
    auto children = data.GetRootPackage()->GetChildList();
    for (int32_t i = 0; children && i < children->Count(); ++i)
      if (auto package = children->GetAt(i).As<tessaly::_Package>()) return package;
    return {};
  };
  valdo::testsupport::Figure importFigure{"csv import of " + std::to_string(importRecords) + " records", "ms", "1.5"};
  const std::string file = (folder / "import.csv").string();
  {
    std::ofstream out(file, std::ios::binary);
    // The file starts with the UTF-8 byte order mark, then a header for the two columns the import
    // is set to, 177 and 178.
    out << "\xEF\xBB\xBF\"ID\",\"Summary\"\r\n";
    for (int i = 0; i < importRecords; ++i) out << "\"IMP" << i << "\",\"Imported requirement " << i << "\"\r\n";
  }
  // Both functions count this up, so no project name repeats and each run starts from an empty
  // package.
  int round = 0;
  valdo::testsupport::MeasureAlternating(
      importFigure, 2,
      [&] {
        auto package = openPackage(Fixture("direct" + std::to_string(++round)));
        if (!package) return 0.0;
        // Building and opening the project stay outside the measured time.
        const auto start = Clock::now();
        auto children = package->GetChildList();
        for (int i = 0; i < importRecords; ++i) {
          // Each requirement gets the same summary and ID as the matching record of the file, and
          // is saved on its own before the next is made.
          auto requirement = children->AddNew(tessaly::TypeRequirement).As<tessaly::_Requirement>();
          requirement->SetAttributeString(178, "Imported requirement " + std::to_string(i), true);
          requirement->put_RequirementCategoryName("");
          requirement->put_RequirementID("IMP" + std::to_string(i));
          requirement->UpdateWithRelation(false);
        }
        // Taken before the project closes, so that closing is not measured.
        const double ms = Ms(start);
        data.CloseProject();
        return ms;
      },
      [&] {
        auto package = openPackage(Fixture("import" + std::to_string(++round)));
        if (!package) return 0.0;
        // Read before the clock starts and captured by value: the import asks the hook for the
        // selected tree element and gets this package as its target.
        const int32_t handle = package->get_TLAID();
        const auto start = Clock::now();
        CCsvListCtrl run(data, session);
        // In the order of the file's fields: the ID first, then the summary.
        run.SetColumnIds({177, 178});
        ImportHooks hooks;
        hooks.selectedTreeElement = [handle] { return handle; };
        run.SetImportHooks(hooks);
        if (!run.InputFile(file)) std::printf("the import failed\n");
        const double ms = Ms(start);
        data.CloseProject();
        return ms;
      });
  valdo::testsupport::PrintFigure(importFigure);
  return 0;
}
