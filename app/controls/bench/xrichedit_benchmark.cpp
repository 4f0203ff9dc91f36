// Figures of the rich-text pane on a 1 MB requirement detail: SetRTFText and GetRTFText of the
// pane beside the control's own SetRtf and GetRtf of the same document, in both modes. The
// pane should add at most 10 %.
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "controls/xrichedit.h"
#include "data/session.h"
#include "ui/richtext/richtexteditor.h"

namespace {

constexpr int kRepeats = 8;

// A detail of about 1 MB: paragraphs of plain, bold, italic and coloured text, some of it
// outside the code page.
std::string Detail() {
  std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}"
      "{\\colortbl;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}\\uc1\n";
  for (int i = 0; rtf.size() < 1000000; ++i) {
    rtf += "\\pard\\f0\\fs20 Requirement " + std::to_string(i) +
           ": the system shall {\\b keep} every {\\i change} of the {\\cf1 detail} text, "
           "{\\f1 code_" + std::to_string(i) + "} and \\u35201?\\u27714? \\u917?\\u955? as written.\\par\n";
  }
  return rtf + "}";
}

double Time(const std::function<void()>& run) {
  QElapsedTimer timer;
  timer.start();
  run();
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string detail = Detail();
  std::printf("detail: %zu bytes, best of %d\n", detail.size(), kRepeats);
  bool within = true;
  for (int mode : {1, 0}) {
    dorvane::DorvaneSession session;
    session.bUseExFormat = mode;
    QWidget host;
    dorvane::CXRichEditCtrl pane(session, &host);
    pane.Create();
    valdo::ui::RichTextEditor control(mode == 1 ? valdo::ui::EditorMode::OutsideControl
                                                : valdo::ui::EditorMode::RichEdit);
    std::string out;
    std::string ownOut;
    // Taken in turns, each the best of its runs, so that neither side has the warmer caches
    // or the quieter moment of a shared machine.
    double own = 1e300;
    double viaPane = 1e300;
    for (int round = 0; round < kRepeats; ++round) {
      own = std::min(own, Time([&] {
        control.SetRtf(detail);
        ownOut = control.GetRtf();
      }));
      viaPane = std::min(viaPane, Time([&] {
        pane.SetRTFText(dorvane::CXRichEditCtrl::TextFormat::Rtf, detail);
        pane.GetRTFText(dorvane::CXRichEditCtrl::TextFormat::Rtf, out);
      }));
    }
    const size_t ownSize = ownOut.size();
    const double ratio = viaPane / own;
    within = within && ratio <= 1.10;
    std::printf("%-16s control %8.1f ms   pane %8.1f ms   ratio %.3f (limit 1.10)   out %zu / %zu bytes\n",
                mode == 1 ? "outside-control" : "rich-edit", own, viaPane, ratio, ownSize, out.size());
  }
  std::printf("%s\n", within ? "within the limit" : "OVER THE LIMIT");
  return within ? 0 : 1;
}
