// Figure of the reference converter: convert over an RTF document with 5,000 references (to
// 1,000 requirements of a fixture project) beside a read and write of the same document with
// the RTF engine, saved as the converter saves (and, for information, written plainly).
#include <sqlite3.h>

#include <QGuiApplication>
#include <QSaveFile>
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/columns/attributelistrequirementfactory.h"
#include "data/dorvanedata.h"
#include "docoutput/terrtfconverter.h"
#include "modeltool/storage/fixture.h"
#include "platform/rtf/reader.h"
#include "platform/rtf/writer.h"
#include "platform/win/message_box.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"

namespace {

namespace fs = std::filesystem;
namespace rtf = valdo::rtf;
using namespace dorvane;
using Clock = std::chrono::steady_clock;

constexpr int kRequirements = 1000;
constexpr int kReferences = 5000;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::string> RequirementGuids(const std::string& path) {
  std::vector<std::string> guids;
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "select tl_guid from t_object where Name like 'REQ%' order by Object_ID", -1, &st, nullptr);
  while (sqlite3_step(st) == SQLITE_ROW) guids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return guids;
}

// One paragraph per reference, each in a text of its own around it, a fifth split over runs.
std::string Document(const std::vector<std::string>& guids) {
  rtf::Document doc = rtf::NewDocument();
  int bold = rtf::FindOrAddFont(doc, "Courier New");
  for (int i = 0; i < kReferences; ++i) {
    rtf::Paragraph p;
    rtf::CharFormat plain = rtf::PlainCharFormat();
    rtf::CharFormat other = plain;
    other.font = bold;
    other.bold = true;
    rtf::AppendText(p, "Item " + std::to_string(i) + ": ", plain);
    const std::string& guid = guids[static_cast<size_t>(i) % guids.size()];
    if (i % 5 == 0) {
      rtf::AppendText(p, "{DV_Sum", plain);
      rtf::AppendText(p, "mary" + guid + "}", other);
    } else {
      rtf::AppendText(p, "{DV_" + std::string(i % 2 ? "Summary" : "ID") + guid + "}", plain);
    }
    rtf::AppendText(p, " as written in the requirement list.", plain);
    doc.blocks.push_back(std::move(p));
  }
  return rtf::WriteRtf(doc);
}

}  // namespace

int main(int argc, char** argv) {
  // The data object's icons need the GUI application; no screen is used.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  valdo::win::SetMessageBoxHandler([](const valdo::win::MessageBoxRequest&) { return valdo::win::IDOK; });
  fs::path folder = valdo::testsupport::NewFolder("bench-convert");
  std::string project = (folder / "project.qtlx").string();
  valdo::modeltool::storage::BuildFixture(project, {.packages = 10, .requirements = kRequirements, .tagsPerRequirement = 6,
                                                    .relations = 0, .historyPerRequirement = 0});
  DorvaneSession session;
  CDorvaneData data(session);
  if (!data.m_pManager->OpenProjectWithDialog(project)) {
    std::fprintf(stderr, "open failed: %s\n", data.GetLastError().c_str());
    return 1;
  }
  ColumnOptionMap options;
  CAttributeListRequirementFactory columns(options);
  const std::string source = Document(RequirementGuids(project));
  const fs::path file = folder / "doc.rtf";

  // The converter saves through a new file synced and renamed over the old one: the reference
  // of the aim saves alike. The plain write of the same bytes is shown beside it.
  valdo::testsupport::Figure figure{"convert, 5,000 references / RTF read and write, saved alike (sync, rename)", "s",
                                    "3"};
  valdo::testsupport::Figure plain{"convert, 5,000 references / RTF read and a plain write (for information)", "s",
                                   "-"};
  size_t bytes = 0;
  auto readAndWrite = [&](bool durable) {
    valdo::testsupport::WriteFile(file, source);
    auto start = Clock::now();
    rtf::Document doc = rtf::ReadRtf(valdo::testsupport::ReadFile(file));
    const std::string written = rtf::WriteRtf(doc);
    if (durable) {
      QSaveFile out(QString::fromStdString(file.string()));
      if (!out.open(QIODevice::WriteOnly) || out.write(written.data(), static_cast<qint64>(written.size())) < 0 ||
          !out.commit())
        std::fprintf(stderr, "the reference's save failed\n");
    } else {
      valdo::testsupport::WriteFile(file, written);
    }
    return Seconds(start);
  };
  auto convert = [&] {
    valdo::testsupport::WriteFile(file, source);
    auto start = Clock::now();
    CTerRTFConverter converter(columns);
    converter.convert(file.string(), data.m_pManager);
    double s = Seconds(start);
    bytes = fs::file_size(file);
    return s;
  };
  for (int round = 0; round < 3; ++round) {
    figure.reference = std::min(figure.reference, readAndWrite(true));
    plain.reference = std::min(plain.reference, readAndWrite(false));
    figure.ours = std::min(figure.ours, convert());
  }
  plain.ours = figure.ours;
  std::fprintf(stderr, "document %zu bytes, converted %zu bytes\n", source.size(), bytes);
  valdo::testsupport::PrintFigure(figure);
  valdo::testsupport::PrintFigure(plain);
  data.m_pManager->CloseProject(false);
  return 0;
}
