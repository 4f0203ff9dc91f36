// The tool's add-in host.
//
// Load reads the add-ins registered for the tool: the subkeys of the add-ins key
// (tool_registry.h) below HKEY_LOCAL_MACHINE (its 64-bit view for the 64-bit tool) and then
// below HKEY_CURRENT_USER, in enumeration order; a subkey's name is the add-in's name and its
// default value the add-in's ProgID (a name found under both roots counts once, from
// HKEY_LOCAL_MACHINE). Every add-in is created by its ProgID except those whose names stand in
// the per-user option ExcludeAddins (names separated by ",", compared exactly), which Load
// reads once. The host records each add-in as loaded or held back with the reason (excluded,
// no ProgID, the creation failed), and writes one debugger-output line for each.
//
// Fire calls an event method by name through IDispatch on every loaded add-in, in load
// order, with the repository as the first argument, then the given arguments and, when an out
// value is wanted, a reference to a value that starts as outInitial. An add-in without the
// method is passed over; one that fails inside it gets a debugger-output line and the others
// are still called. While an add-in runs, the tool's apartment lock is let go
// (tool_apartment.h). Used on the tool's thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/dispatch.h"

namespace valdo::modeltool {

struct IRepository;

class AddinHost {
 public:
  struct Addin {
    std::string name;
    std::string progId;
    bool loaded = false;
    std::string reason;  // why it was held back
    com::ComPtr<com::IDispatch> object;
  };
  struct Answer {
    std::string addin;
    com::Variant out;
  };

  AddinHost() = default;
  AddinHost(const AddinHost&) = delete;
  AddinHost& operator=(const AddinHost&) = delete;

  // Once; later calls change nothing.
  void Load();
  bool IsLoaded() const { return loaded_; }
  // The ExcludeAddins text as Load read it ("" when the option was missing).
  const std::string& ExcludeAddinsRead() const { return excludeRead_; }
  const std::vector<Addin>& Addins() const { return addins_; }
  // One line per add-in: "loaded\t<name>\t<ProgID>" or "held\t<name>\t<ProgID>\t<reason>",
  // after a first line "ExcludeAddins\t<text read>".
  std::string StatusText() const;

  // One answer per add-in that has the event and returned from it normally; `only` names the
  // one add-in to call (all when empty).
  std::vector<Answer> Fire(std::string_view event, com::IDispatch* repository,
                           std::vector<com::Variant> args = {}, bool wantOut = false,
                           const com::Variant& outInitial = {}, std::string_view only = {});

  // Releases every add-in (the tool ends).
  void Release();

 private:
  bool loaded_ = false;
  std::string excludeRead_;
  std::vector<Addin> addins_;
};

}  // namespace valdo::modeltool
