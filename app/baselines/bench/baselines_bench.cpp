// Figures of the baselines: the comparison reader over 20,000 requirements beside a plain load
// and walk of the same document, and the insert of a 50 MB archive beside a raw SQLite insert.
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <pugixml.hpp>
#include <string>

#include "baselines/accesser2.h"
#include "baselines/baselineresultreader.h"
#include "modeltool/storage/fixture.h"
#include "platform/text/utf.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

namespace fs = std::filesystem;
using namespace dorvane;
using Clock = std::chrono::steady_clock;

// The steady clock is not moved by changes of the system time, so differences stay valid.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A comparison of a package of 20,000 requirements: every fourth changed in one property and one
// tagged value, the rest identical; written as the tool writes it (UTF-16LE with its mark).
std::string WriteComparison(const fs::path& file, int requirements) {
  // The root has no status attribute, which would make SetFile stop at a message. The requirements
  // lie inside the outer Element, the level whose children SetFile reads, so they become top
  // items.
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><CompareResult><ComparePackage name=\"R\">"
                    "<Element name=\"R\" status=\"Changed\">";
  for (int i = 0; i < requirements; ++i) {
    // Of 20,000 requirements, 5,000 are changed and stay in the tree; the reader builds the other
    // 15,000 and then removes them.
    bool changed = i % 4 == 0;
    std::string n = std::to_string(i);
    xml += "<Element name=\"REQ" + n + " - requirement number " + n + "\" status=\"" +
           (changed ? "Changed" : "Identical") + "\"><Properties>";
    for (const char* p : {"Type", "Name", "Alias", "Notes", "Status", "Stereotype", "Version", "Phase", "Author",
                          "Priority", "Difficulty", "Keywords", "DateModified"}) {
      bool differs = changed && std::string(p) == "Notes";
      // Type needs the bare element type: BuildTree looks it up among the category types and would
      // leave out a requirement with any other text.
      std::string v = std::string(p) == "Type" ? "Requirement" : std::string("value of ") + p;
      xml += "<Property name=\"" + std::string(p) + "\" status=\"" + (differs ? "Changed" : "Identical") +
             "\" model=\"" + (differs ? v + " now" : v) + "\" baseline=\"" + v + "\"/>";
    }
    xml += "</Properties><Section name=\"Tagged Values\">";
    for (int t = 0; t < 6; ++t) {
      // In a changed requirement the third tag, Attr2, goes from "v" to "new".
      bool differs = changed && t == 2;
      std::string name = "Attr" + std::to_string(t);
      // The Props element is needed, as the reader takes a tag's properties from its first child.
      // Notes precedes Value, so the pair from Value is the one compared.
      xml += std::string("<TaggedValue status=\"") + (differs ? "Changed" : "Identical") + "\"><Props>" +
             "<Property name=\"Name\" model=\"" + name + "\" baseline=\"" + name + "\"/>" +
             "<Property name=\"Notes\" model=\"\" baseline=\"\"/>" + "<Property name=\"Value\" model=\"" +
             (differs ? "new" : "v") + "\" baseline=\"v\"/></Props></TaggedValue>";
    }
    xml += "</Section></Element>";
  }
  xml += "</Element></ComparePackage></CompareResult>";
  std::string bytes = "\xFF\xFE" + valdo::text::Utf8ToUtf16LeBytes(xml);
  valdo::testsupport::WriteFile(file, bytes);
  return file.string();
}

// Adds up the lengths of all attribute values below the node, which makes the plain load read the
// text as well as parse it.
size_t Walk(pugi::xml_node node) {
  size_t n = 0;
  for (pugi::xml_attribute a : node.attributes()) n += std::string_view(a.value()).size();
  for (pugi::xml_node c : node.children()) n += Walk(c);
  return n;
}

void ComparisonFigure() {
  fs::path folder = valdo::testsupport::NewFolder("bench-compare");
  std::string file = WriteComparison(folder / "compare.xml", 20000);
  valdo::testsupport::Figure figure{"comparison reader, 20,000 requirements (SetFile vs pugixml load+walk)", "s", "3"};
  size_t items = 0;
  valdo::testsupport::MeasureAlternating(
      figure, 3,
      [&] {
        auto start = Clock::now();
        pugi::xml_document doc;
        doc.load_file(file.c_str());
        // Volatile keeps the compiler from dropping the walk, whose result is not otherwise used.
        volatile size_t n = Walk(doc);
        (void)n;
        // The time is taken before the document is destroyed, so freeing it is not counted here.
        // The reader's side does include that, because its document is local to SetFile.
        return Seconds(start);
      },
      [&] {
        auto start = Clock::now();
        // The type matches the one written in the file. A version of 1400 is below 1700, so the
        // children are read in document order.
        CBaselineResultReader reader({{"Requirement"}, 1400});
        reader.SetFile(file);
        // Counts removed items too, so 20,000 are expected although 5,000 remain in the tree.
        items = reader.ItemCount();
        return Seconds(start);
      });
  std::fprintf(stderr, "items read: %zu\n", items);
  valdo::testsupport::PrintFigure(figure);
}

void InsertFigure() {
  fs::path folder = valdo::testsupport::NewFolder("bench-insert");
  std::string path = (folder / "project.qtl").string();
  // Must come before the connections: they are opened without the create flag and need an existing
  // database.
  auto fixture = valdo::modeltool::storage::BuildFixture(path, {.packages = 1, .requirements = 10});
  std::string blob(50u * 1024 * 1024, '\0');
  // Fills the archive with varied bytes that are the same on every run; byte 0 is 0 and byte 1 is
  // 187.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 2654435761u) >> 13);

  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  // Several connections share the file, so a locked database is waited for up to 30 seconds
  // instead of failing at once.
  sqlite3_busy_timeout(raw, 30000);
  // A third connection empties the table between rounds, so neither measured one has the freed
  // pages in its cache.
  sqlite3* cleaner = nullptr;
  sqlite3_open_v2(path.c_str(), &cleaner, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_busy_timeout(cleaner, 30000);
  // Both measured sides call this before starting their clock, so the table is empty for each
  // insert and the delete is not timed.
  auto clear = [&] { sqlite3_exec(cleaner, "delete from t_document", nullptr, nullptr, nullptr); };
  CAccesser2 accesser;
  if (!accesser.SetRepositoryString(path)) {
    std::fprintf(stderr, "no connection: %s\n", accesser.GetErrorText().c_str());
    return;
  }
  valdo::testsupport::Figure figure{"AddDocument of 50 MB (vs raw SQLite insert)", "s", "1.3"};
  int round = 0;
  CDocumentData record;
  record.SetElementGuid(fixture.rootPackageGuid);
  record.SetName("n");
  record.SetVersion("1");
  record.SetDate("2024/03/07 09:05:05");
  record.SetData(blob.data(), static_cast<uint32_t>(blob.size()));
  valdo::testsupport::MeasureAlternating(
      figure, 5,
      [&] {
        clear();
        // A new number for each raw insert, giving "{RAW-0}", then "{RAW-1}" and so on.
        std::string id = "{RAW-" + std::to_string(round++) + "}";
        // The clock covers preparing, binding, stepping and finalizing. No transaction is opened,
        // so SQLite commits the insert by itself and the commit is timed too.
        auto start = Clock::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw,
                           "insert into t_document (DocID, DocName, Notes, Style, ElementID, ElementType, DocType, "
                           "Version, DocDate, BinContent) values (?, 'n', '', 'Zip=1;', ?, 'Package', 'Baseline', "
                           "'1', '2024/03/07 09:05:05', ?)",
                           -1, &st, nullptr);
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, fixture.rootPackageGuid.c_str(), -1, SQLITE_TRANSIENT);
        // SQLITE_STATIC spares SQLite a copy of the 50 MB. It requires the buffer to stay
        // unchanged until the statement is finalized, which holds as blob outlives this function
        // object.
        sqlite3_bind_blob64(st, 3, blob.data(), blob.size(), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_finalize(st);
        return Seconds(start);
      },
      [&] {
        clear();
        auto start = Clock::now();
        bool ok = accesser.AddDocument(record);
        // Read before the result is checked, so that printing an error does not count.
        double s = Seconds(start);
        if (!ok) std::fprintf(stderr, "AddDocument failed: %s\n", accesser.GetErrorText().c_str());
        return s;
      });
  sqlite3_close(raw);
  sqlite3_close(cleaner);
  valdo::testsupport::PrintFigure(figure);
}

}  // namespace

// The sandbox is set up before either figure asks for a folder and removed after both have
// finished with their files.
int main() {
  valdo::testsupport::InitSandbox();
  ComparisonFigure();
  InsertFigure();
  valdo::testsupport::RemoveSandbox();
  return 0;
}
