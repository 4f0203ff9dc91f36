// The list window over a 100,000-requirement fixture: filling its model beside a raw SELECT of
// the same rows, how many rows one painted page reads, one update's cost on a long list beside
// a short one, and sorting by the ID column beside std::stable_sort of the same keys.
#include <QApplication>
#include <QHeaderView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "data/dorvanedata.h"
#include "data/session.h"
#include "lists/listrecorddatas.h"
#include "lists/listrequirementdialog.h"
#include "lists/listrequirementrecord.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/dorvanehint.h"
#include "shell/qtapartment.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "benchapplication.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "ui/report/reportcolumn.h"
#include "ui/report/reportcontrol.h"

namespace {

using valdo::testsupport::Clock;
using valdo::testsupport::SecondsSince;
namespace storage = valdo::modeltool::storage;
using valdo::testsupport::Figure;

constexpr int kRequirements = 100000;
constexpr int kPackages = 1000;  // 100 requirements each
constexpr int kUpdates = 1000;

// The summary cells the view has read.
int LoadedSummaries(valdo::ui::ReportControl& control) {
  valdo::ui::ReportColumn* summary = control.findColumn("178");
  int loaded = 0;
  for (int i = 0; summary && i < control.recordCount(); ++i)
    if (auto* cell = dynamic_cast<dorvane::CListRequirementRecordItemText*>(control.record(i)->item(summary->itemIndex())))
      loaded += cell->IsLoaded() ? 1 : 0;
  return loaded;
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  const std::string path = (valdo::testsupport::NewFolder("bench") / "window.qtl").string();
  storage::BuildFixture(path, {.packages = kPackages, .requirements = kRequirements, .tagsPerRequirement = 6,
                               .relations = 0, .historyPerRequirement = 0});

  dorvane::QtApartment apartment;
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  if (!dorvane::testing::OpenBenchProject(data, path)) return 1;
  session.OptionMap["ListCheckBox"] = "true";
  dorvane::ListServices services;
  services.session = &session;
  services.data = &data;
  auto window = [&](int32_t target) {
    auto provider = dorvane::CreateListRecordDatas(dorvane::ListDataKind::Requirement, services);
    if (target) provider->SetTarget(target);
    return std::make_unique<dorvane::CListRequirementDialog>(std::move(provider));
  };

  // The library reads the project once; the figures below are of a warm library.
  auto start = Clock::now();
  std::unique_ptr<dorvane::CListRequirementDialog> big = window(0);
  std::printf("first window (the library reads the project): %.3f s, %d rows\n", SecondsSince(start),
              big->GetReportControl()->rowCount());

  storage::Database db(path, storage::Database::OpenMode::Existing);
  Figure fill{"list window of 100k requirements filled / raw SELECT of handles, IDs and summaries", "s", "3"};
  valdo::testsupport::MeasureAlternating(
      fill, 3,
      [&] {
        auto s = Clock::now();
        auto st = db.prepare(
            "select o.Object_ID, o.Name, p.\"Value\" from t_object o left join t_objectproperties p on "
            "p.Object_ID = o.Object_ID and p.Property = 'RequirementID' where o.Object_Type = 'Requirement'");
        size_t n = 0;
        while (st.step()) n += st.textView(1).size() + st.textView(2).size() > 0 ? 1 : 0;
        if (n != static_cast<size_t>(kRequirements)) std::fprintf(stderr, "raw rows: %zu\n", n);
        return SecondsSince(s);
      },
      [&] {
        auto s = Clock::now();
        big->ReloadRows();
        return SecondsSince(s);
      });
  valdo::testsupport::PrintFigure(fill);

  // One page painted in the middle of the list: only its rows read their texts.
  valdo::ui::ReportControl& control = *big->GetReportControl();
  big->resize(1000, 700);
  big->show();
  QApplication::processEvents();
  big->ReloadRows();
  control.scrollTo(control.model()->index(kRequirements / 2, 0));
  QApplication::processEvents();
  control.viewport()->grab();
  const int rowHeight = std::max(1, control.sizeHintForRow(0));
  std::printf("one painted page: %d of %d rows read their summary (%d rows fit the %d px viewport)\n",
              LoadedSummaries(control), control.rowCount(), control.viewport()->height() / rowHeight + 1,
              control.viewport()->height());
  big->hide();

  // kind-4 updates of the same 100 requirements on the long list and on their package's list.
  auto root = data.GetRootPackage();
  auto first = root->GetChildList()->GetAt(0).As<tessaly::_Package>();
  std::unique_ptr<dorvane::CListRequirementDialog> small = window(first->get_TLAID());
  std::vector<int32_t> handles;
  for (int i = 0; i < small->GetReportControl()->rowCount(); ++i)
    handles.push_back(dynamic_cast<dorvane::CListDorvaneRecord*>(small->GetReportControl()->row(i))->GetRequirementId());
  std::printf("short list: %zu rows\n", handles.size());
  // An update refreshes the cells a row has made: the rows of both lists get theirs, as rows
  // that were shown have. The long list's made them as it was filled and painted; rows of the
  // short list, never shown, had none, and each of its updates did less.
  for (auto* w : {small.get(), big.get()})
    for (int i = 0; i < w->GetReportControl()->recordCount(); ++i) {
      auto* row = dynamic_cast<dorvane::CListDorvaneRecord*>(w->GetReportControl()->record(i));
      if (row && std::find(handles.begin(), handles.end(), row->GetRequirementId()) != handles.end()) row->itemCount();
    }
  auto updates = [&](dorvane::CListRequirementDialog& w) {
    auto s = Clock::now();
    dorvane::CDorvaneHint hint;
    for (int i = 0; i < kUpdates; ++i) {
      hint.SetValue(handles[static_cast<size_t>(i) % handles.size()]);
      w.OnUpdateSheet(dorvane::hint::kRefreshElement, &hint);
    }
    return SecondsSince(s);
  };
  Figure update{"1,000 kind-4 updates on the 100k list / the same on the 100-row list", "s", "2"};
  // A round takes less than a millisecond, so that one preemption decides a best of three.
  valdo::testsupport::MeasureAlternating(update, 15, [&] { return updates(*small); }, [&] { return updates(*big); });
  valdo::testsupport::PrintFigure(update);

  // Sorting by the ID column (as strings) beside std::stable_sort of the same texts.
  big->OnCommand(32966);
  valdo::ui::ReportColumn* id = control.findColumn("177");
  if (!id) {
    std::fprintf(stderr, "no ID column\n");
    return 1;
  }
  control.setSortColumn(id, true);
  control.populate();  // reads every ID once
  std::vector<std::string> keys;
  for (int i = 0; i < control.recordCount(); ++i)
    keys.push_back(id->itemIndex() < control.record(i)->itemCount()
                       ? control.record(i)->item(id->itemIndex())->caption().toStdString()
                       : std::string());
  Figure sort{"sorting 100k rows by the ID column / std::stable_sort of the same keys", "s", "3"};
  bool ascending = true;
  valdo::testsupport::MeasureAlternating(
      sort, 3,
      [&] {
        std::vector<std::string> copy = keys;
        std::reverse(copy.begin(), copy.end());
        auto s = Clock::now();
        std::stable_sort(copy.begin(), copy.end());
        return SecondsSince(s);
      },
      [&] {
        ascending = !ascending;
        auto s = Clock::now();
        control.setSortColumn(id, ascending);
        control.populate();
        return SecondsSince(s);
      });
  valdo::testsupport::PrintFigure(sort);
  control.setSortColumn(nullptr);
  start = Clock::now();
  control.populate();
  std::printf("showing the 100k rows again without a sort: %.4f s\n", SecondsSince(start));
  small.reset();
  big.reset();
  data.CloseProject();
  return 0;
}
