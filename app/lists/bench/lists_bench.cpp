// The lists over a 100,000-requirement fixture beside raw SELECTs of the same data: providing
// the rows of the whole project (walk, acceptance, row objects, no texts), the texts of one
// screen of rows, and the ID column's sort keys of every row.
#include <chrono>
#include <cstdio>
#include <string>

#include "data/columns/attributeitem.h"
#include "data/columns/attributelist.h"
#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "lists/cachestatuses.h"
#include "lists/listfiller.h"
#include "lists/listrecorddatas.h"
#include "lists/listrequirementrecord.h"
#include "modeltool/storage/database.h"
#include "modeltool/storage/fixture.h"
#include "shell/qtapartment.h"
#include "benchapplication.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

using valdo::testsupport::Clock;
using valdo::testsupport::SecondsSince;
namespace storage = valdo::modeltool::storage;

// Sets the size of the fixture and also the row count the raw SELECT must reach, so the two change
// together.
constexpr int kRequirements = 100000;

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  const std::string path = (valdo::testsupport::NewFolder("bench") / "lists.qtl").string();
  storage::BuildFixture(path, {.packages = 100, .requirements = kRequirements, .tagsPerRequirement = 6,
                               .relations = 0, .historyPerRequirement = 0});

  // Declared before the session and the data, so it is destroyed after both of them.
  dorvane::QtApartment apartment;
  dorvane::DorvaneSession session;
  dorvane::CDorvaneData data(session);
  if (!dorvane::testing::OpenBenchProject(data, path)) return 1;
  dorvane::ListServices services;
  services.session = &session;
  services.data = &data;
  dorvane::CCacheStatuses cache(services);
  auto provider = dorvane::CreateListRecordDatas(dorvane::ListDataKind::Requirement, services);
  // Set before the first Fill, because the provider passes the cache on to the requirement rows it
  // makes.
  provider->SetStatusCache(&cache);

  storage::Database db(path, storage::Database::OpenMode::Existing);
  auto rawRows = [&] {
    auto start = Clock::now();
    auto st = db.prepare(
        "select o.Object_ID, o.Name, p.\"Value\" from t_object o left join t_objectproperties p on "
        "p.Object_ID = o.Object_ID and p.Property = 'RequirementID' where o.Object_Type = 'Requirement'");
    size_t n = 0, bytes = 0;
    while (st.step()) {
      // Adding up the handle and both text lengths makes the loop read all three columns of each
      // row, as a real reader would.
      bytes += static_cast<size_t>(st.int64(0)) + st.textView(1).size() + st.textView(2).size();
      ++n;
    }
    // The left join keeps requirements without a RequirementID tag, so the count should be exactly
    // 100,000. A mismatch is only reported on stderr; the timing still counts.
    if (n != static_cast<size_t>(kRequirements)) std::fprintf(stderr, "raw rows: %zu (%zu)\n", n, bytes);
    return SecondsSince(start);
  };

  dorvane::ListFill fill;
  auto start = Clock::now();
  // Timed on its own because this fill includes the library's reading of the project. The
  // alternating rounds below then compare against a library that has already loaded it.
  fill = dorvane::ListFiller(*provider).Fill();
  std::printf("first fill (the library reads the project's requirements): %.3f s, %zu rows\n", SecondsSince(start),
              fill.rows.size());

  valdo::testsupport::Figure rows{"rows of 100k requirements (walk, acceptance, row objects) / raw SELECT of handles, "
                                  "IDs and names",
                                  "s", "3"};
  valdo::testsupport::MeasureAlternating(rows, 3, rawRows, [&] {
    // Drops the previous round's rows before the clock starts; otherwise the assignment below
    // would destroy 100,000 old row objects inside the measured time.
    fill = dorvane::ListFill{};
    auto s = Clock::now();
    fill = dorvane::ListFiller(*provider).Fill();
    return SecondsSince(s);
  });
  valdo::testsupport::PrintFigure(rows);

  // One screen: 50 rows x 15 columns of a set made of the first 15 list attributes.
  dorvane::CAttributeList fifteen;
  fifteen.SetRequirementList(true);
  // Takes attributes in the factory's order, leaving out id 289, and stops at 15. With fewer
  // usable attributes the set is simply shorter.
  for (dorvane::CAttributeItem* item : data.m_pRequirementAttributeFactory->AllItems().Items()) {
    if (fifteen.GetCount() == 15) break;
    if (item->GetId() != 289) fifteen.Add(item);
  }
  std::vector<std::unique_ptr<dorvane::CListRequirementRecord>> screen;
  valdo::testsupport::Figure texts{"texts of 50 rows x 15 columns / 5 ms", "s", "1"};
  // The reference is a fixed 5 ms and not a measured run, so the figure shows how much of that
  // budget one screen takes.
  texts.reference = 0.005;
  for (int round = 0; round < 3; ++round) {
    // Each round builds new row objects before its clock starts, so no round profits from texts an
    // earlier one has made and construction is not counted.
    screen.clear();
    for (int i = 0; i < 50; ++i) {
      // The step of 997 spreads the sample: the last index is 49 * 997 = 48,853, so the fill must
      // hold at least 48,854 rows. The unchecked cast relies on the provider being the requirement
      // one.
      auto* row = static_cast<dorvane::CListRequirementRecord*>(fill.rows[static_cast<size_t>(i * 997)].get());
      screen.push_back(std::make_unique<dorvane::CListRequirementRecord>(services, row->GetRequirement(), &fifteen, &cache));
    }
    auto s = Clock::now();
    size_t chars = 0;
    for (auto& row : screen)
      for (int c = 0; c < row->itemCount(); ++c) chars += static_cast<size_t>(row->item(c)->caption().size());
    // Keeps the quickest of the three rounds.
    texts.ours = std::min(texts.ours, SecondsSince(s));
    if (!chars) std::fprintf(stderr, "no texts\n");
  }
  valdo::testsupport::PrintFigure(texts);

  // The ID column's sort keys of every row, read anew, beside the same tag values by SELECT.
  std::vector<dorvane::CListRequirementRecordItemText*> ids;
  // The collected pointers are borrowed from the rows in fill, so fill.rows must stay untouched
  // until the key measurement below is done. Cells that are not text cells, or show another
  // attribute than 177, are passed over.
  for (auto& row : fill.rows)
    for (int c = 0; c < row->itemCount(); ++c)
      if (auto* t = dynamic_cast<dorvane::CListRequirementRecordItemText*>(row->item(c)); t && t->Attribute().GetId() == 177)
        ids.push_back(t);
  // One ID cell per row is expected; with fewer, the two sides of the figure would not read the
  // same number of values.
  if (ids.size() != fill.rows.size()) std::fprintf(stderr, "ID cells: %zu of %zu rows\n", ids.size(), fill.rows.size());
  valdo::testsupport::Figure keys{"ID sort keys of 100k rows / raw SELECT of the RequirementID tags", "s", "3"};
  valdo::testsupport::MeasureAlternating(
      keys, 3,
      [&] {
        auto s = Clock::now();
        auto st = db.prepare("select \"Value\" from t_objectproperties where Property = 'RequirementID'");
        size_t bytes = 0;
        while (st.step()) bytes += st.textView(0).size();
        if (!bytes) std::fprintf(stderr, "no tags\n");
        return SecondsSince(s);
      },
      [&] {
        // Runs ahead of the clock, so the figure holds the reading of the texts but not the cost
        // of the reset.
        for (auto* t : ids) t->Reload();
        auto s = Clock::now();
        size_t bytes = 0;
        for (auto* t : ids) bytes += t->Text().size();
        if (!bytes) std::fprintf(stderr, "no keys\n");
        return SecondsSince(s);
      });
  valdo::testsupport::PrintFigure(keys);
  // From here on the pointers in ids dangle. The rows go before the project they were made from is
  // closed.
  fill.rows.clear();
  screen.clear();

  // The first fill after an open again, split: the library's walk alone (a provider that makes
  // no rows) and then the requirement list's fill over the objects the walk loaded.
  data.CloseProject();
  if (!data.Open(path, false)) return 1;
  // The cache outlives the close, so its name positions and flags are read again from the reopened
  // project.
  cache.Load();
  auto walkOnly = dorvane::CreateListRecordDatas(dorvane::ListDataKind::Child, services);
  start = Clock::now();
  dorvane::ListFiller(*walkOnly).Fill();
  const double walk = SecondsSince(start);
  auto again = dorvane::CreateListRecordDatas(dorvane::ListDataKind::Requirement, services);
  again->SetStatusCache(&cache);
  start = Clock::now();
  // fill.rows was emptied before the close, so no old rows are freed inside this time.
  fill = dorvane::ListFiller(*again).Fill();
  std::printf("after a new open: the library's first walk %.3f s, then the requirement list's fill %.3f s\n", walk,
              SecondsSince(start));
  fill.rows.clear();
  data.CloseProject();
  return 0;
}
