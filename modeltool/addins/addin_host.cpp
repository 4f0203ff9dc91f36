/*
 * Creates the add-ins registered for the tool and passes events on to them. Load reads the
 * exclusion list and both registry roots once and keeps one entry per distinct name, either loaded
 * or held back with a reason, and StatusText reports those entries. Fire calls an event by name on
 * the loaded objects, so Load has to run first for an event to reach an add-in. A failing add-in
 * costs a debug line rather than the whole pass, because its exception is caught and the loop goes
 * on with the next.
 */
#include "modeltool/addin_host.h"

#include <algorithm>

#include "modeltool/tool_apartment.h"
#include "modeltool/tool_registry.h"
#include "platform/com/factory.h"
#include "platform/win/debug_output.h"
#include "platform/win/registry.h"

namespace valdo::modeltool {
namespace {

using win::Hive;
using win::View;

void Note(const std::string& line) { win::OutputDebugString("TL add-in host: " + line); }

// Empty parts are dropped and spaces are kept: "A,,B" gives "A" and "B", while "A, B" gives "A"
// and " B".
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos <= list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    if (end > pos) names.push_back(list.substr(pos, end - pos));
    // Steps past the comma; at the end of the text this makes pos size + 1, which ends the loop.
    pos = end + 1;
  }
  return names;
}

// The add-ins of one root, in enumeration order; a broken root gives none and a line.
std::vector<std::pair<std::string, std::string>> RegisteredAddins(Hive hive, View view) {
  std::vector<std::pair<std::string, std::string>> found;
  try {
    std::string key = AddinsKey();
    for (const std::string& name : win::registry::EnumSubKeys(hive, key, view))
      found.push_back({name, win::registry::GetString(hive, key + "\\" + name, "", view).value_or("")});
  } catch (const std::exception& e) {
    Note(std::string("the add-ins key of ") + std::string(win::registry::HiveName(hive)) +
         " cannot be read [" + e.what() + "]");
  }
  // Entries pushed before an exception are still returned.
  return found;
}

}  // namespace

void AddinHost::Load() {
  if (loaded_) return;
  // Set before the work, so a later call does nothing even when some add-ins could not be created.
  loaded_ = true;
  try {
    excludeRead_ = win::registry::GetString(Hive::CurrentUser, ToolOptionsKey(), kExcludeAddinsValue).value_or("");
  } catch (const std::exception& e) {
    Note(std::string("ExcludeAddins cannot be read [") + e.what() + "]");
  }
  std::vector<std::string> excluded = SplitNames(excludeRead_);
  // The machine's add-ins come before the user's, and the loop below keeps the first entry of a
  // name, so a machine entry hides a user entry of the same name.
  auto all = RegisteredAddins(Hive::LocalMachine, IsTool64Bit() ? View::Registry64 : View::Default);
  for (auto& entry : RegisteredAddins(Hive::CurrentUser, View::Default)) all.push_back(entry);

  for (auto& [name, progId] : all) {
    bool seen = std::any_of(addins_.begin(), addins_.end(), [&name = name](const Addin& a) { return a.name == name; });
    if (seen) continue;
    Addin addin{name, progId, false, {}, {}};
    // Excluded names match exactly, including letter case, and still get an entry so that
    // StatusText can show why they are held back.
    if (std::find(excluded.begin(), excluded.end(), name) != excluded.end()) {
      addin.reason = "excluded by ExcludeAddins";
    } else if (progId.empty()) {
      addin.reason = "the add-in key has no ProgID";
    } else {
      try {
        ToolApartment::Unlocked unlocked;
        addin.object = com::CreateInstance<com::IDispatch>(progId);
        // Reached only when CreateInstance did not throw; otherwise loaded stays false and a
        // handler fills in the reason.
        addin.loaded = true;
      } catch (const com::Error& e) {
        addin.reason = "cannot be created [" + com::FormatHResult(e.Code()) + "][" +
                       (e.Description().empty() ? std::string(e.what()) : e.Description()) + "]";
      } catch (const std::exception& e) {
        addin.reason = std::string("cannot be created [") + e.what() + "]";
      }
    }
    Note(addin.loaded ? "loaded " + name + " (" + progId + ")"
                      : "held back " + name + " (" + progId + "): " + addin.reason);
    addins_.push_back(std::move(addin));
  }
}

// Tab-separated lines: first the ExcludeAddins text as Load read it, then one line per entry in
// load order, with the reason as a fourth field for those held back.
std::string AddinHost::StatusText() const {
  std::string out = "ExcludeAddins\t" + excludeRead_;
  for (const Addin& a : addins_) {
    out += "\n";
    out += a.loaded ? "loaded\t" + a.name + "\t" + a.progId
                    : "held\t" + a.name + "\t" + a.progId + "\t" + a.reason;
  }
  return out;
}

// An empty only addresses every loaded add-in, otherwise just the one of that name. The answers
// can be fewer than the add-ins called, since one that lacks the event or fails adds none.
std::vector<AddinHost::Answer> AddinHost::Fire(std::string_view event, com::IDispatch* repository,
                                               std::vector<com::Variant> args, bool wantOut,
                                               const com::Variant& outInitial, std::string_view only) {
  // A copy: an add-in may end the tool (Release) from inside its event.
  std::vector<std::pair<std::string, com::ComPtr<com::IDispatch>>> targets;
  for (const Addin& a : addins_)
    if (a.loaded && (only.empty() || a.name == only)) targets.push_back({a.name, a.object});
  std::vector<Answer> answers;
  for (auto& [name, object] : targets) {
    ToolApartment::Unlocked unlocked;
    com::DISPID id = com::DISPID_UNKNOWN;
    if (object->GetIDsOfNames(event, id) != com::S_OK) continue;
    // Starts afresh for each add-in, so that one add-in's output is not the next one's input.
    com::Variant out = outInitial;
    std::vector<com::Variant> call;
    call.push_back(com::Variant(repository));
    for (const com::Variant& a : args) call.push_back(a);
    // The by-reference argument goes last and points at the local out, which the add-in fills
    // during Invoke. Without wantOut the answer simply carries outInitial.
    if (wantOut) call.push_back(com::Variant::Ref(&out));
    try {
      com::Invoke(object.Get(), id, com::DISPATCH_METHOD, std::move(call));
      answers.push_back({name, out.Deref()});
    } catch (const com::Error& e) {
      Note(name + "." + std::string(event) + " failed [" + com::FormatHResult(e.Code()) + "][" +
           (e.Description().empty() ? std::string(e.what()) : e.Description()) + "]");
    } catch (const std::exception& e) {
      Note(name + "." + std::string(event) + " failed [" + e.what() + "]");
    }
  }
  return answers;
}

void AddinHost::Release() {
  // Names and reasons stay for StatusText. A Fire still running holds its own references until it
  // returns.
  for (Addin& a : addins_) a.object.Reset();
}

}  // namespace valdo::modeltool
