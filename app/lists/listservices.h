// ListServices: what the list providers and rows use of the rest of the program.
//
// The list window (and the tests) fill one set and hand it to every provider it owns; the
// providers pass it to their rows. The session and the central data object must outlive them.
// A hook left unset does nothing (the windows that would answer it are not there). User-interface
// thread only.
#pragma once

#include "data/datetext.h"

#include <QDateTime>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/attributevalues.h"

class QObject;

namespace dorvane {

class CDorvaneData;
class CDorvaneHint;
class DorvaneSession;

// The filter dialog a list offers (the list window owns the one it is given).
enum class ListFilterKind { None, Requirement, AssignedMember, Comment, File, UpdateLog, TestItem, Item };

// The text equals "true" without regard to case (flags and options).
bool IsTrueText(const std::string& text);
// The system's small-icon width (16 without a style).
int SmallIconWidth();

struct ListServices {
  DorvaneSession* session = nullptr;
  CDorvaneData* data = nullptr;

  // The main window shows the editor as its third pane.
  std::function<bool()> threePane;
  // The stand-alone requirement window on a requirement, at the page of one of its elements;
  // it runs modally and answers false when the editor cannot select the element.
  std::function<bool(int32_t requirement, int32_t element)> openRequirementWindow;
  // The "Package Properties" dialog of a package, modally.
  std::function<void(int32_t package)> openPackageProperties;
  // The update of all views (the sender's too), as the main view sends it.
  std::function<void(QObject* sender, int kind, CDorvaneHint& hint)> broadcast;
  // The member names selected in the member tree.
  std::function<std::vector<std::string>()> selectedMemberNames;
  // The project's post-change command after a row wrote a requirement (change type 2).
  std::function<void(int32_t requirement)> runChangeCommand;
  // The RTF of a requirement's detail as the editor loads it (attribute 289).
  std::function<std::string(tessaly::_Requirement& requirement)> detailRtf;
  // Local time now; the clock by default.
  std::function<QDateTime()> now;

  std::string Option(const std::string& key) const;
  // The option equals "true" without regard to case.
  bool OptionIsTrue(const std::string& key) const;
  AttributeValueSources ValueSources() const { return {data, session}; }
  QDateTime Now() const { return now ? now() : QDateTime::currentDateTime(); }
};

}  // namespace dorvane
