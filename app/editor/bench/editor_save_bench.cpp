// A requirement with 25 tags and a 100 KB RTF detail loaded into the editor (Description
// page), changed in its summary and detail and saved, beside the data-access library's own
// load, change and store of the same requirement. Best of five, alternating. The editor does
// the pane's work the library's round does not (parsing and laying out the detail, its keys, the
// write back from the pane): the aim is 2.5x.
#include <QApplication>
#include <QKeyEvent>
#include <chrono>
#include <cstdio>
#include <string>

#include "controls/xedit.h"
#include "controls/xrichedit.h"
#include "data/dorvanedata.h"
#include "data/session.h"
#include "editor/request.h"
#include "editor/requestcontent.h"
#include "modeltool/storage/fixture.h"
#include "platform/com/factory.h"
#include "tessaly/elementlist.h"
#include "tessaly/package.h"
#include "benchapplication.h"
#include "testsupport/figures.h"
#include "testsupport/sandbox.h"
#include "ui/richtext/richtexteditor.h"

namespace {

using valdo::testsupport::Clock;
using valdo::testsupport::SecondsSince;

std::string LargeRtf() {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  for (int line = 0; rtf.size() < 100 * 1024; ++line)
    rtf += "Line " + std::to_string(line) + " of the detail with \\b bold\\b0  and \\i italic\\i0  words.\\par\n";
  return rtf + "}";
}

valdo::com::ComPtr<tessaly::_Requirement> FirstRequirement(dorvane::CDorvaneData& data) {
  auto packages = data.GetRootPackage()->GetChildList();
  for (int32_t i = 0; i < packages->Count(); ++i) {
    auto package = packages->GetAt(i).As<tessaly::_Package>();
    if (!package) continue;
    auto children = package->GetChildList();
    for (int32_t j = 0; j < children->Count(); ++j)
      if (auto r = children->GetAt(j).As<tessaly::_Requirement>()) return r;
  }
  return {};
}

// One key as the user presses it.
void Type(QWidget* widget, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &press);
}

}  // namespace

int main(int argc, char** argv) {
  dorvane::testing::BenchApplication app(argc, argv);
  const std::string path = (valdo::testsupport::NewFolder("bench") / "editor.qtl").string();
  valdo::modeltool::storage::BuildFixture(path, {.packages = 2, .requirements = 40, .tagsPerRequirement = 25,
                                                 .relations = 0, .historyPerRequirement = 1});

  dorvane::DorvaneSession session;
  dorvane::CDorvaneData::Startup startup;
  startup.createManager = [] { return valdo::com::CreateInstance<tessaly::_TLManager>(tessaly::kProgIdTLManager); };
  startup.is64BitTool = [] { return false; };
  dorvane::CDorvaneData data(session, startup);
  if (!dorvane::testing::OpenBenchProject(data, path)) return 1;
  session.OptionMap["ViewMode2"] = "true";
  auto r = FirstRequirement(data);
  const std::string rtf = LargeRtf();
  r->put_RTFEDDetail(rtf);
  r->SetUseLinkedDocument(false);
  if (!r->UpdateWithRelation(false)) return 1;

  dorvane::EditorContext context;
  context.data = &data;
  context.session = &session;
  dorvane::CRequest editor(0, context);
  editor.resize(700, 500);
  editor.show();
  auto* page = dynamic_cast<dorvane::CRequestContent*>(editor.Page(0));
  int round = 0;

  valdo::testsupport::Figure save{"Editor load, change and save of a requirement (25 tags, 100 KB RTF) / the library's own",
                                  "s", "2.5"};
  // A round is some milliseconds: with a few rounds one preemption of either side decided the
  // figure.
  valdo::testsupport::MeasureAlternating(
      save, 15,
      [&] {
        auto start = Clock::now();
        r->Refresh();
        (void)r->get_RTFEDDetail();
        r->put_Name("Library round " + std::to_string(++round));
        r->put_RTFEDDetail(rtf.substr(0, rtf.size() - 1) + "Library round.\\par}");
        r->UpdateWithRelation(false);
        return SecondsSince(start);
      },
      [&] {
        auto start = Clock::now();
        editor.Controller().SetRequirement(r->get_TLAID(), false);
        editor.Controller().InitData(false);
        ++round;
        Type(page->Summary(), "x");
        Type(page->Pane()->Editor(), "y");
        const bool ok = editor.Controller().Update(false);
        if (!ok) std::fprintf(stderr, "save failed\n");
        return SecondsSince(start);
      });
  valdo::testsupport::PrintFigure(save);
  data.CloseProject();
  return 0;
}
