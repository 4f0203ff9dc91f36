/*
 * Turns a command line into a reply line by driving the repository and firing add-in events.
 * Execute splits off the command word, takes the apartment lock and calls Run, whose branches do
 * the work; a com::Error or other std::exception thrown there becomes an ERROR reply. Run passes
 * the dialog commands on to RunDialogCommand. The branches share the repository and the diagram it
 * holds open, so drop and newobject need a diagram opened by an earlier command.
 */
#include "tool_driver.h"

#include <unistd.h>

#include <sstream>

#include "modeltool/addin_host.h"
#include "modeltool/event_properties.h"
#include "modeltool/ids.h"
#include "modeltool/tool_apartment.h"
#include "platform/win/window_state.h"

namespace valdo::modeltool {
namespace {

using com::Variant;

constexpr int32_t kObjectTypeElement = 4;
constexpr int kDroppedWidth = 110;
constexpr int kDroppedHeight = 70;

// The whole text has to be a number: for "12a" stol stops after 2 of 3 characters, so the text is
// refused. Empty text makes stol throw; that is swallowed here so that the same E_INVALIDARG
// message, naming the field, covers it too.
int32_t ParseInt(const std::string& text, const char* what) {
  try {
    size_t used = 0;
    long v = std::stol(text, &used);
    if (used == text.size()) return static_cast<int32_t>(v);
  } catch (const std::exception&) {
  }
  throw com::Error(com::E_INVALIDARG, std::string("Not a number for the ") + what + ": \"" + text + "\"");
}

// The first word and the rest of a text.
std::pair<std::string, std::string> Split(const std::string& text) {
  // Spaces inside the rest survive, which lets a diagram name have several words: "5 Logical My
  // view" gives "5" and "Logical My view", and a second Split gives "Logical" and "My view".
  size_t b = text.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = text.find(' ', b);
  if (e == std::string::npos) return {text.substr(b), ""};
  size_t r = text.find_first_not_of(' ', e);
  return {text.substr(b, e - b), r == std::string::npos ? "" : text.substr(r)};
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool AnyTrue(const std::vector<AddinHost::Answer>& answers) {
  // An empty or null answer counts as not handled and is passed over before ToBool has to convert
  // it.
  for (const auto& a : answers)
    if (!a.out.IsEmpty() && !a.out.IsNull() && a.out.ToBool()) return true;
  return false;
}

Variant Props(EventPropertyList values) {
  return Variant(com::ComPtr<com::IDispatch>(MakeEventProperties(std::move(values))));
}

}  // namespace

std::string EscapeReplyText(const std::string& text) {
  std::string out;
  // The backslash is escaped too so that a reader can undo this: a real tab becomes \t, while a
  // text that already held a backslash and a t becomes \\t.
  for (char c : text) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

ToolDriver::ToolDriver(com::ComPtr<IRepository> repository) : repository_(std::move(repository)) {}

std::string ToolDriver::Execute(const std::string& line) {
  std::string clean = line;
  // Input with CRLF line ends leaves a CR here; kept, it would join the last argument, and
  // ParseInt would refuse "7\r".
  if (!clean.empty() && clean.back() == '\r') clean.pop_back();
  auto [command, rest] = Split(clean);
  if (command.empty()) return "ERROR empty command";
  ToolApartment::Lock lock;
  try {
    return Run(command, rest);
  } catch (const com::Error& e) {
    // com::Error is itself a std::exception, so this handler has to come first. It prefers the
    // bare description, because what() puts the formatted HRESULT in front.
    return "ERROR " + EscapeReplyText(e.Description().empty() ? e.what() : e.Description());
  } catch (const std::exception& e) {
    return "ERROR " + EscapeReplyText(e.what());
  }
}

com::ComPtr<IDiagram> ToolDriver::OpenDiagramOrRaise() {
  auto diagram = repository_->GetCurrentDiagram();
  if (!diagram) throw com::Error(kToolError, "No diagram is open.");
  return diagram;
}

int32_t ToolDriver::PlaceObject(const com::ComPtr<IDiagram>& diagram, int32_t elementId, int x, int y) {
  repository_->GetElementByID(elementId);  // raises for an unknown element
  // The bottom is the top minus the height, as vertical coordinates grow upwards here: "drop 5 100
  // 200" arrives with y = -200 and gives "l=100;r=210;t=-200;b=-270;".
  std::string position = "l=" + std::to_string(x) + ";r=" + std::to_string(x + kDroppedWidth) +
                         ";t=" + std::to_string(y) + ";b=" + std::to_string(y - kDroppedHeight) + ";";
  auto object = diagram->get_DiagramObjects()->AddNew(position, "").As<IDiagramObject>();
  object->put_ElementID(elementId);
  object->Update();
  return object->get_InstanceID();
}

std::string ToolDriver::Run(const std::string& command, const std::string& rest) {
  AddinHost* host = AddinHostOf(repository_.Get());
  // Without an add-in host an event yields no answers and the commands still work: newdiagram then
  // replies 0 and drop goes ahead.
  auto fire = [&](const char* event, std::vector<Variant> args, bool wantOut, Variant initial = {},
                  std::string_view only = {}) {
    return host ? host->Fire(event, repository_.Get(), std::move(args), wantOut, initial, only)
                : std::vector<AddinHost::Answer>{};
  };

  if (command == "open") {
    if (!repository_->OpenFile(rest)) return "ERROR " + EscapeReplyText(repository_->GetLastError());
    return "OK";
  }
  if (command == "close") {
    repository_->CloseFile();
    return "OK";
  }
  if (command == "newdiagram") {
    auto [packageText, more] = Split(rest);
    auto [type, name] = Split(more);
    // Testing the type also catches a missing package ID, since Split fills the words from the
    // left. An empty name is let through to AddNew.
    if (type.empty()) throw com::Error(com::E_INVALIDARG, "newdiagram <packageID> <type> <name>");
    auto package = repository_->GetPackageByID(ParseInt(packageText, "package ID"));
    auto diagram = package->get_Diagrams()->AddNew(name, type).As<IDiagram>();
    diagram->Update();
    int32_t id = diagram->get_DiagramID();
    // Opened before the event fires, so that add-ins are told of a diagram that is already open.
    repository_->OpenDiagram(id);
    auto answers = fire("TL_OnPostNewDiagram", {Props({{"DiagramID", Variant(id)}})}, true, Variant(false));
    return "OK " + std::to_string(id) + (AnyTrue(answers) ? " 1" : " 0");
  }
  if (command == "opendiagram") {
    repository_->OpenDiagram(ParseInt(rest, "diagram ID"));
    return "OK";
  }
  if (command == "drop" || command == "newobject") {
    auto words = Words(rest);
    bool drop = command == "drop";
    if (words.size() != (drop ? 3u : 1u))
      throw com::Error(com::E_INVALIDARG, drop ? "drop <elementID> <x> <y>" : "newobject <elementID>");
    int32_t element = ParseInt(words[0], "element ID");
    // newobject takes no position and uses (10, 10), which the sign change below turns into (10,
    // -10).
    int x = drop ? ParseInt(words[1], "x") : 10, y = drop ? ParseInt(words[2], "y") : 10;
    auto diagram = OpenDiagramOrRaise();
    int32_t diagramId = diagram->get_DiagramID();
    if (drop) {
      auto answers = fire("TL_OnPreDropFromTree",
                          {Props({{"Type", Variant(kObjectTypeElement)},
                                  {"ID", Variant(element)},
                                  {"PositionX", Variant(int32_t{x})},
                                  {"PositionY", Variant(int32_t{y})},
                                  {"DiagramID", Variant(diagramId)}})},
                          true, Variant(true));
      // One explicit false is enough to cancel; empty and null answers are no refusal. Nothing has
      // been placed yet, so there is nothing to undo.
      for (const auto& a : answers)
        if (!a.out.IsEmpty() && !a.out.IsNull() && !a.out.ToBool()) return "OK cancelled";
    }
    // The command's y, also sent as PositionY, grows downwards while the diagram's grows upwards,
    // hence the minus.
    int32_t instance = PlaceObject(diagram, element, x, -y);
    fire("TL_OnPostNewDiagramObject",
         {Props({{"ID", Variant(element)}, {"DiagramID", Variant(diagramId)}, {"InstanceID", Variant(instance)}})},
         true, Variant(false));
    return "OK " + std::to_string(instance);
  }
  if (command == "compartments") {
    if (rest.empty()) throw com::Error(com::E_INVALIDARG, "compartments <elementGUID>");
    std::string reply = "OK";
    for (const auto& offer : fire("TL_QueryAvailableCompartments", {}, true)) {
      if (!offer.out.IsString() || offer.out.ToString().empty()) continue;
      std::string name = offer.out.ToString();
      // Passing offer.addin puts the question to the add-in that named the compartment. The
      // separator is an already escaped tab, added outside EscapeReplyText, which would double its
      // backslash.
      for (const auto& data : fire("TL_GetCompartmentData",
                                   {Variant(name), Variant(rest), Variant(kObjectTypeElement)}, true, {},
                                   offer.addin))
        if (data.out.IsString()) reply += " " + EscapeReplyText(name) + "\\t" + EscapeReplyText(data.out.ToString());
    }
    return reply;
  }
  if (command == "selections") {
    std::string reply = "OK";
    std::istringstream lines(repository_->get_SelectionHistory());
    for (std::string line; std::getline(lines, line);) reply += " " + EscapeReplyText(line);
    return reply;
  }
  if (command == "addins") {
    std::string status = repository_->get_AddinStatus(), reply;
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) reply += (reply.empty() ? "" : " | ") + line;
    return "OK " + EscapeReplyText(reply);
  }
  if (command == "dialog" || command == "dialogkeys" || command == "closedialog" || command == "cover")
    return RunDialogCommand(command, rest);
  if (command == "foreground") return "OK " + std::to_string(win::GetForegroundWindow());
  if (command == "mainwindow") return "OK " + std::to_string(ToolMainWindow());
  if (command == "pid") return "OK " + std::to_string(::getpid());
  if (command == "exit") {
    // This reply still goes back to the caller, which learns from Done() that it was the last.
    done_ = true;
    return "OK";
  }
  return "ERROR unknown command: " + EscapeReplyText(command);
}

std::string ToolDriver::RunDialogCommand(const std::string& command, const std::string& rest) {
  // Made on the first dialog command, whichever it is: dialogkeys before any dialog replies 0, and
  // closedialog then replies OK with nothing to close.
  if (!dialogs_) dialogs_ = std::make_unique<ToolDialogs>();
  if (command == "dialog") return "OK " + std::to_string(dialogs_->ShowDialog(rest.empty() ? kToolDialogTitle : rest));
  if (command == "dialogkeys") return "OK " + std::to_string(dialogs_->EnterKeys());
  if (command == "closedialog") {
    dialogs_->CloseDialog();
    return "OK";
  }
  // Run sends four commands here, so the one left is cover.
  return "OK " + std::to_string(dialogs_->Cover());
}

}  // namespace valdo::modeltool
