/*
 * Gathers the options, project flags and name positions that requirement rows and sorts need, so
 * that they read plain members later. The constructor runs Load at once, so the services must
 * already point to their data, and they must outlive the cache, which keeps a reference to them.
 * Calling Load again replaces everything.
 */
#include "lists/cachestatuses.h"

#include <cstdlib>

#include "data/dorvanedata.h"
#include "lists/listservices.h"
#include "tessaly/idcounter.h"

namespace dorvane {

uint32_t ColorOption(const std::string& text) {
  return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

CCacheStatuses::CCacheStatuses(const ListServices& services) : services_(services) { Load(); }

void CCacheStatuses::Load() {
  CDorvaneData& data = *services_.data;
  auto counter = data.GetAutoIDCounter();
  // A project without a counter counts as Auto ID switched off.
  m_bAutoIDEnabled = counter && counter->get_Enabled();
  m_bVersionControl = data.GetIsEnableVersionControl();
  m_strFinishStatus = services_.Option("FinishStatus");
  m_strApproveStatus = services_.Option("ApproveStatus");
  m_bUseTLColor = services_.OptionIsTrue("UseTLColor");
  m_clrConsidered = ColorOption(services_.Option("ConsideredColor"));
  m_clrApproved = ColorOption(services_.Option("ApprovedColor"));
  m_clrMustReview = ColorOption(services_.Option("MustreviewColor"));
  m_clrTimeLimit = ColorOption(services_.Option("TimelimitColor"));
  m_clrModified = ColorOption(services_.Option("ModifiedColor"));
  m_clrCurrentLoginModified = ColorOption(services_.Option("CurrentLoginModifiedColor"));

  // emplace never overwrites, so without clearing, a second Load would keep outdated positions.
  statusIndex_.clear();
  typeIndex_.clear();
  // The first of equal names gives the position, as a search from the front would.
  for (size_t i = 0; i < data.m_aStatusNames.size(); ++i) statusIndex_.emplace(data.m_aStatusNames[i], int(i));
  for (size_t i = 0; i < data.m_aTypeNames.size(); ++i) typeIndex_.emplace(data.m_aTypeNames[i], int(i));
  // Counts the list, not the map: for A, B, A the map holds two names, yet an unknown name gets 3
  // and sorts behind both.
  statusCount_ = static_cast<int>(data.m_aStatusNames.size());
  typeCount_ = static_cast<int>(data.m_aTypeNames.size());
}

int CCacheStatuses::StatusPosition(const std::string& name) const {
  auto it = statusIndex_.find(name);
  return it == statusIndex_.end() ? statusCount_ : it->second;
}

int CCacheStatuses::TypePosition(const std::string& name) const {
  auto it = typeIndex_.find(name);
  return it == typeIndex_.end() ? typeCount_ : it->second;
}

}  // namespace dorvane
